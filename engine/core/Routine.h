#pragma once
// Time-sliced routines: C++20 coroutines that the world resumes once per frame
// in its routine phase (after Update, before LateUpdate).
//
//   Routine Blink(Node* n) {
//       co_await WaitForSeconds{0.5f};   // game time
//       co_await NextFrame{};
//       co_await WaitUntil{[&] { return ready; }};
//       co_await OtherRoutine();          // runs nested, resumes us when it ends
//   }
//   component->StartCoroutine(Blink(node));
//
// Rules:
//  - StartCoroutine runs the first step inside the call.
//  - A suspended routine never resumes in the frame it suspended in: every wait
//    is satisfied at the earliest in the next frame's routine phase.
//  - WaitUntil checks its predicate once per frame in the routine phase.
//  - A nested routine starts inside the co_await; when it ends the awaiting
//    routine resumes at once, in the same phase.
//  - The owning component keeps the routine: it stops when the component or
//    its node is destroyed, when the node is deactivated, or on
//    StopAllCoroutines. Nothing after the current suspension point runs then,
//    also not the parent of a nested routine that was running when it was
//    stopped. Its frames (locals and all) are destroyed before its owner's
//    memory is freed.
//  - An exception escaping a routine (or thrown by a WaitUntil/WaitWhile
//    predicate) ends it, its parents included; the world logs it with the
//    owner's node and type.
//  - StartCoroutine on an inactive node (or a dying component) logs a warning
//    and the routine never runs.
#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

struct NextFrame { };
struct WaitForSeconds {
    float seconds;
};
struct WaitForSecondsRealtime {
    float seconds;
};
struct WaitUntil {
    std::function<bool()> predicate;
};
struct WaitWhile {
    std::function<bool()> predicate;
};

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    enum class WaitKind { None, Frame, GameTime, RealTime, Predicate, Child };

    struct promise_type {
        WaitKind wait = WaitKind::None;
        double until = 0; // game or real time for the time waits
        long long suspendFrame = 0; // frame in which the routine last suspended
        std::function<bool()> predicate;
        bool invertPredicate = false;
        Handle child {};
        Handle parent {};
        const bool* stopped = nullptr; // the owner's stop flag, shared by nested routines
        std::exception_ptr error; // what escaped the body; rethrown to the caller

        // Coroutine frames come from a per-thread free list by size class
        // (64-byte steps up to 1 KiB): units start a short routine for each
        // deferred machine event, and a fresh heap block per frame costs
        // more the larger the heap of a big battle. Larger frames (and
        // sanitizer builds, which must see every frame's lifetime) use the
        // global heap.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() { }
        void unhandled_exception();

        std::suspend_always await_transform(NextFrame);
        std::suspend_always await_transform(WaitForSeconds w);
        std::suspend_always await_transform(WaitForSecondsRealtime w);
        std::suspend_always await_transform(WaitUntil w);
        std::suspend_always await_transform(WaitWhile w);

        struct ChildAwaiter;
        ChildAwaiter await_transform(Routine&& child);
    };

    Routine() = default;
    explicit Routine(Handle h)
        : handle(h)
    {
    }
    Routine(Routine&& o) noexcept
        : handle(std::exchange(o.handle, {}))
    {
    }
    Routine& operator=(Routine&& o) noexcept
    {
        if (this != &o) {
            Reset();
            handle = std::exchange(o.handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle); }
    bool Done() const { return !handle || handle.done(); }
    // The coroutine's frame (null when empty): only for prefetching it.
    const void* FrameAddress() const { return handle ? handle.address() : nullptr; }

    // Runs the first step (used by StartCoroutine). Returns Done(). Rethrows
    // what escaped the routine (it is done then).
    bool Begin();
    // Resumes the innermost awaiting routine when its wait is over; walks back
    // up to the parents of routines that end, unless *stopFlag was set
    // meanwhile. Returns Done(). Rethrows what escaped the routine or a
    // predicate (it is to be dropped then).
    bool Tick(long long frame, double gameTime, double realTime);
    // Flag read between steps; once true no further step (of this routine or
    // a parent waiting on a nested one) runs. Must outlive the routine.
    void SetStopFlag(const bool* stopFlag)
    {
        if (handle)
            handle.promise().stopped = stopFlag;
    }

    void Reset()
    {
        if (handle) {
            handle.destroy();
            handle = {};
        }
    }

private:
    friend struct promise_type::ChildAwaiter;
    Handle handle {};
};

struct Routine::promise_type::ChildAwaiter {
    Routine child;
    bool await_ready() const noexcept { return !child.handle || child.handle.done(); }
    bool await_suspend(Handle parent);
    void await_resume() const
    {
        if (child.handle && child.handle.promise().error)
            std::rethrow_exception(child.handle.promise().error);
    }
};

inline Routine::promise_type::ChildAwaiter Routine::promise_type::await_transform(Routine&& child)
{
    return ChildAwaiter { std::move(child) };
}

// Clock hooks the routine waits read; set by the world each frame.
namespace routineclock {
long long Frame();
double GameTime();
double RealTime();
void Set(long long frame, double gameTime, double realTime);
} // namespace routineclock

} // namespace engine

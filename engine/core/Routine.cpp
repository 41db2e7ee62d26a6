/*
 * Advances nested coroutines one step at a time and recycles the memory of their frames. Each wait
 * stores its condition and the current frame in the promise, read from the values last passed to
 * routineclock::Set. Begin runs the first step; Tick then follows the child links to the innermost
 * routine, tests its condition, resumes it, and climbs the parent links as routines end. An
 * escaped exception stays in the promise until the awaiting parent or, for the outermost routine,
 * Begin or Tick rethrows it.
 */
#include "engine/core/Routine.h"

#include "engine/core/Log.h"

namespace engine {

namespace routineclock {
namespace {
long long gFrame = 0;
double gGame = 0;
double gReal = 0;
} // namespace
long long Frame()
{
    return gFrame;
}
double GameTime()
{
    return gGame;
}
double RealTime()
{
    return gReal;
}
void Set(long long frame, double gameTime, double realTime)
{
    gFrame = frame;
    gGame = gameTime;
    gReal = realTime;
}
} // namespace routineclock

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoolFrames = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPoolFrames = false;
#else
constexpr bool kPoolFrames = true;
#endif
#else
constexpr bool kPoolFrames = true;
#endif

constexpr std::size_t kFrameStep = 64;
constexpr std::size_t kFrameClasses = 16; // frames up to 1 KiB are pooled
// With all 16 classes full, one thread keeps 1024 * (64 + 128 + ... + 1024) bytes, about 8.5 MiB.
constexpr unsigned kKeptPerClass = 1024; // more freed frames of a class go back to the heap

// The link lives inside the freed block itself, so the lists need no allocations of their own.
struct FreeFrame {
    FreeFrame* next;
};

// Trivially destructible on purpose: frames freed while the thread's other
// objects are torn down still find the lists.
struct FramePool {
    FreeFrame* heads[kFrameClasses];
    unsigned counts[kFrameClasses];
};
thread_local FramePool framePool {};

} // namespace

void* Routine::promise_type::operator new(std::size_t size)
{
    // Sizes 1 to 64 give class 0, 65 gives class 1 and 1024 gives 15, the last pooled one. Size 0
    // wraps around here and is caught by the test below.
    const std::size_t sizeClass = (size - 1) / kFrameStep;
    if (!kPoolFrames || size == 0 || sizeClass >= kFrameClasses)
        return ::operator new(size);
    if (FreeFrame* frame = framePool.heads[sizeClass]) {
        framePool.heads[sizeClass] = frame->next;
        --framePool.counts[sizeClass];
        return frame;
    }
    // Rounded up to the class's full size (65 bytes get 128), because the block may later be
    // reused for any frame of that class.
    return ::operator new((sizeClass + 1) * kFrameStep);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept
{
    const std::size_t sizeClass = (size - 1) / kFrameStep;
    if (!kPoolFrames || size == 0 || sizeClass >= kFrameClasses) {
        ::operator delete(frame);
        return;
    }
    if (framePool.counts[sizeClass] >= kKeptPerClass) {
        ::operator delete(frame);
        return;
    }
    auto* free = static_cast<FreeFrame*>(frame);
    free->next = framePool.heads[sizeClass];
    framePool.heads[sizeClass] = free;
    ++framePool.counts[sizeClass];
}

void Routine::promise_type::unhandled_exception()
{
    error = std::current_exception();
}

std::suspend_always Routine::promise_type::await_transform(NextFrame)
{
    wait = WaitKind::Frame;
    suspendFrame = routineclock::Frame();
    return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitForSeconds w)
{
    wait = WaitKind::GameTime;
    until = routineclock::GameTime() + w.seconds;
    suspendFrame = routineclock::Frame();
    return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitForSecondsRealtime w)
{
    wait = WaitKind::RealTime;
    until = routineclock::RealTime() + w.seconds;
    suspendFrame = routineclock::Frame();
    return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitUntil w)
{
    wait = WaitKind::Predicate;
    predicate = std::move(w.predicate);
    invertPredicate = false;
    suspendFrame = routineclock::Frame();
    return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitWhile w)
{
    wait = WaitKind::Predicate;
    predicate = std::move(w.predicate);
    invertPredicate = true;
    suspendFrame = routineclock::Frame();
    return {};
}

// Runs the child's first step inside the parent's co_await. The stop flag is handed down before
// the resume, so routines the child awaits in that step inherit it too. Returning false resumes
// the parent without a suspension; returning true leaves it to Tick, which finds the child through
// the link set here.
bool Routine::promise_type::ChildAwaiter::await_suspend(Handle parentHandle)
{
    Handle c = child.handle;
    c.promise().parent = parentHandle;
    c.promise().stopped = parentHandle.promise().stopped;
    c.resume();
    bool stopNow = c.promise().stopped && *c.promise().stopped;
    if (c.done() && !stopNow)
        return false; // child finished in its first step: carry on at once
    parentHandle.promise().wait = WaitKind::Child;
    parentHandle.promise().child = c;
    return true;
}

namespace {
void RethrowEscaped(Routine::Handle h)
{
    // The exchange empties the stored error, so it is thrown only once.
    if (h && h.done() && h.promise().error)
        std::rethrow_exception(std::exchange(h.promise().error, nullptr));
}
} // namespace

bool Routine::Begin()
{
    if (handle && !handle.done())
        handle.resume();
    RethrowEscaped(handle);
    return Done();
}

namespace {
bool Ready(Routine::promise_type& p, long long frame, double gameTime, double realTime)
{
    // A routine that suspended in frame 10 with a zero-second wait is refused in frame 10 and
    // passes in frame 11. Predicates are not called in the suspending frame either.
    if (frame <= p.suspendFrame)
        return false;
    switch (p.wait) {
    case Routine::WaitKind::None:
    case Routine::WaitKind::Frame:
        return true;
    case Routine::WaitKind::GameTime:
        return gameTime >= p.until;
    case Routine::WaitKind::RealTime:
        return realTime >= p.until;
    case Routine::WaitKind::Predicate: {
        bool v = p.predicate ? p.predicate() : true;
        return p.invertPredicate ? !v : v;
    }
    case Routine::WaitKind::Child:
        return false;
    }
    return true;
}
} // namespace

bool Routine::Tick(long long frame, double gameTime, double realTime)
{
    if (Done())
        return true;
    Handle h = handle;
    while (h.promise().child)
        h = h.promise().child;
    if (!Ready(h.promise(), frame, gameTime, realTime))
        return false;
    const bool* stopped = handle.promise().stopped;
    if (stopped && *stopped)
        return Done(); // the predicate stopped its own routine
    h.promise().wait = WaitKind::None;
    // Frees whatever the predicate captured before the body runs on.
    h.promise().predicate = nullptr;
    h.resume();
    while (h.done() && h != handle) {
        if (stopped && *stopped)
            return Done(); // stopped by the step that just ran: the parents stay where they are
        Handle parent = h.promise().parent;
        // Cleared before the resume, since the parent may await another routine in that step and
        // set the link again.
        parent.promise().child = {};
        parent.promise().wait = WaitKind::None;
        parent.resume(); // destroys the finished child as its awaiter goes away
        h = parent;
    }
    RethrowEscaped(handle);
    return Done();
}

} // namespace engine

#pragma once
// The one door through which the engine calls game code: component callbacks
// (Awake, OnEnable, Start, Update, LateUpdate, OnDisable, OnDestroy), routine
// steps and their wait predicates, operations called by name (machine
// actions, button calls) and widget listeners.
//
// Run() contains what the call throws: the exception is logged with the
// owner's node path and component type, the rest of that callback is
// skipped and the caller goes on. Run() returns false when the call threw.
//
// Scope marks an engine call that may reach game code. Objects destroyed
// while any scope is open are torn down at once but freed only when the
// outermost scope closes (or at the end of World::Step, which is one scope),
// so no engine or game frame on the stack ever touches freed memory. Every
// public engine operation that calls game code and then reads its own state
// opens a Scope first. Main thread only.
#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

class Component;

class GameCall {
public:
    class Scope {
    public:
        Scope() { ++depth; }
        ~Scope()
        {
            if (--depth == 0)
                Settle();
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    template <class F> static bool Run(const Component* owner, std::string_view what, F&& fn)
    {
        Scope scope;
        return Contain(owner, what, std::forward<F>(fn));
    }
    // Run for a caller that holds a Scope for the whole loop (the frame's
    // phases): the same containment without the per-call bookkeeping.
    template <class F> static bool Contain(const Component* owner, std::string_view what, F&& fn)
    {
        try {
            std::forward<F>(fn)();
            return true;
        } catch (...) {
            Report(owner, what, std::current_exception());
            return false;
        }
    }

    // Logs a contained failure: "<what> of <Type> on '<path>' failed: <reason>".
    static void Report(const Component* owner, std::string_view what, std::exception_ptr error);
    // Failures contained since the start of the run (the host reads it after
    // start-up; tests read it).
    static int FailureCount() { return failures; }
    // True while engine or game code is on the stack below an open scope.
    static bool Busy() { return depth > 0; }

private:
    static void Settle();
    static inline int depth = 0;
    static inline int failures = 0;
};

} // namespace engine

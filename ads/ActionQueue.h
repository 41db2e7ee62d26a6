#pragma once
// The thread-safe queue of callbacks every ad unit keeps: SDK notification
// handlers (any thread) put work on it, the unit's per-frame step on the main
// thread runs at most one callback per frame, oldest first.
#include <deque>
#include <functional>
#include <mutex>

class ActionQueue {
public:
    // Any thread.
    void Enqueue(std::function<void()> action);
    int Count() const;

    // Main thread: runs the oldest callback, if any. An exception it raises
    // is reported to the error log with `unitName`, and the queue goes on.
    // Returns whether a callback ran.
    bool RunOne(const char* unitName);

private:
    mutable std::mutex mutex;
    std::deque<std::function<void()>> actions;
};

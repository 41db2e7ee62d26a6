/*
 * Guards the deque with one mutex and holds it only for the queue operation itself. Callbacks run
 * after the lock is released, so one may call Enqueue or Count without deadlock.
 */
#include "ads/ActionQueue.h"

#include "engine/core/Log.h"

#include <exception>
#include <string>

void ActionQueue::Enqueue(std::function<void()> action)
{
    std::lock_guard lock(mutex);
    actions.push_back(std::move(action));
}

int ActionQueue::Count() const
{
    std::lock_guard lock(mutex);
    return static_cast<int>(actions.size());
}

bool ActionQueue::RunOne(const char* unitName)
{
    std::function<void()> action;
    {
        std::lock_guard lock(mutex);
        if (actions.empty())
            return false;
        action = std::move(actions.front());
        actions.pop_front();
    }
    try {
        // An empty function is skipped, yet it has used up its turn and true is returned.
        if (action)
            action();
    } catch (const std::exception& e) {
        engine::LogError(std::string(unitName) + ": queued ad callback failed: " + e.what());
    } catch (...) {
        engine::LogError(std::string(unitName) + ": queued ad callback failed with an unknown error");
    }
    return true;
}

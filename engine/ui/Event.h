#pragma once
// A list of callbacks that widgets invoke (a button's click, a toggle's or a
// slider's value change). Listeners added by code can be removed one by one
// (by the id AddListener returns) or all at once. Invoke calls a snapshot of
// the list, so a listener may add or remove listeners (its own included)
// without affecting the call in progress; removed listeners that have not run
// yet in that call are skipped. Each listener is called through
// GameCall::Run: what it throws is logged (with the widget's node and type
// when invoked through InvokeFrom) and the next listener still runs. Objects a
// listener destroys stay readable until the whole invoke is over.
#include "engine/core/GameCall.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

template <class... Args> class Event {
public:
    using Listener = std::function<void(Args...)>;

    int AddListener(Listener listener)
    {
        auto entry = std::make_shared<Entry>();
        entry->id = nextId++;
        entry->fn = std::move(listener);
        listeners.push_back(std::move(entry));
        return listeners.back()->id;
    }
    void RemoveListener(int id)
    {
        for (size_t i = 0; i < listeners.size(); ++i)
            if (listeners[i]->id == id) {
                listeners[i]->removed = true;
                listeners.erase(listeners.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }
    void RemoveAllListeners()
    {
        for (auto& l : listeners)
            l->removed = true;
        listeners.clear();
    }
    int ListenerCount() const { return static_cast<int>(listeners.size()); }

    void Invoke(Args... args) const { InvokeFrom(nullptr, args...); }
    // `owner`: the component whose event this is, named in error messages.
    void InvokeFrom(const Component* owner, Args... args) const
    {
        GameCall::Scope scope;
        auto snapshot = listeners;
        for (auto& l : snapshot)
            if (!l->removed && l->fn)
                GameCall::Run(owner, "listener", [&] { l->fn(args...); });
    }

private:
    struct Entry {
        int id = 0;
        bool removed = false;
        Listener fn;
    };
    std::vector<std::shared_ptr<Entry>> listeners;
    int nextId = 1;
};

} // namespace engine

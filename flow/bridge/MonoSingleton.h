#pragma once
// Base of a scene component class of which one instance is used: the
// component publishes itself as I() when it is constructed, so the last one
// constructed wins (also a clone made from a template). Nothing is created on
// demand. I() is never cleared by the game, but it reads as null once its
// component has been destroyed, so a stale instance is never dereferenced.
#include "engine/core/Component.h"

#include <memory>

template <class T>
class MonoSingleton : public engine::Component {
public:
    static T* I()
    {
        if (instanceToken.expired() || !instance || instance->IsDestroyed())
            return nullptr;
        return static_cast<T*>(instance);
    }

protected:
    // The object is not a T yet while this runs: keep the base pointer and
    // convert on reading.
    MonoSingleton()
    {
        instance = this;
        instanceToken = token;
    }

private:
    // Expires with this component: how I() knows its instance is gone.
    std::shared_ptr<char> token = std::make_shared<char>();
    static inline MonoSingleton* instance = nullptr;
    static inline std::weak_ptr<char> instanceToken;
};

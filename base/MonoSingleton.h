#pragma once
// Base of a scene component class of which one instance is used: the
// component publishes itself as I() when it becomes part of a live scene
// (built with its scene, cloned from a template by Instantiate, or added to a
// live node), before its Awake. So the last one made wins, a clone included;
// a template's own component never publishes (it is never part of a scene),
// and loading or releasing a template leaves I() alone. Nothing is created
// on demand. I() is never cleared by the game, but it reads as null once its
// component has been destroyed, so a stale instance is never dereferenced.
#include "engine/core/Component.h"

#include <memory>

template <class T> class MonoSingleton : public engine::Component {
public:
    static T* I()
    {
        if (instanceToken.expired() || !instance || instance->IsDestroyed())
            return nullptr;
        return static_cast<T*>(instance);
    }

protected:
    MonoSingleton() = default;

    void OnAttachedToScene() final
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

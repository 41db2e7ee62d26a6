#pragma once
// Lazy look-up of members: fills an empty slot from a loader on first use
// and keeps it; an empty result is tried again on the next use.
//   Ref<Animator> animator;
//   NotNullTool::NotNullChild(this, animator)->Play("Idle");
#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"

#include <functional>
#include <vector>

class NotNullTool {
public:
    template <class T, class Get> static T& NotNull(T& value, Get&& get)
    {
        if (IsEmpty(value))
            value = get();
        return value;
    }

    // The component of type T on the object of `t`.
    template <class T> static T* NotNull(const engine::Component* t, engine::Ref<T>& value)
    {
        if (!value)
            value = engine::Ref<T>(t->GetNode()->GetComponent<T>());
        return value.Get();
    }
    // The first component of type T on the object of `t` or its descendants.
    template <class T> static T* NotNullChild(const engine::Component* t, engine::Ref<T>& value)
    {
        if (!value)
            value = engine::Ref<T>(t->GetNode()->GetComponentInChildren<T>(true));
        return value.Get();
    }
    // All components of type T on the object of `t`.
    template <class T> static std::vector<T*>& NotNulls(const engine::Component* t, std::vector<T*>& values)
    {
        if (values.empty())
            values = t->GetNode()->GetComponents<T>();
        return values;
    }
    // All components of type T on the object of `t` and its descendants.
    template <class T> static std::vector<T*>& NotNullChildren(const engine::Component* t, std::vector<T*>& values)
    {
        if (values.empty())
            values = t->GetNode()->GetComponentsInChildren<T>(true);
        return values;
    }

private:
    template <class T> static bool IsEmpty(const T& v)
    {
        if constexpr (requires { v.empty(); })
            return v.empty();
        else
            return !static_cast<bool>(v);
    }
};

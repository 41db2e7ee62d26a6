#pragma once
// Base of everything in a scene (nodes and components) and the weak handle
// game code keeps to them.
//
// Ownership: a node owns its components and its children; a scene owns its
// root nodes; a template library owns template trees. Nothing else owns scene
// objects. Game code holds Ref<T>, which reads as empty once the object has
// been torn down (at the end of the frame for Destroy, at once for
// DestroyImmediate). Ref<T>::Get() never returns a dangling pointer.
//
// Destruction has two phases: teardown (callbacks, detaching, routines
// stopped) when asked, and freeing the memory once no engine call is on the
// stack (see GameCall::Scope). A raw pointer taken before a DestroyImmediate
// therefore stays readable until the current callback returns.
#include <cassert>
#include <memory>
#include <string>

namespace engine {

class Object : public std::enable_shared_from_this<Object> {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    int GetInstanceID() const { return instanceId; }
    // True from the Destroy or DestroyImmediate call on, and for everything
    // under a node being torn down (the object should be treated as going
    // away; it is no longer woken).
    bool IsDestroying() const { return destroying || tearingDown; }
    // True once the object has been torn down (its callbacks have run).
    bool IsDestroyed() const { return destroyed; }

protected:
    friend class World;
    friend class Node;
    int instanceId = NextInstanceId();
    bool destroying = false; // Destroy() asked: torn down at the end of the frame
    bool tearingDown = false; // set before the first teardown callback; re-entry is a no-op
    bool destroyed = false; // teardown finished

private:
    static int NextInstanceId();
};

template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) { }
    Ref(T* object)
    {
        if (object)
            if (auto sp = object->weak_from_this().lock()) {
                weak = std::static_pointer_cast<T>(sp);
                raw = object;
            }
    }
    Ref(const std::shared_ptr<T>& object)
        : weak(object)
        , raw(object.get())
    {
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other)
        : weak(other.Weak())
        , raw(other.raw)
    {
    }

    // Null when never set or destroyed. Scene objects are owned and freed on
    // the main thread only, so while the owner's count is not zero the kept
    // pointer is alive: no shared_ptr is made (two atomic counts per call
    // in the battle's hottest loops).
    T* Get() const
    {
        if (!raw || weak.expired() || raw->IsDestroyed())
            return nullptr;
        return raw;
    }
    T* operator->() const
    {
        T* p = Get();
        assert(p && "dereferencing an empty Ref");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* o) const { return Get() == o; }
    void Reset()
    {
        weak.reset();
        raw = nullptr;
    }
    const std::weak_ptr<T>& Weak() const { return weak; }

private:
    template <class U> friend class Ref;
    std::weak_ptr<T> weak;
    T* raw = nullptr; // the object `weak` watches; read only while `weak` has not expired
};

} // namespace engine

#pragma once
// Base class of every component. A component belongs to exactly one node,
// which owns it. Lifecycle, in this order:
//   construction (when its node is built or cloned; fields set from data)
//   Awake      once, the first time its node is active in the hierarchy;
//              for instantiated trees inside Instantiate, after every
//              component of the tree has been constructed and its fields set
//   OnEnable   each time it becomes enabled and its node active
//   Start      once, before its first Update (in the frame after it was
//              enabled, or the same frame if enabled before the update phase)
//   Update     once per frame while enabled and active
//   (routine phase: routines started by components resume)
//   LateUpdate once per frame while enabled and active
//   OnDisable  when disabled, deactivated, or before destruction
//   OnDestroy  once, when destroyed (end of frame for Destroy, at once for
//              DestroyImmediate), only if Awake ran
// Each callback is called through GameCall::Run: what it throws is logged
// with the node path and type, and the engine goes on (the next callback
// still runs, e.g. OnEnable after an Awake that threw).
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Node;
class World;
struct TypeInfo;
class Component;
void BindTypeInfo(Component& c, const TypeInfo* info);
const TypeInfo* FindTypeInfoFor(const Component& c);

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    Node* GetNode() const { return node; }
    // Registered type name (for reflection and error messages).
    const std::string& TypeName() const;

    bool IsEnabled() const { return enabled; }
    void SetEnabled(bool value);
    // Enabled and its node active in the hierarchy.
    bool IsActiveAndEnabled() const;

    // Starts a routine owned by this component; its first step runs now.
    // Returns an id for StopCoroutine (0 if it already ended). On an inactive
    // node or a dying component the routine does not run (logged).
    int StartCoroutine(Routine routine);
    void StopCoroutine(int id);
    void StopAllCoroutines();
    int RunningCoroutineCount() const;

    virtual void Awake() { }
    virtual void OnEnable() { }
    virtual void Start() { }
    // The defaults tell the world that this type has nothing to do per frame,
    // so it stops calling them (an override must not call the base version).
    virtual void Update() { hasUpdate = false; }
    virtual void LateUpdate() { hasLateUpdate = false; }
    virtual void OnDisable() { }
    virtual void OnDestroy() { }
    // Once, when the component first becomes part of a live scene (built,
    // cloned or added there), before its Awake; never for template trees.
    // For class-wide registration (MonoSingleton).
    virtual void OnAttachedToScene() { }

protected:
    friend class Node;
    friend class World;
    friend struct TypeInfo;
    friend class TypeRegistry;
    friend void BindTypeInfo(Component&, const TypeInfo*);
    friend const TypeInfo* FindTypeInfoFor(const Component&);
    Node* node = nullptr;
    const TypeInfo* typeInfo = nullptr;
    bool enabled = true;
    bool awoken = false;
    bool started = false;
    bool enabledCalled = false; // OnEnable ran without a matching OnDisable
    bool teardownStarted = false;
    // Place in the world's update lists: components there are ordered by
    // the sequence number taken when they woke (the order the lists run in).
    // A component that cannot run (disabled, inactive, not started) is
    // parked off the lists and comes back at its old place when it can run
    // again (World::Unlist, World::Relist).
    enum class Listing : unsigned char { None, Listed, Parked };
    std::uint32_t wakeOrder = 0;
    Listing updateListing = Listing::None;
    Listing lateUpdateListing = Listing::None;
    bool hasUpdate = true; // cleared by the default Update/LateUpdate
    bool hasLateUpdate = true;
};

} // namespace engine

#pragma once
// A scene node: name, tag, layer, active flag, transform, ordered children
// and components. A node owns its children and components (shared_ptr inside,
// Ref<> outside). Nodes are created by the world (CreateNode, Instantiate,
// scene and template loading), never with new.
//
// Transform: local position/rotation/scale relative to the parent; world
// values are derived on demand (cached, invalidated when any ancestor moves).
// Rotations are quaternions; Euler helpers take degrees (see Math.h).
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Scene;

// Counts every change that can alter what a walk over node trees sees:
// children added, removed or reordered, a node's activity changed, a node or a
// component added or destroyed (any tree of the process, main thread only).
// Code that walks a subtree often keeps its result until this moves on.
std::uint64_t TreeRevision();
// Counts every change of a node's local position, rotation or scale (any
// node of the process, main thread only). World positions can only change
// when this or TreeRevision moves on, so a cache of world positions keyed by
// both stays true.
std::uint64_t TransformRevision();
class Node;
namespace detail {
// The engine's tree operations call it with the node that changed: it moves
// TreeRevision on and marks `node` and its ancestors with the new value.
void TouchTree(Node* node);
}

class Node : public Object {
public:
    explicit Node(std::string name = "Node");
    ~Node() override;

    // --- identity -------------------------------------------------------
    const std::string& GetName() const { return name; }
    void SetName(std::string value) { name = std::move(value); }
    const std::string& GetTag() const { return tag; }
    void SetTag(std::string value) { tag = std::move(value); }
    bool CompareTag(const std::string& t) const { return tag == t; }
    int GetLayer() const { return layer; } // 0..31
    void SetLayer(int value) { layer = value; }

    // --- activity -------------------------------------------------------
    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const { return activeInHierarchy; }
    // Runs Awake/OnEnable or OnDisable on the affected components and stops
    // the routines of components that go inactive.
    void SetActive(bool value);

    // --- hierarchy ------------------------------------------------------
    Node* GetParent() const { return parent; }
    Scene* GetScene() const { return scene; }
    // Moves this node under `newParent` (nullptr: a root of its scene). With
    // worldPositionStays the world transform is kept. A node being destroyed
    // cannot move (logged); a node moved under a dying one dies with it.
    void SetParent(Node* newParent, bool worldPositionStays = true);
    int ChildCount() const { return static_cast<int>(children.size()); }
    Node* GetChild(int index) const { return children[static_cast<size_t>(index)].get(); }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    // Descendant by relative path "a/b/c" (direct children by name at each
    // step, first match in sibling order). Null when absent. Empty path: this.
    Node* Find(const std::string& path) const;
    // Depth-first search of the subtree (this node excluded) by name.
    Node* FindDeep(const std::string& childName) const;
    // Path from the root of this node's tree ("Root/A/B").
    std::string GetPath() const;
    bool IsChildOf(const Node* ancestor) const;
    Node* Root();

    // --- components -----------------------------------------------------
    template <class T, class... Args> T* AddComponent(Args&&... args);
    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    const std::vector<std::shared_ptr<Component>>& Components() const { return components; }
    // Adds a component built elsewhere (reflection, cloning).
    Component* AddComponentObject(std::shared_ptr<Component> component);

    // Calls the no-argument operation `method` registered for the types of
    // this node's components, on every component that has it (each call
    // contained: what it throws is logged). Returns the number of calls; logs
    // an error naming the node and operation when none.
    int CallMethod(const std::string& method);

    // --- transform ------------------------------------------------------
    Vector3 GetLocalPosition() const { return localPosition; }
    void SetLocalPosition(Vector3 p);
    Quaternion GetLocalRotation() const { return localRotation; }
    void SetLocalRotation(Quaternion q);
    Vector3 GetLocalScale() const { return localScale; }
    void SetLocalScale(Vector3 s);
    Vector3 GetLocalEulerAngles() const { return localRotation.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 deg) { SetLocalRotation(Quaternion::Euler(deg)); }

    Vector3 GetPosition() const;
    void SetPosition(Vector3 p);
    Quaternion GetRotation() const;
    void SetRotation(Quaternion q);
    Vector3 GetEulerAngles() const { return GetRotation().EulerAngles(); }
    void SetEulerAngles(Vector3 deg) { SetRotation(Quaternion::Euler(deg)); }
    Vector3 GetLossyScale() const;
    const Matrix4x4& LocalToWorld() const;
    Matrix4x4 WorldToLocal() const;
    Vector3 Forward() const { return GetRotation() * Vector3::Forward(); }
    Vector3 Up() const { return GetRotation() * Vector3::Up(); }
    Vector3 Right() const { return GetRotation() * Vector3::Right(); }
    void LookAt(Vector3 worldTarget, Vector3 up = Vector3::Up());
    void Translate(Vector3 worldDelta) { SetPosition(GetPosition() + worldDelta); }
    Vector3 TransformPoint(Vector3 local) const { return LocalToWorld().MultiplyPoint3x4(local); }
    Vector3 InverseTransformPoint(Vector3 world) const { return WorldToLocal().MultiplyPoint3x4(world); }

    // TreeRevision's value at the last change within this node's subtree
    // (itself included): a cache of a walk over one subtree (a team's units)
    // keyed by it stays true while other trees change.
    std::uint64_t SubtreeRevision() const { return subtreeRevision; }

    // Generic visitor over the subtree, depth first in sibling order.
    void Visit(const std::function<void(Node&)>& fn);

private:
    friend class World;
    friend class Scene;
    friend class Component;
    friend void detail::TouchTree(Node* node);

    void MarkTransformDirty();
    void SetSceneRecursive(Scene* s);

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool activeSelf = true;
    bool activeInHierarchy = false; // false until part of a live scene tree
    bool inWorld = false; // part of a live scene (not a template)
    bool teardownStarted = false;
    Node* parent = nullptr;
    Scene* scene = nullptr;
    std::uint64_t subtreeRevision = 0;
    std::vector<std::shared_ptr<Node>> children;
    std::vector<std::shared_ptr<Component>> components;

    Vector3 localPosition {};
    Quaternion localRotation {};
    Vector3 localScale = Vector3::One();
    mutable Matrix4x4 worldMatrix;
    mutable Matrix4x4 inverseMatrix; // worldMatrix inverted, made on demand
    mutable bool worldDirty = true;
    mutable bool inverseDirty = true; // worldMatrix was remade since inverseMatrix
};

// ---- template implementations ----------------------------------------------

template <class T, class... Args> T* Node::AddComponent(Args&&... args)
{
    auto c = std::make_shared<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AddComponentObject(std::move(c));
    return raw;
}

template <class T> T* Node::GetComponent() const
{
    for (auto& c : components)
        if (!c->IsDestroyed())
            if (auto* t = dynamic_cast<T*>(c.get()))
                return t;
    return nullptr;
}

template <class T> std::vector<T*> Node::GetComponents() const
{
    std::vector<T*> out;
    for (auto& c : components)
        if (!c->IsDestroyed())
            if (auto* t = dynamic_cast<T*>(c.get()))
                out.push_back(t);
    return out;
}

template <class T> T* Node::GetComponentInChildren(bool includeInactive) const
{
    if (!includeInactive && !activeInHierarchy && inWorld)
        return nullptr;
    if (T* t = GetComponent<T>())
        return t;
    for (auto& child : children)
        if (T* t = child->GetComponentInChildren<T>(includeInactive))
            return t;
    return nullptr;
}

template <class T> std::vector<T*> Node::GetComponentsInChildren(bool includeInactive) const
{
    std::vector<T*> out;
    std::function<void(const Node&)> walk = [&](const Node& n) {
        if (!includeInactive && !n.activeInHierarchy && n.inWorld)
            return;
        for (T* t : n.GetComponents<T>())
            out.push_back(t);
        for (auto& child : n.children)
            walk(*child);
    };
    walk(*this);
    return out;
}

template <class T> T* Node::GetComponentInParent() const
{
    for (const Node* n = this; n; n = n->parent)
        if (T* t = n->GetComponent<T>())
            return t;
    return nullptr;
}

} // namespace engine

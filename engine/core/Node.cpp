/*
 * Implements the scene tree: placement among parents and siblings, lookup by name or path,
 * components, and the transform chain. Moves, sibling reordering, activity changes and component
 * additions go through detail::TouchTree, which advances one process-wide counter and stamps the
 * node and its ancestors, so cached walks can tell whether they are stale. Local transform setters
 * advance a second counter and mark the subtree dirty, and matrices are rebuilt when next asked
 * for. For nodes in a live world, changes are passed to World, which handles waking and activity,
 * and game callbacks run inside a GameCall::Scope.
 */
#include "engine/core/Node.h"

#include "engine/core/GameCall.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>

namespace engine {

Node::Node(std::string name)
    : name(std::move(name))
{
}
Node::~Node() = default;

namespace {
std::uint64_t treeRevision = 0;
std::uint64_t transformRevision = 0;
}
std::uint64_t TreeRevision()
{
    return treeRevision;
}
std::uint64_t TransformRevision()
{
    return transformRevision;
}
void detail::TouchTree(Node* node)
{
    ++treeRevision;
    // Each ancestor gets the same new value, so a cache keyed by SubtreeRevision at any level
    // above the change goes stale. A null node moves just the global counter.
    for (Node* n = node; n; n = n->parent)
        n->subtreeRevision = treeRevision;
}

void Node::SetActive(bool value)
{
    if (activeSelf == value)
        return;
    activeSelf = value;
    detail::TouchTree(this);
    // A root has no parent to switch it off, so its parent state counts as true. Outside a world
    // only the flag is stored.
    if (inWorld && World::Current())
        World::Current()->RefreshActive(*this, parent ? parent->activeInHierarchy : true);
}

void Node::SetSceneRecursive(Scene* s)
{
    scene = s;
    for (auto& child : children)
        child->SetSceneRecursive(s);
}

void Node::SetParent(Node* newParent, bool worldPositionStays)
{
    // A null parent matches a detached node too. Without the scene test, such a node could not be
    // made a root by SetParent(nullptr).
    if (newParent == parent && (parent || scene))
        return;
    // A cycle would make the upward walks (TouchTree, Root, GetPath) run without end.
    assert(newParent != this && !(newParent && newParent->IsChildOf(this)) && "cycle in the node tree");
    if (inWorld && (tearingDown || destroyed)) {
        LogError("node '" + GetPath() + "' is being destroyed and cannot move");
        return;
    }
    detail::TouchTree(this); // the old ancestors' subtrees lose it
    std::optional<GameCall::Scope> scope; // detached trees (being built or cloned) call no game code
    if (inWorld || (newParent && newParent->inWorld) || !newParent)
        scope.emplace();
    // World values are read while the old parent is still linked; after the detach they would come
    // from the wrong chain.
    Vector3 wp = GetPosition();
    Quaternion wr = GetRotation();
    Vector3 ws = GetLossyScale();
    // The parent's or scene's list may hold the last owning pointer, so this copy keeps the node
    // alive between the erase and the push_back.
    std::shared_ptr<Node> self = std::static_pointer_cast<Node>(shared_from_this());
    if (parent)
        std::erase(parent->children, self);
    else if (scene)
        std::erase(scene->roots, self);
    parent = nullptr;
    bool nowInWorld = false;
    if (newParent) {
        parent = newParent;
        newParent->children.push_back(self);
        SetSceneRecursive(newParent->scene);
        nowInWorld = newParent->inWorld;
    } else {
        // A node that has no scene yet becomes a root of the active one. With no world or active
        // scene it stays detached.
        Scene* s = scene ? scene : (World::Current() ? World::Current()->ActiveScene() : nullptr);
        if (s) {
            s->roots.push_back(self);
            SetSceneRecursive(s);
            nowInWorld = true;
        }
    }
    assert((nowInWorld || !inWorld) && "a live node cannot move into a template");
    detail::TouchTree(this); // the new ones gain it
    bool joins = nowInWorld && !inWorld;
    // Needed even when the local values stay the same: the setters below skip equal bits and would
    // leave the matrix of the old parent in place.
    MarkTransformDirty();
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        Vector3 ps = parent ? parent->GetLossyScale() : Vector3::One();
        // World scale 6 under a parent scale of 2 gives local 3. For a parent axis of about zero
        // the world value is used undivided, which avoids an infinite scale.
        auto safe = [](float a, float b) { return std::fabs(b) > 1e-8f ? a / b : a; };
        SetLocalScale({ safe(ws.x, ps.x), safe(ws.y, ps.y), safe(ws.z, ps.z) });
    }
    World* w = World::Current();
    // Under a parent being torn down the node is handed over and the function ends, so it neither
    // joins the world nor has its activity refreshed.
    if (parent && parent->tearingDown && w) {
        w->AdoptIntoDying(*this);
        return;
    }
    if (joins && w)
        w->JoinWorldFromNode(*this);
    if (inWorld && w)
        w->RefreshActive(*this, parent ? parent->activeInHierarchy : true);
}

int Node::GetSiblingIndex() const
{
    const auto* list = parent ? &parent->children : (scene ? &scene->roots : nullptr);
    if (!list)
        return 0;
    for (size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].get() == this)
            return static_cast<int>(i);
    return 0;
}

void Node::SetSiblingIndex(int index)
{
    auto* list = parent ? &parent->children : (scene ? &scene->roots : nullptr);
    if (!list)
        return;
    detail::TouchTree(this);
    int cur = GetSiblingIndex();
    auto self = (*list)[static_cast<size_t>(cur)];
    list->erase(list->begin() + cur);
    // The index counts positions after the removal: in A B C, moving A to 1 gives B A C. Clamping
    // is what lets SetAsLastSibling pass a huge number.
    index = std::clamp(index, 0, static_cast<int>(list->size()));
    list->insert(list->begin() + index, self);
}

void Node::SetAsLastSibling()
{
    SetSiblingIndex(1 << 30);
}
void Node::SetAsFirstSibling()
{
    SetSiblingIndex(0);
}

Node* Node::Find(const std::string& path) const
{
    const Node* cur = this;
    size_t start = 0;
    // For "a/b" the first pass takes "a" and sets start to 2, the second takes "b" and sets start
    // to the length, which ends the loop. Empty parts are skipped, so "a//b" finds the same node.
    while (cur && start < path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        start = slash == std::string::npos ? path.size() : slash + 1;
        if (part.empty())
            continue;
        const Node* next = nullptr;
        for (auto& child : cur->children)
            if (child->name == part && !child->destroyed) {
                next = child.get();
                break;
            }
        cur = next;
    }
    return const_cast<Node*>(cur);
}

Node* Node::FindDeep(const std::string& childName) const
{
    for (auto& child : children) {
        if (child->name == childName)
            return child.get();
        if (Node* n = child->FindDeep(childName))
            return n;
    }
    return nullptr;
}

std::string Node::GetPath() const
{
    return parent ? parent->GetPath() + "/" + name : name;
}

bool Node::IsChildOf(const Node* ancestor) const
{
    for (const Node* n = parent; n; n = n->parent)
        if (n == ancestor)
            return true;
    return false;
}

Node* Node::Root()
{
    Node* n = this;
    while (n->parent)
        n = n->parent;
    return n;
}

Component* Node::AddComponentObject(std::shared_ptr<Component> component)
{
    Component* raw = component.get();
    raw->node = this;
    if (!raw->typeInfo)
        raw->typeInfo = FindTypeInfoFor(*raw);
    // The node pointer and type info are set before the component becomes visible in the list, and
    // the list is complete before a callback can look at it.
    components.push_back(std::move(component));
    detail::TouchTree(this);
    World* w = World::Current();
    if (!inWorld || !w)
        return raw;
    GameCall::Scope scope;
    if (tearingDown) {
        w->AdoptIntoDying(*raw); // never woken; goes with its node
        return raw;
    }
    // Attachment is reported before activation, and the active state is read afterwards because
    // the callback may have changed it.
    GameCall::Run(raw, "OnAttachedToScene", [raw] { raw->OnAttachedToScene(); });
    if (activeInHierarchy)
        w->OnBecameActive(*raw);
    return raw;
}

int Node::CallMethod(const std::string& method)
{
    int calls = 0;
    GameCall::Scope scope;
    // An operation may add or remove components. The copy keeps the loop valid and its objects
    // alive, and the IsDestroyed test skips those torn down by an earlier call.
    auto comps = components;
    for (auto& c : comps) {
        if (c->IsDestroyed())
            continue;
        const TypeInfo* ti = c->typeInfo ? c->typeInfo : FindTypeInfoFor(*c);
        if (!ti)
            continue;
        if (const MethodInfo* m = ti->FindMethod(method)) {
            Component* target = c.get();
            GameCall::Run(target, "operation '" + method + "'", [m, target] { m->call(*target); });
            ++calls;
        }
    }
    if (calls == 0)
        LogError("node '" + GetPath() + "' has no component with the operation '" + method + "'");
    return calls;
}

void Node::MarkTransformDirty()
{
    // A node is only made clean after its parent (LocalToWorld climbs first),
    // so the children of a dirty node are dirty already.
    if (worldDirty)
        return;
    worldDirty = true;
    for (auto& child : children)
        child->MarkTransformDirty();
}

namespace {
// The same bits: writing them again changes no matrix, so nothing is marked
// (agents standing in a melee write their unchanged place every frame).
bool SameBits(float a, float b)
{
    // Bits differ from == in two cases: 0.0 and -0.0 count as a change, and a NaN with the same
    // bits does not.
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}
bool SameBits(Vector3 a, Vector3 b)
{
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}
bool SameBits(Quaternion a, Quaternion b)
{
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z) && SameBits(a.w, b.w);
}
} // namespace

void Node::SetLocalPosition(Vector3 p)
{
    if (SameBits(localPosition, p))
        return;
    localPosition = p;
    ++transformRevision;
    MarkTransformDirty();
}
void Node::SetLocalRotation(Quaternion q)
{
    // Normalized before the comparison, since the stored value is the normalized one. SetRotation
    // also relies on unit length to use the conjugate as an inverse.
    const Quaternion n = Normalize(q);
    if (SameBits(localRotation, n))
        return;
    localRotation = n;
    ++transformRevision;
    MarkTransformDirty();
}
void Node::SetLocalScale(Vector3 s)
{
    if (SameBits(localScale, s))
        return;
    localScale = s;
    ++transformRevision;
    MarkTransformDirty();
}

const Matrix4x4& Node::LocalToWorld() const
{
    if (worldDirty) {
        Matrix4x4 local = Matrix4x4::TRS(localPosition, localRotation, localScale);
        // Asking the parent first cleans the chain from the root down, which keeps the rule that
        // MarkTransformDirty's early return depends on.
        worldMatrix = parent ? parent->LocalToWorld() * local : local;
        worldDirty = false;
        inverseDirty = true;
    }
    return worldMatrix;
}

Matrix4x4 Node::WorldToLocal() const
{
    // Kept: placing a child in world space (SetPosition) asks its parent for
    // this every time, and most parents stand still.
    const Matrix4x4& world = LocalToWorld();
    if (inverseDirty) {
        inverseMatrix = world.Inverse();
        inverseDirty = false;
    }
    return inverseMatrix;
}

Vector3 Node::GetPosition() const
{
    return parent ? LocalToWorld().GetPosition() : localPosition;
}

void Node::SetPosition(Vector3 p)
{
    SetLocalPosition(parent ? parent->WorldToLocal().MultiplyPoint3x4(p) : p);
}

Quaternion Node::GetRotation() const
{
    return parent ? parent->GetRotation() * localRotation : localRotation;
}

void Node::SetRotation(Quaternion q)
{
    // World rotation is parent * local, so the local part is the parent's inverse times q.
    SetLocalRotation(parent ? parent->GetRotation().Conjugate() * q : q);
}

Vector3 Node::GetLossyScale() const
{
    // A product per axis up the chain; rotations between the levels are not taken into account.
    return parent ? Scale(parent->GetLossyScale(), localScale) : localScale;
}

void Node::LookAt(Vector3 worldTarget, Vector3 up)
{
    Vector3 d = worldTarget - GetPosition();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it was.
    if (d.SqrLength() < 1e-12f)
        return;
    SetRotation(Quaternion::LookRotation(d, up));
}

void Node::Visit(const std::function<void(Node&)>& fn)
{
    fn(*this);
    // Copied after fn has run on this node, so children it adds here are visited, while later
    // changes to the list do not disturb the loop.
    auto kids = children;
    for (auto& child : kids)
        child->Visit(fn);
}

} // namespace engine

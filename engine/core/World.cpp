#include "engine/core/World.h"

#include "engine/core/Display.h"
#include "engine/core/GameCall.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Memory.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace engine {

World* World::current = nullptr;

// current is set first, so code reached from here on can use TheWorld(). Time and the routine
// clock are static and would otherwise keep the values of a previous world.
World::World()
{
    assert(!current && "only one world at a time");
    current = this;
    Time::Reset();
    routineclock::Set(0, 0, 0);
    activeScene = CreateScene("Main");
}

World::~World()
{
    // Every scene is unloaded with the usual callbacks; anything spawned
    // meanwhile is torn down at once (shuttingDown). Then routine frames go
    // before the objects they may refer to.
    shuttingDown = true;
    try {
        GameCall::Scope scope;
        while (!scenes.empty())
            UnloadScene(scenes.front().get());
    } catch (const std::exception& e) {
        // Game callbacks are contained already; this is the engine's own
        // failure (out of memory, say), and a destructor must not throw.
        LogError(std::string("World shutdown: ") + e.what());
    }
    FreeDestroyed();
    routines.clear();
    graveyard.clear();
    deadScenes.clear();
    current = nullptr;
}

World* World::Current()
{
    return current;
}

World& TheWorld()
{
    assert(World::Current() && "no world: create an engine::World first");
    return *World::Current();
}

// Scenes sit behind unique_ptr, so the returned pointer stays valid when the vector grows. A scene
// created during shutdown starts unloaded, so GetSceneByName does not find it.
Scene* World::CreateScene(const std::string& name, const std::string& path)
{
    scenes.push_back(std::make_unique<Scene>(name, path.empty() ? name : path));
    if (shuttingDown)
        scenes.back()->loaded = false;
    return scenes.back().get();
}

Scene* World::GetSceneByName(const std::string& name) const
{
    for (auto& s : scenes)
        if (s->loaded && (s->name == name || s->path == name))
            return s.get();
    return nullptr;
}

// Clearing loaded first makes AttachRoots refuse new nodes and, outside shutdown, lets a nested
// call skip the loop. A nested call may remove the scene from the list, so it is looked up again
// afterwards. A pointer that is not in the list is ignored without being read.
void World::UnloadScene(Scene* scene)
{
    if (!scene)
        return;
    auto it = std::find_if(scenes.begin(), scenes.end(), [scene](const auto& s) { return s.get() == scene; });
    if (it == scenes.end())
        return;
    GameCall::Scope scope;
    if (scene->loaded || shuttingDown) {
        scene->loaded = false;
        // Roots may be added (refused and torn down) or removed while this runs.
        for (;;) {
            Node* next = nullptr;
            for (auto& r : scene->roots)
                if (!r->tearingDown) {
                    next = r.get();
                    break;
                }
            if (!next)
                break;
            DestroyNow(*next);
        }
    }
    it = std::find_if(scenes.begin(), scenes.end(), [scene](const auto& s) { return s.get() == scene; });
    if (it == scenes.end())
        return; // unloaded by a callback meanwhile
    // Kept until FreeDestroyed, because a DestroyNow further up the call stack may still erase its
    // node from scene->roots.
    deadScenes.push_back(std::move(*it));
    scenes.erase(it);
    if (activeScene == scene)
        activeScene = scenes.empty() ? nullptr : scenes.front().get();
}

Node* World::CreateNode(const std::string& name, Node* parent)
{
    GameCall::Scope scope;
    auto node = std::make_shared<Node>(name);
    Node* raw = node.get();
    if (parent) {
        raw->parent = parent;
        raw->scene = parent->scene;
        raw->inWorld = parent->inWorld;
        parent->children.push_back(node);
        detail::TouchTree(raw);
        raw->worldDirty = true;
        if (parent->tearingDown)
            AdoptIntoDying(*raw);
        else if (raw->inWorld)
            RefreshActive(*raw, parent->activeInHierarchy);
    } else {
        AttachRoot(*activeScene, node);
    }
    return raw;
}

void World::AttachRoot(Scene& scene, std::shared_ptr<Node> node)
{
    std::vector<std::shared_ptr<Node>> one;
    one.push_back(std::move(node));
    AttachRoots(&scene, one);
}

void World::AttachRoots(Scene* scene, const std::vector<std::shared_ptr<Node>>& nodes)
{
    GameCall::Scope scope;
    if (shuttingDown || !scene || !scene->loaded) {
        // Nothing joins a scene that is going away: torn down before it wakes.
        for (auto& n : nodes) {
            LogWarning("node '" + n->GetName() + "' created while "
                + (shuttingDown ? std::string("the world shuts down")
                                : "scene '" + (scene ? scene->name : std::string("?")) + "' unloads")
                + ": destroyed at once");
            n->parent = nullptr;
            n->SetSceneRecursive(scene);
            MarkDying(*n);
            TearDown(*n);
            graveyard.push_back(n);
        }
        return;
    }
    for (auto& n : nodes) {
        n->parent = nullptr;
        n->SetSceneRecursive(scene);
        scene->roots.push_back(n);
        detail::TouchTree(n.get());
    }
    for (auto& n : nodes)
        JoinWorld(*n);
    // Every root is in place and active before the first Awake.
    std::vector<Node*> changed;
    for (auto& n : nodes)
        CollectActivity(*n, true, changed);
    RunActivation(changed);
}

void World::JoinWorld(Node& node)
{
    node.inWorld = true;
    for (size_t i = 0; i < node.components.size(); ++i) {
        Component* c = node.components[i].get();
        GameCall::Contain(c, "OnAttachedToScene", [c] { c->OnAttachedToScene(); });
    }
    for (size_t i = 0; i < node.children.size(); ++i)
        JoinWorld(*node.children[i]);
}

// The counter tells a TearDown in progress that something new arrived. If it read 3 when the round
// began and is 4 at the end, another round runs and picks the node up.
void World::AdoptIntoDying(Node& node)
{
    ++adoptedWhileDying;
    MarkDying(node);
    if (node.parent && node.parent->destroyed)
        TearDown(node); // the parent's teardown is over: nothing will pick this up
}

void World::AdoptIntoDying(Component& c)
{
    ++adoptedWhileDying;
    c.tearingDown = true;
    if (c.node && c.node->destroyed)
        TearDownComponent(c);
}

// ---- cloning ----------------------------------------------------------------

namespace {
std::string DemangledTypeName(const Component& c)
{
    const char* raw = typeid(c).name();
    int status = 0;
    char* d = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    std::string out = status == 0 && d ? d : raw;
    std::free(d);
    return out;
}

// First half of cloning: copies the structure and records each source node and component with its
// copy in ctx.map. Field values wait until the map is complete, since a field may refer to a node
// that comes later in the tree. Destroyed nodes and components are left out. If a type is not
// registered this throws, and the copies made so far go with their shared pointers.
std::shared_ptr<Node> CloneTree(
    const Node& src, CloneContext& ctx, std::vector<std::pair<Component*, const Component*>>& pairs)
{
    auto copy = std::make_shared<Node>(src.GetName());
    copy->SetTag(src.GetTag());
    copy->SetLayer(src.GetLayer());
    copy->SetLocalPosition(src.GetLocalPosition());
    copy->SetLocalRotation(src.GetLocalRotation());
    copy->SetLocalScale(src.GetLocalScale());
    if (!src.ActiveSelf())
        copy->SetActive(false);
    ctx.map[&src] = copy.get();
    for (auto& c : src.Components()) {
        if (c->IsDestroyed())
            continue;
        const TypeInfo* ti = FindTypeInfoFor(*c);
        if (!ti || !ti->create)
            throw DataError("cannot clone '" + src.GetPath() + "': its component type " + DemangledTypeName(*c)
                + " is not registered");
        auto cc = ti->create();
        cc->SetEnabled(c->IsEnabled());
        ctx.map[c.get()] = cc.get();
        pairs.emplace_back(cc.get(), c.get());
        copy->AddComponentObject(std::move(cc));
    }
    for (int i = 0; i < src.ChildCount(); ++i) {
        const Node* child = src.GetChild(i);
        if (child->IsDestroyed())
            continue;
        auto cc = CloneTree(*child, ctx, pairs);
        cc->SetParent(copy.get(), false);
    }
    return copy;
}
} // namespace

Node* World::Instantiate(const Node& source, Node* parent)
{
    GameCall::Scope scope;
    CloneContext ctx;
    std::vector<std::pair<Component*, const Component*>> pairs;
    std::shared_ptr<Node> copy = CloneTree(source, ctx, pairs);
    for (auto& [dst, src] : pairs) {
        const TypeInfo* ti = FindTypeInfoFor(*src);
        for (auto& f : ti->fields)
            f.copy(*dst, *src, ctx);
    }
    Node* raw = copy.get();
    if (parent) {
        raw->parent = parent;
        parent->children.push_back(copy);
        detail::TouchTree(raw);
        raw->SetSceneRecursive(parent->scene);
        raw->MarkTransformDirty();
        if (parent->tearingDown) {
            AdoptIntoDying(*raw);
        } else if (parent->inWorld) {
            JoinWorld(*raw);
            RefreshActive(*raw, parent->activeInHierarchy);
        }
    } else {
        AttachRoot(*activeScene, copy);
    }
    return raw;
}

// ---- lifecycle --------------------------------------------------------------

void World::CollectActivity(Node& node, bool parentActive, std::vector<Node*>& changed)
{
    bool now = parentActive && node.activeSelf && !node.destroyed;
    if (now != node.activeInHierarchy) {
        node.activeInHierarchy = now;
        detail::TouchTree(&node);
        if (node.inWorld)
            changed.push_back(&node);
    }
    for (auto& child : node.children)
        CollectActivity(*child, now, changed);
}

// The current flag, not the recorded change, decides which callback runs, as an earlier callback
// may have switched the node back. The copied component list also keeps its members alive during
// the loop.
void World::RunActivation(const std::vector<Node*>& changed)
{
    // Callers hold a scope, so nodes destroyed by a callback stay readable.
    for (Node* n : changed) {
        if (n->destroyed)
            continue;
        auto comps = n->components; // callbacks may add or remove components
        for (auto& c : comps) {
            if (n->activeInHierarchy)
                OnBecameActive(*c);
            else
                OnBecameInactive(*c);
        }
    }
}

void World::RefreshActive(Node& node, bool parentActive)
{
    GameCall::Scope scope;
    std::vector<Node*> changed;
    CollectActivity(node, parentActive, changed);
    RunActivation(changed);
}

void World::OnBecameActive(Component& c)
{
    if (c.tearingDown || c.destroyed || !c.node || !c.node->activeInHierarchy || c.node->tearingDown)
        return;
    if (!c.awoken) {
        c.awoken = true;
        const bool update = c.hasUpdate && !withoutUpdate.count(std::type_index(typeid(c)));
        const bool late = c.hasLateUpdate && !withoutLateUpdate.count(std::type_index(typeid(c)));
        if (update || late)
            c.wakeOrder = nextWakeOrder++;
        if (update) {
            c.updateListing = Component::Listing::Listed;
            updateList.push_back({ &c, c.wakeOrder });
        }
        if (late) {
            c.lateUpdateListing = Component::Listing::Listed;
            lateUpdateList.push_back({ &c, c.wakeOrder });
        }
        Component* p = &c;
        GameCall::Run(p, "Awake", [p] { p->Awake(); });
        if (c.tearingDown || !c.node->activeInHierarchy)
            return;
    }
    if (c.enabled && !c.enabledCalled) {
        c.enabledCalled = true;
        Relist(c);
        Component* p = &c;
        GameCall::Run(p, "OnEnable", [p] { p->OnEnable(); });
        if (!c.started)
            pendingStart.emplace_back(&c);
    }
}

void World::OnBecameInactive(Component& c)
{
    if (c.node && c.node->activeInHierarchy)
        return; // active again (a callback re-activated the node meanwhile)
    Unlist(c); // before OnDisable: one that wakes it again puts it back
    if (c.enabledCalled) {
        c.enabledCalled = false;
        Component* p = &c;
        GameCall::Run(p, "OnDisable", [p] { p->OnDisable(); });
    }
    if (!c.node || !c.node->activeInHierarchy)
        StopRoutinesOf(&c);
}

void World::DisableComponent(Component& c)
{
    Unlist(c);
    if (c.enabledCalled) {
        c.enabledCalled = false;
        Component* p = &c;
        GameCall::Run(p, "OnDisable", [p] { p->OnDisable(); });
    }
}

// Only queues; the teardown comes near the end of Step. The destroying flag prevents a second
// entry, and the weak pointer allows the object to be freed before then.
void World::Destroy(Object* object)
{
    if (!object || object->destroying || object->tearingDown || object->destroyed)
        return;
    object->destroying = true;
    destroyQueue.push_back(object->weak_from_this());
}

// Also takes an object already waiting in destroyQueue; Step later skips that entry by its flags
// or its expired pointer.
void World::DestroyImmediate(Object* object)
{
    if (!object || object->tearingDown || object->destroyed)
        return; // being destroyed already: re-entry is a no-op
    GameCall::Scope scope;
    DestroyNow(*object);
}

// Flags the entire subtree before the first teardown callback, so that OnBecameActive and
// DestroyImmediate turn away any part of it that a callback touches.
void World::MarkDying(Node& node)
{
    node.tearingDown = true;
    for (auto& c : node.components)
        c->tearingDown = true;
    for (auto& child : node.children)
        MarkDying(*child);
}

void World::TearDownComponent(Component& c)
{
    if (c.teardownStarted)
        return;
    c.teardownStarted = true;
    c.tearingDown = true;
    Component* p = &c;
    if (c.enabledCalled) {
        c.enabledCalled = false;
        GameCall::Run(p, "OnDisable", [p] { p->OnDisable(); });
    }
    StopRoutinesOf(&c);
    if (c.awoken)
        GameCall::Run(p, "OnDestroy", [p] { p->OnDestroy(); });
    StopRoutinesOf(&c); // OnDestroy may not start routines that outlive it
    c.destroyed = true;
    detail::TouchTree(c.node);
    LeaveUpdateLists(c);
}

void World::TearDown(Node& node)
{
    if (node.teardownStarted)
        return;
    node.teardownStarted = true;
    // Children first so a parent's OnDestroy still sees a valid tree above.
    // Repeat until nothing new appeared: children and components added by a
    // teardown callback are dying already and go too (without callbacks,
    // as they never woke).
    // The lists only grow meanwhile (nothing leaves a dying node), so they
    // are walked by index; a raw pointer stays valid as the list owns it.
    for (;;) {
        unsigned adoptedBefore = adoptedWhileDying;
        for (size_t i = 0; i < node.children.size(); ++i) {
            Node* child = node.children[i].get();
            if (!child->teardownStarted && child->parent == &node) {
                MarkDying(*child);
                TearDown(*child);
            }
        }
        for (size_t i = 0; i < node.components.size(); ++i) {
            Component* c = node.components[i].get();
            if (!c->teardownStarted)
                TearDownComponent(*c);
        }
        if (adoptedWhileDying == adoptedBefore)
            break;
    }
    node.destroyed = true;
    node.activeInHierarchy = false;
    detail::TouchTree(&node);
}

void World::DestroyNow(Object& object)
{
    std::shared_ptr<Object> keep = object.shared_from_this();
    if (auto* node = dynamic_cast<Node*>(&object)) {
        MarkDying(*node);
        TearDown(*node);
        auto self = std::static_pointer_cast<Node>(keep);
        detail::TouchTree(node); // while its ancestors are still linked
        if (node->parent)
            std::erase(node->parent->children, self);
        else if (node->scene)
            std::erase(node->scene->roots, self);
        node->parent = nullptr;
    } else if (auto* comp = dynamic_cast<Component*>(&object)) {
        comp->tearingDown = true;
        TearDownComponent(*comp);
        if (Node* n = comp->node) {
            auto self = std::static_pointer_cast<Component>(keep);
            std::erase(n->components, self);
            detail::TouchTree(n);
        }
    }
    graveyard.push_back(std::move(keep));
}

void World::FreeDestroyed()
{
    if (GameCall::Busy() || freeing)
        return;
    freeing = true;
    [[maybe_unused]] bool sceneFreed = !deadScenes.empty();
    // Destructors (of routine locals, of components) may destroy more.
    while (!graveyard.empty() || !deadScenes.empty() || stoppedRoutines > 0) {
        ReapRoutines(); // frames first: their locals may refer to their owners
        auto dead = std::move(graveyard);
        graveyard.clear();
        dead.clear();
        auto gone = std::move(deadScenes);
        deadScenes.clear();
        gone.clear();
    }
    freeing = false;
    // A whole scene was freed: hand its pages back to the system, or the
    // resident size keeps the high-water mark of every scene switch.
    if (sceneFreed)
        ReturnFreeMemory();
}

// ---- lookups ----------------------------------------------------------------

Node* World::FindWithTag(const std::string& tag) const
{
    auto all = FindNodesWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

// Inactive nodes are passed over. The order is that of the scenes, then of their roots, and
// FindWithTag returns the first entry.
std::vector<Node*> World::FindNodesWithTag(const std::string& tag) const
{
    std::vector<Node*> out;
    for (auto& s : scenes)
        for (auto& root : s->roots)
            root->Visit([&](Node& n) {
                if (n.activeInHierarchy && n.tag == tag)
                    out.push_back(&n);
            });
    return out;
}

Node* World::FindNodeByName(const std::string& name) const
{
    Node* found = nullptr;
    for (auto& s : scenes)
        for (auto& root : s->roots)
            root->Visit([&](Node& n) {
                if (!found && n.activeInHierarchy && n.name == name)
                    found = &n;
            });
    return found;
}

// ---- routines -----------------------------------------------------------------

int World::StartRoutine(Component* owner, Routine routine)
{
    routineclock::Set(Time::frameCount, Time::time, Time::realtimeSinceStartup);
    if (!routine.Valid())
        return 0;
    GameCall::Scope scope; // entries are only dropped once the scope closes
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = nextRoutineId++;
    entry->owner = owner;
    entry->ownerAlive = owner->weak_from_this();
    entry->routine = std::move(routine);
    RoutineEntry* raw = entry.get();
    // The flag lives in the heap-allocated entry, so its address holds when routines grows. The
    // entry is listed before Begin so that StopRoutinesOf can find it from inside the first step.
    raw->routine.SetStopFlag(&raw->stopped);
    routines.push_back(std::move(entry));
    // The first step runs now; the entry may be stopped from inside it.
    bool done = false;
    bool ok = GameCall::Run(owner, "routine", [raw, &done] { done = raw->routine.Begin(); });
    // 0 tells the caller that nothing is left to stop: the routine failed, finished in its first
    // step, or was stopped during it.
    if (!ok || done) {
        StopEntry(*raw);
        return 0;
    }
    return raw->stopped ? 0 : raw->id;
}

// Only marks the entry; ReapRoutines frees its frame later. The early return makes stoppedRoutines
// count an entry once, however often it is stopped.
void World::StopEntry(RoutineEntry& e)
{
    if (e.stopped)
        return;
    e.stopped = true;
    e.owner = nullptr;
    ++stoppedRoutines;
}

void World::StopRoutine(int id)
{
    for (auto& e : routines)
        if (e && e->id == id)
            StopEntry(*e); // its frame goes later: the routine may be the caller
}

void World::StopRoutinesOf(const Component* owner)
{
    for (auto& e : routines)
        if (e && e->owner == owner)
            StopEntry(*e);
}

int World::RoutineCountOf(const Component* owner) const
{
    int n = 0;
    for (auto& e : routines)
        if (e && !e->stopped && e->owner == owner && !e->routine.Done())
            ++n;
    return n;
}

int World::RunningRoutines() const
{
    int n = 0;
    for (auto& e : routines)
        if (e && !e->stopped && !e->routine.Done())
            ++n;
    return n;
}

// Must not run during the routine loop in Step, which indexes up to a fixed count; the Busy test
// in FreeDestroyed sees to that. The counter is zeroed before the frames die, so stops made by
// their destructors are counted for another pass.
void World::ReapRoutines()
{
    if (stoppedRoutines == 0)
        return;
    std::vector<std::unique_ptr<RoutineEntry>> ended;
    for (auto& e : routines)
        if (e && e->stopped)
            ended.push_back(std::move(e));
    std::erase_if(routines, [](const std::unique_ptr<RoutineEntry>& e) { return !e; });
    stoppedRoutines = 0;
    ended.clear(); // frame destructors may stop or start routines: the list is consistent again
}

// ---- frame ------------------------------------------------------------------

void World::Post(std::function<void()> task)
{
    std::lock_guard lock(postedMutex);
    posted.push_back(std::move(task));
}

// Swapping under the lock and running without it lets a task call Post without deadlock; what it
// posts waits for the next frame.
void World::RunPostedTasks()
{
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard lock(postedMutex);
        tasks.swap(posted);
    }
    for (auto& t : tasks)
        GameCall::Run(nullptr, "posted task", t);
}

World::UpdateList::iterator World::PlaceOf(UpdateList& list, std::uint32_t order)
{
    return std::lower_bound(
        list.begin(), list.end(), order, [](const UpdateEntry& e, std::uint32_t o) { return e.order < o; });
}

void World::LeaveUpdateLists(Component& c)
{
    auto leave = [this, &c](UpdateList& list, Component::Listing& listing) {
        if (listing == Component::Listing::Listed) {
            auto it = PlaceOf(list, c.wakeOrder);
            if (it != list.end() && it->component == &c) {
                it->component = nullptr;
                ++updateHoles;
            }
        }
        listing = Component::Listing::None;
    };
    leave(updateList, c.updateListing);
    leave(lateUpdateList, c.lateUpdateListing);
}

void World::Unlist(Component& c)
{
    auto park = [this, &c](UpdateList& list, Component::Listing& listing) {
        if (listing != Component::Listing::Listed)
            return;
        auto it = PlaceOf(list, c.wakeOrder);
        if (it != list.end() && it->component == &c) {
            it->component = nullptr;
            ++updateHoles;
        }
        listing = Component::Listing::Parked;
    };
    park(updateList, c.updateListing);
    park(lateUpdateList, c.lateUpdateListing);
}

void World::Relist(Component& c)
{
    if (c.updateListing == Component::Listing::Parked)
        Relist(updateList, c, c.updateListing);
    if (c.lateUpdateListing == Component::Listing::Parked)
        Relist(lateUpdateList, c, c.lateUpdateListing);
}

void World::Relist(UpdateList& list, Component& c, Component::Listing& listing)
{
    listing = Component::Listing::Listed;
    auto it = PlaceOf(list, c.wakeOrder);
    if (it != list.end() && it->order == c.wakeOrder) {
        // Its own hole, not compacted yet.
        it->component = &c;
        --updateHoles;
        return;
    }
    const auto at = static_cast<size_t>(it - list.begin());
    list.insert(it, { &c, c.wakeOrder });
    if (&list == walking) {
        // Woken before this walk began (only walked components are parked),
        // so its place lies before the entries woken during the walk.
        assert(c.wakeOrder < walkOrders && at <= walkEnd);
        if (at <= walkIndex)
            ++walkIndex; // behind the cursor: runs from the next frame on
        ++walkEnd;
    }
}

void World::CompactUpdateList()
{
    if (updateHoles == 0)
        return;
    auto compact
        = [](UpdateList& list) { std::erase_if(list, [](const UpdateEntry& e) { return e.component == nullptr; }); };
    compact(updateList);
    compact(lateUpdateList);
    updateHoles = 0;
}

void World::WalkList(UpdateList& list, Component::Listing Component::*listing, bool Component::*has,
    std::unordered_set<std::type_index>& without, void (Component::*call)(), const char* what)
{
    walking = &list;
    walkIndex = 0;
    walkEnd = list.size();
    walkOrders = nextWakeOrder;
    for (; walkIndex < walkEnd; ++walkIndex) {
        // The components lie scattered over the heap: asking for the ones
        // a few places ahead hides the memory's latency behind the work on
        // this one. Their nodes are not read: a component leaves the lists
        // as its node goes inactive (Unlist), so every entry's node is active.
        if (walkIndex + 8 < walkEnd)
            if (const Component* ahead = list[walkIndex + 8].component)
                __builtin_prefetch(&ahead->started);
        Component* c = list[walkIndex].component;
        if (!c)
            continue;
        assert(c->node->activeInHierarchy && "a listed component's node is inactive");
        if (!c->started || !c->enabled) {
            // Back when it is started or enabled (Relist).
            list[walkIndex].component = nullptr;
            c->*listing = Component::Listing::Parked;
            ++updateHoles;
            continue;
        }
        GameCall::Contain(c, what, [c, call] { (c->*call)(); });
        // The default callback ran: this type has none, it leaves the list.
        if (!(c->*has) && list[walkIndex].component == c) {
            without.insert(std::type_index(typeid(*c)));
            list[walkIndex].component = nullptr;
            c->*listing = Component::Listing::None;
            ++updateHoles;
        }
    }
    walking = nullptr;
}

// Destroy()ed, itself or through its node or an ancestor, and waiting for the
// end of the frame. Only objects in the destroy queue are marked: with it
// empty no ancestor needs a look.
bool World::Leaving(const Component& c) const
{
    if (c.destroying)
        return true;
    if (destroyQueue.empty())
        return false;
    for (Node* n = c.node; n; n = n->parent)
        if (n->destroying)
            return true;
    return false;
}

void World::Step(float dt, float realDt)
{
    if (realDt < 0)
        realDt = dt;
    // The whole frame is one scope: what is torn down during it is freed at
    // its end, after the destruction phase.
    GameCall::Scope scope;
    inStep = true;
    Time::unscaledDeltaTime = realDt;
    Time::deltaTime = dt * Time::timeScale;
    Time::time += Time::deltaTime;
    Time::realtimeSinceStartup += realDt;
    Time::frameCount += 1;
    routineclock::Set(Time::frameCount, Time::time, Time::realtimeSinceStartup);

    if (onFrameStart)
        GameCall::Run(nullptr, "frame start hook", onFrameStart);
    DeliverQueuedLogs();
    RunPostedTasks();

    // Start: everything enabled since the last frame, in enable order. A
    // component whose node (or an ancestor) was Destroy()ed before its first
    // frame never starts, as its routines never step.
    for (size_t i = 0; i < pendingStart.size(); ++i) {
        Component* c = pendingStart[i].Get();
        if (c && !c->started && c->IsActiveAndEnabled() && !c->IsDestroying() && !Leaving(*c)) {
            c->started = true;
            Relist(*c);
            GameCall::Contain(c, "Start", [c] { c->Start(); });
        }
    }
    // One disabled or hidden before its first frame leaves too (a hidden HP
    // bar would be looked at every frame); its next OnEnable adds it again.
    std::erase_if(pendingStart, [](const Ref<Component>& r) {
        Component* c = r.Get();
        return !c || c->started || !c->enabledCalled;
    });

    WalkList(updateList, &Component::updateListing, &Component::hasUpdate, withoutUpdate, &Component::Update, "Update");

    // Routine phase. Entries added during the phase wait for their own frame.
    // A battle has a routine or two per unit, most of them waiting: the
    // entry, its owner, the owner's node and the routine's frame are asked
    // for ahead, as in the update lists. A running entry's owner is alive:
    // every teardown stops its component's routines (TearDownComponent) and
    // a dying component starts none, so the weak check is only asserted.
    size_t rcount = routines.size();
    for (size_t i = 0; i < rcount; ++i) {
        if (i + 8 < rcount)
            __builtin_prefetch(routines[i + 8].get());
        if (i + 4 < rcount)
            if (const RoutineEntry* ahead = routines[i + 4].get(); !ahead->stopped && ahead->owner) {
                __builtin_prefetch(&ahead->owner->destroyed);
                __builtin_prefetch(ahead->routine.FrameAddress());
            }
        if (i + 2 < rcount)
            if (const RoutineEntry* ahead = routines[i + 2].get(); !ahead->stopped && ahead->owner)
                if (const Node* n = ahead->owner->node)
                    __builtin_prefetch(&n->activeInHierarchy);
        RoutineEntry* e = routines[i].get();
        if (e->stopped)
            continue;
        Component* owner = e->owner;
        assert(!e->ownerAlive.expired() && "a routine outlived its owner's teardown");
        if (owner->destroyed || owner->tearingDown || !owner->node || !owner->node->activeInHierarchy) {
            StopEntry(*e);
            continue;
        }
        // Destroy() takes effect at the end of the frame, but a routine of a
        // node on its way out does not step again.
        if (Leaving(*owner))
            continue;
        bool done = false;
        bool ok = GameCall::Contain(owner, "routine",
            [e, &done] { done = e->routine.Tick(Time::frameCount, Time::time, Time::realtimeSinceStartup); });
        if (!ok || done)
            StopEntry(*e);
    }

    WalkList(lateUpdateList, &Component::lateUpdateListing, &Component::hasLateUpdate, withoutLateUpdate,
        &Component::LateUpdate, "LateUpdate");

    // End of frame destruction (objects destroyed during it go too).
    for (size_t i = 0; i < destroyQueue.size(); ++i)
        if (auto obj = destroyQueue[i].lock())
            if (!obj->tearingDown && !obj->destroyed)
                DestroyNow(*obj);
    destroyQueue.clear();
    CompactUpdateList();
    inStep = false;
}

// ---- layers -----------------------------------------------------------------

namespace {
// One table for the whole process: names set with DefineLayer outlive a World and carry over to
// the next. Index 3 and those from 6 up start without a name.
std::array<std::string, 32>& LayerNames()
{
    static std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n {};
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}
} // namespace

// Case matters, and the lowest index wins if two layers share a name. BuildNode turns the -1 into
// a load error.
int World::NameToLayer(const std::string& name)
{
    auto& names = LayerNames();
    for (int i = 0; i < 32; ++i)
        if (names[static_cast<size_t>(i)] == name)
            return i;
    return -1;
}

std::string World::LayerToName(int layer)
{
    if (layer < 0 || layer > 31)
        return "";
    return LayerNames()[static_cast<size_t>(layer)];
}

// index must be 0 to 31, which the assert checks only in builds with asserts on. BuildNode
// resolves names while loading, so define a layer before loading JSON that uses its name.
void World::DefineLayer(int index, const std::string& name)
{
    assert(index >= 0 && index < 32);
    LayerNames()[static_cast<size_t>(index)] = name;
}

} // namespace engine

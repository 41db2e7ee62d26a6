#include "engine/core/World.h"

#include "engine/core/Display.h"
#include "engine/core/InputState.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <array>
#include <cassert>

namespace engine {

World* World::current = nullptr;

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
    // Tear down without callbacks into a half-destroyed world: routines first
    // (their frames may hold Refs), then the scenes.
    routines.clear();
    for (auto& s : scenes)
        for (auto& root : s->roots)
            TearDown(*root);
    scenes.clear();
    current = nullptr;
}

World* World::Current() { return current; }

World& TheWorld()
{
    assert(World::Current() && "no world: create an engine::World first");
    return *World::Current();
}

Scene* World::CreateScene(const std::string& name, const std::string& path)
{
    scenes.push_back(std::make_unique<Scene>(name, path.empty() ? name : path));
    return scenes.back().get();
}

Scene* World::GetSceneByName(const std::string& name) const
{
    for (auto& s : scenes)
        if (s->name == name || s->path == name)
            return s.get();
    return nullptr;
}

void World::UnloadScene(Scene* scene)
{
    if (!scene)
        return;
    auto roots = scene->roots;
    for (auto& r : roots)
        DestroyImmediate(r.get());
    std::erase_if(scenes, [scene](const std::unique_ptr<Scene>& s) { return s.get() == scene; });
    if (activeScene == scene)
        activeScene = scenes.empty() ? nullptr : scenes.front().get();
}

Node* World::CreateNode(const std::string& name, Node* parent)
{
    auto node = std::make_shared<Node>(name);
    Node* raw = node.get();
    if (parent) {
        raw->parent = parent;
        raw->scene = parent->scene;
        raw->inWorld = parent->inWorld;
        parent->children.push_back(node);
        raw->worldDirty = true;
        if (raw->inWorld)
            raw->RefreshActiveInHierarchy(parent->activeInHierarchy);
    } else {
        AttachRoot(*activeScene, node);
    }
    return raw;
}

void World::AttachRoot(Scene& scene, std::shared_ptr<Node> node)
{
    Node* raw = node.get();
    raw->parent = nullptr;
    raw->SetSceneRecursive(&scene);
    raw->Visit([](Node& n) { n.inWorld = true; });
    scene.roots.push_back(std::move(node));
    raw->RefreshActiveInHierarchy(true);
}

// ---- cloning ----------------------------------------------------------------

namespace {
std::shared_ptr<Node> CloneTree(const Node& src, CloneContext& ctx,
    std::vector<std::pair<Component*, const Component*>>& pairs)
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
        assert(ti && ti->create && "cloning a component whose type is not registered");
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
        raw->SetSceneRecursive(parent->scene);
        raw->MarkTransformDirty();
        if (parent->inWorld) {
            raw->Visit([](Node& n) { n.inWorld = true; });
            raw->RefreshActiveInHierarchy(parent->activeInHierarchy);
        }
    } else {
        AttachRoot(*activeScene, copy);
    }
    return raw;
}

// ---- lifecycle --------------------------------------------------------------

void World::OnBecameActive(Component& c)
{
    if (c.destroyed || !c.node || !c.node->activeInHierarchy)
        return;
    if (!c.awoken) {
        c.awoken = true;
        c.updateSlot = static_cast<int>(updateList.size());
        updateList.push_back(&c);
        c.Awake();
        if (c.destroyed || !c.node->activeInHierarchy)
            return;
    }
    if (c.enabled && !c.enabledCalled) {
        c.enabledCalled = true;
        c.OnEnable();
        if (!c.started)
            pendingStart.emplace_back(&c);
    }
}

void World::OnBecameInactive(Component& c)
{
    if (c.enabledCalled) {
        c.enabledCalled = false;
        c.OnDisable();
    }
    if (!c.node || !c.node->activeInHierarchy)
        StopRoutinesOf(&c);
}

void World::Destroy(Object* object)
{
    if (!object || object->destroying)
        return;
    object->destroying = true;
    destroyQueue.push_back(object->weak_from_this());
}

void World::DestroyImmediate(Object* object)
{
    if (!object || object->destroyed)
        return;
    object->destroying = true;
    DestroyNow(object);
}

void World::TearDownComponent(Component& c)
{
    if (c.destroyed)
        return;
    if (c.enabledCalled) {
        c.enabledCalled = false;
        c.OnDisable();
    }
    StopRoutinesOf(&c);
    if (c.awoken)
        c.OnDestroy();
    StopRoutinesOf(&c); // OnDestroy may not start routines that outlive it
    c.destroyed = true;
    if (c.updateSlot >= 0 && c.updateSlot < static_cast<int>(updateList.size()) && updateList[c.updateSlot] == &c)
        updateList[c.updateSlot] = nullptr;
    c.updateSlot = -1;
}

void World::TearDown(Node& node)
{
    if (node.destroyed)
        return;
    // Children first so a parent's OnDestroy still sees a valid tree above.
    auto kids = node.children;
    for (auto& child : kids)
        TearDown(*child);
    auto comps = node.components;
    for (auto& c : comps)
        TearDownComponent(*c);
    node.destroyed = true;
    node.activeInHierarchy = false;
}

void World::DestroyNow(Object* object)
{
    std::shared_ptr<Object> keep = object->shared_from_this();
    if (auto* node = dynamic_cast<Node*>(object)) {
        TearDown(*node);
        auto self = std::static_pointer_cast<Node>(keep);
        if (node->parent)
            std::erase(node->parent->children, self);
        else if (node->scene)
            std::erase(node->scene->roots, self);
        node->parent = nullptr;
    } else if (auto* comp = dynamic_cast<Component*>(object)) {
        TearDownComponent(*comp);
        if (Node* n = comp->node) {
            auto self = std::static_pointer_cast<Component>(keep);
            std::erase(n->components, self);
        }
    }
}

// ---- lookups ----------------------------------------------------------------

Node* World::FindWithTag(const std::string& tag) const
{
    auto all = FindNodesWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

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
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = nextRoutineId++;
    entry->owner = owner;
    entry->ownerAlive = owner->weak_from_this();
    entry->routine = std::move(routine);
    RoutineEntry* raw = entry.get();
    int id = raw->id;
    routines.push_back(std::move(entry));
    // The first step runs now; the entry may be stopped from inside it, so
    // find it again by id afterwards.
    Routine* r = &raw->routine;
    bool done = r->Begin();
    if (done) {
        for (auto& e : routines)
            if (e && e->id == id) {
                e->routine.Reset();
                e->owner = nullptr;
            }
        return 0;
    }
    return id;
}

void World::StopRoutine(int id)
{
    for (auto& e : routines)
        if (e && e->id == id && e->owner) {
            e->owner = nullptr; // reset later: the routine may be the caller
        }
}

void World::StopRoutinesOf(const Component* owner)
{
    for (auto& e : routines)
        if (e && e->owner == owner)
            e->owner = nullptr;
}

int World::RoutineCountOf(const Component* owner) const
{
    int n = 0;
    for (auto& e : routines)
        if (e && e->owner == owner && !e->routine.Done())
            ++n;
    return n;
}

int World::RunningRoutines() const
{
    int n = 0;
    for (auto& e : routines)
        if (e && e->owner && !e->routine.Done())
            ++n;
    return n;
}

// ---- frame ------------------------------------------------------------------

void World::Post(std::function<void()> task)
{
    std::lock_guard lock(postedMutex);
    posted.push_back(std::move(task));
}

void World::RunPostedTasks()
{
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard lock(postedMutex);
        tasks.swap(posted);
    }
    for (auto& t : tasks)
        t();
}

void World::CompactUpdateList()
{
    size_t out = 0;
    for (size_t i = 0; i < updateList.size(); ++i)
        if (Component* c = updateList[i]) {
            c->updateSlot = static_cast<int>(out);
            updateList[out++] = c;
        }
    updateList.resize(out);
}

void World::Step(float dt, float realDt)
{
    if (realDt < 0)
        realDt = dt;
    inStep = true;
    Time::unscaledDeltaTime = realDt;
    Time::deltaTime = dt * Time::timeScale;
    Time::time += Time::deltaTime;
    Time::realtimeSinceStartup += realDt;
    Time::frameCount += 1;
    routineclock::Set(Time::frameCount, Time::time, Time::realtimeSinceStartup);

    if (onFrameStart)
        onFrameStart();
    DeliverQueuedLogs();
    RunPostedTasks();

    // Start: everything enabled since the last frame, in enable order.
    for (size_t i = 0; i < pendingStart.size(); ++i) {
        Component* c = pendingStart[i].Get();
        if (c && !c->started && c->IsActiveAndEnabled() && !c->destroying) {
            c->started = true;
            c->Start();
        }
    }
    std::erase_if(pendingStart, [](const Ref<Component>& r) {
        Component* c = r.Get();
        return !c || c->started;
    });

    size_t count = updateList.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = updateList[i];
        if (c && c->hasUpdate && c->started && c->enabled && c->node->activeInHierarchy)
            c->Update();
    }

    // Routine phase. Entries added during the phase wait for their own frame.
    size_t rcount = routines.size();
    for (size_t i = 0; i < rcount; ++i) {
        RoutineEntry* e = routines[i].get();
        if (!e || !e->owner)
            continue;
        auto alive = e->ownerAlive.lock();
        if (!alive || e->owner->destroyed || !e->owner->node || !e->owner->node->activeInHierarchy) {
            e->owner = nullptr;
            continue;
        }
        // Destroy() takes effect at the end of the frame, but a routine of a
        // node on its way out does not step again.
        bool leaving = e->owner->destroying;
        for (Node* n = e->owner->node; n && !leaving; n = n->parent)
            leaving = n->destroying;
        if (leaving)
            continue;
        if (e->routine.Tick(Time::frameCount, Time::time, Time::realtimeSinceStartup))
            e->owner = nullptr;
    }
    // Drop ended routines (destroying their frames) outside the loop.
    std::vector<std::unique_ptr<RoutineEntry>> ended;
    for (auto& e : routines)
        if (e && !e->owner)
            ended.push_back(std::move(e));
    std::erase_if(routines, [](const std::unique_ptr<RoutineEntry>& e) { return !e; });
    ended.clear();

    count = updateList.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = updateList[i];
        if (c && c->hasLateUpdate && c->started && c->enabled && c->node->activeInHierarchy)
            c->LateUpdate();
    }

    // End of frame destruction (objects destroyed during it go too).
    for (size_t i = 0; i < destroyQueue.size(); ++i)
        if (auto obj = destroyQueue[i].lock())
            if (!obj->destroyed)
                DestroyNow(obj.get());
    destroyQueue.clear();
    CompactUpdateList();
    inStep = false;
}

// ---- layers -----------------------------------------------------------------

namespace {
std::array<std::string, 32>& LayerNames()
{
    static std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n{};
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

void World::DefineLayer(int index, const std::string& name)
{
    assert(index >= 0 && index < 32);
    LayerNames()[static_cast<size_t>(index)] = name;
}

} // namespace engine

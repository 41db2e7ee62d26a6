#pragma once
// The world: every loaded scene, the frame loop and the services game code
// reaches through free functions (Instantiate, Destroy, Find...). There is
// one current world per process; the host (or a test fixture) creates it.
//
// The frame order of Step (time, posted tasks, Start, Update, routines,
// LateUpdate, end-of-frame destruction, freeing) and the two phases of
// destruction are described once, in docs/ARCHITECTURE.md ("Frame loop" and
// "Ownership"). Input is fed by the host before Step; rendering reads the
// world after it. Every call into game code goes through GameCall::Run: what
// a callback throws is logged with its node and component type and the frame
// goes on.
#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_set>
#include <vector>

namespace engine {

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World* Current();

    // Runs one frame of `dt` game seconds (realDt: real seconds, defaults to dt).
    void Step(float dt, float realDt = -1.0f);

    // Scenes. The active scene receives new roots.
    Scene* CreateScene(const std::string& name, const std::string& path = "");
    Scene* ActiveScene() const { return activeScene; }
    void SetActiveScene(Scene* s) { activeScene = s; }
    Scene* GetSceneByName(const std::string& name) const;
    const std::vector<std::unique_ptr<Scene>>& Scenes() const { return scenes; }
    // Destroys every node of the scene at once and removes it. Roots spawned
    // into the scene while it unloads are destroyed too (with a warning).
    void UnloadScene(Scene* scene);

    // Objects.
    Node* CreateNode(const std::string& name, Node* parent = nullptr);
    // Deep copy of `source` (a template or a live subtree) under `parent`
    // (nullptr: a root of the active scene), with references remapped.
    // Components are woken before it returns when the copy is active.
    // A component whose type is not registered is a DataError naming it
    // (nothing joins the world then).
    Node* Instantiate(const Node& source, Node* parent = nullptr);
    // Teardown at the end of this frame.
    void Destroy(Object* object);
    // Teardown now; a no-op on anything being destroyed already. The memory
    // goes once no engine call is on the stack (at once when called from
    // outside every engine call).
    void DestroyImmediate(Object* object);

    // Lookups over all loaded scenes.
    Node* FindWithTag(const std::string& tag) const;
    std::vector<Node*> FindNodesWithTag(const std::string& tag) const;
    Node* FindNodeByName(const std::string& name) const;
    template <class T> T* FindObjectOfType() const;
    template <class T> std::vector<T*> FindObjectsOfType() const;

    // Routine bookkeeping (used by Component).
    int StartRoutine(Component* owner, Routine routine);
    void StopRoutine(int id);
    void StopRoutinesOf(const Component* owner);
    int RoutineCountOf(const Component* owner) const;
    int RunningRoutines() const;

    // Lifecycle plumbing (used by Node and Component).
    void OnBecameActive(Component& c);
    void OnBecameInactive(Component& c);
    void DisableComponent(Component& c);
    // Recomputes activeInHierarchy below `node` first, then runs the
    // activation callbacks of every node that changed, each against its state
    // at that moment (a callback that deactivates its own node leaves the
    // subtree inactive).
    void RefreshActive(Node& node, bool parentActive);
    // Makes detached trees (freshly built or cloned) roots of `scene`: all
    // are attached before the first Awake, then woken in order.
    void AttachRoot(Scene& scene, std::shared_ptr<Node> node);
    void AttachRoots(Scene* scene, const std::vector<std::shared_ptr<Node>>& nodes);
    // Marks a node that was just put under a dying parent (or a component
    // added to a dying node) as dying too; it is never woken.
    void AdoptIntoDying(Node& node);
    void AdoptIntoDying(Component& c);
    // A detached subtree that just became part of a live scene.
    void JoinWorldFromNode(Node& node) { JoinWorld(node); }
    // Frees what was torn down (routine frames first). Called when the
    // outermost GameCall::Scope closes; a no-op while any is open.
    void FreeDestroyed();

    // Called at the start of each frame, before posted tasks (scripted input).
    std::function<void()> onFrameStart;
    // Runs `task` on the main thread at the start of the next frame (phase 2).
    // Safe to call from any thread.
    void Post(std::function<void()> task);

    // Layer names: index 0..31. "Default" = 0, "UI" = 5 are predefined.
    static int NameToLayer(const std::string& name);
    static std::string LayerToName(int layer);
    static void DefineLayer(int index, const std::string& name);

private:
    struct RoutineEntry;
    void DestroyNow(Object& object);
    void MarkDying(Node& node);
    void TearDown(Node& node);
    void TearDownComponent(Component& c);
    void JoinWorld(Node& node);
    void CollectActivity(Node& node, bool parentActive, std::vector<Node*>& changed);
    void RunActivation(const std::vector<Node*>& changed);
    void StopEntry(RoutineEntry& e);
    void ReapRoutines();
    void LeaveUpdateLists(Component& c);
    void CompactUpdateList();
    bool Leaving(const Component& c) const;
    void RunPostedTasks();
    std::mutex postedMutex;
    std::vector<std::function<void()>> posted;

    std::vector<std::unique_ptr<Scene>> scenes;
    Scene* activeScene = nullptr;
    // Woken components that have an Update / a LateUpdate and can run, in
    // wake order (each entry keeps its component's wake number, so a
    // component finds its place by binary search without reading the
    // others). A component leaves a list when it is destroyed or its
    // default (empty) callback ran once, and is parked off it while it
    // cannot run (not started, disabled, inactive: hidden HP bars, pooled
    // skill bodies, dead units' animators), so a frame walks only what runs:
    // at once when it is disabled or its node goes inactive, else (not
    // started yet) the first time a walk passes it.
    // Its slot becomes a hole, compacted at the end of a frame that made
    // any; one that can run again is put back at its place (Relist).
    struct UpdateEntry {
        Component* component; // null: a hole
        std::uint32_t order; // the component's wakeOrder
    };
    using UpdateList = std::vector<UpdateEntry>;
    UpdateList updateList;
    UpdateList lateUpdateList;
    std::uint32_t nextWakeOrder = 1;
    // The list being walked, its cursor and its end: a component put back
    // into it during the walk moves them as the old slot-per-component
    // list would have run it (ahead of the cursor: this frame; behind: not).
    UpdateList* walking = nullptr;
    size_t walkIndex = 0, walkEnd = 0;
    std::uint32_t walkOrders = 0; // wake numbers below this were woken before the walk
    // Classes whose default Update / LateUpdate ran once: their later
    // components never join the lists (a hidden HP bar's widgets would sit
    // there, passed over every frame, until first shown).
    std::unordered_set<std::type_index> withoutUpdate, withoutLateUpdate;
    int updateHoles = 0;
    // The entry of wake number `order`, or where it would go.
    static UpdateList::iterator PlaceOf(UpdateList& list, std::uint32_t order);
    // Parks a component that stops being able to run (disabled, inactive).
    void Unlist(Component& c);
    // Puts a parked component back into both lists where it can run now.
    void Relist(Component& c);
    void Relist(UpdateList& list, Component& c, Component::Listing& listing);
    // Runs one list's callbacks (Update or LateUpdate).
    void WalkList(UpdateList& list, Component::Listing Component::*listing, bool Component::*has,
        std::unordered_set<std::type_index>& without, void (Component::*call)(), const char* what);
    std::vector<Ref<Component>> pendingStart;
    std::vector<std::weak_ptr<Object>> destroyQueue;
    // Torn down, waiting for no engine call to be on the stack.
    std::vector<std::shared_ptr<Object>> graveyard;
    std::vector<std::unique_ptr<Scene>> deadScenes;
    struct RoutineEntry {
        int id;
        bool stopped = false; // read by the routine between steps: a stopped entry never resumes
        Component* owner;
        std::weak_ptr<Object> ownerAlive;
        Routine routine;
    };
    std::vector<std::unique_ptr<RoutineEntry>> routines;
    int stoppedRoutines = 0; // stopped entries whose frames are not destroyed yet
    int nextRoutineId = 1;
    bool inStep = false;
    bool shuttingDown = false;
    bool freeing = false;
    unsigned adoptedWhileDying = 0; // bumps when something joins a dying node
    static World* current;
};

// Free-function shorthands on the current world.
World& TheWorld();
inline Node* Instantiate(const Node& source, Node* parent = nullptr)
{
    return TheWorld().Instantiate(source, parent);
}
inline void Destroy(Object* object)
{
    TheWorld().Destroy(object);
}
inline void DestroyImmediate(Object* object)
{
    TheWorld().DestroyImmediate(object);
}

template <class T> T* World::FindObjectOfType() const
{
    for (auto& s : scenes)
        for (auto& root : s->Roots())
            if (T* t = root->GetComponentInChildren<T>(false))
                return t;
    return nullptr;
}

template <class T> std::vector<T*> World::FindObjectsOfType() const
{
    std::vector<T*> out;
    for (auto& s : scenes)
        for (auto& root : s->Roots())
            for (T* t : root->GetComponentsInChildren<T>(false))
                out.push_back(t);
    return out;
}

} // namespace engine

/*
 * Steps small worlds by hand and checks how nodes and components live in them: the order of
 * callbacks, waking and hiding, destruction, references, transforms, templates and scenes. Several
 * components write to the trace that gTrace points to, and a test clears it, steps the world and
 * compares the result. WorldFixture sets gTrace and registers types before a test body runs, and
 * resets the pointer before the world goes. Other components change the tree from inside their own
 * callbacks, where the order of wake-up and teardown matters most.
 */
#include "engine/core/World.h"

#include "engine/core/Log.h"
#include "engine/core/Physics.h"
#include "engine/core/Reflection.h"
#include "engine/core/StateMachine.h"
#include "engine/core/Template.h"
#include "engine/render/Engine.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace engine;

namespace {

// Null outside a WorldFixture test. Probe checks for that; UpdateOnly, LateOnly and Waker do not,
// so they can only be stepped within the fixture.
std::vector<std::string>* gTrace = nullptr;

struct Probe : Component {
    std::string label = "probe";
    Ref<Node> other;
    Ref<Probe> peer;
    int hits = 0;
    // Reads label at the moment of the call. On an active node AddComponent wakes the component
    // before the caller can set label, so Awake and OnEnable are traced as "probe" and later
    // callbacks under the new name.
    void Note(const std::string& what)
    {
        if (gTrace)
            gTrace->push_back(label + "." + what);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void Hit() { ++hits; }
};

struct WorldFixture : ::testing::Test {
    std::vector<std::string> trace;
    WorldFixture()
    {
        gTrace = &trace;
        RegisterEngineTypes();
        RegisterType<Probe>("Probe")
            .Field("label", &Probe::label)
            .Field("other", &Probe::other)
            .Field("peer", &Probe::peer)
            .Method("Hit", &Probe::Hit);
    }
    // Runs before the members are destroyed, world first among them, since it is declared last.
    // Probes torn down with the world then find gTrace null and write nothing.
    ~WorldFixture() override { gTrace = nullptr; }
    World world;
};

TEST_F(WorldFixture, LifecycleRunsInDocumentedOrder)
{
    Node* n = world.CreateNode("A");
    auto* p = n->AddComponent<Probe>();
    p->label = "a";
    EXPECT_EQ(trace, (std::vector<std::string> { "probe.Awake", "probe.OnEnable" }));
    trace.clear();
    world.Step(0.1f);
    // Start comes once, ahead of the first Update; the second step has only the two update phases.
    world.Step(0.1f);
    EXPECT_EQ(trace, (std::vector<std::string> { "a.Start", "a.Update", "a.LateUpdate", "a.Update", "a.LateUpdate" }));
    trace.clear();
    world.Destroy(n);
    EXPECT_TRUE(trace.empty()) << "Destroy waits for the end of the frame";
    world.Step(0.1f);
    EXPECT_EQ(trace, (std::vector<std::string> { "a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy" }));
}

// Components with only one of the two phases, or none: each phase keeps wake
// order across destroys, disabled ones wait, and one woken during Update
// first runs in the next frame.
struct UpdateOnly : Component {
    std::string label;
    void Update() override { gTrace->push_back(label + ".U"); }
};
struct LateOnly : Component {
    std::string label;
    Node* spawnInto = nullptr;
    void LateUpdate() override
    {
        gTrace->push_back(label + ".L");
        if (spawnInto) {
            spawnInto->AddComponent<UpdateOnly>()->label = "new";
            spawnInto = nullptr;
        }
    }
};

TEST_F(WorldFixture, PhasesKeepWakeOrderThroughDestroysAndSkips)
{
    std::vector<Node*> nodes;
    for (int i = 0; i < 4; ++i) {
        Node* n = world.CreateNode("N" + std::to_string(i));
        n->AddComponent<Component>(); // no phase at all
        n->AddComponent<UpdateOnly>()->label = "u" + std::to_string(i);
        n->AddComponent<LateOnly>()->label = "l" + std::to_string(i);
        nodes.push_back(n);
    }
    world.Step(0.1f);
    trace.clear();
    // All three changes act on the same step: node 1 runs both phases a last time because it goes
    // at the end of the frame, u2 is skipped at once, and l3 adds "new" after the updates are
    // over.
    world.Destroy(nodes[1]);
    nodes[2]->GetComponent<UpdateOnly>()->SetEnabled(false);
    nodes[3]->GetComponent<LateOnly>()->spawnInto = nodes[0];
    world.Step(0.1f);
    EXPECT_EQ(trace, (std::vector<std::string> { "u0.U", "u1.U", "u3.U", "l0.L", "l1.L", "l2.L", "l3.L" }));
    trace.clear();
    // "new" lives on node 0 but comes last, because order follows waking and not the node's place.
    world.Step(0.1f);
    EXPECT_EQ(trace, (std::vector<std::string> { "u0.U", "u3.U", "new.U", "l0.L", "l2.L", "l3.L" }));
    trace.clear();
    // Puts u2 back in its old place between u0 and u3, not behind "new": enabling again doesn't
    // count as a new waking.
    nodes[2]->GetComponent<UpdateOnly>()->SetEnabled(true);
    world.Step(0.1f);
    EXPECT_EQ(trace, (std::vector<std::string> { "u0.U", "u2.U", "u3.U", "new.U", "l0.L", "l2.L", "l3.L" }));
}

// Wakes the nodes it is given from inside its own Update, once.
struct Waker : Component {
    std::vector<Node*> activate;
    std::vector<Component*> enable;
    void Update() override
    {
        gTrace->push_back("waker.U");
        for (Node* n : activate)
            n->SetActive(true);
        for (Component* c : enable)
            c->SetEnabled(true);
        activate.clear();
        enable.clear();
    }
};

// Components that cannot run leave the lists and come back at their wake
// order's place; one woken during the walk runs in the same frame only if
// its place lies ahead of the component that woke it. Parameter: woken by
// enabling it (else by activating its node).
class ParkedComponents : public WorldFixture, public ::testing::WithParamInterface<bool> { };

TEST_P(ParkedComponents, ComeBackAtTheirPlace)
{
    const bool byEnable = GetParam();
    std::vector<Node*> nodes;
    Waker* waker = nullptr;
    for (int i = 0; i < 5; ++i) {
        Node* n = world.CreateNode("N" + std::to_string(i));
        n->AddComponent<UpdateOnly>()->label = "u" + std::to_string(i);
        nodes.push_back(n);
        // Waking order is u0, u1, u2, waker, u3, u4, which puts one parked component on each side
        // of the waker.
        if (i == 2)
            waker = world.CreateNode("W")->AddComponent<Waker>();
    }
    world.Step(0.1f);
    for (size_t i : { 1u, 3u }) {
        if (byEnable)
            nodes[i]->GetComponent<UpdateOnly>()->SetEnabled(false);
        else
            nodes[i]->SetActive(false);
    }
    world.Step(0.1f); // both parked
    world.Step(0.1f);
    // Woken in reverse, 3 before 1, so the expected order can't come from the order of the calls.
    // In the waking step the walk has passed u1 but not u3; u3 runs at once and u1 a frame later.
    for (size_t i : { 3u, 1u }) {
        if (byEnable)
            waker->enable.push_back(nodes[i]->GetComponent<UpdateOnly>());
        else
            waker->activate.push_back(nodes[i]);
    }
    trace.clear();
    world.Step(0.1f);
    EXPECT_EQ(trace, (std::vector<std::string> { "u0.U", "u2.U", "waker.U", "u3.U", "u4.U" }));
    trace.clear();
    world.Step(0.1f);
    EXPECT_EQ(trace, (std::vector<std::string> { "u0.U", "u1.U", "u2.U", "waker.U", "u3.U", "u4.U" }));
}

INSTANTIATE_TEST_SUITE_P(WokenBy, ParkedComponents, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Enable" : "Activation"; });

// Hidden before its first frame: no Start and no Update until shown, then
// both, the update in wake order among the others.
TEST_F(WorldFixture, HiddenBeforeItsFirstFrameStartsWhenShown)
{
    Node* a = world.CreateNode("A");
    a->AddComponent<UpdateOnly>()->label = "a";
    Node* b = world.CreateNode("B");
    b->AddComponent<Probe>()->label = "b";
    Node* c = world.CreateNode("C");
    c->AddComponent<UpdateOnly>()->label = "c";
    // b has been awake since AddComponent, so hiding it calls OnDisable; the trace is cleared
    // after that. Showing it brings OnEnable at once but no second Awake, and Start waits for the
    // step, where it comes ahead of the updates.
    b->SetActive(false);
    trace.clear();
    world.Step(0.1f);
    world.Step(0.1f);
    EXPECT_EQ(trace, (std::vector<std::string> { "a.U", "c.U", "a.U", "c.U" }));
    trace.clear();
    b->SetActive(true);
    world.Step(0.1f);
    EXPECT_EQ(trace, (std::vector<std::string> { "b.OnEnable", "b.Start", "a.U", "b.Update", "c.U", "b.LateUpdate" }));
}

// A node's subtree revision moves with every change below it and with none
// elsewhere.
TEST_F(WorldFixture, SubtreeRevisionFollowsOnlyItsOwnSubtree)
{
    Node* teamA = world.CreateNode("A");
    Node* teamB = world.CreateNode("B");
    Node* unit = world.CreateNode("U", teamA);
    Node* model = world.CreateNode("M", unit);
    struct Op {
        const char* what;
        std::function<void()> run;
        bool movesA, movesB;
    };
    // The operations run in order on one tree and build on each other: once unit has moved to
    // teamB, destroying it changes B's revision and leaves A's alone.
    const std::vector<Op> ops {
        { "a grandchild hidden", [&] { model->SetActive(false); }, true, false },
        { "a component added below", [&] { model->AddComponent<Probe>(); }, true, false },
        { "a child made elsewhere", [&] { world.CreateNode("X", teamB); }, false, true },
        { "moved across", [&] { unit->SetParent(teamB); }, true, true },
        { "destroyed", [&] { world.DestroyImmediate(unit); }, false, true },
        { "a transform changed",
            [&] {
                teamA->SetPosition({ 1, 2, 3 });
            },
            false, false },
    };
    for (const Op& op : ops) {
        SCOPED_TRACE(op.what);
        const std::uint64_t a = teamA->SubtreeRevision(), b = teamB->SubtreeRevision();
        op.run();
        EXPECT_EQ(teamA->SubtreeRevision() != a, op.movesA);
        EXPECT_EQ(teamB->SubtreeRevision() != b, op.movesB);
    }
}

TEST_F(WorldFixture, RefIsEmptyAfterDestroyAndImmediateDestroyIsNow)
{
    Node* n = world.CreateNode("A");
    Ref<Node> ref(n);
    Ref<Probe> comp(n->AddComponent<Probe>());
    // Destroy is deferred, so the reference stays valid until the step ends; it then empties
    // together with the one to the component. DestroyImmediate empties its reference with no step
    // between.
    world.Destroy(n);
    EXPECT_TRUE(ref);
    world.Step(0.1f);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(comp);
    Node* m = world.CreateNode("B");
    Ref<Node> mref(m);
    world.DestroyImmediate(m);
    EXPECT_FALSE(mref);
}

TEST_F(WorldFixture, TransformRevisionMovesOnEveryLocalTransformChange)
{
    // Caches of world positions rest on it: a change that left it still would
    // leave them stale, even for a node that is dirty already.
    Node* parent = world.CreateNode("P");
    Node* child = world.CreateNode("C", parent);
    std::uint64_t seen = TransformRevision();
    auto moved = [&seen] {
        const std::uint64_t now = TransformRevision();
        const bool changed = now != seen;
        seen = now;
        return changed;
    };
    child->SetLocalPosition({ 1, 0, 0 });
    EXPECT_TRUE(moved());
    child->SetLocalPosition({ 2, 0, 0 }); // dirty already: no world matrix made between
    EXPECT_TRUE(moved());
    parent->SetLocalRotation(Quaternion::Euler({ 0, 90, 0 }));
    EXPECT_TRUE(moved());
    parent->SetLocalScale({ 2, 2, 2 });
    EXPECT_TRUE(moved());
    child->SetPosition({ 0, 0, 5 });
    EXPECT_TRUE(moved());
    (void)child->GetPosition(); // reading changes nothing
    EXPECT_FALSE(moved());
}

TEST_F(WorldFixture, WorldPlacementFollowsAParentThatMovedAfterAnEarlierPlacement)
{
    // The parent's inverse is kept between placements: it must follow the
    // parent's own moves and those of the parent's parent.
    Node* root = world.CreateNode("R");
    Node* parent = world.CreateNode("P", root);
    Node* child = world.CreateNode("C", parent);
    child->SetPosition({ 1, 2, 3 });
    // With the parent at x = 5, world x = 1 needs local x = 1 - 5 = -4; an inverse kept from the
    // first placement would give 1.
    parent->SetLocalPosition({ 5, 0, 0 });
    child->SetPosition({ 1, 2, 3 });
    EXPECT_NEAR(child->GetLocalPosition().x, -4.0f, 1e-5f);
    // Turning the root moves the parent without touching the parent's own local transform, so the
    // kept inverse must notice changes further up. The read-back passes only if placement and
    // reading use matching matrices.
    root->SetLocalRotation(Quaternion::Euler({ 0, 90, 0 }));
    child->SetPosition({ 1, 2, 3 });
    const Vector3 p = child->GetPosition();
    EXPECT_NEAR(p.x, 1.0f, 1e-4f);
    EXPECT_NEAR(p.y, 2.0f, 1e-4f);
    EXPECT_NEAR(p.z, 3.0f, 1e-4f);
    EXPECT_NEAR(parent->InverseTransformPoint(parent->GetPosition()).x, 0.0f, 1e-4f);
}

// AddComponent on an inactive node calls nothing; Awake is held back until the first activation
// and then comes just before OnEnable.
TEST_F(WorldFixture, InactiveNodeWakesOnFirstActivation)
{
    Node* n = world.CreateNode("A");
    n->SetActive(false);
    n->AddComponent<Probe>();
    EXPECT_TRUE(trace.empty());
    n->SetActive(true);
    EXPECT_EQ(trace, (std::vector<std::string> { "probe.Awake", "probe.OnEnable" }));
}

// A ref is a path from the node that holds the component. other refers to a node, so it gets Hand
// itself; peer refers to a Probe, so the path to Arm leads to the Probe on it.
const char* kTemplate = R"({
  "name": "Root",
  "components": [{"type": "Probe", "fields": {"label": "root", "other": {"ref": "Arm/Hand"}, "peer": {"ref": "Arm"}}}],
  "children": [{"name": "Arm", "position": [1, 0, 0],
                "components": [{"type": "Probe", "fields": {"label": "arm"}}],
                "children": [{"name": "Hand"}]}]
})";

TEST_F(WorldFixture, InstantiateRemapsReferencesAndWakesAfterConstruction)
{
    auto tmpl = LoadTreeFromText(kTemplate, "test.template.json");
    EXPECT_TRUE(trace.empty()) << "templates are never woken";
    Node* a = world.Instantiate(*tmpl);
    // b is cloned from a live instance rather than from the template. Its references must lead
    // into b, not stay on a's nodes, which is why both copies are compared with their own Find
    // results.
    Node* b = world.Instantiate(*a);
    for (Node* copy : { a, b }) {
        auto* p = copy->GetComponent<Probe>();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->other.Get(), copy->Find("Arm/Hand"));
        EXPECT_EQ(p->peer.Get(), copy->Find("Arm")->GetComponent<Probe>());
        EXPECT_NEAR(copy->Find("Arm")->GetPosition().x, 1.0f, 1e-6f);
    }
    // Two copies with two Probes each give Awake and OnEnable: 2 x 2 x 2 = 8 entries. The labels
    // "root" and "arm" show that fields are filled before Awake, and index 2 shows that the parent
    // is woken fully before its child.
    EXPECT_EQ(trace.size(), 8u);
    EXPECT_EQ(trace[0], "root.Awake");
    EXPECT_EQ(trace[2], "arm.Awake");
}

TEST_F(WorldFixture, CallByName)
{
    auto tmpl = LoadTreeFromText(kTemplate, "t");
    Node* a = world.Instantiate(*tmpl);
    // The return value is the number of components that ran the method; a name that nothing
    // answers to gives 0 and a log entry, not an exception.
    EXPECT_EQ(a->CallMethod("Hit"), 1);
    EXPECT_EQ(a->GetComponent<Probe>()->hits, 1);
    LogCapture log;
    SetLogToStderr(false);
    EXPECT_EQ(a->CallMethod("Missing"), 0);
    SetLogToStderr(true);
    EXPECT_TRUE(log.Contains("Missing"));
}

struct BadData {
    const char* name;
    const char* json;
    const char* mustMention;
};

class BadTemplate : public WorldFixture, public ::testing::WithParamInterface<BadData> { };

TEST_P(BadTemplate, IsAClearErrorNamingTheThing)
{
    const BadData& d = GetParam();
    try {
        LoadTreeFromText(d.json, "bad.template.json");
        FAIL() << "expected an error";
    } catch (const DataError& e) {
        std::string msg = e.what();
        EXPECT_NE(msg.find("bad.template.json"), std::string::npos) << msg;
        EXPECT_NE(msg.find(d.mustMention), std::string::npos) << msg;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BadTemplate,
    ::testing::Values(BadData { "syntax", "{\"name\": ", "not valid JSON" },
        BadData { "unknownType", R"({"name":"N","components":[{"type":"Nope"}]})", "Nope" },
        BadData { "unknownField", R"({"name":"N","components":[{"type":"Probe","fields":{"speed":1}}]})", "speed" },
        BadData { "wrongFieldType", R"({"name":"N","components":[{"type":"Probe","fields":{"label":3}}]})", "label" },
        BadData {
            "danglingRef", R"({"name":"N","components":[{"type":"Probe","fields":{"other":{"ref":"X/Y"}}}]})", "X/Y" },
        BadData { "unknownNodeKey", R"({"name":"N","colour":[1,1,1]})", "colour" },
        BadData { "childNode", R"({"name":"N","children":[{"name":"C","layer":"NoSuchLayer"}]})", "N/C" }),
    [](const auto& info) { return std::string(info.param.name); });

// ---- structure and activation ------------------------------------------------

struct Finder : Component {
    std::string foundByName;
    bool foundByType = false;
    void Awake() override
    {
        if (Node* n = TheWorld().FindNodeByName("Second"))
            foundByName = n->GetPath();
        foundByType = TheWorld().FindObjectOfType<Probe>() != nullptr;
    }
};

// Hides its node from inside the activation that is just waking it: in Awake, or in OnEnable when
// inAwake is false.
struct SelfHider : Component {
    bool inAwake = true;
    void Awake() override
    {
        if (inAwake)
            GetNode()->SetActive(false);
    }
    void OnEnable() override
    {
        if (!inAwake)
            GetNode()->SetActive(false);
    }
};

// The Finder sits on the first root and looks for the second. It can only succeed if both roots
// have joined the scene before the first Awake runs, so loading must build the whole scene and
// wake it afterwards.
TEST_F(WorldFixture, AwakeFindsEveryRootOfItsOwnScene)
{
    RegisterType<Finder>("Finder");
    Scene* s = LoadSceneFromText(world, R"({"scene": "S", "roots": [
        {"name": "First", "components": [{"type": "Finder"}]},
        {"name": "Second", "components": [{"type": "Probe"}]}]})",
        "s.scene.json", "S");
    ASSERT_TRUE(s);
    auto* f = s->Roots().front()->GetComponent<Finder>();
    EXPECT_EQ(f->foundByName, "Second");
    EXPECT_TRUE(f->foundByType);
}

TEST_F(WorldFixture, NodeHidingItselfWhileActivatingLeavesItsChildrenAsleep)
{
    for (bool inAwake : { true, false }) {
        trace.clear();
        Node* popup = world.CreateNode("Popup");
        // The popup starts inactive so that inAwake is set, and the child is built, before the
        // first Awake.
        popup->SetActive(false);
        popup->AddComponent<SelfHider>()->inAwake = inAwake;
        Node* child = world.CreateNode("Child", popup);
        child->AddComponent<Probe>()->label = "child";
        child->AddComponent<BoxCollider>();
        popup->SetActive(true);
        world.Step(0.1f);
        EXPECT_FALSE(popup->ActiveInHierarchy());
        EXPECT_FALSE(child->ActiveInHierarchy()) << (inAwake ? "Awake" : "OnEnable");
        RaycastHit hit;
        // The child's collider sits at the origin, straight in the ray's path, so a miss means
        // that it was not active.
        EXPECT_FALSE(Physics::Raycast(Ray { { 0, 0, -5 }, { 0, 0, 1 } }, hit)) << "its collider takes no ray casts";
        // A component that was never woken gets no OnDisable or OnDestroy either, so the trace
        // stays empty through the destruction as well.
        world.DestroyImmediate(popup);
        EXPECT_TRUE(trace.empty()) << "the child got " << (trace.empty() ? "" : trace.front());
    }
    // Counter-check: without it the misses above could come from a badly aimed ray.
    world.CreateNode("Visible")->AddComponent<BoxCollider>();
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast(Ray { { 0, 0, -5 }, { 0, 0, 1 } }, hit)) << "the same ray hits an active collider";
}

struct StructureCase {
    const char* name;
    std::function<void(World&)> run;
};

class Structure : public WorldFixture, public ::testing::WithParamInterface<StructureCase> { };

TEST_P(Structure, Holds)
{
    GetParam().run(world);
}

struct Unregistered : Component { };

// OnDestroy adds to a tree that is being taken apart: either a new root or another component on
// the dying node. A Ref is used for the root because a plain pointer couldn't tell that the node
// has already gone.
struct SpawnOnDestroy : Component {
    bool asRoot = true;
    void OnDestroy() override
    {
        if (asRoot) {
            Ref<Node> spawned(TheWorld().CreateNode("Effect"));
            EXPECT_FALSE(spawned) << "a root spawned into a scene (or world) that goes, goes at once";
        } else {
            GetNode()->AddComponent<Probe>()->label = "late";
        }
    }
};

// The references are static so a test can read them after the component that filled them has been
// destroyed.
struct SpawnOnDisable : Component {
    static inline Ref<Node> child;
    static inline Ref<Probe> added;
    void OnDisable() override
    {
        child = TheWorld().CreateNode("Late", GetNode());
        child->AddComponent<Probe>()->label = "lateChild";
        added = GetNode()->AddComponent<Probe>();
    }
};

INSTANTIATE_TEST_SUITE_P(Cases, Structure,
    ::testing::Values(StructureCase { "CloneOfInactiveNodeIsInactive",
                          [](World& w) {
                              Node* n = w.CreateNode("Hidden");
                              n->AddComponent<Probe>();
                              n->SetActive(false);
                              Node* copy = w.Instantiate(*n);
                              EXPECT_FALSE(copy->ActiveSelf());
                              EXPECT_FALSE(copy->ActiveInHierarchy());
                          } },
        StructureCase { "SetAsLastSiblingPutsTheNodeLast",
            [](World& w) {
                Node* p = w.CreateNode("P");
                Node* only = w.CreateNode("Only", p);
                only->SetAsLastSibling();
                EXPECT_EQ(p->GetChild(0), only);
                Node* b = w.CreateNode("B", p);
                Node* c = w.CreateNode("C", p);
                only->SetAsLastSibling();
                EXPECT_EQ(p->GetChild(0), b);
                EXPECT_EQ(p->GetChild(1), c);
                EXPECT_EQ(p->GetChild(2), only);
            } },
        StructureCase { "CloningAnUnregisteredTypeIsADataErrorNamingIt",
            [](World& w) {
                Node* n = w.CreateNode("Odd");
                n->AddComponent<Unregistered>();
                try {
                    w.Instantiate(*n);
                    ADD_FAILURE() << "expected a DataError";
                } catch (const DataError& e) {
                    EXPECT_NE(std::string(e.what()).find("Unregistered"), std::string::npos) << e.what();
                    EXPECT_NE(std::string(e.what()).find("Odd"), std::string::npos) << e.what();
                }
                EXPECT_EQ(w.ActiveScene()->RootCount(), 1) << "nothing half-made joins the scene";
            } },
        StructureCase { "RootSpawnedIntoAnUnloadingSceneGoesWithIt",
            [](World& w) {
                SetLogToStderr(false);
                Scene* s = w.CreateScene("Level");
                // A node created without a parent becomes a root of the active scene, so this
                // places Unit in the scene that is unloaded below.
                w.SetActiveScene(s);
                w.CreateNode("Unit")->AddComponent<SpawnOnDestroy>();
                w.UnloadScene(s);
                w.Step(0.1f);
                SetLogToStderr(true);
                EXPECT_FALSE(w.GetSceneByName("Level"));
            } },
        StructureCase { "ChildAndComponentAddedInOnDisableDuringTeardownGoToo",
            [](World& w) {
                Node* n = w.CreateNode("Unit");
                n->AddComponent<SpawnOnDisable>();
                gTrace->clear();
                // OnDisable runs in here and adds a child and a component to the node being
                // removed. Both must be gone when the call returns, and the trace, still empty
                // after a step, shows they were never woken.
                w.DestroyImmediate(n); // outside any callback: freed at once
                EXPECT_FALSE(SpawnOnDisable::child);
                EXPECT_FALSE(SpawnOnDisable::added);
                w.Step(0.1f);
                EXPECT_TRUE(gTrace->empty()) << gTrace->front();
            } },
        StructureCase { "ComponentWhoseNodeIsDestroyedBeforeItsFirstFrameNeverStarts",
            [](World& w) {
                // Destroy() takes effect at the end of the frame; the start
                // step before it must treat the node, and its children, as gone.
                Node* own = w.CreateNode("Own");
                own->AddComponent<Probe>()->label = "own";
                Node* parent = w.CreateNode("Parent");
                w.CreateNode("Child", parent)->AddComponent<Probe>()->label = "child";
                gTrace->clear();
                // Destroying the parent takes the child along, though Destroy was not called on
                // it. A component that had already started would still get this frame's Update, as
                // in the lifecycle test; the child has not started, so it must get neither Start
                // nor Update.
                w.Destroy(own);
                w.Destroy(parent);
                w.Step(0.1f);
                for (const std::string& t : *gTrace) {
                    EXPECT_NE(t, "own.Start");
                    EXPECT_NE(t, "child.Start");
                    EXPECT_NE(t, "child.Update");
                }
                EXPECT_NE(std::find(gTrace->begin(), gTrace->end(), "child.OnDestroy"), gTrace->end())
                    << "it woke, so it is told it goes";
            } },
        StructureCase { "ComponentAddedDuringTeardownIsNeverWoken",
            [](World& w) {
                Node* n = w.CreateNode("Unit");
                // Switches OnDestroy to adding a Probe to its own node. An entry in the trace
                // would mean that Probe was woken or told of its end.
                n->AddComponent<SpawnOnDestroy>()->asRoot = false;
                w.DestroyImmediate(n);
                w.Step(0.1f);
                EXPECT_TRUE(gTrace->empty()) << gTrace->front();
            } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WorldShutdown, RootSpawnedWhileTheWorldIsDestroyedGoesAtOnce)
{
    RegisterType<SpawnOnDestroy>("SpawnOnDestroy");
    SetLogToStderr(false);
    {
        // The inner block ends the world's life while the log is still muted. The check itself is
        // in SpawnOnDestroy, whose OnDestroy runs from the world's destructor.
        World world;
        world.CreateNode("Unit")->AddComponent<SpawnOnDestroy>();
        world.Step(0.1f);
    }
    SetLogToStderr(true);
}

} // namespace

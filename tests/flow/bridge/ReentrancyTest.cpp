// Every kind of call into game code crossed with every structural operation
// done from inside it. Run under the address and undefined-behaviour
// sanitizers, a case passes when it ends without a report and in the state
// the destruction model documents (engine/core/World.h).
#include "engine/core/GameCall.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/StateMachine.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/render/Engine.h"
#include "engine/ui/Selectable.h"
#include "flow/bridge/GameEvent.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// The order is shared with the table in WhenName, and AllCases counts up to BusCallback. A new
// value needs its name at the same position, and one added after BusCallback also needs a new loop
// bound.
enum class When {
    Awake, OnEnable, Start, Update, LateUpdate, OnDisable, OnDestroy, RoutineStep, NestedRoutineStep,
    MachineAction, ButtonCall, ButtonListener, BusCallback
};
// The same coupling holds here: OpName indexes by position and AllCases stops at UnloadScene.
enum class Op {
    DestroySelf, DestroyImmediateSelf, DestroyNode, DestroyImmediateNode, DestroyParent, DestroyImmediateParent,
    DestroySibling, DestroyImmediateSibling, CreateChild, AddComponent, DeactivateSelf, DeactivateParent, LoadScene,
    UnloadScene
};

const char* WhenName(When w)
{
    static const char* names[] = {"Awake", "OnEnable", "Start", "Update", "LateUpdate", "OnDisable", "OnDestroy",
        "RoutineStep", "NestedRoutineStep", "MachineAction", "ButtonCall", "ButtonListener", "BusCallback"};
    return names[static_cast<int>(w)];
}
const char* OpName(Op o)
{
    static const char* names[] = {"DestroySelf", "DestroyImmediateSelf", "DestroyNode", "DestroyImmediateNode",
        "DestroyParent", "DestroyImmediateParent", "DestroySibling", "DestroyImmediateSibling", "CreateChild",
        "AddComponent", "DeactivateSelf", "DeactivateParent", "LoadScene", "UnloadScene"};
    return names[static_cast<int>(o)];
}

// What a case leaves behind; kept outside the components, which may be gone.
struct Record {
    // Stays at 1 at most, because Fire does nothing once it is set; the test expects exactly 1, so
    // a case whose callback was never reached fails too.
    int fired = 0;
    bool outerResumed = false;
    bool machineContinued = false;
    int siblingBusCalls = 0;
    int framesDestroyed = 0;
    // Weak handles: they read as empty once their object is destroyed, which is how the test
    // learns what became of it.
    Ref<Node> spawnedChild;
    Ref<Component> addedComponent;
};
// The components' only way to the current case's record. It is set for the lifetime of the
// fixture, and the test ends its world in an inner block, so teardown callbacks still find it
// valid.
Record* gRec = nullptr;

// Serves as the sibling, as the component added by an operation and as content of the extra scene.
// Only the one on the node named "Sibling" counts its bus calls, so the others do not disturb the
// result.
struct Bystander : Component {
    int busToken = 0;
    // In Start, after the actor's Awake: called after the actor in a dispatch.
    void Start() override
    {
        busToken = GameEvent::RegistEvent(GameEventCode::OnEnterPrepare, [this](const std::any&) {
            // Reads its own node: freed memory here is a sanitizer report.
            if (GetNode()->GetName() == "Sibling")
                ++gRec->siblingBusCalls;
        });
    }
    // The handler captures this component, so it has to leave the bus before the component is
    // freed.
    void OnDestroy() override { GameEvent::RemoveEvent(GameEventCode::OnEnterPrepare, busToken); }
};

// Placed as a local in a coroutine, it lives in the coroutine's frame, so its destructor marks the
// moment that frame goes away.
struct FrameLocal {
    Component* owner;
    ~FrameLocal()
    {
        // Runs when the routine's frame is destroyed: its owner must still be there.
        if (owner->GetNode())
            ++gRec->framesDestroyed;
    }
};

// Each callback reports to Fire under its own name, and only the one the case selected carries out
// the operation. The fields are set while the node is still inactive, because Awake already reads
// them.
struct Actor : Component {
    When when = When::Awake;
    Op op = Op::DestroySelf;
    int busToken = 0;

    void Fire(When w)
    {
        // One shot per case: Update comes round each frame, and an operation can itself trigger
        // further callbacks, such as OnDisable during a deactivation. The counter is raised before
        // the operation, so a nested call sees it.
        if (w != when || gRec->fired > 0)
            return;
        ++gRec->fired;
        // World and node are fetched up front because the operation may free this actor; after the
        // switch nothing touches a member again.
        World& world = TheWorld();
        Node* self = GetNode();
        switch (op) {
        case Op::DestroySelf: world.Destroy(this); break;
        case Op::DestroyImmediateSelf: world.DestroyImmediate(this); break;
        case Op::DestroyNode: world.Destroy(self); break;
        case Op::DestroyImmediateNode: world.DestroyImmediate(self); break;
        case Op::DestroyParent: world.Destroy(self->GetParent()); break;
        case Op::DestroyImmediateParent: world.DestroyImmediate(self->GetParent()); break;
        case Op::DestroySibling: world.Destroy(self->GetParent()->Find("Sibling")); break;
        case Op::DestroyImmediateSibling: world.DestroyImmediate(self->GetParent()->Find("Sibling")); break;
        case Op::CreateChild: gRec->spawnedChild = world.CreateNode("Spawned", self); break;
        case Op::AddComponent: gRec->addedComponent = self->AddComponent<Bystander>(); break;
        case Op::DeactivateSelf: self->SetActive(false); break;
        case Op::DeactivateParent: self->GetParent()->SetActive(false); break;
        case Op::LoadScene:
            LoadSceneFromText(world,
                R"({"scene": "Extra", "roots": [{"name": "ExtraRoot", "components": [{"type": "Bystander"}]}]})",
                "extra.scene.json", "Extra");
            break;
        case Op::UnloadScene: world.UnloadScene(self->GetScene()); break;
        }
    }

    Routine Flat()
    {
        FrameLocal local{this};
        co_await NextFrame{};
        Fire(When::RoutineStep);
        // Keeps the routine suspended after the operation. Without this wait the frame would end
        // by itself, and the count would say nothing about destruction.
        co_await NextFrame{};
    }
    // Carries no FrameLocal, so a nested case counts one frame, that of Outer, just as the flat
    // case does.
    Routine Inner()
    {
        co_await NextFrame{};
        Fire(When::NestedRoutineStep);
    }
    Routine Outer()
    {
        FrameLocal local{this};
        co_await Inner();
        // Reached only if the inner routine ran to its end and its parent was still allowed to go
        // on.
        gRec->outerResumed = true;
        co_await NextFrame{};
    }

    void Act() { Fire(When::MachineAction); }
    void Clicked() { Fire(When::ButtonCall); }
    void Awake() override
    {
        // Subscribes before firing: if the operation destroys the actor from within Awake,
        // OnDestroy already has the token to remove.
        busToken = GameEvent::RegistEvent(GameEventCode::OnEnterPrepare, [this](const std::any&) {
            Fire(When::BusCallback);
        });
        Fire(When::Awake);
    }
    void OnEnable() override { Fire(When::OnEnable); }
    void Start() override
    {
        // Routines are started only in the cases that need them, so other cases have no suspended
        // frames to clean up.
        if (when == When::RoutineStep)
            StartCoroutine(Flat());
        if (when == When::NestedRoutineStep)
            StartCoroutine(Outer());
        Fire(When::Start);
    }
    void Update() override { Fire(When::Update); }
    void LateUpdate() override { Fire(When::LateUpdate); }
    void OnDisable() override { Fire(When::OnDisable); }
    void OnDestroy() override
    {
        // Leaves the bus before the operation runs, so a dispatch set off from there cannot reach
        // an actor that is being destroyed.
        GameEvent::RemoveEvent(GameEventCode::OnEnterPrepare, busToken);
        Fire(When::OnDestroy);
    }
};

// A component of its own next to the actor, so that removing just the actor leaves the machine's
// second action with a live target.
struct MachineTail : Component {
    void After() { gRec->machineContinued = true; }
};

struct Case {
    When when;
    Op op;
};

class Reentrancy : public ::testing::TestWithParam<Case> {
protected:
    Reentrancy()
    {
        RegisterEngineTypes();
        // Scene text and calls by name find types and methods through these registered strings, so
        // they must match the JSON in the test.
        RegisterType<Bystander>("Bystander");
        RegisterType<Actor>("Actor").Method("Act", &Actor::Act).Method("Clicked", &Actor::Clicked);
        RegisterType<MachineTail>("MachineTail").Method("After", &MachineTail::After);
        // The bus outlives a test, so handlers left by an earlier case are dropped before this one
        // and again afterwards.
        GameEvent::ClearForTests();
        gRec = &rec;
        SetLogToStderr(false);
    }
    ~Reentrancy() override
    {
        SetLogToStderr(true);
        GameEvent::ClearForTests();
        gRec = nullptr;
    }
    Record rec;
};

// Builds a small scene, arms the actor, drives the world to the chosen moment, lets two more
// frames pass and compares what is left with what the operation should have removed.
TEST_P(Reentrancy, EndsCleanAndInTheDocumentedState)
{
    const Case c = GetParam();
    // The counter is process-wide, so the test compares against its value at the start instead of
    // zero.
    int failuresBefore = GameCall::FailureCount();
    {
        World world;
        // "Actor" starts inactive, which delays Awake and OnEnable until the actor has been told
        // when and how to act.
        Scene* level = LoadSceneFromText(world, R"({"scene": "Level", "roots": [{"name": "Parent", "children": [
            {"name": "Actor", "active": false},
            {"name": "Sibling", "components": [{"type": "Bystander"}]}]}]})",
            "level.scene.json", "Level");
        ASSERT_TRUE(level);
        Node* parentNode = level->Roots().front().get();
        Node* actorNode = parentNode->Find("Actor");
        // The checks after the operation go through these handles; the raw pointers may be
        // dangling by then.
        Ref<Node> parent(parentNode), node(actorNode), sibling(parentNode->Find("Sibling"));

        auto* actor = actorNode->AddComponent<Actor>();
        actor->when = c.when;
        actor->op = c.op;
        Ref<Actor> self(actor);
        actorNode->AddComponent<MachineTail>();
        auto* machine = actorNode->AddComponent<StateMachine>();
        machine->definition = nlohmann::json::parse(R"({"machine": "Main", "start": "Idle", "states": [
            {"name": "Idle", "transitions": {"Go": "Act"}},
            {"name": "Act", "actions": [{"call": "Act"}, {"call": "After"}]}]})");
        auto* button = actorNode->AddComponent<Button>();
        // A call by name as a page's close button has it, twice: the second
        // is skipped when the first took the button away.
        button->onClickCalls.push_back({Ref<Node>(actorNode), "Clicked"});
        button->onClickCalls.push_back({Ref<Node>(actorNode), "Clicked"});
        button->onClick.AddListener([actor] { actor->Fire(When::ButtonListener); });

        actorNode->SetActive(true); // Awake, OnEnable
        world.Step(0.1f);           // Start, Update, LateUpdate; the machine enters "Idle"
        world.Step(0.1f);           // routine steps
        world.Step(0.1f);           // nested routine step
        // Moments up to LateUpdate and the routine steps have already passed during the frames
        // above and fall to the default. The raw pointers are used only in cases whose operation
        // has not run yet.
        switch (c.when) {
        case When::OnDisable: actor->SetEnabled(false); break;
        case When::OnDestroy: world.DestroyImmediate(actorNode); break;
        case When::MachineAction: machine->SendEvent("Go"); break;
        case When::ButtonCall:
        case When::ButtonListener: button->Press(); break;
        case When::BusCallback: GameEvent::CallEvent(GameEventCode::OnEnterPrepare); break;
        default: break;
        }
        // Gives deferred destruction and routines that are still waiting time to finish before the
        // state is read.
        world.Step(0.1f);
        world.Step(0.1f);

        EXPECT_EQ(rec.fired, 1);
        const bool unload = c.op == Op::UnloadScene;
        // The flags cascade downwards. For DestroyParent, parentGoes makes nodeGoes true, which
        // makes selfGoes true, and siblingGoes follows from parentGoes as well. OnDestroy loses
        // the node whatever the operation is, since the test destroys it to reach that moment.
        const bool parentGoes = unload || c.op == Op::DestroyParent || c.op == Op::DestroyImmediateParent;
        const bool nodeGoes = parentGoes || c.when == When::OnDestroy || c.op == Op::DestroyNode ||
                              c.op == Op::DestroyImmediateNode;
        const bool selfGoes = nodeGoes || c.op == Op::DestroySelf || c.op == Op::DestroyImmediateSelf;
        const bool siblingGoes = parentGoes || c.op == Op::DestroySibling || c.op == Op::DestroyImmediateSibling;
        const bool deactivated = c.op == Op::DeactivateSelf || c.op == Op::DeactivateParent;
        EXPECT_EQ(static_cast<bool>(parent), !parentGoes);
        EXPECT_EQ(static_cast<bool>(node), !nodeGoes);
        EXPECT_EQ(static_cast<bool>(self), !selfGoes);
        EXPECT_EQ(static_cast<bool>(sibling), !siblingGoes);
        if (node) {
            EXPECT_EQ(node->ActiveInHierarchy(), !deactivated);
        }
        if (c.op == Op::CreateChild) {
            EXPECT_EQ(static_cast<bool>(rec.spawnedChild), !nodeGoes) << "a child made under a dying node dies with it";
            if (rec.spawnedChild) {
                // The operation is CreateChild here, so deactivated is false and a surviving child
                // must be active.
                EXPECT_EQ(rec.spawnedChild->ActiveInHierarchy(), !deactivated);
            }
        }
        if (c.op == Op::AddComponent) {
            EXPECT_EQ(static_cast<bool>(rec.addedComponent), !nodeGoes);
        }
        if (c.op == Op::LoadScene) {
            EXPECT_TRUE(world.GetSceneByName("Extra"));
        }
        // The scene outlives its only root: destroying the parent empties it, but only unloading
        // removes it.
        EXPECT_EQ(world.GetSceneByName("Level") != nullptr, !unload);

        // Stopped at once: a routine's parent never resumes, a machine skips the
        // rest of its state, a bus subscriber destroyed meanwhile is not called.
        const bool stoppedNow = unload || deactivated || c.op == Op::DestroyImmediateSelf ||
                                c.op == Op::DestroyImmediateNode || c.op == Op::DestroyImmediateParent;
        if (c.when == When::NestedRoutineStep) {
            EXPECT_EQ(rec.outerResumed, !stoppedNow);
        }
        if (c.when == When::MachineAction) {
            // Unlike stoppedNow, this omits DestroyImmediateSelf, which removes the actor alone
            // and leaves the machine on its node.
            const bool machineGone = unload || deactivated || c.op == Op::DestroyImmediateNode ||
                                     c.op == Op::DestroyImmediateParent;
            EXPECT_EQ(rec.machineContinued, !machineGone);
        }
        if (c.when == When::BusCallback && (unload || c.op == Op::DestroyImmediateSibling ||
                                               c.op == Op::DestroyImmediateParent)) {
            EXPECT_EQ(rec.siblingBusCalls, 0);
        }
        // Only cases that lose the actor are checked; the FrameLocal counts just while its owner
        // still has a node, so 1 also proves the order.
        if ((c.when == When::RoutineStep || c.when == When::NestedRoutineStep) && selfGoes) {
            EXPECT_EQ(rec.framesDestroyed, 1) << "the routine's frame goes before its owner";
        }
    }
    // Read after the world is gone, so a failure during its teardown counts too.
    EXPECT_EQ(GameCall::FailureCount(), failuresBefore) << "nothing threw";
}

std::vector<Case> AllCases()
{
    std::vector<Case> out;
    // 13 moments times 14 operations give 182 cases, from Awake_DestroySelf to
    // BusCallback_UnloadScene.
    for (int w = 0; w <= static_cast<int>(When::BusCallback); ++w)
        for (int o = 0; o <= static_cast<int>(Op::UnloadScene); ++o)
            out.push_back({static_cast<When>(w), static_cast<Op>(o)});
    return out;
}

INSTANTIATE_TEST_SUITE_P(EveryCallbackTimesEveryOperation, Reentrancy, ::testing::ValuesIn(AllCases()),
    [](const auto& info) { return std::string(WhenName(info.param.when)) + "_" + OpName(info.param.op); });

} // namespace

// Every kind of call into game code crossed with every structural operation
// done from inside it. Run under the address and undefined-behaviour
// sanitizers, a case passes when it ends without a report and in the state
// the destruction model documents (engine/core/World.h).
#include "base/GameEvent.h"
#include "engine/core/GameCall.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/StateMachine.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/render/Engine.h"
#include "engine/ui/Selectable.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// The values index the name table below, and the case generator takes BusCallback as the last one,
// so a new entry goes before it and into the table at the same place.
enum class ReentryWhen {
    Awake,
    OnEnable,
    Start,
    Update,
    LateUpdate,
    OnDisable,
    OnDestroy,
    RoutineStep,
    NestedRoutineStep,
    MachineAction,
    ButtonCall,
    ButtonListener,
    BusCallback
};
// Bound to its name table in the same way, with UnloadScene as the end of the generator's loop.
enum class ReentryOp {
    DestroySelf,
    DestroyImmediateSelf,
    DestroyNode,
    DestroyImmediateNode,
    DestroyParent,
    DestroyImmediateParent,
    DestroySibling,
    DestroyImmediateSibling,
    CreateChild,
    AddComponent,
    DeactivateSelf,
    DeactivateParent,
    LoadScene,
    UnloadScene
};

const char* ReentryWhenName(ReentryWhen w)
{
    static const char* names[] = { "Awake", "OnEnable", "Start", "Update", "LateUpdate", "OnDisable", "OnDestroy",
        "RoutineStep", "NestedRoutineStep", "MachineAction", "ButtonCall", "ButtonListener", "BusCallback" };
    return names[static_cast<int>(w)];
}
const char* ReentryOpName(ReentryOp o)
{
    static const char* names[] = { "DestroySelf", "DestroyImmediateSelf", "DestroyNode", "DestroyImmediateNode",
        "DestroyParent", "DestroyImmediateParent", "DestroySibling", "DestroyImmediateSibling", "CreateChild",
        "AddComponent", "DeactivateSelf", "DeactivateParent", "LoadScene", "UnloadScene" };
    return names[static_cast<int>(o)];
}

// What a case leaves behind; kept outside the components, which may be gone.
struct ReentryRecord {
    // Stops the operation from running twice, and shows at the end that the chosen callback was
    // reached at all.
    int fired = 0;
    bool outerResumed = false;
    bool machineContinued = false;
    int siblingBusCalls = 0;
    // Counts routine frames destroyed while their owner still had its node.
    int framesDestroyed = 0;
    // These turn false once their target is destroyed, so they can be tested at the end whatever
    // the operation took away.
    Ref<Node> spawnedChild;
    Ref<Component> addedComponent;
};
// Points at the running fixture's record. Components write through it even while being destroyed,
// so it has to stay set until the test's world is gone.
ReentryRecord* gReentry = nullptr;

// A neutral component used in three places: on the sibling, as the one added to the actor's node,
// and in the extra scene. The name check in its callback lets only the first count.
struct ReentryBystander : Component {
    int busToken = 0;
    // In Start, after the actor's Awake: called after the actor in a dispatch.
    void Start() override
    {
        busToken = GameEvent::RegistEvent(GameEventCode::OnEnterPrepare, [this](const std::any&) {
            // Reads its own node: freed memory here is a sanitizer report.
            if (GetNode()->GetName() == "Sibling")
                ++gReentry->siblingBusCalls;
        });
    }
    // The callback captures this, so the subscription has to end before the component does.
    void OnDestroy() override { GameEvent::RemoveEvent(GameEventCode::OnEnterPrepare, busToken); }
};

struct ReentryFrameLocal {
    // A plain pointer on purpose: it is valid in the destructor only if the frame goes before the
    // component.
    Component* owner;
    ~ReentryFrameLocal()
    {
        // Runs when the routine's frame is destroyed: its owner must still be there.
        if (owner->GetNode())
            ++gReentry->framesDestroyed;
    }
};

// Has the chosen operation done from the chosen callback. The test sets when and op while the node
// is inactive, before Awake can run.
struct ReentryActor : Component {
    ReentryWhen when = ReentryWhen::Awake;
    ReentryOp op = ReentryOp::DestroySelf;
    int busToken = 0;

    // Each callback reports here under its own name, and only the selected one gets past the
    // check. The count goes up before the operation because that may call back in: deactivating
    // from OnEnable, for example, leads to OnDisable. Nothing reads a member after the switch, as
    // this may be destroyed by then.
    void Fire(ReentryWhen w)
    {
        if (w != when || gReentry->fired > 0)
            return;
        ++gReentry->fired;
        World& world = TheWorld();
        Node* self = GetNode();
        switch (op) {
        case ReentryOp::DestroySelf:
            world.Destroy(this);
            break;
        case ReentryOp::DestroyImmediateSelf:
            world.DestroyImmediate(this);
            break;
        case ReentryOp::DestroyNode:
            world.Destroy(self);
            break;
        case ReentryOp::DestroyImmediateNode:
            world.DestroyImmediate(self);
            break;
        case ReentryOp::DestroyParent:
            world.Destroy(self->GetParent());
            break;
        case ReentryOp::DestroyImmediateParent:
            world.DestroyImmediate(self->GetParent());
            break;
        case ReentryOp::DestroySibling:
            world.Destroy(self->GetParent()->Find("Sibling"));
            break;
        case ReentryOp::DestroyImmediateSibling:
            world.DestroyImmediate(self->GetParent()->Find("Sibling"));
            break;
        case ReentryOp::CreateChild:
            // Stored in the record and not in a member, since the actor may be on its way out; the
            // same holds for the added component.
            gReentry->spawnedChild = world.CreateNode("Spawned", self);
            break;
        case ReentryOp::AddComponent:
            gReentry->addedComponent = self->AddComponent<ReentryBystander>();
            break;
        case ReentryOp::DeactivateSelf:
            self->SetActive(false);
            break;
        case ReentryOp::DeactivateParent:
            self->GetParent()->SetActive(false);
            break;
        case ReentryOp::LoadScene:
            // The extra scene brings its own subscriber, so later frames run with a component that
            // did not exist when the operation began.
            LoadSceneFromText(world,
                R"({"scene": "Extra", "roots": [{"name": "ExtraRoot", "components": [{"type": "ReentryBystander"}]}]})",
                "extra.scene.json", "Extra");
            break;
        case ReentryOp::UnloadScene:
            // Takes away the scene that holds the running component, along with parent and
            // sibling.
            world.UnloadScene(self->GetScene());
            break;
        }
    }

    Routine Flat()
    {
        ReentryFrameLocal local { this };
        co_await NextFrame {};
        Fire(ReentryWhen::RoutineStep);
        // Keeps the frame suspended after the operation, so that a destroy which comes later in
        // the frame still finds a live routine to clean up.
        co_await NextFrame {};
    }
    Routine Inner()
    {
        co_await NextFrame {};
        // The last statement on purpose: when the owner is still running, control goes straight
        // back to Outer.
        Fire(ReentryWhen::NestedRoutineStep);
    }
    Routine Outer()
    {
        // Only the outer frame carries a counter, so a nested case also expects exactly one
        // destroyed frame.
        ReentryFrameLocal local { this };
        co_await Inner();
        // Reached only if Outer is resumed after the operation done inside Inner.
        gReentry->outerResumed = true;
        co_await NextFrame {};
    }

    void Act() { Fire(ReentryWhen::MachineAction); }
    void Clicked() { Fire(ReentryWhen::ButtonCall); }
    void Awake() override
    {
        // Subscribes before firing: if the operation destroys the actor, OnDestroy needs the token
        // already in place.
        busToken = GameEvent::RegistEvent(
            GameEventCode::OnEnterPrepare, [this](const std::any&) { Fire(ReentryWhen::BusCallback); });
        Fire(ReentryWhen::Awake);
    }
    void OnEnable() override { Fire(ReentryWhen::OnEnable); }
    void Start() override
    {
        // Routines are started only for the cases that need them, so other cases have no frame to
        // destroy.
        if (when == ReentryWhen::RoutineStep)
            StartCoroutine(Flat());
        if (when == ReentryWhen::NestedRoutineStep)
            StartCoroutine(Outer());
        Fire(ReentryWhen::Start);
    }
    void Update() override { Fire(ReentryWhen::Update); }
    void LateUpdate() override { Fire(ReentryWhen::LateUpdate); }
    void OnDisable() override { Fire(ReentryWhen::OnDisable); }
    void OnDestroy() override
    {
        // Unsubscribes first, so that the operation below cannot reach this object again through
        // the bus.
        GameEvent::RemoveEvent(GameEventCode::OnEnterPrepare, busToken);
        Fire(ReentryWhen::OnDestroy);
    }
};

// Separate from the actor, so the machine's second action still has a target when only the actor
// component is destroyed.
struct ReentryMachineTail : Component {
    void After() { gReentry->machineContinued = true; }
};

struct ReentryCase {
    ReentryWhen when;
    ReentryOp op;
};

class Reentrancy : public ::testing::TestWithParam<ReentryCase> {
public:
    Reentrancy()
    {
        // Registration comes before any scene is loaded: scene text names component types, and the
        // machine and the button call methods by name.
        RegisterEngineTypes();
        RegisterType<ReentryBystander>("ReentryBystander");
        RegisterType<ReentryActor>("ReentryActor")
            .Method("Act", &ReentryActor::Act)
            .Method("Clicked", &ReentryActor::Clicked);
        RegisterType<ReentryMachineTail>("ReentryMachineTail").Method("After", &ReentryMachineTail::After);
        // Drops subscriptions left by other cases, which would be called by this case's dispatch.
        GameEvent::ClearForTests();
        gReentry = &rec;
        SetLogToStderr(false);
    }
    ~Reentrancy() override
    {
        SetLogToStderr(true);
        GameEvent::ClearForTests();
        gReentry = nullptr;
    }
    ReentryRecord rec;
};

TEST_P(Reentrancy, EndsCleanAndInTheDocumentedState)
{
    const ReentryCase c = GetParam();
    // The counter is shared by the whole process, so only its change over this case means
    // anything.
    int failuresBefore = GameCall::FailureCount();
    {
        // The inner scope destroys the world before the last check, so failures during teardown
        // are counted too.
        World world;
        // The actor's node starts inactive to hold back Awake until the components are in place
        // and configured.
        Scene* level = LoadSceneFromText(world, R"({"scene": "Level", "roots": [{"name": "Parent", "children": [
            {"name": "Actor", "active": false},
            {"name": "Sibling", "components": [{"type": "ReentryBystander"}]}]}]})",
            "level.scene.json", "Level");
        ASSERT_TRUE(level);
        Node* parentNode = level->Roots().front().get();
        Node* actorNode = parentNode->Find("Actor");
        // The checks at the end go through these references; the plain pointers may dangle after
        // the operation.
        Ref<Node> parent(parentNode), node(actorNode), sibling(parentNode->Find("Sibling"));

        auto* actor = actorNode->AddComponent<ReentryActor>();
        actor->when = c.when;
        actor->op = c.op;
        Ref<ReentryActor> self(actor);
        actorNode->AddComponent<ReentryMachineTail>();
        auto* machine = actorNode->AddComponent<StateMachine>();
        // "Go" leads from Idle to Act, whose two actions run in order: the first does the
        // operation, the second records that the machine went on.
        machine->definition = nlohmann::json::parse(R"({"machine": "Main", "start": "Idle", "states": [
            {"name": "Idle", "transitions": {"Go": "Act"}},
            {"name": "Act", "actions": [{"call": "Act"}, {"call": "After"}]}]})");
        auto* button = actorNode->AddComponent<Button>();
        // A call by name as a page's close button has it, twice: the second
        // is skipped when the first took the button away.
        button->onClickCalls.push_back({ Ref<Node>(actorNode), "Clicked" });
        button->onClickCalls.push_back({ Ref<Node>(actorNode), "Clicked" });
        button->onClick.AddListener([actor] { actor->Fire(ReentryWhen::ButtonListener); });

        actorNode->SetActive(true); // Awake, OnEnable
        world.Step(0.1f); // Start, Update, LateUpdate; the machine enters "Idle"
        world.Step(0.1f); // routine steps
        world.Step(0.1f); // nested routine step
        // Awake, OnEnable, Start, Update, LateUpdate and both routine cases have fired by now, and
        // their actor may be gone, so they fall to the default. The others still have everything
        // alive and are triggered from outside a frame.
        switch (c.when) {
        case ReentryWhen::OnDisable:
            actor->SetEnabled(false);
            break;
        case ReentryWhen::OnDestroy:
            world.DestroyImmediate(actorNode);
            break;
        case ReentryWhen::MachineAction:
            machine->SendEvent("Go");
            break;
        case ReentryWhen::ButtonCall:
        case ReentryWhen::ButtonListener:
            button->Press();
            break;
        case ReentryWhen::BusCallback:
            GameEvent::CallEvent(GameEventCode::OnEnterPrepare);
            break;
        default:
            break;
        }
        // Two more frames let a deferred destroy take effect and give anything wrongly left alive
        // the chance to run.
        world.Step(0.1f);
        world.Step(0.1f);

        EXPECT_EQ(rec.fired, 1);
        // Losses run downwards: a scene takes the parent, the parent both children, the node its
        // components. Update with DestroyParent therefore expects parent, node, self and sibling
        // all gone, while DestroySelf loses the component alone.
        const bool unload = c.op == ReentryOp::UnloadScene;
        const bool parentGoes = unload || c.op == ReentryOp::DestroyParent || c.op == ReentryOp::DestroyImmediateParent;
        // OnDestroy is listed because the test destroys the node itself to trigger it, whatever
        // the operation.
        const bool nodeGoes = parentGoes || c.when == ReentryWhen::OnDestroy || c.op == ReentryOp::DestroyNode
            || c.op == ReentryOp::DestroyImmediateNode;
        const bool selfGoes = nodeGoes || c.op == ReentryOp::DestroySelf || c.op == ReentryOp::DestroyImmediateSelf;
        const bool siblingGoes
            = parentGoes || c.op == ReentryOp::DestroySibling || c.op == ReentryOp::DestroyImmediateSibling;
        const bool deactivated = c.op == ReentryOp::DeactivateSelf || c.op == ReentryOp::DeactivateParent;
        EXPECT_EQ(static_cast<bool>(parent), !parentGoes);
        EXPECT_EQ(static_cast<bool>(node), !nodeGoes);
        EXPECT_EQ(static_cast<bool>(self), !selfGoes);
        EXPECT_EQ(static_cast<bool>(sibling), !siblingGoes);
        // Covers both ways of deactivation, as a node under an inactive parent is inactive in the
        // hierarchy too.
        if (node) {
            EXPECT_EQ(node->ActiveInHierarchy(), !deactivated);
        }
        if (c.op == ReentryOp::CreateChild) {
            EXPECT_EQ(static_cast<bool>(rec.spawnedChild), !nodeGoes) << "a child made under a dying node dies with it";
            if (rec.spawnedChild) {
                EXPECT_EQ(rec.spawnedChild->ActiveInHierarchy(), !deactivated);
            }
        }
        if (c.op == ReentryOp::AddComponent) {
            EXPECT_EQ(static_cast<bool>(rec.addedComponent), !nodeGoes);
        }
        if (c.op == ReentryOp::LoadScene) {
            EXPECT_TRUE(world.GetSceneByName("Extra"));
        }
        EXPECT_EQ(world.GetSceneByName("Level") != nullptr, !unload);

        // Stopped at once: a routine's parent never resumes, a machine skips the
        // rest of its state, a bus subscriber destroyed meanwhile is not called.
        const bool stoppedNow = unload || deactivated || c.op == ReentryOp::DestroyImmediateSelf
            || c.op == ReentryOp::DestroyImmediateNode || c.op == ReentryOp::DestroyImmediateParent;
        if (c.when == ReentryWhen::NestedRoutineStep) {
            EXPECT_EQ(rec.outerResumed, !stoppedNow);
        }
        if (c.when == ReentryWhen::MachineAction) {
            // Differs from the list above by DestroyImmediateSelf, which removes the actor but
            // leaves the machine and the tail on the node.
            const bool machineGone = unload || deactivated || c.op == ReentryOp::DestroyImmediateNode
                || c.op == ReentryOp::DestroyImmediateParent;
            EXPECT_EQ(rec.machineContinued, !machineGone);
        }
        // Checked only where the sibling is destroyed on the spot; for the other operations its
        // number of calls is left open.
        if (c.when == ReentryWhen::BusCallback
            && (unload || c.op == ReentryOp::DestroyImmediateSibling || c.op == ReentryOp::DestroyImmediateParent)) {
            EXPECT_EQ(rec.siblingBusCalls, 0);
        }
        if ((c.when == ReentryWhen::RoutineStep || c.when == ReentryWhen::NestedRoutineStep) && selfGoes) {
            EXPECT_EQ(rec.framesDestroyed, 1) << "the routine's frame goes before its owner";
        }
    }
    EXPECT_EQ(GameCall::FailureCount(), failuresBefore) << "nothing threw";
}

// Crosses 13 callbacks with 14 operations into 182 cases, relying on both enums counting up from
// zero without gaps.
std::vector<ReentryCase> AllReentryCases()
{
    std::vector<ReentryCase> out;
    for (int w = 0; w <= static_cast<int>(ReentryWhen::BusCallback); ++w)
        for (int o = 0; o <= static_cast<int>(ReentryOp::UnloadScene); ++o)
            out.push_back({ static_cast<ReentryWhen>(w), static_cast<ReentryOp>(o) });
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    EveryCallbackTimesEveryOperation, Reentrancy, ::testing::ValuesIn(AllReentryCases()), [](const auto& info) {
        // Gives names such as Update_DestroyParent. GoogleTest wants them unique and made of
        // letters, digits and underscores, which also lets a single case be picked by filter.
        return std::string(ReentryWhenName(info.param.when)) + "_" + ReentryOpName(info.param.op);
    });

} // namespace

// What game code throws stops only the callback it came from: logged with the
// node path and component type, the rest of the frame still runs.
#include "engine/core/GameCall.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/StateMachine.h"
#include "engine/core/World.h"
#include "engine/render/Engine.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace engine;

namespace {

// Selects the one place where Bomb throws in a given case. The last four are not component
// callbacks: three throw from coroutines and one from a method called by a state machine.
enum class ContainThrows {
    Awake,
    OnEnable,
    Start,
    Update,
    LateUpdate,
    OnDisable,
    OnDestroy,
    Routine,
    WaitUntil,
    NestedRoutine,
    MachineAction
};

// Every callback passes its own tag to Blow, which throws only if the tag equals kind, so one
// component serves all cases. The two flags record code reached after a throw that should have cut
// it off.
struct Bomb : Component {
    ContainThrows kind = ContainThrows::Awake;
    bool ranPastThrow = false;
    bool outerResumed = false;
    void Blow(ContainThrows k)
    {
        if (k == kind)
            throw std::runtime_error("boom");
    }
    void Explode() { Blow(ContainThrows::MachineAction); }
    void Awake() override { Blow(ContainThrows::Awake); }
    void OnEnable() override { Blow(ContainThrows::OnEnable); }
    void Start() override
    {
        // The coroutine cases only launch their routine here. Blow(Start) below does not throw for
        // them, so Start itself finishes normally.
        if (kind == ContainThrows::Routine)
            StartCoroutine(Flat());
        if (kind == ContainThrows::WaitUntil)
            StartCoroutine(Waiting());
        if (kind == ContainThrows::NestedRoutine)
            StartCoroutine(Outer());
        Blow(ContainThrows::Start);
        ranPastThrow = kind == ContainThrows::Start;
    }
    void Update() override
    {
        Blow(ContainThrows::Update);
        // Update runs every frame, so the old value is kept; a plain assignment would erase a flag
        // set earlier by Waiting.
        ranPastThrow = ranPastThrow || kind == ContainThrows::Update;
    }
    void LateUpdate() override { Blow(ContainThrows::LateUpdate); }
    void OnDisable() override { Blow(ContainThrows::OnDisable); }
    void OnDestroy() override { Blow(ContainThrows::OnDestroy); }
    Routine Flat()
    {
        // Yielding first moves the throw out of StartCoroutine and into a later resume made by the
        // frame loop.
        co_await NextFrame {};
        Blow(ContainThrows::Routine);
        co_await NextFrame {};
    }
    Routine Waiting()
    {
        // Here the wait condition throws rather than the routine's body, so the failure arises
        // while deciding whether to resume. The routine must end all the same and never reach the
        // next line.
        co_await WaitUntil { [this]() -> bool { throw std::runtime_error("boom"); } };
        ranPastThrow = true;
    }
    Routine Inner()
    {
        co_await NextFrame {};
        Blow(ContainThrows::NestedRoutine);
    }
    Routine Outer()
    {
        // The exception leaves Inner while Outer is waiting for it, so Outer must end too instead
        // of continuing as if Inner had finished.
        co_await Inner();
        outerResumed = true;
    }
};

struct Witness : Component {
    int lateUpdates = 0;
    void LateUpdate() override { ++lateUpdates; }
};

struct ThrowCase {
    const char* name;
    ContainThrows kind;
    const char* callback; // as named in the log line
};

class Containment : public ::testing::TestWithParam<ThrowCase> {
public:
    Containment()
    {
        RegisterEngineTypes();
        // The registered name is what the state machine's "call" action uses to find Explode, and
        // the type name appears in the expected log line.
        RegisterType<Bomb>("Bomb").Method("Explode", &Bomb::Explode);
        RegisterType<Witness>("Witness");
        SetLogToStderr(false);
    }
    ~Containment() override { SetLogToStderr(true); }
};

TEST_P(Containment, FrameCompletesAndTheErrorNamesNodeAndType)
{
    const ThrowCase& c = GetParam();
    World world;
    LogCapture log;
    // The counter is not tied to this world, so earlier cases may have raised it; only the
    // increase is tested.
    int before = GameCall::FailureCount();
    Node* root = world.CreateNode("Root");
    Node* node = world.CreateNode("Bomb", root);
    // The node stays inactive while it is set up, because kind starts as Awake. If Awake ran
    // inside AddComponent, every case would throw there before its own kind was assigned.
    node->SetActive(false);
    auto* bomb = node->AddComponent<Bomb>();
    bomb->kind = c.kind;
    auto* machine = node->AddComponent<StateMachine>();
    machine->definition = nlohmann::json::parse(R"({"start": "Idle", "states": [
        {"name": "Idle", "transitions": {"Go": "Blow"}},
        {"name": "Blow", "actions": [{"call": "Explode"}, {"log": "after the explosion"}]}]})");
    // Sits on a node of its own and counts LateUpdate calls, showing that a throw elsewhere does
    // not cut the frame short.
    auto* witness = world.CreateNode("Witness")->AddComponent<Witness>();
    Ref<Node> doomed(world.CreateNode("Doomed"));

    node->SetActive(true);
    world.Step(0.1f);
    // These three cases need a trigger, given after the first step so that the components are
    // already running. Go moves the machine from Idle to Blow, whose first action throws and whose
    // second only logs.
    if (c.kind == ContainThrows::MachineAction)
        machine->SendEvent("Go");
    if (c.kind == ContainThrows::OnDisable)
        bomb->SetEnabled(false);
    if (c.kind == ContainThrows::OnDestroy)
        world.Destroy(node);
    // Queued before the second step, so in the Update and LateUpdate cases the removal has to
    // happen in a frame that also throws.
    world.Destroy(doomed.Get());
    world.Step(0.1f);
    world.Step(0.1f);

    EXPECT_GT(GameCall::FailureCount(), before);
    EXPECT_TRUE(log.Contains(std::string(c.callback) + " of Bomb on 'Root/Bomb' failed: boom")) << c.callback;
    // One call for each of the three steps, including the frame in which Bomb threw.
    EXPECT_EQ(witness->lateUpdates, 3) << "every frame reached LateUpdate";
    EXPECT_FALSE(doomed) << "end-of-frame destruction ran";
    // Only these three cases have code after the throw that sets the flag; for the others the
    // check would prove nothing.
    if (c.kind == ContainThrows::Start || c.kind == ContainThrows::Update || c.kind == ContainThrows::WaitUntil) {
        EXPECT_FALSE(bomb->ranPastThrow) << "the rest of the callback is skipped";
    }
    if (c.kind == ContainThrows::NestedRoutine) {
        EXPECT_FALSE(bomb->outerResumed) << "a routine that threw ends, its parent too";
    }
    if (c.kind == ContainThrows::MachineAction) {
        EXPECT_TRUE(log.Contains("after the explosion")) << "the machine goes on with the next action";
    }
    if (c.kind == ContainThrows::Routine || c.kind == ContainThrows::WaitUntil
        || c.kind == ContainThrows::NestedRoutine) {
        // Failed routines must be removed, not left suspended to be resumed again.
        EXPECT_EQ(bomb->RunningCoroutineCount(), 0);
    }
}

// The third field is the wording expected in the log: all coroutine cases are reported as
// "routine", and the machine action by the method it called. The lambda makes the first field the
// test name suffix, so those names must stay unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(EveryCallback, Containment,
    ::testing::Values(ThrowCase { "Awake", ContainThrows::Awake, "Awake" },
        ThrowCase { "OnEnable", ContainThrows::OnEnable, "OnEnable" },
        ThrowCase { "Start", ContainThrows::Start, "Start" }, ThrowCase { "Update", ContainThrows::Update, "Update" },
        ThrowCase { "LateUpdate", ContainThrows::LateUpdate, "LateUpdate" },
        ThrowCase { "OnDisable", ContainThrows::OnDisable, "OnDisable" },
        ThrowCase { "OnDestroy", ContainThrows::OnDestroy, "OnDestroy" },
        ThrowCase { "Routine", ContainThrows::Routine, "routine" },
        ThrowCase { "WaitUntil", ContainThrows::WaitUntil, "routine" },
        ThrowCase { "NestedRoutine", ContainThrows::NestedRoutine, "routine" },
        ThrowCase { "MachineAction", ContainThrows::MachineAction, "operation 'Explode'" }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

/*
 * Checks a state machine that is defined in JSON and calls methods by name on a component of its
 * node. MachineFixture builds a node with Ops and a StateMachine, the first World::Step enters the
 * start state, and Ops records the calls so that the order of actions can be compared. Events come
 * from the tests, from the actions themselves or from a state that finishes. The parameterised
 * cases cover endless chains, deferred events and cancelled waits.
 */
#include "engine/core/StateMachine.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/render/Engine.h"

#include <functional>
#include <gtest/gtest.h>

using namespace engine;

namespace {

struct Ops : Component {
    std::vector<std::string> calls;
    StateMachine* machine = nullptr;
    void A() { calls.push_back("A"); }
    // Sends its event while the machine is still going through the actions of the state that
    // called it, so the machine changes state before B returns.
    void B()
    {
        calls.push_back("B");
        machine->SendEvent("Jump"); // re-entrant switch
    }
    void C() { calls.push_back("C"); }
    void D() { calls.push_back("D"); }
};

struct MachineFixture : ::testing::Test {
    MachineFixture()
    {
        RegisterEngineTypes();
        RegisterType<Ops>("Ops").Method("A", &Ops::A).Method("B", &Ops::B).Method("C", &Ops::C).Method("D", &Ops::D);
    }
    // The definition and the back pointer must be in place before SetActive(true) wakes the
    // components. ops ends up pointing at the latest machine's component, while machines made
    // earlier stay in the world.
    StateMachine* Make(const char* json)
    {
        Node* n = world.CreateNode("M");
        n->SetActive(false); // as in a template: fields are set before Awake
        ops = n->AddComponent<Ops>();
        auto* m = n->AddComponent<StateMachine>();
        m->definition = nlohmann::json::parse(json);
        ops->machine = m;
        n->SetActive(true);
        return m;
    }
    World world;
    Ops* ops = nullptr;
};

const char* kMachine = R"({
  "machine": "Main", "start": "One",
  "states": [
    {"name": "One", "actions": [{"call": "A"}], "transitions": {"Go": "Two"}},
    {"name": "Two", "actions": [{"call": "B"}, {"call": "C"}], "transitions": {"Jump": "Three"}},
    {"name": "Three", "actions": [{"call": "D"}], "transitions": {"FINISHED": "One"}}
  ],
  "anyState": {"Reset": "One"}
})";

TEST_F(MachineFixture, ReentrantEventSkipsTheRestOfTheLeftState)
{
    StateMachine* m = Make(kMachine);
    world.Step(0.1f);
    EXPECT_EQ(m->ActiveStateName(), "One");
    m->SendEvent("Go");
    // B switches to Three (D), which finishes into One (A); C never runs.
    EXPECT_EQ(ops->calls, (std::vector<std::string> { "A", "B", "D", "A" }));
    EXPECT_EQ(m->ActiveStateName(), "One");
}

// Enabling again doesn't resume the old state: the machine enters its start state at once, without
// a step, which is why A is called again.
TEST_F(MachineFixture, DisabledMachineIgnoresEventsAndRestartsWhenEnabled)
{
    StateMachine* m = Make(kMachine);
    world.Step(0.1f);
    m->SendEvent("Go"); // -> ... -> One
    m->SetEnabled(false);
    ops->calls.clear();
    EXPECT_FALSE(m->SendEvent("Go"));
    EXPECT_TRUE(ops->calls.empty());
    m->SetEnabled(true);
    EXPECT_EQ(m->ActiveStateName(), "One");
    EXPECT_EQ(ops->calls, (std::vector<std::string> { "A" }));
}

TEST_F(MachineFixture, UnknownEventIsIgnoredAndAnyStateApplies)
{
    StateMachine* m = Make(kMachine);
    world.Step(0.1f);
    EXPECT_FALSE(m->SendEvent("Nothing"));
    EXPECT_EQ(m->ActiveStateName(), "One");
    // One has no transition for Reset, so anyState supplies it. Its target is the state already
    // active, and that still counts as a handled event.
    EXPECT_TRUE(m->SendEvent("Reset"));
}

TEST_F(MachineFixture, WaitActionSendsAfterGameSeconds)
{
    StateMachine* m = Make(R"({"start": "S", "states": [
        {"name": "S", "actions": [{"wait": 0.5, "send": "T"}], "transitions": {"T": "E"}},
        {"name": "E", "actions": [{"call": "A"}]}]})");
    // The first step enters S and starts the wait, so five steps give it just 0.4 s; the sixth
    // reaches 0.5 s.
    for (int i = 0; i < 5; ++i)
        world.Step(0.1f);
    EXPECT_EQ(m->ActiveStateName(), "S");
    world.Step(0.1f);
    EXPECT_EQ(m->ActiveStateName(), "E");
}

TEST_F(MachineFixture, BadDefinitionsAreReportedAndLeaveTheMachineBroken)
{
    // In turn: a start state that isn't defined, a transition to an undefined state, an action
    // with an unknown key, and a call to a method Ops doesn't have.
    const char* bad[] = {
        R"({"start": "X", "states": [{"name": "S"}]})",
        R"({"start": "S", "states": [{"name": "S", "transitions": {"E": "Nowhere"}}]})",
        R"({"start": "S", "states": [{"name": "S", "actions": [{"jump": 1}]}]})",
        R"({"start": "S", "states": [{"name": "S", "actions": [{"call": "NoSuchOp"}]}]})",
    };
    SetLogToStderr(false);
    // The machines from earlier rounds stay in the world and are stepped too. A count of one
    // therefore also shows that a broken machine doesn't report again on later frames.
    for (const char* json : bad) {
        LogCapture log;
        StateMachine* m = Make(json);
        world.Step(0.1f);
        EXPECT_TRUE(m->IsBroken()) << json;
        EXPECT_EQ(log.Count("machine"), 1) << json;
    }
    SetLogToStderr(true);
}

// check runs after the first step, when the start state has been entered. name becomes the suffix
// of the test's name, so Google Test needs it to be unique and free of spaces.
struct MachineCase {
    const char* name;
    const char* json;
    std::function<void(StateMachine&, Ops&, World&)> check;
};

class MachineCases : public MachineFixture, public ::testing::WithParamInterface<MachineCase> { };

TEST_P(MachineCases, Hold)
{
    SetLogToStderr(false);
    LogCapture log;
    StateMachine* m = Make(GetParam().json);
    world.Step(0.1f);
    GetParam().check(*m, *ops, world);
    if (m->IsBroken()) {
        // Bad data is reported with the machine and the state, and the game goes on.
        EXPECT_TRUE(log.Contains("inline machine")) << log.Lines().back().message;
        EXPECT_TRUE(log.Contains("state '")) << log.Lines().back().message;
        world.Step(0.1f);
    }
    SetLogToStderr(true);
}

INSTANTIATE_TEST_SUITE_P(Cases, MachineCases,
    ::testing::Values(MachineCase { "FinishedBackToItselfBreaksTheMachine",
                          R"({"machine": "Loop", "start": "S", "states": [
                {"name": "S", "actions": [{"call": "A"}], "transitions": {"FINISHED": "S"}}]})",
                          [](StateMachine& m, Ops& ops, World&) {
                              EXPECT_TRUE(m.IsBroken());
                              // A is called once per entry, so the number of calls equals the
                              // number of entries made before the limit stops the loop.
                              EXPECT_EQ(ops.calls.size(), static_cast<size_t>(StateMachine::kMaxEntryChain));
                              EXPECT_EQ(m.ActiveStateName(), "");
                              EXPECT_FALSE(m.SendEvent("Anything"));
                          } },
        MachineCase { "StatesSendingEachOtherImmediateEventsBreakTheMachine",
            R"({"machine": "PingPong", "start": "Ping", "states": [
                {"name": "Ping", "actions": [{"send": "ToPong"}], "transitions": {"ToPong": "Pong"}},
                {"name": "Pong", "actions": [{"send": "ToPing"}], "transitions": {"ToPing": "Ping"}}]})",
            [](StateMachine& m, Ops&, World&) { EXPECT_TRUE(m.IsBroken()); } },
        MachineCase { "DeferredCycleIsFineOneEntryPerFrame",
            R"({"start": "S", "states": [
                {"name": "S", "actions": [{"call": "A"}, {"sendNextFrame": "Again"}], "transitions": {"Again": "S"}}]})",
            [](StateMachine& m, Ops& ops, World& w) {
                // One entry came from the first step and each of these adds another: 1 + 100 =
                // 101. A deferred event starts a new chain, so the limit on entries in a row isn't
                // reached.
                for (int i = 0; i < 100; ++i)
                    w.Step(0.1f);
                EXPECT_FALSE(m.IsBroken());
                EXPECT_EQ(ops.calls.size(), 101u);
            } },
        MachineCase { "OwnTransitionWinsOverAnyState",
            R"({"start": "S", "states": [
                {"name": "S", "transitions": {"E": "Own"}},
                {"name": "Own", "actions": [{"call": "A"}]},
                {"name": "Any", "actions": [{"call": "B"}]}],
              "anyState": {"E": "Any"}})",
            [](StateMachine& m, Ops& ops, World&) {
                EXPECT_TRUE(m.SendEvent("E"));
                EXPECT_EQ(m.ActiveStateName(), "Own");
                EXPECT_EQ(ops.calls, (std::vector<std::string> { "A" }));
            } },
        MachineCase { "FinishedFiresWhenAWaitHasStartedNotEnded",
            R"({"start": "S", "states": [
                {"name": "S", "actions": [{"wait": 1.0, "send": "Late"}], "transitions": {"FINISHED": "Next", "Late": "S"}},
                {"name": "Next", "actions": [{"call": "A"}], "transitions": {"Late": "S"}}]})",
            [](StateMachine& m, Ops& ops, World& w) {
                EXPECT_EQ(m.ActiveStateName(), "Next") << "FINISHED follows the started wait at once";
                EXPECT_EQ(ops.calls, (std::vector<std::string> { "A" }));
                // 1.5 s pass, longer than the wait. Were it still running, Late would take Next to
                // S, and S would finish into Next again, giving a second A.
                for (int i = 0; i < 15; ++i)
                    w.Step(0.1f);
                EXPECT_EQ(ops.calls, (std::vector<std::string> { "A" })) << "leaving the state cancelled its wait";
            } }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

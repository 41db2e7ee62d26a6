#include "engine/render/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/StateMachine.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct Ops : Component {
    std::vector<std::string> calls;
    StateMachine* machine = nullptr;
    void A() { calls.push_back("A"); }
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
    EXPECT_EQ(ops->calls, (std::vector<std::string>{"A", "B", "D", "A"}));
    EXPECT_EQ(m->ActiveStateName(), "One");
}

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
    EXPECT_EQ(ops->calls, (std::vector<std::string>{"A"}));
}

TEST_F(MachineFixture, UnknownEventIsIgnoredAndAnyStateApplies)
{
    StateMachine* m = Make(kMachine);
    world.Step(0.1f);
    EXPECT_FALSE(m->SendEvent("Nothing"));
    EXPECT_EQ(m->ActiveStateName(), "One");
    EXPECT_TRUE(m->SendEvent("Reset"));
}

TEST_F(MachineFixture, WaitActionSendsAfterGameSeconds)
{
    StateMachine* m = Make(R"({"start": "S", "states": [
        {"name": "S", "actions": [{"wait": 0.5, "send": "T"}], "transitions": {"T": "E"}},
        {"name": "E", "actions": [{"call": "A"}]}]})");
    for (int i = 0; i < 5; ++i)
        world.Step(0.1f);
    EXPECT_EQ(m->ActiveStateName(), "S");
    world.Step(0.1f);
    EXPECT_EQ(m->ActiveStateName(), "E");
}

TEST_F(MachineFixture, BadDefinitionsAreReportedAndLeaveTheMachineBroken)
{
    const char* bad[] = {
        R"({"start": "X", "states": [{"name": "S"}]})",
        R"({"start": "S", "states": [{"name": "S", "transitions": {"E": "Nowhere"}}]})",
        R"({"start": "S", "states": [{"name": "S", "actions": [{"jump": 1}]}]})",
        R"({"start": "S", "states": [{"name": "S", "actions": [{"call": "NoSuchOp"}]}]})",
    };
    SetLogToStderr(false);
    for (const char* json : bad) {
        LogCapture log;
        StateMachine* m = Make(json);
        world.Step(0.1f);
        EXPECT_TRUE(m->IsBroken()) << json;
        EXPECT_EQ(log.Count("machine"), 1) << json;
    }
    SetLogToStderr(true);
}

} // namespace

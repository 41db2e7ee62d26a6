/*
 * Exercises the helpers through which game code reaches state machines, the event bus and the
 * singletons. The machine tests share a fixture with one running machine that records the events
 * it receives, and they step the world by hand, so a delivery inside the call can be told from one
 * in a later frame. The bus and singleton tests work on process-wide state instead, so the bus is
 * emptied first, and the construction count holds only while no other test uses that type.
 */
#include "economy/core/ExceptionTool.h"
#include "engine/render/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "flow/bridge/GameEvent.h"
#include "flow/bridge/MonoSingleton.h"
#include "flow/bridge/Singleton.h"
#include "flow/bridge/StateMachineTool.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct Recorder {
    std::vector<std::string> received;
};

struct BridgeFixture : ::testing::Test {
    BridgeFixture()
    {
        RegisterEngineTypes();
        Node* n = world.CreateNode("Controller");
        // Kept inactive during setup, so the machine does not start before its definition and
        // event hook are in place.
        n->SetActive(false);
        fsm = n->AddComponent<StateMachine>();
        fsm->machineName = "Main";
        // Each transition leads back to "Idle", so events can arrive in any order and number
        // without leaving the state that accepts them.
        fsm->definition = nlohmann::json::parse(R"({"start": "Idle", "states": [
            {"name": "Idle", "transitions": {"A": "Idle", "B": "Idle", "Finish": "Idle"}}]})");
        fsm->onEvent = [this](const std::string& e, const std::string&, const std::string&) { rec.received.push_back(e); };
        n->SetActive(true);
        world.Step(0.1f); // machine starts
    }
    World world;
    StateMachine* fsm = nullptr;
    Recorder rec;
};

TEST_F(BridgeFixture, ImmediateBeatsDeferredSentEarlierInTheSameFrame)
{
    // "A" waits for the next frame while "B" is delivered inside the call, so the later send
    // arrives first.
    StateMachineTool::SendEventAsyn(fsm, "A");
    fsm->SendEvent("B");
    EXPECT_EQ(rec.received, (std::vector<std::string>{"B"}));
    world.Step(0.1f);
    EXPECT_EQ(rec.received, (std::vector<std::string>{"B", "A"}));
}

TEST_F(BridgeFixture, PollingSendStopsAtFirstSuccessAndArrivesNextFrame)
{
    int laterCalls = 0;
    std::vector<FsmAction> checks{FsmAction([](std::string& e) {
                                      e = "A";
                                      return true;
                                  }),
        FsmAction([&](std::string& e) {
            // Counts calls rather than relying on the event alone, which would not show a check
            // that ran and was ignored.
            ++laterCalls;
            e = "B";
            return true;
        })};
    StateMachineTool::SendEventAsyn(fsm, checks);
    EXPECT_TRUE(rec.received.empty());
    world.Step(0.1f);
    EXPECT_EQ(rec.received, (std::vector<std::string>{"A"}));
    EXPECT_EQ(laterCalls, 0);
}

// Holds two frame waits, so an event tied to its end arrives in the second Step.
Routine TwoFrames()
{
    co_await NextFrame{};
    co_await NextFrame{};
}

TEST_F(BridgeFixture, SendAfterRoutineAndPredicate)
{
    StateMachineTool::SendEventAsyn(fsm, "Finish", TwoFrames());
    int polls = 0;
    // With 2 as the argument, the poll inside the call sees 1 >= 2 and fails; the poll in the
    // first Step sees 2 >= 2 and delivers "A" in that same frame.
    StateMachineTool::SendEventAsyn(fsm, "A", [&](const std::any& arg) { return ++polls >= std::any_cast<int>(arg); },
        std::any(2));
    EXPECT_EQ(polls, 1) << "the first check runs inside the call";
    world.Step(0.1f);
    EXPECT_EQ(rec.received, (std::vector<std::string>{"A"}));
    world.Step(0.1f);
    EXPECT_EQ(rec.received, (std::vector<std::string>{"A", "Finish"}));
}

TEST_F(BridgeFixture, SendRoutineDiesWithTheMachineNode)
{
    StateMachineTool::SendEventAsyn(fsm, "A");
    world.Destroy(fsm->GetNode());
    world.Step(0.1f);
    // A second step shows that the event is dropped, not just late.
    world.Step(0.1f);
    EXPECT_TRUE(rec.received.empty());
}

TEST_F(BridgeFixture, FindByExactNameOrFail)
{
    EXPECT_EQ(StateMachineTool::Find({fsm}, "Main"), fsm);
    try {
        StateMachineTool::Find({fsm}, "main");
        // Reached only if the lookup returns; names match by case, so "main" must not find "Main".
        FAIL();
    } catch (const GameException& e) {
        EXPECT_STREQ(e.what(), "ET stop running because Cannot found FSM 'main'");
    }
}

TEST(GameEventBus, CallsInOrderAndReportsUnknownCodes)
{
    GameEvent::ClearForTests();
    std::vector<int> order;
    GameEvent::RegistEvent(GameEventCode::OnEnterPrepare, [&](const std::any& a) { order.push_back(std::any_cast<int>(a)); });
    // The factor of ten tells the two handlers apart: 7 gives 7, then 70, which also proves the
    // calling order.
    int second = GameEvent::RegistEvent(GameEventCode::OnEnterPrepare,
        [&](const std::any& a) { order.push_back(10 * std::any_cast<int>(a)); });
    GameEvent::CallEvent(GameEventCode::OnEnterPrepare, 7);
    EXPECT_EQ(order, (std::vector<int>{7, 70}));
    GameEvent::RemoveEvent(GameEventCode::OnEnterPrepare, second);
    GameEvent::CallEvent(GameEventCode::OnEnterPrepare, 1);
    EXPECT_EQ(order, (std::vector<int>{7, 70, 1}));

    LogCapture log;
    // Silences stderr only; the capture still collects the line.
    SetLogToStderr(false);
    GameEvent::CallEvent(GameEventCode::OnEnterBattle, {});
    SetLogToStderr(true);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].message, "不存在该事件:OnEnterBattle");
}

struct Counted {
    static inline int made = 0;
    Counted() { ++made; }
};

struct Published : MonoSingleton<Published> {};

TEST(Singletons, SingletonCreatedOnceMonoSingletonLastConstructedAndSafeAfterDestroy)
{
    Counted* a = &Singleton<Counted>::I();
    EXPECT_EQ(a, &Singleton<Counted>::I());
    EXPECT_EQ(Counted::made, 1);

    World world;
    EXPECT_EQ(Published::I(), nullptr);
    auto* first = world.CreateNode("A")->AddComponent<Published>();
    EXPECT_EQ(Published::I(), first);
    auto* second = world.CreateNode("B")->AddComponent<Published>();
    EXPECT_EQ(Published::I(), second);
    world.DestroyImmediate(second->GetNode());
    // The first instance is still alive here, yet the accessor does not fall back to it.
    EXPECT_EQ(Published::I(), nullptr) << "a destroyed instance reads as none, never dangling";
}

} // namespace

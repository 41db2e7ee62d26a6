/*
 * Checks how events, listeners and shared instances behave when they meet the engine's frame loop
 * and object lifetimes. The state machine tests share a fixture with a running machine and step
 * its world by hand, so each expectation pins the frame in which an event arrives. The event bus
 * is global state, so its tests clear it before registering callbacks. The remaining tests cover
 * what happens when a button listener throws and which component instance a singleton reports
 * after creation, cloning and destruction.
 */
#include "base/ExceptionTool.h"
#include "base/GameEvent.h"
#include "base/MonoSingleton.h"
#include "base/Singleton.h"
#include "base/StateMachineTool.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/render/Engine.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiTypes.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace engine;

namespace {

struct Recorder {
    std::vector<std::string> received;
};

// Builds a machine whose single state accepts A, B and Finish and returns to itself, so no event
// changes what the next one can do. The callback records event names in order of arrival.
struct BridgeFixture : ::testing::Test {
    BridgeFixture()
    {
        RegisterEngineTypes();
        Node* n = world.CreateNode("Controller");
        // The node stays inactive until the definition and callback are set, so the machine cannot
        // start half configured.
        n->SetActive(false);
        fsm = n->AddComponent<StateMachine>();
        fsm->machineName = "Main";
        fsm->definition = nlohmann::json::parse(R"({"start": "Idle", "states": [
            {"name": "Idle", "transitions": {"A": "Idle", "B": "Idle", "Finish": "Idle"}}]})");
        fsm->onEvent
            = [this](const std::string& e, const std::string&, const std::string&) { rec.received.push_back(e); };
        n->SetActive(true);
        world.Step(0.1f); // machine starts
    }
    World world;
    StateMachine* fsm = nullptr;
    Recorder rec;
};

// SendEvent delivers inside the call, while SendEventAsyn waits for a later step, so B arrives
// first although A was sent first.
TEST_F(BridgeFixture, ImmediateBeatsDeferredSentEarlierInTheSameFrame)
{
    StateMachineTool::SendEventAsyn(fsm, "A");
    fsm->SendEvent("B");
    EXPECT_EQ(rec.received, (std::vector<std::string> { "B" }));
    world.Step(0.1f);
    EXPECT_EQ(rec.received, (std::vector<std::string> { "B", "A" }));
}

TEST_F(BridgeFixture, PollingSendStopsAtFirstSuccessAndArrivesNextFrame)
{
    int laterCalls = 0;
    // A check writes the event name through its reference parameter and returns true to have it
    // sent.
    std::vector<FsmAction> checks { FsmAction([](std::string& e) {
                                       e = "A";
                                       return true;
                                   }),
        FsmAction([&](std::string& e) {
            ++laterCalls;
            e = "B";
            return true;
        }) };
    StateMachineTool::SendEventAsyn(fsm, checks);
    EXPECT_TRUE(rec.received.empty());
    world.Step(0.1f);
    EXPECT_EQ(rec.received, (std::vector<std::string> { "A" }));
    EXPECT_EQ(laterCalls, 0);
}

// Finishes on the second step after it starts, which holds back the event sent with it until then.
Routine TwoFrames()
{
    co_await NextFrame {};
    co_await NextFrame {};
}

TEST_F(BridgeFixture, SendAfterRoutineAndPredicate)
{
    StateMachineTool::SendEventAsyn(fsm, "Finish", TwoFrames());
    int polls = 0;
    // The extra argument reaches the predicate as std::any and must be read back as the int it was
    // made from. The check inside the call sees 1 >= 2 and fails; the one in the first step sees 2
    // >= 2, so A arrives a frame before Finish.
    StateMachineTool::SendEventAsyn(
        fsm, "A", [&](const std::any& arg) { return ++polls >= std::any_cast<int>(arg); }, std::any(2));
    EXPECT_EQ(polls, 1) << "the first check runs inside the call";
    world.Step(0.1f);
    EXPECT_EQ(rec.received, (std::vector<std::string> { "A" }));
    world.Step(0.1f);
    EXPECT_EQ(rec.received, (std::vector<std::string> { "A", "Finish" }));
}

// The send is still waiting when its machine's node is destroyed. The second step would show a
// delivery that was merely late.
TEST_F(BridgeFixture, SendRoutineDiesWithTheMachineNode)
{
    StateMachineTool::SendEventAsyn(fsm, "A");
    world.Destroy(fsm->GetNode());
    world.Step(0.1f);
    world.Step(0.1f);
    EXPECT_TRUE(rec.received.empty());
}

// The lookup is case sensitive, and a miss throws instead of returning null.
TEST_F(BridgeFixture, FindByExactNameOrFail)
{
    EXPECT_EQ(StateMachineTool::Find({ fsm }, "Main"), fsm);
    try {
        StateMachineTool::Find({ fsm }, "main");
        FAIL();
    } catch (const GameException& e) {
        EXPECT_STREQ(e.what(), "ET stop running because Cannot found FSM 'main'");
    }
}

TEST(GameEventBus, CallsInOrderAndReportsUnknownCodes)
{
    GameEvent::ClearForTests();
    std::vector<int> order;
    GameEvent::RegistEvent(
        GameEventCode::OnEnterPrepare, [&](const std::any& a) { order.push_back(std::any_cast<int>(a)); });
    // The returned number, together with the same event code, is what RemoveEvent needs later.
    int second = GameEvent::RegistEvent(
        GameEventCode::OnEnterPrepare, [&](const std::any& a) { order.push_back(10 * std::any_cast<int>(a)); });
    GameEvent::CallEvent(GameEventCode::OnEnterPrepare, 7);
    EXPECT_EQ(order, (std::vector<int> { 7, 70 }));
    GameEvent::RemoveEvent(GameEventCode::OnEnterPrepare, second);
    GameEvent::CallEvent(GameEventCode::OnEnterPrepare, 1);
    EXPECT_EQ(order, (std::vector<int> { 7, 70, 1 }));

    LogCapture log;
    SetLogToStderr(false);
    GameEvent::CallEvent(GameEventCode::OnEnterBattle, {});
    SetLogToStderr(true);
    // A fatal assertion, because the next line reads the first entry and needs it to exist.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].message, "不存在该事件:OnEnterBattle");
}

TEST(GameEventBus, CallbackRemovedDuringTheDispatchIsNotCalled)
{
    GameEvent::ClearForTests();
    std::vector<std::string> calls;
    // Declared before the first callback, which captures it by reference and reads it during the
    // dispatch, after the second registration has filled it in.
    int later = 0;
    GameEvent::RegistEvent(GameEventCode::OnExitPrepare, [&](const std::any&) {
        calls.push_back("first");
        GameEvent::RemoveEvent(GameEventCode::OnExitPrepare, later);
        GameEvent::RegistEvent(GameEventCode::OnExitPrepare, [&](const std::any&) { calls.push_back("added"); });
    });
    later = GameEvent::RegistEvent(GameEventCode::OnExitPrepare, [&](const std::any&) { calls.push_back("removed"); });
    GameEvent::CallEvent(GameEventCode::OnExitPrepare);
    EXPECT_EQ(calls, (std::vector<std::string> { "first" })) << "added ones wait for the next call";
    // The callbacks refer to locals of this test, so they must not stay on the bus after it
    // returns.
    GameEvent::ClearForTests();
}

// The flag is set after the call, so it stays false if an exception leaves Update early.
struct BusRaiser : Component {
    bool after = false;
    void Update() override
    {
        GameEvent::CallEvent(GameEventCode::OnEnterPrepare);
        after = true;
    }
};

// The bus itself catches nothing: a direct caller gets the exception and later callbacks are
// skipped. When a component raises the event in Update, the world catches and logs it, naming the
// component type and node.
TEST(GameEventBus, ThrowingCallbackStopsTheDispatchAndIsContainedByTheRaisingCallback)
{
    GameEvent::ClearForTests();
    RegisterType<BusRaiser>("BusRaiser");
    World world;
    int laterCalls = 0;
    GameEvent::RegistEvent(
        GameEventCode::OnEnterPrepare, [](const std::any&) { throw std::runtime_error("bus boom"); });
    GameEvent::RegistEvent(GameEventCode::OnEnterPrepare, [&](const std::any&) { ++laterCalls; });
    EXPECT_THROW(GameEvent::CallEvent(GameEventCode::OnEnterPrepare), std::runtime_error);
    EXPECT_EQ(laterCalls, 0);

    auto* raiser = world.CreateNode("Controller")->AddComponent<BusRaiser>();
    LogCapture log;
    SetLogToStderr(false);
    world.Step(0.1f);
    world.Step(0.1f);
    SetLogToStderr(true);
    EXPECT_FALSE(raiser->after);
    EXPECT_TRUE(log.Contains("Update of BusRaiser on 'Controller' failed: bus boom"));
    GameEvent::ClearForTests();
}

TEST(ButtonListeners, OneThatThrowsIsLoggedWithTheButtonAndTheNextStillRuns)
{
    RegisterEngineTypes();
    RegisterUiTypes();
    World world;
    auto* button = world.CreateNode("Page")->AddComponent<Button>();
    int later = 0;
    // The throwing listener comes first, so the second one running proves that listeners are
    // isolated from each other, unlike callbacks on the event bus.
    button->onClick.AddListener([] { throw std::runtime_error("click boom"); });
    button->onClick.AddListener([&] { ++later; });
    LogCapture log;
    SetLogToStderr(false);
    button->Press();
    SetLogToStderr(true);
    EXPECT_EQ(later, 1);
    EXPECT_TRUE(log.Contains("listener of Button on 'Page' failed: click boom")) << log.Lines().back().message;
}

struct Counted {
    static inline int made = 0;
    Counted() { ++made; }
};

struct Published : MonoSingleton<Published> { };

// Singleton creates its object on first use, while MonoSingleton reports a component that was
// added to a node and is null before that. Destroying the latest instance does not bring back the
// earlier one, though first still exists.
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
    EXPECT_EQ(Published::I(), nullptr) << "a destroyed instance reads as none, never dangling";
}

TEST(Singletons, TemplateNeverPublishesItsCloneDoes)
{
    // The JSON names its component by text, so the type must be registered before the tree is
    // loaded.
    RegisterType<Published>("Published");
    World world;
    auto* live = world.CreateNode("Live")->AddComponent<Published>();
    ASSERT_EQ(Published::I(), live);
    auto tmpl = LoadTreeFromText(R"({"name": "Page", "components": [{"type": "Published"}]})", "page.template.json");
    EXPECT_EQ(Published::I(), live) << "loading a template leaves the live instance";
    tmpl.reset();
    EXPECT_EQ(Published::I(), live) << "releasing a template leaves the live instance";

    tmpl = LoadTreeFromText(R"({"name": "Page", "components": [{"type": "Published"}]})", "page.template.json");
    Node* clone = world.Instantiate(*tmpl);
    EXPECT_EQ(Published::I(), clone->GetComponent<Published>()) << "a clone publishes itself when it is made";
    // The clone must stay published after the template it came from is released.
    tmpl.reset();
    EXPECT_EQ(Published::I(), clone->GetComponent<Published>());
}

} // namespace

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

enum class Throws { Awake, OnEnable, Start, Update, LateUpdate, OnDisable, OnDestroy, Routine, WaitUntil, NestedRoutine, MachineAction };

struct Bomb : Component {
    Throws kind = Throws::Awake;
    bool ranPastThrow = false;
    bool outerResumed = false;
    void Blow(Throws k)
    {
        if (k == kind)
            throw std::runtime_error("boom");
    }
    void Explode() { Blow(Throws::MachineAction); }
    void Awake() override { Blow(Throws::Awake); }
    void OnEnable() override { Blow(Throws::OnEnable); }
    void Start() override
    {
        if (kind == Throws::Routine)
            StartCoroutine(Flat());
        if (kind == Throws::WaitUntil)
            StartCoroutine(Waiting());
        if (kind == Throws::NestedRoutine)
            StartCoroutine(Outer());
        Blow(Throws::Start);
        ranPastThrow = kind == Throws::Start;
    }
    void Update() override
    {
        Blow(Throws::Update);
        ranPastThrow = ranPastThrow || kind == Throws::Update;
    }
    void LateUpdate() override { Blow(Throws::LateUpdate); }
    void OnDisable() override { Blow(Throws::OnDisable); }
    void OnDestroy() override { Blow(Throws::OnDestroy); }
    Routine Flat()
    {
        co_await NextFrame{};
        Blow(Throws::Routine);
        co_await NextFrame{};
    }
    Routine Waiting()
    {
        co_await WaitUntil{[this]() -> bool { throw std::runtime_error("boom"); }};
        ranPastThrow = true;
    }
    Routine Inner()
    {
        co_await NextFrame{};
        Blow(Throws::NestedRoutine);
    }
    Routine Outer()
    {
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
    Throws kind;
    const char* callback; // as named in the log line
};

class Containment : public ::testing::TestWithParam<ThrowCase> {
protected:
    Containment()
    {
        RegisterEngineTypes();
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
    int before = GameCall::FailureCount();
    Node* root = world.CreateNode("Root");
    Node* node = world.CreateNode("Bomb", root);
    node->SetActive(false);
    auto* bomb = node->AddComponent<Bomb>();
    bomb->kind = c.kind;
    auto* machine = node->AddComponent<StateMachine>();
    machine->definition = nlohmann::json::parse(R"({"start": "Idle", "states": [
        {"name": "Idle", "transitions": {"Go": "Blow"}},
        {"name": "Blow", "actions": [{"call": "Explode"}, {"log": "after the explosion"}]}]})");
    auto* witness = world.CreateNode("Witness")->AddComponent<Witness>();
    Ref<Node> doomed(world.CreateNode("Doomed"));

    node->SetActive(true);
    world.Step(0.1f);
    if (c.kind == Throws::MachineAction)
        machine->SendEvent("Go");
    if (c.kind == Throws::OnDisable)
        bomb->SetEnabled(false);
    if (c.kind == Throws::OnDestroy)
        world.Destroy(node);
    world.Destroy(doomed.Get());
    world.Step(0.1f);
    world.Step(0.1f);

    EXPECT_GT(GameCall::FailureCount(), before);
    EXPECT_TRUE(log.Contains(std::string(c.callback) + " of Bomb on 'Root/Bomb' failed: boom")) << c.callback;
    EXPECT_EQ(witness->lateUpdates, 3) << "every frame reached LateUpdate";
    EXPECT_FALSE(doomed) << "end-of-frame destruction ran";
    if (c.kind == Throws::Start || c.kind == Throws::Update || c.kind == Throws::WaitUntil) {
        EXPECT_FALSE(bomb->ranPastThrow) << "the rest of the callback is skipped";
    }
    if (c.kind == Throws::NestedRoutine) {
        EXPECT_FALSE(bomb->outerResumed) << "a routine that threw ends, its parent too";
    }
    if (c.kind == Throws::MachineAction) {
        EXPECT_TRUE(log.Contains("after the explosion")) << "the machine goes on with the next action";
    }
    if (c.kind == Throws::Routine || c.kind == Throws::WaitUntil || c.kind == Throws::NestedRoutine) {
        EXPECT_EQ(bomb->RunningCoroutineCount(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCallback, Containment,
    ::testing::Values(ThrowCase{"Awake", Throws::Awake, "Awake"}, ThrowCase{"OnEnable", Throws::OnEnable, "OnEnable"},
        ThrowCase{"Start", Throws::Start, "Start"}, ThrowCase{"Update", Throws::Update, "Update"},
        ThrowCase{"LateUpdate", Throws::LateUpdate, "LateUpdate"},
        ThrowCase{"OnDisable", Throws::OnDisable, "OnDisable"}, ThrowCase{"OnDestroy", Throws::OnDestroy, "OnDestroy"},
        ThrowCase{"Routine", Throws::Routine, "routine"}, ThrowCase{"WaitUntil", Throws::WaitUntil, "routine"},
        ThrowCase{"NestedRoutine", Throws::NestedRoutine, "routine"},
        ThrowCase{"MachineAction", Throws::MachineAction, "operation 'Explode'"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

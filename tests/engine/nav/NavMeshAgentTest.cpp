/*
 * Drives navigation agents through a stepped world and checks that node and agent move as one.
 * Each test loads a scene whose surface supplies the mesh, places units from a template, gives
 * them a destination and steps the world at a fixed frame time. Enabling an agent joins it to the
 * active surface; disabling it, destroying it or unloading the surface takes it out again. The
 * limits follow from a walking speed of 3 m/s and leave some seconds to spare, so a change of
 * speed or field size has to be carried through the waiting times too.
 */
#include "engine/nav/NavMeshAgent.h"

#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/NavTypes.h"
#include "engine/render/Engine.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

using engine::NavMeshAgent;
using engine::NavMeshSurface;
using engine::Node;
using engine::Vector3;

// Loops of 30 * 15 steps therefore cover 15 seconds.
constexpr float frame = 1.0f / 30.0f;

// A battle scene whose ground is the 20 x 30 m field with a wall across
// z = 0 that leaves a gap for x in [6, 10].
const char* const battleScene = R"({"scene": "Battle", "roots": [{"name": "Ground", "components": [
    {"type": "NavMeshSurface", "fields": {"agentRadius": 0.3, "boxes": [
        {"min": [-10, -0.1, -15], "max": [10, 0, 15]},
        {"min": [-10, 0, -0.5], "max": [6, 1, 0.5], "obstacle": true}]}}]}]})";

// The agent starts disabled so that a fresh copy doesn't join the crowd before it has been given
// its place.
const char* const unitTemplate = R"({"name": "Unit", "components": [
    {"type": "NavMeshAgent", "enabled": false, "fields": {"speed": 3.0, "radius": 0.4}}]})";

// Holds the world, one parsed unit template that every unit is copied from, and the parent node
// for those copies.
struct NavMeshAgentTest : testing::Test {
    engine::World world;
    std::shared_ptr<Node> unit;
    Node* team = nullptr;

    NavMeshAgentTest()
    {
        engine::RegisterEngineTypes();
        engine::RegisterNavTypes();
        unit = engine::LoadTreeFromText(unitTemplate, "unit.template.json");
        team = world.CreateNode("Team");
        team->SetPosition({ 1, 0, 0 }); // units live under a moved parent
    }

    NavMeshSurface* LoadBattle(const char* text = battleScene, const char* name = "battle.scene.json")
    {
        engine::Scene* scene = engine::LoadSceneFromText(world, text, name, name);
        EXPECT_NE(scene, nullptr);
        return scene ? scene->Roots().front()->GetComponent<NavMeshSurface>() : nullptr;
    }

    // The position is set before the agent is enabled, so it enters the crowd at the right place
    // instead of being moved there afterwards.
    NavMeshAgent* MakeUnit(Vector3 position)
    {
        Node* n = engine::Instantiate(*unit, team);
        n->SetPosition(position);
        auto* agent = n->GetComponent<NavMeshAgent>();
        agent->SetEnabled(true); // as Battle() does
        return agent;
    }

    // The cast cuts off the fraction, so rounding can cost a frame; the tests leave enough time
    // not to depend on it.
    void Run(float seconds)
    {
        for (int i = 0; i < static_cast<int>(seconds / frame); ++i)
            world.Step(frame);
    }
};

// Distance over the ground only; height is left out.
float Flat(Vector3 a, Vector3 b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

TEST_F(NavMeshAgentTest, WalksRoundTheWallWithTheNodeInStep)
{
    NavMeshSurface* surface = LoadBattle();
    ASSERT_NE(surface, nullptr);
    ASSERT_NE(surface->World(), nullptr);
    ASSERT_TRUE(surface->World()->Mesh().IsValid());
    NavMeshAgent* agent = MakeUnit({ -5, 0, -5 });
    EXPECT_FLOAT_EQ(agent->GetSpeed(), 3.0f);
    EXPECT_FLOAT_EQ(agent->GetRadius(), 0.4f);
    const Vector3 goal { -5, 0, 5 };
    ASSERT_TRUE(agent->SetDestination(goal));
    EXPECT_EQ(agent->GetDestination(), goal);
    // Larger than any real distance, so the first comparison passes.
    float previous = 1e9f;
    bool turnedToHeading = false;
    // The way round the wall is about 25 m, a little over 8 seconds at 3 m/s, so 15 seconds also
    // leave time to come to rest.
    for (int i = 0; i < 30 * 15; ++i) {
        world.Step(frame);
        const engine::NavVec p = surface->World()->AgentPosition(agent->AgentId());
        const Vector3 n = agent->GetNode()->GetPosition();
        // The crowd's position is in world space, so this would be 1 m off if the node ignored the
        // offset of its parent.
        ASSERT_LT(std::hypot(n.x - p.x, n.y - p.y, n.z - p.z), 1e-3f) << "frame " << i;
        if (!agent->PathPending()) {
            // The distance left may not grow beyond small steering noise, and it is compared only
            // once the path is ready.
            ASSERT_LE(agent->RemainingDistance(), previous + 0.02f);
            previous = agent->RemainingDistance();
        }
        // Node faces its walking direction once it has turned.
        const Vector3 v = agent->Velocity();
        // Skips the start and slow movement, where the direction says little. The quotient is the
        // cosine of the angle between facing and walking; above 0.9 means within about 26 degrees,
        // and reaching that once is enough.
        if (i > 20 && std::hypot(v.x, v.z) > 1.0f) {
            const Vector3 forward = agent->GetNode()->Forward();
            turnedToHeading = turnedToHeading || (forward.x * v.x + forward.z * v.z) / std::hypot(v.x, v.z) > 0.9f;
        }
    }
    EXPECT_TRUE(turnedToHeading);
    EXPECT_LT(Flat(agent->GetNode()->GetPosition(), goal), 0.1f);
    EXPECT_NEAR(agent->GetNode()->GetPosition().y, 0.0f, 0.01f);
    EXPECT_LT(agent->RemainingDistance(), 0.1f);
}

// A path is computed first and handed over separately, instead of asking for the destination
// directly; both ways have to end at the target.
TEST_F(NavMeshAgentTest, ReusablePathLeadsToAStillTarget)
{
    LoadBattle();
    NavMeshAgent* agent = MakeUnit({ -5, 0, -5 });
    engine::NavPath path;
    const Vector3 target { -5, 0, 5 };
    int computed = 0;
    for (int i = 0; i < 30 * 15; ++i) {
        // What a unit does every frame while closing in on its target.
        if (agent->GetDestination() != target) {
            ASSERT_TRUE(agent->CalculatePath(target, path));
            ASSERT_TRUE(agent->SetPath(path));
            ++computed;
        }
        world.Step(frame);
    }
    EXPECT_EQ(computed, 1); // the destination reads back as the target asked for
    EXPECT_LT(Flat(agent->GetNode()->GetPosition(), target), 0.1f);
}

TEST_F(NavMeshAgentTest, NodeMovedByHandIsFollowedKeepingTheDestination)
{
    LoadBattle();
    NavMeshAgent* agent = MakeUnit({ -5, 0, -5 });
    const Vector3 goal { -5, 0, -12 };
    ASSERT_TRUE(agent->SetDestination(goal));
    Run(0.5f);
    agent->GetNode()->SetPosition({ 3, 0, -8 }); // dragged
    world.Step(frame);
    // One frame of walking covers 0.1 m at most, so 0.2 allows for the step just taken but not for
    // a jump back to the old place.
    EXPECT_LT(Flat(agent->GetNode()->GetPosition(), { 3, 0, -8 }), 0.2f);
    EXPECT_EQ(agent->GetDestination(), goal);
    // From the new place it is about 9 m to the goal, some 3 of these 6 seconds.
    Run(6);
    EXPECT_LT(Flat(agent->GetNode()->GetPosition(), goal), 0.1f);

    // Warp moves node and agent at once and drops the destination.
    ASSERT_TRUE(agent->Warp({ 2, 0, 6 }));
    EXPECT_LT(Flat(agent->GetNode()->GetPosition(), { 2, 0, 6 }), 1e-3f);
    EXPECT_FALSE(agent->HasPath());
    // Half a second in which the old goal would have pulled the unit away if it were still set.
    Run(0.5f);
    EXPECT_LT(Flat(agent->GetNode()->GetPosition(), { 2, 0, 6 }), 1e-3f);
}

TEST_F(NavMeshAgentTest, StopHoldsAndReenablingTheComponentClearsIt)
{
    LoadBattle();
    NavMeshAgent* agent = MakeUnit({ 0, 0, -12 });
    ASSERT_TRUE(agent->SetDestination({ 0, 0, -2 }));
    Run(0.5f);
    agent->SetStopped(true);
    // Read right after the stop, before another step, so even a short glide would show.
    const Vector3 held = agent->GetNode()->GetPosition();
    Run(1);
    EXPECT_TRUE(agent->IsStopped());
    // Stopping keeps the path: of the 10 m at most 1.5 were walked, so well over 5 remain.
    EXPECT_GT(agent->RemainingDistance(), 5.0f);
    EXPECT_LT(Flat(agent->GetNode()->GetPosition(), held), 1e-3f);

    // Disabled: no moves, no requests, no distance.
    agent->SetEnabled(false);
    EXPECT_FALSE(agent->IsOnNavMesh());
    EXPECT_EQ(agent->RemainingDistance(), 0.0f);
    EXPECT_FALSE(agent->SetDestination({ 0, 0, 5 }));
    Run(1);
    EXPECT_LT(Flat(agent->GetNode()->GetPosition(), held), 1e-3f);

    // Enabling joins the crowd afresh, so neither the stop nor the old destination survives and a
    // new one has to be set.
    agent->SetEnabled(true);
    EXPECT_TRUE(agent->IsOnNavMesh());
    EXPECT_FALSE(agent->IsStopped());
    EXPECT_FALSE(agent->HasPath());
    ASSERT_TRUE(agent->SetDestination({ 0, 0, -2 }));
    Run(4);
    EXPECT_LT(Flat(agent->GetNode()->GetPosition(), { 0, 0, -2 }), 0.1f);
}

TEST_F(NavMeshAgentTest, AgentsReenabledAmongOthersAreMovedAgain)
{
    // The surface moves only enabled agents: one enabled again, first or
    // middle or last of the woken ones, is moved like the rest.
    LoadBattle();
    NavMeshAgent* agents[3] = { MakeUnit({ -4, 0, -12 }), MakeUnit({ 0, 0, -12 }), MakeUnit({ 4, 0, -12 }) };
    // Switches the agents off and on one after another, so the first, the middle and the last each
    // leave and rejoin while the other two stay enabled.
    for (NavMeshAgent* off : agents) {
        off->SetEnabled(false);
        const Vector3 held = off->GetNode()->GetPosition();
        Run(0.2f);
        EXPECT_LT(Flat(off->GetNode()->GetPosition(), held), 1e-3f);
        off->SetEnabled(true);
    }
    for (NavMeshAgent* agent : agents) {
        // Each walks straight ahead in its own lane, 4 m from the next, so they don't hold each
        // other up. The 8 m take under 3 of the 4 seconds.
        const Vector3 at = agent->GetNode()->GetPosition();
        ASSERT_TRUE(agent->SetDestination({ at.x, 0, -4 }));
    }
    Run(4);
    for (NavMeshAgent* agent : agents)
        EXPECT_LT(std::abs(agent->GetNode()->GetPosition().z + 4), 0.1f) << agent->GetNode()->GetPosition().x;
}

// One unit lives through no surface, a first, a second, back to the first and none again, without
// being created anew.
TEST_F(NavMeshAgentTest, AgentsFollowTheActiveSurface)
{
    engine::LogCapture log;
    NavMeshAgent* early = MakeUnit({ 0, 0, -5 }); // before any battle scene
    EXPECT_FALSE(early->SetDestination({ 0, 0, -8 }));
    EXPECT_EQ(log.Count("no navigation surface is active"), 1);
    EXPECT_FALSE(early->SetDestination({ 0, 0, -8 }));
    EXPECT_EQ(log.Count("no navigation surface is active"), 1); // once per agent

    NavMeshSurface* first = LoadBattle();
    EXPECT_EQ(early->GetWorld(), first->World());
    EXPECT_TRUE(early->IsOnNavMesh());
    // Loaded while the first scene is still there: the newest surface becomes the active one and
    // the agent changes over to it.
    NavMeshSurface* second = LoadBattle(R"({"scene": "Battle2", "roots": [{"name": "Ground", "components": [
        {"type": "NavMeshSurface", "fields": {"boxes": [{"min": [-10, -0.1, -15], "max": [10, 0, 15]}]}}]}]})",
        "battle2.scene.json");
    EXPECT_EQ(NavMeshSurface::Active(), second);
    EXPECT_EQ(early->GetWorld(), second->World());
    // No wall in the second scene: straight across.
    ASSERT_TRUE(early->SetDestination({ 0, 0, 5 }));
    // The straight way is 10 m, about 3.3 seconds; the first scene would force a detour of more
    // than twice that.
    Run(5);
    EXPECT_LT(Flat(early->GetNode()->GetPosition(), { 0, 0, 5 }), 0.1f);

    world.UnloadScene(second->GetNode()->GetScene());
    EXPECT_EQ(NavMeshSurface::Active(), first);
    EXPECT_EQ(early->GetWorld(), first->World());
    EXPECT_LT(Flat(early->GetNode()->GetPosition(), { 0, 0, 5 }), 0.1f); // joined where it stood

    world.UnloadScene(first->GetNode()->GetScene());
    EXPECT_EQ(early->GetWorld(), nullptr);
    EXPECT_FALSE(early->SetDestination({ 0, 0, 0 }));
    // Nothing is checked afterwards: the steps only have to run through with an enabled agent and
    // no surface.
    Run(0.2f);
}

TEST_F(NavMeshAgentTest, BadBoxDataIsReportedAndAgentsStandStill)
{
    engine::LogCapture log;
    NavMeshSurface* surface = LoadBattle(R"({"scene": "Broken", "roots": [{"name": "Ground", "components": [
        {"type": "NavMeshSurface", "fields": {"boxes": [{"min": [-10, -0.1, -15], "max": [10, 0, 15]},
                                                        {"min": [0, 0], "max": [1, 1, 1]}]}}]}]})",
        "broken.scene.json");
    ASSERT_NE(surface, nullptr);
    // Boxes are counted from 0, so "box 1" is the second one, whose "min" has only two numbers.
    EXPECT_TRUE(
        log.Contains("NavMeshSurface on 'Ground' in scene 'Broken': box 1: \"min\" must be an array of 3 numbers"))
        << (log.Lines().empty() ? "" : log.Lines()[0].message);
    // The unit stands on the first box, which is valid by itself; one bad box still leaves the
    // surface without a mesh to stand on.
    NavMeshAgent* agent = MakeUnit({ 0, 0, 0 });
    EXPECT_FALSE(agent->IsOnNavMesh());
    EXPECT_FALSE(agent->SetDestination({ 0, 0, 5 }));
    Run(0.5f);
    EXPECT_LT(Flat(agent->GetNode()->GetPosition(), { 0, 0, 0 }), 1e-3f);
}

TEST_F(NavMeshAgentTest, DestroyedUnitLeavesTheCrowd)
{
    NavMeshSurface* surface = LoadBattle();
    NavMeshAgent* a = MakeUnit({ 0, 0, -5 });
    MakeUnit({ 1, 0, -5 });
    EXPECT_EQ(surface->World()->AgentCount(), 2);
    // The count has to drop at once, without a step in between. The pointer a is dead from here
    // on.
    engine::DestroyImmediate(a->GetNode());
    EXPECT_EQ(surface->World()->AgentCount(), 1);
    // Steps on with the remaining agent, to show that the crowd no longer reaches for the
    // destroyed one.
    Run(0.2f);
}

} // namespace

/*
 * Runs agents and path queries on a small field and checks routes, steering, avoidance, stopping,
 * warping and capacity. MakeField builds a mesh from boxes and hands it to a world, and the tests
 * address agents through the ids that AddAgent returns. Setting a destination or a path only gives
 * an agent its goal; positions then advance in Update, so the tests step the world in fixed frames
 * before they look at the result. Frame counts leave more time than the walk needs at the agent's
 * speed, which keeps the arrival checks from depending on exact acceleration.
 */
#include "engine/nav/NavWorld.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using engine::NavAgentId;
using engine::NavBox;
using engine::NavMesh;
using engine::NavPath;
using engine::NavPathStatus;
using engine::NavVec;
using engine::NavWorld;

// Thirty updates make one simulated second, so loop bounds such as 30 * 5 read as seconds.
constexpr float navFrame = 1.0f / 30.0f;

float Distance(NavVec a, NavVec b)
{
    return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}
// Leaves out height, so a small offset between the mesh surface and y = 0 does not count as
// distance from a goal.
float FlatDistance(NavVec a, NavVec b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

// Chooses what stands on the line z = 0: nothing, a wall from x = -10 to 6, or one across the
// whole width that cuts the field in two.
enum class Wall { None, WithGapAtPlusX, Full };

// The 20 x 30 m battlefield, optionally split at z = 0 by a 1 m thick wall
// that leaves a gap for x in [6, 10].
std::unique_ptr<NavWorld> MakeField(Wall wall, engine::NavWorldSettings settings = {})
{
    // The ground's top face lies at y = 0, the height the tests use for their points. Its last
    // member is false, while the walls pass true and do not yield a walkable top.
    std::vector<NavBox> boxes { { { -10, -0.1f, -15 }, { 10, 0, 15 }, false } };
    if (wall == Wall::WithGapAtPlusX)
        boxes.push_back({ { -10, 0, -0.5f }, { 6, 1, 0.5f }, true });
    if (wall == Wall::Full)
        boxes.push_back({ { -10, 0, -0.5f }, { 10, 1, 0.5f }, true });
    // A failed build is reported with EXPECT because the fatal ASSERT macros return without a
    // value and cannot be used in a function that returns one.
    NavMesh mesh;
    EXPECT_TRUE(mesh.BuildFromBoxes(boxes, {}, "field"));
    return std::make_unique<NavWorld>(std::move(mesh), settings);
}

// Fits the wall with the gap only: x is bounded by the wall's end at 6, whereas the full wall runs
// on to 10. The margin widens the box on its three open sides, so with 0.25 the point x = 6.2, z =
// 0 still counts as inside and x = 6.25 no longer does. Height is ignored.
bool InsideWall(NavVec p, float margin)
{
    return p.x < 6 + margin && p.z > -0.5f - margin && p.z < 0.5f + margin;
}

// Start and goal lie 10 m apart in a straight line, but the wall ends at x = 6. Each half of the
// way round covers at least 11 m in x and 5 m in z, or about 12.08 m, so the length limit comes to
// roughly 23.7 m and a path through the wall cannot pass it.
TEST(NavWorldTest, PathGoesAroundTheObstacle)
{
    auto world = MakeField(Wall::WithGapAtPlusX);
    NavPath path;
    const NavVec from { -5, 0, -5 }, to { -5, 0, 5 };
    ASSERT_TRUE(world->CalculatePath(from, to, path));
    EXPECT_EQ(path.Status(), NavPathStatus::Complete);
    // A route round the wall needs at least one bend between its two end points.
    ASSERT_GE(path.Corners().size(), 3u);
    EXPECT_LT(FlatDistance(path.Corners().front(), from), 0.01f);
    EXPECT_LT(FlatDistance(path.Corners().back(), to), 0.01f);
    // No stretch of the path cuts through the wall or grazes it closer than
    // most of an agent radius.
    for (size_t i = 1; i < path.Corners().size(); ++i) {
        const NavVec a = path.Corners()[i - 1], b = path.Corners()[i];
        // Corners alone could both be clear of the wall while the line between them crosses it, so
        // each stretch is sampled at 51 points, ends included.
        for (int s = 0; s <= 50; ++s) {
            const float t = s / 50.0f;
            const NavVec p { a.x + (b.x - a.x) * t, 0, a.z + (b.z - a.z) * t };
            ASSERT_FALSE(InsideWall(p, 0.25f)) << "segment " << i << " at " << p.x << ", " << p.z;
        }
    }
    // Through the gap: at least 11 m across and back again.
    EXPECT_GT(path.Length(), 2 * std::hypot(11.0f, 5.0f) - 0.5f);

    // The wall's top is no floor: the nearest walkable point to it is ground
    // beside it.
    NavVec onMesh;
    // The query point sits on the top face of the wall, 1 m up, so an answer at y = 0 shows that
    // this face was left out of the mesh.
    ASSERT_TRUE(world->NearestPoint({ 0, 1, 0 }, onMesh));
    EXPECT_NEAR(onMesh.y, 0.0f, 0.01f);
    EXPECT_FALSE(InsideWall(onMesh, 0.25f));
}

// Separates two kinds of failure. A goal on the mesh but behind the wall gives a usable Partial
// path and a true result; a goal far from the mesh gives false and an Invalid path, which SetPath
// then refuses.
TEST(NavWorldTest, UnreachableOrOffMeshDestinations)
{
    auto world = MakeField(Wall::Full);
    NavPath path;
    ASSERT_TRUE(world->CalculatePath({ -5, 0, -5 }, { -5, 0, 5 }, path));
    EXPECT_EQ(path.Status(), NavPathStatus::Partial);
    EXPECT_LT(path.Corners().back().z, -0.5f); // ends on the near side of the wall

    // An agent handed the partial path walks to its end and stays there.
    const NavAgentId id = world->AddAgent({ -5, 0, -5 }, 0.3f, 4.0f);
    // 150 frames are 5 s, enough for 20 m at 4 m/s, while the near side of the wall is under 5 m
    // away. The spare time shows that the agent stays at the end once it is there.
    ASSERT_TRUE(world->SetPath(id, path));
    for (int i = 0; i < 150; ++i)
        world->Update(navFrame);
    // It halts an agent radius short of the mesh edge the path ends on.
    EXPECT_LT(FlatDistance(world->AgentPosition(id), path.Corners().back()), 0.35f);
    EXPECT_LT(world->AgentPosition(id).z, -0.5f);

    // Reuses the path object that still holds the partial route, so the checks below also show
    // that a failed query clears old corners.
    EXPECT_FALSE(world->CalculatePath({ -5, 0, -5 }, { 60, 0, 60 }, path));
    EXPECT_EQ(path.Status(), NavPathStatus::Invalid);
    EXPECT_TRUE(path.Corners().empty());
    EXPECT_FALSE(world->SetPath(id, path));
    EXPECT_FALSE(world->SetDestination(id, { 60, 0, 60 }));
}

// The two ways to send an agent somewhere: let the world plan, or plan first and hand over the
// finished path.
enum class Steering { SetDestination, CalculateAndSetPath };

// Carries no state of its own; it exists so that one test body can run once for each Steering
// value.
class AgentReachesDestination : public testing::TestWithParam<Steering> { };

// Both kinds of steering must give the same visible behaviour, so the checks after the branch do
// not ask which was used.
TEST_P(AgentReachesDestination, AroundTheWallWithRemainingDistanceFalling)
{
    auto world = MakeField(Wall::WithGapAtPlusX);
    const NavVec start { -5, 0, -5 }, goal { -5, 0, 5 };
    const NavAgentId id = world->AddAgent(start, 0.3f, 3.5f);
    if (GetParam() == Steering::SetDestination) {
        ASSERT_TRUE(world->SetDestination(id, goal));
    } else {
        NavPath path;
        // Plans from the agent's position as the world reports it, so that the path begins where
        // the agent stands.
        ASSERT_TRUE(world->CalculatePath(world->AgentPosition(id), goal, path));
        ASSERT_TRUE(world->SetPath(id, path));
    }
    EXPECT_TRUE(world->HasDestination(id));
    EXPECT_EQ(world->Destination(id), goal); // as asked, so callers can compare
    // Pending, the straight line is all that is known.
    EXPECT_GT(world->RemainingDistance(id), 9.9f);
    // Larger than any route on the field, so the first real remaining distance passes the
    // comparison.
    float previous = 1e9f;
    float walked = 0.0f;
    bool arrived = false;
    // Gives up after 20 s. At 3.5 m/s that is time for 70 m, against a route of about 24 m.
    for (int i = 0; i < 30 * 20 && !arrived; ++i) {
        const NavVec before = world->AgentPosition(id);
        world->Update(navFrame);
        walked += Distance(before, world->AgentPosition(id));
        // The margin is less than the 0.3 m radius, which lets the agent's centre cut a corner
        // slightly but not enter the wall.
        ASSERT_FALSE(InsideWall(world->AgentPosition(id), 0.2f));
        const float remaining = world->RemainingDistance(id);
        // While the path is pending, the remaining distance is the straight 10 m; once planned it
        // jumps to more than 20 m. Comparing across that jump would fail the falling check, so
        // pending frames are left out.
        if (!world->PathPending(id)) {
            if (i == 0) {
                EXPECT_GT(remaining, 20.0f); // the way round the wall
            }
            // Allows a rise of 2 cm between frames for small corrections along the route.
            ASSERT_LE(remaining, previous + 0.02f) << "navFrame " << i;
            previous = remaining;
        }
        arrived = remaining < 0.05f;
    }
    EXPECT_TRUE(arrived);
    EXPECT_LT(FlatDistance(world->AgentPosition(id), goal), 0.1f);
    EXPECT_NEAR(world->AgentPosition(id).y, 0.0f, 0.01f);
    EXPECT_GT(walked, 20.0f); // went round, not through
}

INSTANTIATE_TEST_SUITE_P(
    Steerings, AgentReachesDestination, testing::Values(Steering::SetDestination, Steering::CalculateAndSetPath));

TEST(NavWorldTest, CrossingAgentsDoNotOverlapMuch)
{
    // Eight agents on a circle each walk to the opposite point, all meeting in
    // the middle; every pair stays at least most of two radii apart.
    auto world = MakeField(Wall::None);
    constexpr int count = 8;
    constexpr float radius = 0.4f;
    std::vector<NavAgentId> ids;
    std::vector<NavVec> goals;
    // Agent 0 starts at (5, 0) and agent 2 at (0, 5) in x and z, and each goal is the start
    // mirrored through the centre. Neighbours begin about 3.8 m apart, so any close approach comes
    // from the walk itself.
    for (int i = 0; i < count; ++i) {
        const float angle = 2.0f * 3.14159265f * static_cast<float>(i) / count;
        const NavVec p { 5.0f * std::cos(angle), 0, 5.0f * std::sin(angle) };
        ids.push_back(world->AddAgent(p, radius, 3.0f));
        goals.push_back({ -p.x, 0, -p.z });
        ASSERT_TRUE(world->SetDestination(ids.back(), goals.back()));
    }
    float closest = 1e9f;
    // 15 s at 3 m/s is time for 45 m on a 10 m walk, which leaves room for slowing down and
    // stepping aside in the middle.
    for (int step = 0; step < 30 * 15; ++step) {
        world->Update(navFrame);
        // Checks the 28 distinct pairs after every step, since the closest approach may last only
        // a frame or two.
        for (int a = 0; a < count; ++a)
            for (int b = a + 1; b < count; ++b)
                closest = std::min(closest, FlatDistance(world->AgentPosition(ids[a]), world->AgentPosition(ids[b])));
    }
    // Two radii are 0.8 m, so the limit is 0.6 m: avoidance may let agents press together a
    // little.
    EXPECT_GT(closest, 2 * radius * 0.75f);
    for (int i = 0; i < count; ++i)
        EXPECT_LT(FlatDistance(world->AgentPosition(ids[i]), goals[i]), 0.3f) << "agent " << i;
}

TEST(NavWorldTest, StopHaltsAtOnceAndResumeCarriesOn)
{
    auto world = MakeField(Wall::None);
    const NavVec goal { 0, 0, 8 };
    const NavAgentId id = world->AddAgent({ 0, 0, -8 }, 0.3f, 3.0f);
    ASSERT_TRUE(world->SetDestination(id, goal));
    // One second at 3 m/s covers at most 3 m of the 16 m, so well over 10 m must remain when the
    // stop comes.
    for (int i = 0; i < 30; ++i)
        world->Update(navFrame);
    world->Stop(id);
    EXPECT_TRUE(world->IsStopped(id));
    // Read straight after Stop with no update between, so even a short glide to a halt would show
    // up as movement later.
    const NavVec stoppedAt = world->AgentPosition(id);
    const float remaining = world->RemainingDistance(id);
    EXPECT_GT(remaining, 10.0f);
    world->SetSpeed(id, 5.0f); // a new speed does not release the stop
    for (int i = 0; i < 60; ++i)
        world->Update(navFrame);
    EXPECT_LT(Distance(world->AgentPosition(id), stoppedAt), 1e-3f);
    // A stop pauses the walk but keeps goal and route, which is what lets Resume go on without a
    // new SetDestination.
    EXPECT_TRUE(world->HasDestination(id));
    EXPECT_NEAR(world->RemainingDistance(id), remaining, 1e-3f);

    world->Resume(id);
    EXPECT_FALSE(world->IsStopped(id));
    // 5 s at the new 5 m/s reaches 25 m, enough for the rest of the way.
    for (int i = 0; i < 30 * 5; ++i)
        world->Update(navFrame);
    EXPECT_LT(FlatDistance(world->AgentPosition(id), goal), 0.1f);
    EXPECT_FLOAT_EQ(world->Speed(id), 5.0f);
}

TEST(NavWorldTest, DisabledAgentDoesNotMoveAndReenablingClearsStopAndPath)
{
    auto world = MakeField(Wall::None);
    const NavAgentId id = world->AddAgent({ 0, 0, -8 }, 0.3f, 3.0f);
    ASSERT_TRUE(world->SetDestination(id, { 0, 0, 8 }));
    for (int i = 0; i < 15; ++i)
        world->Update(navFrame);
    // Stopped before it is disabled, so that enabling it again can be seen to clear the stop as
    // well as the destination.
    world->Stop(id);
    world->SetEnabled(id, false);
    const NavVec disabledAt = world->AgentPosition(id);
    EXPECT_FALSE(world->IsEnabled(id));
    // A disabled agent counts as off the mesh although its position is on it, and so it refuses
    // destinations and reports no remaining distance.
    EXPECT_FALSE(world->IsOnNavMesh(id));
    EXPECT_FALSE(world->SetDestination(id, { 5, 0, 5 }));
    EXPECT_EQ(world->RemainingDistance(id), 0.0f);
    // Another agent walking straight through its spot is not held up by it.
    const NavAgentId other = world->AddAgent({ 0, 0, disabledAt.z - 3 }, 0.3f, 3.0f);
    ASSERT_TRUE(world->SetDestination(other, { 0, 0, disabledAt.z + 3 }));
    float otherClosest = 1e9f;
    for (int i = 0; i < 60; ++i) {
        world->Update(navFrame);
        otherClosest = std::min(otherClosest, std::abs(world->AgentPosition(other).x));
    }
    EXPECT_EQ(world->AgentPosition(id), disabledAt);
    EXPECT_LT(otherClosest, 0.05f);

    // Takes the other agent out first, so the enabled one is alone on the field and nothing can
    // push it.
    world->SetEnabled(other, false);
    world->SetEnabled(id, true);
    EXPECT_TRUE(world->IsOnNavMesh(id));
    EXPECT_FALSE(world->IsStopped(id));
    EXPECT_FALSE(world->HasDestination(id));
    // Without a destination, the agent's own position is returned.
    EXPECT_EQ(world->Destination(id), world->AgentPosition(id));
    EXPECT_LT(Distance(world->AgentPosition(id), disabledAt), 1e-3f);
    // One more second of updates would show a route that had survived the disabling and was taken
    // up again.
    for (int i = 0; i < 30; ++i)
        world->Update(navFrame);
    EXPECT_LT(Distance(world->AgentPosition(id), disabledAt), 1e-3f);
}

TEST(NavWorldTest, WarpMovesAtOnceAndDropsTheDestination)
{
    auto world = MakeField(Wall::None);
    const NavAgentId id = world->AddAgent({ 0, 0, 0 }, 0.3f, 3.0f);
    ASSERT_TRUE(world->SetDestination(id, { 0, 0, 8 }));
    // One update gets the walk under way, so the warp has a live route to drop.
    world->Update(navFrame);
    ASSERT_TRUE(world->Warp(id, { 3, 0, -4 }));
    EXPECT_LT(Distance(world->AgentPosition(id), { 3, 0, -4 }), 1e-3f);
    EXPECT_FALSE(world->HasDestination(id));
    // If the warp had kept the goal at z = 8, a second at 3 m/s would carry the agent well away
    // from here.
    for (int i = 0; i < 30; ++i)
        world->Update(navFrame);
    EXPECT_LT(Distance(world->AgentPosition(id), { 3, 0, -4 }), 1e-3f);

    // Off the field: the agent goes but stands off the mesh until warped back.
    EXPECT_FALSE(world->Warp(id, { 40, 0, 40 }));
    EXPECT_FALSE(world->IsOnNavMesh(id));
    // Compared exactly: with no mesh nearby, the position is kept as given and not snapped.
    EXPECT_EQ(world->AgentPosition(id), (NavVec { 40, 0, 40 }));
    EXPECT_FALSE(world->SetDestination(id, { 0, 0, 0 }));
    // Warping onto the field puts the agent back on the mesh, and destinations are accepted again
    // without enabling or adding it anew.
    EXPECT_TRUE(world->Warp(id, { 1, 0, 1 }));
    EXPECT_TRUE(world->SetDestination(id, { 1, 0, 5 }));

    // A disabled agent takes the new position when enabled again.
    world->SetEnabled(id, false);
    // Succeeds while the agent is disabled; the position shows once SetEnabled brings it back.
    EXPECT_TRUE(world->Warp(id, { -2, 0, 2 }));
    world->SetEnabled(id, true);
    EXPECT_LT(Distance(world->AgentPosition(id), { -2, 0, 2 }), 1e-3f);
}

// The two fields have equal geometry, so the refusal shows that a path is tied to the world that
// made it and not just to a matching mesh.
TEST(NavWorldTest, PathsOnlyWorkOnTheirOwnWorld)
{
    auto a = MakeField(Wall::None);
    auto b = MakeField(Wall::None);
    NavPath path;
    ASSERT_TRUE(a->CalculatePath({ 0, 0, 0 }, { 0, 0, 5 }, path));
    const NavAgentId id = b->AddAgent({ 0, 0, 0 }, 0.3f, 3.0f);
    EXPECT_FALSE(b->SetPath(id, path));
    EXPECT_FALSE(b->HasDestination(id));
}

TEST(NavWorldTest, PathFromElsewhereIsPickedUpOrReplanned)
{
    // A path that starts away from the agent still leads it to the end.
    auto world = MakeField(Wall::WithGapAtPlusX);
    const NavAgentId id = world->AddAgent({ -5, 0, -5 }, 0.3f, 4.0f);
    // The first path starts about 7.6 m from the agent, the second only 0.2 m. Both must lead to
    // the same goal.
    for (const NavVec from : { NavVec { -8, 0, -12 }, NavVec { -5.2f, 0, -5 } }) {
        NavPath path;
        ASSERT_TRUE(world->CalculatePath(from, { -5, 0, 5 }, path));
        // Puts the agent back after the previous round left it at the goal. It has to come before
        // SetPath, since a warp drops the current destination.
        ASSERT_TRUE(world->Warp(id, { -5, 0, -5 }));
        ASSERT_TRUE(world->SetPath(id, path));
        // 12 s at 4 m/s is 48 m, about twice the way round the wall.
        for (int i = 0; i < 30 * 12; ++i)
            world->Update(navFrame);
        EXPECT_LT(FlatDistance(world->AgentPosition(id), { -5, 0, 5 }), 0.1f);
    }
}

TEST(NavWorldTest, CapacityIsEnforcedAndSlotsAreReused)
{
    engine::NavWorldSettings small;
    small.maxAgents = 3;
    auto world = MakeField(Wall::None, small);
    std::vector<NavAgentId> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(world->AddAgent({ static_cast<float>(i), 0, 0 }, 0.3f, 3.0f));
    // Created after the three agents that fit, so it records what the refused one logs.
    engine::LogCapture log;
    EXPECT_EQ(world->AddAgent({ 5, 0, 0 }, 0.3f, 3.0f), engine::invalidNavAgent);
    EXPECT_TRUE(log.Contains("is full (3 agents)"));
    world->SetEnabled(ids[0], false); // disabled agents keep their slot
    EXPECT_EQ(world->AddAgent({ 5, 0, 0 }, 0.3f, 3.0f), engine::invalidNavAgent);
    world->RemoveAgent(ids[1]);
    // Checked before the slot is used again: an id turns invalid with the removal itself.
    EXPECT_FALSE(world->IsValid(ids[1]));
    const NavAgentId again = world->AddAgent({ 5, 0, 0 }, 0.3f, 3.0f);
    ASSERT_NE(again, engine::invalidNavAgent);
    EXPECT_TRUE(world->IsOnNavMesh(again));
    // The disabled agent held its place while another slot was refilled, so it can come back even
    // though the world is full.
    world->SetEnabled(ids[0], true);
    EXPECT_TRUE(world->IsOnNavMesh(ids[0]));
    // Counts the first, the third and the newly added agent; the removed one is gone.
    EXPECT_EQ(world->AgentCount(), 3);
}

TEST(NavWorldTest, DefaultWorldHoldsAThousandAgents)
{
    auto world = MakeField(Wall::None);
    engine::LogCapture log;
    std::vector<NavAgentId> ids;
    for (int i = 0; i < 1000; ++i) {
        // Fills rows of 38 from x = -9.5 to 9, 0.5 m apart. Agent 999 lands in row 26, column 11,
        // at x = -4, z = -1.5. The spacing exceeds two radii of 0.2 m, so no agents overlap, and
        // the grid stays on the field.
        const NavVec p { -9.5f + 0.5f * static_cast<float>(i % 38), 0, -14.5f + 0.5f * static_cast<float>(i / 38) };
        ids.push_back(world->AddAgent(p, 0.2f, 2.0f));
        ASSERT_TRUE(world->IsOnNavMesh(ids.back())) << i;
    }
    ASSERT_TRUE(world->SetDestination(ids[0], { 9, 0, 14 }));
    world->Update(navFrame);
    // Covers adding, planning and one update: the default settings must take this many agents
    // without a warning or an error.
    EXPECT_TRUE(log.Lines().empty());
}

TEST(NavWorldTest, RadiusIsClampedToTheSupportedRange)
{
    auto world = MakeField(Wall::None);
    engine::LogCapture log;
    // A radius that is too large does not make the call fail. The agent is added with the largest
    // supported one, and the log says so.
    const NavAgentId id = world->AddAgent({ 0, 0, 0 }, 5.0f, 3.0f);
    EXPECT_FLOAT_EQ(world->Radius(id), world->Settings().maxAgentRadius);
    EXPECT_TRUE(log.Contains("above the largest supported"));
    // The lower end is held too: a negative radius becomes some positive value.
    world->SetRadius(id, -1.0f);
    EXPECT_GT(world->Radius(id), 0.0f);
}

} // namespace

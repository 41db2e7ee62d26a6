/*
 * Builds navigation meshes from a triangle list and from boxes, then checks the surface height,
 * the error log and the behaviour of a world built on an empty mesh. Geometry goes into a mesh
 * through Build or BuildFromBoxes, and the mesh is then moved into a NavWorld, which answers the
 * queries. Log output is part of what is checked, so where a LogCapture is created decides which
 * messages a test sees.
 */
#include "engine/nav/NavMesh.h"

#include "engine/core/Log.h"
#include "engine/nav/NavWorld.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using engine::NavBox;
using engine::NavMesh;
using engine::NavMeshSettings;
using engine::NavVec;

// Four corners as x, y, z triples, so vertex indices 0 to 3 are valid and the sides are twice the
// arguments.
std::vector<float> Rectangle(float halfX, float halfZ)
{
    return { -halfX, 0, -halfZ, halfX, 0, -halfZ, halfX, 0, halfZ, -halfX, 0, halfZ };
}
// Both triangles are wound so that the cross product of their first two edges points to +y; in the
// first, (2,0,2) x (2,0,0) is (0,4,0) for half sizes of 1.
const std::vector<int> rectangleIndices { 0, 2, 1, 0, 3, 2 };

TEST(NavMeshTest, FlatGroundComesOutAtGroundHeight)
{
    // Triangle soup and boxes with different bottoms must all put the
    // surface of the plane y = 0 at y = 0, not a voxel above it.
    NavMesh soup;
    // Captures from before the first build, so the check for an empty log covers all four builds.
    engine::LogCapture log;
    ASSERT_TRUE(soup.Build(Rectangle(10, 15), rectangleIndices, {}, "field"));
    EXPECT_GT(soup.PolygonCount(), 0);
    std::vector<NavMesh> meshes;
    meshes.push_back(std::move(soup));
    for (float bottom : { -0.1f, -0.07f, -1.0f }) {
        const NavBox ground { { -10, bottom, -15 }, { 10, 0, 15 }, false };
        NavMesh boxes;
        ASSERT_TRUE(boxes.BuildFromBoxes({ &ground, 1 }, {}, "boxes"));
        meshes.push_back(std::move(boxes));
    }
    EXPECT_TRUE(log.Lines().empty());
    for (NavMesh& mesh : meshes) {
        // The world takes over the mesh by move, which is why the loop needs a non-const
        // reference.
        engine::NavWorld world(std::move(mesh));
        NavVec p;
        ASSERT_TRUE(world.NearestPoint({ 1.0f, 0.5f, 2.0f }, p));
        EXPECT_NEAR(p.x, 1.0f, 1e-4f);
        EXPECT_NEAR(p.z, 2.0f, 1e-4f);
        EXPECT_NEAR(p.y, 0.0f, 0.002f);
    }
}

TEST(NavMeshTest, FailedBuildsReportTheMeshAndLeaveItEmpty)
{
    struct Case {
        const char* what;
        std::function<bool(NavMesh&)> build;
        const char* expected;
    };
    // The "bad settings" lambda captures this by reference, so it has to outlive the calls in the
    // loop below.
    NavMeshSettings noRadius;
    noRadius.agentRadius = 0.0f;
    const std::vector<Case> cases {
        { "odd index count",
            [](NavMesh& m) {
                return m.Build(Rectangle(10, 15), std::vector<int> { 0, 1 }, {}, "scene A");
            },
            "multiples of 3" },
        { "index out of range",
            [](NavMesh& m) {
                return m.Build(Rectangle(10, 15), std::vector<int> { 0, 2, 9 }, {}, "scene A");
            },
            "outside the 4 vertices" },
        { "no triangles", [](NavMesh& m) { return m.Build({}, {}, {}, "scene A"); }, "no triangles" },
        { "bad settings", [&](NavMesh& m) { return m.Build(Rectangle(10, 15), rectangleIndices, noRadius, "scene A"); },
            "agentRadius must be above 0" },
        { "ground narrower than an agent",
            [](NavMesh& m) { return m.Build(Rectangle(0.2f, 0.2f), rectangleIndices, {}, "scene A"); },
            "no walkable area" },
        { "box upside down",
            [](NavMesh& m) {
                const NavBox box { { 0, 0, 0 }, { -1, 1, 1 }, false };
                return m.BuildFromBoxes({ &box, 1 }, {}, "scene A");
            },
            "box 0 has min above max" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NavMesh mesh;
        // Starting from a good mesh shows that a failed build clears old content. It comes before
        // the capture, so the one expected log line belongs to the failing build alone.
        ASSERT_TRUE(mesh.Build(Rectangle(10, 15), rectangleIndices, {}, "scene A"));
        engine::LogCapture log;
        EXPECT_FALSE(c.build(mesh));
        EXPECT_FALSE(mesh.IsValid()); // the earlier good mesh is not kept
        EXPECT_EQ(mesh.PolygonCount(), 0);
        // Fatal on purpose: the next lines index the first entry.
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].type, engine::LogType::Error);
        EXPECT_TRUE(log.Contains("'scene A'")) << log.Lines()[0].message;
        EXPECT_TRUE(log.Contains(c.expected)) << log.Lines()[0].message;
    }
}

TEST(NavMeshTest, WorldOnAnEmptyMeshKeepsAgentsStill)
{
    engine::LogCapture log;
    NavMesh empty;
    // The result is ignored because failure is the point. The mesh still keeps the name "broken",
    // which the world quotes in its own message.
    empty.Build({}, {}, {}, "broken");
    engine::NavWorld world(std::move(empty));
    EXPECT_TRUE(log.Contains("without a navigation mesh ('broken')"));
    const engine::NavAgentId id = world.AddAgent({ 1, 0, 1 }, 0.3f, 3.0f);
    // An agent without a mesh still gets a valid id; only the steering calls refuse it.
    ASSERT_TRUE(world.IsValid(id));
    EXPECT_FALSE(world.IsOnNavMesh(id));
    EXPECT_FALSE(world.SetDestination(id, { 5, 0, 5 }));
    engine::NavPath path;
    EXPECT_FALSE(world.CalculatePath({ 1, 0, 1 }, { 5, 0, 5 }, path));
    EXPECT_EQ(path.Status(), engine::NavPathStatus::Invalid);
    EXPECT_FALSE(world.SetPath(id, path));
    world.Update(0.1f);
    EXPECT_EQ(world.AgentPosition(id), (NavVec { 1, 0, 1 }));
    EXPECT_EQ(world.RemainingDistance(id), 0.0f);
}

} // namespace

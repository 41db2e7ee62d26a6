/*
 * Checks when a trail records points, when it drops them and which quads it builds for a camera.
 * Points are recorded as the world steps while Display::drawing is set, so the tests hold a
 * Drawing scope for as long as recording is wanted.
 */
#include "engine/render/TrailRenderer.h"

#include "engine/core/Display.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// A window draws the world while the scope lives (trails record only then).
struct Drawing {
    Drawing() { Display::drawing = true; }
    // Sets the flag to false whatever it was before, so these scopes must not be nested.
    ~Drawing() { Display::drawing = false; }
};

TEST(TrailRenderer, FollowsItsNodeAgesOutAndClears)
{
    Drawing drawing;
    World world;
    Node* n = world.CreateNode("Skill");
    auto* t = n->AddComponent<TrailRenderer>();
    t->time = 0.5f;
    t->startWidth = 0.4f;
    t->endWidth = 0;
    t->minVertexDistance = 0.1f;
    for (int i = 0; i < 4; ++i) {
        n->SetPosition({ static_cast<float>(i), 0, 0 });
        world.Step(0.1f);
    }
    ASSERT_EQ(t->PointCount(), 4);
    // Standing still adds nothing; old points drop off after `time`.
    world.Step(0.1f);
    EXPECT_EQ(t->PointCount(), 4);
    // The first point was recorded in the first step; 0.3 + 0.1 + 0.15 = 0.55 s have passed since,
    // over the limit of 0.5. The second is 0.45 s old and stays.
    world.Step(0.15f);
    EXPECT_EQ(t->PointCount(), 3) << "the first point is 0.55 s old";

    DrawList list;
    // The camera looks straight down, so +z is given as up; +y would be parallel to the view.
    list.camera.view = Matrix4x4::LookAt({ 1.5f, 10, 0 }, { 1.5f, 0, 0 }, { 0, 0, 1 });
    n->SetPosition({ 4, 0, 0 });
    t->AppendTo(list);
    ASSERT_EQ(list.effects.size(), 3u) << "two recorded segments and one to the node";
    // Quads run from the node back to the oldest point, so the first is the widest and most
    // opaque.
    const WorldQuad& head = list.effects.front();
    EXPECT_NEAR(Distance(head.corners[0], head.corners[3]), 0.4f, 1e-3f) << "full width at the node";
    EXPECT_NEAR(head.corners[0].y, 0.0f, 1e-4f) << "faces the camera above it";
    EXPECT_GT(list.effects.front().color.a, list.effects.back().color.a);

    t->Clear();
    EXPECT_EQ(t->PointCount(), 0);
    list.effects.clear();
    t->AppendTo(list);
    EXPECT_TRUE(list.effects.empty()) << "no segment spans the jump after Clear";
}

TEST(TrailRenderer, RecordsNothingWhileNothingDraws)
{
    World world;
    Node* n = world.CreateNode("Skill");
    auto* t = n->AddComponent<TrailRenderer>();
    {
        Drawing drawing;
        n->SetPosition({ 0, 0, 0 });
        world.Step(0.1f);
        ASSERT_EQ(t->PointCount(), 1);
    }
    for (int i = 1; i < 4; ++i) {
        n->SetPosition({ static_cast<float>(i), 0, 0 });
        world.Step(0.1f);
    }
    EXPECT_EQ(t->PointCount(), 0) << "headless: the ribbon is dropped and nothing recorded";
}

} // namespace

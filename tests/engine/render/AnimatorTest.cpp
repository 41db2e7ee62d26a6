/*
 * Tests the Animator component inside a World, where stepping the world advances the animation and
 * writes the pose to child nodes. A controller must be set before states can play; Play then
 * chooses the state, and either World::Step or ApplyNow brings its pose to the nodes. Track paths
 * are matched to the names of nodes below the one that holds the component.
 */
#include "engine/render/Animator.h"

#include "engine/core/World.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Both states share one clip that raises Arm from y = 0 to 2. Idle plays it over 2 s in a loop,
// Atk over 0.5 s and once.
std::shared_ptr<const AnimatorController> MakeController()
{
    AnimationClip clip;
    std::string error;
    EXPECT_TRUE(ParseAnimationClip("atk.anim.json",
        R"({"length": 1.0, "tracks": [{"path": "Arm", "property": "position", "keys": [[0, 0, 0, 0], [1, 0, 2, 0]]}]})",
        clip, error))
        << error;
    auto c = std::make_shared<AnimatorController>();
    EXPECT_TRUE(ParseAnimatorController("unit.controller.json",
        R"({"defaultState": "Idle", "states": [{"name": "Idle", "clip": "atk", "length": 2.0, "loop": true},
            {"name": "Atk", "clip": "atk", "length": 0.5}]})",
        *c, error))
        << error;
    auto shared = std::make_shared<const AnimationClip>(clip);
    EXPECT_TRUE(ResolveClips(
        *c, [&](const std::string&) { return shared; }, error))
        << error;
    return c;
}

TEST(AnimatorComponent, PlaysStatesOnGameTimeAndDrivesChildren)
{
    World world;
    Node* root = world.CreateNode("Unit");
    Node* arm = world.CreateNode("Arm", root);
    auto* animator = root->AddComponent<Animator>();
    animator->SetController(MakeController());
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    ASSERT_TRUE(animator->Play("Atk"));
    // Writes the first pose without a world step, so the nodes are right before the next frame.
    animator->ApplyNow();
    EXPECT_FLOAT_EQ(arm->GetLocalPosition().y, 0.0f);
    for (int i = 0; i < 4; ++i)
        world.Step(0.1f);
    EXPECT_NEAR(animator->CurrentNormalizedTime(), 0.8f, 1e-4f) << "0.4 s of a 0.5 s state";
    // 0.8 of the way from 0 to 2 is 1.6.
    EXPECT_NEAR(arm->GetLocalPosition().y, 1.6f, 1e-4f);
    animator->SetSpeed(2);
    // 0.1 s at speed 2 adds 0.2 s, or 0.4 of the state's length, to the 0.8 already reached.
    world.Step(0.1f);
    EXPECT_NEAR(animator->CurrentNormalizedTime(), 1.2f, 1e-4f) << "speed scales time; past 1 keeps growing";
    EXPECT_FALSE(animator->Play("Missing"));
}

// A still pose is not rewritten every frame, but a node moved by hand while
// the pose stands still gets the animated value back at the next frame.
TEST(AnimatorComponent, StillPoseRestoresANodeMovedByHand)
{
    World world;
    Node* root = world.CreateNode("Unit");
    Node* arm = world.CreateNode("Arm", root);
    auto* animator = root->AddComponent<Animator>();
    animator->SetController(MakeController());
    ASSERT_TRUE(animator->Play("Atk", 2.0f)); // past the end: the last key holds
    world.Step(0.1f);
    EXPECT_NEAR(arm->GetLocalPosition().y, 2.0f, 1e-5f);
    arm->SetLocalPosition({ 5, 5, 5 });
    // The pose has not changed since the last frame, so only the moved node gives a reason to
    // write. x returns to 0 as well, since a position track sets all three components.
    world.Step(0.1f);
    EXPECT_NEAR(arm->GetLocalPosition().y, 2.0f, 1e-5f);
    EXPECT_NEAR(arm->GetLocalPosition().x, 0.0f, 1e-5f);
}

TEST(AnimatorComponent, WithoutControllerEverythingIsEmpty)
{
    World world;
    // No controller is set, so the queries must return empty values and Play must fail without
    // one.
    auto* animator = world.CreateNode("U")->AddComponent<Animator>();
    EXPECT_FALSE(animator->Play("Idle"));
    EXPECT_EQ(animator->CurrentStateName(), "");
    EXPECT_EQ(animator->CurrentNormalizedTime(), 0.0f);
}

} // namespace

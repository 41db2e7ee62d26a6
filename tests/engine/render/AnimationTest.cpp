/*
 * Tests animation data from JSON text to finished joint transforms. Clips are parsed and sampled
 * on their own first; then a controller maps state names to clips, ResolveClips attaches them, and
 * an AnimatorPlayer advances time and blends. The player's Values hold one Vector4 per animated
 * property, and ModelPoser turns them into joint transforms, so the player has to be updated
 * before the poser. Expected numbers follow from short linear tracks and can be worked out by
 * hand.
 */
#include "engine/render/Animation.h"

#include "engine/render/Model.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Reports a parse error with EXPECT and still returns the clip, because a fatal ASSERT cannot be
// used in a function that returns a value.
std::shared_ptr<const AnimationClip> Clip(const char* json)
{
    auto c = std::make_shared<AnimationClip>();
    std::string error;
    EXPECT_TRUE(ParseAnimationClip("clip", json, *c, error)) << error;
    return c;
}

// States: Idle (loop, 1 s, Arm.y 0 -> 1), Atk (once, 0.5 s, Arm.y 10 -> 20, Leg rotated), Dead (2 s, clip 1 s).
std::shared_ptr<const AnimatorController> Controller()
{
    // Gives no length, so the clip lasts until its last key at 1 s.
    auto idle = Clip(R"({"tracks": [{"path": "Arm", "property": "position", "keys": [[0, 0,0,0], [1, 0,1,0]]}]})");
    auto atk
        = Clip(R"({"length": 1, "tracks": [{"path": "Arm", "property": "position", "keys": [[0, 0,10,0], [1, 0,20,0]]},
                        {"path": "Leg", "property": "rotation", "keys": [[0, 0,0,0], [1, 0,90,0]]}]})");
    auto c = std::make_shared<AnimatorController>();
    std::string error;
    EXPECT_TRUE(ParseAnimatorController("unit", R"({"states": [{"name": "Idle", "clip": "idle", "loop": true},
        {"name": "Atk", "clip": "atk", "length": 0.5}, {"name": "Dead", "clip": "idle", "length": 2}]})",
        *c, error))
        << error;
    // Any clip name other than "idle" gets the attack clip. Idle and Dead share one clip, which
    // Dead stretches to 2 s.
    EXPECT_TRUE(ResolveClips(
        *c, [&](const std::string& n) { return n == "idle" ? idle : atk; }, error))
        << error;
    return c;
}

// Slot 0 is Arm's position, the first track of the clips above; slot 1 holds Leg's rotation as a
// quaternion.
float ArmY(const AnimatorPlayer& p)
{
    return p.Values()[0].y;
}

TEST(AnimationClip, SamplingHoldsEndsInterpolatesAndWraps)
{
    auto c = Clip(R"({"length": 2, "tracks": [{"path": "A", "property": "alpha", "keys": [[0.5, 1], [1.5, 0]]},
                     {"path": "A", "property": "rotation", "keys": [[0, 0,0,0], [2, 0,360,0]]}]})");
    // Fades from 1 at 0.5 s to 0 at 1.5 s, so the time 1 lies halfway and gives 0.5.
    const AnimationTrack& alpha = c->tracks[0];
    EXPECT_FLOAT_EQ(SampleTrack(alpha, 0).x, 1) << "before the first key";
    EXPECT_FLOAT_EQ(SampleTrack(alpha, 1).x, 0.5f);
    EXPECT_FLOAT_EQ(SampleTrack(alpha, 9).x, 0) << "after the last key";
    // Time 5 in a clip of 2 s is two full loops plus 1 s; without looping it stops at the end.
    EXPECT_FLOAT_EQ(ClipTime(2, 5, true), 1);
    EXPECT_FLOAT_EQ(ClipTime(2, 5, false), 2);
    // Euler keys interpolate per component: halfway through a full turn is 180 degrees.
    std::vector<Vector4> pose;
    // Writes one value per track in track order, so index 1 is the rotation, already turned into a
    // quaternion.
    SampleClip(*c, 1, pose);
    Quaternion q { pose[1].x, pose[1].y, pose[1].z, pose[1].w };
    EXPECT_LT(Angle(q, Quaternion::Euler(0, 180, 0)), 0.01f);
}

// Prepared quaternion keys follow the Euler keys: exactly for turns about one
// axis (also past 180 degrees), closely for turns about several at once.
TEST(AnimationClip, PoseKeysFollowTheEulerPath)
{
    auto c = Clip(
        R"({"tracks": [{"path": "A", "property": "rotation", "keys": [[0, 0,0,0], [1, 0,270,0], [1, 0,90,0], [2, 0,90,0]]},
                     {"path": "B", "property": "rotation", "keys": [[0, 10,-20,5], [0.5, 80,170,-60], [1.5, -30,40,20]]},
                     {"path": "C", "property": "position", "keys": [[0, 0,0,0], [2, 2,4,6]]}]})");
    // Parsing alone must have prepared the pose keys, since nothing else has touched the clip.
    for (const AnimationTrack& t : c->tracks)
        ASSERT_FALSE(t.poseKeys.empty()) << t.path;
    float worstSingle = 0, worstMixed = 0;
    // Runs half a second past both ends of the longest track, so the held first and last values
    // are compared as well.
    for (float time = -0.5f; time <= 2.5f; time += 0.01f) {
        for (int i = 0; i < 2; ++i) {
            const AnimationTrack& t = c->tracks[std::size_t(i)];
            // The reference value: interpolate the Euler angles first, then convert. SamplePose
            // below works on the prepared keys instead, and the angle between the two results is
            // its error.
            Vector4 e = ToPoseValue(t.property, SampleTrack(t, time));
            Vector4 p = SamplePose(t, time);
            float angle = Angle(Quaternion { e.x, e.y, e.z, e.w }, Quaternion { p.x, p.y, p.z, p.w });
            (i == 0 ? worstSingle : worstMixed) = std::max(i == 0 ? worstSingle : worstMixed, angle);
        }
        // For a position both ways must give the same numbers, as no conversion is involved.
        Vector4 e = SampleTrack(c->tracks[2], time), p = SamplePose(c->tracks[2], time);
        EXPECT_NEAR(e.z, p.z, 1e-5f);
    }
    EXPECT_LT(worstSingle, 0.1f) << "degrees";
    EXPECT_LT(worstMixed, 1.0f) << "degrees";
    // Zero-length segment: the later key holds from its time on.
    Vector4 at1 = SamplePose(c->tracks[0], 1.0f);
    // Track A has two keys at 1 s, 270 and then 90 degrees. At exactly that time the second one
    // counts.
    EXPECT_LT(Angle(Quaternion { at1.x, at1.y, at1.z, at1.w }, Quaternion::Euler(0, 90, 0)), 0.1f);
}

// Messages start with the name given to the parser, followed by the path of the field, so a bad
// file can be found from the log. The JSON in each case is valid but breaks one rule: a single key
// at time 0, for instance, leaves a clip with no length.
TEST(AnimationClip, BadFilesNameTheField)
{
    struct Case {
        const char* json;
        const char* error;
    } cases[] = {
        { R"({"tracks": [{"path": "A", "property": "tint", "keys": [[0, 1]]}]})",
            "Atk: tracks[0].property: unknown property \"tint\"" },
        { R"({"tracks": [{"path": "A", "property": "position", "keys": [[0, 1, 2]]}]})",
            "Atk: tracks[0].keys[0]: expected [time, 3 values]" },
        { R"({"tracks": [{"path": "A", "property": "alpha", "keys": [[1, 1], [0.5, 0]]}]})",
            "Atk: tracks[0].keys[1][0]: key times must not decrease" },
        { R"({"tracks": [{"path": "A", "property": "alpha", "keys": [[0, 1]]}]})",
            "Atk: length: must be above 0 (give \"length\" or keys after time 0)" },
        { R"({"tracks": [{"property": "alpha", "keys": [[1, 1]]}, {"property": "alpha", "keys": [[1, 0]]}]})",
            "Atk: tracks[1]: second alpha track for \"\"" },
    };
    for (const Case& c : cases) {
        AnimationClip clip;
        std::string error;
        EXPECT_FALSE(ParseAnimationClip("Atk", c.json, clip, error)) << c.json;
        // rfind with position 0 looks at the start only, so this is a prefix test and the message
        // may go on after the expected text.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
    AnimatorController ctl;
    std::string error;
    EXPECT_FALSE(ParseAnimatorController(
        "unit", R"({"defaultState": "Run", "states": [{"name": "Idle", "clip": "i"}]})", ctl, error));
    EXPECT_EQ(error, "unit: defaultState: unknown state \"Run\"");
    // Parsing succeeds although no clip "i" exists: state names are checked here, clip names only
    // in ResolveClips.
    ASSERT_TRUE(ParseAnimatorController("unit", R"({"states": [{"name": "Idle", "clip": "i"}]})", ctl, error));
    EXPECT_FALSE(ResolveClips(
        ctl, [](const std::string&) { return nullptr; }, error));
    EXPECT_EQ(error, "unit: state \"Idle\": clip \"i\" not found");
}

TEST(AnimatorPlayer, NormalizedTimeKeepsGrowingAndSpeedScales)
{
    AnimatorPlayer p(Controller());
    EXPECT_EQ(p.CurrentStateName(), "Idle") << "first state is the default";
    // 2.5 s in a looping state of 1 s gives a normalized time of 2.5, while the pose is taken at
    // 0.5 of the clip.
    p.Update(2.5f);
    EXPECT_FLOAT_EQ(p.CurrentNormalizedTime(), 2.5f) << "a looping state past its first cycle";
    EXPECT_NEAR(ArmY(p), 0.5f, 1e-5f) << "looping clip wrapped";
    ASSERT_TRUE(p.Play("Atk"));
    p.SetSpeed(2);
    // 0.2 s at speed 2 is 0.4 s, or 0.8 of the 0.5 s state. Arm.y runs from 10 to 20, so it stands
    // at 18.
    p.Update(0.2f);
    EXPECT_NEAR(p.CurrentNormalizedTime(), 0.8f, 1e-5f);
    EXPECT_NEAR(ArmY(p), 18, 1e-4f) << "0.5 s state retimes the 1 s clip";
    p.Update(1);
    EXPECT_GT(p.CurrentNormalizedTime(), 1);
    EXPECT_NEAR(ArmY(p), 20, 1e-4f) << "a one-shot holds its last pose";
    // Speed 0 freezes the player, so 5 s of updates leave the pose where it was. The speed is
    // still 0 for the Play at the end of the test.
    p.SetSpeed(0);
    p.Update(5);
    EXPECT_NEAR(ArmY(p), 20, 1e-4f);
    // A failed Play leaves the running state alone.
    EXPECT_FALSE(p.Play("Missing"));
    EXPECT_EQ(p.CurrentStateName(), "Atk");
    // Play + Update(0) applies a pose at once, even frozen.
    ASSERT_TRUE(p.Play("Idle", 0.25f));
    p.Update(0);
    EXPECT_NEAR(ArmY(p), 0.25f, 1e-5f);
}

TEST(AnimatorPlayer, CrossFadeKeepsTheSourceCurrentUntilTheBlendEnds)
{
    AnimatorPlayer p(Controller());
    p.Update(0.4f);
    // The fade length is a fraction of the target state's length: 0.25 of Atk's 0.5 s.
    ASSERT_TRUE(p.CrossFade("Atk", 0.25f)); // 0.125 s blend
    EXPECT_TRUE(p.IsInTransition());
    // Half of the 0.125 s blend. Idle moves on from 0.4 to 0.4625, and Atk has run 0.0625 of its
    // 0.5 s, so both sides keep playing during the fade.
    p.Update(0.0625f);
    EXPECT_EQ(p.CurrentStateName(), "Idle");
    EXPECT_EQ(p.NextStateName(), "Atk");
    EXPECT_NEAR(p.CurrentNormalizedTime(), 0.4625f, 1e-5f);
    // Half way: Idle at 0.4625, Atk at 0.125 of its length.
    EXPECT_NEAR(ArmY(p), 0.5f * 0.4625f + 0.5f * 11.25f, 1e-3f);
    // Leg only animates in Atk: the other side of the blend uses the rest pose.
    Quaternion leg { p.Values()[1].x, p.Values()[1].y, p.Values()[1].z, p.Values()[1].w };
    // Atk alone would turn Leg by 0.125 of 90, or 11.25 degrees; half weight against the rest pose
    // leaves about 5.6.
    EXPECT_NEAR(Angle(leg, Quaternion::Identity()), 0.5f * 0.125f * 90, 0.2f);
    // Completes the blend exactly, and only now does Atk become the current state.
    p.Update(0.0625f);
    EXPECT_EQ(p.CurrentStateName(), "Atk");
    EXPECT_FALSE(p.IsInTransition());
    EXPECT_NEAR(p.CurrentNormalizedTime(), 0.25f, 1e-5f) << "the target ran from 0 during the blend";

    // Fading into the current state changes nothing.
    p.CrossFade("Atk", 0.25f);
    EXPECT_FALSE(p.IsInTransition());
    EXPECT_NEAR(p.CurrentNormalizedTime(), 0.25f, 1e-5f);
    // Interrupting a blend continues from the pose on screen.
    p.CrossFade("Idle", 0.5f);
    // The fade to Idle lasts 0.5 of its 1 s, so after 0.1 s it is a fifth of the way and the pose
    // is a true mixture.
    p.Update(0.1f);
    float before = ArmY(p);
    p.CrossFade("Dead", 0.5f);
    EXPECT_EQ(p.CurrentStateName(), "Atk");
    // No time passes, so the new fade has weight 0 and must show the pose it was started from.
    // Starting again from plain Atk would make Arm jump.
    p.Update(0);
    EXPECT_NEAR(ArmY(p), before, 1e-4f);
    // Dead lasts 2 s, so its fade of 0.5 takes exactly this 1 s.
    p.Update(1.0f);
    EXPECT_EQ(p.CurrentStateName(), "Dead");
}

TEST(AnimatorPlayer, ModelPoserMovesBoundJointsOnly)
{
    ModelAsset m;
    std::string error;
    ASSERT_TRUE(
        ParseModel("M", R"({"joints": [{"name": "Arm", "position": [5, 0, 0]}, {"name": "Leg", "position": [0, 7, 0]},
        {"name": "Hand", "parent": "Arm", "position": [0, -1, 0]}]})",
            m, error))
        << error;
    AnimatorPlayer p(Controller());
    // Tracks find their joints by name. Hand has no track, so it moves only through its parent
    // Arm.
    ModelPoser poser(m, p);
    p.Play("Idle", 0.5f);
    // The player must work out its values before the poser reads them; a step of 0 is enough after
    // Play.
    p.Update(0);
    poser.Update();
    EXPECT_EQ(poser.Skin()[0].GetPosition(), (Vector3 { 0, 0.5f, 0 })) << "position track replaces the rest position";
    EXPECT_EQ(poser.Skin()[1].GetPosition(), (Vector3 { 0, 7, 0 })) << "Idle leaves Leg at rest";
    // Arm at y = 0.5 plus Hand's own offset of -1 gives -0.5. Skin holds joint positions in model
    // space here, not offsets from the rest pose.
    EXPECT_EQ(poser.Skin()[2].GetPosition(), (Vector3 { 0, -0.5f, 0 })) << "children follow";
}

} // namespace

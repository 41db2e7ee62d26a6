// Combat feedback: HP bar fill, reward numbers, animator helpers, camera,
// sound, and the hit effects that run only while something draws.
#include "BattleTestSupport.h"
#include "battle/HPBarController.h"
#include "battle/HitEffects.h"
#include "battle/HurtNumberController.h"
#include "engine/core/Display.h"
#include "engine/core/Random.h"
#include "engine/render/Animator.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "field/AnimatorTool.h"
#include "field/CameraManager.h"

#include <optional>

TEST_F(BattleFixture, HalfHitPointsShowAHalfWidthFill)
{
    Prepare("0|0|1001", "");
    // Player(0) counts units, not cells: the only unit stands in cell 2, after two empty ones.
    UnitController* u = Player(0);
    // The halving is a whole-number division, so the exact 0.5 below needs an even Hp; 101 would
    // give 50 / 101, about 0.495.
    u->SetHp(u->config.Hp / 2);
    u->OnDamage();
    EXPECT_TRUE(u->hpBar->IsShown());
    EXPECT_FLOAT_EQ(u->hpBar->FillAmount(), 0.5f);
}

// Two hits land before the first frame is stepped, so the number can only tell of them together.
// The last hit then kills, and the number must outlive the unit's hit points.
TEST_F(BattleFixture, HitsOfOneFrameMakeOneNumberThatStaysAfterDeath)
{
    Prepare("0|0|1001", "1002");
    UnitController* me = Player(0);
    UnitController* foe = Enemy(0);
    HurtNumberController* number = foe->hurtNumber.Get();
    ASSERT_NE(number, nullptr);
    me->atk = 10;
    foe->OnDamage(me);
    foe->OnDamage(me);
    Frames(1);
    EXPECT_EQ(number->ShowCount(), 1);
    // The number has caught up with the current hit points, so the next frames see no further
    // loss.
    EXPECT_EQ(number->prevHP, foe->hp());
    // A match at position 0 means that the text begins with the symbol.
    EXPECT_EQ(number->Text().rfind(number->symbol, 0), 0u) << "the template's prefix (with the coin beside it)";
    std::string shown = number->Text();
    Frames(3); // no loss: the number stays
    EXPECT_EQ(number->Text(), shown);
    // Exactly the hit points that are left, so this one blow brings them to zero.
    me->atk = foe->hp();
    foe->OnDamage(me);
    Frames(30);
    // Thirty frames after the deadly hit there is still only one more showing: death itself adds
    // none.
    EXPECT_EQ(number->ShowCount(), 2);
    EXPECT_TRUE(number->GetNode()->ActiveInHierarchy()); // kept over the body until Remove
}

TEST_F(BattleFixture, IsPlayingEndsAfterTheFirstCycleOfALoopingState)
{
    Prepare("0|0|1001", "");
    engine::Animator* a = Player(0)->GetAnimator();
    AnimatorTool::Replay(a, "Idle");
    EXPECT_TRUE(AnimatorTool::IsName(a, "Idle"));
    EXPECT_TRUE(AnimatorTool::IsPlaying(a));
    // The length in seconds times 60 is cut to whole frames; two more carry the state safely past
    // its end. A cycle of 1 second takes 62 frames.
    Frames(static_cast<int>(a->CurrentLength() * 60) + 2);
    // The animator is still in Idle, so IsPlaying cannot be judged by the state's name alone: it
    // turns false once the first cycle is over.
    EXPECT_TRUE(AnimatorTool::IsName(a, "Idle"));
    EXPECT_FALSE(AnimatorTool::IsPlaying(a));
}

TEST_F(BattleFixture, CameraHoldsItsFirstPoseUntilPlay)
{
    Prepare("", "");
    CameraManager* cam = CameraManager::I();
    ASSERT_NE(cam, nullptr);
    ASSERT_TRUE(cam->animator);
    engine::Vector3 start = cam->GetNode()->GetPosition();
    // Half a second without Play must not move the camera; the 150 frames after Play are two and a
    // half seconds.
    Frames(30);
    EXPECT_EQ(cam->GetNode()->GetPosition(), start);
    cam->Play();
    Frames(150);
    EXPECT_NE(cam->GetNode()->GetPosition(), start);
    cam->Reset();
    EXPECT_EQ(cam->animator->GetSpeed(), 0.0f);
}

namespace {
// A window draws the world while one lives (effects only run then).
struct Drawing {
    // The flag is global. Clearing it in the destructor also covers a test that an ASSERT leaves
    // early; otherwise later tests would run as drawn.
    Drawing() { engine::Display::drawing = true; }
    ~Drawing() { engine::Display::drawing = false; }
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;
};
} // namespace

TEST_F(BattleFixture, HitsOfALargeShareOfTheTargetsHitPointsShakeTheCameraOnlyWhileDrawing)
{
    // The last two rows differ only in drawing, so the missing shake of the third is due to that
    // and not to the size of the hit.
    struct Case {
        float share; // of the target's maximum hit points
        bool drawing;
        bool shakes;
    } cases[] = { { 0.05f, true, false }, { 0.6f, true, true }, { 0.6f, false, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.share << (c.drawing ? " drawn" : " headless"));
        // Each case places the armies anew, so the camera and unit pointers are fetched again
        // after it.
        Prepare("0|0|1001", "1001");
        CameraManager* cam = CameraManager::I();
        ASSERT_NE(cam, nullptr);
        ASSERT_GT(c.share, 0.0f);
        UnitController* foe = Enemy(0);
        // The cast drops the fraction: 0.05 of 1250 hit points is 62.5 and gives an attack of 62.
        Player(0)->atk = static_cast<int32_t>(foe->maxHP * c.share);
        // Drawing cannot be copied, so it is built in place, and only for drawn cases. It ends
        // with the loop's pass, leaving the flag off for the next case.
        std::optional<Drawing> drawing;
        if (c.drawing)
            drawing.emplace();
        // Taken before the hit, since the jolt is an offset of the local position that has to
        // vanish again.
        const engine::Vector3 rest = cam->GetNode()->GetLocalPosition();
        foe->OnDamage(Player(0));
        Frames(1);
        EXPECT_EQ(cam->IsShaking(), c.shakes);
        EXPECT_EQ(cam->GetNode()->GetLocalPosition() != rest, c.shakes);
        Frames(static_cast<int>(cam->shakeSeconds * 60) + 2);
        EXPECT_EQ(cam->GetNode()->GetLocalPosition(), rest) << "the jolt is taken off again";
    }
}

TEST_F(BattleFixture, ImpactsBurstByKindDieWithinTheirLifetimeAndLeaveTheFightsRandomnessAlone)
{
    struct Case {
        const char* attacker;
        bool dust;
    } cases[] = { { "1001", false }, { "2001", true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attacker);
        Prepare(std::string("0|0|") + c.attacker, "1001");
        HitEffects* fx = HitEffects::I();
        ASSERT_NE(fx, nullptr);
        UnitController* me = Player(0);
        UnitController* foe = Enemy(0);
        me->atk = 1;
        foe->OnDamage(me); // headless: nothing
        EXPECT_EQ(fx->PoolCount(), 0);
        // Declared after the first hit, so that one is headless. It ends with each pass, and the
        // second attacker starts headless too.
        Drawing drawing;
        engine::Random::InitState(7);
        foe->OnDamage(me);
        // The next number after seed 7 and a hit is compared with the first number after seed 7
        // alone. They agree only if the burst took nothing from the generator.
        const uint64_t next = engine::Random::Engine()();
        engine::Random::InitState(7);
        EXPECT_EQ(engine::Random::Engine()(), next) << "a burst drew from the fight's generator";
        // 1001 must raise sparks and no dust, 2001 dust and no sparks.
        EXPECT_GT(c.dust ? fx->LiveDust() : fx->LiveSparks(), 0);
        EXPECT_EQ(c.dust ? fx->LiveSparks() : fx->LiveDust(), 0);
        engine::ParticleSystem* templ = c.dust ? fx->dust.Get() : fx->sparks.Get();
        ASSERT_NE(templ, nullptr);
        // The template's longest lifetime, in frames plus two, lets even the last particle die.
        Frames(static_cast<int>(templ->lifetimeMax * 60) + 2);
        EXPECT_EQ(fx->LiveSparks() + fx->LiveDust(), 0);
    }
}

TEST_F(BattleFixture, KnockbackPushesOnlyTheModelAwayFromTheAttackerAndSettlesBack)
{
    Prepare("0|0|1001", "1001");
    UnitController* me = Player(0);
    UnitController* foe = Enemy(0);
    // With the attacker at z = 0 and the target at z = 2, away from the attacker means towards
    // greater z.
    me->GetNode()->SetPosition({ 0, 0, 0 });
    foe->GetNode()->SetPosition({ 0, 0, 2 });
    engine::Node* model = foe->model.Get();
    ASSERT_NE(model, nullptr);
    const engine::Vector3 rest = model->GetLocalPosition();
    me->atk = 1;
    Drawing drawing;
    foe->OnDamage(me);
    Frames(2);
    HitEffects* fx = HitEffects::I();
    EXPECT_EQ(foe->GetNode()->GetPosition(), (engine::Vector3 { 0, 0, 2 })) << "the unit itself stays";
    EXPECT_GT(model->GetPosition().z, 2.01f) << "pushed away from the attacker";
    EXPECT_EQ(fx->RunningCount(), 1);
    // Waits for the whole knockback although two frames have already run, so the model must be
    // back at rest.
    Frames(static_cast<int>(fx->knockSeconds * 60) + 2);
    EXPECT_EQ(model->GetLocalPosition(), rest);
    EXPECT_EQ(fx->RunningCount(), 0);
}

TEST_F(BattleFixture, ADeadBodyFadesAfterItsDelayAndIsThenHiddenOnlyWhileDrawing)
{
    // The headless pass comes first and shows that the same death then leaves the model opaque, in
    // place and visible.
    for (bool drawn : { false, true }) {
        SCOPED_TRACE(drawn ? "drawn" : "headless");
        Prepare("0|0|1001", "1001");
        UnitController* foe = Enemy(0);
        engine::Node* model = foe->model.Get();
        ASSERT_NE(model, nullptr);
        auto* body = model->GetComponentInChildren<engine::MeshRenderer>();
        ASSERT_NE(body, nullptr);
        const engine::Vector3 rest = model->GetLocalPosition();
        std::optional<Drawing> drawing;
        if (drawn)
            drawing.emplace();
        HitEffects* fx = HitEffects::I();
        foe->SetHp(0);
        foe->Dead();
        // Stops a tenth of a second before the fade begins; the next step makes up that tenth and
        // goes on to the middle of the fade.
        Frames(static_cast<int>((fx->bodyFadeDelay - 0.1f) * 60));
        EXPECT_EQ(body->color.a, 1.0f) << "the body lies a while first";
        Frames(static_cast<int>((0.1f + fx->bodyFadeSeconds * 0.5f) * 60));
        // Compared with drawn, one line checks both passes: the alpha is between 0.1 and 0.9 in
        // the drawn one and still 1 in the headless one.
        EXPECT_EQ(body->color.a < 0.9f && body->color.a > 0.1f, drawn);
        EXPECT_EQ(model->GetLocalPosition().y < rest.y, drawn) << "sinking";
        Frames(static_cast<int>(fx->bodyFadeSeconds * 0.5f * 60) + 2);
        EXPECT_EQ(model->ActiveInHierarchy(), !drawn);
        EXPECT_EQ(fx->RunningCount(), 0);
        EXPECT_TRUE(foe->GetNode()->ActiveInHierarchy()) << "the unit itself stays for the fight's end";
    }
}

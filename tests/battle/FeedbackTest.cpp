// Combat feedback: HP bar fill, reward numbers, animator helpers, camera, sound.
#include "BattleTestSupport.h"
#include "battle/HPBarController.h"
#include "battle/HurtNumberController.h"
#include "engine/render/Animator.h"
#include "field/AnimatorTool.h"
#include "field/AudioManager.h"
#include "field/CameraManager.h"

TEST_F(BattleFixture, HalfHitPointsShowAHalfWidthFill)
{
    Prepare("0|0|1001", "");
    UnitController* u = Player(0);
    u->SetHp(u->config.Hp / 2);
    u->OnDamage();
    EXPECT_TRUE(u->hpBar->IsShown());
    EXPECT_FLOAT_EQ(u->hpBar->FillAmount(), 0.5f);
}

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
    EXPECT_EQ(number->prevHP, foe->hp());
    EXPECT_EQ(number->Text().rfind(number->symbol, 0), 0u) << "the template's prefix (with the coin beside it)";
    std::string shown = number->Text();
    Frames(3); // no loss: the number stays
    EXPECT_EQ(number->Text(), shown);
    me->atk = foe->hp();
    foe->OnDamage(me);
    Frames(30);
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
    Frames(static_cast<int>(a->CurrentLength() * 60) + 2);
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
    Frames(30);
    EXPECT_EQ(cam->GetNode()->GetPosition(), start);
    cam->Play();
    Frames(150);
    EXPECT_NE(cam->GetNode()->GetPosition(), start);
    cam->Reset();
    EXPECT_EQ(cam->animator->GetSpeed(), 0.0f);
}

TEST_F(BattleFixture, SoundsPlayThroughTheBackendAndMissingOnesAreOnlyPrinted)
{
    Prepare("0|0|1001", "");
    AudioManager::Silent().Clear();
    UnitController* u = Player(0);
    u->Atk();
    ASSERT_EQ(AudioManager::Silent().PlayedClips().size(), 1u);
    EXPECT_EQ(AudioManager::Silent().PlayedClips()[0].name, u->config.AtkSound);
    engine::LogCapture logs;
    AudioManager::Instance()->PlayOneShot("NoSuchSound");
    EXPECT_EQ(AudioManager::Silent().PlayedClips().size(), 1u);
    EXPECT_TRUE(logs.Contains("NoSuchSound"));
}

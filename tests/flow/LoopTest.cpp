// The level cycle played through the pointer: battle button, the fight, the
// reward page with its two claims, the next level (or the same one again),
// the gift, the scene change.
#include "GameFixture.h"
#include "audio/AudioManager.h"
#include "base/MathTool.h"
#include "engine/core/Scene.h"
#include "engine/render/ParticleSystem.h"
#include "field/ConfettiManager.h"
#include "flow/GradeBadges.h"
#include "ui/framework/AnimationPage.h"
#include "ui/framework/PopupPage.h"
#include "ui/pages/PreparePage.h"
#include "ui/pages/RewardPage.h"
#include "ui/popups/GiveUnitPage.h"
#include "ui/popups/OfflinePage.h"
#include "ui/popups/SceneUnlockPage.h"

namespace {

using gamefixture::Save;

std::vector<int> Row(int id, std::initializer_list<int> cells)
{
    std::vector<int> c(15, 0);
    for (int i : cells)
        c[static_cast<size_t>(i)] = id;
    return c;
}

class Loop : public GameFixture {
protected:
    PreparePage* PrepPage() { return Page<PreparePage>(); }
    void TapBattle()
    {
        ASSERT_NE(PrepPage(), nullptr);
        TapNode(PrepPage()->GetChild("btnBattle"));
    }
    // Every enemy falls at once (a stand-in for a fight the player wins).
    void WipeOutEnemies()
    {
        for (UnitController* u : Enemies()->UnitControllers())
            u->SetHp(0);
    }
    RewardPage* Reward() { return RewardPage::I(); }
    bool RewardOpen() { return Reward() && !Reward()->GetNode()->IsDestroyed(); }
    // The next prepare phase, once the level-change transition has gone.
    bool BackInPrepare()
    {
        return MainState() == "Prepare" && PrepPage() != nullptr && !RewardOpen() && Page<AnimationPage>() == nullptr;
    }
    // Taps the plain collect button once it shows, then waits for the next
    // prepare phase (the interstitial closes itself, the popup its timer).
    void CollectPlain()
    {
        ASSERT_TRUE(FramesUntil([&] { return RewardOpen(); }, 60 * 90));
        Frames(2); // the page hides the plain button when it starts
        ASSERT_TRUE(FramesUntil([&] { return Reward()->rewardBtn->GetNode()->ActiveInHierarchy(); }, 400));
        TapNode(Reward()->rewardBtn->GetNode());
    }
};

TEST_F(Loop, AWonBattleAdvancesTheLevelAfterThePlainClaim)
{
    // A strong front row against level 3's two 1003: a real fight.
    WriteSave(Save(3, "0", Row(1008, { 10, 11, 12, 13, 14 })));
    Start();
    Frames(60 * 11); // the ad service loads its first interstitial after ten seconds
    // Preparing: the cells are lit and every unit wears its grade.
    ASSERT_NE(Controller()->scenes.lightBlocks.Get(), nullptr);
    EXPECT_TRUE(Controller()->scenes.lightBlocks->ActiveInHierarchy());
    GradeBadges* badges = world->FindObjectOfType<GradeBadges>();
    ASSERT_NE(badges, nullptr);
    EXPECT_EQ(badges->ShownCount(), 5);
    const BigDecimal goldBefore = PlayerData::gold();
    TapBattle();
    EXPECT_EQ(MainState(), "Battle");
    EXPECT_FALSE(log.Contains("不存在该事件")) << "the battle start raises no event nobody listens to";
    EXPECT_FALSE(Controller()->scenes.lightBlocks->ActiveInHierarchy());
    EXPECT_EQ(badges->ShownCount(), 0);
    EXPECT_EQ(PrepPage(), nullptr);
    EXPECT_FALSE(Controller()->FSMDrag()->IsEnabled());
    // Dragging is off: a press on a unit picks nothing.
    Frame({ { PointerStep::Move, CellOnScreen(12) }, { PointerStep::Press, CellOnScreen(12) } });
    Frames(3);
    Frame({ { PointerStep::Release, CellOnScreen(12) } });
    EXPECT_FALSE(Controller()->IsExistOperation());

    ASSERT_TRUE(FramesUntil([&] { return RewardOpen(); }, 60 * 90)) << "the battle never ended";
    EXPECT_EQ(MainState(), "Settlement");
    EXPECT_TRUE(Reward()->winImg->ActiveInHierarchy());
    EXPECT_FLOAT_EQ(Controller()->damageProportion(), 1.0f);
    EXPECT_TRUE(Players()->UnitControllers().empty()); // both teams cleared
    EXPECT_TRUE(Enemies()->UnitControllers().empty());
    const BigDecimal reward = PlayerData::GetCurReward(BigDecimal(1.0f));

    CollectPlain();
    // The interstitial plays first (half a second here), then the gold popup
    // opens over the reward page.
    EXPECT_EQ(Page<PopupPage>(), nullptr);
    int frames = 0;
    while (Page<PopupPage>() == nullptr && frames < 200) {
        Frame();
        ++frames;
    }
    ASSERT_NE(Page<PopupPage>(), nullptr);
    EXPECT_GE(frames, 25);
    bool shown = false;
    for (auto& e : analytics->Tracked())
        if (e.eventName == "ShowInterstitial")
            shown = e.Properties()["Has"].get<std::string>() == "True";
    EXPECT_TRUE(shown);
    EXPECT_TRUE(RewardOpen());

    ASSERT_TRUE(FramesUntil([&] { return BackInPrepare(); }, 400));
    EXPECT_EQ(PlayerData::level(), 4);
    EXPECT_EQ(SavedData()["level"].get<int>(), 4);
    EXPECT_EQ(PlayerData::gold(), goldBefore + reward);
    // Level 4's formation and the whole saved army stand again.
    EXPECT_EQ(Enemies()->UnitControllers().size(), ConfigManager::GetLevelConfig(4).GetUnitConfigs().size());
    EXPECT_EQ(Army(), Row(1008, { 10, 11, 12, 13, 14 }));
    EXPECT_TRUE(Controller()->FSMDrag()->IsEnabled());
}

// The music comes through the audio interface and follows the phases: the
// prepare loop, the battle loop from the battle button, the prepare loop
// again on the next level, each below full level under the volume setting.
TEST_F(Loop, MusicFollowsPrepareAndBattle)
{
    WriteSave(Save(3, "0", Row(1008, { 10, 11, 12, 13, 14 })));
    Start();
    Frames(60 * 11); // the ad service loads its first interstitial after ten seconds
    engine::SilentAudioBackend& audio = AudioManager::Silent();
    ASSERT_EQ(&AudioManager::Backend(), &audio);
    EXPECT_EQ(audio.MusicName(), "BGM_Prepare");
    std::size_t before = audio.MusicChanges().size();
    EXPECT_GT(audio.MusicVolume(), 0.0f);
    EXPECT_LT(audio.MusicVolume(), 1.0f) << "the music sits under the effects";
    TapBattle();
    Frames(2);
    EXPECT_EQ(audio.MusicName(), "BGM_Battle");
    CollectPlain();
    ASSERT_TRUE(FramesUntil([&] { return BackInPrepare(); }, 60 * 30));
    EXPECT_EQ(audio.MusicName(), "BGM_Prepare");
    std::vector<std::string> changes(audio.MusicChanges().begin() + std::ptrdiff_t(before), audio.MusicChanges().end());
    EXPECT_EQ(changes, (std::vector<std::string> { "BGM_Battle", "BGM_Prepare" }));
}

TEST_F(Loop, ALostBattleRepeatsTheLevelWithTheWholeArmy)
{
    WriteSave(Save(3, "0", Row(1001, { 12 })));
    Start();
    TapBattle();
    ASSERT_TRUE(FramesUntil([&] { return RewardOpen(); }, 60 * 90));
    EXPECT_TRUE(Reward()->failedImg->ActiveInHierarchy());
    EXPECT_LT(Controller()->damageProportion(), 1.0f);
    CollectPlain();
    ASSERT_TRUE(FramesUntil([&] { return BackInPrepare(); }, 600));
    EXPECT_EQ(PlayerData::level(), 3);
    EXPECT_EQ(Enemies()->UnitControllers().size(), ConfigManager::GetLevelConfig(3).GetUnitConfigs().size());
    EXPECT_EQ(Army(), Row(1001, { 12 })); // the unit that died is back
    EXPECT_EQ(SavedArmy(), Army());
}

TEST_F(Loop, TheMultiplierPaysThePointedMultiple)
{
    WriteSave(Save(3, "0", Row(1001, { 12 })));
    Start();
    TapBattle();
    Frames(2);
    WipeOutEnemies();
    ASSERT_TRUE(FramesUntil([&] { return RewardOpen(); }, 600));
    const BigDecimal reward = PlayerData::GetCurReward(BigDecimal(Controller()->damageProportion()));
    const BigDecimal before = PlayerData::gold();
    Frames(30); // the pointer turns
    TapNode(Reward()->doubleRewardBtn->GetNode());
    ASSERT_TRUE(FramesUntil([&] { return Page<PopupPage>() != nullptr; }, 300)) << "the video never paid";
    const float multiple = Reward()->lastMultiple;
    EXPECT_TRUE(Reward()->isStop);
    EXPECT_GT(multiple, 0.0f);
    EXPECT_EQ(PlayerData::gold(), before + (reward * BigDecimal(multiple)).GetIntPart());
    ASSERT_TRUE(FramesUntil([&] { return BackInPrepare(); }, 400));
    EXPECT_EQ(PlayerData::level(), 4);
}

TEST_F(Loop, BothArmiesWipedOutInOneFrameIsAVictory)
{
    WriteSave(Save(3, "0", Row(1001, { 12 })));
    Start();
    TapBattle();
    Frames(2);
    WipeOutEnemies();
    for (UnitController* u : Players()->UnitControllers())
        u->SetHp(0);
    Frames(2);
    auto* confetti = ConfettiManager::Instance();
    ASSERT_NE(confetti, nullptr);
    EXPECT_TRUE(confetti->target->GetNode()->ActiveInHierarchy());
    // "Finish" only two seconds after the wipe-out.
    Frames(100);
    EXPECT_EQ(MainState(), "Battle");
    ASSERT_TRUE(FramesUntil([&] { return RewardOpen(); }, 200));
    EXPECT_FLOAT_EQ(Controller()->damageProportion(), 1.0f);
    EXPECT_TRUE(Reward()->winImg->ActiveInHierarchy());
}

TEST_F(Loop, TheOfflineRewardIsOfferedOncePerRun)
{
    WriteSave(Save(3, "0", Row(1001, { 12 })), /*offline=*/true);
    Start();
    OfflinePage* offline = Page<OfflinePage>();
    ASSERT_NE(offline, nullptr);
    TapNode(offline->GetChild("content/btnCollect"));
    EXPECT_EQ(Page<OfflinePage>(), nullptr);
    EXPECT_GT(PlayerData::gold(), BigDecimal("0"));
    // Once the gold popup has closed, the prepare page shows the new gold.
    ASSERT_TRUE(FramesUntil([&] { return Page<PopupPage>() == nullptr; }, 300));
    Frames(2);
    EXPECT_EQ(TextOf(PrepPage()->GetChild("gold/txtGold")), MathTool::GetGameGoldText(PlayerData::gold()));
    // The next set-up of this run offers nothing, even with the clock far ahead.
    TapBattle();
    Frames(2);
    WipeOutEnemies();
    CollectPlain();
    ASSERT_TRUE(FramesUntil([&] { return BackInPrepare(); }, 600));
    EXPECT_EQ(Page<OfflinePage>(), nullptr);
}

TEST_F(Loop, AGiftWithFewerFreeCellsThanUnits)
{
    // Level 5 gives two 1002; only cell 4 is free.
    LevelTweak level5(5);
    level5->FreeWarrior = 1002;
    level5->FreeUnitCount = 2;
    std::vector<int> cells(15, 2001);
    cells[4] = 0;
    WriteSave(Save(5, "0", cells));
    Start();
    GiveUnitPage* gift = Page<GiveUnitPage>();
    ASSERT_NE(gift, nullptr);
    TapNode(gift->GetChild("content/btnCollect"));
    Frames(2);
    EXPECT_EQ(Army()[4], 1002);
    EXPECT_EQ(SavedArmy(), Army());
    EXPECT_TRUE(SavedData()["isReceiveGiveUnit"].get<bool>());
    EXPECT_EQ(log.Count("获取到:1"), 1);
    EXPECT_EQ(Page<GiveUnitPage>(), nullptr);
}

// The controller keeps the battle scene by name: once the world has dropped
// it, the controller finds none instead of touching a freed scene.
TEST_F(Loop, ABattleSceneTheWorldDroppedIsNotTouched)
{
    WriteSave(Save(3, "0", Row(1001, { 12 })));
    Start();
    engine::Scene* scene = Controller()->scenes.Scene();
    ASSERT_NE(scene, nullptr);
    world->UnloadScene(scene);
    Frames(1);
    EXPECT_EQ(Controller()->scenes.Scene(), nullptr);
    EXPECT_EQ(Controller()->scenes.lightBlocks.Get(), nullptr);
    Controller()->scenes.ShowLitCells(false); // nothing left to hide; no crash
}

TEST_F(Loop, TheNextSceneLoadsAndIsAnnouncedOnce)
{
    WriteSave(Save(50, "0", Row(1001, { 12 })));
    Start();
    ASSERT_NE(Controller()->scenes.Scene(), nullptr);
    EXPECT_EQ(Controller()->scenes.Scene()->GetName(), "BattleScene1");
    EXPECT_EQ(Page<SceneUnlockPage>(), nullptr);
    for (int round = 0; round < 2; ++round) {
        TapBattle();
        Frames(2);
        WipeOutEnemies();
        CollectPlain();
        ASSERT_TRUE(FramesUntil([&] { return BackInPrepare(); }, 600));
        Frames(3);
        EXPECT_EQ(PlayerData::level(), 51 + round);
        ASSERT_NE(Controller()->scenes.Scene(), nullptr);
        EXPECT_EQ(Controller()->scenes.Scene()->GetName(), "BattleScene2");
        EXPECT_EQ(world->GetSceneByName("BattleScene1"), nullptr);
        SceneUnlockPage* notice = Page<SceneUnlockPage>();
        EXPECT_EQ(notice != nullptr, round == 0) << "round " << round;
        if (notice)
            engine::Destroy(notice->GetNode()); // as its close button does
        Frames(2);
    }
}

} // namespace

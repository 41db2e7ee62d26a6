// The tutorial as a new player meets it: levels 1 and 2 from a fresh save,
// played with scripted taps and drags through the engine's input, then
// level 3 without a guide.
#include "GuidedGame.h"
#include "engine/ads/MobileAds.h"
#include "field/FlyDragonMono.h"
#include "ui/pages/AtlasPage.h"
#include "ui/pages/DebugUI.h"
#include "ui/pages/SettingPage.h"

#include <fstream>
#include <sstream>

namespace {

using GuidedLevelsTest = GuidedGame;

TEST_F(GuidedLevelsTest, NewPlayerIsLedThroughLevelsOneAndTwo)
{
    Start();
    ASSERT_TRUE(FramesUntil([&] { return Clone("btnBattle") != nullptr; }, 60));
    ExpectFirstPhaseOfLevelOne();

    // ---- level 1, first phase: the battle with the lone recruit is lost.
    TapNode(Clone("btnBattle"));
    EXPECT_EQ(Prepare(), nullptr);
    EXPECT_FALSE(FingerShown());
    EXPECT_EQ(ShownTip(), "");
    EXPECT_LT(PlayOutBattleAndClaim(), 1.0f);

    // ---- level 1, second phase: buy a ranged unit through its cloned button.
    ASSERT_EQ(PlayerData::level(), 1);
    ASSERT_TRUE(FramesUntil([&] { return Clone("btnRemote") != nullptr; }, 60));
    EXPECT_TRUE(Prepare()->mask->ActiveSelf());
    EXPECT_FALSE(Prepare()->btnRemote->ActiveSelf());
    ExpectFingerAtLowerRightOf(Clone("btnRemote"));
    EXPECT_EQ(ShownTip(), "") << "this step has no tip";
    // The page's shade covers everything but the clone: its battle button,
    // still shown, cannot start the battle before the purchase.
    ASSERT_TRUE(Prepare()->btnBattle->ActiveSelf());
    TapNode(Prepare()->btnBattle.Get());
    EXPECT_NE(Prepare(), nullptr) << "the battle started past the guide";
    EXPECT_EQ(Page<BattlePage>(), nullptr);
    const BigDecimal goldBefore = PlayerData::gold();
    const BigDecimal price = PlayerData::remotePrice();
    TapNode(Clone("btnRemote"));
    EXPECT_EQ(PlayerData::gold(), goldBefore - price);
    EXPECT_EQ(Army(), (std::vector<int> { 0, 2001, 1001, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }));
    // Then everything is hidden, the drag arrow shows and the tip explains the drag.
    EXPECT_FALSE(Prepare()->mask->ActiveSelf());
    ExpectAllBuyButtonsHidden();
    EXPECT_FALSE(Prepare()->btnBattle->ActiveSelf());
    EXPECT_TRUE(Shown(Arrow("DragArrow")));
    EXPECT_EQ(ShownTip(), "DragTowardsHere");
    EXPECT_FALSE(FingerShown());

    // Only the unit in cell 2 can be picked, and only cell 12 takes it.
    const std::vector<int> before = Army();
    Drag(CellOnScreen(1), CellOnScreen(12));
    EXPECT_EQ(Army(), before) << "the ranged unit cannot be picked";
    Drag(CellOnScreen(2), CellOnScreen(7));
    EXPECT_EQ(Army(), before) << "dropped elsewhere: back to cell 2";
    EXPECT_EQ(Players()->UnitControllers()[0]->GetNode()->GetPosition(), Grid()->GetPos(2));
    EXPECT_TRUE(Shown(Arrow("DragArrow")));
    Drag(CellOnScreen(2), CellOnScreen(12));
    const std::vector<int> moved { 0, 2001, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1001, 0, 0 };
    EXPECT_EQ(Army(), moved);
    std::vector<int> recorded(PlayerData::MaxCount, 0);
    auto units = PlayerData::units();
    for (size_t i = 0; i < units.size(); ++i)
        recorded[i] = units[i] ? units[i]->id : 0;
    EXPECT_EQ(recorded, moved) << "the player data holds the army as it stands";
    EXPECT_TRUE(log.Contains("完成拖拽"));
    // Arrow gone, the battle button back as a clone with its tip.
    EXPECT_FALSE(Shown(Arrow("DragArrow")));
    ASSERT_NE(Clone("btnBattle"), nullptr);
    EXPECT_EQ(ShownTip(), "StartBattle");
    TapNode(Clone("btnBattle"));
    EXPECT_GE(PlayOutBattleAndClaim(), 1.0f) << "recruit in front, archer behind: the level is won";
    // The won claim ends level 1's guide: what the player holds is on disk.
    ASSERT_TRUE(std::filesystem::exists(dir + PlayerData::SavePath)) << "the won guided level was not saved";
    EXPECT_EQ(SavedData()["level"].get<int>(), 2);
    EXPECT_EQ(SavedData()["gold"].get<std::string>(), PlayerData::gold().ToString());
    EXPECT_EQ(SavedArmy(), moved);

    // ---- level 2: buy a melee unit, then merge it onto the one in cell 12.
    ASSERT_EQ(PlayerData::level(), 2);
    EXPECT_TRUE(Controller()->isGuide());
    ASSERT_TRUE(FramesUntil([&] { return Clone("btnMelee") != nullptr; }, 60));
    ExpectFingerAtLowerRightOf(Clone("btnMelee"));
    TapNode(Prepare()->btnBattle.Get());
    EXPECT_EQ(Page<BattlePage>(), nullptr) << "the shade holds the battle button back";
    TapNode(Clone("btnMelee"));
    EXPECT_EQ(Army(), (std::vector<int> { 0, 2001, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1001, 1001, 0, 0 }));
    EXPECT_TRUE(Shown(Arrow("MergeArrow")));
    EXPECT_EQ(ShownTip(), "DragToMerge");
    // Dropped in cell 14, 3.2 units from the partner (beyond sqrt(10)): back to cell 11.
    Drag(CellOnScreen(11), CellOnScreen(14));
    EXPECT_EQ(Army(), (std::vector<int> { 0, 2001, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1001, 1001, 0, 0 }));
    // Dropped in cell 13, 1.6 units away: merged into the next grade in cell 12.
    Drag(CellOnScreen(11), CellOnScreen(13));
    EXPECT_EQ(Army(), (std::vector<int> { 0, 2001, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1002, 0, 0 }));
    // The first 1002 is announced; the guide goes on once that popup is closed.
    if (UnitUnlockPage* unlock = Page<UnitUnlockPage>())
        TapNode(unlock->GetNode()->Find("content/btnClose"));
    EXPECT_FALSE(Shown(Arrow("MergeArrow")));
    ASSERT_NE(Clone("btnBattle"), nullptr);
    EXPECT_EQ(ShownTip(), "StartBattle");
    TapNode(Clone("btnBattle"));
    EXPECT_GE(PlayOutBattleAndClaim(), 1.0f);

    // ---- level 3: no guide; the Drag machine moves units.
    ASSERT_EQ(PlayerData::level(), 3);
    // The end of the tutorial is on disk before anything is done on level 3.
    EXPECT_EQ(SavedData()["level"].get<int>(), 3);
    EXPECT_EQ(SavedData()["gold"].get<std::string>(), PlayerData::gold().ToString());
    EXPECT_EQ(SavedArmy(), Army());
    EXPECT_FALSE(Controller()->isGuide());
    EXPECT_TRUE(Controller()->FSMDrag()->IsEnabled());
    EXPECT_TRUE(Prepare()->btnBattle->ActiveSelf());
    EXPECT_EQ(Clone("btnBattle"), nullptr);
    EXPECT_FALSE(FingerShown());
    EXPECT_EQ(ShownTip(), "");
    Drag(CellOnScreen(12), CellOnScreen(7));
    EXPECT_EQ(Army(), (std::vector<int> { 0, 2001, 0, 0, 0, 0, 0, 1002, 0, 0, 0, 0, 0, 0, 0 }));
    EXPECT_EQ(SavedArmy(), Army()) << "unguided levels save again";

    // A second start continues on level 3 with what the player had.
    const std::vector<int> army = Army();
    const BigDecimal gold = PlayerData::gold();
    Start();
    EXPECT_EQ(PlayerData::level(), 3);
    EXPECT_EQ(PlayerData::gold(), gold);
    EXPECT_EQ(Army(), army);
    EXPECT_FALSE(Controller()->isGuide());
    EXPECT_EQ(Clone("btnMelee"), nullptr);
}

TEST_F(GuidedLevelsTest, ARepeatedGuidedLevelWithNoStepsLeftPlaysLikeAnyOther)
{
    // Level 2 with an empty grid: the bought recruit takes cell 12, the merge
    // has no unit to start from, and the lone recruit loses to two.
    WriteSave(gamefixture::Save(2, "100"));
    Start();
    ASSERT_TRUE(FramesUntil([&] { return Clone("btnMelee") != nullptr; }, 60));
    TapNode(Clone("btnMelee"));
    ASSERT_NE(Clone("btnBattle"), nullptr);
    TapNode(Clone("btnBattle"));
    ASSERT_LT(PlayOutBattleAndClaim(), 1.0f);

    // Level 2 again, its guide spent: the grid and the buttons work as on any level.
    ASSERT_EQ(PlayerData::level(), 2);
    EXPECT_FALSE(Controller()->isGuide());
    EXPECT_TRUE(Controller()->FSMDrag()->IsEnabled());
    EXPECT_TRUE(Prepare()->btnBattle->ActiveSelf());
    EXPECT_TRUE(Prepare()->btnMelee->ActiveSelf());
    Drag(CellOnScreen(12), CellOnScreen(7));
    EXPECT_EQ(Army(), (std::vector<int> { 0, 0, 0, 0, 0, 0, 0, 1001, 0, 0, 0, 0, 0, 0, 0 }));
    EXPECT_EQ(SavedArmy(), Army());
}

TEST_F(GuidedLevelsTest, AGuidedDragReleasedOverAWidgetPutsTheUnitBack)
{
    Start();
    ASSERT_TRUE(FramesUntil([&] { return Clone("btnBattle") != nullptr; }, 60));
    TapNode(Clone("btnBattle"));
    PlayOutBattleAndClaim();
    ASSERT_TRUE(FramesUntil([&] { return Clone("btnRemote") != nullptr; }, 60));
    TapNode(Clone("btnRemote"));
    ASSERT_EQ(ShownTip(), "DragTowardsHere");

    // Picked in cell 2, carried over the settings button and released there.
    UnitController* recruit = nullptr;
    ASSERT_TRUE(Controller()->FindUnit(2, recruit));
    const engine::Vector2 from = CellOnScreen(2);
    const engine::Vector2 button = ScreenCentre(Prepare()->btnSet.Get());
    Frame({ { PointerStep::Move, from }, { PointerStep::Press, from } });
    Frames(2);
    ASSERT_GT(recruit->model->GetPosition().y, 0.9f) << "not lifted";
    for (int i = 1; i <= 8; ++i)
        Frame({ { PointerStep::Move, from + (button - from) * (static_cast<float>(i) / 8.0f) } });
    Frame({ { PointerStep::Release, button } });
    Frames(3);
    // The pointer moves on without a button held: the unit must not follow it.
    for (int i = 1; i <= 6; ++i)
        Frame({ { PointerStep::Move, button + (CellOnScreen(7) - button) * (static_cast<float>(i) / 6.0f) } });
    Frames(3);
    EXPECT_EQ(recruit->GetNode()->GetPosition(), Grid()->GetPos(2)) << "back in its cell";
    EXPECT_LT(recruit->model->GetPosition().y, 0.1f) << "set down";
    EXPECT_FALSE(Controller()->drag.selectArea && Controller()->drag.selectArea->ActiveInHierarchy());
    // The step still waits for its drag, which still works.
    Drag(CellOnScreen(2), CellOnScreen(12));
    EXPECT_EQ(Army(), (std::vector<int> { 0, 2001, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1001, 0, 0 }));
}

TEST_F(GuidedLevelsTest, WhileAGuideRunsOnlyItsControlTakesInput)
{
    Start();
    ASSERT_TRUE(FramesUntil([&] { return Clone("btnBattle") != nullptr; }, 60));
    // The handbook and the settings stay shut over the guide.
    TapNode(Prepare()->btnAtlas.Get());
    TapNode(Prepare()->btnSet.Get());
    Frames(3);
    EXPECT_EQ(Page<AtlasPage>(), nullptr);
    EXPECT_EQ(Page<SettingPage>(), nullptr);
    ExpectFirstPhaseOfLevelOne();

    // The same in the drag step, where no shade covers the page.
    TapNode(Clone("btnBattle"));
    PlayOutBattleAndClaim();
    ASSERT_TRUE(FramesUntil([&] { return Clone("btnRemote") != nullptr; }, 60));
    TapNode(Clone("btnRemote"));
    ASSERT_EQ(ShownTip(), "DragTowardsHere");
    TapNode(Prepare()->btnAtlas.Get());
    Frames(3);
    EXPECT_EQ(Page<AtlasPage>(), nullptr);
    TapNode(Prepare()->btnSet.Get());
    Frames(3);
    EXPECT_EQ(Page<SettingPage>(), nullptr);
    EXPECT_EQ(ShownTip(), "DragTowardsHere");
    EXPECT_TRUE(Shown(Arrow("DragArrow")));
}

TEST_F(GuidedLevelsTest, TheNewUnitPopupOfTheGuidedMergeComesBeforeTheRestOfTheGuide)
{
    // Level 2 as level 1 leaves it: the archer in cell 1, the recruit in cell 12.
    WriteSave(gamefixture::Save(2, "100", { 0, 2001, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1001 }));
    Start();
    ASSERT_TRUE(FramesUntil([&] { return Clone("btnMelee") != nullptr; }, 60));
    TapNode(Clone("btnMelee"));
    Drag(CellOnScreen(11), CellOnScreen(13));
    ASSERT_EQ(Army(), (std::vector<int> { 0, 2001, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1002, 0, 0 }));
    // The first 1002 is announced alone: no tip, no finger, no battle button yet.
    UnitUnlockPage* unlock = Page<UnitUnlockPage>();
    ASSERT_NE(unlock, nullptr);
    Frames(30);
    EXPECT_EQ(ShownTip(), "");
    EXPECT_FALSE(FingerShown());
    EXPECT_EQ(Clone("btnBattle"), nullptr);
    EXPECT_FALSE(Prepare()->btnBattle->ActiveSelf());
    TapNode(unlock->GetNode()->Find("content/btnClose"));
    ASSERT_EQ(Page<UnitUnlockPage>(), nullptr);
    // Then the guide goes on.
    ASSERT_TRUE(FramesUntil([&] { return Clone("btnBattle") != nullptr; }, 30));
    EXPECT_EQ(ShownTip(), "StartBattle");
    ExpectFingerAtLowerRightOf(Clone("btnBattle"));

    // Closed after the guided merge and opened again: level 2 begins its
    // guide afresh on the board it was written for, with the same gold.
    Start();
    ASSERT_EQ(PlayerData::level(), 2);
    ASSERT_TRUE(FramesUntil([&] { return Clone("btnMelee") != nullptr; }, 60));
    EXPECT_EQ(Army(), (std::vector<int> { 0, 2001, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1001, 0, 0 }));
    EXPECT_EQ(PlayerData::gold(), BigDecimal("100"));
}

TEST_F(GuidedLevelsTest, RestartInTheMiddleOfLevelOneBeginsItsGuideAgain)
{
    Start();
    ASSERT_TRUE(FramesUntil([&] { return Clone("btnBattle") != nullptr; }, 60));
    const BigDecimal startGold = PlayerData::gold();
    TapNode(Clone("btnBattle"));
    PlayOutBattleAndClaim();
    ASSERT_TRUE(FramesUntil([&] { return Clone("btnRemote") != nullptr; }, 60));
    TapNode(Clone("btnRemote"));
    ASSERT_EQ(Army()[1], 2001);

    Start(); // the game is closed and opened again
    ASSERT_TRUE(FramesUntil([&] { return Clone("btnBattle") != nullptr; }, 60));
    ExpectFirstPhaseOfLevelOne();
    EXPECT_EQ(PlayerData::gold(), startGold) << "neither the reward nor the purchase was saved";
}

TEST_F(GuidedLevelsTest, AGuidedLevelSavesNothingAndOffersNoExtras)
{
    // A returning player still on level 1, away long enough for the offline
    // reward, in a build with the debug panel.
    WriteSave(gamefixture::Save(1, "0", { 0, 0, 1001 }), true);
    auto saveText = [&] {
        std::ifstream in(dir + PlayerData::SavePath);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    const std::string before = saveText();
    struct DebugBuild {
        DebugBuild() { DebugUI::enabledByHost = true; }
        ~DebugBuild() { DebugUI::enabledByHost = false; }
    } debugBuild;
    Start();
    ASSERT_TRUE(FramesUntil([&] { return Clone("btnBattle") != nullptr; }, 60));
    EXPECT_EQ(Page<OfflinePage>(), nullptr);
    DebugUI* debug = world->FindObjectOfType<DebugUI>();
    ASSERT_NE(debug, nullptr);
    EXPECT_FALSE(debug->panel->ActiveInHierarchy()) << "the debug panel is hidden while a guide runs";
    // The dragon's delay passes without a dragon; no banner is shown.
    Frames(60 * 12);
    EXPECT_EQ(world->FindObjectOfType<FlyDragonMono>(), nullptr);
    EXPECT_TRUE(engine::ads::MobileAds::Screen().banners.empty());
    // A battle, its reward and a purchase later the save is as it was.
    TapNode(Clone("btnBattle"));
    PlayOutBattleAndClaim();
    ASSERT_TRUE(FramesUntil([&] { return Clone("btnRemote") != nullptr; }, 60));
    TapNode(Clone("btnRemote"));
    EXPECT_EQ(Army()[1], 2001);
    EXPECT_EQ(saveText(), before);
}

TEST_F(GuidedLevelsTest, AGuidedMergeOfUnequalUnitsIsSkipped)
{
    // Level 2 saved after an unguided repeat: a 1002 in cell 12. The bought
    // recruit (cell 11) must not merge into it and take a grade with it.
    WriteSave(gamefixture::Save(2, "100", { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1002 }));
    Start();
    ASSERT_TRUE(FramesUntil([&] { return Clone("btnMelee") != nullptr; }, 60));
    TapNode(Clone("btnMelee"));
    const std::vector<int> board { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1001, 1002, 0, 0 };
    ASSERT_EQ(Army(), board);
    Drag(CellOnScreen(11), CellOnScreen(13));
    EXPECT_EQ(Army(), board);
    EXPECT_TRUE(
        log.Contains("Guide step MergeUnit cell 11 onto cell 12 skipped: unit 1001 cannot merge with unit 1002"));
    ASSERT_NE(Clone("btnBattle"), nullptr);
    EXPECT_EQ(ShownTip(), "StartBattle");
}

TEST_F(GuidedLevelsTest, ADragStepWithoutItsUnitIsSkipped)
{
    // Level 2 on a board the script was not written for: the bought melee
    // unit takes cell 12, and cell 11, where the merge starts, stays empty.
    WriteSave(gamefixture::Save(2, "100", { 0, 0, 1001 }));
    Start();
    ASSERT_TRUE(FramesUntil([&] { return Clone("btnMelee") != nullptr; }, 60));
    TapNode(Clone("btnMelee"));
    EXPECT_EQ(Army(), (std::vector<int> { 0, 0, 1001, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1001, 0, 0 }));
    EXPECT_TRUE(log.Contains("Guide step MergeUnit cell 11 onto cell 12 skipped: no player unit in cell 11"));
    // The level goes on with the rest of its script.
    EXPECT_FALSE(Shown(Arrow("MergeArrow")));
    ASSERT_NE(Clone("btnBattle"), nullptr);
    EXPECT_EQ(ShownTip(), "StartBattle");
    TapNode(Clone("btnBattle"));
    EXPECT_NE(Page<BattlePage>(), nullptr);
}

} // namespace

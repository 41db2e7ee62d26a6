// The flying dragon, the handbook, the settings page and the debug panel in
// the running game, played through the pointer.
#include "GameFixture.h"
#include "audio/AudioManager.h"
#include "base/GameSetting.h"
#include "base/MathTool.h"
#include "engine/ui/Selectable.h"
#include "field/FlyDragonMono.h"
#include "ui/framework/PopupPage.h"
#include "ui/framework/RewardCanvas.h"
#include "ui/pages/AtlasPage.h"
#include "ui/pages/DebugUI.h"
#include "ui/pages/PreparePage.h"
#include "ui/pages/SettingPage.h"
#include "ui/popups/FlyDragonPage.h"
#include "ui/widgets/ItemList.h"

#include <algorithm>

namespace {

using gamefixture::Save;

// Adds to the running game a save that brings the dragon, plus shortcuts to the prepare page and
// the live dragons.
class Extras : public GameFixture {
public:
    // The flag is static and outlives the fixture. Clearing it here also covers a test that a
    // failed ASSERT ends early.
    ~Extras() override { DebugUI::enabledByHost = false; }
    PreparePage* PrepPage() { return GameFixture::Page<PreparePage>(); }
    std::vector<FlyDragonMono*> Dragons() { return world->FindObjectsOfType<FlyDragonMono>(); }
    // The prepare page has to be open, since its label is read without a null check.
    std::string GoldText() { return TextOf(PrepPage()->GetChild("gold/txtGold")); }
    // Level 5, gold below both prices, past the free units, one unit of each kind.
    void StartShortOfGold()
    {
        // Fifteen cells: unit 2002 stands in cell 2 and unit 1003 in cell 12, counted from 0.
        PlayerData::GameData d = Save(5, "10", { 0, 0, 2002, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1003, 0, 0 });
        d.meleeCount = d.remoteCount = 6;
        // The highest ids match the two units placed; the handbook test relies on 1003 for what is
        // unlocked.
        d.meleeMaxId = 1003;
        d.remoteMaxId = 2002;
        d.isReceiveGiveUnit = true; // no gift popup over the field
        // The save must be on disk before Start, which unloads the player data and runs the game
        // on this folder.
        WriteSave(d);
        Start();
    }
};

TEST_F(Extras, TheDragonComesToAPlayerShortOfGoldAndATapOnItPaysAfterTheVideo)
{
    StartShortOfGold();
    ASSERT_NE(PrepPage(), nullptr);
    EXPECT_TRUE(log.Contains("创建飞龙"));
    // 540 frames of 1/60 s are nine seconds. The 90 frames allowed below reach about 10.5 s, so
    // the dragon has to come close to the tenth second.
    Frames(9 * 60);
    EXPECT_TRUE(Dragons().empty()) << "not before ten seconds";
    ASSERT_TRUE(FramesUntil([&] { return !Dragons().empty(); }, 90));
    FlyDragonMono* dragon = Dragons()[0];
    ASSERT_TRUE(FramesUntil([&] { return ScreenOf(dragon->GetNode()->GetPosition()).x < 300; }, 600));

    // Copied before the tap, as the payment changes the gold that the expected sum starts from.
    std::string before = PlayerData::gold().value;
    std::string reward = PlayerData::FlyDragonReward().value;
    Tap(ScreenOf(dragon->GetNode()->GetPosition()));
    EXPECT_TRUE(Dragons().empty());
    FlyDragonPage* popup = Page<FlyDragonPage>();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetNode()->GetParent(), RewardCanvas::I()->GetNode());
    EXPECT_EQ(TextOf(popup->GetChild("content/txtReward")), MathTool::GetGameGoldText(BigDecimal(reward)));

    engine::Vector2 collect = ScreenCentre(popup->GetChild("content/btnAdCollect"));
    Tap(collect);
    // The fixture sets rewarded ads to half a second; 300 frames leave ample room for the ad and
    // the popup after it.
    ASSERT_TRUE(FramesUntil([&] { return Page<PopupPage>() != nullptr; }, 300))
        << "the video ends, the gold popup opens";
    std::string paid = BigDecimal::getLeftOfDot(BigDecimal::Add(before, reward));
    EXPECT_EQ(PlayerData::gold().value, paid);
    // Read from the save file, so this shows the mark was written to disk and not just held in
    // memory.
    EXPECT_TRUE(SavedData()["isReceiveFlyDragon"].get<bool>());
    // Lands where the collect button was, now with the gold popup open; the gold must stay the
    // same while that popup goes away.
    Tap(collect);
    ASSERT_TRUE(FramesUntil([&] { return Page<PopupPage>() == nullptr; }, 600));
    EXPECT_EQ(PlayerData::gold().value, paid) << "paid once";
    EXPECT_EQ(GoldText(), MathTool::GetGameGoldText(PlayerData::gold())) << "the prepare page was refreshed";
}

TEST_F(Extras, HandbookAndSettingsOpenFromThePreparePage)
{
    StartShortOfGold();
    TapNode(PrepPage()->GetChild("btnAtlas"));
    AtlasPage* atlas = Page<AtlasPage>();
    // A failed ASSERT inside TapNode leaves only that helper, so the test checks for the page
    // itself.
    ASSERT_NE(atlas, nullptr);
    ASSERT_EQ(atlas->itemList->itemList.size(), 20u);
    // With 1003 as the highest melee id, the third entry (index 2) is unlocked and the fourth is
    // not.
    EXPECT_TRUE(atlas->itemList->itemList[2]->Find("unlock")->ActiveSelf());
    EXPECT_FALSE(atlas->itemList->itemList[3]->Find("unlock")->ActiveSelf());
    TapNode(atlas->btnClose->GetNode());
    Frames(2);
    EXPECT_EQ(Page<AtlasPage>(), nullptr);

    TapNode(PrepPage()->GetChild("btnSet"));
    SettingPage* settings = SettingPage::I();
    ASSERT_NE(settings, nullptr);
    engine::Rect bar = engine::RectTransformUtility::ScreenRect(
        settings->VolumeSlider->GetNode()->GetComponent<engine::RectTransform>());
    // The middle of the bar stands for a volume near 0.5. The tolerance of 0.1 allows for the
    // slider's layout, while the backend below must match the setting almost exactly.
    Tap({ bar.x + bar.width * 0.5f, bar.y + bar.height * 0.5f });
    EXPECT_NEAR(GameSetting::Volume(), 0.5f, 0.1f);
    EXPECT_NEAR(AudioManager::Backend().GetVolume(), GameSetting::Volume(), 1e-6f)
        << "the scene's audio manager applied it";
    TapNode(settings->GetNode()->Find("panel/btnOk"));
    Frames(2);
    EXPECT_EQ(SettingPage::I(), nullptr);
}

TEST_F(Extras, DebugPanelOnlyWithTheHostFlagAndEachButtonWorks)
{
    StartShortOfGold();
    auto* debug = world->FindObjectOfType<DebugUI>();
    ASSERT_NE(debug, nullptr);
    EXPECT_FALSE(debug->panel->ActiveInHierarchy()) << "a normal run";

    // Set before the second Start, so the new world is built with the flag on.
    DebugUI::enabledByHost = true;
    StartShortOfGold();
    // Start destroyed the first world, so the old pointer is dead and the panel has to be looked
    // up again.
    debug = world->FindObjectOfType<DebugUI>();
    ASSERT_TRUE(debug->panel->ActiveInHierarchy());
    TapNode(debug->btnDebug->GetNode());
    TapNode(debug->btnAddGold->GetNode());
    TapNode(debug->btnAddGold->GetNode());
    // Two taps of 10000000000 each on top of the 10 gold from the save.
    EXPECT_EQ(PlayerData::gold().value, "20000000010");
    EXPECT_EQ(GoldText(), MathTool::GetGameGoldText(PlayerData::gold()));
    TapNode(debug->btnClearGold->GetNode());
    EXPECT_EQ(PlayerData::gold().value, "0");

    debug->inputUnit->SetText("1005");
    TapNode(debug->btnCreateUnit->GetNode());
    std::vector<int> army = Army();
    // The save holds no 1005, so the one counted came from the button.
    EXPECT_EQ(std::count(army.begin(), army.end(), 1005), 1) << "placed on a free melee cell";
    TapNode(debug->btnClearUnit->GetNode());
    EXPECT_TRUE(Players()->UnitControllers().empty());

    debug->inputLevel->SetText("57");
    TapNode(debug->btnChangeLevel->GetNode());
    EXPECT_EQ(PlayerData::level(), 57);
    // An empty field is not ignored: the level goes to 3 instead of staying at 57.
    debug->inputLevel->SetText("");
    TapNode(debug->btnChangeLevel->GetNode());
    EXPECT_EQ(PlayerData::level(), 3);

    // No battle without an army; with a unit again, the battle hides the panel.
    TapNode(PrepPage()->GetChild("btnBattle"));
    // The army was cleared above, so the battle button leaves the game in the prepare state.
    EXPECT_EQ(MainState(), "Prepare");
    debug->inputUnit->SetText("1001");
    TapNode(debug->btnCreateUnit->GetNode());
    TapNode(PrepPage()->GetChild("btnBattle"));
    Frames(3);
    EXPECT_FALSE(debug->panel->ActiveInHierarchy());
}

} // namespace

// What a player meets around payments, played through the pointer: prices
// shown and charged alike, the dial's multiple fixed at the tap, a rewarded
// video that cannot be closed before it has paid, one dragon bonus per level
// whatever the timing, and a player without units or gold never stuck.
#include "PlayFixture.h"
#include "base/MathTool.h"
#include "engine/ui/Selectable.h"

namespace {

using gamefixture::Save;

class PaymentScenarios : public PlayFixture { };

// ---- prices ------------------------------------------------------------------

struct PriceCase {
    const char* name;
    const char* gold;
    bool affordable; // by the numbers on screen
};

void PrintTo(const PriceCase& c, std::ostream* os)
{
    *os << c.name;
}

class Prices : public PlayFixture, public ::testing::WithParamInterface<PriceCase> { };

TEST_P(Prices, TheScreenTellsWhetherAUnitIsAffordableAndTheShownPriceIsCharged)
{
    // Level 3 past its two free melee units: 160 x 1.21 = 193.6 gold.
    PlayerData::GameData save = Save(3, GetParam().gold, PlayFixture::ArmyOf({ { 2, 2001 } }));
    save.meleeCount = 2;
    save.remoteCount = 6;
    WriteSave(save);
    Start();
    ASSERT_NE(PrepPage(), nullptr);
    engine::Node* melee = PrepPage()->GetChild("btns/btnMelee");
    const BigDecimal shownPrice(TextOf(melee->Find("txtPrice")));
    const BigDecimal shownGold(TextOf(PrepPage()->GetChild("gold/txtGold")));
    EXPECT_EQ(shownGold, PlayerData::gold());
    EXPECT_EQ(melee->ActiveSelf(), shownPrice <= shownGold)
        << "price " << shownPrice.ToString() << " against gold " << shownGold.ToString();
    EXPECT_EQ(melee->ActiveSelf(), GetParam().affordable);
    if (!melee->ActiveSelf())
        return;
    TapNode(melee);
    EXPECT_EQ(Army()[12], 1001);
    EXPECT_EQ(PlayerData::gold(), shownGold - shownPrice) << "charged what the button showed";
    EXPECT_EQ(SavedGold(), (shownGold - shownPrice).ToString());
}

INSTANTIATE_TEST_SUITE_P(Gold, Prices,
    ::testing::Values(PriceCase { "Plenty", "1000", true }, PriceCase { "TheWholePartOfThePrice", "193", false },
        PriceCase { "ThePriceRoundedUp", "194", true }),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the dial ----------------------------------------------------------------

TEST_F(PaymentScenarios, TheDialPaysTheMultipleAndAmountShownAtTheTap)
{
    WriteSave(Save(3, "0", PlayFixture::ArmyOf({ { 12, 1001 } })));
    Start();
    VideosLast(3); // the pointer would turn almost twice meanwhile
    FightTo(true);
    const BigDecimal reward = Reward()->reward;
    // Tap while the pointer shows x5 (one sector of eight).
    ASSERT_TRUE(FramesUntil([&] { return Reward()->lastMultiple == 5.0f; }, 600));
    const std::string shown = TextOf(Reward()->txtBtnReward.Get());
    const engine::Quaternion pointer = Reward()->arrow->GetLocalRotation();
    TapNode(Reward()->doubleRewardBtn->GetNode());
    EXPECT_TRUE(Reward()->isStop) << "the pointer stops at the tap";
    ASSERT_TRUE(FramesUntil([&] { return Page<PopupPage>() != nullptr; }, 400)) << "the video never paid";
    EXPECT_EQ(Reward()->arrow->GetLocalRotation(), pointer);
    EXPECT_EQ(TextOf(Reward()->txtBtnReward.Get()), shown);
    EXPECT_EQ(PlayerData::gold(), (reward * BigDecimal(5)).GetIntPart());
    EXPECT_EQ(MathTool::GetGameGoldText(PlayerData::gold()), shown);
    WaitForPrepare();
    EXPECT_EQ(SavedLevel(), 4);
    EXPECT_EQ(SavedGold(), (reward * BigDecimal(5)).GetIntPart().ToString());
}

// ---- rewarded video ----------------------------------------------------------

TEST_F(PaymentScenarios, ARewardedVideoCannotBeClosedBeforeItHasPaid)
{
    WriteSave(Save(3, "0", PlayFixture::ArmyOf({ { 12, 1001 } })));
    Start();
    engine::ads::MobileAds::SetAutoClose(false);
    VideosLast(15);
    FightTo(true);
    TapNode(Reward()->doubleRewardBtn->GetNode());
    ASSERT_TRUE(engine::ads::MobileAds::IsFullScreenShowing());
    Frames(60); // one second of the video
    EXPECT_FALSE(engine::ads::BuildOverlay(engine::ads::MobileAds::Screen(), 540, 960).countdown.empty());
    EXPECT_FALSE(TapAdClose()) << "no close control while the reward is not earned";
    Frames(30);
    EXPECT_TRUE(engine::ads::MobileAds::IsFullScreenShowing());
    EXPECT_EQ(PlayerData::gold(), BigDecimal("0"));
    EXPECT_EQ(Page<PopupPage>(), nullptr);
    // Watched to the end: the close control is there and closing pays.
    ASSERT_TRUE(FramesUntil([&] { return engine::ads::MobileAds::Screen().fullScreen.rewardEarned; }, 60 * 16));
    const float multiple = Reward()->lastMultiple;
    EXPECT_TRUE(TapAdClose());
    ASSERT_TRUE(FramesUntil([&] { return Page<PopupPage>() != nullptr; }, 60));
    EXPECT_EQ(PlayerData::gold(), (Reward()->reward * BigDecimal(multiple)).GetIntPart());
}

// ---- the dragon --------------------------------------------------------------

struct DragonCase {
    const char* name;
    bool win; // a quick win (the next level) or a quick loss (the same level again)
};

void PrintTo(const DragonCase& c, std::ostream* os)
{
    *os << c.name;
}

class OneDragon : public PlayFixture, public ::testing::WithParamInterface<DragonCase> { };

TEST_P(OneDragon, AQuickBattleLeavesNoDragonBehindAndEachLevelPaysItOnce)
{
    // Gold below both prices: the dragon's wait starts with the phase.
    PlayerData::GameData save = Save(3, "10", PlayFixture::ArmyOf({ { 12, 1001 } }));
    save.meleeCount = save.remoteCount = 6;
    save.meleeMaxId = 1001;
    save.remoteMaxId = 2001;
    WriteSave(save);
    Start();
    ASSERT_TRUE(log.Contains("创建飞龙"));
    // Every frame from here on: no dragon outside a prepare phase.
    int strays = 0;
    auto until = [&](const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit && !done(); ++i) {
            Frame();
            if (!InPrepare() && !Dragons().empty())
                ++strays;
        }
        return done();
    };
    until([] { return false; }, 60 * 3);
    TapBattle();
    Frames(2);
    WipeOut(GetParam().win ? Enemies() : Players());
    ASSERT_TRUE(until([&] { return RewardOpen(); }, 60 * 20));
    until([] { return false; }, 2); // the page hides its plain button when it starts
    ASSERT_TRUE(until([&] { return Reward()->rewardBtn->GetNode()->ActiveInHierarchy(); }, 60 * 5));
    TapNode(Reward()->rewardBtn->GetNode());
    ASSERT_TRUE(until([&] { return BackInPrepare(); }, 60 * 20));
    EXPECT_EQ(strays, 0) << "frames with a dragon outside the prepare phase";
    const int level = PlayerData::level();
    ASSERT_EQ(level, GetParam().win ? 4 : 3);
    const BigDecimal start = PlayerData::gold();
    const BigDecimal bonus = PlayerData::FlyDragonReward();
    // Twenty seconds of this phase; every dragon that shows is taken.
    int seen = 0;
    for (int frame = 0; frame < 60 * 20; ++frame) {
        Frame();
        for (FlyDragonMono* d : Dragons()) {
            if (d->GetNode()->IsDestroyed())
                continue;
            ++seen;
            EXPECT_TRUE(TakeDragon(d));
        }
    }
    EXPECT_EQ(seen, 1) << "the previous phase's dragon never outlives it";
    EXPECT_EQ(PlayerData::gold(), (start + bonus).GetIntPart()) << "one bonus per level";
    EXPECT_TRUE(SavedData()["isReceiveFlyDragon"].get<bool>());
    EXPECT_EQ(SavedGold(), (start + bonus).GetIntPart().ToString());
}

INSTANTIATE_TEST_SUITE_P(Battles, OneDragon,
    ::testing::Values(DragonCase { "Won", true }, DragonCase { "Lost", false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PaymentScenarios, NoDragonFliesOverTheBattle)
{
    PlayerData::GameData save = Save(3, "10", PlayFixture::ArmyOf({ { 10, 1008 }, { 11, 1008 }, { 12, 1008 } }));
    save.meleeCount = save.remoteCount = 6;
    WriteSave(save);
    Start();
    Frames(60 * 3);
    TapBattle();
    for (int frame = 0; frame < 60 * 9; ++frame) {
        Frame();
        if (!InPrepare()) {
            ASSERT_TRUE(Dragons().empty()) << "a dragon after the prepare phase, frame " << frame;
        }
    }
}

// ---- no army -----------------------------------------------------------------

TEST_F(PaymentScenarios, WithoutUnitsTheBattleButtonIsInertAndAUnitCanStillBeHad)
{
    // An empty grid (a salvaged save), no gold, long past the free units, and
    // no video to be had.
    PlayerData::GameData save = Save(3, "0");
    save.meleeCount = save.remoteCount = 6;
    WriteSave(save);
    Start();
    engine::ads::MobileAds::SetFillRate(0);
    ASSERT_NE(PrepPage(), nullptr);
    engine::Node* battle = PrepPage()->GetChild("btnBattle");
    ASSERT_TRUE(battle->ActiveInHierarchy());
    EXPECT_FALSE(battle->GetComponent<engine::Button>()->IsInteractable());
    TapBattle();
    Frames(5);
    EXPECT_EQ(MainState(), "Prepare") << "no battle without an army";
    ASSERT_NE(PrepPage(), nullptr);

    // One of the two kinds can be had for what the player holds.
    engine::Node* melee = PrepPage()->GetChild("btns/btnMelee");
    ASSERT_TRUE(melee->ActiveSelf()) << "the melee button shows " << TextOf(melee->Find("txtPrice"));
    TapNode(melee);
    EXPECT_EQ(Army()[12], 1001);
    EXPECT_EQ(SavedArmy(), Army());
    EXPECT_EQ(PlayerData::gold(), BigDecimal("0"));
    EXPECT_TRUE(battle->GetComponent<engine::Button>()->IsInteractable());
    TapBattle();
    EXPECT_EQ(MainState(), "Battle");
}

} // namespace

// "Pays once, keeps progress": every place that pays or saves, played through
// the pointer together with its late answers (an ad that reports after its
// page has gone, a second tap, a restart in the middle). After each case the
// save on disk holds the gold, level and army the player was given, exactly
// once; a restart then continues from there.
#include "PlayFixture.h"
#include "engine/ui/Selectable.h"
#include "ui/popups/GiveUnitPage.h"
#include "ui/popups/OfflinePage.h"
#include "ui/popups/UnitUnlockPage.h"

#include <functional>

namespace {

using gamefixture::Save;

// What the disk must hold after the case (and after a restart).
struct Expected {
    std::string gold;
    int level = 0;
    std::vector<int> cells;
};

class Player;
struct PayCase;
void PrintTo(const PayCase& c, std::ostream* os);

struct PayCase {
    const char* name;
    // Set while a fix this case needs is not in: the case is skipped, saying why.
    const char* pendingFix;
    std::function<PlayerData::GameData()> save;
    bool offline; // the save is old enough for an offline reward
    std::function<Expected(Player&)> play;
    // More to check after the restart (optional).
    std::function<void(Player&)> afterRestart;
};

void PrintTo(const PayCase& c, std::ostream* os)
{
    *os << c.name;
}

class Player : public PlayFixture {
public:
    // The tests' moves, public for the case table.
    using PlayFixture::Army;
    using PlayFixture::BackInPrepare;
    using PlayFixture::CellOnScreen;
    using PlayFixture::Drag;
    using PlayFixture::Dragons;
    using PlayFixture::Enemies;
    using PlayFixture::FightTo;
    using PlayFixture::Frame;
    using PlayFixture::Frames;
    using PlayFixture::FramesUntil;
    using PlayFixture::Page;
    using PlayFixture::PointerStep;
    using PlayFixture::PrepPage;
    using PlayFixture::Reward;
    using PlayFixture::RewardOpen;
    using PlayFixture::ScreenCentre;
    using PlayFixture::ScreenOf;
    using PlayFixture::Start;
    using PlayFixture::TakeDragon;
    using PlayFixture::Tap;
    using PlayFixture::TapBattle;
    using PlayFixture::TapNode;
    using PlayFixture::VideosLast;
    using PlayFixture::WaitForPlainButton;
    using PlayFixture::WaitForPrepare;
    using PlayFixture::WipeOut;
    using PlayFixture::world;

    // Two presses of one button in one frame: the pointer's tap and a second
    // touch on the same button.
    void TapTwiceInOneFrame(engine::Node* node)
    {
        engine::Ref<engine::Button> button(node->GetComponent<engine::Button>());
        world->Post([button] {
            if (button)
                button->Press();
        });
        TapNode(node);
    }
    // Frames until no full-screen ad shows and its answer has been delivered.
    void WaitForTheAdToEnd()
    {
        ASSERT_TRUE(FramesUntil([] { return !engine::ads::MobileAds::IsFullScreenShowing(); }, 60 * 20));
        Frames(10);
    }
    // The guide's stand-in for a prepare page button (the page's last child).
    engine::Node* GuideClone(const std::string& name)
    {
        PreparePage* page = PrepPage();
        if (!page)
            return nullptr;
        engine::Node* n = page->GetNode();
        engine::Node* last = n->ChildCount() ? n->GetChild(n->ChildCount() - 1) : nullptr;
        return last && last->GetName() == name && last->ActiveInHierarchy() ? last : nullptr;
    }
    void ExpectOnDisk(const Expected& e, const char* when)
    {
        SCOPED_TRACE(when);
        ASSERT_TRUE(SaveExists());
        EXPECT_EQ(SavedGold(), e.gold);
        EXPECT_EQ(SavedLevel(), e.level);
        EXPECT_EQ(SavedArmy(), e.cells);
    }
};

class PaysOnce : public Player, public ::testing::WithParamInterface<PayCase> { };

TEST_P(PaysOnce, TheDiskHoldsWhatWasGivenOnceAndARestartContinuesThere)
{
    // The cases were written for a gift of two 1002 on level 5 and a batch of two
    // 1001 (no gift) on level 10.
    LevelTweak gift(5);
    gift->FreeWarrior = 1002;
    gift->FreeUnitCount = 2;
    LevelTweak batch(10);
    batch->UnitLevel = 1;
    batch->UnitCount = 2;
    batch->FreeUnitCount = 0;
    const PayCase& c = GetParam();
    if (c.pendingFix)
        GTEST_SKIP() << c.pendingFix;
    WriteSave(c.save(), c.offline);
    Start();
    const Expected e = c.play(*this);
    if (HasFatalFailure())
        return;
    Frames(5);
    ExpectOnDisk(e, "after the case and its late answers");

    Start(); // a restart: a new process on the same storage
    ASSERT_NE(PrepPage(), nullptr);
    ExpectOnDisk(e, "after the restart");
    EXPECT_EQ(PlayerData::gold().ToString(), e.gold);
    EXPECT_EQ(PlayerData::level(), e.level);
    EXPECT_EQ(Army(), e.cells) << "the army stands as saved";
    if (c.afterRestart)
        c.afterRestart(*this);
}

// An operation that changes several things writes the save once: a kill can
// come between two writes, and must find either all of it or none.
struct OneWriteCase {
    const char* name;
    std::function<PlayerData::GameData()> save;
    std::function<void(Player&)> act;
};

void PrintTo(const OneWriteCase& c, std::ostream* os)
{
    *os << c.name;
}

class OneWrite : public Player, public ::testing::WithParamInterface<OneWriteCase> { };

TEST_P(OneWrite, EachOperationReachesTheDiskInOneWrite)
{
    // The cases were written for a gift of two 1002 on level 5 and a batch of two
    // 1001 (no gift) on level 10.
    LevelTweak gift(5);
    gift->FreeWarrior = 1002;
    gift->FreeUnitCount = 2;
    LevelTweak batch(10);
    batch->UnitLevel = 1;
    batch->UnitCount = 2;
    batch->FreeUnitCount = 0;
    WriteSave(GetParam().save());
    Start();
    FileReplacements writes(dir, PlayerData::SavePath + 1);
    ASSERT_TRUE(writes.Watching());
    GetParam().act(*this);
    Frames(5);
    EXPECT_EQ(writes.Count(), 1);
}

// ---- saves -------------------------------------------------------------------

PlayerData::GameData Level3(const char* gold, const std::vector<int>& cells = PlayFixture::ArmyOf({ { 12, 1001 } }))
{
    return Save(3, gold, cells);
}

// Level 3 short of gold for both kinds: the dragon comes ten seconds in.
PlayerData::GameData ShortOfGold()
{
    PlayerData::GameData d = Save(3, "10", PlayFixture::ArmyOf({ { 12, 1001 } }));
    d.meleeCount = d.remoteCount = 6;
    d.meleeMaxId = 1001;
    d.remoteMaxId = 2001;
    return d;
}

// Level 10 with one melee cell of the front row free; its free batch is two 1001.
PlayerData::GameData FreeBatchLevel()
{
    PlayerData::GameData d
        = Save(10, "0", PlayFixture::ArmyOf({ { 10, 1001 }, { 11, 1001 }, { 12, 1001 }, { 13, 1001 } }));
    d.meleeCount = d.remoteCount = 5;
    return d;
}

std::string Whole(const BigDecimal& v)
{
    return v.GetIntPart().ToString();
}

// ---- the cases -----------------------------------------------------------------

Expected PlainClaimTappedTwice(Player& t)
{
    t.Frames(60 * 11); // an interstitial is loaded: the claim waits for it
    t.FightTo(true);
    const BigDecimal reward = t.Reward()->reward;
    t.WaitForPlainButton();
    engine::Node* plain = t.Reward()->rewardBtn->GetNode();
    t.TapNode(plain);
    if (plain->ActiveInHierarchy())
        t.TapNode(plain); // before the interstitial has answered
    t.WaitForPrepare();
    return { Whole(reward), 4, PlayFixture::ArmyOf({ { 12, 1001 } }) };
}

Expected PlainClaimThenRestart(Player& t)
{
    t.Frames(60 * 11); // an interstitial is loaded: the claim waits for it
    t.FightTo(true);
    t.WaitForPlainButton();
    t.TapNode(t.Reward()->rewardBtn->GetNode());
    // The process ends while the interstitial plays: nothing was paid yet.
    return { "0", 3, PlayFixture::ArmyOf({ { 12, 1001 } }) };
}

Expected MultiplierAnsweredAfterThePlainClaim(Player& t)
{
    t.VideosLast(8);
    t.FightTo(true);
    const BigDecimal reward = t.Reward()->reward;
    t.Frames(10);
    t.TapNode(t.Reward()->doubleRewardBtn->GetNode());
    // While the video plays the plain claim is taken (its interstitial cannot
    // show over the video and pays at once); the page goes, then the video ends.
    t.WaitForPlainButton();
    t.TapNode(t.Reward()->rewardBtn->GetNode());
    t.WaitForPrepare();
    t.WaitForTheAdToEnd();
    return { Whole(reward), 4, PlayFixture::ArmyOf({ { 12, 1001 } }) };
}

Expected MultiplierTappedTwice(Player& t)
{
    t.VideosLast(1);
    t.FightTo(true);
    const BigDecimal reward = t.Reward()->reward;
    t.Frames(10);
    const float multiple = t.Reward()->lastMultiple;
    engine::Node* button = t.Reward()->doubleRewardBtn->GetNode();
    t.TapNode(button);
    t.TapNode(button);
    t.WaitForTheAdToEnd();
    t.WaitForPrepare();
    return { Whole(reward * BigDecimal(multiple)), 4, PlayFixture::ArmyOf({ { 12, 1001 } }) };
}

Expected MultiplierThenRestart(Player& t)
{
    t.VideosLast(5);
    t.FightTo(true);
    t.TapNode(t.Reward()->doubleRewardBtn->GetNode());
    t.Frames(30);
    return { "0", 3, PlayFixture::ArmyOf({ { 12, 1001 } }) };
}

Expected OfflinePlainTwiceInOneFrame(Player& t)
{
    OfflinePage* page = t.Page<OfflinePage>();
    EXPECT_NE(page, nullptr);
    if (!page)
        return {};
    t.TapTwiceInOneFrame(page->GetChild("content/btnCollect"));
    t.Frames(5);
    return { Whole(PlayerData::levelReward()), 3, PlayFixture::ArmyOf({ { 12, 1001 } }) };
}

Expected OfflineVideoAnsweredAfterThePlainCollect(Player& t)
{
    t.VideosLast(2);
    OfflinePage* page = t.Page<OfflinePage>();
    EXPECT_NE(page, nullptr);
    if (!page)
        return {};
    engine::Node* plain = page->GetChild("content/btnCollect");
    t.TapNode(page->GetChild("content/btnAdCollect"));
    t.TapNode(plain); // the page pays once and goes; the video answers later
    t.WaitForTheAdToEnd();
    return { Whole(PlayerData::levelReward()), 3, PlayFixture::ArmyOf({ { 12, 1001 } }) };
}

Expected OfflineVideoTappedTwice(Player& t)
{
    t.VideosLast(1);
    OfflinePage* page = t.Page<OfflinePage>();
    EXPECT_NE(page, nullptr);
    if (!page)
        return {};
    const int factor = page->factor;
    engine::Node* video = page->GetChild("content/btnAdCollect");
    t.TapNode(video);
    if (video->ActiveInHierarchy())
        t.TapNode(video);
    t.WaitForTheAdToEnd();
    return { Whole(PlayerData::levelReward() * BigDecimal(factor)), 3, PlayFixture::ArmyOf({ { 12, 1001 } }) };
}

Expected OfflineVideoThenRestart(Player& t)
{
    t.VideosLast(5);
    OfflinePage* page = t.Page<OfflinePage>();
    EXPECT_NE(page, nullptr);
    if (page)
        t.TapNode(page->GetChild("content/btnAdCollect"));
    t.Frames(30);
    return { "0", 3, PlayFixture::ArmyOf({ { 12, 1001 } }) };
}

void OfflineOfferedAgain(Player& t)
{
    EXPECT_NE(t.Page<OfflinePage>(), nullptr) << "never collected";
}
void NoOfflineAgain(Player& t)
{
    EXPECT_EQ(t.Page<OfflinePage>(), nullptr) << "collected: the clock restarted";
}

Expected OfflineClosedIsNotOfferedAgainInTheRun(Player& t)
{
    OfflinePage* page = t.Page<OfflinePage>();
    EXPECT_NE(page, nullptr);
    if (!page)
        return {};
    t.TapNode(page->GetChild("content/btnClose"));
    EXPECT_EQ(t.Page<OfflinePage>(), nullptr);
    t.FightTo(false);
    t.WaitForPlainButton();
    t.TapNode(t.Reward()->rewardBtn->GetNode());
    t.WaitForPrepare();
    EXPECT_EQ(t.Page<OfflinePage>(), nullptr) << "offered again in the same run";
    return { "0", 3, PlayFixture::ArmyOf({ { 12, 1001 } }) };
}

Expected DragonCollectTappedTwice(Player& t)
{
    EXPECT_TRUE(t.FramesUntil([&] { return !t.Dragons().empty(); }, 60 * 11));
    if (t.Dragons().empty())
        return {};
    FlyDragonMono* dragon = t.Dragons()[0];
    EXPECT_TRUE(t.FramesUntil([&] { return t.ScreenOf(dragon->GetNode()->GetPosition()).x < 300; }, 600));
    t.Tap(t.ScreenOf(dragon->GetNode()->GetPosition()));
    FlyDragonPage* page = t.Page<FlyDragonPage>();
    EXPECT_NE(page, nullptr);
    if (!page)
        return {};
    const BigDecimal bonus = PlayerData::FlyDragonReward();
    const engine::Vector2 collect = t.ScreenCentre(page->GetChild("content/btnAdCollect"));
    t.Tap(collect);
    t.Tap(collect);
    t.WaitForTheAdToEnd();
    t.Frames(60 * 3); // the gold popup closes
    return { Whole(BigDecimal("10") + bonus), 3, PlayFixture::ArmyOf({ { 12, 1001 } }) };
}

void NoDragonThisLevel(Player& t)
{
    t.Frames(60 * 11);
    EXPECT_TRUE(t.Dragons().empty()) << "the bonus was taken on this level";
}

Expected DragonClosedWhileItsVideoPlays(Player& t)
{
    t.VideosLast(2);
    EXPECT_TRUE(t.FramesUntil([&] { return !t.Dragons().empty(); }, 60 * 11));
    if (t.Dragons().empty())
        return {};
    FlyDragonMono* dragon = t.Dragons()[0];
    EXPECT_TRUE(t.FramesUntil([&] { return t.ScreenOf(dragon->GetNode()->GetPosition()).x < 300; }, 600));
    t.Tap(t.ScreenOf(dragon->GetNode()->GetPosition()));
    FlyDragonPage* page = t.Page<FlyDragonPage>();
    EXPECT_NE(page, nullptr);
    if (!page)
        return {};
    t.TapNode(page->GetChild("content/btnAdCollect"));
    t.TapNode(page->GetChild("content/btnClose")); // the video answers after the page has gone
    t.WaitForTheAdToEnd();
    EXPECT_EQ(PlayerData::gold(), BigDecimal("10")) << "closed: nothing paid";
    return { "10", 3, PlayFixture::ArmyOf({ { 12, 1001 } }) };
}

Expected GiftCollectTappedTwice(Player& t)
{
    GiveUnitPage* page = t.Page<GiveUnitPage>();
    EXPECT_NE(page, nullptr);
    if (!page)
        return {};
    t.TapTwiceInOneFrame(page->GetChild("content/btnCollect"));
    t.Frames(5);
    // Two 1002 in the first free cells of the melee order.
    return { "0", 5, PlayFixture::ArmyOf({ { 12, 1001 }, { 11, 1002 }, { 13, 1002 } }) };
}

void NoGiftAgain(Player& t)
{
    EXPECT_EQ(t.Page<GiveUnitPage>(), nullptr) << "the gift was taken";
}

Expected FreeBatchAnsweredInTheBattle(Player& t)
{
    t.VideosLast(1);
    t.TapNode(t.PrepPage()->GetChild("btns/btnMeleeFree"));
    t.TapBattle(); // the video's answer comes after the prepare page has gone
    t.WaitForTheAdToEnd();
    return { "0", 10,
        PlayFixture::ArmyOf({ { 10, 1001 }, { 11, 1001 }, { 12, 1001 }, { 13, 1001 }, { 14, 1001 }, { 7, 1001 } }) };
}

Expected FreeBatchAnsweredWhileAUnitIsLifted(Player& t)
{
    t.VideosLast(1);
    t.TapNode(t.PrepPage()->GetChild("btns/btnMeleeFree"));
    // The unit in cell 12 (first in the melee order) is lifted while the
    // video plays and put back after it has paid: its cell stays its own.
    const engine::Vector2 cell = t.CellOnScreen(12);
    t.Frame({ { Player::PointerStep::Move, cell }, { Player::PointerStep::Press, cell } });
    for (int i = 0; i < 60 * 2; ++i)
        t.Frame({ { Player::PointerStep::Move, cell } });
    t.Frame({ { Player::PointerStep::Release, cell } });
    t.Frames(8);
    EXPECT_EQ(t.Army(),
        PlayFixture::ArmyOf({ { 10, 1001 }, { 11, 1001 }, { 12, 1001 }, { 13, 1001 }, { 14, 1001 }, { 7, 1001 } }));
    return { "0", 10,
        PlayFixture::ArmyOf({ { 10, 1001 }, { 11, 1001 }, { 12, 1001 }, { 13, 1001 }, { 14, 1001 }, { 7, 1001 } }) };
}

Expected FreeBatchTappedTwice(Player& t)
{
    t.VideosLast(1);
    engine::Node* free = t.PrepPage()->GetChild("btns/btnMeleeFree");
    t.TapNode(free);
    t.TapNode(free); // the first video still plays: the second cannot show
    t.WaitForTheAdToEnd();
    return { "0", 10,
        PlayFixture::ArmyOf({ { 10, 1001 }, { 11, 1001 }, { 12, 1001 }, { 13, 1001 }, { 14, 1001 }, { 7, 1001 } }) };
}

Expected FreeBatchThenRestart(Player& t)
{
    t.VideosLast(5);
    t.TapNode(t.PrepPage()->GetChild("btns/btnMeleeFree"));
    t.Frames(30);
    return { "0", 10, PlayFixture::ArmyOf({ { 10, 1001 }, { 11, 1001 }, { 12, 1001 }, { 13, 1001 } }) };
}

Expected PurchaseTappedTwice(Player& t)
{
    // Past the free units: 160 x 1.21 = 193.6, then 288 x 1.21 = 348.48, each
    // charged as whole gold rounded up.
    engine::Node* melee = t.PrepPage()->GetChild("btns/btnMelee");
    t.TapTwiceInOneFrame(melee);
    // Each press is one purchase: two units, each price paid once.
    return { "99457", 3, PlayFixture::ArmyOf({ { 12, 1001 }, { 11, 1001 }, { 13, 1001 } }) };
}

Expected MergeThenRestart(Player& t)
{
    t.Drag(t.CellOnScreen(11), t.CellOnScreen(12));
    if (UnitUnlockPage* unlock = t.Page<UnitUnlockPage>())
        t.TapNode(unlock->GetNode()->Find("content/btnClose"));
    return { "0", 3, PlayFixture::ArmyOf({ { 12, 1002 } }) };
}

Expected TutorialEnd(Player& t)
{
    // Level 2's guide: buy the melee unit, merge it, win, claim.
    EXPECT_TRUE(t.FramesUntil([&] { return t.GuideClone("btnMelee") != nullptr; }, 60));
    if (!t.GuideClone("btnMelee"))
        return {};
    t.TapNode(t.GuideClone("btnMelee"));
    t.Drag(t.CellOnScreen(11), t.CellOnScreen(13));
    if (UnitUnlockPage* unlock = t.Page<UnitUnlockPage>())
        t.TapNode(unlock->GetNode()->Find("content/btnClose"));
    EXPECT_TRUE(t.FramesUntil([&] { return t.GuideClone("btnBattle") != nullptr; }, 60));
    if (!t.GuideClone("btnBattle"))
        return {};
    t.TapNode(t.GuideClone("btnBattle"));
    t.Frames(2);
    t.WipeOut(t.Enemies());
    EXPECT_TRUE(t.FramesUntil([&] { return t.RewardOpen(); }, 60 * 20));
    t.WaitForPlainButton();
    t.TapNode(t.Reward()->rewardBtn->GetNode());
    for (int i = 0; i < 60 * 10 && !t.BackInPrepare(); ++i) {
        engine::ads::MobileAds::Tick(1.0f / 60.0f);
        t.Frame();
    }
    EXPECT_EQ(PlayerData::level(), 3);
    return { PlayerData::gold().ToString(), 3, t.Army() };
}

const PayCase kCases[] = {
    { "PlainClaimTappedTwice", nullptr, [] { return Level3("0"); }, false, PlainClaimTappedTwice, nullptr },
    { "PlainClaimThenRestart", nullptr, [] { return Level3("0"); }, false, PlainClaimThenRestart, nullptr },
    { "MultiplierAnsweredAfterThePlainClaim", nullptr, [] { return Level3("0"); }, false,
        MultiplierAnsweredAfterThePlainClaim, nullptr },
    { "MultiplierTappedTwice", nullptr, [] { return Level3("0"); }, false, MultiplierTappedTwice, nullptr },
    { "MultiplierThenRestart", nullptr, [] { return Level3("0"); }, false, MultiplierThenRestart, nullptr },
    { "OfflinePlainTwiceInOneFrame", nullptr, [] { return Level3("0"); }, true, OfflinePlainTwiceInOneFrame,
        NoOfflineAgain },
    { "OfflineVideoAnsweredAfterThePlainCollect", nullptr, [] { return Level3("0"); }, true,
        OfflineVideoAnsweredAfterThePlainCollect, NoOfflineAgain },
    { "OfflineVideoTappedTwice", nullptr, [] { return Level3("0"); }, true, OfflineVideoTappedTwice, NoOfflineAgain },
    { "OfflineVideoThenRestart", nullptr, [] { return Level3("0"); }, true, OfflineVideoThenRestart,
        OfflineOfferedAgain },
    { "OfflineClosedIsNotOfferedAgainInTheRun", nullptr, [] { return Level3("0"); }, true,
        OfflineClosedIsNotOfferedAgainInTheRun, OfflineOfferedAgain },
    { "DragonCollectTappedTwice", nullptr, ShortOfGold, false, DragonCollectTappedTwice, NoDragonThisLevel },
    { "DragonClosedWhileItsVideoPlays", nullptr, ShortOfGold, false, DragonClosedWhileItsVideoPlays, nullptr },
    { "GiftCollectTappedTwice", nullptr,
        [] {
            return Save(5, "0", PlayFixture::ArmyOf({ { 12, 1001 } }));
        },
        false, GiftCollectTappedTwice, NoGiftAgain },
    { "FreeBatchAnsweredInTheBattle", nullptr, FreeBatchLevel, false, FreeBatchAnsweredInTheBattle, nullptr },
    { "FreeBatchAnsweredWhileAUnitIsLifted", nullptr, FreeBatchLevel, false, FreeBatchAnsweredWhileAUnitIsLifted,
        nullptr },
    { "FreeBatchTappedTwice", nullptr, FreeBatchLevel, false, FreeBatchTappedTwice, nullptr },
    { "FreeBatchThenRestart", nullptr, FreeBatchLevel, false, FreeBatchThenRestart, nullptr },
    { "PurchaseTappedTwice", nullptr,
        [] {
            PlayerData::GameData d = Level3("100000");
            d.meleeCount = 2;
            return d;
        },
        false, PurchaseTappedTwice, nullptr },
    { "MergeThenRestart", nullptr,
        [] {
            return Level3("0", PlayFixture::ArmyOf({ { 11, 1001 }, { 12, 1001 } }));
        },
        false, MergeThenRestart, nullptr },
    { "TutorialEnd", nullptr,
        [] {
            PlayerData::GameData d = Save(2, "100", PlayFixture::ArmyOf({ { 1, 2001 }, { 12, 1001 } }));
            d.meleeMaxId = 1001;
            d.remoteMaxId = 2001;
            return d;
        },
        false, TutorialEnd, nullptr },
};

INSTANTIATE_TEST_SUITE_P(
    Places, PaysOnce, ::testing::ValuesIn(kCases), [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Operations, OneWrite,
    ::testing::Values(OneWriteCase { "Purchase",
                          [] {
                              PlayerData::GameData d = Level3("100000");
                              d.meleeCount = 2;
                              return d;
                          },
                          [](Player& t) { t.TapNode(t.PrepPage()->GetChild("btns/btnMelee")); } },
        OneWriteCase { "Gift",
            [] {
                return Save(5, "0", PlayFixture::ArmyOf({ { 12, 1001 } }));
            },
            [](Player& t) { t.TapNode(t.Page<GiveUnitPage>()->GetChild("content/btnCollect")); } },
        OneWriteCase { "FreeBatch", FreeBatchLevel,
            [](Player& t) {
                t.TapNode(t.PrepPage()->GetChild("btns/btnMeleeFree"));
                t.WaitForTheAdToEnd();
            } }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

/*
 * Drives the prepare page by taps, by Refresh and by its guide hooks, and compares what it shows
 * with the player's data. A typical test sets gold or level in PlayerData, calls Refresh so the
 * page takes the change in, and reads texts and visible nodes back. Taps are judged by the calls
 * the fixture's controller has recorded. The page pointer is null until Open has run, so Open
 * comes before the first use of it.
 */
#include "ui/pages/PreparePage.h"

#include "tests/ui/PageFixture.h"
#include "ui/widgets/ItemList.h"

namespace {

using pagetest::PageFixture;

// Keeps the page between Open and the checks; the strip test relies on the null start value to
// open it just once.
class PreparePageTest : public PageFixture {
protected:
    PreparePage* page = nullptr;
    void Open()
    {
        // Past the free first purchases, so that both prices are above 0.
        PlayerData::SetMeleeCount(10);
        PlayerData::SetRemoteCount(10);
        page = pages->OpenPage<PreparePage>();
        Frame();
    }
    // The shown strip nodes: for each, true when it is the not-yet-complete one.
    std::vector<bool> Strip()
    {
        // Hidden nodes are skipped, because the list can hold more nodes than the level needs.
        // Each shown one must display exactly one of its two faces; level 15 gives four false
        // entries and a true one at the end.
        std::vector<bool> out;
        for (engine::Node* item : page->progress->GetComponent<ItemList>()->itemList)
            if (item->ActiveSelf()) {
                EXPECT_NE(Shown(item->Find("complete")), Shown(item->Find("unComplete")));
                out.push_back(Shown(item->Find("unComplete")));
            }
        return out;
    }
};

TEST_F(PreparePageTest, FreshSaveShowsLevelOneWithPricesAndGold)
{
    Open();
    EXPECT_EQ(TextOf(page->txtPass.Get()), "Level  1");
    EXPECT_EQ(TextOf(page->txtGold.Get()), Gold(PlayerData::gold()));
    EXPECT_EQ(TextOf(page->txtMelee.Get()), Gold(PlayerData::meleePrice()));
    EXPECT_EQ(TextOf(page->txtRemote.Get()), Gold(PlayerData::remotePrice()));
    EXPECT_FALSE(Shown(page->mask.Get()));
    EXPECT_EQ(Strip(), (std::vector<bool> { true }));
    // The two level icons: this level's and the one ten levels ahead.
    auto icon = [](engine::Node* n) { return n->GetComponent<engine::UiImage>()->GetSpritePtr(); };
    EXPECT_EQ(icon(page->icon1.Get()), ABManager::I().GetUnitIcon(PlayerData::levelConfig().SmallIcon));
    // The save starts at level 1, so the icon ten levels ahead belongs to level 11.
    EXPECT_EQ(icon(page->icon2.Get()), ABManager::I().GetUnitIcon(ConfigManager::GetLevelConfig(11).SmallIcon));
    // Guards the comparisons above, which would also hold between two null sprites.
    ASSERT_NE(icon(page->icon1.Get()), nullptr);
}

TEST_F(PreparePageTest, ProgressStripShowsTheBlockOfTenUpToTheLevel)
{
    struct Case {
        int level;
        size_t nodes;
    };
    // The strip holds the level's place in its block of ten, (level - 1) % 10 + 1: 15 gives 5 and
    // 20 gives 10, while 11 starts again at 1. Going from 30 to 11 also shows that nodes left from
    // the longer strip are hidden.
    for (Case c :
        { Case { 10, 10 }, Case { 20, 10 }, Case { 30, 10 }, Case { 11, 1 }, Case { 15, 5 }, Case { 1, 1 } }) {
        PlayerData::SetLevel(c.level);
        // The level is set first, so the first case tests opening at level 10 and the later ones a
        // Refresh of the open page.
        if (!page)
            Open();
        else
            page->Refresh();
        std::vector<bool> expected(c.nodes, false);
        expected.back() = true;
        EXPECT_EQ(Strip(), expected) << "level " << c.level;
        EXPECT_EQ(TextOf(page->txtPass.Get()), "Level  " + std::to_string(c.level));
    }
}

TEST_F(PreparePageTest, BuyButtonOrItsFreeTwinByPriceAgainstGold)
{
    Open();
    // Gold equal to the price is enough to buy; one less swaps the button for its free twin.
    PlayerData::SetGold(PlayerData::remotePrice());
    page->Refresh();
    EXPECT_TRUE(Shown(page->btnRemote.Get()));
    EXPECT_FALSE(Shown(page->btnRemoteFree.Get()));
    PlayerData::SetGold(PlayerData::remotePrice() - BigDecimal(1));
    page->Refresh();
    EXPECT_FALSE(Shown(page->btnRemote.Get()));
    EXPECT_TRUE(Shown(page->btnRemoteFree.Get()));

    PlayerData::SetGold(PlayerData::meleePrice());
    page->Refresh();
    EXPECT_TRUE(Shown(page->btnMelee.Get()));
    EXPECT_FALSE(Shown(page->btnMeleeFree.Get()));
    PlayerData::SetGold(PlayerData::meleePrice() - BigDecimal(1));
    page->Refresh();
    EXPECT_FALSE(Shown(page->btnMelee.Get()));
    EXPECT_TRUE(Shown(page->btnMeleeFree.Get()));
    EXPECT_EQ(TextOf(page->txtGold.Get()), Gold(PlayerData::gold()));
}

TEST_F(PreparePageTest, FreeCountShownOnlyAboveOne)
{
    Open();
    // A copy is changed and handed back through SetLevelConfig. The label is filled in for a count
    // of 1 as well, as X1, and just hidden.
    LevelConfig config = PlayerData::levelConfig();
    for (int count : { 1, 2 }) {
        config.UnitCount = count;
        PlayerData::SetLevelConfig(config);
        page->Refresh();
        EXPECT_EQ(page->txtMeleeCount->ActiveSelf(), count > 1) << count;
        EXPECT_EQ(page->txtRemoteCount->ActiveSelf(), count > 1) << count;
        EXPECT_EQ(TextOf(page->txtMeleeCount.Get()), "X" + std::to_string(count));
        EXPECT_EQ(TextOf(page->txtRemoteCount.Get()), "X" + std::to_string(count));
    }
}

TEST_F(PreparePageTest, TapsReachTheController)
{
    Open();
    // Enough gold brings up the paid buttons, and 0 later brings up the free ones; a tap needs its
    // button shown.
    PlayerData::SetGold(BigDecimal("1000000000"));
    page->Refresh();
    Tap(page->btnMelee.Get());
    Tap(page->btnRemote.Get());
    Tap(page->btnBattle.Get());
    PlayerData::SetGold(BigDecimal(0));
    page->Refresh();
    Tap(page->btnMeleeFree.Get());
    Tap(page->btnRemoteFree.Get());
    EXPECT_EQ(controller.calls,
        (std::vector<std::string> {
            "CreateMeleeUnit", "CreateRemoteUnit", "StartBattle", "CreateFreeMeleeUnit", "CreateFreeRemoteUnit" }));
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "click"), 5);

    // Without a controller the tap is logged and skipped.
    GameControllerApi::Clear(&controller);
    engine::LogCapture log;
    engine::SetLogToStderr(false);
    Tap(page->btnMeleeFree.Get());
    engine::SetLogToStderr(true);
    EXPECT_TRUE(log.Contains("CreateFreeMeleeUnit: no game controller"));
    EXPECT_EQ(controller.calls.size(), 5u);
}

TEST_F(PreparePageTest, UnitLimitMakesTheShownBuyButtonsInertAndGrey)
{
    Open();
    FillArmy();
    page->Refresh();
    // Which melee button is shown depends on the gold, so the test takes the visible one; the
    // limit still has to disable all four, hidden ones included.
    engine::Node* shown = Shown(page->btnMelee.Get()) ? page->btnMelee.Get() : page->btnMeleeFree.Get();
    EXPECT_TRUE(Shown(shown));
    for (engine::Node* b :
        { page->btnMelee.Get(), page->btnMeleeFree.Get(), page->btnRemote.Get(), page->btnRemoteFree.Get() }) {
        EXPECT_TRUE(Grey(b)) << b->GetName();
        EXPECT_FALSE(b->GetComponent<engine::Button>()->IsInteractable()) << b->GetName();
    }
    Tap(shown);
    EXPECT_TRUE(controller.calls.empty());

    // A merge frees a cell: the next Refresh makes the buttons react again.
    FillArmy(1);
    page->Refresh();
    EXPECT_FALSE(Grey(shown));
    Tap(shown);
    EXPECT_EQ(controller.calls.size(), 1u);
}

TEST_F(PreparePageTest, GuideHooksAndRefresh)
{
    Open();
    engine::LogCapture log;
    engine::SetLogToStderr(false);
    page->ShowRemoteBtn();
    EXPECT_TRUE(Shown(page->mask.Get()));
    EXPECT_TRUE(Shown(page->btnRemote.Get()));
    EXPECT_FALSE(Shown(page->btnMelee.Get()));
    EXPECT_FALSE(Shown(page->btnMeleeFree.Get()));
    page->ShowMeleeBtn();
    // Each hook brings up its own button and hides the one of the step before it.
    EXPECT_TRUE(Shown(page->btnMelee.Get()));
    EXPECT_FALSE(Shown(page->btnRemote.Get()));
    page->ShowBattleBtn();
    EXPECT_FALSE(Shown(page->mask.Get()));
    EXPECT_TRUE(Shown(page->btnBattle.Get()));
    EXPECT_FALSE(Shown(page->btnMelee.Get()));
    page->AllHide();
    EXPECT_FALSE(Shown(page->btnBattle.Get()));
    engine::SetLogToStderr(true);
    for (const char* line : { "EnterGuide1", "EnterGuide2", "EnterGuide3", "EnterGuide4" })
        EXPECT_TRUE(log.Contains(line)) << line;

    // Refresh brings back a buy or free button of each kind, not the battle button.
    page->Refresh();
    EXPECT_FALSE(Shown(page->btnBattle.Get()));
    EXPECT_NE(Shown(page->btnMelee.Get()), Shown(page->btnMeleeFree.Get()));
    EXPECT_NE(Shown(page->btnRemote.Get()), Shown(page->btnRemoteFree.Get()));
    // Hooks are reachable by name, as the guides call them.
    EXPECT_GT(page->GetNode()->CallMethod("ShowBattleBtn"), 0);
    EXPECT_TRUE(Shown(page->btnBattle.Get()));
}

} // namespace

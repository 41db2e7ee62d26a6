/*
 * Checks the battle page's gold and health strips, the reward page with its turning multiplier
 * dial, and the transition page. Reward tests create the page, set outcome and amount, then step
 * frames and tap its buttons. The fixture's controller stands in for the ads: it records requests
 * and lets a test end an interstitial or fail or finish a video. Payment is judged by the player's
 * gold and level and by the popup that follows. Tests that need a known multiple stop the dial
 * first and then turn the pointer by hand.
 */
#include "engine/core/Time.h"
#include "tests/ui/PageFixture.h"
#include "ui/framework/AnimationPage.h"
#include "ui/framework/PopupPage.h"
#include "ui/pages/BattlePage.h"
#include "ui/pages/RewardPage.h"

namespace {

using pagetest::PageFixture;

// Adds helpers for opening a reward page, aiming its pointer and finding the popup to the shared
// page fixture.
class BattleRewardPageTest : public PageFixture {
protected:
    // Sets the reward before any frame has run, so tests can also look at the page's state ahead
    // of its first frame.
    RewardPage* OpenReward(bool win, const BigDecimal& reward)
    {
        RewardPage* page = ABManager::I().RewardPagePrefab()->Create();
        page->SetReward(win, reward);
        return page;
    }
    // Points the pointer at `angle` degrees (counter-clockwise from its rest).
    static void Point(RewardPage* page, float angle) { page->arrow->SetLocalEulerAngles({ 0, 0, angle }); }
    // Gives null for no popup and also for more than one, so a non-null result proves that exactly
    // one was opened.
    PopupPage* Popup()
    {
        auto found = world->FindObjectsOfType<PopupPage>();
        return found.size() == 1 ? found[0] : nullptr;
    }
};

TEST_F(BattleRewardPageTest, BattlePageShowsRunningGoldAndBothStrips)
{
    BattlePage* page = ABManager::I().BattlePagePrefab()->Create();
    ASSERT_EQ(BattlePage::I(), page);
    EXPECT_EQ(page->GetNode()->GetParent(), pages->GetNode());
    Frame(); // first active frame: RefreshReward(0, 0)
    EXPECT_EQ(TextOf(page->txtGold.Get()), Gold(PlayerData::GetCurReward(BigDecimal(0.0f)) + PlayerData::gold()));
    EXPECT_FLOAT_EQ(page->enemyHp->GetLocalScale().x, 1);

    // The arguments are damage shares and the strips show what is left: 1 - 0.5 = 0.5 for the
    // enemy and 1 - 0.25 = 0.75 for the player.
    page->RefreshReward(0.5f, 0.25f);
    EXPECT_FLOAT_EQ(page->enemyHp->GetLocalScale().x, 0.5f);
    EXPECT_FLOAT_EQ(page->playerHp->GetLocalScale().x, 0.75f);
    EXPECT_FLOAT_EQ(page->playerHp->GetLocalScale().y, 1);
    EXPECT_EQ(TextOf(page->txtGold.Get()), Gold(PlayerData::GetCurReward(BigDecimal("0.5")) + PlayerData::gold()));
    // Guards the check above: with a reward of zero it would pass even if the text ignored the
    // progress.
    ASSERT_NE(PlayerData::GetCurReward(BigDecimal("0.5")), BigDecimal(0));
}

// Checks the sector arithmetic on its own first, then that the template draws and labels its
// sectors to match.
TEST_F(BattleRewardPageTest, DialSectorsAreFortyFiveDegreesAndMatchTheirLabels)
{
    struct Case {
        float angle;
        int sector;
    };
    // Sectors are centred on multiples of 45, so each reaches 22.5 degrees to both sides. At 337.5
    // the nearest multiple is 8 * 45 = 360, which wraps round to sector 0.
    for (Case c : { Case { 0, 0 }, Case { 22.4f, 0 }, Case { 22.5f, 1 }, Case { 67.4f, 1 }, Case { 67.5f, 2 },
             Case { 180, 4 }, Case { 337.4f, 7 }, Case { 337.5f, 0 }, Case { 359.9f, 0 } })
        EXPECT_EQ(RewardPage::SectorOf(c.angle, 45, 8), c.sector) << c.angle;
    // Sector 1 is centred on 51 and begins at 25.5, so 50 falls into it.
    EXPECT_EQ(RewardPage::SectorOf(50, 51, 7), 1); // 360 / 7 in whole numbers

    // The template's dial: sector k drawn at k * 45 degrees, labelled with its multiple.
    RewardPage* page = OpenReward(true, BigDecimal(100));
    Frame();
    // Fatal, because the loop below indexes eight multiples.
    ASSERT_EQ(page->multiples.size(), 8u);
    EXPECT_FLOAT_EQ(page->range, 45);
    engine::Node* dial = page->arrow->GetParent();
    for (int k = 0; k < 8; ++k) {
        engine::Node* sector = dial->Find("s" + std::to_string(k));
        ASSERT_NE(sector, nullptr) << k;
        float z = sector->GetLocalEulerAngles().z;
        // Adding 360 before the remainder makes negative angles comparable: -45 becomes 315, the
        // place of sector 7.
        EXPECT_NEAR(std::fmod(z + 360.0f, 360.0f), 45.0f * float(k), 0.01f) << k;
        EXPECT_EQ(TextOf(dial->Find("m" + std::to_string(k))), "x" + UITools::ToText(page->multiples[size_t(k)])) << k;
    }
}

TEST_F(BattleRewardPageTest, SetRewardShowsTheOutcome)
{
    for (bool win : { true, false }) {
        // Without this the second round would still hold the first round's sound.
        sounds.clear();
        RewardPage* page = OpenReward(win, BigDecimal(480));
        EXPECT_EQ(sounds, (std::vector<std::string> { win ? "victory" : "fail" }));
        EXPECT_EQ(page->winImg->ActiveSelf(), win);
        EXPECT_EQ(page->failedImg->ActiveSelf(), !win);
        EXPECT_EQ(TextOf(page->txtReward.Get()), Gold(BigDecimal(480)));
        EXPECT_EQ(TextOf(page->txtBtnReward.Get()), Gold(BigDecimal(480)));
        // Removes the page at once, so the defeat round does not run beside the victory page.
        engine::DestroyImmediate(page->GetNode());
    }
}

TEST_F(BattleRewardPageTest, PointerTurnsAndRewritesTheMultipleOnlyWhenItChanges)
{
    RewardPage* page = OpenReward(true, BigDecimal(100));
    Frame();
    EXPECT_NE(page->arrow->GetLocalEulerAngles().z, 0); // it turns
    // Looks the sector up by its multiple, so the test does not depend on the order of the dial.
    int five = int(std::find(page->multiples.begin(), page->multiples.end(), 5.0f) - page->multiples.begin());
    // A multiple that is not found gives the size of the list, 8, and ends the test here.
    ASSERT_LT(five, 8);
    // Stops the pointer, or the next frame would turn it away from the chosen angle.
    page->speed = 0;
    Point(page, 45.0f * float(five));
    Frame();
    EXPECT_EQ(TextOf(page->txtBtnReward.Get()), Gold(BigDecimal(500)));
    EXPECT_FLOAT_EQ(page->lastMultiple, 5);

    // Two neighbouring sectors with the same multiple leave the text alone.
    int a = -1;
    // Looks for a neighbouring pair with equal multiples, with sector 7 next to sector 0; a stays
    // -1 if the dial has none, and the check is then skipped.
    for (int k = 0; k < 8 && a < 0; ++k)
        if (page->multiples[size_t(k)] == page->multiples[size_t((k + 1) % 8)])
            a = k;
    if (a >= 0) {
        // The first frame makes this multiple the current one. The marker text written afterwards
        // would be overwritten if the next sector caused a rewrite.
        Point(page, 45.0f * float(a));
        Frame();
        page->txtBtnReward->GetComponent<engine::Text>()->text = "untouched";
        Point(page, 45.0f * float(a + 1));
        Frame();
        EXPECT_EQ(TextOf(page->txtBtnReward.Get()), "untouched");
    }
}

// Follows the free way out of a defeat: delayed button, interstitial, payment, popup, and finally
// the page closing behind the popup.
TEST_F(BattleRewardPageTest, PlainCollectAppearsAfterTheDelayAndPaysAfterTheInterstitial)
{
    controller.damageProportion = 0.3f; // a defeat
    PlayerData::SetGold(BigDecimal(1000));
    // Worked out from the same 0.3 as the controller's damage share, so the expected payment
    // matches the battle.
    const BigDecimal base = PlayerData::GetCurReward(BigDecimal("0.3"));
    RewardPage* page = OpenReward(false, base);
    engine::Ref<engine::Node> node(page->GetNode());
    engine::Node* plain = page->rewardBtn->GetNode();
    EXPECT_FALSE(plain->ActiveSelf()) << "drawn before its first frame: the plain button must not show";
    Frame(0.1f);
    EXPECT_FALSE(plain->ActiveSelf());
    // 0.1 + 1.8 = 1.9 s keeps the button hidden; the next 0.2 s reach 2.1 s and show it, which
    // places the delay at about 2 s.
    Frames(1.8f);
    EXPECT_FALSE(plain->ActiveSelf());
    Frames(0.2f);
    EXPECT_TRUE(plain->ActiveSelf());

    Tap(plain);
    // The tap has only asked for the ad; the gold is compared once the ad has ended.
    EXPECT_EQ(controller.calls, (std::vector<std::string> { "ShowInterstitial" }));
    controller.EndInterstitial();
    // The plain amount is paid, whatever multiple the pointer stands on.
    EXPECT_EQ(PlayerData::gold(), BigDecimal(1000) + base);
    EXPECT_EQ(PlayerData::level(), 1);
    EXPECT_FALSE(page->isStop);
    PopupPage* popup = Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(TextOf(popup->GetChild("content/txtReward")), Gold(base));
    EXPECT_TRUE(node); // the page waits under the popup

    Tap(popup->GetChild("content/btnClose"));
    Frame();
    EXPECT_FALSE(node);
    EXPECT_EQ(controller.calls.back(), "OnReceiveLevelReward");
    // Closing the popup must report the reward exactly once, as a second report would move the
    // game on twice.
    EXPECT_EQ(std::count(controller.calls.begin(), controller.calls.end(), "OnReceiveLevelReward"), 1);
}

// Takes the video way through a failure and a success, and makes sure that the two ways of
// collecting cannot both pay.
TEST_F(BattleRewardPageTest, MultiplierPaysThePointedMultipleOnlyAfterAWatchedVideo)
{
    controller.damageProportion = 0.3f;
    PlayerData::SetGold(BigDecimal(1000));
    const BigDecimal base = PlayerData::GetCurReward(BigDecimal("0.3"));
    RewardPage* page = OpenReward(false, base);
    Frame();
    page->speed = 0;
    int three = int(std::find(page->multiples.begin(), page->multiples.end(), 3.0f) - page->multiples.begin());
    ASSERT_LT(three, 8);
    Point(page, 45.0f * float(three));
    Frame();

    // The tap stops the pointer; a video that fails pays nothing and lets it turn again.
    Tap(page->doubleRewardBtn->GetNode());
    EXPECT_TRUE(page->isStop);
    // Tapped again while the first video is still pending.
    Tap(page->doubleRewardBtn->GetNode());
    EXPECT_EQ(controller.videos.size(), 1u) << "no second video while one is under way";
    controller.FailVideo();
    EXPECT_EQ(PlayerData::gold(), BigDecimal(1000));
    // The failure releases the dial, which is also what lets the next tap ask for another video.
    EXPECT_FALSE(page->isStop);
    EXPECT_EQ(Popup(), nullptr);

    Tap(page->doubleRewardBtn->GetNode());
    controller.WatchVideo();
    EXPECT_TRUE(page->isStop);
    // Three times the base on top of the 1000, and nothing from the failed attempt.
    EXPECT_EQ(PlayerData::gold(), BigDecimal(1000) + base * BigDecimal(3));
    EXPECT_EQ(PlayerData::level(), 1); // a defeat repeats the level
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(TextOf(Popup()->GetChild("content/txtReward")), Gold(base * BigDecimal(3)));

    // A late interstitial answer (the plain button tapped meanwhile) pays nothing more.
    page->ClickRewardBtn1();
    // The reward has already been collected by the video, so the answer to this ad must be
    // ignored.
    controller.EndInterstitial();
    EXPECT_EQ(PlayerData::gold(), BigDecimal(1000) + base * BigDecimal(3));
}

TEST_F(BattleRewardPageTest, VictoryAdvancesTheLevel)
{
    controller.damageProportion = 1;
    RewardPage* page = OpenReward(true, PlayerData::GetCurReward(BigDecimal(1)));
    // Just past the two-second delay, so the plain button is there to be tapped.
    Frames(2.1f);
    Tap(page->rewardBtn->GetNode());
    controller.EndInterstitial();
    // The counterpart of the defeat tests, where the level stays at 1 after payment.
    EXPECT_EQ(PlayerData::level(), 2);
}

// Plays both transition states and checks when the callback runs relative to the animation's end
// and the page's removal.
TEST_F(BattleRewardPageTest, TransitionPlaysItsStateThenRunsTheCallbackOnceGone)
{
    for (const char* state : { "State1", "State2" }) {
        int ran = 0;
        // Declared before the page, because the callback captures it by reference; it is filled in
        // after OpenPage and must be set by the time the callback runs.
        engine::Ref<engine::Node> node;
        AnimationPage* page = pages->OpenPage<AnimationPage>(AnimationPage::PageArg(
            [&] {
                ++ran;
                EXPECT_TRUE(node->IsDestroying());
            },
            state));
        node = engine::Ref<engine::Node>(page->GetNode());
        EXPECT_EQ(page->animator->CurrentStateName(), state);
        float length = page->animator->CurrentLength();
        // Makes sure that stopping 0.1 s before the end still covers a real stretch of the
        // animation.
        EXPECT_GT(length, 0.3f);
        Frames(length - 0.1f, 0.05f);
        EXPECT_EQ(ran, 0);
        // Carries the time from 0.1 s before the end to 0.1 s after it, a margin of two 0.05 s
        // steps on either side.
        Frames(0.2f, 0.05f);
        EXPECT_EQ(ran, 1) << state;
        EXPECT_FALSE(node);
    }
    engine::SetLogToStderr(false);
    // A transition opened without its argument has no state to play and must throw.
    EXPECT_THROW(pages->OpenPage<AnimationPage>(), GameException);
    engine::SetLogToStderr(true);
}

} // namespace

/*
 * Opens popup pages, taps their buttons and checks the gold paid, the controller calls recorded
 * and the pages still alive. Rewards run through a chain: the reward page pays into PlayerData,
 * opens a PopupPage with the amount, and the controller has its call once that popup has closed.
 * Videos wait in the controller until WatchVideo answers them, so a test can also let one go
 * unanswered. Closed pages may linger until a frame has run, so Count leaves out nodes that are
 * being destroyed.
 */
#include "tests/ui/PageFixture.h"
#include "ui/framework/PopupPage.h"
#include "ui/popups/FlyDragonPage.h"
#include "ui/popups/GiveUnitPage.h"
#include "ui/popups/OfflinePage.h"
#include "ui/popups/SceneUnlockPage.h"
#include "ui/popups/UnitUnlockPage.h"

namespace {

using pagetest::PageFixture;

class PopupPagesTest : public PageFixture {
protected:
    template <class T> T* Only()
    {
        // Null stands for none as well as for several, so a test that expects one popup also fails
        // on a second.
        auto found = world->FindObjectsOfType<T>();
        return found.size() == 1 ? found[0] : nullptr;
    }
    template <class T> size_t Count()
    {
        size_t n = 0;
        // A closed page can still be found until its node is gone; it adds 0 here, an open one 1.
        for (T* p : world->FindObjectsOfType<T>())
            n += !p->GetNode()->IsDestroying();
        return n;
    }
    // Opens a popup page that binds in Start, and runs that first frame.
    template <class T> T* OpenStarted(bool underRewardCanvas = false)
    {
        T* page = underRewardCanvas ? rewards->OpenPage<T>() : pages->OpenPage<T>();
        Frame();
        return page;
    }
};

TEST_F(PopupPagesTest, GoldPopupClosesOnceByTimerOrTap)
{
    int closed = 0;
    PopupPage* popup = pages->OpenPage<PopupPage>(PopupPage::PageArg(BigDecimal(1234), [&] { ++closed; }));
    // The reference turns false once its node is destroyed, where the plain popup pointer would
    // dangle.
    engine::Ref<engine::Node> node(popup->GetNode());
    EXPECT_EQ(TextOf(popup->GetChild("content/txtReward")), Gold(BigDecimal(1234)));
    EXPECT_EQ(sounds, (std::vector<std::string> { "gold" }));
    // The popup is open at 1.9 seconds and closed at 2.1, so its timer ends in between.
    Frames(1.9f);
    EXPECT_EQ(closed, 0);
    Frames(0.2f);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(node);

    // A tap on the mask in the frame in which the timer runs out closes it once.
    closed = 0;
    popup = pages->OpenPage<PopupPage>(PopupPage::PageArg(BigDecimal(5), [&] { ++closed; }));
    engine::Vector2 maskPoint = { 40, 40 };
    // Steps of 0.05 bring the popup to 1.95 seconds; the single frame of 0.1 then passes the limit
    // with the tap already waiting, so both reasons to close meet. The three seconds after it
    // would show a second callback.
    Frames(1.95f, 0.05f);
    engine::Input::BeginFrame();
    engine::Input::Press(maskPoint);
    engine::Input::Release(maskPoint);
    Frame(0.1f);
    engine::Input::BeginFrame();
    Frames(3);
    EXPECT_EQ(closed, 1);

    engine::SetLogToStderr(false);
    // Opened without its argument the popup throws; the log is muted because the error is
    // expected.
    EXPECT_THROW(pages->OpenPage<PopupPage>(), GameException);
    engine::SetLogToStderr(true);
}

TEST_F(PopupPagesTest, OfflineRewardPlainVideoAndClose)
{
    const BigDecimal reward = PlayerData::levelReward();
    // With a reward of 0 the gold checks below would pass without a payment.
    ASSERT_GT(reward, BigDecimal(0));
    PlayerData::SetGold(BigDecimal(1000));

    OfflinePage* page = OpenStarted<OfflinePage>();
    EXPECT_EQ(TextOf(page->GetChild("content/txtReward")), Gold(reward));
    Tap(page->GetChild("content/btnCollect"));
    EXPECT_EQ(PlayerData::gold(), BigDecimal(1000) + reward);
    EXPECT_EQ(Count<OfflinePage>(), 0u);
    ASSERT_EQ(Count<PopupPage>(), 1u);
    EXPECT_EQ(TextOf(Only<PopupPage>()->GetChild("content/txtReward")), Gold(reward));
    Tap(Only<PopupPage>()->GetChild("content/btnClose"));
    // One entry in all: collecting and closing the popup together report to the controller once.
    EXPECT_EQ(controller.calls, (std::vector<std::string> { "OnReceiveOfflineReward" }));
    Frame();

    // The video pays `factor` times; a video that never answers pays nothing.
    controller.calls.clear();
    PlayerData::SetGold(BigDecimal(1000));
    page = OpenStarted<OfflinePage>();
    Tap(page->GetChild("content/btnAdCollect"));
    // Dropping the waiting video stands for one that never answers. The page has to stay open, so
    // the second tap can ask again.
    controller.videos.clear();
    EXPECT_EQ(PlayerData::gold(), BigDecimal(1000));
    EXPECT_EQ(Count<OfflinePage>(), 1u);
    Tap(page->GetChild("content/btnAdCollect"));
    controller.WatchVideo();
    EXPECT_EQ(PlayerData::gold(), BigDecimal(1000) + reward * BigDecimal(2));
    EXPECT_EQ(TextOf(Only<PopupPage>()->GetChild("content/txtReward")), Gold(reward * BigDecimal(2)));
    // This time nobody taps the popup; 2.1 seconds are enough for its timer to close it.
    Frames(2.1f);
    EXPECT_EQ(controller.calls.back(), "OnReceiveOfflineReward");

    // Closing pays nothing and refreshes the prepare page through the controller.
    controller.calls.clear();
    page = OpenStarted<OfflinePage>();
    BigDecimal before = PlayerData::gold();
    Tap(page->GetChild("content/btnClose"));
    EXPECT_EQ(PlayerData::gold(), before);
    EXPECT_EQ(controller.calls, (std::vector<std::string> { "OnReceiveOfflineReward" }));
    Frame();
    EXPECT_EQ(Count<PopupPage>(), 0u);
}

TEST_F(PopupPagesTest, FlyDragonPaysAfterTheVideoUnderTheRewardCanvas)
{
    const BigDecimal reward = PlayerData::FlyDragonReward();
    PlayerData::SetGold(BigDecimal(50));
    FlyDragonPage* page = OpenStarted<FlyDragonPage>(true);
    EXPECT_EQ(TextOf(page->GetChild("content/txtReward")), Gold(reward));
    // The plain collect button stays hidden on this page, so the reward is paid by way of the
    // video.
    EXPECT_FALSE(Shown(page->GetChild("content/btnCollect")));

    // Closed: nothing paid, nobody told.
    Tap(page->GetChild("content/btnClose"));
    Frame();
    EXPECT_EQ(PlayerData::gold(), BigDecimal(50));
    EXPECT_TRUE(controller.calls.empty());
    EXPECT_EQ(Count<FlyDragonPage>(), 0u);

    page = OpenStarted<FlyDragonPage>(true);
    Tap(page->GetChild("content/btnAdCollect"));
    controller.WatchVideo();
    EXPECT_EQ(PlayerData::gold(), BigDecimal(50) + reward);
    EXPECT_TRUE(PlayerData::IsReceiveFlyDragon());
    PopupPage* popup = Only<PopupPage>();
    ASSERT_NE(popup, nullptr);
    // The amount popup has to open under the same canvas as the page that caused it.
    EXPECT_EQ(popup->GetNode()->GetParent(), rewards->GetNode());
    TapAt({ 40, 40 }); // the mask, beside the panel
    EXPECT_EQ(controller.calls.back(), "OnReceiveFlyDragonReward");
}

TEST_F(PopupPagesTest, GiftCloseAndCollectBothHandOverTheUnits)
{
    const ArmsConfig* gift = ConfigManager::GetArmsConfig(1001);
    ASSERT_NE(gift, nullptr);
    // Closing is no refusal: both buttons have to end in the same single call.
    for (const char* button : { "content/btnClose", "content/btnCollect" }) {
        controller.calls.clear();
        GiveUnitPage* page = pages->OpenPage<GiveUnitPage>(gift);
        EXPECT_EQ(page->GetChild("content/imgIcon")->GetComponent<engine::UiImage>()->GetSpritePtr(),
            ABManager::I().GetUnitIcon(gift->Icon));
        Tap(page->GetChild(button));
        Frame();
        EXPECT_EQ(controller.calls, (std::vector<std::string> { "ReceiveGiveUnit" })) << button;
        EXPECT_EQ(Count<GiveUnitPage>(), 0u);
    }
    engine::SetLogToStderr(false);
    // A plain number is no unit configuration, so opening has to fail with the exception.
    EXPECT_THROW(pages->OpenPage<GiveUnitPage>(42), GameException);
    engine::SetLogToStderr(true);
}

TEST_F(PopupPagesTest, UnitUnlockShowsStatsAndGains)
{
    // The lowest grade has no grade below: both gains hidden.
    const ArmsConfig* first = ConfigManager::GetArmsConfig(1001);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(ConfigManager::GetArmsConfig(1000), nullptr);
    // Passed as an object here and as a pointer further down; the page has to take both.
    UnitUnlockPage* page = pages->OpenPage<UnitUnlockPage>(*first);
    EXPECT_FALSE(page->GetChild("content/txtHpChange")->ActiveSelf());
    EXPECT_FALSE(page->GetChild("content/txtAtkChange")->ActiveSelf());
    EXPECT_EQ(TextOf(page->GetChild("content/txtName")), first->Name);
    EXPECT_EQ(TextOf(page->GetChild("content/txtHp")), MathTool::GetGameAttrText(first->Hp));
    EXPECT_EQ(TextOf(page->GetChild("content/txtAtk")), MathTool::GetGameAttrText(first->Atk));
    Tap(page->GetChild("content/btnClose"));
    Frame();
    EXPECT_EQ(Count<UnitUnlockPage>(), 0u);

    const ArmsConfig* second = ConfigManager::GetArmsConfig(2003);
    const ArmsConfig* below = ConfigManager::GetArmsConfig(2002);
    ASSERT_TRUE(second && below);
    page = pages->OpenPage<UnitUnlockPage>(second);
    EXPECT_TRUE(page->GetChild("content/txtHpChange")->ActiveSelf());
    // The gain is this grade's value minus that of the one below, 2003 against 2002, and is
    // formatted after the subtraction.
    EXPECT_EQ(TextOf(page->GetChild("content/txtHpChange")), MathTool::GetGameAttrText(second->Hp - below->Hp));
    EXPECT_EQ(TextOf(page->GetChild("content/txtAtkChange")), MathTool::GetGameAttrText(second->Atk - below->Atk));
    EXPECT_NE(page->GetChild("content/imgIcon")->GetComponent<engine::UiImage>()->GetSpritePtr(), nullptr);
    TapAt({ 40, 40 }); // the mask, beside the panel
    Frame();
    EXPECT_EQ(Count<UnitUnlockPage>(), 0u);
}

TEST_F(PopupPagesTest, SceneUnlockShowsTheLevelsBigIcon)
{
    SceneUnlockPage* page = pages->OpenPage<SceneUnlockPage>();
    auto picture = page->GetChild("content/icon")->GetComponent<engine::UiImage>()->GetSpritePtr();
    // Checked first, since two null sprites would also compare equal.
    EXPECT_NE(picture, nullptr);
    EXPECT_EQ(picture, ABManager::I().GetUnitIcon(PlayerData::levelConfig().BigIcon));
    Tap(page->GetChild("content/btnClose"));
    Frame();
    EXPECT_EQ(Count<SceneUnlockPage>(), 0u);
}

} // namespace

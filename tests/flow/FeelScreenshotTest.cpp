// Pictures of the interface's feedback in the real window, for looking at
// them:
//   MF_FEEL_SHOTS=/tmp/shots xvfb-run -a -s "-screen 0 1280x1024x24"
//       build/<dir>/tests/mf_tests_flow --gtest_filter='FeelScreenshots.*'
// Skipped unless MF_FEEL_SHOTS names a folder and a display is there: the
// prepare field with its badges, the handbook, the victory confetti under
// the battle page's top bar, the reward page, the failed-video notice and
// the coins flying to the gold badge after a claim.
#include "PlayFixture.h"
#include "ScreenshotWindow.h"
#include "ui/pages/AtlasPage.h"
#include "ui/popups/ISTip.h"

namespace {

using gamefixture::Save;

class FeelScreenshots : public PlayFixture {
protected:
    void SetUp() override
    {
        const std::string folder = ScreenshotWindow::Folder("MF_FEEL_SHOTS");
        if (folder.empty())
            GTEST_SKIP() << "set MF_FEEL_SHOTS to a folder and run under a display";
        std::string error;
        ASSERT_TRUE(window.Open(folder, error)) << error;
    }
    void Shot(const std::string& name, int frames = 3) { window.Shot(*world, Dt, name, frames); }
    ScreenshotWindow window;
};

TEST_F(FeelScreenshots, PrepareHandbookVictoryRewardNoticeAndCoins)
{
    PlayerData::GameData save = Save(12, "12500", { 2001, 2003, 2001, 0, 0, 0, 2002, 0, 0, 0, 0, 1001, 1004, 1001, 0 });
    save.meleeMaxId = 1006;
    save.remoteMaxId = 2004;
    WriteSave(save);
    Start();
    Frames(60 * 11); // the ad service loads its first interstitial after ten seconds
    ASSERT_NE(PrepPage(), nullptr);
    Shot("1-prepare-badges", 20);
    ISTip::Instance()->Show();
    Shot("1b-prepare-no-video", 15);
    Frames(120);

    TapNode(PrepPage()->GetChild("btnAtlas"));
    Shot("2-handbook", 30);
    AtlasPage* atlas = Page<AtlasPage>();
    ASSERT_NE(atlas, nullptr);
    TapNode(atlas->btnClose->GetNode());
    Frames(10);

    TapBattle();
    Frames(2);
    WipeOut(Enemies());
    Shot("3-victory-confetti", 40);
    Shot("3b-victory-confetti-falling", 50);
    ASSERT_TRUE(FramesUntil([&] { return RewardOpen(); }, 60 * 20)) << "no reward page";
    Frames(30);
    Shot("4-reward");
    ASSERT_NE(ISTip::Instance(), nullptr);
    ISTip::Instance()->Show();
    Shot("5-no-video", 15);
    Shot("6-no-video-fading", 96);
    TapNode(Reward()->doubleRewardBtn->GetNode());
    ASSERT_TRUE(FramesUntil([&] { return Page<PopupPage>() != nullptr; }, 300));
    Shot("7-coins-start", 8);
    Shot("8-coins-mid", 20);
    Shot("9-coins-end", 40);
    WaitForPrepare();
    Shot("10-next-prepare", 10);
}

} // namespace

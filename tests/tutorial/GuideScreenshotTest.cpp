// Pictures of every guide step in the real window, for looking at them:
//   MF_GUIDE_SHOTS=/tmp/shots xvfb-run -a -s "-screen 0 1280x1024x24"
//       build/<dir>/tests/mf_tests_tutorial --gtest_filter='GuideScreenshots.*'
// Skipped unless MF_GUIDE_SHOTS names a folder and a display is there. The
// game runs as in the other guide tests; at each step a few frames are drawn
// in the window and the last one is written as a PNG.
#include "GuidedGame.h"
#include "tests/flow/ScreenshotWindow.h"

namespace {

class GuideScreenshots : public GuidedGame {
protected:
    void SetUp() override
    {
        const std::string folder = ScreenshotWindow::Folder("MF_GUIDE_SHOTS");
        if (folder.empty())
            GTEST_SKIP() << "set MF_GUIDE_SHOTS to a folder and run under a display";
        std::string error;
        ASSERT_TRUE(window.Open(folder, error)) << error;
    }
    void Shot(const std::string& name, int frames = 20) { window.Shot(*world, Dt, name, frames); }
    ScreenshotWindow window;
};

TEST_F(GuideScreenshots, EveryGuideStep)
{
    Start();
    ASSERT_TRUE(FramesUntil([&] { return Clone("btnBattle") != nullptr; }, 60));
    Shot("1-level1-battle-button");
    TapNode(Clone("btnBattle"));
    PlayOutBattleAndClaim();
    ASSERT_TRUE(FramesUntil([&] { return Clone("btnRemote") != nullptr; }, 60));
    Shot("2-level1-buy-ranged");
    TapNode(Clone("btnRemote"));
    Frames(30);
    Shot("3-level1-drag-arrow");
    // Held halfway along the arrow.
    engine::Vector2 from = CellOnScreen(2), to = CellOnScreen(12);
    Frame({ { PointerStep::Move, from }, { PointerStep::Press, from } });
    for (int i = 1; i <= 5; ++i)
        Frame({ { PointerStep::Move, from + (to - from) * (0.1f * float(i)) } });
    Shot("4-level1-dragging", 2);
    // The window fed its own idle pointer, which let go of the unit: drag it again.
    Frames(5);
    Drag(CellOnScreen(2), CellOnScreen(12));
    ASSERT_NE(Clone("btnBattle"), nullptr);
    Shot("5-level1-battle-button-again");
    TapNode(Clone("btnBattle"));
    PlayOutBattleAndClaim();
    ASSERT_TRUE(FramesUntil([&] { return Clone("btnMelee") != nullptr; }, 60));
    Shot("6-level2-buy-melee");
    TapNode(Clone("btnMelee"));
    Frames(30);
    Shot("7-level2-merge-arrow");
    Drag(CellOnScreen(11), CellOnScreen(12));
    Frames(30);
    Shot("8-level2-new-unit");
    if (UnitUnlockPage* unlock = Page<UnitUnlockPage>())
        TapNode(unlock->GetNode()->Find("content/btnClose"));
    Frames(30);
    Shot("9-level2-battle-button");
}

} // namespace

// InputExtend and EventSystemTool over a canvas with two buttons: what the
// pointer reports over and beside the user interface, and which button a
// release clicked.
#include "../engine/ui/UiTestFixture.h"
#include "flow/EventSystemTool.h"
#include "flow/InputExtend.h"

namespace {

struct PointerTools : UiFixture {
    engine::Button* battle = nullptr; // centred at (540, 960)
    engine::Button* other = nullptr; // centred at (540, 1360)
    static constexpr engine::Vector2 onBattle { 540, 960 }, onOther { 540, 1360 }, field { 540, 200 };
    PointerTools()
    {
        engine::Canvas* canvas = MakeCanvas("Canvas");
        battle = MakeButton(canvas->GetNode(), "BattleBtn", { 0, 0 });
        other = MakeButton(canvas->GetNode(), "OtherBtn", { 0, 400 });
    }
    // Feeds one frame of pointer steps, then asks the tools within that frame.
    template <class F> void During(F feed)
    {
        engine::Input::BeginFrame();
        feed();
        Frame();
    }
};

TEST_F(PointerTools, InputExtendIgnoresThePointerOverTheUi)
{
    During([] { engine::Input::Press(field); });
    EXPECT_FALSE(InputExtend::IsPointerOverUIObject());
    EXPECT_TRUE(InputExtend::GetMouseButtonDown(0));
    EXPECT_TRUE(InputExtend::GetMouseButton(0));
    During([] { engine::Input::Release(field); });
    EXPECT_TRUE(InputExtend::GetMouseButtonUp(0));

    During([] { engine::Input::Press(onBattle); });
    EXPECT_TRUE(InputExtend::IsPointerOverUIObject());
    EXPECT_TRUE(engine::Input::GetMouseButtonDown(0));
    EXPECT_FALSE(InputExtend::GetMouseButtonDown(0));
    EXPECT_FALSE(InputExtend::GetMouseButton(0));
    During([] { engine::Input::Release(onBattle); });
    EXPECT_FALSE(InputExtend::GetMouseButtonUp(0));
}

TEST_F(PointerTools, IsClickedNamesTheSelectedButtonOnlyInTheReleaseFrame)
{
    // A press selects the button; the release frame over it is the click.
    During([] { engine::Input::Press(onBattle); });
    EXPECT_FALSE(EventSystemTool::IsClicked("BattleBtn", "click"));
    During([] { engine::Input::Release(onBattle); });
    EXPECT_TRUE(EventSystemTool::IsPointerOverGameObject());
    EXPECT_TRUE(EventSystemTool::IsClicked("BattleBtn", "click"));
    EXPECT_TRUE(EventSystemTool::IsClicked(battle, "click"));
    EXPECT_FALSE(EventSystemTool::IsClicked("OtherBtn", "click"));
    EXPECT_FALSE(EventSystemTool::IsClicked(other, "click"));
    // The next frame has no release.
    During([] {});
    EXPECT_FALSE(EventSystemTool::IsClicked("BattleBtn", "click"));
    // A release off the user interface clicks nothing, whatever is selected.
    During([] { engine::Input::Press(onOther); });
    During([] { engine::Input::Release(field); });
    EXPECT_FALSE(EventSystemTool::IsClicked("OtherBtn", "click"));
}

} // namespace

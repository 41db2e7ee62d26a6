// The window's keys in the running game, fed through the engine input as
// the window feeds them: Esc closes the page on top as its close button
// does, Space and Enter press the page's main button.
#include "GameFixture.h"
#include "ui/pages/AtlasPage.h"
#include "ui/pages/PreparePage.h"
#include "ui/pages/SettingPage.h"

namespace {

using gamefixture::Save;

class Keys : public GameFixture {
protected:
    PreparePage* PrepPage() { return GameFixture::Page<PreparePage>(); }
    void StartWithAnArmy()
    {
        PlayerData::GameData d = Save(5, "10", { 0, 0, 2002, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1003, 0, 0 });
        d.meleeCount = d.remoteCount = 6;
        d.meleeMaxId = 1003;
        d.remoteMaxId = 2002;
        d.isReceiveGiveUnit = true; // no gift popup over the field
        WriteSave(d);
        Start();
    }
    // A frame with the key down, then frames for the answer.
    void Key(int key)
    {
        engine::Input::BeginFrame();
        engine::Input::PressKey(key);
        world->Step(Dt);
        engine::ads::MobileAds::DeliverPending();
        Frames(2);
    }
};

TEST_F(Keys, EscClosesThePageOnTopAndLeavesTheBarePreparePageAlone)
{
    StartWithAnArmy();
    ASSERT_NE(PrepPage(), nullptr);
    Key(engine::Input::KeyEscape);
    EXPECT_NE(PrepPage(), nullptr);
    EXPECT_EQ(MainState(), "Prepare");

    TapNode(PrepPage()->GetChild("btnAtlas"));
    ASSERT_NE(Page<AtlasPage>(), nullptr);
    Key(engine::Input::KeySpace);
    EXPECT_EQ(MainState(), "Prepare") << "the handbook covers BATTLE and has no main button";
    Key(engine::Input::KeyEscape);
    EXPECT_EQ(Page<AtlasPage>(), nullptr);
    EXPECT_NE(PrepPage(), nullptr) << "one Esc, one page";

    TapNode(PrepPage()->GetChild("btnSet"));
    ASSERT_NE(SettingPage::I(), nullptr);
    Key(engine::Input::KeyEscape);
    EXPECT_EQ(SettingPage::I(), nullptr);
}

TEST_F(Keys, EnterConfirmsTheSettingsAndSpaceStartsTheBattle)
{
    StartWithAnArmy();
    TapNode(PrepPage()->GetChild("btnSet"));
    ASSERT_NE(SettingPage::I(), nullptr);
    Key(engine::Input::KeyReturn);
    EXPECT_EQ(SettingPage::I(), nullptr) << "OK pressed";
    EXPECT_EQ(MainState(), "Prepare") << "the same Enter does not reach BATTLE";

    Key(engine::Input::KeySpace);
    EXPECT_TRUE(FramesUntil([&] { return MainState() == "Battle"; }, 10));
}

} // namespace

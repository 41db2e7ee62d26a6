// The page templates keep the screen rules players rely on: every button is
// thumb-sized and above the ad banner, every text is readable.
#include "PageFixture.h"
#include "ui/framework/AnimationPage.h"
#include "ui/framework/PopupPage.h"
#include "ui/pages/BattlePage.h"
#include "ui/pages/PreparePage.h"
#include "ui/pages/RewardPage.h"
#include "ui/popups/FlyDragonPage.h"
#include "ui/popups/GiveUnitPage.h"
#include "ui/popups/OfflinePage.h"
#include "ui/popups/SceneUnlockPage.h"
#include "ui/popups/UnitUnlockPage.h"

namespace {

using pagetest::PageFixture;

// Reference canvas units (1080 x 1920): twice the window's pixels.
constexpr float kMinButton = 128; // 64 window pixels
// 96 window pixels, for the one button that matters most on a page.
constexpr float kMinMainButton = 192;
constexpr int kMinFontSize = 40; // 20 window pixels
// Measured up from the bottom edge of the screen.
constexpr float kBannerHeight = 150;

// Opens the real page templates through the shared page fixture and measures the nodes that
// result, so both the templates and the layout are tested.
class PageTemplatesTest : public PageFixture {
protected:
    // Applies the common rules to one opened page; the name is used for failure messages and for
    // the exemption below.
    void Check(engine::Node* page, const char* name)
    {
        Frames(0.3f); // popups pop in: measure them settled
        // Brings the layout up to date, since the corners read below would otherwise be those of
        // an earlier pass.
        engine::Canvas::ForceUpdateCanvases();
        // Passing true includes inactive nodes, so buttons that appear only later are held to the
        // same rules.
        auto buttons = page->GetComponentsInChildren<engine::Button>(true);
        // A page without buttons most likely means a broken template; only BattlePage and
        // AnimationPage may have none.
        EXPECT_FALSE(buttons.empty() && std::string(name) != "BattlePage" && std::string(name) != "AnimationPage")
            << name;
        for (auto* button : buttons) {
            engine::Node* n = button->GetNode();
            // Nodes with this name are exempt from both the size and the banner rule.
            if (n->GetName() == "mask")
                continue;
            engine::Vector3 c[4];
            // Corner 0 is the bottom left and corner 2 the top right, so their difference is the
            // size and c[0].y the lower edge.
            n->GetComponent<engine::RectTransform>()->GetWorldCorners(c);
            float w = c[2].x - c[0].x, h = c[2].y - c[0].y;
            // The shorter side counts: a button of 300 x 120 fails, because 120 is below 128.
            EXPECT_GE(std::min(w, h), kMinButton) << name << " " << n->GetPath();
            EXPECT_GE(c[0].y, kBannerHeight) << name << " " << n->GetPath() << " lies under the ad banner";
        }
        for (auto* text : page->GetComponentsInChildren<engine::Text>(true))
            EXPECT_GE(text->fontSize, kMinFontSize) << name << " " << text->GetNode()->GetPath();
    }
};

// Pages stay open while later ones are checked; each Check looks only below the node it is given.
TEST_F(PageTemplatesTest, ButtonsAreThumbSizedAboveTheBannerAndTextsReadable)
{
    PreparePage* prepare = pages->OpenPage<PreparePage>();
    Check(prepare->GetNode(), "PreparePage");
    // The main button must pass the stricter limit on top of the general one in Check.
    auto* battle = prepare->btnBattle->GetComponent<engine::RectTransform>();
    EXPECT_GE(std::min(battle->Size().x, battle->Size().y), kMinMainButton);

    // The battle and reward pages are created from their prefabs, not through OpenPage.
    Check(ABManager::I().BattlePagePrefab()->Create()->GetNode(), "BattlePage");
    RewardPage* reward = ABManager::I().RewardPagePrefab()->Create();
    Check(reward->GetNode(), "RewardPage");
    auto* claim = reward->doubleRewardBtn->GetNode()->GetComponent<engine::RectTransform>();
    EXPECT_GE(std::min(claim->Size().x, claim->Size().y), kMinMainButton);

    // The two unit pages take a unit's configuration as their argument, so a real entry is looked
    // up.
    const ArmsConfig* unit = ConfigManager::GetArmsConfig(1002);
    Check(pages->OpenPage<PopupPage>(PopupPage::PageArg(BigDecimal(1), nullptr))->GetNode(), "PopupPage");
    Check(pages->OpenPage<OfflinePage>()->GetNode(), "OfflinePage");
    Check(rewards->OpenPage<FlyDragonPage>()->GetNode(), "FlyDragonPage");
    Check(pages->OpenPage<GiveUnitPage>(unit)->GetNode(), "GiveUnitPage");
    Check(pages->OpenPage<UnitUnlockPage>(unit)->GetNode(), "UnitUnlockPage");
    Check(pages->OpenPage<SceneUnlockPage>()->GetNode(), "SceneUnlockPage");
    Check(pages->OpenPage<AnimationPage>(AnimationPage::PageArg(nullptr, "State1"))->GetNode(), "AnimationPage");
}

} // namespace

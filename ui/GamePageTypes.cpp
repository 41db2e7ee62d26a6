/*
 * Publishes the members of the game's pages and popups under string names, through which data and
 * named calls can reach them. Each chain starts from a type name and attaches fields and
 * operations by member pointer. The strings are a contract with that outside data, so renaming a
 * C++ member is harmless while renaming a string is not. State that exists only while a page is
 * open is left out of the chains whose classes are shown here.
 */
#include "ui/GamePageTypes.h"

#include "engine/core/Reflection.h"
#include "ui/PagePreview.h"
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
#include "ui/widgets/CoinFlight.h"

// Holds no run-once guard of its own. RegisterGameUiTypes calls it behind its guard, after
// BasePage and CoinFlight have been registered.
void RegisterGamePageTypes()
{
    engine::RegisterType<PreparePage>("PreparePage")
        .Field("lblLevel", &PreparePage::lblLevel)
        .Field("x", &PreparePage::x)
        .Method("Refresh", &PreparePage::Refresh)
        .Method("OnClickSet", &PreparePage::OnClickSet)
        .Method("OnClickAtlas", &PreparePage::OnClickAtlas)
        .Method("ShowBattleBtn", &PreparePage::ShowBattleBtn)
        .Method("ShowRemoteBtn", &PreparePage::ShowRemoteBtn)
        .Method("AllHide", &PreparePage::AllHide)
        .Method("ShowMeleeBtn", &PreparePage::ShowMeleeBtn);
    engine::RegisterType<BattlePage>("BattlePage")
        .Field("txtGold", &BattlePage::txtGold)
        .Field("enemyHp", &BattlePage::enemyHp)
        .Field("playerHp", &BattlePage::playerHp);
    // Has no fields to set: the animator is looked up in OnOpen, and the state name and callback
    // arrive in the page's argument.
    engine::RegisterType<AnimationPage>("AnimationPage");
    engine::RegisterType<RewardPage>("RewardPage")
        .Field("doubleRewardBtn", &RewardPage::doubleRewardBtn)
        .Field("rewardBtn", &RewardPage::rewardBtn)
        .Field("winImg", &RewardPage::winImg)
        .Field("failedImg", &RewardPage::failedImg)
        .Field("txtReward", &RewardPage::txtReward)
        .Field("txtBtnReward", &RewardPage::txtBtnReward)
        .Field("arrow", &RewardPage::arrow)
        .Field("speed", &RewardPage::speed)
        .Field("multiples", &RewardPage::multiples)
        .Field("winSound", &RewardPage::winSound)
        .Field("failSound", &RewardPage::failSound)
        .Field("delayTime", &RewardPage::delayTime)
        .Field("coinFlight", &RewardPage::coinFlight)
        .Method("Stop", &RewardPage::Stop)
        .Method("ClickRewardBtn0", &RewardPage::ClickRewardBtn0)
        .Method("ClickRewardBtn1", &RewardPage::ClickRewardBtn1);
    // Registered values replace the member defaults of 2 seconds and "gold". The argument and the
    // closed flag stay private to the running page. A Close by name takes the same path as a tap,
    // so it too runs the callback at most once.
    engine::RegisterType<PopupPage>("PopupPage")
        .Field("lifeTime", &PopupPage::lifeTime)
        .Field("clip", &PopupPage::clip)
        .Method("Close", &PopupPage::Close);
    engine::RegisterType<OfflinePage>("OfflinePage")
        .Field("factor", &OfflinePage::factor)
        .Method("OnClickBtnReward1", &OfflinePage::OnClickBtnReward1)
        .Method("OnClickBtnReward2", &OfflinePage::OnClickBtnReward2)
        .Method("OnClickClose", &OfflinePage::OnClickClose);
    engine::RegisterType<FlyDragonPage>("FlyDragonPage")
        .Method("OnClickBtnReward1", &FlyDragonPage::OnClickBtnReward1)
        .Method("OnClickClose", &FlyDragonPage::OnClickClose);
    engine::RegisterType<GiveUnitPage>("GiveUnitPage").Method("OnClick", &GiveUnitPage::OnClick);
    engine::RegisterType<UnitUnlockPage>("UnitUnlockPage").Method("OnClickClose", &UnitUnlockPage::OnClickClose);
    engine::RegisterType<SceneUnlockPage>("SceneUnlockPage").Method("OnClickClose", &SceneUnlockPage::OnClickClose);
    // Both settings can switch their part off: a framesPerPage of 0 or less opens no page, and an
    // empty background loads no scene. The frame counter is not registered, since it has to start
    // at 0 for the first page to appear.
    engine::RegisterType<PagePreview>("PagePreview")
        .Field("framesPerPage", &PagePreview::framesPerPage)
        .Field("background", &PagePreview::background);
}

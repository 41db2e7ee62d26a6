// GameController: opening, refreshing and closing the pages of the loop.
#include "assets/ABManager.h"
#include "economy/PlayerData.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "flow/GameController.h"
#include "ui/framework/AnimationPage.h"
#include "ui/framework/PageManager.h"
#include "ui/framework/RewardCanvas.h"
#include "ui/pages/BattlePage.h"
#include "ui/pages/PreparePage.h"
#include "ui/pages/RewardPage.h"
#include "ui/popups/FlyDragonPage.h"
#include "ui/popups/GiveUnitPage.h"
#include "ui/popups/OfflinePage.h"
#include "ui/popups/SceneUnlockPage.h"
#include "ui/popups/UnitUnlockPage.h"

namespace {
// Hands out the page manager as a reference, so the openers below need no null test of their own;
// a missing manager is reported here by name, ahead of the dereference.
PageManager& Pages()
{
    PageManager* pm = PageManager::I();
    if (!pm)
        ExceptionTool::ThrowException("Cannot found component 'PageManager'");
    return *pm;
}
} // namespace

// The new page is only returned: preparePage, on which the refresh and destroy below work, is not
// set here.
BasePage* GameController::OpenPreparePage()
{
    return Pages().OpenPage<PreparePage>();
}

void GameController::RefreshPreparePage()
{
    // Gone once the battle started (destroyed at the end of that frame).
    auto* page = dynamic_cast<PreparePage*>(preparePage.Get());
    // The cast yields null for an empty reference as well as for a page of another type, and both
    // are skipped quietly.
    if (page && !page->GetNode()->IsDestroyed())
        page->Refresh();
}

void GameController::DestroyPreparePage()
{
    if (preparePage)
        engine::Destroy(preparePage->GetNode());
    // Cleared at once because the node lives on until the end of the frame, while
    // UpdatePlayerTeamData takes a set preparePage to mean that the prepare phase is still
    // running.
    preparePage = nullptr;
}

void GameController::CreateBattlePageObject()
{
    // Created straight from its prefab and not through the page manager; the functions below find
    // it again through BattlePage::I().
    ABManager::I().BattlePagePrefab()->Create();
}

void GameController::DestroyBattlePage()
{
    if (BattlePage* page = BattlePage::I())
        engine::Destroy(page->GetNode());
}

void GameController::RefreshBattlePage(float enemyShare, float playerShare)
{
    if (BattlePage* page = BattlePage::I())
        page->RefreshReward(enemyShare, playerShare);
}

void GameController::OpenAnimationPage(std::function<void()> action, const std::string& state)
{
    Pages().OpenPage<AnimationPage>(AnimationPage::PageArg(std::move(action), state));
}

void GameController::CreateRewardPageFor(float share)
{
    RewardPage* page = ABManager::I().RewardPagePrefab()->Create();
    // A full share sets the flag: 1 gives true, while 0.4 gives false and the reward computed for
    // 0.4.
    page->SetReward(share >= 1, PlayerData::GetCurReward(BigDecimal(share)));
}

void GameController::OpenOfflinePage()
{
    Pages().OpenPage<OfflinePage>();
}
void GameController::OpenSceneUnlockPage()
{
    Pages().OpenPage<SceneUnlockPage>();
}
void GameController::OpenGiveUnitPage(const ArmsConfig& config)
{
    Pages().OpenPage<GiveUnitPage>(config);
}
void GameController::OpenUnitUnlockPage(const ArmsConfig& config)
{
    Pages().OpenPage<UnitUnlockPage>(config);
}

void GameController::OpenFlyDragonPage()
{
    // This popup opens on the reward canvas, so it needs that canvas and not the page manager.
    RewardCanvas* rc = RewardCanvas::I();
    if (!rc)
        ExceptionTool::ThrowException("Cannot found component 'RewardCanvas'");
    rc->OpenPage<FlyDragonPage>();
}

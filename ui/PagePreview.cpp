/*
 * Steps through the game's pages on a frame counter, opening a new one each time a full interval
 * has passed. Update turns the counter into a page index and Show empties both page roots before
 * it opens that page with sample arguments. Pages go through PageManager or RewardCanvas, apart
 * from the battle and reward pages, which their prefabs create. After the last page the roots stay
 * empty.
 */
#include "ui/PagePreview.h"

#include "economy/ConfigManager.h"
#include "economy/PlayerData.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "ui/framework/AnimationPage.h"
#include "ui/framework/PageManager.h"
#include "ui/framework/PopupPage.h"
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

void ClearPreviewRoot(engine::Node* root)
{
    if (!root)
        return;
    // Walks from the last child to the first, because each immediate removal shortens the list and
    // would shift the indices still to be visited. Immediate removal also ensures the old page is
    // gone before the next one opens in the same call.
    for (int i = root->ChildCount() - 1; i >= 0; --i)
        engine::DestroyImmediate(root->GetChild(i));
}

} // namespace

void PagePreview::Start()
{
    if (!background.empty())
        engine::LoadSceneAsync(engine::TheWorld(), background);
}

// The test for a positive interval comes first and keeps the modulo from dividing by zero. With 40
// frames per page, frames 0, 40 and 80 open pages 0, 1 and 2. The battle page opens at frame 40
// and gets its sample shares at frame 42, a remainder that intervals of 2 or less never reach.
void PagePreview::Update()
{
    if (framesPerPage > 0 && frame % framesPerPage == 0)
        Show(frame / framesPerPage);
    // The battle page clears its strips when it first becomes active.
    if (framesPerPage > 2 && frame % framesPerPage == 2 && BattlePage::I())
        BattlePage::I()->RefreshReward(0.35f, 0.2f);
    ++frame;
}

void PagePreview::Show(int index)
{
    PageManager* pages = PageManager::I();
    RewardCanvas* rewards = RewardCanvas::I();
    // A page whose turn comes while either root is missing is skipped for good, since the counter
    // moves on regardless.
    if (!pages || !rewards)
        return;
    // Both roots are cleared because the dragon popup lives on the reward layer and the other
    // pages do not.
    ClearPreviewRoot(pages->GetNode());
    ClearPreviewRoot(rewards->GetNode());
    const char* names[] = { "PreparePage", "BattlePage", "RewardPage (victory)", "RewardPage (defeat)", "PopupPage",
        "OfflinePage", "FlyDragonPage", "GiveUnitPage", "UnitUnlockPage", "SceneUnlockPage", "AnimationPage (State2)" };
    // There are 11 names, so with 40 frames per page this returns from frame 440 on, after the
    // last page has been cleared. Keep the names in step with the switch cases.
    if (index >= int(std::size(names)))
        return;
    engine::Log(std::string("PagePreview: ") + names[index]);
    switch (index) {
    case 0:
        pages->OpenPage<PreparePage>();
        break;
    case 1:
        ABManager::I().BattlePagePrefab()->Create();
        break;
    case 2:
    // Index 2 shows a victory with a share of 1.0, index 3 a defeat with 0.4.
    case 3: {
        RewardPage* page = ABManager::I().RewardPagePrefab()->Create();
        page->SetReward(index == 2, PlayerData::GetCurReward(BigDecimal(index == 2 ? 1.0f : 0.4f)));
        break;
    }
    case 4:
        pages->OpenPage<PopupPage>(PopupPage::PageArg(PlayerData::levelReward() * BigDecimal(3), nullptr));
        break;
    case 5:
        pages->OpenPage<OfflinePage>();
        break;
    case 6:
        rewards->OpenPage<FlyDragonPage>();
        break;
    case 7:
        pages->OpenPage<GiveUnitPage>(ConfigManager::GetArmsConfig(1003));
        break;
    case 8:
        pages->OpenPage<UnitUnlockPage>(ConfigManager::GetArmsConfig(2003));
        break;
    case 9:
        pages->OpenPage<SceneUnlockPage>();
        break;
    case 10:
        // This page destroys itself when its state has played, so it may vanish before its
        // interval ends; the null callback means nothing follows.
        pages->OpenPage<AnimationPage>(AnimationPage::PageArg(nullptr, "State2"));
        break;
    }
}

/*
 * Shows the current level's big icon, taken from PlayerData whatever argument is passed, and
 * destroys the page on either click; closing pays nothing and tells the controller nothing.
 */
#include "ui/popups/SceneUnlockPage.h"

#include "economy/PlayerData.h"
#include "ui/framework/PageParts.h"
#include "ui/widgets/UITools.h"

void SceneUnlockPage::OnOpen(const std::any&)
{
    UITools::SetButtonEvent(
        PageParts::Need(GetNode(), "content/btnClose", "SceneUnlockPage"), [this] { OnClickClose(); });
    UITools::SetButtonEvent(PageParts::Need(GetNode(), "mask", "SceneUnlockPage"), [this] { OnClickClose(); });
    UITools::SetImage(PageParts::Need(GetNode(), "content/icon", "SceneUnlockPage"),
        ABManager::I().GetUnitIcon(PlayerData::levelConfig().BigIcon));
}

void SceneUnlockPage::OnClickClose()
{
    engine::Destroy(GetNode());
}

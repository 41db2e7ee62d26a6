/*
 * Fills a tabbed grid of unit cards from the configuration tables and the player's progress. Start
 * hands both list widgets callbacks into the page. A tab switching on loads its kind into
 * curSelectArms and gives itemList the count, and each cell is then drawn by looking up its index
 * in that vector. Both ways of closing end in OnClickClose, which records the closing and destroys
 * the page's node.
 */
#include "ui/pages/AtlasPage.h"

#include "analytics/AFRecorder.h"
#include "assets/ABManager.h"
#include "base/MathTool.h"
#include "economy/ArmType.h"
#include "economy/ConfigManager.h"
#include "economy/PlayerData.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "ui/widgets/ItemList.h"
#include "ui/widgets/ToggleList.h"
#include "ui/widgets/UITools.h"

#include <algorithm>

namespace {

// A missing template node is reported with its path and its parent's, so the callers below use the
// result without a null check.
engine::Node* AtlasChild(engine::Node* from, const std::string& path)
{
    engine::Node* n = BasePage::GetChild(from, path);
    if (!n)
        ExceptionTool::ThrowException(
            "Cannot found node '" + path + "' below '" + (from ? from->GetPath() : "?") + "' (AtlasPage)");
    return n;
}

// A name wider than its cell gets a smaller font (down to 60 % of `size`).
void AtlasFitName(engine::Node* node, const std::string& name, int size)
{
    UITools::SetText(node, name);
    auto* text = node->GetComponent<engine::Text>();
    auto* rect = node->GetComponent<engine::RectTransform>();
    if (!text || !rect || size <= 0)
        return;
    // The full size goes in before measuring, because a reused cell may still hold the reduced
    // size of an earlier name.
    text->fontSize = size;
    float width = text->PreferredSize().x, room = rect->Size().x;
    // At size 40, a width of 250 in room for 200 gives 32; a width of 500 would give 16 and is
    // held at 24.
    if (width > room && room > 0)
        text->fontSize = std::max(size * 3 / 5, int(float(size) * room / width));
}

} // namespace

void AtlasPage::Start()
{
    AFRecorder::I().OpenUnitHandbook(PlayerData::level());
    if (!toggleList || !itemList)
        ExceptionTool::ThrowException("AtlasPage on '" + GetNode()->GetPath() + "': itemList or toggleList is not set");
    toggleList->SetContent(
        int(tabs.size()), [this](int i, engine::Node* n) { OnRenderTab(i, n); },
        [this](int i, bool on, engine::Node* n) { OnChangeTab(i, on, n); }, 0);
    UITools::SetButtonEvent(
        btnClose.Get(), [this] { OnClickClose(); }, "click");
    UITools::SetButtonEvent(
        AtlasChild(GetNode(), "mask"), [this] { OnClickClose(); }, "click");
}

void AtlasPage::OnClickClose()
{
    AFRecorder::I().CloseUnitHandbook(PlayerData::level());
    engine::Destroy(GetNode());
}

void AtlasPage::OnRenderTab(int index, engine::Node* node)
{
    UITools::SetText(AtlasChild(node, "text"), tabs[size_t(index)]);
}

void AtlasPage::OnChangeTab(int index, bool state, engine::Node* node)
{
    auto* title = AtlasChild(node, "text")->GetComponent<engine::Text>();
    if (title)
        title->SetColor(state ? selectColor : unSelectColor);
    // The tab being left only changes colour; the one switching on fills the grid.
    if (!state)
        return;
    // Tabs count from 0 and kinds from 1, so tab 0 loads kind 1. The vector must be replaced
    // before SetContent, since the cell callback indexes it.
    curSelectArms = ConfigManager::GetArmsConfigs(index + 1);
    itemList->SetContent(int(curSelectArms.size()), [this](int i, engine::Node* n) { OnRenderArmsNode(i, n); });
}

void AtlasPage::OnRenderArmsNode(int index, engine::Node* node)
{
    const ArmsConfig& c = *curSelectArms[size_t(index)];
    // Ids are compared within their own kind: with meleeMaxId at 5, melee id 5 is unlocked and 6
    // is locked. Any other Type stays locked.
    bool unlocked = false;
    if (c.Type == static_cast<int32_t>(ArmType::RemoteArm))
        unlocked = PlayerData::remoteMaxId() >= c.Id;
    else if (c.Type == static_cast<int32_t>(ArmType::MeleeArm))
        unlocked = PlayerData::meleeMaxId() >= c.Id;
    // Both halves are set each time, as a reused node still shows the state of its previous grade.
    AtlasChild(node, "unlock")->SetActive(unlocked);
    AtlasChild(node, "lock")->SetActive(!unlocked);
    if (unlocked) {
        AtlasFitName(AtlasChild(node, "unlock/txtName"), c.Name, nameFontSize);
        UITools::SetText(AtlasChild(node, "unlock/txtHp"), MathTool::GetGameAttrText(c.Hp));
        UITools::SetText(AtlasChild(node, "unlock/txtAtk"), MathTool::GetGameAttrText(c.Atk));
        UITools::SetImage(AtlasChild(node, "unlock/imgIcon"), ABManager::I().GetUnitIcon(c.Icon));
    } else {
        UITools::SetImage(AtlasChild(node, "lock/imgIcon"), ABManager::I().GetUnitIcon(c.LockIcon));
    }
}

void AtlasPage::Register()
{
    engine::RegisterType<AtlasPage>("AtlasPage")
        .Inherit("BasePage")
        .Field("unSelectColor", &AtlasPage::unSelectColor)
        .Field("selectColor", &AtlasPage::selectColor)
        .Field("itemList", &AtlasPage::itemList)
        .Field("toggleList", &AtlasPage::toggleList)
        .Field("btnClose", &AtlasPage::btnClose)
        .Field("tabs", &AtlasPage::tabs)
        .Field("nameFontSize", &AtlasPage::nameFontSize)
        .Method("OnClickClose", &AtlasPage::OnClickClose);
}

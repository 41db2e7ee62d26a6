/*
 * Fills the page from the new grade's configuration, compares it with the grade below, and lets
 * the close button and the mask destroy it. The argument is read by GiveUnitPage::ArmsArg, so both
 * pages accept the same forms.
 */
#include "ui/popups/UnitUnlockPage.h"

#include "base/MathTool.h"
#include "economy/ConfigManager.h"
#include "ui/framework/PageParts.h"
#include "ui/popups/GiveUnitPage.h"
#include "ui/widgets/UITools.h"

void UnitUnlockPage::OnOpen(const std::any& arg)
{
    const ArmsConfig* config = GiveUnitPage::ArmsArg(arg);
    // Checked before any label is touched, because everything below reads `config`.
    if (!config)
        ExceptionTool::ThrowException("UnitUnlockPage opened without an ArmsConfig");
    engine::Node* root = GetNode();
    engine::Node* hpChange = PageParts::Need(root, "content/txtHpChange", "UnitUnlockPage");
    engine::Node* atkChange = PageParts::Need(root, "content/txtAtkChange", "UnitUnlockPage");
    // Grades are compared by Id, so consecutive grades must have consecutive Ids. An upgrade from
    // Hp 100 to Hp 250 shows a gain of 150.
    if (const ArmsConfig* lower = ConfigManager::GetArmsConfig(config->Id - 1)) {
        // The cast comes before the subtraction, so the difference is worked out in 64 bits.
        UITools::SetText(hpChange, MathTool::GetGameAttrText(int64_t(config->Hp) - lower->Hp));
        UITools::SetText(atkChange, MathTool::GetGameAttrText(int64_t(config->Atk) - lower->Atk));
    } else {
        hpChange->SetActive(false);
        atkChange->SetActive(false);
    }
    UITools::SetText(PageParts::Need(root, "content/txtName", "UnitUnlockPage"), config->Name);
    UITools::SetText(PageParts::Need(root, "content/txtHp", "UnitUnlockPage"), MathTool::GetGameAttrText(config->Hp));
    UITools::SetText(PageParts::Need(root, "content/txtAtk", "UnitUnlockPage"), MathTool::GetGameAttrText(config->Atk));
    UITools::SetImage(
        PageParts::Need(root, "content/imgIcon", "UnitUnlockPage"), ABManager::I().GetUnitIcon(config->Icon));
    UITools::SetButtonEvent(PageParts::Need(root, "content/btnClose", "UnitUnlockPage"), [this] { OnClickClose(); });
    UITools::SetButtonEvent(PageParts::Need(root, "mask", "UnitUnlockPage"), [this] { OnClickClose(); });
}

void UnitUnlockPage::OnClickClose()
{
    engine::Destroy(GetNode());
}

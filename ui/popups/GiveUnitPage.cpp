/*
 * Shows the gift unit's icon and routes both buttons to OnClick, which closes the page before
 * telling the controller.
 */
#include "ui/popups/GiveUnitPage.h"

#include "ui/framework/PageParts.h"
#include "ui/widgets/UITools.h"

const ArmsConfig* GiveUnitPage::ArmsArg(const std::any& arg)
{
    // Points into `arg` itself, so the result must not be kept longer than the argument.
    if (const ArmsConfig* value = std::any_cast<ArmsConfig>(&arg))
        return value;
    // A stored null pointer comes back as null, which OnOpen rejects like a missing argument.
    if (const ArmsConfig* const* pointer = std::any_cast<const ArmsConfig*>(&arg))
        return *pointer;
    return nullptr;
}

void GiveUnitPage::OnOpen(const std::any& arg)
{
    const ArmsConfig* config = ArmsArg(arg);
    if (!config)
        ExceptionTool::ThrowException("GiveUnitPage opened without an ArmsConfig");
    UITools::SetButtonEvent(PageParts::Need(GetNode(), "content/btnClose", "GiveUnitPage"), [this] { OnClick(); });
    UITools::SetButtonEvent(PageParts::Need(GetNode(), "content/btnCollect", "GiveUnitPage"), [this] { OnClick(); });
    UITools::SetImage(
        PageParts::Need(GetNode(), "content/imgIcon", "GiveUnitPage"), ABManager::I().GetUnitIcon(config->Icon));
}

void GiveUnitPage::OnClick()
{
    if (done)
        return;
    // Set first, so that a second click cannot hand the units over again.
    done = true;
    engine::Destroy(GetNode());
    if (GameControllerApi* api = PageParts::Controller("GiveUnitPage.OnClick"))
        api->ReceiveGiveUnit();
}

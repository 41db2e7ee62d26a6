/*
 * Fills the gold popup from its argument and lets two tap targets and a timer compete to close it.
 */
#include "ui/framework/PopupPage.h"

#include "engine/core/Routine.h"
#include "ui/framework/PageParts.h"
#include "ui/widgets/UITools.h"

void PopupPage::OnOpen(const std::any& arg)
{
    // The pointer form of any_cast yields null for an empty or differently typed argument instead
    // of throwing its own exception.
    const PageArg* given = std::any_cast<PageArg>(&arg);
    if (!given)
        ExceptionTool::ThrowException("PopupPage opened without a PopupPage.PageArg");
    pageArg = *given;
    UITools::SetGoldText(PageParts::Need(GetNode(), "content/txtReward", "PopupPage"), pageArg.gold);
    UITools::SetButtonEvent(PageParts::Need(GetNode(), "mask", "PopupPage"), [this] { Close(); });
    UITools::SetButtonEvent(PageParts::Need(GetNode(), "content/btnClose", "PopupPage"), [this] { Close(); });
    StartCoroutine(CloseLater());
    UITools::PlaySound(clip);
}

void PopupPage::Close()
{
    // A tap in the frame in which the timer runs out must not close it twice.
    if (closed)
        return;
    // Set before the callback runs, so a callback that leads back to Close returns at once.
    closed = true;
    engine::Destroy(GetNode());
    if (pageArg.action)
        pageArg.action();
}

engine::Routine PopupPage::CloseLater()
{
    // The timer is not cancelled by a tap; if it still fires, the closed flag stops it.
    co_await engine::WaitForSeconds { lifeTime };
    Close();
}

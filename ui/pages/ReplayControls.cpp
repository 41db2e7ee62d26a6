/*
 * Shows the replay and share buttons only while the reward page is waiting for the player's
 * choice. Update works this out anew each frame from the sibling RewardPage, the pages above it
 * and the controller's battle code, and sets both buttons to match. Two flags carry over between
 * frames: claimed, which hides the controls for good, and watchingClaims, which keeps the claim
 * listeners from being added twice.
 */
#include "ui/pages/ReplayControls.h"

#include "engine/core/Clipboard.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Reflection.h"
#include "ui/framework/GameControllerApi.h"
#include "ui/pages/RewardPage.h"
#include "ui/widgets/UITools.h"

namespace {
// Touches the node only when its state differs, since Update calls this every frame.
void Show(engine::Node* node, bool on)
{
    if (node && node->ActiveSelf() != on)
        node->SetActive(on);
}

// Another page (the gold popup, the battle page) is open over `page`.
bool Covered(engine::Node* page)
{
    // For a page at index 2 below a root with 5 children, only 3 and 4 are looked at. Hidden nodes
    // and those already being destroyed do not count as cover.
    engine::Node* root = page->GetParent();
    if (!root)
        return false;
    for (int i = page->GetSiblingIndex() + 1; i < root->ChildCount(); ++i) {
        engine::Node* above = root->GetChild(i);
        if (above->ActiveSelf() && !above->IsDestroying())
            return true;
    }
    return false;
}

// The battle code the controller offers; empty without a controller.
std::string LastCode()
{
    GameControllerApi* game = GameControllerApi::I();
    return game ? game->LastBattleCode() : std::string();
}
} // namespace

void ReplayControls::Start()
{
    if (replayBtn)
        UITools::SetButtonEvent(replayBtn.Get(), [this] { ClickReplay(); });
    if (shareBtn)
        UITools::SetButtonEvent(shareBtn.Get(), [this] { ClickShare(); });
    Show(codePanel.Get(), false);
    // Settles the buttons' visibility at once instead of leaving it to the next frame.
    Update();
}

void ReplayControls::Update()
{
    RewardPage* page = GetNode()->GetComponent<RewardPage>();
    if (page && page->isStop) // a multiplier claim was paid
        claimed = true;
    // The order matters: page is tested before it is used, and the controller is asked for its
    // code only when all the other conditions hold.
    const bool ready = page && page->rewardBtn && page->rewardBtn->GetNode()->ActiveSelf() && !claimed
        && !GetNode()->IsDestroying() && !Covered(GetNode()) && !LastCode().empty();
    if (ready && !watchingClaims) {
        // Once a claim has begun the page is on its way out (an ad, then the
        // gold popup, which removes it): no replay may start under it.
        watchingClaims = true;
        // The listeners sit on another component's buttons, so they test this reference before
        // writing through it.
        engine::Ref<ReplayControls> self(this);
        for (engine::Button* b : { page->rewardBtn.Get(), page->doubleRewardBtn.Get() })
            if (b)
                b->onClick.AddListener([self] {
                    if (self)
                        self->claimed = true;
                });
    }
    if (replayBtn)
        Show(replayBtn->GetNode(), ready);
    if (shareBtn)
        Show(shareBtn->GetNode(), ready);
    // Only ClickShare opens the code panel; losing readiness closes it, and it stays closed until
    // the next share.
    if (!ready)
        Show(codePanel.Get(), false);
}

void ReplayControls::ClickReplay()
{
    GameControllerApi* game = GameControllerApi::I();
    if (!game || !game->ReplayBattle(GetNode()))
        engine::LogWarning("battle replay: the last battle cannot be played again now");
}

void ReplayControls::ClickShare()
{
    const std::string code = LastCode();
    if (code.empty())
        return;
    // A refused copy does not end the tap: the code is still shown, so the player can note it by
    // hand.
    if (!engine::Clipboard::SetText(code))
        engine::LogWarning("battle code: the clipboard refused it; it is shown on the reward page");
    UITools::SetText(codeText.Get(), ShownCode(code));
    Show(codePanel.Get(), true);
}

std::string ReplayControls::ShownCode(const std::string& code)
{
    // The first line takes the odd character: 31 characters split into 16 and 15, while 30 stay on
    // one line.
    const size_t half = (code.size() + 1) / 2;
    return code.size() > 30 ? code.substr(0, half) + "\n" + code.substr(half) : code;
}

void ReplayControls::Register()
{
    using R = ReplayControls;
    engine::RegisterType<R>("ReplayControls")
        .Field("replayBtn", &R::replayBtn)
        .Field("shareBtn", &R::shareBtn)
        .Field("codePanel", &R::codePanel)
        .Field("codeText", &R::codeText)
        .Method("ClickReplay", &R::ClickReplay)
        .Method("ClickShare", &R::ClickShare);
}

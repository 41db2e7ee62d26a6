/*
 * Shows the dragon bonus, and turns a watched video into one payment followed by the gold popup.
 * The video's answer arrives later, so it first checks that the page is still there and that
 * `done` is unset.
 */
#include "ui/popups/FlyDragonPage.h"

#include "economy/PlayerData.h"
#include "ui/framework/PageParts.h"
#include "ui/framework/PopupPage.h"
#include "ui/framework/RewardCanvas.h"
#include "ui/widgets/UITools.h"

void FlyDragonPage::Start()
{
    UITools::SetGoldText(
        PageParts::Need(GetNode(), "content/txtReward", "FlyDragonPage"), PlayerData::FlyDragonReward());
    UITools::SetButtonEvent(
        PageParts::Need(GetNode(), "content/btnAdCollect", "FlyDragonPage"), [this] { OnClickBtnReward1(); });
    UITools::SetButtonEvent(
        PageParts::Need(GetNode(), "content/btnClose", "FlyDragonPage"), [this] { OnClickClose(); });
    PageParts::Need(GetNode(), "content/btnCollect", "FlyDragonPage");
}

void FlyDragonPage::OnClickBtnReward1()
{
    GameControllerApi* api = PageParts::Controller("FlyDragonPage.OnClickBtnReward1");
    if (!api)
        return;
    engine::Ref<FlyDragonPage> self(this);
    api->ShowRewardedVideo([self] {
        if (!PageParts::Alive(self) || self->done)
            return;
        self->done = true;
        engine::Destroy(self->GetNode());
        // Tested only after the page is destroyed: a video watched for a bonus already received
        // still closes the page, but pays nothing and opens no popup.
        if (PlayerData::IsReceiveFlyDragon())
            return; // one bonus per level
        PlayerData::ReceiveFlyDragonReward();
        // The popup's callback captures nothing, because this page is already destroyed when it
        // runs.
        RewardCanvas::I()->OpenPage<PopupPage>(PopupPage::PageArg(PlayerData::FlyDragonReward(), [] {
            if (GameControllerApi* c = PageParts::Controller("FlyDragonPage popup"))
                c->OnReceiveFlyDragonReward();
        }));
    });
}

void FlyDragonPage::OnClickClose()
{
    done = true;
    engine::Destroy(GetNode());
}

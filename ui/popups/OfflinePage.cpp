/*
 * Offers the level reward plainly or multiplied, and lets the page be settled once. Both collect
 * buttons end in Collect, which pays, closes the page and opens the popup. The `done` flag is
 * shared by the two collects and the close button, so whichever comes first shuts out the others,
 * including a video that answers late.
 */
#include "ui/popups/OfflinePage.h"

#include "economy/PlayerData.h"
#include "ui/framework/PageManager.h"
#include "ui/framework/PageParts.h"
#include "ui/framework/PopupPage.h"
#include "ui/widgets/UITools.h"

void OfflinePage::Start()
{
    UITools::SetGoldText(PageParts::Need(GetNode(), "content/txtReward", "OfflinePage"), PlayerData::levelReward());
    UITools::SetButtonEvent(
        PageParts::Need(GetNode(), "content/btnAdCollect", "OfflinePage"), [this] { OnClickBtnReward1(); });
    UITools::SetButtonEvent(
        PageParts::Need(GetNode(), "content/btnCollect", "OfflinePage"), [this] { OnClickBtnReward2(); });
    UITools::SetButtonEvent(PageParts::Need(GetNode(), "content/btnClose", "OfflinePage"), [this] { OnClickClose(); });
}

void OfflinePage::OnClickBtnReward1()
{
    GameControllerApi* api = PageParts::Controller("OfflinePage.OnClickBtnReward1");
    // Without a controller no video can be asked for; the page stays open and the plain collect
    // still works.
    if (!api)
        return;
    engine::Ref<OfflinePage> self(this);
    api->ShowRewardedVideo([self] {
        // The page may have been collected plainly or closed meanwhile.
        if (PageParts::Alive(self) && !self->done)
            self->Collect(self->factor);
    });
}

void OfflinePage::OnClickBtnReward2()
{
    if (!done)
        Collect(1);
}

void OfflinePage::Collect(int32_t times)
{
    done = true;
    PlayerData::ReceiveOfflineReward(times);
    engine::Destroy(GetNode());
    // The popup shows the multiplied amount: a level reward of 500 with `times` 2 is shown as
    // 1000.
    BigDecimal paid = PlayerData::levelReward() * BigDecimal(times);
    // The callback looks the controller up again and captures nothing of this page, which is
    // already destroyed by then.
    PageManager::I()->OpenPage<PopupPage>(PopupPage::PageArg(paid, [] {
        if (GameControllerApi* api = PageParts::Controller("OfflinePage popup"))
            api->OnReceiveOfflineReward();
    }));
}

void OfflinePage::OnClickClose()
{
    if (done)
        return;
    done = true;
    engine::Destroy(GetNode());
    if (GameControllerApi* api = PageParts::Controller("OfflinePage.OnClickClose"))
        api->OnReceiveOfflineReward();
}

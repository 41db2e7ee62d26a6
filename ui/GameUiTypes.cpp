/*
 * Registers the component types of the whole page layer in a single guarded pass. Engine and audio
 * types come first, then the framework, widgets and tips, and last the game's pages and the larger
 * panels. Simple types are described in place, while others bring their own Register function.
 */
#include "ui/GameUiTypes.h"

#include "audio/AudioTypes.h"
#include "engine/core/Reflection.h"
#include "engine/ui/UiTypes.h"
#include "ui/GamePageTypes.h"
#include "ui/framework/BasePage.h"
#include "ui/framework/PageManager.h"
#include "ui/framework/RewardCanvas.h"
#include "ui/pages/AtlasPage.h"
#include "ui/pages/DebugUI.h"
#include "ui/pages/Loading.h"
#include "ui/pages/ReplayControls.h"
#include "ui/pages/SettingPage.h"
#include "ui/popups/ISTip.h"
#include "ui/popups/TipPage.h"
#include "ui/popups/UGUITip.h"
#include "ui/widgets/CoinFlight.h"
#include "ui/widgets/ItemList.h"
#include "ui/widgets/ToggleList.h"

void RegisterGameUiTypes()
{
    // The flag is static so that it outlives the call; a repeated call returns before anything is
    // registered twice.
    static bool done = false;
    if (!engine::FirstRegistration(done))
        return;
    engine::RegisterUiTypes();
    RegisterAudioTypes();
    engine::RegisterType<PageManager>("PageManager");
    engine::RegisterType<RewardCanvas>("RewardCanvas");
    engine::RegisterType<BasePage>("BasePage");
    // The data name "template" is a C++ keyword, so the member behind it has to be called
    // itemTemplate.
    engine::RegisterType<ItemList>("ItemList")
        .Field("content", &ItemList::content)
        .Field("template", &ItemList::itemTemplate)
        .Method("RefreshAllItem", &ItemList::RefreshAllItem);
    engine::RegisterType<ToggleList>("ToggleList")
        .Field("slider", &ToggleList::slider)
        .Field("template", &ToggleList::itemTemplate)
        .Field("content", &ToggleList::content)
        .Field("speed", &ToggleList::speed)
        .Method("Refresh", &ToggleList::Refresh);
    engine::RegisterType<UGUITip>("UGUITip")
        .Field("moveSpeed", &UGUITip::moveSpeed)
        .Field("stayTime", &UGUITip::stayTime);
    // Tip is wrapped in a lambda that takes just the page, which gives the registry a plain call
    // without arguments instead of a member pointer.
    engine::RegisterType<TipPage>("TipPage")
        .Field("lifeTime", &TipPage::lifeTime)
        .Method("Tip", std::function<void(TipPage&)>([](TipPage& p) { p.Tip(); }));
    engine::RegisterType<ISTip>("ISTip")
        .Field("lifeTime", &ISTip::lifeTime)
        .Field("fadeInTime", &ISTip::fadeInTime)
        .Field("fadeOutTime", &ISTip::fadeOutTime)
        .Field("popScale", &ISTip::popScale)
        .Method("Show", &ISTip::Show);
    engine::RegisterType<Loading>("Loading").Field("time", &Loading::time);
    CoinFlight::Register();
    // This function relies on the guard above, so call it from here and not separately.
    RegisterGamePageTypes();
    AtlasPage::Register();
    SettingPage::Register();
    DebugUI::Register();
    ReplayControls::Register();
}

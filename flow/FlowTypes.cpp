/*
 * Registers the tutorial, ad and analytics types, then four flow components, in a fixed order. The
 * static flag handed to FirstRegistration decides whether a call registers anything.
 */
#include "flow/FlowTypes.h"

#include "ads/MobileAdsMono.h"
#include "analytics/AnalyticsTypes.h"
#include "engine/core/Reflection.h"
#include "flow/BuyUnitBtnManager.h"
#include "flow/GameController.h"
#include "flow/GradeBadges.h"
#include "flow/TimedDestroy.h"
#include "tutorial/TutorialTypes.h"

void RegisterFlowTypes()
{
    static bool done = false;
    if (!engine::FirstRegistration(done))
        return;
    RegisterTutorialTypes();
    RegisterAdsTypes();
    RegisterAnalyticsTypes();
    GameController::Register();
    BuyUnitBtnManager::Register();
    TimedDestroy::Register();
    GradeBadges::Register();
}

#include "flow/FlowTypes.h"
#include "engine/core/Reflection.h"
#include "analytics/AnalyticsTypes.h"
#include "ads/MobileAdsMono.h"
#include "tutorial/TutorialTypes.h"

#include "flow/BuyUnitBtnManager.h"
#include "flow/GameController.h"
#include "flow/GradeBadges.h"
#include "flow/TimedDestroy.h"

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

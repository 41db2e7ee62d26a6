/*
 * Gathers the registration of the flow components in one call, leaving details to each type.
 */
#include "flow/FlowTypes.h"

#include "flow/BuyUnitBtnManager.h"
#include "flow/GameController.h"
#include "flow/GradeBadges.h"
#include "flow/TimedDestroy.h"

void RegisterFlowTypes()
{
    GameController::Register();
    BuyUnitBtnManager::Register();
    TimedDestroy::Register();
    GradeBadges::Register();
}

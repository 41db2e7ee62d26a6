/*
 * Checks the service's own flag before initialising, keeping no state here.
 */
#include "analytics/FBController.h"

#include "engine/analytics/SocialService.h"

void FBController::Start()
{
    auto& social = engine::SocialService::Current();
    if (!social.IsInitialized())
        social.Init();
}

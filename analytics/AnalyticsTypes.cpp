/*
 * Makes the analytics components known to the reflection registry, core types first, so that
 * scenes can name them; the static flag turns a repeated call into a no-op.
 */
#include "analytics/AnalyticsTypes.h"

#include "analytics/AFSender.h"
#include "analytics/FBController.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/Reflection.h"

void RegisterAnalyticsTypes()
{
    static bool done = false;
    if (!engine::FirstRegistration(done))
        return;
    engine::RegisterCoreTypes();
    engine::RegisterType<AFSender>("AFSender")
        .Field("devKey", &AFSender::devKey)
        .Field("appID", &AFSender::appID)
        .Field("isDebug", &AFSender::isDebug);
    engine::RegisterType<FBController>("FBController");
}

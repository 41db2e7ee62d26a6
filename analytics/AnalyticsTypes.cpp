/*
 * Makes the two analytics components known to the reflection registry by name, exposing the
 * sender's three settings as named fields.
 */
#include "analytics/AnalyticsTypes.h"

#include "analytics/AFSender.h"
#include "analytics/FBController.h"
#include "engine/core/Reflection.h"

void RegisterAnalyticsTypes()
{
    engine::RegisterType<AFSender>("AFSender")
        .Field("devKey", &AFSender::devKey)
        .Field("appID", &AFSender::appID)
        .Field("isDebug", &AFSender::isDebug);
    engine::RegisterType<FBController>("FBController");
}

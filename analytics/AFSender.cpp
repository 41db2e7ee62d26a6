#include "analytics/AFSender.h"

#include "analytics/AFTool.h"
#include "engine/analytics/AttributionService.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"

#include <map>

void AFSender::sendRevenueEvent(const std::string& adType, double)
{
    // Paid revenue is not reported; the values are gathered under the keys
    // the attribution service knows, for when it is.
    std::map<std::string, std::string> values { { "adtpye", adType } };
    (void)values;
}

void AFSender::OnEnable()
{
    // Routines end when the node goes inactive: pick up again when it returns.
    if (started && RunningCoroutineCount() == 0)
        StartCoroutine(SendRoutine());
}

void AFSender::Start()
{
    auto& service = engine::AttributionService::Current();
    service.SetIsDebug(isDebug);
    service.InitSDK(devKey, appID, this);
    engine::Ref<AFSender> self(this);
    responseHandle = service.SubscribeInAppResponse([self](engine::Object* sender, const engine::InAppResponse& r) {
        if (AFSender* s = self.Get())
            s->OnInAppResponse(sender, r);
    });
    service.StartSDK();
    isSent = true;
    StartCoroutine(SendRoutine());
}

void AFSender::OnDestroy()
{
    if (responseHandle)
        engine::AttributionService::Current().UnsubscribeInAppResponse(responseHandle);
    responseHandle = 0;
}

engine::Routine AFSender::SendRoutine()
{
    co_await engine::WaitForSeconds { 1.0f };
    while (true) {
        TrySend();
        co_await engine::WaitForSeconds { 1.0f };
    }
}

void AFSender::TrySend()
{
    if (!isSent)
        return;
    // An unreadable file is set aside by LoadAF; go on with the next one, a
    // few at most per step.
    for (int attempt = 0; attempt < 8; ++attempt) {
        af = AFTool::FindAF();
        if (af.empty())
            return;
        std::map<std::string, std::string> data;
        if (!AFTool::LoadAF(af, data))
            continue;
        AFTool::SendAF(std::move(data));
        isSent = false;
        return;
    }
    af.clear();
}

void AFSender::OnInAppResponse(engine::Object*, const engine::InAppResponse& args)
{
    if (args.statusCode == 200 && !af.empty()) {
        if (isDebug)
            engine::AttributionService::Current().DebugLog("Response send AF " + af);
        AFTool::DeleteAF(af);
    }
    isSent = true;
}

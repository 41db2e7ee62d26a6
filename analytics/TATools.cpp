/*
 * Forwards events, user identity and user counters to the product analytics service, which each
 * call reaches through one helper that starts it on demand.
 */
#include "analytics/TATools.h"

#include "engine/analytics/ProductAnalyticsService.h"
#include "engine/core/Log.h"

namespace {
engine::ProductAnalyticsService& Service()
{
    // Asked for on each call rather than kept, so the started check applies to whichever service
    // is current.
    auto& service = engine::ProductAnalyticsService::Current();
    if (!service.IsStarted()) {
        service.StartThinkingAnalytics();
        service.EnableAutoTrack(engine::AutoTrackEvents::All);
    }
    return service;
}
} // namespace

bool TATools::Track(const std::string& eventName, const AFStringMap& properties)
{
    // Starting the service happens inside this block too, so an exception from the start also ends
    // in a log line and false.
    try {
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        // A key given twice keeps its first place but takes the last value.
        for (const auto& [key, value] : properties)
            object[key] = value;
        Service().Track(eventName, object);
        return true;
    } catch (const std::exception& e) {
        engine::LogError("TATools: cannot track event '" + eventName + "': " + e.what());
        return false;
    }
}

void TATools::Identify(const std::string& id)
{
    Service().Identify(id);
}

std::string TATools::GetDistinctId()
{
    return Service().GetDistinctId();
}

void TATools::Track(const std::string& eventName, const nlohmann::ordered_json& properties)
{
    Service().Track(eventName, properties);
}

void TATools::UserAdd(const nlohmann::ordered_json& value)
{
    Service().UserAdd(value);
}

#pragma once
// The door to the product analytics service (engine::ProductAnalyticsService
// ::Current()). The first use starts the service with its own configuration
// and enables all its automatic events. Main thread only.
#include "analytics/AFTool.h"

#include <nlohmann/json.hpp>
#include <string>

class TATools {
public:
    // Tracks an event with its text properties in order. A failure of the
    // service is logged as an error and false returned; the caller goes on.
    static bool Track(const std::string& eventName, const AFStringMap& properties);

    // Passed straight to the service (its exceptions reach the caller).
    static void Identify(const std::string& id);
    static std::string GetDistinctId();
    static void Track(const std::string& eventName, const nlohmann::ordered_json& properties);
    static void UserAdd(const nlohmann::ordered_json& value);
};

#pragma once
// The product analytics service: records tracked events (a name and a JSON
// object of properties, key order kept), user properties and an identity.
// Current() is the service in use: by default an OfflineProductAnalytics
// created on first use; tests may install another. Main thread only.
// Track may throw (a failing SDK); callers that must go on catch it.
#include "engine/analytics/PrivateLog.h"
#include "engine/analytics/ServiceSettings.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

// Automatic events the service can record by itself.
enum class AutoTrackEvents : unsigned {
    None = 0,
    AppInstall = 1,
    AppStart = 2,
    AppEnd = 4,
    AppCrash = 8,
    All = 15,
};

class ProductAnalyticsService {
public:
    virtual ~ProductAnalyticsService() = default;

    static ProductAnalyticsService& Current();
    // nullptr: a fresh default service on the next Current().
    static void SetCurrent(std::shared_ptr<ProductAnalyticsService> service);

    // Starts with the service's own configuration.
    virtual void StartThinkingAnalytics() = 0;
    virtual bool IsStarted() const = 0;
    virtual void EnableAutoTrack(AutoTrackEvents events) = 0;
    virtual void Identify(const std::string& distinctId) = 0;
    virtual std::string GetDistinctId() = 0;
    virtual void Track(const std::string& eventName, const nlohmann::ordered_json& properties) = 0;
    virtual void UserAdd(const nlohmann::ordered_json& properties) = 0;
};

// Offline stand-in. Every tracked event becomes one JSON line
// ({"event": name, "distinctId": id, "properties": {...}}) appended to
// PersistentDataPath()/ProductAnalyticsEvents.jsonl (kept to
// settings.logLimitBytes) and is kept for inspection in Tracked() (the
// newest ones, at most kKeepTracked events and kKeepTrackedBytes of
// property text). An event that finds too little free room
// (AnalyticsMayWrite: the save comes first) is dropped (Dropped()).
// The distinct id is made once per private storage and kept in
// ProductAnalyticsId.txt; EnableAutoTrack with AppInstall records
// "ta_app_install" the first time an id is made, AppStart records
// "ta_app_start". Track before start, or with failTrack set, throws
// std::runtime_error. A tracked event whose kEventIdKey property was
// recorded before (among the newest settings.rememberIds, this run or, read
// back from the end of the events file, an earlier one) is dropped
// (Duplicates()).
class OfflineProductAnalytics : public ProductAnalyticsService {
public:
    static constexpr const char* kEventsFile = "ProductAnalyticsEvents.jsonl";
    static constexpr const char* kIdFile = "ProductAnalyticsId.txt";

    // A recorded event as its name and the JSON text of its properties (the
    // text of the events file's line): a few hundred bytes, not a JSON tree.
    struct TrackedEvent {
        std::string eventName;
        std::string propertiesText;
        // Parsed on each call (inspection only).
        nlohmann::ordered_json Properties() const;
    };

    OfflineProductAnalytics(); // reads the settings file

    void StartThinkingAnalytics() override;
    bool IsStarted() const override { return started; }
    void EnableAutoTrack(AutoTrackEvents events) override;
    void Identify(const std::string& distinctId) override { currentDistinctId = distinctId; }
    std::string GetDistinctId() override { return currentDistinctId; }
    void Track(const std::string& eventName, const nlohmann::ordered_json& properties) override;
    void UserAdd(const nlohmann::ordered_json& properties) override;

    static constexpr std::size_t kKeepTracked = 256;
    static constexpr std::size_t kKeepTrackedBytes = std::size_t { 32 } * 1024;

    void SetFailTrack(bool fail) { failTrack = fail; }
    // The newest recorded events, oldest first (at most kKeepTracked; older
    // ones go first while their property texts pass kKeepTrackedBytes).
    const std::deque<TrackedEvent>& Tracked() const { return tracked; }
    long long TrackedCount() const { return trackedCount; } // recorded this run
    const ProductSettings& Settings() const { return settings; }
    void SetSettings(const ProductSettings& s);
    std::size_t RememberedIds() const { return seen.Size(); }
    int Dropped() const { return dropped; }
    const nlohmann::ordered_json& UserProperties() const { return userProperties; }
    AutoTrackEvents AutoTrack() const { return autoTrack; }
    int Duplicates() const { return duplicates; }

private:
    // False when there was no room to record it.
    bool Record(const std::string& eventName, const nlohmann::ordered_json& properties);

    ProductSettings settings;
    bool started = false;
    bool failTrack = false;
    bool madeNewId = false;
    AutoTrackEvents autoTrack = AutoTrackEvents::None;
    std::string currentDistinctId;
    std::deque<TrackedEvent> tracked;
    std::size_t trackedBytes = 0; // property text held in `tracked`
    long long trackedCount = 0;
    int duplicates = 0;
    int dropped = 0;
    std::string seenFor; // private storage folder whose events file `seen` reflects
    RecentEventIds seen;
    nlohmann::ordered_json userProperties = nlohmann::ordered_json::object();
    PrivateLog eventsLog { kEventsFile };
};

} // namespace engine

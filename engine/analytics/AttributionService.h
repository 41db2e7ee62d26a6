#pragma once
// The attribution analytics service: the game hands it in-app events (a name
// and string values) and it answers each one later with a status code, on the
// main thread (posted to the current engine::World, delivered at the start of
// a later frame). 200 means accepted; anything else means refused and the
// caller keeps the event.
//
// Current() is the service the game talks to: by default an
// OfflineAttributionService created on first use; tests and the host may
// install another with SetCurrent. Main thread only (SendEvent, answers).
#include "engine/analytics/PrivateLog.h"
#include "engine/analytics/ServiceSettings.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Object;

struct InAppResponse {
    int statusCode = 0;
    std::string error; // empty when accepted
};

class AttributionService {
public:
    // sender: the receiver given to InitSDK (may be null or already gone).
    using ResponseHandler = std::function<void(Object* sender, const InAppResponse& response)>;

    virtual ~AttributionService() = default;

    static AttributionService& Current();
    // nullptr: a fresh default service on the next Current().
    static void SetCurrent(std::shared_ptr<AttributionService> service);

    virtual void SetIsDebug(bool debug) = 0;
    virtual void InitSDK(const std::string& devKey, const std::string& appId, Object* receiver) = 0;
    // Returns a handle for UnsubscribeInAppResponse. Handlers run on the main thread.
    virtual int SubscribeInAppResponse(ResponseHandler handler) = 0;
    virtual void UnsubscribeInAppResponse(int handle) = 0;
    virtual void StartSDK() = 0;
    // Exactly one answer follows each call (unless the world goes away first).
    virtual void SendEvent(const std::string& eventName, const std::map<std::string, std::string>& values) = 0;
    virtual void DebugLog(const std::string& message) = 0;
};

// Offline stand-in: accepted events are appended, one JSON line each
// ({"event": name, "values": {...}, "appId": ...}), to
// PersistentDataPath()/AttributionEvents.jsonl. Answers wait
// answerDelayFrames frames and answerDelaySeconds of engine real time
// (Time::realtimeSinceStartup, which tests drive through World::Step), so
// they are deterministic. refuseShare spreads refusals evenly (0.25: every
// fourth event), RefuseNext refuses the next n events outright. Events sent
// before StartSDK are refused (status 503, "not started"). A failed append
// answers 500; so does an event that finds too little free room for it
// (AnalyticsMayWrite: the save comes first), which the game keeps and sends
// again later. An event whose kEventIdKey value was accepted before (among
// the newest settings.rememberIds, this run or, read back from the end of
// the events file, an earlier one) is answered 200 and not appended again
// (Duplicates()). The events file is kept to settings.logLimitBytes (a
// PrivateLog, held open between events).
class OfflineAttributionService : public AttributionService {
public:
    static constexpr const char* kEventsFile = "AttributionEvents.jsonl";

    // Reads the settings file of the current private storage.
    OfflineAttributionService();

    void SetIsDebug(bool debug) override { isDebug = debug; }
    void InitSDK(const std::string& devKey, const std::string& appId, Object* receiver) override;
    int SubscribeInAppResponse(ResponseHandler handler) override;
    void UnsubscribeInAppResponse(int handle) override;
    void StartSDK() override { started = true; }
    void SendEvent(const std::string& eventName, const std::map<std::string, std::string>& values) override;
    void DebugLog(const std::string& message) override;

    // Test and debugging knobs (override the settings file).
    void ReloadSettings();
    void SetSettings(const AttributionSettings& s)
    {
        settings = s;
        seen.SetLimit(static_cast<std::size_t>(s.rememberIds));
    }
    const AttributionSettings& Settings() const { return settings; }
    void RefuseNext(int count) { refuseNext = count; }

    bool IsDebug() const { return isDebug; }
    bool IsStarted() const { return started; }
    const std::string& DevKey() const { return devKey; }
    const std::string& AppId() const { return appId; }
    int Sent() const { return sent; } // SendEvent calls so far
    int Accepted() const { return accepted; } // answered 200
    int Refused() const { return refused; }
    int Pending() const { return *pending; } // sent, not yet answered
    int Duplicates() const { return duplicates; } // accepted again without a second record
    // The newest kKeepDebugLines lines given to DebugLog, oldest first.
    static constexpr std::size_t kKeepDebugLines = 64;
    const std::deque<std::string>& DebugLines() const { return debugLines; }
    // Identifiers remembered for duplicate dropping (at most settings.rememberIds).
    std::size_t RememberedIds() const { return seen.Size(); }

private:
    struct Handler {
        int handle;
        ResponseHandler fn;
    };
    InAppResponse Decide(const std::string& eventName, const std::map<std::string, std::string>& values);
    void Deliver(const InAppResponse& response);

    AttributionSettings settings;
    bool isDebug = false;
    bool started = false;
    std::string devKey, appId;
    std::weak_ptr<Object> receiver;
    Object* receiverRaw = nullptr;
    std::vector<Handler> handlers;
    int nextHandle = 1;
    int refuseNext = 0;
    double refuseCredit = 0;
    int sent = 0, accepted = 0, refused = 0, duplicates = 0;
    // Identifiers in the events file of seenFor (a private storage folder).
    std::string seenFor;
    RecentEventIds seen;
    // Shared with the posted answers, which may outlive a replaced service.
    std::shared_ptr<int> pending = std::make_shared<int>(0);
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    std::deque<std::string> debugLines;
    PrivateLog eventsLog { kEventsFile };

public:
    ~OfflineAttributionService() override { *alive = false; }
};

} // namespace engine

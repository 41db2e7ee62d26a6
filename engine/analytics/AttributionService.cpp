/*
 * Takes in-app events, holds each for a delay counted in frames and engine time, then settles on a
 * status code and hands it to the subscribed handlers. SendEvent posts a closure to the current
 * World that re-posts itself until it is due; Decide then refuses the event, spots a duplicate or
 * appends a JSON line, and Deliver passes the outcome on. The remembered ids mirror the events
 * file of one storage folder and are rebuilt when that folder changes.
 */
#include "engine/analytics/AttributionService.h"

#include "engine/analytics/StorageRoom.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Paths.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace engine {
namespace {
std::shared_ptr<AttributionService>& CurrentRef()
{
    static std::shared_ptr<AttributionService> service;
    return service;
}

// Re-posts itself once per frame until both waits are over, then runs `done`.
void PostWhenDue(World& world, long long dueFrame, double dueRealTime, std::function<void()> done)
{
    // The closure is mutable so that `done`, with the event strings it holds, is moved from one
    // posting to the next and not copied each frame.
    world.Post([&world, dueFrame, dueRealTime, done = std::move(done)]() mutable {
        if (Time::frameCount >= dueFrame && Time::realtimeSinceStartup >= dueRealTime)
            done();
        else
            PostWhenDue(world, dueFrame, dueRealTime, std::move(done));
    });
}
} // namespace

AttributionService& AttributionService::Current()
{
    auto& s = CurrentRef();
    if (!s)
        s = std::make_shared<OfflineAttributionService>();
    return *s;
}

void AttributionService::SetCurrent(std::shared_ptr<AttributionService> service)
{
    CurrentRef() = std::move(service);
}

OfflineAttributionService::OfflineAttributionService()
{
    ReloadSettings();
}

void OfflineAttributionService::ReloadSettings()
{
    settings = LoadAnalyticsServiceSettings().attribution;
    seen.SetLimit(static_cast<std::size_t>(settings.rememberIds));
}

void OfflineAttributionService::InitSDK(const std::string& key, const std::string& id, Object* r)
{
    devKey = key;
    appId = id;
    receiverRaw = r;
    // The weak reference tells later whether the object still lives; Deliver hands out the raw
    // pointer only after that check.
    receiver = r ? r->weak_from_this() : std::weak_ptr<Object> {};
}

int OfflineAttributionService::SubscribeInAppResponse(ResponseHandler handler)
{
    handlers.push_back({ nextHandle, std::move(handler) });
    return nextHandle++;
}

void OfflineAttributionService::UnsubscribeInAppResponse(int handle)
{
    std::erase_if(handlers, [handle](const Handler& h) { return h.handle == handle; });
}

void OfflineAttributionService::DebugLog(const std::string& message)
{
    if (debugLines.size() >= kKeepDebugLines)
        debugLines.pop_front();
    debugLines.push_back(message);
    if (isDebug)
        Log("[Attribution] " + message);
}

void OfflineAttributionService::SendEvent(
    const std::string& eventName, const std::map<std::string, std::string>& values)
{
    ++sent;
    World* world = World::Current();
    if (!world) {
        LogError("Attribution service: no world to answer event '" + eventName + "' on; dropped");
        return;
    }
    ++*pending;
    // Taken at the time of sending: an event sent before StartSDK gets 503 even when the start
    // follows within the delay.
    bool wasStarted = started;
    // At least one frame: with answerDelayFrames 0, an event sent in frame 100 is due in frame
    // 101.
    long long dueFrame = Time::frameCount + std::max(1, settings.answerDelayFrames);
    double dueReal = Time::realtimeSinceStartup + std::max(0.0, settings.answerDelaySeconds);
    // The service may be gone when this runs, so the closure shares ownership of the counter and
    // the alive flag, and tests the flag before it touches a member.
    PostWhenDue(
        *world, dueFrame, dueReal, [this, alive = alive, pendingCount = pending, wasStarted, eventName, values]() {
            --*pendingCount;
            if (!*alive)
                return;
            InAppResponse response = wasStarted ? Decide(eventName, values) : InAppResponse { 503, "not started" };
            if (response.statusCode == 200)
                ++accepted;
            else
                ++refused;
            Deliver(response);
        });
}

InAppResponse OfflineAttributionService::Decide(
    const std::string& eventName, const std::map<std::string, std::string>& values)
{
    if (refuseNext > 0) {
        --refuseNext;
        return { settings.refuseStatus, "refused (test)" };
    }
    // The remainder carries over, which spaces refusals evenly. With a share of 0.4 the credit
    // runs 0.4, 0.8, 1.2 (third event refused, 0.2 left), 0.6, 1.0 (fifth refused).
    refuseCredit += settings.refuseShare;
    if (refuseCredit >= 1.0) {
        refuseCredit -= 1.0;
        return { settings.refuseStatus, "refused (share)" };
    }
    std::string id;
    if (auto it = values.find(kEventIdKey); it != values.end())
        id = it->second;
    if (seenFor != PersistentDataPath()) {
        seenFor = PersistentDataPath();
        seen.Clear();
        seen.SetLimit(static_cast<std::size_t>(settings.rememberIds));
        for (const std::string& recorded : ReadRecordedEventIds(kEventsFile, "values", seen.Limit()))
            seen.Add(recorded);
    }
    if (!id.empty() && seen.Contains(id)) {
        ++duplicates;
        return { 200, "" };
    }
    nlohmann::json record = { { "event", eventName }, { "values", values }, { "appId", appId } };
    // The replace handler substitutes invalid UTF-8; the default one would throw here.
    std::string line = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (!AnalyticsMayWrite(line.size() + 1))
        return { 500, "too little free room in the private storage" };
    std::string error;
    if (!eventsLog.Append(line, settings.logLimitBytes, static_cast<std::size_t>(settings.rememberIds), &error))
        return { 500, error };
    // Remembered only after the append succeeded, so an event answered 500 is not taken for a
    // duplicate when it is sent again.
    if (!id.empty())
        seen.Add(id);
    return { 200, "" };
}

void OfflineAttributionService::Deliver(const InAppResponse& response)
{
    Object* sender = nullptr;
    if (auto r = receiver.lock(); r && !r->IsDestroyed())
        sender = receiverRaw;
    // Copy: a handler may unsubscribe (or subscribe) while we iterate.
    auto current = handlers;
    // Each handler is looked up in the live list just before its call: one removed earlier in this
    // round is skipped, one added during it waits for the next answer.
    for (auto& h : current)
        if (std::any_of(handlers.begin(), handlers.end(), [&](const Handler& x) { return x.handle == h.handle; }))
            h.fn(sender, response);
}

} // namespace engine

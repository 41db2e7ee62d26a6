/*
 * Records tracked events as JSON lines in private storage, keeps the newest in memory, and holds a
 * distinct id and user properties. StartThinkingAnalytics loads or makes the id and has to come
 * first: before it Track throws and EnableAutoTrack only stores its choice. Track filters out ids
 * already remembered and passes the rest to Record, which the automatic events call directly.
 */
#include "engine/analytics/ProductAnalyticsService.h"

#include "engine/analytics/ServiceSettings.h"
#include "engine/analytics/StorageRoom.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>

namespace engine {
namespace {
std::shared_ptr<ProductAnalyticsService>& ProductCurrentRef()
{
    static std::shared_ptr<ProductAnalyticsService> service;
    return service;
}

std::string NewDistinctId()
{
    std::random_device rd;
    std::mt19937_64 gen((static_cast<std::uint64_t>(rd()) << 32) ^ rd());
    // Two halves of 16 hex digits and the terminator take 33 of the 40 bytes.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(gen()),
        static_cast<unsigned long long>(gen()));
    return buf;
}
} // namespace

ProductAnalyticsService& ProductAnalyticsService::Current()
{
    auto& s = ProductCurrentRef();
    if (!s)
        s = std::make_shared<OfflineProductAnalytics>();
    return *s;
}

void ProductAnalyticsService::SetCurrent(std::shared_ptr<ProductAnalyticsService> service)
{
    ProductCurrentRef() = std::move(service);
}

OfflineProductAnalytics::OfflineProductAnalytics()
{
    SetSettings(LoadAnalyticsServiceSettings().product);
}

void OfflineProductAnalytics::SetSettings(const ProductSettings& s)
{
    settings = s;
    // Replaces whatever SetFailTrack set before.
    failTrack = s.failTrack;
    seen.SetLimit(static_cast<std::size_t>(settings.rememberIds));
}

void OfflineProductAnalytics::StartThinkingAnalytics()
{
    if (started)
        return;
    // Later calls return early, so an id set through Identify after the start is not overwritten
    // by the stored one.
    started = true;
    std::string idFile = PersistentDataPath() + "/" + kIdFile;
    std::string text;
    std::error_code ec;
    if (std::filesystem::exists(idFile, ec) && ReadFile(idFile, text) && !text.empty()) {
        currentDistinctId = text;
        return;
    }
    currentDistinctId = NewDistinctId();
    // Set even if the write below fails: this run keeps its id and counts as an install, and a
    // later run that finds none stored makes another.
    madeNewId = true;
    std::string error;
    if (!WriteFileAtomic(idFile, currentDistinctId, &error))
        LogError("Product analytics: cannot keep the distinct id: " + error);
}

void OfflineProductAnalytics::EnableAutoTrack(AutoTrackEvents events)
{
    autoTrack = events;
    auto has = [events](AutoTrackEvents e) { return (static_cast<unsigned>(events) & static_cast<unsigned>(e)) != 0; };
    if (!started)
        return;
    // Clearing the flag keeps a repeated call from recording a second install for the same id.
    if (has(AutoTrackEvents::AppInstall) && madeNewId) {
        madeNewId = false;
        Record("ta_app_install", nlohmann::ordered_json::object());
    }
    if (has(AutoTrackEvents::AppStart))
        Record("ta_app_start", nlohmann::ordered_json::object());
}

void OfflineProductAnalytics::Track(const std::string& eventName, const nlohmann::ordered_json& properties)
{
    if (!started)
        throw std::runtime_error("product analytics is not started");
    if (failTrack)
        throw std::runtime_error("product analytics failed to track '" + eventName + "'");
    // Read back on the first tracked event and again after the storage folder changes, so
    // duplicates are judged against the file now being written.
    if (seenFor != PersistentDataPath()) {
        seenFor = PersistentDataPath();
        seen.Clear();
        seen.SetLimit(static_cast<std::size_t>(settings.rememberIds));
        for (const std::string& recorded : ReadRecordedEventIds(kEventsFile, "properties", seen.Limit()))
            seen.Add(recorded);
    }
    std::string id;
    // Only a string counts as an id; without one the event skips the duplicate check and is
    // recorded each time.
    if (auto it = properties.find(kEventIdKey); it != properties.end() && it->is_string())
        id = it->get<std::string>();
    if (!id.empty() && seen.Contains(id)) {
        ++duplicates;
        return;
    }
    // An event dropped for lack of room, or one whose append throws, leaves its id unremembered,
    // so tracking it again can still record it.
    if (Record(eventName, properties) && !id.empty())
        seen.Add(id);
}

nlohmann::ordered_json OfflineProductAnalytics::TrackedEvent::Properties() const
{
    return nlohmann::ordered_json::parse(propertiesText);
}

bool OfflineProductAnalytics::Record(const std::string& eventName, const nlohmann::ordered_json& properties)
{
    // The line {"event":..,"distinctId":..,"properties":{..}} put together
    // from its parts, so the properties are written out once and not copied.
    constexpr auto kReplace = nlohmann::ordered_json::error_handler_t::replace;
    std::string props = properties.dump(-1, ' ', false, kReplace);
    std::string line = "{\"event\":";
    // Dumping the name as a JSON value adds the quotes and escapes that the hand-built line needs.
    line += nlohmann::ordered_json(eventName).dump(-1, ' ', false, kReplace);
    line += ",\"distinctId\":";
    line += nlohmann::ordered_json(currentDistinctId).dump(-1, ' ', false, kReplace);
    line += ",\"properties\":";
    line += props;
    line += '}';
    if (!AnalyticsMayWrite(line.size() + 1)) {
        ++dropped;
        return false;
    }
    std::string error;
    // Throws before the in-memory list and its counters change, so Tracked() holds only events
    // that reached the file.
    if (!eventsLog.Append(line, settings.logLimitBytes, static_cast<std::size_t>(settings.rememberIds), &error))
        throw std::runtime_error("product analytics: " + error);
    props.shrink_to_fit(); // kept for a while: no slack from its growth
    trackedBytes += props.size();
    tracked.push_back({ eventName, std::move(props) });
    // The newest event stays even if it alone passes the byte limit. Two events of 20 KiB make 40,
    // over the 32 allowed, so the older one goes and 20 remain.
    while (tracked.size() > kKeepTracked || (tracked.size() > 1 && trackedBytes > kKeepTrackedBytes)) {
        trackedBytes -= tracked.front().propertiesText.size();
        tracked.pop_front();
    }
    ++trackedCount;
    return true;
}

void OfflineProductAnalytics::UserAdd(const nlohmann::ordered_json& properties)
{
    if (!properties.is_object())
        return;
    for (auto& [key, value] : properties.items()) {
        auto it = userProperties.find(key);
        // Adds only when both sides are numbers, and the sum is stored as a double: 5 plus 3 gives
        // 8.0. In other cases the new value replaces the old one or creates the key.
        if (value.is_number() && it != userProperties.end() && it->is_number())
            *it = it->get<double>() + value.get<double>();
        else
            userProperties[key] = value;
    }
}

} // namespace engine

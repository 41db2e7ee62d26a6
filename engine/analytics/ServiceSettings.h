#pragma once
// Settings of the offline analytics services, read from
// PersistentDataPath()/AnalyticsServices.json when a service is created or
// reloads. Every member is optional; a missing file means the defaults (all
// events accepted, answered 0.1 real seconds and at least one frame later).
//
//   {
//     "attribution": { "refuseShare": 0.25, "refuseStatus": 503,
//                      "answerDelaySeconds": 3.0, "answerDelayFrames": 1,
//                      "logLimitBytes": 262144, "rememberIds": 256 },
//     "product":     { "failTrack": true,
//                      "logLimitBytes": 262144, "rememberIds": 256 }
//   }
//
// A damaged file or a field of the wrong kind is reported (file and field)
// and that value keeps its default; so is a refusal status of 200..299, a
// log limit below kMinLogLimitBytes or a memory of fewer than
// kMinRememberIds identifiers.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

namespace engine {

// The key of an event's stable identifier among its values or properties.
// Both offline services record it and drop an event whose identifier they
// have recorded before (also in an earlier run), so an event sent again
// after a crash is seen once.
inline constexpr const char* kEventIdKey = "EventId";

// Each service keeps its record of received events (a JSON-lines file) near
// logLimitBytes: an append that would pass the limit first cuts the file to
// its newest half (and at least its newest rememberIds lines). It remembers the identifiers of the newest
// rememberIds events it recorded (read back from the end of that file at
// start), which is what duplicate dropping needs: the game sends an event
// again only while it is still in its store, and only the newest few of
// those (the attribution service sees the oldest stored event again; the
// product service the events since the store's tracked mark, at most a few
// dozen).
inline constexpr std::int64_t kDefaultLogLimitBytes = std::int64_t { 256 } * 1024;
inline constexpr std::int64_t kMinLogLimitBytes = std::int64_t { 4 } * 1024;
inline constexpr int kDefaultRememberIds = 256;
inline constexpr int kMinRememberIds = 64;

struct AttributionSettings {
    double refuseShare = 0.0; // 0..1: share of events answered with refuseStatus
    int refuseStatus = 503; // status of a refused event (never 2xx)
    double answerDelaySeconds = 0.1; // real seconds before an answer
    int answerDelayFrames = 1; // frames before an answer (both waits apply)
    std::int64_t logLimitBytes = kDefaultLogLimitBytes;
    int rememberIds = kDefaultRememberIds;
};

struct ProductSettings {
    bool failTrack = false; // Track throws, as a broken SDK would
    std::int64_t logLimitBytes = kDefaultLogLimitBytes;
    int rememberIds = kDefaultRememberIds;
};

struct AnalyticsServiceSettings {
    AttributionSettings attribution;
    ProductSettings product;
};

inline constexpr const char* kAnalyticsSettingsFile = "AnalyticsServices.json";

// Reads the settings file of the current private storage.
AnalyticsServiceSettings LoadAnalyticsServiceSettings();

// Appends one line (a newline is added) to a file in private storage with a
// single write, so a killed process leaves whole lines; a line left without
// its newline by an earlier failure is closed first. Returns false and fills
// `error` when the file cannot be opened or written.
bool AppendPrivateLine(const std::string& fileName, const std::string& line, std::string* error);

// Keeps a JSON-lines file of private storage near limitBytes once
// `incomingBytes` more are appended: when they would not fit, the file is
// replaced (atomically) by its newest whole lines filling half the limit,
// or more lines when that half holds fewer than keepLines (never more than
// four limits' worth). Returns false and fills `error` when the file cannot
// be cut; it is then left as it was.
bool TrimPrivateLog(const std::string& fileName, std::int64_t limitBytes, std::size_t incomingBytes,
    std::size_t keepLines, std::string* error);

// The identifiers of the newest `limit` events recorded in a JSON-lines file
// of private storage (found at line[section][kEventIdKey] of each whole
// line, '{' to '}'), oldest first. The file is read from its end, a block
// at a time, only as far back as needed.
std::vector<std::string> ReadRecordedEventIds(const std::string& fileName, const char* section, std::size_t limit);

// The identifiers of the newest events a service recorded, at most `limit`
// of them; adding one more forgets the oldest.
class RecentEventIds {
public:
    explicit RecentEventIds(std::size_t limit = kDefaultRememberIds)
        : limit(limit)
    {
    }
    bool Contains(const std::string& id) const { return ids.count(id) != 0; }
    void Add(const std::string& id);
    void Clear();
    std::size_t Size() const { return ids.size(); }
    std::size_t Limit() const { return limit; }
    void SetLimit(std::size_t newLimit);

private:
    void Shrink();
    std::size_t limit;
    std::set<std::string> ids;
    std::deque<std::set<std::string>::const_iterator> order; // oldest first
};

} // namespace engine

#pragma once
// Settings of the offline analytics services, read from
// PersistentDataPath()/AnalyticsServices.json when a service is created or
// reloads. Every member is optional; a missing file means the defaults (all
// events accepted, answered 0.1 real seconds and at least one frame later).
//
//   {
//     "attribution": { "refuseShare": 0.25, "refuseStatus": 503,
//                      "answerDelaySeconds": 3.0, "answerDelayFrames": 1 },
//     "product":     { "failTrack": true }
//   }
//
// A damaged file or a field of the wrong kind is reported (file and field)
// and that value keeps its default; so is a refusal status of 200..299.
#include <set>
#include <string>

namespace engine {

// The key of an event's stable identifier among its values or properties.
// Both offline services record it and drop an event whose identifier they
// have recorded before (also in an earlier run), so an event sent again
// after a crash is seen once.
inline constexpr const char* kEventIdKey = "EventId";

struct AttributionSettings {
    double refuseShare = 0.0;        // 0..1: share of events answered with refuseStatus
    int refuseStatus = 503;          // status of a refused event (never 2xx)
    double answerDelaySeconds = 0.1; // real seconds before an answer
    int answerDelayFrames = 1;       // frames before an answer (both waits apply)
};

struct ProductSettings {
    bool failTrack = false; // Track throws, as a broken SDK would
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

// The event identifiers recorded in a JSON-lines file of private storage,
// found at line[section][kEventIdKey] of each whole line ('{' to '}').
std::set<std::string> ReadRecordedEventIds(const std::string& fileName, const char* section);

} // namespace engine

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
// and that value keeps its default.
#include <string>

namespace engine {

struct AttributionSettings {
    double refuseShare = 0.0;        // 0..1: share of events answered with refuseStatus
    int refuseStatus = 503;          // status of a refused event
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

// Appends one line (a newline is added) to a file in private storage.
// Returns false and fills `error` when the file cannot be opened or written.
bool AppendPrivateLine(const std::string& fileName, const std::string& line, std::string* error);

} // namespace engine

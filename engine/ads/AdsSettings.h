#pragma once
// Knobs of the simulated ad SDK, so every path (no fill, slow loads, failed
// shows, test ads) can be tried by hand or pinned by a test.
//
// Read from the JSON file SettingsPath() in private storage by
// MobileAds::LoadSettingsFile (members as below, all optional); the host
// exposes the same values as flags through the MobileAds setters.
#include "engine/core/Platform.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace engine::ads {

struct AdsSettings {
    // Share of load requests that fill, 0..1; the others fail with "No fill.".
    double fillRate = 0.9;
    // Load latency in milliseconds, drawn uniformly from [min, max].
    int loadLatencyMinMs = 300;
    int loadLatencyMaxMs = 1500;
    // Initialisation latency in milliseconds.
    int initLatencyMs = 250;
    // Share of show calls that fail to present, 0..1.
    double showFailureRate = 0.0;
    // Test mode: every ad is a labelled test ad and pays nothing.
    bool testMode = false;
    // Seed of the SDK's random draws (fill, latency, show failures); the same
    // seed and the same calls give the same outcomes.
    std::uint64_t seed = 1;
    // Length of a full-screen ad in seconds (the countdown).
    float interstitialSeconds = 5.0f;
    float rewardedSeconds = 15.0f;
    // Close full-screen ads when their countdown ends (headless runs); else
    // they wait for the close control.
    bool autoClose = false;
    // Worker threads that deliver notifications (0..8). 0: none, the main
    // loop delivers them (MobileAds::RunDue); the default where the
    // platform has no threads.
    int workerThreads = platform::kThreads ? 2 : 0;
    // Paid value of one impression, in millionths of a dollar.
    std::int64_t bannerValueMicros = 400;
    std::int64_t interstitialValueMicros = 12000;
    std::int64_t rewardedValueMicros = 25000;

    // Throws engine::DataError naming `file` and the member for a bad value;
    // members not present keep the values of `base`.
    static AdsSettings FromJson(const nlohmann::json& j, const std::string& file, const AdsSettings& base);
    static AdsSettings FromJson(const nlohmann::json& j, const std::string& file);
    nlohmann::ordered_json ToJson() const;
};

// "<persistent data>/AdsSdk.json".
std::string SettingsPath();

} // namespace engine::ads

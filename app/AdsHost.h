#pragma once
// The host side of the ad service: the --ads-* flags, the SDK settings file,
// the ad service on the run's "Services" node and the overlay the simulated
// SDK puts on screen (full-screen house ads with their countdown and close
// control, the banner strip), drawn as engine/ui widgets on a canvas above
// every game canvas.
//
// Call order in the host (main thread):
//   1. paths set (SetPersistentDataPath), then ConfigureAds(options, headless):
//      restarts the SDK, loads "<storage>/AdsSdk.json" (a bad file is logged
//      and the defaults stay), then applies the flags on top;
//   2. the main scene loaded, then AttachAdsServices(world) once the
//      persistent "Services" node exists.
// Headless runs close full-screen ads when their countdown ends (unless
// --ads-auto-close 0) and deliver the SDK's notifications between frames, so
// with --ads-latency-ms 0 a run gives the same frames every time.
#include "app/HostOptions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class World;
}

// The values of the --ads-* flags; unset ones leave the SDK settings alone.
struct AdsFlags {
    std::optional<double> fillRate; // --ads-fill-rate R (0..1)
    std::optional<int> latencyMinMs; // --ads-latency-ms MS or MIN-MAX
    std::optional<int> latencyMaxMs;
    std::optional<double> showFailureRate; // --ads-show-failure-rate R (0..1)
    std::optional<bool> testMode; // --ads-test-mode 0|1
    std::optional<std::uint64_t> seed; // --ads-seed N
    std::optional<bool> autoClose; // --ads-auto-close 0|1
    // --ads-script STEPS (hidden, tests and screenshots): scripted taps, one
    // step per frame, ';' separated: "wait:N" (N frames), "tap:NODE" (centre
    // of the active node NODE's rectangle), "tap:X,Y" (screen pixels, origin
    // bottom-left), "close" (the overlay's close control, once it is offered).
    std::string script;
};

// Parses the --ads-* entries of HostOptions::extra (flag, then its value).
// Returns an error text naming the flag for a bad or missing value or an
// unknown --ads-* flag.
std::optional<std::string> ParseAdsFlags(const std::vector<std::string>& extra, AdsFlags& out);

// Set-up step 1 (see above). Prints "mergefront: <error>" to stderr and
// returns false on a bad flag; the host then stops with exit code 2.
bool ConfigureAds(const HostOptions& options, bool headless);

// Set-up step 2: adds the ad service (MobileAdsMono, unless the world has
// one already) and the overlay to the root node named "Services", creating
// that node in the active scene when missing; hooks the scripted taps and
// the headless delivery into world.onFrameStart (chained after any hook
// already there).
void AttachAdsServices(engine::World& world);

// Registers the ad service's types (RegisterAdsTypes), the overlay and the
// ad test scene's component. Part of RegisterAllTypes.
void RegisterAdsHostTypes();

// Help text of the --ads-* flags.
const char* AdsHostUsage();

#pragma once
// The simulated mobile advertising SDK: initialisation, banner views,
// interstitials and rewarded ads served from a house inventory.
//
// Threads. Calls (Initialize, LoadAd, Show, Hide, Destroy, Tick, PressClose)
// are made on the main thread. Every notification (initialisation complete,
// loaded, failed to load, failed to show, closed, reward earned, paid) is
// delivered later on one of the SDK's worker threads, never on the main
// thread and never inside the call that caused it. The notifications of one
// ad object arrive in the order they happened (each ad is served by one
// worker); notifications of different ads may interleave.
//
// Without worker threads (settings workerThreads 0, the default where the
// platform has none: the browser build) the same notifications wait in one
// queue and RunDue, called once per frame by the host's main loop, runs the
// due ones on the main thread, at the start of a frame, never inside the
// call that caused them. WaitIdle and DeliverPending run them the same way.
//
// Loads complete after a latency drawn from the settings and fill with the
// settings' fill rate; all random draws come from one generator seeded by the
// settings and are taken in call order on the calling thread, so a seed and
// a call sequence give the same outcomes.
//
// Full-screen ads are presented as house-ad state the host draws (Screen()):
// one at a time, with a countdown that Tick advances (AdOverlay does it once
// per frame); the close control (PressClose) ends it. A rewarded video has no
// close control until its countdown has ended and the reward is earned, so it
// cannot be closed unwatched. With autoClose the ad closes itself when its
// countdown ends (headless runs).
//
// Ownership: the game owns its ad objects (shared_ptr); the SDK keeps the
// state a pending notification needs alive on its own, so destroying or
// dropping an ad while a request is under way is safe: its later
// notifications are dropped.
#include "engine/ads/AdTypes.h"
#include "engine/ads/AdsSettings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine::ads {

namespace detail {
struct AdCore;
}

enum class AdFormat { Banner = 0, Interstitial = 1, Rewarded = 2 };
const char* AdFormatName(AdFormat format);

// The SDK's public test ad unit identifiers: they always serve labelled test
// ads that pay nothing. Identifiers have the form "mfads-pub-<10 digits>/<4 digits>".
struct TestAdUnitIds {
    static constexpr const char* Banner = "mfads-pub-0000000000/1001";
    static constexpr const char* Interstitial = "mfads-pub-0000000000/1002";
    static constexpr const char* Rewarded = "mfads-pub-0000000000/1003";
};
bool IsValidAdUnitId(const std::string& adUnitId);

// The full-screen ad on screen, for the host to draw.
struct FullScreenState {
    bool showing = false;
    AdFormat format = AdFormat::Interstitial;
    std::string adUnitId;
    bool testAd = false;
    float length = 0; // seconds
    float elapsed = 0; // seconds shown so far
    bool rewardEarned = false; // rewarded only: watched to the end
    bool canClose = true; // the close control is shown and live (rewarded: once earned)
    float Remaining() const { return elapsed >= length ? 0.0f : length - elapsed; }
    bool operator==(const FullScreenState&) const = default;
};

struct BannerState {
    std::string adUnitId;
    AdSize size;
    AdPosition position = AdPosition::Bottom;
    bool testAd = false;
    bool operator==(const BannerState&) const = default;
};

// Equal states draw the same overlay, so a host redraws only on a change.
struct ScreenState {
    FullScreenState fullScreen;
    std::vector<BannerState> banners; // loaded, visible banners, oldest first
    bool operator==(const ScreenState&) const = default;
};

class MobileAds {
public:
    // Starts the SDK; `onComplete` runs once on a worker thread after the
    // initialisation latency with the adapter report. A second call only
    // reports again.
    static void Initialize(std::function<void(const InitializationStatus&)> onComplete);

    // Settings. Changes apply to requests and shows made afterwards; a new
    // seed restarts the random sequence. The worker count applies from the
    // next start (after Shutdown).
    static AdsSettings Settings();
    static void ApplySettings(const AdsSettings& settings);
    static void SetFillRate(double rate);
    static void SetLoadLatency(int minMs, int maxMs);
    static void SetShowFailureRate(double rate);
    static void SetTestMode(bool on);
    static void SetSeed(std::uint64_t seed);
    static void SetAutoClose(bool on);
    static void SetAdSeconds(float interstitialSeconds, float rewardedSeconds);
    // Reads SettingsPath() over the current settings. A missing file keeps
    // them and returns true; a bad file is reported (file and member) through
    // `error`, keeps them and returns false.
    static bool LoadSettingsFile(std::string* error = nullptr);
    static bool SaveSettingsFile(std::string* error = nullptr);

    // Presentation (main thread).
    static ScreenState Screen();
    static bool IsFullScreenShowing();
    // Advances the countdown of the full-screen ad by `seconds` of real time.
    static void Tick(float seconds);
    // The close control: closes the full-screen ad. False when none shows or
    // its close control is not offered yet (a rewarded video before its end).
    static bool PressClose();

    // Load requests sent since the last Shutdown.
    static std::uint64_t RequestCount();

    // Blocks until no notification is running and none is due within
    // `horizonMs` from now (tests and benchmarks: with small latencies, every
    // notification of the calls made so far has been delivered on return).
    // False when `timeoutMs` passed first.
    static bool WaitIdle(int timeoutMs = 5000, int horizonMs = 1000);
    // Manual delivery (tests): notifications still run on the SDK's threads,
    // but only those scheduled before a DeliverPending call, which releases
    // them and then waits as WaitIdle does. A frame-stepped test calls it
    // between frames, so no notification lands in the middle of a frame.
    static void SetManualDelivery(bool on);
    static bool DeliverPending(int timeoutMs = 5000, int horizonMs = 1000);
    // Without worker threads: runs every released notification that is due
    // and was scheduled before this call, on the calling thread (the main
    // loop, once per frame). Does nothing when worker threads deliver.
    static void RunDue();
    // True when the SDK runs (or, not yet started, will run) without worker threads.
    static bool DeliversWithoutThreads();
    // Stops the workers, drops pending notifications and forgets every ad,
    // the initialisation and manual delivery; settings stay. The next call starts afresh.
    static void Shutdown();
};

// Common part of the three formats.
class AdObject {
public:
    AdObject(const AdObject&) = delete;
    AdObject& operator=(const AdObject&) = delete;
    virtual ~AdObject();

    const std::string& AdUnitId() const;
    AdFormat Format() const;
    bool IsLoaded() const;
    bool IsDestroyed() const;
    bool IsTestAd() const;

    // Sends a request; loaded or failed-to-load follows. A second request
    // while one is under way, or after loading, fails to load.
    void LoadAd(const AdRequest& request);
    // Frees the ad: it leaves the screen and pending notifications are dropped.
    void Destroy();

    AdEvent<>& OnAdLoaded();
    AdEvent<AdError>& OnAdFailedToLoad();
    AdEvent<AdValue>& OnAdPaid();

protected:
    AdObject(AdFormat format, std::string adUnitId, AdSize size = {}, AdPosition position = AdPosition::Bottom);
    std::shared_ptr<detail::AdCore> core;
};

class BannerView : public AdObject {
public:
    // A new view is visible: it appears as soon as it has loaded unless hidden.
    BannerView(std::string adUnitId, AdSize size, AdPosition position);
    void Show();
    void Hide();
    bool IsVisible() const;
    AdSize Size() const;
    AdPosition Position() const;
};

class FullScreenAd : public AdObject {
public:
    // Presents the loaded ad; failed-to-show follows when it cannot be shown,
    // closed when the player (or autoClose) closes it.
    void Show();
    AdEvent<AdError>& OnAdFailedToShow();
    AdEvent<>& OnAdClosed();

protected:
    using AdObject::AdObject;
};

class InterstitialAd : public FullScreenAd {
public:
    explicit InterstitialAd(std::string adUnitId);
};

class RewardedAd : public FullScreenAd {
public:
    explicit RewardedAd(std::string adUnitId);
    // Fires when the video has played to its end, before closed.
    AdEvent<Reward>& OnUserEarnedReward();
};

} // namespace engine::ads

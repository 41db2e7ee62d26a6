/*
 * Checks an ad SDK with adjustable settings: which notifications its ads send, in what order, on
 * which thread and with which error codes. MobileAds keeps static state, so the fixture base shuts
 * it down before and after each test and applies known settings. A test subscribes the recorder to
 * an ad, acts on the ad, then lets Settle wait until the SDK is idle and compares the texts
 * recorded since the last look. An ad on screen ages through Tick, not by the clock. Further tests
 * cover the settings file and the overlay's layout, countdown and taps.
 */
#include "engine/ads/MobileAds.h"

#include "engine/ads/AdOverlay.h"
#include "engine/core/Paths.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace engine;
using namespace engine::ads;

namespace {

// Notifications arrive on SDK threads: record them under a lock.
struct Recorder {
    std::mutex mutex;
    std::vector<std::string> events;
    // Stays true once one notification has run on the constructing thread; Take does not reset it,
    // so it speaks for the recorder's whole life.
    bool onMainThread = false;
    std::thread::id main = std::this_thread::get_id();

    void Add(const std::string& e)
    {
        std::lock_guard lock(mutex);
        events.push_back(e);
        onMainThread = onMainThread || std::this_thread::get_id() == main;
    }
    std::vector<std::string> Take()
    {
        std::lock_guard lock(mutex);
        // The exchange leaves an empty list behind, so each check sees just what came since the
        // previous one, and a late or extra event shows up in the next.
        return std::exchange(events, {});
    }
    // Turns each notification into a short text, with the error code or paid value after a colon,
    // so a test can compare a whole sequence with one list. The handlers hold this recorder's
    // address, so it must outlive their delivery.
    template <class Ad> void Watch(Ad& ad)
    {
        ad.OnAdLoaded().Subscribe([this] { Add("loaded"); });
        ad.OnAdFailedToLoad().Subscribe([this](const AdError& e) { Add("failedToLoad:" + std::to_string(e.code)); });
        ad.OnAdPaid().Subscribe([this](const AdValue& v) { Add("paid:" + std::to_string(v.value)); });
        if constexpr (std::is_base_of_v<FullScreenAd, Ad>) {
            ad.OnAdFailedToShow().Subscribe(
                [this](const AdError& e) { Add("failedToShow:" + std::to_string(e.code)); });
            ad.OnAdClosed().Subscribe([this] { Add("closed"); });
        }
        if constexpr (std::is_same_v<RewardedAd, Ad>)
            ad.OnUserEarnedReward().Subscribe([this](const Reward&) { Add("reward"); });
    }
};

// Fill rate 1 and zero latencies make a load succeed and fall due at once, so tests wait on work,
// not on time. The lengths of 5 and 15 seconds are what the Tick calls count against, and the
// fixed seed keeps random draws the same from run to run.
AdsSettings FastSettings(int workerThreads)
{
    AdsSettings s;
    s.fillRate = 1;
    s.loadLatencyMinMs = 0;
    s.loadLatencyMaxMs = 0;
    s.initLatencyMs = 0;
    s.workerThreads = workerThreads;
    s.interstitialSeconds = 5;
    s.rewardedSeconds = 15;
    s.seed = 7;
    return s;
}

const std::string RealId = "mfads-pub-4827310562/2103";

struct MobileAdsBase {
    Recorder rec;
    explicit MobileAdsBase(int workerThreads)
    {
        MobileAds::Shutdown();
        MobileAds::ApplySettings(FastSettings(workerThreads));
    }
    // The destructor body runs before rec is destroyed, so the SDK is shut down while the recorder
    // its handlers point to still exists.
    ~MobileAdsBase() { MobileAds::Shutdown(); }
    MobileAdsBase(const MobileAdsBase&) = delete;
    MobileAdsBase& operator=(const MobileAdsBase&) = delete;
    // Drops the init event after the wait, so a test's first list starts with its own events. A
    // failed assertion here leaves just this method; the calling test goes on.
    void Init()
    {
        MobileAds::Initialize([this](const InitializationStatus&) { rec.Add("init"); });
        ASSERT_TRUE(MobileAds::WaitIdle());
        rec.Take();
    }
    std::vector<std::string> Settle()
    {
        EXPECT_TRUE(MobileAds::WaitIdle());
        return rec.Take();
    }
};

// Every case runs twice: two worker threads deliver the notifications, and
// none (the main loop delivers them, as in the browser build).
struct MobileAdsTest : ::testing::TestWithParam<int>, MobileAdsBase {
    MobileAdsTest()
        : MobileAdsBase(GetParam())
    {
    }
    // Where notifications run: the main thread only without worker threads.
    bool NoThreads() const { return GetParam() == 0; }
};

using Events = std::vector<std::string>;

TEST_P(MobileAdsTest, InitialisationReportsAdaptersOffTheCallingThreadOrLater)
{
    InitializationStatus got;
    std::mutex m;
    std::thread::id where;
    MobileAds::Initialize([&](const InitializationStatus& s) {
        std::lock_guard lock(m);
        got = s;
        where = std::this_thread::get_id();
    });
    {
        std::lock_guard lock(m);
        // Without workers the callback cannot have run yet, so the map must be empty. With workers
        // it may already have run, so either state passes.
        EXPECT_TRUE(got.adapterStatusMap.empty() || !NoThreads()) << "not inside Initialize";
    }
    ASSERT_TRUE(MobileAds::WaitIdle());
    std::lock_guard lock(m);
    // A thread id that was never set equals no running thread, so with workers this line alone
    // would pass without a callback; the map size below catches that.
    EXPECT_EQ(where == std::this_thread::get_id(), NoThreads());
    ASSERT_EQ(got.adapterStatusMap.size(), 2u);
    EXPECT_EQ(got.adapterStatusMap["HouseAdapter"].initializationState, AdapterState::Ready);
    EXPECT_EQ(got.adapterStatusMap["MediationAdapter"].initializationState, AdapterState::NotReady);
}

// Codes the table pins down: 3 for no fill, 1 for a malformed or empty identifier, 4 for a load
// before Initialize.
TEST_P(MobileAdsTest, LoadOutcomes)
{
    struct Case {
        const char* name;
        bool init;
        double fill;
        std::string id;
        Events expect;
        bool loaded;
    };
    const Case cases[] = {
        { "fills", true, 1, RealId, { "loaded" }, true },
        { "no fill", true, 0, RealId, { "failedToLoad:3" }, false },
        { "bad id", true, 1, "ca-app-1234", { "failedToLoad:1" }, false },
        { "empty id", true, 1, "", { "failedToLoad:1" }, false },
        { "before initialise", false, 1, RealId, { "failedToLoad:4" }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the Init of the row before, which the last row depends on. Just the fill rate is
        // set again, so the other settings must survive a Shutdown.
        MobileAds::Shutdown();
        MobileAds::SetFillRate(c.fill);
        if (c.init)
            Init();
        InterstitialAd ad(c.id);
        rec.Watch(ad);
        ad.LoadAd({});
        EXPECT_EQ(Settle(), c.expect);
        EXPECT_EQ(ad.IsLoaded(), c.loaded);
        EXPECT_EQ(rec.onMainThread, NoThreads());
    }
}

// Loads 40 ads at fill rate 0.5 and writes 1 or 0 for each, giving a text that shows the whole
// series of draws.
TEST_P(MobileAdsTest, SameSeedSameOutcomes)
{
    auto run = [this](std::uint64_t seed) {
        MobileAds::Shutdown();
        MobileAds::SetFillRate(0.5);
        MobileAds::SetSeed(seed);
        Init();
        std::string outcomes;
        for (int i = 0; i < 40; ++i) {
            RewardedAd ad(RealId);
            ad.LoadAd({});
            MobileAds::WaitIdle();
            outcomes += ad.IsLoaded() ? '1' : '0';
        }
        return outcomes;
    };
    std::string a = run(11), b = run(11), c = run(12);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_NE(a.find('0'), std::string::npos);
    EXPECT_NE(a.find('1'), std::string::npos);
}

TEST_P(MobileAdsTest, RewardedWatchedToTheEndEarnsThenCloses)
{
    Init();
    RewardedAd ad(RealId);
    rec.Watch(ad);
    ad.LoadAd({});
    EXPECT_EQ(Settle(), Events { "loaded" });
    ad.Show();
    EXPECT_TRUE(MobileAds::IsFullScreenShowing());
    EXPECT_EQ(Settle(), Events { "paid:25000" });
    MobileAds::Tick(14.0f);
    // 15 - 14 leaves exactly 1 in float, so plain equality works.
    EXPECT_EQ(MobileAds::Screen().fullScreen.Remaining(), 1.0f);
    EXPECT_TRUE(Settle().empty());
    // 14 + 1.5 = 15.5 passes the 15-second length: the reward is earned, but the ad stays up.
    MobileAds::Tick(1.5f);
    EXPECT_TRUE(MobileAds::Screen().fullScreen.rewardEarned);
    EXPECT_TRUE(MobileAds::IsFullScreenShowing()) << "waits for the close control";
    EXPECT_TRUE(MobileAds::PressClose());
    EXPECT_FALSE(MobileAds::PressClose());
    EXPECT_EQ(Settle(), (Events { "reward", "closed" }));
    EXPECT_EQ(rec.onMainThread, NoThreads());
}

TEST_P(MobileAdsTest, ARewardedVideoOffersNoCloseControlBeforeItsEnd)
{
    Init();
    RewardedAd ad(RealId);
    rec.Watch(ad);
    ad.LoadAd({});
    Settle();
    ad.Show();
    MobileAds::Tick(3);
    EXPECT_FALSE(MobileAds::Screen().fullScreen.canClose);
    // The layout is a snapshot in a 720 by 1280 space with y growing upwards, so { 700, 1270 } is
    // the top right corner.
    AdOverlayLayout l = BuildOverlay(MobileAds::Screen(), 720, 1280);
    EXPECT_FALSE(l.canClose);
    EXPECT_FALSE(TapOverlay(l, { 700, 1270 })) << "the corner where the control would be";
    EXPECT_FALSE(MobileAds::PressClose());
    EXPECT_TRUE(MobileAds::IsFullScreenShowing());
    EXPECT_EQ(Settle(), (Events { "paid:25000" })) << "neither closed nor rewarded";
    // 3 + 12 = 15: reaching the length exactly is enough to offer the control.
    MobileAds::Tick(12);
    l = BuildOverlay(MobileAds::Screen(), 720, 1280);
    ASSERT_TRUE(l.canClose);
    EXPECT_TRUE(TapOverlay(l, { l.closeButton.x + 1, l.closeButton.y + 1 }));
    EXPECT_EQ(Settle(), (Events { "reward", "closed" }));
}

TEST_P(MobileAdsTest, AutoCloseEndsAdsAfterTheirLength)
{
    MobileAds::SetAutoClose(true);
    Init();
    InterstitialAd ad(RealId);
    rec.Watch(ad);
    ad.LoadAd({});
    Settle();
    ad.Show();
    for (int i = 0; i < 4; ++i)
        MobileAds::Tick(1.0f);
    // Four ticks make 4 of the 5 seconds. The fifth reaches the length and closes the ad without a
    // press.
    EXPECT_TRUE(MobileAds::IsFullScreenShowing());
    MobileAds::Tick(1.0f);
    EXPECT_FALSE(MobileAds::IsFullScreenShowing());
    EXPECT_EQ(Settle(), (Events { "paid:12000", "closed" }));
}

// Codes here: 6 not loaded, 8 another ad showing, 5 already used, 7 a failure forced by the
// failure rate.
TEST_P(MobileAdsTest, ShowFailures)
{
    Init();
    InterstitialAd notLoaded(RealId);
    rec.Watch(notLoaded);
    notLoaded.Show();
    EXPECT_EQ(Settle(), Events { "failedToShow:6" });

    RewardedAd first(RealId), second(RealId);
    first.LoadAd({});
    second.LoadAd({});
    Settle();
    first.Show();
    // Watched this late so that its loaded event, already delivered, stays out of the list; first
    // is not watched yet, so its payment is not recorded either.
    rec.Watch(second);
    second.Show();
    EXPECT_EQ(Settle(), Events { "failedToShow:8" }) << "one full-screen ad at a time";
    MobileAds::Tick(15);
    MobileAds::PressClose();
    Settle();

    // From here a show that gets as far as the draw fails. The used-up ad still reports 5, so that
    // check comes before the draw.
    MobileAds::SetShowFailureRate(1);
    rec.Watch(first);
    first.Show();
    EXPECT_EQ(Settle(), Events { "failedToShow:5" }) << "a shown ad is used up";
    // Code 7 rather than 5 shows that the earlier refusal with 8 did not use up this ad.
    second.Show();
    EXPECT_EQ(Settle(), Events { "failedToShow:7" });
    EXPECT_FALSE(MobileAds::IsFullScreenShowing());
}

TEST_P(MobileAdsTest, TestIdentifiersAndTestModeServeTestAdsThatPayNothing)
{
    Init();
    InterstitialAd test(TestAdUnitIds::Interstitial);
    rec.Watch(test);
    test.LoadAd({});
    Settle();
    EXPECT_TRUE(test.IsTestAd());
    test.Show();
    EXPECT_TRUE(MobileAds::Screen().fullScreen.testAd);
    EXPECT_EQ(Settle(), Events { "paid:0" });
    MobileAds::PressClose();
    Settle();

    // Set after Init and before the load: the mode turns an ordinary identifier into a test ad.
    MobileAds::SetTestMode(true);
    InterstitialAd real(RealId);
    real.LoadAd({});
    Settle();
    EXPECT_TRUE(real.IsTestAd());
}

TEST_P(MobileAdsTest, BannerAppearsWhenShownAndPaysOnce)
{
    Init();
    BannerView banner(RealId, AdSize::Banner(), AdPosition::Bottom);
    rec.Watch(banner);
    // Hiding before the load keeps the banner off the screen, so the load brings no payment yet.
    banner.Hide();
    banner.LoadAd({});
    EXPECT_EQ(Settle(), Events { "loaded" });
    EXPECT_TRUE(MobileAds::Screen().banners.empty()) << "hidden";
    banner.Show();
    banner.Hide();
    banner.Show();
    EXPECT_EQ(Settle(), Events { "paid:400" });
    auto screen = MobileAds::Screen();
    ASSERT_EQ(screen.banners.size(), 1u);
    EXPECT_EQ(screen.banners[0].position, AdPosition::Bottom);
    banner.Destroy();
    EXPECT_TRUE(MobileAds::Screen().banners.empty());
    EXPECT_TRUE(banner.IsDestroyed());
}

TEST_P(MobileAdsTest, DestroyedOrDroppedAdsSayNothingMore)
{
    // 20 ms leaves both loads pending when their ads go away; with no latency a worker could
    // deliver loaded first.
    MobileAds::SetLoadLatency(20, 20);
    Init();
    {
        RewardedAd dropped(RealId);
        rec.Watch(dropped);
        dropped.LoadAd({});
    }
    RewardedAd destroyed(RealId);
    rec.Watch(destroyed);
    destroyed.LoadAd({});
    destroyed.Destroy();
    EXPECT_TRUE(Settle().empty());
    // Requests count when made, whether or not the ad lives to hear the outcome.
    EXPECT_EQ(MobileAds::RequestCount(), 2u);
}

TEST_P(MobileAdsTest, LatencyIsHonouredAndWaitIdleLeavesFarTasksPending)
{
    MobileAds::SetLoadLatency(60000, 60000);
    Init();
    InterstitialAd ad(RealId);
    rec.Watch(ad);
    ad.LoadAd({});
    // Returns true although the load is a minute off: a task that far ahead does not count as work
    // to wait for.
    EXPECT_TRUE(MobileAds::WaitIdle(1000, 100));
    EXPECT_TRUE(rec.Take().empty());
    EXPECT_FALSE(ad.IsLoaded());
}

// Without worker threads nothing is delivered inside the SDK's calls or on
// its own: RunDue, once per frame, runs what was due before it began; what
// those notifications start waits for the next frame.
TEST(MobileAdsNoThreadsTest, NotificationsWaitForTheMainLoopAndRunThereInOrder)
{
    MobileAdsBase sdk(0);
    EXPECT_TRUE(MobileAds::DeliversWithoutThreads());
    bool initialised = false;
    MobileAds::Initialize([&](const InitializationStatus&) { initialised = true; });
    EXPECT_FALSE(initialised);
    MobileAds::RunDue();
    EXPECT_TRUE(initialised);

    RewardedAd ad(RealId);
    sdk.rec.Watch(ad);
    ad.LoadAd({});
    EXPECT_TRUE(sdk.rec.Take().empty()) << "never inside the call";
    MobileAds::RunDue();
    EXPECT_EQ(sdk.rec.Take(), Events { "loaded" });
    EXPECT_TRUE(sdk.rec.onMainThread);

    // A show pays at once; the reward comes at the end of the countdown,
    // and the close after the control is pressed, each at the next frame.
    ad.Show();
    MobileAds::Tick(15.0f);
    EXPECT_TRUE(MobileAds::PressClose());
    EXPECT_TRUE(sdk.rec.Take().empty());
    // One RunDue delivers what three calls queued, so the list also checks their order.
    MobileAds::RunDue();
    EXPECT_EQ(sdk.rec.Take(), (Events { "paid:25000", "reward", "closed" }));

    // Latency still counts: a load due in 60 s is not delivered by this frame.
    MobileAds::SetLoadLatency(60000, 60000);
    InterstitialAd slow(RealId);
    sdk.rec.Watch(slow);
    slow.LoadAd({});
    MobileAds::RunDue();
    EXPECT_TRUE(sdk.rec.Take().empty());
    EXPECT_FALSE(slow.IsLoaded());
}

TEST(MobileAdsNoThreadsTest, RunDueDoesNothingWhileWorkerThreadsDeliver)
{
    MobileAdsBase sdk(2);
    EXPECT_FALSE(MobileAds::DeliversWithoutThreads());
    MobileAds::Initialize({});
    InterstitialAd ad(RealId);
    sdk.rec.Watch(ad);
    ad.LoadAd({});
    // Had this call delivered anything, the recorder's main-thread flag would be set and the last
    // check would fail.
    MobileAds::RunDue();
    EXPECT_EQ(sdk.Settle(), Events { "loaded" });
    EXPECT_FALSE(sdk.rec.onMainThread);
}

// Names the runs WorkerThreads and NoThreads. GoogleTest combines tests and parameters when the
// program starts, so a TEST_P defined further down runs both ways too.
INSTANTIATE_TEST_SUITE_P(Delivery, MobileAdsTest, ::testing::Values(2, 0),
    [](const ::testing::TestParamInfo<int>& info) { return info.param ? "WorkerThreads" : "NoThreads"; });

struct SettingsFileTest : ::testing::Test, MobileAdsBase {
    std::string dir = std::filesystem::temp_directory_path() / ("mf-ads-settings-" + std::to_string(::getpid()));
    SettingsFileTest()
        : MobileAdsBase(2)
    {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        SetPersistentDataPath(dir);
    }
    ~SettingsFileTest() override { std::filesystem::remove_all(dir); }
    void Write(const std::string& text) { ASSERT_TRUE(WriteFileAtomic(SettingsPath(), text)); }
};

TEST_F(SettingsFileTest, MissingFileKeepsSettings)
{
    // A missing file counts as success, and seed 7 from FastSettings stays.
    EXPECT_TRUE(MobileAds::LoadSettingsFile());
    EXPECT_EQ(MobileAds::Settings().seed, 7u);
}

TEST_F(SettingsFileTest, FileOverridesTheMembersItNames)
{
    Write(R"({"fillRate": 0.25, "loadLatencyMinMs": 5, "loadLatencyMaxMs": 50, "showFailureRate": 0.5,
              "testMode": true, "seed": 99, "autoClose": true})");
    std::string error;
    ASSERT_TRUE(MobileAds::LoadSettingsFile(&error)) << error;
    AdsSettings s = MobileAds::Settings();
    EXPECT_EQ(s.fillRate, 0.25);
    EXPECT_EQ(s.loadLatencyMinMs, 5);
    EXPECT_EQ(s.loadLatencyMaxMs, 50);
    EXPECT_EQ(s.showFailureRate, 0.5);
    EXPECT_TRUE(s.testMode);
    EXPECT_TRUE(s.autoClose);
    EXPECT_EQ(s.seed, 99u);
    EXPECT_EQ(s.rewardedSeconds, 15.0f) << "unnamed members keep their values";
}

TEST_F(SettingsFileTest, SavedFileReadsBack)
{
    MobileAds::SetFillRate(0.3);
    ASSERT_TRUE(MobileAds::SaveSettingsFile());
    // Changed in memory in between, so 0.3 can come back from the file alone; the exact comparison
    // also needs the text to keep the full double.
    MobileAds::SetFillRate(1);
    ASSERT_TRUE(MobileAds::LoadSettingsFile());
    EXPECT_EQ(MobileAds::Settings().fillRate, 0.3);
}

TEST_F(SettingsFileTest, BadFilesAreReportedAndIgnored)
{
    struct Case {
        const char* text;
        const char* mentions;
    };
    // Member names are case-sensitive: fillrate is unknown, not another spelling of fillRate.
    const Case cases[] = {
        { "{not json", "not valid JSON" },
        { "[1]", "expected a JSON object" },
        { R"({"fillRate": 2})", "'fillRate'" },
        { R"({"fillRate": "high"})", "'fillRate'" },
        { R"({"loadLatencyMinMs": 90, "loadLatencyMaxMs": 10})", "'loadLatencyMinMs'" },
        { R"({"workerThreads": 9})", "'workerThreads'" },
        { R"({"seed": -1})", "'seed'" },
        { R"({"fillrate": 0.5})", "unknown member 'fillrate'" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Write(c.text);
        std::string error;
        EXPECT_FALSE(MobileAds::LoadSettingsFile(&error));
        EXPECT_NE(error.find(SettingsPath()), std::string::npos) << error;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        EXPECT_EQ(MobileAds::Settings().fillRate, 1.0) << "nothing half-applied";
    }
}

TEST(AdOverlayTest, LayoutOfRewardedAndBanner)
{
    ScreenState s;
    s.fullScreen.showing = true;
    s.fullScreen.format = AdFormat::Rewarded;
    s.fullScreen.length = 15;
    // 15 - 2.5 leaves 12.5 s, which the countdown shows as 13.
    s.fullScreen.elapsed = 2.5f;
    s.banners.push_back({ RealId, AdSize::Banner(), AdPosition::Bottom, false });
    AdOverlayLayout l = BuildOverlay(s, 720, 1280);
    EXPECT_TRUE(l.fullScreen);
    EXPECT_EQ(l.countdown, "Reward in 13 s");
    EXPECT_TRUE(l.banner);
    EXPECT_EQ(l.bannerStrip.y, 0.0f);
    EXPECT_EQ(l.bannerStrip.width, 640.0f);
    EXPECT_GT(l.closeButton.y, 1000.0f);
    UiCanvas canvas;
    DrawOverlay(l, canvas);
    EXPECT_EQ(canvas.quads.size(), 2u) << "the panel covers the banner";

    // Earned wins over the clock: elapsed is still 2.5 s.
    s.fullScreen.rewardEarned = true;
    EXPECT_EQ(BuildOverlay(s, 720, 1280).countdown, "Reward earned");
    // The earned flag is still set, but an interstitial ignores it and shows the close text.
    s.fullScreen.format = AdFormat::Interstitial;
    s.fullScreen.elapsed = 15;
    EXPECT_EQ(BuildOverlay(s, 720, 1280).countdown, "Tap close to continue");
}

TEST_P(MobileAdsTest, TappingTheCloseButtonClosesTheAd)
{
    Init();
    InterstitialAd ad(RealId);
    rec.Watch(ad);
    ad.LoadAd({});
    Settle();
    ad.Show();
    // No Tick comes before this: an interstitial offers its close control from the start, unlike a
    // rewarded ad.
    AdOverlayLayout l = BuildOverlay(MobileAds::Screen(), 720, 1280);
    EXPECT_FALSE(TapOverlay(l, { 10, 10 }));
    EXPECT_TRUE(MobileAds::IsFullScreenShowing());
    Rect b = l.closeButton;
    EXPECT_TRUE(TapOverlay(l, { b.x + b.width / 2, b.y + b.height / 2 }));
    EXPECT_EQ(Settle(), (Events { "paid:12000", "closed" }));
}

} // namespace

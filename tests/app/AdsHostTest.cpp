/*
 * Checks the ad settings from command line to screen: flags are parsed, laid over the SDK settings
 * file by ConfigureAds and read back from MobileAds, then the ad demo scene is played with
 * scripted taps. The SDK, the counters and the event list are process-wide, so the base fixture
 * resets them before and after each test. The parameterised tests call Start first, which
 * configures the SDK before it builds the world, and then step frames until a condition holds. The
 * last two tests go through RunHost instead and judge its exit code, the counter file and the log.
 */
#include "app/AdsHost.h"

#include "ads/AdsData.h"
#include "analytics/AFTool.h"
#include "app/AdsDemo.h"
#include "app/Host.h"
#include "base/GameEvent.h"
#include "base/SaveNotice.h"
#include "engine/ads/MobileAds.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using engine::ads::MobileAds;

// A private storage folder holding the SDK settings file `sdkJson`.
std::string FreshStorage(const std::string& sdkJson)
{
    // The process id keeps parallel test processes apart, and the counter keeps folders within one
    // process apart.
    static int serial = 0;
    auto dir = std::filesystem::temp_directory_path()
        / ("mf-adshost-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    // Process ids are reused, so a folder left by an earlier run could otherwise bring its old
    // files into this test.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    if (!sdkJson.empty()) {
        // EXPECT and not ASSERT: a fatal assertion needs a function that returns void.
        EXPECT_TRUE(engine::WriteFileAtomic((dir / "AdsSdk.json").string(), sdkJson));
    }
    return dir.string();
}

// Short ads and an SDK that answers between frames: every run takes the same frames.
std::string QuickSdkWith(int workerThreads)
{
    return R"({"rewardedSeconds": 0.5, "interstitialSeconds": 0.5, "initLatencyMs": 0, "workerThreads": )"
        + std::to_string(workerThreads) + "}";
}
const std::string QuickSdk = QuickSdkWith(1);

// Only `extra` is filled. Headless mode is not part of it here, since ConfigureAds takes that as
// its own argument.
HostOptions WithFlags(std::vector<std::string> extra)
{
    HostOptions o;
    o.extra = std::move(extra);
    return o;
}

// Every folder handed out by Storage is kept in `dirs`, so a test may ask for several and all are
// deleted at the end.
struct AdsHostTest : ::testing::Test {
    std::vector<std::string> dirs;
    void SetUp() override
    {
        engine::SetLogToStderr(false);
        AdsData::ResetForTests();
        AFTool::ForgetCache();
        GameEvent::ClearForTests();
    }
    void TearDown() override
    {
        // The SDK stops before its settings return to the defaults, so the reset does not happen
        // under a running SDK.
        MobileAds::Shutdown();
        MobileAds::ApplySettings({});
        AdsData::ResetForTests();
        AFTool::ForgetCache();
        GameEvent::ClearForTests();
        engine::SetLogToStderr(true);
        // The folders go last, once the SDK and the counters that used them have been reset.
        for (auto& d : dirs)
            std::filesystem::remove_all(d);
    }
    // Call this before ConfigureAds, which reads AdsSdk.json from the persistent data path set
    // here.
    std::string Storage(const std::string& sdkJson)
    {
        dirs.push_back(FreshStorage(sdkJson));
        engine::SetPersistentDataPath(dirs.back());
        return dirs.back();
    }
};

TEST_F(AdsHostTest, FlagsParseAndBadValuesAreNamed)
{
    struct Case {
        std::vector<std::string> extra;
        const char* error; // empty: accepted
    };
    // A flag followed by another flag counts as having no value, and a range such as 20-10 is
    // refused because its low end is above its high end. "--analytics-x" passes although it is no
    // ad flag, while the misspelt "--ads-fillrate" is an error.
    const Case cases[] = {
        { { "--ads-fill-rate", "0.25", "--ads-latency-ms", "10-20", "--ads-seed", "42" }, "" },
        { { "--ads-latency-ms", "0", "--ads-test-mode", "1", "--ads-auto-close", "0" }, "" },
        { { "--analytics-x", "--ads-show-failure-rate", "1" }, "" },
        { { "--ads-script", "wait:3; tap:RewardedButton; tap:10,20; close" }, "" },
        { { "--ads-fill-rate", "1.5" }, "--ads-fill-rate needs a share" },
        { { "--ads-fill-rate" }, "--ads-fill-rate needs" },
        { { "--ads-fill-rate", "--ads-seed", "3" }, "--ads-fill-rate needs" },
        { { "--ads-latency-ms", "20-10" }, "--ads-latency-ms needs" },
        { { "--ads-latency-ms", "-5" }, "--ads-latency-ms needs" },
        { { "--ads-show-failure-rate", "x" }, "--ads-show-failure-rate needs" },
        { { "--ads-test-mode", "yes" }, "--ads-test-mode needs 0 or 1, not 'yes'" },
        { { "--ads-auto-close", "2" }, "--ads-auto-close needs 0 or 1" },
        { { "--ads-seed", "-1" }, "--ads-seed needs a whole number" },
        { { "--ads-script", "jump:3" }, "bad step 'jump:3'" },
        { { "--ads-fillrate", "1" }, "unknown option '--ads-fillrate'" },
    };
    for (const auto& c : cases) {
        // A new object for each case, so no value parsed earlier can carry over.
        AdsFlags flags;
        auto error = ParseAdsFlags(c.extra, flags);
        // The text after << is built only when the check fails, so `*error` is read only when
        // there is an error.
        if (*c.error == '\0')
            EXPECT_FALSE(error) << c.extra[0] << ": " << *error;
        else
            EXPECT_TRUE(error && error->find(c.error) != std::string::npos)
                << c.extra[0] << ": " << (error ? *error : "accepted");
    }
}

TEST_F(AdsHostTest, FlagsWinOverTheSettingsFileAndReachTheSdk)
{
    // fillRate and seed are also given as flags below and must lose; rewardedSeconds has no flag
    // there and must survive.
    Storage(R"({"fillRate": 0.3, "rewardedSeconds": 0.5, "seed": 9})");
    ASSERT_TRUE(ConfigureAds(WithFlags({ "--ads-fill-rate", "0.25", "--ads-latency-ms", "10-20",
                                 "--ads-show-failure-rate", "0.5", "--ads-test-mode", "1", "--ads-seed", "42" }),
        /*headless=*/true));
    auto s = MobileAds::Settings();
    EXPECT_DOUBLE_EQ(s.fillRate, 0.25);
    EXPECT_EQ(s.loadLatencyMinMs, 10);
    EXPECT_EQ(s.loadLatencyMaxMs, 20);
    EXPECT_DOUBLE_EQ(s.showFailureRate, 0.5);
    EXPECT_TRUE(s.testMode);
    EXPECT_EQ(s.seed, 42u);
    EXPECT_FLOAT_EQ(s.rewardedSeconds, 0.5f); // from the file
    EXPECT_TRUE(s.autoClose); // headless

    // Auto-close: headless turns it on, a window leaves it off, the flag wins over both.
    ASSERT_TRUE(ConfigureAds(WithFlags({ "--ads-auto-close", "0" }), true));
    EXPECT_FALSE(MobileAds::Settings().autoClose);
    EXPECT_DOUBLE_EQ(MobileAds::Settings().fillRate, 0.3); // the file again, no leftovers of the last run
    ASSERT_TRUE(ConfigureAds(WithFlags({}), false));
    EXPECT_FALSE(MobileAds::Settings().autoClose);
    ASSERT_TRUE(ConfigureAds(WithFlags({ "--ads-auto-close", "1" }), false));
    EXPECT_TRUE(MobileAds::Settings().autoClose);

    // A value that does not parse makes ConfigureAds return false.
    EXPECT_FALSE(ConfigureAds(WithFlags({ "--ads-seed", "many" }), true));
}

TEST_F(AdsHostTest, BadSettingsFileIsReportedAndTheDefaultsStay)
{
    // A fill rate is a share from 0 to 1, so 2 is out of range.
    std::string dir = Storage(R"({"fillRate": 2})");
    // The capture has to exist before ConfigureAds runs, or the message would be missed.
    engine::LogCapture log;
    ASSERT_TRUE(ConfigureAds(WithFlags({ "--ads-seed", "5" }), true));
    EXPECT_TRUE(log.Contains(dir + "/AdsSdk.json: member 'fillRate'"));
    // Compared with a newly built AdsSettings, so the test still holds if the default changes.
    EXPECT_DOUBLE_EQ(MobileAds::Settings().fillRate, engine::ads::AdsSettings {}.fillRate);
    // The flag is applied even though the file was refused.
    EXPECT_EQ(MobileAds::Settings().seed, 5u);
}

// The ad test scene as the host runs it headless: the scene, then the
// Services node with the overlay; taps come from --ads-script. Each case runs
// with one worker thread delivering the SDK's notifications and with none
// (the main loop delivers them, as in the browser build).
struct AdsDemoRun : AdsHostTest, ::testing::WithParamInterface<int> {
    // At 0.1 s a frame, the 0.5 s ads of QuickSdkWith last five frames.
    static constexpr float Dt = 0.1f;
    std::unique_ptr<engine::World> world;
    // Found in `world` by Start; not to be used once the world is reset.
    AdsDemo* demo = nullptr;
    int frames = 0;

    void Start(std::vector<std::string> flags)
    {
        Storage(QuickSdkWith(GetParam()));
        engine::SetDataDir(MF_TEST_DATA_DIR);
        RegisterAllTypes();
        // Without load latency, the few frames a script waits before its tap are enough for an ad
        // to load.
        flags.insert(flags.begin(), { "--ads-latency-ms", "0" });
        ASSERT_TRUE(ConfigureAds(WithFlags(flags), true));
        // Confirms that the thread count in the settings file reached the SDK: 0 workers must mean
        // delivery from the main loop.
        ASSERT_EQ(MobileAds::DeliversWithoutThreads(), GetParam() == 0);
        world = std::make_unique<engine::World>();
        std::string file = std::string(MF_SOURCE_DIR) + "/content/scene/AdsDemo/Main.scene.json", text;
        ASSERT_TRUE(engine::ReadFile(file, text));
        engine::Scene* scene = engine::LoadSceneFromText(*world, text, file, "AdsDemo/Main");
        ASSERT_TRUE(scene);
        // The Services scene is active only while AttachAdsServices runs; afterwards the demo
        // scene is made active again.
        world->SetActiveScene(world->CreateScene("Services"));
        AttachAdsServices(*world);
        world->SetActiveScene(scene);
        demo = world->FindObjectOfType<AdsDemo>();
        ASSERT_TRUE(demo);
    }
    void TearDown() override
    {
        // The world goes first, while the SDK and the counters its objects use are still up; the
        // base TearDown then shuts those down.
        world.reset();
        AdsHostTest::TearDown();
    }
    void Frame()
    {
        world->Step(Dt);
        ++frames;
    }
    // Tests `done` before each frame, so it returns 0 if the condition already holds. At the limit
    // it records a failure but still returns, and the test goes on.
    int FramesUntil(const std::function<bool()>& done, int limit = 100)
    {
        int n = 0;
        while (!done() && n < limit) {
            Frame();
            ++n;
        }
        EXPECT_TRUE(done()) << "not reached within " << limit << " frames";
        return n;
    }
    bool Shown(const char* node) const { return world->FindNodeByName(node) != nullptr; }
};

TEST_P(AdsDemoRun, RewardedVideoPlaysClosesByItselfAndAnswersTrue)
{
    Start({ "--ads-script", "wait:10;tap:RewardedButton" });
    // Ten frames of scripted waiting, then the tap and the opening of the ad, fit within 20.
    FramesUntil([&] { return MobileAds::IsFullScreenShowing(); }, 20);
    EXPECT_TRUE(Shown("Panel"));
    EXPECT_FALSE(Shown("Close")) << "no close control before the reward is earned";
    EXPECT_FALSE(demo->lastRewardAnswer.has_value());

    int waited = FramesUntil([&] { return demo->lastRewardAnswer.has_value(); }, 30);
    // 0.5 s at 0.1 s a frame is five frames.
    EXPECT_GE(waited, 5); // the 0.5 s countdown ran out first
    EXPECT_TRUE(*demo->lastRewardAnswer);
    EXPECT_EQ(demo->rewardsGranted, 1);
    EXPECT_EQ(AdsData::sumRewardCount(), 1);
    EXPECT_NE(demo->Result().find("Video watched"), std::string::npos) << demo->Result();
    EXPECT_FALSE(Shown("Panel"));
    EXPECT_FALSE(Shown("Notice"));
}

TEST_P(AdsDemoRun, CloseControlEndsTheVideoAndTheAdTakesTouchesMeantForTheGame)
{
    // No auto-close: only the tap on the close control can end the video.
    Start(
        { "--ads-auto-close", "0", "--ads-script", "wait:10;tap:RewardedButton;wait:2;tap:InterstitialButton;close" });
    FramesUntil([&] { return MobileAds::IsFullScreenShowing(); }, 20);
    // The script's close waits for the close control, offered once the video has played.
    Frame();
    EXPECT_FALSE(Shown("Close"));
    EXPECT_TRUE(MobileAds::IsFullScreenShowing());
    int waited = FramesUntil([&] { return demo->lastRewardAnswer.has_value(); }, 20);
    // Fewer than the full five, because part of the video had already run when this count began.
    EXPECT_GE(waited, 3); // the 0.5 s video played out first
    // value_or turns a missing answer into a plain failure instead of reading an empty optional.
    EXPECT_TRUE(demo->lastRewardAnswer.value_or(false));
    EXPECT_EQ(AdsData::sumRewardCount(), 1);
    // The script taps InterstitialButton two frames after the video was requested, while the ad
    // covers it.
    EXPECT_FALSE(demo->lastInterstitialAnswer.has_value()) << "the tap under the ad reached the game";
    EXPECT_EQ(demo->Result().find("Interstitial"), std::string::npos) << demo->Result();
}

TEST_P(AdsDemoRun, NoFillShowsTheNoticeAndGrantsNothing)
{
    Start({ "--ads-fill-rate", "0", "--ads-script", "wait:10;tap:RewardedButton" });
    // has_value tells that the request was answered; the value tells whether a reward was earned.
    // A request without fill is still answered, with false.
    FramesUntil([&] { return demo->lastRewardAnswer.has_value(); }, 20);
    EXPECT_FALSE(*demo->lastRewardAnswer);
    EXPECT_TRUE(Shown("Notice"));
    EXPECT_FALSE(MobileAds::IsFullScreenShowing());
    EXPECT_EQ(demo->rewardsGranted, 0);
    EXPECT_EQ(AdsData::sumRewardCount(), 0);
    EXPECT_NE(demo->Result().find("No video"), std::string::npos) << demo->Result();
    // The notice goes away by itself (2 s).
    FramesUntil([&] { return !Shown("Notice"); }, 30);
}

TEST_P(AdsDemoRun, BannerToggleShowsAndRemovesTheStrip)
{
    // Each tap falls inside its own limit of 15 frames: the first after 5 frames, the second 10
    // frames later.
    Start({ "--ads-script", "wait:5;tap:BannerButton;wait:10;tap:BannerButton" });
    FramesUntil([&] { return Shown("Banner"); }, 15);
    // Both sides are checked, the node in the scene and the SDK's own list of banners.
    EXPECT_FALSE(MobileAds::Screen().banners.empty());
    FramesUntil([&] { return !Shown("Banner"); }, 15);
    EXPECT_TRUE(MobileAds::Screen().banners.empty());
}

// The parameter is the number of worker threads, and the lambda turns it into the readable end of
// the test name.
INSTANTIATE_TEST_SUITE_P(Delivery, AdsDemoRun, ::testing::Values(1, 0),
    [](const ::testing::TestParamInfo<int>& info) { return info.param ? "WorkerThread" : "NoThreads"; });

// The whole host: flags through RunHost reach the ad service in the scene.
TEST_F(AdsHostTest, HeadlessHostRunsTheAdSceneWithScriptedTaps)
{
    HostOptions o;
    o.headless = true;
    o.quiet = true;
    // 0.5 s at 60 frames a second is 30 frames, so the video ends near frame 41 and the rest is
    // left for the answer and the counter write.
    o.frames = 90; // the tap at frame 11, then 0.5 s of video at 1/60 s a frame
    o.scene = "AdsDemo/Main";
    o.sceneGiven = true;
    o.dataDir = MF_TEST_DATA_DIR;
    o.storageDir = Storage(QuickSdk);
    o.extra = { "--ads-latency-ms", "0", "--ads-script", "wait:10;tap:RewardedButton" };
    ASSERT_EQ(RunHost(o), 0);
    std::string counters;
    ASSERT_TRUE(engine::ReadFile(o.storageDir + "/AdsData.json", counters));
    // Compared as exact text, so the order of the members and the lack of spaces count too.
    EXPECT_EQ(counters, R"({"sumInterstitialCount":0,"sumRewardCount":1})");

    o.extra = { "--ads-fill-rate", "lots" };
    // A bad flag value ends the run with exit code 2, not 0.
    EXPECT_EQ(RunHost(o), 2);
}

// A counter file that cannot be written: the placement completes, the player
// gets one floating notice.
TEST_F(AdsHostTest, AFailedCounterWriteShowsOneNoticeAndTheRunGoesOn)
{
    HostOptions o;
    o.headless = true;
    o.quiet = true;
    o.frames = 90;
    o.scene = "AdsDemo/Main";
    o.sceneGiven = true;
    o.dataDir = MF_TEST_DATA_DIR;
    o.storageDir = Storage(QuickSdk);
    // While this object lives, writing the counter file fails with the disk-full error;
    // AdsSdk.json has another name and was written before.
    engine::ScopedWriteFault full(ENOSPC, "/AdsData.json");
    o.extra = { "--ads-latency-ms", "0", "--ads-script", "wait:10;tap:RewardedButton" };
    // The count of shown notices is static and the fixture does not reset it, so it is cleared
    // here and again at the end for later tests.
    SaveNotice::ResetForTests();
    engine::LogCapture log;
    // The failed write must not change the exit code.
    ASSERT_EQ(RunHost(o), 0);
    EXPECT_EQ(log.Count("Ad counter file '" + o.storageDir + "/AdsData.json' cannot be written"), 1);
    EXPECT_EQ(SaveNotice::ShownCount(), 1);
    EXPECT_FALSE(log.Contains("not shown")) << "the notice found its canvas and template";
    SaveNotice::ResetForTests();
}

} // namespace

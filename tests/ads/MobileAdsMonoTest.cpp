/*
 * Drives the ad service frame by frame against the simulated SDK and pins down when its units
 * request, retry, show and answer. SDK results go into one action queue per unit, and a queue runs
 * at most one callback a frame, which is why many expectations count frames. A request that finds
 * no ad ready is answered false inside the call; one whose ad was shown, or failed to show, is
 * answered in a later frame. The last test reads the configuration through the type registry
 * instead.
 */
#include "AdsFixture.h"
#include "engine/core/Time.h"

#include <atomic>
#include <optional>
#include <thread>

using engine::ads::MobileAds;

namespace {

// Records what a show callback reported. An empty value means no answer yet, which differs from an
// answer of false, and the call count shows whether an answer came twice.
struct Answer {
    std::optional<bool> value;
    int calls = 0;
    // The returned function points at this object, so the object must not move and must outlive
    // the pending answer.
    std::function<void(bool)> Callback()
    {
        return [this](bool v) {
            value = v;
            ++calls;
        };
    }
};

struct MobileAdsMonoTest : AdsFixture { };

TEST_F(MobileAdsMonoTest, BeforeInitialisationShowsAnswerFalseAtOnceAndNothingLoads)
{
    MobileAds::SetLoadLatency(0, 0);
    // With no load delay, the 60 s start is the only thing holding the units back.
    auto s = MobileAds::Settings();
    s.initLatencyMs = 60000;
    MobileAds::ApplySettings(s);
    CreateService();
    Frames(5);
    ASSERT_FALSE(ads->isInit());
    Answer reward, interstitial;
    ads->ShowReward(reward.Callback());
    ads->ShowInterstitial(interstitial.Callback());
    // Read with no frame in between: the refusal comes inside the call, not through a queue.
    EXPECT_EQ(reward.value, false);
    EXPECT_EQ(interstitial.value, false);
    GameEvent::CallEvent(GameEventCode::OnEnterPrepare);
    Frames(5);
    EXPECT_EQ(MobileAds::RequestCount(), 0u);
    EXPECT_EQ(reward.calls, 1);
}

TEST_F(MobileAdsMonoTest, InitialisationIsLoggedPerAdapter)
{
    StartService();
    // Logged on the SDK's worker thread; the log's callbacks run on the main
    // thread, at its next frame.
    EXPECT_EQ(log.Count("Initialization complete."), 0);
    Frame();
    EXPECT_EQ(log.Count("Initialization complete."), 1);
    EXPECT_EQ(log.Count("Adapter: HouseAdapter is initialized."), 1);
    EXPECT_EQ(log.Count("Adapter: MediationAdapter not ready."), 1);
}

TEST_F(MobileAdsMonoTest, IdentifiersComeFromTheConfigOrTheTestSet)
{
    CreateService();
    EXPECT_EQ(ads->GetRewardId(), ads->mobileAdsConfig.Android_Reward_UID);
    EXPECT_EQ(ads->GetBannerId(), ads->mobileAdsConfig.Android_Banner_UID);
    EXPECT_TRUE(engine::ads::IsValidAdUnitId(ads->GetInterstitialId()));
    ads->isTest = true;
    EXPECT_EQ(ads->GetRewardId(), engine::ads::TestAdUnitIds::Rewarded);
    EXPECT_EQ(ads->GetInterstitialId(), engine::ads::TestAdUnitIds::Interstitial);
    EXPECT_EQ(ads->GetBannerId(), engine::ads::TestAdUnitIds::Banner);
}

TEST_F(MobileAdsMonoTest, BannerUnitIsMadeOnceAndNotDuringAGuide)
{
    GuideState::SetRunning(true);
    StartService();
    GameEvent::CallEvent(GameEventCode::OnEnterPrepare);
    EXPECT_EQ(ads->bannerUnit, nullptr);
    GuideState::SetRunning(false);
    GameEvent::CallEvent(GameEventCode::OnEnterPrepare);
    ASSERT_NE(ads->bannerUnit, nullptr);
    BannerUnit* first = ads->bannerUnit.get();
    EXPECT_EQ(first->id, ads->GetBannerId());
    EXPECT_EQ(first->refreshTime, ads->bannerRefreshTime);
    EXPECT_EQ(first->position, engine::ads::AdPosition::Bottom);
    GuideState::SetRunning(true);
    GameEvent::CallEvent(GameEventCode::OnEnterPrepare);
    GuideState::SetRunning(false);
    GameEvent::CallEvent(GameEventCode::OnEnterPrepare);
    EXPECT_EQ(ads->bannerUnit.get(), first);
}

struct BannerTest : AdsFixture {
    BannerUnit* banner = nullptr;
    // The enter-prepare event makes the unit, so it must come before the pointer is taken. The
    // service owns the unit, and the pointer is good only as long as the service lives.
    void SetUpBanner()
    {
        StartService();
        GameEvent::CallEvent(GameEventCode::OnEnterPrepare);
        banner = ads->bannerUnit.get();
        ASSERT_NE(banner, nullptr);
    }
    // Gives the unit's current banner if it is visible, else null, and fails the test when more
    // than one banner is on screen. Callers use the pointer to notice a replacement or an empty
    // screen.
    engine::ads::BannerView* OnScreen() const
    {
        auto screen = MobileAds::Screen();
        if (screen.banners.empty())
            return nullptr;
        EXPECT_EQ(screen.banners.size(), 1u) << "one banner on screen at a time";
        return banner->curBanner && banner->curBanner->IsVisible() ? banner->curBanner.get() : nullptr;
    }
};

TEST_F(BannerTest, ShownBannerIsReplacedEveryRefreshInterval)
{
    SetUpBanner();
    FramesUntil([&] { return OnScreen() != nullptr; });
    std::vector<int> changes;
    engine::ads::BannerView* shown = OnScreen();
    // After 40 frames the clock reads exactly 10 s, which is not yet more, so frame 41 switches at
    // 10.25 s. Later changes are 40 frames apart, not 41, so the quarter second over is not lost.
    // 130 frames cover three changes and end before a fourth at 161.
    for (int frame = 1; frame <= 130; ++frame) {
        Frame();
        if (frame == 20) {
            EXPECT_EQ(banner->caches.size(), 2u) << "two banners wait loaded";
        }
        if (OnScreen() != shown) {
            changes.push_back(frame);
            shown = OnScreen();
            EXPECT_NE(shown, nullptr);
        }
    }
    // 10 s at 0.25 s a frame: the first tick after more than 10 s, then every 10 s.
    EXPECT_EQ(changes, (std::vector<int> { 41, 81, 121 }));
}

TEST_F(BannerTest, RefreshTickWithNoneLoadedLeavesTheScreenEmptyUntilALaterTick)
{
    SetUpBanner();
    FramesUntil([&] { return OnScreen() != nullptr; });
    // A banner already waiting would fill the gap this test needs, even with no further loads
    // succeeding.
    ASSERT_TRUE(banner->caches.empty());
    MobileAds::SetFillRate(0);
    // No refill can arrive, so the next refresh tick takes the old banner away and has none to put
    // up.
    FramesUntil([&] { return OnScreen() == nullptr; }, 60);
    MobileAds::SetFillRate(1);
    int empty = FramesUntil([&] { return OnScreen() != nullptr; }, 100);
    // Loads succeed again at once, yet the whole 10 s interval passes, 40 frames of 0.25 s.
    EXPECT_EQ(empty, 40) << "the next banner waits for the next refresh tick";
}

TEST_F(BannerTest, FailedLoadPausesBannerRequestsForFiveSeconds)
{
    MobileAds::SetFillRate(0);
    SetUpBanner();
    std::vector<int> starts;
    // Starts from the present state, so a load already under way is not taken for a new one; only
    // a change from idle to loading is recorded.
    bool was = banner->isLoading;
    for (int frame = 1; frame <= 60; ++frame) {
        Frame();
        if (banner->isLoading && !was)
            starts.push_back(frame);
        was = banner->isLoading;
    }
    ASSERT_GE(starts.size(), 2u);
    // Request, failure handled next frame, then 20 frames (5 s) of pause.
    EXPECT_EQ(starts[1] - starts[0], 22);
    EXPECT_GE(log.Count("Banner 加载失败:Code: 3, Message: No fill."), 2);
}

TEST_F(MobileAdsMonoTest, FailedRewardedAndInterstitialLoadsRetryOnTheNextFrame)
{
    MobileAds::SetFillRate(0);
    // With the usual 10 s wait no interstitial would be requested in 20 frames, which are 5 s. The
    // value is set before Start; StartService then keeps this service and makes no second one.
    CreateService([](MobileAdsMono& m) { m.InterstitialRefreshTime = 1; });
    StartService();
    std::vector<int> reward, interstitial;
    bool rWas = false, iWas = false;
    for (int frame = 1; frame <= 20; ++frame) {
        Frame();
        if (ads->rewardUnit->isLoading && !rWas)
            reward.push_back(frame);
        if (ads->interstitialUnit->isLoading && !iWas)
            interstitial.push_back(frame);
        rWas = ads->rewardUnit->isLoading;
        iWas = ads->interstitialUnit->isLoading;
    }
    ASSERT_GE(reward.size(), 3u);
    ASSERT_GE(interstitial.size(), 3u);
    // If a request goes out in frame 3 and fails, frame 4 handles the failure and clears the
    // loading flag, and frame 5 asks again, so starts lie 2 frames apart with no pause like the
    // banner's.
    EXPECT_EQ(reward[1] - reward[0], 2);
    EXPECT_EQ(reward[2] - reward[1], 2);
    EXPECT_EQ(interstitial[1] - interstitial[0], 2);
    EXPECT_GE(log.Count("Reward OnAdFailedToLoad:"), 3);
    EXPECT_GE(log.Count("InterstitialAd 加载失败:"), 3);
}

TEST_F(MobileAdsMonoTest, InterstitialWaitsItsRefreshTimeAfterStartAndAfterEachShow)
{
    StartService();
    int firstRequest = FramesUntil([&] { return ads->interstitialUnit->isLoading; });
    EXPECT_EQ(firstRequest, 41) << "more than 10 s without one";
    FramesUntil([&] { return ads->interstitialUnit->cacheInterstitialAd != nullptr; });
    // Shown in the frame it arrived: the clock still reads more than 10 s.
    ASSERT_GT(ads->interstitialUnit->curTime, 10.0f);

    Answer answer;
    ads->ShowInterstitial(answer.Callback());
    EXPECT_EQ(ads->interstitialUnit->cacheInterstitialAd, nullptr);
    ASSERT_TRUE(MobileAds::PressClose());
    FramesUntil([&] { return answer.value.has_value(); });
    EXPECT_EQ(answer.value, true);
    int wait = FramesUntil([&] { return ads->interstitialUnit->isLoading; });
    EXPECT_EQ(ads->interstitialUnit->curTime, 10.25f) << "the first frame after more than 10 s";
    // The bound leaves room for up to three of the 41 frames to pass before the answer is seen.
    EXPECT_GE(wait, 38);
}

TEST_F(MobileAdsMonoTest, AVideoCannotBeClosedBeforeItsEndAndClosedAfterItAnswersTrue)
{
    StartService();
    LoadTwoVideos();
    Answer answer;
    ads->ShowReward(answer.Callback());
    // Two frames are 0.5 s and the four below bring it to 1.5 s, half of the 3 s video.
    Frames(2); // the overlay's countdown runs
    auto screen = MobileAds::Screen().fullScreen;
    ASSERT_TRUE(screen.showing);
    EXPECT_FALSE(screen.rewardEarned);
    EXPECT_LT(screen.elapsed, screen.length);
    EXPECT_FALSE(MobileAds::PressClose()) << "no close control before the reward is earned";
    Frames(4);
    EXPECT_FALSE(answer.value.has_value());
    ASSERT_TRUE(MobileAds::IsFullScreenShowing());
    FramesUntil([&] { return MobileAds::Screen().fullScreen.rewardEarned; });
    ASSERT_TRUE(MobileAds::PressClose());
    EXPECT_FALSE(answer.value.has_value()) << "answers come through the queue";
    FramesUntil([&] { return answer.value.has_value(); });
    EXPECT_EQ(answer.value, true);
    EXPECT_EQ(answer.calls, 1);
}

TEST_F(MobileAdsMonoTest, TwoVideosBackToBackThenAThirdAnswersFalse)
{
    StartService();
    LoadTwoVideos();
    // Changed only after two videos are loaded, so those can be shown but their replacements do
    // not arrive during the test.
    MobileAds::SetLoadLatency(60000, 60000); // replacements stay under way
    Answer a, b, c;
    ads->ShowReward(a.Callback());
    WatchAndClose();
    FramesUntil([&] { return a.value.has_value(); });
    ads->ShowReward(b.Callback());
    WatchAndClose();
    FramesUntil([&] { return b.value.has_value(); });
    EXPECT_TRUE(ads->rewardUnit->isLoading);
    ads->ShowReward(c.Callback());
    EXPECT_EQ(a.value, true);
    EXPECT_EQ(b.value, true);
    EXPECT_EQ(c.value, false) << "answered at once";
}

TEST_F(MobileAdsMonoTest, VideoWatchedToTheEndWithAutoClose)
{
    MobileAds::SetAutoClose(true);
    StartService();
    LoadTwoVideos();
    Answer answer;
    ads->ShowReward(answer.Callback());
    int frames = FramesUntil([&] { return answer.value.has_value(); });
    EXPECT_EQ(answer.value, true);
    EXPECT_GE(frames, 12) << "3 s of video at 0.25 s a frame";
    FramesUntil([&] { return ads->rewardUnit->caches.size() == 2; });
}

TEST_F(MobileAdsMonoTest, FailedShowAnswersFalseAndIsLogged)
{
    StartService();
    LoadTwoVideos();
    FramesUntil([&] { return ads->interstitialUnit->cacheInterstitialAd != nullptr; });
    // Set after the ads are loaded: loading succeeds and just the showing fails.
    MobileAds::SetShowFailureRate(1);
    Answer reward, interstitial;
    ads->ShowReward(reward.Callback());
    ads->ShowInterstitial(interstitial.Callback());
    EXPECT_FALSE(MobileAds::IsFullScreenShowing());
    // Tests whether both answers have arrived, not whether they are true; an answer of false also
    // ends the wait.
    FramesUntil([&] { return reward.value && interstitial.value; });
    EXPECT_EQ(reward.value, false);
    EXPECT_EQ(interstitial.value, false);
    EXPECT_EQ(log.Count("Reward OnAdFailedToShow"), 1);
    EXPECT_EQ(log.Count("InterstitialAd OnAdFailedToShow"), 1);
    EXPECT_EQ(ads->rewardUnit->caches.size(), 1u) << "the failed video is used up";
}

TEST_F(MobileAdsMonoTest, BurstFromSeveralThreadsRunsOnePerUnitPerFrameInOrder)
{
    MobileAds::SetLoadLatency(60000, 60000); // the units' own loads never answer
    StartService();
    GameEvent::CallEvent(GameEventCode::OnEnterPrepare);
    ASSERT_NE(ads->bannerUnit, nullptr);
    Frame();
    ActionQueue* queues[3]
        = { ads->rewardUnit->actions.get(), ads->interstitialUnit->actions.get(), ads->bannerUnit->actions.get() };
    constexpr int Threads = 4, PerThread = 50;
    // Written only by callbacks, which run on the main thread.
    std::vector<int> ran[3];
    std::vector<std::vector<int>> seen[3];
    for (auto& s : seen)
        s.assign(Threads, {});
    // Holds the threads back until all are made, so that their pushes overlap.
    std::atomic<bool> go { false };
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < PerThread; ++i)
                for (int u = 0; u < 3; ++u)
                    queues[u]->Enqueue([&, u, t, i] {
                        // Each callback records its frame and its place in its thread's sequence,
                        // for the two order checks at the end.
                        ran[u].push_back(static_cast<int>(engine::Time::frameCount));
                        seen[u][static_cast<size_t>(t)].push_back(i);
                    });
        });
    go = true;
    // A few frames while the threads push, then the rest drains one per frame.
    Frames(3);
    for (auto& th : threads)
        th.join();
    // Read after the joins, so the numbers are final. At one callback a frame, the three frames
    // above can have taken at most 3 of a unit's 200.
    int left[3];
    for (int u = 0; u < 3; ++u)
        left[u] = queues[u]->Count();
    ASSERT_GT(left[0] + left[1] + left[2], 0);
    // 600 frames are more than enough, as no queue holds over 200 and the three drain side by
    // side. A unit is checked only while its own backlog lasts.
    for (int frame = 0; frame < 3 * Threads * PerThread; ++frame) {
        size_t before[3] = { ran[0].size(), ran[1].size(), ran[2].size() };
        Frame();
        for (int u = 0; u < 3; ++u)
            if (frame < left[u]) {
                ASSERT_EQ(ran[u].size(), before[u] + 1) << "unit " << u << " frame " << frame;
            }
    }
    for (int u = 0; u < 3; ++u) {
        SCOPED_TRACE(u);
        ASSERT_EQ(ran[u].size(), static_cast<size_t>(Threads * PerThread)) << "nothing lost";
        for (size_t k = 1; k < ran[u].size(); ++k)
            ASSERT_GT(ran[u][k], ran[u][k - 1]) << "at most one per frame";
        for (int t = 0; t < Threads; ++t) {
            // Callbacks of different threads may mix freely, but those of one thread must run as 0
            // to 49.
            std::vector<int> expect(PerThread);
            for (int i = 0; i < PerThread; ++i)
                expect[static_cast<size_t>(i)] = i;
            EXPECT_EQ(seen[u][static_cast<size_t>(t)], expect) << "each thread's order kept";
        }
    }
}

TEST_F(MobileAdsMonoTest, ThrowingCallbackIsReportedAndTheQueueGoesOn)
{
    MobileAds::SetLoadLatency(60000, 60000); // only our callbacks in the queue
    StartService();
    Frame();
    int ran = 0;
    ads->rewardUnit->actions->Enqueue([] { throw std::runtime_error("boom"); });
    ads->rewardUnit->actions->Enqueue([&] { ++ran; });
    Frame();
    EXPECT_EQ(log.Count("RewardUnit: queued ad callback failed: boom", true), 1);
    // The throwing callback used up this frame's turn, so the next one has to wait for the
    // following frame.
    EXPECT_EQ(ran, 0);
    Frame();
    EXPECT_EQ(ran, 1);
}

TEST_F(MobileAdsMonoTest, DestroyingTheServiceWithRequestsUnderWayIsSafe)
{
    MobileAds::SetLoadLatency(5, 5);
    StartService();
    GameEvent::CallEvent(GameEventCode::OnEnterPrepare);
    Frames(3);
    // The node takes the service with it, and the fixture's ads pointer is not cleared, so nothing
    // below may use it.
    engine::DestroyImmediate(ads->GetNode());
    EXPECT_EQ(MobileAdsMono::Instance(), nullptr);
    EXPECT_TRUE(MobileAds::WaitIdle());
    GameEvent::CallEvent(GameEventCode::OnEnterPrepare); // no longer subscribed
    Frames(3);
    EXPECT_TRUE(MobileAds::Screen().banners.empty());
}

} // namespace

namespace {

// The scene may override the identifiers; bad values name the member.
TEST(MobileAdsConfigTest, SceneOverridesAndBadValues)
{
    // The types must be registered before the lookup; there is no fixture here to start a service.
    RegisterAdsTypes();
    const engine::TypeInfo* info = engine::TypeRegistry::Instance().Find("MobileAdsMono");
    ASSERT_NE(info, nullptr);
    const engine::FieldInfo* field = info->FindField("mobileAdsConfig");
    ASSERT_NE(field, nullptr);
    GameEvent::ClearForTests();
    auto component = engine::TypeRegistry::Instance().Create("MobileAdsMono");
    auto& ads = static_cast<MobileAdsMono&>(*component);
    engine::LoadContext ctx;
    // Names a single member; the others keep their defaults, as the banner identifier shows.
    field->read(ads, nlohmann::json { { "Android_Reward_UID", "mfads-pub-1111111111/0001" } }, ctx);
    EXPECT_EQ(ads.mobileAdsConfig.Android_Reward_UID, "mfads-pub-1111111111/0001");
    EXPECT_EQ(ads.mobileAdsConfig.Android_Banner_UID, MobileAdsConfig {}.Android_Banner_UID);
    ads.isTest = false;
    EXPECT_EQ(ads.GetRewardId(), "mfads-pub-1111111111/0001");

    struct Case {
        nlohmann::json j;
        const char* mentions;
    };
    // Covers a wrong value type, an unknown member name and a value that is no object. The error
    // has to name the culprit.
    const Case cases[] = {
        { nlohmann::json { { "Android_Banner_UID", 7 } }, "'Android_Banner_UID'" },
        { nlohmann::json { { "Android_Banner", "x" } }, "'Android_Banner'" },
        { nlohmann::json::array(), "expected an object" },
    };
    for (const Case& c : cases) {
        try {
            field->read(ads, c.j, ctx);
            ADD_FAILURE() << c.j.dump();
        } catch (const engine::DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(ads.mobileAdsConfig.Android_Reward_UID, "mfads-pub-1111111111/0001") << "unchanged by bad data";
    GameEvent::ClearForTests();
}

} // namespace

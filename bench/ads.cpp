// The ad service's main-thread hand-over.
//  - NotificationToCallback: frames from an SDK notification (a rewarded
//    video closed; delivered on the SDK's worker thread at once) to the
//    answer on the main thread, with frames paced at 60 Hz as on a phone.
//    Counter "frames" is the mean; "maxFrames" the worst seen.
//  - BurstToCallbacks: 1 or 10 notifications land at once on one unit; the
//    unit runs one per frame, so the k-th waits k frames ("meanFrames").
//  - QueueStepIdle: one unit's queue step with nothing queued.
//  - ServiceUpdateIdle: MobileAdsMono::Update with every unit full (two
//    videos, one interstitial, two banners waiting) and no timer due: the
//    service's whole per-frame cost when nothing happens.
#include "ads/MobileAdsMono.h"
#include "base/GameEvent.h"
#include "engine/ads/MobileAds.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Paths.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

namespace {

using engine::ads::MobileAds;

struct Service {
    std::unique_ptr<engine::World> world;
    MobileAdsMono* ads = nullptr;
    std::string dir = (std::filesystem::temp_directory_path() / "mf-bench-ads").string();

    Service()
    {
        std::filesystem::create_directories(dir);
        engine::SetPersistentDataPath(dir);
        engine::SetLogToStderr(false);
        MobileAds::Shutdown();
        engine::ads::AdsSettings s;
        s.fillRate = 1;
        s.loadLatencyMinMs = s.loadLatencyMaxMs = 0;
        s.initLatencyMs = 0;
        s.rewardedSeconds = 30;
        MobileAds::ApplySettings(s);
        world = std::make_unique<engine::World>();
        ads = world->CreateNode("Ads")->AddComponent<MobileAdsMono>();
        ads->InterstitialRefreshTime = 0;
        Step(1.0f / 60);
        GameEvent::CallEvent(GameEventCode::OnEnterPrepare);
        for (int i = 0; i < 1000 && !Full(); ++i) {
            Step(1.0f / 60);
            MobileAds::WaitIdle();
        }
    }
    ~Service()
    {
        world.reset();
        MobileAds::Shutdown();
        GameEvent::ClearForTests();
        std::filesystem::remove_all(dir);
    }
    bool Full() const
    {
        return ads->isInit() && ads->rewardUnit->caches.size() == 2 && ads->interstitialUnit->cacheInterstitialAd
            && ads->bannerUnit && ads->bannerUnit->caches.size() == 2 && ads->bannerUnit->curBanner;
    }
    void Step(float dt) { world->Step(dt); }
};

void PacedFrame(Service& s, std::chrono::steady_clock::time_point& next)
{
    next += std::chrono::microseconds(16667);
    std::this_thread::sleep_until(next);
    s.Step(1.0f / 60);
}

// Arg 0: show as soon as a video is loaded (the replacement's "loaded" may
// still be queued ahead); arg 1: show only once the unit is full and its
// queue empty (only the show's own "paid" goes first).
void NotificationToCallback(benchmark::State& state)
{
    Service s;
    bool settled = state.range(0) == 1;
    double total = 0;
    int worst = 0;
    long long n = 0;
    auto next = std::chrono::steady_clock::now();
    for (auto _ : state) {
        state.PauseTiming();
        while (s.ads->rewardUnit->caches.empty()
            || (settled && (s.ads->rewardUnit->caches.size() < 2 || s.ads->rewardUnit->actions->Count() > 0)))
            PacedFrame(s, next);
        bool answered = false;
        s.ads->ShowReward([&](bool) { answered = true; });
        // Watched to its end: only then does the video offer its close control.
        MobileAds::Tick(MobileAds::Screen().fullScreen.Remaining());
        state.ResumeTiming();
        MobileAds::PressClose(); // the SDK says "closed" on its thread now
        int frames = 0;
        while (!answered) {
            PacedFrame(s, next);
            ++frames;
        }
        total += frames;
        worst = std::max(worst, frames);
        ++n;
    }
    state.counters["frames"] = total / static_cast<double>(std::max(1LL, n));
    state.counters["maxFrames"] = worst;
}
BENCHMARK(NotificationToCallback)->Arg(0)->Arg(1)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();

void BurstToCallbacks(benchmark::State& state)
{
    Service s;
    const int Burst = static_cast<int>(state.range(0));
    double total = 0;
    long long n = 0;
    for (auto _ : state) {
        long long start = engine::Time::frameCount;
        std::vector<long long> ranAt;
        std::thread sdk([&] {
            for (int i = 0; i < Burst; ++i)
                s.ads->rewardUnit->actions->Enqueue([&] { ranAt.push_back(engine::Time::frameCount); });
        });
        sdk.join();
        while (static_cast<int>(ranAt.size()) < Burst)
            s.Step(1.0f / 60);
        for (long long f : ranAt)
            total += static_cast<double>(f - start);
        n += Burst;
    }
    state.counters["meanFrames"] = total / static_cast<double>(std::max(1LL, n));
}
BENCHMARK(BurstToCallbacks)->Arg(1)->Arg(10)->Iterations(50);

void QueueStepIdle(benchmark::State& state)
{
    ActionQueue queue;
    for (auto _ : state)
        benchmark::DoNotOptimize(queue.RunOne("bench"));
}
BENCHMARK(QueueStepIdle);

void ServiceUpdateIdle(benchmark::State& state)
{
    Service s;
    if (!s.Full()) {
        state.SkipWithError("the service did not fill up");
        return;
    }
    engine::Time::deltaTime = 0; // no refresh or wait comes due
    for (auto _ : state)
        s.ads->Update();
}
BENCHMARK(ServiceUpdateIdle);

} // namespace

BENCHMARK_MAIN();

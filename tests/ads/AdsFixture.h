#pragma once
// A world with one MobileAdsMono over the simulated SDK set to answer at once
// (zero latency, one worker), a private storage folder of its own and an
// offline product analytics service whose tracked events show what the
// recorder reported. The SDK delivers its notifications (on its own threads)
// only between frames: Frame() steps the world and then has the SDK deliver
// every notification of the calls made so far, so each test sees the same
// frames every run.
#include "ads/AdsData.h"
#include "ads/MobileAdsMono.h"
#include "analytics/AFRecorder.h"
#include "analytics/AFTool.h"
#include "base/GameEvent.h"
#include "base/GuideState.h"
#include "engine/ads/MobileAds.h"
#include "engine/analytics/ProductAnalyticsService.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/World.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

// Log lines, also those written on SDK threads.
class SafeLog {
public:
    SafeLog()
    {
        handle = engine::AddLogCallback([this](const std::string& m, const std::string&, engine::LogType t) {
            std::lock_guard lock(mutex);
            lines.push_back({ t, m });
        });
    }
    ~SafeLog() { engine::RemoveLogCallback(handle); }
    int Count(const std::string& text, bool errorsOnly = false)
    {
        std::lock_guard lock(mutex);
        int n = 0;
        for (auto& l : lines)
            if (l.message.find(text) != std::string::npos && (!errorsOnly || l.type == engine::LogType::Error))
                ++n;
        return n;
    }
    std::string LastStartingWith(const std::string& prefix)
    {
        std::lock_guard lock(mutex);
        for (auto it = lines.rbegin(); it != lines.rend(); ++it)
            if (it->message.rfind(prefix, 0) == 0)
                return it->message;
        return {};
    }

private:
    int handle;
    std::mutex mutex;
    std::vector<engine::LoggedLine> lines;
};

inline engine::ads::AdsSettings InstantSdk()
{
    engine::ads::AdsSettings s;
    s.fillRate = 1;
    s.loadLatencyMinMs = 0;
    s.loadLatencyMaxMs = 0;
    s.initLatencyMs = 0;
    s.workerThreads = 1;
    s.showFailureRate = 0;
    s.interstitialSeconds = 2;
    s.rewardedSeconds = 3;
    s.autoClose = false;
    s.seed = 5;
    return s;
}

struct AdsFixture : ::testing::Test {
    static constexpr float Dt = 0.25f; // exact in binary: timings add up exactly
    std::string dir;
    std::shared_ptr<engine::OfflineProductAnalytics> analytics;
    SafeLog log;
    std::unique_ptr<engine::World> world;
    MobileAdsMono* ads = nullptr;

    AdsFixture()
    {
        static int serial = 0;
        dir = (std::filesystem::temp_directory_path()
            / ("mf-ads-" + std::to_string(::getpid()) + "-" + std::to_string(serial++)))
                  .string();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::SetPersistentDataPath(dir);
        engine::SetLogToStderr(false);
        AFTool::ForgetCache();
        analytics = std::make_shared<engine::OfflineProductAnalytics>();
        engine::ProductAnalyticsService::SetCurrent(analytics);
        AFRecorder::ResetForTests();
        AdsData::ResetForTests();
        GameEvent::ClearForTests();
        GuideState::SetRunning(false);
        engine::ads::MobileAds::Shutdown();
        engine::ads::MobileAds::ApplySettings(InstantSdk());
        engine::ads::MobileAds::SetManualDelivery(true);
        world = std::make_unique<engine::World>();
    }
    ~AdsFixture() override
    {
        world.reset();
        engine::ads::MobileAds::Shutdown();
        GuideState::SetRunning(false);
        GameEvent::ClearForTests();
        engine::ProductAnalyticsService::SetCurrent(nullptr);
        AFTool::ForgetCache();
        engine::SetLogToStderr(true);
        std::filesystem::remove_all(dir);
    }

    // The player watches the ad on screen to its end and presses its close
    // control (a rewarded video offers it only once the reward is earned).
    static bool WatchAndClose()
    {
        engine::ads::MobileAds::Tick(engine::ads::MobileAds::Screen().fullScreen.Remaining());
        return engine::ads::MobileAds::PressClose();
    }

    // Creates the service; `configure` runs before its Start.
    template <class F> void CreateService(F configure)
    {
        engine::Node* node = world->CreateNode("Ads");
        ads = node->AddComponent<MobileAdsMono>();
        configure(*ads);
    }
    void CreateService()
    {
        CreateService([](MobileAdsMono&) {});
    }
    // Creates the service and steps until the SDK reported its start.
    void StartService()
    {
        if (!ads)
            CreateService();
        for (int i = 0; i < 10 && !ads->isInit(); ++i)
            Frame();
        ASSERT_TRUE(ads->isInit());
    }
    void Frame()
    {
        world->Step(Dt);
        ASSERT_TRUE(engine::ads::MobileAds::DeliverPending());
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // Steps until `done` holds (at most `limit` frames); returns frames taken.
    template <class P> int FramesUntil(P done, int limit = 200)
    {
        int n = 0;
        while (!done() && n < limit) {
            Frame();
            ++n;
        }
        EXPECT_TRUE(done()) << "not reached within " << limit << " frames";
        return n;
    }
    void LoadTwoVideos()
    {
        FramesUntil([&] { return ads->rewardUnit->caches.size() == 2; });
    }
    // The recorder's events of the ad placements, in order.
    std::vector<std::string> AdEvents() const
    {
        std::vector<std::string> out;
        for (auto& e : analytics->Tracked())
            if (e.eventName.rfind("ta_", 0) != 0) {
                std::string text = e.eventName;
                const nlohmann::ordered_json properties = e.Properties();
                if (properties.contains("Has")) {
                    text += ':';
                    text += properties["Has"].get<std::string>();
                }
                out.push_back(text);
            }
        return out;
    }
    std::string ReadCounters() const
    {
        std::string text;
        engine::ReadFile(dir + "/AdsData.json", text);
        return text;
    }
};

// Event store: storing one event and delivering one event (find, load, hand
// over, delete) with 0, 1,000 and 10,000 events waiting on one day.
// Private storage: $MF_BENCH_DIR, else /dev/shm (no disk flush cost), else
// the temp folder. Run with MF_BENCH_DIR=/tmp to see the cost of a real disk.
#include "analytics/AFTool.h"
#include "base/TimeTool.h"
#include "engine/analytics/AttributionService.h"
#include "engine/analytics/ProductAnalyticsService.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

class NullAttribution : public engine::AttributionService {
public:
    void SetIsDebug(bool) override { }
    void InitSDK(const std::string&, const std::string&, engine::Object*) override { }
    int SubscribeInAppResponse(ResponseHandler) override { return 1; }
    void UnsubscribeInAppResponse(int) override { }
    void StartSDK() override { }
    void SendEvent(const std::string& name, const std::map<std::string, std::string>& values) override
    {
        benchmark::DoNotOptimize(name.size() + values.size());
    }
    void DebugLog(const std::string&) override { }
};

class NullProduct : public engine::ProductAnalyticsService {
public:
    void StartThinkingAnalytics() override { started = true; }
    bool IsStarted() const override { return started; }
    void EnableAutoTrack(engine::AutoTrackEvents) override { }
    void Identify(const std::string&) override { }
    std::string GetDistinctId() override { return "bench"; }
    void Track(const std::string& name, const nlohmann::ordered_json& p) override
    {
        benchmark::DoNotOptimize(name.size() + p.size());
    }
    void UserAdd(const nlohmann::ordered_json&) override { }

private:
    bool started = false;
};

double clockMs = 1798020000000.0; // 2026-12-23 10:00 UTC

// A fresh store holding `waiting` events of one day.
class StoreSetup {
public:
    explicit StoreSetup(int waiting)
    {
        std::error_code ec;
        std::filesystem::path base;
        if (const char* d = std::getenv("MF_BENCH_DIR"); d && *d)
            base = d;
        else if (std::filesystem::is_directory("/dev/shm", ec))
            base = "/dev/shm";
        else
            base = std::filesystem::temp_directory_path();
        dir = (base / ("mf-bench-analytics-" + std::to_string(::getpid()))).string();
        std::filesystem::remove_all(dir, ec);
        engine::SetLogToStderr(false);
        engine::SetPersistentDataPath(dir);
        engine::AttributionService::SetCurrent(std::make_shared<NullAttribution>());
        engine::ProductAnalyticsService::SetCurrent(std::make_shared<NullProduct>());
        TimeTool::SetClock([] { return clockMs += 0.5; });
        for (int i = 0; i < waiting; ++i)
            Save();
    }
    ~StoreSetup()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    static void Save()
    {
        AFTool::SaveAF("StartBattle",
            { "Level", 12, "PrepareDuration", 12.5f, "PlayerTeam", "1001,1002,2003,0,0", "PlayerTeamPower", "0",
                "EnemyTeam", "1003,1003,2002", "EnemyTeamPower", "0" });
    }

private:
    std::string dir;
};

void BM_StoreOneEvent(benchmark::State& state)
{
    StoreSetup setup(static_cast<int>(state.range(0)));
    for (auto _ : state)
        StoreSetup::Save();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreOneEvent)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_DeliverOneEvent(benchmark::State& state)
{
    StoreSetup setup(static_cast<int>(state.range(0)) + 1);
    for (auto _ : state) {
        std::string path = AFTool::FindAF();
        std::map<std::string, std::string> data;
        if (!AFTool::LoadAF(path, data)) {
            state.SkipWithError("no event to deliver");
            break;
        }
        AFTool::SendAF(std::move(data));
        AFTool::DeleteAF(path);
        state.PauseTiming();
        StoreSetup::Save(); // keep the store at its size
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DeliverOneEvent)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The first store and the first find after a start: the store is read from
// the folders once (the newest group of today, the oldest date and group).
void BM_FirstStoreAndFindAfterStart(benchmark::State& state)
{
    StoreSetup setup(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        AFTool::ForgetCache();
        StoreSetup::Save();
        benchmark::DoNotOptimize(AFTool::FindAF());
    }
}
BENCHMARK(BM_FirstStoreAndFindAfterStart)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

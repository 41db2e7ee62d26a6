// Headless battles at a fixed step of 1/60 s: 15 v 15 (the game's grids),
// 75 v 75 and 300 v 300 (extra rows behind each grid, in the arena scene).
// Reports the cost per frame, per unit and frame, and the share of the frame
// spent in the navigation crowd step (the surface's LateUpdate, timed by two
// probes whose LateUpdates run just before and after it).
#include "battle/BattleRunner.h"
#include "battle/UnitManager.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/World.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {
using Clock = std::chrono::steady_clock;
Clock::time_point crowdStart;
double crowdSeconds = 0;

struct BeforeCrowd : engine::Component {
    void LateUpdate() override { crowdStart = Clock::now(); }
};
struct AfterCrowd : engine::Component {
    void LateUpdate() override { crowdSeconds += std::chrono::duration<double>(Clock::now() - crowdStart).count(); }
};

std::string Army(int count)
{
    // Two melee units to one ranged unit, grades 3 to 5.
    std::string text;
    for (int i = 0; i < count; ++i) {
        int grade = 3 + i % 3;
        int id = (i % 3 == 2 ? 2000 : 1000) + grade;
        if (i)
            text += '|';
        text += std::to_string(id);
    }
    return text;
}

void Battle(benchmark::State& state)
{
    const int perSide = static_cast<int>(state.range(0));
    engine::SetDataDir(MF_TEST_DATA_DIR);
    auto storage = std::filesystem::temp_directory_path() / "mergefront-battle-bench";
    std::filesystem::create_directories(storage);
    engine::SetPersistentDataPath(storage.string());
    engine::SetLogToStderr(false);

    BattleSetup setup;
    setup.playerFormation = Army(perSide);
    setup.enemyFormation = Army(perSide);
    setup.scene = perSide > 15 ? "BattleArena" : "BattleScene1";
    setup.columns = perSide > 15 ? (perSide >= 300 ? 30 : 15) : 0;
    setup.settleSeconds = 0;
    setup.onMainSceneLoaded = [](engine::World& w) { w.CreateNode("CrowdProbeBefore")->AddComponent<BeforeCrowd>(); };

    BattleRunner runner;
    size_t components = 0;
    long long frames = 0;
    double stepSeconds = 0;
    crowdSeconds = 0;
    auto start = [&] {
        std::string error;
        if (!runner.Setup(setup, error))
            state.SkipWithError(error.c_str());
        runner.World().CreateNode("CrowdProbeAfter")->AddComponent<AfterCrowd>();
        components = runner.World().FindObjectsOfType<engine::Component>().size();
    };
    start();
    for (auto _ : state) {
        auto t0 = Clock::now();
        bool running = runner.Step();
        stepSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        ++frames;
        if (!running) {
            state.PauseTiming();
            start();
            state.ResumeTiming();
        }
    }
    const double perFrameMs = stepSeconds * 1000.0 / static_cast<double>(frames);
    state.counters["ms_per_frame"] = perFrameMs;
    state.counters["us_per_unit_frame"] = perFrameMs * 1000.0 / (2.0 * perSide);
    state.counters["crowd_share"] = stepSeconds > 0 ? crowdSeconds / stepSeconds : 0;
    // Components in the world at the start (every one is visited by the
    // frame's update and late-update passes).
    state.counters["components"] = static_cast<double>(components);
}
} // namespace

BENCHMARK(Battle)->Arg(15)->Arg(75)->Arg(300)->Iterations(1800)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

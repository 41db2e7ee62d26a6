// First use of the game data: ConfigManager loads both tables from the built
// "config" bundle, parses them and checks every formation; PlayerData loads a
// save and derives the current level.
#include "economy/ConfigManager.h"
#include "economy/PlayerData.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>

namespace {

void Setup()
{
    engine::SetLogToStderr(false);
    engine::SetDataDir(MF_TEST_DATA_DIR);
    auto dir = std::filesystem::temp_directory_path() / "mf_bench_config";
    std::filesystem::create_directories(dir);
    engine::SetPersistentDataPath(dir.string());
    std::ofstream(dir / "PlayerData.json")
        << R"({"level":537,"gold":"123456789012345678901234567890","remoteCount":800,"meleeCount":790,)"
           R"("remoteMaxId":2009,"meleeMaxId":1010,"lastLoginTime":1000000000,"isReceiveFlyDragon":false,)"
           R"("isReceiveGiveUnit":true,"units":[{"id":2009},{"id":2009},{"id":2008},null,null,null,null,null,)"
           R"(null,null,{"id":1010},{"id":1010},{"id":1009},null,null]})";
}

void BM_ConfigFirstUse(benchmark::State& state)
{
    Setup();
    for (auto _ : state) {
        ConfigManager::Unload();
        benchmark::DoNotOptimize(ConfigManager::GetLevelConfig(1).Id);
    }
}
BENCHMARK(BM_ConfigFirstUse)->Unit(benchmark::kMillisecond);

void BM_PlayerDataFirstUse(benchmark::State& state)
{
    Setup();
    ConfigManager::GetLevelConfig(1);
    for (auto _ : state) {
        PlayerData::Unload();
        benchmark::DoNotOptimize(PlayerData::remotePrice());
    }
}
BENCHMARK(BM_PlayerDataFirstUse)->Unit(benchmark::kMillisecond);

// Both together, as at game start.
void BM_GameDataFirstUse(benchmark::State& state)
{
    Setup();
    for (auto _ : state) {
        ConfigManager::Unload();
        PlayerData::Unload();
        benchmark::DoNotOptimize(PlayerData::remotePrice());
        benchmark::DoNotOptimize(PlayerData::meleePrice());
    }
}
BENCHMARK(BM_GameDataFirstUse)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

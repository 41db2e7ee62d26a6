// Costs of the private storage's file primitives: replacing a save-sized
// file (unique temporary file, fsync, rename, fsync of the folder) and
// reading it back (folder walk without links, regular-file check). Runs in
// a folder under /tmp (a real disk on most machines) and, where there is
// one, under /dev/shm (no flush cost: the primitives' own overhead).
#include "engine/core/Paths.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string Folder(const char* base)
{
    std::string dir = std::string(base) + "/mf-bench-storefiles-" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    engine::SetPersistentDataPath(dir);
    return dir;
}

const std::string kSave(335, 'x'); // the size of a mid-game save

void BM_WriteSave(benchmark::State& state, const char* base)
{
    std::string dir = Folder(base);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::WriteFileAtomic(dir + "/PlayerData.json", kSave));
    std::filesystem::remove_all(dir);
}

void BM_ReadSave(benchmark::State& state, const char* base)
{
    std::string dir = Folder(base);
    engine::WriteFileAtomic(dir + "/PlayerData.json", kSave);
    std::string bytes;
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::ReadFile(dir + "/PlayerData.json", bytes));
    std::filesystem::remove_all(dir);
}

BENCHMARK_CAPTURE(BM_WriteSave, disk, "/tmp")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WriteSave, shm, "/dev/shm")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReadSave, disk, "/tmp")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReadSave, shm, "/dev/shm")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

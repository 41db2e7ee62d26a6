// Bundle reading: open all nine game bundles and read one asset of every kind
// each holds. "Cold" opens each bundle anew (header and index parse, then the
// reads); "warm" reuses open bundles and measures the reads alone. Counter
// bundle_bytes is the total size of the nine files.
#include "engine/assets/Bundle.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <map>

namespace {

const char* const kBundles[] = { "ui", "unit", "gizmo", "config", "audio", "projectile", "uniticon", "model", "scene" };

std::string PathOf(const char* bundle)
{
    return std::string(MF_TEST_DATA_DIR) + "/" + bundle;
}

// One asset per kind per bundle: the first of each kind in index order.
std::vector<std::pair<std::string, engine::AssetKind>> Sample(const engine::BundleFile& b)
{
    std::map<engine::AssetKind, std::string> first;
    for (const engine::BundleEntry& e : b.Entries())
        first.emplace(e.kind, e.name);
    std::vector<std::pair<std::string, engine::AssetKind>> out;
    for (const auto& [kind, name] : first)
        out.emplace_back(name, kind);
    return out;
}

double TotalBytes()
{
    double total = 0;
    for (const char* b : kBundles) {
        std::error_code ec;
        auto size = std::filesystem::file_size(PathOf(b), ec);
        total += ec ? 0 : double(size);
    }
    return total;
}

void BM_BundlesCold(benchmark::State& state)
{
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (const char* name : kBundles) {
            auto opened = engine::BundleFile::Open(PathOf(name));
            if (!opened) {
                state.SkipWithError(opened.error.c_str());
                return;
            }
            for (const auto& [asset, kind] : Sample(*opened.bundle)) {
                auto data = opened.bundle->Read(asset, kind);
                bytes += data ? data->size() : 0;
                benchmark::DoNotOptimize(data);
            }
        }
    }
    state.SetBytesProcessed(int64_t(bytes));
    state.counters["bundle_bytes"] = TotalBytes();
}
BENCHMARK(BM_BundlesCold)->Unit(benchmark::kMicrosecond);

void BM_BundlesWarm(benchmark::State& state)
{
    std::vector<std::pair<std::shared_ptr<engine::BundleFile>, std::vector<std::pair<std::string, engine::AssetKind>>>>
        open;
    for (const char* name : kBundles) {
        auto opened = engine::BundleFile::Open(PathOf(name));
        if (!opened) {
            state.SkipWithError(opened.error.c_str());
            return;
        }
        auto sample = Sample(*opened.bundle);
        open.emplace_back(opened.bundle, std::move(sample));
    }
    std::size_t bytes = 0;
    for (auto _ : state)
        for (const auto& [bundle, sample] : open)
            for (const auto& [asset, kind] : sample) {
                auto data = bundle->Read(asset, kind);
                bytes += data ? data->size() : 0;
                benchmark::DoNotOptimize(data);
            }
    state.SetBytesProcessed(int64_t(bytes));
    state.counters["bundle_bytes"] = TotalBytes();
}
BENCHMARK(BM_BundlesWarm)->Unit(benchmark::kMicrosecond);

// Lookup alone: a name that exists, by exact key and with its source suffix.
void BM_BundleFind(benchmark::State& state)
{
    auto opened = engine::BundleFile::Open(PathOf("uniticon"));
    if (!opened || opened.bundle->Entries().empty()) {
        state.SkipWithError("uniticon bundle missing or empty");
        return;
    }
    std::string name = opened.bundle->Entries()[opened.bundle->Entries().size() / 2].name;
    std::string withSuffix = name + ".png";
    for (auto _ : state) {
        benchmark::DoNotOptimize(opened.bundle->Find(name, engine::AssetKind::Sprite));
        benchmark::DoNotOptimize(opened.bundle->Find(withSuffix, engine::AssetKind::Sprite));
    }
}
BENCHMARK(BM_BundleFind);

} // namespace

BENCHMARK_MAIN();

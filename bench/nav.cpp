// Crowd cost per frame: two armies on the 20 x 30 m field chase each other.
// Every frame each agent re-aims at its quarry (as the pursuit check does),
// then the crowd steps once. One iteration is one 30 Hz frame; 600 frames
// (20 s of battle) per run, so the armies meet and mill about as in a fight.
#include "engine/core/Log.h"
#include "engine/nav/NavWorld.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

using engine::NavAgentId;
using engine::NavVec;

std::unique_ptr<engine::NavWorld> MakeField()
{
    // Ground plus a few rocks between the armies.
    const std::vector<engine::NavBox> boxes {
        { { -10, -0.1f, -15 }, { 10, 0, 15 }, false },
        { { -6, 0, -1 }, { -4, 1, 1 }, true },
        { { -1, 0, -0.5f }, { 1, 1, 0.5f }, true },
        { { 4, 0, -1 }, { 6, 1, 1 }, true },
    };
    engine::NavMesh mesh;
    mesh.BuildFromBoxes(boxes, {}, "bench field");
    return std::make_unique<engine::NavWorld>(std::move(mesh));
}

struct Armies {
    std::unique_ptr<engine::NavWorld> world = MakeField();
    std::vector<NavAgentId> ids;
    std::vector<size_t> quarry;

    explicit Armies(int count)
    {
        const int perSide = count / 2;
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < perSide; ++i) {
                // Rows of 24, 0.75 m apart, from each end towards the middle
                // (600 agents fill 13 rows, to 4 m short of the middle).
                const float x = -8.625f + 0.75f * static_cast<float>(i % 24);
                const float row = 0.75f * static_cast<float>(i / 24);
                const float z = side == 0 ? -14.0f + row : 14.0f - row;
                ids.push_back(world->AddAgent({ x, 0, z }, 0.3f, 2.5f));
            }
        }
        // Each agent chases the one facing it in the other army.
        for (size_t i = 0; i < ids.size(); ++i)
            quarry.push_back((i + ids.size() / 2) % ids.size());
    }
};

enum class Steering { SetDestination, CalculateAndSetPath };

void CrowdFrame(benchmark::State& state, Steering steering)
{
    engine::SetLogToStderr(false);
    Armies armies(static_cast<int>(state.range(0)));
    engine::NavWorld& world = *armies.world;
    engine::NavPath path;
    for (auto _ : state) {
        for (size_t i = 0; i < armies.ids.size(); ++i) {
            const NavAgentId id = armies.ids[i];
            const NavVec target = world.AgentPosition(armies.ids[armies.quarry[i]]);
            if (steering == Steering::SetDestination) {
                world.SetDestination(id, target);
            } else if (world.Destination(id) != target) {
                world.CalculatePath(world.AgentPosition(id), target, path);
                world.SetPath(id, path);
            }
        }
        world.Update(1.0f / 30.0f);
        benchmark::DoNotOptimize(world.AgentPosition(armies.ids[0]));
    }
    state.counters["agents"] = static_cast<double>(armies.ids.size());
}

void UpdateOnly(benchmark::State& state)
{
    engine::SetLogToStderr(false);
    Armies armies(static_cast<int>(state.range(0)));
    engine::NavWorld& world = *armies.world;
    for (size_t i = 0; i < armies.ids.size(); ++i)
        world.SetDestination(armies.ids[i], world.AgentPosition(armies.ids[armies.quarry[i]]));
    for (auto _ : state)
        world.Update(1.0f / 30.0f);
}

void Build(benchmark::State& state)
{
    engine::SetLogToStderr(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(MakeField());
}

} // namespace

BENCHMARK_CAPTURE(CrowdFrame, set_destination, Steering::SetDestination)
    ->Arg(30)
    ->Arg(150)
    ->Arg(600)
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CrowdFrame, calculate_and_set_path, Steering::CalculateAndSetPath)
    ->Arg(30)
    ->Arg(150)
    ->Arg(600)
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(UpdateOnly)->Arg(30)->Arg(150)->Arg(600)->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(Build)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

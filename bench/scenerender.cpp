// Scene-to-draw-list cost: a battle of 30, 150 and 600 soldiers (14 joints,
// three materials each, rigidly skinned), 10 confetti-sized bursts and one
// trail per 10 soldiers, built into one DrawList per iteration; and the
// cost of making one soldier instance from a model asset.
//
// Goal: 150 soldiers build in well under 1 ms (a 60 fps frame is 16.7 ms).
#include "engine/core/World.h"
#include "engine/render/Engine.h"
#include "engine/render/ModelRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderRegistration.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/TrailRenderer.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Builds the model as JSON text and parses it once; the static keeps it, so later calls only copy
// the shared pointer. Root and Hips plus the 12 names make 14 joints. A parse error is thrown, as
// there is no soldier to measure without it.
std::shared_ptr<const engine::ModelAsset> Soldier()
{
    static std::shared_ptr<const engine::ModelAsset> model = [] {
        std::string joints = R"({"name": "Root"},{"name": "Hips", "parent": "Root", "position": [0, 0.9, 0]})";
        // names and parents are parallel arrays: entry i of one belongs to entry i of the other.
        // Each parent is Hips or a name listed earlier, so joints are written parent first.
        const char* names[] = { "Torso", "Head", "ArmL", "ForearmL", "OffHand", "ArmR", "ForearmR", "Weapon", "LegL",
            "ShinL", "LegR", "ShinR" };
        const char* parents[] = { "Hips", "Torso", "Torso", "ArmL", "ForearmL", "Torso", "ArmR", "ForearmR", "Hips",
            "LegL", "Hips", "LegR" };
        std::string parts;
        for (int i = 0; i < 12; ++i) {
            joints += std::string(R"(,{"name": ")") + names[i] + R"(", "parent": ")" + parents[i]
                + R"(", "position": [0, 0.3, 0]})";
            // Two capsules per joint make 24 parts. The first is skin for odd i and cloth for even
            // i (Head, i = 1, is skin); the second is always steel, so all three materials are
            // used.
            for (int k = 0; k < 2; ++k)
                parts += std::string(parts.empty() ? "" : ",") + R"({"joint": ")" + names[i]
                    + R"(", "shape": "capsule", "size": [0.2, 0.4, 0.2], "material": ")"
                    + (k ? "steel" : (i % 2 ? "skin" : "cloth")) + "\"}";
        }
        std::string json = R"({"materials": [{"name": "cloth"}, {"name": "skin"}, {"name": "steel"}], "joints": [)"
            + joints + R"(], "parts": [)" + parts + "]}";
        auto m = std::make_shared<engine::ModelAsset>();
        std::string error;
        if (!engine::ParseModel("Melee_01", json, *m, error))
            throw std::runtime_error(error);
        return m;
    }();
    return model;
}

void BM_BuildDrawList(benchmark::State& state)
{
    engine::RegisterEngineTypes();
    engine::RegisterRenderTypes();
    engine::World world;
    int soldiers = static_cast<int>(state.range(0));
    // Soldiers stand in rows of 30, so 600 fill 20 rows. Every tenth carries a trail: 3 for 30
    // soldiers, 60 for 600.
    for (int i = 0; i < soldiers; ++i) {
        engine::Node* unit = world.CreateNode("Unit");
        unit->SetPosition({ static_cast<float>(i % 30), 0, static_cast<float>(i / 30) });
        engine::CreateModelInstance(Soldier(), unit);
        if (i % 10 == 0)
            unit->AddComponent<engine::TrailRenderer>();
    }
    for (int i = 0; i < 10; ++i) {
        auto* p = world.CreateNode("Burst")->AddComponent<engine::ParticleSystem>();
        p->burstCount = 50;
        // The lifetime far outlasts the single step below, so no particle expires before the list
        // is built.
        p->lifetimeMin = p->lifetimeMax = 100;
        p->Play();
    }
    // The world is stepped once, outside the timed loop. Each iteration then builds from the same
    // unchanged scene, and animation and particle updates stay out of the figure.
    world.Step(1.0f / 60);
    engine::DrawList list;
    for (auto _ : state) {
        engine::SceneRenderer::Build(world, list);
        benchmark::DoNotOptimize(list.items.data());
    }
    state.counters["items"] = static_cast<double>(list.items.size());
    state.counters["effects"] = static_cast<double>(list.effects.size());
}
BENCHMARK(BM_BuildDrawList)->Arg(30)->Arg(150)->Arg(600)->Unit(benchmark::kMicrosecond);

void BM_CreateModelInstance(benchmark::State& state)
{
    engine::RegisterEngineTypes();
    engine::RegisterRenderTypes();
    engine::World world;
    engine::Node* parent = world.CreateNode("Army");
    // Called once up front so that the first timed iteration does not pay for building the meshes.
    engine::GetModelMeshes(Soldier()); // meshes are built once per asset
    for (auto _ : state) {
        engine::Node* m = engine::CreateModelInstance(Soldier(), parent);
        benchmark::DoNotOptimize(m);
        // Each instance is destroyed with the clock stopped. That keeps the cost of destruction
        // out of the result and stops the parent from gathering children as the iterations go on.
        state.PauseTiming();
        engine::DestroyImmediate(m);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateModelInstance)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

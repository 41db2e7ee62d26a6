// Engine core costs: one frame of a busy scene, the containment of calls into
// game code, and cloning a template.
#include "engine/render/Engine.h"

#include "engine/core/GameCall.h"
#include "engine/core/Reflection.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

// Update adds a fixed step, 90 * 0.016 = 1.44 per call at the default speed, and does so little
// else that the timings are mostly the engine's own cost.
struct Spinner : Component {
    float angle = 0;
    float speed = 90;
    void Update() override { angle += speed * 0.016f; }
};

// Never finishes, so it resumes once per frame for as long as it is stepped; ticks must stay valid
// for all of that time.
Routine Forever(int* ticks)
{
    for (;;) {
        ++*ticks;
        co_await NextFrame {};
    }
}

// The library may call a benchmark function several times while it settles the iteration count, so
// the static flag keeps the registration to one per process.
void RegisterOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterEngineTypes();
    RegisterType<Spinner>("Spinner").Field("speed", &Spinner::speed);
}

// 1,000 nodes, 2,000 updating components, 500 routines.
void BM_Frame(benchmark::State& state)
{
    RegisterOnce();
    World world;
    int ticks = 0;
    std::vector<Node*> nodes;
    for (int i = 0; i < 1000; ++i) {
        // The first ten nodes are roots and the rest hang under them by last digit: node 537 goes
        // under node 7, giving each root 99 children.
        Node* parent = i < 10 ? nullptr : nodes[static_cast<size_t>(i % 10)];
        Node* n = world.CreateNode("N" + std::to_string(i), parent);
        n->AddComponent<Spinner>();
        n->AddComponent<Spinner>();
        nodes.push_back(n);
    }
    for (int i = 0; i < 500; ++i)
        nodes[static_cast<size_t>(i)]->GetComponent<Spinner>()->StartCoroutine(Forever(&ticks));
    world.Step(0.016f); // Start pass
    for (auto _ : state)
        world.Step(0.016f);
    // The rate divides by the measured time and the inversion flips it: 1000 iterations in 0.05 s
    // give 0.001 / 0.05 = 0.02, shown as 50 us.
    state.counters["us/frame"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ns/(component+routine)"] = benchmark::Counter(static_cast<double>(state.iterations()) * 2500 * 1e-9,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

// The cost of containing what game code throws: the same 2,000 Update calls
// made directly and through GameCall (as the frame's phases make them).
void UpdateCalls(benchmark::State& state, bool contained)
{
    RegisterOnce();
    World world;
    std::vector<Component*> comps;
    for (int i = 0; i < 1000; ++i) {
        Node* n = world.CreateNode("N" + std::to_string(i));
        comps.push_back(n->AddComponent<Spinner>());
        comps.push_back(n->AddComponent<Spinner>());
    }
    // Opened before the timed loop and for both variants, so it does not count towards their
    // difference.
    GameCall::Scope frame;
    for (auto _ : state) {
        if (contained) {
            for (Component* c : comps)
                GameCall::Contain(c, "Update", [c] { c->Update(); });
        } else {
            for (Component* c : comps)
                c->Update();
        }
        // Makes the compiler assume memory is read here, so the writes to angle cannot be dropped
        // or merged across iterations.
        benchmark::ClobberMemory();
    }
    state.counters["ns/call"] = benchmark::Counter(static_cast<double>(state.iterations()) * 2000 * 1e-9,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_UpdateDirect(benchmark::State& state)
{
    UpdateCalls(state, false);
}
void BM_UpdateContained(benchmark::State& state)
{
    UpdateCalls(state, true);
}
BENCHMARK(BM_UpdateDirect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateContained)->Unit(benchmark::kMicrosecond);

nlohmann::json FiftyNodeTemplate()
{
    nlohmann::json root
        = { { "name", "Root" }, { "components", nlohmann::json::array() }, { "children", nlohmann::json::array() } };
    for (int i = 0; i < 7; ++i) {
        nlohmann::json limb = { { "name", "Limb" + std::to_string(i) },
            { "components", { { { "type", "Spinner" }, { "fields", { { "speed", 10 + i } } } } } },
            { "children", nlohmann::json::array() } };
        for (int k = 0; k < 6; ++k)
            limb["children"].push_back(
                { { "name", "Part" + std::to_string(k) }, { "components", { { { "type", "Spinner" } } } } });
        // Copies the limb, so its parts have to be added first.
        root["children"].push_back(limb);
    }
    return root; // 1 + 7 + 42 = 50 nodes
}

void BM_Instantiate50(benchmark::State& state)
{
    RegisterOnce();
    World world;
    auto tmpl = LoadTree(FiftyNodeTemplate(), "bench");
    for (auto _ : state) {
        Node* copy = world.Instantiate(*tmpl);
        benchmark::DoNotOptimize(copy);
        // Timed together with the clone; without it the world would grow by 50 nodes per
        // iteration.
        world.DestroyImmediate(copy);
    }
}
BENCHMARK(BM_Instantiate50)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

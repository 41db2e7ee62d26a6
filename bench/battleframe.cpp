// One battle drawn through the window path: the world's draw list
// (SceneRenderer::Build with the UI collector: HP bars and reward numbers)
// rendered by the GL renderer in an SDL window, with the hit effects a window
// shows (sparks, dust, knockback, fading bodies). Reports the cost of
// building and rendering one mid-battle frame of a 15 v 15 battle.
//
//   bench_battleframe [--shots=DIR] [--scene=BattleScene1] [--size=540x960] [benchmark flags]
// --shots writes PNG screenshots at fixed battle times into DIR (to look at
// the battle). Needs a display (run under xvfb-run -a); skipped without one.
#include "audio/AudioManager.h"
#include "battle/BattleRunner.h"
#include "battle/UnitManager.h"
#include "engine/assets/Bundle.h"
#include "engine/core/Display.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/World.h"
#include "engine/gl/GlRenderer.h"
#include "engine/render/SceneRenderer.h"
#include "engine/sdl/SdlText.h"
#include "engine/sdl/Window.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiCollector.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

// Empty means no screenshots were asked for: main then runs the benchmark. Otherwise main calls
// WriteShots and the benchmark never starts.
std::string shotsDir;
std::string sceneName = "BattleScene1";
int windowWidth = 540, windowHeight = 960; // the game's portrait window
// Fifteen unit ids, split by bars. The enemy string holds the same three groups of five in reverse
// order, so both sides field the same units.
const char* const player = "2003|2004|2005|2004|2003|1003|1004|1005|1004|1003|1005|1004|1003|1004|1005";
const char* const enemy = "1005|1004|1003|1004|1005|1003|1004|1005|1004|1003|2003|2004|2005|2004|2003";

struct Screen {
    // Members are destroyed in reverse order, so the window outlives the renderer, the fonts and
    // the list.
    engine::SdlWindow window;
    engine::GlRenderer renderer;
    engine::SdlFontRasteriser fonts;
    engine::DrawList list;
    int collector = 0;

    // Returns false only when the window or the renderer fails. A missing ui bundle or font still
    // counts as success, and no default font is set then.
    bool Open(std::string& error)
    {
        engine::WindowConfig config;
        config.width = windowWidth;
        config.height = windowHeight;
        config.vsync = 0;
        // The window comes first because the renderer loads its GL functions through it; if the
        // window fails, Init is not called.
        if (!window.Open(config, error) || !renderer.Init(&engine::SdlWindow::GetProcAddress, error))
            return false;
        // The drawable size is read back rather than copied from the config, since it can differ
        // from the requested window size on scaled displays.
        engine::Display::width = window.DrawableWidth();
        engine::Display::height = window.DrawableHeight();
        engine::Display::drawing = true; // the battle's effects run as in the game's window
        auto ui = engine::BundleFile::Open(engine::DataDir() + "/ui");
        if (ui) {
            if (auto bytes = ui.bundle->Read("Font/DejaVuSans", engine::AssetKind::Font, &error)) {
                // UiFonts gets the address of a member here, which is why the destructor sets the
                // rasteriser back to null.
                engine::UiFonts::SetRasteriser(&fonts);
                engine::UiFonts::AddFont("Font/DejaVuSans", std::make_shared<const std::string>(std::move(*bytes)));
                engine::UiFonts::SetDefaultFont("Font/DejaVuSans");
            }
        }
        // The returned id is kept for the destructor, where 0 stands for nothing registered.
        collector = engine::SceneRenderer::AddCollector(
            [](engine::World&, engine::DrawList& l) { engine::UiCollector::Collect(l); });
        return true;
    }
    void Draw(engine::World& world)
    {
        engine::SceneRenderer::Build(world, list);
        renderer.Render(list, engine::Display::width, engine::Display::height);
    }
    // Also runs when Open failed or was never called, since main creates the Screen even without a
    // display. The renderer shuts down before the window closes because its GL objects belong to
    // that window's context.
    ~Screen()
    {
        if (collector)
            engine::SceneRenderer::RemoveCollector(collector);
        engine::UiFonts::SetRasteriser(nullptr);
        renderer.Shutdown();
        window.Close();
    }
};

// Must run before Screen::Open, which looks for the ui bundle under the data folder. Persistent
// data goes to a temp folder of this benchmark's own.
void UseData()
{
    engine::SetDataDir(MF_TEST_DATA_DIR);
    auto storage = std::filesystem::temp_directory_path() / "mergefront-battleframe-bench";
    std::filesystem::create_directories(storage);
    engine::SetPersistentDataPath(storage.string());
}

bool Start(BattleRunner& runner, std::string& error)
{
    BattleSetup setup;
    setup.playerFormation = player;
    setup.enemyFormation = enemy;
    setup.scene = sceneName;
    setup.settleSeconds = 3;
    return runner.Setup(setup, error);
}

// Screenshots at fixed battle times, then to the end.
int WriteShots(Screen& screen)
{
    std::filesystem::create_directories(shotsDir);
    BattleRunner runner;
    std::string error;
    if (!Start(runner, error)) {
        std::fprintf(stderr, "battleframe: %s\n", error.c_str());
        return 1;
    }
    // Ascending order matters: next only moves forward, and at most one time is checked off per
    // frame. Times the battle doesn't reach give no file.
    const std::vector<double> times { 0.0, 1.0, 2.5, 4.0, 6.0, 9.0, 14.0, 20.0 };
    size_t next = 0;
    double t = 0;
    bool more = true;
    while (true) {
        screen.Draw(runner.World());
        // Summing 1/60 sixty times may land just under 1.0; the small tolerance keeps that shot
        // from slipping to the next frame.
        if (next < times.size() && t >= times[next] - 1e-6) {
            char name[64];
            // Zero-padded to five characters so the files sort by time: 2.5 gives battle_002.5.png
            // and 14 gives battle_014.0.png.
            std::snprintf(name, sizeof name, "/battle_%05.1f.png", t);
            if (!screen.renderer.SaveScreenshot(shotsDir + name, error))
                std::fprintf(stderr, "battleframe: %s\n", error.c_str());
            ++next;
        }
        // Tested after drawing, so the state left by the last step is still rendered before
        // battle_end.png is saved.
        if (!more)
            break;
        more = runner.Step();
        t += 1.0 / 60.0;
    }
    screen.renderer.SaveScreenshot(shotsDir + "/battle_end.png", error);
    BattleResult r = runner.Result();
    std::printf("battleframe: winner %s after %.1f s, enemy share %.2f, player share %.2f; shots in %s\n",
        r.winner.c_str(), r.decidedAtSeconds, double(r.enemyDamageShare), double(r.playerDamageShare),
        shotsDir.c_str());
    return 0;
}

// Stays null without a window, which BattleFrame reports as a skip. It points at a local of main,
// which lives until the benchmarks are done.
Screen* theScreen = nullptr;

void BattleFrame(benchmark::State& state)
{
    if (!theScreen) {
        state.SkipWithError("no display (run under xvfb-run -a)");
        return;
    }
    BattleRunner runner;
    std::string error;
    if (!Start(runner, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // At the 1/60 s per step that WriteShots counts, 150 steps are 2.5 s of battle.
    for (int i = 0; i < 150; ++i) // into the fight: units meet, arrows fly
        runner.Step();
    double buildSeconds = 0;
    long long frames = 0;
    // The battle isn't stepped in here, so each iteration builds and renders the same moment.
    for (auto _ : state) {
        auto t0 = Clock::now();
        // Build and Render are called separately instead of through Screen::Draw, so that build
        // time can be summed on its own while the benchmark's time covers both.
        engine::SceneRenderer::Build(runner.World(), theScreen->list);
        buildSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        theScreen->renderer.Render(theScreen->list, engine::Display::width, engine::Display::height);
        ++frames;
    }
    // Mean build time per frame; the fallback to 1 avoids dividing by zero if no iteration ran.
    state.counters["build_ms"] = buildSeconds * 1000.0 / double(frames ? frames : 1);
    state.counters["items"] = double(theScreen->list.items.size());
    state.counters["effects"] = double(theScreen->list.effects.size());
}
} // namespace

BENCHMARK(BattleFrame)->Iterations(200)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Keeps argv[0] and every argument not taken below, as the benchmark library expects the
    // program name first.
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--shots=", 8) == 0)
            shotsDir = argv[i] + 8;
        else if (std::strncmp(argv[i], "--scene=", 8) == 0)
            sceneName = argv[i] + 8;
        else if (std::sscanf(argv[i], "--size=%dx%d", &windowWidth, &windowHeight) == 2)
            continue;
        else
            rest.push_back(argv[i]);
    }
    UseData();
    engine::SetLogToStderr(!shotsDir.empty());
    Screen screen;
    std::string error;
    // Without DISPLAY, Open isn't tried and the message below shows an empty reason.
    if (std::getenv("DISPLAY") && screen.Open(error))
        theScreen = &screen;
    else
        std::fprintf(stderr, "battleframe: no window (%s); run under xvfb-run -a\n", error.c_str());
    if (!shotsDir.empty())
        return theScreen ? WriteShots(screen) : 1;
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

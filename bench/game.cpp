// The game's own frames, headless as the host runs it (every type
// registered, scenes from the built bundles, "Game/Main" in a fresh world on
// a private storage folder, 540 x 960 at 60 Hz, the simulated ad SDK
// answering at once), each frame a World::Step of 1/60 s plus
// SceneRenderer::Build of its draw list with the UI canvases (the CPU side
// of a windowed frame, without GL and text rasterising):
//   start      from the world's creation to the prepare page being open;
//   prepare    300 frames of the prepare phase (grids, army, pages);
//   battle     the level's battle from the battle button to the reward page;
//   memory     resident set size after start and after the battle.
// Several runs; medians with the lowest and highest run in brackets.
// Not here yet: a bot playing ten levels (cost per level, memory after ten).
//
//   bench_game [--runs=N]
#include "ads/AdsData.h"
#include "analytics/AFRecorder.h"
#include "analytics/AFTool.h"
#include "analytics/AnalyticsTypes.h"
#include "ads/MobileAdsMono.h"
#include "assets/ABManager.h"
#include "battle/BattleTypes.h"
#include "battle/UnitController.h"
#include "economy/PlayerData.h"
#include "engine/ads/MobileAds.h"
#include "engine/analytics/ProductAnalyticsService.h"
#include "engine/assets/Bundle.h"
#include "engine/core/Display.h"
#include "engine/core/InputState.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/nav/NavTypes.h"
#include "engine/render/Engine.h"
#include "engine/render/RenderRegistration.h"
#include "engine/render/SceneRenderer.h"
#include "engine/ui/UiCollector.h"
#include "engine/ui/UiTypes.h"
#include "flow/FlowTypes.h"
#include "flow/GameController.h"
#include "flow/bridge/GameEvent.h"
#include "tutorial/TutorialTypes.h"
#include "ui/GameUiTypes.h"
#include "ui/AnimationPage.h"
#include "ui/PreparePage.h"
#include "ui/RewardPage.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
constexpr float frameDt = 1.0f / 60.0f;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

double RssMb()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

double Quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5))];
}

void RegisterOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    engine::RegisterEngineTypes();
    engine::RegisterRenderTypes();
    engine::RegisterUiTypes();
    RegisterGameUiTypes();
    engine::RegisterNavTypes();
    RegisterBattleTypes();
    RegisterAnalyticsTypes();
    RegisterAdsTypes();
    RegisterTutorialTypes();
    RegisterFlowTypes();
    engine::SetSceneTextProvider([](const std::string& path, std::string& text, std::string& error) {
        static std::shared_ptr<engine::BundleFile> bundle;
        if (!bundle) {
            auto opened = engine::BundleFile::Open(engine::DataDir() + "/scene");
            if (!opened) {
                error = opened.error;
                return false;
            }
            bundle = opened.bundle;
        }
        auto bytes = bundle->Read(path, engine::AssetKind::Scene, &error);
        if (!bytes)
            return false;
        text = std::move(*bytes);
        return true;
    });
}

template <class T>
T* OpenPage(engine::World& world)
{
    for (T* p : world.FindObjectsOfType<T>())
        if (!p->IsDestroyed() && !p->GetNode()->IsDestroyed())
            return p;
    return nullptr;
}

struct Figures {
    double startMs = 0;
    double prepareMedianMs = 0, prepareP99Ms = 0;
    double battleMedianMs = 0, battleP99Ms = 0, battleFrames = 0;
    double rssStartMb = 0, rssAfterMb = 0;
};

struct Frames {
    explicit Frames(engine::World& w) : world(w) {}
    engine::World& world;
    engine::DrawList list;
    std::vector<double> ms;
    void Run()
    {
        const auto t0 = Clock::now();
        engine::Input::BeginFrame();
        world.Step(frameDt);
        engine::ads::MobileAds::DeliverPending();
        engine::SceneRenderer::Build(world, list);
        ms.push_back(Ms(t0, Clock::now()));
    }
};

bool RunOnce(const std::string& dir, Figures& f)
{
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine::SetDataDir(MF_TEST_DATA_DIR);
    engine::SetPersistentDataPath(dir);
    // Level 5 (past the guided levels) with a small army and gold to spare.
    PlayerData::GameData save = PlayerData::GetInitData();
    save.level = 5;
    save.gold = "100000";
    save.lastLoginTime = static_cast<int64_t>(std::time(nullptr));
    save.units.assign(PlayerData::MaxCount, std::nullopt);
    const int army[] = {1003, 1003, 2003, 0, 0, 1002, 1002, 2002};
    for (size_t i = 0; i < std::size(army); ++i)
        if (army[i])
            save.units[i] = PlayerData::BattleUnit{army[i]};
    std::ofstream(dir + PlayerData::SavePath) << PlayerData::ToJson(save);

    const auto t0 = Clock::now();
    RegisterOnce();
    ABManager::InstallProviders();
    PlayerData::Unload();
    AFTool::ForgetCache();
    auto analytics = std::make_shared<engine::OfflineProductAnalytics>();
    engine::ProductAnalyticsService::SetCurrent(analytics);
    AFRecorder::ResetForTests();
    AdsData::ResetForTests();
    GameEvent::ClearForTests();
    engine::ads::MobileAds::Shutdown();
    engine::ads::AdsSettings s;
    s.fillRate = 1;
    s.loadLatencyMinMs = 0;
    s.loadLatencyMaxMs = 0;
    s.initLatencyMs = 0;
    s.workerThreads = 1;
    s.autoClose = true;
    s.seed = 5;
    engine::ads::MobileAds::ApplySettings(s);
    engine::ads::MobileAds::SetManualDelivery(true);
    engine::Display::refreshRate = 60;
    engine::Display::width = 540;
    engine::Display::height = 960;
    engine::Input::Reset();
    bool ok = true;
    {
        engine::World world;
        auto load = engine::LoadSceneAsync(world, "Game/Main");
        world.Step(0);
        if (!load->scene) {
            std::fprintf(stderr, "bench_game: %s\n", load->error.c_str());
            return false;
        }
        world.SetActiveScene(load->scene);
        Frames frames(world);
        auto inPrepare = [&] {
            return GameController::I() && GameController::I()->FSMMain() &&
                   GameController::I()->FSMMain()->ActiveStateName() == "Prepare" && OpenPage<PreparePage>(world) &&
                   !OpenPage<AnimationPage>(world);
        };
        for (int i = 0; i < 600 && !inPrepare(); ++i)
            frames.Run();
        if (!inPrepare()) {
            std::fprintf(stderr, "bench_game: no prepare page\n");
            return false;
        }
        f.startMs = Ms(t0, Clock::now());
        f.rssStartMb = RssMb();
        frames.ms.clear();
        for (int i = 0; i < 300; ++i)
            frames.Run();
        f.prepareMedianMs = Quantile(frames.ms, 0.5);
        f.prepareP99Ms = Quantile(frames.ms, 0.99);
        frames.ms.clear();
        GameController::I()->StartBattle(); // what the battle button calls
        auto rewardOpen = [] { return RewardPage::I() && !RewardPage::I()->GetNode()->IsDestroyed(); };
        for (int i = 0; i < 60 * 120 && !rewardOpen(); ++i)
            frames.Run();
        ok = rewardOpen();
        if (!ok)
            std::fprintf(stderr, "bench_game: the battle did not reach the reward page (state %s after %zu frames)\n",
                GameController::I()->FSMMain()->ActiveStateName().c_str(), frames.ms.size());
        f.battleMedianMs = Quantile(frames.ms, 0.5);
        f.battleP99Ms = Quantile(frames.ms, 0.99);
        f.battleFrames = static_cast<double>(frames.ms.size());
        f.rssAfterMb = RssMb();
    }
    engine::Input::Reset();
    engine::ads::MobileAds::Shutdown();
    engine::ProductAnalyticsService::SetCurrent(nullptr);
    std::filesystem::remove_all(dir);
    return ok;
}

void Print(const char* what, const std::vector<Figures>& runs, double Figures::*field, const char* unit)
{
    std::vector<double> v;
    for (const Figures& r : runs)
        v.push_back(r.*field);
    std::sort(v.begin(), v.end());
    std::printf("  %-28s %9.3f %-3s [%.3f .. %.3f]\n", what, v[v.size() / 2], unit, v.front(), v.back());
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--runs=", 7) == 0)
            runs = std::max(1, std::atoi(argv[i] + 7));
        else {
            std::fprintf(stderr, "usage: bench_game [--runs=N]\n");
            return 2;
        }
    }
    engine::SetLogToStderr(false);
    // The window's collector: the UI canvases join the draw list (texts
    // without a font rasteriser, as headless).
    engine::SceneRenderer::AddCollector([](engine::World&, engine::DrawList& l) { engine::UiCollector::Collect(l); });
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("mergefront-game-bench-" + std::to_string(::getpid()))).string();
    std::vector<Figures> all;
    for (int r = 0; r < runs; ++r) {
        Figures f;
        if (!RunOnce(dir, f))
            return 1;
        all.push_back(f);
    }
    std::printf("bench_game: %d runs, level 5, headless (World::Step + SceneRenderer::Build)\n", runs);
    std::printf("  %-28s %9.3f ms  (the first run: registration, bundles opened)\n", "cold start to prepare page",
        all.front().startMs);
    Print("start to prepare page", all, &Figures::startMs, "ms");
    Print("prepare frame median", all, &Figures::prepareMedianMs, "ms");
    Print("prepare frame p99", all, &Figures::prepareP99Ms, "ms");
    Print("battle frame median", all, &Figures::battleMedianMs, "ms");
    Print("battle frame p99", all, &Figures::battleP99Ms, "ms");
    Print("battle frames", all, &Figures::battleFrames, "");
    Print("RSS at the prepare page", all, &Figures::rssStartMb, "MB");
    Print("RSS after the battle", all, &Figures::rssAfterMb, "MB");
    return 0;
}

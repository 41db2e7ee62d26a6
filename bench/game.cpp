// The game headless, as the host runs it: the main scene "Game/Main", the
// battle scene of the level, the pages, the ad service over the simulated SDK.
//
//   ColdStart       world created -> first frame in which the prepare page is
//                   open and the event system takes input (real time).
//   PrepareFrame    one frame of the prepare phase with 15 player units.
//   BattleFrame     one frame of a 15 against 15 battle with its pages
//                   (the battle restarts whenever it is decided).
//   TenLevels       ten levels played (battle button, enemies wiped out, plain
//                   claim); counters: resident memory after level 2 and 10 (MB).
//
//   bench_game [benchmark flags]
#include "ads/MobileAdsMono.h"
#include "analytics/AnalyticsTypes.h"
#include "assets/ABManager.h"
#include "battle/BakedNavMeshes.h"
#include "battle/BattleTypes.h"
#include "battle/Sides.h"
#include "battle/UnitController.h"
#include "battle/UnitManager.h"
#include "economy/PlayerData.h"
#include "engine/ads/MobileAds.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/SceneBundle.h"
#include "engine/core/Display.h"
#include "engine/core/InputState.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/nav/NavTypes.h"
#include "engine/render/Engine.h"
#include "engine/render/RenderRegistration.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UiTypes.h"
#include "flow/FlowTypes.h"
#include "flow/GameController.h"
#include "flow/bridge/GameEvent.h"
#include "tutorial/TutorialTypes.h"
#include "ui/GameUiTypes.h"
#include "ui/AnimationPage.h"
#include "ui/GiveUnitPage.h"
#include "ui/PreparePage.h"
#include "ui/RewardPage.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;
// Game time per frame is fixed whatever the real duration of a frame, so frame counts convert
// directly: 300 frames are 5 s and 900 are 15 s.
constexpr float kDt = 1.0f / 60.0f;

void RegisterAll()
{
    // A Game is built many times in one process, but the type tables and providers set up here are
    // process-wide, so later calls return at once.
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
    BakedNavMeshes::Install();
    engine::UseSceneBundle();
}

// The second number in statm is the resident size in pages. With 4096-byte pages, 25600 pages come
// to 100 MB. If the file cannot be read, the result is 0.
double ResidentMegabytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// One game on a storage folder of its own, with a save of the given level
// and army (unit id per cell).
class Game {
public:
    // Prepares everything a boot reads but creates no world; Boot does that. Much of the state set
    // here is global and outlives a Game, so it is reset for each one, and two Games must not be
    // alive together. The process id in the folder name keeps parallel runs apart.
    Game(int level, const std::vector<int>& cells)
    {
        dir = (std::filesystem::temp_directory_path() / ("mf-bench-game-" + std::to_string(::getpid()))).string();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::SetDataDir(MF_TEST_DATA_DIR);
        engine::SetPersistentDataPath(dir);
        engine::SetLogToStderr(false);
        RegisterAll();
        ABManager::InstallProviders();
        PlayerData::GameData d = PlayerData::GetInitData();
        d.level = level;
        d.gold = "0";
        // A login time of now leaves no time away to be rewarded.
        d.lastLoginTime = static_cast<int64_t>(std::time(nullptr));
        d.isReceiveGiveUnit = true;
        // All cells start empty. An id of 0 leaves its cell empty, and ids beyond MaxCount are
        // ignored.
        d.units.assign(PlayerData::MaxCount, std::nullopt);
        for (size_t i = 0; i < cells.size() && i < d.units.size(); ++i)
            if (cells[i])
                d.units[i] = PlayerData::BattleUnit{cells[i]};
        // The temporary stream closes at the end of this statement, so the save is complete on
        // disk before anything loads it.
        std::ofstream(dir + PlayerData::SavePath) << PlayerData::ToJson(d);
        // Drops the data held from an earlier Game, so the next access loads the save just
        // written.
        PlayerData::Unload();
        GameEvent::ClearForTests();
        engine::ads::MobileAds::Shutdown();
        engine::ads::AdsSettings s;
        // No latency and half-second ads that close themselves keep the simulated SDK from adding
        // long waits to a level.
        s.initLatencyMs = 0;
        s.loadLatencyMinMs = s.loadLatencyMaxMs = 0;
        s.workerThreads = 1;
        s.interstitialSeconds = s.rewardedSeconds = 0.5f;
        s.autoClose = true;
        engine::ads::MobileAds::ApplySettings(s);
        // Ad results wait until Frame asks for them, which puts them at a fixed point in each
        // frame instead of whenever a worker finishes.
        engine::ads::MobileAds::SetManualDelivery(true);
        engine::Display::refreshRate = 60;
        engine::Display::width = 540;
        engine::Display::height = 960;
        engine::Input::Reset();
    }
    ~Game()
    {
        // The world is a member and would otherwise outlive this body; resetting it here tears it
        // down while the ad service and the save folder still exist.
        world.reset();
        engine::ads::MobileAds::Shutdown();
        std::filesystem::remove_all(dir);
    }
    // Builds the world and runs frames until the prepare page takes input.
    bool Boot()
    {
        // The zero-length step lets the load proceed without advancing game time; a scene still
        // null after it counts as a failed boot. Then at most ten frames are run, with readiness
        // tested before each one, so a page that is already up costs no frame. The final test
        // covers a page that came up in the tenth.
        world = std::make_unique<engine::World>();
        auto load = engine::LoadSceneAsync(*world, "Game/Main");
        world->Step(0);
        if (!load->scene)
            return false;
        world->SetActiveScene(load->scene);
        for (int i = 0; i < 10 && !PrepareReady(); ++i)
            Frame();
        return PrepareReady();
    }
    bool PrepareReady() const
    {
        return world->FindObjectOfType<PreparePage>() && engine::EventSystem::current();
    }
    // BeginFrame comes before the tap so that the input belongs to this frame. Move, press and
    // release all land in one frame as a complete click. Ad results are delivered after the step,
    // so the world's next step is the first to run with them.
    void Frame(bool tap = false, engine::Vector2 at = {})
    {
        engine::Input::BeginFrame();
        if (tap) {
            engine::Input::Move(at);
            engine::Input::Press(at);
            engine::Input::Release(at);
        }
        world->Step(kDt);
        engine::ads::MobileAds::DeliverPending();
    }
    // Runs one frame with a tap at the node's centre. A null node runs no frame at all. Layout is
    // forced first so the rectangle is current: x 200, y 100, width 140 and height 60 give a tap
    // at (270, 130).
    void TapNode(engine::Node* node)
    {
        if (!node)
            return;
        engine::Canvas::ForceUpdateCanvases();
        engine::Rect r = engine::RectTransformUtility::ScreenRect(node->GetComponent<engine::RectTransform>());
        Frame(true, {r.x + r.width * 0.5f, r.y + r.height * 0.5f});
    }
    // Without a prepare page this does nothing and reports nothing; in PlayLevel such a miss only
    // shows when the later waits run out.
    void TapBattle()
    {
        if (PreparePage* p = world->FindObjectOfType<PreparePage>())
            TapNode(p->GetChild("btnBattle"));
    }
    std::string MainState() { return GameController::I()->FSMMain()->ActiveStateName(); }
    // One level: battle button, every enemy falls, the plain claim, the next set-up.
    bool PlayLevel()
    {
        if (GiveUnitPage* gift = world->FindObjectOfType<GiveUnitPage>()) {
            TapNode(gift->GetChild("content/btnClose"));
            Frame();
        }
        TapBattle();
        Frame();
        // Hp is set to 0 directly, so the length of a level does not depend on how well the army
        // fights.
        for (UnitController* u : EnemyManager::I()->GetUnitManager()->UnitControllers())
            u->SetHp(0);
        int pageFrames = 0; // the page hides its plain button when it starts
        // Waits up to 15 s of game time for the reward page. The count must pass 3, so the
        // earliest tap comes on the page's fourth active frame. Running out of frames is not an
        // error here; the next loop decides the result.
        for (int i = 0; i < 900; ++i) {
            RewardPage* r = RewardPage::I();
            if (r && r->GetNode()->ActiveInHierarchy())
                ++pageFrames;
            if (r && pageFrames > 3 && r->rewardBtn && r->rewardBtn->GetNode()->ActiveInHierarchy()) {
                TapNode(r->rewardBtn->GetNode());
                break;
            }
            Frame();
        }
        // All conditions must hold in the same frame: the Prepare state, a ready page, and no
        // reward or animation page left. The next call can then tap the battle button straight
        // away.
        for (int i = 0; i < 900; ++i) {
            Frame();
            if (MainState() == "Prepare" && PrepareReady() && !RewardPage::I() &&
                !world->FindObjectOfType<AnimationPage>())
                return true;
        }
        return false;
    }

    std::string dir;
    // Null until Boot; the frame, tap and query methods all dereference it.
    std::unique_ptr<engine::World> world;
};

// One id per cell, with no zeros, so all fifteen are filled: ids from 2003 up in the first five
// cells, ids from 1003 up in the other ten.
std::vector<int> FullArmy()
{
    return {2003, 2004, 2005, 2004, 2003, 1003, 1004, 1005, 1004, 1003, 1005, 1004, 1003, 1004, 1005};
}

void BM_ColdStart(benchmark::State& state)
{
    // Each iteration builds a new Game, but only Boot lies between the two clock reads. Writing
    // the save, registering types and tearing down are left out, which is why the benchmark uses
    // manual time.
    for (auto _ : state) {
        Game game(3, FullArmy());
        auto t0 = Clock::now();
        bool ok = game.Boot();
        auto t1 = Clock::now();
        if (!ok) {
            state.SkipWithError("the prepare page never opened");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
}
BENCHMARK(BM_ColdStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PrepareFrame(benchmark::State& state)
{
    Game game(3, FullArmy());
    if (!game.Boot()) {
        state.SkipWithError("the prepare page never opened");
        return;
    }
    // Half a second of game time passes untimed, so work left over from opening the page does not
    // weigh on the average.
    for (int i = 0; i < 30; ++i)
        game.Frame();
    for (auto _ : state)
        game.Frame();
}
BENCHMARK(BM_PrepareFrame)->Unit(benchmark::kMicrosecond);

void BM_BattleFrame(benchmark::State& state)
{
    // Level 50: fifteen enemies against fifteen player units; the measured
    // frames are the battle's first five seconds.
    Game game(50, FullArmy());
    if (!game.Boot()) {
        state.SkipWithError("the prepare page never opened");
        return;
    }
    // The tap and the frame after it run before timing starts.
    game.TapBattle();
    game.Frame();
    for (auto _ : state)
        game.Frame();
    // Reads 1 if the battle was still running after the last measured frame. A 0 means some of the
    // measured frames may belong to what follows a battle.
    state.counters["still_fighting"] = game.MainState() == "Battle" ? 1 : 0;
}
// The count is fixed because an automatic one could run past the end of the battle and mix in
// other frames.
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMicrosecond)->Iterations(300);

void BM_TenLevels(benchmark::State& state)
{
    for (auto _ : state) {
        Game game(3, FullArmy());
        if (!game.Boot()) {
            state.SkipWithError("the prepare page never opened");
            return;
        }
        double afterTwo = 0;
        // Here level counts rounds played, not the game's own level, which starts at 3 from the
        // save.
        for (int level = 1; level <= 10; ++level) {
            if (!game.PlayLevel()) {
                std::string why = "level " + std::to_string(PlayerData::level()) + " did not come back to the prepare phase (state " + game.MainState() + ")";
                state.SkipWithError(why.c_str());
                return;
            }
            // Taken after two rounds so that first-use loading is mostly in the baseline. Readings
            // of 120 and then 128 MB would mean about 1 MB of growth per round over the remaining
            // eight.
            if (level == 2)
                afterTwo = ResidentMegabytes();
        }
        state.counters["rss_after_2_MB"] = afterTwo;
        state.counters["rss_after_10_MB"] = ResidentMegabytes();
        state.counters["level"] = PlayerData::level();
    }
}
BENCHMARK(BM_TenLevels)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();

// Headless battles at a fixed step of 1/60 s, each run to its end (after one
// cold battle of the first size, reported apart): 15 v 15
// (the game's grids), 75 v 75 and 300 v 300 (extra rows behind each grid, in
// the arena scene). Several whole battles per size; every figure is the
// median over those battles, with the lowest and highest in brackets.
//
// Per battle:
//   setup        army creation, scenes and navigation mesh (BattleRunner::Setup),
//                and the mesh bake alone (NavMesh::BakeSeconds);
//   unit frame   step time summed over the battle / alive units summed over
//                its frames: the cost of one living unit for one frame;
//   ticks        median, 99th percentile and longest single step over the
//                whole battle (the army shrinks from all to a few units, so
//                the spread includes that), the first step, the 99th
//                percentile of each step against the median of the second
//                around it (jitter), and p99 / median of the first 1,800
//                frames (the window the benchmark used to cover);
//   hitch        in each whole second of the battle (60 frames), its largest
//                step / its median step, in the thread's CPU time; the worst second, and the first
//                second alone (the start: every unit's first target search);
//   crowd        time inside dtCrowd::update itself (NavWorld::CrowdSeconds)
//                and the rest of the step ("ours") divided by it.
// Then the goals: ours / crowd at 15 v 15 <= 1.0, unit frame 300 / 15
// <= 1.15, tick p99 / median at 300 v 300 <= 1.6, largest step of a second
// / its median <= 3 (first second included), set-up <= 10 / 60 ms.
//
// The game's own battle (--game=N battles, default 5; 0 leaves it out): the
// host as the executable runs it headless (Game/Main with its pages,
// machines, ads, analytics and effects), a save at level 40 with a full
// army of 15, the BATTLE button tapped through the pointer. Its battle
// frames (those its battle log samples: from the fight's start to the
// wipe-out) are timed, wall and the thread's CPU, per frame and per alive
// unit frame. Each game battle is followed by the sandbox fighting the same
// battle from the game's battle code (same formations, scene and seed: the
// hashes must match), timed the same way, so each pair is measured close
// together. The process's first game battle (the host's first Game/Main:
// its pages and bundles load) is reported apart from the warm ones.
//
//   bench_battle [--battles=N] [--sizes=15,75,300] [--frames=N] [--game=N]
// --frames stops each battle after N frames (for profiling the start).
// The machine may be busy: wall times move from run to run; compare medians.
#include "app/Host.h"
#include "app/HostOptions.h"
#include "battle/BattleCode.h"
#include "battle/BattleLog.h"
#include "battle/BattleRunner.h"
#include "battle/Sides.h"
#include "battle/UnitController.h"
#include "battle/UnitManager.h"
#include "economy/ConfigManager.h"
#include "economy/PlayerData.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "flow/BattleReplay.h"
#include "ui/framework/PageManager.h"
#include "ui/pages/PreparePage.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <time.h>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// CPU time of the calling thread, in seconds: a step's own cost, without the
// time the busy machine's other processes took from it.
double ThreadCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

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

int Alive(const UnitManager* team)
{
    int alive = 0;
    team->ForEachUnit([&](UnitController* u) {
        alive += u->IsDead() ? 0 : 1;
        return true;
    });
    return alive;
}

double Quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

struct BattleFigures {
    double setupMs = 0, bakeMs = 0;
    double unitFrameUs = 0, unitFrameCpuUs = 0;
    double tickMedianMs = 0, tickP99Ms = 0, tickMaxMs = 0, firstTickMs = 0;
    double spikeP99 = 0, headP99OverMedian = 0;
    double worstSecondHitch = 0, firstSecondHitch = 0;
    double crowdMsPerFrame = 0, oursOverCrowd = 0;
    long long frames = 0;
    std::string winner;
    unsigned long long hash = 0; // the battle log's hash: same hash, same battle
};

// Largest step / median step of each whole second (60 frames) of `ticks`.
std::vector<double> SecondHitches(const std::vector<double>& ticks)
{
    constexpr size_t second = 60;
    std::vector<double> hitches;
    for (size_t lo = 0; lo + second <= ticks.size(); lo += second) {
        std::vector<double> s(ticks.begin() + long(lo), ticks.begin() + long(lo + second));
        const double median = Quantile(s, 0.5);
        hitches.push_back(median > 0 ? Quantile(s, 1.0) / median : 0);
    }
    return hitches;
}

bool RunBattle(int perSide, long long frameCap, BattleFigures& out)
{
    BattleSetup setup;
    setup.playerFormation = Army(perSide);
    setup.enemyFormation = Army(perSide);
    setup.scene = perSide > 15 ? "BattleArena" : "BattleScene1";
    setup.columns = perSide > 15 ? (perSide >= 300 ? 30 : 15) : 0;
    setup.settleSeconds = 0;

    BattleRunner runner;
    std::string error;
    const auto s0 = Clock::now();
    if (!runner.Setup(setup, error)) {
        std::fprintf(stderr, "bench_battle: %s\n", error.c_str());
        return false;
    }
    out.setupMs = Seconds(s0, Clock::now()) * 1000.0;
    engine::NavMeshSurface* surface = engine::NavMeshSurface::Active();
    engine::NavWorld* nav = surface ? surface->World() : nullptr;
    out.bakeMs = nav ? nav->Mesh().BakeSeconds() * 1000.0 : 0.0;
    const double crowdAtStart = nav ? nav->CrowdSeconds() : 0.0;

    std::vector<double> ticks, cpuTicks;
    ticks.reserve(20000);
    cpuTicks.reserve(20000);
    double stepSeconds = 0;
    double aliveFrames = 0;
    UnitManager* players = runner.PlayerTeam();
    UnitManager* enemies = runner.EnemyTeam();
    bool running = true;
    while (running && (frameCap <= 0 || static_cast<long long>(ticks.size()) < frameCap)) {
        // Units alive going into the frame: the ones the frame works on.
        aliveFrames += Alive(players) + Alive(enemies);
        const auto t0 = Clock::now();
        const double c0 = ThreadCpuSeconds();
        running = runner.Step();
        cpuTicks.push_back((ThreadCpuSeconds() - c0) * 1000.0);
        const double t = Seconds(t0, Clock::now());
        stepSeconds += t;
        ticks.push_back(t * 1000.0);
    }
    const double crowd = nav ? nav->CrowdSeconds() - crowdAtStart : 0.0;
    out.frames = static_cast<long long>(ticks.size());
    out.unitFrameUs = aliveFrames > 0 ? stepSeconds * 1e6 / aliveFrames : 0;
    double cpuMs = 0;
    for (double c : cpuTicks)
        cpuMs += c;
    out.unitFrameCpuUs = aliveFrames > 0 ? cpuMs * 1e3 / aliveFrames : 0;
    out.tickMedianMs = Quantile(ticks, 0.5);
    out.tickP99Ms = Quantile(ticks, 0.99);
    out.tickMaxMs = Quantile(ticks, 1.0);
    // Jitter apart from the army shrinking: each tick against the median of
    // the second around it.
    std::vector<double> local;
    for (size_t i = 0; i < ticks.size(); ++i) {
        const size_t lo = i >= 30 ? i - 30 : 0, hi = std::min(ticks.size(), i + 31);
        local.push_back(
            ticks[i] / Quantile(std::vector<double>(ticks.begin() + long(lo), ticks.begin() + long(hi)), 0.5));
    }
    out.spikeP99 = Quantile(local, 0.99);
    // The old fixed window of 1,800 frames, for comparison with earlier figures.
    std::vector<double> head(ticks.begin(), ticks.begin() + long(std::min<size_t>(ticks.size(), 1800)));
    out.headP99OverMedian = Quantile(head, 0.99) / Quantile(head, 0.5);
    out.firstTickMs = ticks.empty() ? 0 : ticks.front();
    const std::vector<double> hitches = SecondHitches(cpuTicks);
    out.firstSecondHitch = hitches.empty() ? 0 : hitches.front();
    out.worstSecondHitch = hitches.empty() ? 0 : *std::max_element(hitches.begin(), hitches.end());
    out.crowdMsPerFrame = crowd * 1000.0 / static_cast<double>(std::max<long long>(1, out.frames));
    out.oursOverCrowd = crowd > 0 ? (stepSeconds - crowd) / crowd : 0;
    out.winner = runner.Result().winner;
    out.hash = runner.Result().hash;
    return true;
}

// ---- the game's own battle ---------------------------------------------------

// Level 40 of the tables: 15 enemies. The player's army mirrors it.
const char* const kGameArmy = "1004|1004|1004|1004|1004|1003|1003|1004|1003|1003|2003|2004|2004|2004|2003";
constexpr int kGameLevel = 40;

struct FrameFigures {
    long long frames = 0;
    double wallMs = 0, cpuMs = 0; // per frame, mean
    double unitFrameUs = 0, unitFrameCpuUs = 0; // per alive unit and frame
    unsigned long long hash = 0;
};

void Summarise(const std::vector<double>& wall, const std::vector<double>& cpu, double aliveFrames,
    unsigned long long hash, FrameFigures& out)
{
    double w = 0, c = 0;
    for (double x : wall)
        w += x;
    for (double x : cpu)
        c += x;
    out.frames = static_cast<long long>(wall.size());
    out.wallMs = wall.empty() ? 0 : w * 1000.0 / static_cast<double>(wall.size());
    out.cpuMs = cpu.empty() ? 0 : c * 1000.0 / static_cast<double>(cpu.size());
    out.unitFrameUs = aliveFrames > 0 ? w * 1e6 / aliveFrames : 0;
    out.unitFrameCpuUs = aliveFrames > 0 ? c * 1e6 / aliveFrames : 0;
    out.hash = hash;
}

void WriteSave(const std::string& dir)
{
    PlayerData::GameData d = PlayerData::GetInitData();
    d.level = kGameLevel;
    d.gold = "0";
    d.lastLoginTime = static_cast<int64_t>(std::time(nullptr)); // no offline reward due
    d.units.assign(PlayerData::MaxCount, std::nullopt);
    std::stringstream in(kGameArmy);
    std::string cell;
    for (size_t i = 0; std::getline(in, cell, '|') && i < d.units.size(); ++i)
        if (int id = std::atoi(cell.c_str()))
            d.units[i] = PlayerData::BattleUnit { id };
    std::ofstream(dir + PlayerData::SavePath) << PlayerData::ToJson(d);
}

PreparePage* OpenPreparePage()
{
    PageManager* manager = PageManager::I();
    if (!manager || manager->IsDestroying())
        return nullptr;
    engine::Node* root = manager->GetNode();
    for (int i = 0; i < root->ChildCount(); ++i) {
        engine::Node* node = root->GetChild(i);
        auto* page = node->GetComponent<PreparePage>();
        if (page && node->ActiveInHierarchy() && !node->IsDestroying())
            return page;
    }
    return nullptr;
}

bool TapCentre(engine::Node* node)
{
    auto* rect = node ? node->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect)
        return false;
    engine::Canvas::ForceUpdateCanvases();
    engine::Rect r = engine::RectTransformUtility::ScreenRect(rect);
    if (r.width <= 0 || r.height <= 0)
        return false;
    engine::Vector2 p { r.x + r.width * 0.5f, r.y + r.height * 0.5f };
    engine::Input::Move(p);
    engine::Input::Press(p);
    engine::Input::Release(p);
    return true;
}

int AliveBoth()
{
    int n = 0;
    for (UnitManager* team : { PlayerManager::I() ? PlayerManager::I()->GetUnitManager() : nullptr,
             EnemyManager::I() ? EnemyManager::I()->GetUnitManager() : nullptr })
        if (team)
            n += Alive(team);
    return n;
}

// One battle of the game: a fresh storage folder with the level-40 save, the
// host headless until the battle is decided. The frame hook runs at the start
// of each step, so the time between two calls is one whole step; a step is a
// battle frame when the live battle log is running as it begins.
bool RunGameBattle(FrameFigures& out, std::string& code)
{
    static int serial = 0;
    const std::string dir
        = (std::filesystem::temp_directory_path() / ("mergefront-battle-bench-game-" + std::to_string(serial++)))
              .string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    WriteSave(dir);
    HostOptions o;
    o.headless = true;
    o.quiet = true;
    o.storageDir = dir;
    o.frames = -1;
    o.extra = { "--ads-latency-ms", "0" }; // as the bot's cost script plays
    std::vector<double> wall, cpu;
    double aliveFrames = 0;
    long long frame = 0;
    bool tapped = false, battling = false, decided = false;
    unsigned long long hash = 0;
    Clock::time_point t0;
    double c0 = 0;
    o.onFrame = [&](engine::World&) {
        const Clock::time_point now = Clock::now();
        const double cpuNow = ThreadCpuSeconds();
        ++frame;
        if (battling) {
            wall.push_back(Seconds(t0, now));
            cpu.push_back(cpuNow - c0);
        }
        BattleLog* log = BattleReplay::LiveLog();
        if (battling && log && log->Decided()) {
            hash = log->Hash();
            code = BattleReplay::LastCode();
            decided = true;
            return false;
        }
        battling = log && !log->Decided();
        if (!tapped) {
            PreparePage* page = OpenPreparePage();
            if (page && page->btnBattle && frame > 60)
                tapped = TapCentre(page->btnBattle.Get());
        }
        if (battling)
            aliveFrames += AliveBoth();
        t0 = Clock::now();
        c0 = ThreadCpuSeconds();
        return frame < 60LL * 400;
    };
    PlayerData::Unload(); // the save of this folder, not a record an earlier run left in memory
    RunHost(o);
    PlayerData::Unload();
    std::filesystem::remove_all(dir);
    if (!decided) {
        std::fprintf(stderr, "bench_battle: the game's battle did not end (%lld frames)\n", frame);
        return false;
    }
    Summarise(wall, cpu, aliveFrames, hash, out);
    return true;
}

// The same battle in the sandbox (BattleRunner), from the game's code.
bool RunCodeInSandbox(const std::string& text, FrameFigures& out)
{
    std::string error;
    std::optional<BattleCode> code = BattleCode::Decode(text, error);
    if (!code) {
        std::fprintf(stderr, "bench_battle: battle code %s: %s\n", text.c_str(), error.c_str());
        return false;
    }
    BattleSetup setup;
    setup.playerFormation = code->FormationText(true);
    setup.enemyFormation = code->FormationText(false);
    setup.scene = ConfigManager::GetLevelConfig(code->level).Scene;
    setup.seed = code->seed;
    setup.settleSeconds = 0;
    BattleRunner runner;
    if (!runner.Setup(setup, error)) {
        std::fprintf(stderr, "bench_battle: %s\n", error.c_str());
        return false;
    }
    std::vector<double> wall, cpu;
    double aliveFrames = 0;
    while (runner.Log() && !runner.Log()->Decided() && !runner.IsOver()) {
        aliveFrames += Alive(runner.PlayerTeam()) + Alive(runner.EnemyTeam());
        const auto t0 = Clock::now();
        const double c0 = ThreadCpuSeconds();
        runner.Step();
        cpu.push_back(ThreadCpuSeconds() - c0);
        wall.push_back(Seconds(t0, Clock::now()));
    }
    Summarise(wall, cpu, aliveFrames, runner.Result().hash, out);
    return true;
}

struct Spread {
    double median = 0, low = 0, high = 0;
};

Spread SpreadOf(const std::vector<BattleFigures>& runs, double BattleFigures::*field)
{
    std::vector<double> v;
    for (const BattleFigures& r : runs)
        v.push_back(r.*field);
    std::sort(v.begin(), v.end());
    return { v[v.size() / 2], v.front(), v.back() };
}

void Print(const char* what, Spread s, const char* unit)
{
    std::printf("  %-26s %9.3f %-3s [%.3f .. %.3f]\n", what, s.median, unit, s.low, s.high);
}

} // namespace

int main(int argc, char** argv)
{
    int battles = 5;
    int gameBattles = 5;
    long long frameCap = 0;
    std::vector<int> sizes { 15, 75, 300 };
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--battles=", 10) == 0)
            battles = std::max(1, std::atoi(argv[i] + 10));
        else if (std::strncmp(argv[i], "--frames=", 9) == 0)
            frameCap = std::atoll(argv[i] + 9);
        else if (std::strncmp(argv[i], "--sizes=", 8) == 0) {
            sizes.clear();
            for (const char* p = argv[i] + 8; *p;) {
                sizes.push_back(std::atoi(p));
                while (*p && *p != ',')
                    ++p;
                if (*p == ',')
                    ++p;
            }
        } else if (std::strncmp(argv[i], "--game=", 7) == 0) {
            gameBattles = std::max(0, std::atoi(argv[i] + 7));
        } else {
            std::fprintf(stderr, "usage: bench_battle [--battles=N] [--sizes=15,75,300] [--frames=N] [--game=N]\n");
            return 2;
        }
    }
    engine::SetDataDir(MF_TEST_DATA_DIR);
    auto storage = std::filesystem::temp_directory_path() / "mergefront-battle-bench";
    std::filesystem::create_directories(storage);
    engine::SetPersistentDataPath(storage.string());
    engine::SetLogToStderr(false);

    std::map<int, std::vector<BattleFigures>> all;
    // The process's first battle pays for loading the bundles, the models and
    // the first allocations: it is timed apart and left out of the medians,
    // so every size's battles below run warm whichever size comes first.
    if (!sizes.empty()) {
        BattleFigures cold;
        if (!RunBattle(sizes.front(), frameCap, cold))
            return 1;
        std::printf("cold first battle (%d v %d, left out below): set-up %.3f ms, alive unit frame %.3f us, "
                    "first tick %.3f ms\n",
            sizes.front(), sizes.front(), cold.setupMs, cold.unitFrameUs, cold.firstTickMs);
    }
    for (int perSide : sizes) {
        std::vector<BattleFigures>& runs = all[perSide];
        for (int b = 0; b < battles; ++b) {
            BattleFigures f;
            if (!RunBattle(perSide, frameCap, f))
                return 1;
            runs.push_back(f);
        }
        std::vector<long long> frames;
        for (const BattleFigures& r : runs)
            frames.push_back(r.frames);
        std::sort(frames.begin(), frames.end());
        std::printf("%d v %d: %d whole battles, %lld frames (median), winner %s, hash %016llx\n", perSide, perSide,
            battles, frames[frames.size() / 2], runs.front().winner.empty() ? "none" : runs.front().winner.c_str(),
            runs.front().hash);
        Print("set-up", SpreadOf(runs, &BattleFigures::setupMs), "ms");
        Print("  of it mesh bake", SpreadOf(runs, &BattleFigures::bakeMs), "ms");
        Print("alive unit frame", SpreadOf(runs, &BattleFigures::unitFrameUs), "us");
        Print("  in thread CPU time", SpreadOf(runs, &BattleFigures::unitFrameCpuUs), "us");
        Print("tick median", SpreadOf(runs, &BattleFigures::tickMedianMs), "ms");
        Print("tick p99", SpreadOf(runs, &BattleFigures::tickP99Ms), "ms");
        Print("tick max", SpreadOf(runs, &BattleFigures::tickMaxMs), "ms");
        Print("  first tick", SpreadOf(runs, &BattleFigures::firstTickMs), "ms");
        Print("tick p99 / local median", SpreadOf(runs, &BattleFigures::spikeP99), "");
        Print("second's max / its median", SpreadOf(runs, &BattleFigures::worstSecondHitch), "");
        Print("  of the first second", SpreadOf(runs, &BattleFigures::firstSecondHitch), "");
        Print("first 1800: p99 / median", SpreadOf(runs, &BattleFigures::headP99OverMedian), "");
        Print("dtCrowd::update per frame", SpreadOf(runs, &BattleFigures::crowdMsPerFrame), "ms");
        Print("ours / dtCrowd::update", SpreadOf(runs, &BattleFigures::oursOverCrowd), "");
        std::fflush(stdout);
    }

    std::vector<FrameFigures> games, boxes;
    FrameFigures coldGame, coldBox;
    for (int b = 0; b <= gameBattles && gameBattles > 0; ++b) {
        FrameFigures g, x;
        std::string code;
        if (!RunGameBattle(g, code) || !RunCodeInSandbox(code, x))
            return 1;
        if (b == 0) {
            coldGame = g;
            coldBox = x;
            std::printf(
                "\nthe game's battle (Game/Main headless, level %d, 15 v 15), code %s:\n", kGameLevel, code.c_str());
            std::printf("  first game battle of the process (left out below): %lld battle frames, %.3f ms wall, "
                        "%.3f ms cpu per frame, alive unit frame %.3f us; the sandbox after it %.3f ms, %.3f ms\n",
                g.frames, g.wallMs, g.cpuMs, g.unitFrameUs, x.wallMs, x.cpuMs);
            std::printf("  hashes: game %016llx, sandbox %016llx (%s), battle frames %lld and %lld\n", g.hash, x.hash,
                g.hash == x.hash ? "the same battle" : "DIFFERENT battles", g.frames, x.frames);
            continue;
        }
        games.push_back(g);
        boxes.push_back(x);
    }
    if (!games.empty()) {
        auto spread = [](const std::vector<FrameFigures>& runs, double FrameFigures::*field) {
            std::vector<double> v;
            for (const FrameFigures& r : runs)
                v.push_back(r.*field);
            std::sort(v.begin(), v.end());
            return Spread { v[v.size() / 2], v.front(), v.back() };
        };
        std::vector<FrameFigures> ratios;
        for (size_t i = 0; i < games.size(); ++i) {
            FrameFigures r;
            r.wallMs = games[i].wallMs / boxes[i].wallMs;
            r.cpuMs = games[i].cpuMs / boxes[i].cpuMs;
            r.unitFrameUs = games[i].unitFrameUs / boxes[i].unitFrameUs;
            ratios.push_back(r);
        }
        std::printf("  warm, %zu pairs (game battle, then the sandbox from its code):\n", games.size());
        Print("game frame, wall", spread(games, &FrameFigures::wallMs), "ms");
        Print("game frame, cpu", spread(games, &FrameFigures::cpuMs), "ms");
        Print("game alive unit frame", spread(games, &FrameFigures::unitFrameUs), "us");
        Print("sandbox frame, wall", spread(boxes, &FrameFigures::wallMs), "ms");
        Print("sandbox frame, cpu", spread(boxes, &FrameFigures::cpuMs), "ms");
        Print("sandbox alive unit frame", spread(boxes, &FrameFigures::unitFrameUs), "us");
        Print("game / sandbox, wall", spread(ratios, &FrameFigures::wallMs), "");
        Print("game / sandbox, cpu", spread(ratios, &FrameFigures::cpuMs), "");
        std::fflush(stdout);
    }

    std::printf("\nGoals (median of the battles' figures):\n");
    auto median = [&](int size, double BattleFigures::*field) {
        auto it = all.find(size);
        return it == all.end() ? -1.0 : SpreadOf(it->second, field).median;
    };
    if (all.count(15)) {
        std::printf(
            "  15 v 15 ours / dtCrowd::update        %6.2f  [<= 1.0]\n", median(15, &BattleFigures::oursOverCrowd));
        std::printf("  15 v 15 set-up                        %6.1f ms [<= 10]\n", median(15, &BattleFigures::setupMs));
    }
    if (all.count(15) && all.count(300))
        std::printf("  unit frame 300 v 300 / 15 v 15        %6.2f  [<= 1.15]\n",
            median(300, &BattleFigures::unitFrameUs) / median(15, &BattleFigures::unitFrameUs));
    if (all.count(15) && all.count(300))
        std::printf("    in thread CPU time                  %6.2f\n",
            median(300, &BattleFigures::unitFrameCpuUs) / median(15, &BattleFigures::unitFrameCpuUs));
    if (all.count(300)) {
        std::vector<double> ratio;
        for (const BattleFigures& r : all[300])
            ratio.push_back(r.tickP99Ms / r.tickMedianMs);
        std::sort(ratio.begin(), ratio.end());
        std::printf("  300 v 300 tick p99 / median           %6.2f  [<= 1.6]  (%.2f .. %.2f; the army shrinks "
                    "tenfold over the battle)\n",
            ratio[ratio.size() / 2], ratio.front(), ratio.back());
        std::printf("    of the first 1800 frames            %6.2f\n", median(300, &BattleFigures::headP99OverMedian));
        std::printf("    against the median of its second    %6.2f\n", median(300, &BattleFigures::spikeP99));
        std::printf("  300 v 300 a second's max / its median %6.2f  [<= 3]  (first second %.2f)\n",
            median(300, &BattleFigures::worstSecondHitch), median(300, &BattleFigures::firstSecondHitch));
        std::printf("  300 v 300 set-up                      %6.1f ms [<= 60]\n", median(300, &BattleFigures::setupMs));
    }
    return 0;
}

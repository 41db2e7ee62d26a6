// The game as a player runs it: RunHost with the main scene "Game/Main", its
// pages, machines and host frame (headless, or the SDL/GL window), watched
// and driven through the host's per-frame hook with pointer input only.
//
//   bench_gamehost [--runs=N] [--figure=start|prepare|battle|callgrind|rss|all] [--game=PATH]
//
// Each figure runs in fresh child processes (this program started again), so
// cold starts are cold and no run inherits another's state:
//  start    process start (exec) to the end of the first frame whose tap
//           was taken: on a buy button (a unit appears) or, where the level's
//           guide offers only its button (level 1 of a fresh save: BATTLE),
//           on that button (the battle page opens). Headless, and in a window
//           when a display is there (run under xvfb-run -a), the window both
//           with Mesa's shader cache warm (a folder of this run, filled by one
//           discarded start) and disabled (a first launch). The audio device
//           opens on its own thread beside the start, as a player's does.
//  prepare  World::Step per frame in the prepare phase (level 3, four units),
//           600 frames after the page is up; headless, so no drawing.
//  battle   World::Step per frame of a 15 v 15 battle with its pages (level 40
//           and a full army, battle button tapped), against the battle sandbox
//           of the same two formations in the same scene, headless both.
//  callgrind  the battle figure in instructions (valgrind), one run each:
//           the game's frames from the battle tap to the deciding step, the
//           sandbox's from its first step on, the watcher's work left out.
//  rss      (with --game=PATH: a mergefront that has --autoplay) VmRSS of the
//           game after each of twenty levels played by the bot, headless and
//           (with a display) windowed, and the growth from level 2 to 20.
// Prints medians of the runs with their spread (min..max). Frame times on a
// shared machine are noisy: compare medians of several runs.
#include "TimedChild.h"
#include "app/BattleSandbox.h"
#include "app/Host.h"
#include "app/HostOptions.h"
#include "battle/Sides.h"
#include "battle/UnitController.h"
#include "battle/UnitManager.h"
#include "economy/PlayerData.h"
#include "engine/core/Input.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "tutorial/GuideFinger.h"
#include "ui/pages/BattlePage.h"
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
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define MF_BENCH_COLLECT() CALLGRIND_TOGGLE_COLLECT
#else
#define MF_BENCH_COLLECT() ((void)0)
#endif

namespace {
using Clock = std::chrono::steady_clock;

long long NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Level 40 of the tables: 15 enemies. The player's army mirrors it.
const char* const kBattleLevelArmy = "1004|1004|1004|1004|1004|1003|1003|1004|1003|1003|2003|2004|2004|2004|2003";
constexpr int kBattleLevel = 40;

std::string selfPath;

// ---- child side -------------------------------------------------------------

template <class T> T* OpenPage(engine::World& world)
{
    for (T* p : world.FindObjectsOfType<T>())
        if (!p->IsDestroyed() && !p->GetNode()->IsDestroyed() && p->GetNode()->ActiveInHierarchy())
            return p;
    return nullptr;
}

engine::Vector2 ScreenCentre(engine::Node* node)
{
    engine::Canvas::ForceUpdateCanvases();
    engine::Rect r = engine::RectTransformUtility::ScreenRect(node->GetComponent<engine::RectTransform>());
    return { r.x + r.width * 0.5f, r.y + r.height * 0.5f };
}

void Tap(engine::Vector2 p)
{
    engine::Input::Move(p);
    engine::Input::Press(p);
    engine::Input::Release(p);
}

int PlayerUnits()
{
    PlayerManager* pm = PlayerManager::I();
    UnitManager* um = pm ? pm->GetUnitManager() : nullptr;
    return um ? static_cast<int>(um->UnitControllers().size()) : -1;
}

// Units with hp left on both sides (-1 without battle sides).
long AliveUnits()
{
    long n = 0;
    bool any = false;
    for (UnitManager* um : { PlayerManager::I() ? PlayerManager::I()->GetUnitManager() : nullptr,
             EnemyManager::I() ? EnemyManager::I()->GetUnitManager() : nullptr }) {
        if (!um)
            continue;
        any = true;
        um->ForEachUnit([&](UnitController* u) {
            n += u->hp() > 0 ? 1 : 0;
            return true;
        });
    }
    return any ? n : -1;
}

HostOptions ChildOptions(const std::string& storage, bool headless)
{
    HostOptions o;
    o.headless = headless;
    o.storageDir = storage;
    o.quiet = true;
    return o;
}

// Taps from the first frame with the prepare page on: a buy button (melee
// and ranged in turn, since a guided level may allow only one), or the
// guide's own button while a guide shows its finger, until the tap is taken:
// a unit appears, or the battle page opens (a guide that offers only the
// BATTLE button). Prints the time of the end of the frame that took the tap
// and what it did.
int ChildStart(const std::string& storage, bool headless)
{
    HostOptions o = ChildOptions(storage, headless);
    o.quiet = !std::getenv("MF_BENCH_VERBOSE");
    const bool tap = !std::getenv("MF_BENCH_NOTAP"); // to check that the tap, not the set-up, made the unit
    long long frame = 0, readyNs = 0, readyFrame = 0, pageNs = 0, firstNs = 0;
    bool pageSeen = false;
    int unitsAtTap = -1;
    const char* taken = "none";
    o.onFrame = [&](engine::World& world) {
        if (++frame == 1)
            firstNs = NowNs(); // set-up done (window, scene), the first frame begins
        if (pageSeen && !pageNs)
            pageNs = NowNs(); // the end of the first frame that had the page
        // A tap bought a unit: one more unit than at the tap (with no tap,
        // MF_BENCH_NOTAP, no unit appears: the set-up's units are there
        // before the page is).
        int units = PlayerUnits();
        bool battle = unitsAtTap >= 0 && OpenPage<BattlePage>(world);
        if (unitsAtTap >= 0 && (units > unitsAtTap || battle)) {
            readyNs = NowNs(); // the previous frame, which took the tap, has ended
            readyFrame = frame - 1;
            taken = units > unitsAtTap ? "unit" : "battle";
            return false;
        }
        unitsAtTap = -1;
        PreparePage* page = OpenPage<PreparePage>(world);
        if (std::getenv("MF_BENCH_VERBOSE"))
            std::printf("frame %lld: page %d units %d gold %s\n", frame, page ? 1 : 0, units,
                PlayerData::gold().ToString().c_str());
        if (page && page->btnMelee.Get() && page->btnRemote.Get() && units >= 0) {
            pageSeen = true;
            unitsAtTap = units;
            // A guided level hides the page's button and shows a working
            // clone of it as the page's last child, with the finger beside it.
            engine::Node* target = frame % 2 ? page->btnMelee.Get() : page->btnRemote.Get();
            GuideFinger* finger = GuideFinger::Instance();
            engine::Node* node = page->GetNode();
            if (finger && finger->GetNode()->ActiveInHierarchy() && node->ChildCount() > 0)
                target = node->GetChild(node->ChildCount() - 1);
            if (tap)
                Tap(ScreenCentre(target));
        }
        return frame < 600;
    };
    int code = RunHost(o);
    std::printf("PAGE %lld\n", pageNs);
    std::printf("FIRST %lld\n", firstNs);
    std::printf("READY %lld %lld %d\n", readyNs, readyFrame, code);
    std::printf("TAKEN %s\n", taken);
    return readyNs ? 0 : 1;
}

// Frame times (ns) from consecutive hook calls: headless, each is one Step.
struct Intervals {
    std::vector<long long> ns;
    long long last = 0;
    void Mark()
    {
        long long now = NowNs();
        if (last)
            ns.push_back(now - last);
        last = now;
    }
};

void PrintIntervals(const char* tag, const std::vector<long long>& ns)
{
    std::printf("%s %zu", tag, ns.size());
    for (long long v : ns)
        std::printf(" %lld", v);
    std::printf("\n");
}

int ChildPrepare(const std::string& storage)
{
    HostOptions o = ChildOptions(storage, true);
    Intervals in;
    long long since = -1, frame = 0;
    o.onFrame = [&](engine::World& world) {
        ++frame;
        if (since < 0) {
            if (OpenPage<PreparePage>(world))
                since = frame;
            return frame < 2000;
        }
        // A second to settle (transition, first layouts), then 600 frames.
        if (frame - since >= 60) {
            in.Mark();
            if (in.ns.empty() || in.ns.size() == 600)
                MF_BENCH_COLLECT(); // under callgrind: those 600 steps only
        }
        return in.ns.size() < 600;
    };
    RunHost(o);
    PrintIntervals("PREPARE", in.ns);
    return in.ns.size() == 600 ? 0 : 1;
}

int ChildBattle(const std::string& storage)
{
    HostOptions o = ChildOptions(storage, true);
    Intervals in;
    long long frame = 0, tappedAt = -1;
    std::string formation;
    bool rewardSeen = false;
    long long unitFrames = 0;
    o.onFrame = [&](engine::World& world) {
        ++frame;
        if (tappedAt >= 0)
            MF_BENCH_COLLECT(); // the watcher's own work is not the game's
        struct Resume {
            bool on;
            ~Resume()
            {
                if (on)
                    MF_BENCH_COLLECT();
            }
        } resume { tappedAt >= 0 };
        if (tappedAt < 0) {
            PreparePage* page = OpenPage<PreparePage>(world);
            if (page && page->btnBattle.Get() && frame > 60) {
                if (formation.empty()) {
                    std::vector<std::string> cells(PlayerData::MaxCount, "0");
                    for (const auto& u : PlayerData::levelConfig().GetUnitConfigs())
                        if (u.Index >= 0 && u.Index < PlayerData::MaxCount)
                            cells[static_cast<size_t>(u.Index)] = std::to_string(u.Id);
                    for (size_t i = 0; i < cells.size(); ++i)
                        formation += (i ? "|" : "") + cells[i];
                }
                Tap(ScreenCentre(page->btnBattle.Get()));
                tappedAt = frame;
                MF_BENCH_COLLECT(); // under callgrind (--collect-atstart=no): the battle's frames only
            }
            return frame < 2000;
        }
        // Up to the frame that decides the battle (as the sandbox stops there).
        UnitManager* players = PlayerManager::I() ? PlayerManager::I()->GetUnitManager() : nullptr;
        UnitManager* enemies = EnemyManager::I() ? EnemyManager::I()->GetUnitManager() : nullptr;
        if (frame - tappedAt > 2 && players && enemies && (players->IsAllDead() || enemies->IsAllDead())) {
            in.Mark();
            resume.on = false; // collection ends with the battle
            rewardSeen = true;
            return false;
        }
        in.Mark();
        unitFrames += std::max(0L, AliveUnits());
        return frame - tappedAt < 60LL * 300;
    };
    RunHost(o);
    std::printf("UNITFRAMES %lld\n", unitFrames);
    std::printf("ENEMY %s\n", formation.c_str());
    PrintIntervals("BATTLE", in.ns);
    return rewardSeen ? 0 : 1;
}

// The sandbox as the host runs it (mergefront --battle P E --headless); the
// hook is called after each step, so consecutive calls are one step apart.
int ChildSandbox(const std::string& enemy)
{
    HostOptions o;
    o.headless = true;
    o.quiet = true;
    o.battle = { kBattleLevelArmy, enemy };
    o.storageDir = std::filesystem::temp_directory_path().string();
    Intervals in;
    long long unitFrames = 0;
    o.onFrame = [&](engine::World&) {
        // Collected from the end of the first step (set-up excluded) to the
        // end, without the watcher's own work.
        if (in.last)
            MF_BENCH_COLLECT();
        in.Mark();
        unitFrames += std::max(0L, AliveUnits());
        // Decided: the sandbox stops after this step (as the game's figure does).
        UnitManager* players = PlayerManager::I() ? PlayerManager::I()->GetUnitManager() : nullptr;
        UnitManager* enemies = EnemyManager::I() ? EnemyManager::I()->GetUnitManager() : nullptr;
        if (players && enemies && (players->IsAllDead() || enemies->IsAllDead()))
            return true;
        MF_BENCH_COLLECT();
        return true;
    };
    int code = RunHost(o);
    std::printf("UNITFRAMES %lld\n", unitFrames);
    PrintIntervals("SANDBOX", in.ns);
    return code;
}

// ---- parent side ------------------------------------------------------------

// Starts this program (or another) with `env` ("NAME=value") set on top of
// this process's environment.
TimedChild Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env = {})
{
    return TimedChild::Run(args, env);
}

std::string FreshStorage(const std::string& name)
{
    static int serial = 0;
    std::string dir = (std::filesystem::temp_directory_path()
        / ("mf-bench-gamehost-" + std::to_string(::getpid()) + "-" + name + std::to_string(serial++)))
                          .string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

void WriteSave(const std::string& dir, int level, const std::string& gold, const std::string& army)
{
    PlayerData::GameData d = PlayerData::GetInitData();
    d.level = level;
    d.gold = gold;
    d.lastLoginTime = static_cast<int64_t>(std::time(nullptr)); // no offline reward due
    d.units.assign(PlayerData::MaxCount, std::nullopt);
    std::stringstream in(army);
    std::string cell;
    for (size_t i = 0; std::getline(in, cell, '|') && i < d.units.size(); ++i)
        if (int id = std::atoi(cell.c_str()))
            d.units[i] = PlayerData::BattleUnit { id };
    std::ofstream(dir + PlayerData::SavePath) << PlayerData::ToJson(d);
}

std::string LineOf(const std::string& out, const std::string& tag)
{
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(tag + " ", 0) == 0)
            return line.substr(tag.size() + 1);
    return {};
}

std::vector<long long> Numbers(const std::string& text)
{
    std::vector<long long> v;
    std::istringstream in(text);
    long long x;
    while (in >> x)
        v.push_back(x);
    return v;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

double Quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

double Mean(const std::vector<double>& v)
{
    double s = 0;
    for (double x : v)
        s += x;
    return v.empty() ? 0 : s / static_cast<double>(v.size());
}

void Spread(const char* name, const std::vector<double>& v, const char* unit, double goal)
{
    if (v.empty()) {
        std::printf("  %-44s no run succeeded\n", name);
        return;
    }
    double med = Median(v);
    std::printf("  %-44s median %8.3f %s  (min %.3f, max %.3f, %zu runs)  goal <= %.3g: %s\n", name, med, unit,
        *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()), v.size(), goal,
        med <= goal ? "met" : "NOT met");
}

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

// One way of starting: headless or windowed, with the shader cache warm or
// disabled (windowed only; headless draws nothing), fresh or level-3 save.
struct StartCase {
    bool headless = true;
    std::string cache = {}; // "warm", "off", or "" (headless)
    std::string save = "fresh"; // "fresh" or "level3"
    std::vector<double> secs = {}, frames = {}, firstFrame = {}, pageSecs = {}, setupSecs = {};
    std::map<std::string, int> taken = {};
    int failed = 0;
};

void FigureStart(int runs, bool window)
{
    std::string cacheDir = FreshStorage("shader-cache");
    const std::vector<std::string> warm = { "MESA_SHADER_CACHE_DISABLE=false", "MESA_SHADER_CACHE_DIR=" + cacheDir };
    const std::vector<std::string> off = { "MESA_SHADER_CACHE_DISABLE=true" };
    std::vector<StartCase> cases;
    for (const char* save : { "fresh", "level3" }) {
        cases.push_back({ .headless = true, .save = save });
        if (window) {
            cases.push_back({ .headless = false, .cache = "warm", .save = save });
            cases.push_back({ .headless = false, .cache = "off", .save = save });
        }
    }
    auto start = [&](StartCase& c) {
        std::string dir = FreshStorage("start");
        if (c.save == "level3")
            WriteSave(dir, 3, "100000", "1003|0|0|0|0|0|0|0|0|0|0|0|0|0|0");
        TimedChild r = Spawn(
            { selfPath, "--child=start", c.headless ? "--headless" : "--window", dir }, c.cache == "off" ? off : warm);
        std::filesystem::remove_all(dir);
        return r;
    };
    std::printf("start: load average before %s\n", LoadAverage().c_str());
    if (window) {
        StartCase warmUp { .headless = false, .cache = "warm" };
        start(warmUp); // fills the shader cache folder of this run
    }
    // Interleaved: each round starts every case once, in a turning order,
    // so a change of the machine's load falls on all of them.
    for (int i = 0; i < runs; ++i)
        for (size_t k = 0; k < cases.size(); ++k) {
            StartCase& c = cases[(k + size_t(i)) % cases.size()];
            TimedChild r = start(c);
            std::vector<long long> ready = Numbers(LineOf(r.out, "READY"));
            if (ready.size() >= 2 && ready[0] > 0) {
                c.secs.push_back(static_cast<double>(ready[0] - r.startNs) * 1e-9);
                c.frames.push_back(static_cast<double>(ready[1]));
                ++c.taken[LineOf(r.out, "TAKEN")];
            } else {
                ++c.failed;
            }
            std::vector<long long> setup = Numbers(LineOf(r.out, "FIRST"));
            if (!setup.empty() && setup[0] > 0)
                c.setupSecs.push_back(static_cast<double>(setup[0] - r.startNs) * 1e-9);
            std::vector<long long> page = Numbers(LineOf(r.out, "PAGE"));
            if (!page.empty() && page[0] > 0)
                c.pageSecs.push_back(static_cast<double>(page[0] - r.startNs) * 1e-9);
            std::string first = LineOf(r.out, "mergefront: first frame after");
            if (!first.empty())
                c.firstFrame.push_back(std::atof(first.c_str()));
        }
    std::filesystem::remove_all(cacheDir);
    for (const StartCase& c : cases) {
        std::string name = std::string("cold start to input, ")
            + (c.headless ? "headless" : "windowed, shader cache " + c.cache) + ", " + c.save + " save";
        Spread(name.c_str(), c.secs, "s", 0.3);
        Spread("  (set-up: exec to the first frame's start)", c.setupSecs, "s", 0.3);
        Spread("  (end of the first frame with the page up)", c.pageSecs, "s", 0.3);
        if (!c.firstFrame.empty())
            Spread("  (the host's own first-frame print)", c.firstFrame, "s", 0.3);
        std::string taken;
        for (const auto& [what, n] : c.taken)
            taken += " " + what + " x" + std::to_string(n);
        if (!c.frames.empty())
            std::printf("  %-44s median frame %.0f; taps taken:%s%s\n", "", Median(c.frames), taken.c_str(),
                c.failed ? (", " + std::to_string(c.failed) + " runs took none").c_str() : "");
    }
    std::printf("start: load average after %s\n", LoadAverage().c_str());
}

void FigurePrepare(int runs)
{
    std::vector<double> med, p99;
    for (int i = 0; i < runs; ++i) {
        std::string dir = FreshStorage("prepare");
        WriteSave(dir, 3, "100000", "1003|1003|0|0|0|2003|2003|0|0|0|0|0|0|0|0");
        TimedChild r = Spawn({ selfPath, "--child=prepare", dir });
        std::vector<long long> ns = Numbers(LineOf(r.out, "PREPARE"));
        if (ns.size() > 1) {
            std::vector<double> ms(ns.begin() + 1, ns.end());
            for (double& x : ms)
                x *= 1e-6;
            med.push_back(Median(ms));
            p99.push_back(Quantile(ms, 0.99));
        } else {
            std::fprintf(stderr, "prepare run failed (%d):\n%s\n", r.code, r.out.c_str());
        }
        std::filesystem::remove_all(dir);
    }
    Spread("prepare frame, World::Step, median of run", med, "ms", 0.2);
    Spread("prepare frame, World::Step, p99 of run", p99, "ms", 1e9);
}

void FigureBattle(int runs)
{
    std::vector<double> gameMed, gameMean, boxMed, boxMean, ratioMed, ratioMean, gameFrames, boxFrames;
    for (int i = 0; i < runs; ++i) {
        std::string dir = FreshStorage("battle");
        WriteSave(dir, kBattleLevel, "0", kBattleLevelArmy);
        TimedChild g = Spawn({ selfPath, "--child=battle", dir });
        std::filesystem::remove_all(dir);
        std::string enemy = LineOf(g.out, "ENEMY");
        std::vector<long long> gns = Numbers(LineOf(g.out, "BATTLE"));
        if (enemy.empty() || gns.size() < 2) {
            std::fprintf(stderr, "battle run failed (%d):\n%s\n", g.code, g.out.c_str());
            continue;
        }
        TimedChild s = Spawn({ selfPath, "--child=sandbox", enemy });
        std::vector<long long> sns = Numbers(LineOf(s.out, "SANDBOX"));
        if (sns.size() < 2) {
            std::fprintf(stderr, "sandbox run failed (%d):\n%s\n", s.code, s.out.c_str());
            continue;
        }
        auto ms = [](const std::vector<long long>& v) {
            std::vector<double> out(v.begin() + 1, v.end());
            for (double& x : out)
                x *= 1e-6;
            return out;
        };
        std::vector<double> gm = ms(gns), sm = ms(sns);
        gameMed.push_back(Median(gm));
        gameMean.push_back(Mean(gm));
        boxMed.push_back(Median(sm));
        boxMean.push_back(Mean(sm));
        ratioMed.push_back(Median(gm) / Median(sm));
        ratioMean.push_back(Mean(gm) / Mean(sm));
        gameFrames.push_back(static_cast<double>(gm.size()));
        boxFrames.push_back(static_cast<double>(sm.size()));
        if (i == 0)
            std::printf("  formations: player %s, enemy %s\n", kBattleLevelArmy, enemy.c_str());
    }
    Spread("battle frame, game (pages, machines), median", gameMed, "ms", 1e9);
    Spread("battle frame, sandbox, median", boxMed, "ms", 1e9);
    Spread("battle frame, game / sandbox, medians", ratioMed, "x", 1.1);
    Spread("battle frame, game / sandbox, means", ratioMean, "x", 1.1);
    std::printf("  %-44s game %.0f frames, sandbox %.0f frames (medians)\n", "battle length", Median(gameFrames),
        Median(boxFrames));
}

// Instructions (callgrind) of the battle's frames, the game against the
// sandbox: noise-free where wall time on a shared machine is not.
long long CallgrindTotal(const std::string& file)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("summary: ", 0) == 0)
            return std::atoll(line.c_str() + 9);
    return -1;
}

void FigureCallgrind()
{
    std::string dir = FreshStorage("callgrind");
    WriteSave(dir, kBattleLevel, "0", kBattleLevelArmy);
    std::string gameOut = dir + "/game.callgrind", boxOut = dir + "/sandbox.callgrind";
    auto valgrind = [](const std::string& out) {
        return std::vector<std::string> { "/usr/bin/valgrind", "--tool=callgrind", "--collect-atstart=no",
            "--callgrind-out-file=" + out, selfPath };
    };
    std::vector<std::string> g = valgrind(gameOut);
    g.insert(g.end(), { "--child=battle", dir });
    TimedChild gr = Spawn(g);
    std::string enemy = LineOf(gr.out, "ENEMY");
    std::vector<std::string> b = valgrind(boxOut);
    b.insert(b.end(), { "--child=sandbox", enemy });
    TimedChild br = Spawn(b);
    long long gi = CallgrindTotal(gameOut), bi = CallgrindTotal(boxOut);
    std::vector<long long> gf = Numbers(LineOf(gr.out, "BATTLE")), bf = Numbers(LineOf(br.out, "SANDBOX"));
    std::vector<long long> gu = Numbers(LineOf(gr.out, "UNITFRAMES")), bu = Numbers(LineOf(br.out, "UNITFRAMES"));
    if (gi <= 0 || bi <= 0 || gf.empty() || bf.empty() || gu.empty() || bu.empty()) {
        std::fprintf(
            stderr, "callgrind runs failed (is valgrind installed?)\n%s\n%s\n", gr.out.c_str(), br.out.c_str());
        return;
    }
    // The prepare phase the same way: 600 steps of a level-3 page.
    std::string pdir = FreshStorage("callgrind-prepare");
    WriteSave(pdir, 3, "100000", "1003|1003|0|0|0|2003|2003|0|0|0|0|0|0|0|0");
    std::string prepareOut = pdir + "/prepare.callgrind";
    std::vector<std::string> p = valgrind(prepareOut);
    p.insert(p.end(), { "--child=prepare", pdir });
    Spawn(p);
    long long pi = CallgrindTotal(prepareOut);
    std::filesystem::remove_all(pdir);
    if (pi > 0)
        std::printf("  prepare, callgrind: %.0f Ir per frame (600 frames)\n", double(pi) / 600.0);
    double gpf = double(gi) / double(gf[0]), bpf = double(bi) / double(bf[0]);
    double gpu = double(gi) / double(gu[0]), bpu = double(bi) / double(bu[0]);
    std::printf("  battle, callgrind: game %.0f Ir/frame (%lld frames), sandbox %.0f Ir/frame (%lld frames)\n", gpf,
        gf[0], bpf, bf[0]);
    std::printf("  %-44s %.3f x  goal <= 1.1: %s\n", "battle Ir per frame, game / sandbox", gpf / bpf,
        gpf / bpf <= 1.1 ? "met" : "NOT met");
    std::printf("  %-44s %.3f x  (game %.0f, sandbox %.0f Ir per alive unit and frame)\n",
        "battle Ir per alive unit and frame", gpu / bpu, gpu, bpu);
    std::filesystem::remove_all(dir);
}

// VmRSS (kB) of a process, or -1.
long ProcessRssKb(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") {
            long kb = -1;
            in >> kb;
            return kb;
        }
        in.ignore(1 << 16, '\n');
    }
    return -1;
}

// The game played by its bot; VmRSS read at each line the bot prints after
// a battle.
void FigureRss(int runs, const std::string& game, bool headless)
{
    constexpr int levels = 20;
    std::vector<std::vector<double>> perLevel(levels);
    std::vector<double> growth;
    std::printf("rss: %s, %d levels\n", headless ? "headless" : "windowed", levels);
    for (int i = 0; i < runs; ++i) {
        std::string dir = FreshStorage("rss");
        int pipefd[2];
        if (pipe(pipefd) != 0)
            return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, pipefd[1], 1);
        posix_spawn_file_actions_addclose(&fa, pipefd[0]);
        std::vector<std::string> args = { game, "--autoplay", "greedy", "--levels", std::to_string(levels + 1),
            "--seed", "1", "--ads-latency-ms", "0", "--storage-dir", dir };
        if (headless) {
            args.push_back("--headless");
            args.push_back("--quiet");
        }
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        close(pipefd[1]);
        if (rc != 0) {
            std::fprintf(stderr, "cannot start %s\n", game.c_str());
            return;
        }
        FILE* out = fdopen(pipefd[0], "r");
        char line[4096];
        double level2 = -1, level20 = -1;
        // One line per battle: "autoplay: level N attempt A won|lost ...";
        // the sample of a level is taken at the line of its won battle.
        while (std::fgets(line, sizeof line, out)) {
            int level = 0, attempt = 0;
            char result[16] = {};
            if (std::sscanf(line, "autoplay: level %d attempt %d %15s", &level, &attempt, result) != 3)
                continue;
            // One level more than sampled: the last sample is not taken while
            // the game is tearing down.
            long kb = ProcessRssKb(pid);
            if (kb < 0)
                continue;
            std::printf("  run %d: %.1f MB after %s", i + 1, static_cast<double>(kb) / 1024.0, line + 10);
            std::fflush(stdout);
            if (std::strcmp(result, "won") == 0 && level >= 1 && level <= static_cast<int>(perLevel.size())) {
                const double mb = static_cast<double>(kb) / 1024.0;
                perLevel[static_cast<size_t>(level - 1)].push_back(mb);
                if (level == 2)
                    level2 = mb;
                if (level == levels)
                    level20 = mb;
            }
        }
        if (level2 >= 0 && level20 >= 0)
            growth.push_back(level20 - level2);
        std::fclose(out);
        int status = 0;
        waitpid(pid, &status, 0);
        std::filesystem::remove_all(dir);
    }
    for (size_t l = 0; l < perLevel.size(); ++l)
        if (!perLevel[l].empty()) {
            std::string name = "VmRSS after level " + std::to_string(l + 1) + " won";
            Spread(name.c_str(), perLevel[l], "MB", 130);
        }
    Spread("VmRSS growth from level 2 to 20", growth, "MB", headless ? 0.5 : 2);
}

} // namespace

int main(int argc, char** argv)
{
    selfPath = std::filesystem::canonical("/proc/self/exe").string();
    std::string child, figure = "all", game;
    int runs = 5;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--child=", 0) == 0)
            child = a.substr(8);
        else if (a.rfind("--runs=", 0) == 0)
            runs = std::max(1, std::atoi(a.c_str() + 7));
        else if (a.rfind("--figure=", 0) == 0)
            figure = a.substr(9);
        else if (a.rfind("--game=", 0) == 0)
            game = a.substr(7);
        else
            rest.push_back(a);
    }
    if (child == "start" && rest.size() == 2)
        return ChildStart(rest[1], rest[0] == "--headless");
    if (child == "prepare" && rest.size() == 1)
        return ChildPrepare(rest[0]);
    if (child == "battle" && rest.size() == 1)
        return ChildBattle(rest[0]);
    // A storage folder for running a child by hand (under valgrind): the
    // battle's save, or DIR LEVEL GOLD ARMY.
    if (child == "save" && (rest.size() == 1 || rest.size() == 4)) {
        if (rest.size() == 1)
            WriteSave(rest[0], kBattleLevel, "0", kBattleLevelArmy);
        else
            WriteSave(rest[0], std::atoi(rest[1].c_str()), rest[2], rest[3]);
        return 0;
    }
    if (child == "sandbox" && rest.size() == 1)
        return ChildSandbox(rest[0]);
    if (!child.empty()) {
        std::fprintf(stderr, "bench_gamehost: bad child arguments\n");
        return 2;
    }
    const char* display = std::getenv("DISPLAY");
    bool window = display && *display;
    std::printf("bench_gamehost: %d runs per figure%s; the machine may be shared: compare medians\n", runs,
        window ? "" : " (no display: no windowed figures; run under xvfb-run -a)");
    if (figure == "start" || figure == "all")
        FigureStart(runs, window);
    if (figure == "prepare" || figure == "all")
        FigurePrepare(runs);
    if (figure == "battle" || figure == "all")
        FigureBattle(runs);
    if (figure == "callgrind")
        FigureCallgrind();
    if (figure == "rss" || (figure == "all" && !game.empty())) {
        if (game.empty())
            std::fprintf(stderr, "bench_gamehost: --figure=rss needs --game=PATH (a mergefront with --autoplay)\n");
        else {
            FigureRss(runs, game, true);
            if (window)
                FigureRss(runs, game, false);
            else
                std::fprintf(stderr, "bench_gamehost: the windowed rss figure needs a display (xvfb-run -a)\n");
        }
    }
    return 0;
}

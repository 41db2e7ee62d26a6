#include "app/Host.h"

#include "analytics/AFSender.h"
#include "analytics/AnalyticsTypes.h"
#include "analytics/FBController.h"
#include "app/AdsHost.h"
#include "app/Autoplay.h"
#include "app/BattleSandbox.h"
#include "app/BattleTiming.h"
#include "app/DemoDirector.h"
#include "app/RunLog.h"
#include "app/WindowLoop.h"
#include "assets/ABManager.h"
#include "base/GameEvent.h"
#include "base/SaveNotice.h"
#include "battle/BattleCode.h"
#include "battle/BattleLog.h"
#include "battle/BattleTypes.h"
#include "economy/ConfigManager.h"
#include "economy/PlayerData.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/SceneBundle.h"
#include "engine/core/Display.h"
#include "engine/core/GameCall.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Platform.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/StorageLock.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/nav/NavTypes.h"
#include "engine/render/Engine.h"
#include "engine/render/RenderRegistration.h"
#include "engine/sdl/MessageBox.h"
#include "engine/ui/UiTypes.h"
#include "field/BakedNavMeshes.h"
#include "flow/BattleReplay.h"
#include "flow/FlowTypes.h"
#include "tutorial/TutorialTypes.h"
#include "ui/GameUiTypes.h"
#include "ui/pages/DebugUI.h"
#include "ui/popups/UGUITip.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

bool HasDisplay()
{
    return engine::platform::HasScreen();
}

// Scenes come from the "scene" bundle in the data folder.
void InstallSceneSource()
{
    BakedNavMeshes::Install();
    engine::UseSceneBundle();
}

enum class StorageState { Usable, Busy, Unusable };

// The private storage must be a folder the game can write into (the save
// file, the ad counters and the analytics store live there) and that no
// other copy of the game is using: `lock` holds it for the run. A busy
// folder is left untouched.
StorageState OpenStorage(const std::string& dir, engine::StorageLock& lock, std::string& error)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        error = std::filesystem::exists(dir, ec) ? "it is not a folder" : "it cannot be created";
        return StorageState::Unusable;
    }
    switch (lock.Acquire(dir, &error)) {
    case engine::StorageLock::Result::HeldElsewhere:
        return StorageState::Busy;
    case engine::StorageLock::Result::Failed:
        return StorageState::Unusable;
    case engine::StorageLock::Result::Acquired:
        break;
    }
    return engine::ProbeWritable(dir, &error) ? StorageState::Usable : StorageState::Unusable;
}

// A second copy on the same folder: said on stderr, and in a message box
// when the game would have opened a window; in the browser (a second tab),
// on the page.
int RefuseBusyStorage(const HostOptions& o, const std::string& dir)
{
    if constexpr (engine::platform::kWeb) {
        const std::string text = "Mergefront is already running in another tab. Play on there, or close it and "
                                 "reload this page.";
        std::fprintf(stderr, "mergefront: %s\n", text.c_str());
        engine::platform::ShowPageMessage(text);
        return 1;
    }
    std::string text = "The game is already running on the storage folder '" + dir
        + "'. Close the other copy first, or start this one with another --storage-dir.";
    std::fprintf(stderr, "mergefront: %s\n", text.c_str());
    if (!o.headless && HasDisplay())
        engine::ShowErrorMessageBox("Mergefront is already running", text);
    return 1;
}

// The bot's session: one line per battle; 0 when it reached its level, 3 when stuck.
int AutoplayExit(const Autoplay& bot, long long frames, float fixedDt)
{
    if (bot.Stuck()) {
        std::fprintf(stderr, "mergefront: autoplay stuck: %s\n", bot.StuckReason().c_str());
        return 3;
    }
    std::printf("mergefront: autoplay ended on level %d after %lld frames (%.1f s of game time), %d failed videos, "
                "%.2f s wall in the bot\n",
        PlayerData::level(), frames, static_cast<double>(frames) * fixedDt, bot.VideoFailures(), bot.WallSeconds());
    return bot.Done() ? 0 : 4;
}

AutoplayOptions BotOptions(const HostOptions& o)
{
    AutoplayOptions b;
    ParseAutoplayPolicy(o.autoplay, b.policy);
    b.levels = o.levels;
    return b;
}

void PrintLine(const LevelLine& line)
{
    std::printf("%s\n", line.Format().c_str());
    std::fflush(stdout);
}

int RunHeadlessAutoplay(const HostOptions& o, engine::World& world)
{
    Autoplay bot(BotOptions(o));
    bot.onLine = PrintLine;
    long long limit = o.frames >= 0 ? o.frames : -1;
    long long f = 0;
    // Headless, the frame's input begins inside the step (the ad host's frame
    // start clears the pointer): the bot's touches go in right after that.
    auto previous = std::move(world.onFrameStart);
    world.onFrameStart = [&] {
        if (previous)
            previous();
        else
            engine::Input::BeginFrame();
        bot.Frame(world, o.fixedDt);
    };
    BattleTiming timing;
    for (; (limit < 0 || f < limit) && !bot.Done() && !bot.Stuck(); ++f) {
        if (!o.battleTiming) {
            world.Step(o.fixedDt);
            continue;
        }
        // A battle frame: the live battle's log samples it.
        engine::Ref<BattleLog> log(BattleReplay::LiveLog());
        const bool battling = log && !log->Decided();
        if (battling)
            timing.Begin();
        world.Step(o.fixedDt);
        if (battling) {
            timing.End();
            if (log && log->Decided())
                timing.EndBattle(BattleReplay::LastCode(), log->Hash());
        }
    }
    world.onFrameStart = std::move(previous);
    if (o.battleTiming)
        for (const std::string& line : timing.Lines())
            std::printf("%s\n", line.c_str());
    return AutoplayExit(bot, f, o.fixedDt);
}

int RunHeadless(const HostOptions& o, engine::World& world)
{
    if (!o.autoplay.empty())
        return RunHeadlessAutoplay(o, world);
    long long frames = o.frames >= 0 ? o.frames : 600;
    bool goOn = true;
    if (o.onFrame) {
        // The frame's input begins inside the step (the ad host's frame
        // start), so the watcher runs right after it.
        auto previous = world.onFrameStart;
        world.onFrameStart = [&, previous] {
            if (previous)
                previous();
            else
                engine::Input::BeginFrame();
            goOn = o.onFrame(world);
        };
        if (o.frames < 0)
            frames = -1;
    }
    long long f = 0;
    for (; (frames < 0 || f < frames) && goOn; ++f)
        world.Step(o.fixedDt);
    frames = f;
    std::printf("mergefront: headless session ended after %lld frames (%.2f s of game time)\n", frames,
        static_cast<double>(frames) * o.fixedDt);
    return 0;
}

} // namespace

void RegisterAllTypes()
{
    RegisterFlowTypes(); // the game and every layer below it
    DemoDirector::Register();
    DemoSoldier::Register();
    DemoPage::Register();
    RegisterAdsHostTypes();
}

namespace {

// What a windowed frame reaches, on the heap: in the browser the frames run
// after RunHost has returned (engine::platform::RunFrameLoop), so nothing
// they use may live in its stack frame. Members go in reverse order: the
// world, the window, the log callback, the run log, the storage lock.
struct HostSession {
    HostOptions options;
    engine::StorageLock storageLock;
    // Declared before the log guard: the callback writing to it goes first.
    RunLog runLog;
    struct LogGuard {
        int handle = 0;
        ~LogGuard()
        {
            if (handle)
                engine::RemoveLogCallback(handle);
            engine::SetLogToStderr(true);
        }
    } logGuard;
    std::unique_ptr<WindowLoop> window;
    std::unique_ptr<engine::World> world;
};

// The browser's storage folder: pushed to its persistent store after every
// write; a browser that refuses the store is told to the player once (the
// game still runs, keeping its files for this visit only).
void InstallBrowserStorage()
{
    if (engine::platform::GetBrowserStorage().mounted)
        engine::SetPersistHook([](std::string* reason) { return engine::platform::PersistBrowserStorage(reason); });
}

// Once the game's canvas is there (the notice floats on it).
void TellRefusedBrowserStorage()
{
    engine::platform::BrowserStorage storage = engine::platform::GetBrowserStorage();
    if (storage.refused.empty())
        return;
    engine::LogError("the browser keeps no storage for this page: " + storage.refused);
    SaveNotice::Failed("browser storage", "the browser keeps no storage for this page");
}

} // namespace

namespace {

// Ends the process at once with `code` once the game's session is over: the
// logs are flushed (the run log writes through line by line), while the
// window, the GL context, the audio device (whose opening may still be
// under way) and the run's memory are left to the operating system, which
// takes them back faster than closing them one by one.
[[noreturn]] void EndProcess(int code)
{
    std::fflush(nullptr);
    std::_Exit(code);
}

// The host's run in `session` (null afterwards when the browser's frame
// loop took it over).
int RunHostIn(std::unique_ptr<HostSession>& session, const HostOptions& options)
{
    session->options = options;
    const HostOptions& o = session->options;
    engine::SetDataDir(o.dataDir.empty() ? DefaultDataDir() : o.dataDir);
    if (!o.storageDir.empty())
        engine::SetPersistentDataPath(o.storageDir);
    if constexpr (engine::platform::kWeb)
        InstallBrowserStorage();
    // The preference store is read from this run's storage folder (a harness
    // may run several sessions on different folders in one process).
    engine::PrefsReload();
    engine::StorageLock& storageLock = session->storageLock;
    {
        std::string error;
        StorageState state = OpenStorage(engine::PersistentDataPath(), storageLock, error);
        if (state == StorageState::Busy)
            return RefuseBusyStorage(o, engine::PersistentDataPath());
        if (state == StorageState::Unusable) {
            std::fprintf(stderr, "mergefront: the storage folder '%s' cannot be used: %s\n",
                engine::PersistentDataPath().c_str(), error.c_str());
            // A player who started the game in a window sees no terminal.
            if (!o.headless && HasDisplay())
                engine::ShowErrorMessageBox("Mergefront cannot start",
                    "The storage folder '" + engine::PersistentDataPath()
                        + "' cannot be used, so progress could not be kept: " + error);
            return 1;
        }
    }
    engine::Random::InitState(o.seed);

    RunLog& runLog = session->runLog;
    if (o.runLog) {
        std::string error;
        if (runLog.Open(RunLog::DefaultFolder(), error))
            runLog.Write(std::string(HostVersion()) + ", data " + engine::DataDir() + ", storage "
                + engine::PersistentDataPath());
        else
            std::fprintf(stderr, "warning: no log file: %s\n", error.c_str());
    }

    // The session's trace goes to stdout (and the run log); warnings and
    // errors to stderr.
    engine::SetLogToStderr(false);
    bool quiet = o.quiet;
    session->logGuard.handle
        = engine::AddLogCallback([quiet, &runLog](const std::string& m, const std::string&, engine::LogType t) {
              if (t == engine::LogType::Log) {
                  if (!quiet)
                      std::printf("%s\n", m.c_str());
                  runLog.Write(m);
              } else {
                  const char* kind = t == engine::LogType::Warning ? "warning" : "error";
                  std::fprintf(stderr, "%s: %s\n", kind, m.c_str());
                  runLog.Write(std::string(kind) + ": " + m);
              }
              std::fflush(stdout);
          });

    bool headless = o.headless;
    if (!headless && !HasDisplay()) {
        std::printf("mergefront: no display found; running a headless session instead\n");
        headless = true;
    }
    if (headless && !o.screenshot.empty()) {
        std::fprintf(stderr, "mergefront: --screenshot needs a window (a display, or xvfb-run)\n");
        return 2;
    }

    RegisterAllTypes();
    DebugUI::enabledByHost = o.debug;
    InstallSceneSource();
    ABManager::InstallProviders();
    // A store that cannot write its file tells the player once, as a floating
    // notice, for as long as this run lasts.
    struct NoticeGuard {
        int token;
        ~NoticeGuard() { GameEvent::RemoveEvent(GameEventCode::OnSaveNotice, token); }
    } noticeGuard { UGUITip::ShowSaveNotices() };

    // In the browser only the game itself runs in the page's frame loop; a
    // battle or a bot session runs headless there (its lines on the console).
    if (engine::platform::kWeb && (!o.battle.empty() || !o.replay.empty() || !o.autoplay.empty() || o.onFrame))
        headless = true;

    if (!o.battle.empty() || !o.replay.empty()) {
        BattleSandboxOptions b;
        b.seed = o.seed;
        if (!o.replay.empty()) {
            std::string error;
            std::optional<BattleCode> code = BattleCode::Decode(o.replay, error);
            if (!code) {
                std::fprintf(stderr, "mergefront: --replay: %s\n", error.c_str());
                return 2;
            }
            b.playerFormation = code->FormationText(true);
            b.enemyFormation = code->FormationText(false);
            b.level = code->level;
            b.scene = ConfigManager::GetLevelConfig(code->level).Scene;
            b.seed = code->seed;
        } else {
            b.playerFormation = o.battle[0];
            b.enemyFormation = o.battle[1];
            if (o.sceneGiven)
                b.scene = o.scene;
        }
        b.headless = headless;
        b.timing = o.battleTiming && headless;
        b.fixedDt = o.fixedDt;
        if (o.frames >= 0)
            b.maxFrames = o.frames;
        if (headless && o.onFrame)
            return RunBattleSandbox(b, [&](BattleSandbox& s, float&) { return o.onFrame(s.World()); });
        if (headless)
            return RunBattleSandbox(b);
        // In a window the battle plays in real time and stays on screen a
        // moment after it is decided.
        WindowLoop battleWindow;
        std::string error;
        if (!battleWindow.Open(o, error)) {
            std::printf("mergefront: cannot open a window (%s); running the battle headless\n", error.c_str());
            return RunBattleSandbox(b);
        }
        BattleSandbox sandbox;
        if (!sandbox.Setup(b))
            return 1;
        int afterEnd = 0;
        int code = battleWindow.Run(sandbox.World(), o, [&](float dt, float realDt) {
            // A replay steps by the fixed step, so the window shows the code's battle exactly.
            if (!sandbox.IsOver())
                sandbox.Step(o.fixedDtGiven || !o.replay.empty() ? o.fixedDt : dt, realDt);
            else
                sandbox.World().Step(dt, realDt);
            return !sandbox.IsOver() || ++afterEnd < 90 || o.frames >= 0;
        });
        int result = sandbox.Report();
        return code != 0 ? code : result;
    }

    std::unique_ptr<WindowLoop>& window = session->window;
    if (!headless) {
        window = std::make_unique<WindowLoop>();
        std::string error;
        if (!window->Open(o, error)) {
            window.reset();
            if (!o.screenshot.empty()) {
                std::fprintf(stderr, "mergefront: cannot open the window: %s\n", error.c_str());
                return 1;
            }
            std::printf("mergefront: cannot open a window (%s); running a headless session instead\n", error.c_str());
        }
    }

    session->world = std::make_unique<engine::World>();
    engine::World& world = *session->world;
    if (!window) {
        engine::Display::refreshRate = 60;
        // Headless runs lay the pages out for the portrait window.
        engine::Display::width = 540;
        engine::Display::height = 960;
    }
    if (!ConfigureAds(o, !window))
        return 2;

    const int failuresBeforeStart = engine::GameCall::FailureCount();
    auto load = engine::LoadSceneAsync(world, o.scene);
    world.Step(0); // completes the load (a frame of no time)
    if (!load->scene) {
        std::fprintf(stderr, "mergefront: cannot start: %s\n", load->error.c_str());
        runLog.Write("mergefront: cannot start: " + load->error);
        return 1;
    }
    world.SetActiveScene(load->scene);
    // Services that live for the whole run, outside every game scene.
    engine::Scene* services = world.CreateScene("Services");
    engine::Scene* game = world.ActiveScene();
    world.SetActiveScene(services);
    engine::Node* servicesNode = world.CreateNode("Services");
    servicesNode->AddComponent<FBController>();
    servicesNode->AddComponent<AFSender>();
    AttachAdsServices(world);
    world.SetActiveScene(game);
    // A callback that threw while the game woke up is logged and contained;
    // the game does not start half-made.
    if (int failed = engine::GameCall::FailureCount() - failuresBeforeStart; failed > 0) {
        std::fprintf(
            stderr, "mergefront: cannot start: %d failure(s) while the game woke up (see the log above)\n", failed);
        runLog.Write("mergefront: cannot start: " + std::to_string(failed) + " failure(s) while the game woke up");
        return 1;
    }
    if constexpr (engine::platform::kWeb)
        TellRefusedBrowserStorage();
    if (window && !o.autoplay.empty()) {
        // The bot plays in the window at the window's pace, visible to whoever watches.
        Autoplay bot(BotOptions(o));
        bot.onLine = PrintLine;
        long long frames = 0;
        int code = window->Run(world, o, [&](float dt, float realDt) {
            bot.Frame(world, dt);
            world.Step(dt, realDt);
            ++frames;
            return !bot.Done() && !bot.Stuck();
        });
        return code != 0 ? code : AutoplayExit(bot, frames, o.fixedDt);
    }
    if (window && o.onFrame)
        return window->Run(world, o, [&](float dt, float realDt) {
            bool goOn = o.onFrame(world);
            world.Step(dt, realDt);
            return goOn;
        });
    if (window) {
        int code = window->Run(world, o);
        if (code == WindowLoop::RunsInBrowser) {
            // The page's frames go on after this returns: the session lives
            // as long as the page.
            static_cast<void>(session.release());
            return 0;
        }
        return code;
    }
    return RunHeadless(o, world);
}

} // namespace

int RunHost(const HostOptions& options)
{
    auto session = std::make_unique<HostSession>();
    int code = RunHostIn(session, options);
    if (session && session->window && session->options.endProcessWhenDone) {
        // The game's own teardown first: its saves, the ad service, the analytics.
        session->world.reset();
        EndProcess(code);
    }
    return code;
}

#pragma once
// The game as the host runs it, headless: every type registered, scenes from
// the built "scene" bundle, the main scene "Game/Main" loaded into a fresh
// world on a private storage folder, a 540 x 960 portrait screen at 60 Hz,
// and the simulated ad SDK answering at once and closing its ads itself.
//
// The player is scripted through engine::Input exactly as the window feeds
// it: each Frame() begins the input frame, applies the queued pointer steps
// of that frame (press, move, release at screen points), steps the world by
// 1/60 s and lets the ad SDK deliver what it has to say. Tests never call
// controller operations; they tap widgets and drag units on screen.
#include "ads/AdsData.h"
#include "ads/MobileAdsMono.h"
#include "analytics/AFRecorder.h"
#include "analytics/AFTool.h"
#include "analytics/AnalyticsTypes.h"
#include "assets/ABManager.h"
#include "base/GameEvent.h"
#include "battle/BattleTypes.h"
#include "battle/Sides.h"
#include "battle/UnitController.h"
#include "battle/UnitManager.h"
#include "economy/ConfigManager.h"
#include "economy/PlayerData.h"
#include "engine/ads/MobileAds.h"
#include "engine/analytics/ProductAnalyticsService.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/SceneBundle.h"
#include "engine/core/Camera.h"
#include "engine/core/Display.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/nav/NavTypes.h"
#include "engine/render/Engine.h"
#include "engine/render/RenderRegistration.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UiTypes.h"
#include "field/BakedNavMeshes.h"
#include "field/GridManager.h"
#include "flow/FlowTypes.h"
#include "flow/GameController.h"
#include "tutorial/TutorialTypes.h"
#include "ui/GameUiTypes.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include <vector>

namespace gamefixture {

inline void RegisterOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterFlowTypes(); // the game and every layer below it
    BakedNavMeshes::Install(); // as the host: battle scenes load their baked meshes
    engine::UseSceneBundle();
}

// A save of the given level, gold and army (unit id per cell, 0 = empty).
inline PlayerData::GameData Save(int level, const std::string& gold, const std::vector<int>& cells = {})
{
    PlayerData::GameData d = PlayerData::GetInitData();
    d.level = level;
    d.gold = gold;
    d.lastLoginTime = 0; // no offline reward: set below by the fixture
    d.units.assign(PlayerData::MaxCount, std::nullopt);
    for (size_t i = 0; i < cells.size() && i < d.units.size(); ++i)
        if (cells[i])
            d.units[i] = PlayerData::BattleUnit { cells[i] };
    return d;
}

} // namespace gamefixture

// One level's record of the loaded tables changed for one test and restored when
// the tweak goes: cases whose table shape (a gift of two, a batch of two) the
// shipped tables do not have. The tables stay loaded between tests.
class LevelTweak {
public:
    explicit LevelTweak(int level)
        : record(const_cast<LevelConfig&>(ConfigManager::GetLevelConfig(level)))
        , saved(record)
    {
    }
    ~LevelTweak() { record = saved; }
    LevelTweak(const LevelTweak&) = delete;
    LevelTweak& operator=(const LevelTweak&) = delete;
    LevelConfig* operator->() { return &record; }

private:
    LevelConfig& record;
    LevelConfig saved;
};

class GameFixture : public ::testing::Test {
public:
    static constexpr float Dt = 1.0f / 60.0f;

    GameFixture()
    {
        static int serial = 0;
        dir = (std::filesystem::temp_directory_path()
            / ("mf-game-" + std::to_string(::getpid()) + "-" + std::to_string(serial++)))
                  .string();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // Tables read before Start (a test looking up a unit) come from the built bundles too.
        engine::SetDataDir(MF_TEST_DATA_DIR);
        engine::SetPersistentDataPath(dir);
    }
    ~GameFixture() override
    {
        Stop();
        engine::ads::MobileAds::Shutdown();
        engine::ProductAnalyticsService::SetCurrent(nullptr);
        std::filesystem::remove_all(dir);
    }

    // Writes the save file (before Start), with the login time set to now so
    // that no offline reward is due unless `offline`.
    void WriteSave(PlayerData::GameData data, bool offline = false)
    {
        data.lastLoginTime = static_cast<int64_t>(std::time(nullptr)) - (offline ? 7200 : 0);
        std::ofstream(dir + PlayerData::SavePath) << PlayerData::ToJson(data);
    }

    // A fresh process on the storage folder: the class-wide managers forget
    // everything, the main scene loads and the first frame runs.
    void Start(int refreshRate = 60)
    {
        Stop();
        engine::SetDataDir(MF_TEST_DATA_DIR);
        engine::SetPersistentDataPath(dir);
        engine::SetLogToStderr(false);
        gamefixture::RegisterOnce();
        ABManager::InstallProviders();
        PlayerData::Unload();
        AFTool::ForgetCache();
        analytics = std::make_shared<engine::OfflineProductAnalytics>();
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
        s.showFailureRate = 0;
        s.interstitialSeconds = 0.5f;
        s.rewardedSeconds = 0.5f;
        s.autoClose = true;
        s.seed = 5;
        engine::ads::MobileAds::ApplySettings(s);
        engine::ads::MobileAds::SetManualDelivery(true);
        engine::Display::refreshRate = refreshRate;
        engine::Display::vSyncCount = -1;
        engine::Display::targetFrameRate = -1;
        engine::Display::width = 540;
        engine::Display::height = 960;
        engine::Input::Reset();
        world = std::make_unique<engine::World>();
        auto load = engine::LoadSceneAsync(*world, "Game/Main");
        world->Step(0);
        ASSERT_NE(load->scene, nullptr) << load->error;
        world->SetActiveScene(load->scene);
        Frames(3); // the battle scene loads, the first prepare phase is set up
    }
    void Stop()
    {
        world.reset();
        engine::Input::Reset();
    }

    // ---- frames and the pointer ----------------------------------------------
    struct PointerStep {
        enum Kind { Press, Move, Release } kind;
        engine::Vector2 at;
    };
    void Frame(const std::vector<PointerStep>& steps = {})
    {
        engine::Input::BeginFrame();
        for (auto& s : steps) {
            if (s.kind == PointerStep::Press)
                engine::Input::Press(s.at);
            else if (s.kind == PointerStep::Move)
                engine::Input::Move(s.at);
            else
                engine::Input::Release(s.at);
        }
        world->Step(Dt);
        engine::ads::MobileAds::DeliverPending();
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // Frames until `done` (at most `limit`); true when reached.
    bool FramesUntil(const std::function<bool()>& done, int limit = 600)
    {
        for (int i = 0; i < limit && !done(); ++i)
            Frame();
        return done();
    }
    // A tap: press and release in one frame, then two frames for the answer.
    void Tap(engine::Vector2 p)
    {
        Frame({ { PointerStep::Move, p }, { PointerStep::Press, p }, { PointerStep::Release, p } });
        Frames(2);
    }
    // Taps the centre of a widget; fails the test when it is not on screen.
    void TapNode(engine::Node* node)
    {
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(node->ActiveInHierarchy()) << node->GetPath();
        Tap(ScreenCentre(node));
    }
    // A drag with the primary button: press at `from`, `moves` frames of
    // movement to `to`, release there; then frames for the drop to settle.
    void Drag(engine::Vector2 from, engine::Vector2 to, int moves = 8)
    {
        Frame({ { PointerStep::Move, from }, { PointerStep::Press, from } });
        Frames(3); // picked and lifted
        for (int i = 1; i <= moves; ++i) {
            float t = static_cast<float>(i) / static_cast<float>(moves);
            Frame({ { PointerStep::Move, from + (to - from) * t } });
        }
        Frame({ { PointerStep::Release, to } });
        Frames(8);
    }

    // ---- where things are on screen ------------------------------------------
    engine::Vector2 ScreenCentre(engine::Node* node)
    {
        engine::Canvas::ForceUpdateCanvases();
        auto* rect = node->GetComponent<engine::RectTransform>();
        engine::Rect r = engine::RectTransformUtility::ScreenRect(rect);
        return { r.x + r.width * 0.5f, r.y + r.height * 0.5f };
    }
    engine::Vector2 ScreenOf(engine::Vector3 world3)
    {
        engine::Vector3 s = engine::Camera::main()->WorldToScreenPoint(world3);
        return { s.x, s.y };
    }
    engine::Vector2 CellOnScreen(int cell) { return ScreenOf(Grid()->GetPos(cell)); }

    // ---- the game's state ------------------------------------------------------
    GameController* Controller() { return GameController::I(); }
    GridManager* Grid() { return PlayerManager::I()->Grid(); }
    UnitManager* Players() { return PlayerManager::I()->GetUnitManager(); }
    UnitManager* Enemies() { return EnemyManager::I()->GetUnitManager(); }
    std::string MainState() { return Controller()->FSMMain()->ActiveStateName(); }
    // Unit id per player cell, from the units standing there (0 = empty).
    std::vector<int> Army()
    {
        std::vector<int> cells(PlayerData::MaxCount, 0);
        for (UnitController* u : Players()->UnitControllers()) {
            int i = Grid()->GetIdx(u->GetNode()->GetPosition());
            if (i >= 0 && i < PlayerData::MaxCount)
                cells[static_cast<size_t>(i)] = u->config.Id;
        }
        return cells;
    }
    // Unit id per cell of the save file on disk.
    std::vector<int> SavedArmy()
    {
        std::ifstream in(dir + PlayerData::SavePath);
        nlohmann::json j = nlohmann::json::parse(in);
        std::vector<int> cells;
        for (auto& c : j["units"])
            cells.push_back(c.is_null() ? 0 : c["id"].get<int>());
        cells.resize(PlayerData::MaxCount, 0);
        return cells;
    }
    nlohmann::json SavedData()
    {
        std::ifstream in(dir + PlayerData::SavePath);
        return nlohmann::json::parse(in);
    }
    // The open page of a class (a page node under the page root), or null.
    template <class T> T* Page()
    {
        for (T* p : world->FindObjectsOfType<T>())
            if (!p->IsDestroyed() && !p->GetNode()->IsDestroyed())
                return p;
        return nullptr;
    }
    static std::string TextOf(engine::Node* node)
    {
        auto* t = node ? node->GetComponent<engine::Text>() : nullptr;
        return t ? t->GetText() : std::string("<no text>");
    }

    std::string dir;
    std::unique_ptr<engine::World> world;
    std::shared_ptr<engine::OfflineProductAnalytics> analytics;
    engine::LogCapture log;
};

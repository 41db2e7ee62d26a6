/*
 * Builds a small UI world for each test, drives it frame by frame and takes it down again. SetUp
 * redirects storage and table paths, drops cached data, creates the page roots and installs a fake
 * controller and a sound recorder. A test then taps widgets, steps the world and reads what was
 * recorded, answering queued ad requests itself when it wants their callbacks to run. Display,
 * input, paths and game data are process-wide, so SetUp and TearDown both reset data and input,
 * and the order of their steps matters.
 */
#pragma once
// A world with the page roots, the built "ui" bundle and the real tables, a
// fresh save in a temporary private storage, and a fake controller. Taps go
// through the engine's input at the centre of a widget, as a player's would.
#include "assets/ABManager.h"
#include "assets/GameAsset.h"
#include "audio/AudioManager.h"
#include "base/MathTool.h"
#include "economy/ConfigManager.h"
#include "economy/PlayerData.h"
#include "engine/core/Display.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/World.h"
#include "engine/render/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTypes.h"
#include "tests/ui/SoundRecorder.h"
#include "ui/GameUiTypes.h"
#include "ui/framework/GameControllerApi.h"
#include "ui/framework/PageManager.h"
#include "ui/framework/RewardCanvas.h"
#include "ui/widgets/UITools.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace pagetest {

// Records every call; ad requests wait in `videos` / `interstitials` until
// the test answers them (a video that is never answered failed).
struct FakeController : GameControllerApi {
    // Method names in the order they were called. Both rewarded video entry points log
    // "ShowRewardedVideo", so a request appears once whichever was used.
    std::vector<std::string> calls;
    // Entry i here and entry i of `videoFailures` belong to the same request, so whatever adds to
    // or removes from one list must do the same to the other.
    std::vector<std::function<void()>> videos;
    std::vector<std::function<void()>> videoFailures; // beside `videos`, may be empty
    std::vector<std::function<void()>> interstitials;
    // The value handed to pages that ask for the battle's damage share; a test sets it before the
    // page reads it.
    float damageProportion = 1;

    void CreateMeleeUnit() override { calls.push_back("CreateMeleeUnit"); }
    void CreateRemoteUnit() override { calls.push_back("CreateRemoteUnit"); }
    void CreateFreeMeleeUnit() override { calls.push_back("CreateFreeMeleeUnit"); }
    void CreateFreeRemoteUnit() override { calls.push_back("CreateFreeRemoteUnit"); }
    void StartBattle() override { calls.push_back("StartBattle"); }
    float GetDamageProportion() const override { return damageProportion; }
    void OnReceiveLevelReward() override { calls.push_back("OnReceiveLevelReward"); }
    void OnReceiveOfflineReward() override { calls.push_back("OnReceiveOfflineReward"); }
    void OnReceiveFlyDragonReward() override { calls.push_back("OnReceiveFlyDragonReward"); }
    void ReceiveGiveUnit() override { calls.push_back("ReceiveGiveUnit"); }
    // Passes an empty failure callback on, which keeps the two video lists equally long.
    void ShowRewardedVideo(std::function<void()> action) override { ShowRewardedVideoElse(std::move(action), {}); }
    void ShowRewardedVideoElse(std::function<void()> action, const std::function<void()>& failed) override
    {
        calls.push_back("ShowRewardedVideo");
        videos.push_back(std::move(action));
        videoFailures.push_back(failed);
    }
    void ShowInterstitial(std::function<void()> action) override
    {
        calls.push_back("ShowInterstitial");
        interstitials.push_back(std::move(action));
    }
    void GetFlyDragonReward() override { calls.push_back("GetFlyDragonReward"); }

    // Answers the oldest waiting video as watched.
    void WatchVideo()
    {
        ASSERT_FALSE(videos.empty()) << "no video was asked for";
        // The callback is copied and its entry erased before the call, because the callback may
        // ask for another video and so change these lists while it runs.
        auto action = videos.front();
        videos.erase(videos.begin());
        videoFailures.erase(videoFailures.begin());
        action();
    }
    // Answers the oldest waiting video as not watched.
    void FailVideo()
    {
        ASSERT_FALSE(videos.empty()) << "no video was asked for";
        // The reward action is dropped without being called; only the failure callback runs, if
        // the request gave one.
        auto failed = videoFailures.front();
        videos.erase(videos.begin());
        videoFailures.erase(videoFailures.begin());
        if (failed)
            failed();
    }
    void EndInterstitial()
    {
        ASSERT_FALSE(interstitials.empty()) << "no interstitial was asked for";
        auto action = interstitials.front();
        interstitials.erase(interstitials.begin());
        if (action)
            action();
    }
};

class PageFixture : public ::testing::Test {
protected:
    std::filesystem::path storage;
    std::string previousDataDir;
    // Owns all nodes and components, so `pages` and `rewards` are valid only until TearDown resets
    // it.
    std::unique_ptr<engine::World> world;
    PageManager* pages = nullptr;
    RewardCanvas* rewards = nullptr;
    FakeController controller;
    std::vector<std::string> sounds; // one-shots played, by clip name
    SoundRecorder soundOutput;

    void SetUp() override
    {
        engine::RegisterEngineTypes();
        engine::RegisterUiTypes();
        RegisterGameUiTypes();
        // The screen has a fixed size, set before the canvas exists, so that layout and tap
        // positions are the same on each run.
        engine::Display::width = 1080;
        engine::Display::height = 1920;
        engine::Input::Reset();
        // The process id keeps test processes running side by side out of each other's storage;
        // the removal clears what an earlier process with the same id may have left.
        storage = std::filesystem::temp_directory_path() / ("mf_ui_pages_" + std::to_string(::getpid()));
        std::filesystem::remove_all(storage);
        std::filesystem::create_directories(storage);
        engine::SetPersistentDataPath(storage.string());
        previousDataDir = engine::DataDir();
        engine::SetDataDir(MF_TEST_DATA_DIR);
        // Comes after both paths are set, so that data loaded from here on is read from the new
        // places.
        Fresh();
        world = std::make_unique<engine::World>();
        world->CreateNode("EventSystem")->AddComponent<engine::EventSystem>();
        engine::Node* canvas = world->CreateNode("Canvas");
        canvas->AddComponent<engine::CanvasScaler>();
        canvas->AddComponent<engine::Canvas>();
        pages = Root("PageManager", canvas)->AddComponent<PageManager>();
        rewards = Root("RewardCanvas", canvas)->AddComponent<RewardCanvas>();
        // The recorder is wired up and made the backend before the AudioManager is created, so no
        // sound can be played before it listens.
        soundOutput.onPlay = [this](const std::string& clip) { sounds.push_back(clip); };
        AudioManager::SetBackend(&soundOutput);
        world->CreateNode("Audio")->AddComponent<AudioManager>();
        GameControllerApi::Install(&controller);
    }
    void TearDown() override
    {
        // The controller and the sound backend are members of this fixture, so the global pointers
        // to them must be cleared before it dies. The world goes while the backend is still in
        // place, and the storage folder is deleted only after the cached data is dropped.
        GameControllerApi::Clear(&controller);
        world.reset();
        AudioManager::SetBackend(nullptr);
        Fresh();
        engine::SetDataDir(previousDataDir);
        std::filesystem::remove_all(storage);
        engine::Input::Reset();
    }
    // Run at both ends of a test, so that neither an earlier test's player data and assets nor
    // this one's carry over.
    static void Fresh()
    {
        PlayerData::Unload();
        ConfigManager::Unload();
        ABManager::ResetForTests();
        GameAsset::ClearCache();
    }
    // Anchors from 0 to 1 with a zero size delta stretch the root over the whole canvas, whatever
    // its size.
    engine::Node* Root(const char* name, engine::Node* canvas)
    {
        engine::Node* root = world->CreateNode(name, canvas);
        auto* rt = root->AddComponent<engine::RectTransform>();
        rt->anchorMin = { 0, 0 };
        rt->anchorMax = { 1, 1 };
        rt->SetSizeDelta({ 0, 0 });
        return root;
    }

    void Frame(float dt = 1.0f / 60.0f) { world->Step(dt); }
    // Takes seconds, not a number of frames: 0.5 at the default step gives 5 frames. The small
    // margin stops rounding in the summed `t` from adding one more, and zero seconds runs none.
    void Frames(float seconds, float dt = 0.1f)
    {
        for (float t = 0; t < seconds - 1e-4f; t += dt)
            Frame(dt);
    }
    // The screen point at the centre of a widget.
    static engine::Vector2 Centre(engine::Node* node)
    {
        // Layout is brought up to date first, since a widget just created or moved could still
        // report old corners. Corners 0 and 2 are opposite each other, so their average is the
        // centre: (590, 300) and (890, 420) give (740, 360).
        engine::Canvas::ForceUpdateCanvases();
        engine::Vector3 c[4];
        node->GetComponent<engine::RectTransform>()->GetWorldCorners(c);
        return { (c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2 };
    }
    void TapAt(engine::Vector2 p)
    {
        // Press and release fall in the same input frame, so one step sees the whole tap. The
        // second BeginFrame closes that input frame, so that a later step does not take the tap
        // for a new one.
        engine::Input::BeginFrame();
        engine::Input::Press(p);
        engine::Input::Release(p);
        Frame();
        engine::Input::BeginFrame();
    }
    void Tap(engine::Node* node)
    {
        // A failed check leaves only this helper; the calling test carries on.
        ASSERT_NE(node, nullptr);
        TapAt(Centre(node));
    }
    static std::string TextOf(engine::Node* node)
    {
        // A missing node or text component gives a marker instead of a crash, and the marker
        // differs from a label that is merely empty.
        auto* t = node ? node->GetComponent<engine::Text>() : nullptr;
        return t ? t->text : "<no text>";
    }
    static bool Shown(engine::Node* node) { return node && node->ActiveInHierarchy(); }
    static bool Grey(engine::Node* node)
    {
        // Unlike Shown, this needs a node that exists. An image without a material of its own
        // counts as not grey.
        auto* image = node->GetComponent<engine::UiImage>();
        return image && image->material && engine::Graphic::IsGrayMaterial(*image->material);
    }
    static std::string Gold(const BigDecimal& value) { return MathTool::GetGameGoldText(value); }
    // Every cell of the saved army filled (or all but `free` cells).
    static void FillArmy(int free = 0)
    {
        // The free cells are the last ones: with 15 cells, FillArmy(2) fills 0 to 12 and leaves 13
        // and 14 out of the map. The map goes in through OnChangeUnits as a whole army, not as
        // additions to the present one.
        std::map<int32_t, PlayerData::BattleUnit> cells;
        for (int i = 0; i < PlayerData::MaxCount - free; ++i)
            cells[i] = PlayerData::BattleUnit { 1001 };
        PlayerData::OnChangeUnits(cells);
    }
};

} // namespace pagetest

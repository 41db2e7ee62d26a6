// The flying dragon of the main scene (its manager and template as the scene
// holds them) under the scene's camera, with the real pages of the "ui"
// bundle: when it comes, how it flies, and what a scripted press on it does.
// Also the settings page's volume slider against the audio manager.
#include "audio/AudioManager.h"
#include "base/GameEvent.h"
#include "base/GameSetting.h"
#include "base/GuideState.h"
#include "economy/ConfigManager.h"
#include "economy/PlayerData.h"
#include "engine/core/Camera.h"
#include "engine/core/Display.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Prefs.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/nav/NavTypes.h"
#include "engine/render/Engine.h"
#include "engine/render/RenderRegistration.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiTypes.h"
#include "field/FieldTypes.h"
#include "field/FlyDragonManager.h"
#include "field/FlyDragonMono.h"
#include "ui/GameUiTypes.h"
#include "ui/framework/GameControllerApi.h"
#include "ui/framework/PageManager.h"
#include "ui/framework/RewardCanvas.h"
#include "ui/popups/FlyDragonPage.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using engine::Vector2;
using engine::Vector3;

namespace {

// Opens the dragon popup as the game controller does and plays every
// rewarded video to the end.
struct DragonController : GameControllerApi {
    // Counts of presses on the dragon, of video requests and of reward notices; the tests read the
    // first two.
    int taps = 0, videos = 0, refreshes = 0;
    // When false, a video request is counted but its action does not run, so nothing is paid.
    bool videoWatched = true;

    void CreateMeleeUnit() override { }
    void CreateRemoteUnit() override { }
    void CreateFreeMeleeUnit() override { }
    void CreateFreeRemoteUnit() override { }
    void StartBattle() override { }
    float GetDamageProportion() const override { return 0; }
    void OnReceiveLevelReward() override { }
    void OnReceiveOfflineReward() override { }
    void OnReceiveFlyDragonReward() override { ++refreshes; }
    void ReceiveGiveUnit() override { }
    // Runs the action before returning, so the reward is paid inside the same frame that handled
    // the press on the button.
    void ShowRewardedVideo(std::function<void()> action) override
    {
        ++videos;
        if (videoWatched)
            action();
    }
    void ShowInterstitial(std::function<void()> action) override { action(); }
    // Needs the RewardCanvas that SetUp builds, since the page opens on it.
    void GetFlyDragonReward() override
    {
        ++taps;
        RewardCanvas::I()->OpenPage<FlyDragonPage>();
    }
};

// Returns a copy of the first root node with this name, or a null value when there is none. The
// scene file is read and parsed again on every call. If it can't be opened the text is empty and
// parse throws.
nlohmann::json SceneRoot(const std::string& name)
{
    std::ifstream in(std::string(MF_SOURCE_DIR) + "/content/scene/Game/Main.scene.json", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    nlohmann::json scene = nlohmann::json::parse(ss.str());
    for (auto& root : scene["roots"])
        if (root["name"] == name)
            return root;
    return {};
}

// Puts the scene's own manager under a small hand-built camera and canvas instead of loading the
// whole game. Tests raise the prepare events themselves, advance simulated time with Frame or
// RunUntil, and read the outcome from the live dragons, the captured log and the counts in the
// controller.
class FlyDragonTest : public ::testing::Test {
protected:
    fs::path storage;
    std::string previousDataDir, previousStorage;
    std::unique_ptr<engine::World> world;
    FlyDragonManager* manager = nullptr;
    engine::Node* templ = nullptr;
    engine::Camera* camera = nullptr;
    engine::Node* ui = nullptr;
    DragonController controller;
    std::unique_ptr<engine::LogCapture> log;
    // Simulated seconds since SetUp. It does not restart with a phase, so later phases are timed
    // relative to its value at their start.
    float now = 0;

    void SetUp() override
    {
        RegisterGameUiTypes(); // the pages and popups the dragon opens
        RegisterFieldTypes(); // and every layer below it
        engine::Display::width = 540;
        engine::Display::height = 960;
        engine::Input::Reset();
        // The process id keeps test processes that run side by side apart; the removal below
        // clears what an earlier process with the same id may have left.
        storage = fs::temp_directory_path() / ("mf_fly_dragon_" + std::to_string(::getpid()));
        fs::remove_all(storage);
        fs::create_directories(storage);
        // Both paths are process-wide, so they are kept here for TearDown to put back.
        previousDataDir = engine::DataDir();
        previousStorage = engine::PersistentDataPath();
        engine::SetDataDir(MF_TEST_DATA_DIR);
        engine::SetPersistentDataPath(storage.string());
        engine::SetLogToStderr(false);
        ABManager::ResetForTests();
        ConfigManager::SetTableLoader(nullptr);
        // Comes after the path change, so player data loaded from here on belongs to the empty
        // folder and not to an earlier test.
        PlayerData::Unload();
        GuideState::SetRunning(false);
        GameSetting::Reload();
        GameEvent::ClearForTests();
        // Installs a pointer to a member of this fixture, so TearDown has to clear it before the
        // fixture is destroyed.
        GameControllerApi::Install(&controller);
        // Level 5 with 10 gold, past the free units: short of both unit prices.
        PlayerData::SetLevel(5);
        PlayerData::SetMeleeCount(6);
        PlayerData::SetRemoteCount(6);
        PlayerData::SetGold(BigDecimal("10"));

        world = std::make_unique<engine::World>();
        world->SetActiveScene(world->CreateScene("Main"));
        // Position, rotation and field of view come from the scene file, so screen points and
        // crossing times follow the camera the scene defines. The rest of the rig is not built.
        nlohmann::json rig = SceneRoot("CameraRig");
        engine::Node* camNode = world->CreateNode("CameraRig");
        camNode->SetTag("MainCamera");
        camNode->SetPosition(
            { rig["position"][0].get<float>(), rig["position"][1].get<float>(), rig["position"][2].get<float>() });
        camNode->SetRotation(engine::Quaternion::Euler(
            rig["rotation"][0].get<float>(), rig["rotation"][1].get<float>(), rig["rotation"][2].get<float>()));
        camera = camNode->AddComponent<engine::Camera>();
        // A scene that does not state the field of view leaves the camera's default in place.
        for (const auto& c : rig["components"])
            if (c["type"] == "Camera" && c.contains("fields") && c["fields"].contains("fieldOfView"))
                camera->fieldOfView = c["fields"]["fieldOfView"].get<float>();

        ui = world->CreateNode("UI");
        ui->AddComponent<engine::RectTransform>();
        ui->AddComponent<engine::Canvas>();
        auto* scaler = ui->AddComponent<engine::CanvasScaler>();
        scaler->uiScaleMode = engine::ScaleMode::ScaleWithScreenSize;
        // Against the 540 x 960 display both ratios are 0.5, so width and height agree on the
        // scale: a widget 200 units wide covers 100 pixels.
        scaler->referenceResolution = { 1080, 1920 };
        ui->AddComponent<engine::EventSystem>();
        for (const char* name : { "Pages", "RewardCanvas" }) {
            engine::Node* n = world->CreateNode(name, ui);
            auto* rt = n->AddComponent<engine::RectTransform>();
            // Anchors from corner to corner with a zero size delta make the rect as large as its
            // parent, so both roots cover the whole canvas.
            rt->anchorMin = { 0, 0 };
            rt->anchorMax = { 1, 1 };
            rt->SetSizeDelta({ 0, 0 });
            if (std::string(name) == "Pages")
                n->AddComponent<PageManager>();
            else
                n->AddComponent<RewardCanvas>();
        }

        nlohmann::json data = SceneRoot("FlyDragonManager");
        // A failed ASSERT leaves SetUp at once. Googletest then skips the test body but still runs
        // TearDown, which copes with a log that was not created yet.
        ASSERT_FALSE(data.is_null()) << "the main scene has no FlyDragonManager";
        auto tree = engine::LoadTree(data, "Main.scene.json");
        manager = engine::Instantiate(*tree, nullptr)->GetComponent<FlyDragonManager>();
        ASSERT_NE(manager, nullptr);
        // The node the manager makes its dragons from; tests compare a new dragon's position with
        // it.
        templ = manager->target.Get();
        ASSERT_NE(templ, nullptr);
        // Made last, so the lines counted by a test do not include messages from the setup.
        log = std::make_unique<engine::LogCapture>();
    }
    void TearDown() override
    {
        log.reset();
        // The world is destroyed while the controller is still installed, so components that reach
        // for it during teardown find it.
        world.reset();
        GameControllerApi::Clear(&controller);
        GameEvent::ClearForTests();
        PlayerData::Unload();
        GameSetting::Reload();
        ABManager::ResetForTests();
        // The silent backend is shared by the process; a changed volume would otherwise carry over
        // to the next test.
        AudioManager::Silent().SetVolume(1);
        AudioManager::Silent().Clear();
        engine::SetDataDir(previousDataDir);
        engine::SetPersistentDataPath(previousStorage);
        // Runs after the storage path is back, so the reload does not look in the folder that is
        // about to be deleted.
        engine::PrefsReload();
        engine::SetLogToStderr(true);
        fs::remove_all(storage);
        engine::Input::Reset();
    }

    void Frame(float dt = 1.0f / 60.0f)
    {
        world->Step(dt);
        now += dt;
    }
    void RunUntil(float seconds)
    {
        // The small margin absorbs rounding from adding 1/60 many times: if 180 frames sum to
        // 2.99999, RunUntil(3) stops there and does not run a 181st. A time already reached runs
        // no frame.
        while (now + 1e-4f < seconds)
            Frame();
    }
    // Log lines that are exactly `text`.
    int Lines(const std::string& text) const
    {
        int n = 0;
        // The whole message has to match. The refusal line ends with the text of the creation
        // line, so a substring search would count a refusal as a creation too.
        for (const engine::LoggedLine& l : log->Lines())
            n += l.message == text ? 1 : 0;
        return n;
    }
    // Tests expect this to be empty before the delay has passed, so the template must not show up
    // in it.
    std::vector<FlyDragonMono*> Dragons() const { return world->FindObjectsOfType<FlyDragonMono>(); }
    void PressAt(Vector2 p)
    {
        engine::Input::BeginFrame();
        engine::Input::Press(p);
        engine::Input::Release(p);
        Frame();
        // Frame does not begin an input frame here, so this closes the one with the press;
        // otherwise the frames that follow would still carry it.
        engine::Input::BeginFrame();
        Frame();
    }
    // Drops the depth, so a point behind the camera gives coordinates too. A test that needs to
    // know whether the point is in view checks z itself.
    Vector2 ScreenOf(Vector3 world) const
    {
        Vector3 s = camera->WorldToScreenPoint(world);
        return { s.x, s.y };
    }
    static Vector2 CentreOf(engine::Node* node)
    {
        engine::Canvas::ForceUpdateCanvases(); // layout is current when asked for, as before a draw
        engine::Rect r = engine::RectTransformUtility::ScreenRect(node->GetComponent<engine::RectTransform>());
        return { r.x + r.width * 0.5f, r.y + r.height * 0.5f };
    }
};

TEST_F(FlyDragonTest, TemplateFacesPositiveXAndCrossesTheVisibleFieldInAFewSeconds)
{
    auto* mono = templ->GetComponent<FlyDragonMono>();
    ASSERT_NE(mono, nullptr);
    EXPECT_NE(templ->GetComponent<engine::BoxCollider>(), nullptr) << "presses need a collider";
    // A forward x above 0.99 allows a turn of about 8 degrees from the +X axis.
    EXPECT_GT(templ->Forward().x, 0.99f);
    EXPECT_LT(templ->GetPosition().x, mono->maxX);
    EXPECT_FLOAT_EQ(manager->delayTime, 10);

    GameEvent::CallEvent(GameEventCode::OnEnterPrepare);
    // The ten-second delay plus 0.05 s, which is three frames of slack.
    RunUntil(10.05f);
    ASSERT_EQ(Dragons().size(), 1u);
    engine::Node* dragon = Dragons()[0]->GetNode();
    EXPECT_EQ(dragon->GetParent(), nullptr) << "at the top of the scene";
    // Time on screen: from the moment its centre enters the view until it leaves.
    float entered = -1, left = -1;
    // The node is read only while a dragon still exists, because it goes away with it. The limit
    // of 40 s turns a dragon that stays forever into a failed check below instead of an endless
    // loop.
    while (!Dragons().empty() && now < 40) {
        Vector3 s = camera->WorldToScreenPoint(dragon->GetPosition());
        bool visible = s.z > 0 && s.x >= 0 && s.x <= 540 && s.y >= 0 && s.y <= 960;
        if (visible && entered < 0)
            entered = now;
        // Keeps the first exit only. If the dragon vanished while still in view, this would stay
        // at -1 and the difference below would be negative, failing the lower bound.
        if (!visible && entered >= 0 && left < 0)
            left = now;
        Frame();
    }
    EXPECT_TRUE(Dragons().empty()) << "gone past maxX";
    ASSERT_GE(entered, 0) << "the dragon crosses the player's view";
    EXPECT_GT(left - entered, 1.5f);
    EXPECT_LT(left - entered, 6.0f);
    // One dragon per phase: nothing follows.
    RunUntil(now + 15);
    // Fifteen seconds is longer than the delay, so a second countdown would have shown its dragon
    // by now.
    EXPECT_TRUE(Dragons().empty());
}

TEST_F(FlyDragonTest, NoDragonWhenTheGoldAffordsAUnitOrTheBonusWasTaken)
{
    // Gold keeps no fraction: one more than the price affords the melee unit.
    PlayerData::SetGold(BigDecimal::Add(PlayerData::meleePrice().value, "1"));
    GameEvent::CallEvent(GameEventCode::OnEnterPrepare);
    // No frame has run since the event: the decision is made and logged inside the call.
    EXPECT_EQ(Lines("不满足创建飞龙"), 1);
    EXPECT_EQ(Lines("创建飞龙"), 0);
    RunUntil(12);
    EXPECT_TRUE(Dragons().empty());
    // The phase counts as running even when it brings no dragon.
    EXPECT_TRUE(manager->isPrepare);

    // Taken on this level: the next phase of the same level has none either.
    PlayerData::SetGold(BigDecimal("10"));
    PlayerData::ReceiveFlyDragonReward();
    // Taking the reward raised the gold. Setting it back to 10 leaves the taken mark as the one
    // reason to refuse.
    PlayerData::SetGold(BigDecimal("10"));
    // Without this the refusal from the first phase would make the count below two.
    log->Clear();
    GameEvent::CallEvent(GameEventCode::OnExitPrepare);
    GameEvent::CallEvent(GameEventCode::OnEnterPrepare);
    EXPECT_EQ(Lines("不满足创建飞龙"), 1);
    EXPECT_EQ(Lines("创建飞龙"), 0);
    RunUntil(now + 12);
    EXPECT_TRUE(Dragons().empty());

    // A new level clears the mark.
    PlayerData::SetLevel(6);
    PlayerData::SetGold(BigDecimal("10"));
    GameEvent::CallEvent(GameEventCode::OnEnterPrepare);
    // The log still holds the previous phase, which wrote no creation line, so the one found here
    // belongs to this phase.
    EXPECT_EQ(Lines("创建飞龙"), 1);
    RunUntil(now + 10.05f);
    EXPECT_EQ(Dragons().size(), 1u);
}

TEST_F(FlyDragonTest, TheDragonAndItsWaitEndWithThePreparePhase)
{
    // A battle started three seconds in: the wait ends with the phase, no
    // dragon over the battle or the next phase.
    GameEvent::CallEvent(GameEventCode::OnEnterPrepare);
    EXPECT_EQ(Lines("创建飞龙"), 1);
    RunUntil(3);
    GameEvent::CallEvent(GameEventCode::OnExitPrepare);
    EXPECT_FALSE(manager->isPrepare);
    // Past the tenth second, when the cancelled wait would have ended.
    RunUntil(12);
    EXPECT_TRUE(Dragons().empty());

    // Within the phase the test made at its start holds: gold that now
    // affords a unit still gets the dragon at ten seconds.
    GameEvent::CallEvent(GameEventCode::OnEnterPrepare);
    // About 12 s have passed already, so the delay is measured from here.
    const float phase = now;
    PlayerData::SetGold(BigDecimal("1000000"));
    // Three frames before the tenth second and, below, three after it: the two checks pin the
    // moment of creation between them.
    RunUntil(phase + 9.95f);
    EXPECT_TRUE(Dragons().empty());
    RunUntil(phase + 10.05f);
    ASSERT_EQ(Dragons().size(), 1u);
    // The dragon flies towards +X, so the difference in x is the distance flown since it was made.
    float flown = Dragons()[0]->GetNode()->GetPosition().x - templ->GetPosition().x;
    EXPECT_GE(flown, 0.0f);
    EXPECT_LT(flown, 0.5f) << "made just now, at the template's place";
    // The phase ends while it flies: it goes with it.
    GameEvent::CallEvent(GameEventCode::OnExitPrepare);
    // Three frames for the removal to take effect.
    RunUntil(now + 0.05f);
    EXPECT_TRUE(Dragons().empty());
}

TEST_F(FlyDragonTest, PressOnTheDragonOpensItsPopupAndAWatchedVideoPaysOnce)
{
    GameEvent::CallEvent(GameEventCode::OnEnterPrepare);
    RunUntil(10.05f);
    ASSERT_EQ(Dragons().size(), 1u);
    FlyDragonMono* dragon = Dragons()[0];
    // Fly until it is well inside the screen, whichever way it crosses it.
    auto inside = [&] {
        const float x = ScreenOf(dragon->GetNode()->GetPosition()).x;
        return x > 100 && x < 440;
    };
    while (!inside() && now < 30)
        Frame();
    ASSERT_TRUE(inside());
    Vector2 at = ScreenOf(dragon->GetNode()->GetPosition());
    ASSERT_GT(at.y, 0.0f);
    ASSERT_LT(at.y, 960.0f);

    // A press beside it does nothing.
    PressAt({ at.x, at.y > 480 ? at.y - 300 : at.y + 300 });
    // The press went 300 pixels towards the farther edge, which keeps it on the 960-pixel screen:
    // a dragon at y 600 gives 300, one at 200 gives 500.
    EXPECT_EQ(controller.taps, 0);
    ASSERT_EQ(Dragons().size(), 1u);

    // Read again because the press beside it ran two frames and the dragon flew on.
    at = ScreenOf(dragon->GetNode()->GetPosition());
    PressAt(at);
    // From here on the dragon pointer must not be used.
    EXPECT_TRUE(Dragons().empty()) << "pressed: gone";
    EXPECT_EQ(controller.taps, 1);
    auto* popup = RewardCanvas::I()->GetNode()->GetComponentInChildren<FlyDragonPage>();
    ASSERT_NE(popup, nullptr);

    // Gold and reward are read before the button is pressed, because the payment changes the gold.
    BigDecimal before = PlayerData::gold();
    BigDecimal reward = PlayerData::FlyDragonReward();
    const std::string melee = PlayerData::meleePrice().value, remote = PlayerData::remotePrice().value;
    EXPECT_EQ(reward.value, BigDecimal::CompareTo(melee, remote) > 0 ? melee : remote) << "the larger price";
    // Gold keeps no fraction.
    const std::string paid = BigDecimal::getLeftOfDot(BigDecimal::Add(before.value, reward.value));
    // Worked out while the popup is open, as the same point is pressed again after the popup has
    // closed.
    Vector2 collect = CentreOf(popup->GetNode()->Find("content/btnAdCollect"));
    PressAt(collect);
    EXPECT_EQ(controller.videos, 1);
    // The controller runs the reward action at once, so no wait for a video is needed.
    EXPECT_EQ(PlayerData::gold().value, paid);
    EXPECT_TRUE(PlayerData::IsReceiveFlyDragon());
    PressAt(collect); // the gold popup now sits there
    EXPECT_EQ(PlayerData::gold().value, paid) << "paid once";
    EXPECT_EQ(controller.videos, 1);
}

TEST_F(FlyDragonTest, PressOverThePagesBelongsToThePages)
{
    GameEvent::CallEvent(GameEventCode::OnEnterPrepare);
    RunUntil(10.05f);
    ASSERT_EQ(Dragons().size(), 1u);
    FlyDragonMono* dragon = Dragons()[0];
    // Well inside the screen, whichever way it crosses it.
    auto inside = [&] {
        const float x = ScreenOf(dragon->GetNode()->GetPosition()).x;
        return x > 100 && x < 440;
    };
    while (!inside() && now < 30)
        Frame();
    ASSERT_TRUE(inside());
    // A full-screen shade over the field (as a popup brings) takes the press.
    engine::Node* shade = world->CreateNode("shade", PageManager::I()->GetNode());
    auto* rt = shade->AddComponent<engine::RectTransform>();
    rt->anchorMin = { 0, 0 };
    rt->anchorMax = { 1, 1 };
    rt->SetSizeDelta({ 0, 0 });
    // The image makes the shade something the pointer can hit; a bare rect draws nothing.
    shade->AddComponent<engine::UiImage>();
    PressAt(ScreenOf(dragon->GetNode()->GetPosition()));
    EXPECT_EQ(controller.taps, 0);
    // Still there after the two frames of PressAt, so the press did not pass through the shade.
    EXPECT_EQ(Dragons().size(), 1u);
}

} // namespace

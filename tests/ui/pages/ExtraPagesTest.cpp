// The handbook, the settings page and the debug panel, built from the real
// "ui", "config" and "uniticon" bundles of the build and driven by scripted
// taps at the screen points of their widgets.
#include "assets/ABManager.h"
#include "audio/AudioManager.h"
#include "base/GameEvent.h"
#include "base/GameSetting.h"
#include "base/GuideState.h"
#include "base/MathTool.h"
#include "economy/ConfigManager.h"
#include "economy/PlayerData.h"
#include "engine/core/Display.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Prefs.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/render/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiTypes.h"
#include "ui/GameUiTypes.h"
#include "ui/framework/GameControllerApi.h"
#include "ui/framework/GameDebugApi.h"
#include "ui/framework/PageManager.h"
#include "ui/pages/AtlasPage.h"
#include "ui/pages/DebugUI.h"
#include "ui/pages/SettingPage.h"
#include "ui/widgets/ItemList.h"
#include "ui/widgets/ToggleList.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using engine::Vector2;

namespace {

// Records what the pages ask of the controller.
struct RecordingController : GameControllerApi, GameDebugApi {
    std::vector<std::string> calls;
    std::vector<int> levels;
    std::vector<int> unitIds;
    // Running sum over the gold requests, kept as a BigDecimal because two taps already reach
    // 20000000000, more than 32 bits hold.
    BigDecimal goldAdded { "0" };

    void CreateMeleeUnit() override { }
    void CreateRemoteUnit() override { }
    void CreateFreeMeleeUnit() override { }
    void CreateFreeRemoteUnit() override { }
    void StartBattle() override { }
    float GetDamageProportion() const override { return 0; }
    void OnReceiveLevelReward() override { }
    void OnReceiveOfflineReward() override { }
    void OnReceiveFlyDragonReward() override { }
    void ReceiveGiveUnit() override { }
    // The action runs inside the call, as if the video had ended at once, so its effects are there
    // when the call returns. An empty function would throw here.
    void ShowRewardedVideo(std::function<void()> action) override { action(); }
    void ShowInterstitial(std::function<void()> action) override { action(); }
    void GetFlyDragonReward() override { calls.push_back("GetFlyDragonReward"); }
    void AddGold_Debug(const BigDecimal& value) override
    {
        calls.push_back("AddGold_Debug");
        goldAdded = BigDecimal::Add(goldAdded.value, value.value);
    }
    void ClearGold_Debug() override { calls.push_back("ClearGold_Debug"); }
    void ChangeLevel_Debug(int value) override { levels.push_back(value); }
    void CreateUnit_Debug(const ArmsConfig& config) override { unitIds.push_back(config.Id); }
    void ClearUnit_Debug() override { calls.push_back("ClearUnit_Debug"); }
};

// Reads a whole file below MF_SOURCE_DIR, which the build has to define. A file that cannot be
// opened yields an empty string, on which the json parser in MainSceneNode then throws.
std::string ReadSource(const std::string& relative)
{
    std::ifstream in(std::string(MF_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The debug panel node as the main scene holds it (under the UI canvas).
nlohmann::json MainSceneNode(const std::string& rootName, const std::string& childName)
{
    nlohmann::json scene = nlohmann::json::parse(ReadSource("content/scene/Game/Main.scene.json"));
    for (auto& root : scene["roots"]) {
        if (root["name"] != rootName)
            continue;
        if (childName.empty())
            return root;
        for (auto& child : root["children"])
            if (child["name"] == childName)
                return child;
    }
    return {};
}

// The sound output as the settings page reaches it: counts volume changes.
struct CountingAudio : engine::SilentAudioBackend {
    // Points at the fixture's counter and is followed without a check, so it must be set before
    // the backend is installed: adding the AudioManager already sets the volume.
    int* volumeUpdates = nullptr;
    void SetVolume(float volume) override
    {
        ++*volumeUpdates;
        engine::SilentAudioBackend::SetVolume(volume);
    }
};

// Gives every test a fresh world with one canvas and one page root, on a storage folder of its
// own. Paths, controller, audio backend and caches are global, so what SetUp installs TearDown has
// to take back, or it would reach into the next test.
class ExtraPagesTest : public ::testing::Test {
protected:
    fs::path storage;
    std::string previousDataDir, previousStorage;
    std::unique_ptr<engine::World> world;
    engine::Node* canvas = nullptr;
    PageManager* pages = nullptr;
    RecordingController controller;
    int volumeUpdates = 0;
    CountingAudio audio;

    void SetUp() override
    {
        engine::RegisterEngineTypes();
        engine::RegisterUiTypes();
        RegisterGameUiTypes();
        engine::Display::width = 540;
        engine::Display::height = 960;
        engine::Input::Reset();
        // The process id keeps test programs that run side by side out of each other's folder;
        // leftovers under the same name are removed first.
        storage = fs::temp_directory_path() / ("mf_extra_pages_" + std::to_string(::getpid()));
        fs::remove_all(storage);
        fs::create_directories(storage);
        previousDataDir = engine::DataDir();
        previousStorage = engine::PersistentDataPath();
        engine::SetDataDir(MF_TEST_DATA_DIR);
        engine::SetPersistentDataPath(storage.string());
        // The caches are dropped after the paths have changed, so that what is loaded next comes
        // from the test data and the empty storage.
        ABManager::ResetForTests();
        ConfigManager::SetTableLoader(nullptr);
        PlayerData::Unload();
        GameSetting::Reload();
        GameEvent::ClearForTests();
        // One object serves both interfaces, so game and debug requests end up in the same
        // records.
        GameControllerApi::Install(&controller);
        GameDebugApi::Install(&controller);
        audio.volumeUpdates = &volumeUpdates;
        AudioManager::SetBackend(&audio);

        world = std::make_unique<engine::World>();
        canvas = world->CreateNode("UI");
        auto* crt = canvas->AddComponent<engine::RectTransform>();
        crt->anchorMin = { 0, 0 };
        crt->anchorMax = { 1, 1 };
        crt->SetSizeDelta({ 0, 0 });
        canvas->AddComponent<engine::Canvas>();
        auto* scaler = canvas->AddComponent<engine::CanvasScaler>();
        scaler->uiScaleMode = engine::ScaleMode(1);
        // The main scene's user-interface canvas, as the pages are drawn in it.
        const nlohmann::json uiRoot = MainSceneNode("UI", "");
        for (const auto& c : uiRoot["components"])
            if (c["type"] == "CanvasScaler")
                scaler->referenceResolution = { c["fields"]["referenceResolution"][0].get<float>(),
                    c["fields"]["referenceResolution"][1].get<float>() };
        scaler->matchWidthOrHeight = 0.5f;
        canvas->AddComponent<engine::EventSystem>();
        engine::Node* root = world->CreateNode("Pages", canvas);
        auto* rt = root->AddComponent<engine::RectTransform>();
        rt->anchorMin = { 0, 0 };
        rt->anchorMax = { 1, 1 };
        rt->SetSizeDelta({ 0, 0 });
        // Opened pages become children of this node, so its child count tells how many are open.
        pages = root->AddComponent<PageManager>();
        // The game's audio manager applies the volume; its wake-up sets it once.
        world->CreateNode("Audio")->AddComponent<AudioManager>();
        // Back to 0, so that a test counts just the changes it causes itself.
        volumeUpdates = 0;
    }
    void TearDown() override
    {
        // The world goes first, while the controller and the audio backend are still installed for
        // components that use them as they are destroyed.
        world.reset();
        GameControllerApi::Clear(&controller);
        GameDebugApi::Clear(&controller);
        // The backend is a member of the fixture and must not stay installed after it is gone.
        AudioManager::SetBackend(nullptr);
        DebugUI::enabledByHost = false;
        GameEvent::ClearForTests();
        PlayerData::Unload();
        GameSetting::Reload();
        ABManager::ResetForTests();
        engine::SetDataDir(previousDataDir);
        engine::SetPersistentDataPath(previousStorage);
        // Read again only now that the old path is back, so no values from the test's storage
        // remain.
        engine::PrefsReload();
        fs::remove_all(storage);
        engine::Input::Reset();
    }

    void Frame() { world->Step(1.0f / 60.0f); }
    static Vector2 CentreOf(engine::Node* node)
    {
        engine::Canvas::ForceUpdateCanvases(); // layout is current when asked for, as before a draw
        engine::Rect r = engine::RectTransformUtility::ScreenRect(node->GetComponent<engine::RectTransform>());
        return { r.x + r.width * 0.5f, r.y + r.height * 0.5f };
    }
    // Press and release fall into one input frame, which the first step handles as a click. The
    // second step runs without input, so that closing a page and similar after-effects are done
    // before the test looks.
    void TapAt(Vector2 p)
    {
        engine::Input::BeginFrame();
        engine::Input::Press(p);
        engine::Input::Release(p);
        Frame();
        engine::Input::BeginFrame();
        Frame();
    }
    void Tap(engine::Node* node)
    {
        // A fatal failure in a helper leaves only the helper; the test itself runs on.
        ASSERT_NE(node, nullptr);
        TapAt(CentreOf(node));
    }
    // Presses at `from`, moves to `to` over a few frames and releases.
    void Drag(Vector2 from, Vector2 to)
    {
        engine::Input::BeginFrame();
        engine::Input::Press(from);
        Frame();
        // Four equal steps, the last one on the target: from x 100 to 20 the pointer visits 80,
        // 60, 40 and 20, so the release adds no jump of its own.
        for (int i = 1; i <= 4; ++i) {
            engine::Input::BeginFrame();
            engine::Input::Move({ from.x + (to.x - from.x) * float(i) / 4, from.y + (to.y - from.y) * float(i) / 4 });
            Frame();
        }
        engine::Input::BeginFrame();
        engine::Input::Release(to);
        Frame();
        engine::Input::BeginFrame();
    }
    void SetMaxIds(int melee, int remote)
    {
        PlayerData::SetMeleeMaxId(melee);
        PlayerData::SetRemoteMaxId(remote);
    }
    static engine::Text* TitleOf(engine::Node* tab) { return tab->Find("text")->GetComponent<engine::Text>(); }
};

TEST_F(ExtraPagesTest, HandbookUnlocksUpToTheHighestGradeAndTabsReuseTheGrid)
{
    // 1003 opens the first three melee cells, 1001 to 1003. 2000 lies just below 2001, the first
    // ranged id, so no ranged cell is open.
    SetMaxIds(1003, 2000);
    AtlasPage* page = pages->OpenPage<AtlasPage>();
    ASSERT_NE(page, nullptr);
    Frame();
    ItemList* grid = page->itemList.Get();
    ASSERT_EQ(page->curSelectArms.size(), 20u);
    ASSERT_EQ(grid->itemList.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        engine::Node* item = grid->itemList[size_t(i)];
        const ArmsConfig& c = *page->curSelectArms[size_t(i)];
        EXPECT_EQ(c.Id, 1001 + i) << "melee grades in table order";
        // The highest grade itself counts as reached: cell 2 with id 1003 is open, cell 3 with id
        // 1004 is locked.
        bool unlocked = c.Id <= 1003;
        EXPECT_EQ(item->Find("unlock")->ActiveSelf(), unlocked);
        EXPECT_EQ(item->Find("lock")->ActiveSelf(), !unlocked);
        if (unlocked) {
            EXPECT_EQ(item->Find("unlock/txtName")->GetComponent<engine::Text>()->text, c.Name);
            EXPECT_EQ(item->Find("unlock/txtHp")->GetComponent<engine::Text>()->text, MathTool::GetGameAttrText(c.Hp));
            EXPECT_EQ(
                item->Find("unlock/txtAtk")->GetComponent<engine::Text>()->text, MathTool::GetGameAttrText(c.Atk));
            EXPECT_EQ(item->Find("unlock/imgIcon")->GetComponent<engine::UiImage>()->GetSpritePtr(),
                ABManager::I().GetUnitIcon(c.Icon));
        } else {
            EXPECT_EQ(item->Find("lock/imgIcon")->GetComponent<engine::UiImage>()->GetSpritePtr(),
                ABManager::I().GetUnitIcon(c.LockIcon));
        }
    }
    // Cells of the grid do not overlap and stay on the screen.
    Frame();
    engine::Canvas::ForceUpdateCanvases();
    engine::Rect first
        = engine::RectTransformUtility::ScreenRect(grid->itemList[0]->GetComponent<engine::RectTransform>());
    engine::Rect second
        = engine::RectTransformUtility::ScreenRect(grid->itemList[1]->GetComponent<engine::RectTransform>());
    engine::Rect last
        = engine::RectTransformUtility::ScreenRect(grid->itemList[19]->GetComponent<engine::RectTransform>());
    EXPECT_GE(second.x, first.x + first.width);
    EXPECT_GE(last.y, 0.0f);
    EXPECT_LE(last.x + last.width, 540.0f);

    engine::Node* meleeTab = page->toggleList->toggles[0]->GetNode();
    engine::Node* rangedTab = page->toggleList->toggles[1]->GetNode();
    EXPECT_EQ(TitleOf(meleeTab)->text, "Melee");
    EXPECT_EQ(TitleOf(rangedTab)->text, "Ranged");
    EXPECT_EQ(TitleOf(meleeTab)->color, page->selectColor);
    EXPECT_EQ(TitleOf(rangedTab)->color, page->unSelectColor);

    // A copy of the node pointers, since the list itself could change on the tap; equal pointers
    // afterwards prove that the cells were filled again and not rebuilt.
    std::vector<engine::Node*> before = grid->itemList;
    Tap(rangedTab);
    EXPECT_EQ(TitleOf(meleeTab)->color, page->unSelectColor) << "the old tab's title";
    EXPECT_EQ(TitleOf(rangedTab)->color, page->selectColor) << "the new tab's title";
    ASSERT_EQ(page->curSelectArms.size(), 20u);
    EXPECT_EQ(page->curSelectArms[0]->Id, 2001);
    EXPECT_EQ(grid->itemList, before) << "the grid's nodes are reused";
    for (engine::Node* item : grid->itemList)
        EXPECT_TRUE(item->Find("lock")->ActiveSelf()) << "no ranged grade reached yet";

    // A tap on the panel keeps the page; one on the dimmed field below it closes the handbook.
    TapAt(CentreOf(grid->GetNode()));
    EXPECT_EQ(pages->GetNode()->ChildCount(), 1);
    TapAt({ 8, 8 });
    EXPECT_EQ(pages->GetNode()->ChildCount(), 0);
}

TEST_F(ExtraPagesTest, HandbookCloseButtonAndLongNamesFitTheirCells)
{
    // With the highest ids reached, the cells show their names; a locked cell would have its name
    // hidden. 1020 is the last of the twenty melee grades that start at 1001.
    SetMaxIds(1020, 2020);
    AtlasPage* page = pages->OpenPage<AtlasPage>();
    Frame();
    Tap(page->toggleList->toggles[1]->GetNode());
    for (engine::Node* item : page->itemList->itemList) {
        auto* name = item->Find("unlock/txtName")->GetComponent<engine::Text>();
        // The half unit of slack absorbs rounding in the text measurement. A long name may be set
        // smaller to fit, but the next check keeps it from growing beyond the page's nameFontSize.
        EXPECT_LE(name->PreferredSize().x, name->GetNode()->GetComponent<engine::RectTransform>()->Size().x + 0.5f)
            << name->text;
        EXPECT_LE(name->fontSize, page->nameFontSize);
    }
    Tap(page->btnClose->GetNode());
    EXPECT_EQ(pages->GetNode()->ChildCount(), 0);
}

TEST_F(ExtraPagesTest, VolumeSliderAppliesAtOnceAndReopeningAfterSaveShowsTheSavedValues)
{
    // The prefab is a template: Create makes the page that is shown, and the test uses it again
    // later to open a second one.
    SettingPage* templ = ABManager::I().SettingPagePrefab();
    ASSERT_NE(templ, nullptr);
    SettingPage* page = templ->Create();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetNode()->GetParent(), pages->GetNode());
    EXPECT_EQ(SettingPage::I(), page);
    Frame();
    EXPECT_FLOAT_EQ(page->VolumeSlider->GetValue(), 1.0f) << "the stored default";
    EXPECT_EQ(volumeUpdates, 0) << "showing the values writes nothing back";

    engine::Canvas::ForceUpdateCanvases();
    engine::Rect bar = engine::RectTransformUtility::ScreenRect(
        page->VolumeSlider->GetNode()->GetComponent<engine::RectTransform>());
    Vector2 handle = CentreOf(page->VolumeSlider->handleRect->GetNode());
    Drag(handle, { bar.x + bar.width * 0.25f, bar.y + bar.height * 0.5f });
    float volume = GameSetting::Volume();
    // The drag ends at a quarter of the bar, but the value follows the handle's own travel, which
    // need not match the bar's width; 0.2 either way allows for that.
    EXPECT_GT(volume, 0.05f);
    EXPECT_LT(volume, 0.45f);
    EXPECT_GE(volumeUpdates, 1) << "applied to the sound output while dragging";
    EXPECT_FLOAT_EQ(page->VolumeSlider->GetValue(), volume);

    engine::Rect vib = engine::RectTransformUtility::ScreenRect(
        page->VibrateSlider->GetNode()->GetComponent<engine::RectTransform>());
    TapAt({ vib.x + 2, vib.y + vib.height * 0.5f });
    EXPECT_LT(GameSetting::Vibrate(), 0.1f);
    // The new volume is live in GameSetting by now, while the storage, empty since SetUp, must
    // still lack the key.
    EXPECT_FALSE(engine::PrefsHasKey("Volume")) << "nothing stored before Save";

    Tap(page->GetNode()->Find("panel/btnOk"));
    EXPECT_EQ(pages->GetNode()->ChildCount(), 0);
    // Reload drops the values held in memory; without it the next check would pass even if nothing
    // had been stored.
    GameSetting::Reload();
    EXPECT_FLOAT_EQ(GameSetting::Volume(), volume) << "stored by Save";

    SettingPage* again = templ->Create();
    Frame();
    EXPECT_FLOAT_EQ(again->VolumeSlider->GetValue(), volume);
    EXPECT_LT(again->VibrateSlider->GetValue(), 0.1f);
    // The corner cross saves too.
    Tap(again->GetNode()->Find("panel/btnClose"));
    EXPECT_EQ(pages->GetNode()->ChildCount(), 0);
}

// Adds the debug panel to the fixture. A test has to call Build first, as debug is null until
// then.
class DebugPanelTest : public ExtraPagesTest {
protected:
    DebugUI* debug = nullptr;

    void Build(bool enabledByHost)
    {
        DebugUI::enabledByHost = enabledByHost;
        nlohmann::json data = MainSceneNode("UI", "Debug");
        ASSERT_FALSE(data.is_null()) << "the main scene has no UI/Debug node";
        // References in the scene are relative to the scene root "UI".
        nlohmann::json holder = { { "name", "UI" }, { "children", nlohmann::json::array({ data }) } };
        // The loaded tree is just a template that dies with this function; the nodes the tests use
        // are the copy placed under the canvas.
        auto tree = engine::LoadTree(holder, "Main.scene.json");
        engine::Node* ui = engine::Instantiate(*tree, canvas);
        debug = ui->GetComponentInChildren<DebugUI>(true);
        ASSERT_NE(debug, nullptr);
        Frame();
    }
    void Type(engine::InputField* field, const std::string& text) { field->SetText(text); }
};

TEST_F(DebugPanelTest, ButtonsReachTheControllerAndLevelInputsBelowThreeJumpToThree)
{
    Build(true);
    engine::Node* panel = debug->panel.Get();
    GameEvent::CallEvent(GameEventCode::OnEnterPrepare);
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_FALSE(debug->content->ActiveSelf()) << "folded at first";
    Tap(debug->btnDebug->GetNode());
    ASSERT_TRUE(debug->content->ActiveInHierarchy());

    Tap(debug->btnAddGold->GetNode());
    Tap(debug->btnAddGold->GetNode());
    EXPECT_EQ(controller.goldAdded.value, "20000000000");
    Tap(debug->btnClearGold->GetNode());
    Tap(debug->btnClearUnit->GetNode());
    EXPECT_EQ(controller.calls,
        (std::vector<std::string> { "AddGold_Debug", "AddGold_Debug", "ClearGold_Debug", "ClearUnit_Debug" }));

    // An empty field parses as 0, so it falls under the same lower bound as 0 and 2: these three
    // inputs give 3, while 3 and 57 pass unchanged.
    for (const char* input : { "0", "2", "", "3", "57" }) {
        Type(debug->inputLevel.Get(), input);
        Tap(debug->btnChangeLevel->GetNode());
    }
    EXPECT_EQ(controller.levels, (std::vector<int> { 3, 3, 3, 3, 57 }));

    // 1005 and 2003 have a configuration and reach the controller; 999 and the empty field, which
    // parses as 0, have none.
    for (const char* input : { "1005", "2003", "999", "" }) {
        Type(debug->inputUnit.Get(), input);
        Tap(debug->btnCreateUnit->GetNode());
    }
    EXPECT_EQ(controller.unitIds, (std::vector<int> { 1005, 2003 }))
        << "identifiers without a configuration do nothing";

    // The fold survives the phases; a guide hides the panel.
    GameEvent::CallEvent(GameEventCode::OnExitPrepare);
    EXPECT_FALSE(panel->ActiveSelf());
    GuideState::SetRunning(true);
    GameEvent::CallEvent(GameEventCode::OnEnterPrepare);
    EXPECT_FALSE(panel->ActiveSelf());
    // The guide flag is cleared before the event is sent again, because the panel is judged on
    // entering the phase.
    GuideState::SetRunning(false);
    GameEvent::CallEvent(GameEventCode::OnEnterPrepare);
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_TRUE(debug->content->ActiveSelf());
    Tap(debug->btnDebug->GetNode());
    EXPECT_FALSE(debug->content->ActiveSelf());
}

TEST_F(DebugPanelTest, ANormalRunNeverShowsThePanel)
{
    // Checked both before and after the event, because entering the prepare phase is what shows
    // the panel in an enabled run.
    Build(false);
    EXPECT_FALSE(debug->panel->ActiveSelf());
    GameEvent::CallEvent(GameEventCode::OnEnterPrepare);
    EXPECT_FALSE(debug->panel->ActiveSelf());
}

TEST_F(DebugPanelTest, PanelGoneFromTheSceneIsNotCalledAgain)
{
    Build(true);
    // Destroys the node at once instead of at the end of a frame, so the event right after it
    // finds the panel gone; reaching the end without a crash is the result that counts.
    engine::DestroyImmediate(debug->GetNode());
    GameEvent::CallEvent(GameEventCode::OnEnterPrepare); // would touch a dead panel
    SUCCEED();
}

TEST(DebugUIParse, WholeNumbersAsTyped)
{
    struct Case {
        const char* text;
        int32_t value;
    };
    // Blanks around the number and a sign are accepted, but trailing letters turn the whole text
    // into 0. 2147483647 is the largest 32-bit value and is kept; 99999999999 does not fit and
    // gives 0 instead of being cut to the limit.
    for (Case c : { Case { "57", 57 }, { " 12 ", 12 }, { "+4", 4 }, { "-3", -3 }, { "", 0 }, { "abc", 0 }, { "12x", 0 },
             { "99999999999", 0 }, { "2147483647", 2147483647 } })
        EXPECT_EQ(DebugUI::ParseWholeNumber(c.text), c.value) << '"' << c.text << '"';
}

} // namespace

namespace {

// Thumb-sized buttons (64 pixels of the 540 x 960 window) and texts of at
// least 20 window pixels (40 canvas units), as on every other page.
void CheckScreenRules(engine::Node* root, const char* name)
{
    // Pages may reach this check straight after being created, with no frame in between, so the
    // layout has to be computed here.
    engine::Canvas::ForceUpdateCanvases();
    for (auto* button : root->GetComponentsInChildren<engine::Button>(true)) {
        // A button named mask is exempt from the size rule; its texts, if there are some, are
        // still checked below.
        if (button->GetNode()->GetName() == "mask")
            continue;
        engine::Vector3 c[4];
        button->GetNode()->GetComponent<engine::RectTransform>()->GetWorldCorners(c);
        // Corners 0 and 2 lie opposite each other, so their differences are width and height. The
        // smaller side counts: 120 by 60 would fail with 60.
        EXPECT_GE(std::min(c[2].x - c[0].x, c[2].y - c[0].y), 64.0f) << name << " " << button->GetNode()->GetPath();
    }
    for (auto* text : root->GetComponentsInChildren<engine::Text>(true))
        EXPECT_GE(text->fontSize, 40) << name << " " << text->GetNode()->GetPath();
}

TEST_F(DebugPanelTest, ButtonsAreThumbSizedAndTextsReadable)
{
    Build(true);
    CheckScreenRules(debug->GetNode(), "Debug");
    CheckScreenRules(ABManager::I().SettingPagePrefab()->Create()->GetNode(), "SetPage");
    CheckScreenRules(pages->OpenPage<AtlasPage>()->GetNode(), "AtlasPage");
}

} // namespace

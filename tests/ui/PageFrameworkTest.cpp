/*
 * Checks the page framework against a real engine world: opening pages from templates, recycled
 * list and tab items, button bindings, and four kinds of timed notice or cover. The fixture packs
 * small JSON templates into bundles in a temporary folder, points the engine's data folder there
 * and builds a canvas with a page root, a reward root and audio. Tests then open pages, tap at
 * screen coordinates and step the world by fixed amounts, so timings can be checked frame by
 * frame. Sounds and button actions share one trace, which is how their order is compared.
 * Process-wide caches, the data folder and the sound backend are set up before each test and put
 * back afterwards.
 */
#include "assets/ABManager.h"
#include "assets/GameAsset.h"
#include "audio/AudioManager.h"
#include "base/ExceptionTool.h"
#include "engine/assets/BundleAssets.h"
#include "engine/assets/BundleWriter.h"
#include "engine/core/Display.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiTypes.h"
#include "tests/ui/SoundRecorder.h"
#include "ui/GameUiTypes.h"
#include "ui/framework/PageManager.h"
#include "ui/framework/RewardCanvas.h"
#include "ui/pages/Loading.h"
#include "ui/popups/ISTip.h"
#include "ui/popups/TipPage.h"
#include "ui/popups/UGUITip.h"
#include "ui/widgets/ItemList.h"
#include "ui/widgets/ToggleList.h"
#include "ui/widgets/UITools.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace fs = std::filesystem;
using engine::Vector2;

// Test pages; their template names are their class names.
struct ProbePage : BasePage {
    // Counts OnOpen calls, so a page opened twice by mistake shows up as 2.
    int opens = 0;
    // Stays empty unless the page was opened with exactly an int; the pointer form of any_cast
    // gives null for another type or no argument instead of throwing.
    std::optional<int> number;
    void OnOpen(const std::any& arg) override
    {
        ++opens;
        if (const int* n = std::any_cast<int>(&arg))
            number = *n;
    }
};
// Neither registered nor put in a bundle, so opening it must fail at the template lookup.
struct MissingPage : BasePage { };
// Registered and bundled, but its template is a bare node without this component, so opening it
// fails one step later than MissingPage.
struct NotAPage : BasePage { };

namespace {

// A page with an item list, a tab bar with a marker and two buttons.
const char* kProbePage = R"({"name": "ProbePage",
  "components": [{"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
                 {"type": "ProbePage"}],
  "children": [
    {"name": "list", "components": [{"type": "RectTransform"},
        {"type": "ItemList", "fields": {"content": {"ref": "list/content"}, "template": {"ref": "list/content/item"}}}],
     "children": [{"name": "content", "components": [{"type": "RectTransform"}],
                   "children": [{"name": "item", "components": [{"type": "RectTransform"}]}]}]},
    {"name": "tabs", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [1080, 100]}},
        {"type": "ToggleList", "fields": {"content": {"ref": "tabs/content"}, "template": {"ref": "tabs/content/tab"},
                                          "slider": {"ref": "tabs/marker"}}}],
     "children": [
        {"name": "content", "components": [{"type": "RectTransform"}, {"type": "ToggleGroup"}],
         "children": [{"name": "tab", "components": [
             {"type": "RectTransform", "fields": {"sizeDelta": [200, 100]}}, {"type": "Image"},
             {"type": "Toggle", "fields": {"group": {"ref": "tabs/content"}}}]}]},
        {"name": "marker", "components": [{"type": "RectTransform", "fields": {"anchoredPosition": [0, -100]}}]}]},
    {"name": "btn", "components": [{"type": "RectTransform", "fields": {"anchoredPosition": [0, -600], "sizeDelta": [300, 120]}},
                                   {"type": "Image"}, {"type": "Button"}],
     "children": [{"name": "label", "components": [{"type": "RectTransform"}, {"type": "Text", "fields": {"raycastTarget": false}}]}]}]})";

// The template sets no references, so the test also shows that TipPage finds its animator and the
// RewardVideoTip child without them.
const char* kTipPage = R"({"name": "TipPage",
  "components": [{"type": "RectTransform"}, {"type": "Animator"}, {"type": "TipPage"}],
  "children": [{"name": "RewardVideoTip", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]})";

// Goes into the builtin bundle rather than the ui one, under the name UI/UGUITip.
const char* kUGUITip = R"({"name": "UGUITip",
  "components": [{"type": "RectTransform", "fields": {"sizeDelta": [600, 80]}}, {"type": "UGUITip"}],
  "children": [{"name": "bg", "components": [{"type": "RectTransform"}],
                "children": [{"name": "txt", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}]})";

// Builds a fresh world for each test and removes it again; the node and component pointers below
// belong to that world and are dead once TearDown has reset it.
class PageFrameworkTest : public ::testing::Test {
protected:
    // Carries the process id, so test processes running side by side do not delete each other's
    // bundles.
    fs::path dir;
    // The data folder in force before SetUp, restored by TearDown because the setting outlives the
    // fixture.
    std::string previousDataDir;
    std::unique_ptr<engine::World> world;
    engine::Node* canvas = nullptr;
    PageManager* pages = nullptr;
    RewardCanvas* rewards = nullptr;
    // Receives sound entries from the backend and action entries from the tests' callbacks, in the
    // order they happen.
    std::vector<std::string> trace;
    // AudioManager keeps a pointer to this member, so TearDown must uninstall it before the
    // fixture is destroyed.
    SoundRecorder soundOutput;

    void SetUp() override
    {
        // Types are registered before a template is instantiated, since templates name their
        // components by string.
        engine::RegisterEngineTypes();
        engine::RegisterUiTypes();
        RegisterGameUiTypes();
        engine::RegisterType<ProbePage>("ProbePage");
        engine::RegisterType<NotAPage>("NotAPage");
        // With this size one canvas unit is one screen pixel: the button at y -600 from the centre
        // is tapped at 960 - 600 = 360.
        engine::Display::width = 1080;
        engine::Display::height = 1920;
        engine::Input::Reset();
        dir = fs::temp_directory_path() / ("mf_ui_test_" + std::to_string(::getpid()));
        // Clears leftovers of an earlier run that ended before TearDown and happened to have the
        // same process id.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // MissingPage is left out on purpose, and NotAPage gets a template without its component;
        // the error cases of the first test depend on both.
        WriteBundle("ui",
            { { "ProbePage", engine::AssetKind::Template, kProbePage },
                { "TipPage", engine::AssetKind::Template, kTipPage },
                { "NotAPage", engine::AssetKind::Template, R"({"name": "NotAPage"})" } });
        // The button sounds the tests tap: a WAV header is all a clip needs here.
        const std::string wav("RIFF\0\0\0\0WAVE", 12);
        // The clip bytes are built with an explicit length of 12, because the header contains zero
        // bytes that would otherwise end the string after RIFF.
        WriteBundle(
            "audio", { { "buy", engine::AssetKind::AudioClip, wav }, { "click", engine::AssetKind::AudioClip, wav } });
        WriteBundle("builtin",
            { { "UI/UGUITip", engine::AssetKind::Template, kUGUITip },
                { "UIGray", engine::AssetKind::Material, R"({"shader": "ui", "color": [0.5, 0.5, 0.5, 1]})" } });
        // Must be read before SetDataDir replaces it, or TearDown would restore the temporary
        // folder.
        previousDataDir = engine::DataDir();
        engine::SetDataDir(dir.string());
        // Drops whatever earlier tests cached, now that the data folder points at the new bundles.
        Fresh();
        world = std::make_unique<engine::World>();
        // Turns the simulated presses into clicks on buttons and toggles; Tap relies on it.
        world->CreateNode("EventSystem")->AddComponent<engine::EventSystem>();
        canvas = world->CreateNode("Canvas");
        canvas->AddComponent<engine::CanvasScaler>();
        canvas->AddComponent<engine::Canvas>();
        engine::Node* root = world->CreateNode("Pages", canvas);
        auto* rt = root->AddComponent<engine::RectTransform>();
        // Stretching the root over the canvas lets a page that stretches too cover the full 1080 x
        // 1920, which the tap coordinates assume.
        rt->anchorMin = { 0, 0 };
        rt->anchorMax = { 1, 1 };
        rt->SetSizeDelta({ 0, 0 });
        pages = root->AddComponent<PageManager>();
        // A second opener beside the page root, used to show that a page lands under whichever one
        // opened it.
        engine::Node* rewardRoot = world->CreateNode("Rewards", canvas);
        rewardRoot->AddComponent<engine::RectTransform>();
        rewards = rewardRoot->AddComponent<RewardCanvas>();
        // Captures this, which is fine as long as the backend is uninstalled before the fixture
        // goes. One test replaces this callback with one that throws.
        soundOutput.onPlay = [this](const std::string& clip) { trace.push_back("sound " + clip); };
        AudioManager::SetBackend(&soundOutput);
        world->CreateNode("Audio")->AddComponent<AudioManager>();
    }
    void TearDown() override
    {
        // The world goes first, while the sound backend, the bundles and the data folder its
        // components may use are still in place.
        world.reset();
        AudioManager::SetBackend(nullptr);
        Fresh();
        engine::SetDataDir(previousDataDir);
        // Comes after Fresh and the restored data folder, so nothing is left pointing at the
        // deleted files.
        fs::remove_all(dir);
        engine::Input::Reset();
    }
    // Resets the process-wide caches for bundles, builtin resources, assets and the notice
    // template. Runs on both sides of a test, so neither this fixture's assets nor those of other
    // suites leak across.
    static void Fresh()
    {
        ABManager::ResetForTests();
        engine::ResetBuiltinResources();
        GameAsset::ClearCache();
        UGUITip::ResetCache();
    }
    // Returns void because ASSERT_TRUE may only be used in such a function; a failed build reports
    // the builder's error text.
    void WriteBundle(const std::string& name, std::vector<engine::BundleItem> items)
    {
        std::string bytes, error;
        ASSERT_TRUE(engine::BuildBundle(std::move(items), bytes, &error)) << error;
        // The temporary stream closes at the end of this statement, so the bundle is completely
        // written before anything loads it.
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    // The default step of 0.25 s is exact in binary, so sums such as 8 * 0.25 = 2 hit time limits
    // without rounding error.
    void Frame(float dt = 0.25f) { world->Step(dt); }
    // Presses and releases at one point within a single input frame, then steps the world once so
    // the click is handled. The closing BeginFrame starts a new input frame, so a later Frame does
    // not see the same press again. Note that each tap also advances time by a sixtieth of a
    // second.
    void Tap(Vector2 p)
    {
        engine::Input::BeginFrame();
        engine::Input::Press(p);
        engine::Input::Release(p);
        Frame(1.0f / 60.0f);
        engine::Input::BeginFrame();
    }
};

TEST_F(PageFrameworkTest, OpenPageClonesUnderTheOpenerAndOpensOnce)
{
    ProbePage* p = pages->OpenPage<ProbePage>(42);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetNode()->GetParent(), pages->GetNode());
    EXPECT_EQ(p->opens, 1);
    EXPECT_EQ(p->number, 42);
    // The wrong argument type reads as absent; a second page of the class is a new page.
    ProbePage* q = rewards->OpenPage<ProbePage>(std::string("x"));
    EXPECT_NE(q, p);
    EXPECT_FALSE(q->number);
    EXPECT_EQ(q->GetNode()->GetParent(), rewards->GetNode());
    // Opening through the reward canvas must not take over the PageManager singleton.
    EXPECT_EQ(PageManager::I(), pages);
    EXPECT_EQ(p->GetChild("tabs/content/tab"), p->GetNode()->Find("tabs/content/tab"));
    // A path that does not exist gives null rather than an error; the button test passes such a
    // null on to SetText.
    EXPECT_EQ(p->GetChild("tabs/nothing"), nullptr);

    // The failures below are expected, so their log output is kept off the console until they are
    // done.
    engine::SetLogToStderr(false);
    // Counted after the first page was opened, so the later comparison covers just the two failing
    // calls.
    int before = pages->GetNode()->ChildCount();
    try {
        pages->OpenPage<MissingPage>();
        ADD_FAILURE() << "no error for a missing template";
    } catch (const GameException& e) {
        // Pins the whole message, including the name of the asset that was looked up.
        EXPECT_STREQ(e.what(), "ET stop running because Cannot found asset 'MissingPage'");
    }
    // Here the template is found but has no NotAPage component, which must be an error too.
    EXPECT_THROW(pages->OpenPage<NotAPage>(), GameException);
    engine::SetLogToStderr(true);
    // A failed open leaves no half-made clone under the opener.
    EXPECT_EQ(pages->GetNode()->ChildCount(), before);
}

// Walks one list through growing, shrinking, emptying, deleting and adding. Child counts reveal
// whether nodes were created, while the active count tells how many are on show.
TEST_F(PageFrameworkTest, ItemListReusesItsNodes)
{
    auto* list = pages->OpenPage<ProbePage>()->GetChild("list")->GetComponent<ItemList>();
    engine::Node* content = list->content.Get();
    std::vector<int> rendered;
    auto render = [&](int i, engine::Node*) { rendered.push_back(i); };
    // Counts active nodes, because itemList also keeps the hidden ones that wait for reuse.
    auto shown = [&] {
        int n = 0;
        for (auto* item : list->itemList)
            n += item->ActiveSelf();
        return n;
    };
    list->SetContent(5, render);
    EXPECT_FALSE(list->itemTemplate->ActiveSelf());
    EXPECT_EQ(content->ChildCount(), 6); // template + 5
    EXPECT_EQ(shown(), 5);
    // Keeps the node pointers, so the next step can prove that the same nodes are reused in the
    // same order.
    std::vector<engine::Node*> first = list->itemList;

    rendered.clear();
    // Shrinking from 5 to 3 hides the nodes at 3 and 4 and destroys nothing, so content still has
    // 6 children.
    list->SetContent(3, render);
    EXPECT_EQ(rendered, (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ(content->ChildCount(), 6);
    EXPECT_EQ(list->itemList, first);
    EXPECT_FALSE(first[3]->ActiveSelf());
    EXPECT_FALSE(first[4]->ActiveSelf());

    // Growing to 6 reuses the five existing nodes and clones one more: template + 6 = 7 children.
    list->SetContent(6, render);
    EXPECT_EQ(content->ChildCount(), 7);
    EXPECT_EQ(shown(), 6);

    rendered.clear();
    // Zero is a valid count: nothing is rendered and every item is hidden, but the nodes stay.
    list->SetContent(0, render);
    EXPECT_TRUE(rendered.empty());
    EXPECT_EQ(shown(), 0);

    // Deleting moves the later items down; AddItem renders at the new index.
    list->SetContent(3, render);
    // Six nodes exist at this point, of which the first three are showing.
    engine::Node* third = list->itemList[2];
    list->DeleteItem(1);
    EXPECT_EQ(list->itemList[1], third);
    rendered.clear();
    // Six nodes less the deleted one leaves indices 0 to 4, so the new item is rendered at 5. It
    // goes behind the hidden spare nodes instead of reusing one of them.
    list->AddItem(1);
    EXPECT_EQ(rendered, (std::vector<int> { 5 }));
    EXPECT_TRUE(list->itemList.back()->ActiveSelf());
}

// Follows the change callback through building, tapping, rebuilding and an empty bar; each
// expected list is complete, so an extra or repeated report fails the test.
TEST_F(PageFrameworkTest, ToggleListSelectsAndReportsOnce)
{
    ProbePage* page = pages->OpenPage<ProbePage>();
    auto* bar = page->GetChild("tabs")->GetComponent<ToggleList>();
    std::vector<std::string> changes;
    // Places the tabs 300 units apart around the centre: indices 0, 1 and 2 get x = -300, 0 and
    // 300. A tab is 200 wide, so they do not overlap.
    auto render = [](int i, engine::Node* n) {
        n->GetComponent<engine::RectTransform>()->SetAnchoredPosition({ -300.0f + 300.0f * float(i), 0 });
    };
    auto onChange
        = [&](int i, bool on, engine::Node*) { changes.push_back(std::to_string(i) + (on ? " on" : " off")); };
    // The starting index 7 is out of range for three tabs and falls back to 0.
    bar->SetContent(3, render, onChange, 7);
    EXPECT_EQ(changes, (std::vector<std::string> { "0 on" }));
    EXPECT_EQ(bar->curSelectIndex, 0);

    // Tabs sit at x = 240, 540, 840 on screen, y = 960.
    changes.clear();
    // Tapping the tab that is already selected neither switches it off nor reports it again.
    Tap({ 240, 960 });
    EXPECT_TRUE(changes.empty());
    Tap({ 840, 960 });
    // The old tab is reported off before the new one is reported on.
    EXPECT_EQ(changes, (std::vector<std::string> { "0 off", "2 on" }));
    EXPECT_EQ(bar->curSelectIndex, 2);

    // Rebuilding reuses the toggles and selects again.
    int before = bar->content->ChildCount();
    changes.clear();
    // Tab 2 was selected and is now hidden, yet no "2 off" is reported: a rebuild announces just
    // the new selection.
    bar->SetContent(2, render, onChange, 1);
    EXPECT_EQ(bar->content->ChildCount(), before);
    EXPECT_EQ(changes, (std::vector<std::string> { "1 on" }));
    EXPECT_FALSE(bar->toggles[2]->GetNode()->ActiveSelf());

    // The marker moves a sixth of the way per frame at 60 fps, keeping its y.
    engine::Node* marker = bar->slider->GetNode();
    // Read after the taps have already moved the marker, so the expectation is worked out from its
    // current place and not from the template.
    engine::Vector3 start = marker->GetPosition();
    Frame(1.0f / 60.0f);
    engine::Vector3 now = marker->GetPosition();
    // The step is a share of the remaining distance, not a fixed speed: a marker at 600 would go
    // to 600 + (540 - 600) / 6 = 590.
    EXPECT_NEAR(now.x, start.x + (540 - start.x) / 6, 1e-3f); // tab 1
    EXPECT_FLOAT_EQ(now.y, start.y);

    changes.clear();
    engine::LogCapture log;
    engine::SetLogToStderr(false);
    // An empty bar is refused with a logged error and no callback, and the selection becomes -1
    // instead of keeping the old index.
    bar->SetContent(0, render, onChange);
    engine::SetLogToStderr(true);
    EXPECT_TRUE(log.Contains("Toggle 数量不能少于1"));
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(bar->curSelectIndex, -1);
}

// Covers the life of a button binding: replaced, disabled, enabled again and run with failing
// sound. The text helpers are checked at the end on the same button's label.
TEST_F(PageFrameworkTest, ButtonBoundTwiceRunsOnlyTheSecondActionWithOneSound)
{
    ProbePage* page = pages->OpenPage<ProbePage>();
    engine::Node* btn = page->GetChild("btn");
    UITools::SetButtonEvent(btn, [&] { trace.push_back("first"); });
    // Binding again replaces the first action instead of adding to it, and the last argument names
    // the click sound.
    UITools::SetButtonEvent(
        btn, [&] { trace.push_back("second"); }, "buy");
    Tap({ 540, 360 });
    // The sound comes before the action, and there is exactly one of each.
    EXPECT_EQ(trace, (std::vector<std::string> { "sound buy", "second" }));

    // Inert and grey, then valid again.
    trace.clear();
    UITools::SetButtonInvalid(btn);
    auto* image = btn->GetComponent<engine::UiImage>();
    // Fatal, because the next line dereferences the material.
    ASSERT_NE(image->material, nullptr);
    EXPECT_TRUE(engine::Graphic::IsGrayMaterial(*image->material));
    Tap({ 540, 360 });
    EXPECT_TRUE(trace.empty());
    UITools::SetButtonValid(btn);
    // Making the button valid again removes the grey material altogether.
    EXPECT_EQ(image->material, nullptr);
    Tap({ 540, 360 });
    // One sound and one action: the binding survived the time the button was invalid.
    EXPECT_EQ(trace.size(), 2u);

    // A sound player that fails does not stop the action.
    trace.clear();
    // Replaces the recording callback, so from here on the trace holds actions only.
    soundOutput.onPlay = [](const std::string&) { throw std::runtime_error("no clip"); };
    engine::SetLogToStderr(false);
    Tap({ 540, 360 });
    engine::SetLogToStderr(true);
    EXPECT_EQ(trace, (std::vector<std::string> { "second" }));

    UITools::SetText(page->GetChild("btn/label"), 12);
    EXPECT_EQ(page->GetChild("btn/label")->GetComponent<engine::Text>()->text, "12");
    // Gold is shortened for display: 123456 becomes 123K, with the remainder cut off.
    UITools::SetGoldText(page->GetChild("btn/label"), BigDecimal("123456"));
    EXPECT_EQ(page->GetChild("btn/label")->GetComponent<engine::Text>()->text, "123K");
    // GetChild gives null here, and SetText must answer that with an exception.
    EXPECT_THROW(UITools::SetText(page->GetChild("btn/nothing"), "x"), GameException);
    EXPECT_THROW(UITools::SetText(btn, "x"), GameException); // a button without a label of its own
}

// Checks that a notice already showing ignores further calls and that a new one can start as soon
// as it has ended.
TEST_F(PageFrameworkTest, TipPageShowsOneNoticeForItsLifeTime)
{
    TipPage* tip = pages->OpenPage<TipPage>();
    EXPECT_EQ(TipPage::Instance(), tip);
    ASSERT_NE(tip->RewardVideoTip, nullptr);
    EXPECT_FALSE(tip->RewardVideoTip->ActiveSelf());
    EXPECT_FLOAT_EQ(tip->animator->GetSpeed(), 4);
    // The template's Animator comes without a controller, so one is built here. Idle is listed
    // first, so reaching the TipPage state shows that Tip switched to it.
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->states.push_back({ "Idle", "idle", std::make_shared<engine::AnimationClip>(), 1, false });
    controller->states.push_back({ "TipPage", "tip", std::make_shared<engine::AnimationClip>(), 1, false });
    tip->animator->SetController(controller);

    tip->Tip();
    EXPECT_TRUE(tip->RewardVideoTip->ActiveSelf());
    EXPECT_EQ(tip->animator->CurrentStateName(), "TipPage");
    Frame(); // 0.25 s
    Frame(); // 0.5 s
    tip->Tip(); // dropped: the first notice keeps its timer
    // Two frames before the dropped call and five now make 7 * 0.25 = 1.75 s. Had that call
    // restarted the timer, the notice would last until 2.5 s and the check after the next frame
    // would fail.
    for (int i = 0; i < 5; ++i)
        Frame(); // 1.75 s
    EXPECT_TRUE(tip->RewardVideoTip->ActiveSelf());
    Frame(); // 2 s after the first call
    EXPECT_FALSE(tip->RewardVideoTip->ActiveSelf());
    // Zero means no timer is pending; a stale value here could make the page go on dropping calls.
    EXPECT_EQ(tip->delayFunc, 0);
    tip->Tip();
    EXPECT_TRUE(tip->RewardVideoTip->ActiveSelf());
}

// The opposite rule to TipPage: a second Show while the notice is up starts its two seconds over.
TEST_F(PageFrameworkTest, ISTipRestartsItsLifeTimeOnShow)
{
    engine::Node* n = world->CreateNode("ISTip", canvas);
    n->AddComponent<engine::RectTransform>();
    ISTip* tip = n->AddComponent<ISTip>();
    // The instance is already available although adding the component has hidden the node, so
    // callers can reach it before the first Show.
    EXPECT_EQ(ISTip::Instance(), tip);
    EXPECT_FALSE(n->ActiveSelf());
    ISTip::Instance()->Show();
    for (int i = 0; i < 6; ++i)
        Frame(); // 1.5 s
    EXPECT_TRUE(n->ActiveSelf());
    tip->Show();
    // These seven frames end 13 * 0.25 = 3.25 s after the first Show, well past its own end at 2
    // s.
    for (int i = 0; i < 7; ++i)
        Frame(); // 1.75 s after the second Show: the first would have ended
    EXPECT_TRUE(n->ActiveSelf());
    // The eighth frame completes 2 s since the second Show.
    Frame();
    EXPECT_FALSE(n->ActiveSelf());
}

// Follows one notice from standing still, through being pushed up by a newer one, to its removal
// above the canvas.
TEST_F(PageFrameworkTest, FloatingNoticeRisesAfterItsStayOrWhenANewOneComes)
{
    UGUITip::Tip("first");
    auto tips = world->FindObjectsOfType<UGUITip>();
    ASSERT_EQ(tips.size(), 1u);
    UGUITip* first = tips[0];
    auto* rt = first->GetNode()->GetComponent<engine::RectTransform>();
    EXPECT_FLOAT_EQ(rt->GetAnchoredPosition().y, 640); // a third of 1920
    EXPECT_EQ(first->GetNode()->GetComponentInChildren<engine::Text>()->text, "first");
    Frame();
    EXPECT_FLOAT_EQ(rt->GetAnchoredPosition().y, 640); // standing still

    // The newcomer takes the resting place at 640 and makes the older notice leave before its stay
    // is over.
    UGUITip::Tip("second");
    tips = world->FindObjectsOfType<UGUITip>();
    ASSERT_EQ(tips.size(), 2u);
    // The search promises no order, so the new notice is picked as the one that is not the first.
    UGUITip* second = tips[0] == first ? tips[1] : tips[0];
    EXPECT_FLOAT_EQ(second->GetNode()->GetComponent<engine::RectTransform>()->GetAnchoredPosition().y, 640);
    Frame();
    // It rises 200 units a second: one frame adds 50 and gives 690.
    EXPECT_FLOAT_EQ(rt->GetAnchoredPosition().y, 640 + 200 * 0.25f); // rising at once
    EXPECT_FLOAT_EQ(second->GetNode()->GetComponent<engine::RectTransform>()->GetAnchoredPosition().y, 640);

    // Gone once above the canvas height: 690 + 25 * 50 > 1920.
    engine::Ref<engine::Node> gone(first->GetNode());
    // 24 more frames bring it to 690 + 24 * 50 = 1890, still inside the canvas; the 25th reaches
    // 1940 and removes it.
    for (int i = 0; i < 24; ++i)
        Frame();
    EXPECT_TRUE(gone);
    Frame();
    EXPECT_FALSE(gone);
}

// The cover needs no call to close it; stepping the world is enough.
TEST_F(PageFrameworkTest, LoadingCoverRemovesItselfAfterItsTime)
{
    engine::Node* cover = world->CreateNode("Loading", canvas);
    cover->AddComponent<Loading>();
    // A Ref turns false once its node is destroyed, whereas the raw pointer would dangle.
    engine::Ref<engine::Node> ref(cover);
    // Four frames reach 1 s in total but only 0.75 s of waiting, so the cover must still be there;
    // the fifth completes the wait at 1.25 s.
    Frame(); // Start: the wait begins at 0.25 s
    Frame();
    Frame();
    Frame();
    EXPECT_TRUE(ref);
    Frame(); // 1 s after the first frame
    EXPECT_FALSE(ref);
}

} // namespace

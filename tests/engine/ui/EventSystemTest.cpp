/*
 * Drives the event system with simulated touches, keys and typed text, and checks which component
 * reacts. A touch goes to the topmost graphic under it, and from there to a button, toggle, slider
 * or input field, which changes its state and calls its listeners. The press helpers of the
 * fixture take screen pixels. The fixture here puts two buttons on one canvas, and later nodes on
 * that canvas may cover them, which several tests rely on. Press, move and release are separate
 * steps, so a test can change the tree between them.
 */
#include "UiTestFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Template.h"

using namespace engine;

namespace {

// Target for a click that is bound by method name in data and not by code.
struct ClickCounter : Component {
    int hits = 0;
    void Hit() { ++hits; }
};

struct EventSystemTest : UiFixture {
    Canvas* canvas = nullptr;
    Button* a = nullptr; // centred at (340, 960)
    Button* b = nullptr; // centred at (740, 960)
    int clicksA = 0, clicksB = 0;
    // A point on no button, for pressing or tapping beside them.
    static constexpr Vector2 onA { 340, 960 }, onB { 740, 960 }, nowhere { 540, 200 };

    EventSystemTest()
    {
        canvas = MakeCanvas("Canvas");
        a = MakeButton(canvas->GetNode(), "a", { -200, 0 });
        b = MakeButton(canvas->GetNode(), "b", { 200, 0 });
        a->onClick.AddListener([this] { ++clicksA; });
        b->onClick.AddListener([this] { ++clicksB; });
    }
};

TEST_F(EventSystemTest, ClickNeedsPressAndReleaseOnTheSameButton)
{
    struct Step {
        enum Kind { Press, Release, Tap, Move } kind;
        Vector2 at;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        // Expected clicks on button a and button b.
        int a, b;
    } cases[] = {
        { "tap inside one frame", { { Step::Tap, onA } }, 1, 0 },
        { "press and release in later frames", { { Step::Press, onA }, { Step::Move, onA }, { Step::Release, onA } }, 1,
            0 },
        { "press on one, release on the other", { { Step::Press, onA }, { Step::Release, onB } }, 0, 0 },
        { "press off, release on", { { Step::Press, nowhere }, { Step::Release, onB } }, 0, 0 },
        { "leave and come back before release",
            { { Step::Press, onB }, { Step::Move, nowhere }, { Step::Release, onB } }, 0, 1 },
        { "two taps", { { Step::Tap, onB }, { Step::Tap, onB } }, 0, 2 },
    };
    for (auto& c : cases) {
        // Only the counters start over; the canvas and buttons are shared by the cases. The steps
        // of a case end with a release, so no press carries over into the next.
        clicksA = clicksB = 0;
        for (auto& s : c.steps) {
            switch (s.kind) {
            case Step::Press:
                PressAt(s.at);
                break;
            case Step::Release:
                ReleaseAt(s.at);
                break;
            case Step::Tap:
                TapAt(s.at);
                break;
            case Step::Move:
                MoveTo(s.at);
                break;
            }
        }
        EXPECT_EQ(clicksA, c.a) << c.name;
        EXPECT_EQ(clicksB, c.b) << c.name;
    }
}

TEST_F(EventSystemTest, TopmostGraphicTakesTheTouch)
{
    // A later sibling over button a swallows the tap although it handles nothing.
    RectTransform* shade = MakeRect(canvas->GetNode(), "shade", { -200, 0 }, { 400, 400 });
    auto* img = shade->GetNode()->AddComponent<UiImage>();
    TapAt(onA);
    EXPECT_EQ(clicksA, 0);
    RaycastResult hit;
    ASSERT_TRUE(EventSystem::RaycastTopmost(onA, hit));
    EXPECT_EQ(hit.node, shade->GetNode());

    // Not a raycast target: the touch goes through.
    img->raycastTarget = false;
    TapAt(onA);
    EXPECT_EQ(clicksA, 1);

    // A touch filter with a hole over the button: through in the hole only.
    img->raycastTarget = true;
    // True means the shade takes the touch. It is false inside button a's rect, which makes that
    // the hole.
    img->raycastFilter = [this](Vector2 p, Camera*) {
        return !RectTransformUtility::RectangleContainsScreenPoint(a->GetNode()->GetComponent<RectTransform>(), p);
    };
    TapAt(onA);
    EXPECT_EQ(clicksA, 2);
    // The shade spans y 760 to 1160 and the point is 140 px above the centre of button a, so the
    // filter is what decides here.
    TapAt({ 340, 1100 }); // inside the shade, outside the hole
    EXPECT_EQ(clicksA, 2);
    ASSERT_TRUE(EventSystem::RaycastTopmost({ 340, 1100 }, hit));
    EXPECT_EQ(hit.node, shade->GetNode());
}

TEST_F(EventSystemTest, HigherSortingOrderCanvasIsOnTop)
{
    // It covers button a from another canvas, so sorting order has to decide between the two and
    // not sibling order.
    Canvas* top = MakeCanvas("Top", 5);
    Button* cover = MakeButton(top->GetNode(), "cover", { -200, 0 });
    int covers = 0;
    cover->onClick.AddListener([&] { ++covers; });
    TapAt(onA);
    EXPECT_EQ(covers, 1);
    EXPECT_EQ(clicksA, 0);
    // Hidden canvases and canvases that take no events let it through.
    top->receivesEvents = false;
    // An ignored canvas must not block either: the tap reaches button a below it.
    TapAt(onA);
    EXPECT_EQ(clicksA, 1);
    top->receivesEvents = true;
    top->GetNode()->SetActive(false);
    TapAt(onA);
    EXPECT_EQ(clicksA, 2);
    EXPECT_EQ(covers, 1);
}

// A button with a pressed scale shrinks under the finger and returns to
// its own scale on release, or when it turns inert while held; the click
// still lands.
TEST_F(EventSystemTest, PressedScaleShrinksWhileHeldAndRestores)
{
    a->pressedScale = 0.9f;
    // A scale other than 1 shows that the pressed scale multiplies the node's own and that release
    // brings back 2, not 1.
    a->GetNode()->SetLocalScale({ 2, 2, 1 });
    PressAt(onA);
    // The factor applies to the three axes alike: 2 * 0.9 = 1.8, and 1 * 0.9 = 0.9 for z.
    EXPECT_EQ(a->GetNode()->GetLocalScale(), (Vector3 { 1.8f, 1.8f, 0.9f }));
    ReleaseAt(onA);
    EXPECT_EQ(a->GetNode()->GetLocalScale(), (Vector3 { 2, 2, 1 }));
    EXPECT_EQ(clicksA, 1);
    PressAt(onA);
    // The scale must come back at this call, without waiting for the release.
    a->SetInteractable(false);
    EXPECT_EQ(a->GetNode()->GetLocalScale(), (Vector3 { 2, 2, 1 })) << "inert while held";
    ReleaseAt(onA);
    PressAt(onB);
    EXPECT_EQ(b->GetNode()->GetLocalScale(), Vector3::One()) << "a scale of 1 leaves the node alone";
    ReleaseAt(onB);
}

TEST_F(EventSystemTest, InertOrHiddenButtonsDoNotClick)
{
    a->SetInteractable(false);
    TapAt(onA);
    EXPECT_EQ(clicksA, 0);
    // Back on, so that the next missing click can only come from hiding the node.
    a->SetInteractable(true);
    // Hidden between press and release: no click.
    PressAt(onA);
    a->GetNode()->SetActive(false);
    ReleaseAt(onA);
    // Shown again only after the release; the click is lost for good and does not arrive late.
    a->GetNode()->SetActive(true);
    EXPECT_EQ(clicksA, 0);
    // A destroyed press target is forgotten safely.
    PressAt(onB);
    Destroy(b->GetNode());
    Frame();
    ReleaseAt(onB);
    EXPECT_EQ(clicksB, 0);
}

TEST_F(EventSystemTest, ListenersCanRebindDuringAClickAndExceptionsAreLogged)
{
    a->onClick.RemoveAllListeners();
    int second = 0;
    // The listener removes itself while it runs and then goes on using its captures, so the event
    // must keep it alive until it returns.
    a->onClick.AddListener([&] {
        a->onClick.RemoveAllListeners();
        a->onClick.AddListener([&] { ++second; });
    });
    TapAt(onA);
    // A listener added during a click waits for the next one.
    EXPECT_EQ(second, 0);
    TapAt(onA);
    EXPECT_EQ(second, 1);

    // Added after the counting listener, which therefore runs first and still counts this tap.
    a->onClick.AddListener([] { throw std::runtime_error("boom"); });
    LogCapture log;
    // Keeps the expected error off the console; the capture still receives it.
    SetLogToStderr(false);
    TapAt(onA);
    SetLogToStderr(true);
    EXPECT_EQ(second, 2);
    EXPECT_TRUE(log.Contains("boom"));
}

TEST_F(EventSystemTest, DataButtonCallsOperationsByName)
{
    // The type has to be known by name before the tree text that mentions it is loaded.
    RegisterType<ClickCounter>("ClickCounter").Method("Hit", &ClickCounter::Hit);
    auto templ = LoadTreeFromText(R"({"name": "Page", "children": [
        {"name": "btn", "components": [
            {"type": "RectTransform", "fields": {"sizeDelta": [100, 100]}},
            {"type": "Image"},
            {"type": "Button", "fields": {"onClick": [{"target": {"ref": ""}, "method": "Hit"}]}}]}],
        "components": [{"type": "RectTransform"}, {"type": "ClickCounter"}]})",
        "page.json");
    Node* page = world->Instantiate(*templ, canvas->GetNode());
    // The centre of the page, between the two fixture buttons at x 340 and 740.
    TapAt({ 540, 960 });
    EXPECT_EQ(page->GetComponent<ClickCounter>()->hits, 1);
    // Code listeners come after the data calls; RemoveAllListeners keeps the data calls.
    Button* btn = page->Find("btn")->GetComponent<Button>();
    btn->onClick.AddListener([] {});
    btn->onClick.RemoveAllListeners();
    TapAt({ 540, 960 });
    EXPECT_EQ(page->GetComponent<ClickCounter>()->hits, 2);

    // A method that is not a string is refused on loading, not when the button is first pressed.
    EXPECT_THROW(
        LoadTreeFromText(
            R"({"name": "P", "components": [{"type": "Button", "fields": {"onClick": [{"method": 3}]}}]})", "bad.json"),
        DataError);
}

TEST_F(EventSystemTest, TogglesInAGroupAreExclusive)
{
    auto* groupNode = world->CreateNode("group", canvas->GetNode());
    groupNode->AddComponent<RectTransform>();
    auto* group = groupNode->AddComponent<ToggleGroup>();
    std::vector<std::string> reports;
    Toggle* t[2];
    for (int i = 0; i < 2; ++i) {
        // The toggles sit where buttons a and b are. As later siblings they lie on top, so a tap
        // at onB reaches toggle 1 and not button b.
        auto* rt = MakeRect(groupNode, "t" + std::to_string(i), { i == 0 ? -200.0f : 200.0f, 0 }, { 200, 100 });
        rt->GetNode()->AddComponent<UiImage>();
        t[i] = rt->GetNode()->AddComponent<Toggle>();
        t[i]->SetGroup(group);
        // The index is captured by value, since the loop variable is gone when the listener runs.
        t[i]->onValueChanged.AddListener(
            [&reports, i](bool on) { reports.push_back(std::to_string(i) + (on ? "on" : "off")); });
    }
    t[0]->SetIsOn(true);
    TapAt(onB);
    // The toggle that was on reports off before the new one reports on, so listeners never hear of
    // two at once.
    EXPECT_EQ(reports, (std::vector<std::string> { "0on", "0off", "1on" }));
    EXPECT_TRUE(t[1]->isOn);
    EXPECT_FALSE(t[0]->isOn);
    // Tapping the one that is on keeps it on (the group needs one) and reports on again.
    reports.clear();
    TapAt(onB);
    EXPECT_EQ(reports, (std::vector<std::string> { "1on" }));
    EXPECT_TRUE(t[1]->isOn);
    // A hidden toggle turns off outside the group's rule.
    t[1]->GetNode()->SetActive(false);
    // While it is active the group would keep its last toggle on; inactive, it may leave the group
    // with none.
    t[1]->SetIsOnWithoutNotify(false);
    EXPECT_FALSE(t[1]->isOn);
    EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(EventSystemTest, SliderFollowsThePointer)
{
    RectTransform* area = MakeRect(canvas->GetNode(), "slider", { 0, -400 }, { 400, 40 });
    area->GetNode()->AddComponent<UiImage>();
    RectTransform* fill = MakeRect(area->GetNode(), "fill", { 0, 0 }, { 0, 0 });
    // Anchors from corner to corner make the fill span the whole slider until the value moves its
    // right anchor.
    fill->anchorMin = { 0, 0 };
    fill->SetAnchorMax({ 1, 1 });
    auto* s = area->GetNode()->AddComponent<Slider>();
    s->fillRect = Ref<RectTransform>(fill);
    std::vector<float> values;
    s->onValueChanged.AddListener([&](float v) { values.push_back(v); });
    // The slider runs from x 340 to 740, so 640 gives (640 - 340) / 400 = 0.75.
    PressAt({ 540 + 100, 560 }); // three quarters
    EXPECT_NEAR(s->GetValue(), 0.75f, 1e-4f);
    EXPECT_NEAR(fill->anchorMax.x, 0.75f, 1e-4f);
    // x 240 is off the slider, yet the drag goes on and the value stops at the minimum.
    MoveTo({ 540 - 300, 560 }); // past the left end
    ReleaseAt({ 540 - 300, 560 });
    EXPECT_EQ(s->GetValue(), 0);
    // One report for 0.75 and one for 0; the release at the same place adds none.
    EXPECT_EQ(values.size(), 2u);
    s->SetValueWithoutNotify(0.5f);
    EXPECT_EQ(values.size(), 2u);
    s->wholeNumbers = true;
    s->maxValue = 10;
    // Whole numbers round the value: 3.4 becomes 3.
    s->SetValue(3.4f);
    EXPECT_EQ(s->GetValue(), 3);
}

TEST_F(EventSystemTest, InputFieldTakesTypedTextWhileSelected)
{
    RectTransform* r = MakeRect(canvas->GetNode(), "input", { 0, 400 }, { 400, 80 });
    r->GetNode()->AddComponent<UiImage>();
    RectTransform* label = MakeRect(r->GetNode(), "label", { 0, 0 }, { 400, 80 });
    auto* text = label->GetNode()->AddComponent<Text>();
    // The label covers the field, so it must let the tap through to the field's own image.
    text->raycastTarget = false;
    auto* field = r->GetNode()->AddComponent<InputField>();
    field->textComponent = Ref<Text>(text);
    field->contentType = ContentType::IntegerNumber;
    std::vector<std::string> ended;
    field->onEndEdit.AddListener([&](const std::string& s) { ended.push_back(s); });

    Input::TypeText("12");
    Frame();
    EXPECT_EQ(field->GetText(), ""); // not selected yet
    TapAt({ 540, 1360 });
    EXPECT_TRUE(field->IsFocused());
    // Starts a new input frame, so the "12" typed before the field was selected does not turn up
    // in it.
    Input::BeginFrame();
    Input::TypeText("4-a5");
    Frame();
    EXPECT_EQ(field->GetText(), "45"); // '-' only first, letters dropped
    EXPECT_EQ(text->text, "45");
    Input::BeginFrame();
    Input::PressKey(Input::KeyBackspace);
    Frame();
    EXPECT_EQ(field->GetText(), "4");
    {
        LogCapture log;
        SetLogToStderr(false);
        Input::BeginFrame();
        // Neither byte can occur in UTF-8. The input is dropped with a log entry and the text
        // stays as it was.
        Input::TypeText("\xff\xfe");
        Frame();
        SetLogToStderr(true);
        EXPECT_TRUE(log.Contains("not valid UTF-8"));
    }
    EXPECT_EQ(field->GetText(), "4");
    // A tap elsewhere ends editing.
    TapAt(nowhere);
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(ended, (std::vector<std::string> { "4" }));
    field->contentType = ContentType::Standard;
    field->characterLimit = 3;
    field->SetText("héllo");
    // The limit counts characters, not bytes: "hél" takes four bytes in UTF-8, and a cut after
    // three would lose the l.
    EXPECT_EQ(field->GetText(), "hél");
}

} // namespace

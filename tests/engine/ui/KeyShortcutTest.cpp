// Esc, Space and Enter press the buttons marked with a KeyShortcut, exactly
// as a tap at their centre would, through the event system's frame.
#include "engine/ui/KeyShortcut.h"

#include "UiTestFixture.h"

using namespace engine;

namespace {

struct KeyShortcutTest : UiFixture {
    Canvas* canvas = nullptr;
    Button* close = nullptr; // Esc, centred at (340, 960)
    Button* ok = nullptr; // Space and Enter, centred at (740, 960)
    int closes = 0, oks = 0;

    KeyShortcutTest()
    {
        canvas = MakeCanvas("Canvas");
        close = MakeButton(canvas->GetNode(), "close", { -200, 0 });
        ok = MakeButton(canvas->GetNode(), "ok", { 200, 0 });
        // The cancel flag answers Esc, the submit flag Space and Enter.
        close->GetNode()->AddComponent<KeyShortcut>()->cancel = true;
        ok->GetNode()->AddComponent<KeyShortcut>()->submit = true;
        close->onClick.AddListener([this] { ++closes; });
        ok->onClick.AddListener([this] { ++oks; });
        Frame();
    }
    // One frame with the key down, then a frame without (keys last a frame).
    void Key(int key)
    {
        // Clears the input of the frame before, so that just this key is down.
        Input::BeginFrame();
        Input::PressKey(key);
        Frame();
        // The empty frame also lets the effects of the press settle before a test looks at the
        // result or sends the next key.
        Input::BeginFrame();
        Frame();
    }
};

TEST_F(KeyShortcutTest, EachKeyPressesItsButtonOnce)
{
    struct Case {
        int key;
        int closes, oks;
    } cases[] = {
        { Input::KeyEscape, 1, 0 },
        { Input::KeySpace, 0, 1 },
        { Input::KeyReturn, 0, 1 },
        { Input::KeyBackspace, 0, 0 },
    };
    for (const Case& c : cases) {
        closes = oks = 0;
        Key(c.key);
        EXPECT_EQ(closes, c.closes) << "key " << c.key;
        EXPECT_EQ(oks, c.oks) << "key " << c.key;
    }
}

TEST_F(KeyShortcutTest, AButtonATapCouldNotPressIsLeftAlone)
{
    struct Case {
        const char* name;
        // The undo step proves that the change made was what stopped the key, as the same key must
        // work again after it.
        std::function<void()> make, undo;
    } cases[] = {
        { "not interactable", [&] { ok->SetInteractable(false); }, [&] { ok->SetInteractable(true); } },
        { "hidden", [&] { ok->GetNode()->SetActive(false); }, [&] { ok->GetNode()->SetActive(true); } },
        { "shortcut disabled", [&] { ok->GetNode()->GetComponent<KeyShortcut>()->SetEnabled(false); },
            [&] { ok->GetNode()->GetComponent<KeyShortcut>()->SetEnabled(true); } },
        { "under a shade that takes touches",
            [&] {
                // Added last and as large as the screen, so a tap at the centre of the ok button
                // would land on the shade.
                RectTransform* shade = MakeRect(canvas->GetNode(), "shade", { 0, 0 }, { 1080, 1920 });
                shade->GetNode()->AddComponent<UiImage>();
            },
            [&] { engine::DestroyImmediate(canvas->GetNode()->Find("shade")); } },
    };
    for (const Case& c : cases) {
        c.make();
        oks = 0;
        Key(Input::KeySpace);
        EXPECT_EQ(oks, 0) << c.name;
        c.undo();
        Key(Input::KeySpace);
        EXPECT_EQ(oks, 1) << c.name << ", undone";
    }
}

TEST_F(KeyShortcutTest, APopupOnTopTakesTheKeyFromThePageBelow)
{
    // A second page over the first: a full-screen shade with its own close.
    Node* popup = MakeRect(canvas->GetNode(), "popup", { 0, 0 }, { 1080, 1920 })->GetNode();
    popup->AddComponent<UiImage>();
    Button* popupClose = MakeButton(popup, "close", { 0, 300 });
    popupClose->GetNode()->AddComponent<KeyShortcut>()->cancel = true;
    int popupCloses = 0;
    popupClose->onClick.AddListener([&] {
        ++popupCloses;
        // The popup goes away from inside its own button's click, so the event system must cope
        // with losing the node it is pressing. The same Esc must not then go on to the page.
        engine::Destroy(popup);
    });
    Key(Input::KeyEscape);
    EXPECT_EQ(popupCloses, 1);
    EXPECT_EQ(closes, 0) << "the page below is covered";
    Key(Input::KeyEscape);
    EXPECT_EQ(popupCloses, 1);
    EXPECT_EQ(closes, 1) << "with the popup gone, Esc reaches the page";
}

TEST_F(KeyShortcutTest, ASelectedTextFieldKeepsItsKeys)
{
    // Placed at y 1410 to 1510, clear of both buttons. They could still be tapped, so only the
    // selected field can be what holds the keys back.
    RectTransform* rect = MakeRect(canvas->GetNode(), "field", { 0, 500 }, { 400, 100 });
    rect->GetNode()->AddComponent<UiImage>();
    auto* field = rect->GetNode()->AddComponent<InputField>();
    // Selects the field, without which both keys would press their buttons.
    TapAt({ 540, 1460 });
    ASSERT_EQ(events->GetCurrentSelectedGameObject(), field->GetNode());
    Key(Input::KeyReturn);
    Key(Input::KeyEscape);
    EXPECT_EQ(oks, 0);
    EXPECT_EQ(closes, 0);
}

} // namespace

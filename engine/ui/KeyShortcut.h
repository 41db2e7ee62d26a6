#pragma once
// Keyboard shortcuts for buttons, set in data on a button's node:
//   {"type": "KeyShortcut", "fields": {"cancel": true}}   Esc
//   {"type": "KeyShortcut", "fields": {"submit": true}}   Space or Enter
// A key presses the button exactly as a tap at its centre would: only when
// the button is interactable, its node active, and nothing lies over its
// centre (a popup's shade covers the page below it, so the key reaches the
// popup on top). When several buttons qualify (none covering another), the
// one enabled last wins: the newest page's.
// Keys are ignored while a text field is selected (it types them).
// The event system runs ProcessKeys once a frame after the pointer.
#include "engine/core/Component.h"

#include <vector>

namespace engine {

class Button;

class KeyShortcut : public Component {
public:
    bool cancel = false; // Esc
    bool submit = false; // Space, Enter

    enum class Action { Cancel, Submit };
    // The button this key would press now (see above), or null.
    static Button* Target(Action action);
    // Presses the target of the keys that went down this frame; true when a
    // button was pressed.
    static bool ProcessKeys();

    void OnEnable() override;
    void OnDisable() override;

private:
    static std::vector<KeyShortcut*>& Live();
};

} // namespace engine

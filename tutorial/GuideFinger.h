#pragma once
// GuideFinger: the pointing hand of the tutorial, placed beside the widget
// the player must press. One finger is used: it publishes itself as
// Instance() when it wakes up (so its node must start active in the scene;
// it hides itself at once) and reads as null once destroyed.
// Show/Hide are called by the level guides (LevelGuide).
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Node;
class RectTransform;
}

class GuideFinger : public engine::Component {
public:
    static GuideFinger* Instance();

    engine::Ref<engine::RectTransform> rectTransform; // the finger's own rectangle, taken at wake-up

    void Awake() override;

    // Puts the finger at the lower right corner of `rect` (for a widget whose
    // pivot is its centre): the finger takes rect's world position, then
    // moves by (rect's local right edge, rect's local bottom edge).
    void Show(engine::RectTransform* rect);
    // Puts the finger on the screen point of the world point `target` +
    // (1, -1, 0) seen by the main camera (a screen-overlay canvas).
    void Show(engine::Node* target);
    void Hide();

    static void Register();

private:
    static inline engine::Ref<GuideFinger> instance;
};

#pragma once
// GuideMask: a full-screen shade with a rectangular hole around a target
// widget. It draws four quads that cover its own rectangle except the hole
// and swallows every touch outside the hole; touches inside the hole reach
// the widgets below. Nothing in the game's code points it at a target: the
// scene drives it (its templates and designer machines).
//
// Rectangles are (x, y, width, height), x and y the lower left corner, in the
// local coordinates of the mask's rectangle. GetRect converts a target into
// coordinates whose origin is the screen centre, which are the mask's local
// coordinates when the mask covers the whole screen, is centred on it and is
// not scaled (a ConstantPixelSize canvas of scale 1, full-stretch mask).
//
// Call order: SetTarget (opens it), then once per frame LateUpdate moves the
// hole and the tip box to the target; Close ends it. While closed (no target)
// it draws nothing and lets every touch through.
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/Graphic.h"

#include <functional>
#include <string>

namespace engine {
class Button;
class Node;
class RectTransform;
class Text;
}

class GuideMask : public engine::Graphic {
public:
    // --- fields (declared order) ---
    engine::Ref<engine::Button> btnConfirm; // scene; not used by the code
    engine::Ref<engine::Text> guideText; // scene; the mask's message (SetText)
    engine::Ref<engine::Node> tipBox; // scene; a rectangle that follows the hole
    engine::Ref<engine::RectTransform> targetArea; // the widget left uncovered; none while closed
    engine::Vector2 minOffset { 0, 0 }; // hole beyond the target on the left (x) and bottom (y)
    engine::Vector2 maxOffset { 0, 0 }; // hole beyond the target on the right (x) and top (y)
    float speed = 1; // not read
    engine::Rect targetRect; // the hole
    engine::Rect maskRect; // the mask's own rectangle, taken by SetTarget
    engine::Rect curTargetRect; // the hole as last drawn

    void SetTarget(engine::Node* target);
    void Close();
    void SetText(const std::string& text);
    // Kept for the scene's use; does nothing.
    void SetPosition(engine::Node* target, const std::function<void()>& action);

    // `rt`'s local rectangle moved by its world position less half the
    // screen (whole pixels).
    static engine::Rect GetRect(engine::RectTransform* rt);
    // `rt`'s size := (width, height), its anchored position := (x, y).
    static void SetRect(engine::RectTransform* rt, engine::Rect rect);

    void LateUpdate() override;
    void OnPopulateMesh(engine::VertexHelper& vh) override;
    // A touch hits the mask only outside the target's rectangle on screen.
    bool IsRaycastLocationValid(engine::Vector2 screenPoint, engine::Camera* eventCamera) override;

    static void Register();

private:
    void AddQuad(engine::VertexHelper& vh, float x, float y, float w, float h) const;
};

#pragma once
// HP bars over damaged units. HPBarManager is the screen-space canvas every
// bar lives under; an HPBarController follows one unit: each frame while it
// is shown, the unit's world point at its UIHeight goes through the main
// camera to a screen point, then into a local point of the manager's
// rectangle, which becomes the bar's anchored position. The fill is a
// Filled UiImage whose fillAmount is the unit's share of hit points.
//
// Template values: the fill sprites and tints of both camps (the bar
// picture is white; the tint tells the sides apart), the fill image.
#include "base/MonoSingleton.h"
#include "battle/UnitCamp.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <string>

namespace engine {
class Canvas;
class RectTransform;
class UiImage;
}
class UnitController;

class HPBarManager : public MonoSingleton<HPBarManager> {
public:
    // The canvas on the manager's node, looked up at first use.
    engine::Canvas* Canvas();
    engine::RectTransform* Rect();
    // A screen point (pixels, origin bottom-left) as a local point of this
    // manager's rectangle; false when there is no rectangle.
    static bool ScreenToLocal(
        engine::Canvas* canvas, engine::RectTransform* rect, engine::Vector2 screenPoint, engine::Vector2& localPoint);
    static void Register();

private:
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::RectTransform> rect;
};

class HPBarController : public engine::Component {
public:
    std::string playerSprite = "Sprites/Bar"; // template values
    std::string enemySprite = "Sprites/Bar";
    engine::Color playerColor { 0.25f, 0.8f, 0.3f, 1 };
    engine::Color enemyColor { 0.9f, 0.25f, 0.2f, 1 };
    float max = 100; // read by no rule
    engine::Ref<UnitController> unit;
    engine::Ref<engine::UiImage> Image; // the fill

    // Called on the HP bar template: a copy under HPBarManager's node (a
    // scene root without one) for `unit`, with the camp's sprite and tint.
    HPBarController* Create(UnitController* unit, UnitCamp camp) const;
    // The same, tinting the fill with `color` instead of choosing a sprite.
    HPBarController* Create(UnitController* unit, engine::Color color) const;
    // Places the bar over its unit and sets the fill; every frame while shown.
    void Show();
    // Shows the bar (activates it) / hides it.
    void Display();
    void Hide();
    bool IsShown() const;

    const std::string& Sprite() const;
    engine::Color FillColor() const;
    engine::Vector2 AnchoredPosition() const;
    float FillAmount() const;

    void Update() override;
    static void Register();

private:
    HPBarController* Copy(UnitController* owner) const;
    engine::RectTransform* Rect();
    engine::Ref<engine::RectTransform> rect;
};

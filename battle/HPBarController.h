#pragma once
// HP bars over damaged units. HPBarManager is the screen-space layer every
// bar lives under; an HPBarController follows one unit, placed over the unit
// at its UIHeight and filled by its share of hit points.
//
// Screen layer: until the engine's UI widgets land, the manager's rectangle
// is the whole screen (engine::Display size) with its pivot in the middle; a
// bar's anchored position is its offset from there in pixels, written to the
// bar node's local position. The fill is the node `Image` refers to, scaled
// horizontally; the chosen sprite name is kept for the image widget.
#include "battle/UnitCamp.h"
#include "flow/bridge/MonoSingleton.h"
#include "engine/Math.h"
#include "engine/Object.h"

#include <string>

class UnitController;

class HPBarManager : public MonoSingleton<HPBarManager> {
public:
    // The manager's own node stands in for its canvas.
    engine::Node* Canvas() const { return GetNode(); }
    // Screen point (pixels, origin bottom-left) to a local point of the
    // manager's rectangle.
    static engine::Vector2 ScreenToLocal(engine::Vector3 screenPoint);
    static void Register();
};

class HPBarController : public engine::Component {
public:
    std::string playerSprite = "Sprites/Bar"; // template values
    std::string enemySprite = "Sprites/Bar";
    engine::Color playerColor{0.25f, 0.8f, 0.3f, 1};
    engine::Color enemyColor{0.9f, 0.25f, 0.2f, 1};
    float max = 100;
    engine::Ref<UnitController> unit;
    engine::Ref<engine::Node> Image; // the fill

    // Called on the HP bar template: a copy under HPBarManager's node (a
    // scene root without one) for `unit`, with the camp's sprite.
    HPBarController* Create(UnitController* unit, UnitCamp camp) const;
    // The same, tinting the fill with `color` instead.
    HPBarController* Create(UnitController* unit, engine::Color color) const;
    // Places the bar over its unit and sets the fill; every frame while shown.
    void Show();
    // Shows the bar (activates it) / hides it.
    void Display();
    void Hide();
    bool IsShown() const;

    const std::string& Sprite() const { return sprite; }
    engine::Color FillColor() const { return fillColor; }
    engine::Vector2 AnchoredPosition() const { return anchoredPosition; }
    float FillScale() const;

    void Update() override;
    static void Register();

private:
    HPBarController* Copy(UnitController* owner) const;
    std::string sprite;
    engine::Color fillColor = engine::Color::White();
    engine::Vector2 anchoredPosition;
};

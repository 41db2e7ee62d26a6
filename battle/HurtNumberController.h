#pragma once
// The floating reward number over an enemy unit: in every frame in which its
// unit lost hit points it shows the gold that damage earns
// (symbol + MathTool::GetGameGoldText(PlayerData::GetRewardByDamage(loss)))
// in its Text widget and replays its animator's "Show" state; hits of one
// frame add up into one number. It follows its unit even after death, until
// the unit is removed. Placement is the HP bar's (HPBarController.h), on
// HurtNumberManager's screen-space canvas, in every frame in which the
// number can be seen (it has a text and is not faded out). Its animator is
// switched off once "Show" has played and on again for the next one.
#include "base/MonoSingleton.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <string>

namespace engine {
class Animator;
class Canvas;
class RectTransform;
class Text;
}
class UnitController;

class HurtNumberManager : public MonoSingleton<HurtNumberManager> {
public:
    // The canvas on the manager's node, looked up at first use.
    engine::Canvas* Canvas();
    engine::RectTransform* Rect();
    static void Register();

private:
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::RectTransform> rect;
};

class HurtNumberController : public engine::Component {
public:
    std::string symbol = "$";
    engine::Ref<UnitController> unit;
    int32_t prevHP = 0;

    // Called on the reward number template: a copy under HurtNumberManager's
    // node (a scene root without one) following `unit`.
    HurtNumberController* Create(UnitController* unit) const;

    // The first animator / text widget below the number (found at first use).
    engine::Animator* GetAnimator();
    engine::Text* GetText();
    // The text shown; empty before the first loss.
    const std::string& Text() const { return shown; }
    engine::Vector2 AnchoredPosition() const;
    int ShowCount() const { return showCount; }

    void Update() override;
    static void Register();

private:
    engine::RectTransform* Rect();
    engine::Ref<engine::Animator> animator;
    bool animatorFound = false;
    engine::Ref<engine::Text> text;
    bool textFound = false;
    // Keeps the coin (a "Coin" child of the text, if any) just left of the
    // centred number, whatever its width.
    void PlaceCoin(engine::Text& t);
    engine::Ref<engine::RectTransform> rect;
    std::string shown;
    int showCount = 0;
};

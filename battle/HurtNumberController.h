#pragma once
// The floating reward number over an enemy unit: in every frame in which its
// unit lost hit points it shows the gold that damage earns
// (symbol + MathTool::GetGameGoldText(PlayerData::GetRewardByDamage(loss)))
// and replays its "Show" animation; hits of one frame add up into one number.
// It follows its unit even after death, until the unit is removed.
// Placement is the HP bar's (HPBarController.h), under HurtNumberManager.
#include "flow/bridge/MonoSingleton.h"
#include "engine/Math.h"
#include "engine/Object.h"

#include <string>

namespace engine {
class Animator;
}
class UnitController;

class HurtNumberManager : public MonoSingleton<HurtNumberManager> {
public:
    engine::Node* Canvas() const { return GetNode(); }
    static void Register();
};

class HurtNumberController : public engine::Component {
public:
    std::string symbol = "$";
    engine::Ref<UnitController> unit;
    int32_t prevHP = 0;

    // Called on the reward number template: a copy under HurtNumberManager's
    // node (a scene root without one) following `unit`.
    HurtNumberController* Create(UnitController* unit) const;

    // The text shown (kept for the text widget).
    const std::string& Text() const { return text; }
    engine::Vector2 AnchoredPosition() const { return anchoredPosition; }
    int ShowCount() const { return showCount; }

    void Update() override;
    static void Register();

private:
    engine::Animator* GetAnimator();
    engine::Ref<engine::Animator> animator;
    bool animatorFound = false;
    std::string text;
    engine::Vector2 anchoredPosition;
    int showCount = 0;
};

/*
 * Turns hit points lost by a unit into a floating reward text that stays above it. Create clones
 * the template and takes the unit's current hit points as the starting mark; Update then compares
 * that mark with the live value each frame, rewrites the text and replays the animation on a loss.
 * Placement goes from the unit's world position through the main camera into the manager's canvas,
 * so it needs both a camera and a HurtNumberManager.
 */
#include "battle/HurtNumberController.h"

#include "base/MathTool.h"
#include "battle/HPBarController.h"
#include "battle/UnitController.h"
#include "economy/PlayerData.h"
#include "engine/core/Camera.h"
#include "engine/core/Node.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/render/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "field/AnimatorTool.h"

engine::Canvas* HurtNumberManager::Canvas()
{
    if (!canvas)
        canvas = GetNode()->GetComponent<engine::Canvas>();
    return canvas.Get();
}

engine::RectTransform* HurtNumberManager::Rect()
{
    if (!rect)
        rect = GetNode()->GetComponent<engine::RectTransform>();
    return rect.Get();
}

void HurtNumberManager::Register()
{
    engine::RegisterType<HurtNumberManager>("HurtNumberManager");
}

HurtNumberController* HurtNumberController::Create(UnitController* owner) const
{
    HurtNumberManager* manager = HurtNumberManager::I();
    engine::Node* copy = engine::Instantiate(*GetNode(), manager ? manager->GetNode() : nullptr);
    auto* number = copy->GetComponent<HurtNumberController>();
    number->unit = owner;
    // Starting from the present hit points keeps damage taken before the number existed from being
    // shown.
    number->prevHP = owner ? owner->hp() : 0;
    return number;
}

engine::Animator* HurtNumberController::GetAnimator()
{
    if (!animatorFound) {
        // Set before the search so that a miss is remembered too, and the children are not
        // searched again every frame.
        animatorFound = true;
        animator = GetNode()->GetComponentInChildren<engine::Animator>(true);
    }
    return animator.Get();
}

engine::Text* HurtNumberController::GetText()
{
    if (!textFound) {
        textFound = true;
        text = GetNode()->GetComponentInChildren<engine::Text>(true);
    }
    return text.Get();
}

engine::RectTransform* HurtNumberController::Rect()
{
    if (!rect)
        rect = GetNode()->GetComponent<engine::RectTransform>();
    return rect.Get();
}

engine::Vector2 HurtNumberController::AnchoredPosition() const
{
    auto* r = GetNode()->GetComponent<engine::RectTransform>();
    return r ? r->anchoredPosition : engine::Vector2 {};
}

void HurtNumberController::Update()
{
    engine::Camera* cam = engine::Camera::main();
    UnitController* u = unit.Get();
    if (!cam || !u)
        return;
    // The early return above leaves prevHP alone, so hit points lost while there is no camera are
    // still counted in the first frame that has one.
    int32_t lost = prevHP - u->hp();
    engine::Animator* a = GetAnimator();
    if (lost > 0) {
        shown = symbol + MathTool::GetGameGoldText(PlayerData::GetRewardByDamage(BigDecimal(lost)));
        if (engine::Text* t = GetText()) {
            t->SetText(shown);
            PlaceCoin(*t);
        }
        // Must come before the replay, because the branch below switches the animator off once the
        // last appearance has ended.
        if (a)
            a->SetEnabled(true);
        AnimatorTool::Replay(a, "Show");
        ++showCount;
        prevHP = u->hp();
    } else if (a && a->IsEnabled() && !AnimatorTool::IsPlaying(a)) {
        // The appearance has played out: its last pose stays, nothing to update.
        a->SetEnabled(false);
    }
    // A number nobody can see (no text yet, or faded out) need not follow
    // its unit; it is placed again in the frame it shows.
    engine::Text* t = GetText();
    // An enabled animator overrides the alpha test: a replay may start from alpha 0, and the
    // number must already be in place when it fades in.
    if (t && (t->text.empty() || (t->color.a <= 0 && !(a && a->IsEnabled()))))
        return;
    HurtNumberManager* manager = HurtNumberManager::I();
    engine::RectTransform* r = Rect();
    if (manager && r) {
        engine::Vector3 world = u->GetNode()->GetPosition() + engine::Vector3::Up() * u->UIHeight();
        engine::Vector3 screen = cam->WorldToScreenPoint(world);
        engine::Vector2 local;
        if (HPBarManager::ScreenToLocal(manager->Canvas(), manager->Rect(), { screen.x, screen.y }, local))
            r->SetAnchoredPosition(local);
    }
}

void HurtNumberController::PlaceCoin(engine::Text& t)
{
    engine::Node* coin = t.GetNode()->Find("Coin");
    auto* r = coin ? coin->GetComponent<engine::RectTransform>() : nullptr;
    if (!r)
        return;
    float half = t.PreferredSize().x * 0.5f;
    // With a text 60 wide and a coin 20 wide, x becomes -30 - 10 = -40, so the coin's right edge
    // meets the text's left edge. It is recomputed after each text change, since the width changes
    // with the digits.
    r->SetAnchoredPosition({ -half - r->sizeDelta.x * 0.5f, r->anchoredPosition.y });
}

void HurtNumberController::Register()
{
    engine::RegisterType<HurtNumberController>("HurtNumberController").Field("symbol", &HurtNumberController::symbol);
}

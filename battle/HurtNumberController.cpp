#include "battle/HurtNumberController.h"

#include "battle/AnimatorTool.h"
#include "battle/HPBarController.h"
#include "battle/UnitController.h"
#include "economy/PlayerData.h"
#include "economy/core/MathTool.h"
#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/Node.h"
#include "engine/Reflection.h"
#include "engine/World.h"

void HurtNumberManager::Register() { engine::RegisterType<HurtNumberManager>("HurtNumberManager"); }

HurtNumberController* HurtNumberController::Create(UnitController* owner) const
{
    HurtNumberManager* manager = HurtNumberManager::I();
    engine::Node* copy = engine::Instantiate(*GetNode(), manager ? manager->GetNode() : nullptr);
    auto* number = copy->GetComponent<HurtNumberController>();
    number->unit = owner;
    number->prevHP = owner ? owner->hp() : 0;
    return number;
}

engine::Animator* HurtNumberController::GetAnimator()
{
    if (!animatorFound) {
        animatorFound = true;
        animator = GetNode()->GetComponentInChildren<engine::Animator>(true);
    }
    return animator.Get();
}

void HurtNumberController::Update()
{
    engine::Camera* cam = engine::Camera::main();
    UnitController* u = unit.Get();
    if (!cam || !u)
        return;
    engine::Vector3 world = u->GetNode()->GetPosition() + engine::Vector3::Up() * u->UIHeight();
    anchoredPosition = HPBarManager::ScreenToLocal(cam->WorldToScreenPoint(world));
    GetNode()->SetLocalPosition({anchoredPosition.x, anchoredPosition.y, 0});
    int32_t lost = prevHP - u->hp();
    if (lost > 0) {
        text = symbol + MathTool::GetGameGoldText(PlayerData::GetRewardByDamage(BigDecimal(lost)));
        AnimatorTool::Replay(GetAnimator(), "Show");
        ++showCount;
        prevHP = u->hp();
    }
}

void HurtNumberController::Register()
{
    engine::RegisterType<HurtNumberController>("HurtNumberController")
        .Field("symbol", &HurtNumberController::symbol);
}

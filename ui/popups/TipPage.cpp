/*
 * Shows a notice child and plays its animation, then hides the child after a wait. delayFunc acts
 * as the lock: Tip sets it when the wait starts and Delay clears it at the end.
 */
#include "ui/popups/TipPage.h"

#include "engine/core/Log.h"

void TipPage::Awake()
{
    instance = engine::Ref<TipPage>(this);
    RewardVideoTip = GetNode()->Find("RewardVideoTip");
    animator = GetNode()->GetComponent<engine::Animator>();
    if (!animator)
        animator = GetNode()->GetComponentInChildren<engine::Animator>(true);
    // Speed is handed over only here, so changing the field later does not reach the animator.
    if (animator)
        animator->SetSpeed(speed);
    else
        engine::LogError("TipPage on '" + GetNode()->GetPath() + "': no animator");
    if (RewardVideoTip)
        RewardVideoTip->SetActive(false);
    else
        engine::LogError("TipPage on '" + GetNode()->GetPath() + "': no child 'RewardVideoTip'");
}

void TipPage::Tip(TipType type)
{
    if (delayFunc != 0)
        return;
    if (type == TipType::RewardVideo && RewardVideoTip)
        RewardVideoTip->SetActive(true);
    if (animator)
        animator->Play("TipPage", 0);
    // The routine's first step only starts the wait, so the id is set before it ends.
    delayFunc = StartCoroutine(Delay());
}

engine::Routine TipPage::Delay()
{
    co_await engine::WaitForSeconds { lifeTime };
    if (RewardVideoTip)
        RewardVideoTip->SetActive(false);
    // Without this reset, Tip would drop every later call.
    delayFunc = 0;
}

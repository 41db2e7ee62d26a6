#pragma once
// TipPage: a page that shows one timed notice at a time. When created it
// becomes TipPage::Instance(), hides its "RewardVideoTip" child and runs its
// animator at speed 4. Tip(type) shows the notice for lifeTime seconds and
// replays the animator state "TipPage"; a call while a notice shows is
// dropped.
#include "engine/core/Object.h"
#include "engine/render/Animator.h"
#include "ui/framework/BasePage.h"
#include "ui/popups/TipType.h"

class TipPage : public BasePage {
public:
    engine::Node* RewardVideoTip = nullptr;
    engine::Animator* animator = nullptr;
    float lifeTime = 2;
    float speed = 4;
    int delayFunc = 0; // running notice timer (routine id); 0 when idle

    static TipPage* Instance() { return instance.Get(); }

    void Tip(TipType type = TipType::RewardVideo);
    void Awake() override;

private:
    engine::Routine Delay();
    static inline engine::Ref<TipPage> instance;
};

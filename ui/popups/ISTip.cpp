/*
 * Runs the notice on two clocks: showTime counts down to hiding and shownFor counts up for the
 * fade-in, and ApplyLook derives opacity and scale from them.
 */
#include "ui/popups/ISTip.h"

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"

#include <algorithm>

void ISTip::Awake()
{
    instance = engine::Ref<ISTip>(this);
    GetNode()->SetActive(false);
}

void ISTip::Show()
{
    if (!GetNode()->ActiveSelf() || showTime <= 0)
        shownFor = 0;
    showTime = lifeTime;
    GetNode()->SetActive(true);
    // Applied at once, so the look left by the previous fade-out is not shown again.
    ApplyLook();
}

float ISTip::Opacity() const
{
    if (!GetNode()->ActiveSelf() || showTime <= 0)
        return 0;
    float in = fadeInTime > 0 ? shownFor / fadeInTime : 1;
    float out = fadeOutTime > 0 ? showTime / fadeOutTime : 1;
    // The smaller fade wins. With the default times, shownFor 0.075 gives 0.5 while appearing, and
    // showTime 0.2 gives 0.5 while leaving.
    return std::clamp(std::min(in, out), 0.0f, 1.0f);
}

void ISTip::ApplyLook()
{
    const float a = Opacity();
    for (engine::Graphic* g : GetNode()->GetComponentsInChildren<engine::Graphic>(true))
        g->tint.a = a;
    float in = fadeInTime > 0 ? std::clamp(shownFor / fadeInTime, 0.0f, 1.0f) : 1;
    float s = popScale + (1 - popScale) * in;
    GetNode()->SetLocalScale({ s, s, 1 });
}

void ISTip::Update()
{
    showTime -= engine::Time::deltaTime;
    shownFor += engine::Time::deltaTime;
    GetNode()->SetActive(showTime > 0);
    if (showTime > 0)
        ApplyLook();
}

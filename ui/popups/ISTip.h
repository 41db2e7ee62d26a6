#pragma once
// ISTip: the notice shown when a rewarded video cannot be shown. When created
// it becomes ISTip::Instance() and hides its node; Show() shows it for
// lifeTime seconds from the last call. It fades in over `fadeInTime` after
// it appears and out over the last `fadeOutTime` seconds (the node stays
// shown for the whole time; seconds of game time), growing from `popScale`
// to its size while it fades in. A Show while shown restarts the lifeTime
// without fading in again. Where it sits and how it looks is the scene's
// business: a panel in the pages' style, clear of the video buttons.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class ISTip : public engine::Component {
public:
    float lifeTime = 2;
    float showTime = 0;
    float fadeInTime = 0.15f;
    float fadeOutTime = 0.4f;
    float popScale = 0.9f;

    static ISTip* Instance() { return instance.Get(); }

    void Show();
    // The notice's opacity now, 0 to 1 (0 while hidden).
    float Opacity() const;
    void Awake() override;
    void Update() override;

private:
    void ApplyLook();
    float shownFor = 0; // seconds since the notice appeared
    static inline engine::Ref<ISTip> instance;
};

#pragma once
// ISTip: the notice shown when a rewarded video cannot be shown. When created
// it becomes ISTip::Instance() and hides its node; Show() shows it for
// lifeTime seconds from the last call.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class ISTip : public engine::Component {
public:
    float lifeTime = 2;
    float showTime = 0;

    static ISTip* Instance() { return instance.Get(); }

    void Show();
    void Awake() override;
    void Update() override;

private:
    static inline engine::Ref<ISTip> instance;
};

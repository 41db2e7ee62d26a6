#pragma once
// Destroys its own node `lifeTime` game seconds after it woke (one-shot
// effects such as the merge burst).
#include "engine/core/Component.h"

class TimedDestroy : public engine::Component {
public:
    float lifeTime = 1.5f;

    void Update() override;
    static void Register();

private:
    float age = 0;
};

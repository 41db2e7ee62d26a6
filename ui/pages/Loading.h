#pragma once
// Loading: the start-up cover. When it first becomes active it destroys its
// own node after `time` seconds (game time).
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

class Loading : public engine::Component {
public:
    float time = 1;
    void Start() override;

private:
    engine::Routine Close();
};

#pragma once
// Initialises the social service when it first becomes active (once per run:
// a service already initialised is left alone). Put one on a persistent
// object of the host or game scene.
#include "engine/core/Component.h"

class FBController : public engine::Component {
public:
    void Start() override;
};

#pragma once
// FlyDragonMono: the flying dragon. Every frame it first looks for a press
// of the primary pointer on its collider (a ray from the main camera through
// the pointer, against every collider; presses over the user interface are
// the interface's), then flies `speed` world units per second along its own
// forward direction and is destroyed once its x position passes maxX (the
// template faces +x and starts left of maxX). A press destroys the dragon and
// then asks the game controller (GameControllerApi) to open the dragon
// reward popup. A dragon that leaves unpressed gives nothing.
#include "engine/core/Component.h"

class FlyDragonMono : public engine::Component {
public:
    float speed = 10; // world units per second
    float maxX = 10; // world x past which the dragon is gone

    void Update() override;
    // What a press on the dragon does (also for tests and bots).
    void OnPressed();
    // Whether the primary pointer went down on this dragon in this frame.
    bool IsPressedThisFrame() const;

    static void Register();

private:
    bool pressed = false;
};

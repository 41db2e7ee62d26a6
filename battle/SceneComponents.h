#pragma once
// Small scene components: a steady spin and a frame-rate readout.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <string>

// Rotates its node in its own axes by eulers * speed degrees per second.
class AutoRotation : public engine::Component {
public:
    float speed = 100;
    engine::Vector3 eulers{0, 0, 1};

    void Update() override;
    static void Register();
};

// Smoothed frame time (d += (new - d) * 0.1 on unscaled time) and its text
// " FPS:<1/d, no decimals> <1000 d, one decimal> ms", for the immediate-mode
// overlay at (x, y), white, upper-left, font size 2 * screen height / 100.
class FPSDisplay : public engine::Component {
public:
    float x = 20;
    float y = 20;

    float SmoothedDelta() const { return deltaTime; }
    std::string Text() const;
    int FontSize() const;

    void Update() override;
    static void Register();

private:
    float deltaTime = 0;
};

#pragma once
// Small scene components: a steady spin and a frame-rate readout.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <memory>
#include <string>

namespace engine {
class Image;
}

// Rotates its node in its own axes by eulers * speed degrees per second.
class AutoRotation : public engine::Component {
public:
    float speed = 100;
    engine::Vector3 eulers { 0, 0, 1 };

    void Update() override;
    static void Register();
};

// Smoothed frame time (d += (new - d) * 0.1 on unscaled time) and its text
// " FPS:<1/d, no decimals> <1000 d, one decimal> ms", drawn over everything
// while enabled: white, its upper-left corner (x, y) pixels from the screen's
// upper-left, font size 2 * screen height / 100, the UI's default font.
// Without a font rasteriser (headless) nothing is drawn.
class FPSDisplay : public engine::Component {
public:
    float x = 20;
    float y = 20;

    float SmoothedDelta() const { return deltaTime; }
    std::string Text() const;
    int FontSize() const;
    // The text's picture and its bottom-left corner in screen pixels; false
    // when no font is available.
    bool Picture(const engine::Image*& image, engine::Vector2& bottomLeft);

    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    static void Register();

private:
    float deltaTime = 0;
    int collector = 0;
    std::string drawnText;
    int drawnSize = 0;
    std::unique_ptr<engine::Image> picture;
};

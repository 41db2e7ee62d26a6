#pragma once
// SceneLight: the sun, ambient light and shadow colour of a scene (a battle
// place's light). The renderer takes the first enabled one it meets while
// walking the scenes; without one the CameraData defaults stay.
//
// Data fields: "direction" (the way the light travels, world space; need not
// be normalised), "color", "ambient", "shadowColor" (alpha = shadow strength).
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Render.h"

namespace engine {

class SceneLight : public Component {
public:
    Vector3 direction { -0.45f, -1.0f, 0.6f };
    Color color { 0.82f, 0.79f, 0.72f, 1 };
    Color ambient { 0.5f, 0.53f, 0.6f, 1 };
    Color shadowColor { 0.05f, 0.07f, 0.12f, 0.32f };

    // Writes this light into the frame's camera data.
    void ApplyTo(CameraData& camera) const;
    static void Register();
};

} // namespace engine

#pragma once
// Conversions between screen points (pixels, origin bottom-left) and points of
// a user-interface rectangle. User-interface world space equals screen pixels
// (see Canvas.h), so `camera` only matters for points that come from the 3D
// world (WorldToScreenPoint); the screen-to-rect conversions accept it for
// symmetry with the event data and work the same with or without it.
#include "engine/core/Camera.h"
#include "engine/core/Math.h"

namespace engine {

class RectTransform;

struct RectTransformUtility {
    // The point of the rect's plane under `screenPoint`, in the rect's local
    // space. False when the plane is seen edge-on.
    static bool ScreenPointToLocalPointInRectangle(
        RectTransform* rect, Vector2 screenPoint, Camera* camera, Vector2& localPoint);
    static bool ScreenPointToWorldPointInRectangle(
        RectTransform* rect, Vector2 screenPoint, Camera* camera, Vector3& worldPoint);
    static bool RectangleContainsScreenPoint(RectTransform* rect, Vector2 screenPoint, Camera* camera = nullptr);
    // A 3D world point on screen: through `camera` when given, else the
    // user-interface mapping (x, y as they are).
    static Vector2 WorldToScreenPoint(Camera* camera, Vector3 worldPoint);
    // Bounding box of the rect on screen.
    static Rect ScreenRect(RectTransform* rect);
};

} // namespace engine

#pragma once
// Turns the world's canvases into draw data: one UiCanvas per canvas that
// draws on its own, in draw order (Canvas::DrawOrder), each holding the
// quads of its graphics in hierarchy order (later on top). Call once per
// frame after the world's step and before the renderer reads the DrawList.
// Layout is refreshed first (Canvas::ForceUpdateCanvases). Quads are in
// screen pixels; RectMask2D becomes a clip rectangle (nested masks
// intersect); fully transparent quads are left out.
#include "engine/render/Render.h"

namespace engine {

class UiCollector {
public:
    // Appends the canvases to `list` (which the host cleared for the frame).
    static void Collect(DrawList& list);
};

} // namespace engine

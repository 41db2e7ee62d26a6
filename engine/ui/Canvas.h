#pragma once
// A user-interface layer. A root canvas (no canvas above it) covers the
// screen: its node is placed at the screen centre, scaled by the scale
// factor, and its RectTransform (added when missing) is sized to the screen
// in canvas units, so world x, y of everything below it are screen pixels
// (origin bottom-left). Canvases are drawn in order of render mode (camera
// layers below overlays), then sortingOrder, then hierarchy order; later on
// top. A canvas below another canvas draws as part of it unless it sets
// overrideSorting.
//
// ScreenSpaceCamera keeps its worldCamera for the conversions between screen
// and local points (RectTransformUtility); it is laid out and drawn in screen
// pixels exactly as an overlay that fills the camera's view.
#include "engine/core/Camera.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <functional>
#include <vector>

namespace engine {

class RectTransform;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1 };

class Canvas : public Component {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    bool overrideSorting = false;
    Ref<Camera> worldCamera;
    float planeDistance = 100;
    // False: nothing on this canvas is hit by pointer events.
    bool receivesEvents = true;

    bool IsRootCanvas() const;
    // The nearest canvas above (or this one) that draws on its own.
    Canvas* DrawRoot();
    Canvas* RootCanvas();
    float ScaleFactor() const;
    RectTransform* Rect() const;
    // The camera given to the local-point conversions: null for overlays.
    Camera* EventCamera() const;

    // Places and sizes a root canvas for the current screen; lays out its tree.
    void UpdateCanvas();
    // Updates every root canvas of the world (done before hit tests and drawing).
    static void ForceUpdateCanvases();
    // Canvases that draw on their own, in draw order (bottom first).
    static std::vector<Canvas*> DrawOrder();
    // Visits the active nodes this canvas draws (itself first, depth first in
    // sibling order; nested canvases that draw on their own and disabled
    // canvases are skipped with their subtrees). `leave` runs after a node's
    // subtree.
    void WalkDrawn(const std::function<void(Node&)>& enter, const std::function<void(Node&)>& leave = {});
    // Enabled graphics in draw order (bottom first).
    void GraphicsInOrder(std::vector<class Graphic*>& out);

    void Awake() override;
    void OnEnable() override;
};

enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

// Scale factor of the canvas on its node. With ScaleWithScreenSize the factor
// blends the width and height ratios to the reference resolution
// logarithmically: match 0 follows the width, 1 the height.
class CanvasScaler : public Component {
public:
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    float scaleFactor = 1;
    Vector2 referenceResolution { 1080, 1920 };
    float matchWidthOrHeight = 0;

    float ComputeScaleFactor(int screenWidth, int screenHeight) const;
};

} // namespace engine

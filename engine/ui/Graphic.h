#pragma once
// Drawable widgets. A Graphic sits on a node with a RectTransform below a
// Canvas, builds its geometry in the node's local space (canvas units) and
// takes part in pointer hit tests when raycastTarget is set.
//
// Custom geometry: override OnPopulateMesh and fill the VertexHelper with
// vertices and triangles (counter-clockwise or not, any order); call
// SetVerticesDirty when the look changes (geometry is rebuilt every time the
// canvas is drawn, so this is only a marker). The renderer draws screen
// quads: each pair of triangles (six indices) is drawn as the screen quad
// spanned by its vertices, which is exact for rectangles (the usual case);
// a lone trailing triangle is drawn as its bounding rectangle.
//
// Touch filter: a hit at a screen point counts only when the point lies in
// the rectangle and IsRaycastLocationValid (override, or the raycastFilter
// predicate) accepts it, and every ICanvasRaycastFilter on the node and its
// ancestors (up to the canvas) accepts it as well.
#include "engine/core/Camera.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Animator.h"
#include "engine/render/Render.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Canvas;
class RectTransform;

struct UIVertex {
    Vector3 position; // local, canvas units
    Color color = Color::White();
    Vector2 uv; // texture coordinate, (0, 0) = top-left of the picture
};

class VertexHelper {
public:
    void Clear()
    {
        vertices.clear();
        indices.clear();
    }
    int CurrentVertCount() const { return int(vertices.size()); }
    int CurrentIndexCount() const { return int(indices.size()); }
    void AddVert(Vector3 position, Color color, Vector2 uv) { vertices.push_back({ position, color, uv }); }
    void AddVert(const UIVertex& v) { vertices.push_back(v); }
    void AddTriangle(int a, int b, int c)
    {
        indices.push_back(a);
        indices.push_back(b);
        indices.push_back(c);
    }
    // A rectangle (x, y = bottom-left) with uv0 at its top-left corner and uv1
    // at its bottom-right.
    void AddRect(Rect r, Color color, Vector2 uv0 = { 0, 0 }, Vector2 uv1 = { 1, 1 });

    std::vector<UIVertex> vertices;
    std::vector<int> indices;
};

// Accepts or refuses a hit at a screen point for the node it sits on and
// everything below it.
class ICanvasRaycastFilter {
public:
    virtual ~ICanvasRaycastFilter() = default;
    virtual bool IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera) = 0;
};

// Animated colour and alpha (engine::Animator) set `color`.
class Graphic : public Component, public AnimatedColorTarget {
public:
    Color color = Color::White();
    bool raycastTarget = true;
    // Material of the draw; null = the default UI material. A grey material
    // (IsGrayMaterial) draws the graphic in greyscale; its colour multiplies.
    std::shared_ptr<const Material> material;
    // Runtime multiplier (colour transitions, toggle marks, fades); not data.
    Color tint = Color::White();
    // Extra touch filter for this graphic; empty accepts everything.
    std::function<bool(Vector2 screenPoint, Camera* eventCamera)> raycastFilter;

    static inline const std::string GrayMaterialName = "UIGray";
    // The grey look: a material named GrayMaterialName, also with a bundle
    // prefix ("builtin:UIGray").
    static bool IsGrayMaterial(const Material& m);

    RectTransform* GetRectTransform() const;
    Canvas* GetCanvas() const;
    Color GetColor() const { return color; }
    void SetColor(Color c) { color = c; }
    void SetMaterial(std::shared_ptr<const Material> m) { material = std::move(m); }
    void SetAnimatedColor(Color c) override { color = c; }
    void SetAnimatedAlpha(float a) override { color.a = a; }

    void SetVerticesDirty() { verticesDirty = true; }
    void SetAllDirty() { verticesDirty = true; }
    bool VerticesDirty() const { return verticesDirty; }

    // Builds the geometry into `vh` (clears it first).
    void Rebuild(VertexHelper& vh);
    virtual void OnPopulateMesh(VertexHelper& vh);
    // The texture of this graphic's quads (null: plain colour).
    virtual const Image* MainTexture() const { return nullptr; }

    virtual bool IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera);
    // Full hit test: active, raycastTarget, inside the rect, filters.
    bool Raycast(Vector2 screenPoint, Camera* eventCamera);

private:
    bool verticesDirty = true;
};

enum class ImageType { Simple = 0, Sliced = 1, Filled = 3 };
enum class FillMethod { Horizontal = 0, Vertical = 1 };

// A picture. `sprite` names it; the picture is resolved through the sprite
// resolver the host installs (the asset cache) the first time it is drawn or
// asked for after the name changed. SetSprite with a picture sets it directly.
class UiImage : public Graphic {
public:
    std::string sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0; // 0: left / bottom, 1: right / top
    float fillAmount = 1; // 0..1, Filled only
    Vector4 border { 0, 0, 0, 0 }; // sliced borders in picture pixels: left, bottom, right, top
    bool preserveAspect = false;

    using SpriteResolver = std::function<std::shared_ptr<const Image>(const std::string& name)>;
    static void SetSpriteResolver(SpriteResolver resolver);

    const Image* GetSprite();
    const std::shared_ptr<const Image>& GetSpritePtr();
    void SetSprite(std::shared_ptr<const Image> picture, const std::string& name = "");
    void SetSpriteName(const std::string& name);
    void SetFillAmount(float f) { fillAmount = Clamp01(f); }

    void OnPopulateMesh(VertexHelper& vh) override;
    const Image* MainTexture() const override { return resolved.get(); }

private:
    void Resolve();
    std::shared_ptr<const Image> resolved;
    std::string resolvedName;
    bool resolvedOnce = false;
};

// Where text sits in its rectangle (rows upper, middle, lower).
enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// Fonts for every Text: the host installs a FontRasteriser and the bytes of
// each font name. Without a rasteriser text is measured by a stub (half the
// font size per character, one font size per line) and not drawn, so layout
// and hit tests still work headless.
class UiFonts {
public:
    static void SetRasteriser(FontRasteriser* rasteriser);
    static FontRasteriser* Rasteriser();
    static void AddFont(const std::string& fontName, std::shared_ptr<const std::string> bytes);
    static void SetDefaultFont(const std::string& fontName);
    static const std::string& DefaultFont();
    // Registered rasteriser font key for a font at a pixel size; empty when
    // unavailable (the reason is logged once per font and size).
    static std::string Ensure(const std::string& fontName, int pixelSize);
    // Pixel size of one line of `text` at `pixelSize`.
    static Vector2 Measure(const std::string& fontName, int pixelSize, const std::string& line);
    // Closes every rasterised font and size no text asked for since the last
    // call (sizes a popup passed through while it scaled in, pages closed
    // since); the next text that needs one opens it again. Returns how many
    // closed. Each open size holds a font face and its glyph and shaping
    // caches, so without this a long run keeps every size it ever showed.
    static std::size_t ReleaseUnused();
    static void Reset();
};

class Text : public Graphic {
public:
    std::string text;
    std::string font; // empty: the default font
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 1;
    // Outline drawn behind the glyphs: the text shifted by outlineSize canvas
    // units in eight directions in outlineColor (alpha 0 or size 0: none).
    Color outlineColor { 0, 0, 0, 0 };
    float outlineSize = 0;

    const std::string& GetText() const { return text; }
    void SetText(const std::string& value) { text = value; }
    // Size of the whole text in canvas units at the font size.
    Vector2 PreferredSize() const;

    // Lines laid out in local space for a canvas of `pixelsPerUnit`; each
    // line's picture is rendered (cached) when a rasteriser is installed.
    struct Line {
        Rect rect; // local, canvas units
        const Image* image; // null without a rasteriser
    };
    std::vector<Line> Layout(float pixelsPerUnit);
    void OnPopulateMesh(VertexHelper& vh) override; // no geometry: lines are images

private:
    struct Cached {
        std::string key;
        Image image;
    };
    std::vector<Cached> cache;
};

// Clips the drawing of everything below it to its rectangle and drops hits
// outside it.
class RectMask2D : public Component, public ICanvasRaycastFilter {
public:
    bool IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera) override;
};

} // namespace engine

#pragma once
// Plain rendering data shared by the scene (producer) and the GL module
// (consumer). Nothing here touches a graphics API.
//
// Each frame the scene fills one DrawList and hands it to the renderer:
//   1. 3D items (battlefield, units): mesh + material list + world matrix,
//      optionally rigidly skinned by up to MaxSkinJoints joint matrices;
//   2. world-space effect quads (particles, trails), drawn after all opaque
//      3D items with blending and depth test but no depth write;
//   3. UI canvases in order; each canvas holds 2D quads in screen pixels
//      (the engine's screen convention: origin bottom-left, y up) drawn in
//      submission order with an optional clip rect.
// Pointers in a DrawList (meshes, materials, images, skin matrices) are
// borrowed: they must stay valid until the renderer's Render() returns.
#include "engine/core/Math.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Mesh;

// Process-wide unique ids for GPU cache keys (never reused, unlike addresses).
std::uint64_t NewRenderResourceId();

// An RGBA8 picture, rows top to bottom, 4 bytes per pixel (r, g, b, a),
// straight (not premultiplied) alpha. Whoever changes `pixels` after the
// image was drawn calls MarkChanged() so the renderer uploads it again.
//
// An image that knows where its pixels come from (SetPixelSource: a sprite's
// PNG in its bundle) may give up its CPU copy once the renderer holds the
// pixels on the GPU (DropPixels); every read (Data, Pixels, GetPixel) brings
// them back from the source first, so the picture reads the same either way.
// Width, height and the id stay. Changing the pixels (the non-const
// accessors, Resize, SetPixel) makes the image its own source again.
// Main thread only, like everything that draws.
class Image : public std::enable_shared_from_this<Image> {
public:
    // Fills `out` with Width() * Height() * 4 bytes; false when it cannot.
    using PixelSource = std::function<bool(std::vector<std::uint8_t>& out)>;

    Image() = default;
    Image(int width, int height, Color fill = Color::Clear());
    Image(const Image& other);
    Image& operator=(const Image& other);
    Image(Image&&) noexcept;
    Image& operator=(Image&&) noexcept;

    int Width() const { return width; }
    int Height() const { return height; }
    bool Empty() const { return width <= 0 || height <= 0; }
    // Resizes and clears to transparent black.
    void Resize(int newWidth, int newHeight);
    std::uint8_t* Data() { return Own().data(); }
    const std::uint8_t* Data() const { return Loaded().data(); }
    std::vector<std::uint8_t>& Pixels() { return Own(); }
    const std::vector<std::uint8_t>& Pixels() const { return Loaded(); }
    // Pixel at (x, y) from the top-left; asserts in range.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color c);

    // Where the current pixels can be read again (shared by copies).
    void SetPixelSource(PixelSource source);
    bool HasPixelSource() const { return source != nullptr; }
    // Frees the CPU copy when the source can bring it back; false (nothing
    // freed) when the image has no source. Const: the pixels the image shows
    // do not change.
    bool DropPixels() const;
    // Whether the CPU copy is in memory now.
    bool HasPixels() const { return !dropped; }

    std::uint64_t Id() const { return id; }
    std::uint32_t Revision() const { return revision; }
    void MarkChanged() { ++revision; }

    // Texture sampling: smooth (bilinear) or pixelated (nearest).
    bool smooth = true;

private:
    // The pixels, read back from the source when they were dropped.
    const std::vector<std::uint8_t>& Loaded() const;
    // The pixels for writing: loaded, and no longer tied to the source.
    std::vector<std::uint8_t>& Own();

    int width = 0, height = 0;
    mutable std::vector<std::uint8_t> pixels;
    mutable bool dropped = false;
    std::shared_ptr<const PixelSource> source;
    std::uint64_t id = NewRenderResourceId();
    std::uint32_t revision = 0;
};

enum class ShaderKind {
    Lit, // directional light + ambient, colour * texture * vertex colour
    Unlit, // colour * texture * vertex colour
    Ui, // 2D, alpha blended
    AdditiveFlash, // drawn over the previous pass, adds colour * colour.a
};

// A material is a plain value: copying one gives an independent instance, so
// a unit can own a flash material without touching the shared one.
struct Material {
    std::string name;
    ShaderKind shader = ShaderKind::Lit;
    Color color = Color::White();
    // Asset name of the texture (informational; the scene resolves it).
    std::string textureName;
    // Resolved texture; empty means plain white.
    std::shared_ptr<const Image> texture;
    // Alpha blending for Lit/Unlit (Ui and AdditiveFlash always blend).
    bool transparent = false;
    // Faces with both windings are drawn.
    bool doubleSided = false;
};

// Reads a *.mat.json: {"shader": "lit|unlit|ui|additive", "color": [r,g,b,a]
// or "#rrggbb[aa]", "texture": "name", "transparent": bool, "doubleSided": bool}.
// All fields optional. On bad data returns false and sets `error` to
// "<file>: <field>: <problem>"; `out` is then unspecified.
bool ParseMaterial(std::string_view file, std::string_view json, Material& out, std::string& error);
const char* ShaderKindName(ShaderKind kind);

inline constexpr int MaxSkinJoints = 32;
inline constexpr int MaxMaterialsPerItem = 4;

struct DrawItem3D {
    const Mesh* mesh = nullptr;
    // One pass over the whole mesh per material, in order (a second entry
    // overlays the first, as for the damage flash).
    const Material* materials[MaxMaterialsPerItem] = {};
    int materialCount = 0;
    Matrix4x4 world;
    // Rigid skinning: vertex v is placed at world * skin[mesh.joints[v]] * p.
    // Null for unskinned meshes (then mesh.joints is ignored).
    const Matrix4x4* skin = nullptr;
    int skinCount = 0;
    // Multiplies every material colour (animated colour/alpha).
    Color tint = Color::White();
    // Drops a flat shadow on the ground plane (CameraData::shadowPlaneY).
    bool castShadow = false;
};

enum class BlendMode { Alpha, Additive };

// A world-space quad; corners in order top-left, top-right, bottom-right, bottom-left.
struct WorldQuad {
    Vector3 corners[4];
    Vector2 uv0 { 0, 0 }, uv1 { 1, 1 }; // uv of top-left and bottom-right
    Color color = Color::White();
    const Image* texture = nullptr;
    BlendMode blend = BlendMode::Alpha;
};

// A screen quad in pixels, origin bottom-left, y up; `rect` x, y is its
// bottom-left corner. uv0 is the texture coordinate at the rect's top-left
// corner and uv1 at its bottom-right (images are stored top row first).
// `rotation` (degrees, counter-clockwise) turns the quad about `pivot`
// (absolute pixels).
struct UiQuad {
    Rect rect;
    Vector2 uv0 { 0, 0 }, uv1 { 1, 1 };
    Color color = Color::White();
    const Image* texture = nullptr;
    // Greyscale (the "UIGray" look) when true.
    bool gray = false;
    float rotation = 0;
    Vector2 pivot;
    // Index into UiCanvas::clips + 1; 0 = no clip.
    int clip = 0;

    static UiQuad Make(Rect r, Color c, const Image* tex = nullptr, int clipHandle = 0)
    {
        UiQuad q;
        q.rect = r;
        q.color = c;
        q.texture = tex;
        q.clip = clipHandle;
        return q;
    }
};

struct UiCanvas {
    std::vector<UiQuad> quads;
    std::vector<Rect> clips;
    // Convenience: quad of a text run (an image rasterised by a FontRasteriser)
    // with its bottom-left corner at `pos`, scaled by `scale`.
    void AddImage(const Image* image, Vector2 pos, Color color = Color::White(), float scale = 1.0f, int clip = 0);
    // Registers a clip rectangle and returns its handle for UiQuad::clip.
    int AddClip(Rect r)
    {
        clips.push_back(r);
        return int(clips.size());
    }
};

struct CameraData {
    Matrix4x4 view; // world -> view
    Matrix4x4 projection; // view -> clip
    Color clearColor { 0.45f, 0.62f, 0.80f, 1 };
    // Direction the light travels (towards the ground), world space.
    // The default sun shines from behind a camera placed at -z looking at +z.
    Vector3 lightDirection = Normalize(Vector3 { -0.45f, -1.0f, 0.6f });
    Color lightColor { 0.82f, 0.79f, 0.72f, 1 };
    Color ambientColor { 0.5f, 0.53f, 0.6f, 1 };
    // Planar shadows of castShadow items on the plane y = shadowPlaneY,
    // blended with this colour (alpha 0 turns them off).
    float shadowPlaneY = 0;
    Color shadowColor { 0.05f, 0.07f, 0.12f, 0.32f };
    // Camera position and axes in world space (billboards).
    Vector3 Position() const;
    Vector3 Right() const;
    Vector3 Up() const;
};

class DrawList {
public:
    CameraData camera;
    std::vector<DrawItem3D> items;
    std::vector<WorldQuad> effects;

    // Empties the list but keeps capacity for the next frame.
    void Clear();
    DrawItem3D& AddItem(const Mesh* mesh, const Material* material, const Matrix4x4& world);
    // Camera-facing quad centred at `center`, `size` in world units.
    void AddBillboard(Vector3 center, Vector2 size, Color color, const Image* texture = nullptr,
        BlendMode blend = BlendMode::Alpha, float rotationDeg = 0);
    // Appends a canvas (drawn over the earlier ones); storage is reused
    // between frames. The reference stays valid until the next AddCanvas.
    UiCanvas& AddCanvas();
    std::span<const UiCanvas> Canvases() const { return { canvases.data(), canvasCount }; }

private:
    std::vector<UiCanvas> canvases;
    std::size_t canvasCount = 0;
};

// Turns text into an RGBA image (white glyphs tinted by `color`, transparent
// background). Implemented by engine/sdl with SDL2_ttf; font bytes come from
// the caller (a "ui" bundle font asset).
class FontRasteriser {
public:
    virtual ~FontRasteriser() = default;
    // Registers a font under `fontName` at a pixel size. Returns false and sets
    // `error` when the bytes are not a usable font.
    virtual bool LoadFont(
        const std::string& fontName, std::shared_ptr<const std::string> bytes, int pixelSize, std::string& error)
        = 0;
    // Renders one line (UTF-8) into `out` (resized to fit; empty text gives an
    // empty image). Returns false for an unknown font.
    virtual bool Render(const std::string& fontName, std::string_view text, Color color, Image& out) = 0;
    // Width and height in pixels the text would take.
    virtual bool Measure(const std::string& fontName, std::string_view text, int& width, int& height) = 0;
    // Closes the font registered under `fontName` (its bytes are let go);
    // unknown names are ignored. LoadFont registers it again.
    virtual void UnloadFont(const std::string& fontName) { (void)fontName; }
};

} // namespace engine

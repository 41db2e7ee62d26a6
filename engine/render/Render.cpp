/*
 * Implements images whose CPU pixels can be dropped and fetched again, material parsing, and the
 * list of things to draw in a frame. Image reads go through Loaded, which refills dropped pixels
 * from the source, and writes through Own, which also cuts the tie to that source. Both rely on
 * `dropped` being true only while a source is set. DrawList collects items, world quads and
 * canvases in storage that Clear keeps, and its camera must be set before billboards are added.
 */
#include "engine/render/Render.h"

#include "engine/render/RenderJson.h"

#include <cassert>

namespace engine {

// Relaxed order is enough, as callers need distinct numbers and no ordering of other memory.
std::uint64_t NewRenderResourceId()
{
    static std::atomic<std::uint64_t> next { 1 };
    return next.fetch_add(1, std::memory_order_relaxed);
}

Image::Image(int w, int h, Color fill)
{
    Resize(w, h);
    std::uint32_t packed = fill.ToRgba8();
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        // Red sits in the low byte: 0x80402010 unpacks to r 0x10, g 0x20, b 0x40, a 0x80.
        pixels[i] = std::uint8_t(packed & 0xff);
        pixels[i + 1] = std::uint8_t((packed >> 8) & 0xff);
        pixels[i + 2] = std::uint8_t((packed >> 16) & 0xff);
        pixels[i + 3] = std::uint8_t(packed >> 24);
    }
}

// Copies are new resources; moves keep the id (the source is left empty with
// a fresh one). A copy of a dropped image shares its source and stays dropped.
Image::Image(const Image& o)
    : std::enable_shared_from_this<Image>(o) // copies no owner: a copy is owned anew
    , smooth(o.smooth)
    , width(o.width)
    , height(o.height)
    , pixels(o.pixels)
    , dropped(o.dropped)
    , source(o.source)
{
}
// The target keeps its id, being the same resource with new content, and the raised revision marks
// the change.
Image& Image::operator=(const Image& o)
{
    if (this != &o) {
        width = o.width;
        height = o.height;
        pixels = o.pixels;
        dropped = o.dropped;
        source = o.source;
        smooth = o.smooth;
        ++revision;
    }
    return *this;
}
// The id travels with the pixels and revision, so what is cached under it still matches. The
// source needs a new one, or two images would share an id.
Image::Image(Image&& o) noexcept
    : smooth(o.smooth)
    , width(o.width)
    , height(o.height)
    , pixels(std::move(o.pixels))
    , dropped(o.dropped)
    , source(std::move(o.source))
    , id(o.id)
    , revision(o.revision)
{
    o.width = o.height = 0;
    o.pixels.clear();
    o.dropped = false;
    o.source.reset();
    o.id = NewRenderResourceId();
}
// Unlike in the move constructor, no id changes hands: the target keeps its own and raises its
// revision.
Image& Image::operator=(Image&& o) noexcept
{
    if (this != &o) {
        width = o.width;
        height = o.height;
        pixels = std::move(o.pixels);
        dropped = o.dropped;
        source = std::move(o.source);
        smooth = o.smooth;
        ++revision;
        o.width = o.height = 0;
        o.pixels.clear();
        o.dropped = false;
        o.source.reset();
    }
    return *this;
}

void Image::Resize(int w, int h)
{
    assert(w >= 0 && h >= 0);
    width = w;
    height = h;
    dropped = false;
    source.reset();
    pixels.assign(std::size_t(w) * std::size_t(h) * 4, 0);
    ++revision;
}

void Image::SetPixelSource(PixelSource s)
{
    // Dropped pixels can only come back through the old source, so they are read before it is
    // replaced. An empty function just removes the source.
    if (dropped)
        Loaded();
    source = s ? std::make_shared<const PixelSource>(std::move(s)) : nullptr;
}

bool Image::DropPixels() const
{
    if (!source)
        return false;
    if (!dropped) {
        // Swapping with an empty vector releases the memory, where clear() would keep the
        // capacity. Pointers into the pixels from earlier reads are invalid after this.
        std::vector<std::uint8_t>().swap(pixels);
        dropped = true;
    }
    return true;
}

const std::vector<std::uint8_t>& Image::Loaded() const
{
    if (dropped) {
        const std::size_t size = std::size_t(width) * std::size_t(height) * 4;
        // A source that cannot give the pixels back leaves a transparent
        // picture of the right size rather than a short buffer.
        if (!(*source)(pixels) || pixels.size() != size)
            pixels.assign(size, 0);
        dropped = false;
    }
    return pixels;
}

std::vector<std::uint8_t>& Image::Own()
{
    // Loading must come before the reset, which removes the only way back to dropped pixels.
    // Without a source DropPixels refuses, so edits cannot be lost to a reload.
    Loaded();
    source.reset();
    return pixels;
}

Color Image::GetPixel(int x, int y) const
{
    assert(x >= 0 && y >= 0 && x < width && y < height);
    // In an image 10 pixels wide, (3, 2) is pixel 23 and starts at byte 92.
    const std::uint8_t* p = &Loaded()[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
    return { p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f };
}

void Image::SetPixel(int x, int y, Color c)
{
    assert(x >= 0 && y >= 0 && x < width && y < height);
    std::uint32_t packed = c.ToRgba8();
    std::uint8_t* p = &Own()[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
    p[0] = std::uint8_t(packed & 0xff);
    p[1] = std::uint8_t((packed >> 8) & 0xff);
    p[2] = std::uint8_t((packed >> 16) & 0xff);
    p[3] = std::uint8_t(packed >> 24);
}

// These are the names ParseMaterial accepts, so a new kind has to be added in both places.
const char* ShaderKindName(ShaderKind kind)
{
    switch (kind) {
    case ShaderKind::Lit:
        return "lit";
    case ShaderKind::Unlit:
        return "unlit";
    case ShaderKind::Ui:
        return "ui";
    case ShaderKind::AdditiveFlash:
        return "additive";
    }
    return "lit";
}

bool ParseMaterial(std::string_view file, std::string_view text, Material& out, std::string& error)
{
    using namespace renderjson;
    return CatchAssetErrors(file, error, [&] {
        nlohmann::json j = ParseText(text);
        ExpectObject(j, "", { "name", "shader", "color", "texture", "transparent", "doubleSided" });
        Material m;
        m.name = OptString(j, "name", std::string(file), "");
        std::string shader = OptString(j, "shader", "lit", "");
        if (shader == "lit")
            m.shader = ShaderKind::Lit;
        else if (shader == "unlit")
            m.shader = ShaderKind::Unlit;
        else if (shader == "ui")
            m.shader = ShaderKind::Ui;
        else if (shader == "additive")
            m.shader = ShaderKind::AdditiveFlash;
        else
            Fail("shader", "unknown shader \"" + shader + "\" (lit, unlit, ui, additive)");
        m.color = OptColor(j, "color", Color::White(), "");
        m.textureName = OptString(j, "texture", "", "");
        m.transparent = OptBool(j, "transparent", false, "");
        m.doubleSided = OptBool(j, "doubleSided", false, "");
        // Assigned last, so an exception while reading the fields leaves `out` as it was. Only the
        // texture's name is set here; `texture` stays null.
        out = std::move(m);
    });
}

void UiCanvas::AddImage(const Image* image, Vector2 pos, Color color, float scale, int clipHandle)
{
    if (!image || image->Empty())
        return;
    UiQuad q;
    q.rect = { pos.x, pos.y, float(image->Width()) * scale, float(image->Height()) * scale };
    q.texture = image;
    q.color = color;
    q.clip = clipHandle;
    quads.push_back(q);
}

Vector3 CameraData::Position() const
{
    return view.Inverse().GetPosition();
}
Vector3 CameraData::Right() const
{
    // Elements 0, 4 and 8 are the first row of the column-major view matrix; the rows of its
    // rotation are the camera's axes in world space. Up reads the second row.
    return Normalize(Vector3 { view.m[0], view.m[4], view.m[8] });
}
Vector3 CameraData::Up() const
{
    return Normalize(Vector3 { view.m[1], view.m[5], view.m[9] });
}

void DrawList::Clear()
{
    items.clear();
    effects.clear();
    // Canvases beyond `canvasCount` were not handed out since the last Clear and are already
    // empty.
    for (std::size_t i = 0; i < canvasCount; ++i) {
        canvases[i].quads.clear();
        canvases[i].clips.clear();
    }
    canvasCount = 0;
}

// The reference points into `items`, so finish setting skin, tint or further materials before the
// next AddItem, which may move the storage.
DrawItem3D& DrawList::AddItem(const Mesh* mesh, const Material* material, const Matrix4x4& world)
{
    DrawItem3D& it = items.emplace_back();
    it.mesh = mesh;
    it.materials[0] = material;
    it.materialCount = material ? 1 : 0;
    it.world = world;
    return it;
}

void DrawList::AddBillboard(
    Vector3 center, Vector2 size, Color color, const Image* texture, BlendMode blend, float rotationDeg)
{
    Vector3 right = camera.Right(), up = camera.Up();
    if (rotationDeg != 0) {
        // The axis is perpendicular to the camera's right and up, so the turned quad still faces
        // the camera.
        Quaternion q = Quaternion::AngleAxis(rotationDeg, Cross(right, up));
        right = q * right;
        up = q * up;
    }
    Vector3 hx = right * (size.x * 0.5f), hy = up * (size.y * 0.5f);
    WorldQuad& q = effects.emplace_back();
    q.corners[0] = center - hx + hy;
    q.corners[1] = center + hx + hy;
    q.corners[2] = center + hx - hy;
    q.corners[3] = center - hx - hy;
    q.color = color;
    q.texture = texture;
    q.blend = blend;
}

UiCanvas& DrawList::AddCanvas()
{
    // Canvases left from earlier frames are handed out first, already emptied by Clear; the vector
    // grows only when all are in use.
    if (canvasCount == canvases.size())
        canvases.emplace_back();
    return canvases[canvasCount++];
}

} // namespace engine

/*
 * Turns widgets into quads, text into positioned line images, and decides whether a screen point
 * hits a widget. Rebuild clears a VertexHelper and passes it to the virtual OnPopulateMesh, where
 * UiImage resolves its sprite name before shaping the rectangle, while Text adds no geometry and
 * offers its lines through Layout. Text measures through UiFonts, whose Ensure opens a font size
 * on demand and marks it as used for ReleaseUnused. The sprite resolver and the font state are
 * function-local statics shared by the widgets, with no locking here.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace engine {

void VertexHelper::AddRect(Rect r, Color c, Vector2 uv0, Vector2 uv1)
{
    // Indices are relative to the vertices already present, so several rectangles can share one
    // helper.
    int start = CurrentVertCount();
    // Local y grows upwards but v grows downwards, so the bottom-left corner takes its v from uv1.
    AddVert({ r.x, r.y, 0 }, c, { uv0.x, uv1.y });
    AddVert({ r.x, r.YMax(), 0 }, c, uv0);
    AddVert({ r.XMax(), r.YMax(), 0 }, c, { uv1.x, uv0.y });
    AddVert({ r.XMax(), r.y, 0 }, c, uv1);
    AddTriangle(start, start + 1, start + 2);
    AddTriangle(start + 2, start + 3, start);
}

// ---- Graphic ----------------------------------------------------------------

bool Graphic::IsGrayMaterial(const Material& m)
{
    const std::string& n = m.name;
    if (n == GrayMaterialName)
        return true;
    // The strict size check guarantees a character before the suffix: "builtin:UIGray" matches at
    // offset 8 with the colon at 7, while "MyUIGray" is refused.
    return n.size() > GrayMaterialName.size()
        && n.compare(n.size() - GrayMaterialName.size(), std::string::npos, GrayMaterialName) == 0
        && n[n.size() - GrayMaterialName.size() - 1] == ':';
}

RectTransform* Graphic::GetRectTransform() const
{
    return node ? node->GetComponent<RectTransform>() : nullptr;
}

Canvas* Graphic::GetCanvas() const
{
    return node ? node->GetComponentInParent<Canvas>() : nullptr;
}

void Graphic::Rebuild(VertexHelper& vh)
{
    vh.Clear();
    OnPopulateMesh(vh);
    // Cleared last, so a SetVerticesDirty call made inside OnPopulateMesh does not survive the
    // rebuild.
    verticesDirty = false;
}

void Graphic::OnPopulateMesh(VertexHelper& vh)
{
    if (RectTransform* rt = GetRectTransform())
        vh.AddRect(rt->GetRect(), color);
}

bool Graphic::IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera)
{
    return !raycastFilter || raycastFilter(screenPoint, eventCamera);
}

bool Graphic::Raycast(Vector2 screenPoint, Camera* eventCamera)
{
    if (!raycastTarget || !IsActiveAndEnabled() || IsDestroying())
        return false;
    RectTransform* rt = GetRectTransform();
    if (!rt || !RectTransformUtility::RectangleContainsScreenPoint(rt, screenPoint, eventCamera))
        return false;
    if (!IsRaycastLocationValid(screenPoint, eventCamera))
        return false;
    // Filters on the node and its ancestors can each veto the hit. This graphic is skipped because
    // its own check ran just above, and disabled or destroyed components have no say.
    for (Node* n = node; n; n = n->GetParent()) {
        for (auto& c : n->Components()) {
            if (c.get() == this || c->IsDestroyed() || !c->IsEnabled())
                continue;
            if (auto* f = dynamic_cast<ICanvasRaycastFilter*>(c.get()))
                if (!f->IsRaycastLocationValid(screenPoint, eventCamera))
                    return false;
        }
        // Tested after the node's components, so a filter on the canvas node itself still counts.
        // A nested canvas without overrideSorting does not end the walk.
        if (auto* canvas = n->GetComponent<Canvas>(); canvas && (canvas->overrideSorting || canvas->IsRootCanvas()))
            break;
    }
    return true;
}

// ---- UiImage ------------------------------------------------------------------

namespace {
UiImage::SpriteResolver& Resolver()
{
    static UiImage::SpriteResolver resolver;
    return resolver;
}
} // namespace

void UiImage::SetSpriteResolver(SpriteResolver resolver)
{
    Resolver() = std::move(resolver);
}

void UiImage::Resolve()
{
    // The outcome is remembered by name, even when it is null, so a missing picture is not looked
    // up again until the name changes. MainTexture only reads this result and never triggers the
    // lookup.
    if (resolvedOnce && resolvedName == sprite)
        return;
    resolvedOnce = true;
    resolvedName = sprite;
    resolved.reset();
    if (!sprite.empty() && Resolver())
        resolved = Resolver()(sprite);
}

const std::shared_ptr<const Image>& UiImage::GetSpritePtr()
{
    Resolve();
    return resolved;
}

const Image* UiImage::GetSprite()
{
    return GetSpritePtr().get();
}

void UiImage::SetSprite(std::shared_ptr<const Image> picture, const std::string& name)
{
    // Recording the name as already resolved keeps Resolve from replacing the given picture
    // through the resolver. Assigning a different name to sprite later drops it.
    resolved = std::move(picture);
    sprite = name;
    resolvedName = name;
    resolvedOnce = true;
    SetVerticesDirty();
}

void UiImage::SetSpriteName(const std::string& name)
{
    sprite = name;
    SetVerticesDirty();
}

void UiImage::OnPopulateMesh(VertexHelper& vh)
{
    RectTransform* rt = GetRectTransform();
    if (!rt)
        return;
    Resolve();
    Rect r = rt->GetRect();
    const Image* pic = resolved.get();
    // Shrinks the longer side and lets the pivot share out the slack. A 200x100 rect with a square
    // picture becomes 100 wide, and pivot.x 0.5 moves it right by 50. The size checks keep the
    // divisions away from zero.
    if (preserveAspect && pic && !pic->Empty() && r.width > 0 && r.height > 0) {
        float aspect = float(pic->Width()) / float(pic->Height());
        if (r.width / r.height > aspect) {
            float w = r.height * aspect;
            r.x += (r.width - w) * rt->pivot.x;
            r.width = w;
        } else {
            float h = r.width / aspect;
            r.y += (r.height - h) * rt->pivot.y;
            r.height = h;
        }
    }
    // Cuts the rectangle and the texture range by the same fraction, so the picture is revealed
    // rather than squeezed. This also works without a picture, as a plain coloured bar.
    if (type == ImageType::Filled) {
        float f = Clamp01(fillAmount);
        if (f <= 0)
            return;
        Vector2 uv0 { 0, 0 }, uv1 { 1, 1 };
        if (fillMethod == FillMethod::Horizontal) {
            float w = r.width * f;
            if (fillOrigin == 1) {
                // XMax depends on width, so the origin must move before the width is reduced. With
                // x 0, width 200 and fill 0.25, the bar starts at 150 and u starts at 0.75.
                r.x = r.XMax() - w;
                uv0.x = 1 - f;
            } else {
                uv1.x = f;
            }
            r.width = w;
        } else {
            float h = r.height * f;
            if (fillOrigin == 1) { // from the top
                r.y = r.YMax() - h;
                uv1.y = f;
            } else {
                // Filling from the bottom shows the lower part of the picture, and v counts from
                // the top: a fill of 0.25 covers v 0.75 to 1.
                uv0.y = 1 - f;
            }
            r.height = h;
        }
        vh.AddRect(r, color, uv0, uv1);
        return;
    }
    if (type == ImageType::Sliced && pic && !pic->Empty()) {
        float pw = float(pic->Width()), ph = float(pic->Height());
        float l = border.x, b = border.y, rr = border.z, t = border.w;
        // Borders shrink together when the rect is smaller than them.
        float sx = (l + rr) > r.width && l + rr > 0 ? r.width / (l + rr) : 1;
        // With bottom and top borders of 30 in a height of 40, the scale is 2/3 and each border
        // becomes 20 high.
        float sy = (b + t) > r.height && b + t > 0 ? r.height / (b + t) : 1;
        float xs[4] = { r.x, r.x + l * sx, r.XMax() - rr * sx, r.XMax() };
        float ys[4] = { r.y, r.y + b * sy, r.YMax() - t * sy, r.YMax() };
        // Texture cuts use the unscaled borders, so a shrunken corner still shows its whole part
        // of the picture. Borders of 20 and 30 in a picture 100 wide cut at 0, 0.2, 0.7 and 1.
        float us[4] = { 0, l / pw, 1 - rr / pw, 1 };
        float vs[4] = { 1, 1 - b / ph, t / ph, 0 }; // v from the top of the picture
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                Rect q { xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j] };
                // A zero border, or borders that use up the whole rect, leave empty strips that
                // need no quad.
                if (q.width <= 0 || q.height <= 0)
                    continue;
                vh.AddRect(q, color, { us[i], vs[j + 1] }, { us[i + 1], vs[j] });
            }
        return;
    }
    // Simple images end here, and so do sliced ones without a usable picture.
    vh.AddRect(r, color);
}

// ---- fonts --------------------------------------------------------------------

namespace {
struct FontState {
    // Held as a plain pointer and not deleted here, so it must stay alive while it is installed.
    FontRasteriser* rasteriser = nullptr;
    std::map<std::string, std::shared_ptr<const std::string>> bytes;
    // Both sets hold "name@pixels" keys, and Ensure puts a key in at most one of them.
    std::set<std::string> loaded, failed;
    std::set<std::string> usedSinceRelease; // keys asked for since ReleaseUnused
    std::string defaultFont = "Default";
};
FontState& Fonts()
{
    static FontState state;
    return state;
}

int CodepointCount(const std::string& s)
{
    int n = 0;
    // Counts UTF-8 code points by skipping continuation bytes (10xxxxxx), so a two-byte letter
    // counts once.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

std::vector<std::string> SplitLines(const std::string& s)
{
    // Starting with one line means empty text still yields one, and "a\n" yields "a" and an empty
    // line. Carriage returns are dropped, so "\r\n" breaks once.
    std::vector<std::string> lines(1);
    for (char c : s) {
        if (c == '\n')
            lines.emplace_back();
        else if (c != '\r')
            lines.back() += c;
    }
    return lines;
}
} // namespace

void UiFonts::SetRasteriser(FontRasteriser* rasteriser)
{
    Fonts().rasteriser = rasteriser;
    // Both sets record what the previous rasteriser did. The font bytes stay, so sizes are opened
    // again on demand.
    Fonts().loaded.clear();
    Fonts().failed.clear();
}
FontRasteriser* UiFonts::Rasteriser()
{
    return Fonts().rasteriser;
}
void UiFonts::AddFont(const std::string& fontName, std::shared_ptr<const std::string> bytes)
{
    // Add the bytes before a size of this font is requested with a rasteriser installed, because a
    // failure is remembered until SetRasteriser or Reset.
    Fonts().bytes[fontName] = std::move(bytes);
}
void UiFonts::SetDefaultFont(const std::string& fontName)
{
    Fonts().defaultFont = fontName;
}
const std::string& UiFonts::DefaultFont()
{
    return Fonts().defaultFont;
}
void UiFonts::Reset()
{
    Fonts() = FontState {};
}

std::string UiFonts::Ensure(const std::string& fontName, int pixelSize)
{
    FontState& st = Fonts();
    // Not recorded as a failure, so the same request can succeed once a rasteriser is installed.
    if (!st.rasteriser)
        return {};
    // Clamped before the key is built, so requests for 600 and 900 pixels share the 512 entry.
    pixelSize = std::clamp(pixelSize, 1, 512);
    std::string key = fontName + "@" + std::to_string(pixelSize);
    if (st.loaded.count(key)) {
        st.usedSinceRelease.insert(key);
        return key;
    }
    if (st.failed.count(key))
        return {};
    auto it = st.bytes.find(fontName);
    std::string error;
    if (it == st.bytes.end() || !it->second)
        error = "no font bytes were given for this name";
    else if (!st.rasteriser->LoadFont(key, it->second, pixelSize, error) && error.empty())
        error = "the rasteriser refused the font";
    // Any error text counts as failure. Remembering the key stops repeated calls from loading and
    // logging again.
    if (!error.empty()) {
        st.failed.insert(key);
        LogError("Text: font '" + fontName + "' at " + std::to_string(pixelSize) + " px: " + error);
        return {};
    }
    st.loaded.insert(key);
    st.usedSinceRelease.insert(key);
    return key;
}

std::size_t UiFonts::ReleaseUnused()
{
    FontState& st = Fonts();
    std::size_t closed = 0;
    for (auto it = st.loaded.begin(); it != st.loaded.end();) {
        // A size survives when Ensure returned it since the previous call. Two calls in a row
        // therefore close everything still open on the second.
        if (st.usedSinceRelease.count(*it) == 0) {
            if (st.rasteriser)
                st.rasteriser->UnloadFont(*it);
            it = st.loaded.erase(it);
            ++closed;
        } else {
            ++it;
        }
    }
    st.usedSinceRelease.clear();
    return closed;
}

Vector2 UiFonts::Measure(const std::string& fontName, int pixelSize, const std::string& line)
{
    std::string key = Ensure(fontName, pixelSize);
    int w = 0, h = 0;
    if (!key.empty() && Fonts().rasteriser->Measure(key, line, w, h))
        return { float(w), float(h) };
    // Also used when the font is unavailable or measuring fails: five characters at size 20 give
    // 50 by 20.
    return { 0.5f * float(pixelSize) * float(CodepointCount(line)), float(pixelSize) };
}

// ---- Text ---------------------------------------------------------------------

Vector2 Text::PreferredSize() const
{
    const std::string& f = font.empty() ? UiFonts::DefaultFont() : font;
    auto lines = SplitLines(text);
    float w = 0;
    for (auto& l : lines)
        w = std::max(w, UiFonts::Measure(f, fontSize, l).x);
    // Height comes from the line spacing, not from measured glyphs: two lines at size 20 with
    // spacing 1.5 give 60.
    float lineH = float(fontSize) * lineSpacing;
    return { w, lineH * float(lines.size()) };
}

std::vector<Text::Line> Text::Layout(float pixelsPerUnit)
{
    std::vector<Line> out;
    RectTransform* rt = GetRectTransform();
    if (!rt || text.empty())
        return out;
    if (pixelsPerUnit <= 0)
        pixelsPerUnit = 1;
    const std::string& f = font.empty() ? UiFonts::DefaultFont() : font;
    // Glyphs are rasterised at screen resolution: size 14 at 1.5 pixels per unit gives 21.
    int px = std::max(1, int(std::lround(float(fontSize) * pixelsPerUnit)));
    // Called on every layout, even when the images are cached, which keeps visible sizes marked as
    // used.
    std::string key = UiFonts::Ensure(f, px);
    auto lines = SplitLines(text);
    // One entry per line index. Returned lines point into this cache, so their images must not be
    // used after the next Layout call.
    cache.resize(lines.size());
    Rect r = rt->GetRect();
    float lineH = float(fontSize) * lineSpacing;
    float total = lineH * float(lines.size());
    int a = int(alignment);
    // Relies on the order of TextAnchor: MiddleRight is 5, giving row 1 and column 2.
    int row = a / 3, col = a % 3;
    // Top edge of the text block, with y upwards. In a rect from 0 to 100, a block 40 high has its
    // middle-aligned top at 70.
    float top = row == 0 ? r.YMax() : row == 1 ? r.y + (r.height + total) * 0.5f : r.y + total;
    for (size_t i = 0; i < lines.size(); ++i) {
        Vector2 sizePx = UiFonts::Measure(f, px, lines[i]);
        const Image* img = nullptr;
        if (!key.empty() && !lines[i].empty()) {
            Cached& c = cache[i];
            // Rendering is repeated only when font, size or line text changes. Glyphs are drawn
            // white, so colour is not part of the key. A failed render is kept as an empty image
            // and not retried.
            if (c.key != key + "\n" + lines[i]) {
                c.key = key + "\n" + lines[i];
                if (!UiFonts::Rasteriser()->Render(key, lines[i], Color::White(), c.image))
                    c.image = Image();
                c.image.MarkChanged();
            }
            if (!c.image.Empty()) {
                img = &c.image;
                sizePx = { float(c.image.Width()), float(c.image.Height()) };
            }
        }
        Vector2 size { sizePx.x / pixelsPerUnit, sizePx.y / pixelsPerUnit };
        float x = col == 0 ? r.x : col == 1 ? r.x + (r.width - size.x) * 0.5f : r.XMax() - size.x;
        // Bottom of the picture, centred in its line slot: top 70, line height 20 and picture
        // height 16 put the first line at 52.
        float y = top - lineH * float(i + 1) + (lineH - size.y) * 0.5f;
        out.push_back({ { x, y, size.x, size.y }, img });
    }
    return out;
}

// Overrides the base version, which would add a coloured rectangle behind the text.
void Text::OnPopulateMesh(VertexHelper&)
{
}

// ---- RectMask2D ---------------------------------------------------------------

bool RectMask2D::IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera)
{
    auto* rt = node->GetComponent<RectTransform>();
    // Without a RectTransform there is no area to clip to, so the hit is accepted.
    return !rt || RectTransformUtility::RectangleContainsScreenPoint(rt, screenPoint, eventCamera);
}

} // namespace engine

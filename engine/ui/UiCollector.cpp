/*
 * Flattens the visible user interface into lists of textured quads, one list per canvas in drawing
 * order. Layout is brought up to date first; then each canvas is walked, with a stack of clip
 * rectangles that follows the nesting of masks. Text emits a quad per line image, while other
 * graphics rebuild their mesh into a shared VertexHelper, which is reduced to quads. Both paths
 * end in PlaceQuad, which turns a local rectangle and a matrix into screen placement.
 */
#include "engine/ui/UiCollector.h"

#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

namespace {

// A local rectangle of `m`'s space as a screen quad (rotation about its centre).
void PlaceQuad(const Matrix4x4& m, Rect local, UiQuad& q)
{
    Vector3 c = m.MultiplyPoint3x4({ local.x + local.width * 0.5f, local.y + local.height * 0.5f, 0 });
    Vector3 ax = m.MultiplyVector({ 1, 0, 0 });
    Vector3 ay = m.MultiplyVector({ 0, 1, 0 });
    // The lengths of the transformed axes are the scale factors, and the direction of the x axis
    // is the rotation. For a matrix that doubles and turns by 90 degrees, ax is (0, 2), so a 10 by
    // 4 rectangle becomes 20 by 8 with an angle of 90. The rectangle itself is stored unrotated
    // around its centre.
    float sx = std::sqrt(ax.x * ax.x + ax.y * ax.y);
    float sy = std::sqrt(ay.x * ay.x + ay.y * ay.y);
    float w = local.width * sx, h = local.height * sy;
    q.rect = { c.x - w * 0.5f, c.y - h * 0.5f, w, h };
    float angle = std::atan2(ax.y, ax.x) * Rad2Deg;
    // Rounding noise in the matrix is snapped to exactly 0, so upright quads count as unrotated.
    q.rotation = std::fabs(angle) < 1e-4f ? 0 : angle;
    q.pivot = { c.x, c.y };
    // Mirrored axes (negative scale) flip the texture instead.
    if (ax.x * ay.y - ax.y * ay.x < 0)
        std::swap(q.uv0.y, q.uv1.y);
}

Rect Intersect(Rect a, Rect b)
{
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.XMax(), b.XMax()), y1 = std::min(a.YMax(), b.YMax());
    // Rectangles that do not overlap give a size of zero, not a negative one: spans 0 to 10 and 20
    // to 30 yield x0 = 20, x1 = 10 and a width of 0.
    return { x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0) };
}

bool IsGray(const Graphic& g)
{
    return g.material && Graphic::IsGrayMaterial(*g.material);
}

Color Multiplier(const Graphic& g)
{
    Color c = g.tint;
    if (g.material)
        c = c * g.material->color;
    return c;
}

// Reduces each group of six indices, two triangles, to the bounding box of its vertices. A quad
// carries just two texture corners and one colour, so both are taken from chosen vertices and the
// colour of the top-left one covers the whole quad.
void EmitGeometry(const Graphic& g, const VertexHelper& vh, const Matrix4x4& m, int clip, UiCanvas& out)
{
    Color mul = Multiplier(g);
    const Image* tex = g.MainTexture();
    bool gray = IsGray(g);
    const auto& idx = vh.indices;
    auto emit = [&](const int* ids, int count) {
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (int k = 0; k < count; ++k) {
            int id = ids[k];
            // One index out of range drops the whole shape. The second loop relies on this and
            // looks up the same indices unchecked.
            if (id < 0 || id >= vh.CurrentVertCount())
                return;
            const Vector3& p = vh.vertices[size_t(id)].position;
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        // Texture coordinates of the vertices nearest the top-left and bottom-right corners.
        const UIVertex* tl = nullptr;
        const UIVertex* br = nullptr;
        float bestTl = 1e30f, bestBr = 1e30f;
        for (int k = 0; k < count; ++k) {
            const UIVertex& v = vh.vertices[size_t(ids[k])];
            float dtl = std::fabs(v.position.x - x0) + std::fabs(v.position.y - y1);
            float dbr = std::fabs(v.position.x - x1) + std::fabs(v.position.y - y0);
            if (dtl < bestTl) {
                bestTl = dtl;
                tl = &v;
            }
            if (dbr < bestBr) {
                bestBr = dbr;
                br = &v;
            }
        }
        UiQuad q;
        q.uv0 = tl->uv;
        q.uv1 = br->uv;
        q.color = tl->color * mul;
        // Fully transparent quads would draw nothing, so they are left out of the list.
        if (q.color.a <= 0)
            return;
        q.texture = tex;
        q.gray = gray;
        q.clip = clip;
        PlaceQuad(m, { x0, y0, x1 - x0, y1 - y0 }, q);
        out.quads.push_back(q);
    };
    size_t i = 0;
    for (; i + 6 <= idx.size(); i += 6) {
        int ids[6];
        int n = 0;
        // Removes the vertices shared by the two triangles: 0, 1, 2, 2, 3, 0 becomes 0, 1, 2, 3.
        for (size_t k = 0; k < 6; ++k)
            if (std::find(ids, ids + n, idx[i + k]) == ids + n)
                ids[n++] = idx[i + k];
        emit(ids, n);
    }
    // A single triangle left over after the groups of six is emitted as its bounding box.
    if (i + 3 <= idx.size()) {
        int ids[3] = { idx[i], idx[i + 1], idx[i + 2] };
        emit(ids, 3);
    }
}

void EmitText(Text& t, const Matrix4x4& m, int clip, UiCanvas& out)
{
    Vector3 ax = m.MultiplyVector({ 1, 0, 0 });
    // The length on screen of one local unit along x, passed to Layout so that it can take the
    // text's scale into account.
    float ppu = std::sqrt(ax.x * ax.x + ax.y * ax.y);
    Color c = t.color * Multiplier(t);
    if (c.a <= 0)
        return;
    auto lines = t.Layout(ppu);
    Color oc = t.outlineColor;
    oc.a *= c.a; // fades with the text
    if (t.outlineSize > 0 && oc.a > 0) {
        // Eight shifted copies in the outline colour, under the glyphs.
        const float d = t.outlineSize, k = 0.7071f * t.outlineSize;
        // The diagonal offsets use k so that they reach as far as the straight ones: for a size of
        // 2, k is about 1.414 on each axis, a distance of 2.
        const Vector2 offsets[8]
            = { { d, 0 }, { -d, 0 }, { 0, d }, { 0, -d }, { k, k }, { -k, k }, { k, -k }, { -k, -k } };
        // The outlines of all lines are emitted before any glyphs, so one line's outline cannot
        // cover the glyphs of its neighbour.
        for (const auto& line : lines) {
            if (!line.image)
                continue;
            for (Vector2 o : offsets) {
                UiQuad q;
                q.color = oc;
                q.texture = line.image;
                q.gray = IsGray(t);
                q.clip = clip;
                Rect r = line.rect;
                // Shifted in local units before placement, so the outline scales and turns with
                // the text.
                r.x += o.x;
                r.y += o.y;
                PlaceQuad(m, r, q);
                out.quads.push_back(q);
            }
        }
    }
    for (const auto& line : lines) {
        if (!line.image)
            continue;
        UiQuad q;
        q.color = c;
        q.texture = line.image;
        q.gray = IsGray(t);
        q.clip = clip;
        PlaceQuad(m, line.rect, q);
        out.quads.push_back(q);
    }
}

} // namespace

void UiCollector::Collect(DrawList& list)
{
    // Must come before the walk, which reads the matrices and rectangles that layout determines.
    Canvas::ForceUpdateCanvases();
    VertexHelper vh;
    for (Canvas* canvas : Canvas::DrawOrder()) {
        UiCanvas& out = list.AddCanvas();
        out.quads.clear();
        out.clips.clear();
        struct ClipEntry {
            Node* owner;
            int handle;
            Rect rect;
        };
        std::vector<ClipEntry> clips;
        canvas->WalkDrawn(
            [&](Node& n) {
                int clip = clips.empty() ? 0 : clips.back().handle;
                if (auto* mask = n.GetComponent<RectMask2D>(); mask && mask->IsEnabled())
                    if (auto* rt = n.GetComponent<RectTransform>()) {
                        // Clips are upright screen rectangles, so a rotated mask clips to its
                        // bounding box. Intersecting with the enclosing clip lets the innermost
                        // entry stand for all the masks around it.
                        Rect r = RectTransformUtility::ScreenRect(rt);
                        if (!clips.empty())
                            r = Intersect(r, clips.back().rect);
                        clips.push_back({ &n, out.AddClip(r), r });
                        // The node's own graphics are clipped by its mask too, not just its
                        // descendants.
                        clip = clips.back().handle;
                    }
                for (auto& comp : n.Components()) {
                    auto* g = dynamic_cast<Graphic*>(comp.get());
                    if (!g || g->IsDestroyed() || !g->IsEnabled())
                        continue;
                    const Matrix4x4& m = n.LocalToWorld();
                    // Text is a Graphic as well, so it has to be picked out before the general
                    // mesh path.
                    if (auto* t = dynamic_cast<Text*>(g)) {
                        EmitText(*t, m, clip, out);
                        continue;
                    }
                    g->Rebuild(vh);
                    EmitGeometry(*g, vh, m, clip, out);
                }
            },
            [&](Node& n) {
                // Only nodes with an active mask pushed an entry, so the owner is compared before
                // popping; otherwise an unmasked node would remove the clip of an ancestor.
                if (!clips.empty() && clips.back().owner == &n)
                    clips.pop_back();
            });
    }
}

} // namespace engine

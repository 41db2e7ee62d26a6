/*
 * Records where a node has been and turns that path into camera-facing quads. LateUpdate calls
 * Advance to age, drop and add points, and AppendTo later builds the quads from a copy of them
 * plus the node's current position. Points stay ordered oldest first, which the distance test, the
 * widths and the texture coordinates depend on.
 */
#include "engine/render/TrailRenderer.h"

#include "engine/core/Display.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"

#include <algorithm>

namespace engine {

void TrailRenderer::Register()
{
    RegisterType<TrailRenderer>("TrailRenderer")
        .Field("time", &TrailRenderer::time)
        .Field("startWidth", &TrailRenderer::startWidth)
        .Field("endWidth", &TrailRenderer::endWidth)
        .Field("startColor", &TrailRenderer::startColor)
        .Field("endColor", &TrailRenderer::endColor)
        .Field("minVertexDistance", &TrailRenderer::minVertexDistance)
        .Field("emitting", &TrailRenderer::emitting)
        .Field("texture", &TrailRenderer::texture)
        .Field("additive", &TrailRenderer::additive)
        .Method("Clear", &TrailRenderer::Clear);
}

void TrailRenderer::Awake()
{
    if (!texture.empty()) {
        textureData = FindTexture(texture);
        if (!textureData)
            LogError("node '" + GetNode()->GetPath() + "': TrailRenderer.texture: unknown texture '" + texture + "'");
    }
}

void TrailRenderer::Clear()
{
    points.clear();
}

// Ageing and dropping come before the emitting test, so a trail that stops emitting still fades
// out. A negative dt counts as 0, so points never get younger.
void TrailRenderer::Advance(float dt)
{
    for (Point& p : points)
        p.age += std::max(0.0f, dt);
    std::erase_if(points, [this](const Point& p) { return p.age >= time; });
    if (!emitting)
        return;
    Vector3 here = GetNode()->GetPosition();
    // With a spacing of 0.1 and steps of 0.06, the first step adds nothing and the second, 0.12
    // away, adds a point.
    if (points.empty() || Distance(points.back().position, here) >= minVertexDistance)
        points.push_back({ here, 0 });
}

void TrailRenderer::LateUpdate()
{
    // A ribbon nobody will see is not recorded (headless battles fly
    // hundreds of bodies with trails).
    if (!Display::drawing) {
        points.clear();
        return;
    }
    Advance(Time::deltaTime);
}

void TrailRenderer::AppendTo(DrawList& list) const
{
    if (points.empty() || time <= 0)
        return;
    // Ribbon vertices: recorded points, then the node itself when it moved on.
    std::vector<Point>& v = scratch;
    v.assign(points.begin(), points.end());
    Vector3 head = GetNode()->GetPosition();
    // Skips the head when the node sits on its newest point, which would make a segment of no
    // length.
    if (Distance(v.back().position, head) > 1e-5f)
        v.push_back({ head, 0 });
    if (v.size() < 2)
        return;
    Vector3 eye = list.camera.Position();
    BlendMode blend = additive ? BlendMode::Additive : BlendMode::Alpha;
    // Unit vector across the ribbon, at right angles to both the segment and the line to the eye.
    // The newest vertex has no next one and uses the previous, which is why two vertices are
    // required above. When the segment points at the eye the cross product vanishes, so the
    // camera's up vector stands in.
    auto side = [&](size_t i) {
        Vector3 along = i + 1 < v.size() ? v[i + 1].position - v[i].position : v[i].position - v[i - 1].position;
        Vector3 s = Cross(along, eye - v[i].position);
        float len = s.Length();
        return len > 1e-6f ? s / len : list.camera.Up();
    };
    // Half, because the corners go out to both sides: widths 0.3 to 0 at half the lifetime give
    // 0.15 across, so 0.075 a side.
    auto halfWidth = [&](size_t i) { return Lerp(startWidth, endWidth, Clamp01(v[i].age / time)) * 0.5f; };
    // Three vertices give a step of 0.5: the newest quad covers u 0 to 0.5, the next 0.5 to 1.
    float uvStep = 1.0f / static_cast<float>(v.size() - 1);
    // From the node (newest) back to the oldest point: u runs 0 -> 1.
    for (size_t k = v.size() - 1; k > 0; --k) {
        size_t a = k, b = k - 1; // a newer than b
        Vector3 sa = side(a) * halfWidth(a), sb = side(b) * halfWidth(b);
        WorldQuad& q = list.effects.emplace_back();
        q.corners[0] = v[a].position + sa;
        q.corners[1] = v[b].position + sb;
        q.corners[2] = v[b].position - sb;
        q.corners[3] = v[a].position - sa;
        // A quad has a single colour, taken at the mean age of its two ends.
        float mid = Clamp01((v[a].age + v[b].age) * 0.5f / time);
        q.color = Lerp(startColor, endColor, mid);
        float u0 = static_cast<float>(v.size() - 1 - a) * uvStep;
        q.uv0 = { u0, 0 };
        q.uv1 = { u0 + uvStep, 1 };
        q.texture = textureData.get();
        q.blend = blend;
    }
}

} // namespace engine

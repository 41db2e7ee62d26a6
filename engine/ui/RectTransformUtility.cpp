/*
 * Maps screen points into a rectangle's local space and back out to world or screen space. The
 * world-point and containment queries both build on the local-point conversion and fail when it
 * fails, so their results rest on one ray and plane intersection. Containment is tested in local
 * space, which keeps it exact for rotated rectangles, whereas ScreenRect gives only an upright
 * box.
 */
#include "engine/ui/RectTransformUtility.h"

#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(
    RectTransform* rect, Vector2 screenPoint, Camera*, Vector2& localPoint)
{
    if (!rect || !rect->GetNode())
        return false;
    // The screen ray is a line along z through (x, y); meet the rect's plane.
    Matrix4x4 toLocal = rect->GetNode()->WorldToLocal();
    Vector3 p0 = toLocal.MultiplyPoint3x4({ screenPoint.x, screenPoint.y, 0 });
    Vector3 p1 = toLocal.MultiplyPoint3x4({ screenPoint.x, screenPoint.y, 1 });
    Vector3 d = p1 - p0;
    // The ray runs parallel to the plane, and dividing by d.z would blow up. If it lies within the
    // plane its starting point serves as the answer; otherwise the two never meet.
    if (std::fabs(d.z) < 1e-8f) {
        if (std::fabs(p0.z) > 1e-4f)
            return false;
        localPoint = { p0.x, p0.y };
        return true;
    }
    // Solves p0.z + d.z * t = 0, the local plane z = 0. With p0.z = 2 and d.z = -4, t is 0.5.
    float t = -p0.z / d.z;
    localPoint = { p0.x + d.x * t, p0.y + d.y * t };
    return true;
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(
    RectTransform* rect, Vector2 screenPoint, Camera* camera, Vector3& worldPoint)
{
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local))
        return false;
    worldPoint = rect->GetNode()->TransformPoint({ local.x, local.y, 0 });
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(RectTransform* rect, Vector2 screenPoint, Camera* camera)
{
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local))
        return false;
    Rect r = rect->GetRect();
    // Inclusive edges so a point on the border of a rect counts as inside.
    return local.x >= r.x && local.x <= r.XMax() && local.y >= r.y && local.y <= r.YMax();
}

Vector2 RectTransformUtility::WorldToScreenPoint(Camera* camera, Vector3 worldPoint)
{
    if (!camera)
        return { worldPoint.x, worldPoint.y };
    Vector3 s = camera->WorldToScreenPoint(worldPoint);
    return { s.x, s.y };
}

Rect RectTransformUtility::ScreenRect(RectTransform* rect)
{
    Vector3 c[4];
    rect->GetWorldCorners(c);
    // Under rotation any corner can be the extreme one, so all four are compared, starting from
    // the first.
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return { x0, y0, x1 - x0, y1 - y0 };
}

} // namespace engine

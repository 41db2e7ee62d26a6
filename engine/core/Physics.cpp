/*
 * Casts rays against a shared list of box colliders, which add themselves in OnEnable and remove
 * themselves in OnDisable. RaycastAll tests the whole list and sorts the hits; Raycast takes the
 * first of them. The list holds raw pointers, so OnDisable must run before a collider is freed.
 */
#include "engine/core/Physics.h"

#include "engine/core/Node.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

#include <algorithm>

namespace engine {
namespace {
std::vector<BoxCollider*>& Colliders()
{
    static std::vector<BoxCollider*> list;
    return list;
}
} // namespace

void BoxCollider::Register()
{
    RegisterType<BoxCollider>("BoxCollider").Field("center", &BoxCollider::center).Field("size", &BoxCollider::size);
}

void BoxCollider::OnEnable()
{
    Colliders().push_back(this);
}
void BoxCollider::OnDisable()
{
    std::erase(Colliders(), this);
}

float BoxCollider::Intersect(const Ray& ray) const
{
    // Into the node's local space, where the box is axis aligned.
    Matrix4x4 inv = GetNode()->WorldToLocal();
    Vector3 o = inv.MultiplyPoint3x4(ray.origin);
    Vector3 d = inv.MultiplyVector(ray.direction);
    Vector3 lo = center - size * 0.5f, hi = center + size * 0.5f;
    // tmin is the latest entry and tmax the earliest exit over the three axes; the ray hits while
    // tmin <= tmax. A unit box at the origin, seen from z = -5 along +z, gives 4.5 and 5.5.
    float tmin = -1e30f, tmax = 1e30f;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces: dividing would blow up, and the ray can hit only if its
        // origin already lies between them.
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < lo[i] || o[i] > hi[i])
                return -1;
            continue;
        }
        float t1 = (lo[i] - o[i]) / d[i], t2 = (hi[i] - o[i]) / d[i];
        // A negative direction meets the high face first, so swap to keep t1 the entry.
        if (t1 > t2)
            std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax)
            return -1;
    }
    if (tmax < 0)
        return -1;
    // An origin inside the box has a negative entry, so the exit counts: from the centre of a unit
    // box along an axis, 0.5.
    float tLocal = tmin >= 0 ? tmin : tmax;
    // Local parameter -> world distance (the direction may be scaled).
    Vector3 worldPoint = GetNode()->LocalToWorld().MultiplyPoint3x4(o + d * tLocal);
    return Distance(ray.origin, worldPoint);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, unsigned layerMask)
{
    std::vector<RaycastHit> hits;
    for (BoxCollider* c : Colliders()) {
        Node* n = c->GetNode();
        if (!c->IsActiveAndEnabled() || !(layerMask & (1u << n->GetLayer())))
            continue;
        float t = c->Intersect(ray);
        if (t >= 0 && t <= maxDistance)
            hits.push_back({ ray.GetPoint(t), t, c, n });
    }
    std::sort(
        hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, unsigned layerMask)
{
    auto hits = RaycastAll(ray, maxDistance, layerMask);
    if (hits.empty())
        return false;
    // The hits are sorted by distance, so the front is the nearest. On a miss `hit` is not
    // written.
    hit = hits.front();
    return true;
}

unsigned Physics::GetMask(std::initializer_list<const char*> layerNames)
{
    unsigned mask = 0;
    for (const char* name : layerNames) {
        int l = World::NameToLayer(name);
        // Layers 2 and 5 give 4 | 32 = 36. If no name is known the mask is 0, which matches no
        // collider.
        if (l >= 0)
            mask |= 1u << l;
    }
    return mask;
}

} // namespace engine

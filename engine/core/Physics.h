#pragma once
// Box colliders and ray casts. A collider takes its layer from its node.
// Boxes are oriented with their node (centre and size in the node's local
// space, scaled by its lossy scale). Only colliders of active nodes count.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <vector>

namespace engine {

struct Ray {
    Vector3 origin;
    Vector3 direction; // unit length
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

class BoxCollider;

struct RaycastHit {
    Vector3 point;
    float distance = 0;
    BoxCollider* collider = nullptr;
    Node* node = nullptr;
};

class BoxCollider : public Component {
public:
    Vector3 center {};
    Vector3 size = Vector3::One();
    // Distance along the ray to the box, or a negative value on a miss.
    float Intersect(const Ray& ray) const;
    void OnEnable() override;
    void OnDisable() override;
    static void Register();
};

struct Physics {
    // Nearest hit among colliders whose layer bit is set in `layerMask`.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = 1e30f, unsigned layerMask = ~0u);
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = 1e30f, unsigned layerMask = ~0u);
    // Bit mask of the named layers; unknown names are skipped.
    static unsigned GetMask(std::initializer_list<const char*> layerNames);
};

} // namespace engine

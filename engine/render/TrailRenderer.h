#pragma once
// TrailRenderer: a ribbon behind its moving node (skill bodies). In
// LateUpdate (after the node moved) it records the node's world position
// when it is at least `minVertexDistance` from the last recorded point;
// points older than `time` game seconds drop off. The ribbon runs from the
// oldest point to the node's current position, `startWidth` wide at the
// node and `endWidth` at the oldest end, coloured from `startColor` (at the
// node) to `endColor`, and faces the camera. Drawn as one world quad per
// segment.
//
// Nothing is recorded while engine::Display::drawing is false (a headless
// run draws no ribbon).
//
// Clear() forgets every point (a pooled body reused from a new place must
// call it, or a segment spans the jump).
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Render.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class TrailRenderer : public Component {
public:
    float time = 0.5f; // seconds a point lives
    float startWidth = 0.3f, endWidth = 0;
    Color startColor = Color::White();
    Color endColor { 1, 1, 1, 0 };
    float minVertexDistance = 0.1f;
    bool emitting = true; // false: records nothing, old points still age
    std::string texture; // texture asset name ("" = plain)
    bool additive = false;

    void Clear();
    int PointCount() const { return static_cast<int>(points.size()); }

    // Ages points by `dt` and records the node's position (LateUpdate passes
    // Time::deltaTime).
    void Advance(float dt);
    // The ribbon's quads; needs list.camera set.
    void AppendTo(DrawList& list) const;

    struct Point {
        Vector3 position;
        float age = 0;
    };
    const std::vector<Point>& Points() const { return points; }

    void Awake() override;
    void LateUpdate() override;
    static void Register();

private:
    std::vector<Point> points; // oldest first
    mutable std::vector<Point> scratch; // ribbon vertices, reused each frame
    std::shared_ptr<const Image> textureData;
};

} // namespace engine

#pragma once
// Triangle mesh data and primitive builders (no graphics API).
// A Mesh is one vertex stream of parallel arrays plus 32-bit triangle
// indices (counter-clockwise front faces). Optional arrays are empty or have
// one entry per position. `joints` binds each vertex rigidly to one joint of
// a skinned draw (see DrawItem3D). After editing a mesh that was drawn, call
// MarkChanged() so the renderer uploads it again.
#include "engine/core/Math.h"
#include "engine/render/Render.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct Bounds {
    Vector3 min { 0, 0, 0 }, max { 0, 0, 0 };
    Vector3 Center() const { return (min + max) * 0.5f; }
    Vector3 Size() const { return max - min; }
};

class Mesh {
public:
    Mesh() = default;
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh& other);
    Mesh(Mesh&&) noexcept;
    Mesh& operator=(Mesh&&) noexcept;

    std::string name;
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Vector2> uvs;
    std::vector<Color> colors;
    std::vector<std::uint8_t> joints;
    std::vector<std::uint32_t> indices;

    std::size_t VertexCount() const { return positions.size(); }
    std::size_t TriangleCount() const { return indices.size() / 3; }
    void Clear();
    // Appends `other`, its vertices transformed by `transform` (normals by its
    // rotation part) and bound to `joint` when `joint` >= 0.
    void Append(const Mesh& other, const Matrix4x4& transform = Matrix4x4::Identity(), int joint = -1);
    // Sets every vertex colour (fills the colour array).
    void SetColor(Color c);
    // Flat normals from the triangles (each triangle's vertices must be its own).
    void RecalculateNormals();
    Bounds ComputeBounds() const;
    // Empty string when consistent; else what is wrong (array sizes, indices).
    std::string Validate() const;

    std::uint64_t Id() const { return id; }
    std::uint32_t Revision() const { return revision; }
    void MarkChanged() { ++revision; }

private:
    std::uint64_t id = NewRenderResourceId();
    std::uint32_t revision = 0;
};

// Primitive builders. All are centred on the origin, with their main axis
// along +y, flat shaded (faceted low-poly look), vertex colour `color`.
// `segments` is the number of sides around the axis (>= 3).
Mesh MakeBox(Vector3 size, Color color = Color::White());
Mesh MakeSphere(float radius, int segments = 10, int rings = 6, Color color = Color::White());
Mesh MakeCylinder(float radius, float height, int segments = 10, Color color = Color::White());
// Total height includes both hemispherical caps (height >= 2 * radius).
Mesh MakeCapsule(float radius, float height, int segments = 10, Color color = Color::White());
// Base at -height/2, tip at +height/2.
Mesh MakeCone(float radius, float height, int segments = 10, Color color = Color::White());
// Truncated cone: bottom radius r0 at -height/2, top radius r1 at +height/2.
Mesh MakeFrustum(float r0, float r1, float height, int segments = 10, Color color = Color::White());
// Flat quad in the xz plane facing +y, size x by z.
Mesh MakePlane(Vector2 size, Color color = Color::White());

} // namespace engine

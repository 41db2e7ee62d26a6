#pragma once
// Triangle mesh data and primitive builders (no graphics API).
// A Mesh is one vertex stream of parallel arrays plus 32-bit triangle
// indices (counter-clockwise front faces). Optional arrays are empty or have
// one entry per position. `joints` binds each vertex rigidly to one joint of
// a skinned draw (see DrawItem3D). After editing a mesh that was drawn, call
// MarkChanged() so the renderer uploads it again.
//
// A mesh that knows how to build its arrays again (SetGeometrySource: a
// model's mesh, from its model asset) may leave them out of memory: from the
// start, until something reads them, and once the renderer holds them on the
// GPU (DropGeometry). Geometry() brings them back first; so do the counts,
// bounds and checks below, and the renderer's upload. The public arrays are
// what is in memory now: code that may meet such a mesh reads through
// Geometry(). Editing through the member functions (Clear, Append, SetColor,
// RecalculateNormals) makes the mesh its own source again; a mesh with a
// source is not edited through its arrays. The id and revision stay across a
// drop and a rebuild. Main thread only, like everything that draws.
#include "engine/core/Math.h"
#include "engine/render/Render.h"

#include <cstdint>
#include <functional>
#include <memory>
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

    // Builds the arrays (positions and indices at least) into `out`, a mesh
    // with empty arrays.
    using GeometrySource = std::function<void(Mesh& out)>;

    std::string name;
    // Mutable so that a const mesh can build and drop its arrays; the
    // geometry they describe never changes through a const mesh.
    mutable std::vector<Vector3> positions;
    mutable std::vector<Vector3> normals;
    mutable std::vector<Vector2> uvs;
    mutable std::vector<Color> colors;
    mutable std::vector<std::uint8_t> joints;
    mutable std::vector<std::uint32_t> indices;

    std::size_t VertexCount() const { return Geometry().positions.size(); }
    std::size_t TriangleCount() const { return Geometry().indices.size() / 3; }
    void Clear();

    // Where the arrays can be built again (shared by copies); null: the
    // arrays are the mesh's own. Builds the arrays first when they were
    // dropped under the old source.
    void SetGeometrySource(GeometrySource source);
    bool HasGeometrySource() const { return source != nullptr; }
    // Frees the arrays when the source can build them again; false (nothing
    // freed) without a source.
    bool DropGeometry() const;
    // Whether the arrays are in memory now.
    bool HasGeometry() const { return !dropped; }
    // This mesh with its arrays in memory (built from the source if needed).
    const Mesh& Geometry() const;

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
    // The arrays in memory, as the mesh's own (no source any more).
    void Own();

    mutable bool dropped = false;
    std::shared_ptr<const GeometrySource> source;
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

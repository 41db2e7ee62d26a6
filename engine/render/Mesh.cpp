/*
 * Holds a mesh's vertex arrays and builds the primitive shapes. Arrays with a source can be
 * dropped and built again: reads go through Geometry(), while Append, SetColor and
 * RecalculateNormals first call Own(), which rebuilds and then gives the source up. `dropped` may
 * be true only while `source` is set, because Geometry() calls the source unchecked. Edits raise
 * the revision; dropping and rebuilding do not. The shape builders pass corners or a Lathe profile
 * down to AddTri, which settles winding, normals and texture coordinates.
 */
#include "engine/render/Mesh.h"

#include <cassert>

namespace engine {

// Leaves out id and revision, so the copy gets a fresh id and revision 0 from the member defaults.
// A dropped mesh is copied as dropped, with empty arrays and the shared source.
Mesh::Mesh(const Mesh& o)
    : name(o.name)
    , positions(o.positions)
    , normals(o.normals)
    , uvs(o.uvs)
    , colors(o.colors)
    , joints(o.joints)
    , indices(o.indices)
    , dropped(o.dropped)
    , source(o.source)
{
}

// The target keeps its id and raises its revision: same resource, new contents.
Mesh& Mesh::operator=(const Mesh& o)
{
    if (this != &o) {
        name = o.name;
        positions = o.positions;
        normals = o.normals;
        uvs = o.uvs;
        colors = o.colors;
        joints = o.joints;
        indices = o.indices;
        dropped = o.dropped;
        source = o.source;
        ++revision;
    }
    return *this;
}

Mesh::Mesh(Mesh&& o) noexcept
    : name(std::move(o.name))
    , positions(std::move(o.positions))
    , normals(std::move(o.normals))
    , uvs(std::move(o.uvs))
    , colors(std::move(o.colors))
    , joints(std::move(o.joints))
    , indices(std::move(o.indices))
    , dropped(o.dropped)
    , source(std::move(o.source))
    , id(o.id)
    , revision(o.revision)
{
    // The new mesh has taken the id, and two live meshes must not share one.
    o.id = NewRenderResourceId();
    o.Clear();
}

Mesh& Mesh::operator=(Mesh&& o) noexcept
{
    if (this != &o) {
        name = std::move(o.name);
        positions = std::move(o.positions);
        normals = std::move(o.normals);
        uvs = std::move(o.uvs);
        colors = std::move(o.colors);
        joints = std::move(o.joints);
        indices = std::move(o.indices);
        dropped = o.dropped;
        source = std::move(o.source);
        ++revision;
        // Must come last: it resets `o.dropped`, which would otherwise stay true with the source
        // already moved away.
        o.Clear();
    }
    return *this;
}

void Mesh::Clear()
{
    positions.clear();
    normals.clear();
    uvs.clear();
    colors.clear();
    joints.clear();
    indices.clear();
    dropped = false;
    source.reset();
    ++revision;
}

void Mesh::SetGeometrySource(GeometrySource s)
{
    Geometry();
    // An empty function becomes a null pointer, so testing `source` is enough to know it can be
    // called.
    source = s ? std::make_shared<const GeometrySource>(std::move(s)) : nullptr;
}

bool Mesh::DropGeometry() const
{
    if (!source)
        return false;
    if (!dropped) {
        // Swapped out rather than cleared: clear() keeps the capacity.
        std::vector<Vector3>().swap(positions);
        std::vector<Vector3>().swap(normals);
        std::vector<Vector2>().swap(uvs);
        std::vector<Color>().swap(colors);
        std::vector<std::uint8_t>().swap(joints);
        std::vector<std::uint32_t>().swap(indices);
        dropped = true;
    }
    return true;
}

const Mesh& Mesh::Geometry() const
{
    if (dropped) {
        // Built in a separate mesh, so the source cannot touch this one's name, id or revision.
        // `dropped` is reset last and stays true if the source throws.
        Mesh built;
        (*source)(built);
        positions = std::move(built.positions);
        normals = std::move(built.normals);
        uvs = std::move(built.uvs);
        colors = std::move(built.colors);
        joints = std::move(built.joints);
        indices = std::move(built.indices);
        dropped = false;
    }
    return *this;
}

void Mesh::Own()
{
    // Before the reset, since dropped arrays cannot be built once the source is gone.
    Geometry();
    source.reset();
}

void Mesh::Append(const Mesh& other, const Matrix4x4& t, int joint)
{
    // Joints are stored in 8 bits, so 255 is the highest.
    assert(joint < 256);
    Own();
    const Mesh& o = other.Geometry();
    // Read after Own(), which may have refilled the arrays. It is both the old vertex count and
    // the offset for the new indices.
    const std::size_t base = positions.size();
    const std::size_t n = o.positions.size();
    // Keep optional arrays parallel: pad whichever side lacks them.
    auto pad = [&](auto& dst, const auto& src, auto fill) {
        if (dst.empty() && src.empty())
            return;
        // Adds only what this mesh lacks. With 4 old vertices, 3 new ones and uvs only in `other`,
        // dst grows from 0 to 4 fill values, then takes 3 real ones: 7, one per position.
        dst.resize(base, fill);
        if (src.empty())
            dst.resize(base + n, fill);
        else
            dst.insert(dst.end(), src.begin(), src.end());
    };
    positions.reserve(base + n);
    for (const Vector3& p : o.positions)
        positions.push_back(t.MultiplyPoint3x4(p));
    // Same padding rule as `pad`, but the other mesh's normals must also be transformed and
    // brought back to unit length.
    if (!normals.empty() || !o.normals.empty()) {
        normals.resize(base, Vector3 { 0, 1, 0 });
        if (o.normals.empty())
            normals.resize(base + n, Vector3 { 0, 1, 0 });
        else
            for (const Vector3& v : o.normals)
                normals.push_back(Normalize(t.MultiplyVector(v)));
    }
    pad(uvs, o.uvs, Vector2 { 0, 0 });
    pad(colors, o.colors, Color::White());
    // A given joint replaces any joints `other` has; older vertices without one get joint 0.
    if (joint >= 0) {
        joints.resize(base, 0);
        joints.resize(base + n, std::uint8_t(joint));
    } else {
        pad(joints, o.joints, std::uint8_t(0));
    }
    indices.reserve(indices.size() + o.indices.size());
    // The other mesh counts from its own first vertex: with base 24, its index 3 becomes 27.
    for (std::uint32_t i : o.indices)
        indices.push_back(std::uint32_t(base) + i);
    ++revision;
}

void Mesh::SetColor(Color c)
{
    // Without this, a later drop and rebuild would bring back the source's colours.
    Own();
    colors.assign(positions.size(), c);
    ++revision;
}

void Mesh::RecalculateNormals()
{
    Own();
    normals.assign(positions.size(), Vector3 { 0, 1, 0 });
    // A vertex shared by several triangles ends with the last one's normal. Vertices in no
    // triangle keep the up vector, and one or two leftover indices are ignored.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        Vector3 a = positions[indices[i]], b = positions[indices[i + 1]], c = positions[indices[i + 2]];
        Vector3 n = Normalize(Cross(b - a, c - a));
        normals[indices[i]] = normals[indices[i + 1]] = normals[indices[i + 2]] = n;
    }
    ++revision;
}

Bounds Mesh::ComputeBounds() const
{
    Geometry();
    if (positions.empty())
        return {};
    // Starts from a real vertex, as a zero box would stretch the result to the origin.
    Bounds b { positions[0], positions[0] };
    for (const Vector3& p : positions) {
        b.min = { std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z) };
        b.max = { std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z) };
    }
    return b;
}

// Returns the first problem found. A mesh with no data at all passes.
std::string Mesh::Validate() const
{
    Geometry();
    const std::size_t n = positions.size();
    if (!normals.empty() && normals.size() != n)
        return "normals: " + std::to_string(normals.size()) + " for " + std::to_string(n) + " positions";
    if (!uvs.empty() && uvs.size() != n)
        return "uvs: " + std::to_string(uvs.size()) + " for " + std::to_string(n) + " positions";
    if (!colors.empty() && colors.size() != n)
        return "colors: " + std::to_string(colors.size()) + " for " + std::to_string(n) + " positions";
    if (!joints.empty() && joints.size() != n)
        return "joints: " + std::to_string(joints.size()) + " for " + std::to_string(n) + " positions";
    if (indices.size() % 3 != 0)
        return "indices: count " + std::to_string(indices.size()) + " is not a multiple of 3";
    for (std::size_t i = 0; i < indices.size(); ++i)
        if (indices[i] >= n)
            return "indices[" + std::to_string(i) + "]: " + std::to_string(indices[i]) + " out of range";
    return {};
}

namespace {

// Appends one flat triangle, flipped if needed so its normal points away from
// `inside` (all our primitives are convex around their centre).
void AddTri(Mesh& m, Vector3 a, Vector3 b, Vector3 c, Color color, Vector3 inside = {})
{
    Vector3 n = Cross(b - a, c - a);
    // The squared length is (2 * area)^2, so triangles with an area below about 5e-8 are dropped.
    if (n.SqrLength() < 1e-14f)
        return; // degenerate (pole of a lathe)
    Vector3 centroid = (a + b + c) / 3.0f;
    if (Dot(n, centroid - inside) < 0) {
        // Swapping two corners reverses the winding, so index order and normal still agree.
        std::swap(b, c);
        n = -n;
    }
    n = Normalize(n);
    auto base = std::uint32_t(m.positions.size());
    for (Vector3 p : { a, b, c }) {
        m.positions.push_back(p);
        m.normals.push_back(n);
        m.colors.push_back(color);
        // Planar projection: enough for tinted low-poly parts.
        float ax = std::fabs(n.x), ay = std::fabs(n.y);
        // Leaves out the axis where the normal is largest. Adding 0.5 moves a centred unit face
        // from -0.5..0.5 to 0..1.
        m.uvs.push_back(ax > ay
                ? Vector2 { p.z + 0.5f, p.y + 0.5f }
                : (ay > std::fabs(n.z) ? Vector2 { p.x + 0.5f, p.z + 0.5f } : Vector2 { p.x + 0.5f, p.y + 0.5f }));
    }
    m.indices.insert(m.indices.end(), { base, base + 1, base + 2 });
}

// Corners must go round the outline, because the quad is split along a-c.
void AddQuad(Mesh& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Color color, Vector3 inside = {})
{
    AddTri(m, a, b, c, color, inside);
    AddTri(m, a, c, d, color, inside);
}

struct ProfilePoint {
    float radius, y;
};

// Revolves a profile (bottom to top) about the y axis; closes flat ends.
Mesh Lathe(const std::vector<ProfilePoint>& profile, int segments, Color color)
{
    assert(segments >= 3 && profile.size() >= 2);
    Mesh m;
    auto at = [&](ProfilePoint p, int j) {
        // The modulo puts j == segments exactly on j == 0, so the seam closes without a rounding
        // gap.
        float a = 2.0f * Pi * float(j % segments) / float(segments);
        return Vector3 { p.radius * std::sin(a), p.y, p.radius * std::cos(a) };
    };
    for (std::size_t i = 0; i + 1 < profile.size(); ++i) {
        Vector3 inside { 0, (profile[i].y + profile[i + 1].y) * 0.5f, 0 };
        for (int j = 0; j < segments; ++j) {
            Vector3 a = at(profile[i], j), b = at(profile[i], j + 1);
            Vector3 c = at(profile[i + 1], j + 1), d = at(profile[i + 1], j);
            // At a pole two of the four corners coincide, leaving one triangle per segment.
            if (profile[i].radius <= 0)
                AddTri(m, a, c, d, color, inside);
            else if (profile[i + 1].radius <= 0)
                AddTri(m, a, b, c, color, inside);
            else
                AddQuad(m, a, b, c, d, color, inside);
        }
    }
    auto cap = [&](ProfilePoint p, float dir) {
        if (p.radius <= 0)
            return;
        Vector3 centre { 0, p.y, 0 };
        // The inside point lies one unit behind the disc, so the cap faces along `dir`.
        for (int j = 0; j < segments; ++j)
            AddTri(m, centre, at(p, j), at(p, j + 1), color, centre - Vector3 { 0, dir, 0 });
    };
    cap(profile.front(), -1);
    cap(profile.back(), 1);
    return m;
}

} // namespace

Mesh MakeBox(Vector3 s, Color color)
{
    Mesh m;
    Vector3 h = s * 0.5f;
    Vector3 v[8];
    // The bits of i pick the signs of x, y and z: corner 5 (binary 101) is +x, -y, +z.
    for (int i = 0; i < 8; ++i)
        v[i] = { (i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z };
    AddQuad(m, v[0], v[1], v[3], v[2], color); // -z
    AddQuad(m, v[4], v[5], v[7], v[6], color); // +z
    AddQuad(m, v[0], v[4], v[6], v[2], color); // -x
    AddQuad(m, v[1], v[5], v[7], v[3], color); // +x
    AddQuad(m, v[0], v[1], v[5], v[4], color); // -y
    AddQuad(m, v[2], v[3], v[7], v[6], color); // +y
    return m;
}

Mesh MakeSphere(float radius, int segments, int rings, Color color)
{
    // With a single ring both profile points would be poles, giving no surface.
    rings = std::max(rings, 2);
    std::vector<ProfilePoint> p;
    for (int i = 0; i <= rings; ++i) {
        float a = Pi * float(i) / float(rings);
        // Poles get exactly 0, because float sin(Pi) only comes near it and Lathe tests the radius
        // to choose between triangles, quads and caps.
        p.push_back({ i == 0 || i == rings ? 0.0f : radius * std::sin(a), -radius * std::cos(a) });
    }
    return Lathe(p, segments, color);
}

// With 10 segments the wall has 20 triangles and each cap 10: 40 triangles, 120 vertices.
Mesh MakeCylinder(float radius, float height, int segments, Color color)
{
    return Lathe({ { radius, -height * 0.5f }, { radius, height * 0.5f } }, segments, color);
}

Mesh MakeFrustum(float r0, float r1, float height, int segments, Color color)
{
    return Lathe({ { r0, -height * 0.5f }, { r1, height * 0.5f } }, segments, color);
}

Mesh MakeCone(float radius, float height, int segments, Color color)
{
    return Lathe({ { radius, -height * 0.5f }, { 0, height * 0.5f } }, segments, color);
}

Mesh MakeCapsule(float radius, float height, int segments, Color color)
{
    // Half the straight part: radius 0.5 and height 2 give 0.5, so the profile runs from y = -1 to
    // 1. A height below 2 * radius gives 0, and the shape becomes a sphere of that radius.
    float half = std::max(height * 0.5f - radius, 0.0f);
    const int capRings = 3;
    std::vector<ProfilePoint> p;
    for (int i = 0; i <= capRings; ++i) {
        float a = 0.5f * Pi * float(i) / float(capRings);
        p.push_back({ radius * std::sin(a), -half - radius * std::cos(a) });
    }
    // Both loops include the widest ring, and the band between them is the straight wall. When
    // `half` is 0 that band has no area and AddTri drops it.
    for (int i = 0; i <= capRings; ++i) {
        float a = 0.5f * Pi * float(i) / float(capRings);
        p.push_back({ radius * std::cos(a), half + radius * std::sin(a) });
    }
    p.front().radius = 0;
    p.back().radius = 0;
    return Lathe(p, segments, color);
}

Mesh MakePlane(Vector2 size, Color color)
{
    Mesh m;
    Vector2 h = size * 0.5f;
    // The origin lies in the plane and cannot tell its sides apart, so a point below it serves as
    // the inside.
    AddQuad(m, { -h.x, 0, h.y }, { h.x, 0, h.y }, { h.x, 0, -h.y }, { -h.x, 0, -h.y }, color, { 0, -1, 0 });
    return m;
}

} // namespace engine

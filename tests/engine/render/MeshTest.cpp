/*
 * Checks mesh geometry and the life cycle of its arrays. The first tests cover generated shapes,
 * merging with Append, and the Id and Revision that tell whether an uploaded copy is still
 * current. The later ones drop the arrays of a mesh that has a geometry source and let readers
 * bring them back on demand. An edit cuts the mesh off from its source, after which the arrays can
 * no longer be dropped.
 */
#include "engine/render/Mesh.h"

#include <functional>
#include <gtest/gtest.h>

using namespace engine;

namespace {

TEST(Mesh, PrimitivesAreClosedOutwardFacingAndFillTheirSize)
{
    struct Case {
        const char* name;
        Mesh mesh;
        Vector3 size;
    };
    // Each entry pairs a shape with the size of its bounds. A radius of 0.5 gives a width of 1,
    // and the capsule's height of 2 includes its round ends.
    Case cases[] = { { "box", MakeBox({ 1, 2, 3 }), { 1, 2, 3 } }, { "sphere", MakeSphere(0.5f, 8, 5), { 1, 1, 1 } },
        { "cylinder", MakeCylinder(0.5f, 2, 8), { 1, 2, 1 } }, { "capsule", MakeCapsule(0.5f, 2, 8), { 1, 2, 1 } },
        { "cone", MakeCone(0.5f, 1, 8), { 1, 1, 1 } }, { "frustum", MakeFrustum(0.5f, 0.25f, 1, 8), { 1, 1, 1 } } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.mesh.Validate(), "");
        ASSERT_GT(c.mesh.TriangleCount(), 0u);
        Vector3 size = c.mesh.ComputeBounds().Size();
        EXPECT_NEAR(size.y, c.size.y, 1e-4f);
        // Polygonal: within a facet of the round size.
        EXPECT_NEAR(std::max(size.x, size.z), std::max(c.size.x, c.size.z), 0.06f);
        // Every face points away from the centre (convex shapes), with the
        // counter-clockwise winding agreeing with its normal.
        for (std::size_t i = 0; i < c.mesh.indices.size(); i += 3) {
            Vector3 a = c.mesh.positions[c.mesh.indices[i]], b = c.mesh.positions[c.mesh.indices[i + 1]],
                    d = c.mesh.positions[c.mesh.indices[i + 2]];
            Vector3 n = c.mesh.normals[c.mesh.indices[i]];
            // With counter-clockwise winding the cross product of two edges points out of the
            // front face, so a positive dot product means it agrees with the stored normal.
            EXPECT_GT(Dot(Cross(b - a, d - a), n), 0);
            // The triangle's centroid doubles as the direction from the centre, which works only
            // for shapes built around the origin.
            EXPECT_GT(Dot(n, (a + b + d) / 3.0f), 0);
        }
    }
}

TEST(Mesh, AppendTransformsKeepsArraysParallelAndBindsJoints)
{
    Mesh plain;
    plain.positions = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } };
    plain.indices = { 0, 1, 2 };
    Mesh coloured = MakeBox({ 1, 1, 1 }, Color::Red());
    Mesh out;
    // The first mesh has no colours and the second has, so the merged colour array must be filled
    // in for the first three vertices. The last argument is the joint given to every appended
    // vertex.
    out.Append(plain, Matrix4x4::Translate({ 0, 5, 0 }), 2);
    out.Append(coloured, Matrix4x4::Rotate(Quaternion::Euler(0, 90, 0)), 7);
    EXPECT_EQ(out.Validate(), "");
    // The vertex (1, 0, 0) moved by (0, 5, 0).
    EXPECT_EQ(out.positions[1], (Vector3 { 1, 5, 0 }));
    EXPECT_EQ(out.colors[0], Color::White()) << "padded";
    EXPECT_EQ(out.colors.back(), Color::Red());
    EXPECT_EQ(out.joints[0], 2);
    EXPECT_EQ(out.joints.back(), 7);
    // The plain mesh takes vertices 0 to 2, so the box's first index, 0, becomes 3.
    EXPECT_EQ(out.indices[3], 3u) << "offset by the earlier vertices";

    Mesh bad = plain;
    // Three vertices allow indices 0 to 2, so 5 must be reported.
    bad.indices = { 0, 1, 5 };
    EXPECT_NE(bad.Validate().find("out of range"), std::string::npos);
}

TEST(Mesh, CopiesAreNewResourcesAndEditsBumpTheRevision)
{
    Mesh a = MakeBox({ 1, 1, 1 });
    Mesh b = a;
    EXPECT_NE(a.Id(), b.Id());
    std::uint32_t r = b.Revision();
    // The Id says which resource this is and the Revision which state of it; an edit changes only
    // the second.
    b.SetColor(Color::Blue());
    EXPECT_NE(b.Revision(), r);
    std::uint64_t id = b.Id();
    Mesh moved = std::move(b);
    EXPECT_EQ(moved.Id(), id) << "a move keeps the GPU copy valid";
}

// A mesh whose arrays a source builds again (as a model's meshes do).
struct RebuiltBox {
    // Counts runs of the source, so tests can tell a rebuild from a read of arrays already in
    // memory.
    int builds = 0;
    Mesh mesh;
    RebuiltBox()
    {
        mesh.name = "box";
        // The lambda keeps this, so a RebuiltBox must stay where it was constructed. Copies of its
        // mesh are fine as long as the box itself lives.
        mesh.SetGeometrySource([this](Mesh& out) {
            ++builds;
            // The whole of out is overwritten, yet the rebuilt mesh must keep its own name, Id and
            // Revision; the reader test checks all three.
            out = MakeBox({ 1, 2, 3 }, Color::Red());
        });
        // Dropping is allowed only because a source is set by now. Every RebuiltBox therefore
        // starts with no arrays and a count of 0.
        EXPECT_TRUE(mesh.DropGeometry());
    }
};

TEST(Mesh, ADroppedMeshReadsTheSameThroughItsSourceAndKeepsItsIdentity)
{
    const Mesh box = MakeBox({ 1, 2, 3 }, Color::Red());
    // Each reader brings the arrays back before it reads them.
    const std::vector<std::pair<const char*, std::function<void(const Mesh&)>>> readers = {
        { "Geometry", [&](const Mesh& m) { EXPECT_EQ(m.Geometry().positions, box.positions); } },
        { "VertexCount", [&](const Mesh& m) { EXPECT_EQ(m.VertexCount(), box.VertexCount()); } },
        { "TriangleCount", [&](const Mesh& m) { EXPECT_EQ(m.TriangleCount(), box.TriangleCount()); } },
        { "ComputeBounds", [&](const Mesh& m) { EXPECT_EQ(m.ComputeBounds().Size(), box.ComputeBounds().Size()); } },
        { "Validate", [&](const Mesh& m) { EXPECT_EQ(m.Validate(), ""); } },
        { "Append",
            [&](const Mesh& m) {
                Mesh sum;
                sum.Append(m);
                EXPECT_EQ(sum.indices, box.indices);
            } },
    };
    for (const auto& [name, read] : readers) {
        SCOPED_TRACE(name);
        RebuiltBox b;
        const std::uint64_t id = b.mesh.Id();
        const std::uint32_t revision = b.mesh.Revision();
        EXPECT_FALSE(b.mesh.HasGeometry());
        // Looking at the field directly does not run the source; only the methods do. That is why
        // this is still empty.
        EXPECT_TRUE(b.mesh.positions.empty()) << "nothing in memory before the first read";
        read(b.mesh);
        EXPECT_EQ(b.builds, 1);
        EXPECT_TRUE(b.mesh.HasGeometry());
        EXPECT_EQ(b.mesh.colors, box.colors);
        EXPECT_EQ(b.mesh.name, "box");
        // Dropped and built again: the same resource, nothing to upload anew.
        EXPECT_TRUE(b.mesh.DropGeometry());
        // A capacity of 0 shows the memory was given back; a vector that was merely cleared would
        // keep its capacity.
        EXPECT_EQ(b.mesh.positions.capacity(), 0u);
        read(b.mesh);
        EXPECT_EQ(b.builds, 2);
        EXPECT_EQ(b.mesh.Id(), id);
        EXPECT_EQ(b.mesh.Revision(), revision);
    }
}

TEST(Mesh, CopiesShareTheSourceAndEditsMakeTheMeshItsOwn)
{
    const std::size_t vertices = MakeBox({ 1, 2, 3 }).VertexCount();
    RebuiltBox b;
    Mesh copy = b.mesh;
    EXPECT_FALSE(copy.HasGeometry()) << "a copy of a dropped mesh stays dropped";
    EXPECT_EQ(copy.VertexCount(), vertices);
    // Reading the copy ran the source it shares with b.mesh, so the build is counted in b.
    EXPECT_EQ(b.builds, 1);
    EXPECT_TRUE(copy.DropGeometry());

    // An edited mesh cannot be built again from its source: it keeps its arrays.
    const std::vector<std::pair<const char*, std::function<void(Mesh&)>>> edits = {
        { "SetColor", [](Mesh& m) { m.SetColor(Color::Blue()); } },
        { "RecalculateNormals", [](Mesh& m) { m.RecalculateNormals(); } },
        { "Append",
            [](Mesh& m) {
                m.Append(MakeBox({ 1, 1, 1 }));
            } },
        { "SetGeometrySource(null)", [](Mesh& m) { m.SetGeometrySource(nullptr); } },
    };
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        // Each edit starts from a fresh copy with no arrays in memory, so the old geometry must be
        // built before it can be changed.
        Mesh m = b.mesh;
        edit(m);
        EXPECT_FALSE(m.HasGeometrySource());
        EXPECT_FALSE(m.DropGeometry());
        EXPECT_TRUE(m.HasGeometry());
        // Append adds a second box, so the count may grow, but it must not fall below the
        // original.
        EXPECT_GE(m.VertexCount(), vertices);
    }
    Mesh cleared = b.mesh;
    cleared.Clear();
    EXPECT_FALSE(cleared.DropGeometry());
    // Clear must let go of the source as well, or this call would build the box again instead of
    // giving 0.
    EXPECT_EQ(cleared.VertexCount(), 0u);

    Mesh plain = MakeBox({ 1, 1, 1 });
    EXPECT_FALSE(plain.DropGeometry()) << "no source: the arrays stay";
    EXPECT_EQ(plain.positions.size(), plain.VertexCount());
    EXPECT_FALSE(plain.positions.empty());
}

} // namespace

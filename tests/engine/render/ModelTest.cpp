/*
 * Checks model data apart from any world or renderer: parsing and writing JSON, error messages,
 * and turning parts into meshes. Parsing turns joint and material names into indices, and the mesh
 * builder then groups parts by material and tags each vertex with its joint. Joint matrices are
 * worked out separately from the rest pose, so meshes and poses meet only through the joint index.
 */
#include "engine/render/Model.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Chosen to cover the awkward cases: a scaled root, a rotated joint, parts with no material, and a
// last part that gives raw triangles and no shape. Joint indices are Root 0, Body 1 and ArmL 2.
const char* const soldier = R"({
  "controller": "Soldier/Sword",
  "materials": [{"name": "body"}, {"name": "glow", "shader": "unlit"}],
  "joints": [
    {"name": "Root", "scale": [2, 2, 2]},
    {"name": "Body", "parent": "Root", "position": [0, 1, 0]},
    {"name": "ArmL", "parent": "Body", "position": [0.3, 0.5, 0], "rotation": [0, 0, 90]}
  ],
  "parts": [
    {"joint": "Body", "shape": "box", "size": [0.4, 0.5, 0.2], "color": "#ff0000"},
    {"joint": "ArmL", "shape": "capsule", "size": [0.1, 0.4, 0.1], "position": [0, -0.2, 0]},
    {"joint": "ArmL", "shape": "sphere", "size": [0.1, 0.1, 0.1], "material": "glow", "segments": 6},
    {"joint": "Body", "mesh": {"positions": [0,0,0, 1,0,0, 0,1,0], "indices": [0,1,2]}}
  ]})";

TEST(Model, ParsesJointPathsPartsAndMaterials)
{
    ModelAsset m;
    std::string error;
    ASSERT_TRUE(ParseModel("Melee_01", soldier, m, error)) << error;
    EXPECT_EQ(m.controller, "Soldier/Sword");
    ASSERT_EQ(m.joints.size(), 3u);
    // A path joins the names from the root down with slashes, which is why a joint name may not
    // contain one.
    EXPECT_EQ(m.joints[2].path, "Root/Body/ArmL");
    EXPECT_EQ(m.FindJointByPath("Root/Body"), 1);
    EXPECT_EQ(m.parts[0].color, Color::Red());
    // The material name "glow" becomes its position in the materials list.
    EXPECT_EQ(m.parts[2].material, 1);
    // This part names no shape; its mesh field alone makes it a Mesh part.
    EXPECT_EQ(m.parts[3].shape, PartShape::Mesh);

    // Written models load back to the same thing.
    ModelAsset again;
    ASSERT_TRUE(ParseModel("Melee_01", WriteModel(m), again, error)) << error;
    // Comparing the written text covers every field the writer puts out, without needing an
    // equality operator on the asset.
    EXPECT_EQ(WriteModel(again), WriteModel(m));
}

TEST(Model, BadDataNamesFileAndField)
{
    // Each entry breaks one rule and gives the start of the message: the model name, then the path
    // to the field with its index. In the vertex index case there is one vertex, so only 0 is
    // valid and the 3 at indices[2] is the entry reported.
    struct Case {
        const char* json;
        const char* error;
    } cases[] = {
        { R"({"joints": []})", "M: joints: expected a non-empty array" },
        { R"({"joints": [{"name": "A", "parent": "B"}]})", "M: joints[0].parent: unknown joint \"B\"" },
        { R"({"joints": [{"name": "A"}, {"name": "A"}]})", "M: joints[1].name: duplicate joint \"A\"" },
        { R"({"joints": [{"name": "A/B"}]})", "M: joints[0].name: must be non-empty and contain no '/'" },
        { R"({"joints": [{"name": "A"}], "parts": [{"joint": "ArmX"}]})", "M: parts[0].joint: unknown joint \"ArmX\"" },
        { R"({"joints": [{"name": "A"}], "parts": [{"joint": "A", "shape": "torus"}]})",
            "M: parts[0].shape: unknown shape \"torus\"" },
        { R"({"joints": [{"name": "A"}], "parts": [{"joint": "A", "size": [1, 0, 1]}]})",
            "M: parts[0].size: every component must be above 0" },
        { R"({"joints": [{"name": "A"}], "parts": [{"joint": "A", "material": "gold"}]})",
            "M: parts[0].material: unknown material \"gold\"" },
        { R"({"joints": [{"name": "A"}], "parts": [{"joint": "A", "mesh": {"positions": [0,0,0], "indices": [0,0,3]}}]})",
            "M: parts[0].mesh.indices[2]: expected a vertex index below 1" },
        { R"({"joints": [{"name": "A", "position": [0, "x", 0]}]})", "M: joints[0].position[1]: expected a number" },
        { R"({"joints": [{"name": "A"}], "colour": 1})", "M: colour: unknown field" },
    };
    for (const Case& c : cases) {
        // A fresh asset and error string for each case, so nothing left by an earlier failure can
        // satisfy the check.
        ModelAsset m;
        std::string error;
        EXPECT_FALSE(ParseModel("M", c.json, m, error)) << c.json;
        // A result of 0 from rfind with position 0 means the message starts with the expected
        // text; more may follow it.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
    std::string many = R"({"joints": [)";
    // The loop includes MaxSkinJoints itself and so makes one joint too many, 33 for the limit of
    // 32.
    for (int i = 0; i <= MaxSkinJoints; ++i)
        many += (i ? "," : "") + std::string("{\"name\": \"J") + std::to_string(i) + "\"}";
    many += "]}";
    ModelAsset m;
    std::string error;
    EXPECT_FALSE(ParseModel("M", many, m, error));
    EXPECT_NE(error.find("at most 32"), std::string::npos) << error;
}

TEST(Model, MeshesAreSkinnedPerMaterialAndPosedByJoints)
{
    ModelAsset m;
    std::string error;
    ASSERT_TRUE(ParseModel("Melee_01", soldier, m, error)) << error;
    std::vector<ModelMesh> meshes = BuildModelMeshes(m);
    // The box, the capsule and the triangle share material 0 and merge into one mesh; the sphere
    // is alone in material 1.
    ASSERT_EQ(meshes.size(), 2u);
    EXPECT_EQ(meshes[1].material, 1);
    for (const ModelMesh& mm : meshes) {
        EXPECT_EQ(mm.mesh.Validate(), "");
        // Every vertex needs its joint index, because drawing looks up one matrix per vertex by
        // it.
        EXPECT_EQ(mm.mesh.joints.size(), mm.mesh.positions.size());
    }
    EXPECT_EQ(meshes[1].mesh.joints[0], 2) << "the glow sphere hangs on ArmL";

    std::vector<Matrix4x4> skin;
    // The rest matrices are relative to each joint's parent; this call combines them down the
    // chain into model space.
    ComputeJointMatrices(m, RestLocalMatrices(m), skin);
    // ArmL origin: Root scale 2 * (Body 1 + 0.5 up, 0.3 across).
    Vector3 arm = skin[2].GetPosition();
    EXPECT_NEAR(arm.x, 0.6f, 1e-5f);
    EXPECT_NEAR(arm.y, 3.0f, 1e-5f);
    // The arm is rolled 90 degrees: its local -y (hanging) points to +x.
    Vector3 hang = skin[2].MultiplyVector({ 0, -1, 0 });
    // MultiplyVector leaves out the translation but keeps the root's scale, so the unit vector
    // comes back with length 2.
    EXPECT_NEAR(hang.x, 2, 1e-5f);
}

TEST(Model, MeshMaterialsAreKnownWithoutBuildingAndMatchTheBuiltMeshes)
{
    // Materials: 0 a box, 1 unused, 2 a triangle, 3 only a "mesh" part without triangles.
    const char* const parts = R"({
      "materials": [{"name": "a"}, {"name": "unused"}, {"name": "tri"}, {"name": "empty"}],
      "joints": [{"name": "Root"}],
      "parts": [
        {"joint": "Root", "shape": "box", "size": [1, 1, 1]},
        {"joint": "Root", "shape": "mesh", "material": "tri",
         "mesh": {"positions": [0, 0, 0, 1, 0, 0, 0, 1, 0], "indices": [0, 1, 2]}},
        {"joint": "Root", "shape": "mesh", "material": "empty", "mesh": {"positions": [], "indices": []}}
      ]})";
    ModelAsset m;
    std::string error;
    ASSERT_TRUE(ParseModel("Parts", parts, m, error)) << error;
    // Materials 1 and 3 yield no triangles and are left out, so an index in this list is not a
    // material index: entry 1 is material 2.
    EXPECT_EQ(ModelMeshMaterials(m), (std::vector<int> { 0, 2 }));
    std::vector<ModelMesh> built = BuildModelMeshes(m);
    ASSERT_EQ(built.size(), 2u);
    for (const ModelMesh& mm : built) {
        SCOPED_TRACE(mm.material);
        // Building one material alone must give exactly what the full build gives, since either
        // may supply the arrays of the same mesh.
        Mesh one = BuildModelMesh(m, mm.material);
        EXPECT_EQ(one.positions, mm.mesh.positions);
        EXPECT_EQ(one.indices, mm.mesh.indices);
        EXPECT_EQ(one.joints, mm.mesh.joints);
    }
    // Materials 1 and 3 have nothing to draw, and -1 and 4 lie outside the valid range 0 to 3. All
    // four give an empty mesh instead of an error.
    for (int none : { 1, 3, -1, 4 })
        EXPECT_EQ(BuildModelMesh(m, none).VertexCount(), 0u) << none;
}

} // namespace

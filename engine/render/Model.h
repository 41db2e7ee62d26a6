#pragma once
// Model assets (*.model.json in the "model" bundle): a joint hierarchy with
// primitive or inline-mesh parts attached to joints, and the materials the
// parts use. A model becomes scene nodes as follows (done by the scene core):
//   model node (holds the animator and the renderers)
//     └ one child node per root joint, then nested by `parent`,
//       each with the joint's local position / rotation / scale;
// animation tracks address joints by their path below the model node
// ("Hips/Body/ArmL"), see ModelJoint::path.
// BuildModelMeshes turns the parts into one rigidly skinned mesh per
// material: vertex joint index = joint index in `joints`, vertex positions in
// that joint's space. To draw, pass skin[i] = world matrix of joint i and
// DrawItem3D::world = identity (or skin relative to the model node and world
// = model node's world matrix).
//
// File layout (all fields optional unless marked):
// {
//   "controller": "Soldier/Sword",            animator controller asset name
//   "materials": [{"name": "body", "shader": "lit", "color": "#ffffff",
//                  "texture": "", "transparent": false}],   default: one white lit
//   "joints": [{"name": "Hips" (required), "parent": "" (root) or joint name,
//               "position": [x,y,z], "rotation": [x,y,z] degrees, "scale": [x,y,z]}],
//   "parts": [{"joint": "Hips" (required), "material": "body",
//              "shape": "box|sphere|cylinder|capsule|cone|frustum" or "mesh",
//              "size": [x,y,z] (the shape fills this box), "taper": 0.5 (frustum
//              top radius share), "segments": 10,
//              "position": [..], "rotation": [..] degrees (in joint space),
//              "color": "#rrggbb" (vertex colour),
//              "mesh": {"positions": [x,y,z,...], "indices": [...],
//                       "colors": [r,g,b,a,...]}  (only for shape "mesh")}]
// }
// Joints must be listed after their parent. At most MaxSkinJoints joints.
#include "engine/core/Math.h"
#include "engine/render/Animation.h"
#include "engine/render/Mesh.h"
#include "engine/render/Render.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ModelJoint {
    std::string name;
    int parent = -1; // index into ModelAsset::joints, -1 for a root joint
    Vector3 position;
    Vector3 rotation; // Euler degrees
    Vector3 scale = Vector3::One();
    std::string path; // "Parent/Child" below the model node (filled by the parser)

    Quaternion Rotation() const { return Quaternion::Euler(rotation); }
    Matrix4x4 LocalMatrix() const { return Matrix4x4::TRS(position, Rotation(), scale); }
};

enum class PartShape { Box, Sphere, Cylinder, Capsule, Cone, Frustum, Mesh };

// The triangles of a "mesh" part: only what the file holds, so that the
// parts of other shapes (most of them) carry three empty arrays, not a Mesh.
struct PartMesh {
    std::vector<Vector3> positions;
    std::vector<std::uint32_t> indices; // triangles, counter-clockwise
    std::vector<Color> colors; // empty, or one per position
};

struct ModelPart {
    int joint = 0;
    int material = 0;
    PartShape shape = PartShape::Box;
    Vector3 size = Vector3::One();
    float taper = 0.5f;
    int segments = 10;
    Vector3 position;
    Vector3 rotation; // Euler degrees
    Color color = Color::White();
    PartMesh mesh; // for PartShape::Mesh, in part space
};

struct ModelAsset {
    std::string name;
    std::string controller;
    std::vector<Material> materials;
    std::vector<ModelJoint> joints;
    std::vector<ModelPart> parts;

    // -1 when absent.
    int FindJoint(std::string_view jointName) const;
    int FindJointByPath(std::string_view jointPath) const;
};

// Parses a model file. On bad data returns false with
// error = "<file>: <field>: <problem>" (e.g. "Melee_01: parts[3].joint: unknown joint \"ArmX\"").
bool ParseModel(std::string_view file, std::string_view json, ModelAsset& out, std::string& error);
// Stable, human-readable JSON (same bytes for the same model).
std::string WriteModel(const ModelAsset& model);

struct ModelMesh {
    Mesh mesh; // skinned: joints[] index ModelAsset::joints
    int material = 0; // index into ModelAsset::materials
};
std::vector<ModelMesh> BuildModelMeshes(const ModelAsset& model);
// The materials BuildModelMeshes may build a mesh for, ascending: those that
// a part of any shape but "mesh", or a "mesh" part with triangles, uses.
// Known without building anything; a material whose parts are all
// degenerate (a box of size zero) is listed and builds an empty mesh.
std::vector<int> ModelMeshMaterials(const ModelAsset& model);
// The mesh of one material (ModelMesh layout); empty for a material no part
// uses or out of range.
Mesh BuildModelMesh(const ModelAsset& model, int material);
// One part's mesh in its joint's space.
Mesh BuildPartMesh(const ModelPart& part);

// Model-space matrix of every joint from local matrices (`local[i]` for
// joint i; pass the joints' rest matrices for the bind pose).
void ComputeJointMatrices(const ModelAsset& model, const std::vector<Matrix4x4>& local, std::vector<Matrix4x4>& out);
std::vector<Matrix4x4> RestLocalMatrices(const ModelAsset& model);

// Poses a model's joints straight from an AnimatorPlayer, without scene
// nodes (tools, tests, benchmarks; the scene core drives nodes instead).
// Binding sets the player's rest values from the joints' rest transforms;
// channels whose path is no joint (or that animate colour/alpha) are ignored.
// Both objects must outlive the poser.
class ModelPoser {
public:
    ModelPoser(const ModelAsset& model, AnimatorPlayer& player);
    // Reads the player's current values and recomputes Skin().
    void Update();
    // Model-space matrix of each joint: use as DrawItem3D::skin.
    const std::vector<Matrix4x4>& Skin() const { return skin; }

private:
    struct Local {
        Vector3 position, scale;
        Quaternion rotation;
    };
    struct Binding {
        std::size_t channel;
        int joint;
        AnimProperty property;
    };
    const ModelAsset& model;
    AnimatorPlayer& player;
    std::vector<Local> rest, pose;
    std::vector<Binding> bindings;
    std::vector<Matrix4x4> local, skin;
};

} // namespace engine

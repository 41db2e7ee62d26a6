#pragma once
// MeshRenderer: draws one mesh with a list of materials (one pass per
// material, in order) as a DrawItem3D of the scene's DrawList.
//
// Ownership: the mesh is shared (several renderers may point at one mesh and
// nobody edits it through a renderer). Materials are values: each renderer
// holds its own copies, so editing or swapping a renderer's materials never
// touches the shared material an asset provider handed out. At most
// MaxMaterialsPerItem materials are drawn; extra entries are kept but skipped.
//
// Data fields: "mesh" (asset name, looked up through the mesh provider on
// Awake and whenever the name changes, unless SetMesh was called),
// "materials" (material asset names, looked up the same way through the
// material provider unless SetMaterials was called), "color" (tint), "castShadow", "bones" (joint nodes for rigid
// skinning: mesh vertex joint i follows bones[i]; empty = unskinned, drawn
// with the node's world matrix).
//
// Colour and alpha animation tracks (AnimatedColorTarget) multiply the tint.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Animator.h"
#include "engine/render/Mesh.h"
#include "engine/render/Render.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Node;

// Asset hooks the asset layer fills; each returns null when the name is unknown.
using MeshProvider = std::function<std::shared_ptr<const Mesh>(const std::string& name)>;
using MaterialProvider = std::function<std::shared_ptr<const Material>(const std::string& name)>;
using TextureProvider = std::function<std::shared_ptr<const Image>(const std::string& name)>;
// Meshes "Cube", "Plane" (10 x 10, like a ground tile), "Sphere", "Cylinder"
// and "Capsule" (unit sized) are built in and used when the provider has no
// mesh of that name.
void SetMeshProvider(MeshProvider provider);
void SetMaterialProvider(MaterialProvider provider);
void SetTextureProvider(TextureProvider provider);
std::shared_ptr<const Mesh> FindMesh(const std::string& name);
std::shared_ptr<const Material> FindMaterial(const std::string& name);
std::shared_ptr<const Image> FindTexture(const std::string& name);
// Fills material.texture from material.textureName when it is not resolved
// yet; false (texture left empty) when the name is unknown.
bool ResolveTexture(Material& material);

class MeshRenderer : public Component, public AnimatedColorTarget {
public:
    std::string mesh; // "mesh": asset name
    std::vector<std::string> materialNames; // "materials": asset names
    Color color = Color::White(); // "color": tint
    bool castShadow = false; // "castShadow"

    void SetMesh(std::shared_ptr<const Mesh> value);
    const std::shared_ptr<const Mesh>& GetMesh()
    {
        Resolve();
        return meshData;
    }

    // This renderer's own materials (resolving "materials" names first).
    const std::vector<Material>& GetMaterials();
    void SetMaterials(std::vector<Material> value);
    int MaterialCount() { return static_cast<int>(GetMaterials().size()); }
    // The renderer's own copy at `index` (null when out of range); editing it
    // changes only this renderer.
    Material* GetMaterial(int index = 0);

    void SetBones(std::vector<Ref<Node>> value) { bones = std::move(value); }
    const std::vector<Ref<Node>>& GetBones() const { return bones; }
    // The animator that moves the bones and poses when this renderer is
    // drawn (set by the Animator on the same node when it binds).
    void SetPoseSource(Animator* animator) { poseSource = Ref<Animator>(animator); }

    // color multiplied by the animated colour.
    Color Tint() const { return color * animatedColor; }
    void SetAnimatedColor(Color c) override { animatedColor = c; }
    void SetAnimatedAlpha(float a) override { animatedColor.a = a; }

    // Adds this renderer's draw item. False (nothing added) without a mesh or
    // a material. The item borrows this renderer's mesh, materials and skin
    // matrices until the renderer changes them or is destroyed.
    bool AppendTo(DrawList& list);

    void Awake() override;
    static void Register();

private:
    void Resolve();
    std::shared_ptr<const Mesh> meshData;
    std::vector<Material> materials;
    bool meshSet = false; // mesh given in code
    bool materialsSet = false; // materials given in code
    std::string resolvedMesh; // names the current data came from
    std::vector<std::string> resolvedMaterials;
    bool materialsResolved = false;
    std::vector<Ref<Node>> bones;
    Ref<Animator> poseSource;
    std::vector<Matrix4x4> skin;
    Color animatedColor = Color::White();
};

} // namespace engine

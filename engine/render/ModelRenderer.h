#pragma once
// Model assets as scene nodes (the layout of engine/render/Model.h):
//   model node: one skinned MeshRenderer per material the parts use (bones =
//               the joint nodes), and an Animator when the model names a
//               controller (fetched through Animator's controller provider);
//     └ one child node per root joint, nested by `parent`, named as the
//       joints and holding their rest transforms, so animation tracks by path
//       ("Hips/Body/ArmL") move them.
// Meshes are made once per shared ModelAsset and shared by every instance
// (their vertices only while something draws them, see GetModelMeshes);
// each renderer owns copies of the model's materials.
//
// ModelRenderer is the component form for data: a node with
// {"type": "ModelRenderer", "fields": {"model": "Melee_01"}} becomes such a
// model node when it wakes. List it before an Animator on the same node: the
// animator binds its tracks when it wakes, and the joints must exist by then.
#include "engine/core/Component.h"
#include "engine/render/Mesh.h"
#include "engine/render/Model.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Node;

// The asset layer's hook: model by asset name, null when unknown.
using ModelProvider = std::function<std::shared_ptr<const ModelAsset>(const std::string& name)>;
void SetModelProvider(ModelProvider provider);
std::shared_ptr<const ModelAsset> FindModel(const std::string& name);

// The model's meshes, one per used material (ModelMesh layout, listed by
// ModelMeshMaterials), made on the first request and shared by every
// instance. Their arrays are built from the asset when first read (the
// renderer's upload) and dropped again once on the GPU (Mesh::
// SetGeometrySource), so a mesh nothing draws, as everywhere headless, holds
// no vertices. The cache holds the asset with its meshes until
// ReleaseUnusedModelMeshes finds that no renderer draws them (so while its
// meshes are in use, the asset counts as used by its cache too).
struct SharedModelMesh {
    std::shared_ptr<const Mesh> mesh;
    int material = 0;
};
std::shared_ptr<const std::vector<SharedModelMesh>> GetModelMeshes(const std::shared_ptr<const ModelAsset>& model);
// Forgets the meshes of every model no renderer draws any more, and with them
// the cache's hold on the asset. Returns how many models it let go.
std::size_t ReleaseUnusedModelMeshes();

// A model node under `parent` (nullptr: a root of the active scene) at local
// position zero, woken when the parent is live. Returns the model node.
// The reference form shares meshes when the model provider hands out this
// very asset under its name, and builds meshes for this instance otherwise.
Node* CreateModelInstance(const std::shared_ptr<const ModelAsset>& model, Node* parent);
Node* CreateModelInstance(const ModelAsset& model, Node* parent);
// Null (error logged naming the model) when the provider does not know `name`.
Node* CreateModelInstance(const std::string& name, Node* parent);
// A detached model tree (never woken), e.g. a template to clone with
// World::Instantiate.
std::shared_ptr<Node> BuildModelTree(const std::shared_ptr<const ModelAsset>& model);

class ModelRenderer : public Component {
public:
    std::string model; // "model": asset name
    bool castShadow = true; // "castShadow": for the renderers it makes

    // Whether the joints and renderers exist (also true on a copy of a built one).
    bool IsBuilt() const { return built; }

    void Awake() override;
    static void Register();

private:
    bool built = false;
};

} // namespace engine

#include "engine/render/ModelRenderer.h"

#include "engine/core/LoadReport.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/render/Animator.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderRegistration.h"

#include <algorithm>
#include <cassert>
#include <map>

namespace engine {
namespace {
using MeshList = std::vector<SharedModelMesh>;

ModelProvider& ModelHook()
{
    static ModelProvider p;
    return p;
}

std::string MeshName(const ModelAsset& model, int material)
{
    return model.name + "#" + std::to_string(material);
}

// Meshes built now, for a model that is no shared asset.
std::shared_ptr<const MeshList> BuildMeshes(const ModelAsset& model)
{
    auto out = std::make_shared<MeshList>();
    for (ModelMesh& m : BuildModelMeshes(model)) {
        auto mesh = std::make_shared<Mesh>(std::move(m.mesh));
        mesh->name = MeshName(model, m.material);
        out->push_back({ std::move(mesh), m.material });
    }
    return out;
}

// Meshes that build their arrays from the asset when something first reads
// them (the renderer's upload, which then drops them again): headless,
// where nothing draws, a model's meshes hold no vertices at all. The source
// holds the asset weakly: the cache keeps it while the meshes are in use.
std::shared_ptr<const MeshList> LazyMeshes(const std::shared_ptr<const ModelAsset>& model)
{
    auto out = std::make_shared<MeshList>();
    std::weak_ptr<const ModelAsset> weak = model;
    for (int material : ModelMeshMaterials(*model)) {
        auto mesh = std::make_shared<Mesh>();
        mesh->name = MeshName(*model, material);
        mesh->SetGeometrySource([weak, material](Mesh& built) {
            if (auto asset = weak.lock())
                built = BuildModelMesh(*asset, material);
        });
        mesh->DropGeometry();
        out->push_back({ std::move(mesh), material });
    }
    return out;
}

// Joints under `modelNode`, one skinned renderer per mesh, and the animator
// (added last, so that it binds to the joints when it wakes).
void AddModel(Node& modelNode, const ModelAsset& model, const MeshList& meshes, bool castShadow)
{
    std::vector<std::shared_ptr<Node>> joints;
    joints.reserve(model.joints.size());
    std::vector<Ref<Node>> bones;
    for (size_t i = 0; i < model.joints.size(); ++i) {
        const ModelJoint& j = model.joints[i];
        auto n = std::make_shared<Node>(j.name);
        n->SetLocalPosition(j.position);
        n->SetLocalRotation(j.Rotation());
        n->SetLocalScale(j.scale);
        // The parser puts parents first.
        assert(j.parent < static_cast<int>(i));
        if (j.parent >= 0)
            n->SetParent(joints[static_cast<size_t>(j.parent)].get(), false);
        joints.push_back(n);
        bones.emplace_back(n.get());
    }
    for (size_t i = 0; i < model.joints.size(); ++i)
        if (model.joints[i].parent < 0)
            joints[i]->SetParent(&modelNode, false);

    for (const SharedModelMesh& m : meshes) {
        Material material;
        if (m.material >= 0 && m.material < static_cast<int>(model.materials.size()))
            material = model.materials[static_cast<size_t>(m.material)];
        if (!ResolveTexture(material))
            LogError("model '" + model.name + "': material '" + material.name + "': unknown texture '"
                + material.textureName + "'");
        auto* r = modelNode.AddComponent<MeshRenderer>();
        r->castShadow = castShadow;
        r->SetMesh(m.mesh);
        r->SetMaterials({ std::move(material) });
        r->SetBones(bones);
    }

    if (model.controller.empty())
        return;
    if (auto* a = modelNode.GetComponent<Animator>()) {
        if (a->HasController()) {
            LogWarning("node '" + modelNode.GetPath() + "': its Animator woke before the model '" + model.name
                + "' was built and does not move the joints; list ModelRenderer first");
            return;
        }
        if (a->controller.empty())
            a->controller = model.controller;
        // Loads the controller now if the animator already woke without one;
        // otherwise its own wake-up finds it loaded.
        a->Awake();
        return;
    }
    auto* a = modelNode.AddComponent<Animator>();
    a->controller = model.controller;
    if (modelNode.ActiveInHierarchy())
        a->Awake(); // AddComponent woke it before the controller name was set
}

std::shared_ptr<Node> BuildTree(const ModelAsset& model, const MeshList& meshes)
{
    auto root = std::make_shared<Node>(model.name);
    AddModel(*root, model, meshes, true);
    return root;
}

Node* Attach(std::shared_ptr<Node> tree, Node* parent)
{
    Node* raw = tree.get();
    if (parent) {
        tree->SetParent(parent, false);
    } else {
        World& world = TheWorld();
        assert(world.ActiveScene() && "no active scene for a model root");
        world.AttachRoot(*world.ActiveScene(), std::move(tree));
    }
    raw->SetLocalPosition(Vector3 {});
    return raw;
}
} // namespace

void SetModelProvider(ModelProvider provider)
{
    ModelHook() = std::move(provider);
}

std::shared_ptr<const ModelAsset> FindModel(const std::string& name)
{
    return ModelHook() ? ModelHook()(name) : nullptr;
}

namespace {
struct BuiltMeshes {
    std::shared_ptr<const ModelAsset> asset; // keeps the address from being reused
    std::shared_ptr<const MeshList> meshes;
    // No renderer draws any of the meshes (only this cache holds them).
    bool Unused() const
    {
        if (meshes.use_count() != 1)
            return false;
        return std::all_of(
            meshes->begin(), meshes->end(), [](const SharedModelMesh& m) { return m.mesh.use_count() == 1; });
    }
};
std::map<const ModelAsset*, BuiltMeshes>& MeshCache()
{
    static std::map<const ModelAsset*, BuiltMeshes> cache;
    return cache;
}
} // namespace

std::shared_ptr<const MeshList> GetModelMeshes(const std::shared_ptr<const ModelAsset>& model)
{
    if (!model)
        return nullptr;
    auto& cache = MeshCache();
    if (auto it = cache.find(model.get()); it != cache.end())
        return it->second.meshes;
    // An asset only this cache still holds can never be asked for again.
    std::erase_if(cache, [](const auto& e) { return e.second.asset.use_count() == 1 && e.second.Unused(); });
    auto meshes = LazyMeshes(model);
    cache[model.get()] = { model, meshes };
    return meshes;
}

std::size_t ReleaseUnusedModelMeshes()
{
    return std::erase_if(MeshCache(), [](const auto& e) { return e.second.Unused(); });
}

std::shared_ptr<Node> BuildModelTree(const std::shared_ptr<const ModelAsset>& model)
{
    assert(model);
    auto meshes = GetModelMeshes(model);
    return BuildTree(*model, *meshes);
}

Node* CreateModelInstance(const std::shared_ptr<const ModelAsset>& model, Node* parent)
{
    return Attach(BuildModelTree(model), parent);
}

Node* CreateModelInstance(const ModelAsset& model, Node* parent)
{
    std::shared_ptr<const ModelAsset> shared = FindModel(model.name);
    // The cache needs a shared owner to watch, so a plain reference can use it only when the
    // provider's pointer is this very object. A different asset with the same name gets its own
    // meshes.
    if (shared.get() == &model)
        return CreateModelInstance(shared, parent);
    auto meshes = BuildMeshes(model);
    return Attach(BuildTree(model, *meshes), parent);
}

Node* CreateModelInstance(const std::string& name, Node* parent)
{
    std::shared_ptr<const ModelAsset> model = FindModel(name);
    if (!model) {
        // The report only decides whether the error is logged; the caller gets null either way.
        if (LoadReport::Add("model '" + name + "'"))
            LogError("Cannot instantiate model '" + name + "': no such model");
        return nullptr;
    }
    return CreateModelInstance(model, parent);
}

void ModelRenderer::Register()
{
    RegisterType<ModelRenderer>("ModelRenderer")
        .Field("model", &ModelRenderer::model)
        .Field("castShadow", &ModelRenderer::castShadow);
    // A copy of a built model node already has its joints and renderers.
    detail::ExtendFieldCopy<ModelRenderer>("ModelRenderer", "model",
        [](ModelRenderer& d, const ModelRenderer& s, const CloneContext&) { d.built = s.built; });
}

void ModelRenderer::Awake()
{
    if (built || model.empty())
        return;
    std::shared_ptr<const ModelAsset> asset = FindModel(model);
    if (!asset) {
        // Once per model: every copy of a template would repeat it.
        if (LoadReport::Add("model '" + model + "'"))
            LogError("node '" + GetNode()->GetPath() + "': ModelRenderer.model: unknown model '" + model + "'");
        return;
    }
    // Set before the children and components are added, so a repeated Awake during that work
    // returns early. An unknown model leaves the flag false, and a later Awake looks it up again.
    built = true;
    AddModel(*GetNode(), *asset, *GetModelMeshes(asset), castShadow);
}

} // namespace engine

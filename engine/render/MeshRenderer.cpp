/*
 * Turns a node's mesh and material names into draw items. Resolve() looks names up through the
 * installed providers, with built-in meshes as a fallback, and remembers which names it used, so
 * later calls only compare them. Awake, the mesh and material getters and AppendTo all go through
 * it, so a changed name takes effect at the next use. AppendTo then fills a DrawItem3D with
 * pointers into this renderer's own storage.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/LoadReport.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Reflection.h"
#include "engine/render/RenderRegistration.h"

#include <algorithm>
#include <map>

namespace engine {
namespace {
// The local static is built on first use, so a provider can be set even during static
// initialisation. Setter and lookup share it through the reference.
MeshProvider& MeshHook()
{
    static MeshProvider p;
    return p;
}
MaterialProvider& MaterialHook()
{
    static MaterialProvider p;
    return p;
}
TextureProvider& TextureHook()
{
    static TextureProvider p;
    return p;
}

std::shared_ptr<const Mesh> BuiltinMesh(const std::string& name)
{
    // Every user of a built-in name gets the same mesh, and so the same id. Unknown names are not
    // cached.
    static std::map<std::string, std::shared_ptr<const Mesh>> cache;
    if (auto it = cache.find(name); it != cache.end())
        return it->second;
    std::shared_ptr<Mesh> m;
    if (name == "Cube")
        m = std::make_shared<Mesh>(MakeBox(Vector3::One()));
    else if (name == "Plane")
        m = std::make_shared<Mesh>(MakePlane({ 10, 10 }));
    else if (name == "Sphere")
        m = std::make_shared<Mesh>(MakeSphere(0.5f, 16, 10));
    else if (name == "Cylinder")
        m = std::make_shared<Mesh>(MakeCylinder(0.5f, 2.0f, 16));
    else if (name == "Capsule")
        m = std::make_shared<Mesh>(MakeCapsule(0.5f, 2.0f, 16));
    else
        return nullptr;
    m->name = name;
    cache[name] = m;
    return m;
}

} // namespace

// Renderers that have already resolved their name keep their mesh; Resolve() compares names, not
// providers.
void SetMeshProvider(MeshProvider provider)
{
    MeshHook() = std::move(provider);
}
void SetMaterialProvider(MaterialProvider provider)
{
    MaterialHook() = std::move(provider);
}
void SetTextureProvider(TextureProvider provider)
{
    TextureHook() = std::move(provider);
}

std::shared_ptr<const Mesh> FindMesh(const std::string& name)
{
    // The provider goes first, so an asset named "Cube" replaces the built-in one.
    if (MeshHook())
        if (auto m = MeshHook()(name))
            return m;
    return BuiltinMesh(name);
}

std::shared_ptr<const Material> FindMaterial(const std::string& name)
{
    return MaterialHook() ? MaterialHook()(name) : nullptr;
}

std::shared_ptr<const Image> FindTexture(const std::string& name)
{
    return TextureHook() ? TextureHook()(name) : nullptr;
}

bool ResolveTexture(Material& material)
{
    // Nothing to look up counts as success. After a failed lookup the texture stays null, so the
    // next call tries again.
    if (material.texture || material.textureName.empty())
        return true;
    material.texture = FindTexture(material.textureName);
    return material.texture != nullptr;
}

void MeshRenderer::Register()
{
    RegisterType<MeshRenderer>("MeshRenderer")
        .Field("mesh", &MeshRenderer::mesh)
        .Field("materials", &MeshRenderer::materialNames)
        .Field("color", &MeshRenderer::color)
        .Field("castShadow", &MeshRenderer::castShadow)
        .Field("bones", &MeshRenderer::bones);
    // A copy draws what its source draws, including a mesh set in code and
    // materials the source changed.
    detail::ExtendFieldCopy<MeshRenderer>(
        "MeshRenderer", "mesh", [](MeshRenderer& d, const MeshRenderer& s, const CloneContext&) {
            d.meshData = s.meshData;
            d.meshSet = s.meshSet;
            // The resolved names travel with the data; otherwise the copy's next Resolve() would
            // look them up again and overwrite what was copied.
            d.resolvedMesh = s.resolvedMesh;
        });
    detail::ExtendFieldCopy<MeshRenderer>(
        "MeshRenderer", "materials", [](MeshRenderer& d, const MeshRenderer& s, const CloneContext&) {
            d.materials = s.materials;
            d.materialsSet = s.materialsSet;
            d.resolvedMaterials = s.resolvedMaterials;
            d.materialsResolved = s.materialsResolved;
        });
}

// Null counts as a choice too: the mesh name is then ignored and AppendTo adds nothing.
void MeshRenderer::SetMesh(std::shared_ptr<const Mesh> value)
{
    meshData = std::move(value);
    meshSet = true;
}

// An empty list stays empty, as the plain default material is added only when resolving names.
void MeshRenderer::SetMaterials(std::vector<Material> value)
{
    materials = std::move(value);
    materialsSet = true;
}

const std::vector<Material>& MeshRenderer::GetMaterials()
{
    Resolve();
    return materials;
}

// The pointer goes stale when the list is replaced or resolved again after a name change.
Material* MeshRenderer::GetMaterial(int index)
{
    Resolve();
    return index >= 0 && index < MaterialCount() ? &materials[static_cast<size_t>(index)] : nullptr;
}

void MeshRenderer::Awake()
{
    Resolve();
}

void MeshRenderer::Resolve()
{
    // Names are looked up again when data or code changed them; a mesh or
    // material list given in code wins over names.
    if (!meshSet && mesh != resolvedMesh) {
        // Stored before the lookup, so an unknown name is not searched for on every draw, only
        // after it changes.
        resolvedMesh = mesh;
        meshData = mesh.empty() ? nullptr : FindMesh(mesh);
        if (!mesh.empty() && !meshData && LoadReport::Add("mesh '" + mesh + "'"))
            LogError("node '" + GetNode()->GetPath() + "': MeshRenderer.mesh: unknown mesh '" + mesh + "'");
    }
    // The flag is needed for the first pass: an empty name list already equals the empty
    // `resolvedMaterials`, yet still has to get its default material.
    if (!materialsSet && (materialNames != resolvedMaterials || !materialsResolved)) {
        materialsResolved = true;
        resolvedMaterials = materialNames;
        materials.clear();
        for (const std::string& name : materialNames) {
            std::shared_ptr<const Material> shared = FindMaterial(name);
            if (!shared) {
                if (LoadReport::Add("material '" + name + "'"))
                    LogError(
                        "node '" + GetNode()->GetPath() + "': MeshRenderer.materials: unknown material '" + name + "'");
                // Later materials move up: with A, an unknown name and B, B ends at index 1. If no
                // name is known, the list stays empty and nothing is drawn.
                continue;
            }
            // Copied before the texture is filled in, so the provider's shared material is not
            // changed.
            Material own = *shared;
            if (!ResolveTexture(own) && LoadReport::Add("texture '" + own.textureName + "'"))
                LogError("node '" + GetNode()->GetPath() + "': material '" + name + "': unknown texture '"
                    + own.textureName + "'");
            materials.push_back(std::move(own));
        }
        // No material named: draw with a plain lit one rather than not at all.
        if (materialNames.empty())
            materials.emplace_back();
    }
}

bool MeshRenderer::AppendTo(DrawList& list)
{
    // The pose has to be applied before the bones' world matrices are read below.
    if (!bones.empty())
        if (Animator* a = poseSource.Get())
            a->PoseIfPending();
    Resolve();
    // Checked before the item is added, so a failed call leaves the list as it was.
    if (!meshData || materials.empty())
        return false;
    DrawItem3D& item = list.items.emplace_back();
    item.mesh = meshData.get();
    item.materialCount = std::min(MaterialCount(), MaxMaterialsPerItem);
    for (int i = 0; i < item.materialCount; ++i)
        item.materials[i] = &materials[static_cast<size_t>(i)];
    item.tint = Tint();
    item.castShadow = castShadow;
    if (bones.empty()) {
        item.world = GetNode()->LocalToWorld();
        return true;
    }
    // Skin matrices are world matrices of the joints, so the item's own is identity.
    size_t count = std::min(bones.size(), static_cast<size_t>(MaxSkinJoints));
    // A member rather than a local, because the item keeps a pointer to it after this returns.
    // Bones past MaxSkinJoints are left out.
    skin.resize(count);
    const Matrix4x4& fallback = GetNode()->LocalToWorld();
    for (size_t i = 0; i < count; ++i) {
        Node* bone = bones[i].Get();
        // A missing bone falls back to the renderer's own node, so its vertices still get a valid
        // matrix.
        skin[i] = bone ? bone->LocalToWorld() : fallback;
    }
    item.world = Matrix4x4::Identity();
    item.skin = skin.data();
    item.skinCount = static_cast<int>(count);
    return true;
}

} // namespace engine

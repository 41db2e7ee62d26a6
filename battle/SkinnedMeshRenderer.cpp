/*
 * Submits a skinned mesh to the draw list as one item, with its joint matrices appended to a
 * scratch array supplied by the caller.
 */
#include "battle/SkinnedMeshRenderer.h"

#include "engine/Node.h"
#include "engine/Reflection.h"

#include <algorithm>

void SkinnedMeshRenderer::AppendTo(engine::DrawList& list, std::vector<engine::Matrix4x4>& skinScratch) const
{
    if (!mesh || materials.empty() || !IsActiveAndEnabled())
        return;
    size_t first = skinScratch.size();
    // An empty joint takes this node's matrix, so later joints keep their indices.
    for (auto& j : joints)
        skinScratch.push_back(j ? j->LocalToWorld() : GetNode()->LocalToWorld());
    // The joint matrices already lead to world space, so the item's own matrix stays identity.
    engine::DrawItem3D& item = list.AddItem(mesh.get(), materials[0].get(), engine::Matrix4x4::Identity());
    item.materialCount = std::min<int>(static_cast<int>(materials.size()), engine::MaxMaterialsPerItem);
    for (int i = 0; i < item.materialCount; ++i)
        item.materials[i] = materials[static_cast<size_t>(i)].get();
    item.skin = skinScratch.data() + first;
    item.skinCount = static_cast<int>(joints.size());
    item.castShadow = true;
}

void SkinnedMeshRenderer::Register() { engine::RegisterType<SkinnedMeshRenderer>("SkinnedMeshRenderer"); }

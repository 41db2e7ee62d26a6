#pragma once
// The renderer of one material group of a unit model: a rigidly skinned mesh
// (shared by every copy of the model), the joint nodes that move it and the
// list of materials drawn over it, in order. The damage flash appends the
// unit's own flash material as a second entry and later drops it again.
//
// Stand-in until the engine's scene renderer offers a renderer component;
// the materials are shared, never modified in place: a unit that wants a
// different look swaps entries of the list.
#include "engine/Component.h"
#include "engine/Mesh.h"
#include "engine/Object.h"
#include "engine/Render.h"

#include <memory>
#include <vector>

class SkinnedMeshRenderer : public engine::Component {
public:
    std::shared_ptr<const engine::Mesh> mesh;
    // joints[i] moves the vertices whose joint index is i.
    std::vector<engine::Ref<engine::Node>> joints;
    std::vector<std::shared_ptr<const engine::Material>> materials;

    // Adds one item per material to `list` (joint matrices go to `skinScratch`,
    // which must outlive the list's use).
    void AppendTo(engine::DrawList& list, std::vector<engine::Matrix4x4>& skinScratch) const;

    static void Register();
};

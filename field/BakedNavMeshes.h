#pragma once
// Hands the navigation meshes the packer baked into the "scene" bundle to the
// scenes' NavMeshSurfaces (engine/nav/NavBake.h), so a battle start loads its
// mesh instead of baking it. Install once before battle scenes load; the
// bundle is opened at the first request (from engine::DataDir() then).
class BakedNavMeshes {
public:
    static void Install();
};

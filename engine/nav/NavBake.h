#pragma once
// Navigation meshes baked at build time: the packer bakes every
// NavMeshSurface of a scene and stores the tiles with the scene in the
// "scene" bundle (asset kind "navmesh", named as the scene); at run time a
// surface takes its stored tile instead of baking, when the stored key still
// matches its boxes and settings.
//
// Stored form (one asset per scene, host byte order, like the Detour tiles
// it holds): "MFNV", u32 version, u32 surface count, then per surface u32
// length + node path (below the scene, "Root/Child"), u64 key, u32 length +
// Detour tile bytes.
#include "engine/nav/NavMesh.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct BakedSurface {
    std::string nodePath;
    std::uint64_t key = 0;
    std::string tile;
};

std::string WriteBakedSurfaces(const std::vector<BakedSurface>& surfaces);
// False with `error` for bytes that are not such a list (wrong magic or
// version, cut short).
bool ReadBakedSurfaces(std::string_view bytes, std::vector<BakedSurface>& out, std::string& error);

// Bake settings of a surface from its field values.
NavMeshSettings SurfaceBakeSettings(float agentRadius, float agentHeight, float agentMaxClimb, float cellSize);
// What a bake depends on: the boxes as written and the settings.
std::uint64_t SurfaceBakeKey(const nlohmann::json& boxes, const NavMeshSettings& settings);
// Reads "boxes" data (see NavMeshSurface); bad data is logged naming `where`
// and the box, and gives false.
bool ParseNavBoxes(const nlohmann::json& boxes, const std::string& where, std::vector<NavBox>& out);

// Bakes every NavMeshSurface in a scene file's JSON (its "roots" tree, the
// component "fields" with the component's defaults for missing ones).
// `sceneName` names the scene in errors. False with `error` when a
// surface's data is bad or its mesh cannot be baked.
bool BakeSceneSurfaces(
    const nlohmann::json& scene, const std::string& sceneName, std::vector<BakedSurface>& out, std::string& error);

} // namespace engine

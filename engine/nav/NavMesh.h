#pragma once
// The walkable surface of one battle scene, baked with Recast into a single
// Detour tile.
//
// Units: metres, y up; the battlefield is the ground plane y = 0 (about
// 20 x 30 m). A NavMesh owns its Detour data and is move-only; NavWorld takes
// one by value and keeps it for its own lifetime. Building is synchronous and
// takes a few milliseconds for a battlefield; do it when a scene loads, not
// per frame.
//
// Failures (bad indices, bad settings, nothing walkable, mesh too large for a
// tile) are logged with engine::LogError naming the mesh, and leave the mesh
// empty (IsValid() false). A world made from an empty mesh keeps its agents
// still and finds no paths.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

class dtNavMesh;

namespace engine {

// Three 32-bit floats (x, y, z), metres, y up.
struct NavVec {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    friend bool operator==(const NavVec&, const NavVec&) = default;
};

// Bake parameters. The agent values describe the largest common unit: the
// walkable area is shrunk by agentRadius away from walls and obstacles, and
// needs agentHeight of free space above it.
struct NavMeshSettings {
    float agentRadius = 0.3f; // metres, > 0
    float agentHeight = 2.0f; // metres, > 0
    float agentMaxClimb = 0.3f; // highest step walked over, metres, >= 0
    float maxSlopeDegrees = 45.0f; // [0, 90)
    float cellSize = 0.1f; // horizontal voxel, metres, > 0
    float cellHeight = 0.05f; // vertical voxel, metres, > 0
    float minRegionArea = 0.5f; // islands smaller than this (m^2) are dropped
};

// An axis-aligned box in world space. Walkable boxes (ground, platforms)
// offer their top face; obstacle boxes block the ground under and around
// them and are never walked on, whatever their height.
struct NavBox {
    NavVec min;
    NavVec max;
    bool obstacle = false;
};

class NavMesh {
public:
    NavMesh();
    ~NavMesh();
    NavMesh(NavMesh&& other) noexcept;
    NavMesh& operator=(NavMesh&& other) noexcept;
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Bakes from a triangle soup: vertices as x, y, z triples, indices as
    // triples into them. Triangles steeper than maxSlopeDegrees are walls.
    // `name` (scene or asset) appears in error messages. Returns IsValid();
    // replaces whatever the mesh held before.
    bool Build(std::span<const float> vertices, std::span<const int> indices, const NavMeshSettings& settings,
        std::string_view name);

    // Bakes from boxes (ground and obstacles), as above.
    bool BuildFromBoxes(std::span<const NavBox> boxes, const NavMeshSettings& settings, std::string_view name);

    // The baked Detour tile as bytes (empty for an empty mesh), for storing
    // with the scene at build time. Only meaningful to LoadTile of the same
    // Detour build and machine kind.
    std::string TileBytes() const;
    // Takes a tile from TileBytes instead of baking. Returns IsValid(); a
    // tile Detour does not accept (wrong magic or version, damaged) is
    // logged naming the mesh and leaves the mesh empty.
    bool LoadTile(std::string_view tile, const NavMeshSettings& settings, std::string_view name);

    bool IsValid() const { return mesh != nullptr; }
    const NavMeshSettings& Settings() const { return settings; }
    const std::string& Name() const { return name; }
    int PolygonCount() const { return polygonCount; }

    // World bounds of the baked tile (valid meshes only).
    NavVec BoundsMin() const { return boundsMin; }
    NavVec BoundsMax() const { return boundsMax; }

    // Wall-clock seconds the last bake took (0 for a mesh never baked).
    double BakeSeconds() const { return bakeSeconds; }

    // The Detour mesh, for the navigation module only; null when empty.
    dtNavMesh* Detour() const { return mesh; }

private:
    bool Bake(std::span<const float> vertices, std::span<const int> indices, std::span<const unsigned char> areas);
    bool BakeTile(std::span<const float> vertices, std::span<const int> indices, std::span<const unsigned char> areas);
    void Reset();

    dtNavMesh* mesh = nullptr;
    NavMeshSettings settings;
    std::string name;
    int polygonCount = 0;
    NavVec boundsMin;
    NavVec boundsMax;
    double bakeSeconds = 0.0;
};

} // namespace engine

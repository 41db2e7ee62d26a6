/*
 * Builds a walkable polygon mesh for one agent size with Recast and holds it as a single Detour
 * tile. Build and BuildFromBoxes turn their input into vertices, indices and one area per
 * triangle, then go through Bake, which takes the time, to BakeTile, which does the work. LoadTile
 * reaches the same state from bytes that TileBytes returned. These three ways in call Reset first,
 * and the mesh pointer is set only after the last step that can fail, so a failed call leaves an
 * empty object. The object owns the Detour mesh, which in turn owns its tile memory.
 */
#include "engine/nav/NavMesh.h"

#include "engine/core/Log.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <utility>
#include <vector>

namespace engine {
namespace {

// Recast reports why a step failed through its context; keep the first
// error so the log line can say it.
class BuildContext : public rcContext {
public:
    BuildContext()
        : rcContext(true)
    {
        // The base constructor switches on both logging and timers; only logging is needed, for
        // doLog to be called.
        enableTimer(false);
    }
    std::string firstError;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override
    {
        if (category == RC_LOG_ERROR && firstError.empty())
            firstError.assign(msg, static_cast<size_t>(len));
    }
};

// Owns the intermediate results of one bake, so that each early return in BakeTile frees them. An
// allocation may give null: BakeTile checks for it before use, and the Recast free functions
// accept it.
struct RecastData {
    rcHeightfield* solid = rcAllocHeightfield();
    rcCompactHeightfield* compact = rcAllocCompactHeightfield();
    rcContourSet* contours = rcAllocContourSet();
    rcPolyMesh* polyMesh = rcAllocPolyMesh();
    rcPolyMeshDetail* detail = rcAllocPolyMeshDetail();
    RecastData() = default;
    // A copy would free the same five objects a second time.
    RecastData(const RecastData&) = delete;
    RecastData& operator=(const RecastData&) = delete;
    ~RecastData()
    {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(compact);
        rcFreeContourSet(contours);
        rcFreePolyMesh(polyMesh);
        rcFreePolyMeshDetail(detail);
    }
};

// Voxel grids beyond this many cells are refused: a battlefield needs a few
// hundred thousand at most, and a runaway mesh would take seconds and GBs.
constexpr long long maxGridCells = 16LL * 1024 * 1024;

bool Finite(float v)
{
    return std::isfinite(v);
}

// Returns what is wrong with the settings, or an empty string when they can be used. The
// comparisons are negated so that NaN, which fails every comparison, is refused as well; Finite
// then catches infinity.
std::string SettingsProblem(const NavMeshSettings& s)
{
    if (!(s.agentRadius > 0.0f) || !Finite(s.agentRadius))
        return "agentRadius must be above 0";
    if (!(s.agentHeight > 0.0f) || !Finite(s.agentHeight))
        return "agentHeight must be above 0";
    if (!(s.agentMaxClimb >= 0.0f) || !Finite(s.agentMaxClimb))
        return "agentMaxClimb must not be negative";
    if (!(s.maxSlopeDegrees >= 0.0f && s.maxSlopeDegrees < 90.0f))
        return "maxSlopeDegrees must be in [0, 90)";
    if (!(s.cellSize > 0.0f) || !Finite(s.cellSize))
        return "cellSize must be above 0";
    if (!(s.cellHeight > 0.0f) || !Finite(s.cellHeight))
        return "cellHeight must be above 0";
    if (!(s.minRegionArea >= 0.0f) || !Finite(s.minRegionArea))
        return "minRegionArea must not be negative";
    if (std::ceil(s.agentRadius / s.cellSize) >= 255.0f)
        return "agentRadius is too large for cellSize";
    return {};
}

} // namespace

NavMesh::NavMesh() = default;

NavMesh::~NavMesh()
{
    Reset();
}

// Takes the Detour mesh and leaves null behind, so the source's destructor frees nothing. The
// source keeps its settings and bounds but reports no polygons.
NavMesh::NavMesh(NavMesh&& other) noexcept
    : mesh(std::exchange(other.mesh, nullptr))
    , settings(other.settings)
    , name(std::move(other.name))
    , polygonCount(std::exchange(other.polygonCount, 0))
    , boundsMin(other.boundsMin)
    , boundsMax(other.boundsMax)
    , bakeSeconds(other.bakeSeconds)
{
}

NavMesh& NavMesh::operator=(NavMesh&& other) noexcept
{
    // Without this test a self-move would free the mesh in Reset before taking it.
    if (this != &other) {
        Reset();
        mesh = std::exchange(other.mesh, nullptr);
        settings = other.settings;
        name = std::move(other.name);
        polygonCount = std::exchange(other.polygonCount, 0);
        boundsMin = other.boundsMin;
        boundsMax = other.boundsMax;
        bakeSeconds = other.bakeSeconds;
    }
    return *this;
}

// Frees the mesh together with its tile, which was handed over with DT_TILE_FREE_DATA. Settings,
// name and bakeSeconds stay as they were.
void NavMesh::Reset()
{
    if (mesh)
        dtFreeNavMesh(mesh);
    mesh = nullptr;
    polygonCount = 0;
    boundsMin = {};
    boundsMax = {};
}

bool NavMesh::Build(std::span<const float> vertices, std::span<const int> indices, const NavMeshSettings& newSettings,
    std::string_view meshName)
{
    Reset();
    settings = newSettings;
    name = meshName;
    // Later steps divide both counts by 3 and would lose a remainder silently: 10 floats would
    // pass as 3 vertices.
    if (vertices.size() % 3 != 0 || indices.size() % 3 != 0) {
        LogError("Navigation mesh '" + name + "': vertex and index counts must be multiples of 3 (got "
            + std::to_string(vertices.size()) + " floats, " + std::to_string(indices.size()) + " indices)");
        return false;
    }
    // Every triangle may be walked on; Bake drops the steep ones.
    const std::vector<unsigned char> areas(indices.size() / 3, RC_WALKABLE_AREA);
    return Bake(vertices, indices, areas);
}

// Returns a copy of the tile that stays valid after the mesh is gone, or an empty string when
// there is no mesh.
std::string NavMesh::TileBytes() const
{
    if (!mesh)
        return {};
    // Goes through a const pointer because only the const overload of getTile is public. A mesh
    // set up from one tile keeps it in slot 0.
    const dtNavMesh* m = mesh;
    const dtMeshTile* tile = m->getTile(0);
    if (!tile || !tile->data || tile->dataSize <= 0)
        return {};
    return std::string(reinterpret_cast<const char*>(tile->data), static_cast<size_t>(tile->dataSize));
}

bool NavMesh::LoadTile(std::string_view tile, const NavMeshSettings& newSettings, std::string_view meshName)
{
    Reset();
    settings = newSettings;
    name = meshName;
    bakeSeconds = 0.0;
    const std::string prefix = "Navigation mesh '" + name + "': ";
    // The header's fields are read below, so a whole header must be there first.
    if (tile.size() < sizeof(dtMeshHeader)) {
        LogError(prefix + "the stored tile is too short (" + std::to_string(tile.size()) + " bytes)");
        return false;
    }
    // Must come from dtAlloc, since Detour releases the tile with its own dtFree.
    auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(tile.size()), DT_ALLOC_PERM));
    dtNavMesh* navMesh = dtAllocNavMesh();
    // Either allocation may have failed alone; both free functions accept null.
    if (!data || !navMesh) {
        dtFree(data);
        dtFreeNavMesh(navMesh);
        LogError(prefix + "Detour mesh allocation failed");
        return false;
    }
    // The mesh writes its polygon links into the tile memory and later frees it, so it needs a
    // copy of its own.
    std::memcpy(data, tile.data(), tile.size());
    const auto* header = reinterpret_cast<const dtMeshHeader*>(data);
    // The order matters: init runs only on a tile with the right magic and version. Until it
    // succeeds the data still belongs to this method, which is why both are freed on failure.
    if (header->magic != DT_NAVMESH_MAGIC || header->version != DT_NAVMESH_VERSION
        || dtStatusFailed(navMesh->init(data, static_cast<int>(tile.size()), DT_TILE_FREE_DATA))) {
        dtFree(data);
        dtFreeNavMesh(navMesh);
        LogError(prefix + "the stored tile is not a Detour tile of this version");
        return false;
    }
    mesh = navMesh;
    // The header lies inside the data the mesh now owns, so it is still readable here.
    polygonCount = header->polyCount;
    boundsMin = { header->bmin[0], header->bmin[1], header->bmin[2] };
    boundsMax = { header->bmax[0], header->bmax[1], header->bmax[2] };
    return true;
}

bool NavMesh::BuildFromBoxes(
    std::span<const NavBox> boxes, const NavMeshSettings& newSettings, std::string_view meshName)
{
    Reset();
    settings = newSettings;
    name = meshName;
    std::vector<float> vertices;
    std::vector<int> indices;
    std::vector<unsigned char> areas;
    // Per box: 8 corners of 3 floats make 24, 12 triangles of 3 indices make 36, and each triangle
    // has one area.
    vertices.reserve(boxes.size() * 24);
    indices.reserve(boxes.size() * 36);
    areas.reserve(boxes.size() * 12);
    for (size_t b = 0; b < boxes.size(); ++b) {
        const NavBox& box = boxes[b];
        // Equal sides are allowed, so a box may be flat. Written as a negation, the test also
        // refuses NaN.
        if (!(box.min.x <= box.max.x && box.min.y <= box.max.y && box.min.z <= box.max.z)) {
            LogError("Navigation mesh '" + name + "': box " + std::to_string(b) + " has min above max");
            return false;
        }
        // Index of this box's first corner: 0 for the first box, 8 for the second.
        const int base = static_cast<int>(vertices.size() / 3);
        // The bits of the corner number choose max over min: 1 for x, 2 for y, 4 for z. Corner 6
        // (4 + 2) is min x, max y, max z; the face table relies on this numbering.
        for (int corner = 0; corner < 8; ++corner) {
            vertices.push_back(corner & 1 ? box.max.x : box.min.x);
            vertices.push_back(corner & 2 ? box.max.y : box.min.y);
            vertices.push_back(corner & 4 ? box.max.z : box.min.z);
        }
        // Faces wound so that their normals point out of the box (Recast
        // treats counter-clockwise seen from above as up-facing).
        static constexpr int faces[12][3] = {
            { 2, 6, 7 }, { 2, 7, 3 }, // top (+y)
            { 0, 1, 5 }, { 0, 5, 4 }, // bottom (-y)
            { 0, 4, 6 }, { 0, 6, 2 }, // -x
            { 1, 3, 7 }, { 1, 7, 5 }, // +x
            { 0, 2, 3 }, { 0, 3, 1 }, // -z
            { 4, 5, 7 }, { 4, 7, 6 }, // +z
        };
        for (const auto& face : faces) {
            for (int v : face)
                indices.push_back(base + v);
            // Obstacle triangles are kept, marked unwalkable, so that they still fill space in the
            // voxel grid.
            areas.push_back(box.obstacle ? RC_NULL_AREA : RC_WALKABLE_AREA);
        }
    }
    return Bake(vertices, indices, areas);
}

// The time is stored for failed bakes too.
bool NavMesh::Bake(
    std::span<const float> vertices, std::span<const int> indices, std::span<const unsigned char> requestedAreas)
{
    const auto start = std::chrono::steady_clock::now();
    const bool baked = BakeTile(vertices, indices, requestedAreas);
    bakeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return baked;
}

// Runs the whole Recast and Detour pipeline on checked input. requestedAreas must hold one entry
// per triangle, as both callers provide. The members for mesh, polygon count and bounds change
// only at the very end.
bool NavMesh::BakeTile(
    std::span<const float> vertices, std::span<const int> indices, std::span<const unsigned char> requestedAreas)
{
    const std::string prefix = "Navigation mesh '" + name + "': ";
    // Comes first because the cell sizes are divisors below.
    if (const std::string problem = SettingsProblem(settings); !problem.empty()) {
        LogError(prefix + problem);
        return false;
    }
    if (vertices.empty() || indices.empty()) {
        LogError(prefix + "no triangles to build from");
        return false;
    }
    const int vertexCount = static_cast<int>(vertices.size() / 3);
    const int triangleCount = static_cast<int>(indices.size() / 3);
    // Recast looks vertices up by index without a range check, so a bad index would read outside
    // the array.
    for (size_t i = 0; i < indices.size(); ++i) {
        if (indices[i] < 0 || indices[i] >= vertexCount) {
            LogError(prefix + "index " + std::to_string(i) + " is " + std::to_string(indices[i]) + ", outside the "
                + std::to_string(vertexCount) + " vertices");
            return false;
        }
    }
    // NaN or infinity would spoil the bounds and with them the grid size.
    for (float v : vertices) {
        if (!Finite(v)) {
            LogError(prefix + "a vertex coordinate is not a finite number");
            return false;
        }
    }

    BuildContext context;
    rcConfig config {};
    config.cs = settings.cellSize;
    config.ch = settings.cellHeight;
    config.walkableSlopeAngle = settings.maxSlopeDegrees;
    // World sizes become whole cells, rounded against the agent: height and radius up, climb down.
    // With 0.2 high cells, height 1.9 gives 9.5 and so 10, climb 0.5 gives 2.5 and so 2.
    config.walkableHeight = static_cast<int>(std::ceil(settings.agentHeight / config.ch));
    // Recast needs at least 3 here: height 0.5 with cells 0.25 high would give 2.
    if (config.walkableHeight < 3)
        config.walkableHeight = 3;
    config.walkableClimb = static_cast<int>(std::floor(settings.agentMaxClimb / config.ch));
    config.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / config.cs));
    // 12 world units in cells, 48 for a cellSize of 0.25.
    config.maxEdgeLen = static_cast<int>(12.0f / config.cs);
    config.maxSimplificationError = 1.3f;
    // Regions are measured in cells, so an area is divided by the area of one cell: 2 square units
    // with cellSize 0.5 are 8 cells, and the 20 below are 80.
    config.minRegionArea = static_cast<int>(settings.minRegionArea / (config.cs * config.cs));
    config.mergeRegionArea = static_cast<int>(20.0f / (config.cs * config.cs));
    config.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    config.detailSampleDist = config.cs * 6.0f;
    config.detailSampleMaxError = config.ch;
    // Worked example for the shift below: with the lowest point at y = 0 and cellHeight 0.2 the
    // grid starts at 0.2 * (0 - 1) + 0.002 = -0.198. Ground at 0 falls in the first voxel, whose
    // top is at 0.002; starting at -0.2 could put it a cell higher.
    rcCalcBounds(vertices.data(), vertexCount, config.bmin, config.bmax);
    // A surface comes out at the top of the voxel it falls in, up to one cell
    // height above where it really is. Start the voxel column just above a
    // cell boundary below the lowest point, so that heights that are whole
    // multiples of cellHeight (the ground plane y = 0 above all) land a
    // hair above their own level instead of a cell higher.
    config.bmin[1] = config.ch * (std::floor(config.bmin[1] / config.ch) - 1.0f) + config.ch * 0.01f;
    // Headroom above the highest surface so flat ground has a non-empty box.
    config.bmax[1] += settings.agentHeight;
    // Width and height are the cell counts along x and z. They are rounded to the nearest cell, so
    // input less than half a cell wide gives 0 and is refused next.
    rcCalcGridSize(config.bmin, config.bmax, config.cs, &config.width, &config.height);
    if (config.width <= 0 || config.height <= 0) {
        LogError(prefix + "the triangles cover no area");
        return false;
    }
    // Widened before multiplying, since 60000 x 60000 would overflow an int. A grid of 4096 x 4096
    // is exactly at the limit and passes.
    if (static_cast<long long>(config.width) * config.height > maxGridCells) {
        LogError(prefix + "too large for one tile (" + std::to_string(config.width) + " x "
            + std::to_string(config.height) + " cells); raise cellSize");
        return false;
    }

    // Walkable triangles keep their area only if flat enough; obstacles
    // stay unwalkable whatever their slope.
    std::vector<unsigned char> areas(static_cast<size_t>(triangleCount), RC_NULL_AREA);
    // Only sets the triangles that are flat enough and leaves the others alone, hence the
    // unwalkable start value. The obstacle loop has to follow, or this call would mark flat
    // obstacle tops walkable again.
    rcMarkWalkableTriangles(
        &context, config.walkableSlopeAngle, vertices.data(), vertexCount, indices.data(), triangleCount, areas.data());
    for (int t = 0; t < triangleCount; ++t)
        if (requestedAreas[static_cast<size_t>(t)] == RC_NULL_AREA)
            areas[static_cast<size_t>(t)] = RC_NULL_AREA;

    RecastData data;
    // Logs the step with Recast's first error, if there was one, and returns false so that a step
    // can end the bake in one statement.
    auto fail = [&](const char* step) {
        std::string message = prefix + step + " failed";
        if (!context.firstError.empty())
            message += ": " + context.firstError;
        LogError(message);
        return false;
    };
    if (!data.solid || !data.compact || !data.contours || !data.polyMesh || !data.detail)
        return fail("allocation");
    if (!rcCreateHeightfield(
            &context, *data.solid, config.width, config.height, config.bmin, config.bmax, config.cs, config.ch))
        return fail("heightfield creation");
    // Unwalkable triangles are drawn into the grid as well, as solid space. The climb value
    // decides how close two merging tops must be for the walkable one to win.
    if (!rcRasterizeTriangles(&context, vertices.data(), vertexCount, indices.data(), areas.data(), triangleCount,
            *data.solid, config.walkableClimb))
        return fail("rasterization");
    // Opens low steps that can be climbed from walkable ground. It runs before the other two
    // filters so that ledges and low ceilings are judged on its result.
    rcFilterLowHangingWalkableObstacles(&context, config.walkableClimb, *data.solid);
    rcFilterLedgeSpans(&context, config.walkableHeight, config.walkableClimb, *data.solid);
    rcFilterWalkableLowHeightSpans(&context, config.walkableHeight, *data.solid);
    if (!rcBuildCompactHeightfield(&context, config.walkableHeight, config.walkableClimb, *data.solid, *data.compact))
        return fail("compaction");
    // Pulls the walkable area back from walls and edges by the agent's radius, so a path can treat
    // the agent as a point. It must come before the regions, which are formed from what is left.
    if (!rcErodeWalkableArea(&context, config.walkableRadius, *data.compact))
        return fail("erosion");
    // The region step grows its regions from these distances and cannot run without them.
    if (!rcBuildDistanceField(&context, *data.compact))
        return fail("distance field");
    // The border is 0 because the mesh is one tile without neighbours.
    if (!rcBuildRegions(&context, *data.compact, 0, config.minRegionArea, config.mergeRegionArea))
        return fail("region building");
    if (!rcBuildContours(&context, *data.compact, config.maxSimplificationError, config.maxEdgeLen, *data.contours))
        return fail("contour building");
    if (!rcBuildPolyMesh(&context, *data.contours, config.maxVertsPerPoly, *data.polyMesh))
        return fail("polygon building");
    // An empty result is no error to Recast. It happens when erosion eats everything, for instance
    // a platform 1 x 1 with an agent of radius 0.6.
    if (data.polyMesh->npolys == 0) {
        LogError(prefix + "no walkable area left for agents of radius " + std::to_string(settings.agentRadius)
            + " and height " + std::to_string(settings.agentHeight));
        return false;
    }
    // Polygons store 16-bit vertex indices, and 0xffff marks an unused corner.
    if (data.polyMesh->nverts >= 0xffff) {
        LogError(prefix + "too many vertices for one tile (" + std::to_string(data.polyMesh->nverts) + ")");
        return false;
    }
    if (!rcBuildPolyMeshDetail(&context, *data.polyMesh, *data.compact, config.detailSampleDist,
            config.detailSampleMaxError, *data.detail))
        return fail("detail mesh building");

    rcPolyMesh& pm = *data.polyMesh;
    // Recast leaves the flags at 0, and a Detour query filter skips polygons without a flag it
    // includes, so walkable ones need a bit set.
    for (int i = 0; i < pm.npolys; ++i)
        pm.flags[i] = pm.areas[i] == RC_WALKABLE_AREA ? 1 : 0;

    // Zeroed, so whatever is not set below, such as off-mesh connections, counts as absent.
    dtNavMeshCreateParams params {};
    params.verts = pm.verts;
    params.vertCount = pm.nverts;
    params.polys = pm.polys;
    params.polyAreas = pm.areas;
    params.polyFlags = pm.flags;
    params.polyCount = pm.npolys;
    params.nvp = pm.nvp;
    params.detailMeshes = data.detail->meshes;
    params.detailVerts = data.detail->verts;
    params.detailVertsCount = data.detail->nverts;
    params.detailTris = data.detail->tris;
    params.detailTriCount = data.detail->ntris;
    // Detour takes the agent's sizes in world units, not in the cell counts used for Recast.
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.agentMaxClimb;
    // Vertices are stored as cell steps from this corner, so it must be the grid's own origin,
    // with the shifted y, or the mesh would sit at the wrong height.
    rcVcopy(params.bmin, pm.bmin);
    rcVcopy(params.bmax, pm.bmax);
    params.cs = config.cs;
    params.ch = config.ch;
    // The tree lets queries find polygons near a point without testing each one.
    params.buildBvTree = true;

    unsigned char* tileData = nullptr;
    int tileSize = 0;
    // On success tileData is ours to free until init takes it over.
    if (!dtCreateNavMeshData(&params, &tileData, &tileSize)) {
        LogError(prefix + "Detour tile creation failed");
        return false;
    }
    dtNavMesh* navMesh = dtAllocNavMesh();
    if (!navMesh) {
        dtFree(tileData);
        LogError(prefix + "Detour mesh allocation failed");
        return false;
    }
    if (dtStatusFailed(navMesh->init(tileData, tileSize, DT_TILE_FREE_DATA))) {
        dtFree(tileData); // not owned by the mesh when init fails
        dtFreeNavMesh(navMesh);
        LogError(prefix + "Detour mesh initialisation failed");
        return false;
    }
    mesh = navMesh;
    polygonCount = pm.npolys;
    // These are the bounds of the grid, not of the surface: they include the lowered start and the
    // headroom on top.
    boundsMin = { pm.bmin[0], pm.bmin[1], pm.bmin[2] };
    boundsMax = { pm.bmax[0], pm.bmax[1], pm.bmax[2] };
    return true;
}

} // namespace engine

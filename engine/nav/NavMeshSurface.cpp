/*
 * Gives each surface a NavWorld and decides which surface the agents walk on. Awake takes a stored
 * mesh if one matches, or else bakes from the boxes. Enabled surfaces form a stack whose last
 * entry is active; enabling, disabling or replacing a mesh rebinds the agents through
 * NavMeshAgent::Bind. Only the active surface steps its world, once per LateUpdate. A source of
 * stored meshes has to be set before a surface wakes to be of use to it.
 */
#include "engine/nav/NavMeshSurface.h"

#include "engine/core/CoreTypes.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/nav/NavBake.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavTypes.h"

#include <algorithm>
#include <string>

namespace engine {
namespace {

NavMeshSurface::BakedMeshSource& BakedSource()
{
    static NavMeshSurface::BakedMeshSource source;
    return source;
}

// In order of enabling, not owned; a surface leaves the list in OnDisable.
std::vector<NavMeshSurface*>& EnabledSurfaces()
{
    static std::vector<NavMeshSurface*> surfaces;
    return surfaces;
}

std::string Where(const Node& node)
{
    std::string where = "NavMeshSurface on '" + node.GetPath() + "'";
    if (const Scene* scene = node.GetScene())
        where += " in scene '" + scene->GetName() + "'";
    return where;
}

} // namespace

void RegisterNavTypes()
{
    static bool done = false;
    if (!FirstRegistration(done))
        return;
    RegisterCoreTypes();
    NavMeshSurface::Register();
    NavMeshAgent::Register();
}

void NavMeshSurface::Register()
{
    RegisterType<NavMeshSurface>("NavMeshSurface")
        .Field("boxes", &NavMeshSurface::boxes)
        .Field("agentRadius", &NavMeshSurface::agentRadius)
        .Field("agentHeight", &NavMeshSurface::agentHeight)
        .Field("agentMaxClimb", &NavMeshSurface::agentMaxClimb)
        .Field("cellSize", &NavMeshSurface::cellSize);
}

NavMeshSurface* NavMeshSurface::Active()
{
    auto& surfaces = EnabledSurfaces();
    return surfaces.empty() ? nullptr : surfaces.back();
}

void NavMeshSurface::SetBakedMeshSource(BakedMeshSource source)
{
    BakedSource() = std::move(source);
}

// False means the caller should bake. A missing source or scene is passed over silently, while
// missing, unreadable or stale data is logged.
bool NavMeshSurface::TakeBakedMesh(const NavMeshSettings& settings, NavMesh& mesh)
{
    const Scene* scene = node->GetScene();
    if (!BakedSource() || !scene)
        return false;
    // A scene without a path is looked up by its name.
    const std::string scenePath = scene->GetPath().empty() ? scene->GetName() : scene->GetPath();
    const std::string where = Where(*node);
    std::optional<std::string> stored = BakedSource()(scenePath);
    std::vector<BakedSurface> surfaces;
    std::string error;
    if (!stored) {
        Log(where + ": no baked navigation mesh, baking on load");
        return false;
    }
    if (!ReadBakedSurfaces(*stored, surfaces, error)) {
        LogWarning(where + ": baked navigation meshes unreadable (" + error + "), baking on load");
        return false;
    }
    const std::string nodePath = node->GetPath();
    for (const BakedSurface& s : surfaces) {
        if (s.nodePath != nodePath)
            continue;
        // The key covers the box text and the bake settings, so a changed cellSize, for example,
        // rejects the stored tile rather than loading a mesh that no longer fits.
        if (s.key != SurfaceBakeKey(boxes, settings)) {
            Log(where + ": baked navigation mesh is stale, baking on load");
            return false;
        }
        return mesh.LoadTile(s.tile, settings, where);
    }
    Log(where + ": no baked navigation mesh, baking on load");
    return false;
}

void NavMeshSurface::Awake()
{
    // A world already set through SetMesh is kept.
    if (world)
        return;
    NavMesh mesh;
    const NavMeshSettings settings = SurfaceBakeSettings(agentRadius, agentHeight, agentMaxClimb, cellSize);
    usedBakedMesh = TakeBakedMesh(settings, mesh);
    std::vector<NavBox> parsed;
    if (!usedBakedMesh && ParseNavBoxes(boxes, Where(*node), parsed))
        mesh.BuildFromBoxes(parsed, settings, Where(*node));
    // Made even when parsing or baking failed: the mesh is then empty and agents bind but stand
    // still.
    world = std::make_shared<NavWorld>(std::move(mesh));
}

void NavMeshSurface::SetMesh(NavMesh mesh, const NavWorldSettings& settings)
{
    // Agents must leave before the world is replaced, because Bind removes them through this
    // surface's current world; afterwards their old ids would be used on the new one.
    for (NavMeshAgent* agent : NavMeshAgent::Registry())
        if (agent->surface == this)
            agent->Bind(nullptr);
    world = std::make_shared<NavWorld>(std::move(mesh), settings);
    // An inactive surface gets its new world but no agents; they come when it is enabled or
    // becomes active again.
    if (Active() == this)
        for (NavMeshAgent* agent : NavMeshAgent::Registry())
            agent->Bind(this);
}

void NavMeshSurface::OnEnable()
{
    EnabledSurfaces().push_back(this);
    // Takes over every awake agent, including disabled ones and those on the previously active
    // surface, whose destinations are lost in the move.
    for (NavMeshAgent* agent : NavMeshAgent::Registry())
        agent->Bind(this);
}

void NavMeshSurface::OnDisable()
{
    // Removed first so that Active gives the successor. With A then B enabled, disabling B hands
    // its agents to A; disabling the last surface binds them to null.
    std::erase(EnabledSurfaces(), this);
    NavMeshSurface* next = Active();
    for (NavMeshAgent* agent : NavMeshAgent::Registry())
        if (agent->surface == this)
            agent->Bind(next);
}

void NavMeshSurface::LateUpdate()
{
    if (Active() != this || !world)
        return;
    // Only enabled agents do anything here (FollowNode and MoveNode skip
    // the rest), so the passes walk the enabled list.
    auto& agents = NavMeshAgent::LiveAgents();
    // All outside moves are passed on before the step, so the crowd steers around where the nodes
    // are now.
    for (NavMeshAgent* agent : agents)
        if (agent->surface == this)
            agent->FollowNode();
    world->Update(Time::deltaTime);
    // A separate pass after the step, since positions and velocities are read from the finished
    // update.
    for (NavMeshAgent* agent : agents)
        if (agent->surface == this)
            agent->MoveNode(Time::deltaTime);
}

} // namespace engine

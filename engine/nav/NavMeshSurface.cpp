#include "engine/nav/NavMeshSurface.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavTypes.h"

#include <algorithm>
#include <string>

namespace engine {
namespace {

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

bool NavMeshSurface::ReadBoxes(std::vector<NavBox>& out) const
{
    const std::string where = Where(*node);
    if (!boxes.is_array()) {
        LogError(where + ": \"boxes\" is not an array");
        return false;
    }
    for (size_t i = 0; i < boxes.size(); ++i) {
        const nlohmann::json& box = boxes[i];
        const std::string what = where + ": box " + std::to_string(i);
        if (!box.is_object()) {
            LogError(what + " is not an object");
            return false;
        }
        NavBox parsed;
        for (const char* key : {"min", "max"}) {
            const auto it = box.find(key);
            if (it == box.end() || !it->is_array() || it->size() != 3
                || !std::all_of(it->begin(), it->end(), [](const nlohmann::json& v) { return v.is_number(); })) {
                LogError(what + ": \"" + key + "\" must be an array of 3 numbers");
                return false;
            }
            NavVec& v = key[1] == 'i' ? parsed.min : parsed.max;
            v = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
        }
        if (const auto it = box.find("obstacle"); it != box.end()) {
            if (!it->is_boolean()) {
                LogError(what + ": \"obstacle\" is not true or false");
                return false;
            }
            parsed.obstacle = it->get<bool>();
        }
        out.push_back(parsed);
    }
    return true;
}

void NavMeshSurface::Awake()
{
    if (world)
        return;
    NavMesh mesh;
    std::vector<NavBox> parsed;
    if (ReadBoxes(parsed)) {
        NavMeshSettings settings;
        settings.agentRadius = agentRadius;
        settings.agentHeight = agentHeight;
        settings.agentMaxClimb = agentMaxClimb;
        settings.cellSize = cellSize;
        mesh.BuildFromBoxes(parsed, settings, Where(*node));
    }
    world = std::make_shared<NavWorld>(std::move(mesh));
}

void NavMeshSurface::SetMesh(NavMesh mesh, const NavWorldSettings& settings)
{
    for (NavMeshAgent* agent : NavMeshAgent::Registry())
        if (agent->surface == this)
            agent->Bind(nullptr);
    world = std::make_shared<NavWorld>(std::move(mesh), settings);
    if (Active() == this)
        for (NavMeshAgent* agent : NavMeshAgent::Registry())
            agent->Bind(this);
}

void NavMeshSurface::OnEnable()
{
    EnabledSurfaces().push_back(this);
    for (NavMeshAgent* agent : NavMeshAgent::Registry())
        agent->Bind(this);
}

void NavMeshSurface::OnDisable()
{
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
    auto& agents = NavMeshAgent::Registry();
    for (NavMeshAgent* agent : agents)
        if (agent->surface == this)
            agent->FollowNode();
    world->Update(Time::deltaTime);
    for (NavMeshAgent* agent : agents)
        if (agent->surface == this)
            agent->MoveNode(Time::deltaTime);
}

} // namespace engine

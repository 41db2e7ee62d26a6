/*
 * Steers agents over one navigation mesh by pairing a table of Agent records with a Detour crowd.
 * An agent's id indexes the table, while crowdIndex is its slot in the crowd, or -1 while it is
 * disabled or off the mesh. EnterCrowd and LeaveCrowd hand the position over: inside the crowd its
 * npos counts, outside it Agent::position does. Speed, radius and the stopped flag live in the
 * record, and ApplyParams pushes them to the crowd. Without a usable mesh both query and crowd
 * stay null, and agents are merely kept as records.
 */
#include "engine/nav/NavWorld.h"

#include "engine/core/Log.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <string>
#include <type_traits>

namespace engine {

static_assert(std::is_same_v<dtPolyRef, std::uint32_t>, "NavPath stores Detour polygon references as uint32");

namespace {

// The result points into v, so it must not be kept beyond v's lifetime. Reading y and z through it
// relies on the packed layout asserted below.
const float* Ptr(const NavVec& v)
{
    return &v.x;
}
NavVec ToVec(const float* p)
{
    return { p[0], p[1], p[2] };
}

float Distance(const float* a, const float* b)
{
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// These are the states between a move request and a finished path. A failed request is not among
// them, so it ends the wait instead of prolonging it.
bool IsPending(unsigned char state)
{
    return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE
        || state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

constexpr unsigned char agentUpdateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO
    | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
constexpr float minAgentRadius = 0.01f;

std::string Text(NavVec v)
{
    std::string text = "(";
    text += std::to_string(v.x);
    text += ", ";
    text += std::to_string(v.y);
    text += ", ";
    text += std::to_string(v.z);
    text += ")";
    return text;
}

} // namespace

static_assert(sizeof(NavVec) == 3 * sizeof(float), "NavVec is passed to Detour as float[3]");

// Starting at the second corner makes an empty or one-corner path 0 long without a special case.
float NavPath::Length() const
{
    float length = 0.0f;
    for (size_t i = 1; i < corners.size(); ++i)
        length += Distance(Ptr(corners[i - 1]), Ptr(corners[i]));
    return length;
}

// Resetting the status and the world makes SetPath refuse the path until CalculatePath fills it
// again.
void NavPath::Clear()
{
    status = NavPathStatus::Invalid;
    world = nullptr;
    polygons.clear();
    corners.clear();
    requested = {};
}

// The settings are brought into range first, because the buffers and both Detour objects are sized
// from them. A failure is only logged: the object stays usable, and its methods test query, crowd
// or crowdIndex before touching Detour.
NavWorld::NavWorld(NavMesh navMesh, const NavWorldSettings& worldSettings)
    : mesh(std::move(navMesh))
    , settings(worldSettings)
    , filter(std::make_unique<dtQueryFilter>())
{
    settings.maxAgents = std::max(1, settings.maxAgents);
    settings.maxPathPolygons = std::max(8, settings.maxPathPolygons);
    // Detour numbers search nodes with 16 bits and refuses a larger pool.
    settings.maxQueryNodes = std::clamp(settings.maxQueryNodes, 64, 65535);
    // Written as a negated comparison so that NaN gets the default too.
    if (!(settings.maxAgentRadius > minAgentRadius))
        settings.maxAgentRadius = 2.0f;
    agents.reserve(static_cast<size_t>(settings.maxAgents));
    // Three floats per corner, with room for two corners more than there are polygons: the default
    // 256 gives 258 corners, or 774 floats. The methods derive their corner limit from this size.
    straightPath.resize(static_cast<size_t>(settings.maxPathPolygons + 2) * 3);
    pathScratch.resize(static_cast<size_t>(settings.maxPathPolygons));
    if (!mesh.IsValid()) {
        LogError("Navigation world made without a navigation mesh ('" + mesh.Name() + "'): agents will not move");
        return;
    }
    query = dtAllocNavMeshQuery();
    crowd = dtAllocCrowd();
    // The null tests come first so that init is never called on a failed allocation. Detour's free
    // functions accept null, so one cleanup serves a failure at each stage, and clearing both
    // pointers keeps the destructor from freeing them twice.
    if (!query || !crowd || dtStatusFailed(query->init(mesh.Detour(), settings.maxQueryNodes))
        || !crowd->init(settings.maxAgents, settings.maxAgentRadius, mesh.Detour())) {
        LogError("Navigation world for '" + mesh.Name() + "' could not be set up: agents will not move");
        dtFreeCrowd(crowd);
        dtFreeNavMeshQuery(query);
        crowd = nullptr;
        query = nullptr;
        return;
    }
    // Slot 0, used by every agent: a middle ground between quality and cost
    // that holds up with several hundred agents.
    dtObstacleAvoidanceParams avoidance = *crowd->getObstacleAvoidanceParams(0);
    avoidance.velBias = 0.5f;
    avoidance.adaptiveDivs = 5;
    avoidance.adaptiveRings = 2;
    avoidance.adaptiveDepth = 2;
    crowd->setObstacleAvoidanceParams(0, &avoidance);
}

// The mesh is a member and is destroyed after this body, so it outlives the query and the crowd
// that point into it.
NavWorld::~NavWorld()
{
    dtFreeCrowd(crowd);
    dtFreeNavMeshQuery(query);
}

// The reference stays valid across AddAgent: a new record is appended only when no id is free, so
// the table never outgrows the capacity reserved in the constructor.
NavWorld::Agent& NavWorld::Get(NavAgentId id)
{
    assert(IsValid(id) && "unknown navigation agent");
    return agents[static_cast<size_t>(id)];
}

const NavWorld::Agent& NavWorld::Get(NavAgentId id) const
{
    assert(IsValid(id) && "unknown navigation agent");
    return agents[static_cast<size_t>(id)];
}

// Ids are reused, so the id of a removed agent tests valid again once AddAgent has handed it to a
// new one.
bool NavWorld::IsValid(NavAgentId id) const
{
    return id >= 0 && static_cast<size_t>(id) < agents.size() && agents[static_cast<size_t>(id)].used;
}

// The first test is negated so that NaN ends up at the minimum along with zero and negative radii.
// With the default limit of 2, a radius of 3.5 becomes 2 with a warning, and 0.005 silently
// becomes 0.01.
float NavWorld::ClampRadius(float radius) const
{
    if (!(radius >= minAgentRadius))
        return minAgentRadius;
    if (radius > settings.maxAgentRadius) {
        LogWarning("Navigation agent radius " + std::to_string(radius) + " is above the largest supported, "
            + std::to_string(settings.maxAgentRadius) + "; using that");
        return settings.maxAgentRadius;
    }
    return radius;
}

// Rebuilds the full parameter set on each call, because updateAgentParameters replaces all of it.
// An agent outside the crowd is skipped; its record is applied when EnterCrowd runs.
void NavWorld::ApplyParams(const Agent& agent)
{
    if (agent.crowdIndex < 0)
        return;
    dtCrowdAgentParams params {};
    params.radius = agent.radius;
    params.height = mesh.Settings().agentHeight;
    params.maxAcceleration = settings.acceleration;
    // Stopping is expressed as a top speed of 0, which leaves agent.speed untouched for the
    // resume.
    params.maxSpeed = agent.stopped ? 0.0f : agent.speed;
    // The ranges grow with the agent: a radius of 0.3 looks 3.6 m around for neighbours and walls
    // and shortens its path over up to 9 m.
    params.collisionQueryRange = agent.radius * 12.0f;
    params.pathOptimizationRange = agent.radius * 30.0f;
    params.separationWeight = settings.separationWeight;
    params.updateFlags = agentUpdateFlags;
    params.obstacleAvoidanceType = 0;
    params.queryFilterType = 0;
    params.userData = nullptr;
    crowd->updateAgentParameters(agent.crowdIndex, &params);
}

// Snaps the agent to the mesh and gives it a fresh slot, which has no destination. When no mesh is
// near, position and crowdIndex stay as they were, and that is how the off-mesh state is
// represented.
void NavWorld::EnterCrowd(Agent& agent)
{
    assert(agent.crowdIndex < 0);
    NavVec onMesh;
    if (!crowd || !NearestPoint(agent.position, onMesh))
        return;
    agent.position = onMesh;
    dtCrowdAgentParams params {};
    params.radius = agent.radius;
    params.height = mesh.Settings().agentHeight;
    agent.crowdIndex = crowd->addAgent(Ptr(onMesh), &params);
    // Every agent, enabled or not, owns a slot, so the crowd is never full.
    assert(agent.crowdIndex >= 0);
    ApplyParams(agent);
}

// The position must be read before removeAgent gives up the slot; it is where a disabled agent
// stays and where enabling it starts again.
void NavWorld::LeaveCrowd(Agent& agent)
{
    if (agent.crowdIndex < 0)
        return;
    agent.position = ToVec(crowd->getAgent(agent.crowdIndex)->npos);
    crowd->removeAgent(agent.crowdIndex);
    agent.crowdIndex = -1;
}

// An agent placed off the mesh still gets a valid id, so callers learn of it through IsOnNavMesh
// or the warning, not through the return value.
NavAgentId NavWorld::AddAgent(NavVec position, float radius, float speed)
{
    if (agentCount >= settings.maxAgents) {
        LogError("Navigation world '" + mesh.Name() + "' is full (" + std::to_string(settings.maxAgents)
            + " agents); agent not added");
        return invalidNavAgent;
    }
    NavAgentId id;
    if (!freeIds.empty()) {
        id = freeIds.back();
        freeIds.pop_back();
    } else {
        id = static_cast<NavAgentId>(agents.size());
        agents.emplace_back();
    }
    Agent& agent = agents[static_cast<size_t>(id)];
    agent = Agent {};
    agent.used = true;
    agent.enabled = true;
    agent.position = position;
    agent.radius = ClampRadius(radius);
    agent.speed = std::max(0.0f, speed);
    ++agentCount;
    EnterCrowd(agent);
    // Without a crowd the constructor has already logged the cause, so there is no warning for
    // each agent.
    if (agent.crowdIndex < 0 && crowd)
        LogWarning("Navigation agent placed off the navigation mesh '" + mesh.Name() + "' at " + Text(position));
    return id;
}

// LeaveCrowd needs the slot number, so it has to run before the record is reset.
void NavWorld::RemoveAgent(NavAgentId id)
{
    Agent& agent = Get(id);
    LeaveCrowd(agent);
    agent = Agent {};
    freeIds.push_back(id);
    --agentCount;
}

// The stopped flag is cleared before EnterCrowd, whose ApplyParams would otherwise enter the agent
// with a top speed of 0. Enabling an already enabled agent returns early and does not retry the
// mesh; Warp does.
void NavWorld::SetEnabled(NavAgentId id, bool enabled)
{
    Agent& agent = Get(id);
    if (agent.enabled == enabled)
        return;
    agent.enabled = enabled;
    agent.stopped = false;
    if (enabled)
        EnterCrowd(agent);
    else
        LeaveCrowd(agent);
}

bool NavWorld::IsEnabled(NavAgentId id) const
{
    return Get(id).enabled;
}

bool NavWorld::IsOnNavMesh(NavAgentId id) const
{
    return Get(id).crowdIndex >= 0;
}

bool NavWorld::SetDestination(NavAgentId id, NavVec destination)
{
    Agent& agent = Get(id);
    if (agent.crowdIndex < 0)
        return false;
    // Pursuers re-aim every frame; an unchanged goal keeps the path it has.
    if (agent.destination == destination && HasDestination(id))
        return true;
    dtPolyRef ref = 0;
    float point[3];
    if (dtStatusFailed(query->findNearestPoly(Ptr(destination), Ptr(settings.searchExtents), filter.get(), &ref, point))
        || ref == 0)
        return false;
    if (!crowd->requestMoveTarget(agent.crowdIndex, ref, point))
        return false;
    // The crowd got the point snapped to the mesh, but the record keeps the raw one, which the
    // comparison above and Destination rely on.
    agent.destination = destination;
    return true;
}

bool NavWorld::HasDestination(NavAgentId id) const
{
    const Agent& agent = Get(id);
    if (agent.crowdIndex < 0)
        return false;
    const unsigned char state = crowd->getAgent(agent.crowdIndex)->targetState;
    return state == DT_CROWDAGENT_TARGET_VALID || IsPending(state);
}

NavVec NavWorld::Destination(NavAgentId id) const
{
    if (!HasDestination(id))
        return AgentPosition(id);
    return Get(id).destination;
}

bool NavWorld::PathPending(NavAgentId id) const
{
    const Agent& agent = Get(id);
    return agent.crowdIndex >= 0 && IsPending(crowd->getAgent(agent.crowdIndex)->targetState);
}

// The stored destination is left in place; HasDestination turning false is what hides it.
void NavWorld::ResetPath(NavAgentId id)
{
    const Agent& agent = Get(id);
    if (agent.crowdIndex >= 0)
        crowd->resetMoveTarget(agent.crowdIndex);
}

bool NavWorld::NearestPoint(NavVec position, NavVec& onMesh) const
{
    if (!query)
        return false;
    dtPolyRef ref = 0;
    float point[3];
    // Detour reports success with a zero reference when the search box holds no polygon, so both
    // results are tested. On failure onMesh is left unchanged.
    if (dtStatusFailed(query->findNearestPoly(Ptr(position), Ptr(settings.searchExtents), filter.get(), &ref, point))
        || ref == 0)
        return false;
    onMesh = ToVec(point);
    return true;
}

// Works in three stages: snap both ends to the mesh, find the chain of polygons between them, then
// pull a straight line through that chain to get the corners. The status stays Invalid until all
// three have succeeded.
bool NavWorld::CalculatePath(NavVec from, NavVec to, NavPath& path) const
{
    path.Clear();
    path.world = this;
    path.requested = to;
    if (!query)
        return false;
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    if (dtStatusFailed(query->findNearestPoly(Ptr(from), Ptr(settings.searchExtents), filter.get(), &startRef, start))
        || startRef == 0)
        return false;
    if (dtStatusFailed(query->findNearestPoly(Ptr(to), Ptr(settings.searchExtents), filter.get(), &endRef, end))
        || endRef == 0)
        return false;
    int count = 0;
    const dtStatus status = query->findPath(
        startRef, endRef, start, end, filter.get(), pathScratch.data(), &count, settings.maxPathPolygons);
    if (dtStatusFailed(status) || count == 0)
        return false;
    // The second test catches a chain that stops short of the goal's polygon without the partial
    // flag, as when it fills the buffer.
    const bool partial
        = dtStatusDetail(status, DT_PARTIAL_RESULT) || pathScratch[static_cast<size_t>(count - 1)] != endRef;
    // Moves the end to the point of the last reached polygon nearest the goal, so the corners do
    // not aim at a place the chain never reaches.
    if (partial)
        query->closestPointOnPoly(pathScratch[static_cast<size_t>(count - 1)], end, end, nullptr);
    int cornerCount = 0;
    const int maxCorners = static_cast<int>(straightPath.size() / 3);
    if (dtStatusFailed(query->findStraightPath(
            start, end, pathScratch.data(), count, straightPath.data(), nullptr, nullptr, &cornerCount, maxCorners))
        || cornerCount == 0)
        return false;
    path.polygons.assign(pathScratch.begin(), pathScratch.begin() + count);
    path.corners.resize(static_cast<size_t>(cornerCount));
    for (int i = 0; i < cornerCount; ++i)
        path.corners[static_cast<size_t>(i)] = ToVec(&straightPath[static_cast<size_t>(i) * 3]);
    path.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
    return true;
}

bool NavWorld::SetPath(NavAgentId id, const NavPath& path)
{
    Agent& agent = Get(id);
    if (path.world != this || path.status == NavPathStatus::Invalid || path.polygons.empty() || agent.crowdIndex < 0)
        return false;
    dtCrowdAgent* crowdAgent = crowd->getEditableAgent(agent.crowdIndex);
    // A path that passed the test above has corners, because CalculatePath fills polygons and
    // corners together and rejects an empty corner list.
    const NavVec& end = path.corners.back();
    const dtPolyRef last = path.polygons.back();
    // The corridor must begin on the agent's own polygon. A path computed
    // from elsewhere (or before the agent moved on) is picked up where it
    // crosses that polygon; failing that, the crowd plans afresh to its end.
    const dtPolyRef current = crowdAgent->corridor.getFirstPoly();
    // With polygons 4, 9, 12 and the agent standing on 9, the corridor becomes 9, 12.
    const auto from = std::find(path.polygons.begin(), path.polygons.end(), current);
    if (from == path.polygons.end()) {
        if (!crowd->requestMoveTarget(agent.crowdIndex, last, Ptr(end)))
            return false;
        agent.destination = path.requested;
        return true;
    }
    // From here the crowd agent is put by hand into the state of one whose path has been found.
    // Marking the target valid with no queued request or replan makes the next Update follow this
    // corridor instead of planning its own.
    crowdAgent->corridor.setCorridor(Ptr(end), &*from, static_cast<int>(path.polygons.end() - from));
    crowdAgent->boundary.reset();
    crowdAgent->partial = path.status == NavPathStatus::Partial;
    crowdAgent->targetRef = last;
    std::copy_n(Ptr(end), 3, crowdAgent->targetPos);
    crowdAgent->targetPathqRef = DT_PATHQ_INVALID;
    crowdAgent->targetReplan = false;
    crowdAgent->targetReplanTime = 0.0f;
    crowdAgent->targetState = DT_CROWDAGENT_TARGET_VALID;
    agent.destination = path.requested;
    return true;
}

void NavWorld::SetSpeed(NavAgentId id, float speed)
{
    Agent& agent = Get(id);
    // NaN and infinity become 0, so a bad speed halts the agent instead of reaching the crowd.
    agent.speed = std::isfinite(speed) ? std::max(0.0f, speed) : 0.0f;
    ApplyParams(agent);
}

float NavWorld::Speed(NavAgentId id) const
{
    return Get(id).speed;
}

void NavWorld::SetRadius(NavAgentId id, float radius)
{
    Agent& agent = Get(id);
    agent.radius = ClampRadius(radius);
    ApplyParams(agent);
}

float NavWorld::Radius(NavAgentId id) const
{
    return Get(id).radius;
}

void NavWorld::SetStopped(NavAgentId id, bool stopped)
{
    Agent& agent = Get(id);
    if (agent.crowdIndex < 0 || agent.stopped == stopped)
        return;
    agent.stopped = stopped;
    ApplyParams(agent);
    // A top speed of 0 alone would only brake at the acceleration limit: from 4 m/s at the default
    // 8 m/s² that takes half a second. Clearing the velocities halts the agent now.
    if (stopped) {
        dtCrowdAgent* crowdAgent = crowd->getEditableAgent(agent.crowdIndex);
        std::fill_n(crowdAgent->vel, 3, 0.0f);
        std::fill_n(crowdAgent->nvel, 3, 0.0f);
        std::fill_n(crowdAgent->dvel, 3, 0.0f);
    }
}

bool NavWorld::IsStopped(NavAgentId id) const
{
    return Get(id).stopped;
}

// Measures anew on each call by pulling a straight path through the agent's current corridor, so
// the cost grows with the corridor's length.
float NavWorld::RemainingDistance(NavAgentId id) const
{
    const Agent& agent = Get(id);
    if (agent.crowdIndex < 0)
        return 0.0f;
    const dtCrowdAgent* crowdAgent = crowd->getAgent(agent.crowdIndex);
    if (IsPending(crowdAgent->targetState))
        return Distance(crowdAgent->npos, crowdAgent->targetPos);
    if (crowdAgent->targetState != DT_CROWDAGENT_TARGET_VALID || crowdAgent->corridor.getPathCount() == 0)
        return 0.0f;
    int cornerCount = 0;
    const int maxCorners = static_cast<int>(straightPath.size() / 3);
    if (dtStatusFailed(
            query->findStraightPath(crowdAgent->npos, crowdAgent->corridor.getTarget(), crowdAgent->corridor.getPath(),
                crowdAgent->corridor.getPathCount(), straightPath.data(), nullptr, nullptr, &cornerCount, maxCorners)))
        return Distance(crowdAgent->npos, crowdAgent->corridor.getTarget());
    float length = 0.0f;
    // Measuring starts at the agent itself. From (0,0,0) over the corners (0,0,0), (3,0,0) and
    // (3,0,4) it adds 0, 3 and 4, giving 7.
    const float* previous = crowdAgent->npos;
    for (int i = 0; i < cornerCount; ++i) {
        const float* corner = &straightPath[static_cast<size_t>(i) * 3];
        length += Distance(previous, corner);
        previous = corner;
    }
    return length;
}

NavVec NavWorld::AgentPosition(NavAgentId id) const
{
    const Agent& agent = Get(id);
    if (agent.crowdIndex < 0)
        return agent.position;
    return ToVec(crowd->getAgent(agent.crowdIndex)->npos);
}

NavVec NavWorld::Velocity(NavAgentId id) const
{
    const Agent& agent = Get(id);
    if (agent.crowdIndex < 0)
        return {};
    return ToVec(crowd->getAgent(agent.crowdIndex)->vel);
}

bool NavWorld::Warp(NavAgentId id, NavVec position)
{
    Agent& agent = Get(id);
    if (!agent.enabled) {
        agent.position = position;
        return true;
    }
    // LeaveCrowd writes the old position into the record, so the new one must be assigned after
    // it. Leaving and entering again is what drops the destination; the stopped flag survives and
    // is applied again.
    LeaveCrowd(agent);
    agent.position = position;
    EnterCrowd(agent);
    return agent.crowdIndex >= 0;
}

void NavWorld::Update(float dt)
{
    // A NaN step fails the first comparison and an infinite one the second test, so neither can
    // spoil the agents' positions.
    if (crowd && dt > 0.0f && std::isfinite(dt)) {
        const auto start = std::chrono::steady_clock::now();
        crowd->update(dt, nullptr);
        crowdSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
}

} // namespace engine

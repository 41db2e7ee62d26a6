#pragma once
// Moving agents over one scene's navigation mesh: path queries plus a Detour
// crowd that steers every agent along its path and around the others.
//
// Ownership: a NavWorld owns its NavMesh, its query and its crowd; it is
// neither copied nor moved (components keep a pointer to it), and must outlive
// every NavMeshAgent made on it.
// Units: metres, seconds, metres per second; y up.
// Limits: at most NavWorldSettings::maxAgents agents (default 1024), enabled
// or not; AddAgent beyond that logs an error and returns invalidNavAgent.
// Agent radii are clamped to (0, maxAgentRadius]. A path spans at most
// maxPathPolygons polygons (longer ones are cut short and come back partial).
// Threads: main thread only (queries share scratch buffers).
//
// Call order per frame: game code issues requests (SetDestination, SetPath,
// Stop, Warp...) at any time; Update(dt) moves the enabled agents once; then
// each owner copies AgentPosition into its scene node. Whoever moves a node by
// hand (placement, teleport) calls Warp so the agent follows.
//
// An agent is in one of three states:
//  - disabled: kept with its position and settings, invisible to the crowd,
//    never moves; requests that need the mesh (SetDestination, SetPath, Stop,
//    Resume) do nothing and report false;
//  - enabled on the mesh: steered by the crowd;
//  - enabled off the mesh: its position has no mesh within searchExtents (or
//    the mesh is empty); it stays put like a disabled agent until a Warp puts
//    it somewhere walkable.
// Enabling an agent places it at its last position with no destination and
// not stopped.
#include "engine/nav/NavMesh.h"

#include <cstdint>
#include <memory>
#include <vector>

class dtNavMeshQuery;
class dtCrowd;
class dtQueryFilter;

namespace engine {

using NavAgentId = int;
inline constexpr NavAgentId invalidNavAgent = -1;

enum class NavPathStatus {
    Invalid, // no path: an end lies off the mesh, or nothing computed yet
    Partial, // the destination cannot be reached; the path ends as near as it gets
    Complete,
};

// A computed path, made once per user and reused for every query (its
// buffers keep their capacity). Filled by NavWorld::CalculatePath and only
// meaningful on the world that filled it.
class NavPath {
public:
    NavPathStatus Status() const { return status; }
    // Turning points from the start to the end, both included; empty when
    // invalid.
    const std::vector<NavVec>& Corners() const { return corners; }
    float Length() const;
    void Clear();

private:
    friend class NavWorld;
    NavPathStatus status = NavPathStatus::Invalid;
    const class NavWorld* world = nullptr;
    std::vector<std::uint32_t> polygons;
    std::vector<NavVec> corners;
    NavVec requested;
};

struct NavWorldSettings {
    int maxAgents = 1024;
    float maxAgentRadius = 2.0f; // metres
    float acceleration = 8.0f; // metres per second squared
    float separationWeight = 2.0f; // how hard agents keep apart
    int maxPathPolygons = 256;
    int maxQueryNodes = 2048; // A* node pool of the path query
    NavVec searchExtents { 2.0f, 2.0f, 2.0f }; // half box searched to put points on the mesh
};

class NavWorld {
public:
    explicit NavWorld(NavMesh mesh, const NavWorldSettings& settings = {});
    ~NavWorld();
    NavWorld(const NavWorld&) = delete;
    NavWorld& operator=(const NavWorld&) = delete;

    const NavMesh& Mesh() const { return mesh; }
    const NavWorldSettings& Settings() const { return settings; }
    int AgentCount() const { return agentCount; }

    // Adds an enabled agent at `position` (moved onto the mesh if within
    // searchExtents). radius in metres, speed in metres per second (>= 0).
    NavAgentId AddAgent(NavVec position, float radius, float speed);
    void RemoveAgent(NavAgentId id);
    bool IsValid(NavAgentId id) const;

    void SetEnabled(NavAgentId id, bool enabled);
    bool IsEnabled(NavAgentId id) const;
    // Enabled and standing on the mesh.
    bool IsOnNavMesh(NavAgentId id) const;

    // Asks the crowd for a path to `destination` (found over the next
    // Update). False when the agent is not on the mesh or the destination has
    // no mesh near it.
    bool SetDestination(NavAgentId id, NavVec destination);
    // The destination as last requested (by SetDestination, or the `to` of
    // the path given to SetPath), not moved onto the mesh, so it compares
    // equal to the point asked for; the agent's own position when it has
    // none.
    NavVec Destination(NavAgentId id) const;
    bool HasDestination(NavAgentId id) const;
    // Between SetDestination and the crowd finding the path.
    bool PathPending(NavAgentId id) const;
    // Forgets the destination; the agent slows down where it is.
    void ResetPath(NavAgentId id);

    // Computes a path synchronously. True when a complete or partial path
    // was found.
    bool CalculatePath(NavVec from, NavVec to, NavPath& path) const;
    // Hands a path from CalculatePath to the agent, which follows it from
    // its current position. False (and no change) for an invalid path, a path
    // of another world, or an agent not on the mesh.
    bool SetPath(NavAgentId id, const NavPath& path);

    void SetSpeed(NavAgentId id, float speed);
    float Speed(NavAgentId id) const;
    void SetRadius(NavAgentId id, float radius);
    float Radius(NavAgentId id) const;

    // A stopped agent keeps its destination and path but halts at once;
    // others may still push it aside. Resume carries on along the path.
    void Stop(NavAgentId id) { SetStopped(id, true); }
    void Resume(NavAgentId id) { SetStopped(id, false); }
    void SetStopped(NavAgentId id, bool stopped);
    bool IsStopped(NavAgentId id) const;

    // Metres left along the path to the destination; the straight-line
    // distance while the path is pending; 0 with no destination or when the
    // agent is disabled or off the mesh.
    float RemainingDistance(NavAgentId id) const;

    NavVec AgentPosition(NavAgentId id) const;
    NavVec Velocity(NavAgentId id) const;
    // Moves the agent to `position` at once (onto the mesh if it is within
    // searchExtents), dropping its destination. Also works on disabled
    // agents. False when an enabled agent ended up off the mesh.
    bool Warp(NavAgentId id, NavVec position);

    // The point of the mesh nearest to `position` within searchExtents.
    bool NearestPoint(NavVec position, NavVec& onMesh) const;

    // Steps every enabled agent by dt seconds (dt <= 0 does nothing).
    void Update(float dt);
    // Wall-clock seconds spent inside the crowd's own step (Detour's update
    // alone, without the agents' node syncing), summed over every Update.
    double CrowdSeconds() const { return crowdSeconds; }

private:
    struct Agent {
        bool used = false;
        bool enabled = false;
        bool stopped = false;
        int crowdIndex = -1;
        NavVec position;
        float radius = 0.0f;
        float speed = 0.0f;
        NavVec destination;
    };

    Agent& Get(NavAgentId id);
    const Agent& Get(NavAgentId id) const;
    void EnterCrowd(Agent& agent);
    void LeaveCrowd(Agent& agent);
    void ApplyParams(const Agent& agent);
    float ClampRadius(float radius) const;

    NavMesh mesh;
    NavWorldSettings settings;
    dtNavMeshQuery* query = nullptr;
    dtCrowd* crowd = nullptr;
    std::unique_ptr<dtQueryFilter> filter;
    std::vector<Agent> agents;
    std::vector<NavAgentId> freeIds;
    int agentCount = 0;
    double crowdSeconds = 0.0;
    // Scratch for path queries.
    mutable std::vector<float> straightPath;
    mutable std::vector<std::uint32_t> pathScratch;
};

} // namespace engine

#pragma once
// A node that walks over the navigation mesh: the node's component face of a
// NavWorld agent on the active NavMeshSurface.
//
// Enabling the component puts the agent on the mesh at the node's position
// with no destination and not stopped; disabling takes it off (it keeps its
// place, others no longer steer round it, requests do nothing). So disabling
// and enabling again clears a stop and the path.
//
// Position: the surface writes the agent's position into the node after each
// crowd step. A node moved by anyone else (placement, drag, teleport) is
// noticed before the next request or step and the agent is warped there,
// keeping its destination. Warp() does the same at once.
// While walking faster than 0.1 m/s the node turns towards its heading at
// angularSpeed (yaw only) when updateRotation is set.
//
// Units: metres, seconds, metres per second, degrees per second.
// Requests made while the agent is disabled or off the mesh return false or
// do nothing, without logging (units ask every frame).
//
// Data fields (template values): "speed", "radius", "angularSpeed",
// "updateRotation"; whether it starts enabled is the component's "enabled".
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/nav/NavWorld.h"

#include <vector>

namespace engine {

class NavMeshSurface;

class NavMeshAgent : public Component {
public:
    float speed = 3.5f; // template value; read the agent's through GetSpeed
    float radius = 0.5f; // template value; read the agent's through GetRadius
    float angularSpeed = 120.0f;
    bool updateRotation = true;

    bool SetDestination(Vector3 target);
    // The destination as requested; the node's position when there is none.
    Vector3 GetDestination() const;
    bool HasPath() const;
    bool PathPending() const;
    void ResetPath();

    // Path from the agent's position to `target` into `path` (reused).
    bool CalculatePath(Vector3 target, NavPath& path);
    // Follows a path from CalculatePath. False for an invalid path.
    bool SetPath(const NavPath& path);

    float GetSpeed() const;
    void SetSpeed(float value);
    // The agent's radius (clamped to what the world supports).
    float GetRadius() const;
    void SetRadius(float value);

    // A stopped agent halts at once and keeps its path; see NavWorld.
    bool IsStopped() const;
    void SetStopped(bool stopped);

    // Metres left along the path; 0 with none or when disabled.
    float RemainingDistance() const;
    Vector3 Velocity() const;
    // Enabled and on the mesh.
    bool IsOnNavMesh() const;
    // Moves node and agent to `position` at once and drops the destination.
    bool Warp(Vector3 position);

    NavWorld* GetWorld() const;
    NavAgentId AgentId() const { return agentId; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    static void Register();

private:
    friend class NavMeshSurface;
    // Leaves the current surface's world and joins `next` (may be null).
    void Bind(NavMeshSurface* next);
    // Before a request or step: follow the node if someone moved it.
    void FollowNode();
    // After a step: the node takes the agent's position and heading.
    void MoveNode(float dt);
    // Bound to a surface with a world and holding an agent there.
    bool Ready() const;
    bool Live() const { return live && Ready(); }
    void WarnNoSurface();
    void JoinLiveAgents();
    // Every awake agent, in waking order (not owned).
    static std::vector<NavMeshAgent*>& Registry();
    // The enabled agents (between OnEnable and OnDisable), in the same order
    // as Registry: the surface's per-frame passes skip the disabled ones
    // (a battle's dead units) without looking at them.
    static std::vector<NavMeshAgent*>& LiveAgents();

    NavMeshSurface* surface = nullptr;
    NavAgentId agentId = invalidNavAgent;
    Vector3 lastWritten {};
    bool live = false; // between OnEnable and OnDisable
    unsigned long long wakeSequence = 0; // position in Registry order, set in Awake
    bool warnedNoSurface = false;
};

} // namespace engine

/*
 * Ties a node to an agent in the NavWorld of the surface it is bound to, carrying position both
 * ways. Before a request or step, FollowNode pushes a node moved from outside into the world;
 * after a step, MoveNode pulls the agent's position and heading back. Both compare with or update
 * lastWritten, which is how an outside move is told from the component's own write. Bind is the
 * one place where the surface and agent id change, and requests go to the world only while the
 * component is enabled and holds a valid agent.
 */
#include "engine/nav/NavMeshAgent.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Reflection.h"
#include "engine/nav/NavMeshSurface.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

NavVec ToNav(Vector3 v)
{
    return { v.x, v.y, v.z };
}
Vector3 ToVector(NavVec v)
{
    return { v.x, v.y, v.z };
}

// Reading back a world position through the parents' transforms is not
// bit-exact; closer than this counts as where we left the node.
constexpr float movedTolerance = 1e-3f;
// In metres per second over the ground plane; the direction of a nearly zero velocity is unsteady,
// so below this the node keeps its yaw.
constexpr float turnMinSpeed = 0.1f;

} // namespace

std::vector<NavMeshAgent*>& NavMeshAgent::Registry()
{
    static std::vector<NavMeshAgent*> agents;
    return agents;
}

std::vector<NavMeshAgent*>& NavMeshAgent::LiveAgents()
{
    static std::vector<NavMeshAgent*> agents;
    return agents;
}

void NavMeshAgent::Register()
{
    RegisterType<NavMeshAgent>("NavMeshAgent")
        .Field("speed", &NavMeshAgent::speed)
        .Field("radius", &NavMeshAgent::radius)
        .Field("angularSpeed", &NavMeshAgent::angularSpeed)
        .Field("updateRotation", &NavMeshAgent::updateRotation);
}

// Null both when no surface is bound and when the bound surface has no world yet, so callers test
// Ready or Live before they dereference it.
NavWorld* NavMeshAgent::GetWorld() const
{
    return surface ? surface->World() : nullptr;
}

bool NavMeshAgent::Ready() const
{
    const NavWorld* world = GetWorld();
    return world && world->IsValid(agentId);
}

void NavMeshAgent::Bind(NavMeshSurface* next)
{
    // The old agent must go while surface still points at its world; once surface changes, the id
    // would be looked up in the wrong world.
    if (Ready())
        GetWorld()->RemoveAgent(agentId);
    agentId = invalidNavAgent;
    surface = next;
    NavWorld* world = GetWorld();
    if (!world)
        return;
    lastWritten = node->GetPosition();
    // The agent starts from the speed and radius fields, so values set while unbound take effect
    // here. It is a new agent, so a destination held in the previous world is not carried over.
    agentId = world->AddAgent(ToNav(lastWritten), radius, speed);
    // Surfaces bind disabled components too; their agents are switched off at once so that they
    // hold a place without taking part.
    if (world->IsValid(agentId) && !live)
        world->SetEnabled(agentId, false);
}

void NavMeshAgent::Awake()
{
    static unsigned long long nextWakeSequence = 0;
    wakeSequence = nextWakeSequence++;
    Registry().push_back(this);
}

void NavMeshAgent::JoinLiveAgents()
{
    // Sorted by waking order, which is Registry order: the surface moves the
    // enabled agents in the order a walk over every agent would.
    std::vector<NavMeshAgent*>& agents = LiveAgents();
    // Finds the first agent that woke no earlier than this one. With sequences 0, 2 and 5 in the
    // list, an agent with 3 goes in before 5; an agent already listed is found at its own place
    // and not added twice.
    const auto at = std::lower_bound(agents.begin(), agents.end(), wakeSequence,
        [](const NavMeshAgent* other, unsigned long long sequence) { return other->wakeSequence < sequence; });
    if (at != agents.end() && *at == this)
        return;
    agents.insert(at, this);
}

void NavMeshAgent::OnEnable()
{
    live = true;
    JoinLiveAgents();
    // live is already true here, so Bind leaves the new agent enabled. With no active surface the
    // agent stays unbound until a surface binds it.
    if (!Ready()) {
        Bind(NavMeshSurface::Active());
        return;
    }
    NavWorld* world = GetWorld();
    // FollowNode ignores disabled agents, so the node may have moved far since; the agent is
    // brought to it before it is enabled.
    lastWritten = node->GetPosition();
    world->Warp(agentId, ToNav(lastWritten));
    world->SetEnabled(agentId, true);
}

void NavMeshAgent::OnDisable()
{
    live = false;
    std::erase(LiveAgents(), this);
    if (Ready())
        GetWorld()->SetEnabled(agentId, false);
}

void NavMeshAgent::OnDestroy()
{
    // The lists hold plain pointers, so the component must leave both before it goes away, or the
    // surface's passes would reach a dead object.
    Bind(nullptr);
    std::erase(Registry(), this);
    std::erase(LiveAgents(), this);
}

void NavMeshAgent::WarnNoSurface()
{
    // Given at most once per component, because the flag is never cleared, even if a surface is
    // bound and lost again later.
    if (surface || warnedNoSurface)
        return;
    warnedNoSurface = true;
    LogWarning("NavMeshAgent on '" + node->GetPath() + "': no navigation surface is active; the agent stands still");
}

void NavMeshAgent::FollowNode()
{
    if (!Live())
        return;
    const Vector3 position = node->GetPosition();
    if (Distance(position, lastWritten) <= movedTolerance)
        return;
    NavWorld& world = *GetWorld();
    // Warping drops the destination, so it is read first and requested again from the new place.
    const bool hadDestination = world.HasDestination(agentId);
    const NavVec destination = world.Destination(agentId);
    world.Warp(agentId, ToNav(position));
    if (hadDestination)
        world.SetDestination(agentId, destination);
    // Recorded whether or not the warp found the mesh, so a node standing off it is not warped
    // again until it moves once more.
    lastWritten = position;
}

void NavMeshAgent::MoveNode(float dt)
{
    if (!Live() || !GetWorld()->IsOnNavMesh(agentId))
        return;
    const NavWorld& world = *GetWorld();
    node->SetPosition(ToVector(world.AgentPosition(agentId)));
    lastWritten = node->GetPosition();
    const NavVec velocity = world.Velocity(agentId);
    if (!updateRotation || std::hypot(velocity.x, velocity.z) < turnMinSpeed)
        return;
    // Yaw 0 faces +z: velocity (0, 0, 1) gives 0 degrees and (1, 0, 0) gives 90.
    const float heading = std::atan2(velocity.x, velocity.z) * Rad2Deg;
    const float yaw = node->GetEulerAngles().y;
    // Takes the shorter way round. From yaw 350 to heading 10 the difference is -340, which
    // becomes +20; at 120 degrees per second and dt 0.05 the clamp allows 6, so the new yaw is
    // 356.
    float turn = std::remainder(heading - yaw, 360.0f);
    const float maxTurn = angularSpeed * dt;
    turn = std::clamp(turn, -maxTurn, maxTurn);
    // Pitch and roll are set to zero whenever the node turns.
    node->SetRotation(Quaternion::Euler(0.0f, yaw + turn, 0.0f));
}

bool NavMeshAgent::SetDestination(Vector3 target)
{
    WarnNoSurface();
    // A node moved since the last step is followed first, so the path starts where the node now
    // stands.
    FollowNode();
    return Live() && GetWorld()->SetDestination(agentId, ToNav(target));
}

Vector3 NavMeshAgent::GetDestination() const
{
    if (Live() && GetWorld()->HasDestination(agentId))
        return ToVector(GetWorld()->Destination(agentId));
    return node->GetPosition();
}

bool NavMeshAgent::HasPath() const
{
    return Live() && GetWorld()->HasDestination(agentId);
}

bool NavMeshAgent::PathPending() const
{
    return Live() && GetWorld()->PathPending(agentId);
}

void NavMeshAgent::ResetPath()
{
    if (Live())
        GetWorld()->ResetPath(agentId);
}

bool NavMeshAgent::CalculatePath(Vector3 target, NavPath& path)
{
    WarnNoSurface();
    FollowNode();
    if (!Live()) {
        // The caller reuses path, so it is emptied lest an earlier result be taken for this one.
        path.Clear();
        return false;
    }
    const NavWorld& world = *GetWorld();
    return world.CalculatePath(world.AgentPosition(agentId), ToNav(target), path);
}

bool NavMeshAgent::SetPath(const NavPath& path)
{
    WarnNoSurface();
    FollowNode();
    return Live() && GetWorld()->SetPath(agentId, path);
}

float NavMeshAgent::GetSpeed() const
{
    return Ready() ? GetWorld()->Speed(agentId) : speed;
}

void NavMeshAgent::SetSpeed(float value)
{
    // The field is kept in step even when the world has the agent, since the next Bind reads it.
    speed = value;
    if (Ready())
        GetWorld()->SetSpeed(agentId, value);
}

float NavMeshAgent::GetRadius() const
{
    return Ready() ? GetWorld()->Radius(agentId) : radius;
}

void NavMeshAgent::SetRadius(float value)
{
    // Keeps the value as asked for, while GetRadius reports the world's clamped one; a later Bind
    // offers the asked value again.
    radius = value;
    if (Ready())
        GetWorld()->SetRadius(agentId, value);
}

bool NavMeshAgent::IsStopped() const
{
    return Live() && GetWorld()->IsStopped(agentId);
}

void NavMeshAgent::SetStopped(bool stopped)
{
    if (Live())
        GetWorld()->SetStopped(agentId, stopped);
}

float NavMeshAgent::RemainingDistance() const
{
    return Live() ? GetWorld()->RemainingDistance(agentId) : 0.0f;
}

Vector3 NavMeshAgent::Velocity() const
{
    return Live() ? ToVector(GetWorld()->Velocity(agentId)) : Vector3 {};
}

bool NavMeshAgent::IsOnNavMesh() const
{
    return Live() && GetWorld()->IsOnNavMesh(agentId);
}

bool NavMeshAgent::Warp(Vector3 position)
{
    // Node and lastWritten change together, so the next FollowNode does not take this for an
    // outside move and restore a destination.
    node->SetPosition(position);
    lastWritten = node->GetPosition();
    if (!Ready())
        return false;
    NavWorld& world = *GetWorld();
    const bool onMesh = world.Warp(agentId, ToNav(position));
    // On the mesh, the node takes the agent's resulting position, which may differ from the one
    // asked for. A disabled agent is still warped, but its node stays at the given position and
    // the result is false.
    if (onMesh && live) {
        node->SetPosition(ToVector(world.AgentPosition(agentId)));
        lastWritten = node->GetPosition();
    }
    return onMesh && live;
}

} // namespace engine

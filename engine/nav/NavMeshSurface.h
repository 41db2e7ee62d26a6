#pragma once
// The walkable area of a scene as a component: bakes a NavWorld when it wakes
// and moves every NavMeshAgent over it once per frame.
//
// One surface is active at a time: the one enabled last (a battle scene
// loaded additively brings its own). When it is disabled or destroyed the
// agents move to the surface enabled before it, or wait for the next one.
//
// Per frame, in the active surface's LateUpdate (after every Update and the
// routine phase, so this frame's requests are seen): agents whose node was
// moved by hand are warped to it, the crowd steps by Time::deltaTime, and
// every agent's node takes its agent's position (and, when walking, its
// heading).
//
// Data fields:
//   "boxes": [{"min": [x, y, z], "max": [x, y, z], "obstacle": false}, ...]
//            world space, metres: walkable ground and obstacles (NavBox)
//   "agentRadius", "agentHeight", "agentMaxClimb", "cellSize": NavMeshSettings
// Bad box data is logged naming the node and box, and leaves the surface
// without a mesh (agents stand still).
#include "engine/core/Component.h"
#include "engine/nav/NavWorld.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <vector>

namespace engine {

class NavMeshAgent;

class NavMeshSurface : public Component {
public:
    nlohmann::json boxes = nlohmann::json::array();
    float agentRadius = 0.3f;
    float agentHeight = 2.0f;
    float agentMaxClimb = 0.3f;
    float cellSize = 0.1f;

    // Null before Awake.
    NavWorld* World() const { return world.get(); }
    // Replaces the world (for scenes built in code and tests). Agents bound
    // to this surface move to the new world at once, where they are.
    void SetMesh(NavMesh mesh, const NavWorldSettings& settings = {});

    // The surface agents use; null when none is enabled.
    static NavMeshSurface* Active();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    static void Register();

private:
    bool ReadBoxes(std::vector<NavBox>& out) const;
    std::shared_ptr<NavWorld> world;
};

} // namespace engine

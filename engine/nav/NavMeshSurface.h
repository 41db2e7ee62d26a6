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
//
// Baked meshes: when the asset layer installed a BakedMeshSource and the
// scene's stored list (engine/nav/NavBake.h) has this surface's node with the
// key of its current boxes and settings, Awake takes that tile and bakes
// nothing. Otherwise it bakes on load and logs why ("no baked navigation
// mesh", "baked navigation mesh is stale").
#include "engine/core/Component.h"
#include "engine/nav/NavWorld.h"

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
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

    // The stored bytes of a scene's baked meshes by scene path (empty
    // optional: the scene has none). Installed by the asset layer; none
    // installed means every surface bakes on load.
    using BakedMeshSource = std::function<std::optional<std::string>(const std::string& scenePath)>;
    static void SetBakedMeshSource(BakedMeshSource source);
    // Whether Awake took a stored tile (false: baked on load, or no mesh).
    bool UsedBakedMesh() const { return usedBakedMesh; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    static void Register();

private:
    bool TakeBakedMesh(const NavMeshSettings& settings, NavMesh& mesh);
    std::shared_ptr<NavWorld> world;
    bool usedBakedMesh = false;
};

} // namespace engine

#pragma once
// BattleSceneLoader: the battle scene of the current level, loaded additively
// next to the main scene (ground, navigation mesh, the lit cells tagged
// "UnitBlocks", the "Select" surface over the player grid, the skill
// manager), and swapped when a level names another scene.
//
// The loaded scene is kept by name, a handle resolved through the world when
// needed, so a scene the world has dropped is never touched. The load runs as
// a routine on the owning component; the unload waits for the start of the
// next frame, outside the machine step that asked for it.
//
// Owned by value by its GameController (the routine host) and never outlives
// it. The scene and its nodes belong to the world; `lightBlocks` is a weak
// reference. Main thread only.
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

#include <memory>
#include <string>

namespace engine {
class Component;
class Node;
class Scene;
struct AsyncSceneLoad;
}

class BattleSceneLoader {
public:
    static constexpr const char* sceneFolder = "Customs/Scenes/BattleScene/";

    explicit BattleSceneLoader(engine::Component& host);

    engine::Ref<engine::Node> lightBlocks; // the battle scene's lit cell markers

    // Starts loading `sceneFolder` + `name`; the lit cells show once it is in.
    void Load(const std::string& name);
    // Drops the loaded scene (at the start of the next frame) and its lit cells.
    void Unload();
    // True when `name` is neither the loaded scene nor the one still loading
    // (a load still running for the same scene is as good as loaded).
    bool NeedsLoad(const std::string& name) const;
    // The loaded battle scene, or null (none yet, or gone from the world).
    engine::Scene* Scene() const;
    // Shows or hides the lit cells (the prepare phase shows them).
    void ShowLitCells(bool shown);

private:
    engine::Routine WaitLoad(std::shared_ptr<engine::AsyncSceneLoad> load);

    engine::Component& host;
    std::string sceneName; // the loaded scene's name; empty when none
    std::string loadingSceneName; // the scene asked for by the last load
};

/*
 * Loads a battle scene in the background and tracks it by name. Load remembers the requested name
 * and starts WaitLoad, which polls until the scene is in, then sets `sceneName` and finds the lit
 * cells. Unload forgets both at once but posts the actual removal to the world. Scene and
 * NeedsLoad work from these names, so no scene pointer is kept between calls.
 */
#include "flow/BattleSceneLoader.h"

#include "assets/ABManager.h"
#include "economy/PlayerData.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"

BattleSceneLoader::BattleSceneLoader(engine::Component& owner)
    : host(owner)
{
}

void BattleSceneLoader::Load(const std::string& name)
{
    loadingSceneName = name;
    auto load = engine::LoadSceneAsync(engine::TheWorld(), sceneFolder + name);
    host.StartCoroutine(WaitLoad(load));
}

engine::Routine BattleSceneLoader::WaitLoad(std::shared_ptr<engine::AsyncSceneLoad> load)
{
    while (!load->IsDone())
        co_await engine::NextFrame {};
    if (!load->scene) {
        engine::LogError("battle scene: " + load->error);
        co_return;
    }
    engine::World& world = engine::TheWorld();
    // Prefers the scene the current level names, and falls back to the one just loaded when the
    // world has none by that name.
    engine::Scene* scene = world.GetSceneByName(PlayerData::levelConfig().Scene);
    if (!scene)
        scene = load->scene;
    sceneName = scene->GetName();
    // Without a break, the last tagged node with "Light" in its name is the one kept.
    for (engine::Node* n : world.FindNodesWithTag("UnitBlocks"))
        if (n->GetName().find("Light") != std::string::npos)
            lightBlocks = n;
    ShowLitCells(true);
    // The new place is in; once the old one has been freed (at the end of
    // this frame at the latest), let go of its scenery.
    co_await engine::NextFrame {};
    ABManager::I().ReleaseUnused();
}

void BattleSceneLoader::Unload()
{
    const std::string name = sceneName;
    sceneName.clear();
    lightBlocks = nullptr;
    if (name.empty())
        return;
    engine::World* world = &engine::TheWorld();
    // Captures a copy of the name, since `sceneName` is already empty, and looks the scene up only
    // when the posted call runs.
    world->Post([world, name] { world->UnloadScene(world->GetSceneByName(name)); });
}

bool BattleSceneLoader::NeedsLoad(const std::string& name) const
{
    // A loaded scene decides alone; the last requested name counts only while no loaded name is
    // held.
    if (!sceneName.empty())
        return sceneName != name;
    return loadingSceneName != name;
}

engine::Scene* BattleSceneLoader::Scene() const
{
    return sceneName.empty() ? nullptr : engine::TheWorld().GetSceneByName(sceneName);
}

void BattleSceneLoader::ShowLitCells(bool shown)
{
    if (lightBlocks)
        lightBlocks->SetActive(shown);
}

// Node trees and machines from text: templates (detached trees), scenes
// (built into a world, then unloaded) and designer machines (loaded from an
// asset, started and stopped). Every failure must be a DataError or a broken
// machine with one message; nothing half-loaded stays in the world.
#include "engine/core/LoadReport.h"
#include "engine/core/Reflection.h"
#include "engine/core/StateMachine.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/render/Engine.h"
#include "engine/render/RenderRegistration.h"
#include "engine/ui/UiTypes.h"
#include "fuzz/FuzzSupport.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
std::string machineText;
engine::World* world = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::QuietSetUp();
    engine::RegisterEngineTypes();
    engine::RegisterRenderTypes();
    engine::RegisterUiTypes();
    engine::SetMachineTextProvider([](const std::string&, std::string& text) {
        text = machineText;
        return true;
    });
    world = new engine::World();
    world->SetActiveScene(world->CreateScene("Fuzz"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        engine::LoadTreeFromText(text, "fuzz");
    } catch (const engine::DataError&) {
    }

    const std::size_t scenes = world->Scenes().size();
    try {
        engine::Scene* scene = engine::LoadSceneFromText(*world, text, "fuzz", "Fuzz/Scene");
        world->Step(0);
        world->UnloadScene(scene);
    } catch (const engine::DataError&) {
        if (world->Scenes().size() != scenes)
            std::abort(); // a refused scene leaves nothing behind
    }
    world->Step(0);

    machineText = text;
    engine::Node* node = world->CreateNode("Machine");
    node->SetActive(false);
    auto* machine = node->AddComponent<engine::StateMachine>();
    machine->asset = "Fuzz/Machine";
    node->SetActive(true);
    world->Step(0.02f);
    machine->SendEvent("Go");
    world->Step(0.02f);
    engine::DestroyImmediate(node);
    engine::LoadReport::Clear();
    return 0;
}

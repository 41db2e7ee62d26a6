/*
 * Registers the render components behind a static flag that persists between calls, with the
 * engine types registered first.
 */
#include "engine/render/RenderRegistration.h"

#include "engine/core/Reflection.h"
#include "engine/render/Engine.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelNodes.h"
#include "engine/render/ModelRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SceneLight.h"
#include "engine/render/TrailRenderer.h"

namespace engine {

void RegisterRenderTypes()
{
    static bool done = false;
    if (!FirstRegistration(done))
        return;
    RegisterEngineTypes();
    MeshRenderer::Register();
    ModelRenderer::Register();
    ParticleSystem::Register();
    TrailRenderer::Register();
    SceneLight::Register();
    // Installed as a callback, so code that instantiates a model reaches CreateModelInstance
    // through the hook rather than by calling it directly.
    SetModelInstantiator([](const ModelAsset& model, Node* parent) { return CreateModelInstance(model, parent); });
}

} // namespace engine

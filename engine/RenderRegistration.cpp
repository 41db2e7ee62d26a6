/*
 * Registers the mesh, model, particle and trail renderer types, and installs CreateModelInstance
 * as the function that turns a model asset into nodes under a parent.
 */
#include "engine/RenderRegistration.h"

#include "engine/BundleAssets.h"
#include "engine/MeshRenderer.h"
#include "engine/ModelRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/TrailRenderer.h"

namespace engine {

void RegisterRenderTypes()
{
    MeshRenderer::Register();
    ModelRenderer::Register();
    ParticleSystem::Register();
    TrailRenderer::Register();
    SetModelInstantiator([](const ModelAsset& model, Node* parent) { return CreateModelInstance(model, parent); });
}

} // namespace engine

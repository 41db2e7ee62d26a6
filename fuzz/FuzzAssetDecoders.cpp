// The asset decoders on raw bytes: PNG sprites, materials, models (and the
// meshes built from them), animation clips and animator controllers. Each
// either decodes or reports the problem; none crashes, hangs or exhausts
// memory.
#include "engine/assets/BundleAssets.h"
#include "engine/render/Animation.h"
#include "engine/render/Model.h"
#include "engine/render/Render.h"
#include "fuzz/FuzzSupport.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::QuietSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    engine::Image image;
    if (!engine::DecodePng(bytes, image, error) && error.empty())
        std::abort();
    error.clear();
    engine::Material material;
    if (!engine::ParseMaterial("fuzz", bytes, material, error) && error.rfind("fuzz: ", 0) != 0)
        std::abort();
    error.clear();
    engine::ModelAsset model;
    if (engine::ParseModel("fuzz", bytes, model, error))
        engine::BuildModelMeshes(model);
    else if (error.rfind("fuzz: ", 0) != 0)
        std::abort();
    error.clear();
    engine::AnimationClip clip;
    if (!engine::ParseAnimationClip("fuzz", bytes, clip, error) && error.rfind("fuzz: ", 0) != 0)
        std::abort();
    error.clear();
    engine::AnimatorController controller;
    if (!engine::ParseAnimatorController("fuzz", bytes, controller, error) && error.rfind("fuzz: ", 0) != 0)
        std::abort();
    return 0;
}

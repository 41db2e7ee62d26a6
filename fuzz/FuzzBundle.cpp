// The bundle reader and every typed decoder behind it: the input is a whole
// bundle file. Open either refuses it with an error naming the bundle or
// gives entries that can all be read and decoded without a crash.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/assets/Bundle.h"
#include "engine/assets/BundleAssets.h"
#include "engine/core/LoadReport.h"
#include "engine/render/Engine.h"
#include "engine/render/RenderRegistration.h"
#include "engine/ui/UiTypes.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::QuietSetUp();
    engine::RegisterEngineTypes();
    engine::RegisterRenderTypes();
    engine::RegisterUiTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::WriteScratch("model", std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string path = fuzz::Scratch() + "/model";
    engine::BundleOpenResult opened = engine::BundleFile::Open(path);
    if (!opened) {
        if (opened.error.rfind("bundle 'model' (", 0) != 0)
            std::abort(); // every refusal names the bundle
        return 0;
    }
    std::string error;
    std::shared_ptr<engine::AssetBundle> bundle = engine::AssetBundle::Open(path, &error);
    if (!bundle)
        std::abort(); // the same file cannot open once and fail the next time
    for (const engine::BundleEntry& e : bundle->File().Entries()) {
        if (!bundle->Contains(e.name, e.kind))
            std::abort();
        std::optional<std::string> bytes = bundle->File().Read(e.name, e.kind);
        if (bytes && bytes->size() != e.size)
            std::abort();
        switch (e.kind) {
        case engine::AssetKind::Template:
        case engine::AssetKind::Scene: bundle->LoadTemplate(e.name); break;
        case engine::AssetKind::Text: bundle->LoadText(e.name); break;
        case engine::AssetKind::Sprite: bundle->LoadSprite(e.name); break;
        case engine::AssetKind::AudioClip: bundle->LoadAudioClip(e.name); break;
        case engine::AssetKind::Model: bundle->LoadModel(e.name); break;
        case engine::AssetKind::Material: bundle->LoadMaterial(e.name); break;
        case engine::AssetKind::AnimationClip: bundle->LoadAnimationClip(e.name); break;
        case engine::AssetKind::AnimatorController: bundle->LoadAnimatorController(e.name); break;
        case engine::AssetKind::Font: bundle->LoadFont(e.name); break;
        }
    }
    engine::LoadReport::Clear(); // names from the input would pile up
    return 0;
}

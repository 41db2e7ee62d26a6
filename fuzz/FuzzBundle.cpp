// The bundle reader and every typed decoder behind it: the input is a whole
// bundle file, taken as it is and once more with its checksums made to match.
// Open either refuses it with an error naming the bundle or gives entries
// that can all be read and decoded without a crash.
#include "engine/assets/Bundle.h"
#include "engine/assets/BundleAssets.h"
#include "engine/core/LoadReport.h"
#include "engine/nav/NavBake.h"
#include "engine/render/Engine.h"
#include "engine/render/RenderRegistration.h"
#include "engine/ui/UiTypes.h"
#include "fuzz/FuzzSupport.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::uint64_t GetU64(const std::string& b, std::size_t at)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(b[at + std::size_t(i)]);
    return v;
}
void PutU64(std::string& b, std::size_t at, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        b[at + std::size_t(i)] = char((v >> (8 * i)) & 0xff);
}

// The input with every checksum made to match (assets, index, header) where
// the layout allows, so that mutations reach the index and the decoders
// instead of stopping at a checksum.
std::string Resealed(std::string b)
{
    const std::size_t header = engine::BundleFile::HeaderSize;
    if (b.size() < header)
        return b;
    std::uint64_t indexSize = GetU64(b, 16), dataSize = GetU64(b, 32);
    if (indexSize > b.size() - header)
        return b;
    const std::size_t dataStart = header + std::size_t(indexSize);
    std::size_t at = header;
    const std::size_t indexEnd = dataStart;
    while (at + 4 <= indexEnd) {
        std::size_t nameLength = std::size_t(static_cast<unsigned char>(b[at + 2]))
            | std::size_t(static_cast<unsigned char>(b[at + 3])) << 8;
        std::size_t fields = at + 4 + nameLength;
        if (fields + 24 > indexEnd)
            break;
        std::uint64_t offset = GetU64(b, fields), size = GetU64(b, fields + 8);
        if (offset <= dataSize && size <= dataSize - offset && dataStart + offset + size <= b.size())
            PutU64(b, fields + 16, engine::Fnv1a64(std::string_view(b).substr(dataStart + offset, size)));
        at = fields + 24;
    }
    PutU64(b, 24, engine::Fnv1a64(std::string_view(b).substr(header, std::size_t(indexSize))));
    PutU64(b, engine::BundleFile::HeaderChecksumOffset,
        engine::Fnv1a64(std::string_view(b).substr(0, engine::BundleFile::HeaderChecksumOffset)));
    return b;
}

void OpenAndDecode(std::string_view bytes);

} // namespace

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
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    OpenAndDecode(bytes);
    OpenAndDecode(Resealed(bytes));
    engine::LoadReport::Clear(); // names from the input would pile up
    return 0;
}

namespace {

void OpenAndDecode(std::string_view bytes)
{
    fuzz::WriteScratch("model", bytes);
    const std::string path = fuzz::Scratch() + "/model";
    engine::BundleOpenResult opened = engine::BundleFile::Open(path);
    if (!opened) {
        if (opened.error.rfind("bundle 'model' (", 0) != 0)
            std::abort(); // every refusal names the bundle
        return;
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
        case engine::AssetKind::Scene:
            bundle->LoadTemplate(e.name);
            break;
        case engine::AssetKind::Text:
            bundle->LoadText(e.name);
            break;
        case engine::AssetKind::Sprite:
            bundle->LoadSprite(e.name);
            break;
        case engine::AssetKind::AudioClip:
            bundle->LoadAudioClip(e.name);
            break;
        case engine::AssetKind::Model:
            bundle->LoadModel(e.name);
            break;
        case engine::AssetKind::Material:
            bundle->LoadMaterial(e.name);
            break;
        case engine::AssetKind::AnimationClip:
            bundle->LoadAnimationClip(e.name);
            break;
        case engine::AssetKind::AnimatorController:
            bundle->LoadAnimatorController(e.name);
            break;
        case engine::AssetKind::Font:
            bundle->LoadFont(e.name);
            break;
        case engine::AssetKind::NavMesh:
            if (bytes) {
                std::vector<engine::BakedSurface> surfaces;
                std::string problem;
                engine::ReadBakedSurfaces(*bytes, surfaces, problem);
            }
            break;
        }
    }
}

} // namespace

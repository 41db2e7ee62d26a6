#pragma once
// Bundles as the game sees them: a bundle file plus typed loads of its assets.
// Each asset is decoded on its first load and the bundle keeps the result, so
// loading the same name again returns the same object (a template loaded
// twice is one template). Bundles and what they loaded live as long as the
// AssetBundle; ABManager keeps its bundles for the run. ReleaseUnused lets go
// of the decoded assets nothing else holds any more (templates excepted), so
// a long run keeps what its current scenes use rather than everything it
// ever showed; a later load decodes such an asset again. Main thread only.
//
// Every Load returns none for a missing asset without logging (the caller
// reports it in its own words) and logs an error naming the bundle and asset
// when the asset exists but is damaged (checksum, bad JSON, bad PNG, ...).
// A damaged asset is reported once (and added to engine::LoadReport); later
// loads of it give none without another read or message.
//
// The built-in resources are the "builtin" bundle in DataDir(), opened on
// first use (BuiltinResources()).
#include "engine/assets/Bundle.h"
#include "engine/core/Audio.h"
#include "engine/core/Node.h"
#include "engine/render/Animation.h"
#include "engine/render/Model.h"
#include "engine/render/ModelNodes.h"
#include "engine/render/Render.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

class AssetBundle {
public:
    // Opens the bundle file at `path`. Returns null (and fills `error` with
    // BundleFile's message naming the bundle) when it cannot be opened.
    static std::shared_ptr<AssetBundle> Open(const std::string& path, std::string* error = nullptr);

    const std::string& Name() const { return file->Name(); }
    const BundleFile& File() const { return *file; }
    bool Contains(std::string_view name, AssetKind kind) const { return file->Contains(name, kind); }

    // A template tree (engine/core/Template.h), detached and never woken; clone it
    // with World::Instantiate. Owned by the bundle.
    std::shared_ptr<Node> LoadTemplate(std::string_view name);
    // A sprite decoded from PNG.
    std::shared_ptr<const Image> LoadSprite(std::string_view name);
    std::shared_ptr<const AudioClip> LoadAudioClip(std::string_view name);
    std::shared_ptr<const std::string> LoadText(std::string_view name);
    std::shared_ptr<const Material> LoadMaterial(std::string_view name);
    std::shared_ptr<const ModelAsset> LoadModel(std::string_view name);
    std::shared_ptr<const AnimationClip> LoadAnimationClip(std::string_view name);
    // A controller with its clips resolved from this bundle.
    std::shared_ptr<const AnimatorController> LoadAnimatorController(std::string_view name);
    // Font file bytes (TTF), for a FontRasteriser.
    std::shared_ptr<const std::string> LoadFont(std::string_view name);

    // Forgets every decoded asset that only this bundle still holds (no
    // renderer, node, clip or controller keeps it), so the next load of its
    // name decodes it again. Templates stay: their pointers are handed out
    // raw and live for the run. Returns how many assets it let go.
    std::size_t ReleaseUnused();
    // Decoded assets held now.
    std::size_t CachedCount() const { return cache.size(); }

    // Number of assets decoded so far (cache misses); for tests and benchmarks.
    int DecodeCount() const { return decodeCount; }
    // Bundles opened successfully in this process; for tests.
    static int OpenCount();

    AssetBundle(const AssetBundle&) = delete;
    AssetBundle& operator=(const AssetBundle&) = delete;

private:
    explicit AssetBundle(std::shared_ptr<BundleFile> f)
        : file(std::move(f))
    {
    }
    // Cached lookup; `decode` turns bytes into the object or fills `problem`.
    template <class T>
    std::shared_ptr<T> Load(std::string_view name, AssetKind kind,
        const std::function<std::shared_ptr<T>(std::string&, const std::string& key, std::string& problem)>& decode);

    std::shared_ptr<BundleFile> file;
    std::map<std::pair<std::string, AssetKind>, std::shared_ptr<const void>> cache; // by canonical name
    std::set<std::pair<std::string, AssetKind>> failed; // damaged, reported once
    int decodeCount = 0;
};

// PNG bytes to an image; false with `error` on bad data, including images
// wider or higher than MaxSpriteSide pixels.
inline constexpr int MaxSpriteSide = 8192;
bool DecodePng(std::string_view bytes, Image& out, std::string& error);

// The built-in resource pack, "builtin" in DataDir(), opened on first use.
// Null when it cannot be opened (the error is logged once per run); the next
// call tries again.
std::shared_ptr<AssetBundle> BuiltinResources();
// Forgets the opened pack (tests that change DataDir()).
void ResetBuiltinResources();

} // namespace engine

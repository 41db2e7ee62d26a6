/*
 * Builds one bundle at a time from source folders: files are gathered and checked, turned into
 * named items, then serialised and written. PackBundle drives the run and calls CollectBundle
 * first, because the scene step and the writer work on the list it fills. A failure returns false
 * with its text in `error`, which PackBundle extends with the bundle's name for the scene and
 * build steps. Warnings only accumulate and never stop a run.
 */
#include "tools/lib/Packer.h"

#include "engine/core/JsonParse.h"
#include "engine/core/Paths.h"
#include "engine/nav/NavBake.h"
#include "tools/lib/FileUtil.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace tools {
namespace {

// Tests each component, so "a/.cache/b.png" is hidden through its folder. The path must be
// relative to the bundle folder, or a dot folder above the root would hide everything.
bool IsHidden(const fs::path& relative)
{
    for (const fs::path& part : relative)
        if (!part.empty() && part.string()[0] == '.')
            return true;
    return false;
}

// Cheap checks that catch a wrong or damaged file at build time rather than
// at the first load in the game. Returns the problem, or empty.
std::string CheckBytes(engine::AssetKind kind, const std::string& fileName, const std::string& bytes)
{
    if (fileName.ends_with(".json")) {
        // The game's own parser and depth limit: what packs also loads.
        nlohmann::json parsed;
        std::string error;
        if (!engine::TryParseJsonLimited(bytes, "", parsed, error))
            return "is not valid JSON: " + error;
    }
    // A file shorter than eight bytes compares unequal, so no length test is needed here. The WAV
    // test does need one, since compare throws when its start offset lies past the end.
    if (kind == engine::AssetKind::Sprite && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0)
        return "is not a PNG file";
    if (kind == engine::AssetKind::AudioClip
        && (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0))
        return "is not a WAV file";
    return {};
}

// Scenes carry their navigation meshes baked: one "navmesh" asset per scene
// that has surfaces, named as the scene.
bool AddBakedNavMeshes(std::vector<engine::BundleItem>& items, std::string& error)
{
    // Collected apart from `items`, because appending to that vector while looping over it could
    // reallocate it and invalidate the loop's iterators.
    std::vector<engine::BundleItem> baked;
    for (const engine::BundleItem& item : items) {
        if (item.kind != engine::AssetKind::Scene)
            continue;
        std::vector<engine::BakedSurface> surfaces;
        // This parse throws on malformed text instead of returning false, so it leans on the check
        // CheckBytes made on .json files.
        if (!engine::BakeSceneSurfaces(nlohmann::json::parse(item.bytes), item.name, surfaces, error))
            return false;
        if (!surfaces.empty())
            baked.push_back({ item.name, engine::AssetKind::NavMesh, engine::WriteBakedSurfaces(surfaces) });
    }
    for (engine::BundleItem& b : baked)
        items.push_back(std::move(b));
    return true;
}

} // namespace

const std::vector<std::string>& ShippedBundles()
{
    static const std::vector<std::string> names
        = { "ui", "unit", "gizmo", "config", "audio", "projectile", "uniticon", "model", "scene", "builtin" };
    return names;
}

bool CollectBundle(const std::vector<fs::path>& roots, const std::string& bundle,
    std::vector<engine::BundleItem>& items, std::vector<std::string>& warnings, std::string& error)
{
    // Only `items` is reset; `warnings` keeps what earlier calls added.
    items.clear();
    // (name, kind) -> source file, to name both sides of a clash.
    std::map<std::pair<std::string, engine::AssetKind>, std::string> sources;
    for (const fs::path& root : roots) {
        fs::path folder = root / bundle;
        std::error_code ec;
        // A root without this folder is skipped, so a bundle with no folder at all succeeds with
        // an empty list.
        if (!fs::is_directory(folder, ec))
            continue;
        std::vector<fs::path> files;
        for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::follow_directory_symlink, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file())
                files.push_back(it->path());
        // A failed step ends the loop early, so the error is tested here, before a partial list
        // can pass as complete.
        if (ec) {
            error = "cannot list '" + folder.string() + "': " + ec.message();
            return false;
        }
        // Directory iteration has no specified order; sorting keeps item order, and which clash is
        // reported first, the same on every machine.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            fs::path relative = file.lexically_relative(folder);
            std::string rel = relative.generic_string();
            if (IsHidden(relative) || rel.ends_with("~"))
                continue;
            auto type = engine::AssetTypeOfFile(relative.filename().string());
            if (!type) {
                warnings.push_back("skipping '" + file.string() + "': its suffix maps to no asset kind");
                continue;
            }
            // Only the matched suffix is cut and subfolders stay: with suffix ".png",
            // "Sprites/Coin.png" becomes "Sprites/Coin".
            std::string name = rel.substr(0, rel.size() - type->suffix.size());
            std::string bytes;
            if (!engine::ReadFile(file.string(), bytes)) {
                error = "cannot read '" + file.string() + "'";
                return false;
            }
            if (std::string problem = CheckBytes(type->kind, file.filename().string(), bytes); !problem.empty()) {
                error = "'" + file.string() + "' " + problem;
                return false;
            }
            // On a duplicate key emplace leaves the map unchanged, so `it->second` is still the
            // first file. Roots therefore cannot override each other.
            auto [it, added] = sources.emplace(std::make_pair(name, type->kind), file.string());
            if (!added) {
                error = "bundle '" + bundle + "': " + engine::AssetKindName(type->kind) + " '" + name
                    + "' comes from both '" + it->second + "' and '" + file.string() + "'";
                return false;
            }
            items.push_back({ std::move(name), type->kind, std::move(bytes) });
        }
    }
    return true;
}

bool PackBundle(const std::vector<fs::path>& roots, const std::string& bundle, const fs::path& outDir, PackStats& stats,
    std::vector<std::string>& warnings, std::string& error)
{
    std::vector<engine::BundleItem> items;
    if (!CollectBundle(roots, bundle, items, warnings, error))
        return false;
    if (bundle == "scene" && !AddBakedNavMeshes(items, error)) {
        error = "bundle 'scene': " + error;
        return false;
    }
    // Counted after baking, so navigation meshes are included, and before the list is moved into
    // BuildBundle.
    stats.assets = int(items.size());
    std::string bytes;
    if (!engine::BuildBundle(std::move(items), bytes, &error)) {
        error = "bundle '" + bundle + "': " + error;
        return false;
    }
    stats.bytes = bytes.size();
    return WriteIfChanged((outDir / bundle).string(), bytes, &stats.written, &error);
}

} // namespace tools

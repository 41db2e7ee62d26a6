#pragma once
// The packer: turns source folders into bundle files (docs/BUNDLES.md).
// Bundle B gathers every file under <root>/B/ of each source root (content/,
// then the generators' output folder); the asset name is the path below B/
// without its kind suffix. Output depends only on file names and bytes.
#include "engine/assets/BundleWriter.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tools {

// The bundles the game ships: the eight of ABManager, "scene" and the
// built-in resource pack "builtin". Every one is written, empty if it has no
// source folder, so that the game can always open it.
const std::vector<std::string>& ShippedBundles();

struct PackStats {
    int assets = 0;
    std::uint64_t bytes = 0;
    bool written = false; // false: the file already held these bytes
};

// Gathers the items of `bundle` from every root. Fails, naming the files, on
// two sources of the same (name, kind) and on a JSON asset that does not
// parse or a PNG/WAV that lacks its signature. Files with an unknown suffix
// and hidden files are skipped with a warning in `warnings`.
bool CollectBundle(const std::vector<std::filesystem::path>& roots, const std::string& bundle,
    std::vector<engine::BundleItem>& items, std::vector<std::string>& warnings, std::string& error);

// Collects and writes <outDir>/<bundle>, only rewriting a changed file.
bool PackBundle(const std::vector<std::filesystem::path>& roots, const std::string& bundle,
    const std::filesystem::path& outDir, PackStats& stats, std::vector<std::string>& warnings, std::string& error);

} // namespace tools

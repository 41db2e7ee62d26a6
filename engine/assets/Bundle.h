#pragma once
// Bundle files: the container every shipped asset travels in. One file per
// bundle, named like the bundle without extension, in DataDir(). The byte
// layout is documented in docs/BUNDLES.md; BundleWriter.h builds the bytes.
//
// An asset is keyed by (name, kind). Names are keys ("UI/UGUITip", "level"),
// never file paths. BundleFile::Open reads and checks the header and the index;
// asset bytes are read on demand and their checksum is verified on every read.
// A BundleFile keeps its file open until destroyed. Main thread only: reads
// share one file handle.
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Stored as one byte in the index; values are part of the file format.
enum class AssetKind : std::uint8_t {
    Template = 1,
    Text = 2,
    Sprite = 3,
    AudioClip = 4,
    Model = 5,
    Material = 6,
    AnimationClip = 7,
    AnimatorController = 8,
    Scene = 9,
    Font = 10,
    NavMesh = 11, // baked navigation meshes of a scene (engine/nav/NavBake.h); made by the packer
};

// "template", "text", "sprite", "audio", "model", "material", "animation",
// "controller", "scene", "font", "navmesh".
const char* AssetKindName(AssetKind kind);
std::optional<AssetKind> AssetKindFromName(std::string_view name);
bool IsValidAssetKind(std::uint8_t value);

// Source file naming: "X.template.json" is the template "X", "X.png" the
// sprite "X", ... (table in docs/BUNDLES.md). Returns none for a suffix that
// maps to no kind.
struct AssetFileType {
    AssetKind kind;
    std::string_view suffix; // the part stripped from the file name, e.g. ".mat.json"
};
std::optional<AssetFileType> AssetTypeOfFile(std::string_view fileName);

// 64-bit FNV-1a, the checksum of the index and of every asset.
std::uint64_t Fnv1a64(std::string_view bytes);

struct BundleEntry {
    std::string name;
    AssetKind kind;
    std::uint64_t offset; // from the start of the data section
    std::uint64_t size;
    std::uint64_t checksum; // Fnv1a64 of the asset bytes
};

class BundleFile;

// Open's outcome: a bundle, or an error naming the bundle and the problem.
struct BundleOpenResult {
    std::shared_ptr<BundleFile> bundle;
    std::string error;
    explicit operator bool() const { return bundle != nullptr; }
};

class BundleFile {
public:
    static constexpr char Magic[8] = { 'M', 'F', 'B', 'U', 'N', 'D', 'L', 'E' };
    static constexpr std::uint32_t FormatVersion = 2;
    static constexpr std::uint64_t HeaderSize = 48;
    // The header's own checksum (Fnv1a64 of the bytes before it) sits here.
    static constexpr std::uint64_t HeaderChecksumOffset = 40;
    // Smallest index entry: kind, reserved, name length, a one-byte name, offset, size, checksum.
    static constexpr std::uint64_t MinEntrySize = 4 + 1 + 24;

    // Reads the header and index of the bundle file at `path` and checks them
    // (missing file, bad magic, wrong version, header checksum, truncation,
    // an entry count the index cannot hold, index checksum, entries outside
    // the data, unsorted or duplicate keys) before anything is allocated from
    // the header's numbers. Does not log.
    static BundleOpenResult Open(const std::string& path);

    // The bundle's name: the file name of its path.
    const std::string& Name() const { return name; }
    const std::string& Path() const { return path; }
    std::uint64_t FileSize() const { return fileSize; }

    // Every asset, sorted by name, then kind.
    const std::vector<BundleEntry>& Entries() const { return entries; }

    // The entry of (name, kind), or null. A name given with its source file
    // suffix for that kind ("level.json" for the text "level") finds it too.
    const BundleEntry* Find(std::string_view assetName, AssetKind kind) const;
    bool Contains(std::string_view assetName, AssetKind kind) const { return Find(assetName, kind) != nullptr; }

    // The bytes of (name, kind). Returns none when there is no such asset
    // (`error` says so; nothing logged) or when the bytes cannot be read or
    // fail their checksum (logged as an error naming the bundle and asset).
    std::optional<std::string> Read(std::string_view assetName, AssetKind kind, std::string* error = nullptr) const;

    BundleFile(const BundleFile&) = delete;
    BundleFile& operator=(const BundleFile&) = delete;

private:
    BundleFile() = default;
    const BundleEntry* FindExact(std::string_view assetName, AssetKind kind) const;

    std::string path;
    std::string name;
    std::uint64_t fileSize = 0;
    std::uint64_t dataStart = 0;
    std::vector<BundleEntry> entries;
    mutable std::ifstream file;
};

} // namespace engine

/*
 * Opens packed asset files, made of a fixed header, an index and the asset data, and reads single
 * assets from them. Open checks the header and the whole index before it hands out a bundle, so
 * lookups can rely on sorted entries that lie within the data. Asset bytes are checked later,
 * whenever Read loads them. Reads of one bundle share a single stream and move its position, so
 * they must not overlap. The suffix table serves both to classify file names and to let Find
 * accept a name with its extension.
 */
#include "engine/assets/Bundle.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <tuple>

namespace engine {
namespace {

struct KindInfo {
    AssetKind kind;
    const char* name;
};
// Searched in both directions, so each kind and each name may appear once. A kind left out would
// print as "unknown" and could not be found by name.
constexpr std::array<KindInfo, 11> kKinds = { {
    { AssetKind::Template, "template" },
    { AssetKind::Text, "text" },
    { AssetKind::Sprite, "sprite" },
    { AssetKind::AudioClip, "audio" },
    { AssetKind::Model, "model" },
    { AssetKind::Material, "material" },
    { AssetKind::AnimationClip, "animation" },
    { AssetKind::AnimatorController, "controller" },
    { AssetKind::Scene, "scene" },
    { AssetKind::Font, "font" },
    { AssetKind::NavMesh, "navmesh" },
} };

// Compound suffixes first: "x.mat.json" is a material, not a text.
constexpr std::array<AssetFileType, 11> kSuffixes = { {
    { AssetKind::Template, ".template.json" },
    { AssetKind::Scene, ".scene.json" },
    { AssetKind::Model, ".model.json" },
    { AssetKind::Material, ".mat.json" },
    { AssetKind::AnimationClip, ".anim.json" },
    { AssetKind::AnimatorController, ".controller.json" },
    { AssetKind::Sprite, ".png" },
    { AssetKind::AudioClip, ".wav" },
    { AssetKind::Font, ".ttf" },
    { AssetKind::Text, ".json" },
    { AssetKind::Text, ".txt" },
} };

// Puts the value together from little-endian bytes, so the result does not depend on the host: 01
// 02 00 00 gives 513. Widening each byte before the shift keeps the top byte out of a signed int's
// sign bit.
std::uint32_t ReadU32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::uint64_t ReadU64(const unsigned char* p)
{
    return std::uint64_t(ReadU32(p)) | std::uint64_t(ReadU32(p + 4)) << 32;
}

std::string Describe(const BundleEntry& e)
{
    return "asset '" + e.name + "' (" + AssetKindName(e.kind) + ")";
}

} // namespace

const char* AssetKindName(AssetKind kind)
{
    for (const KindInfo& k : kKinds)
        if (k.kind == kind)
            return k.name;
    return "unknown";
}

std::optional<AssetKind> AssetKindFromName(std::string_view name)
{
    for (const KindInfo& k : kKinds)
        if (name == k.name)
            return k.kind;
    return std::nullopt;
}

// Treats the kinds from Template to NavMesh as one unbroken range; a kind added outside it would
// make Open refuse bundles that use it.
bool IsValidAssetKind(std::uint8_t value)
{
    return value >= std::uint8_t(AssetKind::Template) && value <= std::uint8_t(AssetKind::NavMesh);
}

std::optional<AssetFileType> AssetTypeOfFile(std::string_view fileName)
{
    // The first match wins, hence the order of the table. The name must be longer than the suffix,
    // so a file called just ".png" has no type.
    for (const AssetFileType& t : kSuffixes)
        if (fileName.size() > t.suffix.size() && fileName.ends_with(t.suffix))
            return t;
    return std::nullopt;
}

// FNV-1a: xor first, then multiply, with unsigned wraparound intended. Bytes are taken as unsigned
// char so that values above 127 are not sign-extended. Stored checksums depend on these exact
// steps.
std::uint64_t Fnv1a64(std::string_view bytes)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// Problems come back as text beside a null bundle. The checks run from the file itself to the
// header, the index and the single entries, and each one relies on those before it.
BundleOpenResult BundleFile::Open(const std::string& path)
{
    std::string bundleName = std::filesystem::path(path).filename().string();
    auto fail = [&](const std::string& problem) {
        return BundleOpenResult { nullptr, "bundle '" + bundleName + "' (" + path + "): " + problem };
    };

    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return fail("missing (no such file)");
    std::uint64_t size = std::filesystem::file_size(path, ec);
    if (ec)
        return fail("cannot read its size: " + ec.message());

    std::unique_ptr<BundleFile> bundle(new BundleFile());
    bundle->file.open(path, std::ios::binary);
    if (!bundle->file)
        return fail("cannot be opened");

    unsigned char header[HeaderSize];
    // Reads no more than the file has, so a short file still gets a fitting message: 10 bytes with
    // the right magic skip the version test and are reported as truncated.
    std::uint64_t headerBytes = std::min<std::uint64_t>(size, HeaderSize);
    if (!bundle->file.read(reinterpret_cast<char*>(header), std::streamsize(headerBytes)))
        return fail("cannot read the header");
    if (headerBytes < sizeof(Magic) || std::memcmp(header, Magic, sizeof(Magic)) != 0)
        return fail("not a bundle file (bad magic)");
    // The version sits where every version keeps it, so old files are named as such.
    if (headerBytes >= 12 && ReadU32(header + 8) != FormatVersion)
        return fail("wrong format version " + std::to_string(ReadU32(header + 8)) + " (this build reads version "
            + std::to_string(FormatVersion) + ")");
    if (headerBytes < HeaderSize)
        return fail(
            "truncated (header needs " + std::to_string(HeaderSize) + " bytes, file has " + std::to_string(size) + ")");
    if (Fnv1a64(std::string_view(reinterpret_cast<const char*>(header), HeaderChecksumOffset))
        != ReadU64(header + HeaderChecksumOffset))
        return fail("corrupted header (checksum mismatch)");
    // Read only after the checksum has matched, so damaged counts and sizes are not acted on.
    std::uint32_t count = ReadU32(header + 12);
    std::uint64_t indexSize = ReadU64(header + 16);
    std::uint64_t indexChecksum = ReadU64(header + 24);
    std::uint64_t dataSize = ReadU64(header + 32);
    // Sizes come from the file: guard the sums against overflow.
    if (indexSize > size || dataSize > size || HeaderSize + indexSize + dataSize > size)
        return fail("truncated (header promises " + std::to_string(HeaderSize) + "+" + std::to_string(indexSize) + "+"
            + std::to_string(dataSize) + " bytes, file has " + std::to_string(size) + ")");
    // The three parts must fill the file to the byte; the subtraction cannot wrap because the sum
    // is smaller than `size`.
    if (HeaderSize + indexSize + dataSize < size)
        return fail(
            "corrupted (" + std::to_string(size - HeaderSize - indexSize - dataSize) + " unexpected trailing bytes)");
    // Checked before anything is reserved: every entry takes at least MinEntrySize index bytes.
    if (std::uint64_t(count) > indexSize / MinEntrySize)
        return fail("corrupted header (" + std::to_string(count) + " entries cannot fit in an index of "
            + std::to_string(indexSize) + " bytes)");

    // No seek is needed: the header read left the stream at the first index byte.
    std::string index(indexSize, '\0');
    if (!bundle->file.read(index.data(), std::streamsize(indexSize)))
        return fail("cannot read the index");
    if (Fnv1a64(index) != indexChecksum)
        return fail("corrupted index (checksum mismatch)");

    const auto* p = reinterpret_cast<const unsigned char*>(index.data());
    std::uint64_t at = 0;
    bundle->entries.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string where = "index entry " + std::to_string(i);
        // `at` never passes indexSize, so this difference cannot wrap; each step forward is
        // preceded by such a test.
        if (indexSize - at < 4)
            return fail("corrupted index (" + where + " cut short)");
        // An entry is the kind, a byte not read here, a two-byte name length, the name and three
        // 8-byte numbers. A name of 5 bytes makes 4 + 5 + 24 = 33 bytes.
        std::uint8_t kind = p[at];
        std::uint16_t nameLength = std::uint16_t(p[at + 2] | p[at + 3] << 8);
        at += 4;
        if (indexSize - at < std::uint64_t(nameLength) + 24)
            return fail("corrupted index (" + where + " cut short)");
        BundleEntry e;
        e.name.assign(index.data() + at, nameLength);
        at += nameLength;
        e.offset = ReadU64(p + at);
        e.size = ReadU64(p + at + 8);
        e.checksum = ReadU64(p + at + 16);
        at += 24;
        if (!IsValidAssetKind(kind))
            return fail(
                "corrupted index (" + where + " '" + e.name + "' has unknown kind " + std::to_string(kind) + ")");
        e.kind = AssetKind(kind);
        if (e.name.empty())
            return fail("corrupted index (" + where + " has an empty name)");
        // Subtracting instead of adding keeps a huge size from wrapping past the test. With 100
        // data bytes, offset 90 and size 20, 20 exceeds the 10 left and the entry is refused.
        if (e.offset > dataSize || e.size > dataSize - e.offset)
            return fail("corrupted index (" + Describe(e) + " lies outside the data)");
        if (!bundle->entries.empty()) {
            const BundleEntry& prev = bundle->entries.back();
            // Entries must rise strictly by name, then kind, because FindExact searches by halves.
            // One name may appear under several kinds, but not twice under the same one.
            if (std::tie(prev.name, prev.kind) >= std::tie(e.name, e.kind))
                return fail("corrupted index (" + Describe(e) + " out of order or duplicated)");
        }
        bundle->entries.push_back(std::move(e));
    }
    if (at != indexSize)
        return fail("corrupted index (" + std::to_string(indexSize - at) + " bytes after the last entry)");

    bundle->path = path;
    bundle->name = std::move(bundleName);
    bundle->fileSize = size;
    // Entry offsets count from here, not from the start of the file.
    bundle->dataStart = HeaderSize + indexSize;
    return BundleOpenResult { std::shared_ptr<BundleFile>(std::move(bundle)), {} };
}

const BundleEntry* BundleFile::FindExact(std::string_view assetName, AssetKind kind) const
{
    // Compared as string_views on both sides: string < string_view through
    // tuples is not portable across standard libraries.
    auto it = std::lower_bound(entries.begin(), entries.end(), std::make_pair(assetName, kind),
        [](const BundleEntry& e, const std::pair<std::string_view, AssetKind>& key) {
            std::string_view name = e.name;
            return std::tie(name, e.kind) < std::tie(key.first, key.second);
        });
    // lower_bound gives the first entry not before the key, which may be a different asset, so
    // name and kind are both compared.
    if (it != entries.end() && it->name == assetName && it->kind == kind)
        return &*it;
    return nullptr;
}

// The exact name goes first, so an asset whose stored name really ends in a suffix is still found.
// Otherwise "door.png" as a Sprite is looked up again as "door". The pointer refers into `entries`
// and is valid only while the bundle lives.
const BundleEntry* BundleFile::Find(std::string_view assetName, AssetKind kind) const
{
    if (const BundleEntry* e = FindExact(assetName, kind))
        return e;
    for (const AssetFileType& t : kSuffixes)
        if (t.kind == kind && assetName.size() > t.suffix.size() && assetName.ends_with(t.suffix))
            return FindExact(assetName.substr(0, assetName.size() - t.suffix.size()), kind);
    return nullptr;
}

std::optional<std::string> BundleFile::Read(std::string_view assetName, AssetKind kind, std::string* error) const
{
    const BundleEntry* e = Find(assetName, kind);
    if (!e) {
        // An absent asset is reported to the caller alone, whereas unreadable or damaged data is
        // also logged by `fail` below.
        if (error)
            *error = "bundle '" + name + "' has no " + AssetKindName(kind) + " '" + std::string(assetName) + "'";
        return std::nullopt;
    }
    auto fail = [&](const std::string& problem) -> std::optional<std::string> {
        std::string message = "bundle '" + name + "' (" + path + "): " + Describe(*e) + " " + problem;
        LogError(message);
        if (error)
            *error = std::move(message);
        return std::nullopt;
    };
    // An asset of size 0 comes back as an empty string, which callers can tell from the nullopt of
    // a failure.
    std::string bytes(e->size, '\0');
    // Clears the error flags of an earlier failed read; with them set, the seek would fail and so
    // would every later asset.
    file.clear();
    file.seekg(std::streamoff(dataStart + e->offset));
    if (!file || !file.read(bytes.data(), std::streamsize(e->size)))
        return fail("cannot be read (file changed or cut short)");
    // Tested on each read, so data that changed after Open is noticed too.
    if (Fnv1a64(bytes) != e->checksum)
        return fail("is corrupted (checksum mismatch)");
    return bytes;
}

} // namespace engine

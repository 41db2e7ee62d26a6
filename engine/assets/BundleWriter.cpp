/*
 * Serialises a list of assets into one byte string: header, index, then the asset bytes. Items are
 * sorted and validated first, so a rejected list leaves the output untouched. The index is built
 * before the header because the header stores its size and checksum.
 */
#include "engine/assets/BundleWriter.h"

#include <algorithm>
#include <tuple>

namespace engine {
namespace {
// Low byte first: 0x0102 is written as 02 01.
void PutU16(std::string& out, std::uint16_t v)
{
    out.push_back(char(v & 0xff));
    out.push_back(char(v >> 8));
}
void PutU32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xff));
}
void PutU64(std::string& out, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(char((v >> (8 * i)) & 0xff));
}
} // namespace

bool BuildBundle(std::vector<BundleItem> items, std::string& out, std::string* error)
{
    auto fail = [&](const std::string& what) {
        if (error)
            *error = what;
        return false;
    };
    // The reader rejects unsorted keys. Sorting also makes duplicates adjacent, so the loop below
    // compares only neighbours.
    std::sort(items.begin(), items.end(),
        [](const BundleItem& a, const BundleItem& b) { return std::tie(a.name, a.kind) < std::tie(b.name, b.kind); });
    for (std::size_t i = 0; i < items.size(); ++i) {
        const BundleItem& item = items[i];
        if (item.name.empty())
            return fail("an asset has an empty name");
        if (item.name.size() > 0xffff)
            return fail("asset name too long: '" + item.name.substr(0, 64) + "...'");
        if (!IsValidAssetKind(std::uint8_t(item.kind)))
            return fail("asset '" + item.name + "' has an invalid kind");
        if (i > 0 && items[i - 1].name == item.name && items[i - 1].kind == item.kind)
            return fail("two assets named '" + item.name + "' of kind " + AssetKindName(item.kind));
    }

    std::string index;
    std::uint64_t offset = 0;
    for (const BundleItem& item : items) {
        index.push_back(char(item.kind));
        index.push_back('\0');
        PutU16(index, std::uint16_t(item.name.size()));
        index += item.name;
        // Offsets count from the data section: assets of 10 and 5 bytes get 0 and 10.
        PutU64(index, offset);
        PutU64(index, item.bytes.size());
        PutU64(index, Fnv1a64(item.bytes));
        offset += item.bytes.size();
    }

    out.clear();
    out.reserve(BundleFile::HeaderSize + index.size() + offset);
    out.append(BundleFile::Magic, sizeof(BundleFile::Magic));
    PutU32(out, BundleFile::FormatVersion);
    PutU32(out, std::uint32_t(items.size()));
    PutU64(out, index.size());
    PutU64(out, Fnv1a64(index));
    PutU64(out, offset);
    // Hashes the 40 bytes written so far (8+4+4+8+8+8), before its own 8 complete the 48-byte
    // header.
    PutU64(out, Fnv1a64(out));
    out += index;
    // Must follow the same order as the index loop, or the offsets would point at other assets.
    for (const BundleItem& item : items)
        out += item.bytes;
    return true;
}

} // namespace engine

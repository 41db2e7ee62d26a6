/*
 * Reads a TrueType font and writes a copy in which unwanted glyph outlines are empty. Parse must
 * succeed first: it checks the table positions and glyph offsets that the other methods then rely
 * on, and fills the two maps between code points and glyphs. Stripped picks glyphs through those
 * maps, adds the parts of composite ones and rebuilds the file. Table and GlyphData return views
 * into the stored bytes, so a view lasts no longer than the object or its next Parse.
 */
#include "tools/lib/TrueTypeFont.h"

#include <algorithm>
#include <set>

namespace tools {

namespace {

// There is no bounds check: the caller makes sure that at + 1 is inside b. The uint8_t cast stops
// bytes from 0x80 up from being sign-extended.
std::uint32_t Be16(std::string_view b, std::size_t at)
{
    return std::uint32_t(std::uint8_t(b[at])) << 8 | std::uint32_t(std::uint8_t(b[at + 1]));
}
std::uint32_t Be32(std::string_view b, std::size_t at)
{
    return Be16(b, at) << 16 | Be16(b, at + 2);
}
void Put16(std::string& b, std::size_t at, std::uint32_t v)
{
    b[at] = char((v >> 8) & 0xff);
    b[at + 1] = char(v & 0xff);
}
void Put32(std::string& b, std::size_t at, std::uint32_t v)
{
    Put16(b, at, v >> 16);
    Put16(b, at + 2, v & 0xffff);
}
// Sum of big-endian 32-bit words, wrapping at 2^32, with a short last word padded with zeros. The
// bytes 00 01 00 02 03 give 0x00010002 + 0x03000000 = 0x03010002.
std::uint32_t Checksum(std::string_view b)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < b.size(); i += 4) {
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k)
            v = v << 8 | (i + k < b.size() ? std::uint8_t(b[i + k]) : 0u);
        sum += v;
    }
    return sum;
}

} // namespace

bool IsGameTextCodePoint(char32_t c)
{
    // Upper limits are exclusive, but the last test has none: code points from 0xFFF0 up pass,
    // those above 0xFFFF included.
    return c < 0x370 || (c >= 0x1E00 && c < 0x1F00) || (c >= 0x2000 && c < 0x2070) || (c >= 0x20A0 && c < 0x20D0)
        || (c >= 0x2100 && c < 0x2200) || (c >= 0x2500 && c < 0x2800) || (c >= 0xFB00 && c < 0xFB07) || c >= 0xFFF0;
}

bool TrueTypeFont::Parse(std::string bytes, std::string& error)
{
    file = std::move(bytes);
    tables.clear();
    order.clear();
    loca.clear();
    codePoints.clear();
    glyphs.clear();
    if (file.size() < 12 || (Be32(file, 0) != 0x00010000u && file.compare(0, 4, "true") != 0)) {
        error = "not a TrueType font";
        return false;
    }
    std::size_t count = Be16(file, 4);
    if (file.size() < 12 + 16 * count) {
        error = "table directory cut short";
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t at = 12 + 16 * i;
        std::string tag = file.substr(at, 4);
        Record r { Be32(file, at + 8), Be32(file, at + 12) };
        // Compared by subtraction because offset + length could wrap in 32 bits and look small.
        if (r.offset > file.size() || r.length > file.size() - r.offset) {
            error = "table '" + tag + "' runs past the end of the file";
            return false;
        }
        tables[tag] = r;
        order.push_back(tag);
    }
    std::sort(order.begin(), order.end(),
        [&](const std::string& a, const std::string& b) { return tables[a].offset < tables[b].offset; });
    std::string_view head = Table("head"), maxp = Table("maxp"), locaTable = Table("loca"), cmap = Table("cmap");
    if (head.size() < 54 || maxp.size() < 6 || locaTable.empty() || Table("glyf").empty() || cmap.size() < 4) {
        error = "no glyf outlines (head, maxp, loca, glyf and cmap are needed)";
        return false;
    }
    longLoca = Be16(head, 50) != 0;
    std::size_t glyphCount = Be16(maxp, 4);
    if (locaTable.size() < (glyphCount + 1) * (longLoca ? 4 : 2)) {
        error = "loca table too short";
        return false;
    }
    // Short entries hold half the byte offset, so a stored 50 means byte 100.
    for (std::size_t g = 0; g <= glyphCount; ++g)
        loca.push_back(longLoca ? Be32(locaTable, 4 * g) : 2 * Be16(locaTable, 2 * g));
    // Offsets that never fall and stay inside glyf let GlyphData subtract neighbours and cut
    // without a check of its own.
    for (std::size_t g = 0; g < glyphCount; ++g)
        if (loca[g] > loca[g + 1] || loca[g + 1] > Table("glyf").size()) {
            error = "loca points outside glyf";
            return false;
        }

    // Unicode maps: segments (format 4) and groups (format 12).
    auto map = [&](char32_t c, std::uint32_t g) {
        if (g == 0 || g >= glyphCount)
            return;
        // The first mapping found for a code point wins. codePoints is filled just when glyphs
        // took the entry, so the two maps stay mirror images.
        if (glyphs.emplace(c, int(g)).second)
            codePoints.emplace(int(g), c);
    };
    for (std::size_t i = 0, n = Be16(cmap, 2); i < n && 4 + 8 * i + 8 <= cmap.size(); ++i) {
        std::size_t s = Be32(cmap, 4 + 8 * i + 4);
        if (s + 4 > cmap.size())
            continue;
        std::uint32_t format = Be16(cmap, s);
        if (format == 4 && s + 14 <= cmap.size()) {
            std::size_t segments = Be16(cmap, s + 6) / 2, ends = s + 14, starts = ends + 2 * segments + 2;
            std::size_t deltas = starts + 2 * segments, ranges = deltas + 2 * segments;
            if (ranges + 2 * segments > cmap.size())
                continue;
            for (std::size_t k = 0; k < segments; ++k) {
                std::uint32_t first = Be16(cmap, starts + 2 * k), last = Be16(cmap, ends + 2 * k);
                std::uint32_t delta = Be16(cmap, deltas + 2 * k), range = Be16(cmap, ranges + 2 * k);
                for (std::uint32_t c = first; c <= last && c < 0xffff; ++c) {
                    std::uint32_t g = 0;
                    if (range == 0) {
                        // The sum wraps at 16 bits, which lets delta act as a negative number:
                        // 0x41 with delta 0xFFE4 gives glyph 0x25.
                        g = (c + delta) & 0xffff;
                    } else {
                        // range counts bytes from the place where it is itself stored, hence the
                        // start at ranges + 2 * k.
                        std::size_t at = ranges + 2 * k + range + 2 * std::size_t(c - first);
                        if (at + 2 > cmap.size())
                            continue;
                        g = Be16(cmap, at);
                        g = g ? (g + delta) & 0xffff : 0;
                    }
                    map(char32_t(c), g);
                }
            }
        } else if (format == 12 && s + 16 <= cmap.size()) {
            std::size_t groups = Be32(cmap, s + 12);
            for (std::size_t k = 0; k < groups && s + 16 + 12 * k + 12 <= cmap.size(); ++k) {
                std::size_t at = s + 16 + 12 * k;
                // The cap at the last Unicode code point bounds the loop; with last at 0xffffffff,
                // c <= last would hold for ever.
                std::uint32_t first = Be32(cmap, at), last = std::min<std::uint32_t>(Be32(cmap, at + 4), 0x10ffff);
                for (std::uint32_t c = first; c <= last; ++c)
                    map(char32_t(c), Be32(cmap, at + 8) + (c - first));
            }
        }
    }
    return true;
}

int TrueTypeFont::GlyphFor(char32_t codePoint) const
{
    auto it = glyphs.find(codePoint);
    return it == glyphs.end() ? 0 : it->second;
}

std::string_view TrueTypeFont::GlyphData(int glyph) const
{
    if (glyph < 0 || glyph >= GlyphCount())
        return {};
    return Table("glyf").substr(loca[std::size_t(glyph)], loca[std::size_t(glyph) + 1] - loca[std::size_t(glyph)]);
}

std::string_view TrueTypeFont::Table(const std::string& tag) const
{
    auto it = tables.find(tag);
    if (it == tables.end())
        return {};
    return std::string_view(file).substr(it->second.offset, it->second.length);
}

std::string TrueTypeFont::Stripped(const std::function<bool(char32_t)>& keep) const
{
    std::set<int> kept { 0 };
    for (int g = 1; g < GlyphCount(); ++g) {
        auto [first, last] = codePoints.equal_range(g);
        // A glyph without code points has an empty range here and is kept without asking keep.
        bool wanted = first == last; // reached by shaping rules only
        for (auto it = first; it != last && !wanted; ++it)
            wanted = keep(it->second);
        if (wanted)
            kept.insert(g);
    }
    // The components of kept composite glyphs, recursively.
    std::vector<int> todo(kept.begin(), kept.end());
    while (!todo.empty()) {
        std::string_view data = GlyphData(todo.back());
        todo.pop_back();
        // The glyph header takes 10 bytes, and a negative contour count in it marks a composite
        // glyph.
        if (data.size() < 10 || std::int16_t(Be16(data, 0)) >= 0)
            continue;
        for (std::size_t at = 10; at + 4 <= data.size();) {
            std::uint32_t flags = Be16(data, at);
            int part = int(Be16(data, at + 2));
            // insert tells whether the part is new, so a glyph is queued at most once and parts
            // that refer to each other cannot loop for ever.
            if (part < GlyphCount() && kept.insert(part).second)
                todo.push_back(part);
            // Steps over flags and index (4 bytes), the two arguments and an optional scale of 2,
            // 4 or 8 bytes. Flags 0x29 give 4 + 4 + 2 = 10, and their bit 0x20 says that another
            // part follows.
            at += 4 + (flags & 0x1 ? 4 : 2) + (flags & 0x8 ? 2 : flags & 0x40 ? 4 : flags & 0x80 ? 8 : 0);
            if (!(flags & 0x20))
                break;
        }
    }

    std::string glyf, locaTable;
    // The extra last entry marks the end of the final glyph. A dropped glyph adds no bytes, so its
    // offset equals the next one, which is how the format marks an empty outline.
    for (int g = 0; g <= GlyphCount(); ++g) {
        std::size_t at = locaTable.size();
        locaTable.resize(at + (longLoca ? 4 : 2));
        if (longLoca)
            Put32(locaTable, at, std::uint32_t(glyf.size()));
        else
            Put16(locaTable, at, std::uint32_t(glyf.size() / 2));
        if (g < GlyphCount() && kept.count(g))
            glyf += GlyphData(g);
    }

    // The same tables in the same order, 4-byte aligned, with fresh checksums.
    std::string out = file.substr(0, 12 + 16 * tables.size());
    std::map<std::string, std::uint32_t> offsets;
    for (const std::string& tag : order) {
        std::string body = tag == "glyf" ? glyf : tag == "loca" ? locaTable : std::string(Table(tag));
        if (tag == "head")
            Put32(body, 8, 0); // checksumAdjustment, set below
        offsets[tag] = std::uint32_t(out.size());
        out += body;
        std::size_t at = 12;
        while (out.compare(at, 4, tag) != 0)
            at += 16;
        // Checksum and length describe the table without its padding, which is added after them.
        Put32(out, at + 4, Checksum(body));
        Put32(out, at + 8, offsets[tag]);
        Put32(out, at + 12, std::uint32_t(body.size()));
        out.resize((out.size() + 3) & ~std::size_t(3), '\0');
    }
    // This comes last because the sum covers the finished file with the field still 0. Once it is
    // stored, the words of the whole file add up to 0xB1B0AFBA.
    if (auto it = offsets.find("head"); it != offsets.end())
        Put32(out, it->second + 8, 0xB1B0AFBAu - Checksum(out));
    return out;
}

} // namespace tools

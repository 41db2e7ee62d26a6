#pragma once
// A TrueType font file read just far enough to empty the outlines of glyphs
// the game never draws: the ui bundle ships DejaVu Sans, whose Greek,
// Cyrillic, Arabic and other scripts are most of its size. Every glyph keeps
// its index, and every table other than "glyf" and "loca" is copied byte for
// byte (metrics, kerning, shaping rules, hinting), so text in the kept ranges
// renders exactly as with the whole font.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// The code points the game's text is drawn from: Latin with its accents
// and combining marks, general punctuation, currency, letter-like symbols,
// number forms, arrows, box drawing, shapes, symbols and dingbats, the
// Latin ligatures and the replacement character. The ui fonts keep these.
bool IsGameTextCodePoint(char32_t c);

class TrueTypeFont {
public:
    // Reads `bytes` (a glyf-outline TrueType file); false with `error` set
    // when a table the stripping needs is missing or damaged.
    bool Parse(std::string bytes, std::string& error);

    int GlyphCount() const { return int(loca.size()) - 1; }
    // The glyph a code point maps to (0, the missing glyph, when none).
    int GlyphFor(char32_t codePoint) const;
    // The outline bytes of glyph `glyph` (empty for a blank glyph).
    std::string_view GlyphData(int glyph) const;
    // A table's bytes by its four-letter tag (empty when absent).
    std::string_view Table(const std::string& tag) const;

    // The font with every glyph emptied that no code point `keep` accepts
    // maps to. Kept: glyph 0, glyphs no code point maps to (ligatures and
    // alternates the shaping rules reach) and the parts composite glyphs are
    // built from.
    std::string Stripped(const std::function<bool(char32_t)>& keep) const;

private:
    struct Record {
        std::uint32_t offset = 0, length = 0;
    };
    std::string file;
    std::map<std::string, Record> tables; // by tag
    std::vector<std::string> order; // tags in file order
    std::vector<std::uint32_t> loca; // glyph start offsets in glyf, one more than glyphs
    std::multimap<int, char32_t> codePoints; // glyph -> the code points mapping to it
    std::map<char32_t, int> glyphs; // code point -> glyph
    bool longLoca = false;
};

} // namespace tools

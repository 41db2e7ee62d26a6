#pragma once
// JsonCursor: the pieces of JSON's grammar that the quick readers share (the
// whole-document reader in JsonParse and the balance tables' FlatTableScan).
// It reads only the plain cases and says false on anything else, so that
// the caller can hand the text to the JSON library, which then reads and
// words it as usual: strings without escapes or bytes above 0x7f, numbers
// within range, and the literals true, false and null.
//
// Numbers are typed as the library types them: negative integers signed
// 64-bit, other integers unsigned 64-bit, fractions and exponents double.
// The cursor holds a view of the text; the text must outlive it and every
// string view it hands out.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>

namespace engine {

struct JsonCursor {
    std::string_view text;
    std::size_t at = 0;

    static bool Digit(char c) { return c >= '0' && c <= '9'; }
    // Skips JSON's four whitespace characters.
    void SkipSpace();
    // Skips whitespace, then takes `c` if it comes next.
    bool Take(char c);
    // A string's characters, the opening quote already taken; on true `out`
    // views the characters and the closing quote is taken.
    bool String(std::string_view& out);
    // Takes `w` if the text goes on with exactly it.
    bool Word(std::string_view w);
    // A number at the cursor (no whitespace skipped).
    bool Number(nlohmann::json& out);
    // A string, number or literal at the cursor after whitespace; arrays and
    // objects say false, for the caller to read.
    bool Scalar(nlohmann::json& out);
};

} // namespace engine

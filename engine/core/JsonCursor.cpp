/*
 * Reads JSON scalars straight from a string view, moving `at` forward as it goes. Scalar skips
 * whitespace, looks at the first character and hands over to String, Number or Word. String and
 * Number do not put the cursor back when they return false, so a caller that wants to read the
 * text another way must keep its own start position.
 */
#include "engine/core/JsonCursor.h"

#include "engine/core/FromChars.h"

#include <charconv>
#include <cstdint>

namespace engine {

void JsonCursor::SkipSpace()
{
    while (at < text.size() && (text[at] == ' ' || text[at] == '\n' || text[at] == '\r' || text[at] == '\t'))
        ++at;
}

bool JsonCursor::Take(char c)
{
    SkipSpace();
    if (at < text.size() && text[at] == c) {
        ++at;
        return true;
    }
    return false;
}

bool JsonCursor::String(std::string_view& out)
{
    std::size_t start = at;
    for (; at < text.size(); ++at) {
        auto c = static_cast<unsigned char>(text[at]);
        if (c == '"') {
            out = text.substr(start, at - start);
            ++at;
            return true;
        }
        // The result is a view of the raw text, so an escape, which would need decoding, cannot be
        // returned; JSON forbids raw control characters.
        if (c < 0x20 || c == '\\' || c >= 0x80)
            return false;
    }
    return false;
}

bool JsonCursor::Word(std::string_view w)
{
    // `at` must not be past the end, or substr throws; near the end it gives a shorter view that
    // cannot match. What follows the word is not checked: "truex" takes "true" and leaves the x
    // for the caller.
    if (text.substr(at, w.size()) != w)
        return false;
    at += w.size();
    return true;
}

bool JsonCursor::Number(nlohmann::json& out)
{
    std::size_t start = at;
    bool negative = at < text.size() && text[at] == '-';
    if (negative)
        ++at;
    if (at >= text.size() || !Digit(text[at]))
        return false;
    // A leading zero stands alone in JSON, so "012" yields 0 and leaves "12" for the caller to
    // trip over.
    if (text[at] == '0')
        ++at;
    else
        while (at < text.size() && Digit(text[at]))
            ++at;
    bool integer = true;
    if (at < text.size() && text[at] == '.') {
        integer = false;
        // A digit must follow the point, so "1." and "1.e5" return false.
        if (++at >= text.size() || !Digit(text[at]))
            return false;
        while (at < text.size() && Digit(text[at]))
            ++at;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        integer = false;
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            ++at;
        if (at >= text.size() || !Digit(text[at]))
            return false;
        while (at < text.size() && Digit(text[at]))
            ++at;
    }
    // The scan has fixed the extent and the type: "-12" goes to the signed branch, "12" to the
    // unsigned one, and "1e2" becomes the double 100 although its value is whole.
    const char* first = text.data() + start;
    const char* last = text.data() + at;
    // Out of range (a 20-digit integer, 1e400) says false: the library's
    // path decides what such a number becomes.
    if (integer && negative) {
        std::int64_t v = 0;
        auto [p, ec] = std::from_chars(first, last, v);
        if (ec != std::errc() || p != last)
            return false;
        out = v;
        return true;
    }
    if (integer) {
        std::uint64_t v = 0;
        auto [p, ec] = std::from_chars(first, last, v);
        if (ec != std::errc() || p != last)
            return false;
        out = v;
        return true;
    }
    double v = 0;
    auto [p, ec] = FromChars(first, last, v);
    // The conversion must end exactly where the scan did, or the two disagree about what the
    // number is.
    if (ec != std::errc() || p != last)
        return false;
    out = v;
    return true;
}

bool JsonCursor::Scalar(nlohmann::json& out)
{
    SkipSpace();
    if (at >= text.size())
        return false;
    char c = text[at];
    if (c == '"') {
        ++at;
        std::string_view s;
        if (!String(s))
            return false;
        // The value gets its own copy, so `out` may outlive the text.
        out = std::string(s);
        return true;
    }
    if (c == '-' || Digit(c))
        return Number(out);
    if (Word("true")) {
        out = true;
        return true;
    }
    if (Word("false")) {
        out = false;
        return true;
    }
    if (Word("null")) {
        out = nullptr;
        return true;
    }
    return false;
}

} // namespace engine

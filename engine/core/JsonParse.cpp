/*
 * Turns JSON text into a document and reads range-checked numbers out of it, reporting trouble as
 * short messages. Text first passes a flat bracket scan that bounds nesting, then a fast recursive
 * reader, and only when that reader gives up the library's parser, which either accepts the text
 * or supplies the reason for the error. The scan has to come first because the fast reader
 * recurses once per nesting level. Calls share no state; results travel through the out
 * parameters.
 */
#include "engine/core/JsonParse.h"

#include "engine/core/JsonCursor.h"
#include "engine/core/Reflection.h"

#include <cfloat>
#include <cmath>

namespace engine {
namespace {

// The library's message without its "[json.exception...] " tag and without
// the token it quotes (which can be a whole unterminated string).
std::string ShortReason(const char* what)
{
    std::string_view s(what);
    if (s.starts_with("[json.exception.")) {
        std::size_t close = s.find("] ");
        if (close != std::string_view::npos)
            s.remove_prefix(close + 2);
    }
    std::size_t lastRead = s.find("; last read:");
    if (lastRead != std::string_view::npos)
        s = s.substr(0, lastRead);
    return TextExcerpt(s, 0, 120);
}

std::string Prefix(const std::string& what)
{
    return what.empty() ? std::string() : what + ": ";
}

std::string Quoted(std::string_view text, std::size_t offset)
{
    return "\"" + TextExcerpt(text, offset) + "\"";
}

// Checks the length before each element, so `budget` is a stopping point and not an exact size:
// the last piece may run past it, and JsonExcerpt trims the rest. With a budget of 3, [1,2,3]
// yields "[1," and sets `cut`.
void AppendExcerpt(const nlohmann::json& v, std::string& out, std::size_t budget, int depth, bool& cut)
{
    if (out.size() >= budget) {
        cut = true;
        return;
    }
    switch (v.type()) {
    case nlohmann::json::value_t::object: {
        // From the ninth level on, a placeholder stands for the container, so the recursion stays
        // shallow even for values that never went through the nesting limit.
        if (depth >= 8) {
            out += "{...}";
            return;
        }
        out += '{';
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (out.size() >= budget) {
                cut = true;
                return;
            }
            if (!first)
                out += ',';
            first = false;
            // Wrapping the key in a json string gives it quotes and escapes. Slicing by bytes may
            // split a UTF-8 sequence; the replace handler makes dump substitute such bytes instead
            // of throwing.
            out += nlohmann::json(it.key().substr(0, budget))
                       .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            out += ':';
            AppendExcerpt(*it, out, budget, depth + 1, cut);
        }
        out += '}';
        return;
    }
    case nlohmann::json::value_t::array: {
        if (depth >= 8) {
            out += "[...]";
            return;
        }
        out += '[';
        bool first = true;
        for (const auto& e : v) {
            if (out.size() >= budget) {
                cut = true;
                return;
            }
            if (!first)
                out += ',';
            first = false;
            AppendExcerpt(e, out, budget, depth + 1, cut);
        }
        out += ']';
        return;
    }
    case nlohmann::json::value_t::string: {
        const std::string& s = v.get_ref<const std::string&>();
        cut = cut || s.size() > budget;
        out += nlohmann::json(s.substr(0, budget)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return;
    }
    default:
        out += v.dump();
        return;
    }
}

// A quick reader for the common case: plain ASCII strings without escapes,
// numbers in range, the literals, arrays and objects. It builds the same
// document the library would (numbers typed alike: negative integers
// signed, other integers unsigned, fractions and exponents floating; a
// repeated key keeps its last value) and gives up on anything else, which
// the library then reads and words. Models are mostly long number arrays,
// which the library reads several times slower. Nesting is bounded by the
// caller's depth check.
class QuickJson {
public:
    explicit QuickJson(std::string_view t)
        : c { t }
    {
    }
    // Succeeds only when nothing but space follows the value, so "1 2" is refused. On false, `out`
    // may hold a half-built document that the caller must overwrite or clear.
    bool Document(nlohmann::json& out)
    {
        if (!Value(out))
            return false;
        c.SkipSpace();
        return c.at == c.text.size();
    }

private:
    JsonCursor c;

    bool Value(nlohmann::json& out)
    {
        if (c.Take('[')) {
            out = nlohmann::json::array();
            if (c.Take(']'))
                return true;
            do {
                // A null placeholder goes in first and is filled in place. The reference from
                // back() stays valid because the nested call touches only that element.
                out.push_back(nullptr);
                if (!Value(out.back()))
                    return false;
            } while (c.Take(','));
            return c.Take(']');
        }
        if (c.Take('{')) {
            out = nlohmann::json::object();
            if (c.Take('}'))
                return true;
            do {
                std::string_view key;
                if (!c.Take('"') || !c.String(key) || !c.Take(':'))
                    return false;
                if (!Value(out[std::string(key)]))
                    return false;
            } while (c.Take(','));
            return c.Take('}');
        }
        return c.Scalar(out);
    }
};

} // namespace

// Counts both bracket kinds alike and ignores those in strings, so [{"a":"]]"}] gives 2. Past a
// limit of zero or more it returns limit + 1 at once; `where` is written only then.
int JsonNestingDepth(std::string_view text, int limit, std::size_t* where)
{
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // The character after a backslash is passed over, so an escaped quote does not end the
            // string and an escaped backslash does not escape the quote after it.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > limit) {
                    if (where)
                        *where = i;
                    return deepest;
                }
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            // A stray closer at depth 0 is ignored; a negative count would hide later nesting from
            // the limit.
            --depth;
        }
    }
    return deepest;
}

// `out` is null after any false return, and `error` is written only on failure. Only the library's
// own exceptions are caught; others, such as std::bad_alloc, pass to the caller.
bool TryParseJsonLimited(
    std::string_view text, const std::string& what, nlohmann::json& out, std::string& error, int maxDepth)
{
    std::size_t where = 0;
    out = nullptr;
    if (JsonNestingDepth(text, maxDepth, &where) > maxDepth) {
        error = Prefix(what) + "not valid JSON (nested deeper than " + std::to_string(maxDepth) + " levels) at byte "
            + std::to_string(where) + " near " + Quoted(text, where);
        return false;
    }
    // A false here is no verdict on the text: the quick reader also gives up on valid input such
    // as strings with escapes, so the library reads it again from the start.
    if (QuickJson(text).Document(out))
        return true;
    try {
        out = nlohmann::json::parse(text.begin(), text.end());
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        // `byte` counts from 1 and points just past the offending character.
        std::size_t at = e.byte > 0 ? e.byte - 1 : 0;
        // The excerpt starts up to 16 bytes early to show what led to the error: byte 31 gives at
        // = 30 and from = 14.
        std::size_t from = at > 16 ? at - 16 : 0;
        error = Prefix(what) + "not valid JSON (" + ShortReason(e.what()) + ") at byte " + std::to_string(at) + " near "
            + Quoted(text, std::min(from, text.size()));
    } catch (const nlohmann::json::exception& e) {
        // Number overflow (1e400) and the like: the library names no position.
        error = Prefix(what) + "not valid JSON (" + ShortReason(e.what()) + ")";
    }
    out = nullptr;
    return false;
}

nlohmann::json ParseJsonLimited(std::string_view text, const std::string& what, int maxDepth)
{
    nlohmann::json j;
    std::string error;
    if (!TryParseJsonLimited(text, what, j, error, maxDepth))
        throw DataError(error);
    return j;
}

// An offset past the end is pulled back to it. The dots come on top of `maxChars`: "abcdef" from 2
// with 3 characters gives "...cde...".
std::string TextExcerpt(std::string_view text, std::size_t offset, std::size_t maxChars)
{
    if (offset > text.size())
        offset = text.size();
    std::string_view part = text.substr(offset, maxChars);
    std::string out = offset > 0 ? "..." : "";
    // The cast matters where char is signed: bytes from 0x80 up would be negative, compare below
    // 0x20 and turn into spaces.
    for (char c : part)
        out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? ' ' : c;
    if (offset + part.size() < text.size())
        out += "...";
    return out;
}

std::string JsonExcerpt(const nlohmann::json& value, std::size_t maxChars)
{
    std::string out;
    bool cut = false;
    AppendExcerpt(value, out, maxChars, 0, cut);
    // The size test catches a last piece that ran over without setting `cut`: 12345 with a limit
    // of 3 gives "123...".
    if (cut || out.size() > maxChars) {
        out.resize(std::min(out.size(), maxChars));
        out += "...";
    }
    return out;
}

bool JsonToDouble(const nlohmann::json& value, double& out, std::string& error)
{
    if (!value.is_number()) {
        error = "expected a number, found " + JsonExcerpt(value);
        return false;
    }
    double d = value.get<double>();
    if (!std::isfinite(d)) {
        error = "the number is not finite";
        return false;
    }
    out = d;
    return true;
}

bool JsonToFloat(const nlohmann::json& value, float& out, std::string& error)
{
    double d = 0;
    if (!JsonToDouble(value, d, error))
        return false;
    // Checked while still a double, because converting an out-of-range double to float is
    // undefined behaviour.
    if (std::fabs(d) > double(FLT_MAX)) {
        error = JsonExcerpt(value) + " is out of range for a 32-bit float";
        return false;
    }
    out = float(d);
    return true;
}

bool JsonToInt64(const nlohmann::json& value, std::int64_t& out, std::string& error, std::int64_t min, std::int64_t max)
{
    std::int64_t v = 0;
    // Unsigned has to be asked first, since is_number_integer is true for unsigned values too, and
    // reading one above INT64_MAX as int64 would wrap.
    if (value.is_number_unsigned()) {
        std::uint64_t u = value.get<std::uint64_t>();
        if (u > std::uint64_t(INT64_MAX)) {
            error = JsonExcerpt(value) + " is out of range";
            return false;
        }
        v = std::int64_t(u);
    } else if (value.is_number_integer()) {
        v = value.get<std::int64_t>();
    } else if (value.is_number_float()) {
        // A value is whole when floor leaves it unchanged, so 3.0 passes and 3.5 does not. The
        // range test must precede the cast, which is undefined outside it; -2^63 itself fits.
        double d = value.get<double>();
        // 2^63 as a double is exact; anything at or above it does not fit.
        if (!std::isfinite(d) || d != std::floor(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0) {
            error = "expected a whole number, found " + JsonExcerpt(value);
            return false;
        }
        v = std::int64_t(d);
    } else {
        error = "expected a whole number, found " + JsonExcerpt(value);
        return false;
    }
    // Both bounds are inclusive and apply to the converted value, so 12.0 with a max of 10 is
    // reported as 12.
    if (v < min || v > max) {
        error = std::to_string(v) + " is out of range (" + std::to_string(min) + " to " + std::to_string(max) + ")";
        return false;
    }
    out = v;
    return true;
}

} // namespace engine

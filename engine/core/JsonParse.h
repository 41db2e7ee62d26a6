#pragma once
// The one way data files are turned into JSON, and the short excerpts error
// messages quote. Every loader (templates, scenes, machines, render assets,
// tables, save and settings files) parses through ParseJsonLimited or
// TryParseJsonLimited, so that
//  - every failure (syntax, a number outside the double range such as 1e400,
//    nesting deeper than the limit) is one DataError / one error text naming
//    `what` (the file, bundle or asset) with the byte position and a short
//    excerpt, never the library's bare message;
//  - nesting is bounded before the parser runs (a flat scan, no recursion), so
//    nothing later that recurses over the value (copying, dumping, reading a
//    tree) can overflow the stack.
// Excerpts are at most a few dozen characters: a broken 300 KB table never
// lands whole in a log line.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

// Deepest nesting of arrays and objects accepted (the deepest shipped file,
// a scene, nests 13 levels).
inline constexpr int JsonMaxDepth = 64;
// Longest excerpt of text or JSON quoted in an error message.
inline constexpr std::size_t JsonExcerptChars = 48;

// Parses `text`; throws DataError "<what>: not valid JSON (<reason>) at byte N near "<excerpt>"" (no
// "<what>: " when `what` is empty).
nlohmann::json ParseJsonLimited(std::string_view text, const std::string& what, int maxDepth = JsonMaxDepth);
// The same without throwing: false with `error` filled (the DataError's text).
bool TryParseJsonLimited(std::string_view text, const std::string& what, nlohmann::json& out, std::string& error,
    int maxDepth = JsonMaxDepth);

// The nesting depth of `text` (brackets outside strings), stopping early once
// it exceeds `limit`; `where` gets the byte offset of the first bracket past
// the limit. Malformed text is not diagnosed here (the parser does that).
int JsonNestingDepth(std::string_view text, int limit, std::size_t* where = nullptr);

// At most `maxChars` characters of `text` from `offset`, control characters
// shown as spaces, "..." marking a cut.
std::string TextExcerpt(std::string_view text, std::size_t offset = 0, std::size_t maxChars = JsonExcerptChars);
// A compact rendering of `value` cut after about `maxChars` characters (deep
// or long values end in "..."); never serialises the whole value.
std::string JsonExcerpt(const nlohmann::json& value, std::size_t maxChars = JsonExcerptChars);

// Range-checked number reads: false (with `error`, e.g. "expected a number",
// "1e+39 is out of range for a 32-bit float") when `value` is not a number,
// is not finite, or does not fit. Integers accept whole floating values
// (3.0) but not fractions.
bool JsonToFloat(const nlohmann::json& value, float& out, std::string& error);
bool JsonToDouble(const nlohmann::json& value, double& out, std::string& error);
bool JsonToInt64(const nlohmann::json& value, std::int64_t& out, std::string& error, std::int64_t min = INT64_MIN,
    std::int64_t max = INT64_MAX);

} // namespace engine

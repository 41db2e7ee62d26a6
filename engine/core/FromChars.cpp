/*
 * Rebuilds the std::from_chars contract on top of strtod and strtof, which accept more than it
 * allows. ParseFloating turns away or cuts short the forms only the C functions take, converts a
 * copy and maps the end pointer back into the caller's range. The two overloads differ only in the
 * conversion they pass in.
 */
#include "engine/core/FromChars.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace engine::detail {

namespace {

bool IsStartOfNumber(char c)
{
    // The letters let inf and nan through; the C function then decides whether the word is
    // complete.
    return (c >= '0' && c <= '9') || c == '.' || c == 'i' || c == 'I' || c == 'n' || c == 'N';
}

template <class F, class Convert>
std::from_chars_result ParseFloating(const char* first, const char* last, F& value, Convert convert)
{
    const char* p = first;
    const bool negative = p != last && *p == '-';
    if (negative)
        ++p;
    if (p == last || !IsStartOfNumber(*p))
        return { first, std::errc::invalid_argument };
    // std::from_chars reads no hexadecimal: "0x1p3" is the number 0 followed by "x1p3".
    if (last - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        value = negative ? F(-0.0) : F(0.0);
        return { p + 1, std::errc() };
    }
    // The C functions need a terminating null, which the caller's range need not have.
    const std::string text(first, last);
    char* end = nullptr;
    // The C functions set errno on a range error but do not clear it on success, so an old ERANGE
    // would be mistaken for theirs.
    errno = 0;
    const F parsed = convert(text.c_str(), &end);
    const int error = errno;
    if (end == text.c_str())
        return { first, std::errc::invalid_argument };
    const char* ptr = first + (end - text.c_str());
    if (error == ERANGE)
        return { ptr, std::errc::result_out_of_range };
    value = parsed;
    return { ptr, std::errc() };
}

} // namespace

std::from_chars_result FromCharsFallback(const char* first, const char* last, double& value)
{
    return ParseFloating(first, last, value, [](const char* s, char** e) { return std::strtod(s, e); });
}

std::from_chars_result FromCharsFallback(const char* first, const char* last, float& value)
{
    return ParseFloating(first, last, value, [](const char* s, char** e) { return std::strtof(s, e); });
}

} // namespace engine::detail

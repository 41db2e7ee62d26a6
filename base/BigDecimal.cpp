// Construction, conversions, text utilities and comparison of BigDecimal.
// The arithmetic lives in BigDecimalArithmetic.cpp.
#include "base/BigDecimal.h"

#include "base/BigDecimalDigits.h"
#include "engine/core/FromChars.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

using bigdecimal_detail::Digits;
using bigdecimal_detail::IsDigit;
using bigdecimal_detail::SplitNumber;

namespace {

// The general number format: shortest plain or exponent text of at most
// `precision` significant digits, "." as separator whatever the locale.
template <class Float> std::string GeneralText(Float number, int precision)
{
    // NaN, infinities and zero leave here, since the digit handling below needs a finite, non-zero
    // number; negative zero also becomes plain "0".
    if (std::isnan(number)) {
        return "NaN";
    }
    if (std::isinf(number)) {
        return number > 0 ? "Infinity" : "-Infinity";
    }
    if (number == 0) {
        return "0";
    }
    char buf[64];
    // One digit stands before the point, so precision - 1 decimals give exactly `precision`
    // rounded digits: 12.5 at precision 7 becomes "1.250000e+01". The rest only rearranges these
    // digits.
    const auto res = std::to_chars(buf, buf + sizeof buf, number, std::chars_format::scientific, precision - 1);
    const char* p = buf;
    const bool negative = *p == '-';
    if (negative) {
        ++p;
    }
    char digits[32];
    int count = 0;
    for (; p < res.ptr && *p != 'e'; ++p) {
        if (*p != '.') {
            digits[count++] = *p;
        }
    }
    int exponent = 0;
    // std::from_chars accepts a minus but rejects a plus, so a plus after the 'e' is stepped over.
    std::from_chars(p + 1 + (p[1] == '+'), res.ptr, exponent);
    while (count > 1 && digits[count - 1] == '0') {
        --count;
    }
    std::string out;
    if (negative) {
        out += '-';
    }
    // Exponents from -4 to precision - 1 give plain text. 0.0001234 has exponent -4 and gets three
    // zeros after "0."; 1500 has digits "15" and exponent 3, so two zeros are appended; 12.5 has
    // digits "125" and exponent 1, so the point goes after the second digit.
    if (exponent > -5 && exponent < precision) {
        if (exponent < 0) {
            out += "0.";
            out.append(static_cast<size_t>(-exponent - 1), '0');
            out.append(digits, static_cast<size_t>(count));
        } else if (count <= exponent + 1) {
            out.append(digits, static_cast<size_t>(count));
            out.append(static_cast<size_t>(exponent + 1 - count), '0');
        } else {
            out.append(digits, static_cast<size_t>(exponent) + 1);
            out += '.';
            out.append(digits + exponent + 1, static_cast<size_t>(count - exponent - 1));
        }
        return out;
    }
    out += digits[0];
    if (count > 1) {
        out += '.';
        out.append(digits + 1, static_cast<size_t>(count - 1));
    }
    out += exponent < 0 ? "E-" : "E+";
    const int magnitude = exponent < 0 ? -exponent : exponent;
    // The exponent has at least two digits: 0.00001 becomes "1E-05".
    if (magnitude < 10) {
        out += '0';
    }
    out += std::to_string(magnitude);
    return out;
}

bool IsSpace(char c)
{
    // The range from tab to carriage return also covers line feed, vertical tab and form feed,
    // independent of the locale.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view TrimSpaces(std::string_view s)
{
    while (!s.empty() && IsSpace(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsSpace(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

[[noreturn]] void ThrowFormat(const std::string& text, const char* type)
{
    throw NumberFormatError("BigDecimal: \"" + text + "\" is not a " + type);
}

[[noreturn]] void ThrowOverflow(const std::string& text, const char* type)
{
    throw NumberOverflowError("BigDecimal: \"" + text + "\" is out of range for " + type);
}

// Whole number of type T: optional white space around, one optional sign,
// at least one digit.
template <class T> T ParseWhole(const std::string& text, const char* type)
{
    // Only truly empty text counts as zero; text of nothing but white space is trimmed to nothing
    // below and raises the format error.
    if (text.empty()) {
        return 0;
    }
    std::string_view s = TrimSpaces(text);
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) {
        ThrowFormat(text, type);
    }
    // All characters are checked before any arithmetic, so "99999999999x" is reported as malformed
    // and not as out of range.
    for (char c : s) {
        if (!IsDigit(c)) {
            ThrowFormat(text, type);
        }
    }
    using Wide = unsigned long long;
    // The largest magnitude allowed for this sign: for int32_t 2147483647, or 2147483648 when
    // negative. An unsigned type gets 0 for negative text, so "-0" passes and "-1" overflows.
    const Wide limit = negative ? (std::is_signed_v<T> ? Wide(std::numeric_limits<T>::max()) + 1 : 0)
                                : Wide(std::numeric_limits<T>::max());
    Wide magnitude = 0;
    for (char c : s) {
        const unsigned digit = static_cast<unsigned>(c - '0');
        // Tests before multiplying, so magnitude itself cannot wrap. The second condition is
        // needed when digit exceeds limit, because limit - digit then wraps to a huge value and
        // the first condition misses it.
        if (magnitude > (limit - digit) / 10 || digit > limit) {
            ThrowOverflow(text, type);
        }
        magnitude = magnitude * 10 + digit;
    }
    if (!negative) {
        return static_cast<T>(magnitude);
    }
    if constexpr (std::is_signed_v<T>) {
        // Negates in two steps because the magnitude of the minimum does not fit in T: 2147483648
        // becomes -2147483647 - 1.
        return magnitude == 0 ? T(0) : static_cast<T>(-static_cast<T>(magnitude - 1) - 1);
    } else {
        return 0;
    }
}

// Decimal exponent of the leading non-zero digit of a plain or exponent
// number text without sign; used only to tell overflow from underflow.
long long LeadingExponent(std::string_view s)
{
    const size_t e = std::min(s.find_first_of("eE"), s.size());
    const std::string_view mantissa = s.substr(0, e);
    const size_t dot = std::min(mantissa.find('.'), mantissa.size());
    const size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos) {
        // An all-zero mantissa has no leading digit; returning here also keeps the exponent from
        // being added to the minimum, which would overflow.
        return std::numeric_limits<long long>::min();
    }
    // Power of ten of the first non-zero digit: "123.4" gives 2, "0.05" gives -2.
    long long lead = first < dot ? static_cast<long long>(dot - first) - 1 : -static_cast<long long>(first - dot);
    long long exponent = 0;
    size_t i = e + 1;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    for (; i < s.size(); ++i) {
        // Stops accumulating once the exponent reaches a billion, so an absurdly long one cannot
        // overflow long long and still keeps its direction.
        if (exponent < 1000000000LL) {
            exponent = exponent * 10 + (s[i] - '0');
        }
    }
    return lead + (negative ? -exponent : exponent);
}

template <class Float> Float ParseFloating(const std::string& text, const char* type)
{
    if (text.empty()) {
        return 0;
    }
    std::string_view s = TrimSpaces(text);
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s == "Infinity") {
        return negative ? -std::numeric_limits<Float>::infinity() : std::numeric_limits<Float>::infinity();
    }
    if (s == "NaN") {
        return std::numeric_limits<Float>::quiet_NaN();
    }
    // The sign is already consumed, so a second one as in "+-5" is refused here, as are other
    // spellings of the special values such as "inf".
    if (s.empty() || !(IsDigit(s[0]) || s[0] == '.')) {
        ThrowFormat(text, type);
    }
    Float result = 0;
    const auto res = engine::FromChars(s.data(), s.data() + s.size(), result);
    // Trailing characters make the text malformed, even when a valid number precedes them.
    if (res.ptr != s.data() + s.size() || res.ec == std::errc::invalid_argument) {
        ThrowFormat(text, type);
    }
    if (res.ec == std::errc::result_out_of_range) {
        // Out of range covers both directions: "1e999" has leading exponent 999 and raises, while
        // "1e-999" quietly becomes zero.
        if (LeadingExponent(s) > 0) {
            ThrowOverflow(text, type);
        }
        result = 0;
    }
    return negative ? -result : result;
}

} // namespace

// Stores the character as UTF-8 text, not as its numeric code: 0xE9 becomes the two bytes C3 A9,
// 0x20AC the three bytes E2 82 AC.
BigDecimal::BigDecimal(char16_t character)
{
    const unsigned c = character;
    if (c < 0x80) {
        value.assign(1, static_cast<char>(c));
    } else if (c < 0x800) {
        value += static_cast<char>(0xC0 | (c >> 6));
        value += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        value += static_cast<char>(0xE0 | (c >> 12));
        value += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        value += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Seven significant digits hide the binary error of a float: 0.1f is stored as "0.1".
BigDecimal::BigDecimal(float number)
    : value(GeneralText(number, 7))
{
}

// Fifteen digits do the same for double, so 0.1 + 0.2 is stored as "0.3".
BigDecimal::BigDecimal(double number)
    : value(GeneralText(number, 15))
{
}

// The four whole-number conversions accept digits only: "3.0" and "1E+20" both raise the format
// error instead of being truncated or expanded.
int32_t BigDecimal::toInt() const
{
    return ParseWhole<int32_t>(value, "32-bit integer");
}
uint32_t BigDecimal::toUInt() const
{
    return ParseWhole<uint32_t>(value, "32-bit unsigned integer");
}
int64_t BigDecimal::toLong() const
{
    return ParseWhole<int64_t>(value, "64-bit integer");
}
uint64_t BigDecimal::toULong() const
{
    return ParseWhole<uint64_t>(value, "64-bit unsigned integer");
}
float BigDecimal::toFloat() const
{
    return ParseFloating<float>(value, "float");
}
double BigDecimal::toDouble() const
{
    return ParseFloating<double>(value, "double");
}

std::string BigDecimal::getLeftOfDot(const std::string& text)
{
    const size_t dot = text.find('.');
    if (dot == std::string::npos) {
        return text;
    }
    // Text without digits before the point gets a zero, and the sign is kept: "-.5" gives "-0".
    if (dot == 1 && text[0] == '-') {
        return "-0";
    }
    if (dot == 0) {
        return "0";
    }
    return text.substr(0, dot);
}

std::string BigDecimal::getDecPart() const
{
    const size_t dot = value.find('.');
    if (dot == std::string::npos || dot + 1 == value.size()) {
        return "0";
    }
    return value.substr(dot + 1);
}

// Returns the number of decimals, or -1 for malformed text, when the outputs may be partly set.
// The outputs are positions in s including the sign: "-007.50" gives lsign -1, lint 3 (the '7'),
// ldot 4, lfrac 5 and lscale 2.
int BigDecimal::parse_number(std::string_view s, int& lsign, int& lint, int& ldot, int& lfrac, int& lscale)
{
    const int n = static_cast<int>(s.size());
    lsign = 1;
    lint = ldot = lfrac = lscale = 0;
    int start = 0;
    if (n > 0 && (s[0] == '-' || s[0] == '+')) {
        lsign = s[0] == '-' ? -1 : 1;
        start = 1;
    }
    if (start >= n) {
        return -1;
    }
    ldot = start;
    while (ldot < n && IsDigit(s[ldot])) {
        ++ldot;
    }
    lfrac = ldot;
    if (ldot < n && s[ldot] == '.') {
        lscale = n - ldot - 1;
        lfrac = ldot + 1;
    }
    for (int i = lfrac; i < n; ++i) {
        if (!IsDigit(s[i])) {
            return -1;
        }
    }
    lint = start;
    // Skips leading zeros but keeps the last integer digit, so "000" still has one.
    while (lint + 1 < ldot && s[lint] == '0') {
        ++lint;
    }
    // A point with nothing after it, as in "5.", is treated as if there were no fraction.
    if (lscale == 0 && lfrac > ldot) {
        lfrac = ldot;
    }
    // Whole "-0" loses its sign; "-0.00" has decimals and keeps it.
    if (lsign == -1 && lscale == 0 && lint < n && s[lint] == '0') {
        lsign = 1;
    }
    return lscale;
}

std::string BigDecimal::createBigDecimalString(char character, int string_size)
{
    // A negative size would turn into a huge size_t, so anything below 1 gives empty text.
    return string_size < 1 ? std::string() : std::string(static_cast<size_t>(string_size), character);
}

std::string BigDecimal::trimTrailingZeros(std::string input)
{
    // Without a point the zeros are significant: "100" must stay, while "1.500" becomes "1.5" and
    // "2.00" becomes "2".
    if (input.find('.') == std::string::npos) {
        return input;
    }
    size_t end = input.size();
    while (end > 0 && input[end - 1] == '0') {
        --end;
    }
    if (end > 0 && input[end - 1] == '.') {
        --end;
    }
    input.resize(end);
    return input;
}

std::string BigDecimal::_zero(int scale)
{
    if (scale <= 0) {
        return "0";
    }
    std::string out(static_cast<size_t>(scale) + 3, '0');
    out[1] = '.';
    return out;
}

int BigDecimal::CompareTo(const std::string& left, const std::string& right, int scale)
{
    const std::string_view l = left.empty() ? std::string_view("0") : std::string_view(left);
    const std::string_view r = right.empty() ? std::string_view("0") : std::string_view(right);
    // INT_MIN stands for "use the class-wide _scale"; other negative scales count as 0.
    if (scale == INT_MIN) {
        scale = _scale;
    }
    if (scale < 0) {
        scale = 0;
    }
    Digits a;
    Digits b;
    if (!SplitNumber(l, a) || !SplitNumber(r, b)) {
        // Text that does not split as a number yields 0, the same result as equality.
        return 0;
    }
    if (a.sign != b.sign) {
        return (a.sign - b.sign) / 2;
    }
    const int c = bigdecimal_detail::CompareMagnitudes(a, b, static_cast<size_t>(scale));
    // With both numbers negative, the larger magnitude is the smaller value, so the result flips.
    return a.sign < 0 ? -c : c;
}

void BigDecimal::round(int scale)
{
    // A scale below 1 leaves the value as it is.
    if (scale >= 1) {
        value = round(value, scale);
    }
}

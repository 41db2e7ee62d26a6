#pragma once
// BigDecimal: a decimal number kept as its text ("1500", "-2.75"). Gold,
// prices, rewards and summed hit points use it because they outgrow every
// machine number.
//
// The text is stored exactly as given and only the results of the arithmetic
// are normalised (no leading zeros, no trailing fraction zeros, no "-0").
// Valid texts: optional "+"/"-", digits, optionally "." and digits, at least
// one character after the sign. Anything else (exponent forms, spaces,
// separators) is invalid; the operations give documented fallback texts for
// invalid operands instead of failing. An empty text counts as "0".
//
// Scales: the operations take a scale (fraction digits kept by division and
// rounding, looked at by comparison). INT_MIN means "the shared default",
// which is 100 until setscale changes it; a negative scale counts as 0.
// The shared default is not thread-safe: use from one thread only.

#include <climits>
#include <concepts>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

// Text that is not a plain number where one is required (toInt, toDouble...).
class NumberFormatError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// A number that does not fit the asked machine type.
class NumberOverflowError : public std::overflow_error {
public:
    using std::overflow_error::overflow_error;
};

// Division or remainder by zero. what() is "Division By ZERO" for a zero
// divisor and "Divide By ZERO" for an empty one.
class DivideByZeroError : public std::domain_error {
public:
    using std::domain_error::domain_error;
};

namespace bigdecimal_detail {
template <class T>
concept IntegerNumber
    = std::integral<T> && !std::same_as<T,
          bool> && !std::same_as<T, char> && !std::same_as<T, wchar_t> && !std::same_as<T, char8_t> && !std::same_as<T, char16_t> && !std::same_as<T, char32_t>;
}

class BigDecimal {
public:
    static inline const std::string ONE = "1";
    static inline const std::string ZERO = "0";
    static inline const std::string TEN = "10";

    std::string value;

    BigDecimal() = default;
    BigDecimal(std::string text)
        : value(std::move(text))
    {
    }
    BigDecimal(const char* text)
        : value(text ? text : "")
    {
    }
    explicit BigDecimal(char16_t character);
    explicit BigDecimal(char character)
        : value(1, character)
    {
    }
    // Any integer type: its decimal text.
    template <bigdecimal_detail::IntegerNumber T>
    BigDecimal(T number)
        : value(IntegerText(number))
    {
    }
    // General format, "." always: up to 7 significant digits, exponent form
    // ("1E-05", "1.234568E+07") at decimal exponents <= -5 or >= 7.
    BigDecimal(float number);
    // The same with up to 15 significant digits, exponent form from 15 up.
    BigDecimal(double number);

    // Whole-number conversions: surrounding white space and a sign are
    // allowed; a point or other characters throw NumberFormatError, out of
    // range throws NumberOverflowError; an empty text gives 0.
    int32_t toInt() const;
    uint32_t toUInt() const;
    int64_t toLong() const;
    uint64_t toULong() const;
    // Float conversions accept plain and exponent forms, "Infinity", "NaN".
    float toFloat() const;
    double toDouble() const;
    explicit operator int32_t() const { return toInt(); }
    explicit operator float() const { return toFloat(); }
    explicit operator double() const { return toDouble(); }

    const std::string& ToString() const { return value; }

    // Text parts (no normalisation): "12.5" -> "12", "-0.5" -> "-0",
    // ".5" -> "0"; fraction "12.50" -> "50", "12" and "12." -> "0".
    static std::string getLeftOfDot(const std::string& text);
    std::string getIntPart() const { return getLeftOfDot(value); }
    BigDecimal GetIntPart() const { return BigDecimal(getIntPart()); }
    std::string getDecPart() const;

    // Shared default scale (fraction digits); a negative n sets 0.
    static void setscale(int n) { _scale = n < 0 ? 0 : n; }
    static int getscale() { return _scale; }

    // Splits a non-empty text: sign (-1/+1), index of the first integer digit
    // with leading zeros skipped (one digit always kept), index of the end of
    // the integer digits, index of the first fraction digit and the count of
    // fraction digits. Returns that count, or -1 for an invalid text.
    static int parse_number(std::string_view s, int& lsign, int& lint, int& ldot, int& lfrac, int& lscale);
    // string_size copies of character (none below 1).
    static std::string createBigDecimalString(char character, int string_size);
    // "3.7500" -> "3.75", "4.000" -> "4"; texts without "." unchanged.
    static std::string trimTrailingZeros(std::string input);
    // "0" for scale 0, else "0." and scale + 1 zeros (negative counts as 0).
    static std::string _zero(int scale);

    // Exact sum, difference and product, normalised. Invalid operand:
    // _zero(scale).
    static std::string Add(const std::string& left, const std::string& right, int scale = INT_MIN);
    static std::string Subtract(const std::string& left, const std::string& right, int scale = INT_MIN);
    static std::string Multiply(const std::string& left, const std::string& right, int scale = INT_MIN);
    // Quotient cut (not rounded) after scale fraction digits, normalised.
    // Empty left: _zero(scale); empty right: DivideByZeroError("Divide By
    // ZERO"); invalid operand: "0"; zero divisor: "Division By ZERO".
    static std::string Divide(const std::string& left, const std::string& right, int scale = INT_MIN);
    // Remainder of the integer parts; right must have 1 to 18 integer digits
    // (else "0"); a negative left gives a "-" even before 0 ("-0").
    static std::string Modulus(const std::string& left, const std::string& right, int scale = INT_MIN);
    // left raised to the whole part of right (exact). Negative exponent: "0".
    // Throws std::length_error when a product would pass kMaxPowDigits.
    static std::string Pow(const std::string& left, const std::string& right, int scale = INT_MIN);
    static constexpr size_t kMaxPowDigits = 200000;
    // Half-up rounding to scale fraction digits: exactly scale digits, unless a
    // carry ran through nines, then the fraction ends at the raised digit.
    static std::string round(const std::string& left, int scale = INT_MIN);
    // Replaces value by round(value, scale) when scale >= 1.
    void round(int scale);

    // -1, 0, +1 looking at no more than scale fraction digits. An invalid text
    // compares equal to everything; -0.0 is below 0.
    static int CompareTo(const std::string& left, const std::string& right, int scale = INT_MIN);

    // Identical text ("1.0" and "1" differ here while == finds them equal).
    bool Equals(const BigDecimal& other) const { return value == other.value; }
    // An absent (null) operand is never equal.
    bool Equals(const BigDecimal* other) const { return other && Equals(*other); }
    static bool Equals(const BigDecimal* a, const BigDecimal* b)
    {
        if (!a || !b) {
            return !a && !b;
        }
        return a->Equals(*b);
    }
    int GetHashCode() const { return 0; }

    friend BigDecimal operator+(const BigDecimal& a, const BigDecimal& b) { return Add(a.value, b.value); }
    friend BigDecimal operator-(const BigDecimal& a, const BigDecimal& b) { return Subtract(a.value, b.value); }
    friend BigDecimal operator*(const BigDecimal& a, const BigDecimal& b) { return Multiply(a.value, b.value); }
    friend BigDecimal operator/(const BigDecimal& a, const BigDecimal& b) { return Divide(a.value, b.value); }
    friend BigDecimal operator%(const BigDecimal& a, const BigDecimal& b) { return Modulus(a.value, b.value); }
    // Power (not exclusive or).
    friend BigDecimal operator^(const BigDecimal& a, const BigDecimal& b) { return Pow(a.value, b.value); }
    BigDecimal& operator+=(const BigDecimal& b)
    {
        value = Add(value, b.value);
        return *this;
    }
    BigDecimal& operator-=(const BigDecimal& b)
    {
        value = Subtract(value, b.value);
        return *this;
    }
    BigDecimal& operator*=(const BigDecimal& b)
    {
        value = Multiply(value, b.value);
        return *this;
    }
    BigDecimal& operator/=(const BigDecimal& b)
    {
        value = Divide(value, b.value);
        return *this;
    }
    BigDecimal& operator%=(const BigDecimal& b)
    {
        value = Modulus(value, b.value);
        return *this;
    }

    friend bool operator<(const BigDecimal& a, const BigDecimal& b) { return CompareTo(a.value, b.value) < 0; }
    friend bool operator<=(const BigDecimal& a, const BigDecimal& b) { return CompareTo(a.value, b.value) <= 0; }
    friend bool operator>(const BigDecimal& a, const BigDecimal& b) { return CompareTo(a.value, b.value) > 0; }
    friend bool operator>=(const BigDecimal& a, const BigDecimal& b) { return CompareTo(a.value, b.value) >= 0; }
    friend bool operator==(const BigDecimal& a, const BigDecimal& b) { return CompareTo(a.value, b.value) == 0; }
    friend bool operator!=(const BigDecimal& a, const BigDecimal& b) { return CompareTo(a.value, b.value) != 0; }

private:
    static inline int _scale = 100;

    template <class T> static std::string IntegerText(T number)
    {
        if constexpr (std::is_signed_v<T>) {
            return std::to_string(static_cast<long long>(number));
        } else {
            return std::to_string(static_cast<unsigned long long>(number));
        }
    }
};

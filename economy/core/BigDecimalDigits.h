#pragma once
// Internal to BigDecimal: the digits of a parsed number text and scratch
// storage that stays on the stack for short numbers. Not for game code.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace bigdecimal_detail {

// A valid number text split into views of the original text. intDigits has
// its leading zeros skipped but is never empty: a missing integer part
// (".5") reads as "0". sign follows the text rule: "-0" and "-0." are
// positive, "-0.0" stays negative.
struct Digits {
    int sign = 1;
    std::string_view intDigits;
    std::string_view fracDigits;

    bool IntIsZero() const { return intDigits.size() == 1 && intDigits[0] == '0'; }
};

inline bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// False for an invalid text. The text must not be empty.
inline bool SplitNumber(std::string_view s, Digits& out)
{
    const size_t n = s.size();
    size_t start = 0;
    out.sign = 1;
    if (s[0] == '-' || s[0] == '+') {
        out.sign = s[0] == '-' ? -1 : 1;
        start = 1;
        if (n == 1) {
            return false;
        }
    }
    size_t dot = start;
    while (dot < n && IsDigit(s[dot])) {
        ++dot;
    }
    size_t frac = dot;
    if (dot < n) {
        if (s[dot] != '.') {
            return false;
        }
        frac = dot + 1;
        for (size_t i = frac; i < n; ++i) {
            if (!IsDigit(s[i])) {
                return false;
            }
        }
    }
    size_t lint = start;
    while (lint + 1 < dot && s[lint] == '0') {
        ++lint;
    }
    const size_t fracCount = n - frac;
    if (lint == dot) {
        out.intDigits = std::string_view("0", 1);
    } else {
        out.intDigits = s.substr(lint, dot - lint);
    }
    out.fracDigits = s.substr(frac, fracCount);
    // A zero written without fraction digits is positive ("-0", "-00.").
    if (out.sign < 0 && fracCount == 0 && lint < dot && s[lint] == '0') {
        out.sign = 1;
    }
    return true;
}

// Magnitude comparison looking at no more than maxFrac fraction digits.
inline int CompareMagnitudes(const Digits& a, const Digits& b, size_t maxFrac)
{
    if (a.intDigits.size() != b.intDigits.size()) {
        return a.intDigits.size() < b.intDigits.size() ? -1 : 1;
    }
    const int c = std::memcmp(a.intDigits.data(), b.intDigits.data(), a.intDigits.size());
    if (c != 0) {
        return c < 0 ? -1 : 1;
    }
    const size_t fa = a.fracDigits.size();
    const size_t fb = b.fracDigits.size();
    const size_t common = std::min(std::min(fa, fb), maxFrac);
    const int f = std::memcmp(a.fracDigits.data(), b.fracDigits.data(), common);
    if (f != 0) {
        return f < 0 ? -1 : 1;
    }
    // Past the shorter fraction a missing digit is "0": the longer side is
    // larger as soon as it shows a non-zero digit.
    const size_t limit = std::min(std::max(fa, fb), maxFrac);
    for (size_t i = common; i < limit; ++i) {
        if (i < fa && a.fracDigits[i] != '0') {
            return 1;
        }
        if (i < fb && b.fracDigits[i] != '0') {
            return -1;
        }
    }
    return 0;
}

// Storage of N elements inline, more on the heap.
template <class T, size_t N> class Scratch {
public:
    explicit Scratch(size_t count)
    {
        if (count > N) {
            heapItems = std::make_unique_for_overwrite<T[]>(count);
            items = heapItems.get();
        } else {
            items = inlineItems;
        }
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    T* data() { return items; }
    T& operator[](size_t i) { return items[i]; }

private:
    T inlineItems[N];
    std::unique_ptr<T[]> heapItems;
    T* items;
};

} // namespace bigdecimal_detail

#pragma once
// Internal to BigDecimal: the digits of a parsed number text and scratch
// storage that stays on the stack for short numbers. Not for game code.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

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

// Per-thread scratch memory shared by every operation on that thread, taken
// and given back in stack order. It grows to the largest need seen and is
// then reused, so an operation on long numbers allocates nothing but its
// result once the thread has seen numbers that long. Offsets are counted
// across blocks: a block outgrown while still in use is retired (kept alive)
// and the new one is large enough for every offset handed out, so live
// scratch never moves. Retired blocks go when the stack is empty again; so
// does a block above kKeepBytes (one huge power must not pin its memory).
class ScratchArena {
public:
    static constexpr size_t kKeepBytes = size_t(1) << 20;

    static ScratchArena& Local()
    {
        thread_local ScratchArena arena;
        return arena;
    }
    size_t Mark() const { return used; }
    void* Take(size_t bytes, size_t align)
    {
        const size_t start = (used + align - 1) & ~(align - 1);
        if (start + bytes > capacity) {
            Grow(start + bytes);
        }
        used = start + bytes;
        return block.get() + start;
    }
    void Release(size_t mark)
    {
        used = mark;
        if (used == 0) {
            retired.clear();
            if (capacity > kKeepBytes) {
                block.reset();
                capacity = 0;
            }
        }
    }

private:
    void Grow(size_t need)
    {
        if (block) {
            retired.push_back(std::move(block));
        }
        capacity = std::max(need, capacity * 2);
        block = std::make_unique_for_overwrite<unsigned char[]>(capacity);
    }
    std::unique_ptr<unsigned char[]> block;
    size_t capacity = 0;
    size_t used = 0;
    std::vector<std::unique_ptr<unsigned char[]>> retired;
};

// Storage of N elements inline, more from the thread's scratch arena.
// Scratch objects are locals: they end in the reverse order they began.
template <class T, size_t N> class Scratch {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    explicit Scratch(size_t count)
    {
        if (count > N) {
            ScratchArena& arena = ScratchArena::Local();
            mark = arena.Mark();
            items = static_cast<T*>(arena.Take(count * sizeof(T), alignof(T)));
            fromArena = true;
        } else {
            items = inlineItems;
        }
    }
    ~Scratch()
    {
        if (fromArena) {
            ScratchArena::Local().Release(mark);
        }
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    T* data() { return items; }
    T& operator[](size_t i) { return items[i]; }

private:
    T inlineItems[N];
    T* items;
    size_t mark = 0;
    bool fromArena = false;
};

} // namespace bigdecimal_detail

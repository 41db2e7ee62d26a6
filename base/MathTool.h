#pragma once
// MathTool: short display texts of numbers ("12K", "345M", "7AB", "MAX") and
// a generic swap. Gold amounts step by thousands from 10000 up, unit
// attributes from 1000 up. Class-wide, no state.

#include "base/BigDecimal.h"

#include <cstdint>
#include <string>
#include <utility>

class MathTool {
public:
    // "9999", "10K" (from 10^4), "10M" (10^7), "10B" (10^10), "10AA" (10^13)
    // ... "1000ZZ", then "MAX" from 10^2041. Fractions are cut.
    static std::string GetGameGoldText(const BigDecimal& number);
    // The shown number (below 10000) of a gold amount; adds the thousands
    // steps taken to index (pass 0). A text that is not a number takes one
    // step and shows 0.
    static int32_t getGameGold(const BigDecimal& curValue, int& index);
    // "A" + index as a one-letter text (0 gives "A", 25 gives "Z").
    static std::string GetUpperLetter(int index);
    // "999", "1K" (from 1000), "10M" (10^7); "MAX" from 10^10.
    static std::string GetGameAttrText(int64_t number);
    // The shown number of an attribute value; adds the thousands steps to
    // index (pass 0).
    static int64_t getGameAttr(int64_t curValue, int& index);

    template <class T> static void Swap(T& a, T& b)
    {
        T t = std::move(a);
        a = std::move(b);
        b = std::move(t);
    }
};

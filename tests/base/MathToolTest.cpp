// Display texts of gold amounts and unit attributes.
#include "base/MathTool.h"

#include <gtest/gtest.h>

namespace {

// Returns 1 followed by n zeros as text, because the rows below go far beyond any built-in
// integer.
std::string PowerOfTen(size_t n)
{
    std::string s(n + 1, '0');
    s[0] = '1';
    return s;
}

TEST(MathToolGold, TextAtEveryBoundary)
{
    // Suffixes run K, M, B, then AA to ZZ, one per division by 1000. 10^13 takes four divisions to
    // reach 10, hence AA; 26 more steps give BA. ZZ is step 679, which covers 10^2037, so 10^2040
    // shows 1000ZZ and 10^2041, needing one more step, shows MAX. Negative amounts are not
    // shortened.
    const std::pair<std::string, std::string> rows[] = {
        { "0", "0" },
        { "9999", "9999" },
        { "10000", "10K" },
        { "12345", "12K" },
        { "1000000", "1000K" },
        { "9999999", "9999K" },
        { "10000000", "10M" },
        { "9999999999", "9999M" },
        { "10000000000", "10B" },
        { "9999999999999", "9999B" },
        { PowerOfTen(13), "10AA" },
        { PowerOfTen(16), "10AB" },
        { PowerOfTen(13 + 3 * 26), "10BA" },
        { PowerOfTen(2040), "1000ZZ" },
        { std::string(2041, '9'), "9999ZZ" },
        { PowerOfTen(2041), "MAX" },
        { PowerOfTen(5000), "MAX" },
        { "123.9", "123" },
        { "12345.999", "12K" },
        { "0009999.9", "9999" },
        { "+10000", "10K" },
        { "00010000", "10K" },
        { "5.", "5" },
        { ".5", "0" },
        { "", "0" },
        { "-5.5", "-5" },
        { "-0.0", "0" },
        { "-123456789", "-123456789" },
        { "abc", "0K" },
        { "1e5", "0K" },
        { "-", "0K" },
    };
    for (const auto& [value, text] : rows) {
        // The cut keeps failure messages readable, as some values have thousands of digits.
        EXPECT_EQ(MathTool::GetGameGoldText(BigDecimal(value)), text) << value.substr(0, 40);
    }
}

TEST(MathToolGold, StepsMatchRepeatedDivision)
{
    // The shown number and step count equal dividing by 1000 while the value
    // is at least 10000.
    const char* values[] = { "10000", "99999.5", "123456789", "4000000000000.25", "1000000000000000000001",
        "77777777777777777777777777777777777777777.7" };
    for (const char* v : values) {
        BigDecimal slow(v);
        int slowIndex = 0;
        // For 123456789 this passes 123456.789 and stops at 123.456789: two steps, shown as 123.
        while (slow >= 10000) {
            ++slowIndex;
            slow = slow / 1000;
        }
        int index = 0;
        EXPECT_EQ(MathTool::getGameGold(BigDecimal(v), index), slow.GetIntPart().toInt()) << v;
        EXPECT_EQ(index, slowIndex) << v;
    }
    // The step count is added to what the caller passes in: 12345678 takes two divisions to reach
    // 12, so 5 becomes 7.
    int index = 5;
    EXPECT_EQ(MathTool::getGameGold(BigDecimal("12345678"), index), 12);
    EXPECT_EQ(index, 7);
}

// Negative amounts skip the division and must fit an int as they are; this one lies below
// -2147483648.
TEST(MathToolGold, NegativeOutOfIntRangeFails)
{
    EXPECT_THROW(MathTool::GetGameGoldText(BigDecimal("-99999999999")), NumberOverflowError);
}

TEST(MathToolAttr, TextAtEveryBoundary)
{
    // Unlike gold, attributes shorten from 1000 on, so 5000 reads 5K here and 5000 there. M is the
    // last suffix, which makes 10^10 the first MAX.
    const std::pair<int64_t, std::string> rows[] = {
        { 0, "0" },
        { 999, "999" },
        { 1000, "1K" },
        { 1500, "1K" },
        { 5000, "5K" },
        { 9999999, "9999K" },
        { 10000000, "10M" },
        { 9999999999, "9999M" },
        { 10000000000, "MAX" },
        { INT64_MAX, "MAX" },
        { -5000, "-5000" },
        { INT64_MIN, std::to_string(INT64_MIN) },
    };
    for (const auto& [value, text] : rows) {
        EXPECT_EQ(MathTool::GetGameAttrText(value), text) << value;
    }
    EXPECT_EQ(MathTool::GetGameGoldText(BigDecimal(5000)), "5000");
    int index = 0;
    // The number itself has no such cap: 12345678901 goes through 12345678 and 12345 to 12 in
    // three steps.
    EXPECT_EQ(MathTool::getGameAttr(12345678901, index), 12);
    EXPECT_EQ(index, 3);
}

TEST(MathToolMisc, LettersAndSwap)
{
    EXPECT_EQ(MathTool::GetUpperLetter(0), "A");
    EXPECT_EQ(MathTool::GetUpperLetter(25), "Z");
    std::string a = "left";
    std::string b = "right";
    MathTool::Swap(a, b);
    EXPECT_EQ(a, "right");
    EXPECT_EQ(b, "left");
    BigDecimal x(1);
    BigDecimal y(2);
    MathTool::Swap(x, y);
    EXPECT_EQ(x.value, "2");
}

} // namespace

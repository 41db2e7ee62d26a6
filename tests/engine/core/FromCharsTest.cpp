/*
 * Checks the hand-written floating-point reader against std::from_chars, which serves as the
 * oracle, so expected numbers need no table. Each text runs through both readers for double and
 * for float, and error code, stop position and value bits must agree. Two smaller tests cover a
 * range that ends inside a number and the integer route through the public FromChars.
 */
#include "engine/core/FromChars.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace {

// Compares representations, not values: -0 == 0 holds for floats, but their sign bits differ.
std::uint64_t Bits(double v)
{
    return std::bit_cast<std::uint64_t>(v);
}
std::uint32_t Bits(float v)
{
    return std::bit_cast<std::uint32_t>(v);
}

// The fallback must read every form the game's files and flags hold as the
// standard library does: same value bits, same stop position, same error.
template <class F> void ExpectSameAsStd(const std::string& text)
{
    SCOPED_TRACE(text);
    const char* first = text.data();
    const char* last = first + text.size();
    // std::from_chars leaves its output alone on failure, so a fallback that overwrites 42 on a
    // text such as "abc" is caught.
    F expected = F(42), got = F(42);
    auto want = std::from_chars(first, last, expected);
    auto have = engine::detail::FromCharsFallback(first, last, got);
    EXPECT_EQ(have.ec, want.ec);
    EXPECT_EQ(have.ptr - first, want.ptr - first);
    // NaN never equals itself and has many bit patterns, so only being NaN is required.
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(got));
    else
        EXPECT_EQ(Bits(got), Bits(expected)) << got << " vs " << expected;
}

const char* const Inputs[] = { "0", "-0", "1", "1.5", "3.14159265358979323846", "0.1", "2.2250738585072014e-308",
    "1e10", "1E-5", ".5", "5.", "-.25", "123456789012345678901234567890", "0.30000000000000004", "1e400", "-1e400",
    "1e", "1e+", "1.5x", "12abc", "0x1A", "-0x10", "inf", "-Infinity", "nan", "abc", "", "-", "+1", " 1", ".", "e5",
    "1.000000000000000000000000000001", "340282346638528859811704183484516925440", "9.99e-5 tail" };

TEST(FromCharsTest, FallbackReadsDoublesAsTheStandardLibrary)
{
    for (const char* text : Inputs)
        ExpectSameAsStd<double>(text);
}

TEST(FromCharsTest, FallbackReadsFloatsAsTheStandardLibrary)
{
    for (const char* text : Inputs)
        ExpectSameAsStd<float>(text);
}

TEST(FromCharsTest, ReadsOnlyTheGivenRange)
{
    // The range ends before the exponent: the digits after it are not read.
    const std::string text = "2.5e3";
    double value = 0;
    auto r = engine::detail::FromCharsFallback(text.data(), text.data() + 3, value);
    EXPECT_EQ(r.ec, std::errc());
    EXPECT_EQ(r.ptr, text.data() + 3);
    EXPECT_EQ(value, 2.5);
}

TEST(FromCharsTest, IntegersGoToTheStandardLibrary)
{
    const std::string text = "-1234x";
    int value = 0;
    auto r = engine::FromChars(text.data(), text.data() + text.size(), value);
    EXPECT_EQ(r.ec, std::errc());
    EXPECT_EQ(value, -1234);
    // The stop pointer rests on the first unread character, five places in.
    EXPECT_EQ(*r.ptr, 'x');
}

} // namespace

// Tables of BigDecimal results, including the odd ones other code relies on
// (fallback texts for invalid operands, "-0" remainders, invalid texts that
// compare equal to everything).
#include "base/BigDecimal.h"

#include "base/BigDecimalDigits.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

std::string Repeat(char c, size_t n)
{
    return std::string(n, c);
}

// 0. and 101 zeros: the invalid-operand result at the default scale.
const std::string kZero100 = "0." + Repeat('0', 101);

// One call and its exact expected text. The round rows leave right empty because rounding takes
// one operand, and a scale of D asks for the shared default.
struct Row {
    std::string op;
    std::string left;
    std::string right;
    int scale;
    std::string expected;
};

// Looks the operation up by name in a map built on the first call and kept for later ones. An op
// missing from the map makes at() throw std::out_of_range, so a mistyped row fails instead of
// passing unnoticed. The cmp entry turns the integer result into text so that it fits the same
// expected column.
std::string Evaluate(const Row& r)
{
    static const std::map<std::string, std::function<std::string(const Row&)>> ops = {
        { "add", [](const Row& x) { return BigDecimal::Add(x.left, x.right, x.scale); } },
        { "sub", [](const Row& x) { return BigDecimal::Subtract(x.left, x.right, x.scale); } },
        { "mul", [](const Row& x) { return BigDecimal::Multiply(x.left, x.right, x.scale); } },
        { "div", [](const Row& x) { return BigDecimal::Divide(x.left, x.right, x.scale); } },
        { "mod", [](const Row& x) { return BigDecimal::Modulus(x.left, x.right, x.scale); } },
        { "pow", [](const Row& x) { return BigDecimal::Pow(x.left, x.right, x.scale); } },
        { "round", [](const Row& x) { return BigDecimal::round(x.left, x.scale); } },
        { "cmp", [](const Row& x) { return std::to_string(BigDecimal::CompareTo(x.left, x.right, x.scale)); } },
    };
    return ops.at(r.op)(r);
}

// Stands for "use the shared default scale" and differs from other negative scales, which act as
// 0: an invalid sum gives kZero100 with D but plain "0" with -7.
constexpr int D = INT_MIN;

// Built from kZero100 and Repeat at start-up, so it must stay below kZero100, as objects in one
// source file are initialised in order of definition. Some patterns are easy to miss. A mod
// divisor or pow exponent of 19 significant digits gives "0", while 18 digits still compute and
// leading zeros do not count. Rounding up drops trailing zeros (1.96 to one place gives "2"), but
// rounding down keeps them (1.04 gives "1.0"). Comparison cuts both operands to the scale first,
// so 1.19 against 1.2 at scale 1 compares 1.1 with 1.2.
const std::vector<Row> kRows = {
    // Sums: exact, normalised.
    { "add", "1.5", "2.25", D, "3.75" },
    { "add", "0.1", "0.9", D, "1" },
    { "add", "999", "1", D, "1000" },
    { "add", "007", "3", D, "10" },
    { "add", "10.50", "0.50", D, "11" },
    { "add", "-0.5", "0.25", D, "-0.25" },
    { "add", "-5", "5", D, "0" },
    { "add", "0.5", "-5", D, "-4.5" },
    { "add", "-0.75", "-0.25", D, "-1" },
    { "add", "-0.0", "-0", D, "0" },
    { "add", "+5.", "+.5", D, "5.5" },
    // Operands of unequal integer length, one with no integer digits at all
    // (digits are read from the end: no pointer arithmetic past the start).
    { "add", "-0.0", "+.5", D, "0.5" },
    { "add", "+.5", "-0.0", D, "0.5" },
    { "sub", ".5", "12", D, "-11.5" },
    { "add", "99999999999999999999.99", "0.01", D, "100000000000000000000" },
    { "add", "", "", D, "0" },
    { "add", "", "-2.50", D, "-2.5" },
    { "add", "abc", "1", D, kZero100 },
    { "add", "1", "1e5", D, kZero100 },
    { "add", "1", "-", D, kZero100 },
    { "add", " 1", "1", 3, "0.0000" },
    { "add", "1,5", "1", 0, "0" },
    { "add", "1.2.3", "1", -7, "0" },
    { "sub", "3", "5", D, "-2" },
    { "sub", "0.1", "0.1", D, "0" },
    { "sub", "100", "0.01", D, "99.99" },
    { "sub", "5", "-3", D, "8" },
    { "sub", "5", "+3", D, "2" },
    { "sub", "-5", "-5.000", D, "0" },
    { "sub", "0.001", "1000", D, "-999.999" },
    { "sub", "", "7", D, "-7" },
    { "sub", "7", "", D, "7" },
    { "sub", "7", "x", D, kZero100 },
    // Products.
    { "mul", "1.000", "2.000", D, "2" },
    { "mul", "0.25", "0.4", D, "0.1" },
    { "mul", "3", "-5", D, "-15" },
    { "mul", "-0.5", "0", D, "0" },
    { "mul", "-3", "-0.5", D, "1.5" },
    { "mul", "99999999999999999999", "99999999999999999999", D, "9999999999999999999800000000000000000001" },
    { "mul", "0.0000000000000000000000001", "0.0000000000000000000000001", D, "0." + Repeat('0', 49) + "1" },
    { "mul", "", "5", D, "0" },
    { "mul", "5", "1e5", 2, "0.000" },
    // Quotients: cut, not rounded.
    { "div", "1", "3", D, "0." + Repeat('3', 100) },
    { "div", "2", "3", D, "0." + Repeat('6', 100) },
    { "div", "7", "-2", D, "-3.5" },
    { "div", "1", "0.5", D, "2" },
    { "div", "100", "0.001", D, "100000" },
    { "div", "0", "5", D, "0" },
    { "div", "1", "1" + Repeat('0', 200), D, "0" },
    { "div", "1", "1" + Repeat('0', 100), D, "0." + Repeat('0', 99) + "1" },
    { "div", "10", "3", 2, "3.33" },
    { "div", "10", "3", 0, "3" },
    { "div", "-1", "3", 0, "0" },
    { "div", "-1", "3", -5, "0" },
    { "div", "-0.0", "5", D, "0" },
    { "div", "12345.678", "0.0001", 1, "123456780" },
    { "div", "123456789012345678901234567890", "1000", 2, "123456789012345678901234567.89" },
    { "div", "", "5", D, kZero100 },
    { "div", "", "5", 2, "0.000" },
    { "div", "", "0", 0, "0" },
    { "div", "abc", "5", D, "0" },
    { "div", "5", "1e5", D, "0" },
    { "div", "abc", "0", D, "0" },
    // Remainders of the integer parts.
    { "mod", "10", "3", D, "1" },
    { "mod", "-10", "3", D, "-1" },
    { "mod", "10.7", "3.9", D, "1" },
    { "mod", "7", "0.5", D, "0" },
    { "mod", "-10", "5", D, "-0" },
    { "mod", "-0", "5", D, "0" },
    { "mod", "-0.0", "5", D, "-0" },
    { "mod", "10", "-3", D, "1" },
    { "mod", "1000000000000000000000", "999999999999999999", D, "1000" },
    { "mod", "5", "1000000000000000000", D, "0" },
    { "mod", "5", "000000000000000000003", D, "2" },
    { "mod", "5", "0", D, "0" },
    { "mod", "", "3", D, kZero100 },
    { "mod", "abc", "3", D, "0" },
    { "mod", "3", "abc", D, "0" },
    // Powers.
    { "pow", "2", "10", D, "1024" },
    { "pow", "2", "3", D, "8" },
    { "pow", "2", "2.5", D, "4" },
    { "pow", "2", "-1", D, "0" },
    { "pow", "2", "-0.5", D, "1" },
    { "pow", "123.456", "0", D, "1" },
    { "pow", "1.5", "2", D, "2.25" },
    { "pow", "-2", "3", D, "-8" },
    { "pow", "007", "2", D, "49" },
    { "pow", "1", "999999999999999999", D, "1" },
    { "pow", "1", "1000000000000000000", D, "0" },
    { "pow", "-1", "999999999999999999", D, "-1" },
    { "pow", "0.0", "999999999999999999", D, "0" },
    { "pow", "2", "1000000000000000000", D, "0" },
    { "pow", "", "2", D, "0" },
    { "pow", "2", "", D, "1" },
    { "pow", "", "", D, "0" },
    { "pow", "abc", "2", D, "0" },
    { "pow", "2", "abc", D, "0" },
    // Half-up rounding.
    { "round", "1.25", "", 1, "1.3" },
    { "round", "1.94", "", 1, "1.9" },
    { "round", "9.99", "", 1, "10" },
    { "round", "99.96", "", 1, "100" },
    { "round", "-1.25", "", 1, "-1.3" },
    { "round", "0.5", "", 0, "1" },
    { "round", "-9.5", "", 0, "-10" },
    { "round", "-0.004", "", 2, "-0.00" },
    { "round", "-0.005", "", 2, "-0.01" },
    { "round", "-0.000", "", 2, "0.00" },
    { "round", "1.04", "", 1, "1.0" },
    { "round", "123", "", 2, "123.00" },
    { "round", "1.0996", "", 3, "1.1" },
    { "round", "1.96", "", 1, "2" },
    { "round", "1.50", "", 3, "1.500" },
    { "round", "0099.4", "", 0, "99" },
    { "round", "5.", "", 2, "5.00" },
    { "round", "1.5", "", D, "1.5" + Repeat('0', 99) },
    { "round", "1.25", "", -1, "1" },
    { "round", "", "", 2, "0.00" },
    { "round", "abc", "", 2, "0.000" },
    { "round", "1e5", "", D, kZero100 },
    // Comparison.
    { "cmp", "1.0", "1", D, "0" },
    { "cmp", "abc", "5", D, "0" },
    { "cmp", "5", "1e5", D, "0" },
    { "cmp", "-0.0", "0", D, "-1" },
    { "cmp", "-0", "0", D, "0" },
    { "cmp", "1." + Repeat('0', 100) + "1", "1", D, "0" },
    { "cmp", "1." + Repeat('0', 99) + "1", "1", D, "1" },
    { "cmp", "1.9", "1", 0, "0" },
    { "cmp", "1.19", "1.2", 1, "-1" },
    { "cmp", "1.19", "1.1", 1, "0" },
    { "cmp", "", "0", D, "0" },
    { "cmp", "", "-1", D, "1" },
    { "cmp", "-1", "-2", D, "1" },
    { "cmp", "-2", "1", D, "-1" },
    { "cmp", "10", "9.999", D, "1" },
    { "cmp", "0010", "10.000", D, "0" },
    { "cmp", ".5", "0.5", D, "0" },
    { "cmp", ".5", "0.1", D, "1" },
};

// The D rows expect a shared default scale of 100, so a test that changes the scale has to put it
// back. EXPECT_EQ does not stop the loop, and one run therefore reports every wrong row.
TEST(BigDecimalTable, EveryRowGivesItsText)
{
    for (const Row& r : kRows) {
        EXPECT_EQ(Evaluate(r), r.expected) << r.op << "(\"" << r.left << "\", \"" << r.right << "\", "
                                           << (r.scale == D ? std::string("default") : std::to_string(r.scale)) << ")";
    }
}

// Turns a thrown DivideByZeroError into its message so that a case fits on one line. Other
// exception types pass through and fail the test, and the fallback text matches neither expected
// message, so a missing throw shows up as a mismatch.
std::string ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const DivideByZeroError& e) {
        return e.what();
    }
    return "no error";
}

// The wording tells two cases apart: a divisor that parses to zero, including "." and signed
// zeros, gives "Division By ZERO", while an empty divisor gives "Divide By ZERO".
TEST(BigDecimalTable, ZeroDivisorsFailWithTheirMessages)
{
    EXPECT_EQ(ErrorOf([] { BigDecimal::Divide("5", "0"); }), "Division By ZERO");
    EXPECT_EQ(ErrorOf([] { BigDecimal::Divide("5", "0.0"); }), "Division By ZERO");
    EXPECT_EQ(ErrorOf([] { BigDecimal::Divide("5", "-000.000"); }), "Division By ZERO");
    EXPECT_EQ(ErrorOf([] { BigDecimal::Divide("5", "."); }), "Division By ZERO");
    EXPECT_EQ(ErrorOf([] { BigDecimal::Divide("5", ""); }), "Divide By ZERO");
    // The empty divisor is reported even though the left operand is invalid. With "0" as the
    // divisor, the same left operand gives the text "0" and no error, as the table shows.
    EXPECT_EQ(ErrorOf([] { BigDecimal::Divide("abc", ""); }), "Divide By ZERO");
    // Modulus throws for an empty divisor but returns "0" for a divisor of "0".
    EXPECT_EQ(ErrorOf([] { BigDecimal::Modulus("5", ""); }), "Divide By ZERO");
    EXPECT_EQ(ErrorOf([] { (void)(BigDecimal(5) / BigDecimal(0)); }), "Division By ZERO");
    // The message reaches a plain std::exception handler.
    try {
        BigDecimal::Divide("1", "0");
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Division By ZERO");
    }
}

// A number of k nines has a square of 2k digits, so one digit more than half the limit is enough
// to pass it: with a limit of 10, six nines would give 12 digits. The first power of the same
// number still fits and must come back unchanged. 10 to the power 1000 is a one and 1000 zeros,
// hence 1001 characters.
TEST(BigDecimalTable, PowRefusesResultsPastTheLimit)
{
    const std::string huge(BigDecimal::kMaxPowDigits / 2 + 1, '9');
    EXPECT_THROW(BigDecimal::Pow(huge, "2"), std::length_error);
    EXPECT_EQ(BigDecimal::Pow(huge, "1"), huge);
    EXPECT_EQ(BigDecimal::Pow("10", "1000").size(), 1001u);
}

TEST(BigDecimalParse, SplitsTextsIntoPositions)
{
    // Expected positions are indexes into the text, sign included. lint is the first significant
    // integer digit, or the last zero if there are only zeros: 2 for both "007" and "000". ldot is
    // the dot, or the end of the text without one. lfrac is the first fraction digit, or equals
    // ldot when there is none. result counts the fraction digits with trailing zeros, so "-0.250"
    // gives 3. A zero without fraction digits loses its minus, but "-0.0" keeps it, which is why
    // the table ranks "-0.0" below "0" and "-0" equal to it.
    struct P {
        const char* text;
        int result, sign, lint, ldot, lfrac;
    };
    const P rows[] = {
        { "5.", 0, 1, 0, 1, 1 },
        { ".5", 1, 1, 0, 0, 1 },
        { "+5", 0, 1, 1, 2, 2 },
        { "-0.250", 3, -1, 1, 2, 3 },
        { "007", 0, 1, 2, 3, 3 },
        { "000", 0, 1, 2, 3, 3 },
        { "-0", 0, 1, 1, 2, 2 },
        { "-000", 0, 1, 3, 4, 4 },
        { "-0.0", 1, -1, 1, 2, 3 },
        { "-00.", 0, 1, 2, 3, 3 },
        { "12.345", 3, 1, 0, 2, 3 },
    };
    for (const P& p : rows) {
        int sign, lint, ldot, lfrac, lscale;
        EXPECT_EQ(BigDecimal::parse_number(p.text, sign, lint, ldot, lfrac, lscale), p.result) << p.text;
        EXPECT_EQ(sign, p.sign) << p.text;
        EXPECT_EQ(lint, p.lint) << p.text;
        EXPECT_EQ(ldot, p.ldot) << p.text;
        EXPECT_EQ(lfrac, p.lfrac) << p.text;
        // On success the scale comes back twice, as the return value and through lscale.
        EXPECT_EQ(lscale, p.result) << p.text;
    }
    // For a refused text just the -1 is checked; the output values are not looked at.
    for (const char* bad : { "-", "+", "1e5", " 12", "12 ", "1,5", "1.2.3", "abc", "--1", "1-", "1.5e" }) {
        int sign, lint, ldot, lfrac, lscale;
        EXPECT_EQ(BigDecimal::parse_number(bad, sign, lint, ldot, lfrac, lscale), -1) << bad;
    }
}

// Construction keeps the text as given, so the parts are slices of it and not normalised numbers:
// "007" keeps its zeros and "12.50" gives "50". A missing part reads as "0".
TEST(BigDecimalText, PartsAndUtilities)
{
    EXPECT_EQ(BigDecimal("007").value, "007");
    EXPECT_EQ(BigDecimal("007").getIntPart(), "007");
    EXPECT_EQ(BigDecimal("-0.5").getIntPart(), "-0");
    EXPECT_EQ(BigDecimal(".5").getIntPart(), "0");
    EXPECT_EQ(BigDecimal("12").getIntPart(), "12");
    EXPECT_EQ(BigDecimal("-12.5").GetIntPart().value, "-12");
    EXPECT_EQ(BigDecimal("12.50").getDecPart(), "50");
    EXPECT_EQ(BigDecimal("12").getDecPart(), "0");
    EXPECT_EQ(BigDecimal("12.").getDecPart(), "0");
    EXPECT_EQ(BigDecimal::trimTrailingZeros("3.7500"), "3.75");
    EXPECT_EQ(BigDecimal::trimTrailingZeros("4.000"), "4");
    // Zeros of a whole number are part of its value, so without a dot nothing is trimmed.
    EXPECT_EQ(BigDecimal::trimTrailingZeros("100"), "100");
    EXPECT_EQ(BigDecimal::_zero(0), "0");
    // A positive scale gives one zero more than the scale, while scale 0 gives a bare "0" without
    // a dot. Invalid operands produce these same texts.
    EXPECT_EQ(BigDecimal::_zero(3), "0.0000");
    EXPECT_EQ(BigDecimal::createBigDecimalString('0', 3), "000");
    EXPECT_EQ(BigDecimal::createBigDecimalString('0', 0), "");
    EXPECT_EQ(BigDecimal().ToString(), "");
}

// The scale is one value shared by all numbers, so the old one is saved and put back at the end;
// the table rows that use D depend on it.
TEST(BigDecimalScale, SharedDefaultActsEverywhereAndClampsNegatives)
{
    const int saved = BigDecimal::getscale();
    EXPECT_EQ(saved, 100);
    BigDecimal::setscale(-4);
    EXPECT_EQ(BigDecimal::getscale(), 0);
    EXPECT_EQ((BigDecimal(10) / BigDecimal(3)).value, "3");
    BigDecimal::setscale(2);
    EXPECT_EQ((BigDecimal(10) / BigDecimal(3)).value, "3.33");
    EXPECT_EQ(BigDecimal::Add("x", "1"), "0.000");
    // At scale 2 both sides are cut to 1.00 and compare equal. Once the scale of 100 is restored,
    // the third decimal counts again.
    EXPECT_TRUE(BigDecimal("1.001") == BigDecimal("1"));
    BigDecimal::setscale(saved);
    EXPECT_FALSE(BigDecimal("1.001") == BigDecimal("1"));
}

// The operators compare values through the default scale, while Equals compares the texts, so
// "1.0" and "1" are equal by == but not by Equals.
TEST(BigDecimalCompare, OperatorsAndEquality)
{
    EXPECT_TRUE(BigDecimal("1.0") == BigDecimal("1"));
    EXPECT_FALSE(BigDecimal("1.0").Equals(BigDecimal("1")));
    EXPECT_TRUE(BigDecimal("1.0").Equals(BigDecimal("1.0")));
    EXPECT_TRUE(BigDecimal("abc") == 5);
    // An invalid operand compares as 0, meaning equal, so < is false while <= and == are true.
    EXPECT_FALSE(BigDecimal("abc") < 5);
    EXPECT_TRUE(BigDecimal("abc") <= 5);
    EXPECT_TRUE(BigDecimal("-0.0") < BigDecimal("0"));
    EXPECT_TRUE(BigDecimal("2") > 1.5);
    EXPECT_TRUE(BigDecimal("2") >= "2.00");
    EXPECT_TRUE(BigDecimal("2") != 3);
    const BigDecimal one("1");
    EXPECT_FALSE(one.Equals(static_cast<const BigDecimal*>(nullptr)));
    EXPECT_TRUE(BigDecimal::Equals(nullptr, nullptr));
    EXPECT_FALSE(BigDecimal::Equals(&one, nullptr));
    EXPECT_TRUE(BigDecimal::Equals(&one, &one));
    // 1 and 2 share a hash code, so equal codes say nothing about equal values.
    EXPECT_EQ(one.GetHashCode(), BigDecimal("2").GetHashCode());
}

// Each compound assignment stores its result back in gold, so every expected text builds on the
// step before: 1500, 1750, 1749.5, 3499.
TEST(BigDecimalOperators, CallTheTextOperations)
{
    BigDecimal gold("1500");
    gold += 250;
    EXPECT_EQ(gold.value, "1750");
    gold -= "0.5";
    EXPECT_EQ(gold.value, "1749.5");
    gold *= 2;
    EXPECT_EQ(gold.value, "3499");
    EXPECT_EQ((gold / 1000).value, "3.499");
    EXPECT_EQ((gold % 1000).value, "499");
    // Here ^ is a power, but it keeps its C++ precedence below +, * and ==, so longer expressions
    // need brackets.
    EXPECT_EQ((BigDecimal(2) ^ BigDecimal(10)).value, "1024");
    BigDecimal r("1.25");
    // The member round works in place and leaves the number alone for 0, unlike the static round,
    // which at scale 0 rounds to a whole number.
    r.round(0);
    EXPECT_EQ(r.value, "1.25");
    r.round(1);
    EXPECT_EQ(r.value, "1.3");
}

TEST(BigDecimalConstruct, NumbersGiveTheGeneralFormat)
{
    EXPECT_EQ(BigDecimal(-5).value, "-5");
    EXPECT_EQ(BigDecimal(int64_t(9223372036854775807LL)).value, "9223372036854775807");
    // The smallest value has no positive counterpart in 64 bits, so it cannot be formatted by
    // negating it first.
    EXPECT_EQ(BigDecimal(INT64_MIN).value, "-9223372036854775808");
    EXPECT_EQ(BigDecimal(4294967295u).value, "4294967295");
    // Character arguments become the character itself, not its numeric code.
    EXPECT_EQ(BigDecimal(u'7').value, "7");
    EXPECT_EQ(BigDecimal('-').value, "-");
    EXPECT_EQ(BigDecimal(static_cast<const char*>(nullptr)).value, "");

    // Floats are written with at most seven significant digits: 12345678 rounds to 1.234568E+07.
    // The exponent form starts at 1E+07 and below 0.0001, with a sign and at least two exponent
    // digits.
    const std::pair<float, const char*> floats[] = {
        { 0.00001f, "1E-05" },
        { 0.4567f, "0.4567" },
        { 150.f, "150" },
        { 12345678.f, "1.234568E+07" },
        { 1234567.f, "1234567" },
        { 10000000.f, "1E+07" },
        { 0.0001f, "0.0001" },
        { -2.5f, "-2.5" },
        { 0.1f, "0.1" },
        { 1.f / 3.f, "0.3333333" },
        { 0.f, "0" },
        { 3.4e38f, "3.4E+38" },
        { INFINITY, "Infinity" },
        { -INFINITY, "-Infinity" },
        { NAN, "NaN" },
    };
    for (const auto& [f, text] : floats) {
        EXPECT_EQ(BigDecimal(f).value, text);
    }
    // Doubles follow the same pattern with fifteen digits, so 123456789012345 stays plain and 1e15
    // becomes 1E+15.
    const std::pair<double, const char*> doubles[] = {
        { 1e15, "1E+15" },
        { 123456789012345.0, "123456789012345" },
        { 0.1, "0.1" },
        { 1.0 / 3.0, "0.333333333333333" },
        { -2.75, "-2.75" },
        { 1e-5, "1E-05" },
        { 1e-4, "0.0001" },
        { 1e100, "1E+100" },
        { 1.5e-300, "1.5E-300" },
        { 123456789012345678.0, "1.23456789012346E+17" },
    };
    for (const auto& [d, text] : doubles) {
        EXPECT_EQ(BigDecimal(d).value, text);
    }
    // Exponent texts are not numbers for the arithmetic.
    EXPECT_EQ(BigDecimal::Add(BigDecimal(0.00001f).value, "1"), kZero100);
}

// Whole-number conversions ignore surrounding spaces, which parse_number refuses, and read an
// empty text as 0. A text that is not a whole number gives NumberFormatError, with "1.5" refused
// and not cut; a whole number outside the target range gives NumberOverflowError.
TEST(BigDecimalConvert, WholeAndFloatTexts)
{
    EXPECT_EQ(BigDecimal("1500").toInt(), 1500);
    EXPECT_EQ(static_cast<int32_t>(BigDecimal(" -5 ")), -5);
    EXPECT_EQ(BigDecimal("+007").toInt(), 7);
    EXPECT_EQ(BigDecimal("").toInt(), 0);
    EXPECT_EQ(BigDecimal("-2147483648").toInt(), INT32_MIN);
    EXPECT_THROW(BigDecimal("2147483648").toInt(), NumberOverflowError);
    EXPECT_THROW(BigDecimal("1.5").toInt(), NumberFormatError);
    EXPECT_THROW(BigDecimal("-").toInt(), NumberFormatError);
    EXPECT_THROW(BigDecimal("1 2").toInt(), NumberFormatError);
    EXPECT_EQ(BigDecimal("4294967295").toUInt(), 4294967295u);
    EXPECT_THROW(BigDecimal("-1").toUInt(), NumberOverflowError);
    EXPECT_EQ(BigDecimal("-0").toUInt(), 0u);
    EXPECT_EQ(BigDecimal("-9223372036854775808").toLong(), INT64_MIN);
    EXPECT_THROW(BigDecimal("9223372036854775808").toLong(), NumberOverflowError);
    EXPECT_EQ(BigDecimal("18446744073709551615").toULong(), UINT64_MAX);
    EXPECT_THROW(BigDecimal("18446744073709551616").toULong(), NumberOverflowError);

    EXPECT_EQ(BigDecimal("2.5").toFloat(), 2.5f);
    // Conversion to floating point accepts the exponent form that the constructors write, although
    // the arithmetic treats it as invalid.
    EXPECT_EQ(static_cast<double>(BigDecimal("1E-05")), 1e-5);
    EXPECT_EQ(BigDecimal(" -.5 ").toDouble(), -0.5);
    // A value too small for a double becomes 0 without an error, whereas one too large throws.
    EXPECT_EQ(BigDecimal("1e-400").toDouble(), 0.0);
    EXPECT_TRUE(std::isinf(BigDecimal("-Infinity").toDouble()));
    EXPECT_TRUE(std::isnan(BigDecimal("NaN").toFloat()));
    EXPECT_THROW(BigDecimal("1e400").toDouble(), NumberOverflowError);
    EXPECT_THROW(BigDecimal("1e39").toFloat(), NumberOverflowError);
    EXPECT_THROW(BigDecimal("1,5").toDouble(), NumberFormatError);
    EXPECT_THROW(BigDecimal("inf").toDouble(), NumberFormatError);
    EXPECT_THROW(BigDecimal("--1").toDouble(), NumberFormatError);
    // The text holds fifteen digits, so the last bits can be lost: 1/3 comes back about 3e-16 too
    // small, well within the allowed 3e-15.
    for (double d : { 0.1, 1.0 / 3.0, -2.75, 1e15, 123456.789 }) {
        EXPECT_NEAR(BigDecimal(d).toDouble(), d, std::fabs(d) * 1e-14);
    }
}

} // namespace

// Scratch outgrown while earlier scratch is in use: the earlier block stays
// valid, and operations on ever longer numbers keep giving exact results.
TEST(BigDecimalScratch, GrowingArenaKeepsLiveScratch)
{
    using bigdecimal_detail::Scratch;
    {
        // first lives until the outer brace, while second and third are made and released inside
        // the inner one. Its bytes are checked afterwards, so both the growth and the release must
        // leave them alone.
        Scratch<char, 4> first(64);
        std::memset(first.data(), 'a', 64);
        {
            Scratch<char, 4> second(1 << 16);
            std::memset(second.data(), 'b', 1 << 16);
            Scratch<uint32_t, 4> third(1 << 15);
            third[0] = 7;
            third[(1 << 15) - 1] = 9;
            EXPECT_EQ(third[0] + third[(1 << 15) - 1], 16u);
            EXPECT_EQ(second[(1 << 16) - 1], 'b');
        }
        EXPECT_EQ(std::string(first.data(), 64), std::string(64, 'a'));
    }
    for (size_t digits : { 100u, 1000u, 10000u }) {
        const std::string nines(digits, '9');
        // A carry or borrow has to run through every digit here. The square of n nines is n-1
        // nines, an 8, n-1 zeros and a 1, as in 99 * 99 = 9801, and dividing it by the nines must
        // give them back exactly.
        EXPECT_EQ(BigDecimal::Add(nines, "1"), "1" + std::string(digits, '0'));
        EXPECT_EQ(BigDecimal::Subtract("1" + std::string(digits, '0'), "1"), nines);
        EXPECT_EQ(BigDecimal::Multiply(nines, nines),
            std::string(digits - 1, '9') + "8" + std::string(digits - 1, '0') + "1");
        EXPECT_EQ(BigDecimal::Divide(BigDecimal::Multiply(nines, nines), nines, 0), nines);
    }
}

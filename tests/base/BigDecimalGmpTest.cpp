// BigDecimal against results computed independently with GMP integers: every
// decimal text is (sign, integer of all its digits, fraction digit count).
#include "base/BigDecimal.h"

#include <cstring>
#include <gmp.h>
#include <gtest/gtest.h>
#include <random>

namespace {

// Owns one GMP integer and frees it with the object, so values can be copied and returned like
// numbers. The copies are deep, because two objects sharing one mpz_t would free it twice. The
// handle is public so that the helpers can pass it to the mpz functions.
class Z {
public:
    Z() { mpz_init(v); }
    // An empty text, as from a missing integer part, is read as 0, since GMP does not accept an
    // empty string. Base 10 is named outright because automatic detection would take a leading
    // zero for octal.
    explicit Z(const std::string& digits) { mpz_init_set_str(v, digits.empty() ? "0" : digits.c_str(), 10); }
    Z(const Z& o) { mpz_init_set(v, o.v); }
    Z& operator=(const Z& o)
    {
        mpz_set(v, o.v);
        return *this;
    }
    ~Z() { mpz_clear(v); }
    std::string Str() const
    {
        // mpz_sizeinbase leaves out the sign and may be one too large in base 10. The two extra
        // bytes hold a minus and the closing zero, and the resize cuts off what was not used.
        std::string s(mpz_sizeinbase(v, 10) + 2, '\0');
        mpz_get_str(s.data(), 10, v);
        s.resize(std::strlen(s.c_str()));
        return s;
    }
    mpz_t v;
};

Z Pow10(unsigned long n)
{
    Z z;
    mpz_ui_pow_ui(z.v, 10, n);
    return z;
}

// A number text as GMP sees it.
struct Number {
    // For "-12.50" the digits are 1250, frac is 2, sign is -1 and intDigits is "12". The sign is
    // kept apart from the digits because a GMP integer cannot hold the minus of "-0.0".
    std::string text;
    int sign = 1; // sign after the text rule: "-0" is positive, "-0.0" negative
    Z digits; // all digits, integer then fraction
    size_t frac = 0;
    std::string intDigits;
};

// Builds the text for BigDecimal and the integers for GMP from the same pieces, so both sides see
// one number. With dot set, a point is written even when no fraction follows, as in "5.".
Number Make(const std::string& sign, const std::string& intPart, const std::string& fracPart, bool dot)
{
    Number n;
    n.text = sign;
    n.text += intPart;
    if (dot || !fracPart.empty()) {
        n.text += '.';
    }
    n.text += fracPart;
    n.digits = Z(intPart + fracPart);
    n.frac = fracPart.size();
    n.intDigits = intPart;
    const bool intZero = intPart.find_first_not_of('0') == std::string::npos;
    n.sign = sign == "-" ? -1 : 1;
    // A minus is dropped only from a zero without fraction digits, such as "-0" or "-000". "-0.0"
    // keeps its -1, which matters below for the comparison and for the sign of a remainder.
    if (n.sign < 0 && fracPart.empty() && !intPart.empty() && intZero) {
        n.sign = 1;
    }
    return n;
}

// Canonical text of value / 10^frac: no leading zeros, no trailing fraction
// zeros, no "-0".
std::string Canonical(const Z& value, size_t frac)
{
    Z a;
    mpz_abs(a.v, value.v);
    std::string s = a.Str();
    // Pads until one integer digit is left in front of the fraction: 5 with frac 3 becomes "0005"
    // and splits into "0" and "005".
    if (s.size() <= frac) {
        s.insert(0, frac + 1 - s.size(), '0');
    }
    std::string intPart = s.substr(0, s.size() - frac);
    std::string fracPart = s.substr(s.size() - frac);
    while (!fracPart.empty() && fracPart.back() == '0') {
        fracPart.pop_back();
    }
    std::string out = mpz_sgn(value.v) < 0 ? "-" : "";
    out += intPart;
    if (!fracPart.empty()) {
        out += '.';
        out += fracPart;
    }
    return out;
}

// Text of |value| / 10^frac with exactly frac fraction digits.
std::string Fixed(const Z& magnitude, size_t frac, bool negative)
{
    std::string s = magnitude.Str();
    if (s.size() <= frac) {
        s.insert(0, frac + 1 - s.size(), '0');
    }
    // The sign comes from the caller because the magnitude may have been cut to zero: -0.004 at
    // two digits is written "-0.00".
    std::string out = negative ? "-" : "";
    out += s.substr(0, s.size() - frac);
    if (frac > 0) {
        out += '.';
        out += s.substr(s.size() - frac);
    }
    return out;
}

// Joins digits and sign into one integer. The minus of a zero is lost here, so code that needs it
// reads n.sign instead.
Z Signed(const Number& n)
{
    Z z = n.digits;
    if (n.sign < 0) {
        mpz_neg(z.v, z.v);
    }
    return z;
}

// value * 10^(to - from), to >= from.
Z Scaled(const Z& value, size_t from, size_t to)
{
    Z z;
    mpz_mul(z.v, value.v, Pow10(static_cast<unsigned long>(to - from)).v);
    return z;
}

// floor(|digits| / 10^frac * 10^scale)
Z Truncated(const Number& n, size_t scale)
{
    Z z;
    // The digits are never negative, so cutting toward zero is the same as floor: 1.29 at scale 1
    // is 129 / 10 = 12. A shorter fraction is filled up instead: 1.5 at scale 3 is 1500.
    if (n.frac > scale) {
        mpz_tdiv_q(z.v, n.digits.v, Pow10(static_cast<unsigned long>(n.frac - scale)).v);
    } else {
        z = Scaled(n.digits, n.frac, scale);
    }
    return z;
}

// Source of random operands. With the same seed and standard library it repeats the same sequence,
// so a mismatch shows up again on the next run.
class Generator {
public:
    explicit Generator(uint64_t seed)
        : random(seed)
    {
    }

    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }
    bool Chance(int percent) { return Uniform(1, 100) <= percent; }

    std::string DigitsOf(int count)
    {
        std::string s;
        // Drawn once for the whole run of digits, so that long stretches of nines or zeros arise.
        // Each of these two styles is used one time in ten.
        const int style = Uniform(0, 9);
        for (int i = 0; i < count; ++i) {
            char c = char('0' + Uniform(0, 9));
            if (style == 0) {
                c = Chance(80) ? '9' : c; // carry chains
            } else if (style == 1) {
                c = Chance(80) ? '0' : c; // borrow chains, sparse numbers
            }
            s += c;
        }
        return s;
    }

    // Shares 1 to maxDigits digits between the integer and the fraction part and then mixes in
    // rare spellings. The limit is loose: an added leading digit and up to three extra zeros at
    // either end can exceed it by seven.
    Number Next(int maxDigits = 60)
    {
        const int total = Uniform(1, maxDigits);
        int fracLen = Chance(35) ? 0 : Uniform(1, total);
        int intLen = total - fracLen;
        if (intLen == 0 && Chance(70)) {
            intLen = 1; // mostly write "0.5", sometimes ".5"
        }
        std::string intPart = DigitsOf(intLen);
        std::string fracPart = DigitsOf(fracLen);
        if (Chance(10) && !intPart.empty()) {
            intPart.insert(0, static_cast<size_t>(Uniform(1, 3)), '0');
        }
        if (Chance(10)) {
            fracPart.append(static_cast<size_t>(Uniform(1, 3)), '0');
        }
        if (Chance(5)) {
            intPart.assign(1, '0');
        }
        if (intPart.empty() && fracPart.empty()) {
            intPart.assign(1, '0');
        }
        // 35 of 100 numbers get a minus, 10 an explicit plus and 55 no sign.
        const int s = Uniform(0, 99);
        const std::string sign = s < 35 ? "-" : s < 45 ? "+" : "";
        return Make(sign, intPart, fracPart, fracPart.empty() && Chance(10));
    }

private:
    std::mt19937_64 random;
};

// Works out the text BigDecimal should return, using integer arithmetic only. The scale matters
// for div, cmp and round alone. For div the caller must rule out a zero divisor first, because GMP
// stops the program on a division by zero.
std::string Expected(const std::string& op, const Number& a, const Number& b, int scale)
{
    if (op == "add" || op == "sub") {
        // Both operands are brought to the longer fraction before the integers are added: 1.5 +
        // 0.25 becomes 150 + 25 = 175 with two fraction digits, "1.75".
        const size_t f = std::max(a.frac, b.frac);
        Z r;
        if (op == "add") {
            mpz_add(r.v, Scaled(Signed(a), a.frac, f).v, Scaled(Signed(b), b.frac, f).v);
        } else {
            mpz_sub(r.v, Scaled(Signed(a), a.frac, f).v, Scaled(Signed(b), b.frac, f).v);
        }
        return Canonical(r, f);
    }
    if (op == "mul") {
        // Fraction digits add up in a product: 1.5 * 0.25 is 15 * 25 = 375 with three of them,
        // "0.375".
        Z r;
        mpz_mul(r.v, Signed(a).v, Signed(b).v);
        return Canonical(r, a.frac + b.frac);
    }
    if (op == "div") {
        // |a| / |b| * 10^s = A * 10^(fb + s) / (B * 10^fa), cut.
        Z num = Scaled(a.digits, 0, b.frac + size_t(scale));
        // For 1 / 8 at scale 2 this is 100 / 8 = 12, written "0.12": the quotient is cut, not
        // rounded. The sign follows after the cut, and a quotient of zero stays without one.
        Z den = Scaled(b.digits, 0, a.frac);
        Z q;
        mpz_tdiv_q(q.v, num.v, den.v);
        if (a.sign * b.sign < 0) {
            mpz_neg(q.v, q.v);
        }
        return Canonical(q, size_t(scale));
    }
    if (op == "mod") {
        // Both operands lose their fraction first, so 7.9 mod 2.5 is 7 mod 2 = 1. A divisor that
        // is cut to 0, or that has 19 or more digits, gives "0".
        Z ia = Truncated(a, 0);
        Z ib = Truncated(b, 0);
        if (mpz_sgn(ib.v) == 0 || ib.Str().size() >= 19) {
            return "0";
        }
        Z r;
        mpz_tdiv_r(r.v, ia.v, ib.v);
        std::string text = r.Str();
        // The sign follows the text of a even when nothing remains: -4 mod 2 is expected as "-0".
        if (a.sign < 0) {
            text.insert(text.begin(), '-');
        }
        return text;
    }
    if (op == "cmp") {
        // Different signs settle the comparison before any digit is read: (1 - -1) / 2 = 1 and (-1
        // - 1) / 2 = -1. By this rule "-0.0" is less than "0".
        if (a.sign != b.sign) {
            return std::to_string((a.sign - b.sign) / 2);
        }
        int c = mpz_cmp(Truncated(a, size_t(scale)).v, Truncated(b, size_t(scale)).v);
        c = c < 0 ? -1 : c > 0 ? 1 : 0;
        // The magnitudes were compared after cutting, so the order turns round for negatives.
        // -1.29 and -1.2 are equal at scale 1, as both are cut to 12.
        return std::to_string(a.sign < 0 ? -c : c);
    }
    if (op == "round") {
        const size_t s = size_t(scale);
        // Unlike a value rounded down to zero, a number whose digits are all zero loses its minus:
        // "-0.0" at scale 1 gives "0.0".
        const bool negative = a.sign < 0 && mpz_sgn(a.digits.v) != 0;
        if (a.frac <= s) {
            return Fixed(Scaled(a.digits, a.frac, s), s, negative);
        }
        Z kept;
        mpz_tdiv_q(kept.v, a.digits.v, Pow10(static_cast<unsigned long>(a.frac - s)).v);
        // Keeps one digit more than the result, and that digit decides. 2.345 at scale 2 has kept
        // 234 and oneMore 2345; the 5 raises kept to 235, "2.35". Working on magnitudes makes
        // halves round away from zero.
        Z oneMore;
        mpz_tdiv_q(oneMore.v, a.digits.v, Pow10(static_cast<unsigned long>(a.frac - s - 1)).v);
        const bool up = mpz_fdiv_ui(oneMore.v, 10) >= 5;
        const bool lastNine = mpz_fdiv_ui(kept.v, 10) == 9;
        if (up) {
            mpz_add_ui(kept.v, kept.v, 1);
        }
        // 1.296 at scale 2 has kept 129, which rises to 130 and is expected as "1.3", not "1.30".
        // At scale 0 there is no fraction to shorten, so the fixed form below applies.
        if (up && lastNine && s >= 1) {
            // The carry ran through nines: the fraction ends at the raised digit.
            if (negative) {
                mpz_neg(kept.v, kept.v);
            }
            return Canonical(kept, s);
        }
        return Fixed(kept, s, negative);
    }
    ADD_FAILURE() << "unknown op " << op;
    return "";
}

// Any name not matched ends up in round, so a new operation needs a branch here as well as in
// Expected.
std::string Actual(const std::string& op, const Number& a, const Number& b, int scale)
{
    if (op == "add") {
        return BigDecimal::Add(a.text, b.text);
    }
    if (op == "sub") {
        return BigDecimal::Subtract(a.text, b.text);
    }
    if (op == "mul") {
        return BigDecimal::Multiply(a.text, b.text);
    }
    if (op == "div") {
        return BigDecimal::Divide(a.text, b.text, scale);
    }
    if (op == "mod") {
        return BigDecimal::Modulus(a.text, b.text);
    }
    if (op == "cmp") {
        return std::to_string(BigDecimal::CompareTo(a.text, b.text, scale));
    }
    return BigDecimal::round(a.text, scale);
}

TEST(BigDecimalGmp, RandomOperandsMatch)
{
    Generator gen(20240611);
    int failures = 0;
    for (int i = 0; i < 6000 && failures < 20; ++i) {
        const Number a = gen.Next();
        const Number b = gen.Next();
        for (const char* op : { "add", "sub", "mul", "div", "mod", "cmp", "round" }) {
            int scale = 100;
            if (std::string(op) == "div") {
                scale = gen.Chance(70) ? 100 : gen.Uniform(0, 12);
                // The digits are tested, not the text, so "0.00" and "-0" count as zero divisors
                // too. The continue skips only this operation and keeps Expected from dividing by
                // zero.
                if (mpz_sgn(b.digits.v) == 0) {
                    EXPECT_THROW(BigDecimal::Divide(a.text, b.text, scale), DivideByZeroError);
                    continue;
                }
            } else if (std::string(op) == "cmp") {
                scale = gen.Chance(50) ? 100 : gen.Uniform(0, 6);
            } else if (std::string(op) == "round") {
                scale = gen.Uniform(0, 8);
            }
            const std::string want = Expected(op, a, b, scale);
            const std::string got = Actual(op, a, b, scale);
            if (got != want) {
                ++failures;
                ADD_FAILURE() << op << "(\"" << a.text << "\", \"" << b.text << "\", " << scale << ")\n  got  " << got
                              << "\n  want " << want;
            }
        }
    }
}

TEST(BigDecimalGmp, PowersWithSmallExponents)
{
    Generator gen(77);
    for (int i = 0; i < 1500; ++i) {
        // Short bases are enough, since a seventh power multiplies the number of digits by seven.
        const Number a = gen.Next(12);
        const int n = gen.Uniform(0, 7);
        std::string exponent = std::to_string(n);
        const int form = gen.Uniform(0, 3);
        if (form == 1) {
            // Adds a fraction that must not change the result: the expected value uses n alone, so
            // 2 ^ "3.75" has to be 8.
            exponent += '.';
            exponent += gen.DigitsOf(gen.Uniform(1, 3));
        } else if (form == 2) {
            exponent.insert(exponent.begin(), '-');
        }
        std::string want;
        // A negative exponent gives "0" for every base, even 1, while "-0" counts as zero and
        // gives "1". The base plays no part for n = 0 either, so 0 ^ 0 is "1".
        if (n != 0 && form == 2) {
            want = "0";
        } else if (n == 0) {
            want = "1";
        } else {
            Z r;
            mpz_pow_ui(r.v, Signed(a).v, static_cast<unsigned long>(n));
            // Each factor brings its own fraction digits: 1.5 ^ 2 is 225 with 1 * 2 of them,
            // "2.25".
            want = Canonical(r, a.frac * size_t(n));
        }
        EXPECT_EQ(BigDecimal::Pow(a.text, exponent), want) << a.text << " ^ " << exponent;
    }
}

// Operands built from limbs near 0, the half and the top of the 10^8 base so
// that quotient estimates need their corrections.
TEST(BigDecimalGmp, DivisionAtLimbEdges)
{
    Generator gen(5);
    const char* pieces[]
        = { "00000000", "00000001", "49999999", "50000000", "50000001", "99999999", "99999998", "10000000" };
    // The first digit is 1 to 9, so the number is never zero and can serve as a divisor. Each
    // further limb adds eight digits, which keeps the pieces aligned with the base of 10^8.
    auto build = [&](int limbs) {
        std::string s = std::to_string(gen.Uniform(1, 9));
        for (int i = 0; i < limbs; ++i) {
            s += gen.Chance(80) ? pieces[gen.Uniform(0, 7)] : gen.DigitsOf(8);
        }
        return s;
    };
    for (int i = 0; i < 3000; ++i) {
        // The dividend can come out shorter than the divisor, for example two limbs against five,
        // so quotients of zero are covered too.
        const std::string u = build(gen.Uniform(2, 12));
        const std::string v = build(gen.Uniform(1, 5));
        const int scale = gen.Uniform(0, 3);
        Z q;
        mpz_tdiv_q(q.v, Scaled(Z(u), 0, size_t(scale)).v, Z(v).v);
        ASSERT_EQ(BigDecimal::Divide(u, v, scale), Canonical(q, size_t(scale))) << u << " / " << v;
    }
}

TEST(BigDecimalGmp, LongOperands)
{
    Generator gen(99);
    for (int digits : { 300, 2041, 16000 }) {
        std::string a = gen.DigitsOf(digits - 1);
        a.insert(a.begin(), '1');
        std::string b(1, '-');
        b += gen.DigitsOf(digits / 2);
        b += '.';
        b += gen.DigitsOf(digits / 2);
        const Number na = Make("", a, "", false);
        // In b the minus is at index 0 and the point at digits / 2 + 1, so the fraction starts at
        // digits / 2 + 2.
        const Number nb = Make("-", b.substr(1, size_t(digits / 2)), b.substr(size_t(digits / 2) + 2), false);
        EXPECT_EQ(BigDecimal::Multiply(a, b), Expected("mul", na, nb, 0)) << digits;
        EXPECT_EQ(BigDecimal::Add(a, b), Expected("add", na, nb, 0)) << digits;
        EXPECT_EQ(BigDecimal::Subtract(b, a), Expected("sub", nb, na, 0)) << digits;
        // Division is compared for 300 and 2041 digits only; the 16000-digit operands go through
        // the other three operations. The 40-digit divisor begins with the 1 inserted above, so it
        // cannot be zero.
        if (digits <= 2041) {
            EXPECT_EQ(BigDecimal::Divide(a, b), Expected("div", na, nb, 100)) << digits;
            EXPECT_EQ(
                BigDecimal::Divide(b, a.substr(0, 40)), Expected("div", nb, Make("", a.substr(0, 40), "", false), 100));
        }
    }
}

// Invalid texts give the fallback results whatever the other operand is.
TEST(BigDecimalGmp, InvalidOperandsInEveryOperation)
{
    Generator gen(3);
    const char* invalid[] = { "abc", "1e5", "-", "+", " 1", "1 ", "1,5", "1.2.3", "--1", "0x10", "1E+07", "NaN" };
    // "0." and 101 zeros, one more than the default scale of 100 suggests. The same pattern holds
    // below: scale 4 gives five zeros and round to 2 gives three, while scale 0 gives a bare "0".
    std::string zero100(103, '0');
    zero100[1] = '.';
    for (const char* bad : invalid) {
        for (int i = 0; i < 20; ++i) {
            const std::string good = gen.Next().text;
            for (int side = 0; side < 2; ++side) {
                // The two branches produce a temporary string, which the const reference keeps
                // alive until the end of the loop body.
                const std::string& l = side ? good : std::string(bad);
                const std::string& r = side ? std::string(bad) : good;
                EXPECT_EQ(BigDecimal::Add(l, r), zero100);
                EXPECT_EQ(BigDecimal::Subtract(l, r, 4), "0.00000");
                EXPECT_EQ(BigDecimal::Multiply(l, r, 0), "0");
                EXPECT_EQ(BigDecimal::Divide(l, r), "0");
                EXPECT_EQ(BigDecimal::Modulus(l, r), "0");
                EXPECT_EQ(BigDecimal::Pow(l, r), "0");
                EXPECT_EQ(BigDecimal::CompareTo(l, r), 0);
            }
            EXPECT_EQ(BigDecimal::round(bad, 2), "0.000");
        }
    }
}

} // namespace

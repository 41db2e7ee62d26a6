// BigDecimal's exact operations against a plain reference: sums,
// differences, products and comparisons of two decimal texts, and the
// fallback for invalid operands. Input: "<op byte><left>|<right>".
#include "base/BigDecimal.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A decimal as sign, digits (most significant first, no leading zeros) and
// the count of fraction digits among them.
struct Ref {
    int sign = 1;
    std::string digits = "0";
    std::size_t frac = 0;
};

// The documented validity rule: optional sign, digits, optional "." and
// digits, at least one character after the sign ("." and "+." are zero).
// Empty counts as zero.
bool Parse(const std::string& s, Ref& out)
{
    std::size_t i = 0;
    out = Ref {};
    if (s.empty())
        return true;
    if (s[0] == '+' || s[0] == '-') {
        out.sign = s[0] == '-' ? -1 : 1;
        ++i;
    }
    std::string intPart, fracPart;
    bool dot = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c == '.' && !dot)
            dot = true;
        else if (c >= '0' && c <= '9')
            (dot ? fracPart : intPart) += c;
        else
            return false;
    }
    if (s.size() == (s[0] == '+' || s[0] == '-' ? 1u : 0u))
        return false;
    out.digits = intPart + fracPart;
    out.frac = fracPart.size();
    if (out.digits.empty())
        out.digits = "0";
    return true;
}

// Canonical text: no leading zeros, no trailing fraction zeros, zero unsigned.
std::string Canonical(const Ref& r)
{
    std::string intPart = r.digits.substr(0, r.digits.size() - r.frac);
    std::string fracPart = r.digits.substr(r.digits.size() - r.frac);
    while (!fracPart.empty() && fracPart.back() == '0')
        fracPart.pop_back();
    std::size_t first = intPart.find_first_not_of('0');
    intPart = first == std::string::npos ? "0" : intPart.substr(first);
    bool zero = intPart == "0" && fracPart.empty();
    return (r.sign < 0 && !zero ? "-" : "") + intPart + (fracPart.empty() ? "" : "." + fracPart);
}

// Magnitudes of equal fraction length as digit strings of equal length.
void Align(Ref& a, Ref& b)
{
    if (a.frac < b.frac)
        a.digits.append(b.frac - a.frac, '0'), a.frac = b.frac;
    else if (b.frac < a.frac)
        b.digits.append(a.frac - b.frac, '0'), b.frac = a.frac;
    std::size_t n = std::max(a.digits.size(), b.digits.size());
    a.digits.insert(0, n - a.digits.size(), '0');
    b.digits.insert(0, n - b.digits.size(), '0');
}

Ref AddRef(Ref a, Ref b)
{
    Align(a, b);
    Ref r;
    r.frac = a.frac;
    if (a.sign == b.sign) {
        std::string d(a.digits.size() + 1, '0');
        int carry = 0;
        for (std::size_t k = a.digits.size(); k-- > 0;) {
            int s = (a.digits[k] - '0') + (b.digits[k] - '0') + carry;
            carry = s / 10;
            d[k + 1] = char('0' + s % 10);
        }
        d[0] = char('0' + carry);
        r.digits = d;
        r.sign = a.sign;
        return r;
    }
    if (a.digits < b.digits)
        std::swap(a, b);
    std::string d(a.digits.size(), '0');
    int borrow = 0;
    for (std::size_t k = a.digits.size(); k-- > 0;) {
        int s = (a.digits[k] - '0') - (b.digits[k] - '0') - borrow;
        borrow = s < 0;
        d[k] = char('0' + s + 10 * borrow);
    }
    r.digits = d;
    r.sign = a.sign;
    return r;
}

Ref MulRef(const Ref& a, const Ref& b)
{
    std::vector<int> acc(a.digits.size() + b.digits.size(), 0);
    for (std::size_t i = a.digits.size(); i-- > 0;)
        for (std::size_t j = b.digits.size(); j-- > 0;)
            acc[i + j + 1] += (a.digits[i] - '0') * (b.digits[j] - '0');
    for (std::size_t k = acc.size(); k-- > 1;) {
        acc[k - 1] += acc[k] / 10;
        acc[k] %= 10;
    }
    Ref r;
    r.digits.clear();
    for (int v : acc)
        r.digits += char('0' + v);
    r.frac = a.frac + b.frac;
    r.sign = a.sign * b.sign;
    return r;
}

int Sign(const Ref& r)
{
    return r.digits.find_first_not_of('0') == std::string::npos ? 0 : r.sign;
}

// Says what differed before stopping, so a finding reads at a glance.
[[noreturn]] void Mismatch(const char* what, const std::string& left, const std::string& right, const std::string& got,
    const std::string& expected)
{
    std::fprintf(stderr, "bigdecimal mismatch (%s): left \"%s\" right \"%s\": got \"%s\", expected \"%s\"\n", what,
        left.c_str(), right.c_str(), got.c_str(), expected.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 200)
        return 0;
    const int op = data[0] % 4;
    std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::size_t bar = rest.find('|');
    if (bar == std::string::npos)
        return 0;
    std::string left = rest.substr(0, bar), right = rest.substr(bar + 1);

    Ref a, b;
    bool valid = Parse(left, a) && Parse(right, b);
    int pl, il, dl, fl, sl;
    // BigDecimal's own split agrees with the rule on every non-empty text.
    for (const std::string* s : { &left, &right }) {
        Ref ignored;
        if (!s->empty() && (BigDecimal::parse_number(*s, pl, il, dl, fl, sl) >= 0) != Parse(*s, ignored))
            Mismatch("validity", left, right, *s, Parse(*s, ignored) ? "valid" : "invalid");
    }
    const int scale = 100;
    std::string got;
    Ref expected;
    switch (op) {
    case 0:
        got = BigDecimal::Add(left, right, scale);
        expected = AddRef(a, b);
        break;
    case 1:
        got = BigDecimal::Subtract(left, right, scale);
        b.sign = -b.sign;
        expected = AddRef(a, b);
        break;
    case 2:
        got = BigDecimal::Multiply(left, right, scale);
        expected = MulRef(a, b);
        break;
    default: {
        // Only where both have few enough fraction digits for the scale to
        // see all of them, and neither is zero (-0.0 sorts below 0 by design).
        if (!valid || a.frac > std::size_t(scale) || b.frac > std::size_t(scale) || !Sign(a) || !Sign(b))
            return 0;
        int cmp = BigDecimal::CompareTo(left, right, scale);
        Ref nb = b;
        nb.sign = -nb.sign;
        if (cmp != Sign(AddRef(a, nb)))
            Mismatch("compare", left, right, std::to_string(cmp), std::to_string(Sign(AddRef(a, nb))));
        return 0;
    }
    }
    if (!valid) {
        if (got != BigDecimal::_zero(scale))
            Mismatch("invalid operand", left, right, got, "_zero(100)");
        return 0;
    }
    Ref parsed;
    if (!Parse(got, parsed) || got != Canonical(parsed) || got != Canonical(expected))
        Mismatch(op == 0 ? "add" : op == 1 ? "subtract" : "multiply", left, right, got, Canonical(expected));
    return 0;
}

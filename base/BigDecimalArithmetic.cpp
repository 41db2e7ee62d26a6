// BigDecimal arithmetic. Sums and differences run on the digit characters;
// products and quotients on limbs of 8 decimal digits, so converting text to
// limbs and back is linear. Short numbers use stack scratch, long ones the
// thread's reused scratch arena: the one allocation per call is the result
// text when it outgrows the small-string buffer.
#include "base/BigDecimal.h"
#include "base/BigDecimalDigits.h"

#include <array>
#include <bit>
#include <cassert>
#include <cstring>

using bigdecimal_detail::Digits;
using bigdecimal_detail::Scratch;
using bigdecimal_detail::SplitNumber;

namespace {

// A limb is below 10^8, so a product of two limbs is below 10^16 and leaves room in 64 bits to sum
// many products before reducing.
constexpr uint32_t kBase = 100000000;
constexpr size_t kLimbDigits = 8;
using Limb = uint32_t;

// INT_MIN has to be tested before the sign, because it is negative itself and would otherwise be
// clamped to 0 instead of giving the shared default.
int ResolveScale(int scale)
{
    if (scale == INT_MIN) {
        return BigDecimal::getscale();
    }
    return scale < 0 ? 0 : scale;
}

// The view does not own its characters: the caller's string must stay alive and unchanged while
// the view is in use.
std::string_view OrZero(const std::string& text)
{
    return text.empty() ? std::string_view("0", 1) : std::string_view(text);
}

// --- Assembling results -----------------------------------------------------

// Result text from n digits (leading zeros allowed) of which the last
// fracCount are fraction digits (implicit zeros in front when n is short).
// Strips leading zeros, trailing fraction zeros and the sign of a zero.
std::string Assemble(const char* digits, size_t n, size_t fracCount, int sign)
{
    // When n does not exceed fracCount there are no integer digits, and the subtraction must be
    // avoided because size_t would wrap around.
    const size_t intLen = n > fracCount ? n - fracCount : 0;
    const char* intBegin = digits;
    const char* intEnd = digits + intLen;
    while (intBegin < intEnd && *intBegin == '0') {
        ++intBegin;
    }
    const char* fracBegin = intEnd;
    const char* fracEnd = digits + n;
    while (fracEnd > fracBegin && fracEnd[-1] == '0') {
        --fracEnd;
    }
    // Zeros missing between the point and the first stored digit. Digits "5" with fracCount 3 give
    // intLen 0 and leadZeros 2, hence "0.005"; with n >= fracCount this is 0.
    const size_t leadZeros = fracCount - (n - intLen);
    const bool noFrac = fracEnd == fracBegin;
    const bool noInt = intBegin == intEnd;
    // Leaving here, before the sign is looked at, is what keeps "-0" out of the results.
    if (noInt && noFrac) {
        return "0";
    }
    const size_t len = (sign < 0 ? 1 : 0) + (noInt ? 1 : size_t(intEnd - intBegin))
        + (noFrac ? 0 : 1 + leadZeros + size_t(fracEnd - fracBegin));
    // The text starts out as all '0', so the single integer zero and the zeros after the point are
    // made by just moving p past them. The length above must therefore match exactly what is
    // written below.
    std::string out(len, '0');
    char* p = out.data();
    if (sign < 0) {
        *p++ = '-';
    }
    if (noInt) {
        ++p;
    } else {
        std::memcpy(p, intBegin, size_t(intEnd - intBegin));
        p += intEnd - intBegin;
    }
    if (!noFrac) {
        *p++ = '.';
        p += leadZeros;
        std::memcpy(p, fracBegin, size_t(fracEnd - fracBegin));
    }
    return out;
}

// Result from a buffer written right to left: [begin, end) holds integer
// digits, then "." and fracCount digits when fracCount > 0. begin must have
// one writable position before it for the sign.
std::string FinishWritten(char* begin, char* end, size_t fracCount, int sign)
{
    // With a fraction, intEnd points at the "." itself; without one it equals end.
    char* intEnd = fracCount ? end - fracCount - 1 : end;
    char* last = end;
    if (fracCount) {
        while (last > intEnd + 1 && last[-1] == '0') {
            --last;
        }
        // No fraction digit survived, so the point goes too: "4.00" ends as "4".
        if (last == intEnd + 1) {
            last = intEnd;
        }
    }
    // Strips leading zeros but stops at the last integer digit, so "0.5" keeps its zero.
    while (begin + 1 < intEnd && *begin == '0') {
        ++begin;
    }
    // Only a lone "0" without fraction counts as zero here, so this test must come after both
    // trims; it drops the sign of results such as -5 + 5.
    const bool zero = last == intEnd && begin + 1 == intEnd && *begin == '0';
    if (sign < 0 && !zero) {
        *--begin = '-';
    }
    return std::string(begin, last);
}

// --- Digit-character sums ---------------------------------------------------

// |a| + |b| with the given sign.
std::string AddMagnitudes(const Digits& a, const Digits& b, int sign)
{
    const size_t ia = a.intDigits.size();
    const size_t ib = b.intDigits.size();
    const size_t fa = a.fracDigits.size();
    const size_t fb = b.fracDigits.size();
    const size_t intCount = std::max(ia, ib);
    const size_t fracCount = std::max(fa, fb);
    // The three extra characters are the point, a final carry digit and the sign that
    // FinishWritten may put in front.
    const size_t len = intCount + fracCount + 3;
    Scratch<char, 1024> buf(len);
    char* const end = buf.data() + len;
    char* p = end;
    unsigned carry = 0;
    if (fracCount) {
        const std::string_view longer = fa >= fb ? a.fracDigits : b.fracDigits;
        const size_t common = std::min(fa, fb);
        // Fraction digits beyond the shorter operand have no partner and no carry can come from
        // their right, so they are copied. 9.75 + 0.5 copies the 5, adds 7 + 5 to get 2 carry 1,
        // then 9 + 0 + 1 to get 0 carry 1, and the last carry gives "10.25".
        for (size_t k = fracCount; k > common; --k) {
            *--p = longer[k - 1];
        }
        for (size_t k = common; k > 0; --k) {
            const unsigned s = unsigned(a.fracDigits[k - 1] - '0') + unsigned(b.fracDigits[k - 1] - '0') + carry;
            carry = s >= 10;
            *--p = char('0' + s - 10 * carry);
        }
        *--p = '.';
    }
    // Digits are indexed from the end (k-th last); a pointer minus an
    // unsigned k would overflow the pointer arithmetic.
    const size_t common = std::min(ia, ib);
    for (size_t k = 1; k <= common; ++k) {
        const unsigned s = unsigned(a.intDigits[ia - k] - '0') + unsigned(b.intDigits[ib - k] - '0') + carry;
        carry = s >= 10;
        *--p = char('0' + s - 10 * carry);
    }
    const std::string_view longerInt = ia >= ib ? a.intDigits : b.intDigits;
    // The carry still has to run through the rest of the longer integer part, as in 999 + 1.
    for (size_t k = common + 1; k <= intCount; ++k) {
        const unsigned s = unsigned(longerInt[intCount - k] - '0') + carry;
        carry = s >= 10;
        *--p = char('0' + s - 10 * carry);
    }
    if (carry) {
        *--p = '1';
    }
    return FinishWritten(p, end, fracCount, sign);
}

// |a| - |b| (|a| >= |b|) with the given sign.
std::string SubtractMagnitudes(const Digits& a, const Digits& b, int sign)
{
    const size_t ia = a.intDigits.size();
    const size_t ib = b.intDigits.size();
    const size_t fa = a.fracDigits.size();
    const size_t fb = b.fracDigits.size();
    // Holds only if the integer digits come without leading zeros; then the larger magnitude
    // cannot have fewer of them. The loops below index a by b's length and rely on it.
    assert(ia >= ib);
    const size_t fracCount = std::max(fa, fb);
    const size_t len = ia + fracCount + 3;
    Scratch<char, 1024> buf(len);
    char* const end = buf.data() + len;
    char* p = end;
    int borrow = 0;
    if (fracCount) {
        const size_t common = std::min(fa, fb);
        if (fa > fb) {
            for (size_t k = fa; k > common; --k) {
                *--p = a.fracDigits[k - 1];
            }
        } else {
            // Here b has more fraction digits, so they are taken from implied zeros of a. For 1 -
            // 0.25 the 5 gives 5 with a borrow, the 2 gives 7 with a borrow, and the integer digit
            // becomes 0: "0.75".
            for (size_t k = fb; k > common; --k) {
                int v = -int(b.fracDigits[k - 1] - '0') - borrow;
                borrow = v < 0;
                *--p = char('0' + v + 10 * borrow);
            }
        }
        for (size_t k = common; k > 0; --k) {
            const int v = int(a.fracDigits[k - 1] - '0') - int(b.fracDigits[k - 1] - '0') - borrow;
            borrow = v < 0;
            *--p = char('0' + v + 10 * borrow);
        }
        *--p = '.';
    }
    for (size_t k = 1; k <= ib; ++k) {
        const int v = int(a.intDigits[ia - k] - '0') - int(b.intDigits[ib - k] - '0') - borrow;
        borrow = v < 0;
        *--p = char('0' + v + 10 * borrow);
    }
    for (size_t k = ib + 1; k <= ia; ++k) {
        const int v = int(a.intDigits[ia - k] - '0') - borrow;
        borrow = v < 0;
        *--p = char('0' + v + 10 * borrow);
    }
    // A borrow left over would mean |a| < |b|, and the digits would be a complement instead of the
    // difference; AddSigned orders the operands to prevent that.
    assert(borrow == 0);
    return FinishWritten(p, end, fracCount, sign);
}

// a + (rightSign * |b|), where a carries its own sign.
std::string AddSigned(const Digits& a, const Digits& b, int rightSign)
{
    // b.sign is ignored in favour of rightSign, which lets Subtract reuse this by passing the
    // opposite sign.
    if (a.sign == rightSign) {
        return AddMagnitudes(a, b, a.sign);
    }
    // SIZE_MAX puts no limit on the fraction digits compared. Stopping at a scale could call
    // different numbers equal and hand SubtractMagnitudes the smaller one first.
    const int c = bigdecimal_detail::CompareMagnitudes(a, b, SIZE_MAX);
    if (a.sign > 0) {
        return c >= 0 ? SubtractMagnitudes(a, b, 1) : SubtractMagnitudes(b, a, -1);
    }
    // Negative a, positive b: -2 + 5 has c < 0 and gives 5 - 2 with sign +1. Equal magnitudes also
    // land here and come out as "0".
    return c > 0 ? SubtractMagnitudes(a, b, -1) : SubtractMagnitudes(b, a, 1);
}

// --- Limbs --------------------------------------------------------------------

uint32_t ParseEight(const char* s)
{
    // The fast path reads eight characters as one integer and needs the first character in the
    // lowest byte, hence the byte-order test. Both paths expect exactly eight digit characters and
    // check nothing.
    if constexpr (std::endian::native == std::endian::little) {
        uint64_t v;
        std::memcpy(&v, s, 8);
        // Turns each character into its digit value. No byte borrows from its neighbour as long as
        // every character is '0' to '9'.
        v -= 0x3030303030303030ULL;
        // Joins neighbours into two-digit values in bytes 0, 2, 4 and 6: "12345678" gives 12, 34,
        // 56 and 78. The odd bytes hold leftovers that the masks below remove; no byte passes 99,
        // so nothing spills over.
        v = v * 10 + (v >> 8);
        // The multipliers weight the pairs so that their sum forms in the upper 32 bits: 12 *
        // 1000000 + 56 * 100 from the first product, 34 * 10000 + 78 from the second, together
        // 12345678. The lower half stays small and carries nothing upwards.
        v = (((v & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32)))
                + (((v >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32))))
            >> 32;
        return static_cast<uint32_t>(v);
    } else {
        uint32_t v = 0;
        for (int i = 0; i < 8; ++i) {
            v = v * 10 + uint32_t(s[i] - '0');
        }
        return v;
    }
}

// Digit characters to little-endian limbs; returns the limb count.
size_t ToLimbs(const char* digits, size_t n, Limb* out)
{
    size_t count = 0;
    const char* e = digits + n;
    // Groups of eight are cut from the right end so that limb 0 is the least significant:
    // "1234567890" gives 34567890, then 12 from the shorter head below. out needs room for n / 8
    // limbs, rounded up.
    while (size_t(e - digits) >= kLimbDigits) {
        e -= kLimbDigits;
        out[count++] = ParseEight(e);
    }
    if (e > digits) {
        uint32_t v = 0;
        for (const char* q = digits; q < e; ++q) {
            v = v * 10 + uint32_t(*q - '0');
        }
        out[count++] = v;
    }
    return count;
}

// The two characters of every number from 00 to 99, with number i at index 2 * i, so digits can be
// written in pairs with one division per pair.
constexpr std::array<char, 200> kPairs = [] {
    std::array<char, 200> t {};
    for (int i = 0; i < 100; ++i) {
        t[2 * size_t(i)] = char('0' + i / 10);
        t[2 * size_t(i) + 1] = char('0' + i % 10);
    }
    return t;
}();

// v must be below kBase, or hi / 100 would index past the table. Leading zeros are written: 42
// becomes "00000042".
void WriteEight(char* out, uint32_t v)
{
    const uint32_t hi = v / 10000;
    const uint32_t lo = v % 10000;
    std::memcpy(out, &kPairs[2 * size_t(hi / 100)], 2);
    std::memcpy(out + 2, &kPairs[2 * size_t(hi % 100)], 2);
    std::memcpy(out + 4, &kPairs[2 * size_t(lo / 100)], 2);
    std::memcpy(out + 6, &kPairs[2 * size_t(lo % 100)], 2);
}

// Limbs to digit characters (8 per limb, leading zeros kept); returns count.
size_t FromLimbs(const Limb* limbs, size_t count, char* out)
{
    // One limb is kept even when the value is zero, so the result is never empty.
    while (count > 1 && limbs[count - 1] == 0) {
        --count;
    }
    for (size_t i = 0; i < count; ++i) {
        // Limbs are least significant first and text is most significant first, so limb i goes to
        // the mirrored position.
        WriteEight(out + (count - 1 - i) * kLimbDigits, limbs[i]);
    }
    return count * kLimbDigits;
}

// r (na + nb limbs) = a * b.
void MultiplyLimbs(const Limb* a, size_t na, const Limb* b, size_t nb, Limb* r)
{
    // Column sums of up to 1800 products of two limbs fit 64 bits.
    if (std::min(na, nb) <= 1800) {
        // Column by column: every product with i + j == k is summed before a single reduction,
        // which saves a division per product. Both operands need at least one limb, and r must not
        // overlap them.
        uint64_t carry = 0;
        for (size_t k = 0; k + 1 < na + nb; ++k) {
            uint64_t sum = carry;
            // The bounds keep both i and k - i inside their arrays.
            const size_t lo = k >= nb ? k - nb + 1 : 0;
            const size_t hi = std::min(k, na - 1);
            for (size_t i = lo; i <= hi; ++i) {
                sum += uint64_t(a[i]) * b[k - i];
            }
            r[k] = Limb(sum % kBase);
            carry = sum / kBase;
        }
        r[na + nb - 1] = Limb(carry);
        return;
    }
    std::fill(r, r + na + nb, 0);
    // Row by row for very long operands, reducing after each product. The largest t is (kBase -
    // 1)^2 + 2 * (kBase - 1) = kBase^2 - 1, so the carry stays below one limb.
    for (size_t i = 0; i < na; ++i) {
        uint64_t carry = 0;
        for (size_t j = 0; j < nb; ++j) {
            const uint64_t t = r[i + j] + uint64_t(a[i]) * b[j] + carry;
            r[i + j] = Limb(t % kBase);
            carry = t / kBase;
        }
        // No earlier row has reached this limb, so it can be assigned rather than added to.
        r[i + nb] = Limb(carry);
    }
}

// q (m - n + 1 limbs) = u / v; u has m limbs, v has n limbs with v[n-1] != 0
// and m >= n. Long division with normalised divisor and corrected estimates.
void DivideLimbs(const Limb* u, size_t m, const Limb* v, size_t n, Limb* q)
{
    // Short division for a one-limb divisor. It is needed as well as faster, because the general
    // path reads the divisor's second limb.
    if (n == 1) {
        uint64_t rem = 0;
        for (size_t i = m; i-- > 0;) {
            const uint64_t cur = rem * kBase + u[i];
            q[i] = Limb(cur / v[0]);
            rem = cur % v[0];
        }
        return;
    }
    Scratch<Limb, 128> un(m + 1);
    Scratch<Limb, 64> vn(n);
    // Scaling both numbers by d leaves the quotient unchanged and lifts the divisor's top limb to
    // at least kBase / 2, which keeps the estimates close. A top limb of 12 gives d = 7692307 and
    // at least 92307684.
    const uint64_t d = kBase / (uint64_t(v[n - 1]) + 1);
    uint64_t carry = 0;
    for (size_t i = 0; i < m; ++i) {
        const uint64_t t = u[i] * d + carry;
        un[i] = Limb(t % kBase);
        carry = t / kBase;
    }
    un[m] = Limb(carry);
    carry = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint64_t t = v[i] * d + carry;
        vn[i] = Limb(t % kBase);
        carry = t / kBase;
    }
    assert(carry == 0);
    const uint64_t top = vn[n - 1];
    const uint64_t second = vn[n - 2];
    // Quotient limbs are found from the most significant down; un holds the running remainder, one
    // limb longer than u to take the carry of the scaling.
    for (size_t j = m - n + 1; j-- > 0;) {
        const uint64_t num = uint64_t(un[j + n]) * kBase + un[j + n - 1];
        uint64_t qhat = num / top;
        uint64_t rhat = num % top;
        // Brings the divisor's second limb into the estimate, after which qhat is at most one too
        // large. Once rhat reaches kBase the test can no longer succeed, so the loop stops before
        // rhat * kBase could grow too far.
        while (qhat >= kBase || qhat * second > rhat * kBase + un[j + n - 2]) {
            --qhat;
            rhat += top;
            if (rhat >= kBase) {
                break;
            }
        }
        // Subtracts qhat times the divisor from the remainder in one pass, with separate carries
        // for the product and the difference.
        int64_t borrow = 0;
        uint64_t mulCarry = 0;
        for (size_t i = 0; i < n; ++i) {
            const uint64_t p = qhat * vn[i] + mulCarry;
            mulCarry = p / kBase;
            int64_t t = int64_t(un[i + j]) - int64_t(p % kBase) - borrow;
            borrow = t < 0;
            un[i + j] = Limb(t + (borrow ? int64_t(kBase) : 0));
        }
        int64_t t = int64_t(un[j + n]) - int64_t(mulCarry) - borrow;
        if (t < 0) {
            // The estimate was one too large: add the divisor back.
            --qhat;
            uint64_t c = 0;
            for (size_t i = 0; i < n; ++i) {
                const uint64_t s = uint64_t(un[i + j]) + vn[i] + c;
                un[i + j] = Limb(s % kBase);
                c = s / kBase;
            }
            // The carry out of the add-back cancels the borrow that made t negative.
            t += int64_t(c);
        }
        assert(t >= 0 && t < int64_t(kBase));
        un[j + n] = Limb(t);
        q[j] = Limb(qhat);
    }
}

// The digits of a number (integer then fraction) copied side by side.
size_t JoinDigits(const Digits& x, char* out)
{
    // The point vanishes: "12.5" becomes "125", and callers must account for the fraction digits
    // themselves.
    std::memcpy(out, x.intDigits.data(), x.intDigits.size());
    std::memcpy(out + x.intDigits.size(), x.fracDigits.data(), x.fracDigits.size());
    return x.intDigits.size() + x.fracDigits.size();
}

// There is no overflow check: callers must pass at most 19 digits, which fit 64 bits.
uint64_t WholeValue(std::string_view digits)
{
    uint64_t v = 0;
    for (char c : digits) {
        v = v * 10 + uint64_t(c - '0');
    }
    return v;
}

// Writes v right to left ending at end; returns the first digit.
char* WriteWhole(char* end, uint64_t v)
{
    // Two digits per step: 12345 writes 45, then 23, then 1. Zero skips the loop and still writes
    // one "0".
    while (v >= 100) {
        end -= 2;
        std::memcpy(end, &kPairs[2 * size_t(v % 100)], 2);
        v /= 100;
    }
    if (v >= 10) {
        end -= 2;
        std::memcpy(end, &kPairs[2 * size_t(v)], 2);
    } else {
        *--end = char('0' + v);
    }
    return end;
}

} // namespace

// The scale matters only for the fallback text; a valid sum keeps all its fraction digits.
std::string BigDecimal::Add(const std::string& left, const std::string& right, int scale)
{
    Digits a;
    Digits b;
    if (!SplitNumber(OrZero(left), a) || !SplitNumber(OrZero(right), b)) {
        return _zero(ResolveScale(scale));
    }
    return AddSigned(a, b, b.sign);
}

std::string BigDecimal::Subtract(const std::string& left, const std::string& right, int scale)
{
    Digits a;
    Digits b;
    if (!SplitNumber(OrZero(left), a) || !SplitNumber(OrZero(right), b)) {
        return _zero(ResolveScale(scale));
    }
    // a - b is computed as a + (-b) by flipping the sign handed over.
    return AddSigned(a, b, -b.sign);
}

std::string BigDecimal::Multiply(const std::string& left, const std::string& right, int scale)
{
    Digits a;
    Digits b;
    if (!SplitNumber(OrZero(left), a) || !SplitNumber(OrZero(right), b)) {
        return _zero(ResolveScale(scale));
    }
    const int sign = a.sign * b.sign;
    // Multiplying the joined digits as whole numbers adds up the fraction lengths: 1.5 * 0.25 is
    // 15 * 25 = 375 with 1 + 2 fraction digits, so "0.375".
    const size_t fracCount = a.fracDigits.size() + b.fracDigits.size();
    const size_t na = a.intDigits.size() + a.fracDigits.size();
    const size_t nb = b.intDigits.size() + b.fracDigits.size();
    // Both fit 64 bits: one 128-bit product.
    if (na <= 19 && nb <= 19) {
        char da[19];
        char db[19];
        JoinDigits(a, da);
        JoinDigits(b, db);
        const unsigned __int128 p = (unsigned __int128)WholeValue({ da, na }) * WholeValue({ db, nb });
        constexpr uint64_t kTen19 = 10000000000000000000ULL;
        char out[40];
        char* e = out + sizeof out;
        char* s = e;
        if (p >> 64 == 0) {
            s = WriteWhole(e, uint64_t(p));
        } else {
            // p is below 10^38, so the part above 10^19 fits 64 bits too and the product can be
            // written as two halves.
            const uint64_t hi = uint64_t(p / kTen19);
            const uint64_t lo = uint64_t(p - (unsigned __int128)hi * kTen19);
            s = WriteWhole(e, lo);
            // WriteWhole drops leading zeros, but the low half must fill its 19 places or the high
            // digits would slide down.
            while (s > e - 19) {
                *--s = '0';
            }
            s = WriteWhole(s, hi);
        }
        return Assemble(s, size_t(e - s), fracCount, sign);
    }
    Scratch<char, 512> digits((na + nb) + 2 * kLimbDigits);
    JoinDigits(a, digits.data());
    JoinDigits(b, digits.data() + na);
    const size_t la = (na + kLimbDigits - 1) / kLimbDigits;
    const size_t lb = (nb + kLimbDigits - 1) / kLimbDigits;
    Scratch<Limb, 128> limbs(la + lb + la + lb);
    Limb* al = limbs.data();
    Limb* bl = al + la;
    Limb* rl = bl + lb;
    ToLimbs(digits.data(), na, al);
    ToLimbs(digits.data() + na, nb, bl);
    MultiplyLimbs(al, la, bl, lb, rl);
    Scratch<char, 512> out((la + lb) * kLimbDigits);
    const size_t count = FromLimbs(rl, la + lb, out.data());
    return Assemble(out.data(), count, fracCount, sign);
}

std::string BigDecimal::Divide(const std::string& left, const std::string& right, int scale)
{
    // The order of the checks shows in the results: an empty left wins over an empty right, and an
    // invalid operand gives "0" even when the divisor is zero.
    if (left.empty()) {
        return _zero(ResolveScale(scale));
    }
    if (right.empty()) {
        throw DivideByZeroError("Divide By ZERO");
    }
    Digits a;
    Digits b;
    if (!SplitNumber(left, a) || !SplitNumber(right, b)) {
        return "0";
    }
    const size_t s = size_t(ResolveScale(scale));
    const int sign = a.sign * b.sign;

    // Divisor digits without leading zeros.
    const size_t nbAll = b.intDigits.size() + b.fracDigits.size();
    Scratch<char, 1024> bd(nbAll + kLimbDigits);
    JoinDigits(b, bd.data());
    size_t bStart = 0;
    // The zeros must go because DivideLimbs requires a non-zero top limb; finding nothing else
    // also detects a zero divisor.
    while (bStart < nbAll && bd[bStart] == '0') {
        ++bStart;
    }
    if (bStart == nbAll) {
        throw DivideByZeroError("Division By ZERO");
    }
    const size_t nb = nbAll - bStart;

    // |a| / |b| * 10^s = A * 10^(fb + s - fa) / B with A, B the joined digits.
    const size_t na = a.intDigits.size() + a.fracDigits.size();
    // The shift makes the whole-number quotient carry exactly s fraction digits. 7.5 / 0.25 at
    // scale 2 has shift 2 + 2 - 1 = 3: 75000 / 25 = 3000, read as 30.00 and returned as "30".
    const long long shift = (long long)b.fracDigits.size() + (long long)s - (long long)a.fracDigits.size();
    size_t numLen = 0;
    // The cut would remove every digit of the dividend, so nothing is left within the scale.
    if (shift < 0 && (unsigned long long)(-shift) >= na) {
        return "0";
    }
    numLen = shift >= 0 ? na + size_t(shift) : na - size_t(-shift);
    Scratch<char, 512> nd(numLen + kLimbDigits);
    if (shift >= 0) {
        JoinDigits(a, nd.data());
        std::memset(nd.data() + na, '0', size_t(shift));
    } else {
        // Cutting low dividend digits before dividing gives the same whole quotient as cutting
        // afterwards, and the numbers are shorter.
        Scratch<char, 256> ad(na);
        JoinDigits(a, ad.data());
        std::memcpy(nd.data(), ad.data(), numLen);
    }
    size_t nStart = 0;
    while (nStart < numLen && nd[nStart] == '0') {
        ++nStart;
    }
    const size_t nn = numLen - nStart;
    // With leading zeros gone, fewer digits means a smaller number, so the quotient is 0. This
    // also catches a zero dividend and guarantees ln >= lb, without which lq would wrap around.
    if (nn < nb) {
        return "0";
    }
    const size_t ln = (nn + kLimbDigits - 1) / kLimbDigits;
    const size_t lb = (nb + kLimbDigits - 1) / kLimbDigits;
    const size_t lq = ln - lb + 1;
    Scratch<Limb, 128> limbs(ln + lb + lq);
    Limb* nl = limbs.data();
    Limb* bl = nl + ln;
    Limb* ql = bl + lb;
    ToLimbs(nd.data() + nStart, nn, nl);
    ToLimbs(bd.data() + bStart, nb, bl);
    DivideLimbs(nl, ln, bl, lb, ql);
    Scratch<char, 512> out(lq * kLimbDigits);
    const size_t count = FromLimbs(ql, lq, out.data());
    return Assemble(out.data(), count, s, sign);
}

std::string BigDecimal::Modulus(const std::string& left, const std::string& right, int scale)
{
    if (left.empty()) {
        return _zero(ResolveScale(scale));
    }
    if (right.empty()) {
        throw DivideByZeroError("Divide By ZERO");
    }
    Digits a;
    Digits b;
    if (!SplitNumber(left, a) || !SplitNumber(right, b)) {
        return "0";
    }
    // Only integer digits count, so a divisor such as 0.5 has integer part zero and gives "0" here
    // instead of an exception.
    if (b.intDigits.size() >= 19 || b.IntIsZero()) {
        return "0";
    }
    const uint64_t d = WholeValue(b.intDigits);
    // r < d < 10^18, so 10 r + 9 stays below 2^64.
    uint64_t r = 0;
    // Digit-by-digit remainder, so the left side may have any length: 17 % 5 goes 1, then 17 % 5 =
    // 2.
    for (char c : a.intDigits) {
        r = (r * 10 + uint64_t(c - '0')) % d;
    }
    std::string text = std::to_string(r);
    if (a.sign < 0) {
        text.insert(text.begin(), '-');
    }
    return text;
}

std::string BigDecimal::Pow(const std::string& left, const std::string& right, int /*scale*/)
{
    if (left.empty()) {
        return "0";
    }
    if (right.empty()) {
        return "1";
    }
    Digits a;
    Digits b;
    if (!SplitNumber(left, a) || !SplitNumber(right, b)) {
        return "0";
    }
    if (b.intDigits.size() > 18) {
        return "0";
    }
    uint64_t n = WholeValue(b.intDigits);
    // Only the whole part of the exponent counts: "-0.5" has n == 0 and goes on to give "1".
    if (n != 0 && b.sign < 0) {
        return "0";
    }
    if (n == 0) {
        return "1";
    }
    // The length is checked before multiplying, so an oversized product is refused before its cost
    // is paid. The sizes include sign and point characters.
    auto checked = [](const std::string& x, const std::string& y) {
        if (x.size() + y.size() > kMaxPowDigits) {
            throw std::length_error("BigDecimal::Pow: result longer than " + std::to_string(kMaxPowDigits) + " digits");
        }
        return Multiply(x, y, 0);
    };
    std::string result = "1";
    std::string base = left;
    // Repeated squaring, one round per bit of n. For 3^5 the result becomes 3, the base goes 9,
    // 81, and the last bit gives 3 * 81 = 243.
    while (n != 0) {
        if (n & 1) {
            result = checked(result, base);
        }
        n >>= 1;
        // The square after the last bit would be thrown away.
        if (n != 0) {
            base = checked(base, base);
        }
    }
    return trimTrailingZeros(std::move(result));
}

std::string BigDecimal::round(const std::string& left, int scale)
{
    const int s = ResolveScale(scale);
    Digits a;
    if (!SplitNumber(OrZero(left), a)) {
        return _zero(s);
    }
    const std::string_view frac = a.fracDigits;
    // The sign goes by the text before rounding: -0.004 keeps it.
    const bool negative = a.sign < 0 && !(a.IntIsZero() && frac.find_first_not_of('0') == std::string_view::npos);
    const size_t target = size_t(s);
    std::string out;
    // Nothing to round off: the digits are kept and padded, "2.5" at scale 3 becoming "2.500".
    if (frac.size() <= target) {
        out.reserve(a.intDigits.size() + target + 2);
        if (negative) {
            out += '-';
        }
        out += a.intDigits;
        if (target > 0) {
            out += '.';
            out += frac;
            out.append(target - frac.size(), '0');
        }
        return out;
    }
    // Half up: a carry that turns kept nines into zeros drops them.
    size_t p = target;
    // Moves the cut left while a raised digit would be a nine. "1.2996" at scale 3 goes from p = 3
    // to 1, where the 2 is raised: "1.3". frac[p] exists because the fraction is longer than
    // target.
    while (p >= 1 && frac[p - 1] == '9' && frac[p] >= '5') {
        --p;
    }
    // The first dropped digit alone decides, and it acts on the magnitude: -2.5 at scale 0 becomes
    // "-3".
    const bool up = frac[p] >= '5';
    out.reserve(a.intDigits.size() + p + 3);
    if (negative) {
        out += '-';
    }
    const size_t intStart = out.size();
    out += a.intDigits;
    if (p > 0) {
        out += '.';
        out += frac.substr(0, p);
        if (up) {
            // The loop above stopped at a digit other than nine whenever up is set, so this cannot
            // run past '9'.
            ++out.back();
        }
    } else if (up) {
        // The carry enters the integer part: trailing nines turn to zeros and the digit before
        // them is raised.
        size_t i = out.size();
        while (i > intStart && out[i - 1] == '9') {
            out[--i] = '0';
        }
        // Every integer digit was a nine, so a new leading 1 is needed. It goes after the sign:
        // "-9.99" at scale 1 becomes "-10".
        if (i == intStart) {
            out.insert(out.begin() + std::ptrdiff_t(intStart), '1');
        } else {
            ++out[i - 1];
        }
    }
    return out;
}

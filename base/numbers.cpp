#include "base/numbers.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/strings.h"

namespace {

// Every power of ten up to 1e22 is a double without rounding.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kLargestExactPower = 22;

constexpr uint64_t kWholePowers[] = {1ull,
                                     10ull,
                                     100ull,
                                     1000ull,
                                     10000ull,
                                     100000ull,
                                     1000000ull,
                                     10000000ull,
                                     100000000ull,
                                     1000000000ull,
                                     10000000000ull,
                                     100000000000ull,
                                     1000000000000ull,
                                     10000000000000ull,
                                     100000000000000ull,
                                     1000000000000000ull,
                                     10000000000000000ull,
                                     100000000000000000ull,
                                     1000000000000000000ull};
// 10^n for n from 0 to 18.
uint64_t WholePower(int n) { return kWholePowers[n]; }

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The last `width` decimal digits of value, zeros in front, at out.
char* WriteDigits(char* out, uint64_t value, int width)
{
    char* p = out + width;
    for (; p - out >= 2; p -= 2, value /= 100) std::memcpy(p - 2, kDigitPairs + 2 * (value % 100), 2);
    if (p > out) *--p = static_cast<char>('0' + value % 10);
    return out + width;
}

int DigitCount(uint64_t value)
{
    int count = 1;
    for (uint64_t limit = 10; count < 20 && value >= limit; limit *= 10) ++count;
    return count;
}

// The exponent and mantissa fields of a double, read directly: the runtime's
// frexp, ilogb and floor are calls, and these run tens of millions of times.
uint64_t DoubleBits(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// value (positive, finite) is mantissa * 2^exponent with mantissa below
// 2^53: a normal value's hidden bit put back, a subnormal's as it stands.
void BinaryParts(double value, uint64_t& mantissa, int& exponent)
{
    const uint64_t bits = DoubleBits(value);
    const int field = static_cast<int>(bits >> 52 & 0x7FF);
    mantissa = bits & ((uint64_t{1} << 52) - 1);
    if (field == 0) {
        exponent = -1074;
    } else {
        mantissa |= uint64_t{1} << 52;
        exponent = field - 1075;
    }
}

// The stored exponent: "E5", "E-3", "E100".
char* WriteExponent(char* out, int exponent)
{
    *out++ = 'E';
    if (exponent < 0) *out++ = '-';
    const unsigned magnitude = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
    return WriteDigits(out, magnitude, DigitCount(magnitude));
}

// magnitude (finite, not negative) rounded half to even to `count`
// significant digits, as printf rounds the exact binary value, with its
// decimal exponent. The scaled value is one correctly rounded product or
// quotient, off the exact one by less than `slack`; false when that could
// decide the rounding (a value within slack of a half), or when the scale
// is not an exact double: the caller then asks std::to_chars, which is
// exact in every case but slower.
bool RoundedDigits(double magnitude, int count, uint64_t& digits, int& exponent)
{
    if (count > 15) return false;
    if (magnitude == 0.0) {
        digits = 0;
        exponent = 0;
        return true;
    }
    if (!std::isnormal(magnitude)) return false;
    // 2^b <= magnitude < 2^(b+1), so b * log10(2) (78913 / 2^18 is near
    // enough) rounded down is within one of the decimal exponent; the checks
    // below step it to the right one.
    const int b = static_cast<int>(DoubleBits(magnitude) >> 52 & 0x7FF) - 1023;
    exponent = b * 78913 >> 18;
    const double top = static_cast<double>(WholePower(count));
    const double bottom = static_cast<double>(WholePower(count - 1));
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int scale = count - 1 - exponent;
        if (scale > kLargestExactPower || -scale > kLargestExactPower) return false;
        const double x = scale >= 0 ? magnitude * kExactPowers[scale] : magnitude / kExactPowers[-scale];
        // A correctly rounded step keeps its order with the exact powers of
        // ten: x beyond them means the exact value is too.
        if (x >= top) {
            ++exponent;
            continue;
        }
        if (x < bottom) {
            --exponent;
            continue;
        }
        // x is below 2^53: the cast drops exactly its fraction.
        const auto whole = static_cast<uint64_t>(x);
        const double fraction = x - static_cast<double>(whole);
        const double slack = x * 0x1p-50;
        if (std::fabs(fraction - 0.5) <= slack) return false;
        digits = whole + (fraction > 0.5 ? 1 : 0);
        // 9.999996 to six digits is 10.0000: one digit more, as printf has it.
        if (digits == WholePower(count)) {
            digits /= 10;
            ++exponent;
        }
        return true;
    }
    return false;
}

// magnitude (finite, not negative) times 10^decimals rounded half to even
// to a whole number, exactly: magnitude is m * 2^q with m below 2^53, so the
// product m * 10^decimals fits 128 bits and the rounding shifts it. False
// when the result would pass 10^18 or decimals is above 10.
bool RoundedFixed(double magnitude, int decimals, uint64_t& scaled)
{
    if (decimals > 10 || !(magnitude < 1e18 / static_cast<double>(WholePower(decimals)))) return false;
    if (magnitude == 0.0) {
        scaled = 0;
        return true;
    }
    uint64_t mantissa = 0;
    int binary = 0;
    BinaryParts(magnitude, mantissa, binary);
    const int shift = -binary;
    const unsigned __int128 product = static_cast<unsigned __int128>(mantissa) * WholePower(decimals);
    if (shift <= 0) {
        // A whole number below 1e18 / 10^decimals: the product is too.
        scaled = static_cast<uint64_t>(product << -shift);
        return true;
    }
    if (shift >= 128) {
        scaled = 0;  // below 2^87 / 2^128: far under a half
        return true;
    }
    const unsigned __int128 quotient = product >> shift;
    const unsigned __int128 rest = product - (quotient << shift);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
    scaled = static_cast<uint64_t>(quotient);
    if (rest > half || (rest == half && (scaled & 1))) ++scaled;
    return true;
}

// scaled / 10^decimals with its decimals: 123456 at 5 is "1.23456", at 0 "123456".
char* WriteScaled(char* out, uint64_t scaled, int decimals)
{
    const uint64_t whole = scaled / WholePower(decimals);
    out = WriteDigits(out, whole, DigitCount(whole));
    if (decimals == 0) return out;
    *out++ = '.';
    return WriteDigits(out, scaled % WholePower(decimals), decimals);
}

// The C runtime's own text of infinity and NaN, which std::to_chars writes
// otherwise.
char* WriteNotFinite(char* out, double value, const char* format, int decimals)
{
    const int length = std::sprintf(out, format, decimals, value);
    return out + (length > 0 ? length : 0);
}

}  // namespace

char* WriteScientific(char* out, double value, int decimals)
{
    if (!std::isfinite(value)) return WriteNotFinite(out, value, "%.*E", decimals);
    char* p = out;
    if (std::signbit(value)) *p++ = '-';
    const double magnitude = std::fabs(value);
    uint64_t digits = 0;
    int exponent = 0;
    if (RoundedDigits(magnitude, decimals + 1, digits, exponent)) {
        p = WriteExponent(WriteScaled(p, digits, decimals), exponent);
        *p = '\0';
        return p;
    }
    // "d.ddddde+XX" from the exact conversion, its exponent then made compact.
    const std::to_chars_result made = std::to_chars(p, p + decimals + 8, magnitude, std::chars_format::scientific,
                                                    decimals);
    char* e = std::find(p, made.ptr, 'e');
    int written = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), made.ptr, written);
    p = WriteExponent(e, written);
    *p = '\0';
    return p;
}

char* WriteFixed(char* out, double value, int decimals)
{
    if (!std::isfinite(value)) return WriteNotFinite(out, value, "%.*f", decimals);
    char* p = out;
    if (std::signbit(value)) *p++ = '-';
    const double magnitude = std::fabs(value);
    uint64_t scaled = 0;
    if (RoundedFixed(magnitude, decimals, scaled)) {
        p = WriteScaled(p, scaled, decimals);
    } else {
        p = std::to_chars(p, out + kFixedTextSize - 1, magnitude, std::chars_format::fixed, decimals).ptr;
    }
    *p = '\0';
    return p;
}

char* WritePaddedNumber(char* out, unsigned value, int width)
{
    char* p = WriteDigits(out, value, std::max(width, DigitCount(value)));
    *p = '\0';
    return p;
}

char* WriteClockTime(char* out, unsigned hours, unsigned minutes, unsigned seconds, char mark, unsigned ms)
{
    char* p = WritePaddedNumber(out, hours, 2);
    *p++ = ':';
    p = WritePaddedNumber(p, minutes, 2);
    *p++ = ':';
    p = WritePaddedNumber(p, seconds, 2);
    *p++ = mark;
    return WritePaddedNumber(p, ms, 3);
}

char* WriteCalendarDate(char* out, unsigned year, unsigned month, unsigned day)
{
    char* p = WritePaddedNumber(out, year, 4);
    *p++ = '/';
    p = WritePaddedNumber(p, month, 2);
    *p++ = '/';
    return WritePaddedNumber(p, day, 2);
}

char* FormatScientific(char* buffer, double value, int decimals)
{
    WriteScientific(buffer, value, decimals);
    char* e = std::strchr(buffer, 'E');
    if (!e) return nullptr;
    return e[1] == '-' ? e + 2 : e + 1;
}

namespace {
double PowerBySquaring(double base, unsigned exponent)
{
    double result = 1.0;
    while (exponent) {
        if (exponent & 1u) result *= base;
        base *= base;
        exponent >>= 1;
    }
    return result;
}

const char* const kSiPrefixes[] = {"p", "n", "u", "m", "", "k", "M", "G"};

// decimals: -1 none, 0 chosen by the mantissa's magnitude, else that many.
// The prefix form has a blank before the prefix only when spaced is set.
std::string EngineeringText(double value, int decimals, bool spaced)
{
    if (value == 0.0) {
        if (decimals == 0) return "0.0000 ";
        if (decimals < 0) return "0.";
        return "0." + std::string(static_cast<size_t>(decimals), '0');
    }
    // Infinity and NaN (an equation dividing by zero) have no magnitude to scale.
    if (!std::isfinite(value)) return StringPrintf("%f ", value);

    std::string text = value < 0 ? "-" : "";
    double magnitude = std::fabs(value);
    int e = static_cast<int>(std::floor(std::log10(magnitude)));
    int k = e > 0 ? 3 * (e / 3) : -3 * ((3 - e) / 3);
    double scale = PowerBySquaring(10.0, static_cast<unsigned>(k < 0 ? -k : k));
    double m = k < 0 ? magnitude / (1.0 / scale) : magnitude / scale;

    int byMagnitude;
    if (m >= 1000.0) {
        k += 3;
        m /= 1000.0;
        byMagnitude = 4;
    } else {
        byMagnitude = m >= 100.0 ? 2 : m >= 10.0 ? 3 : 4;
    }
    int places = decimals == 0 ? byMagnitude : decimals < 0 ? 0 : decimals;

    if (k + 12 >= 0 && k + 12 <= 21)
        text += StringPrintf(spaced ? "%.*f %s" : "%.*f%s", places, m, kSiPrefixes[(k + 12) / 3]);
    else
        text += StringPrintf("%.*fE%d ", places, m, k);
    return text;
}

// At most size - 2 characters, always terminated.
void CopyShortened(const std::string& text, char* buffer, size_t size)
{
    if (size == 0) return;
    size_t length = size >= 2 ? std::min(text.size(), size - 2) : 0;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}
}  // namespace

void FormatEngineering(double value, char* buffer, size_t size)
{
    CopyShortened(EngineeringText(value, 0, true), buffer, size);
}

void FormatEngineeringDigits(double value, char* buffer, size_t size, int decimals)
{
    CopyShortened(EngineeringText(value, decimals, false), buffer, size);
}

unsigned char ParseHexByte(const char* twoChars)
{
    auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    return static_cast<unsigned char>(digit(twoChars[0]) * 16 + digit(twoChars[1]));
}

unsigned char ReverseBits8(unsigned char b)
{
    uint64_t x = b;
    return static_cast<unsigned char>((((x * 0x802u) & 0x22110u) | ((x * 0x8020u) & 0x88440u)) * 0x10101u >> 16);
}

namespace {
bool IsNumberBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

bool LeadingInt32(std::string_view text, int32_t& out)
{
    size_t n = 0;
    while (n < text.size() && IsNumberBlank(text[n])) ++n;
    bool negative = false;
    if (n < text.size() && (text[n] == '+' || text[n] == '-')) negative = text[n++] == '-';
    // One past the largest magnitude is enough to tell a number too big.
    constexpr int64_t kBeyond = static_cast<int64_t>(INT32_MAX) + 2;
    int64_t value = 0;
    for (; n < text.size() && IsDigit(text[n]); ++n) value = std::min(value * 10 + (text[n] - '0'), kBeyond);
    if (negative) value = -value;
    const bool fits = value >= INT32_MIN && value <= INT32_MAX;
    out = static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
    return fits;
}

int32_t LeadingInt32(std::string_view text)
{
    int32_t value = 0;
    LeadingInt32(text, value);
    return value;
}

bool IsWholeNumber(std::string_view text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && IsNumberBlank(text[begin])) ++begin;
    while (end > begin && IsNumberBlank(text[end - 1])) --end;
    if (begin < end && (text[begin] == '+' || text[begin] == '-')) ++begin;
    if (begin == end) return false;
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(begin),
                       text.begin() + static_cast<std::ptrdiff_t>(end), IsDigit);
}

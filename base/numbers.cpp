#include "base/numbers.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/strings.h"

char* FormatScientific(char* buffer, double value, int decimals)
{
    std::sprintf(buffer, "%.*E", decimals, value);
    char* e = std::strchr(buffer, 'E');
    if (!e) return nullptr;

    // The runtime may write "E+05" or "E+005"; the stored form is "E5".
    char* digits = e + 1;
    if (*digits == '+') std::memmove(digits, digits + 1, std::strlen(digits + 1) + 1);
    else if (*digits == '-') ++digits;
    size_t zeros = 0;
    while (digits[zeros] == '0' && digits[zeros + 1] >= '0' && digits[zeros + 1] <= '9') ++zeros;
    if (zeros) std::memmove(digits, digits + zeros, std::strlen(digits + zeros) + 1);
    return digits;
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

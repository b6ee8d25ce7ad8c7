/*
 * Checks the number-to-text and text-to-number helpers in two ways. The display and parsing
 * helpers run over tables of inputs with their expected texts or values written out. The export
 * writers are instead compared with what snprintf gives for the same value, so the C runtime
 * decides every rounding. For these, the Printed and Written functions each build one side as a
 * string, and Differences compares the two and keeps a running count, which the test requires to
 * be zero once its values have run.
 */
#include "base/numbers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// The returned pointer is to the exponent's digits, past the E and past a minus sign: 0.01 gives
// the text "1.00000E-2" but the exponent "2". With no decimals the point goes too, so 123456
// becomes "1E5".
TEST(FormatScientific, CompactExponent)
{
    const struct {
        double value;
        int decimals;
        const char* text;
        const char* exponent;
    } cases[] = {
        {1, 5, "1.00000E0", "0"},       {10, 5, "1.00000E1", "1"},        {100, 5, "1.00000E2", "2"},
        {1000, 5, "1.00000E3", "3"},    {0.01, 5, "1.00000E-2", "2"},     {230.5, 5, "2.30500E2", "2"},
        {-0.000123, 5, "-1.23000E-4", "4"}, {0, 5, "0.00000E0", "0"},     {1e100, 5, "1.00000E100", "100"},
        {-2.5e-300, 2, "-2.50E-300", "300"}, {123456, 0, "1E5", "5"},
    };
    for (const auto& c : cases) {
        char buffer[32];
        char* exponent = FormatScientific(buffer, c.value, c.decimals);
        EXPECT_STREQ(buffer, c.text) << c.value;
        ASSERT_NE(exponent, nullptr);
        EXPECT_STREQ(exponent, c.exponent) << c.value;
    }
}

// The text of an infinity has no exponent to point at, so a caller has to test the result before
// using it.
TEST(FormatScientific, NoExponentGivesNull)
{
    char buffer[32];
    EXPECT_EQ(FormatScientific(buffer, INFINITY, 5), nullptr);
}

struct EngineeringCase {
    double value;
    const char* text;
};

// Five significant digits, a blank, then the prefix; the blank stays when there is no prefix, as
// in "3.0000 ". The scale follows the value before rounding: 999.996 becomes "1000.00 " and not
// "1.0000 k". Beyond p and G an exponent in steps of three stands in for the prefix, so 2.5e-13 is
// "250.00E-15 ". Negative zero loses its sign.
TEST(FormatEngineering, MantissaWithSiPrefix)
{
    const EngineeringCase cases[] = {
        {0.0, "0.0000 "},         {-0.0, "0.0000 "},         {1500, "1.5000 k"},
        {0.02, "20.000 m"},       {-2.5e5, "-250.00 k"},     {3, "3.0000 "},
        {1.5e12, "1.5000E12 "},   {2.5e-13, "250.00E-15 "},  {999.996, "1000.00 "},
        {1000, "1.0000 k"},       {0.001, "1.0000 m"},       {1e9, "1.0000 G"},
        {1e12, "1.0000E12 "},     {1.5e-12, "1.5000 p"},       {4.7e-9, "4.7000 n"},
        {33e-6, "33.000 u"},      {123.456, "123.46 "},      {2.2e6, "2.2000 M"},
        {999e9, "999.00 G"},      {0.5, "500.00 m"},
    };
    for (const EngineeringCase& c : cases) {
        char buffer[32];
        FormatEngineering(c.value, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.text) << c.value;
    }
}

TEST(FormatEngineering, ShortBufferGetsShortenedTerminatedText)
{
    char buffer[8];
    // The filler makes a write past the size passed in visible: with a size of 6, the byte at
    // index 6 has to stay 'Z'.
    std::memset(buffer, 'Z', sizeof buffer);
    FormatEngineering(-250000, buffer, 6);  // at most 4 characters
    EXPECT_STREQ(buffer, "-250");
    EXPECT_EQ(buffer[6], 'Z');
    // A size of 1 has room for the terminator alone, so the text is empty.
    FormatEngineering(1, buffer, 1);
    EXPECT_STREQ(buffer, "");
}

// Dividing an infinity by a thousand never makes it smaller, so it has to bypass the choice of a
// prefix. The test looks for "inf" anywhere in the text and leaves sign and blanks open.
TEST(FormatEngineering, NonFiniteValuesDoNotScale)
{
    char buffer[32];
    FormatEngineering(INFINITY, buffer, sizeof buffer);
    EXPECT_NE(std::string(buffer).find("inf"), std::string::npos);
}

// A positive count sets the decimals, 0 keeps the five significant digits, and -1 drops the
// decimals: 1500 gives "1.50000k" for 5, "1.5000k" for 0 and "2k" for -1. Zero has its own forms,
// "0." for -1 and a trailing blank for 0, and the exponent form keeps its blank as well.
TEST(FormatEngineeringDigits, DecimalsAndNoBlankBeforePrefix)
{
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {1500, 5, "1.50000k"}, {1500, -1, "2k"},       {1500, 0, "1.5000k"},  {3, 2, "3.00"},
        {1.5e12, 1, "1.5E12 "}, {0, 0, "0.0000 "},      {0, -1, "0."},         {0, 5, "0.00000"},
        {0, 2, "0.00"},         {-0.02, 3, "-20.000m"}, {999.996, 0, "1000.00"},
    };
    for (const auto& c : cases) {
        char buffer[32];
        FormatEngineeringDigits(c.value, buffer, sizeof buffer, c.decimals);
        EXPECT_STREQ(buffer, c.text) << c.value << " / " << c.decimals;
    }
}

TEST(ParseHexByte, Digits)
{
    const std::pair<const char*, int> cases[] = {
        {"ff", 255}, {"FF", 255}, {"fF", 255}, {"Ff", 255}, {"00", 0}, {"7A", 0x7A}, {"a0", 0xA0}, {"09", 9},
    };
    for (auto [text, value] : cases) EXPECT_EQ(ParseHexByte(text), value) << text;
}

// A typed or stored text's number: read as atoi does, but never overflowing,
// and told apart from a text that only begins with a number.
TEST(WholeNumbers, LeadingNumberAndWholeText)
{
    // The two flags are independent. "2147483648" is a whole number that does not fit, "2e5" fits
    // but is not whole, and "5000000000 V" is neither. A text with no number to read gives 0 and
    // still counts as fitting.
    struct Case {
        const char* text;
        int32_t leading;
        bool fits;
        bool whole;
    };
    const Case cases[] = {
        {"15", 15, true, true},          {" 015 ", 15, true, true},
        {"-5", -5, true, true},          {"+7\t", 7, true, true},
        {"2e5", 2, true, false},         {"2,500", 2, true, false},
        {"", 0, true, false},            {"-", 0, true, false},
        {"x9", 0, true, false},          {"1 2", 1, true, false},
        {"2147483647", INT32_MAX, true, true},   {"-2147483648", INT32_MIN, true, true},
        {"2147483648", INT32_MAX, false, true},  {"-2147483649", INT32_MIN, false, true},
        {"99999999999999999999", INT32_MAX, false, true}, {"5000000000 V", INT32_MAX, false, false},
    };
    for (const Case& c : cases) {
        // No row expects 12345, so a call that left the value unwritten would show, including
        // where it returns false and has to store the nearest limit.
        int32_t value = 12345;
        EXPECT_EQ(LeadingInt32(c.text, value), c.fits) << c.text;
        EXPECT_EQ(value, c.leading) << c.text;
        EXPECT_EQ(LeadingInt32(c.text), c.leading) << c.text;
        EXPECT_EQ(IsWholeNumber(c.text), c.whole) << c.text;
    }
}

TEST(ReverseBits8, ReversesEveryByte)
{
    // A palindrome such as 0x81 would pass unreversed; 0x12 is 00010010 and has to become
    // 01001000, which is 0x48.
    EXPECT_EQ(ReverseBits8(0x01), 0x80);
    EXPECT_EQ(ReverseBits8(0x12), 0x48);
    for (int b = 0; b < 256; ++b) {
        int reversed = 0;
        // Bit 0 goes to 0x80 and bit 7 to 0x01, worked out one bit at a time as an independent
        // reference for all 256 bytes.
        for (int bit = 0; bit < 8; ++bit)
            if (b & (1 << bit)) reversed |= 0x80 >> bit;
        EXPECT_EQ(ReverseBits8(static_cast<unsigned char>(b)), reversed) << b;
    }
}

// The texts of the logs and exports against the C runtime's printf, which
// wrote them before: "%.*E" with the exponent made compact, and "%.*f".
std::string PrintedScientific(double value, int decimals)
{
    char text[512];
    std::snprintf(text, sizeof text, "%.*E", decimals, value);
    char* e = std::strchr(text, 'E');
    // Infinities and NaNs print without an E and are returned as printf wrote them.
    if (!e) return text;
    // Reading the exponent as a number drops the plus sign and leading zeros, so "E+05" is
    // rewritten in place as "E5" and "E-07" as "E-7".
    const long exponent = std::strtol(e + 1, nullptr, 10);
    std::snprintf(e, sizeof text - static_cast<size_t>(e - text), "E%ld", exponent);
    return text;
}

std::string PrintedFixed(double value, int decimals)
{
    // The largest double has 309 digits before the point, so the buffer has to be far longer than
    // for the scientific form.
    char text[512];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string WrittenScientific(double value, int decimals)
{
    // Sign, first digit, point, E, exponent sign, three exponent digits and the terminator need
    // nine bytes besides the decimals, so decimals must not exceed kNumberTextDecimals.
    char text[kNumberTextDecimals + 10];
    char* end = WriteScientific(text, value, decimals);
    // The writer terminates the text and returns the terminator's position, which lets a caller
    // append there without measuring the text.
    EXPECT_EQ(std::strlen(text), static_cast<size_t>(end - text));
    return text;
}

std::string WrittenFixed(double value, int decimals)
{
    char text[kFixedTextSize];
    char* end = WriteFixed(text, value, decimals);
    EXPECT_EQ(std::strlen(text), static_cast<size_t>(end - text));
    return text;
}

// Gives the double with this bit pattern. Copying the bytes avoids reading an integer through a
// double pointer, which the language leaves undefined.
double Bits(uint64_t bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The formats the exports use: values in the logs and the Excel
// scientific style, the Excel standard style, the harmonics figures.
constexpr int kScientificDecimals = 5;
constexpr int kFixedDecimals[] = {10, 5};

// Counts the differences, naming the first few.
struct Differences {
    // Goes on counting after the messages stop, so the final check reports the full number of
    // differences.
    int count = 0;
    void Check(const std::string& written, const std::string& printed, double value, const char* format)
    {
        if (written == printed) return;
        // A broken writer could differ on millions of values; five messages are enough to find the
        // cause. The value is printed in hexadecimal because a rounded decimal might not name the
        // same double.
        if (++count <= 5)
            ADD_FAILURE() << format << " of " << std::hexfloat << value << ": wrote \"" << written
                          << "\", printf \"" << printed << "\"";
    }
    void CheckExportFormats(double value)
    {
        Check(WrittenScientific(value, kScientificDecimals), PrintedScientific(value, kScientificDecimals), value,
              "%.5E");
        for (int decimals : kFixedDecimals)
            Check(WrittenFixed(value, decimals), PrintedFixed(value, decimals), value,
                  decimals == 10 ? "%.10f" : "%.5f");
    }
};

TEST(ExportNumberText, EdgeCasesAsPrintfWritesThem)
{
    // An exact half is where rounding is most easily wrong: 0.015625 lies midway between 0.01562
    // and 0.01563 at five decimals, and 0.00048828125 does the same at ten.
    const double edges[] = {
        0.0, -0.0, 1.0, -1.0, DBL_MIN, -DBL_MIN, DBL_MAX, -DBL_MAX,
        std::numeric_limits<double>::denorm_min(), 2.2250738585072009e-308, 4.9406564584124654e-320, 1e-310,
        // Rounding up a digit, at six significant digits and at the fixed decimals.
        9.999995, 9.9999950000000001, 99999.95, 999999.5, 0.999999500001, 9.99999999995, 0.99999999999,
        0.999995, 9.999999999995, 99999.999995,
        // Exact halves: six digits (123456.5, 1234565 * 2^k), ten and five decimals (k * 2^-11, 2^-6).
        123456.5, 1234565.0, 2469130.0, 0.5, 1.5, 2.5, 0.00048828125, 0.00146484375, 0.015625, 0.046875,
        // Negative exponents, powers of ten at and past the exact ones.
        1.5e-7, -2.5e-300, 1e-5, 1e-6, 1e-22, 1e-23, 1e22, 1e23, 1e15, 1e16, 1e17, 1e18, 1e19, 1e100,
        // Around the limits of the whole-number forms.
        9007199254740992.0, 9007199254740993.0, 9223372036854775808.0, 18446744073709551616.0, 920000000.0,
        99999999.999999, 100000000.0, 123456789.123456789, 1e8 - 1e-8,
        // Values as instruments report them.
        230.5, -0.000123, 49.9871, 1.23457e5, 6.02e23, 3.3e-9,
    };
    Differences differences;
    for (double value : edges) {
        differences.CheckExportFormats(value);
        differences.CheckExportFormats(-value);
    }
    // Non-finite values are compared as well, so the writers have to spell them as this runtime
    // does.
    for (double value : {HUGE_VAL, -HUGE_VAL, std::nan(""), -std::nan("")}) differences.CheckExportFormats(value);
    // Every number of decimals the writers take, on a few of them.
    for (int decimals = 0; decimals <= kNumberTextDecimals; ++decimals)
        for (double value : {0.0, 9.999995, 123456.5, 1.5e-7, 2.5, DBL_MAX, 4.9406564584124654e-324, 1e22}) {
            differences.Check(WrittenScientific(value, decimals), PrintedScientific(value, decimals), value, "%.*E");
            differences.Check(WrittenFixed(value, decimals), PrintedFixed(value, decimals), value, "%.*f");
        }
    EXPECT_EQ(differences.count, 0);
}

TEST(ExportNumberText, MillionsOfRandomValuesAsPrintfWritesThem)
{
    // The fixed seed repeats the same draws on the next run, so a reported value can be
    // reproduced.
    std::mt19937_64 random(20261218);
    std::uniform_int_distribution<int> exponent(-30, 30);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    Differences differences;
    // Four values a round in three formats each make six million comparisons.
    for (int n = 0; n < 500000; ++n) {
        // Any finite double at all.
        double any;
        do any = Bits(random()); while (!std::isfinite(any));
        differences.CheckExportFormats(any);
        // The range of measured values, at full precision.
        differences.CheckExportFormats(unit(random) * 1e6);
        // Values read back from six-digit texts, as instruments send them.
        char text[32];
        std::snprintf(text, sizeof text, "%.5E", unit(random) * std::pow(10.0, exponent(random)));
        differences.CheckExportFormats(std::strtod(text, nullptr));
        // Ties of the fixed forms: whole multiples of a power of two.
        const double tie = std::ldexp(static_cast<double>(random() % 2000000) + 0.5, -static_cast<int>(random() % 40));
        // An odd multiple of 2^-(d+1) is an exact half at d decimals: a draw of 0 with a shift of
        // 5 gives 0.5 / 32 = 0.015625, a tie at five.
        differences.CheckExportFormats(tie);
    }
    EXPECT_EQ(differences.count, 0);
}

TEST(ExportNumberText, PaddedNumbersAsPrintfWritesThem)
{
    // The width is a minimum: 7 in width 3 is "007", while 1000 in width 2 keeps its four digits.
    for (unsigned value : {0u, 7u, 59u, 100u, 999u, 1000u, 2026u, 65535u, 4294967295u})
        for (int width : {0, 1, 2, 3, 4}) {
            char printed[32], written[32];
            std::snprintf(printed, sizeof printed, "%0*u", width, value);
            char* end = WritePaddedNumber(written, value, width);
            EXPECT_STREQ(written, printed) << value << " in " << width;
            EXPECT_EQ(end, written + std::strlen(written));
        }
    // Seconds, milliseconds and date parts take n unreduced, so fields wider than their padding
    // are covered: 2026 gives "10:46:2026,2026|2026/2026/2026".
    for (unsigned n : {0u, 5u, 23u, 59u, 999u, 2026u}) {
        char printed[64], written[64];
        std::snprintf(printed, sizeof printed, "%02u:%02u:%02u%c%03u|%04u/%02u/%02u", n % 24, n % 60, n, ',', n, n, n,
                      n);
        // Each writer returns the position after its text, so the parts are chained in one buffer
        // and the terminator is set here after the date.
        char* p = WriteClockTime(written, n % 24, n % 60, n, ',', n);
        *p++ = '|';
        *WriteCalendarDate(p, n, n, n) = '\0';
        EXPECT_STREQ(written, printed);
    }
}

}  // namespace

// Value replies: the 5-byte binary number and the value-list parser.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "kzbsim/kzbsim.h"
#include "link/link.h"

namespace {

// Checks that DecodePackedNumber and ParseValueList turn value replies into the right doubles. Two
// tables give hand-worked fields and lists with their expected results. The corpus tests hold no
// expected numbers: they build texts, and ExpectRuntimeValues compares ParseValueList with
// RuntimeValues, which splits at commas and calls atof. The last test works the other way round,
// building packed fields from exponent, sign and mantissa and checking both functions against
// ldexp. The tests share no changing state, so they can run in any order.
struct PackedCase {
    // Byte 0 is 0x80 plus a 7-bit two's complement exponent. Byte 1 holds the sign in bit 6 and
    // the mantissa's top bit in bit 5; its low five bits and the low seven of bytes 2 and 3 give
    // the other 19.
    unsigned char bytes[5];
    double value;
    const char* text;
};

// The value is the 20-bit mantissa times 2^(exponent - 20). For 1000 the exponent is 0x0A = 10 and
// the mantissa 0x80000 + (0x1E << 14) + (0x40 << 7) = 1024000, and 1024000 / 2^10 = 1000.
const PackedCase kPackedCases[] = {
    {{0x81, 0x20, 0x00, 0x00, 0x00}, 1.0, "1.00000E0"},
    {{0x80, 0x70, 0x00, 0x00, 0x00}, -0.75, "-7.50000E-1"},
    {{0xFE, 0x20, 0x00, 0x00, 0x00}, 0.125, "1.25000E-1"},
    {{0x8A, 0x3E, 0x40, 0x00, 0x00}, 1000.0, "1.00000E3"},
    {{0x80, 0x10, 0x7F, 0x7F, 0x00}, 0.0, "0.00000E0"},   // bit 5 of byte 1 clear: zero
    {{0xFE, 0x70, 0x00, 0x00, 0x00}, -0.1875, "-1.87500E-1"},  // negative exponent and sign
    {{0xBF, 0x20, 0x00, 0x00, 0x00}, 4611686018427387904.0, "4.61169E18"},  // largest exponent, 2^62
    {{0xC0, 0x20, 0x00, 0x00, 0x00}, std::ldexp(1.0, -65), "2.71051E-20"},  // smallest exponent
    {{0x94, 0x3F, 0x7F, 0x7F, 0x00}, 1048575.0, "1.04858E6"},  // every mantissa bit
    {{0x81, 0xA0, 0x80, 0x80, 0xFF}, 1.0, "1.00000E0"},  // unused bits and byte 4 are ignored
};

TEST(PackedNumber, DecodesValueAndText)
{
    for (const PackedCase& c : kPackedCases) {
        // Filled beforehand so that a call which left the buffer alone would fail the text check;
        // the second call shows that the text is optional.
        char text[32] = "untouched";
        EXPECT_EQ(DecodePackedNumber(c.bytes, text), c.value) << c.text;
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(DecodePackedNumber(c.bytes, nullptr), c.value) << c.text;
    }
}

struct ListCase {
    std::string text;
    int capacity;
    std::vector<double> expected;
};

std::string Packed(std::initializer_list<unsigned char> bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

TEST(ValueList, ParsesAsciiAndBinaryReplies)
{
    const std::string one = Packed({0x81, 0x20, 0x00, 0x00, 0x00});
    // Ends in an LF byte, which is the unused fifth byte of the field and must not end the list.
    const std::string thousand = Packed({0x8A, 0x3E, 0x40, 0x00, 0x0A});
    const std::string minus = Packed({0x80, 0x70, 0x00, 0x00, 0x00});
    // Empty fields count: "1,2," has a third one after its last comma, read as 0. A capacity below
    // the field count caps the result, so three fields with room for 2 return 2.
    const ListCase cases[] = {
        {"1.5,2,-3e2", 3, {1.5, 2.0, -300.0}},
        {"1.5,2,-3e2", 2, {1.5, 2.0}},
        {"1.5,,2", 8, {1.5, 0.0, 2.0}},
        {"1,2,", 8, {1.0, 2.0, 0.0}},
        {"NODATA", 8, {0.0}},
        {"7", 0, {}},
        {one + thousand + minus, 8, {1.0, 1000.0, -0.75}},
        {one + thousand + minus, 2, {1.0, 1000.0}},
        {one + Packed({0x80, 0x10, 0x7F, 0x7F, 0x00}) + one, 8, {1.0, 0.0, 1.0}},
    };
    for (const ListCase& c : cases) {
        std::vector<char> text(c.text.begin(), c.text.end());
        // The parser is given no length, so the zero bytes mark the end. A packed field starts
        // with bit 7 set, so a zero where the next field would start cannot be one, while zeros
        // inside a field are data.
        text.resize(text.size() + 8, '\0');
        double values[8];
        for (double& v : values) v = 99.0;
        int count = ParseValueList(text.data(), values, c.capacity);
        ASSERT_EQ(count, static_cast<int>(c.expected.size())) << c.text;
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(values[i], c.expected[i]) << c.text << " #" << i;
        if (count < 8) {
            EXPECT_EQ(values[count], 99.0) << "wrote beyond the count";
        }
    }
}

// ---------------------------------------------------------------------------
// The parser against the C runtime's conversion, bit for bit

uint64_t Bits(double value)
{
    // Comparing bits tells -0.0 from 0.0 and lets a NaN equal itself, neither of which == does.
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The list as the C runtime reads it: atof of the text from its start and
// after every comma (the values every stored file holds).
std::vector<double> RuntimeValues(const std::string& text, int capacity)
{
    std::vector<double> values;
    for (const char* field = text.c_str(); static_cast<int>(values.size()) < capacity;) {
        // atof stops at the comma by itself and gives 0 where no number starts, so "1,,2" yields
        // 1, 0, 2.
        values.push_back(std::atof(field));
        const char* comma = std::strchr(field, ',');
        if (comma == nullptr) break;
        field = comma + 1;
    }
    return values;
}

// Every field of every text parses to the runtime's value, bit for bit.
void ExpectRuntimeValues(const std::vector<std::string>& texts)
{
    int mismatches = 0;
    for (const std::string& text : texts) {
        // Both conversions get the same capacity, so a longer list stops at the same field on both
        // sides and the counts still agree.
        const int capacity = 64;
        const std::vector<double> expected = RuntimeValues(text, capacity);
        std::vector<double> values(capacity, 99.0);
        const int count = ParseValueList(text.c_str(), values.data(), capacity);
        ASSERT_EQ(count, static_cast<int>(expected.size())) << text;
        for (int i = 0; i < count; ++i) {
            if (Bits(values[static_cast<size_t>(i)]) == Bits(expected[static_cast<size_t>(i)])) continue;
            ADD_FAILURE() << "\"" << text << "\" field " << i << ": " << values[static_cast<size_t>(i)] << " but the runtime "
                          << expected[static_cast<size_t>(i)];
            if (++mismatches > 20) return;
        }
    }
}

std::string Printed(const char* format, double value)
{
    char text[512];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// What the simulated instrument sends: readings as the default source gives
// them, time counters, the values of the logging tests, and every harmonics
// value, ratio, distortion and inter-harmonics figure.
std::vector<std::string> SimulatorTexts()
{
    std::vector<std::string> texts;
    std::vector<double> line;
    auto flush = [&] {
        texts.push_back(kzbsim::AsciiValueList(line));
        line.clear();
    };
    for (int r = 0; r < 2000; ++r) {
        for (int j = 0; j < 60; ++j) line.push_back(1000.0 * (j + 1) + r);
        line.push_back(-0.5 * (r + 1));
        line.push_back(3.0 + 0.125 * r);
        flush();
    }
    for (uint32_t counter = 0; counter < (1u << 20); counter += 61) {
        line.push_back(counter);
        if (line.size() == 60) flush();
    }
    // The counter loop makes 17190 values, which is 286 lists of 60 and 30 left over; without this
    // flush those 30 would head the harmonics list.
    flush();
    line.push_back(kzbsim::HarmonicsFrequency());
    for (int block = 0; block < 7; ++block) {
        line.push_back(kzbsim::DistortionFigure(block));
        for (int pass = 0; pass < 2; ++pass) {
            for (int h = 1; h <= 200; ++h) {
                line.push_back(kzbsim::HarmonicValue(block, h, pass));
                line.push_back(kzbsim::HarmonicRatio(block, h, pass));
            }
            flush();
        }
        for (int n = 1; n <= 200; ++n) line.push_back(kzbsim::InterHarmonicValue(block, n));
        flush();
    }
    return texts;
}

TEST(ValueListCorpus, EveryValueTheSimulatorSendsParsesAsTheRuntimeReadsIt)
{
    ExpectRuntimeValues(SimulatorTexts());
}

TEST(ValueListCorpus, NumbersOfEveryFormAndSizeParseAsTheRuntimeReadsThem)
{
    // The fixed seed repeats the same draws on each run, so a failing text can be met again. One
    // more draw anywhere changes the texts after it.
    std::mt19937_64 random(20240611);
    std::vector<std::string> texts;
    const char* const formats[] = {"%.5E", "%.5e", "%.15g", "%.17g", "%.6g", "%.3f", "%.10f", "%.0f", "%g", "%+.4E"};
    for (int i = 0; i < 40000; ++i) {
        // Magnitudes from far below to far above what a double holds exactly.
        const double mantissa = std::uniform_real_distribution<double>(1.0, 10.0)(random);
        const int exponent = static_cast<int>(random() % 90) - 45;
        double value = mantissa * std::pow(10.0, exponent);
        if (random() & 1) value = -value;
        texts.push_back(Printed(formats[i % std::size(formats)], value));
        // The program's own form ("1.23456E2"), as its CSV files hold values.
        char own[64];
        FormatScientific(own, value, 5);
        texts.push_back(own);
    }
    // Whole digits and exponents written out: 1 to 22 digits, powers to
    // either side of the exact range, both exponent letters and signs.
    for (int i = 0; i < 40000; ++i) {
        const int length = 1 + static_cast<int>(random() % 22);
        std::string digits;
        for (int d = 0; d < length; ++d) digits += static_cast<char>('0' + random() % 10);
        const int point = static_cast<int>(random() % (length + 1));
        std::string text = (random() % 3 == 0 ? "-" : "") + digits.substr(0, point) + "." + digits.substr(point);
        const int power = static_cast<int>(random() % 61) - 30;
        const char* letter = random() & 1 ? "e" : "E";
        const char* sign = power < 0 ? "-" : (random() & 1 ? "+" : "");
        text += letter + std::string(sign) + std::to_string(std::abs(power));
        texts.push_back(text);
    }
    // Exactly the edges of the exact range.
    for (const char* text : {"9007199254740992", "9007199254740993", "9007199254740991e22", "1e22", "1e23",
                             "1e-22", "1e-23", "123456789012345678e-22", "1234567890123456789", "12345678901234567890",
                             "0.1", "0.2", "0.3", "2.2250738585072014e-308", "4.9e-324", "1.7976931348623157e308"})
        texts.push_back(text);
    // The edge texts sit around 2^53 = 9007199254740992, above which some whole numbers no longer
    // fit a double, and 10^22, the largest power of ten a double holds exactly. Outside these
    // bounds, scaling the digits by a power of ten may round more than once.
    ExpectRuntimeValues(texts);
}

TEST(ValueListCorpus, OverflowTextsOverlongFieldsAndOddTextsParseAsTheRuntimeReadsThem)
{
    // 400 digits are beyond a double, yet with "e-300" after them the value is about 7.8e99, so
    // the exponent has to be read before a field counts as too large.
    const std::string overlong(400, '7');
    ExpectRuntimeValues({
        // Texts instruments give for values out of range.
        "9.9E37", "9.91E+37", "-9.91E+37", "9.9E+37,1.5", "1E+38", "3.4028235E+38", "OVERLOAD", "OVER", "OL", "----",
        "-----", "1.#INF", "-1.#INF", "1.#QNAN", "-1.#IND", "INF", "inf", "-inf", "Infinity", "nan", "NaN", "-nan",
        // Beyond a double and at its ends.
        "1e309", "-1e309", "1e400", "1e-320", "1e-400", "-1e-400", "0e999999999", "1e99999999999999999999",
        // Overlong fields.
        overlong, "0." + overlong, overlong + "e-300", "1." + std::string(300, '0') + "1", std::string(300, '0') + "5",
        "0.000000000000000000000000000001", "123456789012345678901234567890",
        // Odd texts.
        "", ",", ",,", " ", " 5", "\t5", "+5", "--5", "-+5", "+-5", "5e", "5e+", "5E-", "5e+x", ".5", "-.5", "5.", ".",
        "-.", "-", "+", "5.e3", "0x1A", "0X1p3", "0x", "1d5", "1D-2", "1e5x", "5 ", "5\r", "5\n", "00012", "-0",
        "-0.0", "+0", "0", "0.000", "-0e5", "NODATA", "abc", "1.2.3", "1e2e3", "e5", "-e5", "1,,2,", "1,\xB5,2",
        "1 ,2", "1, 2", "1.5,2,-3e2", "12,abc,,\x01", "#%!?@&*",
    });
}

TEST(PackedNumber, EveryExponentSignAndMantissaDecodesAsTheFormulaGives)
{
    // The fixed values sit where a carry crosses from one 7-bit group into the next: 0x7F to 0x80
    // from byte 3 to byte 2, 0x3FFF to 0x4000 from byte 2 to byte 1.
    std::vector<uint32_t> mantissas = {0, 1, 2, 3, 0x7F, 0x80, 0x3FFF, 0x4000, 0x7FFFF, 0x80000, 0xFFFFF};
    for (uint32_t m = 0; m < (1u << 20); m += 997) mantissas.push_back(m);
    for (int bits = 0; bits < 128; ++bits) {
        // Bit 6 is the exponent's sign: 0x7E is 126 - 128 = -2, less 20 is -22, and 0x80000 *
        // 2^-22 = 0.125.
        const int exponent = (bits & 0x40 ? bits - 128 : bits) - 20;
        for (uint32_t mantissa : mantissas) {
            for (unsigned char flags : {0x00, 0x20, 0x40, 0x60, 0x80, 0xE0}) {
                // Bit 7 of bytes 1 to 3 is not used: set with 0x80, it must not count.
                const unsigned char unused = flags & 0x80;
                // The sixth byte is the zero that ends the list for ParseValueList below.
                const unsigned char field[6] = {static_cast<unsigned char>(0x80 | bits),
                                                static_cast<unsigned char>(flags | ((mantissa >> 14) & 0x1F)),
                                                static_cast<unsigned char>(unused | ((mantissa >> 7) & 0x7F)),
                                                static_cast<unsigned char>(unused | (mantissa & 0x7F)), 0x00, 0x00};
                // Bit 5 of byte 1 is the mantissa's top bit and marks a value.
                const uint32_t magnitude = ((mantissa & 0x7FFFF) | (flags & 0x20 ? 0x80000u : 0));
                double expected = flags & 0x20 ? std::ldexp(static_cast<double>(magnitude), exponent) : 0.0;
                // A field with the sign bit but no value bit stays +0.0; the bit comparison would
                // reject -0.0.
                if ((flags & 0x20) && (flags & 0x40)) expected = -expected;
                ASSERT_EQ(Bits(DecodePackedNumber(field, nullptr)), Bits(expected))
                    << std::hex << int(field[0]) << " " << int(field[1]) << " " << int(field[2]) << " " << int(field[3]);
                double parsed = 99.0;
                ASSERT_EQ(ParseValueList(reinterpret_cast<const char*>(field), &parsed, 1), 1);
                ASSERT_EQ(Bits(parsed), Bits(expected));
            }
        }
    }
}

}  // namespace

// Value replies: the 5-byte binary number and the value-list parser.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "link/link.h"

namespace {

struct PackedCase {
    unsigned char bytes[5];
    double value;
    const char* text;
};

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
    const std::string thousand = Packed({0x8A, 0x3E, 0x40, 0x00, 0x0A});
    const std::string minus = Packed({0x80, 0x70, 0x00, 0x00, 0x00});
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

}  // namespace

#include "base/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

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

TEST(FormatScientific, NoExponentGivesNull)
{
    char buffer[32];
    EXPECT_EQ(FormatScientific(buffer, INFINITY, 5), nullptr);
}

struct EngineeringCase {
    double value;
    const char* text;
};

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
    std::memset(buffer, 'Z', sizeof buffer);
    FormatEngineering(-250000, buffer, 6);  // at most 4 characters
    EXPECT_STREQ(buffer, "-250");
    EXPECT_EQ(buffer[6], 'Z');
    FormatEngineering(1, buffer, 1);
    EXPECT_STREQ(buffer, "");
}

TEST(FormatEngineering, NonFiniteValuesDoNotScale)
{
    char buffer[32];
    FormatEngineering(INFINITY, buffer, sizeof buffer);
    EXPECT_NE(std::string(buffer).find("inf"), std::string::npos);
}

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
        int32_t value = 12345;
        EXPECT_EQ(LeadingInt32(c.text, value), c.fits) << c.text;
        EXPECT_EQ(value, c.leading) << c.text;
        EXPECT_EQ(LeadingInt32(c.text), c.leading) << c.text;
        EXPECT_EQ(IsWholeNumber(c.text), c.whole) << c.text;
    }
}

TEST(ReverseBits8, ReversesEveryByte)
{
    EXPECT_EQ(ReverseBits8(0x01), 0x80);
    EXPECT_EQ(ReverseBits8(0x12), 0x48);
    for (int b = 0; b < 256; ++b) {
        int reversed = 0;
        for (int bit = 0; bit < 8; ++bit)
            if (b & (1 << bit)) reversed |= 0x80 >> bit;
        EXPECT_EQ(ReverseBits8(static_cast<unsigned char>(b)), reversed) << b;
    }
}

}  // namespace

#pragma once
// Number texts: the compact scientific form of logged values, the engineering
// form with SI prefixes shown in the views, whole numbers read from texts,
// and small hex and bit helpers.
#include <cstddef>
#include <cstdint>
#include <string_view>

char* FormatScientific(char* buffer, double value, int decimals);
void FormatEngineering(double value, char* buffer, size_t size);
void FormatEngineeringDigits(double value, char* buffer, size_t size, int decimals);
unsigned char ParseHexByte(const char* twoChars);
unsigned char ReverseBits8(unsigned char b);

// The whole number a text begins with, as atoi reads it: blanks, a sign,
// digits; 0 when it begins with none. False when the digits go beyond the
// 32-bit range, and out then holds the nearer end of that range, so that no
// reader of a typed or stored text can overflow.
bool LeadingInt32(std::string_view text, int32_t& out);
// The same, held to the 32-bit range whatever its digits.
int32_t LeadingInt32(std::string_view text);
// Whether a text is one whole decimal number and nothing else: blanks around
// it, a sign, at least one digit ("2e5", "2,500" and "-" are not).
bool IsWholeNumber(std::string_view text);

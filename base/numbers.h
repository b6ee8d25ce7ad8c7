#pragma once
// Number texts: the compact scientific form of logged values, the engineering
// form with SI prefixes shown in the views, whole numbers read from texts,
// and small hex and bit helpers.
#include <cstddef>
#include <cstdint>
#include <string_view>

// The number texts of the logs and exports, byte for byte as printf writes
// them in the C locale, at a fraction of its cost: an export of a million
// rows writes tens of millions of them. Each writes at out, ends the text
// with a NUL and returns where that NUL is. decimals is 0 to
// kNumberTextDecimals.
constexpr int kNumberTextDecimals = 40;
// printf's "%.*E" with the exponent in the stored compact form: "2.30500E2",
// "-1.50000E-3", "0.00000E0". Infinity and NaN as printf writes them
// ("INF", "-INF", "NAN"). out holds decimals + 10 characters.
char* WriteScientific(char* out, double value, int decimals);
// printf's "%.*f". out holds kFixedTextSize characters, enough for any
// double.
constexpr size_t kFixedTextSize = 360;
char* WriteFixed(char* out, double value, int decimals);
// printf's "%0*u": value in at least width digits, zeros in front.
char* WritePaddedNumber(char* out, unsigned value, int width);
// The time and date texts of the logs and exports: "hh:mm:ss" then the mark
// and "mmm" ("23:59:59.999"), and "yyyy/mm/dd", as "%02u:%02u:%02u%c%03u"
// and "%04u/%02u/%02u" write them.
char* WriteClockTime(char* out, unsigned hours, unsigned minutes, unsigned seconds, char mark, unsigned ms);
char* WriteCalendarDate(char* out, unsigned year, unsigned month, unsigned day);

// WriteScientific into buffer (decimals + 10 characters); returns the
// exponent's digits within it, or null for a value with no exponent
// (infinity, NaN).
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

#pragma once
// Number texts: the compact scientific form of logged values, the engineering
// form with SI prefixes shown in the views, and small hex and bit helpers.
#include <cstddef>

char* FormatScientific(char* buffer, double value, int decimals);
void FormatEngineering(double value, char* buffer, size_t size);
void FormatEngineeringDigits(double value, char* buffer, size_t size, int decimals);
unsigned char ParseHexByte(const char* twoChars);
unsigned char ReverseBits8(unsigned char b);

#pragma once
// Uncompressed 24-bit BMP files: a 14-byte file header, a 40-byte
// information header and the pixels, rows bottom to top, each pixel blue,
// green, red, each row padded to a multiple of 4 bytes; no colour table.
#include <windows.h>

#include <cstdint>

constexpr int kBmpHeaderSize = 54;

// Bytes of one row of a 24-bit picture width pixels wide, padding included.
uint32_t BmpRowSize(int32_t width);

// Fills the two headers for a picture of width x height pixels whose pixels
// take pixelBytes bytes.
void BuildBmpHeaders(int32_t width, int32_t height, uint32_t pixelBytes, uint8_t (&headers)[kBmpHeaderSize]);

// Writes count bytes of ready pixels (laid out as above) under the headers
// for width x height. The file is replaced when it exists. False when it
// could not be created or written completely; a file written in part is
// removed.
bool WriteBmpFile(const void* pixels, int32_t width, int32_t height, uint32_t count, const char* path);

// Writes a device bitmap as a 24-bit BMP file; false as WriteBmpFile, and
// (no file written) when its pixels could not be taken.
bool SaveBitmapAsBmp(HBITMAP bitmap, const char* path);

// The BMP file writer of the results views.
#include "views/bmp_file.h"

#include <cstring>
#include <vector>

#include "base/disk_file.h"

namespace {

// Every file says 96 dots per inch, whatever the screen.
constexpr int32_t kPixelsPerMetre = 3780;

void PutU16(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void PutU32(uint8_t* at, uint32_t value)
{
    PutU16(at, value & 0xFFFF);
    PutU16(at + 2, value >> 16);
}

}  // namespace

uint32_t BmpRowSize(int32_t width) { return (static_cast<uint32_t>(width) * 3 + 3) & ~3u; }

void BuildBmpHeaders(int32_t width, int32_t height, uint32_t pixelBytes, uint8_t (&headers)[kBmpHeaderSize])
{
    std::memset(headers, 0, sizeof headers);
    headers[0] = 'B';
    headers[1] = 'M';
    PutU32(headers + 2, pixelBytes + kBmpHeaderSize);
    PutU32(headers + 10, kBmpHeaderSize);
    PutU32(headers + 14, 40);
    PutU32(headers + 18, static_cast<uint32_t>(width));
    PutU32(headers + 22, static_cast<uint32_t>(height));
    PutU16(headers + 26, 1);
    PutU16(headers + 28, 24);
    PutU32(headers + 38, kPixelsPerMetre);
    PutU32(headers + 42, kPixelsPerMetre);
}

bool WriteBmpFile(const void* pixels, int32_t width, int32_t height, uint32_t count, const char* path)
{
    uint8_t headers[kBmpHeaderSize];
    BuildBmpHeaders(width, height, count, headers);
    // The path comes from a dialog: only a file on a disk takes the picture.
    HANDLE file = CreateDiskFile(path, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(file, headers, 14, &written, nullptr) && written == 14 &&
              WriteFile(file, headers + 14, 40, &written, nullptr) && written == 40 &&
              WriteFile(file, pixels, count, &written, nullptr) && written == count;
    ok = CloseHandle(file) && ok;
    // A picture cut short would still load and show, as if it were whole.
    if (!ok) DeleteFileA(path);
    return ok;
}

bool SaveBitmapAsBmp(HBITMAP bitmap, const char* path)
{
    BITMAP description{};
    if (!GetObjectA(bitmap, sizeof description, &description)) return false;
    const int32_t width = description.bmWidth;
    const int32_t height = description.bmHeight;
    const uint32_t pixelBytes = BmpRowSize(width) * static_cast<uint32_t>(height);
    std::vector<uint8_t> pixels(pixelBytes);

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    const int scanned = screen ? GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info,
                                           DIB_RGB_COLORS)
                               : 0;
    if (screen) ReleaseDC(nullptr, screen);
    // Pixels that could not be taken would be written as a blank picture.
    if (height <= 0 || scanned != height) return false;
    return WriteBmpFile(pixels.data(), width, height, pixelBytes, path);
}

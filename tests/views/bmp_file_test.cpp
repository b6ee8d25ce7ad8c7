// The BMP writer: row padding, the header fields and the pixels of both
// writers, read back from the files they write.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/test_env.h"
#include "views/bmp_file.h"

namespace {

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint32_t U32(const std::vector<uint8_t>& bytes, size_t at)
{
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}
uint16_t U16(const std::vector<uint8_t>& bytes, size_t at) { return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8); }

TEST(BmpFile, RowsArePaddedToFourBytes)
{
    const struct {
        int width;
        uint32_t row;
    } cases[] = {{100, 300}, {101, 304}, {1, 4}, {4, 12}, {320, 960}, {513, 1540}};
    for (const auto& c : cases) EXPECT_EQ(BmpRowSize(c.width), c.row) << c.width;
}

TEST(BmpFile, WrittenPixelsFollowTheHeadersUnchanged)
{
    const std::string path = MakeTempFolder("bmp") + "ready.bmp";
    const int width = 101, height = 3;
    const uint32_t count = BmpRowSize(width) * height;
    std::vector<uint8_t> pixels(count);
    for (uint32_t i = 0; i < count; ++i) pixels[i] = static_cast<uint8_t>(i * 7);
    ASSERT_TRUE(WriteBmpFile(pixels.data(), width, height, count, path.c_str()));

    const std::vector<uint8_t> file = ReadFile(path);
    ASSERT_EQ(file.size(), count + 54);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(U32(file, 2), count + 54);
    EXPECT_EQ(U32(file, 6), 0u);
    EXPECT_EQ(U32(file, 10), 54u);
    EXPECT_EQ(U32(file, 14), 40u);
    EXPECT_EQ(U32(file, 18), 101u);
    EXPECT_EQ(U32(file, 22), 3u);
    EXPECT_EQ(U16(file, 26), 1);
    EXPECT_EQ(U16(file, 28), 24);
    EXPECT_EQ(U32(file, 30), 0u);
    EXPECT_EQ(U32(file, 34), 0u);
    EXPECT_EQ(U32(file, 38), 3780u);
    EXPECT_EQ(U32(file, 42), 3780u);
    EXPECT_EQ(U32(file, 46), 0u);
    EXPECT_EQ(U32(file, 50), 0u);
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), file.begin() + 54));
}

TEST(BmpFile, DeviceBitmapIsWrittenBottomUpWithPaddedRows)
{
    // 5 x 2 pixels: top row red, bottom row blue, one green pixel at the
    // top right.
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 5, 2);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (int x = 0; x < 5; ++x) {
        SetPixel(dc, x, 0, RGB(255, 0, 0));
        SetPixel(dc, x, 1, RGB(0, 0, 255));
    }
    SetPixel(dc, 4, 0, RGB(0, 255, 0));
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);

    const std::string path = MakeTempFolder("bmp") + "device.bmp";
    ASSERT_TRUE(SaveBitmapAsBmp(bitmap, path.c_str()));
    DeleteObject(bitmap);

    const std::vector<uint8_t> file = ReadFile(path);
    ASSERT_EQ(file.size(), 54u + 2 * 16);
    EXPECT_EQ(U32(file, 18), 5u);
    EXPECT_EQ(U32(file, 22), 2u);
    const uint8_t* bottom = file.data() + 54;
    const uint8_t* top = bottom + 16;
    EXPECT_EQ(std::vector<uint8_t>(bottom, bottom + 3), (std::vector<uint8_t>{255, 0, 0}));  // blue
    EXPECT_EQ(std::vector<uint8_t>(top, top + 3), (std::vector<uint8_t>{0, 0, 255}));        // red
    EXPECT_EQ(std::vector<uint8_t>(top + 12, top + 15), (std::vector<uint8_t>{0, 255, 0}));  // green
}

TEST(BmpFile, UnwritablePathFails)
{
    const std::string path = MakeTempFolder("bmp") + "no such folder\\x.bmp";
    const uint8_t pixels[4] = {};
    EXPECT_FALSE(WriteBmpFile(pixels, 1, 1, 4, path.c_str()));
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 1, 1);
    ReleaseDC(nullptr, screen);
    EXPECT_FALSE(SaveBitmapAsBmp(bitmap, path.c_str()));
    DeleteObject(bitmap);
}

// Pixels that cannot be taken from the handle (here a font's, which
// GetObjectA reads back as a 5 x 2 bitmap) are no picture: nothing is
// written, and the caller hears of it, rather than of a blank picture.
TEST(BmpFile, PixelsThatCannotBeTakenWriteNoFile)
{
    LOGFONTA shape{};
    shape.lfWidth = 5;
    shape.lfEscapement = 2;
    lstrcpyA(shape.lfFaceName, "Arial");
    HFONT font = CreateFontIndirectA(&shape);
    ASSERT_NE(font, nullptr);
    BITMAP seen{};
    ASSERT_NE(GetObjectA(font, sizeof seen, &seen), 0);
    ASSERT_EQ(seen.bmWidth, 5);
    ASSERT_EQ(seen.bmHeight, 2);
    const std::string path = MakeTempFolder("bmp") + "untaken.bmp";
    EXPECT_FALSE(SaveBitmapAsBmp(reinterpret_cast<HBITMAP>(font), path.c_str()));
    EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
    DeleteObject(font);
}

// The pixels end in memory that cannot be read, so the write fails after
// the headers are in the file: no part of a picture stays behind, neither
// a new file nor one that was there before.
TEST(BmpFile, AWriteThatFailsPartWayLeavesNoFile)
{
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const DWORD page = system.dwPageSize;
    auto* memory = static_cast<uint8_t*>(VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(memory, nullptr);
    DWORD old = 0;
    ASSERT_TRUE(VirtualProtect(memory + page, page, PAGE_NOACCESS, &old));
    const uint8_t* pixels = memory + page - 12;  // 12 readable bytes of the 24 asked for

    const std::string folder = MakeTempFolder("bmp");
    const std::string fresh = folder + "fresh.bmp";
    EXPECT_FALSE(WriteBmpFile(pixels, 2, 2, 16, fresh.c_str()));
    EXPECT_EQ(GetFileAttributesA(fresh.c_str()), INVALID_FILE_ATTRIBUTES);

    const std::string earlier = folder + "dlcap.bmp";
    const uint8_t whole[16] = {};
    ASSERT_TRUE(WriteBmpFile(whole, 2, 2, 16, earlier.c_str()));
    EXPECT_FALSE(WriteBmpFile(pixels, 2, 2, 16, earlier.c_str()));
    EXPECT_EQ(GetFileAttributesA(earlier.c_str()), INVALID_FILE_ATTRIBUTES);
    VirtualFree(memory, 0, MEM_RELEASE);
}

}  // namespace

#pragma once
// What a view draws, read back pixel by pixel: the drawing runs into a memory
// bitmap as the view's own painting does, so that tests look at the drawing
// and not at a display that other test executables share.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

// The pixels of a drawing, read back from a 32-bit bitmap.
struct Drawing {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first
    COLORREF At(int x, int y) const
    {
        const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // Pixels of the colour, in the whole drawing or inside rect.
    int Count(COLORREF colour) const { return Count({0, 0, width, height}, colour); }
    int Count(const RECT& rect, COLORREF colour) const
    {
        int n = 0;
        for (int y = std::max(0, static_cast<int>(rect.top)); y < std::min(height, static_cast<int>(rect.bottom)); ++y)
            for (int x = std::max(0, static_cast<int>(rect.left)); x < std::min(width, static_cast<int>(rect.right)); ++x)
                n += At(x, y) == colour;
        return n;
    }
};

// Runs a drawing function into a memory bitmap of the rectangle's size
// (compatible with the window's device context), as WM_PAINT and the view
// export do, and reads the pixels back; keep, when given, receives the
// bitmap instead of its deletion.
template <typename Draw>
Drawing DrawInto(HWND view, const RECT& rect, Draw draw, HBITMAP* keep = nullptr)
{
    Drawing drawing;
    drawing.width = rect.right - rect.left;
    drawing.height = rect.bottom - rect.top;
    HDC windowDc = GetDC(view);
    HDC memory = CreateCompatibleDC(windowDc);
    HBITMAP bitmap = CreateCompatibleBitmap(windowDc, drawing.width, drawing.height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    draw(memory);
    SelectObject(memory, old);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = drawing.width;
    info.bmiHeader.biHeight = -drawing.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    drawing.pixels.resize(static_cast<size_t>(drawing.width) * drawing.height);
    GetDIBits(memory, bitmap, 0, drawing.height, drawing.pixels.data(), &info, DIB_RGB_COLORS);
    DeleteDC(memory);
    ReleaseDC(view, windowDc);
    if (keep)
        *keep = bitmap;
    else
        DeleteObject(bitmap);
    return drawing;
}

// The text colour that a combo's parent gives the combo's selection field
// (the edit of a drop-down combo, whose colour request the combo passes on);
// CLR_INVALID when the combo has no edit (a drop-down list).
inline COLORREF SelectionFieldColour(HWND combo)
{
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    if (!GetComboBoxInfo(combo, &info) || !info.hwndItem) return CLR_INVALID;
    HDC dc = GetDC(info.hwndItem);
    SetTextColor(dc, RGB(1, 2, 3));
    SendMessageA(combo, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(info.hwndItem));
    const COLORREF colour = GetTextColor(dc);
    ReleaseDC(info.hwndItem, dc);
    return colour;
}

// The capture view's window, download commands and drawing.
#include "views/capture_view.h"

#include <cstdio>
#include <string>

#include "base/seams.h"
#include "base/winutil.h"
#include "base/worker_stop.h"
#include "link/connection.h"
#include "link/slots.h"

namespace {

// Posted to the view itself, where HandleCaptureViewCommand answers it by invalidating the whole
// client area; posting lets the current message finish before the repaint.
constexpr int kRefresh = 112;
// The main window's export commands: save to bitmap, copy to clipboard,
// export to Word.
constexpr int kExportBitmapCommand = 32778;
constexpr int kExportClipboardCommand = 32779;
constexpr int kExportWordCommand = 119;

constexpr const char* kCommunicationCaption = "Communication Error";

int TitleHeight = 0;

// The picture is drawn into the memory context with its corner at 0,0, while the frame is placed
// by the view's own coordinates. The frame width of 5 must match the margin that EraseAroundImage
// leaves out.
void Paint(HWND view)
{
    RECT image;
    GetCaptureImageRect(view, &image, false, nullptr);
    PaintWindowBuffered(
        view, image, [&](HDC memory) { DrawCaptureView(view, ScreenImages[CurrentSlotIndex], memory, image); },
        [&](HDC dc) {
            RECT frame = image;
            DrawBevelFrame(dc, &frame, 5, true, nullptr);
        });
}

void ShowDownloadFailure(HWND view, LPARAM what)
{
    if (what == kScreenFileNotWritten) {
        std::string refusal;
        const std::string path = DownloadedPicturePath(&refusal);
        // With an empty path there is no file to name, so the text in refusal stands in its place.
        const std::string text = "The screenshot could not be written to the file:\n" + (path.empty() ? refusal : path);
        ShowMessageBox(view, text.c_str(), "Error", MB_OK | MB_ICONERROR);
        return;
    }
    ShowMessageBox(view, "A communication error has occured while downloading the screenshot from the instrument",
                   kCommunicationCaption, MB_ICONEXCLAMATION);
}

// Picture and frame are left out of the erasing because Paint covers them; erasing them first
// would make them flicker at each repaint.
void EraseAroundImage(HWND view, HDC dc)
{
    RECT client, image;
    GetCaptureImageRect(view, &image, false, &client);
    InflateRect(&image, 5, 5);
    FillAroundRect(view, dc, client, image, nullptr);
}

}  // namespace

void SetCaptureTitle(HWND view, int slot)
{
    // Slots count from 0 and the title from 1, so slot 0 shows as KZB1.
    char title[64];
    std::snprintf(title, sizeof title, "KZB%d Screen Capture", slot + 1);
    SetWindowTextA(GetDlgItem(view, kCaptureTitle), title);
    PostMessageA(view, WM_COMMAND, kRefresh, 0);
}

// Either output may be null: a null image ends the work before the title or the instrument is
// looked at. For example, a title 20 high and a screen of 320 x 240 give left 240, top 40, right
// 560, bottom 280.
void GetCaptureImageRect(HWND view, RECT* image, bool whole, RECT* client)
{
    RECT rect{};
    GetClientRect(view, &rect);
    if (client) *client = rect;
    if (!image) return;
    if (whole) {
        *image = rect;
        return;
    }
    const int title = ClientHeightOnce(TitleHeight, GetDlgItem(view, kCaptureTitle));
    uint32_t width = 0, height = 0;
    GetScreenGeometry(InstrumentSlots[CurrentSlotIndex], &width, &height);
    image->left = rect.left + 240;
    image->top = rect.top + 2 * title;
    image->right = image->left + static_cast<LONG>(width);
    image->bottom = image->top + static_cast<LONG>(height);
}

// Turns the result of CaptureScreen into a message. Ran shows nothing here; the
// kScreenDownloadFailed command has its own messages in ShowDownloadFailure.
void CaptureActiveScreen(HWND view, bool colour)
{
    switch (CaptureScreen(CurrentSlotIndex, colour, view)) {
    case ScreenCaptureRun::Busy:
        ShowMessageBox(view, kInstrumentStillBusyText, "Error", MB_ICONINFORMATION);
        break;
    case ScreenCaptureRun::NoLink:
        ShowMessageBox(view, LinkOpenFailureText(InstrumentSlots[CurrentSlotIndex]).c_str(), kCommunicationCaption,
                       MB_ICONEXCLAMATION);
        break;
    case ScreenCaptureRun::NoDialog:
        ShowMessageBox(view, "Failed to capture screen data", "Error", MB_ICONINFORMATION);
        break;
    case ScreenCaptureRun::Ran:
        break;
    }
}

void DrawScreenshot(HDC dc, const ScreenImage& image)
{
    if (!image.valid || image.width == 0 || image.height == 0) return;
    if (image.isColour) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = static_cast<LONG>(image.width);
        // A positive height tells GDI that the rows run bottom to top, and 24-bit rows are read as
        // padded to 4 bytes, so image.pixels must be laid out that way.
        info.bmiHeader.biHeight = static_cast<LONG>(image.height);
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = BI_RGB;
        SetDIBitsToDevice(dc, 0, 0, image.width, image.height, 0, 0, 0, image.height, image.pixels.data(), &info,
                          DIB_RGB_COLORS);
        return;
    }
    // Rows of 40 or 64 bytes meet the word alignment of a device bitmap.
    HBITMAP bitmap = CreateBitmap(static_cast<int>(image.width), static_cast<int>(image.height), 1, 1,
                                  image.pixels.data());
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // BitBlt from a 1-bit bitmap to a colour context gives 0 bits the text colour and 1 bits the
    // background colour of the target, so these two calls make 0 black and 1 white.
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    BitBlt(dc, 0, 0, static_cast<int>(image.width), static_cast<int>(image.height), memory, 0, 0, SRCCOPY);
    // GDI does not delete a bitmap that is still selected into a context, so the old one goes back
    // first.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
}

void DrawCaptureView(HWND, const ScreenImage& image, HDC dc, const RECT& rect)
{
    // The context starts at the picture's corner, so rect counts just for its size: 240,40 to
    // 560,280 becomes 0,0 to 320,240. The white ground is what shows while the slot has no valid
    // picture.
    RECT origin = {0, 0, rect.right - rect.left, rect.bottom - rect.top};
    FillRect(dc, &origin, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawScreenshot(dc, image);
}

bool HandleCaptureViewCommand(HWND view, WPARAM wParam, LPARAM lParam)
{
    HWND main = GetParent(view);
    switch (LOWORD(wParam)) {
    case kCaptureMono:
    case kCaptureColour:
        CaptureActiveScreen(view, LOWORD(wParam) == kCaptureColour);
        // Posted whatever the outcome of the capture, so the view shows the picture as it now
        // stands.
        PostMessageA(view, WM_COMMAND, kRefresh, 0);
        return true;
    case kCaptureSaveBitmap:
        // Posted, not sent: this handler returns before the main window starts the export.
        PostMessageA(main, WM_COMMAND, kExportBitmapCommand, 0);
        return true;
    case kCaptureClipboard:
        PostMessageA(main, WM_COMMAND, kExportClipboardCommand, 0);
        return true;
    case kCaptureWord:
        PostMessageA(main, WM_COMMAND, kExportWordCommand, 0);
        return true;
    case kScreenDownloadFailed:
        ShowDownloadFailure(view, lParam);
        return true;
    case kRefresh:
        InvalidateRect(view, nullptr, TRUE);
        return true;
    default:
        return false;
    }
}

LRESULT CALLBACK CaptureViewWndProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        InvalidateRect(view, nullptr, TRUE);
        return 0;
    case WM_ERASEBKGND:
        EraseAroundImage(view, reinterpret_cast<HDC>(wParam));
        // Nonzero tells Windows that the background is done, so the picture's area is left to
        // WM_PAINT.
        return 1;
    case WM_PAINT:
        Paint(view);
        return 0;
    case WM_CTLCOLOREDIT: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        // The edit control carries its text colour in its user data. The brush returned below
        // belongs to Windows and must not be deleted.
        SetTextColor(dc, static_cast<COLORREF>(GetWindowLongPtrA(reinterpret_cast<HWND>(lParam), GWLP_USERDATA)));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    case WM_COMMAND:
        if (HandleCaptureViewCommand(view, wParam, lParam)) return 0;
        break;
    default:
        break;
    }
    return DefWindowProcA(view, message, wParam, lParam);
}

// Pictures of the visible view to a BMP file, the clipboard and Word.
#include "views/office/view_export.h"

#include <cstdio>
#include <cstring>

#include "base/disk_file.h"
#include "base/seams.h"
#include "base/winutil.h"
#include "views/bmp_file.h"
#include "views/office/automation.h"

namespace {

constexpr size_t kPathSize = 260;
constexpr char kWordCaption[] = "Word Export Error";

// Paints the view into a new bitmap of the rectangle's size. The bitmap is
// no longer selected into any device context when it is returned, so that it
// can be read (GetDIBits) or handed to the clipboard.
HBITMAP PaintViewBitmap(const ViewPicture& picture)
{
    const int width = picture.rect.right - picture.rect.left;
    const int height = picture.rect.bottom - picture.rect.top;
    if (width <= 0 || height <= 0) return nullptr;
    HDC viewDc = GetDC(picture.window);
    HDC memoryDc = CreateCompatibleDC(viewDc);
    HBITMAP bitmap = CreateCompatibleBitmap(viewDc, width, height);
    if (bitmap && memoryDc) {
        HGDIOBJ previous = SelectObject(memoryDc, bitmap);
        if (picture.draw) picture.draw(memoryDc, picture.rect);
        SelectObject(memoryDc, previous);
    }
    if (memoryDc) DeleteDC(memoryDc);
    ReleaseDC(picture.window, viewDc);
    return bitmap;
}

bool HasPicture(const ViewPicture& picture)
{
    return picture.rect.right > picture.rect.left && picture.rect.bottom > picture.rect.top;
}

// A view that shows nothing (the capture view of an instrument not
// connected) gives no picture: the operator is told so, before a file is
// asked for or replaced.
bool TellWhenNothingToPicture(HWND owner, int id, const ViewPicture& picture)
{
    if (HasPicture(picture)) return false;
    const char* caption = id == kExportToWordCommand ? "Export to Word"
                          : id == kSaveBitmapCommand ? "Save to Bitmap"
                                                     : "Copy to Clipboard";
    ShowMessageBox(owner, "The view on show has nothing to picture.\n\nNothing was exported.", caption,
                   MB_OK | MB_ICONINFORMATION);
    return true;
}

// Puts the bitmap on the clipboard; true when the clipboard took it (it then
// owns the bitmap).
bool PutOnClipboard(HWND owner, HBITMAP bitmap)
{
    if (!OpenClipboard(owner)) return false;
    EmptyClipboard();
    bool taken = SetClipboardData(CF_BITMAP, bitmap) != nullptr;
    CloseClipboard();
    return taken;
}

}  // namespace

ViewChoice ChooseViewToPicture(bool scopeVisible, bool captureVisible, bool chartVisible, int panelLayoutMode)
{
    if (scopeVisible) return {PicturedView::Scope, 0};
    if (captureVisible) return {PicturedView::Capture, 0};
    if (chartVisible) return {PicturedView::HarmonicsChart, 0};
    return {PicturedView::ResultsPanel, panelLayoutMode >= 1 && panelLayoutMode <= 3 ? panelLayoutMode : 0};
}

bool ViewExportPath(HWND owner, int id, char* path, size_t size, std::string* refusal)
{
    std::memset(path, 0, size);
    if (refusal) refusal->clear();
    if (id == kExportToWordCommand) {
        const std::string picture = TempFilePath("screencap.bmp", size, refusal);
        if (picture.empty()) return false;
        std::memcpy(path, picture.c_str(), picture.size() + 1);
        return true;
    }
    if (id == kSaveBitmapCommand) {
        std::snprintf(path, size, "*.bmp");
        OPENFILENAMEA ofn{};
        ofn.lStructSize = sizeof(ofn);
        ofn.hwndOwner = owner;
        ofn.lpstrFile = path;
        ofn.nMaxFile = static_cast<DWORD>(size);
        ofn.lpstrTitle = "Save to Bitmap";
        ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
        // A file of that name is replaced only when the operator says so.
        if (!ShowFileDialog(ofn, true) || !path[0] || !ConfirmFileOverwrite(owner, path)) {
            path[0] = '\0';
            return false;
        }
        return true;
    }
    return id == kCopyToClipboardCommand;
}

void ExportViewBitmap(HWND owner, int id, const std::function<ViewPicture()>& chooseView)
{
    if (id != kSaveBitmapCommand && id != kCopyToClipboardCommand && id != kExportToWordCommand) return;
    if (TellWhenNothingToPicture(owner, id, chooseView())) return;
    char path[kPathSize];
    std::string refusal;
    if (!ViewExportPath(owner, id, path, sizeof(path), &refusal)) {
        // A picture file that cannot be named is told as one not written;
        // a Save dialog cancelled is not.
        if (!refusal.empty())
            ShowMessageBox(owner, ("The bitmap file could not be written:\n" + refusal).c_str(), kWordCaption,
                           MB_OK | MB_ICONERROR);
        return;
    }

    // The view as it is now, after the Save dialog.
    const ViewPicture picture = chooseView();
    if (TellWhenNothingToPicture(owner, id, picture)) return;
    HBITMAP bitmap = PaintViewBitmap(picture);
    if (!bitmap) return;
    if (id == kCopyToClipboardCommand) {
        if (!PutOnClipboard(owner, bitmap)) DeleteObject(bitmap);
        return;
    }
    bool written = SaveBitmapAsBmp(bitmap, path);
    DeleteObject(bitmap);
    if (!written) {
        char text[kPathSize + 64];
        std::snprintf(text, sizeof(text), "The bitmap file could not be written:\n%s", path);
        ShowMessageBox(owner, text, id == kExportToWordCommand ? kWordCaption : "Error", MB_OK | MB_ICONERROR);
        return;
    }
    if (id == kExportToWordCommand) ExportPictureToWord(owner, path);
}

void ExportPictureToWord(HWND owner, const char* path)
{
    IDispatch *application = nullptr, *documents = nullptr, *document = nullptr;
    HRESULT refused = S_OK;
    int started = StartWord(&application, &documents, &document, &refused);
    if (started == -1 || started == -2) {
        CoUninitialize();
        ShowMessageBox(owner, started == -1 ? "Word server not found on this PC" : "Word is not registered properly on this PC",
                       kWordCaption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    const char* step = "open a new document";
    if (started == 0) {
        step = "take the picture";
        refused = AddWordPicture(document, path);
    }
    ReleaseDispatch(document);
    ReleaseDispatch(documents);
    ReleaseDispatch(application);
    CoUninitialize();
    if (SUCCEEDED(refused)) return;
    // The picture stays in its file: the operator can still insert it by hand.
    char text[kPathSize + 160];
    std::snprintf(text, sizeof(text),
                  "Word could not %s (error 0x%08lX).\n\nThe picture was not put into Word; it is saved as %s.", step,
                  static_cast<unsigned long>(refused), path);
    ShowMessageBox(owner, text, kWordCaption, MB_OK | MB_ICONINFORMATION);
}

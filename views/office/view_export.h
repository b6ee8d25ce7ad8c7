#pragma once
// The pictures of the visible view: "Save to Bitmap" (a BMP file the
// operator names), "Copy to Clipboard" (CF_BITMAP) and "Export to Word"
// (screencap.bmp in the temporary folder, inserted into a new Word document).
#include <windows.h>

#include <functional>
#include <string>

constexpr int kSaveBitmapCommand = 32778;
constexpr int kCopyToClipboardCommand = 32779;
constexpr int kExportToWordCommand = 119;

// Which view is pictured: the first visible of the oscilloscope view, the
// capture view and the harmonics chart (visible only in the harmonics view's
// "GRAPH" mode); otherwise results panel PanelLayoutMode when that is 1 to
// 3, else panel 0.
enum class PicturedView { Scope, Capture, HarmonicsChart, ResultsPanel };
struct ViewChoice {
    PicturedView view;
    int panel;  // ResultsPanel: 0 to 3
};
ViewChoice ChooseViewToPicture(bool scopeVisible, bool captureVisible, bool chartVisible, int panelLayoutMode);

// A view as the export pictures it: its window (whose device context the
// picture is made compatible with), the rectangle of its drawing and the
// drawing itself, the same as its WM_PAINT makes, into a device context.
struct ViewPicture {
    HWND window = nullptr;
    RECT rect{};
    std::function<void(HDC dc, const RECT& rect)> draw;
};

// The path a command writes to: for "Export to Word" screencap.bmp in the
// temporary folder (false when that does not fit in size bytes, a non-null
// refusal then saying which file and why, as TempFilePath in
// base/disk_file.h), for "Save to Bitmap" the name the operator gives in the
// Save dialog (false when cancelled, or when the file exists and the
// operator keeps it), for "Copy to Clipboard" an empty path.
bool ViewExportPath(HWND owner, int id, char* path, size_t size, std::string* refusal = nullptr);

// Pictures the view of the choice into a bitmap of the rectangle's size and
// hands it over by the command id: a BMP file (reported when it cannot be
// written; then nothing goes to Word), the clipboard, or a BMP file that
// goes into a new Word document. A view whose rectangle is empty is told as
// having nothing to picture, before any file is asked for. Other ids do
// nothing.
void ExportViewBitmap(HWND owner, int id, const std::function<ViewPicture()>& chooseView);

// Starts Word and inserts the picture file into a new document; Word stays
// open. Failures to start Word, and any call Word refused on the way (the
// picture then stays in its file, whose path the message gives), are
// reported under "Word Export Error".
void ExportPictureToWord(HWND owner, const char* path);

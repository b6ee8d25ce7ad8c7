#pragma once
// Thin operations over Win32 controls and GDI shared by several windows and
// dialogs, and the owning icon handle CIcon.
#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Reads line 0 of an edit control into buffer (size bytes), always
// terminated; returns the number of characters copied.
int GetEditLine(HWND edit, char* buffer, int size);

void ClearListView(HWND list);
// Item data of row index (negative: the first selected row); -1 when there
// is no such row.
LPARAM GetListViewItemData(HWND list, int index);

// A list-view row holds at most this many cells of at most kListCellChars
// characters each.
constexpr int kListRowMaxCells = 60;
constexpr int kListCellChars = 127;
// Splits a tab-separated row into its cells: two tabs in a row give an empty
// cell, a final tab a last empty cell; a longer cell is cut to
// kListCellChars characters, and cells beyond kListRowMaxCells are dropped.
std::vector<std::string> SplitRowCells(const char* text);

// Inserts a row at index (negative: after the last row) from tab-separated
// cells, or a callback row (the list asks its owner for the texts). Returns
// the new row's index, negative on failure.
int InsertListViewRow(HWND list, int index, const char* text, LPARAM data, bool callback);
int AppendListViewRow(HWND list, const char* text, LPARAM data, bool callback);
// Gives a report list full-row selection and two columns: the first
// firstPercent of the client width, the second the rest.
void AddTwoListViewColumns(HWND list, const char* first, const char* second, int firstPercent);
// Gives a report list full-row selection and one column per entry, each the
// given percentage of the client width less a vertical scroll bar's width.
struct ListColumn {
    const char* title;
    int percent;
};
void AddListViewColumns(HWND list, const std::vector<ListColumn>& columns);

// Folder-browser callback: on BFFM_INITIALIZED selects the folder whose path
// is given as data. Returns 0.
int CALLBACK BrowseFolderCallback(HWND window, UINT message, LPARAM lParam, LPARAM data);

// Where CenterWindow puts a window of size w x h: over parentRect when given,
// kept on a screen of screenW x screenH, else centred on the screen.
POINT CenteredPosition(int w, int h, const RECT* parentRect, int screenW, int screenH);
void CenterWindow(HWND window, HWND parent);

// Five nested one-pixel frames in shades of grey, optionally after growing the
// rectangle and filling it; leaves rect four pixels smaller on every side.
void DrawBevelFrame(HDC dc, RECT* rect, int amount, bool inflate, HBRUSH brush);

// The largest font, from the target's height plus adjustment (or the
// description's height) downwards, whose rendering of text is narrower than
// target.right. The caller owns the font.
HFONT CreateFittedFont(HDC dc, const LOGFONTA* description, const char* text, const RECT& target, int adjustment,
                       bool bold, const char* face);

// The brush of the window's class background. A class brush given as a
// system colour index plus one becomes that colour's system brush, which can
// also be selected into a device context.
HBRUSH ClassBackgroundBrush(HWND window);

// Copies text into one of the harmonics chart's tooltip text buffers
// (kTipTextSize bytes), always terminated.
constexpr int kTipTextSize = 2048;
void SetTipText(char* buffer, const char* text);

// Fills the frame between outer and inner (or the union of two inner
// rectangles and the gap between them) with the class background brush.
void FillAroundRect(HWND window, HDC dc, const RECT& outer, const RECT& inner, const RECT* secondInner);

// Paints an area of a device context double-buffered: draw paints a memory
// context of the area's size (the area's top left at its origin), which is
// then copied to the area. Nothing happens for an empty area.
void PaintBuffered(HDC dc, const RECT& area, const std::function<void(HDC memory)>& draw);
// WM_PAINT of a window that draws one area double-buffered: the area is
// painted as PaintBuffered does, then finish (when given) draws on the
// window's own device context, between BeginPaint and EndPaint.
void PaintWindowBuffered(HWND window, const RECT& area, const std::function<void(HDC memory)>& draw,
                         const std::function<void(HDC dc)>& finish = {});

// The client height of a control, measured the first time it is asked for
// (a control that does not exist yet is asked again later) and then kept in
// cache (which starts at 0). 0 until measured.
int ClientHeightOnce(int& cache, HWND control);

// Greys the menu items of window's menu, or enables them again, and redraws
// the menu bar. stayGreyed, when one of the items, stays greyed either way.
void SetMenuItemsGreyed(HWND window, const UINT* items, size_t count, bool greyed, UINT stayGreyed = 0);
template <size_t N>
void SetMenuItemsGreyed(HWND window, const UINT (&items)[N], bool greyed, UINT stayGreyed = 0)
{
    SetMenuItemsGreyed(window, items, N, greyed, stayGreyed);
}

// The system's text of a Win32 error code (for example "There is not
// enough space on the disk."), without its line end; "error <n>" when the
// system has no text for it. kNotADiskFileError (base/disk_file.h) has
// words of its own.
std::string SystemErrorText(DWORD error);

// Whether a file may be written at path: true when nothing is there, else
// the operator's answer to "The file ... exists already" (OK replaces it,
// Cancel keeps it).
bool ConfirmFileOverwrite(HWND owner, const char* path);

// True when left < x < right and top < y < bottom: the edges are outside.
bool IsPointInsideRect(int x, int y, int left, int top, int right, int bottom);

// Owns one icon handle (null when empty).
class CIcon {
public:
    CIcon() = default;
    explicit CIcon(HICON icon) : icon_(icon) {}
    // Loads the icon resource at 16 x 16 pixels.
    CIcon(HINSTANCE module, int resourceId);
    CIcon(const CIcon& other);
    CIcon& operator=(const CIcon& other);
    virtual ~CIcon();

    virtual bool Attach(HICON icon);
    virtual HICON Detach();
    virtual HICON GetHandle() const;
    virtual BOOL Destroy();
    virtual HICON CopyFrom(const CIcon& other);

private:
    HICON icon_ = nullptr;
};

/*
 * Wraps Win32 messages and GDI calls for edit controls, list views, window placement, painting,
 * menus and message texts, and gives icon handles an owner. Apart from CIcon the functions keep no
 * state; what must last, such as a cached height, belongs to the caller. Several build on each
 * other: row insertion splits its text first, centring hands the arithmetic to a function without
 * windows, and window painting goes through the buffered painter. The GDI code follows one order
 * throughout: select, use, select the old object back, then delete.
 */
#include "base/winutil.h"

#include <commctrl.h>
#include <shlobj.h>
#include <shellapi.h>

#include <cstring>

#include "base/disk_file.h"
#include "base/seams.h"
#include "base/strings.h"

int GetEditLine(HWND edit, char* buffer, int size)
{
    if (size <= 0) return 0;
    std::memset(buffer, 0, size);
    // The size word and a terminator need three bytes, so a buffer of one or two keeps just the
    // empty text written above.
    if (size < static_cast<int>(sizeof(WORD)) + 1) return 0;
    // EM_GETLINE takes the room in the buffer's first word and does not
    // terminate; one byte is kept back for the terminator.
    *reinterpret_cast<WORD*>(buffer) = static_cast<WORD>(size - 1);
    int copied = static_cast<int>(SendMessageA(edit, EM_GETLINE, 0, reinterpret_cast<LPARAM>(buffer)));
    // With nothing copied the buffer still begins with the size word, which would read as stray
    // characters, so it is cleared again.
    if (copied <= 0) {
        std::memset(buffer, 0, size);
        return 0;
    }
    if (copied > size - 1) copied = size - 1;
    buffer[copied] = '\0';
    return copied;
}

void ClearListView(HWND list)
{
    if (SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) > 0) SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
}

LPARAM GetListViewItemData(HWND list, int index)
{
    // Starting at -1 makes the search include row 0; the answer is -1 again when no row is
    // selected.
    if (index < 0) index = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    if (index < 0) return -1;
    LVITEMA item{};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    if (!SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return -1;
    return item.lParam;
}

// Null gives no cells, while an empty text gives one empty cell. "A", tab, tab, "B" gives three:
// "A", an empty one and "B".
std::vector<std::string> SplitRowCells(const char* text)
{
    std::vector<std::string> cells;
    if (!text) return cells;
    const char* p = text;
    while (static_cast<int>(cells.size()) < kListRowMaxCells) {
        const char* end = std::strchr(p, '\t');
        size_t length = end ? static_cast<size_t>(end - p) : std::strlen(p);
        // Only the stored copy is cut; p still moves on to the next tab, so the tail of a long
        // cell does not spill into the next one.
        cells.emplace_back(p, length < kListCellChars ? length : kListCellChars);
        if (!end) break;
        p = end + 1;
    }
    return cells;
}

int InsertListViewRow(HWND list, int index, const char* text, LPARAM data, bool callback)
{
    if (index < 0) index = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    std::vector<std::string> cells = callback ? std::vector<std::string>{} : SplitRowCells(text);
    std::string first = cells.empty() ? std::string() : cells[0];

    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = index;
    item.lParam = data;
    // pszText needs writable characters, hence the local copy of the first cell, which lives until
    // the message has returned.
    item.pszText = callback ? LPSTR_TEXTCALLBACKA : first.data();
    // A sorted list may place the row elsewhere than asked, so the remaining cells go to the row
    // the control reports.
    int row = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    if (row < 0 || callback) return row;

    // Inserting an item sets column 0 only; the other cells are separate subitem texts. A cell
    // without a matching column is not shown.
    for (size_t cell = 1; cell < cells.size(); ++cell) {
        LVITEMA sub{};
        sub.mask = LVIF_TEXT;
        sub.iItem = row;
        sub.iSubItem = static_cast<int>(cell);
        sub.pszText = cells[cell].data();
        SendMessageA(list, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&sub));
    }
    return row;
}

int AppendListViewRow(HWND list, const char* text, LPARAM data, bool callback)
{
    return InsertListViewRow(list, -1, text, data, callback);
}

void AddTwoListViewColumns(HWND list, const char* first, const char* second, int firstPercent)
{
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    RECT client{};
    GetClientRect(list, &client);
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<char*>(first);
    column.cx = client.right * firstPercent / 100;
    SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
    column.pszText = const_cast<char*>(second);
    // column.cx still holds the first width here, so the second column takes up the rounding: 301
    // pixels at 33 percent give 99 and 202.
    column.cx = client.right - column.cx;
    SendMessageA(list, LVM_INSERTCOLUMNA, 1, reinterpret_cast<LPARAM>(&column));
}

void AddListViewColumns(HWND list, const std::vector<ListColumn>& columns)
{
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    RECT client{};
    GetClientRect(list, &client);
    // Room for the scroll bar is set aside beforehand, so that columns adding up to 100 percent
    // still fit once it appears. With a client width of 417 and a bar of 17, 25 percent is 100
    // pixels.
    const int width = client.right - GetSystemMetrics(SM_CXVSCROLL);
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    for (size_t n = 0; n < columns.size(); ++n) {
        column.pszText = const_cast<char*>(columns[n].title);
        column.cx = width * columns[n].percent / 100;
        SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(&column));
    }
}

int CALLBACK BrowseFolderCallback(HWND window, UINT message, LPARAM, LPARAM data)
{
    // TRUE says that data is a path string; FALSE would make the dialog read it as an item
    // identifier list.
    if (message == BFFM_INITIALIZED) SendMessageA(window, BFFM_SETSELECTIONA, TRUE, data);
    return 0;
}

POINT CenteredPosition(int w, int h, const RECT* parentRect, int screenW, int screenH)
{
    POINT at{};
    if (parentRect) {
        // Half the difference in width is added to the parent's left edge: a parent from 100 to
        // 500 and a window 200 wide give 100 + 200 / 2 = 200.
        at.x = parentRect->left + (parentRect->right - parentRect->left - w) / 2;
        at.y = parentRect->top + (parentRect->bottom - parentRect->top - h) / 2;
        if (at.x < 0) at.x = 0;
        if (at.x + w > screenW) at.x = screenW - w;
        if (at.y < 0) at.y = 0;
        if (at.y + h > screenH) at.y = screenH - h;
    } else {
        // Adding 4 and clearing the low three bits rounds x to the nearest multiple of 8: 1024 -
        // 301 = 723, half is 361, plus 4 is 365, which becomes 360.
        at.x = ((screenW - w) / 2 + 4) & ~7;
        at.y = (screenH - h) / 2;
    }
    return at;
}

void CenterWindow(HWND window, HWND parent)
{
    RECT own{};
    GetWindowRect(window, &own);
    int w = own.right - own.left;
    int h = own.bottom - own.top;
    RECT parentRect{};
    const RECT* over = nullptr;
    // If the parent's rectangle cannot be read, over stays null and the window is centred on the
    // screen. These are screen coordinates, so window is expected to be a top-level one.
    if (parent && GetWindowRect(parent, &parentRect)) over = &parentRect;
    POINT at = CenteredPosition(w, h, over, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    MoveWindow(window, at.x, at.y, w, h, FALSE);
}

void DrawBevelFrame(HDC dc, RECT* rect, int amount, bool inflate, HBRUSH brush)
{
    if (inflate) InflateRect(rect, amount, amount);
    if (brush) FillRect(dc, rect, brush);
    const int shades[] = {GRAY_BRUSH, LTGRAY_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH};
    for (int i = 0; i < 5; ++i) {
        // The caller's rectangle itself shrinks by one pixel before each frame but the first.
        // Grown by an amount of 4 beforehand, it ends where it began.
        if (i > 0) InflateRect(rect, -1, -1);
        FrameRect(dc, rect, static_cast<HBRUSH>(GetStockObject(shades[i])));
    }
}

namespace {

// The negative height asks for character height rather than cell height. With a description, bold
// and face are ignored.
HFONT MakeFont(const LOGFONTA* description, int height, bool bold, const char* face)
{
    if (description) {
        LOGFONTA font = *description;
        font.lfHeight = -height;
        return CreateFontIndirectA(&font);
    }
    return CreateFontA(-height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
}

}  // namespace

HFONT CreateFittedFont(HDC dc, const LOGFONTA* description, const char* text, const RECT& target, int adjustment,
                       bool bold, const char* face)
{
    if (!face) face = "Microsoft Sans Serif";
    int height = description ? -description->lfHeight : target.bottom - target.top + adjustment;
    while (height > 0) {
        HFONT trial = MakeFont(description, height, bold, face);
        HGDIOBJ old = SelectObject(dc, trial);
        RECT measured{};
        DrawTextA(dc, text, -1, &measured, DT_CALCRECT | DT_CENTER | DT_VCENTER);
        // The trial font has to leave the device context before it is deleted, as GDI does not
        // delete a selected object.
        SelectObject(dc, old);
        DeleteObject(trial);
        // The text width is compared with target.right, not with the target's width, so the
        // rectangle is expected to start at x = 0.
        if (target.right > measured.right - measured.left) break;
        --height;
    }
    // If no height fits, 0 is passed on, which Windows takes as a request for its default height.
    if (height < 0) height = 0;
    return MakeFont(description, height, bold, face);
}

HBRUSH ClassBackgroundBrush(HWND window)
{
    const auto value = static_cast<ULONG_PTR>(GetClassLongPtrA(window, GCLP_HBRBACKGROUND));
    // COLOR_WINDOW is 5 and is stored as 6, so 1 is taken off again. The caller must not delete
    // the result: it is either a system brush or the class's own.
    if (value > 0 && value <= COLOR_MENUBAR + 1) return GetSysColorBrush(static_cast<int>(value - 1));
    return reinterpret_cast<HBRUSH>(value);
}

bool IsPointInsideRect(int x, int y, int left, int top, int right, int bottom)
{
    return left < x && x < right && top < y && y < bottom;
}

CIcon::CIcon(HINSTANCE module, int resourceId)
    : icon_(static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCEA(resourceId), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR)))
{
}

CIcon::CIcon(const CIcon& other)
{
    // Each object destroys its own handle, so a copy needs a duplicate; sharing one would destroy
    // it twice.
    if (other.icon_) icon_ = DuplicateIcon(nullptr, other.icon_);
}

CIcon& CIcon::operator=(const CIcon& other)
{
    if (this != &other) {
        // CopyFrom destroys as well, but finds icon_ already null and so does nothing the second
        // time.
        Destroy();
        CopyFrom(other);
    }
    return *this;
}

CIcon::~CIcon()
{
    if (icon_) DestroyIcon(icon_);
    icon_ = nullptr;
}

// Takes over the icon and destroys the one held before, so the handle passed in must not be the
// one already held.
bool CIcon::Attach(HICON icon)
{
    Destroy();
    icon_ = icon;
    return true;
}

// Hands ownership to the caller, who must now destroy the icon; the object is left empty.
HICON CIcon::Detach()
{
    HICON icon = icon_;
    icon_ = nullptr;
    return icon;
}

HICON CIcon::GetHandle() const { return icon_; }

BOOL CIcon::Destroy()
{
    BOOL result = icon_ ? DestroyIcon(icon_) : FALSE;
    icon_ = nullptr;
    return result;
}

HICON CIcon::CopyFrom(const CIcon& other)
{
    // Copying from itself would otherwise drop the icon before duplicating it.
    if (&other == this) return icon_;
    Destroy();
    icon_ = other.icon_ ? DuplicateIcon(nullptr, other.icon_) : nullptr;
    return icon_;
}

void SetTipText(char* buffer, const char* text)
{
    // An over-long text is cut rather than written past the buffer.
    std::strncpy(buffer, text ? text : "", kTipTextSize - 1);
    // strncpy adds no terminator when the text fills its limit. It also pads a short text with
    // zeros, so the buffer must really have kTipTextSize bytes.
    buffer[kTipTextSize - 1] = '\0';
}

void FillAroundRect(HWND window, HDC dc, const RECT& outer, const RECT& inner, const RECT* secondInner)
{
    RECT hole = inner;
    if (secondInner && !IsRectEmpty(secondInner)) {
        // The union of both, which also covers the gap between them.
        UnionRect(&hole, &inner, secondInner);
    }
    HBRUSH brush = ClassBackgroundBrush(window);
    // The top and bottom bands span the full width and the side bands only the hole's height, so
    // no corner is painted twice. For outer (0, 0, 100, 80) and a hole (10, 20, 90, 60), the left
    // band is (0, 20, 10, 60).
    const RECT bands[4] = {
        {outer.left, outer.top, outer.right, hole.top},
        {hole.right, hole.top, outer.right, hole.bottom},
        {outer.left, hole.bottom, outer.right, outer.bottom},
        {outer.left, hole.top, hole.left, hole.bottom},
    };
    for (const RECT& band : bands) {
        // Where the hole touches or passes an outer edge, the band there is empty or inverted and
        // is skipped.
        if (band.right > band.left && band.bottom > band.top) FillRect(dc, &band, brush);
    }
}

void PaintBuffered(HDC dc, const RECT& area, const std::function<void(HDC memory)>& draw)
{
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0) return;
    HDC memory = CreateCompatibleDC(dc);
    // The bitmap is made from dc, not memory: a new memory context holds a monochrome bitmap, and
    // one compatible with it would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    draw(memory);
    BitBlt(dc, area.left, area.top, width, height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
}

void PaintWindowBuffered(HWND window, const RECT& area, const std::function<void(HDC memory)>& draw,
                         const std::function<void(HDC dc)>& finish)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    PaintBuffered(dc, area, draw);
    // Runs after the copy, so what it draws lies on top of the buffered picture.
    if (finish) finish(dc);
    EndPaint(window, &paint);
}

int ClientHeightOnce(int& cache, HWND control)
{
    // A later change of the control's size goes unnoticed unless the caller sets cache back to 0.
    if (cache > 0) return cache;
    RECT client{};
    if (control && GetClientRect(control, &client)) cache = client.bottom - client.top;
    if (cache < 0) cache = 0;
    return cache;
}

void SetMenuItemsGreyed(HWND window, const UINT* items, size_t count, bool greyed, UINT stayGreyed)
{
    HMENU menu = GetMenu(window);
    if (!menu) return;
    for (size_t i = 0; i < count; ++i) {
        const UINT item = items[i];
        // 0 stands for no such item, so an item with id 0 cannot be kept greyed this way.
        const bool grey = greyed || (stayGreyed != 0 && item == stayGreyed);
        EnableMenuItem(menu, item, MF_BYCOMMAND | (grey ? MF_GRAYED : MF_ENABLED));
    }
    DrawMenuBar(window);
}

std::string SystemErrorText(DWORD error)
{
    if (error == kNotADiskFileError)
        return "It is a device or a pipe, not a file on a disk, so nothing was written to it.";
    char* text = nullptr;
    // Windows allocates the text itself and stores its address in text, hence the cast and the
    // LocalFree below. Inserts are ignored because no arguments are given for them.
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string result = length && text ? std::string(text, length) : std::string();
    if (text) LocalFree(text);
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == ' '))
        result.pop_back();
    if (result.empty()) result = "error " + std::to_string(error);
    return result;
}

// This only asks; replacing the file is left to the caller.
bool ConfirmFileOverwrite(HWND owner, const char* path)
{
    if (!FileExists(path)) return true;
    const std::string question =
        StringPrintf("The file %s exists already.\n\nWould you like to Override this file?", path);
    return ShowMessageBox(owner, question.c_str(), "Pellucor", MB_OKCANCEL) != IDCANCEL;
}

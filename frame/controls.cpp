// The shared fonts and keyboard focus cycling over the main window's
// controls.
#include "frame/controls.h"

#include "base/control_ids.h"
#include "base/winutil.h"
#include "logging/multilog_dialog.h"
#include "panel/config_panel.h"

namespace {

// The base font when "Segoe UI" cannot be had: the system's GUI font.
LOGFONTA BaseFontTemplate()
{
    LOGFONTA font{};
    HFONT base = CreateFontA(12, 0, 0, 0, 0, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH, "Segoe UI");
    // Either failure, no font or no description of it, leads to the stock font, so the fields are
    // filled before height and weight are replaced.
    if (!base || !GetObjectA(base, sizeof font, &font)) GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    // Only the description is needed from here on, so the temporary font is released; the stock
    // font is not deleted.
    if (base) DeleteObject(base);
    // A negative height asks for the character height, whereas the positive 12 above means the
    // whole cell.
    font.lfHeight = -12;
    font.lfWeight = FW_NORMAL;
    return font;
}

// The largest height from start down at which text fits the rectangle.
HFONT FittedUiFont(HWND control, const LOGFONTA& base, int start, const char* text, const RECT& target)
{
    LOGFONTA working = base;
    working.lfHeight = -start;
    // With a null control GetDC returns the screen's context, so text can still be measured. Each
    // GetDC needs its ReleaseDC.
    HDC dc = GetDC(control);
    HFONT font = CreateFittedFont(dc, &working, text, target, 0, false, nullptr);
    ReleaseDC(control, dc);
    return font;
}

// Takes the template by value, so height and weight set here do not leak into the next font.
HFONT UiFont(LOGFONTA font, int height, int weight)
{
    font.lfHeight = -height;
    font.lfWeight = weight;
    return CreateFontIndirectA(&font);
}

}  // namespace

// Call it after the control tables are built: it measures label rectangles and sends the fonts to
// existing windows. WM_SETFONT does not hand over ownership, so the fonts must outlive the
// controls.
void CreateUiFonts()
{
    const LOGFONTA base = BaseFontTemplate();
    const int baseHeight = 12;
    const int mediumHeight = baseHeight * 7 / 5;  // 16
    const int largeHeight = mediumHeight * 6 / 5;  // 19

    UiFonts[0] = FittedUiFont(FindControl(kControlLabel), base, baseHeight, "Phase Angle Reference", RECT{0, 0, 115, 21});
    UiFonts[1] = UiFont(base, baseHeight, FW_BOLD);
    RECT elapsed{};
    GetClientRect(FindControl(kElapsedTimeLabel), &elapsed);
    UiFonts[2] = FittedUiFont(FindControl(kElapsedTimeLabel), base, mediumHeight, "Elapsed Log Time:", elapsed);
    UiFonts[3] = UiFont(base, mediumHeight, FW_BOLD);
    UiFonts[5] = UiFont(base, largeHeight, FW_BOLD);
    UiFonts[4] = UiFont(base, largeHeight, FW_NORMAL);
    LOGFONTA tip = base;
    tip.lfQuality = PROOF_QUALITY;
    tip.lfPitchAndFamily = FF_MODERN;
    // Integer division makes this height 19 / 2 = 9.
    UiFonts[6] = UiFont(tip, largeHeight / 2, FW_LIGHT);
    SetSelectionDialogFonts(UiFonts[3], UiFonts[0]);

    for (const ControlTable& table : AllControlTables) {
        for (int i = 0; i < table.count; ++i) {
            const ControlRecord& record = table.records[i];
            // A font index outside the array, such as -1, leaves the control with its default
            // font.
            if (record.window && record.font >= 0 && record.font < kUiFontCount)
                SendMessageA(record.window, WM_SETFONT, reinterpret_cast<WPARAM>(UiFonts[record.font]), FALSE);
        }
    }
}

namespace {

// The count is passed by reference, so successive calls append to one list, and max bounds them
// all together.
void CollectTabStops(const ControlRecord* table, int first, int end, HWND* windows, int& count, int max)
{
    for (int i = first; i < end && count < max; ++i) {
        if (table[i].window && (table[i].style & WS_TABSTOP)) windows[count++] = table[i].window;
    }
}

}  // namespace

int CollectFocusOrder(HWND* windows, int max)
{
    int count = 0;
    CollectTabStops(MainControls, 0, kMainControlCount, windows, count, max);
    // The configuration panel is split at record 14 so that the grid's controls come between its
    // first fourteen records and the last one.
    CollectTabStops(ConfigPanelControls, 0, 14, windows, count, max);
    CollectGridControls(windows, &count, max);
    CollectTabStops(ConfigPanelControls, 14, 15, windows, count, max);
    CollectTabStops(MeasureViewControls, 0, kMeasureViewControlCount, windows, count, max);
    for (int panel = 0; panel < kResultsPanelCount; ++panel)
        CollectTabStops(ResultsPanelControls[panel], 0, kResultsPanelControlCount, windows, count, max);
    return count;
}

void CycleFocus(bool forward)
{
    constexpr int kMaxFocusWindows = 200;
    HWND windows[kMaxFocusWindows];
    const int count = CollectFocusOrder(windows, kMaxFocusWindows);
    if (count == 0) return;

    HWND focus = GetFocus();
    int at = -1;
    for (int i = 0; i < count; ++i) {
        if (windows[i] == focus) {
            at = i;
            break;
        }
    }
    // Going back is a step of count - 1, which avoids a negative remainder: with 5 windows, from
    // 0, (0 + 4) % 5 = 4.
    const int step = forward ? 1 : count - 1;
    int candidate;
    if (at < 0) {
        // From outside the list the first (or last) window is tried first.
        candidate = forward ? 0 : count - 1;
    } else {
        candidate = (at + step) % count;
    }
    // At most one full round. The window that has the focus is tried last, so it keeps the focus
    // when no other is usable, and the loop ends even if none is.
    for (int tried = 0; tried < count; ++tried) {
        if (IsWindowVisible(windows[candidate]) && IsWindowEnabled(windows[candidate])) {
            SetFocus(windows[candidate]);
            return;
        }
        candidate = (candidate + step) % count;
    }
}


// Creating, showing, enabling and highlighting the table controls, and the
// window getters.
#include "base/controls.h"

HINSTANCE InstanceHandle = nullptr;
HWND MainWindowHandle = nullptr;
HFONT UiFonts[kUiFontCount] = {};

HWND CreateControlWindow(ControlRecord& record)
{
    // The row helpers leave current all zero, so the layout has to fill it before this call, or
    // the window is created with no size.
    const ControlRect& r = record.current;
    record.window = CreateWindowExA(record.exStyle, record.className, record.text, record.style, r.x, r.y, r.w, r.h,
                                    record.parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(record.id)),
                                    InstanceHandle, nullptr);
    return record.window;
}

void CreateControlTable(HWND parent, ControlRecord* table, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!table[i].className) continue;
        // The parent goes in first because CreateControlWindow reads it from the record.
        table[i].parent = parent;
        CreateControlWindow(table[i]);
    }
}

HWND GetConfigWindow() { return MainControls[MainConfigPanel].window; }
HWND GetMeasureWindow() { return MainControls[MainMeasureView].window; }
HWND GetScopeWindow() { return MainControls[MainScopeView].window; }
HWND GetCaptureWindow() { return MainControls[MainCaptureView].window; }
HWND GetHarmonicResultsWindow() { return HarmonicsViewControls[kHarmonicsChartRecord].window; }

HWND GetResultsPanelWindow(int panel)
{
    if (panel < 0 || panel > 2) panel = 3;
    // These are the positions of the created records, not of their variants: panel 1 gives record
    // 4.
    return MeasureViewControls[kResultsPanelRecords[panel]].window;
}

void PostControlCommand(UINT id)
{
    const ControlRecord* record = FindControlRecord(id);
    // Posting returns before the command is handled. The zero high word of wParam reads as
    // BN_CLICKED.
    if (record && record->parent) PostMessageA(record->parent, WM_COMMAND, id, 0);
}

void SetControlCheck(UINT id, bool on)
{
    // BM_SETCHECK sends no BN_CLICKED, so the parent's click handler does not run.
    SendMessageA(FindControl(id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

void HighlightSelected(UINT selected, UINT first, UINT last)
{
    // The second test ends the loop if ++id wraps round to 0, which happens when last is the
    // largest UINT.
    for (UINT id = first; id <= last && id >= first; ++id) {
        HWND control = FindControl(id);
        if (!control) continue;
        HFONT wanted = UiFonts[id == selected ? 1 : 0];
        if (reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)) != wanted)
            SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(wanted), TRUE);
    }
}

void ShowControlTable(ControlRecord* table, int count)
{
    for (int i = 0; i < count; ++i) {
        // The table rows carry no WS_VISIBLE, so their windows stay hidden until something shows
        // them.
        if (table[i].window) ShowWindow(table[i].window, SW_SHOW);
    }
}

void EnableControlTable(ControlRecord* table, int count, bool enable)
{
    for (int i = 0; i < count; ++i) {
        // The test reads the record's style, not the window's present state, so a control disabled
        // later is enabled again here.
        if (table[i].window && !(table[i].style & WS_DISABLED)) EnableWindow(table[i].window, enable);
    }
}

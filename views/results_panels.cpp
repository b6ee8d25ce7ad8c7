/*
 * Runs the four results panels: their window procedure, painting, commands and choice of layout.
 * WM_PAINT reaches DrawResultsPanel through a memory buffer, which draws either the value table or
 * the trend graph. Changes mostly travel as posted WM_COMMAND messages, so a caller of
 * RefreshResultViews returns before anything is redrawn. The panels share the services the frame
 * hands over, and the pointers used from them are tested for null first, so a call made before
 * SetResultsPanelServices does no harm. The title height is shared too.
 */
#include "views/results_panels.h"

#include <algorithm>
#include <iterator>

#include "base/winutil.h"
#include "link/slots.h"
#include "logging/multilog.h"
#include "views/trend_graph.h"
#include "views/value_table.h"
#include "views/view_mode.h"

namespace {

// Empty until SetResultsPanelServices copies the frame's set over it; layoutMode then points at
// the frame's own variable, so writing through it changes the live layout.
ResultsPanelServices Services;

// The client height of panel 1's title, measured once.
int PanelTitleHeight = 0;

constexpr int kPanelInset = 6;
constexpr int kSingleLayouts = 4;
// Modes 4 to 13 are the ten entries of kGroupLayouts, so this value must stay kSingleLayouts plus
// the length of that table.
constexpr int kAllFourLayout = 14;

// The instruments shown by layout modes 4 to 13 (bit k: instrument k + 1).
constexpr unsigned kGroupLayouts[] = {0x3, 0x5, 0x9, 0x6, 0xA, 0xC, 0x7, 0xB, 0xD, 0xE};

int PanelOf(HWND window) { return static_cast<int>(GetWindowLongA(window, 0)); }

// Panel 0's title stands for all four panels, so their drawing areas start at the same height.
int TitleHeight()
{
    return ClientHeightOnce(PanelTitleHeight, GetDlgItem(ResultsPanelWindow(0), PanelControlId(kPanelTitleId, 0)));
}

// Fills the panel's client area around the drawing area with its class
// background; the drawing area itself is painted whole by WM_PAINT.
void EraseAroundDrawing(HWND window, HDC dc)
{
    RECT area, client;
    GetResultsPanelRect(window, &area, false, &client);
    // The clip region is put back afterwards because the DC belongs to the caller, which may go on
    // drawing into the excluded area.
    const int saved = SaveDC(dc);
    ExcludeClipRect(dc, area.left, area.top, area.right, area.bottom);
    FillRect(dc, &client, ClassBackgroundBrush(window));
    RestoreDC(dc, saved);
}

void Paint(HWND window)
{
    RECT area;
    GetResultsPanelRect(window, &area, false, nullptr);
    PaintWindowBuffered(window, area, [&](HDC memory) { DrawResultsPanel(window, PanelOf(window), memory, area); });
}

// The selectors are fitted to the view mode first, then the part below the title and right of the
// inset is invalidated out to the right and bottom edges, wider than the drawing area, so that the
// margins are erased too.
void OnSize(HWND window)
{
    if (Services.fitPanelSelectors) Services.fitPanelSelectors(MeasureViewMode);
    RECT client;
    GetClientRect(window, &client);
    client.left += kPanelInset;
    client.top += TitleHeight();
    InvalidateRect(window, &client, TRUE);
}

// A nonzero lParam means the layout of the table may have changed: the remembered grid is dropped
// and the whole area repainted. With 0 in a table view only the value cells are invalidated, which
// keeps frequent updates cheap. A graph is always repainted whole.
void Refresh(HWND window, int k, LPARAM lParam)
{
    RECT area;
    GetResultsPanelRect(window, &area, false, nullptr);
    if (lParam != 0) ForgetValueGrid(k);
    if (lParam != 0 || MeasureViewMode == kViewGraph) {
        InvalidateRect(window, &area, TRUE);
        return;
    }
    // The count is clamped so that a bad itemCount cannot lead to cells beyond the item limit.
    const int n = std::clamp(MultilogRecords[k].itemCount, 0, kMaxMultilogItems);
    for (int i = 0; i < n; ++i) {
        RECT cell = ValueCellRect(k, i);
        // ValueCellRect counts from the drawing area's corner, while InvalidateRect wants client
        // coordinates.
        OffsetRect(&cell, area.left, area.top);
        InvalidateRect(window, &cell, FALSE);
    }
}

void ViewAll(int panel)
{
    if (!Services.layoutMode) return;
    bool connected[kPanelCount];
    for (int k = 0; k < kPanelCount; ++k) connected[k] = InstrumentSlots[k].connected != 0;
    *Services.layoutMode = ViewAllLayoutMode(*Services.layoutMode, panel, connected);
    // The caption names what the next press does: modes 0 to 3 show one panel, so it offers all;
    // the other modes offer the single one. All four buttons change together, as the mode is
    // common to them.
    const char* text = *Services.layoutMode < kSingleLayouts ? "View All" : "View Full";
    for (int k = 0; k < kPanelCount; ++k)
        if (HWND button = GetDlgItem(ResultsPanelWindow(k), PanelControlId(kPanelViewAllId, k)))
            SetWindowTextA(button, text);
    if (Services.mainWindow) PostMessageA(Services.mainWindow, WM_COMMAND, kMainRefreshCommand, 0);
}

void TraceSelected(HWND window, int k, int slot, HWND combo)
{
    // Entry 0, or no selection at all (CB_ERR is -1), switches the trace off.
    if (SendMessageA(combo, CB_GETCURSEL, 0, 0) < 1)
        ResultsPanelTraces[k].item[slot] = -1;
    else
        FillTraceCombos(k, false);
    PostMessageA(window, WM_COMMAND, kPanelRefreshCommand, 0);
}

}  // namespace

void SetResultsPanelServices(const ResultsPanelServices& services) { Services = services; }

HWND ResultsPanelWindow(int k) { return Services.panelWindow ? Services.panelWindow(k) : nullptr; }

LRESULT CALLBACK ResultsPanelWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        EraseAroundDrawing(window, reinterpret_cast<HDC>(wParam));
        return 1;
    case WM_CREATE:
    case WM_DESTROY:
        return 0;
    case WM_SIZE:
        OnSize(window);
        return 0;
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_COMMAND:
        if (HandleResultsPanelCommand(wParam, lParam, window)) return 0;
        break;
    case WM_HSCROLL:
        ScrollTrendGraph(window, PanelOf(window), wParam);
        return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT: {
        // The selection field of a trace combo (its edit, which the combo
        // passes on) takes the combo's trace colour.
        HWND control = reinterpret_cast<HWND>(lParam);
        HWND parent = GetParent(control);
        // Controls placed directly on the panel keep their default colours; only a control whose
        // parent is a combo is coloured, from the combo's user data.
        if (parent == window) break;
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, static_cast<COLORREF>(GetWindowLongPtrA(parent, GWLP_USERDATA)));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void GetResultsPanelRect(HWND window, RECT* area, bool keepRightBottom, RECT* client)
{
    RECT rect{};
    GetClientRect(window, &rect);
    if (client) *client = rect;
    if (!area) return;
    *area = rect;
    area->left += kPanelInset;
    area->top += TitleHeight();
    if (!keepRightBottom) {
        area->right -= kPanelInset;
        area->bottom -= kPanelInset;
    }
}

void DrawResultsPanel(HWND window, int k, HDC dc, const RECT& area)
{
    // The buffer starts at the area's top left corner, so drawing uses a rectangle moved to 0,0.
    // The scroll bar below is a child window and needs the panel's own coordinates again.
    const RECT origin{0, 0, area.right - area.left, area.bottom - area.top};
    FillRect(dc, &origin, ClassBackgroundBrush(window));
    if (MeasureViewMode != kViewGraph) {
        DrawValueTable(k, dc, origin);
        return;
    }
    const RECT plot = DrawTrendGraph(k, window, nullptr, dc, origin);
    HWND bar = GetDlgItem(window, PanelControlId(kPanelScrollBarId, k));
    if (!bar) return;
    RECT now;
    GetWindowRect(bar, &now);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&now), 2);
    const int barHeight = now.bottom - now.top;
    // The bar reaches 4 pixels past the plot at either end. With area.left 6 and a plot from 40 to
    // 340, the plot lies at 46 to 346 in the panel and the bar at 42 to 350.
    const int x = area.left - 4 + plot.left, y = area.bottom - barHeight, w = plot.right - plot.left + 8;
    // This runs on every graph paint, so the bar is moved only when its place or width differs,
    // which avoids needless repainting.
    if (now.left != x || now.top != y || now.right - now.left != w) MoveWindow(bar, x, y, w, barHeight, TRUE);
}

bool HandleResultsPanelCommand(WPARAM wParam, LPARAM lParam, HWND window)
{
    const int k = PanelOf(window);
    // The index selects array entries further on, so a window word out of range leaves the command
    // unhandled.
    if (k < 0 || k >= kPanelCount) return false;
    const int id = LOWORD(wParam);
    if (id == kPanelRefreshCommand) {
        Refresh(window, k, lParam);
        return true;
    }
    if (id == PanelControlId(kPanelViewAllId, k)) {
        ViewAll(k);
        return true;
    }
    // The combos of a panel have consecutive ids, so the difference is the trace slot. Their other
    // notifications count as handled but change nothing.
    const int slot = id - PanelControlId(kPanelFirstComboId, k);
    if (slot >= 0 && slot < kTrendTraces) {
        if (HIWORD(wParam) == CBN_SELENDOK) TraceSelected(window, k, slot, reinterpret_cast<HWND>(lParam));
        return true;
    }
    return false;
}

void RefreshResultViews(bool refillTraces, bool clearOnly)
{
    // The combos are refilled at once, before the messages are posted, so the repaints already
    // find the new traces.
    if (refillTraces) FillAllTraceCombos(clearOnly);
    if (Services.mainWindow) PostMessageA(Services.mainWindow, WM_COMMAND, kMainRefreshCommand, 0);
    for (int k = 0; k < kPanelCount; ++k)
        if (HWND panel = ResultsPanelWindow(k)) PostMessageA(panel, WM_COMMAND, kPanelRefreshCommand, 1);
}

int32_t LayoutModeOfInstruments(const bool shown[kPanelCount])
{
    // Instruments 1 and 3 give mask 0x5, entry 1 of the table, hence mode 5. A single instrument,
    // none, or all four (0xF) match no entry and give 14.
    unsigned mask = 0;
    for (int k = 0; k < kPanelCount; ++k)
        if (shown[k]) mask |= 1u << k;
    for (int i = 0; i < static_cast<int>(std::size(kGroupLayouts)); ++i)
        if (kGroupLayouts[i] == mask) return kSingleLayouts + i;
    return kAllFourLayout;
}

int32_t ViewAllLayoutMode(int32_t mode, int panel, const bool connected[kPanelCount])
{
    // From mode 14, pressing the button of panel 2 gives mode 2. Pressed again in mode 2, it gives
    // the layout of the connected instruments, not necessarily the one shown before.
    if (mode >= kSingleLayouts && mode <= kAllFourLayout) return panel;
    return LayoutModeOfInstruments(connected);
}

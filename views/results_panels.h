#pragma once
// The four results panels of the measure view, one per instrument: each shows
// its instrument's latest values as a table or its trend graph, by
// MeasureViewMode. The panel windows and their controls (title, "View All",
// four trace combos, scroll bar) are created by the frame from its control
// tables; the panel's window word 0 holds its instrument index.
#include <windows.h>

#include <cstdint>

#include "base/control_ids.h"

constexpr const char* kResultsPanelClass = "QvTandrelMeasureResultsWClass";
constexpr int kPanelCount = 4;

// Ids of a panel's own controls: the first panel's id (kPanelTitleId and its
// like) + kPanelIdStep x panel (panel 0 to 3).
inline int PanelControlId(int base, int panel) { return base + kPanelIdStep * panel; }

// What the panels need of the frame. Set once when the main window is
// created; a missing entry is skipped.
struct ResultsPanelServices {
    // The main window, which receives the refresh 110.
    HWND mainWindow = nullptr;
    // Results panel k's window (k 0 to 3).
    HWND (*panelWindow)(int k) = nullptr;
    // Which panels are shown (PanelLayoutMode: 0-3 one, 4-9 pairs, 10-13
    // triples, 14 all four); "View All" / "View Full" change it.
    int32_t* layoutMode = nullptr;
    // Shows the trace combos and scroll bars in "GRAPH" only.
    void (*fitPanelSelectors)(int measureViewMode) = nullptr;
};
void SetResultsPanelServices(const ResultsPanelServices& services);
// Results panel k's window through the services; null without them.
HWND ResultsPanelWindow(int k);

LRESULT CALLBACK ResultsPanelWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The panel's client rectangle (into client when given) and its drawing
// area: 6 pixels in at the left, below the title, and (unless keepRightBottom)
// 6 pixels in at the right and bottom.
void GetResultsPanelRect(HWND window, RECT* area, bool keepRightBottom, RECT* client);
// Paints instrument k's table or graph into dc over the area (moved to the
// origin), moving the scroll bar under the graph when it changed.
void DrawResultsPanel(HWND window, int k, HDC dc, const RECT& area);
// The panel's WM_COMMAND; true when handled.
bool HandleResultsPanelCommand(WPARAM wParam, LPARAM lParam, HWND window);

// The refresh after anything that changes what the panels show (the
// multilog selections, the data mode, the view mode, the layout, an
// instrument's configuration): with refillTraces, FillTraceCombos (k,
// clearOnly) for the four panels; then 110 goes to the main window and 112
// (lParam 1) to every panel. Returns at once: the work is done as the posted
// messages arrive.
void RefreshResultViews(bool refillTraces, bool clearOnly);

// The layout mode after "View All" / "View Full" of panel (0 to 3) in mode:
// the single pressed panel from a layout of several, otherwise the layout of
// the connected instruments (LayoutModeOfInstruments).
int32_t ViewAllLayoutMode(int32_t mode, int panel, const bool connected[kPanelCount]);
// The layout of the instruments flagged: their pair or triple, else (one,
// all four or none) 14.
int32_t LayoutModeOfInstruments(const bool shown[kPanelCount]);

#pragma once
// The trend graph of a results panel ("GRAPH"): up to four traces, each one
// of the instrument's multilog items chosen in one of the panel's trace
// combos, plotted against the rows' elapsed time over a window of rows that a
// scroll bar moves and that follows the newest row while logging.
//
// The points and each trace's item and value range are the logging engine's
// (ResultsPanelTraces, row_dispatch.h), which extends them row by row; this
// file keeps what belongs to the window: the combos, legends, labels and
// colours. The axis, band, window and scroll rules are plain functions.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "logging/row_dispatch.h"
#include "views/view_legend.h"

static_assert(kTrendTraces == sizeof TraceColours / sizeof TraceColours[0], "one colour per trace");

// What the window keeps of one trace. The trace's item (-1: off) and value
// range live in ResultsPanelTraces[k].
struct TraceSlot {
    HWND combo;
    RECT legend;     // where the label is written, relative to the drawing area
    char label[40];  // the combo's selected text
    COLORREF colour;
};
struct TraceSettings {
    TraceSlot slots[kTrendTraces];
};
extern TraceSettings TraceConfig[kResultInstrumentCount];

// Per panel: while set, the graph shows the newest rows.
extern uint8_t GraphFollowLatest[4];
// The plot width W of the last graph drawn; the graph shows W / 2 rows.
extern int32_t GraphVisibleRows;

// At the creation of the main window's controls: no traces, no points, and
// combo j of every panel coloured TraceColours[j].
void InitTraceSettings();
// Follow the newest rows on all four panels (a run starts) or not (it stops).
void SetGraphFollowLatest(bool follow);
// Refills instrument k's four trace combos from its multilog selection and
// resolves its traces, keeping each combo's item where it is still logged
// (the first fill takes items 1 to 4), then rebuilds the points from the
// first row. clearOnly only empties the combos.
void FillTraceCombos(int k, bool clearOnly);
// The same for the four panels, their points rebuilt in one pass.
void FillAllTraceCombos(bool clearOnly);
// Trace slot of panel k from its combo's selection.
void ResolveTraceSelection(int k, HWND panel, int slot);
// Paints instrument k's graph into dc over the area (at the origin) and
// returns the plot rectangle. The scroll position comes from scroll (and the
// update goes back into it) or, when null, from the panel's scroll bar.
RECT DrawTrendGraph(int k, HWND panel, SCROLLINFO* scroll, HDC dc, const RECT& area);
// WM_HSCROLL of results panel k.
void ScrollTrendGraph(HWND panel, int k, WPARAM wParam);

// ---- Plain rules ----

// The plot: height H (area height - 60, up to a multiple of 4) and width W
// (area width - 108, up to even); left 98 in, bottom 50 up.
struct TrendPlot {
    int width, height;
    RECT rect;
};
TrendPlot TrendPlotRect(const RECT& area);

// The rows shown from scroll position p with plot width W over count points:
// W / 2 rows from p, or the last W / 2 when p's window runs past the end.
struct RowWindow {
    int64_t first, last;
};
RowWindow TrendRowWindow(int64_t position, int plotWidth, int64_t count);

// The time grid step (ms) for a span of s ms: s / 10 rounded up along
// 1-2-5; 0 for a span of 0 or not finite.
double TimeGridStep(double span);
// One vertical grid line: x from the plot's left; line false at x 0; label
// empty where it repeats the previous one.
struct TimeGridLine {
    int x;
    bool line;
    std::string label;
};
// Lines for a window starting at t0 (ms) spanning s ms on W pixels;
// fromFirstRow starts the grid at time 0.
std::vector<TimeGridLine> TimeGridLines(uint32_t t0, uint32_t span, int plotWidth, bool fromFirstRow);

// The value band of a trace: four steps of the 1-2-5 series around the
// middle of its range, from 0 when the range is not negative.
struct ValueBand {
    double low, high, step;
};
ValueBand FindValueBand(double minimum, double maximum);

// Polyline of trace j over points first to last in the plot.
std::vector<POINT> TracePolyline(const TrendPoint* points, RowWindow rows, int trace, const RECT& plot,
                                 const ValueBand& band);

// The time label of n seconds: engineering form with the prefix in place of
// the decimal point (4700 "4k7", 1000 "1k", 500 "500", 0 "0").
std::string FormatRkmValue(int64_t n);

// The scroll position after a WM_HSCROLL code from position, with h rows a
// page (GraphVisibleRows / 2): a line is h / 10, a page h, a thumb the track
// position; never beyond resultCount nor below 0.
int ScrolledPosition(int position, int code, int track, int visibleRows, int64_t resultCount);
// Whether a panel scrolled to position follows the newest row again: during
// a run, within 2 rows (10 in high-speed mode) of the end.
bool FollowsAfterScroll(int position, int visibleRows, int64_t resultCount, int runState, bool highSpeed);

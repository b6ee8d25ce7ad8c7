/*
 * Draws the logged quantities chosen for an instrument as curves over time in its results panel,
 * and keeps the panel's trace combos and scroll bar in step with them. Filling the combos resolves
 * their selections into item indexes, legends and labels, and only then are the plot points
 * rebuilt; drawing reads these tables. A draw takes its first row from the scroll bar, corrects
 * the bar afterwards and leaves the plot width in GraphVisibleRows, from which scrolling derives
 * its steps. The rules for layout, rows, grid and value bands touch no window or shared state.
 */
#include "views/trend_graph.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/numbers.h"
#include "base/winutil.h"
#include "logging/multilog.h"
#include "logging/results_file.h"
#include "logging/row_dispatch.h"
#include "logging/run_state.h"
#include "views/results_panels.h"
#include "views/value_table.h"

// Holds how a trace looks: combo, colour, label and legend rectangle. Which item it plots is kept
// apart, in ResultsPanelTraces, where -1 means no trace.
TraceSettings TraceConfig[kResultInstrumentCount];
// 1 while the panel's bar is to stay at the newest row: SetGraphFollowLatest sets the flags
// together, ScrollTrendGraph that of the scrolled panel.
uint8_t GraphFollowLatest[4];
// The plot width in pixels of the graph drawn last, shared by the panels. A row takes two pixels,
// so half of this is the number of rows in view. It is 0 until a first draw, and line and page
// scrolls then move nothing.
int32_t GraphVisibleRows;

namespace {

// TrendPlotRect takes 108 and 60 off the area's size: these two margins plus 10 pixels at the
// right and the top. Changing a margin alone would shift the opposite edge of the plot.
constexpr int kPlotLeftMargin = 98;
constexpr int kPlotBottomMargin = 50;
constexpr int kLegendWidening = 100;
// The band search gives up beyond any step a double can hold.
constexpr int kMaxBandSteps = 2000;
// Limits the steps TimeGridLines takes, including those it skips before the start of the window.
constexpr int kMaxGridLines = 1000;
constexpr double kMantissaTolerance = 1e-9;

HWND PanelCombo(HWND panel, int k, int slot)
{
    return panel ? GetDlgItem(panel, PanelControlId(kPanelFirstComboId + slot, k)) : nullptr;
}

HWND PanelScrollBar(HWND panel, int k)
{
    return panel ? GetDlgItem(panel, PanelControlId(kPanelScrollBarId, k)) : nullptr;
}

// A combo entry's text and item data.
std::string ComboText(HWND combo, int index)
{
    const LRESULT length = SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    // Covers CB_ERR (-1) for a bad index as well as an empty entry.
    if (length <= 0) return std::string();
    std::string text(static_cast<size_t>(length) + 1, '\0');
    SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    // CB_GETLBTEXTLEN may report more than the text really has, so the string is cut at its
    // terminator.
    text.resize(std::strlen(text.c_str()));
    return text;
}

void AddComboEntry(HWND combo, const std::string& text, LPARAM data)
{
    // The data goes to the index the combo returns; a negative one is an error, and the entry then
    // gets no data.
    const LRESULT index = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (index >= 0) SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), data);
}

// The combo entry's item data of item i: the catalogue id of a parameter,
// the code of the others.
LPARAM TraceItemData(const MultilogRecord& record, int i)
{
    const MultilogItem& item = record.items[i];
    return IsParameterCode(item.code) ? FindCatalogueId(item.code, item.phase) : item.code;
}

// The item matched as the instruments' replies are: an analogue input by its
// code alone, whichever phase it was stored with (the selection gives it
// none, a CSV file read in the accessory's).
int FirstItemWith(const MultilogRecord& record, int code, int phase)
{
    int index = -1;
    return FindReplyPosition(record, code, phase, &index) >= 0 ? index : -1;
}

double PowerOfTen(int e) { return std::pow(10.0, e); }

}  // namespace

// ---------------------------------------------------------------------------
// Plain rules

TrendPlot TrendPlotRect(const RECT& area)
{
    TrendPlot plot{};
    plot.height = area.bottom - area.top - 60;
    // Rounded up to a multiple of 4 so that the three horizontal grid lines fall on whole pixels:
    // an area 401 high gives 341, then 344. The extra pixels come out of the space at the top, as
    // the bottom edge is fixed.
    plot.height += (4 - plot.height % 4) % 4;
    plot.width = area.right - area.left - 108;
    // Made even because a row takes two pixels: 593 becomes 594.
    plot.width += plot.width % 2 != 0 ? 1 : 0;
    plot.rect.left = area.left + kPlotLeftMargin;
    plot.rect.bottom = area.bottom - kPlotBottomMargin;
    plot.rect.top = plot.rect.bottom - plot.height;
    plot.rect.right = plot.rect.left + plot.width;
    return plot;
}

// The rows in view, both ends included. With a plot 600 wide and 1000 rows, position 100 gives 100
// to 400, while position 900 would end at 1200 and is pulled back to 700 to 999. With fewer rows
// than fit, the window starts at 0. The count must be above 0, else last comes out as -1.
RowWindow TrendRowWindow(int64_t position, int plotWidth, int64_t count)
{
    const int64_t half = plotWidth / 2;
    RowWindow rows{position, position + half};
    if (rows.last >= count) {
        rows.last = count - 1;
        rows.first = std::max<int64_t>(0, rows.last - half + 1);
    }
    return rows;
}

// Rounds a tenth of the span up to 1, 2 or 5 times a power of ten, so that the span holds about
// ten steps or fewer. A span of 37000 gives 3700, mantissa 3.7, and so a step of 5000. A span of 0
// gives 0, which means no grid.
double TimeGridStep(double span)
{
    const double d = span / 10;
    if (!(d > 0) || !std::isfinite(d)) return 0;
    // The mantissa of d; a d of exactly 1, 2 or 5 times a power of ten must
    // not be pushed up by the rounding of the logarithm.
    double exponent = std::floor(std::log10(d));
    double m = d / std::pow(10.0, exponent);
    // A logarithm rounded down just below a whole number leaves a mantissa of about 10 instead of
    // 1; this brings it back into range.
    if (m >= 10 * (1 - kMantissaTolerance)) {
        m /= 10;
        exponent += 1;
    }
    if (m > 5 * (1 + kMantissaTolerance)) return std::pow(10.0, exponent + 1);
    if (m > 2 * (1 + kMantissaTolerance)) return 5 * std::pow(10.0, exponent);
    if (m > 1 + kMantissaTolerance) return 2 * std::pow(10.0, exponent);
    // The mantissa is 1 within the tolerance, so d is itself the round step.
    return d;
}

std::vector<TimeGridLine> TimeGridLines(uint32_t t0, uint32_t span, int plotWidth, bool fromFirstRow)
{
    std::vector<TimeGridLine> lines;
    const double step = TimeGridStep(span);
    if (step <= 0) return lines;
    const double scale = static_cast<double>(plotWidth) / span;
    const double start = t0, end = start + span;
    // Away from the first row the grid begins at the first multiple of the step after the start:
    // with t0 12000 and step 5000, at 15000. From the first row it begins at time 0, so that the
    // origin gets its label.
    double t = fromFirstRow ? 0 : (std::trunc(start / step) + 1) * step;
    std::string previous;
    for (int n = 0; t < end && n < kMaxGridLines; ++n, t += step) {
        if (t < start) continue;
        TimeGridLine line;
        line.x = static_cast<int>(std::trunc((t - start) * scale));
        // At x 0 the line would lie on the plot's left edge, so only the label is kept.
        line.line = line.x != 0;
        const std::string label = FormatRkmValue(static_cast<int64_t>(std::trunc(t / 1000)));
        // Labels are whole seconds, so steps below one second repeat them. With a step of 500 ms
        // from 0, the lines at 500 and 1500 stay blank and those at 0, 1000 and 2000 are labelled.
        if (label != previous) line.label = label;
        previous = label;
        lines.push_back(line);
    }
    return lines;
}

// Finds the smallest step b in the 1, 2, 5 series whose band of four steps holds both values; the
// four steps are the four quarters of the plot's grid. 228 to 232 fails at 0.5 (229 to 231) and
// fits at 1 exactly.
ValueBand FindValueBand(double minimum, double maximum)
{
    // Nothing sensible to scale: an open band that never divides by zero.
    if (!std::isfinite(minimum) || !std::isfinite(maximum)) return {-2, 2, 1};
    const double a = std::max(std::fabs(minimum), std::fabs(maximum));
    // The step is mantissa x 10^exponent with mantissa 1, 2 or 5, kept apart
    // so that the series never stalls on a rounding error.
    int mantissa = 5;
    // The first pass turns mantissa 5 into 1 of the next decade, so the search starts four decades
    // below the larger magnitude: 0.01 for 232. Values near zero start at 1e-12, which also keeps
    // log10 away from 0. Equal values thus still get a band of some height.
    int exponent = a < 5e-13 ? -13 : static_cast<int>(std::floor(std::log10(a))) - 5;
    const double mid = (minimum + maximum) / 2;
    ValueBand band{};
    for (int n = 0; n < kMaxBandSteps; ++n) {
        if (mantissa == 1) mantissa = 2;
        else if (mantissa == 2) mantissa = 5;
        else {
            mantissa = 1;
            ++exponent;
        }
        const double b = mantissa * PowerOfTen(exponent);
        // The middle is rounded to the nearest multiple of b by magnitude and given its sign back,
        // so negative values round as positive ones do and the grid lines fall on round values.
        const double centre = std::copysign(std::trunc(std::fabs(mid) / b + 0.5) * b, mid);
        band = {centre - 2 * b, centre + 2 * b, b};
        // Values that are not negative get no negative scale. For 1 to 9, step 5 centres on 5 and
        // would give -5 to 15; the band becomes 0 to 20.
        if (minimum >= 0 && band.low < 0) band = {0, 4 * b, b};
        if (band.low <= minimum && maximum <= band.high) break;
    }
    return band;
}

// One point per row, placed by elapsed time and not by row number, so uneven logging intervals
// show as such. The caller must keep rows.last within the points; only the lower end and the order
// are checked here.
std::vector<POINT> TracePolyline(const TrendPoint* points, RowWindow rows, int trace, const RECT& plot,
                                 const ValueBand& band)
{
    std::vector<POINT> line;
    if (!points || rows.last < rows.first || rows.first < 0) return line;
    const uint32_t t0 = points[rows.first].elapsedMs;
    const uint32_t span = points[rows.last].elapsedMs - t0;
    // Rows that share one time have no span; the scale of 0 puts them at the left edge instead of
    // dividing by zero.
    const double xScale = span > 0 ? static_cast<double>(plot.right - plot.left) / span : 0;
    const double range = band.high - band.low;
    const double yScale = range > 0 ? (plot.bottom - plot.top) / range : 0;
    line.reserve(static_cast<size_t>(rows.last - rows.first + 1));
    for (int64_t n = rows.first; n <= rows.last; ++n) {
        const TrendPoint& point = points[n];
        const uint32_t dt = point.elapsedMs - t0;
        // In a plot from x 98 to 698 with a span of 60000 ms, a row 15000 ms in lands at 248. With
        // the bottom at 350, a height of 300 and the band 228 to 232, the value 229 lands at y
        // 275.
        line.push_back({plot.left + static_cast<LONG>(std::trunc(dt * xScale)),
                        plot.bottom - static_cast<LONG>(std::trunc((point.values[trace] - band.low) * yScale))});
    }
    return line;
}

// Puts the unit prefix in place of the decimal point to keep the grid labels short: "1.500 k"
// becomes "1k5" and "2.000 k" becomes "2k". Without a prefix the decimals are dropped.
std::string FormatRkmValue(int64_t n)
{
    char buffer[40];
    FormatEngineering(static_cast<double>(n), buffer, sizeof buffer);
    std::string text = buffer;
    char prefix = 0;
    if (!text.empty() && std::strchr("pnumkMG", text.back())) prefix = text.back();
    text = text.substr(0, text.find(' '));
    const size_t point = text.find('.');
    if (prefix && point != std::string::npos) {
        text[point] = prefix;
        while (!text.empty() && text.back() == '0') text.pop_back();
    } else if (point != std::string::npos) {
        text.resize(point);
    }
    return text;
}

int ScrolledPosition(int position, int code, int track, int visibleRows, int64_t resultCount)
{
    const int h = visibleRows / 2;
    int64_t target = position;
    switch (code) {
    case SB_LINELEFT: target -= h / 10; break;
    case SB_LINERIGHT: target += h / 10; break;
    case SB_PAGELEFT: target -= h; break;
    case SB_PAGERIGHT: target += h; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: target = track; break;
    default: break;
    }
    // Worked out in 64 bits and then limited to 0 to resultCount, so a step past either end stops
    // there. Codes not listed above leave the position as it was.
    target = std::min<int64_t>(target, resultCount);
    return static_cast<int>(std::max<int64_t>(target, 0));
}

bool FollowsAfterScroll(int position, int visibleRows, int64_t resultCount, int runState, bool highSpeed)
{
    // True when the window reaches the newest rows, with some slack as rows arrive during the
    // scroll. With 1000 results and a width of 600, position 698 is enough, or 690 at high speed.
    return runState == RunLogging && position + visibleRows / 2 >= resultCount - (highSpeed ? 10 : 2);
}

// ---------------------------------------------------------------------------
// Traces and combos

void InitTraceSettings()
{
    for (int k = 0; k < kResultInstrumentCount; ++k) {
        TraceConfig[k] = TraceSettings{};
        EmptyPlotPoints(k);
        ResultsPanelTraces[k] = PanelTraces{};
        HWND panel = ResultsPanelWindow(k);
        for (int j = 0; j < kTrendTraces; ++j)
            if (HWND combo = PanelCombo(panel, k, j)) SetWindowLongPtrA(combo, GWLP_USERDATA, TraceColours[j]);
    }
}

void SetGraphFollowLatest(bool follow)
{
    for (uint8_t& flag : GraphFollowLatest) flag = follow ? 1 : 0;
}

namespace {

// FillTraceCombos but for the points: true when panel k's points were
// emptied, to be rebuilt.
bool FillTraceCombosOnly(int k, bool clearOnly)
{
    if (k < 0 || k >= kResultInstrumentCount) return false;
    HWND panel = ResultsPanelWindow(k);
    // Only the combos are emptied here; points and trace settings stay. The next fill finds no
    // entries and counts as a first fill, so earlier selections are not restored.
    if (clearOnly) {
        for (int j = 0; j < kTrendTraces; ++j) SendMessageA(PanelCombo(panel, k, j), CB_RESETCONTENT, 0, 0);
        return false;
    }
    EmptyPlotPoints(k);
    ResultsPanelTraces[k] = PanelTraces{};
    TraceConfig[k] = TraceSettings{};
    // Must be read before the loop, which empties combo 0 on its first pass.
    const bool firstFill = SendMessageA(PanelCombo(panel, k, 0), CB_GETCOUNT, 0, 0) <= 0;
    const MultilogRecord& record = MultilogRecords[k];
    const int n = std::clamp(record.itemCount, 0, kMaxMultilogItems);
    const int conversion = PhPhConversion(k);
    for (int j = 0; j < kTrendTraces; ++j) {
        TraceSlot& slot = TraceConfig[k].slots[j];
        HWND combo = PanelCombo(panel, k, j);
        slot.combo = combo;
        bool remembered = false;
        LPARAM kept = -1;
        // The selection is remembered by item data and not by index, because the items may have
        // changed places. "None" at index 0 is not remembered.
        if (!firstFill) {
            const LRESULT selection = SendMessageA(combo, CB_GETCURSEL, 0, 0);
            if (selection > 0) {
                kept = SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(selection), 0);
                remembered = true;
            }
        }
        SendMessageA(combo, CB_RESETCONTENT, 0, 0);
        int selected = 0;
        if (n > 0) {
            AddComboEntry(combo, "None", -1);
            for (int i = 0; i < n; ++i) {
                const std::string name = IsEquationCode(record.items[i].code) ? EquationItemName(k, i) : std::string();
                const LPARAM data = TraceItemData(record, i);
                AddComboEntry(combo, ItemCaption(record, i, conversion, name.c_str()), data);
                // Entry i + 1 is item i, as "None" takes index 0; this needs combos that do not
                // sort. If two entries carry the same data, the first is selected.
                if (remembered && selected == 0 && data == kept) selected = i + 1;
            }
            // A first fill gives the traces the first items in order. With two items, traces 0 and
            // 1 take entries 1 and 2 and the next gets "None".
            if (firstFill) selected = j + 1 <= n ? j + 1 : 0;
        }
        SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
        slot.colour = TraceColours[j];
        // CB_SETCURSEL sends no CBN_SELCHANGE, so the new selection is resolved here, after it is
        // set.
        ResolveTraceSelection(k, panel, j);
        RECT client{};
        if (combo && GetClientRect(combo, &client))
            SendMessageA(combo, CB_SETDROPPEDWIDTH, static_cast<WPARAM>((client.right - client.left) * 3 / 2), 0);
    }
    return true;
}

}  // namespace

void FillTraceCombos(int k, bool clearOnly)
{
    if (FillTraceCombosOnly(k, clearOnly)) RebuildPlotPoints(k);
}

void FillAllTraceCombos(bool clearOnly)
{
    bool emptied = false;
    // The |= calls the function for each panel even once emptied is true; a short-circuiting ||
    // would leave the later panels unfilled.
    for (int k = 0; k < kResultInstrumentCount; ++k) emptied |= FillTraceCombosOnly(k, clearOnly);
    // One pass over the rows for the four panels, not one each.
    if (emptied) RebuildAllPlotPoints();
}

void ResolveTraceSelection(int k, HWND panel, int slot)
{
    if (k < 0 || k >= kResultInstrumentCount || slot < 0 || slot >= kTrendTraces) return;
    TraceSlot& trace = TraceConfig[k].slots[slot];
    int& item = ResultsPanelTraces[k].item[slot];
    // Set first, so that each early return below leaves the trace switched off.
    item = -1;
    HWND combo = trace.combo ? trace.combo : PanelCombo(panel, k, slot);
    const LRESULT selection = combo ? SendMessageA(combo, CB_GETCURSEL, 0, 0) : -1;
    // Covers no selection (-1) as well as "None" at index 0.
    if (selection <= 0) return;
    RECT area{};
    GetResultsPanelRect(panel, &area, false, nullptr);
    RECT legend{};
    GetWindowRect(combo, &legend);
    // From screen to panel coordinates, the rectangle taken as its two corner points. The shift
    // below makes it relative to the graph area, in which DrawTrendGraph draws the legend.
    MapWindowPoints(nullptr, panel, reinterpret_cast<POINT*>(&legend), 2);
    OffsetRect(&legend, 1 - area.left, -area.top);
    legend.right += kLegendWidening;
    trace.legend = legend;
    const std::string label = ComboText(combo, static_cast<int>(selection));
    std::strncpy(trace.label, label.c_str(), sizeof trace.label - 1);
    // strncpy writes no terminator when the label fills the buffer.
    trace.label[sizeof trace.label - 1] = '\0';
    int code = 0, phase = 0, function = 0;
    GetCatalogueEntry(static_cast<int>(SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(selection), 0)), &code,
                      &phase, &function, nullptr);
    // Stays -1 when the record no longer holds the item, and the trace is then not drawn.
    item = FirstItemWith(MultilogRecords[k], code, phase);
}

// ---------------------------------------------------------------------------
// Drawing and scrolling

RECT DrawTrendGraph(int k, HWND panel, SCROLLINFO* scroll, HDC dc, const RECT& area)
{
    const TrendPlot plot = TrendPlotRect(area);
    const RECT& r = plot.rect;
    GraphVisibleRows = plot.width;
    if (k < 0 || k >= kResultInstrumentCount) return r;
    const PanelTraces& traces = ResultsPanelTraces[k];
    const TraceSettings& settings = TraceConfig[k];

    HWND bar = PanelScrollBar(panel, k);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    // With a scroll given, the position is read from it and the result written back to it, and the
    // panel's bar is left alone.
    if (scroll) info = *scroll;
    else if (bar) GetScrollInfo(bar, SB_CTL, &info);
    const int position = info.nPos;

    // A control that uses the system font answers WM_GETFONT with null; the stock font then stands
    // in.
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(PanelCombo(panel, k, 0), WM_GETFONT, 0, 0));
    HGDIOBJ oldFont = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = GetTextColor(dc);
    HPEN dotted = CreatePen(PS_DOT, 1, RGB(0x55, 0x55, 0x55));
    HGDIOBJ oldPen = SelectObject(dc, dotted);

    RECT frame = r;
    DrawBevelFrame(dc, &frame, 4, true, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    bool anyTrace = false;
    for (int j = 0; j < kTrendTraces; ++j) {
        if (traces.item[j] < 0) continue;
        anyTrace = true;
        SetTextColor(dc, settings.slots[j].colour);
        RECT legend = settings.slots[j].legend;
        DrawTextA(dc, settings.slots[j].label, -1, &legend, DT_LEFT | DT_SINGLELINE);
    }
    for (int j = 1; j <= 3; ++j) {
        const int y = r.bottom - j * (plot.height / 4);
        MoveToEx(dc, r.left, y, nullptr);
        LineTo(dc, r.right, y);
    }
    SetTextColor(dc, RGB(0, 0, 0));
    RECT caption{r.left, r.bottom + 15, r.right, r.bottom + 30};
    DrawTextA(dc, "Time (s)", -1, &caption, DT_CENTER | DT_SINGLELINE);

    RowWindow rows{position, position};
    // A curve needs two results to have a line between them; with fewer, the frame, the legends
    // and the horizontal grid are still drawn.
    const bool curves = anyTrace && ResultCount >= 2 && traces.points && traces.count > 0;
    if (curves) {
        rows = TrendRowWindow(position, plot.width, traces.count);
        const uint32_t t0 = traces.points[rows.first].elapsedMs;
        const uint32_t span = traces.points[rows.last].elapsedMs - t0;
        for (const TimeGridLine& line : TimeGridLines(t0, span, plot.width, rows.first == 0)) {
            if (line.line) {
                MoveToEx(dc, r.left + line.x, r.top, nullptr);
                LineTo(dc, r.left + line.x, r.bottom);
            }
            if (line.label.empty()) continue;
            RECT label{r.left + line.x - 20, r.bottom + 2, r.left + line.x + 20, r.bottom + 17};
            DrawTextA(dc, line.label.c_str(), -1, &label, DT_CENTER | DT_SINGLELINE);
        }
        for (int j = 0; j < kTrendTraces; ++j) {
            if (traces.item[j] < 0) continue;
            const int offset = 11 * j;
            const ValueBand band = FindValueBand(traces.minimum[j], traces.maximum[j]);
            SetTextColor(dc, settings.slots[j].colour);
            char text[40];
            FormatEngineering(band.high, text, sizeof text);
            // The value labels use fixed x positions, and these ones a fixed y, so area is
            // expected to start at the device context's origin. Each trace's label sits 11 pixels
            // below the one before.
            RECT high{5, 10 + offset, 105, 20 + offset};
            DrawTextA(dc, text, -1, &high, DT_SINGLELINE | DT_VCENTER);
            FormatEngineering(band.low, text, sizeof text);
            RECT low{5, area.bottom - 52 + offset, 105, area.bottom - 42 + offset};
            DrawTextA(dc, text, -1, &low, DT_SINGLELINE | DT_VCENTER);
            const std::vector<POINT> line = TracePolyline(traces.points, rows, j, r, band);
            HPEN pen = CreatePen(PS_SOLID, 2, settings.slots[j].colour);
            HGDIOBJ previous = SelectObject(dc, pen);
            Polyline(dc, line.data(), static_cast<int>(line.size()));
            // A pen must be out of the device context before it is deleted.
            SelectObject(dc, previous);
            DeleteObject(pen);
        }
    }

    SelectObject(dc, oldPen);
    DeleteObject(dotted);
    SelectObject(dc, oldFont);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);

    // The bar covers every row; it stays visible when it cannot scroll.
    SCROLLINFO update = info;
    update.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    update.nMin = 0;
    update.nMax = static_cast<int>(std::max<int64_t>(ResultCount, 0));
    update.nPage = static_cast<UINT>(plot.width / 2);
    // Takes effect at the next draw, since this one took its rows from the old position.
    // SetScrollInfo limits the value to the last full page, and TrendRowWindow pulls back one
    // beyond it.
    if (GraphFollowLatest[k]) update.nPos = update.nMax;
    else if (curves) update.nPos = static_cast<int>(rows.first);
    // An unchanged bar is not set again, which spares it a redraw.
    const bool changed = update.nMin != info.nMin || update.nMax != info.nMax || update.nPage != info.nPage ||
                         update.nPos != info.nPos;
    if (scroll) *scroll = update;
    else if (bar && changed) SetScrollInfo(bar, SB_CTL, &update, TRUE);
    return r;
}

void ScrollTrendGraph(HWND panel, int k, WPARAM wParam)
{
    HWND bar = PanelScrollBar(panel, k);
    if (!bar || k < 0 || k >= kResultInstrumentCount) return;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(bar, SB_CTL, &info);
    // nTrackPos has the full 32 bits, whereas the position in wParam has 16 and would wrap beyond
    // 65535 rows.
    const int position =
        ScrolledPosition(info.nPos, LOWORD(wParam), info.nTrackPos, GraphVisibleRows, ResultCount);
    if (position == info.nPos) return;
    SetScrollPos(bar, SB_CTL, position, TRUE);
    // Scrolling back from the newest rows stops the following, or the next draw would pull the bar
    // to the end again; scrolling to the end while logging resumes it.
    GraphFollowLatest[k] =
        FollowsAfterScroll(position, GraphVisibleRows, ResultCount, RunState.load(), HighSpeedMode.load() != 0) ? 1 : 0;
    PostMessageA(panel, WM_COMMAND, kPanelRefreshCommand, 0);
}

// The harmonics chart: its arithmetic, its drawing, its controls and tooltips.
#include "views/harmonics_chart.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/control_ids.h"
#include "base/numbers.h"
#include "base/strings.h"
#include "base/winutil.h"
#include "config/instrument_config.h"
#include "link/connection.h"
#include "views/harmonics_download.h"
#include "views/harmonics_view.h"

namespace {

constexpr int kRedrawCommand = 112;

constexpr const char* kPhaseChoices[] = {"None", "Phase 1", "Phase 2", "Phase 3", "Neutral"};
constexpr const char* kZoomChoices[] = {"10%", "100%", "1000%"};

// Tooltip state: one record per tooltip window.
struct TipRecord {
    HWND window = nullptr;
    // In the chart's client coordinates, to be compared with the mouse position. It is empty while
    // its plot has nothing to show, so no point falls inside it.
    RECT tool{};
    int leftEdge = 0;           // the plot's left edge plus 6
    // Bar width times the number of phases shown; kept at 1 or more because mouse positions are
    // divided by it.
    int pixelsPerHarmonic = 1;
    int first = 1;
    int harmonic = 0;
};
TipRecord g_tips[2];  // 0 voltage, 1 current
// Stays at -1 until the first mouse move, which is how the drawing code knows that there is no
// position to build a tip for.
POINT g_lastMouse{-1, -1};
// True while a WM_MOUSELEAVE is on order. Windows delivers it once per request, so the flag is
// cleared there and the next move asks again.
bool g_tracking = false;
// Index into the entries of the first bar drawn. Entry h holds harmonic h + 1, so at scroll
// position 0 this is 1 and the first bar is harmonic 2; the fundamental gets no bar.
int g_firstShown = 1;
// Written by each drawing pass and read by the tooltips. Even indices are voltage and odd ones
// current, with phase p (from 0) at 2p and 2p + 1.
bool g_channelsShown[kFilledHarmonicBlocks] = {};

// Kept between paints and made again when the room for the text changes size, since fitting a font
// on every pass would be wasted work.
HFONT g_kFactorFont = nullptr;
RECT g_kFactorFitted{};

HWND Control(HWND chart, int id) { return GetDlgItem(chart, id); }

// Gives -1 both for a missing combo and for one without a selection; callers treat that as no
// choice.
int ComboSelection(HWND chart, int id)
{
    HWND combo = Control(chart, id);
    return combo ? static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0)) : -1;
}

bool Checked(HWND chart, int id) { return IsDlgButtonChecked(chart, id) == BST_CHECKED; }

// The zoom percentage: the number after "Volt: " / "Cur : " in the combo's
// text, 100 when there is none.
int ZoomOf(HWND chart, int id)
{
    char text[32] = "";
    GetWindowTextA(Control(chart, id), text, sizeof text);
    // Both prefixes are five characters up to the colon, and atoi skips the space after it: "Volt:
    // 10%" gives 10.
    int zoom = std::strlen(text) > 5 ? std::atoi(text + 5) : 0;
    return zoom > 0 ? zoom : 100;
}

void StaleTooltips()
{
    // Marks the tool rectangles as out of date; the next drawing pass registers them again and
    // clears the flags, because the new geometry is known only then.
    HarmonicTooltipsStale[0] = 1;
    HarmonicTooltipsStale[1] = 1;
}

void RegisterTip(HWND chart, TipRecord& tip, const RECT& rect)
{
    if (!tip.window) return;
    TOOLINFOA info{};
    info.cbSize = sizeof info;
    info.hwnd = chart;
    info.uId = 1;
    // The tool is known by the chart window and id 1, so the old one is removed before one with
    // the new rectangle is added under the same identity.
    SendMessageA(tip.window, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&info));
    tip.tool = rect;
    info.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    info.rect = rect;
    info.lpszText = const_cast<char*>("");
    SendMessageA(tip.window, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
    // A tooltip breaks its text at newlines only when a maximum width is set, and the harmonic
    // text has several lines.
    SendMessageA(tip.window, TTM_SETMAXTIPWIDTH, 0, 350);
}

// Registers the tooltips' tool rectangles over the two plots.
void UpdateHarmonicTooltipTool(HWND chart, const ChartGeometry& g, int pixelsPerHarmonic)
{
    const bool voltage = g.voltageShown && (g_channelsShown[0] || g_channelsShown[2] || g_channelsShown[4]);
    const bool current = g.currentShown && (g_channelsShown[1] || g_channelsShown[3] || g_channelsShown[5]);
    const RECT* plots[2] = {&g.voltagePlot, &g.currentPlot};
    const bool shown[2] = {voltage, current};
    for (int i = 0; i < 2; ++i) {
        const RECT& p = *plots[i];
        // Plot rectangles are relative to the drawing buffer, which starts 6 pixels into the
        // client area (see GetHarmonicsChartRect). Adding 6 gives client coordinates for the
        // mouse; the top needs no shift because the buffer starts at 0 there.
        RECT tool = shown[i] ? RECT{p.left + 6, p.top - 3, p.right + 6, p.bottom} : RECT{};
        g_tips[i].leftEdge = p.left + 6;
        g_tips[i].pixelsPerHarmonic = pixelsPerHarmonic > 0 ? pixelsPerHarmonic : 1;
        g_tips[i].first = g_firstShown;
        RegisterTip(chart, g_tips[i], tool);
    }
}

void SetTipTextOf(HWND chart, TipRecord& tip, const std::string& text)
{
    if (!tip.window) return;
    // The text goes out twice: this message fills the copy that RoundTipSubclassProc paints, and
    // TTM_UPDATETIPTEXTA below gives the tooltip control its own text. Both are sent, not posted,
    // so the string outlives their use.
    SendMessageA(tip.window, kTipSetText, 0, reinterpret_cast<LPARAM>(text.c_str()));
    TOOLINFOA info{};
    info.cbSize = sizeof info;
    info.hwnd = chart;
    info.uId = 1;
    info.lpszText = const_cast<char*>(text.c_str());
    SendMessageA(tip.window, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&info));
}

void BuildHarmonicTooltip(HWND chart)
{
    // The mask keeps the index inside the array as long as kSlotCount is a power of two.
    const HarmonicsRecord& record = HarmonicsData[CurrentSlotIndex & (kSlotCount - 1)];
    bool ticks[4];
    for (int i = 0; i < 4; ++i) ticks[i] = Checked(chart, kChartFirstTipCheck + i);
    const bool angles = RecordComputation(record) == HarmonicsComputation::PhaseAngle;
    // Both tips are rebuilt from the same mouse x, whichever plot the mouse is over, since the two
    // plots share their horizontal scale.
    for (int i = 0; i < 2; ++i) {
        TipRecord& tip = g_tips[i];
        tip.harmonic = HarmonicUnderMouse(g_lastMouse.x, tip.leftEdge, tip.pixelsPerHarmonic, tip.first,
                                          record.harmonicCount);
        SetTipTextOf(chart, tip, BuildHarmonicTipText(record, tip.harmonic, i == 0, g_channelsShown, ticks, angles));
    }
}

void HideTips()
{
    for (TipRecord& tip : g_tips) {
        if (!tip.window) continue;
        TOOLINFOA info{};
        info.cbSize = sizeof info;
        // The tips are popups owned by the chart, so GetParent gives the chart window, under which
        // the tool was registered.
        info.hwnd = GetParent(tip.window) ? GetParent(tip.window) : nullptr;
        info.uId = 1;
        SendMessageA(tip.window, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&info));
    }
}

void OnMouseMove(HWND chart, LPARAM lParam)
{
    if (!g_tracking) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, chart, 0};
        g_tracking = TrackMouseEvent(&track) != FALSE;
    }
    // The casts to short keep the sign: coordinates can be negative, for instance while the mouse
    // is captured outside the window.
    POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    // Windows can repeat WM_MOUSEMOVE without movement, for example when a window appears near the
    // cursor. Going on would hide and show the tip again and make it flicker.
    if (point.x == g_lastMouse.x && point.y == g_lastMouse.y) return;
    for (TipRecord& tip : g_tips) {
        if (!tip.window || !PtInRect(&tip.tool, point)) continue;
        // Must be stored before the call below, which reads the harmonic's position from it.
        g_lastMouse = point;
        BuildHarmonicTooltip(chart);
        POINT screen = point;
        ClientToScreen(chart, &screen);
        TOOLINFOA info{};
        info.cbSize = sizeof info;
        info.hwnd = chart;
        info.uId = 1;
        // Both tips go down first, so that crossing from one plot to the other leaves just one up.
        HideTips();
        // TTM_TRACKPOSITION takes screen coordinates. The 12-pixel offset keeps the tip from
        // opening under the cursor, where it would take the mouse from the chart.
        SendMessageA(tip.window, TTM_TRACKPOSITION, 0, MAKELPARAM(screen.x + 12, screen.y + 12));
        SendMessageA(tip.window, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&info));
        return;
    }
    g_lastMouse = point;
    HideTips();
}

// The chart owns these popups, so Windows destroys them with it. The handles go into the one
// shared pair of records, so the tooltips serve one chart window at a time.
void CreateTooltips(HWND chart)
{
    for (TipRecord& tip : g_tips) {
        tip.window = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr,
                                     WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_NOFADE, CW_USEDEFAULT,
                                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, chart, nullptr, nullptr, nullptr);
    }
}

// The chart's scroll position (the first harmonic shown less one).
int ScrollPosition(HWND chart)
{
    SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, 0, 0};
    GetScrollInfo(Control(chart, kChartScrollBar), SB_CTL, &info);
    return info.nPos;
}

void DrawLabel(HDC dc, const char* text, RECT rect, UINT format)
{
    DrawTextA(dc, text, -1, &rect, format | DT_SINGLELINE | DT_NOPREFIX);
}

void DrawKFactors(HDC dc, HWND chart, const HarmonicsRecord& record, const RECT& plot)
{
    // The font must fit a line into a third of the plot's height, for three phases, and 160 pixels
    // less than its width. A plot too small for that gets no text.
    RECT fit{0, 0, (plot.right - plot.left) - 160, (plot.bottom - plot.top) / 3};
    if (fit.right < 10 || fit.bottom < 4) return;
    if (!g_kFactorFont || !EqualRect(&fit, &g_kFactorFitted)) {
        if (g_kFactorFont) DeleteObject(g_kFactorFont);
        RECT target{0, 0, fit.right, std::min<LONG>(fit.bottom, 100)};
        // Fitted to a fixed sample line and not to the values, so the size stays put while the
        // numbers change.
        g_kFactorFont = CreateFittedFont(dc, nullptr, "  K Factor PH3 = 000.000000 M  ", target, 0, false, nullptr);
        g_kFactorFitted = fit;
    }
    HGDIOBJ old = SelectObject(dc, g_kFactorFont);
    SetTextColor(dc, RGB(255, 255, 0));
    // Height of one phase's line, at most 100. A plot 360 high gives bands of 100, with phase 2
    // from 100 to 200 below the plot's top; an unticked phase leaves its band empty.
    const int band = std::min<int>((plot.bottom - plot.top) / 3, 100);
    for (int phase = 0; phase < 3; ++phase) {
        if (!Checked(chart, kChartFirstTipCheck + phase)) continue;
        char value[64];
        FormatEngineeringDigits(ComputeKFactor(record, phase), value, sizeof value, 5);
        const std::string line = StringPrintf("K Factor PH%d = %s", phase + 1, value);
        RECT rect{plot.left, plot.top + phase * band, plot.right, plot.top + (phase + 1) * band};
        DrawLabel(dc, line.c_str(), rect, DT_CENTER | DT_VCENTER);
    }
    SelectObject(dc, old);
    SetTextColor(dc, RGB(0, 0, 0));
}

}  // namespace

// ---- Arithmetic ----

ChartChannels SelectChartChannels(const int comboSelection[4], const COLORREF comboColour[4], int quantity)
{
    // Combos choosing the same phase count once, and the later combo's colour wins. Selections 1,
    // 1, 3, 0 show phases 1 and 3 with groups 2, phase 1 in the second combo's colour.
    ChartChannels c{};
    bool phaseShown[3] = {};
    for (int i = 0; i < 4; ++i) {
        const int s = comboSelection[i];
        if (s < 1 || s > 3) continue;  // "None", the neutral (no bars of its own) or no selection
        const int p = s - 1;
        phaseShown[p] = true;
        c.colour[2 * p] = comboColour[i];
        c.colour[2 * p + 1] = comboColour[i];
        // Quantity 1 is voltage alone, 2 current alone and anything else both, so each test shuts
        // out just the opposite case.
        if (quantity != 2) c.shown[2 * p] = true;
        if (quantity != 1) c.shown[2 * p + 1] = true;
    }
    for (bool shown : phaseShown) c.groups += shown ? 1 : 0;
    return c;
}

ChartGeometry ComputeChartGeometry(const RECT& area, int quantity, int groups, int harmonicCount, int first)
{
    ChartGeometry g{};
    const int height = area.bottom - area.top;
    int h = height - 25;
    // Two plots share the height with a gap of 14 between them. An area 425 high gives 400, then
    // 193 each: voltage from 20 to 213 and current from 227 to 420.
    if (quantity != 1 && quantity != 2) h = h / 2 - 7;
    g.plotHeight = std::max(h, 0);
    g.plotWidth = std::max<int>(area.right - area.left - 190, 0);
    const int left = area.left + 180;
    const int top = area.top + 20;
    g.voltageShown = quantity != 2;
    g.currentShown = quantity != 1;
    g.voltagePlot = {left, top, left + g.plotWidth, top + g.plotHeight};
    // A current plot shown alone takes the top place, where the voltage plot would be.
    const int currentTop = quantity == 2 ? top : top + g.plotHeight + 14;
    g.currentPlot = {left, currentTop, left + g.plotWidth, currentTop + g.plotHeight};

    const int span = harmonicCount - first;
    // Divides the width among the bars from first to the end. With 780 pixels, 50 harmonics, first
    // 1 and 3 groups that is 780 / (49 * 3) = 5. The result is held between 1 and 30, so long
    // records need scrolling.
    g.barWidth = (span > 0 && groups > 0) ? std::clamp(g.plotWidth / (span * groups), 1, 30) : 1;
    // Leaves before the division by groups below; the plots themselves are already placed and can
    // be drawn empty.
    if (groups <= 0 || harmonicCount < 1) {
        g.visible = 0;
        g.scrollEnabled = false;
        return g;
    }
    // One less than the record holds, because the fundamental has no bar. With 200 pixels, 100
    // harmonics, bar width 1 and 3 groups, 66 are visible and scrollMax is 100 - 66 - 1 = 33.
    g.visible = std::min(g.plotWidth / (g.barWidth * groups), harmonicCount - 1);
    g.scrollEnabled = g.visible + 1 < harmonicCount;
    g.scrollMax = g.scrollEnabled ? harmonicCount - g.visible - 1 : 0;
    return g;
}

// Corrects a scroll position that no longer suits the record and returns the geometry for the
// corrected one. Each further pass starts from a smaller position that is not below 0, so the loop
// ends. A position of 60 with 50 harmonics, 200 pixels and 3 groups falls to 0 on the first pass
// and holds on the second.
ChartGeometry FitChartScroll(const RECT& area, int quantity, int groups, int harmonicCount, int* position)
{
    if (*position < 0) *position = 0;
    for (;;) {
        const ChartGeometry g = ComputeChartGeometry(area, quantity, groups, harmonicCount, *position + 1);
        const int last = g.scrollEnabled ? g.scrollMax : 0;
        if (*position <= last) return g;
        // An earlier position gives narrower bars and so more of them: the
        // range shrinks with it, so look again until it holds.
        *position = last;
    }
}

BarHeights ComputeBarHeights(const HarmonicEntry& entry, float blockPeak, bool phaseAngles, int zoomPercent,
                             int plotHeight)
{
    double bar = 0;
    double peak = 0;
    if (zoomPercent > 0) {
        // Ratios are percentages here and zoomPercent is the full height of the plot: a ratio of 5
        // at zoom 10 in a plot 200 high gives a bar of 100.
        if (!phaseAngles) {
            bar = entry.ratio * plotHeight / zoomPercent;
            peak = entry.ratioMax * plotHeight / zoomPercent;
        } else if (blockPeak > 0) {
            // With phase angles the ratio field holds an angle, so the height comes from the value
            // against the block's peak: value 2, peak 10 and zoom 100 give 40 of 200 pixels.
            const double scale = blockPeak * zoomPercent / 100.0;
            bar = entry.value / scale * plotHeight;
            peak = entry.valuePeak / scale * plotHeight;
        }
    }
    // Values that are not finite or are negative become 0 and tall bars stop at the plot's top.
    // The checks come before the cast because converting a double outside the range of int is
    // undefined.
    auto clamp = [plotHeight](double v) {
        if (!std::isfinite(v) || v < 0) return 0;
        return v > plotHeight ? plotHeight : static_cast<int>(v);
    };
    return {clamp(bar), clamp(peak)};
}

// Walks the ranges from the first index and takes the first whose value reaches the peak, which is
// the smallest suitable one if their values ascend. A peak above them all gets the last range, as
// does one that is not a number.
uint32_t ChooseRangeIndex(bool voltage, float peak, uint32_t seriesCode, uint32_t currentOption)
{
    const int32_t first = FirstRangeIndex(!voltage, seriesCode, currentOption);
    const int32_t last = first + (seriesCode == SeriesKzb68 ? 9 : 8) - 1;
    for (int32_t i = first; i <= last; ++i) {
        if (RangeValue(!voltage, i) >= peak) return static_cast<uint32_t>(i);
    }
    return static_cast<uint32_t>(last);
}

// Sums h squared times the square of the current ratio, over the harmonics in the record. Ratios
// of 100 for the fundamental and 10 for harmonic 5 give 1 + 25 * 0.01 = 1.25. A bad phase or an
// empty record gives 0.
double ComputeKFactor(const HarmonicsRecord& record, int phase)
{
    if (phase < 0 || phase > 2 || record.harmonicCount < 1) return 0;
    const HarmonicBlock& block = record.blocks[2 * phase + 1];
    const int count = std::min(record.harmonicCount, kMaxHarmonics);
    double sum = 0;
    for (int h = 1; h <= count; ++h) {
        const double ratio = block.entries[h - 1].ratio / 100.0;
        sum += static_cast<double>(h) * h * ratio * ratio;
    }
    return sum;
}

// Cuts text at colour marks, each a # with six hex digits. The digits are a COLORREF value,
// blue-green-red from the left, so "#0000ff300V" gives "300V" in red.
std::vector<ColouredPiece> SplitColourMarkup(const char* text, COLORREF initial)
{
    std::vector<ColouredPiece> pieces;
    COLORREF colour = initial;
    std::string piece;
    auto flush = [&] {
        // Two marks in a row leave no empty piece between them, and a piece longer than 127
        // characters is cut.
        if (!piece.empty()) pieces.push_back({colour, piece.substr(0, 127)});
        piece.clear();
    };
    for (const char* p = text ? text : ""; *p;) {
        // A # with fewer than six hex digits after it is ordinary text. Just six digits are taken,
        // so text that starts with a hex digit can follow a mark directly.
        if (*p == '#' && std::strspn(p + 1, "0123456789abcdefABCDEF") >= 6) {
            flush();
            char digits[7];
            std::memcpy(digits, p + 1, 6);
            digits[6] = '\0';
            colour = static_cast<COLORREF>(std::strtoul(digits, nullptr, 16));
            p += 7;
            continue;
        }
        piece += *p++;
    }
    flush();
    return pieces;
}

void DrawColourMarkupText(HDC dc, const char* text, const RECT& rect)
{
    const COLORREF savedColour = GetTextColor(dc);
    const UINT savedAlign = GetTextAlign(dc);
    // With TA_UPDATECP TextOutA ignores its 0, 0 and writes at the current position, then moves it
    // past the text, so the pieces join up. Only the left and top of rect matter; nothing is
    // clipped to it.
    SetTextAlign(dc, TA_UPDATECP | TA_LEFT | TA_TOP);
    MoveToEx(dc, rect.left, rect.top, nullptr);
    for (const ColouredPiece& piece : SplitColourMarkup(text, savedColour)) {
        SetTextColor(dc, piece.colour);
        TextOutA(dc, 0, 0, piece.text.c_str(), static_cast<int>(piece.text.size()));
    }
    SetTextColor(dc, savedColour);
    SetTextAlign(dc, savedAlign);
}

// Inverse of the bar placement in DrawHarmonicsChart. With left 186, 15 pixels per harmonic and
// first 1, x = 200 gives 0 + 1 + 1 = 2, the first bar, and x = 202 gives 3. Positions past either
// end are held to harmonics the record has, with 1 as the least.
int HarmonicUnderMouse(int x, int left, int pixelsPerHarmonic, int first, int harmonicCount)
{
    const int perHarmonic = pixelsPerHarmonic > 0 ? pixelsPerHarmonic : 1;
    int harmonic = (x - left) / perHarmonic + 1 + first;
    harmonic = std::min({harmonic, kMaxHarmonics, harmonicCount});
    return std::max(harmonic, 1);
}

std::string BuildHarmonicTipText(const HarmonicsRecord& record, int harmonic, bool voltage,
                                 const bool channelShown[kFilledHarmonicBlocks], const bool tipChecked[4],
                                 bool phaseAngles)
{
    // Guards the entries[harmonic - 1] lookup below.
    if (harmonic < 1 || harmonic > kMaxHarmonics) return std::string();
    std::string text = StringPrintf("Harmonic:   %d\n", harmonic);
    const char unit = voltage ? 'V' : 'A';
    bool anyPhase = false;
    for (int p = 0; p < 3; ++p) {
        const int block = 2 * p + (voltage ? 0 : 1);
        if (!channelShown[block] || !tipChecked[p]) continue;
        const HarmonicEntry& entry = record.blocks[block].entries[harmonic - 1];
        char value[48], peak[48];
        FormatEngineering(entry.value, value, sizeof value);
        FormatEngineering(entry.valuePeak, peak, sizeof peak);
        const std::string ratio = StringPrintf("%.03f", entry.ratio);
        text += StringPrintf("\nPhase %d\n", p + 1);
        // The same ratio field is printed as an angle or a percentage, depending on how the record
        // was computed; \xB0 is the degree sign in the Western Windows code page.
        if (phaseAngles) {
            text += StringPrintf("  Absolute:%24s%c\n  Peak:%32s%c\n  Phase Angle:%14s\xB0\n", value, unit, peak, unit,
                                 ratio.c_str());
        } else {
            text += StringPrintf("  Absolute:%24s%c\n  Peak:%32s%c\n  Peak Percent:%14s %%\n", value, unit, peak, unit,
                                 ratio.c_str());
        }
        anyPhase = true;
    }
    // The heading line alone is not worth a tip: without a phase both shown and ticked the text is
    // empty.
    return anyPhase ? text : std::string();
}

// ---- Window ----

void GetHarmonicTooltipWindows(HWND, HWND tips[2])
{
    tips[0] = g_tips[0].window;
    tips[1] = g_tips[1].window;
}

void InitHarmonicsControls(HWND chart)
{
    for (int i = 0; i < 4; ++i) {
        HWND combo = Control(chart, kChartFirstPhaseCombo + i);
        if (!combo) continue;
        // Read back in WM_CTLCOLORSTATIC and WM_CTLCOLOREDIT to write the combo's selection in its
        // trace colour.
        SetWindowLongPtrA(combo, GWLP_USERDATA, static_cast<LONG_PTR>(TraceColours[i]));
        SendMessageA(combo, CB_RESETCONTENT, 0, 0);
        for (const char* choice : kPhaseChoices) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choice));
        // Starts the four combos at Phase 1, Phase 2, Phase 3 and Neutral. CB_SETCURSEL sends no
        // CBN_SELCHANGE, so filling the controls causes no redraw commands.
        SendMessageA(combo, CB_SETCURSEL, i + 1, 0);
        CheckDlgButton(chart, kChartFirstTipCheck + i, BST_CHECKED);
    }
    if (HWND quantity = Control(chart, kChartQuantityCombo)) {
        SendMessageA(quantity, CB_RESETCONTENT, 0, 0);
        for (const char* choice : {"Both", "Voltage", "Current"})
            SendMessageA(quantity, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choice));
        SendMessageA(quantity, CB_SETCURSEL, 0, 0);
    }
    // ZoomOf skips exactly five characters of these texts, so a changed prefix must keep that
    // length or be changed there too.
    const char* formats[2] = {"Volt: %s", "Cur : %s"};
    for (int i = 0; i < 2; ++i) {
        HWND zoom = Control(chart, kChartVoltageZoomCombo + i);
        if (!zoom) continue;
        SendMessageA(zoom, CB_RESETCONTENT, 0, 0);
        for (const char* choice : kZoomChoices) {
            const std::string text = StringPrintf(formats[i], choice);
            SendMessageA(zoom, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
        SendMessageA(zoom, CB_SETCURSEL, 1, 0);
    }
}

void SetHarmonicsTitle(HWND chart, int slot)
{
    HWND title = Control(chart, kChartTitle);
    if (!title) return;
    const std::string text = StringPrintf("KZB%d Harmonics", slot + 1);
    SetWindowTextA(title, text.c_str());
    PostMessageA(GetParent(title), WM_COMMAND, kRedrawCommand, 0);
}

void GetHarmonicsChartRect(HWND chart, RECT* area, bool whole, RECT* client)
{
    RECT c{};
    GetClientRect(chart, &c);
    if (client) *client = c;
    *area = c;
    // The tooltips' 6-pixel shift and the strip left out in WM_SIZE rely on this margin; change
    // them together.
    area->left += 6;
    if (!whole) {
        area->right -= 6;
        area->bottom -= 28;
    }
}

// Draws the slot's record into area of dc.
static void DrawHarmonicsChart(int slot, HDC dc, HWND chart, const RECT& area)
{
    HarmonicsRecord& record = HarmonicsData[slot & (kSlotCount - 1)];
    const InstrumentSlot& instrument = InstrumentSlots[slot & (kSlotCount - 1)];
    int quantity = ComboSelection(chart, kChartQuantityCombo);
    // A missing combo or selection (-1) counts as Both.
    if (quantity != 1 && quantity != 2) quantity = 0;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    // The label's own font is borrowed for the chart, so it is selected out at the end and not
    // deleted.
    HFONT bold = reinterpret_cast<HFONT>(SendMessageA(Control(chart, kChartPhasesLabel), WM_GETFONT, 0, 0));
    HGDIOBJ oldFont = bold ? SelectObject(dc, bold) : nullptr;

    int selections[4];
    COLORREF colours[4];
    for (int i = 0; i < 4; ++i) {
        selections[i] = ComboSelection(chart, kChartFirstPhaseCombo + i);
        colours[i] = TraceColours[i];
    }
    const ChartChannels channels = SelectChartChannels(selections, colours, quantity);
    // Kept for mouse moves between paints, which build their tips from the channels last drawn.
    std::copy(std::begin(channels.shown), std::end(channels.shown), g_channelsShown);

    int position = ScrollPosition(chart);
    const int scrolled = position;
    ChartGeometry g = FitChartScroll(area, quantity, channels.groups, record.harmonicCount, &position);
    g_firstShown = position + 1;
    if (position != scrolled) {
        // The tooltips' harmonics move with the bars.
        for (auto& flag : HarmonicTooltipsStale) flag = 1;
    }

    // Frames of the shown plots.
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    for (int i = 0; i < 2; ++i) {
        if (!(i == 0 ? g.voltageShown : g.currentShown)) continue;
        RECT frame = i == 0 ? g.voltagePlot : g.currentPlot;
        DrawBevelFrame(dc, &frame, 5, true, black);
    }

    // Phase names in their colours over the combos.
    for (int i = 0; i < 4; ++i) {
        // The neutral has no bars but still gets its name drawn; None and a missing selection do
        // not.
        if (selections[i] < 1 || selections[i] >= static_cast<int>(std::size(kPhaseChoices))) continue;
        HWND combo = Control(chart, kChartFirstPhaseCombo + i);
        RECT rect;
        GetWindowRect(combo, &rect);
        MapWindowPoints(nullptr, chart, reinterpret_cast<POINT*>(&rect), 2);
        OffsetRect(&rect, 1 - area.left, -area.top);
        SetTextColor(dc, colours[i]);
        DrawLabel(dc, kPhaseChoices[selections[i]], rect, DT_LEFT | DT_VCENTER);
    }
    SetTextColor(dc, RGB(0, 0, 0));

    const int zooms[2] = {ZoomOf(chart, kChartVoltageZoomCombo), ZoomOf(chart, kChartCurrentZoomCombo)};
    const char* names[2] = {"Voltage", "Current"};
    for (int i = 0; i < 2; ++i) {
        if (!(i == 0 ? g.voltageShown : g.currentShown)) continue;
        const RECT& plot = i == 0 ? g.voltagePlot : g.currentPlot;
        const int middle = (plot.top + plot.bottom) / 2;
        DrawLabel(dc, names[i], {plot.left - 100, middle - 10, plot.left - 10, middle + 10}, DT_RIGHT | DT_VCENTER);
        const std::string zoom = StringPrintf("%d%%", zooms[i]);
        DrawLabel(dc, zoom.c_str(), {plot.left - 100, plot.top - 5, plot.left - 10, plot.top + 15}, DT_RIGHT);
        // Entry indices shifted by one to harmonic numbers: position 0 with 49 visible reads "H2 -
        // H50".
        const std::string span =
            StringPrintf("H%d - H%d", g.visible > 0 ? position + 2 : 0, position + 1 + g.visible);
        DrawLabel(dc, span.c_str(), {plot.left - 100, plot.bottom - 20, plot.left - 10, plot.bottom}, DT_RIGHT);
    }

    // The scroll bar follows what fits.
    if (HWND scroll = Control(chart, kChartScrollBar)) {
        if (g.scrollEnabled) {
            // With a page of 1 the thumb can reach scrollMax itself; a larger page would stop it
            // short of the last harmonics.
            SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, g.scrollMax, 1, position, 0};
            SetScrollInfo(scroll, SB_CTL, &info, TRUE);
        } else if (position != scrolled) {
            // When everything fits the range is left as it is, but a position that was moved back
            // must still reach the bar, or the next pass would read the old one.
            SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, position, 0};
            SetScrollInfo(scroll, SB_CTL, &info, TRUE);
        }
        EnableWindow(scroll, g.scrollEnabled && IsWindowEnabled(chart));
    }

    // Ranges of the shown channels, and the legend.
    std::string ranges;
    for (int k = 0; k < kFilledHarmonicBlocks; ++k) {
        if (!channels.shown[k]) continue;
        const bool voltage = k % 2 == 0;
        HarmonicBlock& block = record.blocks[k];
        // The chosen range is written back into the record, which is why the record is not const
        // here.
        block.rangeIndex = ChooseRangeIndex(voltage, block.peak, instrument.seriesCode, instrument.currentOption);
        // Writes the colour as the six hex digits that SplitColourMarkup reads back, so each range
        // name appears in its phase's colour.
        ranges += StringPrintf("#%06lx%s ", static_cast<unsigned long>(channels.colour[k]),
                               RangeName(!voltage, static_cast<int32_t>(block.rangeIndex)));
    }
    // The legend sits above the topmost shown plot, in quarters of its width: two for the ranges,
    // one for coupling and one for bandwidth.
    const RECT& legendPlot = g.voltageShown ? g.voltagePlot : g.currentPlot;
    const int quarter = g.plotWidth / 4;
    const int legendTop = legendPlot.top - 18;
    const std::string rangeText = "Range: " + ranges;
    DrawColourMarkupText(dc, rangeText.c_str(), {legendPlot.left, legendTop, legendPlot.left + 2 * quarter, legendTop + 15});
    const std::string coupling = StringPrintf("Coupling: %s", CouplingName(record.coupling));
    DrawLabel(dc, coupling.c_str(), {legendPlot.left + 2 * quarter, legendTop, legendPlot.left + 3 * quarter, legendTop + 15},
              DT_CENTER);
    const std::string bandwidth = StringPrintf("Bandwidth: %s", BandwidthName(record.bandwidth));
    DrawLabel(dc, bandwidth.c_str(), {legendPlot.left + 3 * quarter, legendTop, legendPlot.left + 4 * quarter, legendTop + 15},
              DT_CENTER);

    const int groups = channels.groups;
    if (HarmonicTooltipsStale[0] || HarmonicTooltipsStale[1] || HarmonicTooltipsStale[2]) {
        for (auto& flag : HarmonicTooltipsStale) flag = 0;
        // Done after the layout is final, with the pixel step the bars below use, so that
        // HarmonicUnderMouse agrees with what is on the screen.
        UpdateHarmonicTooltipTool(chart, g, g.barWidth * std::max(groups, 1));
    }
    // A tip that is up follows the new pass (the mouse need not move).
    if (g_tracking || g_lastMouse.x >= 0) BuildHarmonicTooltip(chart);

    // Bars.
    const bool kFactor = Checked(chart, kChartKFactorCheck);
    const bool angles = RecordComputation(record) == HarmonicsComputation::PhaseAngle;
    if (g.visible > 0) {
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        int shownBefore[2] = {0, 0};
        for (int k = 0; k < kFilledHarmonicBlocks; ++k) {
            if (!channels.shown[k]) continue;
            const bool voltage = k % 2 == 0;
            // Place of this channel within a harmonic's group, counted separately for voltage and
            // current. With phases 1 and 3 shown they take places 0 and 1, leaving no hole for
            // phase 2.
            const int order = shownBefore[voltage ? 0 : 1]++;
            // The K factor text takes the place of the voltage bars.
            if (voltage && kFactor) continue;
            const RECT& plot = voltage ? g.voltagePlot : g.currentPlot;
            const HarmonicBlock& block = record.blocks[k];
            HBRUSH brush = CreateSolidBrush(channels.colour[k]);
            const int count = std::min(record.harmonicCount, kMaxHarmonics);
            for (int h = g_firstShown; h < count && (h - g_firstShown) * g.barWidth * groups < g.plotWidth; ++h) {
                // Bars of one harmonic stand side by side. With bar width 5 and 3 groups, the
                // second channel of the third harmonic shown starts at 2 * 15 + 5 = 35 pixels from
                // the plot's left.
                const int x = plot.left + (h - g_firstShown) * g.barWidth * groups + order * g.barWidth;
                // Leaves a one-pixel gap between bars, except at width 1, where nothing would
                // remain.
                const int width = g.barWidth > 1 ? g.barWidth - 1 : 1;
                const BarHeights heights =
                    ComputeBarHeights(block.entries[h], block.peak, angles, zooms[voltage ? 0 : 1], g.plotHeight);
                // Red covers just the stretch between the present height and the recorded peak, on
                // top of the bar.
                if (heights.peak > heights.bar) {
                    RECT peak{x, plot.bottom - heights.peak, x + width, plot.bottom - heights.bar};
                    FillRect(dc, &peak, red);
                }
                RECT bar{x, plot.bottom - heights.bar, x + width, plot.bottom};
                FillRect(dc, &bar, brush);
            }
            DeleteObject(brush);
        }
        DeleteObject(red);
    }
    if (kFactor && g.voltageShown) DrawKFactors(dc, chart, record, g.voltagePlot);
    if (oldFont) SelectObject(dc, oldFont);
}

void DrawHarmonicsView(HWND chart, int slot, HDC dc, const RECT& area)
{
    // The context starts at the area's corner, so the area is moved to 0,0 and the chart is laid
    // out from there.
    RECT origin{0, 0, area.right - area.left, area.bottom - area.top};
    FillRect(dc, &origin, ClassBackgroundBrush(chart));
    DrawHarmonicsChart(slot, dc, chart, origin);
}

LRESULT HandleHarmonicsChartCommand(int id, UINT message, WPARAM wParam, LPARAM lParam, HWND chart)
{
    if (id == kRedrawCommand) {
        RECT area;
        GetHarmonicsChartRect(chart, &area, false, nullptr);
        InvalidateRect(chart, &area, TRUE);
        return 0;
    }
    // The four phase combos must have consecutive ids.
    const bool combo = (id >= kChartFirstPhaseCombo && id <= kChartFirstPhaseCombo + 3) || id == kChartQuantityCombo ||
                       id == kChartVoltageZoomCombo || id == kChartCurrentZoomCombo;
    if (combo && HIWORD(wParam) == CBN_SELCHANGE) {
        StaleTooltips();
        // The redraw is posted so that the combo has finished its change before the chart reads
        // its selection and text.
        PostMessageA(chart, WM_COMMAND, kRedrawCommand, 0);
        return 0;
    }
    return DefWindowProcA(chart, message, wParam, lParam);
}

LRESULT CALLBACK HarmonicsChartWndProc(HWND chart, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: CreateTooltips(chart); return 0;
    case WM_SIZE: {
        StaleTooltips();
        RECT client;
        GetClientRect(chart, &client);
        // The 6-pixel margin at the left holds nothing that depends on the size, so it is not
        // invalidated.
        client.left += 6;
        InvalidateRect(chart, &client, TRUE);
        return 0;
    }
    case WM_ERASEBKGND: {
        RECT area, client;
        GetHarmonicsChartRect(chart, &area, false, &client);
        // Erases just what lies outside the chart area; the rest is filled in the buffer by
        // DrawHarmonicsView, which avoids flicker.
        FillAroundRect(chart, reinterpret_cast<HDC>(wParam), client, area, nullptr);
        return 1;
    }
    case WM_PAINT: {
        RECT area;
        GetHarmonicsChartRect(chart, &area, false, nullptr);
        PaintWindowBuffered(chart, area, [&](HDC memory) { DrawHarmonicsView(chart, CurrentSlotIndex, memory, area); });
        return 0;
    }
    case WM_HSCROLL: {
        HWND scroll = Control(chart, kChartScrollBar);
        // SIF_ALL also brings nTrackPos, the thumb's position during a drag, which the scroll bar
        // has not yet taken as its own.
        SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(scroll, SB_CTL, &info);
        int position = info.nPos;
        switch (LOWORD(wParam)) {
        case SB_LINELEFT:
        case SB_PAGELEFT: position -= 1; break;
        case SB_LINERIGHT:
        case SB_PAGERIGHT: position += 1; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: position = info.nTrackPos; break;
        default: return 0;
        }
        // The upper limit is raised to nMin if needed, since std::clamp requires its bounds in
        // order.
        position = std::clamp(position, info.nMin, std::max(info.nMin, info.nMax));
        if (position != info.nPos) {
            // Scrolling changes the harmonic under each pixel, so the tips' first harmonic must be
            // registered anew.
            for (auto& flag : HarmonicTooltipsStale) flag = 1;
            SCROLLINFO set{sizeof set, SIF_POS, 0, 0, 0, position, 0};
            // A scroll bar control does not move its thumb by itself; without this it would spring
            // back.
            SetScrollInfo(scroll, SB_CTL, &set, TRUE);
            PostMessageA(chart, WM_COMMAND, kRedrawCommand, 0);
        }
        return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT: {
        // The selection field of a phase combo: the combo itself, or its edit.
        HWND combo = reinterpret_cast<HWND>(lParam);
        if (GetParent(combo) != chart) combo = GetParent(combo);
        const int id = GetDlgCtrlID(combo);
        if (id >= kChartFirstPhaseCombo && id <= kChartFirstPhaseCombo + 3) {
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, static_cast<COLORREF>(GetWindowLongPtrA(combo, GWLP_USERDATA)));
            SetBkColor(dc, GetSysColor(COLOR_WINDOW));
            // A system brush, owned by Windows and not to be deleted.
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
        }
        break;
    }
    case WM_MOUSEMOVE: OnMouseMove(chart, lParam); return 0;
    case WM_MOUSELEAVE:
        HideTips();
        g_tracking = false;
        return 0;
    case WM_COMMAND: return HandleHarmonicsChartCommand(LOWORD(wParam), message, wParam, lParam, chart);
    default: break;
    }
    return DefWindowProcA(chart, message, wParam, lParam);
}

// ---- The rounded tooltip windows ----

namespace {
// What the custom painting keeps for one tooltip window: the window procedure it replaced, the
// client size its rounded region was made for, and its own copy of the text.
struct RoundTipState {
    WNDPROC previous = nullptr;
    RECT shape{};
    char text[kTipTextSize] = "";
};
constexpr const char kTipStateProperty[] = "PellucorRoundTip";

// Finds the state through a window property and creates it at the first message. The window owns
// it from then on, and WM_NCDESTROY frees it.
RoundTipState* TipState(HWND tip)
{
    auto* state = static_cast<RoundTipState*>(GetPropA(tip, kTipStateProperty));
    if (!state) {
        state = new RoundTipState;
        SetPropA(tip, kTipStateProperty, state);
    }
    return state;
}

void DrawRoundTip(HWND tip, const RoundTipState& state, HDC dc, const RECT& client)
{
    HBRUSH background = CreateSolidBrush(GetSysColor(COLOR_INFOBK));
    FillRect(dc, &client, background);
    DeleteObject(background);
    // The null brush makes RoundRect draw just the outline, so the background filled above stays.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    RoundRect(dc, 0, 0, client.right, client.bottom, 7, 7);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(tip, WM_GETFONT, 0, 0));
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    RECT textRect = client;
    InflateRect(&textRect, -2, -2);
    DrawTextA(dc, state.text, -1, &textRect, DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS | DT_EXPANDTABS);
    if (oldFont) SelectObject(dc, oldFont);
}

void PaintRoundTip(HWND tip, RoundTipState& state)
{
    RECT client;
    GetClientRect(tip, &client);
    // The region is renewed only when the size changes, since SetWindowRgn with TRUE asks for a
    // redraw and would otherwise keep the tip painting itself.
    if (!EqualRect(&client, &state.shape)) {
        state.shape = client;
        // Windows owns the region after this call, so it is not deleted here. The added 1 makes up
        // for the right and bottom edges that a region leaves out.
        SetWindowRgn(tip, CreateRoundRectRgn(0, 0, client.right + 1, client.bottom + 1, 7, 7), TRUE);
    }
    PaintWindowBuffered(tip, client, [&](HDC memory) { DrawRoundTip(tip, state, memory, client); });
}
}  // namespace

// Paints the tooltip in place of the control and passes other messages to the procedure it
// replaced. Until kTipPreviousProc has delivered that procedure, they go to DefWindowProcA.
LRESULT CALLBACK RoundTipSubclassProc(HWND tip, UINT message, WPARAM wParam, LPARAM lParam)
{
    RoundTipState* state = TipState(tip);
    switch (message) {
    case kTipSetText:
        // Copied into the state, because the sender's string is valid only during the message.
        SetTipText(state->text, reinterpret_cast<const char*>(lParam));
        return 0;
    case kTipPreviousProc: {
        // The sender hands over a WNDPROC allocated with new; this side reads it and frees it, so
        // the sender must not touch it afterwards.
        auto* cell = reinterpret_cast<WNDPROC*>(lParam);
        if (cell) {
            state->previous = *cell;
            delete cell;
        }
        return 0;
    }
    case WM_PAINT: PaintRoundTip(tip, *state); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEMOVE: return 0;
    case WM_NCDESTROY: {
        // The last message: the replaced procedure frees its own, then the state goes.
        WNDPROC previous = state->previous;
        RemovePropA(tip, kTipStateProperty);
        delete state;
        return previous ? CallWindowProcA(previous, tip, message, wParam, lParam)
                        : DefWindowProcA(tip, message, wParam, lParam);
    }
    default: break;
    }
    return state->previous ? CallWindowProcA(state->previous, tip, message, wParam, lParam)
                           : DefWindowProcA(tip, message, wParam, lParam);
}

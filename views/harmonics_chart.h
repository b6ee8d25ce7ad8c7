#pragma once
// The harmonics chart: the child window of the harmonics view that draws the
// current instrument's last pass as bars, phases side by side, voltage and
// current in one or two plots, held peaks in red, with a zoom per quantity, a
// scroll over the harmonics, a legend, K factors and two tooltips.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "views/harmonics_data.h"
#include "views/view_legend.h"

constexpr const char kHarmonicsChartClass[] = "QvTandrelHarmonicResultsWClass";

LRESULT CALLBACK HarmonicsChartWndProc(HWND chart, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT HandleHarmonicsChartCommand(int id, UINT message, WPARAM wParam, LPARAM lParam, HWND chart);
// The window procedure the frame gives the chart's two tooltip windows;
// kTipSetText (lParam: text) sets the text it paints, kTipPreviousProc
// (lParam: a heap cell holding the replaced procedure, freed here) chains it.
LRESULT CALLBACK RoundTipSubclassProc(HWND tip, UINT message, WPARAM wParam, LPARAM lParam);
constexpr UINT kTipSetText = 11998;
constexpr UINT kTipPreviousProc = 11999;
// The chart's two tooltip windows (voltage, current), once created.
void GetHarmonicTooltipWindows(HWND chart, HWND tips[2]);

// Fills the combos and check boxes of the chart at start.
void InitHarmonicsControls(HWND chart);
// "KZB%d Harmonics" for the slot's instrument; the chart is redrawn.
void SetHarmonicsTitle(HWND chart, int slot);
// Client rectangle and bar area (6 pixels off the left and, unless whole,
// 6 off the right and 28 off the bottom for the scroll bar).
void GetHarmonicsChartRect(HWND chart, RECT* area, bool whole, RECT* client);
// Fills area (moved to the origin) and draws the slot's chart on it; also
// the bitmap export's drawing.
void DrawHarmonicsView(HWND chart, int slot, HDC dc, const RECT& area);

// ---- Plain arithmetic of the drawing ----

// Which channels a drawing shows, from the four phase combos (0 "None", 1-3
// a phase, 4 "Neutral") and the quantity (0 both, 1 voltage, 2 current).
struct ChartChannels {
    bool shown[kFilledHarmonicBlocks];
    COLORREF colour[kFilledHarmonicBlocks];
    int groups;  // phases with a shown channel
};
ChartChannels SelectChartChannels(const int comboSelection[4], const COLORREF comboColour[4], int quantity);

struct ChartGeometry {
    RECT voltagePlot, currentPlot;
    bool voltageShown, currentShown;
    int plotHeight;     // H
    int plotWidth;      // W
    int barWidth;       // B
    int visible;        // V: harmonics that fit
    bool scrollEnabled;
    int scrollMax;
};
// The plots for the area and quantity, the bar width and the scroll range
// for count harmonics from index first over groups phases. No shown
// channel or no harmonics: no bars fit (visible 0) and the scroll bar is off.
ChartGeometry ComputeChartGeometry(const RECT& area, int quantity, int groups, int harmonicCount, int first);
// The geometry at scroll position *position (the first harmonic shown less
// one), the position first brought within what this pass allows: a
// position left from a longer pass, or from other channels, would show a
// span without bars. Without a scroll bar the position is 0.
ChartGeometry FitChartScroll(const RECT& area, int quantity, int groups, int harmonicCount, int* position);

// Heights of a bar and of its held peak, clamped to 0..plotHeight. Ratios are
// drawn against the zoom percentage; with phase angles the magnitudes are
// drawn against the block's peak. A zero zoom or peak draws nothing.
struct BarHeights {
    int bar;
    int peak;
};
BarHeights ComputeBarHeights(const HarmonicEntry& entry, float blockPeak, bool phaseAngles, int zoomPercent,
                             int plotHeight);

// The range a channel's peak falls in (index into the voltage or current
// range table, view_legend.h) for the instrument's series and current
// option: the first of the 9 (KZB68) or 8 ranges the instrument has whose
// value reaches the peak, else the last of them.
uint32_t ChooseRangeIndex(bool voltage, float peak, uint32_t seriesCode, uint32_t currentOption);
// The K factor of a phase's (0 to 2) current channel.
double ComputeKFactor(const HarmonicsRecord& record, int phase);

// The pieces of a colour markup text: each "#" and six hexadecimal digits
// sets the colour of the text after it (a Windows colour value, blue first).
struct ColouredPiece {
    COLORREF colour;
    std::string text;
};
std::vector<ColouredPiece> SplitColourMarkup(const char* text, COLORREF initial);
void DrawColourMarkupText(HDC dc, const char* text, const RECT& rect);

// The text of a tooltip for harmonic number `harmonic`: the voltage tip
// (voltage true) or the current tip, for the phases whose channel is shown
// and whose tooltip box is ticked. Empty when no phase part is in it.
std::string BuildHarmonicTipText(const HarmonicsRecord& record, int harmonic, bool voltage,
                                 const bool channelShown[kFilledHarmonicBlocks], const bool tipChecked[4],
                                 bool phaseAngles);
// The harmonic number under x in a plot whose bars start at left, with the
// given pixels per harmonic and first index shown; at most 417 and count.
int HarmonicUnderMouse(int x, int left, int pixelsPerHarmonic, int first, int harmonicCount);

#pragma once
// The oscilloscope's data and the decisions that need no window: the traces
// of a capture, the reply format, the range tables and their names, the
// summary of the shown traces and the geometry of the plot.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "link/slots.h"

constexpr int kScopeSampleCount = 250;
// Numbers in a trace reply: the range code, the info word and the samples.
constexpr int kScopeReplyNumbers = 252;
// Full scale of a trace's range in its samples.
constexpr double kScopeFullScale = 32768.0;
constexpr int kScopeTraceCount = 8;  // quantity x 4 + phase: voltage 0-3, current 4-7
constexpr int kScopeSelectorCount = 4;

// Summary values beside the settings' own: the shown phases differ, or no
// trace is shown (also a bandwidth the instrument does not have).
constexpr int32_t kScopeMixed = -1;
constexpr int32_t kScopeNone = -2;

struct ScopeTrace {
    int32_t coupling;   // the phase's coupling setting (0 to 2)
    int32_t bandwidth;  // the phase's bandwidth setting (0 to 2), kScopeNone when it has none
    uint8_t phasePresent[4];  // phases 1, 2, 3 and neutral of the wiring
    int32_t range;            // low 5 bits of the reply's first number
    int32_t info;             // the reply's second number
    int32_t samples[kScopeSampleCount];
};

// Which traces are fetched: per phase 1, 2, 3 and neutral, for voltage and
// for current.
struct ScopeTracePresence {
    uint8_t voltage[4];
    uint8_t current[4];
    bool Has(int trace) const { return trace < 4 ? voltage[trace] != 0 : current[trace - 4] != 0; }
};

struct ScopeDataRecord {
    ScopeTrace traces[kScopeTraceCount];
    int32_t maxVoltageRange;  // largest range code of the shown voltage traces, kScopeNone when none
    int32_t maxCurrentRange;
    int32_t commonCoupling;   // kScopeMixed when the shown phases differ, kScopeNone when none
    int32_t commonBandwidth;
    double timebase;  // seconds per division
    uint8_t valid;    // 1 once a capture succeeded
    // The traces this capture fetched: a trace selected after it is not in
    // it, and is neither summarised nor drawn.
    ScopeTracePresence fetched;
    // 1 when the capture is of the dual-screen series' second screen group.
    uint8_t secondScreenGroup;
};

// Whether the capture is of the screen group on show (the dual-screen
// series' two groups measure other phases under the same trace indices, so
// a capture of one is neither summarised nor drawn while the other is on
// show); always for the other series.
bool ScopeCaptureOnShow(const ScopeDataRecord& record, bool secondScreenGroup);

// The captures the view shows, one per instrument slot.
extern ScopeDataRecord ScopeData[kSlotCount];

// What the view's selectors ask for: quantity 0 both, 1 voltage, 2 current;
// each selector's entry (0 none, 1-3 phase, 4 neutral).
struct ScopeSelection {
    int quantity;
    int entry[kScopeSelectorCount];
};
ScopeTracePresence PresenceOfSelection(const ScopeSelection& selection);

// Parses a trace reply into the trace's range, info and samples. Returns
// kScopeReplyNumbers when exactly that many integers came, else -1 (also for
// an empty reply or a field that is not an integer).
int ParseScopeReply(const char* reply, ScopeTrace& trace);

// The phases of a wiring (setting 82) as the instrument has them.
void SetPhasesPresent(int32_t wiring, uint8_t (&present)[4]);

// The volts or amps of a range code on an instrument (view_legend.h), or 0
// when the code names no range there. currentOption is the slot's current-shunt option.
double ScopeRangeValue(bool current, int32_t code, uint32_t seriesCode, uint32_t currentOption);
// The legend's name of a range code ("" when it names none); external names
// the attenuator (voltage) or shunt (current) setting being on.
const char* ScopeRangeName(bool current, int32_t code, uint32_t seriesCode, uint32_t currentOption, bool external);

// Fills the record's four summary fields from the traces the selection
// shows that the capture fetched (the selection's quantity does not matter),
// none when the capture is not of the screen group on show.
void SummariseScopeRanges(const ScopeSelection& selection, ScopeDataRecord& record, bool secondScreenGroup = false);

// Where the plot goes in a drawing area, for a quantity: a frame of PW x PH
// pixels (PH = area height - 65 up to a multiple of 8, PW = area width - 190
// up to a multiple of 10), 160 pixels in from the left and 25 up from the
// bottom; the zero line and the pixels from it to full scale for voltage
// and current.
struct ScopePlotLayout {
    RECT plot;
    int width, height;
    int voltageZero, currentZero;
    int scaleSpan;
};
ScopePlotLayout LayoutScopePlot(const RECT& area, int quantity);

// The polyline of one trace: x = plot left + i x (PW / 250), y = zero -
// sample x span / 32768 x rangeValue / maxRangeValue, truncated. Empty when
// either range value is 0 (a range code of no range).
std::vector<POINT> ScopeTracePoints(const ScopeTrace& trace, const ScopePlotLayout& layout, int zero,
                                    double rangeValue, double maxRangeValue);

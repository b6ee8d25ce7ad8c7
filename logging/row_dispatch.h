#pragma once
// What happens to a row once a poll loop has announced it: on the
// user-interface thread the row is read back (or taken from memory in
// high-speed mode), filed by DataMode into the results list and the trend
// points of the four results panels, and the visible panels are asked to
// repaint. The high-speed rows themselves are kept here, as MemoryRows.
//
// The windows involved (the view itself, the results list, the elapsed-time
// field and the panels) are handed in by the measure view, so nothing here
// looks a control up.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "logging/result_row.h"

constexpr int kTrendTraces = 4;

#pragma pack(push, 1)
// One point of a trend graph: the low half of the row's elapsed
// milliseconds and the values of the panel's four traces (0 where none).
struct TrendPoint {
    uint32_t elapsedMs;
    float values[kTrendTraces];
};
#pragma pack(pop)
static_assert(sizeof(TrendPoint) == 20);

// The traces of one results panel and the points built for them. item[t] is
// the index (in the instrument's selection) of the value trace t shows, -1
// for none; minimum and maximum cover the values of every point built.
// Point n belongs to row n.
struct PanelTraces {
    int item[kTrendTraces] = {-1, -1, -1, -1};
    double minimum[kTrendTraces] = {};
    double maximum[kTrendTraces] = {};
    TrendPoint* points = nullptr;
    int64_t count = 0;
    int64_t capacity = 0;
};
extern PanelTraces ResultsPanelTraces[kResultInstrumentCount];

// The points grow in steps of this many.
constexpr int64_t kTrendPointStep = 10000;

// The point of row (index) for panel k; index 0 restarts the ranges at the
// row's values, later indices widen them.
TrendPoint UpdateTraceRange(int k, const ResultRow& row, int64_t index);
// Brings panel k's points up to ResultCount (reading earlier rows back from
// where the results are: the results file, or MemoryRows) and appends the
// point of CurrentRow.
void RebuildPlotPoints(int k);
// The same for the four panels at once, in one pass over the rows: each row
// that some panel lacks is read once and gives its point to every panel
// whose points end just before it.
void RebuildAllPlotPoints();
// Appends the point of memory row ResultCount to panel k's points.
void AppendPlotPoint(int k);
// Frees panel k's points (count and capacity 0); the traces stay chosen.
void EmptyPlotPoints(int k);

// ---------------------------------------------------------------------------
// The rows of high-speed mode, index = row index, each a heap row (new).

extern ResultRow** MemoryRows;
extern int64_t MemoryRowCapacity;

// Takes a heap row as row ResultCount + 1: grows MemoryRows when it has no
// room for that index (to ResultCount + 100000 pointers: 100000 at first)
// and counts it. False when the array cannot grow: the row is not kept (the
// caller still owns it) and nothing is counted.
bool KeepMemoryRow(ResultRow* row);
// Frees every memory row and the array itself.
void FreeMemoryRows();
// Whether the present results are rows held in memory (MemoryRows) rather
// than the results file's: so from a high-speed run's first row until the
// results are cleared or discarded, also once high-speed mode has been left.
// Every pass over the results (the trend points, the exports, the save)
// asks this, so that it reads them where they are.
bool ResultsHeldInMemory();
// The memory rows the results list shows: one per list line, never more
// than MemoryRows can hold; 0 without memory rows.
int64_t ListedMemoryRowCount();

// ---------------------------------------------------------------------------
// Dispatch (user-interface thread)

// The measure view's windows a row goes to.
struct RowDispatchWindows {
    HWND view = nullptr;                            // takes the panels' repaint request
    HWND list = nullptr;                            // the results list
    HWND elapsed = nullptr;                         // "00:00:00" field
    HWND panels[kResultInstrumentCount] = {};       // results panels 1 to 4
};

// A file that a row could not be written to, and the Win32 error (0: no
// failure).
struct RowWriteFailure {
    std::string path;
    DWORD error = 0;
};
// The operator's message for a failure: the file, the reason, and that the
// rows written before are kept.
std::string RowNotWrittenText(const RowWriteFailure& failure);
// Notes that a row of the present run could not be written. True for the
// run's first such failure, which the caller reports (and ends the run);
// from then on the rows still on their way are written to no CSV log or
// test file, so that none of them holds a row after a gap.
bool NoteRowWriteFailure(const RowWriteFailure& failure);
// A run or scheduled test starts: its rows are written again.
void ResumeRowFiles();

// The start of the results reloaded from a file, from their first and last
// rows: LoggingRunStartTime is the first row's time, and LoggingRunStartMs
// lies as far back on the monotonic clock as the first row lies in the past
// (at least as far as the last row's elapsed time), so that the rows a run
// appends go on counting from it.
void RestoreRunStart(const ResultRow& first, const ResultRow& last);

// Row n of the results file (ResultCount already n): bulk first lists rows 0
// to n - 1 (a reload); then reads the row back as CurrentRow and files it by
// DataMode, and asks for the four panels' repaint. A row that cannot be read
// is dropped. A reload also restores the run's start from rows 0 and n
// (RestoreRunStart) and counts the rows as unsaved, unless they were read in
// from a CSV file (CsvResultsLoaded). Returns the run's first failure to write the row to its CSV log
// or test file (NoteRowWriteFailure), error 0 otherwise.
RowWriteFailure DispatchNewRow(const RowDispatchWindows& windows, int64_t n, bool bulk);
// High-speed row n (already kept as memory row n): CurrentRow, a list line
// (whose cells show MemoryRowText), instrument 1's trend point, and a repaint
// asked for panel 1.
void AddMemoryRow(const RowDispatchWindows& windows, int64_t n, bool bulk, const ResultRow& row);

// A row's repaint: the rows ask the view (WM_COMMAND kRepaintPanelsCommand,
// lParam 0) once, however many of them come before it takes the request, and
// the view then calls RepaintRequestedPanels. Without a view each visible
// panel is sent 112 (lParam 0) at once.
constexpr int kRepaintPanelsCommand = 171;
// The view takes the request: 112 (lParam 0) is sent to each visible panel
// that a row has gone to since the last request was taken.
void RepaintRequestedPanels(const RowDispatchWindows& windows);

// The row's own time as calendar fields.
SYSTEMTIME ResultRowCalendar(const ResultRow& row);
// The time of day a row is shown with: its own clock, or with runClock the
// time of day of the run's first row plus the row's elapsed milliseconds
// (hours taken modulo 24): the instruments' own time base.
SYSTEMTIME ResultRowTimeOfDay(const ResultRow& row, bool runClock, uint64_t runStartFileTime);
// "%02d:%02d:%02d" of the row's elapsed milliseconds.
std::string ElapsedTimeText(const ResultRow& row);
// The list text of memory row n: its number from 1, the time of day (the
// row's own clock for KZB62/KZB63, otherwise the run's start plus the row's
// elapsed time), the date when asked, then instrument 1's itemCount values.
std::string MemoryRowText(int64_t n, const ResultRow& row, uint32_t seriesCode, uint64_t runStartFileTime,
                          bool withDate, int itemCount);

// The command (WM_COMMAND id) that asks a view to repaint; lParam 0 after a
// row, 1 for the whole window.
constexpr int kRefreshViewCommand = 112;

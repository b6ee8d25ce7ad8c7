#include "logging/row_dispatch.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#include "base/settings.h"
#include "base/strings.h"
#include "base/timeutil.h"
#include "base/wait_cursor.h"
#include "base/winutil.h"
#include "link/slots.h"
#include "logging/csv_files.h"
#include "logging/multilog.h"
#include "logging/result_list_rows.h"
#include "logging/results_file.h"
#include "logging/row_pipeline.h"
#include "logging/run_state.h"
#include "logging/scheduler.h"

PanelTraces ResultsPanelTraces[kResultInstrumentCount];
ResultRow** MemoryRows = nullptr;
int64_t MemoryRowCapacity = 0;

namespace {

constexpr int64_t kMemoryRowStep = 100000;

// A row of the present run could not be written (NoteRowWriteFailure).
bool RowFilesFailed = false;

// Grows panel k's points so that ResultCount fits; false when there is no
// array (it could not grow, or ResultCount is -1).
bool GrowPlotPoints(PanelTraces& traces)
{
    if (ResultCount < 0) return false;
    if (ResultCount >= traces.capacity) {
        const int64_t capacity = ResultCount + kTrendPointStep;
        void* grown = std::realloc(traces.points, static_cast<size_t>(capacity) * sizeof(TrendPoint));
        if (!grown) {
            std::free(traces.points);
            traces.points = nullptr;
            traces.count = 0;
            traces.capacity = 0;
            return false;
        }
        traces.points = static_cast<TrendPoint*>(grown);
        traces.capacity = capacity;
    }
    return traces.points != nullptr;
}

void ShowElapsedTime(const RowDispatchWindows& windows)
{
    if (windows.elapsed) SetWindowTextA(windows.elapsed, ElapsedTimeText(CurrentRow).c_str());
}

// The panels (bit k: panel k) that rows have gone to since the view last took
// the repaint request, and the view a request is on its way to (null when
// none is).
unsigned PanelsToRepaint = 0;
HWND RepaintRequestedOf = nullptr;

// Sends 112 (lParam 0) to each of the panels (bit k: panel k) that is visible.
void RepaintPanels(const RowDispatchWindows& windows, unsigned panels)
{
    for (int k = 0; k < kResultInstrumentCount; ++k) {
        HWND panel = windows.panels[k];
        if ((panels >> k & 1) && panel && IsWindowVisible(panel))
            SendMessageA(panel, WM_COMMAND, kRefreshViewCommand, 0);
    }
}

void RequestPanelRepaint(const RowDispatchWindows& windows, unsigned panels)
{
    if (!windows.view) {
        RepaintPanels(windows, panels);
        return;
    }
    PanelsToRepaint |= panels;
    // The request on its way takes these panels too. One to another view (a
    // view since destroyed) never arrives; one that could not be posted is
    // posted with the next row.
    if (RepaintRequestedOf == windows.view) return;
    RepaintRequestedOf = PostMessageA(windows.view, WM_COMMAND, kRepaintPanelsCommand, 0) ? windows.view : nullptr;
}

constexpr unsigned kAllPanels = (1u << kResultInstrumentCount) - 1;

}  // namespace

TrendPoint UpdateTraceRange(int k, const ResultRow& row, int64_t index)
{
    PanelTraces& traces = ResultsPanelTraces[k];
    TrendPoint point{};
    point.elapsedMs = static_cast<uint32_t>(row.elapsedMs & 0xFFFFFFFFu);
    for (int t = 0; t < kTrendTraces; ++t) {
        const int item = traces.item[t];
        if (item < 0 || item >= kResultValuesPerInstrument) continue;
        // The range is kept of the values as plotted, in single precision.
        const float value = static_cast<float>(row.values[k][item]);
        point.values[t] = value;
        if (index == 0 || value < traces.minimum[t]) traces.minimum[t] = value;
        if (index == 0 || value > traces.maximum[t]) traces.maximum[t] = value;
    }
    return point;
}

namespace {

// Brings the points of the chosen panels up to ResultCount in one pass over
// the rows, each row taken in place (read from the results file in blocks,
// or held in MemoryRows), then appends the point of
// CurrentRow to each panel that got there. A panel joins the pass at the
// first row it lacks, so the result is that of rebuilding each in turn.
void CatchUpPlotPoints(std::initializer_list<int> panels)
{
    bool chosen[kResultInstrumentCount] = {};
    int64_t from = ResultCount;
    for (int k : panels) {
        if (!GrowPlotPoints(ResultsPanelTraces[k])) continue;
        chosen[k] = true;
        from = std::min(from, ResultsPanelTraces[k].count);
    }
    const bool memory = ResultsHeldInMemory();
    ResultRowReader reader(ResultsFilePath);
    for (int64_t n = from; n < ResultCount; ++n) {
        const ResultRow* row = nullptr;
        if (!memory) {
            row = reader.Row(n);
        } else if (MemoryRows && n < MemoryRowCapacity) {
            row = MemoryRows[n];
        }
        if (!row) break;
        for (int k = 0; k < kResultInstrumentCount; ++k) {
            PanelTraces& traces = ResultsPanelTraces[k];
            if (chosen[k] && traces.count == n) traces.points[traces.count++] = UpdateTraceRange(k, *row, n);
        }
    }
    // A row that could not be read leaves the points short: the newest one
    // then waits for the next rebuild rather than sitting at the wrong index.
    for (int k = 0; k < kResultInstrumentCount; ++k) {
        PanelTraces& traces = ResultsPanelTraces[k];
        if (chosen[k] && traces.count == ResultCount)
            traces.points[traces.count++] = UpdateTraceRange(k, CurrentRow, ResultCount);
    }
}

}  // namespace

void RebuildPlotPoints(int k)
{
    if (k >= 0 && k < kResultInstrumentCount) CatchUpPlotPoints({k});
}

void RebuildAllPlotPoints() { CatchUpPlotPoints({0, 1, 2, 3}); }

void AppendPlotPoint(int k)
{
    PanelTraces& traces = ResultsPanelTraces[k];
    if (!GrowPlotPoints(traces)) return;
    if (!MemoryRows || ResultCount >= MemoryRowCapacity || !MemoryRows[ResultCount]) return;
    if (traces.count != ResultCount) return;
    traces.points[traces.count++] = UpdateTraceRange(k, *MemoryRows[ResultCount], ResultCount);
}

void EmptyPlotPoints(int k)
{
    PanelTraces& traces = ResultsPanelTraces[k];
    std::free(traces.points);
    traces.points = nullptr;
    traces.count = 0;
    traces.capacity = 0;
}

bool KeepMemoryRow(ResultRow* row)
{
    const int64_t n = ResultCount + 1;
    if (n >= MemoryRowCapacity) {
        // Room for n whatever the array held before: the rows may have been
        // counted on while the array was freed (salvaged at the session's
        // end, with rows still on their way).
        const int64_t capacity = n + kMemoryRowStep;
        void* grown = std::realloc(MemoryRows, static_cast<size_t>(capacity) * sizeof(ResultRow*));
        if (!grown) return false;
        MemoryRows = static_cast<ResultRow**>(grown);
        std::memset(MemoryRows + MemoryRowCapacity, 0,
                    static_cast<size_t>(capacity - MemoryRowCapacity) * sizeof(ResultRow*));
        MemoryRowCapacity = capacity;
    }
    MemoryRows[n] = row;
    ResultCount = n;
    return true;
}

bool ResultsHeldInMemory() { return MemoryRows != nullptr; }

void FreeMemoryRows()
{
    for (int64_t n = 0; n < MemoryRowCapacity; ++n) delete MemoryRows[n];
    std::free(MemoryRows);
    MemoryRows = nullptr;
    MemoryRowCapacity = 0;
}

std::string RowNotWrittenText(const RowWriteFailure& failure)
{
    return StringPrintf("A row could not be written to\n%s\n\n%s\n\nLogging has stopped. The rows written before "
                        "it are kept.",
                        failure.path.c_str(), ResultsWriteErrorText(failure.error).c_str());
}

bool NoteRowWriteFailure(const RowWriteFailure& failure)
{
    if (failure.error == 0 || RowFilesFailed) return false;
    RowFilesFailed = true;
    return true;
}

void ResumeRowFiles() { RowFilesFailed = false; }

void RestoreRunStart(const ResultRow& first, const ResultRow& last)
{
    LoggingRunStartTime = first.localFileTime;
    SYSTEMTIME now;
    GetLocalTime(&now);
    FILETIME nowTime{};
    SystemTimeToFileTime(&now, &nowTime);
    const uint64_t nowFileTime = (static_cast<uint64_t>(nowTime.dwHighDateTime) << 32) | nowTime.dwLowDateTime;
    // The time since the first row by the local clock; never less than the
    // rows already logged cover (the clock may have been put back).
    uint64_t since = nowFileTime > first.localFileTime ? (nowFileTime - first.localFileTime) / 10000 : 0;
    if (std::isfinite(last.elapsedMsFull) && last.elapsedMsFull > static_cast<double>(since))
        since = static_cast<uint64_t>(last.elapsedMsFull);
    // Wraps below 0 as the monotonic clock's differences do.
    LoggingRunStartMs = RunClockMs() - since;
}

int64_t ListedMemoryRowCount()
{
    return MemoryRows ? std::min<int64_t>(ResultListLineCount(), MemoryRowCapacity) : 0;
}

RowWriteFailure DispatchNewRow(const RowDispatchWindows& windows, int64_t n, bool bulk)
{
    RowWriteFailure failure;
    if (n < 0) return failure;
    if (bulk && windows.list) {
        WaitCursor cursor;
        SendMessageA(windows.list, WM_SETREDRAW, FALSE, 0);
        AppendResultListRange(windows.list, n);
        SendMessageA(windows.list, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(windows.list, nullptr, TRUE);
    }
    OutputDebugStringA(StringPrintf("row %lld\n", static_cast<long long>(n)).c_str());
    // A reload: the run's start comes back from its first row, so that the
    // rows' times of day and the rows a run appends go on from it.
    ResultRow first;
    if (bulk && ReadResultRow(0, &first) != 0) return failure;
    if (ReadResultRow(n, &CurrentRow) != 0) return failure;
    if (bulk) {
        RestoreRunStart(first, CurrentRow);
        // Reloaded rows are kept nowhere else until they are saved, unless
        // they were read in from a CSV file, which is still there.
        ResultsUnsaved = CsvResultsLoaded ? 0 : 1;
    }
    const int32_t mode = DataMode.load();
    if (mode != ModeManualLog) ShowElapsedTime(windows);
    switch (mode) {
    case ModeRealTimeTable:
        if (!bulk) ResultsUnsaved = 1;
        AppendResultListRow(windows.list, n, false, true);
        RebuildAllPlotPoints();
        break;
    case ModeScheduledTesting:
        if (!RowFilesFailed) AppendScheduledTestRow(n, CurrentRow, &failure.error, &failure.path);
        break;
    case ModeDirectCsv:
    case ModeOverwriteCsv:
        // Without a log chosen (no run started it) there is nothing to write.
        if (!RowFilesFailed && CsvLogPath[0]) {
            WriteCsvLogRow(CsvLogPath, CurrentRow, mode == ModeOverwriteCsv, &failure.error);
            failure.path = CsvLogPath;
        }
        break;
    default:
        // Manual log adds rows through "APPEND".
        break;
    }
    RequestPanelRepaint(windows, kAllPanels);
    if (!NoteRowWriteFailure(failure)) failure = RowWriteFailure{};
    return failure;
}

void AddMemoryRow(const RowDispatchWindows& windows, int64_t n, bool bulk, const ResultRow& row)
{
    if (n < 0) return;
    CurrentRow = row;
    ShowElapsedTime(windows);
    ResultsUnsaved = bulk ? 0 : 1;
    AppendResultListRow(windows.list, n, true);
    AppendPlotPoint(0);
    RequestPanelRepaint(windows, 1u);
}

void RepaintRequestedPanels(const RowDispatchWindows& windows)
{
    const unsigned panels = PanelsToRepaint;
    PanelsToRepaint = 0;
    RepaintRequestedOf = nullptr;
    RepaintPanels(windows, panels);
}

std::string ElapsedTimeText(const ResultRow& row)
{
    const uint64_t seconds = row.elapsedMs / 1000;
    return StringPrintf("%02d:%02d:%02d", static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                        static_cast<int>(seconds % 60));
}

SYSTEMTIME ResultRowCalendar(const ResultRow& row)
{
    SYSTEMTIME calendar{};
    FILETIME rowTime;
    rowTime.dwLowDateTime = static_cast<DWORD>(row.localFileTime);
    rowTime.dwHighDateTime = static_cast<DWORD>(row.localFileTime >> 32);
    FileTimeToSystemTime(&rowTime, &calendar);
    return calendar;
}

DurationParts ResultRowTimeOfDay(const ResultRow& row, bool runClock, uint64_t runStartFileTime)
{
    if (!runClock) return ResultRowCalendar(row);
    SYSTEMTIME start{};
    FILETIME startTime;
    startTime.dwLowDateTime = static_cast<DWORD>(runStartFileTime);
    startTime.dwHighDateTime = static_cast<DWORD>(runStartFileTime >> 32);
    FileTimeToSystemTime(&startTime, &start);
    DurationParts time = MsToDuration(DurationToMs(start, false) + (row.elapsedMs & 0xFFFFFFFFu), false);
    time.wHour %= 24;
    return time;
}

std::string MemoryRowText(int64_t n, const ResultRow& row, uint32_t seriesCode, uint64_t runStartFileTime,
                          bool withDate, int itemCount)
{
    const SYSTEMTIME calendar = ResultRowCalendar(row);
    const DurationParts time =
        ResultRowTimeOfDay(row, seriesCode != SeriesKzb62 && seriesCode != SeriesKzb63, runStartFileTime);
    std::string text = StringPrintf("%lld\t%02d:%02d:%02d.%03d", static_cast<long long>(n + 1), time.wHour,
                                    time.wMinute, time.wSecond, time.wMilliseconds);
    if (withDate) text += StringPrintf("\t%04d/%02d/%02d", calendar.wYear, calendar.wMonth, calendar.wDay);
    if (itemCount > kResultValuesPerInstrument) itemCount = kResultValuesPerInstrument;
    for (int i = 0; i < itemCount; ++i) text += StringPrintf("\t%f", row.values[0][i]);
    return text;
}

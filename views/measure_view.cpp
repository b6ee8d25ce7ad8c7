// The measure view's window procedure and the commands of its logging
// controls.
#include "views/measure_view.h"

#include <commctrl.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "base/control_ids.h"
#include "base/progress_dialog.h"
#include "base/seams.h"
#include "base/strings.h"
#include "base/wait_cursor.h"
#include "base/winutil.h"
#include "config/instrument_config.h"
#include "link/comms_log.h"
#include "link/connection.h"
#include "link/slots.h"
#include "logging/csv_files.h"
#include "logging/maths_engine.h"
#include "logging/maths_ids.h"
#include "logging/multilog.h"
#include "logging/multilog_dialog.h"
#include "logging/multilog_ids.h"
#include "logging/multilog_rules.h"
#include "logging/result_list_rows.h"
#include "logging/results_file.h"
#include "logging/row_dispatch.h"
#include "logging/row_notes.h"
#include "logging/row_pipeline.h"
#include "logging/run_control.h"
#include "logging/run_state.h"
#include "logging/scheduler.h"
#include "resources/resource_ids.h"
#include "views/csv_export_job.h"
#include "views/export_settings_dialog.h"
#include "views/office/excel_export.h"
#include "views/results_list.h"
#include "views/results_panels.h"
#include "views/salvage_dialog.h"
#include "views/trend_graph.h"
#include "views/view_mode.h"

const char* const kDataModeNames[5] = {"Manual log", "Log real time table", "Scheduled testing",
                                       "Direct log to .CSV", "Overwrite .CSV"};
const char* const kHighSpeedWarningText =
    "In high speed mode you cannot:\n -Log Manually, or Direct to CSV\n -Measure more than 18 Multilog Parameters\n"
    " -Measure multilog parameters that are not basic Power/RMS values\n -Measure with KZB2, KZB3 or KZB4\n"
    " -Maximise the software while logging\n -Show or hide the config panel while logging\n"
    " -Log Sum multilog parameters\n\nIt is not recommended to log in high speed mode for longer than 10 minutes\n\n"
    "Enter High Speed Mode?";
const char* const kOutOfMemoryText =
    "Fatal Error: There is no more memory for Pellucor to request\nPellucor will attempt to save data and close down";
const char* const kOutOfMemoryCaption = "Error: Out of Memory";
const char* const kSaveResultsQuestion = "Would you like to save your Multilog results";
const char* const kEndingRunCaption = "Ending the run";

namespace {

constexpr const char* kCaption = "Pellucor";
constexpr const char* kInstrumentBusyText =
    "An instrument is still busy with a download or capture that has not ended yet.\n\n"
    "Please try again in a moment.";
constexpr const char* kPanelClass = "QvTandrelMeasureResultsWClass";

// Commands of the main window that the view posts or sends.
constexpr UINT kMenusGreyedWhileLogging[] = {IDM_OPEN_CSV, IDM_SETTINGS, IDM_CONNECTION, IDM_EQUATIONS,
                                              IDM_SCOPE,    IDM_CAPTURE,  IDM_HARMONICS,  32798};

// The three ids after the MULTILOG button's are handled as the button, though
// no control bears them.
constexpr int kLastMultilogCommand = kMultilogButton + 3;
constexpr int kCountdownCommand = 185;

constexpr int kPathSize = 260;

MeasureViewServices Services;
std::atomic<int64_t> AutoAppendTimerId{-1};
bool HighSpeedWarningShown = false;

// Selections chosen while results of other selections are kept. They take
// effect once those results are cleared (CLEAR LOG, or START's offer), so
// that no row is ever shown, exported or logged under another selection's
// columns.
MultilogRecord PendingSelections[kMultilogSlotCount];
bool SelectionsPending = false;

constexpr const char* kScheduleClearsResultsText =
    "Scheduled tests start on cleared results: each test's rows are timed from its own start and go to a file "
    "of their own.\n\nPress OK to clear the present results (you can save them first) and open the Scheduler, "
    "or Cancel to keep them and not start.";

constexpr const char* kHighSpeedRowsKeptText =
    "The present results were logged in high-speed mode and are held in memory, where a run outside that mode "
    "cannot add to them.\n\nPress OK to clear the present results (you can save them first) and start, or Cancel "
    "to keep them and not start.";

constexpr const char* kSelectionsChangedText =
    "The multilog selections have changed since the present results were logged, and the new rows cannot "
    "go under their columns.\n\nPress OK to clear the present results (you can save them first) and start, "
    "or Cancel to keep them and not start.";

constexpr const char* kReloadedRunNotWholeText =
    "The present results were reloaded, but not all that their run needs to go on could be restored with them: "
    "the THD formula, the analogue inputs' and outputs' definitions, or the integrals and averages of their last "
    "row. New rows would not mean what the rows above them mean.\n\nPress OK to clear the present results (you "
    "can save them first) and start with the selections that MULTILOG shows, or Cancel to keep them and not "
    "start.";

HWND Item(HWND view, int id) { return GetDlgItem(view, id); }
bool Checked(HWND view, int id) { return SendMessageA(Item(view, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
void Check(HWND view, int id, bool on) { SendMessageA(Item(view, id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }
void Enable(HWND view, int id, bool on) { EnableWindow(Item(view, id), on ? TRUE : FALSE); }

std::string ControlText(HWND view, int id, int limit)
{
    std::string text(static_cast<size_t>(limit) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowTextA(Item(view, id), text.data(), limit + 1)));
    return text;
}

void SetHighSpeedHint(HWND view, bool bold)
{
    HFONT font = bold ? Services.boldFont : Services.normalFont;
    if (font) SendMessageA(Item(view, kHighSpeedButton), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

HWND MainWindowOf(HWND view) { return GetParent(view); }

void RefreshMainWindow(HWND view) { PostMessageA(MainWindowOf(view), WM_COMMAND, kMainRefreshCommand, 0); }

// The view's windows that rows go to, found when first needed and again
// after a child window of the view was created or destroyed (a results panel
// made anew, say; ForgetDispatchWindows), so that a row looks none of them up.
RowDispatchWindows FoundWindows;

RowDispatchWindows DispatchWindows(HWND view)
{
    if (FoundWindows.view == view) return FoundWindows;
    RowDispatchWindows windows;
    windows.view = view;
    windows.list = Item(view, kResultsList);
    windows.elapsed = Item(view, kElapsedTimeField);
    // The frame numbers each results panel in its window word 0 as it makes
    // it, before a row or a paint reaches the view.
    for (HWND child = GetWindow(view, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char name[64] = {};
        GetClassNameA(child, name, sizeof name);
        if (std::strcmp(name, kPanelClass) != 0) continue;
        const LONG k = GetWindowLongA(child, 0);
        if (k >= 0 && k < kResultInstrumentCount) windows.panels[k] = child;
    }
    FoundWindows = windows;
    return windows;
}

void ForgetDispatchWindows() { FoundWindows = RowDispatchWindows{}; }

void StopRun(HWND view);
bool EndRunLeftEnding(HWND view);

void SetMaximizeBox(HWND main, bool on)
{
    LONG style = GetWindowLongA(main, GWL_STYLE);
    SetWindowLongA(main, GWL_STYLE, on ? (style | WS_MAXIMIZEBOX) : (style & ~WS_MAXIMIZEBOX));
}

void StopAutoAppend()
{
    const int64_t id = AutoAppendTimerId.exchange(-1);
    if (id >= 0 && Services.stopAutoAppend) Services.stopAutoAppend(static_cast<uint32_t>(id));
}

// The speed setting and window time of each connected instrument.
template <typename F>
void ForEachConnectedSpeed(F&& f)
{
    for (int k = 0; k < kSlotCount; ++k) {
        if (!InstrumentSlots[k].connected || !SlotConfigs[k]) continue;
        InstrumentSpeed instrument;
        instrument.seriesCode = InstrumentSlots[k].seriesCode;
        SlotConfigs[k]->GetValueInt(13, &instrument.speed);
        char window[64] = {};
        SlotConfigs[k]->GetValueText(12, window);
        instrument.window = std::atof(window);
        f(instrument);
    }
}

void OnHighSpeedButton(HWND view)
{
    EndRunLeftEnding(view);
    if (!HighSpeedWarningShown && !HighSpeedMode.load() &&
        ShowMessageBox(MainWindowOf(view), kHighSpeedWarningText, kCaption, MB_OKCANCEL | MB_ICONINFORMATION) ==
            IDCANCEL)
        return;
    HighSpeedWarningShown = true;
    ToggleHighSpeedMode(view);
    RefreshResultViews(false, false);
}

void OnIntervalSource(HWND view)
{
    const bool software = Checked(view, kSoftwareRadio);
    for (int id : {kIntervalField, kIntervalLabel, kIntervalUnit}) Enable(view, id, software);
    if (Checked(view, kInstrumentRadio)) {
        ForEachConnectedSpeed([view](const InstrumentSpeed& instrument) {
            const IntervalHint hint = HintForInstrumentSpeed(instrument, HighSpeedMode.load() != 0);
            if (hint.freeze) Check(view, kFreezeCheck, true);
            if (hint.boldHighSpeed) SetHighSpeedHint(view, true);
        });
    }
    if (software && HighSpeedMode.load()) ToggleHighSpeedMode(view);
}

void OnIntervalChanged(HWND view)
{
    const IntervalHint hint = HintForIntervalText(ControlText(view, kIntervalField, kPathSize), HighSpeedMode.load() != 0);
    Check(view, kFreezeCheck, hint.freeze);
    if (hint.freeze) SetHighSpeedHint(view, hint.boldHighSpeed);
}

void OnDataMode(HWND view)
{
    for (int id = kManualLogRadio; id <= kOverwriteCsvRadio; ++id) {
        if (!Checked(view, id)) continue;
        const int mode = id - kManualLogRadio;
        if (DataMode.load() == mode) return;
        DataMode = mode;
        SYSTEMTIME now;
        GetLocalTime(&now);
        WriteCommsLog(StringPrintf("%02d:%02d:%02d.%03d\t**DATA MODE SET TO: %s**\n", now.wHour, now.wMinute,
                                   now.wSecond, now.wMilliseconds, kDataModeNames[mode])
                          .c_str());
        SetResultListColumns(Item(view, kResultsList), false);
        RefreshResultViews(false, false);
        return;
    }
}

void OnViewButton(HWND view, int id)
{
    const int mode = id - kRealTimeButton;
    if (MeasureViewMode == mode) return;
    MeasureViewMode = mode;
    RefreshResultViews(false, false);
}

void ClearLog(HWND view)
{
    EndRunLeftEnding(view);
    const int32_t state = RunState.load();
    if (state != RunIdle && state != RunPaused) return;
    ClearResults(view);
}

// A row that could not be written: the run ends (a scheduled test ends and
// the schedule goes on), then the operator is told which file and why.
void ReportRowNotWritten(HWND view, const RowWriteFailure& failure)
{
    switch (RunState.load()) {
    case RunScheduledTest:
        StopScheduledTest();
        break;
    case RunLogging:
        StopRun(view);
        break;
    default:
        break;
    }
    ShowMessageBox(MainWindowOf(view), RowNotWrittenText(failure).c_str(), kCaption, MB_OK | MB_ICONERROR);
}

// A manual log: the newest row joins the results list with the note of the
// notes field.
void AppendRow(HWND view)
{
    if (ResultCount < 0) return;
    HWND list = Item(view, kResultsList);
    const int line = AppendResultListRow(list, ResultCount, false, true);
    if (line < 0) return;
    ResultsUnsaved = 1;
    if (StoreRowNote(line, NoteFieldText(view))) SetWindowTextA(Item(view, kNotesField), "");
    if (!Checked(view, kDirectCsvCheck)) return;
    RowWriteFailure failure;
    failure.path = ControlText(view, kDirectCsvField, kPathSize - 1);
    if (!AppendDirectCsvRow(failure.path, CurrentRow, line, &failure.error)) ReportRowNotWritten(view, failure);
}

// unkept: the row that found no room (the view's own report), kept for the
// salvage with the rows still on their way.
void OutOfMemory(HWND view, ResultRow* unkept = nullptr)
{
    RunState = RunIdle;
    // Once only: a second request (the thread's own report after the view's)
    // comes when the rows are already in the file, which it must not touch.
    if (SalvageDone()) {
        delete unkept;
        return;
    }
    // The rows still queued are taken in by the message box's loop: from now
    // on they are kept for the salvage rather than dropped as rows outside a
    // run.
    StartKeepingLateRows();
    if (unkept) KeepLateRow(unkept);
    HWND main = MainWindowOf(view);
    // The box has no owner, so the main window would take presses meanwhile:
    // a CLEAR LOG would free the rows about to be salvaged, a START begin a
    // run that the close does not stop. It is held until the salvage is
    // done, and given back for the close, which may still be refused.
    const bool held = !EnableWindow(main, FALSE);
    ShowMessageBox(nullptr, kOutOfMemoryText, kOutOfMemoryCaption, MB_OK | MB_ICONSTOP);
    RunSalvageDialog(main);
    if (held) EnableWindow(main, TRUE);
    // lParam 1: the results file stays for the reload offer of the next start.
    PostMessageA(main, WM_CLOSE, 0, 1);
}

LRESULT OnHighSpeedRow(HWND view, LPARAM lParam)
{
    auto* row = reinterpret_cast<ResultRow*>(lParam);
    if (!row) {
        DebugOutput("Pellucor: a high-speed row arrived without its data\n");
        return -1;
    }
    if (KeepingLateRows()) {
        KeepLateRow(row);
        return -1;
    }
    if (RunState.load() == RunIdle) {
        delete row;
        return -1;
    }
    if (!KeepMemoryRow(row)) {
        OutOfMemory(view, row);
        return -1;
    }
    AddMemoryRow(DispatchWindows(view), ResultCount, false, *row);
    return 0;
}

RunStartControls ReadRunControls(HWND view)
{
    RunStartControls controls;
    controls.instrumentInterval = Checked(view, kInstrumentRadio);
    controls.intervalText = ControlText(view, kIntervalField, kPathSize);
    controls.freezeDisplay = Checked(view, kFreezeCheck);
    controls.autoAppend = Checked(view, kAutoAppendCheck);
    controls.autoAppendText = ControlText(view, kAutoAppendField, 32);
    return controls;
}

// Waits for the measurement thread to end its run: the window keeps
// painting and the rows still on their way are filed meanwhile, while the
// operator's input waits, as under a modal dialog, so that nothing is
// started, cleared or sent to an instrument before the thread is done.
void WaitForRunToEnd(HWND main, HANDLE thread)
{
    const bool enabled = IsWindowEnabled(main) != FALSE;
    HWND focus = GetFocus();
    if (enabled) EnableWindow(main, FALSE);
    {
        WaitCursor cursor;
        WaitHandlingMessages([thread] { return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; }, UINT32_MAX);
    }
    if (enabled && IsWindow(main)) {
        EnableWindow(main, TRUE);
        if (focus && IsWindow(focus)) SetFocus(focus);
    }
}

// A stop waiting for the measurement thread: no press starts or stops a run
// meanwhile, whatever reaches the view while the wait handles messages.
bool RunEnding = false;

// A close that gave up waiting for the run's thread has left it ending the
// run by itself (an instrument still keeps it waiting for a reply): the
// stop is completed, as STOP completes it, once the thread has ended, which
// this timer of the view looks for. Until then the run button still shows
// STOP or PAUSE, and its press (or a CLEAR LOG, a switch of high-speed
// mode or MULTILOG) waits for the thread as STOP waits.
bool RunLeftEnding = false;
constexpr UINT_PTR kRunLeftEndingTimer = 1;
constexpr UINT kRunLeftEndingLookMs = 250;

void StopRun(HWND view)
{
    HWND main = MainWindowOf(view);
    RunLeftEnding = false;
    KillTimer(view, kRunLeftEndingTimer);
    RunEnding = true;
    const bool mathsError = StopLoggingRun([main](HANDLE thread) { WaitForRunToEnd(main, thread); });
    RunEnding = false;
    StopAutoAppend();
    if (HighSpeedMode.load()) {
        SetMaximizeBox(main, true);
        EnableWindow(GetDlgItem(main, kHideSettingsButton), TRUE);
    }
    SetWindowTextA(Item(view, kRunButton), "START");
    SetGraphFollowLatest(false);
    if (mathsError) ShowMathsErrors(main);
    RefreshMainWindow(view);
}

// A run that a close left ending: its stop completed now (waiting for its
// thread as STOP does). False when there was none.
bool EndRunLeftEnding(HWND view)
{
    if (!RunLeftEnding || RunEnding) return false;
    StopRun(view);
    return true;
}

// The timer's look: the stop is completed once the thread has ended.
void LookForRunLeftEnding(HWND view)
{
    if (LoggingRun.thread && WaitForSingleObject(LoggingRun.thread, 0) == WAIT_TIMEOUT) return;
    EndRunLeftEnding(view);
}

// The item lists the present results were logged with: the results file's
// header, or the live selections for rows held in memory. False when there
// are no results.
bool PresentResultsItems(ResultsFileHeader* items)
{
    if (ResultsHeldInMemory() && ResultCount >= 0) {
        *items = MakeResultsFileHeader(MultilogRecords, false);
        return true;
    }
    HANDLE file = CreateFileA(ResultsFilePath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD read = 0;
    const bool whole = ReadFile(file, items, sizeof *items, &read, nullptr) && read == sizeof *items;
    LARGE_INTEGER size{};
    const bool sized = GetFileSizeEx(file, &size);
    CloseHandle(file);
    const uint64_t bytes = static_cast<uint64_t>(size.QuadPart);
    return whole && sized && JudgeResultsFile(items, read, bytes) != ResultsFileState::Damaged &&
           ResultRowCountForSize(bytes) > 0;
}

// Whether rows of the selections chosen may go under the present results:
// the same items as the results' own, each value meaning what it meant
// there. While results are kept, the live selections are those they were
// logged with (a change waits in PendingSelections).
bool SelectionsFitTheResults(const ResultsFileHeader& present, const MultilogRecord (&chosen)[kMultilogSlotCount])
{
    const ResultsFileHeader items = MakeResultsFileHeader(chosen, false);
    if (std::memcmp(present.items, items.items, sizeof present.items) != 0) return false;
    for (int k = 0; k < kMultilogSlotCount; ++k)
        if (!SameLoggedMeaning(MultilogRecords[k], chosen[k])) return false;
    return true;
}

// The selections chosen while the results were kept become the live ones.
void TakePendingSelections()
{
    if (!SelectionsPending) return;
    // While they waited, the store kept the rows' selections in their place:
    // now the ones the operator confirmed are each instrument's again.
    StoreChangedSelections(PendingSelections, MultilogRecords);
    std::memcpy(MultilogRecords, PendingSelections, sizeof MultilogRecords);
    SelectionsPending = false;
    BuildMathsEngine();
}

// Results kept that a start cannot add to: the question why, with OK and
// Cancel; OK clears them (after the offer to save them). True when they
// are gone.
bool OfferToClearResults(HWND view, const char* question)
{
    if (ShowMessageBox(MainWindowOf(view), question, kCaption, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return false;
    return ClearResults(view);
}

// Whether a run may add rows to the present results: unless the selections
// (those chosen meanwhile, or the live ones) differ from the results' own
// (their items, or what a value means),
// or the results were reloaded without all that their run needs to give
// new values the same meaning, or the results are rows held in memory and
// the run is not in high-speed mode (its rows go to the results file,
// numbered from 0 beside them, and only the memory rows would be saved);
// the operator may clear them first. Nothing reaches an instrument before
// this is settled.
bool ResultsTakeTheSelections(HWND view)
{
    if (ResultsHeldInMemory() && ResultCount >= 0 && !HighSpeedMode.load())
        return OfferToClearResults(view, kHighSpeedRowsKeptText);
    ResultsFileHeader present;
    if (!PresentResultsItems(&present)) return true;
    const MultilogRecord (&chosen)[kMultilogSlotCount] = SelectionsPending ? PendingSelections : MultilogRecords;
    if (!SelectionsFitTheResults(present, chosen)) return OfferToClearResults(view, kSelectionsChangedText);
    if (!ReloadedRunCanGoOn()) return OfferToClearResults(view, kReloadedRunNotWholeText);
    return true;
}

// Whether a schedule may start: its tests take no rows of a run before them
// (their rows' indices, elapsed times and averages would count on from
// those, and their end would clear them), so results kept are cleared first.
bool ResultsMakeWayForSchedule(HWND view)
{
    ResultsFileHeader present;
    if (!PresentResultsItems(&present)) return true;
    return OfferToClearResults(view, kScheduleClearsResultsText);
}

// The wait cursor until the measurement thread has prepared the
// instruments (it sets SetupDone also when it gives up). The instruments
// are set up on that thread, so the window goes on meanwhile and STOP ends
// the run and this wait.
void WaitForSetUp()
{
    WaitCursor cursor;
    WaitHandlingMessages([] { return RunState.load() != RunLogging || SetupDone.load() != 0; }, UINT32_MAX);
}

void StartRun(HWND view)
{
    HWND main = MainWindowOf(view);
    // The rows of any run go to the results file: nothing else found there
    // is written over, and no rows that were let go are added to.
    if (!MoveForeignResultsFileAside(main) || !MoveLeftOverRowsAside(main)) return;
    if (DataMode.load() == ModeScheduledTesting) {
        // Rows read in from a CSV file take no scheduled tests on top either.
        if (CsvResultsLoaded)
            ShowMessageBox(main, kCsvResultsText, kCaption, MB_OK | MB_ICONINFORMATION);
        else if (ResultsMakeWayForSchedule(view))
            OpenScheduler(main, view);
        return;
    }
    RunStartPlan plan = PlanRunStart(ReadRunControls(view));
    if (plan.checkFreeze) Check(view, kFreezeCheck, true);
    if (plan.boldHighSpeed) SetHighSpeedHint(view, true);
    if (!plan.refusal.empty()) {
        ShowMessageBox(main, plan.refusal.c_str(), kCaption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (!ResultsTakeTheSelections(view)) return;
    if (plan.offerHighSpeed) {
        const int answer = ShowMessageBox(main, kHighSpeedOfferText, kCaption, MB_YESNOCANCEL | MB_ICONINFORMATION);
        if (answer == IDCANCEL) return;
        if (answer == IDYES) {
            // Entering keeps the results when they could not be saved first.
            if (!ToggleHighSpeedMode(view)) return;
            // It takes the instruments' own interval instead of "Software".
            plan.timed = Checked(view, kSoftwareRadio);
        }
    }
    // Read after the offer, which turns a direct CSV log into a run held in
    // memory: the log file is then left as it is.
    const int32_t mode = DataMode.load();
    const std::string tooMany = CheckHighSpeedItems();
    if (!tooMany.empty()) {
        ShowMessageBox(main, tooMany.c_str(), kCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    if (mode == ModeDirectCsv || mode == ModeOverwriteCsv) {
        OpenCsvLogFile(main, ControlText(view, kCsvField, kCsvPathSize).c_str(), CsvLogPath, kCsvPathSize, true);
        if (!CsvLogPath[0]) return;
    }
    int32_t autoAppendSeconds = 0;
    const std::string badPeriod = CheckAutoAppend(ReadRunControls(view), &autoAppendSeconds);
    if (!badPeriod.empty()) {
        ShowMessageBox(main, badPeriod.c_str(), kCaption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    std::function<void(int32_t)> startAutoAppend;
    // Started by the thread once the instruments are ready. A stop (STOP, or
    // a close that then gave up) that came while they were being prepared
    // found no timer to stop: the timer is stopped here, or it would append
    // the newest row again and again for a run that has ended.
    if (Services.startAutoAppend)
        startAutoAppend = [view](int32_t seconds) {
            AutoAppendTimerId = Services.startAutoAppend(view, seconds);
            if (!RunGoesOn()) StopAutoAppend();
        };
    if (!BeginLoggingRun(main, view, plan, autoAppendSeconds, startAutoAppend)) {
        if (LoggingRun.mathsError)
            ShowMathsErrors(main);
        else
            ShowMessageBox(main, kThreadFailedText, kCaption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    DrawMenuBar(main);
    SetWindowTextA(Item(view, kRunButton), DataMode.load() == ModeManualLog ? "PAUSE" : "STOP");
    SetGraphFollowLatest(true);
    if (HighSpeedMode.load()) {
        SetMaximizeBox(main, false);
        EnableWindow(GetDlgItem(main, kHideSettingsButton), FALSE);
    }
    RefreshMainWindow(view);
    SetLoggingMenusGreyed(main, true);
    if (AnySelectionIntegrates()) WaitForSetUp();
}

void OnRunFailed(HWND view, LPARAM code)
{
    ShowMessageBox(MainWindowOf(view), RunFailureText(code).c_str(), kCaption, MB_OK | MB_ICONERROR);
}

// The selection dialog over the four live records; the equations of the new
// selections are prepared at once and the list takes their columns. While
// results are kept, the dialog works on the selections to come instead:
// when their items differ from the results' own, or a value would mean
// something else (another THD formula, another definition of a logged
// analogue input or output), they wait (PendingSelections) until the
// results are cleared.
void ChooseMultilogSelection(HWND view, LPARAM lParam)
{
    EndRunLeftEnding(view);
    ResultsFileHeader present;
    const bool resultsKept = PresentResultsItems(&present);
    if (!resultsKept) TakePendingSelections();
    if (!SelectionsPending) std::memcpy(PendingSelections, MultilogRecords, sizeof PendingSelections);
    MultilogRecord* records = resultsKept ? PendingSelections : MultilogRecords;
    for (int k = 0; k < kMultilogSlotCount; ++k) records[k].slot = k;
    DialogBoxParamA(reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(view, GWLP_HINSTANCE)),
                    MAKEINTRESOURCEA(IDD_MULTILOG_SELECTION), view, MultilogSelectionDlgProc,
                    reinterpret_cast<LPARAM>(records));
    SelectionsPending = resultsKept && !SelectionsFitTheResults(present, PendingSelections);
    if (resultsKept && !SelectionsPending) std::memcpy(MultilogRecords, PendingSelections, sizeof MultilogRecords);
    // The dialog stored what it confirmed; selections that wait are not the
    // rows', which a crash must find there.
    if (SelectionsPending) StoreLiveSelections();
    if (!SelectionsPending) {
        BuildMathsEngine();
        SetResultListColumns(Item(view, kResultsList), false);
        RefreshResultViews(true, false);
    }
    HWND pressed = lParam ? reinterpret_cast<HWND>(lParam) : GetDlgItem(view, kMultilogButton);
    if (pressed) SetFocus(pressed);
}

// The CSV file fields take no typing: focus opens the Save dialog.
void ChooseFieldFile(HWND view, int field)
{
    SetFocus(Item(view, field == kDirectCsvField ? kAppendButton : kExportButton));
    char path[kPathSize];
    if (ChooseCsvFile(view, path, sizeof path)) SetWindowTextA(Item(view, field), path);
}

void OnExport(HWND view)
{
    const int choice = RunExportSettingsDialog(MainWindowOf(view));
    if (choice == 1) {
        SaveResultsAsCsvWithProgress(view, ExportCsvPath);
        return;
    }
    if (choice >= ExportExcelStandard && choice <= ExportExcelScientific)
        ExportListedResultsToExcel(view, Item(view, kResultsList), choice - ExportExcelStandard);
}

// WM_ERASEBKGND: the background around the visible panels only, so that
// they do not flicker.
LRESULT EraseAroundPanels(HWND view, HDC dc)
{
    RECT client;
    GetClientRect(view, &client);
    const int saved = SaveDC(dc);
    for (HWND panel : DispatchWindows(view).panels) {
        if (!panel || !IsWindowVisible(panel)) continue;
        RECT r;
        GetWindowRect(panel, &r);
        MapWindowPoints(nullptr, view, reinterpret_cast<POINT*>(&r), 2);
        ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
    }
    FillRect(dc, &client, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    RestoreDC(dc, saved);
    return 1;
}

}  // namespace

void SetMeasureViewServices(const MeasureViewServices& services) { Services = services; }

void SetLoggingMenusGreyed(HWND main, bool greyed)
{
    // "Sc&ope" comes back only to an instrument that has an oscilloscope.
    // 32798 names no item of this menu.
    const bool noScope = InstrumentSlots[CurrentSlotIndex].seriesCode == SeriesKzb8;
    SetMenuItemsGreyed(main, kMenusGreyedWhileLogging, greyed, noScope ? IDM_SCOPE : 0);
}

void ShowMathsErrors(HWND owner)
{
    DialogBoxParamA(reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(owner, GWLP_HINSTANCE)),
                    MAKEINTRESOURCEA(IDD_MATHS_LOG), owner, MathsLogDlgProc, 0);
}

std::string CountdownText(LPARAM millisecondsLeft)
{
    return StringPrintf("%d Seconds", static_cast<int>(millisecondsLeft / 1000));
}

std::string NoteFieldText(HWND view) { return ControlText(view, kNotesField, kRowNoteMaxLength); }

IntervalHint HintForIntervalText(const std::string& text, bool highSpeedOn)
{
    IntervalHint hint;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || v >= 1.0) return hint;
    hint.freeze = true;
    hint.boldHighSpeed = v < 0.1 && !highSpeedOn;
    return hint;
}

IntervalHint HintForInstrumentSpeed(const InstrumentSpeed& instrument, bool highSpeedOn)
{
    IntervalHint hint;
    const int32_t top = WindowSpeedValue(instrument.seriesCode);
    const int32_t s = instrument.speed;
    hint.freeze = (s > 2 && s < top) || (s == top && instrument.window < 1.0);
    hint.boldHighSpeed = s == top && static_cast<float>(instrument.window) < 0.1f && !highSpeedOn;
    return hint;
}

bool PromptSaveResults(HWND owner, bool ask)
{
    bool save = !ask;
    if (ask && ResultsUnsaved)
        save = ShowMessageBox(owner, kSaveResultsQuestion, kCaption, MB_YESNO | MB_ICONQUESTION) == IDYES;
    if (save) {
        // Rows held in memory are the results until they are discarded, also
        // once high-speed mode has been left.
        std::string path;
        const CsvExportOutcome outcome = ResultsHeldInMemory()
                                             ? SaveMemoryResultsAsCsv(owner, MemoryRows, ListedMemoryRowCount(), &path)
                                             : SaveResultsFileAsCsv(owner, &path);
        // No rows is nothing to lose; anything else short of a written file
        // keeps the results.
        if (outcome != CsvExportOutcome::Written && outcome != CsvExportOutcome::NoData) {
            ReportCsvNotSaved(owner, outcome == CsvExportOutcome::Failed ? path : std::string(), true);
            return false;
        }
    }
    ResultsUnsaved = 0;
    return true;
}

void DiscardResults()
{
    ReadResultRow(-1, nullptr);
    DiscardResultsFile();
    FreeMemoryRowsUnlessExporting();
}

namespace {

// The results go, whatever holds them: the results file (ours only; a
// delete that fails is reported once, in *notDeleted when given), the rows
// held in memory, the list's lines and notes, the trend points and the
// run's clock and integrals; the selections chosen meanwhile become the live
// ones, and the menus a run greyed come back. The instruments are not touched. The caller refreshes
// the views (their trace selectors follow the selections).
void EmptyResults(HWND view, ResultsFileNote* notDeleted = nullptr)
{
    ResetRowPipeline();
    ResetResults(notDeleted);
    FreeMemoryRows();
    ClearRowNotes();
    for (int k = 0; k < kResultInstrumentCount; ++k) EmptyPlotPoints(k);
    TakePendingSelections();
    HWND list = Item(view, kResultsList);
    ClearResultListRows(list);
    SetResultListColumns(list, false);
    SetWindowTextA(Item(view, kElapsedTimeField), "00:00:00");
    SetLoggingMenusGreyed(MainWindowOf(view), false);
}

}  // namespace

bool ClearResults(HWND view, bool offerSave, ResultsFileNote* notDeleted)
{
    // Nothing is cleared (nor the integrators zeroed) unless the results
    // were saved or the operator chose not to save them.
    if (offerSave && !PromptSaveResults(view, true)) return false;
    ResultsUnsaved = 0;
    SYSTEMTIME now;
    GetLocalTime(&now);
    WriteCommsLog(StringPrintf("%02d:%02d:%02d.%03d\t**CLEAR RESULTS**\n", now.wHour, now.wMinute, now.wSecond,
                               now.wMilliseconds)
                      .c_str());
    // Integrating instruments start their sums again with the new results.
    bool thd = false;
    for (const MultilogRecord& record : MultilogRecords) thd = thd || record.thdCount > 0;
    if (AnySelectionIntegrates() && !thd) ZeroIntegrators(false);
    EmptyResults(view, notDeleted);
    RunState = RunIdle;
    RefreshResultViews(true, false);
    return true;
}

bool ToggleHighSpeedMode(HWND view)
{
    const bool entering = !HighSpeedMode.load();
    if (entering) {
        // The new rows begin at index 0, timed and integrated from their own
        // first row. The results before them (in the file, or held in
        // memory by an earlier high-speed run) go once the operator has had
        // the offer to save them (unsaved, they stay, and high-speed mode is
        // not entered): rows saved or declined never come back, neither
        // under a later run's rows in the file nor in the next start's
        // reload offer. The instruments are left alone.
        if (!PromptSaveResults(view, true)) return false;
        EmptyResults(view);
        RefreshResultViews(true, false);
        SetHighSpeedMode(true);
        SetHighSpeedHint(view, false);
        SetWindowTextA(Item(view, kHighSpeedButton), "Exit Highspeed\r\nMode");
        Check(view, kInstrumentRadio, true);
        Check(view, kSoftwareRadio, false);
        for (int id : {kIntervalField, kIntervalLabel, kIntervalUnit, kSoftwareRadio}) Enable(view, id, false);
        ForEachConnectedSpeed([view](const InstrumentSpeed& instrument) {
            if (HintForInstrumentSpeed(instrument, true).freeze) Check(view, kFreezeCheck, true);
        });
        if (DataMode.load() != ModeRealTimeTable) {
            for (int id = kManualLogRadio; id <= kOverwriteCsvRadio; ++id) Check(view, id, id == kRealTimeTableRadio);
            DataMode = ModeRealTimeTable;
        }
        for (int id : {kDirectCsvRadio, kOverwriteCsvRadio, kManualLogRadio, kCsvField, kCsvLabel}) Enable(view, id, false);
    } else {
        SetHighSpeedMode(false);
        if (HintForIntervalText(ControlText(view, kIntervalField, kPathSize), false).boldHighSpeed)
            SetHighSpeedHint(view, true);
        SetWindowTextA(Item(view, kHighSpeedButton), "Enter Highspeed\r\nMode");
        for (int id : {kDirectCsvRadio, kOverwriteCsvRadio, kManualLogRadio, kSoftwareRadio}) Enable(view, id, true);
    }
    // What the controls allow follows high-speed mode.
    RefreshMainWindow(view);
    return true;
}

void ShowHighSpeedWarningAgain() { HighSpeedWarningShown = false; }

void StartStopLogging(HWND view)
{
    if (RunEnding) return;
    // The press is the STOP (or PAUSE) the button still shows.
    if (EndRunLeftEnding(view)) return;
    if (TakeIndependentWiringWarning())
        ShowMessageBox(MainWindowOf(view), kIndependentWiringText, kIndependentWiringCaption, MB_OK | MB_ICONINFORMATION);
    switch (RunState.load()) {
    case RunScheduledTest:
        StopScheduledTest();
        return;
    case RunLogging:
        StopRun(view);
        return;
    case RunIdle:
    case RunPaused:
        // A download or capture whose worker outlasted its STOP still talks
        // to its instrument: a run does not take it meanwhile.
        if (IsAnySlotBusy()) {
            ShowMessageBox(MainWindowOf(view), kInstrumentBusyText, kCaption, MB_OK | MB_ICONINFORMATION);
            return;
        }
        StartRun(view);
        return;
    default:
        return;
    }
}

bool EndRunsBeforeClosing(HWND view, uint32_t boundMs)
{
    HWND main = MainWindowOf(view);
    // The end of the Windows session may come while a close waits here, and
    // close the program itself: the wait then ends, and neither the view
    // nor the run is touched after it (false: not ended by this close).
    auto wait = [main, boundMs](const std::function<bool()>& ended) {
        const bool held = WaitShowingProgress(main, kEndingRunCaption, "Waiting for the logging run to end...",
                                              [&ended, main] { return !IsWindow(main) || ended(); }, boundMs);
        return held && IsWindow(main);
    };
    // A schedule's thread ends the test it runs, and that test's run.
    if (!StopScheduler(0) && !wait([] { return StopScheduler(0); })) return false;
    if (!LoggingRun.thread) return true;
    // As STOP: the thread ends its run on the instruments while the rows it
    // sent are still taken in (a high-speed run pauses, so they are kept).
    // Nothing is appended from now on.
    if (RunState.load() == RunLogging) RunState = DataMode.load() == ModeRealTimeTable ? RunPaused : RunIdle;
    StopAutoAppend();
    // A STOP may be waiting for the thread already (the question whether the
    // Windows session may end comes during its wait): the stop stays its
    // own to complete once this returns, and it goes on excluding presses.
    const bool stopWaiting = RunEnding;
    RunEnding = true;
    const bool ended = wait([] { return WaitForSingleObject(LoggingRun.thread, 0) != WAIT_TIMEOUT; });
    RunEnding = stopWaiting;
    if (!IsWindow(main) || stopWaiting) return ended && IsWindow(main);
    if (!ended) {
        // Not closed: the run stays stopped, its thread left to end it.
        RunLeftEnding = true;
        SetTimer(view, kRunLeftEndingTimer, kRunLeftEndingLookMs, nullptr);
        return false;
    }
    StopRun(view);
    return true;
}

LRESULT HandleMeasureViewCommand(HWND view, WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id >= kMultilogButton && id <= kLastMultilogCommand) {
        ChooseMultilogSelection(view, lParam);
        return 0;
    }
    if (id >= kRealTimeButton && id <= kLogButton) {
        OnViewButton(view, id);
        return 0;
    }
    if (id >= kManualLogRadio && id <= kOverwriteCsvRadio) {
        OnDataMode(view);
        return 0;
    }
    switch (id) {
    case kNewRowCommand:
    case kRowsReloadedCommand: {
        ResultCount = static_cast<int64_t>(static_cast<LONG_PTR>(lParam));
        const RowWriteFailure failure = DispatchNewRow(DispatchWindows(view), ResultCount, id == kRowsReloadedCommand);
        if (failure.error != 0) ReportRowNotWritten(view, failure);
        return 0;
    }
    case kRowNotWrittenCommand: {
        const RowWriteFailure failure{ResultsFilePath, static_cast<DWORD>(lParam)};
        if (NoteRowWriteFailure(failure)) ReportRowNotWritten(view, failure);
        return 0;
    }
    case kRefreshPanelCommand:
        if (Services.refreshConfigPanel) Services.refreshConfigPanel();
        return 0;
    case kHighSpeedRowCommand:
        return OnHighSpeedRow(view, lParam);
    case kRunFailedCommand:
        OnRunFailed(view, lParam);
        return 0;
    case kCountMismatchCommand:
        ShowMessageBox(MainWindowOf(view), CountMismatchText(lParam).c_str(), kCaption, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    case kRunOutOfMemoryCommand:
        OutOfMemory(view);
        return -1;
    case kLeaveHighSpeedCommand:
        // Asked by the main window's refresh, perhaps twice before the first
        // is handled: only ever a leave, never the toggle back in.
        if (HighSpeedMode.load()) {
            ToggleHighSpeedMode(view);
            RefreshResultViews(false, false);
        }
        return 0;
    case kCountdownCommand:
        SetWindowTextA(Item(view, kCountdownField), CountdownText(lParam).c_str());
        return 0;
    case kRepaintPanelsCommand:
        RepaintRequestedPanels(DispatchWindows(view));
        return 0;
    case kRefreshViewCommand:
        RefreshResultViews(false, false);
        SetResultListColumns(Item(view, kResultsList), false);
        return 0;
    case kRunButton:
        StartStopLogging(view);
        return 0;
    case kClearLogButton:
        ClearLog(view);
        return 0;
    case kZeroButton:
        ZeroIntegrators(false);
        return 0;
    case kAppendButton:
        AppendRow(view);
        return 0;
    case kAutoAppendCommand:
        if (RunGoesOn()) AppendRow(view);
        return 0;
    case kInstrumentRadio:
    case kSoftwareRadio:
        OnIntervalSource(view);
        return 0;
    case kIntervalField:
        if (code == EN_CHANGE) OnIntervalChanged(view);
        break;
    case kAutoAppendCheck:
        RefreshMainWindow(view);
        return 0;
    case kDirectCsvCheck:
        Enable(view, kDirectCsvField, Checked(view, kDirectCsvCheck));
        return 0;
    case kDirectCsvField:
    case kCsvField:
        if (code == EN_SETFOCUS) {
            ChooseFieldFile(view, id);
            return 0;
        }
        break;
    case kExportButton:
        OnExport(view);
        return 0;
    case kHighSpeedButton:
        OnHighSpeedButton(view);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(view, WM_COMMAND, wParam, lParam);
}

LRESULT CALLBACK MeasureViewWndProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        return 0;
    case WM_ERASEBKGND:
        return EraseAroundPanels(view, reinterpret_cast<HDC>(wParam));
    case WM_CLOSE:
    case WM_DESTROY:
        // Rows a CSV export's worker may still read are left to the
        // process's end.
        FreeMemoryRowsUnlessExporting();
        ForgetDispatchWindows();
        return 0;
    case WM_PARENTNOTIFY:
        // A child window made or destroyed (the view's children are made
        // without WS_EX_NOPARENTNOTIFY, so each tells).
        if (LOWORD(wParam) == WM_CREATE || LOWORD(wParam) == WM_DESTROY) ForgetDispatchWindows();
        return 0;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header && header->idFrom == kResultsList && header->code == LVN_GETDISPINFOA)
            GetResultCellText(reinterpret_cast<NMLVDISPINFOA*>(lParam));
        return 0;
    }
    case WM_COMMAND:
        return HandleMeasureViewCommand(view, wParam, lParam);
    case WM_TIMER:
        if (wParam != kRunLeftEndingTimer) break;
        LookForRunLeftEnding(view);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(view, message, wParam, lParam);
}

// The measure view's window procedure and the commands of its logging
// controls.
#include "views/measure_view.h"

#include <commctrl.h>

#include <atomic>
#include <cstring>
#include <string>

#include "base/seams.h"
#include "base/strings.h"
#include "base/wait_cursor.h"
#include "logging/csv_files.h"
#include "logging/maths_engine.h"
#include "logging/maths_ids.h"
#include "logging/multilog.h"
#include "logging/multilog_dialog.h"
#include "logging/multilog_ids.h"
#include "logging/results_file.h"
#include "logging/row_dispatch.h"
#include "logging/scheduler.h"
#include "logging/row_pipeline.h"
#include "logging/run_control.h"
#include "logging/run_state.h"

namespace {

constexpr const char* kCaption = "Pellucor";
constexpr const char* kPanelClass = "QvTandrelMeasureResultsWClass";
constexpr const char* kOutOfMemoryText =
    "The program has run out of memory.\nThe results will be saved and the program will close.";
constexpr const char* kHighSpeedWarning =
    "In high speed mode you cannot:\n -Log Manually, or Direct to CSV\n -Measure more than 18 Multilog Parameters\n"
    " -Measure multilog parameters that are not basic Power/RMS values\n -Measure with KZB2, KZB3 or KZB4\n"
    " -Maximise the software while logging\n -Show or hide the config panel while logging\n"
    " -Log Sum multilog parameters\n\nIt is not recommended to log in high speed mode for longer than 10 minutes\n\n"
    "Enter High Speed Mode?";

// Commands of the main window that the view posts or sends.
constexpr int kRefreshMainCommand = 110;
constexpr int kSettingsButton = 12005;
constexpr UINT kMenusGreyedWhileLogging[] = {32791, 32793, 32775, 32792, 32785, 32787, 32786, 32798};

// Controls of the view.
constexpr int kClearButton = 14035, kZeroButton = 14036, kInstrumentRadio = 14038, kSoftwareRadio = 14039;
constexpr int kIntervalLabel = 14037, kIntervalField = 14040, kIntervalUnit = 14041, kFreezeCheck = 14042;
constexpr int kAppendButton = 14045, kAutoAppendCheck = 14046, kAutoAppendField = 14047, kCountdownField = 14049;
constexpr int kFirstDataModeRadio = 14054, kLastDataModeRadio = 14058, kHighSpeedButton = 14066;
constexpr int kCsvLabel = 14061, kCsvField = 14062, kExportButton = 14064;

MeasureViewServices Services;
std::atomic<int64_t> AutoAppendTimerId{-1};
bool HighSpeedWarningShown = false;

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

HWND MainWindowOf(HWND view) { return GetParent(view); }

void RefreshMainWindow(HWND view) { PostMessageA(MainWindowOf(view), WM_COMMAND, kRefreshMainCommand, 0); }

RowDispatchWindows DispatchWindows(HWND view)
{
    RowDispatchWindows windows;
    windows.list = Item(view, kResultsList);
    windows.elapsed = Item(view, kElapsedTimeField);
    // The frame numbers each results panel in its window word 0.
    for (HWND child = GetWindow(view, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char name[64] = {};
        GetClassNameA(child, name, sizeof name);
        if (std::strcmp(name, kPanelClass) != 0) continue;
        const LONG k = GetWindowLongA(child, 0);
        if (k >= 0 && k < kResultInstrumentCount) windows.panels[k] = child;
    }
    return windows;
}

void ShowMathsErrors(HWND owner)
{
    DialogBoxParamA(reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(owner, GWLP_HINSTANCE)),
                    MAKEINTRESOURCEA(IDD_MATHS_LOG), owner, MathsLogDlgProc, 0);
}

void SetMainMenuGreyed(HWND main, bool greyed)
{
    HMENU menu = GetMenu(main);
    for (UINT item : kMenusGreyedWhileLogging)
        EnableMenuItem(menu, item, MF_BYCOMMAND | (greyed ? MF_GRAYED : MF_ENABLED));
}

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

// Enters or leaves high-speed mode with what the view shows of it.
void ToggleHighSpeedMode(HWND view)
{
    const bool entering = !HighSpeedMode.load();
    SetHighSpeedMode(entering);
    if (entering) {
        ResultCount = -1;
        SetWindowTextA(Item(view, kHighSpeedButton), "Exit Highspeed\r\nMode");
        Check(view, kInstrumentRadio, true);
        Check(view, kSoftwareRadio, false);
        for (int id : {kIntervalField, kIntervalLabel, kIntervalUnit, kSoftwareRadio}) Enable(view, id, false);
        if (DataMode.load() != 1) {
            for (int id = kFirstDataModeRadio; id <= kLastDataModeRadio; ++id) Check(view, id, id == kFirstDataModeRadio + 1);
            DataMode = 1;
        }
        for (int id : {14057, 14058, 14054, kCsvField, kCsvLabel}) Enable(view, id, false);
    } else {
        SetWindowTextA(Item(view, kHighSpeedButton), "Enter Highspeed\r\nMode");
        for (int id : {14057, 14058, 14054, kSoftwareRadio}) Enable(view, id, true);
    }
}

void OnHighSpeedButton(HWND view)
{
    if (!HighSpeedWarningShown && !HighSpeedMode.load() &&
        ShowMessageBox(MainWindowOf(view), kHighSpeedWarning, kCaption, MB_OKCANCEL | MB_ICONINFORMATION) == IDCANCEL)
        return;
    HighSpeedWarningShown = true;
    ToggleHighSpeedMode(view);
    RefreshMainWindow(view);
}

void OnIntervalSource(HWND view)
{
    const bool software = Checked(view, kSoftwareRadio);
    for (int id : {kIntervalField, kIntervalLabel, kIntervalUnit}) Enable(view, id, software);
    if (software && HighSpeedMode.load()) ToggleHighSpeedMode(view);
}

void OnDataMode(HWND view)
{
    for (int id = kFirstDataModeRadio; id <= kLastDataModeRadio; ++id) {
        if (!Checked(view, id)) continue;
        if (DataMode.load() != id - kFirstDataModeRadio) {
            DataMode = id - kFirstDataModeRadio;
            RefreshMainWindow(view);
        }
        return;
    }
}

}  // namespace

void ClearResults(HWND view)
{
    ResetResults();
    ResetRowPipeline();
    FreeMemoryRows();
    for (int k = 0; k < kResultInstrumentCount; ++k) EmptyPlotPoints(k);
    SendMessageA(Item(view, kResultsList), LVM_DELETEALLITEMS, 0, 0);
    SetWindowTextA(Item(view, kElapsedTimeField), "00:00:00");
    SetMainMenuGreyed(MainWindowOf(view), false);
    RefreshMainWindow(view);
}

namespace {

void ClearLog(HWND view)
{
    const int32_t state = RunState.load();
    if (state != 0 && state != 3) return;
    RunState = 0;
    ClearResults(view);
}

// A manual log: the newest row joins the results list.
void AppendRow(HWND view)
{
    if (ResultCount < 0) return;
    HWND list = Item(view, kResultsList);
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    item.pszText = LPSTR_TEXTCALLBACKA;
    item.lParam = static_cast<LPARAM>(ResultCount);
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    ResultsUnsaved = 1;
}

// A row the thread could not keep or we could not keep: the memory rows go to
// the results file (which the next start offers to reload) and the program
// closes.
void SalvageAndClose(HWND view)
{
    RunState = 0;
    HWND main = MainWindowOf(view);
    ShowMessageBox(main, kOutOfMemoryText, kCaption, MB_OK | MB_ICONERROR);
    DiscardResultsFile();
    for (int64_t n = 0; n <= ResultCount && n < MemoryRowCapacity; ++n)
        if (MemoryRows[n]) AppendResultRow(ResultsFilePath, *MemoryRows[n]);
    FreeMemoryRows();
    PostMessageA(main, WM_CLOSE, 0, 1);
}

void OnHighSpeedRow(HWND view, LPARAM lParam)
{
    auto* row = reinterpret_cast<ResultRow*>(lParam);
    if (!row) return;
    if (RunState.load() == 0) {
        delete row;
        return;
    }
    if (!KeepMemoryRow(row)) {
        delete row;
        SalvageAndClose(view);
        return;
    }
    AddMemoryRow(DispatchWindows(view), ResultCount, false, *row);
}

RunStartControls ReadRunControls(HWND view)
{
    RunStartControls controls;
    controls.instrumentInterval = Checked(view, kInstrumentRadio);
    controls.intervalText = ControlText(view, kIntervalField, 260);
    controls.freezeDisplay = Checked(view, kFreezeCheck);
    controls.autoAppend = Checked(view, kAutoAppendCheck);
    controls.autoAppendText = ControlText(view, kAutoAppendField, 32);
    return controls;
}

void StopRun(HWND view)
{
    HWND main = MainWindowOf(view);
    const bool mathsError = StopLoggingRun();
    StopAutoAppend();
    if (HighSpeedMode.load()) {
        SetMaximizeBox(main, true);
        EnableWindow(GetDlgItem(main, kSettingsButton), TRUE);
    }
    SetWindowTextA(Item(view, kRunButton), "START");
    if (mathsError) ShowMathsErrors(main);
    RefreshMainWindow(view);
}

void StartRun(HWND view)
{
    HWND main = MainWindowOf(view);
    const int32_t mode = DataMode.load();
    if (mode == 2) {
        OpenScheduler(main, view);
        return;
    }
    const RunStartPlan plan = PlanRunStart(ReadRunControls(view));
    if (plan.checkFreeze) Check(view, kFreezeCheck, true);
    if (!plan.refusal.empty()) {
        ShowMessageBox(main, plan.refusal.c_str(), kCaption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (plan.offerHighSpeed) {
        const int answer = ShowMessageBox(main, kHighSpeedOfferText, kCaption, MB_YESNOCANCEL | MB_ICONINFORMATION);
        if (answer == IDCANCEL) return;
        if (answer == IDYES) ToggleHighSpeedMode(view);
    }
    const std::string tooMany = CheckHighSpeedItems();
    if (!tooMany.empty()) {
        ShowMessageBox(main, tooMany.c_str(), kCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    if (mode == 3 || mode == 4) {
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
    if (Services.startAutoAppend)
        startAutoAppend = [view](int32_t seconds) { AutoAppendTimerId = Services.startAutoAppend(view, seconds); };
    bool panelRefresh = false;
    const bool started = BeginLoggingRun(main, view, plan, autoAppendSeconds, startAutoAppend, &panelRefresh);
    if (panelRefresh && Services.refreshConfigPanel) Services.refreshConfigPanel();
    if (!started) {
        if (LoggingRun.mathsError)
            ShowMathsErrors(main);
        else
            ShowMessageBox(main, kThreadFailedText, kCaption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (AnySelectionIntegrates()) {
        // The thread sets SetupDone once the instruments are prepared, and
        // also when it gives up, so this wait ends.
        WaitCursor cursor;
        while (!SetupDone.load() && WaitForSingleObject(LoggingRun.thread, 10) == WAIT_TIMEOUT) {
        }
    }
    DrawMenuBar(main);
    SetWindowTextA(Item(view, kRunButton), DataMode.load() == 0 ? "PAUSE" : "STOP");
    if (HighSpeedMode.load()) {
        SetMaximizeBox(main, false);
        EnableWindow(GetDlgItem(main, kSettingsButton), FALSE);
    }
    RefreshMainWindow(view);
    SetMainMenuGreyed(main, true);
}

void OnRunFailed(HWND view, LPARAM code)
{
    ShowMessageBox(MainWindowOf(view), RunFailureText(code).c_str(), kCaption, MB_OK | MB_ICONERROR);
}

}  // namespace

void SetMeasureViewServices(const MeasureViewServices& services) { Services = services; }

void StartStopLogging(HWND view)
{
    if (TakeIndependentWiringWarning())
        ShowMessageBox(MainWindowOf(view), kIndependentWiringText, kIndependentWiringCaption, MB_OK | MB_ICONINFORMATION);
    switch (RunState.load()) {
    case 1:
        StopScheduledTest();
        return;
    case 2:
        StopRun(view);
        return;
    case 0:
    case 3:
        StartRun(view);
        return;
    default:
        return;
    }
}

bool EndActiveRun(uint32_t timeoutMs)
{
    if (RunState.load() == 2) RunState = 0;
    if (!LoggingRun.thread) return true;
    if (WaitForSingleObject(LoggingRun.thread, timeoutMs) != WAIT_OBJECT_0) return false;
    CloseHandle(LoggingRun.thread);
    LoggingRun.thread = nullptr;
    StopAutoAppend();
    return true;
}

namespace {
constexpr int kMultilogButton = 14025;
// 14026 to 14028 are handled as the MULTILOG button, though no control bears them.
constexpr int kLastMultilogCommand = 14028;

// The selection dialog over the four live records; the equations of the new
// selections are prepared at once.
void ChooseMultilogSelection(HWND view, LPARAM lParam)
{
    for (int k = 0; k < kMultilogSlotCount; ++k) MultilogRecords[k].slot = k;
    DialogBoxParamA(reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(view, GWLP_HINSTANCE)),
                    MAKEINTRESOURCEA(IDD_MULTILOG_SELECTION), view, MultilogSelectionDlgProc,
                    reinterpret_cast<LPARAM>(MultilogRecords));
    BuildMathsEngine();
    HWND pressed = lParam ? reinterpret_cast<HWND>(lParam) : GetDlgItem(view, kMultilogButton);
    if (pressed) SetFocus(pressed);
}
}  // namespace

bool HandleMeasureViewCommand(HWND view, WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (id >= kMultilogButton && id <= kLastMultilogCommand) {
        ChooseMultilogSelection(view, lParam);
        return true;
    }
    switch (id) {
    case kNewRowCommand:
    case kRowsReloadedCommand:
        ResultCount = static_cast<int64_t>(static_cast<LONG_PTR>(lParam));
        DispatchNewRow(DispatchWindows(view), ResultCount, id == kRowsReloadedCommand);
        return true;
    case kHighSpeedRowCommand:
        OnHighSpeedRow(view, lParam);
        return true;
    case kRunFailedCommand:
        OnRunFailed(view, lParam);
        return true;
    case kRunOutOfMemoryCommand:
        SalvageAndClose(view);
        return true;
    case 185:
        SetWindowTextA(Item(view, kCountdownField),
                       StringPrintf("%d Seconds", static_cast<int>(lParam / 1000)).c_str());
        return true;
    case kRefreshViewCommand: {
        const RowDispatchWindows windows = DispatchWindows(view);
        for (HWND panel : windows.panels)
            if (panel) PostMessageA(panel, WM_COMMAND, kRefreshViewCommand, 1);
        RefreshMainWindow(view);
        return true;
    }
    case kRunButton:
        StartStopLogging(view);
        return true;
    case kClearButton:
        ClearLog(view);
        return true;
    case kZeroButton:
        ZeroIntegrators(false);
        return true;
    case kAppendButton:
        AppendRow(view);
        return true;
    case kInstrumentRadio:
    case kSoftwareRadio:
        OnIntervalSource(view);
        return true;
    case kAutoAppendCheck:
        RefreshMainWindow(view);
        return true;
    case kHighSpeedButton:
        OnHighSpeedButton(view);
        return true;
    case kExportButton:
        if (Services.saveResultsAsCsv) Services.saveResultsAsCsv(view);
        return true;
    default:
        if (id >= kFirstDataModeRadio && id <= kLastDataModeRadio) {
            OnDataMode(view);
            return true;
        }
        return false;
    }
}

LRESULT CALLBACK MeasureViewWndProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && HandleMeasureViewCommand(view, wParam, lParam)) return 0;
    return DefWindowProcA(view, message, wParam, lParam);
}

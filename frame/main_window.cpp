// The program's main window: its window classes, creation, message handling,
// shut-down and the About box.
#include "frame/main_window.h"

#include <objbase.h>

#include <string>

#include "base/control_ids.h"
#include "config/instrument_config.h"
#include "config/slot_connection.h"
#include "frame/commands.h"
#include "frame/controls.h"
#include "views/csv_export_job.h"
#include "frame/layout.h"
#include "frame/saved_config_commands.h"
#include "frame/settings.h"
#include "frame/shutdown.h"
#include "base/seams.h"
#include "base/timers.h"
#include "link/comms_log.h"
#include "link/connection.h"
#include "logging/equation_store.h"
#include "logging/maths_engine.h"
#include "logging/results_file.h"
#include "logging/multilog_dialog.h"
#include "logging/row_dispatch.h"
#include "logging/row_notes.h"
#include "logging/row_pipeline.h"
#include "logging/run_state.h"
#include "logging/scheduler.h"
#include "base/winutil.h"
#include "panel/config_panel.h"
#include "panel/phase_range.h"
#include "resources/resource_ids.h"
#include "views/capture_view.h"
#include "views/harmonics_chart.h"
#include "views/harmonics_download.h"
#include "views/harmonics_view.h"
#include "views/measure_view.h"
#include "views/results_list.h"
#include "views/results_panels.h"
#include "views/salvage_dialog.h"
#include "views/scope_view.h"
#include "views/trend_graph.h"
#include "views/value_table.h"

bool ComInitialised = false;
HBITMAP LogoBitmap = nullptr;
HIMAGELIST IconImageList = nullptr;

const char* const kVersionText = "v3_2e Sep 13 2016";
const char* const kProductName = "Pellucor";
const char* const kRunStoppedForSessionText =
    "The logging run was stopped when Windows asked to end the session.\n\n"
    "The session goes on: start the run again to go on logging.";

const char* GetProductTitle()
{
    // Built once: the product name and the version word (the version text up
    // to its first blank).
    static const std::string title = [] {
        std::string version = kVersionText;
        return std::string(kProductName) + " " + version.substr(0, version.find(' '));
    }();
    return title.c_str();
}

namespace {
ControlRecord MakeMainWindowRecord()
{
    ControlRecord record{};
    record.className = "QvTandrelWClass";
    record.text = GetProductTitle();
    record.style = WS_OVERLAPPEDWINDOW;
    record.design = {static_cast<int32_t>(CW_USEDEFAULT), static_cast<int32_t>(CW_USEDEFAULT), 1024, 625};
    record.stretch = 3;
    return record;
}
}  // namespace

ControlRecord MainWindowRecord = MakeMainWindowRecord();

namespace {

struct WindowClass {
    const char* name;
    WNDPROC procedure;
    int iconId;       // 0: none
    int smallIconId;  // 0: none
    int menuId;       // 0: none
    int windowExtra;
};

// The views' own window procedures join here as they are written; until then
// their windows are plain child windows.
const WindowClass kWindowClasses[] = {
    {"QvTandrelWClass", MainWndProc, IDI_MAIN, IDI_MAIN_SMALL, IDR_MAIN_MENU, 0},
    {"QvTandrelConfigWClass", ConfigWndProc, 0, 0, 0, 0},
    {"QvTandrelMeasureWClass", MeasureViewWndProc, 0, 0, 0, 0},
    {"QvTandrelScopeWClass", ScopeViewWndProc, 0, 0, 0, 0},
    {"QvTandrelCaptureWClass", CaptureViewWndProc, 0, 0, 0, 0},
    {"QvTandrelHarmonicsWClass", HarmonicsViewWndProc, 0, 0, 0, 0},
    {"QvTandrelHarmonicResultsWClass", HarmonicsChartWndProc, 0, 0, 0, 0},
    {kResultsPanelClass, ResultsPanelWndProc, 0, 0, 0, sizeof(LONG)},  // word 0: instrument index
};

void RegisterOne(HINSTANCE instance, const WindowClass& c)
{
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = c.procedure;
    wc.cbWndExtra = c.windowExtra;
    wc.hInstance = instance;
    wc.hIcon = c.iconId ? LoadIconA(instance, MAKEINTRESOURCEA(c.iconId)) : nullptr;
    wc.hIconSm = c.smallIconId ? LoadIconA(instance, MAKEINTRESOURCEA(c.smallIconId)) : nullptr;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszMenuName = c.menuId ? MAKEINTRESOURCEA(c.menuId) : nullptr;
    wc.lpszClassName = c.name;
    RegisterClassExA(&wc);
}

// Closing waits this long for the oscilloscope capture to end (the harmonics
// download, as long as its STOP does).
constexpr uint32_t kViewJobEndTimeoutMs = 10000;

constexpr const char* kRunStillEndingText =
    "The logging run has not ended yet: an instrument still keeps it busy.\n\n"
    "Nothing has been closed. Please try again in a moment.";
constexpr const char* kDownloadStillEndingText =
    "The harmonics download has not ended yet: an instrument still keeps it busy.\n\n"
    "Nothing has been closed. Please try again in a moment.";
constexpr const char* kCaptureStillEndingText =
    "The oscilloscope capture has not ended yet: an instrument still keeps it busy.\n\n"
    "Nothing has been closed. Please try again in a moment.";

// How long the end of the Windows session waits for each of the run, the
// download and the capture before it keeps the rows and says goodbye:
// Windows gives a program a few seconds once its session ends, and a
// silent instrument's reply time-out alone is 5 s.
constexpr uint32_t kSessionEndBoundMs = 1000;

// Set while a close is under way: a second one (the close box pressed
// again while the first waits) changes nothing.
bool Closing = false;
// Set once the Windows session has ended the program: a close that was
// waiting for an answer meanwhile does nothing more when it resumes.
bool SessionEnded = false;
// Set when the question whether the session may end stopped a run: should
// the session go on after all (another program said no), the operator is
// told, since nothing else shows that the logging has ended.
bool RunStoppedForSession = false;

uint32_t StartAutoAppendTimer(HWND view, int32_t seconds)
{
    return StartPeriodicTimers().AddPeriodicTimerWithProgress(seconds * 1000.0, view, kAutoAppendCommand, view, 185, 1);
}
void StopAutoAppendTimer(uint32_t id) { StartPeriodicTimers().RemovePeriodicTimer(id); }
void RefreshConfigPanel() { ShowConfigPage(GetConfigWindow()); }

void LoadIconImageList()
{
    IconImageList = ImageList_Create(16, 16, ILC_COLOR4 | ILC_MASK, 3, 3);
    if (!IconImageList) return;
    for (int id : {IDI_LIST_FIRST, IDI_LIST_SECOND, IDI_LIST_THIRD}) {
        CIcon icon(InstanceHandle, id);
        if (icon.GetHandle()) ImageList_ReplaceIcon(IconImageList, -1, icon.GetHandle());
    }
}

LRESULT OnCreate(HWND window)
{
    LoadLibraryA("riched32.dll");
    INITCOMMONCONTROLSEX classes{};
    classes.dwSize = sizeof classes;
    // The list view, bar, tab, up-down and date classes, and the progress bar
    // and IP address classes that the dialogs use.
    classes.dwICC = 0x11D | ICC_PROGRESS_CLASS | ICC_INTERNET_CLASSES;
    InitCommonControlsEx(&classes);

    LoadSettings();
    ResultsPanelServices panels;
    panels.mainWindow = window;
    panels.panelWindow = GetResultsPanelWindow;
    panels.layoutMode = &PanelLayoutMode;
    panels.fitPanelSelectors = FitPanelSelectors;
    SetResultsPanelServices(panels);
    SetScreenGroupListener(ShowScreenGroupSwitch);
    SetCommsLogFailureWindow(window);
    InstallSlotConfigurationServices();
    SetScopePhaseRange(GetPhaseRange);
    for (int k = 0; k < kSlotCount; ++k) SlotConfigs[k] = &Kzb68xxConfigs[k];

    CreateMainControls(window);
    MeasureViewServices services;
    services.startAutoAppend = StartAutoAppendTimer;
    services.stopAutoAppend = StopAutoAppendTimer;
    services.refreshConfigPanel = RefreshConfigPanel;
    services.normalFont = UiFonts[0];
    services.boldFont = UiFonts[1];
    SetMeasureViewServices(services);
    SetResultListColumns(FindControl(kResultsList), false);
    InitTraceSettings();
    if (RememberCsvFileName) {
        if (RememberedCsvFileName[0]) SetWindowTextA(FindControl(kCsvField), RememberedCsvFileName);
        if (RememberedHarmonicsCsvFileName[0]) SetWindowTextA(FindControl(kHarmonicsCsvEdit), RememberedHarmonicsCsvFileName);
    }
    SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(UiFonts[0]), FALSE);

    LogoBitmap = static_cast<HBITMAP>(LoadImageA(InstanceHandle, MAKEINTRESOURCEA(IDB_LOGO), IMAGE_BITMAP, 0, 0, 0));
    SendMessageA(FindControl(kLogoButton), BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(LogoBitmap));

    PostControlCommand(kInstrument1Button);
    PostControlCommand(kAcquButton);
    PostControlCommand(kGroup1Button);

    LoadIconImageList();
    BuildResultsFilePath();
    InitEquationFileReporting(window);
    BuildSavedConfigMenu(window, true, false, false);

    PostMessageA(window, WM_COMMAND, kOfferReloadCommand, 0);

    // Last, so that no timer message arrives before the controls exist.
    SetTimerFatalErrorWindow(window);
    StartOneShotTimers();
    StartPeriodicTimers();
    return 0;
}

// Ends a CSV export behind its dialog, the logging run, the harmonics
// download and the oscilloscope capture, each within its bound. The
// export's worker reads the rows that the close frees: it is cancelled
// first, and one that has not stopped by its bound keeps the rows (they are
// then not freed; the close goes on). A run still going owns the links, the
// equations, the rows and the selections: it ends its run on the
// instruments, and its thread ends, before anything of it goes; a download
// or capture worker still reading uses its link and the view's records.
// Returns what has not ended yet (the text that says so), or null. Each
// waits at most boundMs when it is given, else its own bound.
const char* EndJobsBeforeClosing(HWND window, uint32_t boundMs = 0)
{
    EndCsvExport(boundMs ? boundMs : kViewJobEndTimeoutMs);
    HWND view = GetMeasureWindow();
    if (view && !EndRunsBeforeClosing(view, boundMs ? boundMs : kRunEndBoundMs)) return kRunStillEndingText;
    if (!EndHarmonicsDownload(window, boundMs ? boundMs : kHarmonicsStopWaitMs)) return kDownloadStillEndingText;
    if (!EndScopeCapture(boundMs ? boundMs : kViewJobEndTimeoutMs, window)) return kCaptureStillEndingText;
    return nullptr;
}

// Whether the program may close now; the results are saved or declined on
// the way. Results that were to be saved and were not keep the program
// open.
bool ReadyToClose(HWND window, LPARAM lParam)
{
    const char* stillEnding = EndJobsBeforeClosing(window);
    // The session ended while this waited: its own end has kept the rows,
    // said goodbye and destroyed the window, and nothing is asked after it.
    if (SessionEnded) return false;
    if (stillEnding) {
        ShowMessageBox(window, stillEnding, kProductName, MB_OK | MB_ICONWARNING);
        return false;
    }
    // lParam 1 comes after the salvage of an interrupted high-speed run,
    // whose results file stays on disk for the reload offer of the next
    // start.
    return lParam != 0 || PromptSaveResults(window, true);
}

// The last step of every way out: the goodbye to the links still open, the
// results file discarded unless kept for the reload offer of the next
// start, the window destroyed.
void CloseProgram(HWND window, bool keepResults)
{
    SendShutdownCommands();
    if (!keepResults) DiscardResults();
    FreeMemoryRowsUnlessExporting();
    DestroyWindow(window);
}

LRESULT OnClose(HWND window, LPARAM lParam)
{
    if (Closing) return 0;
    Closing = true;
    const bool ready = ReadyToClose(window, lParam);
    if (SessionEnded) return 0;
    if (!ready) {
        Closing = false;
        return 0;
    }
    CloseProgram(window, lParam != 0);
    return 0;
}

// Windows asks whether the session (a log-off, restart or shut-down) may
// end. Where it allows a question, the close's own path runs up to its end:
// runs and downloads end, and unsaved results are offered for saving; a save
// that does not happen keeps the session, as it keeps the program open. A
// session that must end (ENDSESSION_CRITICAL) allows no question: the
// results are then kept at WM_ENDSESSION. A run it stopped is told of should
// the session go on after all.
LRESULT OnQueryEndSession(HWND window, LPARAM lParam)
{
    if ((lParam & ENDSESSION_CRITICAL) || Closing) return TRUE;
    Closing = true;
    RunStoppedForSession = RunGoesOn();
    const bool ready = ReadyToClose(window, 0);
    Closing = false;
    return ready ? TRUE : FALSE;
}

// The session ends (ending set): the program will not get another message,
// and Windows may end it a few seconds from now. Runs and downloads are
// ended, results still unsaved (the rows held in memory written into the
// results file, as the out-of-memory path does) are kept for the reload
// offer of the next start, and the links still open get the closing
// goodbye. A silent instrument holds none of that: the jobs are given a
// short time, and one that has not ended by then (its thread still waits
// for a reply) keeps its links open until it has, while the rows and the
// goodbye go first; the program then waits for it as a close does. Any
// question still open is left.
LRESULT OnEndSession(HWND window, WPARAM ending)
{
    if (!ending) {
        // The session goes on. Told once Windows has its answer.
        if (RunStoppedForSession) PostMessageA(window, WM_COMMAND, kRunStoppedForSessionCommand, 0);
        RunStoppedForSession = false;
        return 0;
    }
    SessionEnded = Closing = true;
    // Nobody is left to read why a job has not ended.
    const bool ended = EndJobsBeforeClosing(window, kSessionEndBoundMs) == nullptr;
    const bool keep = ResultsUnsaved != 0;
    // The rows held in memory are this thread's alone, also while a run's
    // thread still waits.
    if (keep) SalvageMemoryRows(window);
    if (!ended) {
        SendShutdownCommands(false);
        EndJobsBeforeClosing(window);
    }
    CloseProgram(window, keep);
    return 0;
}

LRESULT OnDestroy()
{
    if (ComInitialised) CoUninitialize();
    SendKeyboardEnable();
    SetCommsLogFailureWindow(nullptr);
    ReadResultRow(-1, nullptr);
    CloseRunResultsFile();
    if (LogoBitmap) {
        DeleteObject(LogoBitmap);
        LogoBitmap = nullptr;
    }
    if (IconImageList) {
        ImageList_Destroy(IconImageList);
        IconImageList = nullptr;
    }
    for (int k = 0; k < kResultInstrumentCount; ++k) EmptyPlotPoints(k);
    ReleaseValueTableFonts();
    FreeMemoryRowsUnlessExporting();
    FreeNotes();
    ReleaseEquationParsers();
    PostQuitMessage(0);
    return 0;
}

}  // namespace

void RegisterWindowClasses(HINSTANCE instance)
{
    for (const WindowClass& c : kWindowClasses) RegisterOne(instance, c);
    RegisterPanelClass(instance);
}

BOOL InitInstance(HINSTANCE instance, int showCommand)
{
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    InstanceHandle = instance;
    ComInitialised = (com != RPC_E_CHANGED_MODE);

    AddFrameToWindowSize(MainWindowRecord);
    PrepareControlTables();

    HWND window = CreateControlWindow(MainWindowRecord);
    MainWindowHandle = window;
    if (!window) return FALSE;

    ShowWindow(window, showCommand);
    UpdateWindow(window);
    EnableWindow(FindControl(kLogoButton), TRUE);
    SetWindowTextA(FindControl(kIntervalField), "1");
    return TRUE;
}

int RunMessageLoop()
{
    HACCEL accelerators = LoadAcceleratorsA(InstanceHandle, MAKEINTRESOURCEA(IDR_MAIN_ACCELERATORS));
    MSG message;
    BOOL got;
    while ((got = GetMessageA(&message, nullptr, 0, 0)) != 0 && got != -1) {
        // Every accelerator keystroke becomes a command of the main window,
        // whichever window has the focus.
        if (TranslateAcceleratorA(MainWindowHandle, accelerators, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        return OnCreate(window);
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) RelayoutControls();
        return 0;
    case WM_GETMINMAXINFO: {
        // Never smaller than the window started.
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize.x = MainWindowRecord.current.w;
        info->ptMinTrackSize.y = MainWindowRecord.current.h;
        return 0;
    }
    case WM_COMMAND:
        return HandleMainCommand(wParam, window, lParam);
    case WM_ACTIVATE:
        // A panel field that another program or a message box took the
        // focus from gets it back; otherwise the window takes it.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam) && RefocusFieldLeftUnchecked()) return 0;
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_CLOSE:
        return OnClose(window, lParam);
    case WM_QUERYENDSESSION:
        return OnQueryEndSession(window, lParam);
    case WM_ENDSESSION:
        return OnEndSession(window, wParam);
    case WM_DESTROY:
        return OnDestroy();
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        SetDlgItemTextA(dialog, IDC_ABOUT_PRODUCT, kProductName);
        SetDlgItemTextA(dialog, IDC_ABOUT_VERSION, kVersionText);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// The Scheduler dialog, in which the operator builds the schedule, and the
// Schedule Progress dialog, which runs on the scheduler thread and waits for
// each test's start.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/seams.h"
#include "base/strings.h"
#include "base/timeutil.h"
#include "base/winutil.h"
#include "logging/multilog_dialog.h"
#include "logging/multilog_ids.h"
#include "logging/run_control.h"
#include "logging/scheduler.h"
#include "logging/scheduler_ids.h"

namespace {

// Handlers of the first dialog edit one pending test held in static state and then send a private
// validate message, whose handler stores the verdict, shows its text, enables or disables Add and
// recolours the indicator. Add copies the pending test into ScheduledTests and sorts that list;
// Start closes the dialog with 1, on which OpenScheduler starts the scheduler. The second dialog
// looks at the front of the same list once a second. When that test is due, or the operator starts
// it by hand, it is moved to CurrentTest and the dialog ends with kStartTestResult.
constexpr UINT kValidateMessage = WM_APP + 183;
constexpr UINT_PTR kProgressTimer = 185;
// A zero-based position, used both for the speed list and for kSpeedIntervals, so 2 is the third
// entry.
constexpr int kDefaultSpeed = 2;

// The Scheduler dialog's pending test (the one being edited) and its state.
struct SchedulerState {
    // OnAdd copies this into the list, so later edits in the dialog do not alter a test already
    // scheduled.
    ScheduledTest pending;
    // Result of the last validation, 0 when the test is accepted. It is kept because the indicator
    // is painted later, in WM_CTLCOLORSTATIC.
    int code = 0;
    // True while the folder browser is open, so that a second focus event on the folder field does
    // not open another one.
    bool browsing = false;
};

// The state is created on the first call and lives until the process ends. It therefore outlasts
// the dialog, and OnInit has to reset the pending test at each opening.
SchedulerState& State()
{
    static SchedulerState* state = new SchedulerState;
    return *state;
}

HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }
bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void Show(HWND dialog, int id, bool show) { ShowWindow(Item(dialog, id), show ? SW_SHOW : SW_HIDE); }

// Reads at most chars characters; the extra byte is for the terminator. GetDlgItemTextA returns
// the length without it, so the resize cuts the buffer to the real text, or to an empty string
// when nothing was read.
std::string Text(HWND dialog, int id, int chars)
{
    std::string text(static_cast<size_t>(chars) + 1, '\0');
    text.resize(GetDlgItemTextA(dialog, id, text.data(), chars + 1));
    return text;
}

// Sent, not posted: the verdict, the message text and the state of Add are up to date when this
// returns.
void Revalidate(HWND dialog) { SendMessageA(dialog, kValidateMessage, 0, 0); }

// "Freeze Display" follows the interval: ticked below one second.
void FollowInterval(HWND dialog)
{
    ScheduledTest& pending = State().pending;
    CheckDlgButton(dialog, IDC_SCH_FREEZE, pending.interval < 1.0f ? BST_CHECKED : BST_UNCHECKED);
    // CheckDlgButton sends no BN_CLICKED, so the IDC_SCH_FREEZE case does not run and the field
    // must be updated here. An interval of 0.5 ticks the box, 1.0 clears it, whatever the operator
    // had set before.
    pending.freezeDisplay = Checked(dialog, IDC_SCH_FREEZE);
    Revalidate(dialog);
}

void ShowDuration(HWND dialog)
{
    const ScheduledTest& pending = State().pending;
    // Subtracting as doubles lets an end before the start come out negative, where unsigned
    // milliseconds would wrap to a huge length. An end five minutes too early gives -300000 and
    // shows "Unknown", as do equal times.
    const double length = static_cast<double>(CalendarMs(pending.end)) - static_cast<double>(CalendarMs(pending.start));
    const std::string text =
        length > 0 ? "Duration:  " + FormatDurationMs(static_cast<uint64_t>(length), 1) : "Duration:  Unknown";
    SetDlgItemTextA(dialog, IDC_SCH_DURATION, text.c_str());
}

// Rebuilds the rows in list order, so row n shows element n of ScheduledTests. OnRemove depends on
// this match.
void FillList(HWND dialog)
{
    HWND list = Item(dialog, IDC_SCH_LIST);
    ClearListView(list);
    for (const ScheduledTest& test : ScheduledTests) AppendListViewRow(list, ScheduleRowText(test).c_str(), 0, false);
}

// The interval of a "Software" test, as its field shows it.
float TypedInterval(HWND dialog) { return static_cast<float>(std::atof(Text(dialog, IDC_SCH_INTERVAL, 255).c_str())); }

// The speed chosen in its list, and the interval of an "Instrument" test:
// the speed's own, or for "Window" the window time shown in its field
// (which is also the Window time sent to the instruments).
void TakeSpeed(HWND dialog)
{
    ScheduledTest& pending = State().pending;
    pending.speed = static_cast<int32_t>(SendDlgItemMessageA(dialog, IDC_SCH_SPEED, CB_GETCURSEL, 0, 0));
    // CB_GETCURSEL returns -1 when nothing is selected, which would otherwise index
    // kSpeedIntervals before its start.
    if (pending.speed < 0) pending.speed = kDefaultSpeed;
    pending.interval = pending.speed == kWindowSpeed
                           ? static_cast<float>(ParseSiNumber(Text(dialog, IDC_SCH_WINDOW_TIME, 128).c_str()))
                           : kSpeedIntervals[pending.speed];
}

// "Software" or "Instrument": the test takes the interval that the fields
// of the chosen source show, not the one the other source left.
void ShowIntervalSource(HWND dialog)
{
    ScheduledTest& pending = State().pending;
    pending.timed = Checked(dialog, IDC_SCH_SOFTWARE);
    // The interval is settled before Revalidate runs, so the verdict is about the source now
    // chosen.
    if (pending.timed)
        pending.interval = TypedInterval(dialog);
    else
        TakeSpeed(dialog);
    Show(dialog, IDC_SCH_INTERVAL, pending.timed);
    Show(dialog, IDC_SCH_SECONDS, pending.timed);
    Show(dialog, IDC_SCH_SPEED, !pending.timed);
    // Reads the speed that TakeSpeed has just stored. In "Software" mode pending.speed may be left
    // from earlier, so the timed flag has to rule it out.
    Show(dialog, IDC_SCH_WINDOW_TIME, !pending.timed && pending.speed == kWindowSpeed);
    pending.freezeDisplay = Checked(dialog, IDC_SCH_FREEZE);
    Revalidate(dialog);
}

// TakeSpeed comes first: the visibility of the window time field and the freeze rule both use the
// speed and interval it stores.
void OnSpeed(HWND dialog)
{
    TakeSpeed(dialog);
    Show(dialog, IDC_SCH_WINDOW_TIME, State().pending.speed == kWindowSpeed);
    FollowInterval(dialog);
}

void OnDateTimeChange(HWND dialog, const NMDATETIMECHANGE& change)
{
    ScheduledTest& pending = State().pending;
    const int id = static_cast<int>(change.nmhdr.idFrom);
    // Four pickers share this handler. The two start pickers select pending.start, and other ids
    // fall to pending.end.
    SYSTEMTIME& target = id == IDC_SCH_START_TIME || id == IDC_SCH_START_DATE ? pending.start : pending.end;
    const SYSTEMTIME& chosen = change.st;
    // A picker reports a complete SYSTEMTIME, but only its own half is taken. If the start is
    // 14:30 and the date picker reports the next day at 09:12, the day changes and 14:30 stays.
    if (id == IDC_SCH_START_DATE || id == IDC_SCH_END_DATE) {
        target.wYear = chosen.wYear;
        target.wMonth = chosen.wMonth;
        target.wDayOfWeek = chosen.wDayOfWeek;
        target.wDay = chosen.wDay;
    } else {
        target.wHour = chosen.wHour;
        target.wMinute = chosen.wMinute;
        target.wSecond = chosen.wSecond;
        target.wMilliseconds = chosen.wMilliseconds;
    }
    ShowDuration(dialog);
    Revalidate(dialog);
}

void BrowseForExportDir(HWND dialog)
{
    SchedulerState& s = State();
    if (s.browsing) return;
    s.browsing = true;
    char initial[MAX_PATH] = "";
    SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, 0, initial);
    char displayName[MAX_PATH] = "";
    BROWSEINFOA info{};
    info.hwndOwner = dialog;
    info.pszDisplayName = displayName;
    info.lpszTitle = "Select schedule export directory";
    info.ulFlags = BIF_NEWDIALOGSTYLE | BIF_EDITBOX;
    info.lpfn = BrowseFolderCallback;
    // The callback receives the address of a local buffer, which is valid because
    // SHBrowseForFolderA returns only after the browser has closed.
    info.lParam = reinterpret_cast<LPARAM>(initial);
    LPITEMIDLIST items = SHBrowseForFolderA(&info);
    char path[MAX_PATH] = "";
    // The item list is null after a cancel, and the path lookup fails for a shell item that is no
    // file system folder. Both cases leave ScheduleExportDir as it was.
    if (items && SHGetPathFromIDListA(items, path)) {
        SetDlgItemTextA(dialog, IDC_SCH_EXPORT_DIR, path);
        CopyBounded(ScheduleExportDir, sizeof ScheduleExportDir, path);
        // Focus must leave the folder field, since gaining focus is what opens the browser. The
        // browsing flag is still set here, so focus events caused by this move are ignored.
        SetFocus(Item(dialog, IDC_SCH_START_TIME));
    } else {
        SetFocus(Item(dialog, IDC_SCH_ADD));
        if (displayName[0]) ShowMessageBox(dialog, "Invalid Directory Selected", "Error", MB_OK);
    }
    // The shell allocates the item list and the caller has to free it, whether or not a path came
    // out of it.
    if (items) CoTaskMemFree(items);
    s.browsing = false;
}

void OnAdd(HWND dialog)
{
    const ScheduledTest& pending = State().pending;
    bool anyItems = false;
    // One item in one record is enough; a test whose records are all empty is refused before the
    // list is touched.
    for (const MultilogRecord& record : pending.records) anyItems = anyItems || record.itemCount > 0;
    if (!anyItems) {
        ShowMessageBox(dialog, "No multilog parameters have been selected", "Schedule Test Error", MB_ICONEXCLAMATION);
        return;
    }
    ScheduledTests.push_back(pending);
    // The progress dialog examines just the front entry, so the order must be restored after each
    // addition. The list's sort is stable: tests that compare equal stay in the order they were
    // added. FillList follows so the rows show the new order.
    ScheduledTests.sort(ScheduledTestLess);
    FillList(dialog);
    Revalidate(dialog);
    EnableWindow(Item(dialog, IDC_SCH_START), TRUE);
}

void OnRemove(HWND dialog)
{
    // Searching from -1 starts at the first row, and -1 comes back when no row is selected.
    const int row = ListView_GetNextItem(Item(dialog, IDC_SCH_LIST), -1, LVNI_SELECTED);
    if (row < 0 || row >= static_cast<int>(ScheduledTests.size())) {
        ShowMessageBox(dialog, "Select an item to remove it", "Error", MB_ICONINFORMATION);
        return;
    }
    ScheduledTests.erase(std::next(ScheduledTests.begin(), row));
    FillList(dialog);
    Revalidate(dialog);
    EnableWindow(Item(dialog, IDC_SCH_START), !ScheduledTests.empty());
    // The selected row has gone, so Remove stays disabled until LVN_ITEMCHANGED reports a new
    // selection.
    EnableWindow(Item(dialog, IDC_SCH_REMOVE), FALSE);
}

void OnStart(HWND dialog)
{
    if (!ScheduleExportDir[0]) {
        ShowMessageBox(dialog, "No Export Directory selected", "Error", MB_ICONINFORMATION);
        return;
    }
    SYSTEMTIME now;
    GetLocalTime(&now);
    if (CalendarMs(State().pending.start) < CalendarMs(now)) {
        ShowMessageBox(dialog, "Tests cannot start earlier than the current time", "Error", MB_OK);
        return;
    }
    // OpenScheduler starts the scheduler on 1 alone; the 2 of Cancel and the 8 of WM_CLOSE leave
    // it unstarted.
    EndDialog(dialog, 1);
}

void OnMultilog(HWND dialog)
{
    ScheduledTest& pending = State().pending;
    // Stamps each record with its own index before the dialog gets the array. What it gets is the
    // address of the records inside the pending test, not a copy.
    for (int k = 0; k < kMultilogSlotCount; ++k) pending.records[k].slot = k;
    DialogBoxParamA(reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE)),
                    MAKEINTRESOURCEA(IDD_MULTILOG_SELECTION), dialog, MultilogSelectionDlgProc,
                    reinterpret_cast<LPARAM>(pending.records));
}

void OnInit(HWND dialog)
{
    SchedulerState& s = State();
    s.pending = ScheduledTest{};
    SYSTEMTIME now;
    GetLocalTime(&now);
    // The proposal is a five-minute test starting in five minutes: opened at 10:00, it runs from
    // 10:05 to 10:10.
    s.pending.start = AddMinutes(now, 5);
    s.pending.end = AddMinutes(s.pending.start, 5);
    // Each opening begins with an empty schedule, so tests left from an earlier one are dropped
    // even if the operator then cancels.
    ScheduledTests.clear();
    Show(dialog, IDC_SCH_INTERVAL, true);
    Show(dialog, IDC_SCH_SECONDS, true);
    Show(dialog, IDC_SCH_SPEED, false);
    Show(dialog, IDC_SCH_WINDOW_TIME, false);
    if (ScheduleExportDir[0])
        SetDlgItemTextA(dialog, IDC_SCH_EXPORT_DIR, ScheduleExportDir);
    else
        SendDlgItemMessageA(dialog, IDC_SCH_EXPORT_DIR, EM_SETCUEBANNER, TRUE,
                            reinterpret_cast<LPARAM>(L"Click here to select export directory"));
    SendDlgItemMessageA(dialog, IDC_SCH_START_TIME, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&s.pending.start));
    SendDlgItemMessageA(dialog, IDC_SCH_END_TIME, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&s.pending.end));
    CheckDlgButton(dialog, IDC_SCH_SOFTWARE, BST_CHECKED);
    CheckDlgButton(dialog, IDC_SCH_INSTRUMENT, BST_UNCHECKED);
    SetDlgItemTextA(dialog, IDC_SCH_WINDOW_TIME, "1.000E+0");
    for (const char* name : kSpeedNames)
        SendDlgItemMessageA(dialog, IDC_SCH_SPEED, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    // CB_SETCURSEL sends no CBN_SELCHANGE, so OnSpeed does not run and pending.speed is set by
    // hand below.
    SendDlgItemMessageA(dialog, IDC_SCH_SPEED, CB_SETCURSEL, kDefaultSpeed, 0);
    EnableWindow(Item(dialog, IDC_SCH_ADD), TRUE);
    EnableWindow(Item(dialog, IDC_SCH_REMOVE), FALSE);
    EnableWindow(Item(dialog, IDC_SCH_START), FALSE);
    AddListViewColumns(Item(dialog, IDC_SCH_LIST), {{"Start Time", 33}, {"End Time", 33}, {"Interval", 33}});
    SetDlgItemTextA(dialog, IDC_SCH_INTERVAL, "1.0");
    // These three values must agree with what the controls were just given: "1.0", "Software"
    // ticked and the default speed selected.
    s.pending.interval = 1.0f;
    s.pending.timed = 1;
    s.pending.speed = kDefaultSpeed;
    // The duration line keeps its "Duration: " until a date or time changes.
    Revalidate(dialog);
    SetFocus(Item(dialog, IDC_SCH_START_TIME));
}

bool OnCommand(HWND dialog, WPARAM wParam)
{
    ScheduledTest& pending = State().pending;
    const int code = HIWORD(wParam);
    switch (LOWORD(wParam)) {
    case IDC_SCH_SOFTWARE:
    case IDC_SCH_INSTRUMENT:
        if (code == BN_CLICKED) ShowIntervalSource(dialog);
        return true;
    case IDC_SCH_INTERVAL:
        if (code != EN_CHANGE) return false;
        pending.interval = TypedInterval(dialog);
        FollowInterval(dialog);
        return true;
    case IDC_SCH_FREEZE:
        pending.freezeDisplay = Checked(dialog, IDC_SCH_FREEZE);
        Revalidate(dialog);
        return true;
    case IDC_SCH_SPEED:
        if (code == CBN_SELCHANGE) OnSpeed(dialog);
        return true;
    case IDC_SCH_WINDOW_TIME:
        pending.interval = static_cast<float>(ParseSiNumber(Text(dialog, IDC_SCH_WINDOW_TIME, 255).c_str()));
        FollowInterval(dialog);
        return true;
    case IDC_SCH_EXPORT_DIR:
        // The field works as a button: gaining focus opens the folder browser.
        if (code == EN_SETFOCUS) BrowseForExportDir(dialog);
        return true;
    case IDC_SCH_MULTILOG:
        OnMultilog(dialog);
        return true;
    case IDC_SCH_ADD:
        OnAdd(dialog);
        return true;
    case IDC_SCH_REMOVE:
        OnRemove(dialog);
        return true;
    case IDC_SCH_START:
        OnStart(dialog);
        return true;
    case IDCANCEL:
        EndDialog(dialog, 2);
        return true;
    default:
        return false;
    }
}

}  // namespace

INT_PTR CALLBACK SchedulerDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        OnInit(dialog);
        return FALSE;  // the focus is on the start time, not on the folder field
    case kValidateMessage: {
        SchedulerState& s = State();
        s.code = ValidateScheduledTest(s.pending);
        SetDlgItemTextA(dialog, IDC_SCH_MESSAGE, ScheduleRefusalText(s.code).c_str());
        EnableWindow(Item(dialog, IDC_SCH_ADD), s.code == 0);
        // Forces a repaint, which makes Windows ask for the indicator's brush again and so pick up
        // the new code.
        InvalidateRect(Item(dialog, IDC_SCH_INDICATOR), nullptr, TRUE);
        return TRUE;
    }
    case WM_CTLCOLORSTATIC: {
        if (reinterpret_cast<HWND>(lParam) != Item(dialog, IDC_SCH_INDICATOR)) return FALSE;
        // The brushes are made once and kept, because Windows still paints with the returned brush
        // after this procedure has returned. For this message a dialog procedure returns the brush
        // itself as its result.
        static HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
        static HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        return reinterpret_cast<INT_PTR>(State().code == 0 ? green : red);
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->code == DTN_DATETIMECHANGE) {
            OnDateTimeChange(dialog, *reinterpret_cast<const NMDATETIMECHANGE*>(lParam));
            return TRUE;
        }
        if (header->idFrom == IDC_SCH_LIST && header->code == LVN_ITEMCHANGED) {
            // The notification also comes when a row loses its selection, so the list is asked for
            // its present state.
            const bool any = ListView_GetNextItem(header->hwndFrom, -1, LVNI_SELECTED) >= 0;
            EnableWindow(Item(dialog, IDC_SCH_REMOVE), any);
            return TRUE;
        }
        return FALSE;
    }
    case WM_COMMAND:
        return OnCommand(dialog, wParam) ? TRUE : FALSE;
    case WM_CLOSE:
        EndDialog(dialog, 8);
        return TRUE;
    default:
        return FALSE;
    }
}

// ---------------------------------------------------------------------------
// Schedule Progress

namespace {

// The list must not be empty; both callers check that first. The copy comes before the pop, which
// destroys the element.
void TakeFirstTest()
{
    CurrentTest = ScheduledTests.front();
    ScheduledTests.pop_front();
}

void OnProgressTick(HWND dialog)
{
    const SchedulerBlock* block = reinterpret_cast<const SchedulerBlock*>(GetWindowLongPtrA(dialog, DWLP_USER));
    // The flag can be cleared while the dialog waits; it is noticed at the next tick, so within
    // about a second.
    if (block && !block->running.load()) {
        EndDialog(dialog, 2);
        return;
    }
    if (ScheduledTests.empty()) {
        LogRunEvent("**END OF SCHEDULED TESTS**");
        EndDialog(dialog, 2);
        return;
    }
    SYSTEMTIME now;
    GetLocalTime(&now);
    const ScheduledTest& first = ScheduledTests.front();
    const uint64_t start = CalendarMs(first.start), current = CalendarMs(now);
    // Tests already overdue start at once. Past this point start is later than current, so the
    // unsigned subtraction for the time left cannot wrap. With 1500 ms left, ticks a second apart
    // show 1500, then 500, and the third starts the test.
    if (start <= current) {
        TakeFirstTest();
        LogRunEvent("**START SCHEDULED TEST**");
        EndDialog(dialog, kStartTestResult);
        return;
    }
    SetDlgItemTextA(dialog, IDC_PROG_COUNT,
                    StringPrintf("There are %d tests left on the schedule", static_cast<int>(ScheduledTests.size())).c_str());
    SetDlgItemTextA(dialog, IDC_PROG_TIME_LEFT, FormatDuration(MsToDuration(start - current, false), 0x101).c_str());
    SetDlgItemTextA(dialog, IDC_PROG_NEXT_START, FormatDuration(first.start, 0x500).c_str());
}

}  // namespace

INT_PTR CALLBACK ScheduleProgressDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        CenterWindow(dialog, GetWindow(dialog, GW_OWNER));
        SetTimer(dialog, kProgressTimer, 1000, nullptr);
        // Posts a first tick by hand, so the texts are filled as soon as messages are handled and
        // not after a full second.
        PostMessageA(dialog, WM_TIMER, kProgressTimer, 0);
        return TRUE;
    case WM_TIMER:
        if (wParam == kProgressTimer) OnProgressTick(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_PROG_SKIP:
            LogRunEvent("**SCHEDULED TEST SKIPPED**");
            if (!ScheduledTests.empty()) ScheduledTests.pop_front();
            // Runs a tick at once: the texts move to the next test, a test already due starts, and
            // an emptied list closes the dialog.
            OnProgressTick(dialog);
            return TRUE;
        case IDC_PROG_START_NOW:
            // With nothing left to start the button does nothing, and the next tick closes the
            // dialog.
            if (ScheduledTests.empty()) return TRUE;
            LogRunEvent("**SCHEDULED TEST STARTED MANUALLY**");
            TakeFirstTest();
            EndDialog(dialog, kStartTestResult);
            return TRUE;
        case IDCANCEL:
            LogRunEvent("**SCHEDULED TESTING CANCELLED**");
            EndDialog(dialog, 2);
            return TRUE;
        default:
            return FALSE;
        }
    case WM_CLOSE:
    case WM_DESTROY:
        // Returning FALSE hands WM_CLOSE to the default dialog handling, which turns it into an
        // IDCANCEL command; the cancellation is logged and the dialog ended there.
        KillTimer(dialog, kProgressTimer);
        return FALSE;
    default:
        return FALSE;
    }
}

// Blocks until the dialog closes. A failure to create the dialog does not return 1 either, so the
// scheduler stays unstarted.
void OpenScheduler(HWND owner, HWND resultsWindow)
{
    const INT_PTR result = DialogBoxParamA(reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(owner, GWLP_HINSTANCE)),
                                           MAKEINTRESOURCEA(IDD_SCHEDULER), owner, SchedulerDlgProc, 0);
    if (result == 1) StartScheduler(owner, resultsWindow);
}

/*
 * Runs a job on a worker thread behind a modal dialog and shows how far it has come.
 * RunProgressJob opens the dialog, a delayed kProgressStart command starts the worker, and
 * ReportProgress posts the job's reports back as WM_COMMAND messages, so counts and controls
 * change on the dialog's thread. kProgressFinished ends the dialog once the worker and cancel
 * threads have ended or the wait runs out. The text functions work on a ProgressState and a time
 * passed in, without a window. Separately, WaitHandlingMessages and WaitShowingProgress wait for a
 * condition while messages are still handled.
 */
#include "base/progress_dialog.h"

#include <commctrl.h>
#include <process.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "base/seams.h"
#include "base/strings.h"
#include "base/timeutil.h"
#include "base/timers.h"
#include "base/winutil.h"
#include "base/worker_stop.h"

namespace {

constexpr const char* kSettingUpText = "Setting Up...";
constexpr const char* kUnknownTimeText = "Estimated time remaining: Unknown";
constexpr int kMarqueeStepMs = 30;
constexpr double kStartDelayMs = 1000.0;
// How often a finished job looks again for a worker that has not ended.
constexpr UINT_PTR kEndCheckTimer = 1;
constexpr UINT kEndCheckMs = 20;
// The longest the dialog waits for the job's threads to end: after the
// worker's report, and when the dialog goes without one.
constexpr uint64_t kThreadWaitMs = 10000;
// Atomic because SetProgressThreadWait can write it while a dialog on another thread reads it.
std::atomic<uint64_t> ThreadWaitMs{kThreadWaitMs};
constexpr char kStartFailedText[] = "Unable to start the job";

// A dialog's own state, kept with its window: a second progress dialog
// open meanwhile (another job started over another window, or on another
// thread) has its own job, counts and threads, so that neither's reports nor
// its end reach the other.
struct ProgressDialogState {
    // Not owned: OnDestroy deletes this state but leaves the job to the caller of RunProgressJob.
    ProgressJob* job = nullptr;
    ProgressState progress;
    // Null until the first cancel. A handle here also keeps Cancel from starting a second thread.
    HANDLE cancelThread = nullptr;
    bool finishing = false;
    uint64_t waitEndMs = 0;  // while finishing: when the wait for the threads ends
};

// Null before WM_INITDIALOG and after WM_NCDESTROY.
ProgressDialogState* StateOf(HWND dialog)
{
    return reinterpret_cast<ProgressDialogState*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// A function-local static, so it is constructed at first use. Empty means that StartThread uses
// _beginthreadex.
ProgressThreadStarter& ThreadStarter()
{
    static ProgressThreadStarter starter;
    return starter;
}

HANDLE StartThread(ProgressThreadProc procedure, void* job)
{
    if (const ProgressThreadStarter& starter = ThreadStarter()) return starter(procedure, job);
    return reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, procedure, job, 0, nullptr));
}

void ShowText(HWND dialog, const std::string& text) { SetDlgItemTextA(dialog, IDC_PROGRESS_TEXT, text.c_str()); }

HWND Bar(HWND dialog) { return GetDlgItem(dialog, IDC_PROGRESS_BAR); }

bool HasMarquee(HWND bar) { return (GetWindowLongPtrA(bar, GWL_STYLE) & PBS_MARQUEE) != 0; }

// The style bit goes first, since the bar obeys PBM_SETMARQUEE only while it has PBS_MARQUEE.
// HasMarquee reads the same bit back.
void SetMarquee(HWND bar, bool on)
{
    LONG_PTR style = GetWindowLongPtrA(bar, GWL_STYLE);
    style = on ? (style | PBS_MARQUEE) : (style & ~static_cast<LONG_PTR>(PBS_MARQUEE));
    SetWindowLongPtrA(bar, GWL_STYLE, style);
    SendMessageA(bar, PBM_SETMARQUEE, on ? TRUE : FALSE, kMarqueeStepMs);
}

// Closing the handle does not stop the thread. Setting it to null lets a later call, such as
// OnDestroy's after a normal end, pass without closing twice.
void CloseThread(HANDLE& thread)
{
    if (!thread) return;
    CloseHandle(thread);
    thread = nullptr;
}

// The dialog ends once neither the worker nor the cancel function can still
// touch the job, looking again every few milliseconds, but not past the end
// of its wait: a thread still running then is left to end on its own.
void EndWhenThreadsHaveEnded(HWND dialog, ProgressDialogState& state)
{
    ProgressJob* job = state.job;
    const bool worker = job && WorkerRuns(job->workerThread);
    const bool cancel = WorkerRuns(state.cancelThread);
    if ((worker || cancel) && GetProgressClockMs() < state.waitEndMs) {
        // Setting a timer with the same window and id replaces the old one, so repeated calls
        // never pile up timers. WM_TIMER leads back here.
        SetTimer(dialog, kEndCheckTimer, kEndCheckMs, nullptr);
        return;
    }
    if (job) CloseThread(job->workerThread);
    CloseThread(state.cancelThread);
    KillTimer(dialog, kEndCheckTimer);
    EndDialog(dialog, 0);
}

void Finish(HWND dialog, ProgressDialogState& state)
{
    // Only the first finish report sets the deadline; a repeated one just checks the threads
    // again. With the default wait, a report at 5000 ms gives a deadline of 15000 ms however many
    // follow.
    if (!state.finishing) {
        state.finishing = true;
        state.waitEndMs = GetProgressClockMs() + ThreadWaitMs.load();
    }
    EndWhenThreadsHaveEnded(dialog, state);
}

// Waits for the thread until endMs at the latest, then closes its handle.
void WaitAndClose(HANDLE& thread, uint64_t endMs)
{
    if (!thread) return;
    const uint64_t now = GetProgressClockMs();
    // The comparison keeps the unsigned subtraction from wrapping. Past the deadline the timeout
    // is 0, which only looks at the thread without waiting.
    WaitForSingleObject(thread, now < endMs ? static_cast<DWORD>(endMs - now) : 0);
    CloseThread(thread);
}

void StartWorker(HWND dialog, ProgressDialogState& state)
{
    ProgressJob* job = state.job;
    state.progress.startMs = GetProgressClockMs();
    // A second kProgressStart does nothing while a worker handle is held, so one job never gets
    // two workers at once.
    if (!job || !job->worker || job->workerThread) return;
    job->workerThread = StartThread(job->worker, job);
    // Kept apart from the handle, which goes back to null when the dialog closes it: the flag
    // still tells afterwards that the worker did start.
    job->workerStarted = job->workerThread != nullptr;
    if (job->workerThread) return;
    // Nothing would ever report the end: say so and end here.
    ShowMessageBox(dialog, kStartFailedText, "Error", MB_OK | MB_ICONEXCLAMATION);
    // -1 becomes RunProgressJob's result, where a job that finished gives 0.
    EndDialog(dialog, -1);
}

// Runs the job's cancel function on its own thread, so the dialog goes on handling messages
// meanwhile. It does not close the dialog: that still waits for kProgressFinished.
void Cancel(ProgressDialogState& state)
{
    ProgressJob* job = state.job;
    if (!job || !job->cancel || state.cancelThread) return;
    state.cancelThread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, job->cancel, job, 0, nullptr));
}

// A total of 0 means the amount of work is unknown: the text is cleared and the bar runs as a
// marquee. Any other total brings back the ordinary bar, starting from 0. The style is touched
// only when the mode really changes.
void ApplyTotal(HWND dialog, ProgressDialogState& state, int32_t total)
{
    ShowText(dialog, SetProgressTotal(state.progress, total, GetProgressClockMs()));
    HWND bar = Bar(dialog);
    if (total != 0 && HasMarquee(bar)) {
        SetMarquee(bar, false);
        SendMessageA(bar, PBM_SETPOS, 0, 0);
    } else if (total == 0 && !HasMarquee(bar)) {
        SetMarquee(bar, true);
        SendMessageA(bar, PBM_SETPOS, 0, 0);
    }
    SendMessageA(bar, PBM_SETRANGE32, 0, std::max(total, 0));
    SendMessageA(bar, PBM_SETSTEP, 1, 0);
}

void OnInitDialog(HWND dialog, ProgressJob* job)
{
    auto* state = new ProgressDialogState{};
    state->job = job;
    // From here the window owns the state, and OnDestroy takes it back and deletes it.
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
    if (job) {
        // ReportProgress drops reports while this is null, so it has to be set before the worker
        // starts.
        job->dialog = dialog;
        if (job->title[0]) SetWindowTextA(dialog, job->title);
    }
    SetMarquee(Bar(dialog), true);
    SetDlgItemTextA(dialog, IDC_PROGRESS_STATUS, kSettingUpText);
    StartOneShotTimers().AddOneShotTimer(kStartDelayMs, dialog, kProgressStart, 1);
}

void OnDestroy(HWND dialog)
{
    ProgressDialogState* state = StateOf(dialog);
    if (!state) return;
    // Cleared before the waits and the delete, so that any later message finds no state instead of
    // a freed one.
    SetWindowLongPtrA(dialog, DWLP_USER, 0);
    // Only when the dialog goes without its kProgressFinished (the program
    // ends) is a thread still running here: the threads still get the job,
    // so they are waited for, but not without end.
    const uint64_t endMs = GetProgressClockMs() + ThreadWaitMs.load();
    // Both waits share one deadline, so together they last no longer than a single wait, not twice
    // that.
    if (state->job) WaitAndClose(state->job->workerThread, endMs);
    WaitAndClose(state->cancelThread, endMs);
    delete state;
}

}  // namespace

std::string ProgressText(const ProgressState& state, uint64_t nowMs)
{
    if (state.percentMode) {
        // The product is a double, so a large position cannot overflow, and the cast cuts the
        // fraction off: 2 of 3 shows 66%.
        const int percent = state.total ? static_cast<int>(state.position * 100.0 / state.total) : 0;
        return StringPrintf("%d%% complete", percent);
    }
    if (state.timeRemainingMode) {
        if (state.position <= 0) return kUnknownTimeText;
        // nowMs must come from the same clock as startMs and not be earlier, or the unsigned
        // difference wraps.
        const uint64_t elapsed = nowMs - state.startMs;
        const uint64_t perItem = elapsed / static_cast<uint64_t>(state.position);
        // The average time per item so far, times the items left: 4 of 10 done in 10000 ms is 2500
        // ms each, so 15000 ms remain.
        const double left = static_cast<double>(perItem) * (static_cast<double>(state.total) - state.position);
        const uint64_t leftMs = left > 0 ? static_cast<uint64_t>(left) : 0;
        std::vector<std::string> parts;
        SplitString(FormatDuration(MsToDuration(leftMs, false), 0x111), ',', parts, true);
        // Only the first comma-separated part of the duration is shown.
        return StringPrintf("Estimated time remaining: %s", parts.empty() ? "" : parts[0].c_str());
    }
    return StringPrintf("Progress: %d/%d", state.position, state.total);
}

// Percent and remaining time are never both on. Turning percent off does not bring the remaining
// time back: the text returns to the plain count.
void ToggleProgressPercentMode(ProgressState& state)
{
    state.percentMode = !state.percentMode;
    if (state.percentMode) state.timeRemainingMode = false;
}

// Not a toggle: repeating it keeps the mode on, and in percent mode it has no effect.
void SetProgressTimeRemainingMode(ProgressState& state) { state.timeRemainingMode = !state.percentMode; }

std::string SetProgressTotal(ProgressState& state, int32_t total, uint64_t nowMs)
{
    state.total = total;
    // An unknown total leaves position and start time as they were; any other restarts both, so
    // the estimate covers only the work under the new total.
    if (total == 0) return std::string();
    state.position = 0;
    state.startMs = nowMs;
    if (state.percentMode) return "0% complete";
    if (state.timeRemainingMode) return kUnknownTimeText;
    return StringPrintf("Progress: 0/%d", total);
}

std::string StepProgress(ProgressState& state, uint64_t nowMs)
{
    // Widened before adding, so a step from INT32_MAX cannot overflow; the clamp then holds it to
    // the total.
    return SetProgressPosition(state, static_cast<int64_t>(state.position) + 1, nowMs);
}

std::string SetProgressPosition(ProgressState& state, int64_t position, uint64_t nowMs)
{
    // With a total of 10, 12 becomes 10 and -3 becomes 0. While the total is 0, every position is
    // held at 0.
    state.position = static_cast<int32_t>(std::clamp<int64_t>(position, 0, std::max(state.total, 0)));
    return ProgressText(state, nowMs);
}

uint64_t GetProgressClockMs()
{
    // The frequency is fixed while the system runs, so it is asked for once. 0 stands for no
    // usable counter and selects the tick count instead.
    static const int64_t frequency = [] {
        LARGE_INTEGER f;
        return QueryPerformanceFrequency(&f) ? f.QuadPart : 0;
    }();
    if (frequency <= 0) return GetTickCount64();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return CounterToMs(counter.QuadPart, frequency);
}

LRESULT HandleProgressCommand(HWND dialog, UINT, WPARAM wParam, LPARAM lParam)
{
    ProgressDialogState* state = StateOf(dialog);
    if (!state) return 0;
    HWND bar = Bar(dialog);
    switch (LOWORD(wParam)) {
    case kProgressFinished:
        Finish(dialog, *state);
        break;
    case kProgressPercentMode:
        // The mode commands do not redraw the text; the next total, step or position report shows
        // the new form.
        ToggleProgressPercentMode(state->progress);
        break;
    case kProgressTotal:
        ApplyTotal(dialog, *state, static_cast<int32_t>(lParam));
        break;
    case kProgressStep:
        ShowText(dialog, StepProgress(state->progress, GetProgressClockMs()));
        SendMessageA(bar, PBM_SETPOS, static_cast<WPARAM>(state->progress.position), 0);
        break;
    case kProgressStart:
        StartWorker(dialog, *state);
        break;
    case kProgressStatus:
        // lParam is a pointer to the text. ReportProgress posts without waiting, so the text must
        // stay valid until the dialog has handled the message.
        SetDlgItemTextA(dialog, IDC_PROGRESS_STATUS, lParam ? reinterpret_cast<const char*>(lParam) : "");
        break;
    case kProgressTimeMode:
        SetProgressTimeRemainingMode(state->progress);
        break;
    case kProgressPosition:
        ShowText(dialog, SetProgressPosition(state->progress, static_cast<int64_t>(lParam), GetProgressClockMs()));
        SendMessageA(bar, PBM_SETPOS, static_cast<WPARAM>(state->progress.position), 0);
        break;
    case IDCANCEL:
        Cancel(*state);
        break;
    default:
        break;
    }
    return 0;
}

INT_PTR CALLBACK ProgressDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog(dialog, reinterpret_cast<ProgressJob*>(lParam));
        return TRUE;
    case WM_COMMAND:
        HandleProgressCommand(dialog, message, wParam, lParam);
        return TRUE;
    case WM_TIMER:
        // A WM_TIMER already queued can arrive after KillTimer or without a state, so id, state
        // and finishing are all checked.
        if (ProgressDialogState* state = StateOf(dialog); state && wParam == kEndCheckTimer && state->finishing)
            EndWhenThreadsHaveEnded(dialog, *state);
        return TRUE;
    case WM_DESTROY:
        OnDestroy(dialog);
        return FALSE;
    default:
        return FALSE;
    }
}

void SetProgressThreadWait(uint64_t milliseconds) { ThreadWaitMs = milliseconds ? milliseconds : kThreadWaitMs; }

void SetProgressThreadStarter(ProgressThreadStarter starter) { ThreadStarter() = std::move(starter); }

// Blocks until the dialog ends. The job is passed by address, so dialog, worker and cancel
// function all work on the caller's own object.
INT_PTR RunProgressJob(HWND owner, ProgressJob& job)
{
    return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_PROGRESS), owner, ProgressDlgProc,
                           reinterpret_cast<LPARAM>(&job));
}

void ReportProgress(const ProgressJob* job, int report, LPARAM value)
{
    if (job && job->dialog) PostMessageA(job->dialog, WM_COMMAND, static_cast<WPARAM>(report), value);
}

// Returns the last answer of done(), which runs on the calling thread. Handlers run during the
// wait, so the caller's data may change under it. With boundMs 0, waiting messages are handled and
// done() is asked once.
bool WaitHandlingMessages(const std::function<bool()>& done, uint32_t boundMs)
{
    constexpr DWORD kLookAgainMs = 20;
    const uint64_t deadline = GetTickCount64() + boundMs;
    bool quit = false;
    WPARAM quitCode = 0;
    // Messages first, so that what was posted before done() came true is
    // taken in before the wait ends.
    auto handleWaiting = [&] {
        MSG message;
        while (!quit && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                quit = true;
                quitCode = message.wParam;
                break;
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    };
    bool held = false;
    for (;;) {
        handleWaiting();
        held = done();
        if (held) {
            handleWaiting();
            break;
        }
        const uint64_t now = GetTickCount64();
        if (quit || now >= deadline) break;
        // Sleeps at most 20 ms, since done() may come true without any message.
        // MWMO_INPUTAVAILABLE also wakes it for input that was seen earlier but is still in the
        // queue.
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(std::min<uint64_t>(deadline - now, kLookAgainMs)),
                                    QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    // The loop that was to see the quit message sees it still.
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
    return held;
}

namespace {
INT_PTR CALLBACK WaitWindowProc(HWND, UINT message, WPARAM, LPARAM)
{
    // Nothing to answer: the window only shows that the program waits.
    return message == WM_INITDIALOG ? TRUE : FALSE;
}
}  // namespace

bool WaitShowingProgress(HWND owner, const char* title, const char* status, const std::function<bool()>& done,
                         uint32_t boundMs)
{
    // A condition that already holds needs no window, so none flashes up.
    if (done()) return true;
    HWND window = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_PROGRESS), owner,
                                     WaitWindowProc, 0);
    // Remembered so that an owner that was already disabled is not enabled at the end.
    const bool ownerEnabled = owner && IsWindowEnabled(owner);
    if (window) {
        SetWindowTextA(window, title);
        SetDlgItemTextA(window, IDC_PROGRESS_STATUS, status);
        SetDlgItemTextA(window, IDC_PROGRESS_TEXT, "");
        SetMarquee(Bar(window), true);
        // Over the owner, as the modal dialogs stand.
        if (owner) CenterWindow(window, owner);
        ShowWindow(window, SW_SHOW);
        if (ownerEnabled) EnableWindow(owner, FALSE);
    }
    const bool held = WaitHandlingMessages(done, boundMs);
    // Enabled before the window is destroyed: Windows cannot activate a disabled owner and could
    // bring another program's window to the front.
    if (ownerEnabled) EnableWindow(owner, TRUE);
    if (window) DestroyWindow(window);
    return held;
}

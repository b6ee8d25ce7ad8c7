#include "base/progress_dialog.h"

#include <commctrl.h>

#include <cstdio>

namespace {

constexpr UINT_PTR kStartTimer = 1;
constexpr UINT kStartDelayMs = 1000;

struct ProgressState {
    ProgressJob* job = nullptr;
    int total = 0;
    int done = 0;
    bool showEta = false;
    DWORD startedAt = 0;
};

DWORD WINAPI RunWorker(LPVOID parameter)
{
    ProgressJob* job = static_cast<ProgressJob*>(parameter);
    return job->worker ? job->worker(job) : 0;
}

void ShowCount(HWND dialog, const ProgressState& state)
{
    char text[96] = "";
    if (state.total > 0) {
        if (state.showEta && state.done > 0) {
            const DWORD elapsed = GetTickCount() - state.startedAt;
            const unsigned left = static_cast<unsigned>(
                (static_cast<unsigned long long>(elapsed) * (state.total - state.done) / state.done + 999) / 1000);
            std::snprintf(text, sizeof text, "Time remaining: %u s", left);
        } else if (!state.showEta) {
            std::snprintf(text, sizeof text, "Progress: %d/%d", state.done, state.total);
        }
    }
    SetDlgItemTextA(dialog, IDC_PROGRESS_TEXT, text);
}

void Finish(HWND dialog, ProgressState* state)
{
    KillTimer(dialog, kStartTimer);
    if (state->job->thread) {
        WaitForSingleObject(state->job->thread, kProgressWorkerEndWaitMs);
        CloseHandle(state->job->thread);
        state->job->thread = nullptr;
    }
    state->job->dialog = nullptr;
    delete state;
    SetWindowLongPtrA(dialog, DWLP_USER, 0);
    EndDialog(dialog, IDOK);
}

}  // namespace

INT_PTR CALLBACK ProgressDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* state = reinterpret_cast<ProgressState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        state = new ProgressState;
        state->job = reinterpret_cast<ProgressJob*>(lParam);
        SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
        state->job->dialog = dialog;
        if (state->job->title[0]) SetWindowTextA(dialog, state->job->title);
        SetDlgItemTextA(dialog, IDC_PROGRESS_STATUS, "Setting Up...");
        SetTimer(dialog, kStartTimer, kStartDelayMs, nullptr);
        return TRUE;
    }
    case WM_TIMER:
        if (wParam != kStartTimer || !state) break;
        KillTimer(dialog, kStartTimer);
        state->startedAt = GetTickCount();
        state->job->thread = CreateThread(nullptr, 0, RunWorker, state->job, 0, nullptr);
        if (!state->job->thread) Finish(dialog, state);
        return TRUE;
    case WM_COMMAND: {
        if (!state) break;
        const int id = LOWORD(wParam);
        HWND bar = GetDlgItem(dialog, IDC_PROGRESS_BAR);
        switch (id) {
        case kProgressDone: Finish(dialog, state); return TRUE;
        case kProgressTotal:
            state->total = static_cast<int>(lParam);
            state->done = 0;
            if (state->total > 0) {
                SetWindowLongA(bar, GWL_STYLE, GetWindowLongA(bar, GWL_STYLE) & ~PBS_MARQUEE);
                SendMessageA(bar, PBM_SETRANGE32, 0, state->total);
                SendMessageA(bar, PBM_SETPOS, 0, 0);
            } else {
                SetWindowLongA(bar, GWL_STYLE, GetWindowLongA(bar, GWL_STYLE) | PBS_MARQUEE);
                SendMessageA(bar, PBM_SETMARQUEE, TRUE, 50);
            }
            ShowCount(dialog, *state);
            return TRUE;
        case kProgressStep:
            ++state->done;
            SendMessageA(bar, PBM_SETPOS, state->done, 0);
            ShowCount(dialog, *state);
            return TRUE;
        case kProgressStatus:
            SetDlgItemTextA(dialog, IDC_PROGRESS_STATUS, lParam ? reinterpret_cast<const char*>(lParam) : "");
            return TRUE;
        case kProgressShowEta:
            state->showEta = true;
            state->startedAt = GetTickCount();
            ShowCount(dialog, *state);
            return TRUE;
        case IDCANCEL:
            if (state->job->cancel) state->job->cancel(state->job);
            return TRUE;
        default: break;
        }
        break;
    }
    default: break;
    }
    return FALSE;
}

INT_PTR RunProgressDialog(HINSTANCE instance, HWND owner, ProgressJob* job)
{
    return DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_PROGRESS), owner, ProgressDlgProc,
                           reinterpret_cast<LPARAM>(job));
}

void ReportProgress(const ProgressJob* job, int report, LPARAM value)
{
    if (job && job->dialog) PostMessageA(job->dialog, WM_COMMAND, static_cast<WPARAM>(report), value);
}

#pragma once
// The progress dialog: a modal "Download" box that runs one job's worker on
// a thread of its own and shows what the worker reports by posted
// WM_COMMAND messages. The worker ends by posting kProgressDone.
#include <windows.h>

// Dialog template and control ids (resources/progress.rc).
#define IDD_PROGRESS 178
#define IDC_PROGRESS_BAR 10005
#define IDC_PROGRESS_STATUS 10008
#define IDC_PROGRESS_TEXT 10009

// Reports a worker posts to ProgressJob::dialog (WM_COMMAND id, lParam).
constexpr int kProgressDone = 10001;       // the worker is done
constexpr int kProgressTotal = 10003;      // lParam: total steps (0: a marquee bar)
constexpr int kProgressStep = 10004;       // one step done
constexpr int kProgressStatus = 10007;     // lParam: a static text, or null to clear
constexpr int kProgressShowEta = 10010;    // show the time remaining instead of "Progress: %d/%d"

struct ProgressJob {
    char title[256];  // empty keeps the dialog's own caption
    HANDLE thread;    // the worker's thread while it runs
    HWND dialog;      // filled in by the dialog when it opens
    DWORD(WINAPI* worker)(ProgressJob* job);
    void (*cancel)(ProgressJob* job);  // null: Cancel does nothing
    void* data;                        // the job's own data
};

// How long the dialog waits for the worker's thread after kProgressDone.
constexpr DWORD kProgressWorkerEndWaitMs = 10000;

// Runs the dialog modally on the job (lParam of DialogBoxParam); the worker
// starts 1000 ms after the dialog opens.
INT_PTR CALLBACK ProgressDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR RunProgressDialog(HINSTANCE instance, HWND owner, ProgressJob* job);

// Posts a report to the job's dialog (nothing when it has none).
void ReportProgress(const ProgressJob* job, int report, LPARAM value = 0);

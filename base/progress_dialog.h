#pragma once
// The progress dialog (template 178): runs one long job on a worker thread
// and shows what the worker reports through private WM_COMMAND messages: a
// status line, a total, steps or positions, and a progress text as counts,
// a percentage or the time remaining. The worker ends the dialog by posting
// kProgressFinished.
//
//   ProgressJob job{};                  // lives while the dialog runs
//   job.worker = MyWorker;              // unsigned __stdcall MyWorker(void* job)
//   DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_PROGRESS), owner, ProgressDlgProc,
//                   reinterpret_cast<LPARAM>(&job));
//
// After the worker's report the dialog waits for the worker, and for a
// cancel function it started, to end: both get the job as their argument, so
// the caller's record must outlive them, and a worker must not touch the job
// once it has reported. The wait lasts at most 10 s, after the report or when
// the dialog goes without one; a thread still running then is left to end on
// its own. So a dialog that goes without the report (the program ends) may
// return while its worker still runs: a caller whose worker was started
// (workerStarted) must leave the job to it. The dialog closes the threads'
// handles. A worker that cannot be started ends the dialog with a message
// ("Unable to start the job", caption "Error"), and the dialog's result is
// then -1. Each dialog keeps its own state: a second one open meanwhile
// neither takes the first's reports nor ends it.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "base/progress_ids.h"

using ProgressThreadProc = unsigned(__stdcall*)(void* job);

struct ProgressJob {
    char title[256];             // the caption; empty keeps "Download"
    HANDLE workerThread;         // set while the dialog owns the worker
    HWND dialog;                 // where the worker posts its reports
    ProgressThreadProc worker;   // started with the job; may be null
    ProgressThreadProc cancel;   // optional: started on its own thread by Esc
    void* data;                  // the job's own data
    bool workerStarted;          // the dialog started the worker: it has the job until it ends
};

// The worker's reports (WM_COMMAND ids, lParam as noted).
enum ProgressCommand : int {
    kProgressFinished = 10001,     // the worker has finished
    kProgressPercentMode = 10002,  // toggles the percentage form
    kProgressTotal = 10003,        // lParam: the total (0: back to "Setting Up...")
    kProgressStep = 10004,         // one more item done
    kProgressStart = 10006,        // the dialog's own: start the worker
    kProgressStatus = 10007,       // lParam: a status text that stays valid, or 0
    kProgressTimeMode = 10010,     // the time-remaining form (unless percentages)
    kProgressPosition = 10011,     // lParam: the new position
};

// What the dialog shows, without the dialog: the counts, the two text
// forms and the start of the counting.
struct ProgressState {
    int32_t total = 0;
    int32_t position = 0;
    bool percentMode = false;
    bool timeRemainingMode = false;
    uint64_t startMs = 0;
};

// The progress text of the state at time nowMs: "%d%% complete",
// "Estimated time remaining: %s" (the largest unit only) or
// "Progress: %d/%d"; percentages win over the time remaining.
std::string ProgressText(const ProgressState& state, uint64_t nowMs);
// The reports that change the state. The text to show is returned by those
// after which the text changes.
void ToggleProgressPercentMode(ProgressState& state);
void SetProgressTimeRemainingMode(ProgressState& state);
std::string SetProgressTotal(ProgressState& state, int32_t total, uint64_t nowMs);
std::string StepProgress(ProgressState& state, uint64_t nowMs);
std::string SetProgressPosition(ProgressState& state, int64_t position, uint64_t nowMs);

// The dialog's millisecond clock (the same as GetTimeMs, kept separately).
uint64_t GetProgressClockMs();

INT_PTR CALLBACK ProgressDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT HandleProgressCommand(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Tests only: starts the dialog's worker thread in place of _beginthreadex
// (no security attributes, default stack, running at once); null stands for
// a thread that could not be started. An empty function restores the real
// start.
using ProgressThreadStarter = std::function<HANDLE(ProgressThreadProc worker, void* job)>;
void SetProgressThreadStarter(ProgressThreadStarter starter);

// Tests only: how long the dialog waits for the job's threads to end (10 s;
// 0 puts that back), so that a test of a thread that never ends need not
// wait the whole of it.
void SetProgressThreadWait(uint64_t milliseconds);

// Runs the job behind the progress dialog (template 178) over owner.
INT_PTR RunProgressJob(HWND owner, ProgressJob& job);

// Posts a report to the job's dialog; nothing for a job without one (a
// worker that also runs without the dialog).
void ReportProgress(const ProgressJob* job, int report, LPARAM value = 0);

// Waits until done() holds or boundMs has passed, handling the calling
// thread's messages meanwhile: its windows keep painting, the rows and
// reports posted to them are taken in, and the messages other threads send
// it are answered (a thread waited for may be sending one). done() is asked
// every few milliseconds. True when it held.
bool WaitHandlingMessages(const std::function<bool()>& done, uint32_t boundMs);

// The same behind a small window over owner (the progress dialog's, its bar
// running) with the title and the status line given, shown while the wait
// lasts; owner takes no input meanwhile.
bool WaitShowingProgress(HWND owner, const char* title, const char* status, const std::function<bool()>& done,
                         uint32_t boundMs);

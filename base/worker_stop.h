#pragma once
// Ending a worker thread from the user-interface thread. The wait is bounded,
// and while it lasts the window stays alive: the wait cursor shows, the
// thread's messages are pumped (the window paints, posted reports arrive)
// and the top-level window takes no input, so that nothing new starts on
// the instrument the worker may still be using.
#include <windows.h>

#include <functional>

// What a view's press says when it finds its instrument held by another
// job (a download or capture whose worker outlasted its STOP): it starts
// nothing.
constexpr char kInstrumentStillBusyText[] =
    "The instrument is still busy with another download or capture.\n\nPlease try again in a moment.";

// True while the thread runs; the handle of one that has ended is closed and
// cleared. A null handle: false.
bool WorkerRuns(HANDLE& thread);

// Waits at most timeoutMs for the thread to end. With window set the wait
// is the responsive one above (window's top-level window is disabled
// meanwhile and enabled again after, when it was enabled before); without,
// a plain wait, as when the program closes. Closes and clears the handle of
// a thread that ended; false, the handle kept, when it did not end in time.
// A null handle: true.
bool StopWorker(HANDLE& thread, DWORD timeoutMs, HWND window);

// Runs job on a thread of its own and waits for it to end, with window kept
// alive meanwhile as StopWorker keeps it: a talk with an instrument that
// waits for replies never freezes the window. The job bounds its own waits
// (each read has its reply time-out), so the wait ends when it does. It must
// touch no window (it reports through what it returns to the caller); a
// thread-local setting of the caller's does not follow it there. When no
// thread can be started the job runs on the calling thread.
void RunWhileAnswering(HWND window, const std::function<void()>& job);

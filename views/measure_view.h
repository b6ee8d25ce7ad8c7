#pragma once
// The measure view: the child window of the main window from which the
// operator runs logging. Its window procedure receives the rows of a run
// (111, 117, 166), the auto-append countdown (185) and the refresh (112),
// and handles the logging buttons: START/STOP/PAUSE, CLEAR LOG, ZERO,
// APPEND, the interval source and high-speed mode.
#include <windows.h>

#include <cstdint>

// What the view needs of the frame, which owns the timer service and the
// configuration panel. Set once at start; a missing entry is skipped.
struct MeasureViewServices {
    // Starts the auto-append timer: 14045 every period to the view, the time
    // left as 185 in between. Called on the measurement thread. Returns the
    // timer's id.
    uint32_t (*startAutoAppend)(HWND view, int32_t seconds) = nullptr;
    void (*stopAutoAppend)(uint32_t id) = nullptr;
    // Shows the configuration panel's page again (its model changed).
    void (*refreshConfigPanel)() = nullptr;
    // The "Export" button: the results to a CSV file the operator chooses.
    void (*saveResultsAsCsv)(HWND view) = nullptr;
};
void SetMeasureViewServices(const MeasureViewServices& services);

LRESULT CALLBACK MeasureViewWndProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam);

// The measure view's WM_COMMAND handler; false for a command it does not
// handle.
bool HandleMeasureViewCommand(HWND view, WPARAM wParam, LPARAM lParam);

// A press of START/STOP/PAUSE: starts, pauses or stops a run, reading the
// view's controls here on the user-interface thread.
void StartStopLogging(HWND view);

// Ends a logging run that is still going (RunState 2) as STOP would, without
// touching the view: for closing the program. Waits for the measurement
// thread at most timeoutMs; false when it did not end in that time.
bool EndActiveRun(uint32_t timeoutMs);

// Clears the results of the run: results file, rows, list lines, trend
// points, elapsed time; gives the menus back.
void ClearResults(HWND view);

// The ids of the view's controls that the frame refers to.
constexpr int kRunButton = 14034;
constexpr int kElapsedTimeField = 14044;
constexpr int kResultsList = 14023;

#pragma once
// A logging run: its parameter block, the measurement thread that prepares
// every instrument, drives one of the three poll loops and ends the run on
// the instruments, the completion routine of the run's waitable timer, the
// THD and integrator set-up before a run, the zeroing of the integrators,
// and the start and stop decisions of the run button as plain functions.
//
// The measurement thread never touches a window and never shows a message:
// whatever it has to tell (rows, a run that could not be prepared, memory
// running out) it posts to the results window, and the user-interface
// thread does the rest. Everything it needs of the window is read on the
// user-interface thread before it starts and handed over in the block.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "logging/multilog.h"

constexpr int kRunInstruments = 4;

// Commands (WM_COMMAND ids, lParam as given) posted to the results window.
constexpr int kNewRowCommand = 111;           // lParam: index of the row appended to the results file
constexpr int kHighSpeedRowCommand = 166;     // lParam: a heap ResultRow (new) that the receiver owns
// The run could not be prepared; lParam: RunFailureCode(reason, slot). The
// thread has ended its run on the instruments; RunState is left as it was,
// so the next press of the button completes the stop.
constexpr int kRunFailedCommand = 167;
// No memory for a high-speed row: the thread has ended (exit code -1); the
// receiver tells the operator, salvages the memory rows and closes.
constexpr int kRunOutOfMemoryCommand = 168;
// A row could not be appended to the results file (ResultsFilePath); lParam:
// the Win32 error. The thread has stopped polling and ends its run on the
// instruments; the rows before it are in the file and announced, this one
// and no later one. The receiver tells the operator and completes the stop.
constexpr int kRowNotWrittenCommand = 169;
// The THD and integrator set-up of a run started from the run button changed
// an instrument's configuration model: the panel shows its page again.
constexpr int kRefreshPanelCommand = 170;

// Round after round of readings was dropped, with no row formed since the
// run began or since its last row, because an instrument returned another
// number of values than its list asks for: it logs nothing. Posted once per
// run; lParam: the slot.
// The run goes on (the receiver tells the operator).
constexpr int kCountMismatchCommand = 177;
// The operator's message for a kCountMismatchCommand's lParam.
std::string CountMismatchText(LPARAM slot);

// The run could not be prepared: an instrument's link did not open, it
// refused its multilog list, or it did not answer within its reply time-out.
enum class RunFailure : int { LinkNotOpened = 1, ListRefused = 2, NoAnswer = 3 };
inline LPARAM RunFailureCode(RunFailure reason, int slot) { return static_cast<LPARAM>(reason) * 16 + slot; }
// The operator's message for a kRunFailedCommand's lParam.
std::string RunFailureText(LPARAM code);

// The parameter block of the current run (the global LoggingRun). Filled on
// the user-interface thread before the thread starts; afterwards the
// measurement thread alone writes it (the user-interface thread reads the
// maths error once the thread has ended).
struct LoggingRunParams {
    HWND ownerWindow = nullptr;    // the main window
    HWND resultsWindow = nullptr;  // the measure view: rows and run reports go here
    HANDLE thread = nullptr;       // the measurement thread, null when none
    // The waitable timer of a timed run, or of the high-speed loop's pause;
    // null when none.
    HANDLE timer = nullptr;
    uint8_t timed = 0;             // 1: timed loop ("Software"), 0: the instruments' speed
    double interval = 0.0;         // seconds, never below 0.002
    uint8_t started[kRunInstruments] = {};  // prepared and taking part in the polls
    uint8_t fast = 0;              // "Freeze Display"
    uint32_t ticks = 0;            // timer periods completed (the completion routine runs on the thread)
    uint8_t resync[kRunInstruments] = {};  // the last reply had the wrong number of values
    uint8_t mathsError = 0;        // the equations failed to prepare, or one failed during the run
    int32_t equationCount = 0;     // equation items of the four selections
    // Manual log with "Auto Append?": its seconds (read on the user-interface
    // thread), 0 otherwise; startAutoAppend (when set) is called with them
    // on the thread once the instruments are prepared.
    int32_t autoAppendSeconds = 0;
    std::function<void(int32_t seconds)> startAutoAppend;
    // The streams' request line and the instruments it goes to (bit k).
    char requestLine[32] = {};
    uint8_t requestSet = 0;
    uint8_t failed = 0;            // preparation failed: no polls
    // The thread first sets up THD and integrators (a run started from the
    // run button, so that no instrument is waited for on the user-interface
    // thread).
    uint8_t setUpInstruments = 0;
    uint8_t rowNotWritten = 0;     // a row could not be written: no more polls
    int32_t countMismatches = 0;   // rounds dropped for a count mismatch since the last row
    uint8_t countMismatchTold = 0; // kCountMismatchCommand was posted
};

// Posts a report of the run's threads to a window. A post that the queue
// refuses is tried again until it is taken, so that no row is dropped; it
// is given up only when the window has gone, or when the run has stopped
// and the queue still refuses it after a while (the window then no longer
// waits for rows). True when the post was taken.
bool PostRunReport(HWND window, int command, LPARAM lParam);

extern LoggingRunParams LoggingRun;

// The high-speed loop's pause in ms (fractions count): 1. Only the benchmark
// changes it, to show the loop under a coarser system timer.
extern std::atomic<double> HighSpeedLoopPause;
// Rows read from instrument k since its request line was last sent.
extern int32_t RowsSinceRequest[kRunInstruments];

// Thread start: fills LoggingRun afresh and starts MeasurementThread. With
// the maths error set (equations could not be prepared) nothing starts. A
// thread still running is not replaced. Returns whether a thread runs; on
// false RunState is RunIdle and the caller shows the maths-errors dialog (maths
// error set) or kThreadFailedText.
// With setUpInstruments the thread runs SetUpThdAndIntegrator before it
// prepares the instruments (and posts kRefreshPanelCommand when the panel
// must show its page again).
bool StartMeasurementThread(HWND owner, HWND resultsWindow, double interval, bool timed, bool fast,
                            int32_t equationCount, int32_t autoAppendSeconds = 0,
                            std::function<void(int32_t)> startAutoAppend = {}, bool setUpInstruments = false);
// Thread procedure (the block as argument); 0, or -1 after running out of memory.
unsigned __stdcall MeasurementThread(void* block);
// Completion routine of the waitable timer: one more period.
void CALLBACK MeasurementTimerProc(void* block, DWORD timerLow, DWORD timerHigh);
// Waits (without time-out) for the measurement thread and closes its handle;
// wait (when given) is the caller's own way of waiting for the handle.
void JoinMeasurementThread(const std::function<void(HANDLE thread)>& wait = {});

// Sends the control byte and "ZERO\n" to every connected instrument, then
// drains 500 ms; opens and closes each link unless linksOpen.
void ZeroIntegrators(bool linksOpen);

// THD formula and integrator mode of every connected instrument, before a
// run (links opened and closed here). Adds the equation items of the four
// selections to equationCount. Returns whether the configuration panel
// must show its page again (the caller, on the user-interface thread).
// stopRequested (when set) is asked before each instrument: true leaves
// the rest alone.
bool SetUpThdAndIntegrator(int32_t& equationCount, const std::function<bool()>& stopRequested = {});
// The equation items of the connected instruments' selections, as
// SetUpThdAndIntegrator counts them.
int32_t RunEquationCount();

// Enters or leaves high-speed mode for the engine: sets HighSpeedMode and
// marks every instrument's list for resending, since the time item and the
// list's form change with the mode.
void SetHighSpeedMode(bool on);

// ---------------------------------------------------------------------------
// The run button's decisions (the measure view reads its controls and shows
// the messages; texts under the caption "Pellucor")

extern const char* const kThreadFailedText;       // "The measurement thread failed!!"
extern const char* const kCsvResultsText;         // "You cannot add to results read in from a CSV file"
extern const char* const kInvalidIntervalText;    // "Please choose a valid measurement interval time in seconds"
extern const char* const kFreezeDisplayText;      // "For measurements under 1 second ..."
extern const char* const kHighSpeedOfferText;     // the question with Yes, No and Cancel
extern const char* const kIndependentWiringText;  // under kIndependentWiringCaption
extern const char* const kIndependentWiringCaption;

// Window time of an instrument in seconds, from its "Speed" (parameter 13)
// and "Window" (parameter 12).
double WindowTimeSeconds(uint32_t seriesCode, int32_t speed, double window);
// Speed value that means "the Window setting": 4 on KZB62 and KZB63, else 5.
int32_t WindowSpeedValue(uint32_t seriesCode);

// What the measure view's controls said when START was pressed.
struct RunStartControls {
    bool instrumentInterval = false;  // radio "Instrument" (kInstrumentRadio); else "Software"
    std::string intervalText;         // edit kIntervalField
    bool freezeDisplay = false;       // kFreezeCheck
    bool autoAppend = false;          // kAutoAppendCheck
    std::string autoAppendText;       // kAutoAppendField
};

// The interval checks of a press that starts a run.
struct RunStartPlan {
    std::string refusal;          // non-empty: show it and start nothing
    double interval = 0.0;
    bool checkFreeze = false;     // the program checks "Freeze Display"
    bool freeze = false;          // "Freeze Display" as it then stands
    bool boldHighSpeed = false;   // give the high-speed button the bold font
    bool offerHighSpeed = false;  // ask kHighSpeedOfferText first
    bool timed = false;
};
RunStartPlan PlanRunStart(const RunStartControls& controls);
// In high-speed mode with more than 18 items in instrument 1's selection:
// the refusal (naming the count); otherwise empty.
std::string CheckHighSpeedItems();
// Manual log with "Auto Append?": the seconds (1 to 86400) or the refusal.
std::string CheckAutoAppend(const RunStartControls& controls, int32_t* seconds);
// Whether the independent-wiring warning is due (at most once per program
// run); marks it shown.
bool TakeIndependentWiringWarning();
// Whether any of the four selections holds integrated items.
bool AnySelectionIntegrates();

// Ends a running run (RunLogging): comms-log line, RunPaused in
// ModeRealTimeTable and RunIdle otherwise, waits for the thread (through
// wait, when given: the caller's own way of waiting for the thread's
// handle). Returns the maths error flag.
bool StopLoggingRun(const std::function<void(HANDLE thread)>& wait = {});
// Writes a marker line of a run to the comms log: the local time
// ("%02d:%02d:%02d.%03d"), a tab, the text and a line end.
void LogRunEvent(const char* what);

// A press while a scheduled test runs: comms-log line, ScheduledTestActive
// cleared (the scheduler ends the test).
void StopScheduledTest();
// The start proper after the checks: RunLogging and the thread, which sets
// up THD and integrators itself (the panel is told by kRefreshPanelCommand).
// Returns whether the thread started.
bool BeginLoggingRun(HWND owner, HWND resultsWindow, const RunStartPlan& plan, int32_t autoAppendSeconds,
                     std::function<void(int32_t)> startAutoAppend);

// Tests only: how long a run waits for each reply of an instrument (5 s;
// 0 puts that back), so that a test of a silent instrument need not wait
// the whole of it.
void SetRunReplyTimeout(uint32_t milliseconds);

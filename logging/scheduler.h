#pragma once
// Scheduled testing: a list of timed logging runs ("tests") run unattended.
// The Scheduler dialog builds the schedule; a scheduler thread waits for each
// test's start in the Schedule Progress dialog, starts a logging run with the
// test's selections, stops it at the test's end and goes on with the next.
// Each test's rows go to a file of their own in the chosen directory.
//
// The scheduler thread does no window work of the main window or its views:
// what a test's start and end ask of them (menus, the results list and
// panels, the configuration panel, the run button, clearing the results) is
// posted to the main window as steps (kScheduledTestStepCommand), which the
// user-interface thread takes in the order of its queue, among the rows the
// measurement thread posts. So a test's rows are filed before its end step,
// and the next test's begin step, which names the file for its rows, comes
// after them.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <list>
#include <cstdio>
#include <string>
#include <vector>

#include "base/timeutil.h"
#include "logging/csv_files.h"
#include "logging/multilog.h"
#include "logging/result_row.h"
#include "logging/results_file.h"

// One test of the schedule (in memory only).
struct ScheduledTest {
    SYSTEMTIME start{};
    SYSTEMTIME end{};
    float interval = 1.0f;   // seconds
    int32_t speed = 2;       // 0 "Very slow" .. 4 "Very Fast", 5 "Window"
    uint8_t timed = 1;       // 1 "Software", 0 "Instrument"
    uint8_t freezeDisplay = 0;
    MultilogRecord records[kMultilogSlotCount]{};
};

constexpr int kWindowSpeed = 5;
constexpr int kSpeedCount = 6;
extern const char* const kSpeedNames[kSpeedCount];
// The nominal interval of speeds 0 to 4 in seconds.
extern const float kSpeedIntervals[kSpeedCount - 1];

// The schedule, sorted by start (ScheduledTestLess).
extern std::list<ScheduledTest> ScheduledTests;
// The test being run (a copy taken from the schedule by the progress dialog).
extern ScheduledTest CurrentTest;
// The directory of the tests' result files; kept for the program's run.
extern char ScheduleExportDir[MAX_PATH];

// ---------------------------------------------------------------------------
// Plain rules

// The time plus minutes, carrying into hours, days, months and years.
SYSTEMTIME AddMinutes(const SYSTEMTIME& time, int minutes);

// 0 when the test may join the schedule, else the code of the first check
// that fails (1, 8, 6, 7, 9, 2, 3, 4, 5), against now and the schedule given.
int ValidateScheduledTestAt(const ScheduledTest& test, const SYSTEMTIME& now, const std::list<ScheduledTest>& schedule);
// The same against the local time and ScheduledTests.
int ValidateScheduledTest(ScheduledTest test);
// The message line for a code; empty for 0.
std::string ScheduleRefusalText(int code);
bool ScheduledTestLess(ScheduledTest a, ScheduledTest b);
// A row of the schedule list: start, end and the interval or speed.
std::string ScheduleRowText(const ScheduledTest& test);
// The result file of a test that started at start, in directory.
std::string ScheduledTestFileName(const char* directory, const SYSTEMTIME& start);
// The "Speed" value sent for speed on the series: KZB62 and KZB63 know no
// "Very Fast" and take "Window" as 4.
int32_t InstrumentSpeedValue(uint32_t seriesCode, int32_t speed);
// The settings an "Instrument" test sends to an instrument of the series:
// "config,13,<speed>\n", and for "Window" "config,12,<window time>\n".
std::vector<std::string> ScheduledSpeedCommands(uint32_t seriesCode, const ScheduledTest& test);

// A number with optional SI multiplier letters ("200m" 0.2, "2,5" 2.5,
// "1.5E+3"); valid (when given) is cleared by a character that does not
// belong.
double ParseSiNumber(const char* text, uint8_t* valid = nullptr);

// ---------------------------------------------------------------------------
// The scheduler thread and its steps

// The scheduler thread's block.
struct SchedulerBlock {
    std::atomic<uint8_t> running{0};
    HWND owner = nullptr;         // the main window
    HWND resultsWindow = nullptr; // the measure view: the rows go there
    HANDLE thread = nullptr;
    HANDLE stepDone = nullptr;    // set by the user-interface thread after an end step
    // Set by a begin step whose test must not start (TakeScheduledTestStep).
    std::atomic<uint8_t> testRefused{0};
};
extern SchedulerBlock Scheduler;

// Posted to the owner: WM_COMMAND with this id, lParam a ScheduledTestStep.
constexpr int kScheduledTestStepCommand = 187;
enum ScheduledTestStep : int {
    kStepBegin = 1,    // the test's selections and equations taken up (TakeScheduledTestStep, which lets the
                       // scheduler go on), menus greyed, the results list and panels made ready
    kStepShowPanel,    // the configuration panel shows its page again; then AcknowledgeScheduledStep
    kStepRunning,      // the run button reads "STOP"
    kStepEnd,          // the results cleared, the run button reads "START"; then AcknowledgeScheduledStep
    kStepMathsErrors,  // the test's equations failed (maths.log): the operator is shown them
};

// The start of the test whose rows the user-interface thread files now; set
// by TakeScheduledTestStep for a begin step, in the order of the queue.
extern SYSTEMTIME ScheduledRowsStart;
// What taking a step leaves to the user-interface thread.
struct ScheduledStepTaken {
    // A begin step whose test does not start: rows cleared but not deleted
    // are still in the results file, and could not be moved aside. The
    // step's window work is not done either.
    bool testRefused = false;
    // What the operator is to be told once the step is done, so that the
    // schedule never waits on the answer. Empty when nothing.
    ResultsFileNote note;
};
// The logging engine's part of a step, on the user-interface thread, before
// the window work: a begin step first moves aside rows of ours left in the
// results file while there are no results (an earlier clear's delete
// failed), so that the test's rows begin at index 0; it then puts the
// test's selections into MultilogRecords and prepares their equations here,
// where the views read them, binds the file for the rows that follow, and
// lets the scheduler thread go on with the instruments.
ScheduledStepTaken TakeScheduledTestStep(int step);
// The user-interface thread has done an end or panel step's window work.
void AcknowledgeScheduledStep();

// How the rows of a test reach its file: the heading before its first row
// and each row, in the CSV log's format (tests may watch the rows in a form of their
// own). Unset entries write nothing.
struct ScheduledFileFormat {
    void (*heading)(FILE* file) = WriteCsvHeader;
    void (*row)(FILE* file, const ResultRow& row, int64_t index) = WriteCsvRow;
};
extern ScheduledFileFormat ScheduledTestFileFormat;
// Row n of a test (row dispatch, data mode 2): appended to the file of
// ScheduledRowsStart, the heading first when the file is empty, as the CSV
// log appends (AppendCsvText). False, with the Win32 error in *error when asked for,
// when the row could not be written; *path (when asked for) names the file.
bool AppendScheduledTestRow(int64_t n, const ResultRow& row, DWORD* error = nullptr, std::string* path = nullptr);

// START in data mode 2: the Scheduler dialog over owner; Start starts the
// scheduler thread.
void OpenScheduler(HWND owner, HWND resultsWindow);
// Starts SchedulerThread for the schedule (owner the main window, results
// the measure view). False when a scheduler already runs or the thread
// cannot start.
bool StartScheduler(HWND owner, HWND resultsWindow);
// Ends the schedule from outside (closing the program): the current test
// stops, no progress dialog waits any more; waits for the thread at most
// timeoutMs. True when no scheduler thread is left.
bool StopScheduler(uint32_t timeoutMs);
unsigned __stdcall SchedulerThread(void* block);

// ---------------------------------------------------------------------------
// Dialogs

// "Scheduler" (template 183): ends with 1 (Start), 2 (Cancel) or 8 (closed).
INT_PTR CALLBACK SchedulerDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// "Schedule Progress" (template 184): ends with kStartTestResult when a test
// is to start (CurrentTest), 2 when the schedule ends or is cancelled.
constexpr int kStartTestResult = 1459;
INT_PTR CALLBACK ScheduleProgressDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

#pragma once
// The state of logging runs that the window, the scheduler and the
// measurement thread share without locks: each value is written by one side
// and read by the other, so each is an atomic.
#include <atomic>
#include <cstdint>

// The values of RunState. A press of the run button stops a run by setting
// RunPaused or RunIdle.
enum RunStateValue : int32_t {
    RunIdle = 0,
    RunScheduledTest = 1,      // a scheduled test running
    RunLogging = 2,            // a logging run going
    RunPaused = 3,
    RunHarmonicsDownload = 4,  // the harmonics download running
    RunScopeCapture = 5,       // continuous oscilloscope capture running
};
extern std::atomic<int32_t> RunState;
// The values of DataMode, where result rows go; mode m is the data-mode
// radio button kManualLogRadio + m.
enum DataModeValue : int32_t {
    ModeManualLog = 0,         // "Manual log"
    ModeRealTimeTable = 1,     // "Log real time table"
    ModeScheduledTesting = 2,  // "Scheduled testing"
    ModeDirectCsv = 3,         // "Direct log to .CSV"
    ModeOverwriteCsv = 4,      // "Overwrite .CSV"
};
extern std::atomic<int32_t> DataMode;
// Set while high-speed mode is on: only instrument 1 is logged, it streams
// binary readings, and rows are kept in memory.
extern std::atomic<uint8_t> HighSpeedMode;
// A scheduled test is in progress (set and cleared by the scheduler, cleared
// by a manual stop).
extern std::atomic<uint8_t> ScheduledTestActive;
// The measurement thread has prepared the instruments, or has given up.
extern std::atomic<uint8_t> SetupDone;
// A scheduled test (RunScheduledTest) has not taken its links yet: it waits
// for the panel to write the Mode its set-up chose. RunState stays
// RunScheduledTest meanwhile, so the run button still stops the schedule.
extern std::atomic<uint8_t> SchedulerLinksLent;

// Whether a run or a view's worker holds the instruments' links now: a
// paused run holds none, nor a scheduled test that has lent them.
bool RunHoldsLinks();

// Whether a logging run (or a scheduled test not yet stopped) should go on:
// false once STOP or the run button has ended it.
bool RunGoesOn();

#pragma once
// The state of logging runs that the window, the scheduler and the
// measurement thread share without locks: each value is written by one side
// and read by the other, so each is an atomic.
#include <atomic>
#include <cstdint>

// 0 idle, 1 scheduled test running, 2 running, 3 paused, 4 harmonics
// download running, 5 continuous oscilloscope capture running. A press of
// the run button stops a run by setting 3 or 0.
extern std::atomic<int32_t> RunState;
// Where result rows go: 0 "Manual log", 1 "Log real time table", 2
// "Scheduled testing", 3 "Direct log to .CSV", 4 "Overwrite .CSV".
extern std::atomic<int32_t> DataMode;
// Set while high-speed mode is on: only instrument 1 is logged, it streams
// binary readings, and rows are kept in memory.
extern std::atomic<uint8_t> HighSpeedMode;
// A scheduled test is in progress (set and cleared by the scheduler, cleared
// by a manual stop).
extern std::atomic<uint8_t> ScheduledTestActive;
// The measurement thread has prepared the instruments, or has given up.
extern std::atomic<uint8_t> SetupDone;
// A scheduled test (RunState 1) has not taken its links yet: it waits for
// the panel to write the Mode its set-up chose. RunState stays 1 meanwhile,
// so the run button still stops the schedule.
extern std::atomic<uint8_t> SchedulerLinksLent;

// Whether a run or a view's worker holds the instruments' links now: a
// paused run holds none, nor a scheduled test that has lent them.
bool RunHoldsLinks();

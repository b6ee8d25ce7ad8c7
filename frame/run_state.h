#pragma once
// The state of logging runs that the window, the scheduler and the
// measurement thread share without locks: each value is written by one side
// and read by the other.
#include <cstdint>

// 0 idle, 1 scheduled test running, 2 running, 3 paused, 4 harmonics
// download running, 5 continuous oscilloscope capture running.
extern volatile int32_t RunState;
// Where result rows go: 0 "Manual log", 1 "Log real time table", 2
// "Scheduled testing", 3 "Direct log to .CSV", 4 "Overwrite .CSV".
extern volatile int32_t DataMode;

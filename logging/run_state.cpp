#include "logging/run_state.h"

std::atomic<int32_t> RunState{0};
std::atomic<int32_t> DataMode{0};
std::atomic<uint8_t> HighSpeedMode{0};
std::atomic<uint8_t> ScheduledTestActive{0};
std::atomic<uint8_t> SetupDone{0};

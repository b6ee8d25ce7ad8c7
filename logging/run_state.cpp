/*
 * Holds the atomics that threads share about a run, and answers two questions from them.
 */
#include "logging/run_state.h"

std::atomic<int32_t> RunState{RunIdle};
std::atomic<int32_t> DataMode{ModeRealTimeTable};
std::atomic<uint8_t> HighSpeedMode{0};
std::atomic<uint8_t> ScheduledTestActive{0};
std::atomic<uint8_t> SetupDone{0};
std::atomic<uint8_t> SchedulerLinksLent{0};

bool RunHoldsLinks()
{
    // Loaded once, so both comparisons judge the same state.
    const int32_t state = RunState.load();
    if (state == RunScheduledTest) return SchedulerLinksLent.load() == 0;
    return state != RunIdle && state != RunPaused;
}

bool RunGoesOn()
{
    const int32_t state = RunState.load();
    // Clearing ScheduledTestActive ends a test while RunState still reads RunScheduledTest.
    return state == RunLogging || (state == RunScheduledTest && ScheduledTestActive.load());
}

#pragma once
// The three poll loops of a logging run and the row pipeline they share:
// the replies of the instruments become one ResultRow (cells, time stamps,
// the program's own integration and averaging, equations), which is
// appended to the results file and announced (timed and free-running), or
// posted as a heap copy (high-speed).
//
// Elapsed times and integration intervals come from the monotonic clock
// (GetTimeMs): a change of the local clock (daylight saving) cannot shift or
// reverse them. The rows still carry the local calendar time and its
// FILETIME as taken at the reading.
#include <windows.h>

#include <cstdint>
#include <functional>

#include "logging/result_row.h"
#include "logging/run_control.h"

// The row being assembled (AcquiredRow) belongs to the maths engine, whose
// equation variables are bound to its cells and to its elapsed double.
#include "logging/maths_engine.h"

// The first row of the present results: its local FILETIME (0 when the
// results are cleared) and the monotonic time it was taken at.
extern uint64_t LoggingRunStartTime;
extern uint64_t LoggingRunStartMs;

// The running integral of each instrument's value (instrument, phase 1 to
// 11, parameter code 0 to 89) in value x hours.
constexpr int kAccumulatorPhases = 12;
constexpr int kAccumulatorCodes = 90;
extern double Accumulators[kRunInstruments][kAccumulatorPhases][kAccumulatorCodes];
// The milliseconds each instrument's accumulators have integrated over:
// what an averaged item divides by. A pause is not integrated, so it does
// not count.
extern double IntegratedMs[kRunInstruments];

// Clears the run times, the accumulators and their integrated times
// (clearing the results, entering high-speed mode).
void ResetRowPipeline();
// The accumulators and their integrated times as the last row of results
// reloaded from the file shows them, for the selections that the program
// integrates itself (integrated items beside THD items), so that a run
// appended to the rows goes on from their integrals and averages. An
// average's integral and the time integrated over come back from an
// integral of the same value shown beside it. False when some average
// cannot be given back.
bool RestoreAccumulators(const ResultRow& last);

// The monotonic clock that the rows' elapsed times and integration
// intervals are taken from: GetTimeMs, unless a test puts another in its
// place (null puts GetTimeMs back).
using RunClock = uint64_t (*)();
void SetRunClock(RunClock clock);
uint64_t RunClockMs();

// The time-stamp state of one poll loop, kept from poll to poll.
struct InstrumentClock {
    bool initialised = false;
    uint64_t startSeen = 0;       // LoggingRunStartMs when it last looked
    bool haveReading = false;     // the first reading has been taken
    int source = -1;              // the instrument whose counter was read
    uint64_t previous = 0;        // the previous counter value
    uint64_t previousMs = 0;      // the monotonic time of that reading
    uint64_t accumulated = 0;     // milliseconds counted so far
};

// The instrument's time counter, which wraps at 2^20 ms (17.5 minutes).
constexpr uint64_t kInstrumentCounterWrap = 1048576;

// The elapsed milliseconds of a reading through the loop's clock: the
// counter of instrument `source`, read at monotonic time nowMs. The first
// reading counts from sinceStartMs, the time since the first row of the
// present results (0 for new results, the time already logged for rows
// reloaded from an earlier run). Between two readings of one instrument the
// counter's step counts, with as many whole wraps as the monotonic clock's
// step holds; between readings of two instruments, whose counters have
// nothing in common, the monotonic clock's step.
uint64_t CountInstrumentTime(InstrumentClock& clock, int source, uint64_t counter, uint64_t nowMs,
                             uint64_t sinceStartMs);

// One poll loop's pipeline state.
struct PollLoopState {
    InstrumentClock clock;
    uint64_t lastRowMs = 0;       // monotonic time of the previous row
    // The next row starts the integration afresh (the first row of a run):
    // a resumed run does not integrate across its pause, and a loop that
    // has formed no row has no time to integrate from.
    bool restartIntegration = true;
};

// Where the row goes: the results file and command 111, or a heap copy and
// command 166.
enum class RowDestination { ResultsFile, Memory };

// What became of a reading.
enum class RowOutcome {
    Formed,          // a row was appended / posted
    FrequencyLimit,  // a frequency item exceeded its limit: no row
    OutOfMemory,     // no heap copy could be made: the run must end
    NotWritten,      // the results file refused the row: reported, the run must end
};

// Marks every loop's next row as the first of a run (the thread, as a run
// starts).
void RestartIntegration();


// Whether the lists start with the time item, by loop.
bool TimedLoopTimeItem();

// The number of values instrument k's list returns (time item included).
int ExpectedValueCount(int k, int t);

// Runs the pipeline on the reply values of each instrument (values[k][0] is
// the time counter when t is 1; instruments not read hold zeros). only: the
// single instrument that was read (-1: every one started in the run). The
// time counter is taken from the first instrument read, so that rows go on
// counting whichever instruments log.
RowOutcome FormRow(const double (&values)[kRunInstruments][kMaxMultilogItems + 1], int t, int only,
                   PollLoopState& state, RowDestination destination, LoggingRunParams& run);

// One poll of the timed loop: at most one row, appended and announced.
void PollTimedResults(LoggingRunParams& run);
// One pass of the free-running loop: one line from every started
// instrument, so that their streams stay in step (a line with the wrong
// number of values forms no row, but the others' lines of that round are
// read all the same). Returns the instruments (bit k) to drain and ask
// again: every one when one of them sent nothing within its reply time-out
// or a frequency was over its limit; 0 normally.
uint8_t PollFreeRunningResults(LoggingRunParams& run);
// One read of the high-speed loop: whether instrument 1 must be asked
// again. *outOfMemory is set when the run must end.
bool PollFastBinaryResults(LoggingRunParams& run, bool* outOfMemory);

// The loops' own states (each loop keeps its clock and last row time for
// the whole program run).
extern PollLoopState TimedLoopState;
extern PollLoopState FreeRunningLoopState;
extern PollLoopState FastLoopState;

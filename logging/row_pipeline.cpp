#include "logging/row_pipeline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/seams.h"
#include "base/settings.h"
#include "base/strings.h"
#include "base/timeutil.h"
#include "config/instrument_config.h"
#include "link/comms_log.h"
#include "link/link.h"
#include "link/slots.h"
#include "logging/maths_engine.h"
#include "logging/multilog_setup.h"
#include "logging/results_file.h"
#include "logging/run_state.h"

uint64_t LoggingRunStartTime = 0;
uint64_t LoggingRunStartMs = 0;
double Accumulators[kRunInstruments][kAccumulatorPhases][kAccumulatorCodes];
double IntegratedMs[kRunInstruments];
PollLoopState TimedLoopState;
PollLoopState FreeRunningLoopState;
PollLoopState FastLoopState;

namespace {

constexpr int kFrequencyCode = 1;
constexpr int kDataReplySize = 16;  // "DAV?": up to 15 bytes
constexpr int kReplyTextSize = 127;
constexpr int kFreeRunningRenewal = 49;
constexpr int kFastRenewal = 2000;
// Rounds of readings dropped for a count mismatch, with no row formed since
// the run began or since its last row, before the operator is told.
constexpr int kMismatchedRoundsToTell = 5;

RunClock g_runClock = nullptr;  // null: GetTimeMs

// Instrument k is read in this run.
bool Started(const LoggingRunParams& run, int k) { return run.started[k] != 0; }

bool IsIntegratedCode(int code) { return (code >= 19 && code <= 22) || (code >= 24 && code <= 27); }
bool IsAveragedCode(int code) { return code == 23 || (code >= 28 && code <= 36) || code == 39 || code == 40; }

// The selection's integrated and averaged cells are the program's own: the
// instrument cannot integrate while it computes THD.
bool IntegratesInProgram(const MultilogRecord& record) { return record.integratedCount > 0 && record.thdCount > 0; }

// The accumulator an integrated or averaged item shows, or null.
double* AccumulatorOf(int k, const MultilogItem& item)
{
    if (item.phase < 1 || item.phase >= kAccumulatorPhases) return nullptr;
    const int source = GetIntegralSourceCode(item.code);
    if (source < 0 || source >= kAccumulatorCodes) return nullptr;
    return &Accumulators[k][item.phase][source];
}

int32_t ConfigInt(int k, int id)
{
    instrument_config* config = SlotConfigs[k];
    if (!config) return 0;
    return config->GetValueInt(id, nullptr);
}

double ConfigDouble(int k, int id)
{
    instrument_config* config = SlotConfigs[k];
    if (!config) return 0.0;
    double value = 0.0;
    config->GetValueDouble(id, &value);
    return value;
}

// The position of each item among the values the instrument returns (the
// time item not counted): parameters and analogue inputs take one each, in
// record order; -1 for the others.
void ValuePositions(const MultilogRecord& record, int (&positions)[kMaxMultilogItems])
{
    const int count = std::clamp(record.itemCount, 0, kMaxMultilogItems);
    int j = 0;
    for (int i = 0; i < kMaxMultilogItems; ++i) {
        int32_t code = record.items[i].code;
        positions[i] = (i < count && (IsParameterCode(code) || IsVloInputCode(code))) ? j++ : -1;
    }
}

const VloInputDef* InputOf(const MultilogRecord& record, int32_t code)
{
    if (!IsVloInputCode(code)) return nullptr;
    int32_t number = code - kVloInputCodeBase;
    return number >= 1 && number <= kMaxVloNumber ? &record.inputs[number] : nullptr;
}

// Step A for instrument k; false when its frequency is over the limit.
bool AssembleCells(int k, const double* v, int t)
{
    const MultilogRecord& record = MultilogRecords[k];
    const int count = std::clamp(record.itemCount, 0, kMaxMultilogItems);
    int positions[kMaxMultilogItems];
    ValuePositions(record, positions);
    const double limit = GetFrequencyLimit(InstrumentSlots[k].seriesCode, kFrequencyCode);
    double* cells = AcquiredRow.values[k];
    for (int i = 0; i < count; ++i) {
        const int32_t code = record.items[i].code;
        if (code == kFrequencyCode && limit >= 0.0 && positions[i] >= 0 && v[t + positions[i]] > limit) return false;
        if (IsParameterCode(code)) {
            cells[i] = v[t + positions[i]];
        } else if (const VloInputDef* input = InputOf(record, code)) {
            cells[i] = v[t + positions[i]] * input->scale;
        } else if (IsVloInputCode(code)) {
            cells[i] = v[t + positions[i]];
        }
    }
    if (record.vloOutputDefCount == 0) return true;
    for (int i = 0; i < count; ++i) {
        const int32_t code = record.items[i].code;
        if (!IsVloOutputCode(code)) continue;
        const int32_t number = code - kVloOutputCodeBase;
        if (number < 1 || number > kMaxVloNumber) continue;
        const VloOutputDef& output = record.outputs[number];
        int index = -1;
        if (FindReplyPosition(record, output.sourceCode, output.sourcePhase, &index) < 0) continue;
        if (index < 0 || index >= kMaxMultilogItems || positions[index] < 0) continue;
        double scale = 1.0;
        if (const VloInputDef* input = InputOf(record, record.items[index].code)) scale = input->scale;
        cells[i] = (v[t + positions[index]] - output.zeroOffset) * output.scale * scale;
    }
    return true;
}

// A round of readings formed no row because instrument k returned another
// number of values than its list asks for (a reply came, but not the one
// expected). A short run of these is a resynchronisation; a run that forms
// no row through several logs nothing while it looks busy (a list on the
// instrument that is not the record's: from its start, or from the moment
// another unit took the slot or the instrument lost its list), so the
// operator is told, once.
void NoteCountMismatch(LoggingRunParams& run, int k)
{
    if (run.countMismatchTold || ++run.countMismatches < kMismatchedRoundsToTell) return;
    run.countMismatchTold = 1;
    PostRunReport(run.resultsWindow, kCountMismatchCommand, k);
}

// Step C.
void Integrate(int only, uint64_t nowMs, bool restart, bool everyIntegrating, PollLoopState& state)
{
    if (restart) state.lastRowMs = nowMs;
    const double dt = static_cast<double>(nowMs - state.lastRowMs);
    for (int k = 0; k < kRunInstruments; ++k) {
        if (only >= 0 && k != only) continue;
        const MultilogRecord& record = MultilogRecords[k];
        const bool replaces = IntegratesInProgram(record);
        if (!replaces && !(everyIntegrating && record.integratedCount > 0)) continue;
        const int count = std::clamp(record.itemCount, 0, kMaxMultilogItems);
        double* cells = AcquiredRow.values[k];
        for (int i = 0; i < count; ++i) {
            const MultilogItem& item = record.items[i];
            if (item.code < 0 || item.code >= kAccumulatorCodes || item.phase < 1 || item.phase >= kAccumulatorPhases)
                continue;
            Accumulators[k][item.phase][item.code] += cells[i] * dt / 3600000.0;
        }
        IntegratedMs[k] += dt;
        if (!replaces) continue;
        for (int i = 0; i < count; ++i) {
            const MultilogItem& item = record.items[i];
            const double* accumulator = AccumulatorOf(k, item);
            if (!accumulator) continue;
            const double integral = *accumulator;
            if (IsIntegratedCode(item.code)) {
                cells[i] = integral;
            } else if (IsAveragedCode(item.code)) {
                cells[i] = integral * 3600000.0 / (IntegratedMs[k] == 0.0 ? 1.0 : IntegratedMs[k]);
            }
        }
    }
    state.lastRowMs = nowMs;
}

}  // namespace

void SetRunClock(RunClock clock) { g_runClock = clock; }

uint64_t RunClockMs() { return g_runClock ? g_runClock() : GetTimeMs(); }

uint64_t CountInstrumentTime(InstrumentClock& clock, int source, uint64_t counter, uint64_t nowMs,
                             uint64_t sinceStartMs)
{
    if (!clock.initialised) {
        clock.initialised = true;
        clock.startSeen = LoggingRunStartMs;
    } else if (LoggingRunStartMs != clock.startSeen) {
        clock.accumulated = 0;
        clock.previous = 0;
        clock.haveReading = false;
        DebugOutput("\n###############################\nRESET\n###############################\n");
        clock.startSeen = LoggingRunStartMs;
    }
    if (!clock.haveReading) {
        clock.haveReading = true;
        clock.accumulated = sinceStartMs;
        DebugOutput("\n###############################\nTICK ZERO\n###############################\n");
    } else {
        const uint64_t stepMs = nowMs > clock.previousMs ? nowMs - clock.previousMs : 0;
        if (source != clock.source) {
            clock.accumulated += stepMs;
        } else {
            uint64_t counted;
            if (counter < clock.previous) {
                counted = counter + kInstrumentCounterWrap - clock.previous;  // the counter wrapped
                DebugOutput("\n###############################\nCOUNT\n###############################\n");
            } else {
                counted = counter - clock.previous;
            }
            // A span longer than the wrap (a long interval, a pause) holds
            // whole wraps that the counter cannot show: as many as bring
            // its step nearest the monotonic clock's.
            if (stepMs > counted)
                counted += (stepMs - counted + kInstrumentCounterWrap / 2) / kInstrumentCounterWrap *
                           kInstrumentCounterWrap;
            clock.accumulated += counted;
        }
    }
    clock.source = source;
    clock.previous = counter;
    clock.previousMs = nowMs;
    return clock.accumulated;
}

void RestartIntegration()
{
    for (PollLoopState* state : {&TimedLoopState, &FreeRunningLoopState, &FastLoopState})
        state->restartIntegration = true;
}

void ResetRowPipeline()
{
    LoggingRunStartTime = 0;
    LoggingRunStartMs = 0;
    std::memset(Accumulators, 0, sizeof Accumulators);
    std::memset(IntegratedMs, 0, sizeof IntegratedMs);
}

bool RestoreAccumulators(const ResultRow& last)
{
    std::memset(Accumulators, 0, sizeof Accumulators);
    std::memset(IntegratedMs, 0, sizeof IntegratedMs);
    bool whole = true;
    for (int k = 0; k < kRunInstruments; ++k) {
        const MultilogRecord& record = MultilogRecords[k];
        if (!IntegratesInProgram(record)) continue;
        const int count = std::clamp(record.itemCount, 0, kMaxMultilogItems);
        const MultilogItem* items = record.items;
        const double* cells = last.values[k];
        // Which accumulators the row gives back (AccumulatorOf's ranges).
        bool known[kAccumulatorPhases][kAccumulatorCodes] = {};
        auto knownOf = [&known](const MultilogItem& item) -> bool& {
            return known[item.phase][GetIntegralSourceCode(item.code)];
        };
        // The integrals the row shows.
        for (int i = 0; i < count; ++i) {
            double* accumulator = AccumulatorOf(k, items[i]);
            if (!accumulator || !IsIntegratedCode(items[i].code) || !std::isfinite(cells[i])) continue;
            *accumulator = cells[i];
            knownOf(items[i]) = true;
        }
        // The time integrated over, from an average whose integral is shown
        // too; then the integrals of the other averages from it.
        double ms = 0.0;
        bool averages = false;
        for (int i = 0; i < count; ++i) {
            const double* accumulator = AccumulatorOf(k, items[i]);
            if (!accumulator || !IsAveragedCode(items[i].code)) continue;
            averages = true;
            const double time = *accumulator * 3600000.0 / cells[i];
            if (knownOf(items[i]) && std::isfinite(time) && time > 0.0) ms = time;
        }
        for (int i = 0; i < count && ms > 0.0; ++i) {
            double* accumulator = AccumulatorOf(k, items[i]);
            if (!accumulator || !IsAveragedCode(items[i].code) || knownOf(items[i])) continue;
            *accumulator = cells[i] * ms / 3600000.0;
            knownOf(items[i]) = std::isfinite(*accumulator);
        }
        for (int i = 0; i < count; ++i) {
            if (AccumulatorOf(k, items[i]) && IsAveragedCode(items[i].code) && !knownOf(items[i])) whole = false;
        }
        if (averages && ms <= 0.0) whole = false;
        IntegratedMs[k] = ms;
    }
    return whole;
}

bool TimedLoopTimeItem()
{
    uint32_t series = InstrumentSlots[0].seriesCode;
    return series != SeriesKzb62 && series != SeriesKzb63 && InstrumentTimeStamps;
}

int ExpectedValueCount(int k, int t)
{
    const MultilogRecord& record = MultilogRecords[k];
    return record.itemCount - record.excludedCount - record.equationCount + t;
}

RowOutcome FormRow(const double (&values)[kRunInstruments][kMaxMultilogItems + 1], int t, int only,
                   PollLoopState& state, RowDestination destination, LoggingRunParams& run)
{
    // A. Assembly.
    std::memset(&AcquiredRow, 0, sizeof AcquiredRow);
    for (int k = 0; k < kRunInstruments; ++k) {
        if (only >= 0 && k != only) continue;
        if (!AssembleCells(k, values[k], t)) return RowOutcome::FrequencyLimit;
    }

    // B. Time stamps: the local calendar time as taken, elapsed times from
    // the monotonic clock or the instrument's own counter.
    const uint64_t nowMs = RunClockMs();
    GetLocalTime(&AcquiredRow.localTime);
    FILETIME fileTime = {};
    SystemTimeToFileTime(&AcquiredRow.localTime, &fileTime);
    AcquiredRow.localFileTime = (static_cast<uint64_t>(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime;
    if (LoggingRunStartTime == 0) {
        LoggingRunStartTime = AcquiredRow.localFileTime;
        LoggingRunStartMs = nowMs;
    }
    const uint64_t wallMs = nowMs - LoggingRunStartMs;
    uint64_t elapsed = wallMs;
    if (t) {
        int source = only;
        for (int k = 0; source < 0 && k < kRunInstruments; ++k)
            if (Started(run, k)) source = k;
        if (source < 0) source = 0;
        elapsed = CountInstrumentTime(state.clock, source, static_cast<uint64_t>(values[source][0]), nowMs, wallMs);
    }
    AcquiredRow.elapsedMs = elapsed & 0xFFFFFFFFull;
    AcquiredRow.elapsedMsFull = static_cast<double>(elapsed);

    // C. Integration where the instruments cannot integrate themselves.
    // The high-speed loop keeps its rows in memory: only its own state tells
    // the first row of a run, not the view, which takes the rows later.
    const bool memory = destination == RowDestination::Memory;
    const bool restart = state.restartIntegration || (!memory && !RunResultsFileExists(ResultsFilePath));
    state.restartIntegration = false;
    Integrate(only, nowMs, restart, memory, state);

    // D. Equations.
    // High-speed rows (only instrument 1) evaluate instrument 1's equations alone.
    if (run.equationCount > 0 && EvaluateEquations(AcquiredRow, only < 0 ? kRunInstruments : 1)) run.mathsError = 1;

    // E. Hand-over.
    if (!memory) {
        DWORD error = 0;
        const int64_t index = AppendRunResultRow(ResultsFilePath, AcquiredRow, &error);
        if (index < 0) {
            // Only written rows are announced; the operator is told once,
            // and the run ends rather than go on losing rows.
            run.rowNotWritten = 1;
            PostRunReport(run.resultsWindow, kRowNotWrittenCommand, static_cast<LPARAM>(error));
            return RowOutcome::NotWritten;
        }
        PostRunReport(run.resultsWindow, kNewRowCommand, static_cast<LPARAM>(index));
        run.countMismatches = 0;
        return RowOutcome::Formed;
    }
    ResultRow* copy = new (std::nothrow) ResultRow(AcquiredRow);
    if (!copy) return RowOutcome::OutOfMemory;
    if (!PostRunReport(run.resultsWindow, kHighSpeedRowCommand, reinterpret_cast<LPARAM>(copy))) delete copy;
    run.countMismatches = 0;
    return RowOutcome::Formed;
}

void PollTimedResults(LoggingRunParams& run)
{
    // 1. Data wait, for instruments whose window outlasts the interval.
    for (int k = 0; k < kRunInstruments; ++k) {
        const uint32_t series = InstrumentSlots[k].seriesCode;
        const int32_t speed = ConfigInt(k, 13);
        double w = 0.0;
        if (speed == 0) w = 10.0;
        else if (speed == 1) w = 2.5;
        else if (speed == WindowSpeedValue(series)) w = ConfigDouble(k, 12);
        const bool wait = w > run.interval || ConfigInt(k, 70) == 1;
        if (!Started(run, k) || !wait) continue;
        InstrumentSlot& slot = InstrumentSlots[k];
        for (bool unanswered = false;;) {
            SendQuery("DAV?\n", slot);
            char reply[kDataReplySize];
            ReceiveReply(reply, sizeof reply, slot);
            if (reply[0] != '\0' && std::atoi(reply) > 2) {
                // A late status must not answer "MULTI#?", where it would
                // pass for a reading.
                if (unanswered) DrainLateAnswers(slot);
                break;
            }
            if (reply[0] == '\0') unanswered = true;
            if (!RunGoesOn()) return;
            SendCommand(kControlByteText, slot);
            DrainInput(slot, 2);
        }
    }

    // 2. Every started instrument is asked before any is read, so that their
    // measurements overlap.
    for (int k = 0; k < kRunInstruments; ++k) {
        if (!Started(run, k)) continue;
        if (RunState.load() == RunPaused) return;
        SendQuery("MULTI#?\n", InstrumentSlots[k]);
    }

    // 3. Read.
    const int t = TimedLoopTimeItem() ? 1 : 0;
    static double values[kRunInstruments][kMaxMultilogItems + 1];
    std::memset(values, 0, sizeof values);
    bool mismatch = false;
    bool noData = false;
    int miscounted = -1;  // the first instrument that answered with another number of values
    for (int k = 0; k < kRunInstruments; ++k) {
        if (!Started(run, k)) continue;
        InstrumentSlot& slot = InstrumentSlots[k];
        const int expected = std::clamp(ExpectedValueCount(k, t), 0, kMaxMultilogItems + 1);
        char text[kReplyTextSize + 1];
        int n = ReceiveValueFields(values[k], expected, slot, text, kReplyTextSize);
        noData = std::strcmp(text, "NODATA") == 0;
        if (n == expected) {
            if (run.resync[k]) {
                SendCommand(kControlByteText, slot);
                DrainInput(slot, 5);
                run.resync[k] = 0;
            }
        } else {
            run.resync[k] = 1;
            mismatch = true;
            if (n >= 0 && !noData && miscounted < 0) miscounted = k;
        }
    }
    // 4. and 5.
    if (noData) {
        std::memset(run.resync, 0, sizeof run.resync);
        return;
    }
    if (mismatch) {
        if (miscounted >= 0) NoteCountMismatch(run, miscounted);
        return;
    }
    // 6.
    FormRow(values, t, -1, TimedLoopState, RowDestination::ResultsFile, run);
}

uint8_t PollFreeRunningResults(LoggingRunParams& run)
{
    const int t = TimedLoopTimeItem() ? 1 : 0;
    static double values[kRunInstruments][kMaxMultilogItems + 1];
    std::memset(values, 0, sizeof values);
    uint8_t every = 0;
    bool whole = true;    // every instrument's line of this round has its values
    int miscounted = -1;  // else the first whose line has another number of values
    bool silent = false;  // an instrument sent nothing
    for (int k = 0; k < kRunInstruments; ++k) {
        if (!Started(run, k)) continue;
        every |= static_cast<uint8_t>(1u << k);
        InstrumentSlot& slot = InstrumentSlots[k];
        const int expected = std::clamp(ExpectedValueCount(k, t), 0, kMaxMultilogItems + 1);
        int n = ReceiveValueFields(values[k], expected, slot, nullptr, 0);
        if (n < 0) {
            // Nothing came within the reply time-out: the stream may be
            // spent or its request lost.
            silent = true;
            continue;
        }
        // Every line counts towards the renewal, good or not, so that a
        // stream with lost or short lines is renewed before it runs dry.
        if (++RowsSinceRequest[k] >= kFreeRunningRenewal) {
            SendCommand(run.requestLine, slot);
            RowsSinceRequest[k] = 0;
        }
        // A line with the wrong count forms no row; the lines of the
        // instruments after it in this round are read all the same.
        if (n != expected && whole) {
            whole = false;
            miscounted = k;
        }
    }
    // Every stream is asked again, so that they start afresh together and
    // no instrument's lines are paired with another round's.
    if (silent) return every;
    if (!whole) {
        NoteCountMismatch(run, miscounted);
        return 0;
    }
    if (every == 0) return 0;
    if (FormRow(values, t, -1, FreeRunningLoopState, RowDestination::ResultsFile, run) ==
        RowOutcome::FrequencyLimit)
        return every;
    return 0;
}

bool PollFastBinaryResults(LoggingRunParams& run, bool* outOfMemory)
{
    *outOfMemory = false;
    if (!Started(run, 0)) return false;
    const int t = UsesInstrumentTimeItem() ? 1 : 0;
    static double values[kRunInstruments][kMaxMultilogItems + 1];
    std::memset(values, 0, sizeof values);
    InstrumentSlot& slot = InstrumentSlots[0];
    const int expected = std::clamp(ExpectedValueCount(0, t), 0, kMaxMultilogItems + 1);
    const int n = ReceiveValueFields(values[0], expected, slot, nullptr, 0);
    if (n < 0) {
        RowsSinceRequest[0] = 0;
        return true;  // the stream stopped: ask again
    }
    ++RowsSinceRequest[0];
    if (n != expected) {
        run.resync[0] = 1;
        NoteCountMismatch(run, 0);
    } else {
        run.resync[0] = 0;
        RowOutcome outcome = FormRow(values, t, 0, FastLoopState, RowDestination::Memory, run);
        if (outcome == RowOutcome::OutOfMemory) {
            *outOfMemory = true;
            return false;
        }
        if (outcome == RowOutcome::FrequencyLimit) {
            WriteCommsLog("~~~~~~~~~~ Frequency Limit overload, requesting new results ~~~~~~~~~~\n");
            RowsSinceRequest[0] = 0;
            return true;
        }
    }
    if (RowsSinceRequest[0] >= kFastRenewal) {
        DebugOutput("High-speed request limit reached: asking for more readings\n");
        RowsSinceRequest[0] = 0;
        return true;
    }
    return false;
}

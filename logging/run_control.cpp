/*
 * Carries a logging run from the operator's start controls to the instruments' return to normal.
 * PlanRunStart turns the controls into a plan or a refusal. BeginLoggingRun sets the run state and
 * starts MeasurementThread, which prepares the instruments, polls them through the row pipeline
 * and ends with StopSequence. The starter and the thread share the single LoggingRun block, and
 * the thread reports to the results window by posted commands. To end a run, StopLoggingRun
 * changes RunState first and then joins the thread; until that join has closed the handle, no new
 * thread is started.
 */
#include "logging/run_control.h"

#include <mmsystem.h>
#include <process.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/seams.h"
#include "base/strings.h"
#include "base/timeutil.h"
#include "base/wait_cursor.h"
#include "config/instrument_config.h"
#include "link/comms_log.h"
#include "link/link.h"
#include "link/settings_commands.h"
#include "link/slots.h"
#include "logging/csv_files.h"
#include "logging/multilog_setup.h"
#include "logging/results_file.h"
#include "logging/row_dispatch.h"
#include "logging/row_pipeline.h"
#include "logging/run_state.h"

// The running thread holds a pointer to this block, so StartMeasurementThread resets it only while
// its thread handle is null.
LoggingRunParams LoggingRun;
int32_t RowsSinceRequest[kRunInstruments];
// Milliseconds, fractions allowed. The thread reads it afresh before each pause, so a change takes
// effect during a run.
std::atomic<double> HighSpeedLoopPause{1.0};

const char* const kThreadFailedText = "The measurement thread failed!!";
const char* const kCsvResultsText = "You cannot add to results read in from a CSV file";
const char* const kInvalidIntervalText = "Please choose a valid measurement interval time in seconds";
const char* const kFreezeDisplayText = "For measurements under 1 second you need to select 'Freeze Display'";
const char* const kHighSpeedOfferText =
    "When measuring with an interval of less than 100ms,\n it is recommended that you enter high speed mode\n\n"
    "In high speed mode you cannot:\n -Log Manually, or Direct to CSV\n -Measure more than 18 Multilog Parameters\n"
    " -Measure multilog parameters that are not basic Power/RMS values\n -Measure with KZB2, KZB3 or KZB4\n"
    " -Maximise the software while logging\n -Show or hide the config panel while logging\n"
    " -Log Sum multilog parameters\n\nIt is not recommended to log in high speed mode for longer than 10 minutes\n\n"
    "Enter High Speed Mode?";
const char* const kIndependentWiringText =
    "In independent wiring mode the instrument will set independent windows with respect to each phase input, "
    "these windows will not be synchronised in time with each other.\n If you are performing comparative "
    "measurements between phases then it is advised to use another wiring mode, such as 3 Phase 2 Wattmeter or "
    "2 Phase 2 Wattmeter";
const char* const kIndependentWiringCaption = "Warning: Independant Wiring";

namespace {

// The default that SetRunReplyTimeout(0) brings back.
constexpr uint32_t kRunReplyTimeoutMs = 5000;
std::atomic<uint32_t> RunReplyTimeoutMs{kRunReplyTimeoutMs};
constexpr uint32_t kStreamReplyTimeoutMs = 500;
constexpr uint32_t kStopReplyTimeoutMs = 100;
constexpr uint32_t kStopDrainMs = 500;
constexpr int kFastOnLines = 8;
constexpr int kFastOffLines = 3;
constexpr int kModeRepeats = 5;
constexpr int kMaxHighSpeedItems = 18;
constexpr int kThdCodes[] = {74, 75};
// A post the queue refuses is tried again after this pause; once the run
// has stopped, for this long at most.
constexpr DWORD kRefusedPostPauseMs = 10;
constexpr uint64_t kRefusedPostPatienceMs = 2000;

// Set by the first warning and not cleared again here, so a later start does not repeat it.
bool IndependentWiringWarned = false;

bool Connected(int k) { return InstrumentSlots[k].connected != 0; }


void SendRepeated(const char* line, int times, InstrumentSlot& slot)
{
    for (int i = 0; i < times; ++i) SendCommand(line, slot);
}

// The control byte and the lines to every connected instrument whose link
// is open at that moment.
void SendFastBlock(const char* line, int times)
{
    // Both callers run this once per instrument, so a link that is already open gets the block
    // again. With instruments 0 and 1 in use, the preparation of 0 reaches only 0 if the link of 1
    // is still closed, and the preparation of 1 then reaches both.
    for (int j = 0; j < kRunInstruments; ++j) {
        InstrumentSlot& slot = InstrumentSlots[j];
        if (!Connected(j) || !slot.linkOpen) continue;
        SendCommand(kControlByteText, slot);
        SendRepeated(line, times, slot);
    }
}

// Decides who gets START. With THD items beside the integrated ones the program does the
// integration itself, so the instrument's integrator is not started.
bool IntegratesItself(const MultilogRecord& record) { return record.integratedCount > 0 && record.thdCount == 0; }

// A thermocouple among the analogue inputs in use.
bool NeedsThermocouple(const MultilogRecord& record)
{
    // With neither inputs nor output definitions there is nothing to look for. In the loop below
    // only positions 17 and up can give true; a valid number at a lower position is passed over.
    if (record.vloInputCount == 0 && record.vloOutputDefCount == 0) return false;
    for (int n = 1; n <= kMaxVloNumber; ++n) {
        if (record.inputs[n].number >= 1 && record.inputs[n].number <= kMaxVloNumber && n >= 17) return true;
    }
    return false;
}

// PrepareInstrument and StopSequence both ask this, and neither field changes during a run, so
// "fast,on" is matched by "fast,off". An interval of 0.5 s counts as fast even when the flag is
// not set.
bool FastRun(const LoggingRunParams& run) { return run.fast || run.interval < 1.0; }

// Step 1 of the thread for instrument k; false when the run has failed.
bool PrepareInstrument(LoggingRunParams& run, int k)
{
    InstrumentSlot& slot = InstrumentSlots[k];
    MultilogRecord& record = MultilogRecords[k];
    if (ControlLink(LinkOpen, slot) != 0) {
        PostRunReport(run.resultsWindow, kRunFailedCommand, RunFailureCode(RunFailure::LinkNotOpened, k));
        return false;
    }
    DrainInput(slot, 100);
    DrainInput(slot, 10);
    // The run's questions wait the run's reply time-out, not the one the
    // exchange before left (the LAN's is shared by every LAN link).
    SetReplyTimeout(RunReplyTimeoutMs.load(), slot);
    bool ok = true;
    if (record.resend) {
        const int result = SendMultilogSetup(k, [] { return !RunGoesOn(); });
        if (result == kSetupAccepted) {
            // Cleared only on acceptance, so a list that was refused or left unanswered is sent
            // again at the next start.
            record.resend = 0;
        } else {
            ok = false;
            const RunFailure reason = result == kSetupNoReply ? RunFailure::NoAnswer : RunFailure::ListRefused;
            // A stop request also breaks off the set-up without acceptance; that is no failure of
            // the instrument, so it is reported only while the run goes on.
            if (RunGoesOn()) PostRunReport(run.resultsWindow, kRunFailedCommand, RunFailureCode(reason, k));
        }
    } else if (!InstrumentAnswers(k)) {
        // The list is still on the instrument from the run before, but the
        // instrument may have been switched off since: asked once, as the
        // set-up would ask it, it is named now rather than waited for by a
        // run that logs nothing.
        ok = false;
        if (RunGoesOn()) PostRunReport(run.resultsWindow, kRunFailedCommand, RunFailureCode(RunFailure::NoAnswer, k));
    }
    // A failed list does not return early: the mode lines still go out. StopSequence runs after a
    // failed preparation too, and sends the lines that undo them.
    if (FastRun(run)) SendFastBlock("fast,on\n", kFastOnLines);
    if (HighSpeedMode.load() && k == 0) {
        CopyBounded(run.requestLine, StringPrintf("multilog,%d?\n", 2000).c_str());
        // Bit 0 alone: the high-speed loop reads and asks only instrument 0.
        run.requestSet = 1;
        SendCommand("primary,on\n", slot);
        SendCommand("resolu,binary\n", slot);
    }
    if (record.deviationCount > 0) SendCommand("APPLIC,POWERT\n", slot);
    if (record.impedanceCount > 0) SendCommand("LCR,IMPEDANCE\n", slot);
    if (NeedsThermocouple(record) && SlotConfigs[k]) {
        // An unanswered write stays marked for the next one; the run's own
        // replies tell of an instrument that is gone.
        try {
            SlotConfigs[k]->WriteParameter(123, slot, true);
        } catch (int) {
        }
    }
    if (IntegratesItself(record)) SendCommand("START\n", slot);
    SetReplyTimeout(RunReplyTimeoutMs.load(), slot);
    return ok;
}

void StopSequence(LoggingRunParams& run)
{
    // The timer is cancelled before its handle is closed, and the pointer is cleared so that
    // nothing can use the closed handle.
    if (run.timer) {
        CancelWaitableTimer(run.timer);
        CloseHandle(run.timer);
        run.timer = nullptr;
    }
    // The run's last row is written: the file is let go.
    CloseRunResultsFile();
    SetupDone = 1;
    for (int k = 0; k < kRunInstruments; ++k) {
        // Goes by connection and not by run.started, so an instrument whose preparation failed is
        // also put back and its link closed.
        if (!Connected(k)) continue;
        InstrumentSlot& slot = InstrumentSlots[k];
        SetReplyTimeout(RunReplyTimeoutMs.load(), slot);
        if (FastRun(run)) SendFastBlock("fast,off\n", kFastOffLines);
        if (slot.linkOpen) {
            if (MultilogRecords[k].integratedCount > 0) SendCommand("stop\n", slot);
            // Undoes the two lines PrepareInstrument sent to instrument 0. This relies on
            // HighSpeedMode being the same at both ends of the run.
            if (HighSpeedMode.load() && k == 0) {
                SendCommand("primary,off\n", slot);
                SendCommand("resolu,normal\n", slot);
            }
            SetReplyTimeout(kStopReplyTimeoutMs, slot);
            DrainInput(slot, kStopDrainMs);
            // The LAN's reply time-out holds for every LAN link until it is
            // set again: the drain's short one would make the next exchange
            // (the next start's first question, say) give up on an instrument
            // that answers in the usual time.
            SetReplyTimeout(RunReplyTimeoutMs.load(), slot);
        }
        ControlLink(LinkClose, slot);
    }
}

// Sleeps and timer periods of a few milliseconds last a whole tick of the
// system timer, 15.6 ms by default on Windows: while it lives, the process
// asks for a 1 ms timer (when wanted).
class FineSystemTimer {
public:
    // Remembers whether the request succeeded, because each successful timeBeginPeriod must be
    // matched by exactly one timeEndPeriod with the same period.
    explicit FineSystemTimer(bool wanted) : held_(wanted && timeBeginPeriod(1) == TIMERR_NOERROR) {}
    ~FineSystemTimer()
    {
        if (held_) timeEndPeriod(1);
    }
    // A copy would end the period a second time.
    FineSystemTimer(const FineSystemTimer&) = delete;
    FineSystemTimer& operator=(const FineSystemTimer&) = delete;

private:
    bool held_;
};

// Waits the given milliseconds, fractions included, on the run's timer;
// alertable, as every wait of the thread is.
void Pause(const LoggingRunParams& run, double milliseconds)
{
    // A negative due time is relative: 1.5 ms becomes -15000 units. Without a timer, or when it
    // cannot be set, SleepEx takes whole milliseconds only, so 1.5 is rounded up to 2 rather than
    // cut to 1.
    LARGE_INTEGER due;
    due.QuadPart = -static_cast<LONGLONG>(milliseconds * 10000.0);  // relative, in 100 ns
    if (run.timer && SetWaitableTimer(run.timer, &due, 0, nullptr, nullptr, FALSE))
        WaitForSingleObjectEx(run.timer, INFINITE, TRUE);
    else
        SleepEx(static_cast<DWORD>(std::ceil(milliseconds)), TRUE);
}

// Drains first, so that lines left from an earlier request are not taken for replies to this one,
// and restarts the row count that belongs to the request.
void SendRequest(LoggingRunParams& run, int k)
{
    InstrumentSlot& slot = InstrumentSlots[k];
    DrainInput(slot, 10);
    SendCommand(run.requestLine, slot);
    RowsSinceRequest[k] = 0;
}

}  // namespace

void LogRunEvent(const char* what)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    WriteCommsLog(StringPrintf("%02d:%02d:%02d.%03d\t%s\n", now.wHour, now.wMinute, now.wSecond,
                               now.wMilliseconds, what)
                      .c_str());
}

std::string RunFailureText(LPARAM code)
{
    // The code holds the reason times 16 plus the zero-based slot: 18 is reason 1 and slot 2,
    // shown as instrument 3. A reason that matches neither test below gets the text about the
    // refused list.
    const int slot = static_cast<int>(code % 16) + 1;
    if (code / 16 == static_cast<LPARAM>(RunFailure::LinkNotOpened))
        return StringPrintf("Logging could not start: the link to instrument %d could not be opened.", slot);
    if (code / 16 == static_cast<LPARAM>(RunFailure::NoAnswer))
        return StringPrintf("Logging could not start: instrument %d did not answer.", slot);
    return StringPrintf("Logging could not start: instrument %d did not accept its multilog list.", slot);
}

std::string CountMismatchText(LPARAM slot)
{
    return StringPrintf("Nothing is being logged: instrument %d returns another number of values than its multilog "
                        "selection asks for.\nStop the run and choose that instrument's values again with MULTILOG.",
                        static_cast<int>(slot) + 1);
}

bool PostRunReport(HWND window, int command, LPARAM lParam)
{
    // Zero means that no stop has been seen yet. While the run goes on, a refused post is retried
    // without limit. After a stop the retries end once more than 2000 ms have passed, because the
    // thread that asked for the stop may be waiting in JoinMeasurementThread and unable to empty
    // its message queue; retrying for ever would hang both.
    uint64_t stoppedSince = 0;
    while (!PostToWindow(window, WM_COMMAND, static_cast<WPARAM>(command), lParam)) {
        if (!IsWindow(window)) return false;
        if (!RunGoesOn()) {
            const uint64_t now = GetTimeMs();
            if (stoppedSince == 0) stoppedSince = now;
            if (now - stoppedSince > kRefusedPostPatienceMs) return false;
        }
        Sleep(kRefusedPostPauseMs);
    }
    return true;
}

// Thread entry; the block is LoggingRun, filled in before the thread starts. The exit code is -1
// when high-speed rows ran out of memory and 0 otherwise, a failed preparation included;
// StopSequence runs in either case.
unsigned __stdcall MeasurementThread(void* block)
{
    LoggingRunParams& run = *static_cast<LoggingRunParams*>(block);

    // The THD and integrator set-up writes to the instruments, whose replies
    // may be long in coming: here it holds up no window.
    if (run.setUpInstruments) {
        // The count is thrown away: StartMeasurementThread was already given the number of
        // equations.
        int32_t counted = 0;
        if (SetUpThdAndIntegrator(counted, [] { return !RunGoesOn(); }))
            PostRunReport(run.resultsWindow, kRefreshPanelCommand, 0);
    }
    // The first row of this run integrates from this run on, not across the
    // time since the run before (a pause).
    RestartIntegration();

    // 1. Preparation.
    for (int k = 0; k < kRunInstruments; ++k) {
        const MultilogRecord& record = MultilogRecords[k];
        // Equations are worked out by the program, so an instrument whose list holds nothing else
        // (3 items, 3 of them equations) has nothing to be asked for.
        if (!Connected(k) || record.itemCount - record.equationCount <= 0) continue;
        // Once set, failed stays set: the remaining instruments are still prepared, but they are
        // not marked as started, and the poll loop is skipped.
        if (!PrepareInstrument(run, k)) run.failed = 1;
        if (!run.failed) run.started[k] = 1;
    }
    Sleep(50);

    if (!run.failed) {
        // 4. The timer of a timed run: unnamed, so two runs (or two
        // programs) never share one.
        if (run.timed) {
            run.timer = CreateWaitableTimerA(nullptr, FALSE, nullptr);
            if (run.timer) {
                LARGE_INTEGER due;
                due.QuadPart = -1000000;  // 100 ms
                // StartMeasurementThread keeps the interval at 0.002 s or more, so the period is
                // at least 2 ms. A period of 0 would make the timer fire once only. The longest
                // planned interval, 86400 s, gives 86,400,000 ms and fits a LONG.
                const LONG period = static_cast<LONG>(run.interval * 1000.0);
                SetWaitableTimer(run.timer, &due, period, MeasurementTimerProc, &run, FALSE);
            }
        } else if (HighSpeedMode.load()) {
            // Created but not set here: Pause sets it for one wait at a time.
            run.timer = CreateWaitableTimerA(nullptr, FALSE, nullptr);
        } else {
            // 5. Free-running.
            CopyBounded(run.requestLine, StringPrintf("multilog,%d?\n", 50).c_str());
            for (int k = 0; k < kRunInstruments; ++k) {
                if (!run.started[k] || !Connected(k)) continue;
                // A silent instrument holds the loop for half a second rather than the run's full
                // reply time-out, so a stop is noticed sooner.
                SetReplyTimeout(kStreamReplyTimeoutMs, InstrumentSlots[k]);
                run.requestSet |= static_cast<uint8_t>(1u << k);
            }
        }
        // 6.
        if (run.autoAppendSeconds > 0 && run.startAutoAppend) run.startAutoAppend(run.autoAppendSeconds);
    }

    // 7.
    SetupDone = 1;
    unsigned exitCode = 0;
    if (!run.failed) {
        for (int k = 0; k < kRunInstruments; ++k) {
            // A timed run outside high-speed mode has no bits set here, so it sends no standing
            // request before its loop.
            if (run.requestSet & (1u << k)) SendRequest(run, k);
        }
        // 8. The poll loop.
        const FineSystemTimer fine(run.timed || HighSpeedMode.load());
        uint32_t ticksSeen = run.ticks;
        // A row that could not be written ends the loop even though RunState still says logging.
        while (RunGoesOn() && !run.rowNotWritten) {
            if (HighSpeedMode.load() && !run.timed) {
                bool outOfMemory = false;
                if (PollFastBinaryResults(run, &outOfMemory)) SendRequest(run, 0);
                if (outOfMemory) {
                    PostRunReport(run.resultsWindow, kRunOutOfMemoryCommand, 0);
                    exitCode = static_cast<unsigned>(-1);
                    break;
                }
                // Every row already waiting is read before the loop pauses.
                if (!InputWaiting(InstrumentSlots[0])) Pause(run, HighSpeedLoopPause.load());
            } else if (!run.timed) {
                uint8_t again = PollFreeRunningResults(run);
                for (int k = 0; k < kRunInstruments; ++k) {
                    if (again & (1u << k)) SendRequest(run, k);
                }
            } else {
                // Compares for change instead of counting: if ticks went from 7 to 10 during a
                // slow poll, one poll follows and the missed ones are not made up.
                if (run.ticks != ticksSeen) {
                    ticksSeen = run.ticks;
                    PollTimedResults(run);
                }
                // The wait must be alertable. The timer's completion routine runs on this thread
                // only in such a wait; with a plain Sleep, ticks would not move and no row would
                // be polled.
                SleepEx(HighSpeedMode.load() ? 3 : 10, TRUE);
            }
        }
    }

    // 9. Stop sequence.
    StopSequence(run);
    return exitCode;
}

// Called on the measurement thread itself during its alertable waits, so ticks needs no lock
// between this and the poll loop. It only counts; the polling is left to the loop.
void CALLBACK MeasurementTimerProc(void* block, DWORD, DWORD)
{
    ++static_cast<LoggingRunParams*>(block)->ticks;
}

bool StartMeasurementThread(HWND owner, HWND resultsWindow, double interval, bool timed, bool fast,
                            int32_t equationCount, int32_t autoAppendSeconds,
                            std::function<void(int32_t)> startAutoAppend, bool setUpInstruments)
{
    if (!LoggingRun.thread) {
        // Clears what the run before left behind, its failure flags and started marks included.
        LoggingRun = LoggingRunParams{};
        if (equationCount > 0) {
            // A maths failure already noted in the first record keeps the thread from starting.
            // The flag stays in the block, where StopLoggingRun returns it.
            LoggingRun.mathsError = MultilogRecords[0].mathsFailed;
            LoggingRun.equationCount = equationCount;
        }
        if (!LoggingRun.mathsError) {
            LoggingRun.timed = timed ? 1 : 0;
            LoggingRun.interval = std::max(interval, 0.002);
            LoggingRun.resultsWindow = resultsWindow;
            LoggingRun.ownerWindow = owner;
            LoggingRun.fast = fast ? 1 : 0;
            LoggingRun.autoAppendSeconds = autoAppendSeconds;
            LoggingRun.startAutoAppend = std::move(startAutoAppend);
            LoggingRun.setUpInstruments = setUpInstruments ? 1 : 0;
            // The block must be complete before this call, as the thread may read it at once. A
            // return of 0 means that no thread was made and leaves the handle null.
            uintptr_t handle = _beginthreadex(nullptr, 0, MeasurementThread, &LoggingRun, 0, nullptr);
            LoggingRun.thread = reinterpret_cast<HANDLE>(handle);
            if (LoggingRun.thread) return true;
        }
    }
    // Reached whenever no thread was started; it takes back the RunLogging that BeginLoggingRun
    // set beforehand.
    RunState = RunIdle;
    return false;
}

void JoinMeasurementThread(const std::function<void(HANDLE thread)>& wait)
{
    // Makes a second call harmless. The measurement thread must not call this itself: it would
    // wait for its own end.
    if (!LoggingRun.thread) return;
    if (wait) wait(LoggingRun.thread);
    // The caller's wait may return early, so the end of the thread is made certain before the
    // handle is closed.
    WaitForSingleObject(LoggingRun.thread, INFINITE);
    CloseHandle(LoggingRun.thread);
    LoggingRun.thread = nullptr;
}

void ZeroIntegrators(bool linksOpen)
{
    WaitCursor cursor;
    for (int k = 0; k < kRunInstruments; ++k) {
        if (!Connected(k)) continue;
        InstrumentSlot& slot = InstrumentSlots[k];
        // With linksOpen the links belong to the caller and are left open. Otherwise each is
        // opened and closed here, and an instrument whose link will not open is skipped.
        if (!linksOpen && ControlLink(LinkOpen, slot) != 0) continue;
        SendCommand(kControlByteText, slot);
        SendCommand("ZERO\n", slot);
        DrainInput(slot, 500);
        if (!linksOpen) ControlLink(LinkClose, slot);
    }
}

int32_t RunEquationCount()
{
    int32_t count = 0;
    for (int k = 0; k < kRunInstruments; ++k)
        if (Connected(k)) count += MultilogRecords[k].equationCount;
    return count;
}

bool SetUpThdAndIntegrator(int32_t& equationCount, const std::function<bool()>& stopRequested)
{
    WaitCursor cursor;
    // Adds to the caller's count instead of replacing it, so the caller must start it at zero.
    equationCount += RunEquationCount();
    bool panelRefresh = false;
    for (int k = 0; k < kRunInstruments; ++k) {
        if (!Connected(k)) continue;
        // A stop is looked for only between instruments, so one whose set-up has begun is finished
        // and its link closed.
        if (stopRequested && stopRequested()) break;
        InstrumentSlot& slot = InstrumentSlots[k];
        instrument_config* config = SlotConfigs[k];
        const MultilogRecord& record = MultilogRecords[k];
        ControlLink(LinkOpen, slot);
        if (config && config->IsModified(122)) {
            // An unanswered write stays marked for the next one.
            try {
                config->WriteParameter(122, slot, true);
            } catch (int) {
            }
        }
        if (record.itemCount > 0 && config) {
            if (record.thdCount > 0) {
                const bool lowSeries = slot.seriesCode == SeriesKzb62 || slot.seriesCode == SeriesKzb63;
                const int others = record.itemCount - record.equationCount;
                // Series THD is used when the selection asks for it, except on the two low series.
                // It is also used on any series when THD items are all that is left beside
                // equations: 4 items with 1 equation leave 3, which equals a thdCount of 3.
                const bool series = (!lowSeries && record.seriesThd == 1) || others == record.thdCount;
                const int32_t analyser = 5;
                const int32_t computation = series ? 1 : 0;
                // The stored configuration is brought into step with the lines sent to the
                // instrument, so that the refreshed panel shows the new mode.
                config->SetValueFromInt(1, &analyser);
                config->SetValueFromInt(99, &computation);
                SendRepeated(series ? "HARMON,THDS\n" : "HARMON,THDD\n", kModeRepeats, slot);
                // Only the difference computation needs parameter 135 at 1; it is written to the
                // instrument and then to the stored configuration, so the next start finds it set
                // and skips this.
                if (!series && config->GetValueInt(135, nullptr) == 0) {
                    DrainInput(slot, 10);
                    SendCommand(kControlByteText, slot);
                    SetReplyTimeout(5000, slot);
                    WriteConfigInt(135, 1, slot);
                    const int32_t one = 1;
                    config->SetValueFromInt(135, &one);
                }
                // THD comes first: a selection holding both THD and integrated items does not
                // reach the integrator branch.
                panelRefresh = true;
            } else if (record.integratedCount > 0) {
                int32_t mode = 0;
                config->GetValueInt(1, &mode);
                // An instrument already recorded as being in integrator mode is not sent the mode
                // again.
                if (mode != 4) {
                    SendRepeated("MODE,INTEGR\n", kModeRepeats, slot);
                    const int32_t integrator = 4;
                    config->SetValueFromInt(1, &integrator);
                    panelRefresh = true;
                }
            }
        }
        ControlLink(LinkClose, slot);
    }
    return panelRefresh;
}

void SetHighSpeedMode(bool on)
{
    HighSpeedMode = on ? 1 : 0;
    // Marks every list, so that PrepareInstrument sends it anew in the next run. Change the mode
    // only between runs: the thread reads it while preparing, polling and stopping.
    for (MultilogRecord& record : MultilogRecords) record.resend = 1;
}

int32_t WindowSpeedValue(uint32_t seriesCode)
{
    // The speed setting that stands for a window typed by the operator; settings below it are
    // fixed windows.
    return (seriesCode == SeriesKzb62 || seriesCode == SeriesKzb63) ? 4 : 5;
}

double WindowTimeSeconds(uint32_t seriesCode, int32_t speed, double window)
{
    // Must come before the table, since the same number differs by series: speed 4 returns the
    // typed window on SeriesKzb62 but the fixed 0.05 s on a series whose window value is 5. A
    // speed outside the table gives 1.0 s.
    if (speed == WindowSpeedValue(seriesCode)) return window;
    static const double kSeconds[] = {15.0, 3.0, 1.0, 0.1, 0.05};
    return speed >= 0 && speed < 5 ? kSeconds[speed] : 1.0;
}

RunStartPlan PlanRunStart(const RunStartControls& controls)
{
    // Only decides, without starting anything. A refusal text means the start must not go on, and
    // the fields after that point are not filled in.
    RunStartPlan plan;
    if (CsvResultsLoaded) {
        plan.refusal = kCsvResultsText;
        return plan;
    }
    LogRunEvent("**START MEASUREMENT**");
    bool lowSpeed = false;
    // Larger than any interval allowed: if no connected instrument with a configuration lowers it,
    // the range check below refuses the start.
    double candidate = 2147483647.0;
    if (controls.instrumentInterval) {
        for (int k = 0; k < kRunInstruments; ++k) {
            if (!Connected(k) || !SlotConfigs[k]) continue;
            const uint32_t series = InstrumentSlots[k].seriesCode;
            int32_t p = 0;
            SlotConfigs[k]->GetValueInt(13, &p);
            double window = 0.0;
            SlotConfigs[k]->GetValueDouble(12, &window);
            const int32_t windowValue = WindowSpeedValue(series);
            const double w = WindowTimeSeconds(series, p, window);
            // The shortest window wins: instruments at 1.0 s and 0.1 s give a run interval of 0.1
            // s.
            candidate = std::min(candidate, w);
            if ((p == 4 && series != SeriesKzb62) || (p == windowValue && w < 0.1)) lowSpeed = true;
            if ((p >= 2 && p < windowValue) || (p == windowValue && w < 1.0)) plan.checkFreeze = true;
            if (p == windowValue && w < 0.1 && !HighSpeedMode.load()) plan.boldHighSpeed = true;
        }
    }
    plan.freeze = controls.freezeDisplay || plan.checkFreeze;
    if (controls.instrumentInterval) {
        plan.interval = candidate;
    } else {
        if (controls.intervalText.empty()) {
            plan.refusal = kInvalidIntervalText;
            return plan;
        }
        // Text that does not begin with a number gives 0.0, which the range check refuses.
        plan.interval = std::atof(controls.intervalText.c_str());
    }
    if (plan.interval < 0.002 || plan.interval > 86400.0) {
        plan.refusal = kInvalidIntervalText;
        return plan;
    }
    // In effect this concerns typed intervals: an instrument window under 1 s has already set
    // checkFreeze, and so freeze. A typed 0.5 without the tick is refused.
    if (plan.interval < 1.0 && !plan.freeze) {
        plan.refusal = kFreezeDisplayText;
        return plan;
    }
    // Offered only from idle, so resuming a paused run does not ask again. A typed 0.05 qualifies,
    // a typed 0.1 does not.
    plan.offerHighSpeed = ((controls.instrumentInterval && lowSpeed) || plan.interval < 0.1) && !HighSpeedMode.load() &&
                          RunState.load() == RunIdle;
    plan.timed = !controls.instrumentInterval;
    return plan;
}

std::string CheckHighSpeedItems()
{
    // Only the first instrument's list counts, as it is the one the high-speed loop reads. A list
    // of 18 passes and 19 is refused.
    const int items = MultilogRecords[0].itemCount;
    if (!HighSpeedMode.load() || items <= kMaxHighSpeedItems) return std::string();
    // The operator's text names 16 although 18 are taken.
    return StringPrintf("You have entered %d Multilog Parameters,\nHigh Speed Mode can only take up to 16.", items);
}

std::string CheckAutoAppend(const RunStartControls& controls, int32_t* seconds)
{
    *seconds = 0;
    if (DataMode.load() != ModeManualLog || !controls.autoAppend) return std::string();
    // Leading digits are enough: "12 s" gives 12. Empty text or plain words give 0, which is
    // refused below. The result stays 0, meaning no automatic append, unless the number is valid.
    const int n = std::atoi(controls.autoAppendText.substr(0, 32).c_str());
    if (n < 1 || n > 86400)
        return StringPrintf("Please specify an auto append time between %d seconds and %d seconds", 1, 86400);
    *seconds = n;
    return std::string();
}

bool TakeIndependentWiringWarning()
{
    // Answers true at most once in a program run; the flag is set only when a matching instrument
    // is found, so earlier starts without one do not use up the warning.
    if (IndependentWiringWarned) return false;
    for (int k = 0; k < kRunInstruments; ++k) {
        const InstrumentSlot& slot = InstrumentSlots[k];
        if (MultilogRecords[k].itemCount <= 0 || !SlotConfigs[k]) continue;
        const uint32_t s = slot.seriesCode;
        if (s != SeriesKzb62 && s != SeriesKzb63 && s != SeriesKzb65 && s != SeriesKzb68) continue;
        int32_t wiring = 0;
        SlotConfigs[k]->GetValueInt(82, &wiring);
        if ((slot.phaseCount == 2 && wiring == 4) || (slot.phaseCount == 3 && wiring == 7)) {
            IndependentWiringWarned = true;
            return true;
        }
    }
    return false;
}

bool AnySelectionIntegrates()
{
    // Looks at every selection, those of unconnected instruments included.
    for (const MultilogRecord& record : MultilogRecords) {
        if (record.integratedCount > 0) return true;
    }
    return false;
}

bool StopLoggingRun(const std::function<void(HANDLE thread)>& wait)
{
    LogRunEvent("**PAUSE MEASUREMENT**");
    // The order matters: RunState must change before the join, or the thread would go on polling
    // and the join would not return. SetupDone is cleared first because StopSequence raises it
    // again.
    SetupDone = 0;
    RunState = DataMode.load() == ModeRealTimeTable ? RunPaused : RunIdle;
    JoinMeasurementThread(wait);
    // Read after the join; joining clears only the thread handle, so the flag is still there.
    return LoggingRun.mathsError != 0;
}

void StopScheduledTest()
{
    LogRunEvent("**SCHEDULED TEST MANUALLY STOPPED**");
    ScheduledTestActive = 0;
}

bool BeginLoggingRun(HWND owner, HWND resultsWindow, const RunStartPlan& plan, int32_t autoAppendSeconds,
                     std::function<void(int32_t)> startAutoAppend)
{
    SetupDone = 0;
    // Set before the thread exists, because its set-up and poll loop ask RunGoesOn from the
    // beginning and would take any other state for a stop.
    RunState = RunLogging;
    ResumeRowFiles();
    // The store's Current records may hold other selections than these (the
    // equation editor's, or the rows' own while these waited for those rows
    // to be cleared): a crash during the run finds there what its rows are
    // logged with.
    StoreLiveSelections();
    // The plan's freeze choice becomes the run's fast flag, which brings on the "fast,on" lines.
    return StartMeasurementThread(owner, resultsWindow, plan.interval, plan.timed, plan.freeze, RunEquationCount(),
                                  autoAppendSeconds, std::move(startAutoAppend), true);
}

// Takes effect the next time the thread sets a link's time-out; one already set on a link is left
// as it is.
void SetRunReplyTimeout(uint32_t milliseconds) { RunReplyTimeoutMs = milliseconds ? milliseconds : kRunReplyTimeoutMs; }

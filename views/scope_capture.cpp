// Oscilloscope traces from the instrument.
#include "views/scope_capture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "link/link.h"
#include "link/settings_commands.h"
#include "logging/run_state.h"
#include "views/harmonics_data.h"
#include "views/instrument_reads.h"

namespace {

constexpr int32_t kWiringSetting = 82;
constexpr int32_t kTimebaseSetting = 106;
constexpr int kReplySize = 2049;  // 2048 characters and the NUL
constexpr DWORD kPollMs = 50;

const char* const kPhaseWords[4] = {"PHASE1", "PHASE2", "PHASE3", "NEUTR"};

bool Running() { return RunState.load() == RunScopeCapture; }

// An integer setting of the trace, or what FetchScopeTrace returns when it
// cannot be read.
int ReadTraceSetting(int32_t number, int32_t minimum, int32_t maximum, InstrumentSlot& slot, int32_t* value)
{
    try {
        *value = ReadConfigInt(number, minimum, maximum, slot);
        return 0;
    } catch (int code) {
        return NothingCameBack(code, number) ? kScopeNoReply : -1;
    }
}

}  // namespace

int FetchScopeTrace(int t, ScopeTrace& trace, InstrumentSlot& slot, bool secondScreenGroup)
{
    int32_t wiring = 0;
    if (t >= 0 && t <= 2) {
        bool silent = false;
        if (!ReadPhaseCouplingBandwidth(t + 1, slot, &trace.coupling, &trace.bandwidth, &silent))
            return silent ? kScopeNoReply : -1;
        static_assert(kScopeNone == kNotRead, "a bandwidth not read is one the summary skips");
        // The wiring is read here and once more below, which alone decides.
        if (const int failed = ReadTraceSetting(kWiringSetting, 0, 7, slot, &wiring)) return failed;
    }
    if (const int failed = ReadTraceSetting(kWiringSetting, 0, 7, slot, &wiring)) return failed;
    SetPhasesPresent(wiring, trace.phasePresent);
    char command[64];
    std::snprintf(command, sizeof command, secondScreenGroup ? "SCOPE#,%s,%sG2?\n" : "SCOPE#,%s,%s?\n",
                  kPhaseWords[t % 4], t < 4 ? "VOLT" : "CURR");
    SendCommand(command, slot);
    // Read by its fields, which tell a reply that never came from an empty one.
    char reply[kReplySize] = "";
    double first = 0;
    const int fields = ReceiveValueFields(&first, 1, slot, reply, kReplySize - 1);
    if (fields < 0) return kScopeNoReply;
    return ParseScopeReply(reply, trace);
}

ScopeFetch FetchScopePlot(InstrumentSlot& slot, bool secondScreenGroup, const ScopeTracePresence& presence,
                          ScopeDataRecord& record)
{
    std::memset(&record, 0, sizeof record);
    char timebase[13] = "";
    try {
        ReadConfigValue(kTimebaseSetting, timebase, sizeof timebase, slot);
    } catch (int) {
        return ScopeFetch::NoTimebase;
    }
    record.timebase = std::atof(timebase);
    for (int t = 0; t < kScopeTraceCount; ++t) {
        if (t == 3 || !presence.Has(t)) continue;
        const int fetched = FetchScopeTrace(t, record.traces[t], slot, secondScreenGroup);
        if (fetched < 0) {
            std::memset(&record, 0, sizeof record);
            return fetched == kScopeNoReply ? ScopeFetch::NoReply : ScopeFetch::TraceFailed;
        }
        // A current trace shows the coupling and bandwidth of its phase, read
        // with the phase's voltage trace: without that trace in this capture
        // they are not known.
        if (t >= 4 && t <= 6) {
            const bool read = presence.Has(t - 4);
            record.traces[t].coupling = read ? record.traces[t - 4].coupling : kScopeNone;
            record.traces[t].bandwidth = read ? record.traces[t - 4].bandwidth : kScopeNone;
        }
    }
    // The neutral has no input settings of its own: its range is phase 1's
    // (its own reply's when phase 1's current was not fetched), and it
    // leaves the common coupling and bandwidth to the phases.
    if (presence.Has(4)) record.traces[7].range = record.traces[4].range;
    record.traces[7].coupling = record.traces[7].bandwidth = kScopeNone;
    record.fetched = presence;
    record.fetched.voltage[3] = 0;
    record.secondScreenGroup = secondScreenGroup ? 1 : 0;
    record.valid = 1;
    return ScopeFetch::Ok;
}

const char* ScopeFetchMessage(ScopeFetch result)
{
    return result == ScopeFetch::TraceFailed ? "Failed to fetch scope plot data" : "No response from the instrument";
}

UINT ScopeFetchIcon(ScopeFetch result)
{
    return result == ScopeFetch::TraceFailed ? MB_ICONINFORMATION : MB_ICONEXCLAMATION;
}

namespace {

// One capture of a running continuous capture: the trigger, the wait for
// data and the fetch. False when the instrument stopped answering.
bool CaptureOnce(ScopeCaptureJob& job, InstrumentSlot& slot)
{
    SendCommand("*TRG\n", slot);
    while (Running()) {
        SendCommand("DAV?\n", slot);
        double status = 0;
        const int fields = ReceiveValueFields(&status, 1, slot, nullptr, 0);
        if (fields < 0) return false;
        if (fields == 0) {
            // An empty answer: trigger again, after the same pause as a poll.
            SleepEx(kPollMs, TRUE);
            return true;
        }
        if ((static_cast<int>(status) & 3) == 0) {
            SleepEx(kPollMs, TRUE);
            continue;
        }
        SendCommand("hold,on\n", slot);
        const ScopeFetch fetched = FetchScopePlot(slot, job.secondScreenGroup, job.presence, job.record);
        if (fetched == ScopeFetch::Ok) {
            job.armed = 0;
            PostMessageA(job.view, WM_COMMAND, kScopeCaptured, 0);
        }
        SendCommand("hold,off\n", slot);
        return fetched != ScopeFetch::NoTimebase && fetched != ScopeFetch::NoReply;
    }
    return true;
}

}  // namespace

DWORD WINAPI ScopeCaptureThread(LPVOID parameter)
{
    ScopeCaptureJob& job = *static_cast<ScopeCaptureJob*>(parameter);
    InstrumentSlot& slot = InstrumentSlots[job.slot];
    // A setting that is not answered ends the capture after one try.
    GiveUpAtFirstSilence promptly;
    const bool opened = slot.connected && ControlLink(LinkOpen, slot) == 0;
    bool answering = opened;
    while (answering && Running()) {
        if (job.armed.load())
            answering = CaptureOnce(job, slot);
        else
            SleepEx(kPollMs, TRUE);
    }
    // The link is closed however the capture ends, also when it was stopped
    // before it began.
    if (opened) ControlLink(LinkClose, slot);
    if (!answering && Running()) PostMessageA(job.view, WM_COMMAND, kScopeCaptureEnded, 0);
    job.slotMark.reset();
    return 0;
}

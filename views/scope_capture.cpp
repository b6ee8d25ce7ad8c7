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
constexpr int32_t kCaptureRunState = 5;

const char* const kPhaseWords[4] = {"PHASE1", "PHASE2", "PHASE3", "NEUTR"};

bool Running() { return RunState.load() == kCaptureRunState; }

}  // namespace

int FetchScopeTrace(int t, ScopeTrace& trace, InstrumentSlot& slot, bool secondScreenGroup)
{
    try {
        if (t >= 0 && t <= 2) {
            if (!ReadPhaseCouplingBandwidth(t + 1, slot, &trace.coupling, &trace.bandwidth)) return -1;
            static_assert(kScopeNone == kNotRead, "a bandwidth not read is one the summary skips");
        }
        SetPhasesPresent(ReadConfigInt(kWiringSetting, 0, 7, slot), trace.phasePresent);
    } catch (int) {
        return -1;
    }
    char command[64];
    std::snprintf(command, sizeof command, secondScreenGroup ? "SCOPE#,%s,%sG2?\n" : "SCOPE#,%s,%s?\n",
                  kPhaseWords[t % 4], t < 4 ? "VOLT" : "CURR");
    SendCommand(command, slot);
    char reply[kReplySize] = "";
    if (ReceiveReply(reply, sizeof reply, slot) <= 0) return -1;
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
        if (FetchScopeTrace(t, record.traces[t], slot, secondScreenGroup) < 0) {
            std::memset(&record, 0, sizeof record);
            return ScopeFetch::TraceFailed;
        }
        // A current trace shows the coupling and bandwidth of its phase.
        if (t >= 4 && t <= 6) {
            record.traces[t].coupling = record.traces[t - 4].coupling;
            record.traces[t].bandwidth = record.traces[t - 4].bandwidth;
        }
    }
    // The neutral has no input settings of its own: its range is phase 1's,
    // and it leaves the common coupling and bandwidth to the phases.
    record.traces[7].range = record.traces[4].range;
    record.traces[7].coupling = record.traces[7].bandwidth = kScopeNone;
    record.valid = 1;
    return ScopeFetch::Ok;
}

const char* ScopeFetchMessage(ScopeFetch result)
{
    return result == ScopeFetch::NoTimebase ? "No response from the instrument" : "Failed to fetch scope plot data";
}

UINT ScopeFetchIcon(ScopeFetch result)
{
    return result == ScopeFetch::NoTimebase ? MB_ICONEXCLAMATION : MB_ICONINFORMATION;
}

DWORD WINAPI ScopeCaptureThread(LPVOID parameter)
{
    ScopeCaptureJob& job = *static_cast<ScopeCaptureJob*>(parameter);
    InstrumentSlot& slot = InstrumentSlots[job.slot];
    if (!slot.connected || ControlLink(LinkOpen, slot) != 0 || !Running()) {
        PostMessageA(job.view, WM_COMMAND, kScopeCaptureEnded, 0);
        return 0;
    }
    while (Running()) {
        if (!job.armed.load()) {
            SleepEx(kPollMs, TRUE);
            continue;
        }
        SendCommand("*TRG\n", slot);
        while (Running()) {
            SendCommand("DAV?\n", slot);
            char reply[129] = "";
            if (ReceiveReply(reply, sizeof reply, slot) <= 0) break;  // no answer: trigger again
            if ((std::atoi(reply) & 3) == 0) {
                SleepEx(kPollMs, TRUE);
                continue;
            }
            SendCommand("hold,on\n", slot);
            if (FetchScopePlot(slot, job.secondScreenGroup, job.presence, job.record) == ScopeFetch::Ok) {
                job.armed = 0;
                PostMessageA(job.view, WM_COMMAND, kScopeCaptured, 0);
            }
            SendCommand("hold,off\n", slot);
            break;
        }
    }
    ControlLink(LinkClose, slot);
    return 0;
}

#include "logging/multilog_setup.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "base/settings.h"
#include "base/strings.h"
#include "base/timeutil.h"
#include "link/link.h"
#include "logging/multilog.h"
#include "logging/run_state.h"

namespace {

std::atomic<uint32_t> BusyPatienceMs{kBusyPatienceMs};

constexpr int kLineTries = 3;
constexpr uint32_t kRetryDrainMs = 100;
constexpr int kStatusReplySize = 128;
constexpr int kClearingReplySize = 16;  // the first "*ESR?": up to 15 bytes
constexpr int kDataReplySize = 32;      // "DAV?": up to 31 bytes
constexpr int kDataTries = 50;
constexpr int kStatusBusy = 1;

// What one "*esr?" gave.
enum class Status { Value, Empty, Unreadable };

Status QueryStatus(InstrumentSlot& slot, int& value)
{
    SendQuery("*esr?\n", slot);
    char reply[kStatusReplySize];
    ReceiveReply(reply, sizeof reply, slot);
    if (reply[0] == '\0') return Status::Empty;
    if (reply[0] < '0' || reply[0] > '9') return Status::Unreadable;
    value = std::atoi(reply) & 127;
    return Status::Value;
}

bool Stopped(const SetupStopCheck& stopRequested) { return stopRequested && stopRequested(); }

// Asks "*esr?" until the instrument is no longer busy with the line sent at
// `sentAt`. Returns the settled status, kSetupStillBusy once the patience is
// spent, kSetupStopped, or -1 with `empty` telling an empty reply from an
// unreadable one.
int AwaitStatus(InstrumentSlot& slot, uint64_t sentAt, const SetupStopCheck& stopRequested, bool& empty)
{
    empty = false;
    for (;;) {
        if (Stopped(stopRequested)) return kSetupStopped;
        int value = 0;
        Status status = QueryStatus(slot, value);
        if (status != Status::Value) {
            empty = status == Status::Empty;
            return kSetupNoReply;
        }
        if (value != kStatusBusy) return value;
        if (GetTimeMs() - sentAt >= BusyPatienceMs.load()) return kSetupStillBusy;
        Sleep(kBusyPollMs);
    }
}

InstrumentSlot* SlotAt(int slotIndex)
{
    return slotIndex >= 0 && slotIndex < kSlotCount ? &InstrumentSlots[slotIndex] : nullptr;
}

// The definition of the analogue input an item code names; null for other
// codes and for numbers outside 1 to 20 (nothing is sent for such an item,
// which still takes its list position).
const VloInputDef* InputOf(const MultilogRecord& record, int32_t code)
{
    if (!IsVloInputCode(code)) return nullptr;
    int32_t number = code - kVloInputCodeBase;
    return number >= 1 && number <= kMaxVloNumber ? &record.inputs[number] : nullptr;
}

// Waits until the instrument reports a reading ready, 50 asks at most. An
// instrument that lets one ask go unanswered for its whole reply time-out
// is not asked again: 50 more would hold the run up for minutes.
void WaitForData(InstrumentSlot& slot, const SetupStopCheck& stopRequested)
{
    for (int i = 0; i < kDataTries && !Stopped(stopRequested); ++i) {
        SendCommand("DAV?\n", slot);
        char reply[kDataReplySize];
        ReceiveReply(reply, sizeof reply, slot);
        if (reply[0] == '\0' || std::atoi(reply) != 0) return;
    }
}

}  // namespace

bool UsesInstrumentTimeItem()
{
    uint32_t series = InstrumentSlots[0].seriesCode;
    if (series == SeriesKzb62 || series == SeriesKzb63) return false;
    return InstrumentTimeStamps || HighSpeedMode;
}

bool InstrumentAnswers(int slotIndex)
{
    InstrumentSlot* slot = SlotAt(slotIndex);
    if (!slot) return false;
    SendCommand("*ESR?\n", *slot);  // the answer's value is not used
    char cleared[kClearingReplySize];
    ReceiveReply(cleared, sizeof cleared, *slot);
    return cleared[0] != '\0';
}

int SendMultilogItem(int32_t code, int32_t phase, int32_t position, int slotIndex,
                     const SetupStopCheck& stopRequested)
{
    InstrumentSlot* slot = SlotAt(slotIndex);
    if (!slot) return kSetupNoReply;
    if (Stopped(stopRequested)) return kSetupStopped;
    std::string line = position == 0 ? StringPrintf("multil,%d\n", 0)
                                     : StringPrintf("multil,%d,%d,%d\n", position, phase, code);
    SendCommand(line.c_str(), *slot);
    uint64_t sentAt = GetTimeMs();
    for (int tries = kLineTries;;) {
        bool empty = false;
        int result = AwaitStatus(*slot, sentAt, stopRequested, empty);
        if (!empty) {
            // A status late for the line's first sending must not answer
            // the next line: a refusal would be taken for the wrong line.
            if (tries < kLineTries) DrainLateAnswers(*slot);
            return result;
        }
        // The instrument is told to drop what it was doing, and gets the line again.
        SendCommand(kControlByteText, *slot);
        DrainInput(*slot, kRetryDrainMs);
        SendCommand(line.c_str(), *slot);
        sentAt = GetTimeMs();
        if (--tries == 0) return kSetupNoReply;
    }
}

int SendVloOutputMap(int32_t output, int slotIndex, int32_t position, double offset, double scale,
                     const SetupStopCheck& stopRequested)
{
    InstrumentSlot* slot = SlotAt(slotIndex);
    if (!slot) return kSetupNoReply;
    if (Stopped(stopRequested)) return kSetupStopped;
    SendCommand(StringPrintf("vlomap,%d,%d,%0.3f,%0.3f\n", output, position, offset, scale).c_str(), *slot);
    bool empty = false;
    return AwaitStatus(*slot, GetTimeMs(), stopRequested, empty);
}

int SendMultilogSetup(int slotIndex, const SetupStopCheck& stopRequested)
{
    InstrumentSlot* slot = SlotAt(slotIndex);
    if (!slot) return kSetupNoReply;
    const MultilogRecord& record = MultilogRecords[slotIndex];

    SendCommand("SUSPEN,ON\n", *slot);
    if (!InstrumentAnswers(slotIndex)) {
        // Nothing within the reply time-out: a silent instrument, given up
        // at once rather than after the tries of every line and the data
        // wait. Its front panel is released in case it hears.
        SendCommand("SUSPEN,OFF\n", *slot);
        return Stopped(stopRequested) ? kSetupStopped : kSetupNoReply;
    }

    int r = SendMultilogItem(0, 0, 0, slotIndex, stopRequested);
    const int t = UsesInstrumentTimeItem() ? 1 : 0;
    if (t && r == kSetupAccepted) r = SendMultilogItem(0, PhasePh1, 1, slotIndex, stopRequested);

    // Positions follow FindReplyPosition: every item below 30000 takes one,
    // whether or not anything is sent for it.
    const int itemCount = std::clamp(record.itemCount, 0, kMaxMultilogItems);
    for (int i = 0, n = 0; i < itemCount && r == kSetupAccepted; ++i) {
        const MultilogItem& item = record.items[i];
        const VloInputDef* input = InputOf(record, item.code);
        if (IsParameterCode(item.code)) {
            r = SendMultilogItem(item.code, item.phase, t + n + 1, slotIndex, stopRequested);
        } else if (input) {
            r = SendMultilogItem(input->number, PhaseVlo, t + n + 1, slotIndex, stopRequested);
        }
        if (item.code < kVloOutputCodeBase) ++n;
    }

    if (record.vloOutputDefCount != 0) {
        for (int number = 1; number <= kMaxVloNumber && r == kSetupAccepted; ++number) {
            const VloOutputDef& output = record.outputs[number];
            if (output.number == 0) continue;
            int index = -1;
            int p = FindReplyPosition(record, output.sourceCode, output.sourcePhase, &index);
            if (p < 0 || index < 0 || index >= kMaxMultilogItems) continue;  // no source: nothing to map
            double scale = output.scale;
            if (const VloInputDef* input = InputOf(record, record.items[index].code)) scale *= input->scale;
            r = SendVloOutputMap(output.number, slotIndex, t + p + 1, output.zeroOffset, scale, stopRequested);
        }
    }

    SendCommand("SUSPEN,OFF\n", *slot);
    WaitForData(*slot, stopRequested);
    return r;
}

void SetBusyPatience(uint32_t milliseconds) { BusyPatienceMs = milliseconds ? milliseconds : kBusyPatienceMs; }

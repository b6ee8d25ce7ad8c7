// Operations on one multilog record: list positions, rebuilding from a bare
// item list, and the range check that every record read from a file passes.
#include <cstring>

#include "base/strings.h"
#include "logging/multilog.h"

MultilogRecord MultilogRecords[kMultilogSlotCount];

namespace {

bool IsThdCode(int32_t code) { return code == 74 || code == 75; }
bool IsPeakCode(int32_t code) { return code >= 62 && code <= 69; }

int CountedItems(const MultilogRecord& record)
{
    if (record.itemCount < 0) return 0;
    return record.itemCount < kMaxMultilogItems ? record.itemCount : kMaxMultilogItems;
}

bool InRange(int32_t value, int32_t low, int32_t high)
{
    return value >= low && value <= high;
}

// An item (or an output's source) whose code and phase can be used safely:
// every number that later indexes something lies within its range.
bool IsItemInRange(int32_t code, int32_t phase)
{
    if (code == 0) return true;  // empty entry
    if (IsParameterCode(code)) return InRange(phase, PhasePh1, PhaseNeu2);
    if (IsEquationCode(code)) return true;  // any equation record number; a missing one is caught when read
    if (IsVloInputCode(code)) return InRange(code - kVloInputCodeBase, 1, kMaxVloNumber);
    if (IsVloOutputCode(code)) return InRange(code - kVloOutputCodeBase, 1, kMaxVloNumber);
    return false;  // negative
}

}  // namespace

int FindReplyPosition(const MultilogRecord& record, int code, int phase, int* itemIndex)
{
    int position = 0;
    int count = CountedItems(record);
    for (int i = 0; i < count; ++i) {
        const MultilogItem& item = record.items[i];
        bool match = item.code == code && (IsVloInputCode(item.code) || item.phase == phase);
        if (match) {
            if (itemIndex) *itemIndex = i;
            return position;
        }
        if (item.code < kVloOutputCodeBase) ++position;
    }
    return -1;
}

bool HasMultilogItem(const MultilogRecord& record, int code, int phase)
{
    int count = CountedItems(record);
    for (int i = 0; i < count; ++i) {
        if (record.items[i].code == code && record.items[i].phase == phase) return true;
    }
    return false;
}

int RebuildMultilogRecord(int slot, MultilogRecord& record, const MultilogItemList& list)
{
    std::memset(&record, 0, sizeof record);
    record.slot = slot;
    for (int i = 0; i < kMaxMultilogItems; ++i) {
        const MultilogItem& item = list.items[i];
        // The list comes from a file: an item whose numbers are out of range
        // is left out (an empty entry), so the record passes the range check.
        if (!IsItemInRange(item.code, item.phase)) continue;
        record.items[i] = item;
        int functionIndex = 0;
        int group = 0;
        if (item.code < kEquationCodeBase) {
            if (GetFunctionAndGroup(item.code, item.phase, &functionIndex, &group) < 0) continue;
        }
        record.functionIndex[i] = functionIndex;
        CountMultilogItem(record, item.code, group);
        if (IsVloOutputCode(item.code)) ++record.vloOutputDefCount;
        if (IsVloInputCode(item.code)) {
            // In range (checked above). Read at scale 0, every value of the
            // input would be logged as 0.
            VloInputDef& input = record.inputs[item.code - kVloInputCodeBase];
            input.number = item.code - kVloInputCodeBase;
            input.scale = 1.0;
        }
    }
    return record.itemCount;
}

void CountMultilogItem(MultilogRecord& record, int32_t code, int group)
{
    ++record.itemCount;
    if (IsThdCode(code)) ++record.thdCount;
    if (IsParameterCode(code) && group == GroupIntegrated) ++record.integratedCount;
    if (IsPeakCode(code)) ++record.peakCount;
    if (IsParameterCode(code) && group == GroupDeviation) ++record.deviationCount;
    if (IsParameterCode(code) && group == GroupImpedance) ++record.impedanceCount;
    if (IsEquationCode(code)) ++record.equationCount;
    if (IsVloInputCode(code)) ++record.vloInputCount;
    if (IsVloOutputCode(code)) ++record.excludedCount;
}

bool IsValidMultilogRecord(const MultilogRecord& record)
{
    if (!InRange(record.slot, 0, kMultilogSlotCount - 1)) return false;
    const int32_t counts[] = {record.itemCount,       record.equationCount,  record.thdCount,
                              record.integratedCount, record.peakCount,      record.deviationCount,
                              record.impedanceCount,  record.vloInputCount,  record.excludedCount};
    for (int32_t count : counts) {
        if (!InRange(count, 0, kMaxMultilogItems)) return false;
    }
    // Raised for every output ever defined and never lowered: only its sign matters.
    if (record.vloOutputDefCount < 0) return false;
    for (int i = 0; i < kMaxMultilogItems; ++i) {
        if (!IsItemInRange(record.items[i].code, record.items[i].phase)) return false;
        if (!InRange(record.functionIndex[i], 0, kFunctionCount - 1)) return false;
        if (!InRange(record.equationSlots[i], 0, kMaxEquationSlot)) return false;
    }
    for (int n = 0; n < kVloDefinitionCount; ++n) {
        if (!InRange(record.inputs[n].number, 0, kMaxVloNumber)) return false;
        const VloOutputDef& output = record.outputs[n];
        if (!InRange(output.number, 0, kMaxVloNumber)) return false;
        if (output.number != 0 && !IsItemInRange(output.sourceCode, output.sourcePhase)) return false;
    }
    return true;
}

void SetMultilogRecordName(MultilogRecord& record, const char* name)
{
    CopyBounded(record.name, name);
}

std::string CurrentRecordName(int slot)
{
    return StringPrintf("Current %s", StringPrintf("KZB&%d", slot + 1).c_str());
}

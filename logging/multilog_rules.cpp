// The selection dialog's rules on plain data.
#include "logging/multilog_rules.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/strings.h"
#include "link/slots.h"
#include "logging/equation_store.h"

namespace {
// Decides which boxes of the multilog selection may be ticked together, keeps the ordered lists of
// picked ids, writes such a list into a MultilogRecord and makes the texts of its rows. The
// functions hold no state of their own: instrument facts and records come in as parameters, and
// only the list or record handed in changes. On a tick each box is judged by CompatibilityChange,
// which builds on GroupsCompatible; the finished list goes through CommitSelection, whose items
// and counts IntegratorsMatch and SameLoggedMeaning then read.
constexpr int kEfficiencyCode = 16;
constexpr int kFundamentalEfficiencyCode = 17;
constexpr int kFrequencyFunction = 0;
constexpr int kFirstMechanicalFunction = 52;
constexpr int kLastMechanicalFunction = 55;

bool SharesThdWithIntegration(uint32_t series) { return series != SeriesKzb62 && series != SeriesKzb63; }

bool IsIntegratedCode(int code) { return (code >= 19 && code <= 36) || code == 39 || code == 40; }
}  // namespace

bool HasSelectionBox(int functionIndex, int phase)
{
    if (functionIndex == 42 || functionIndex == 43 || functionIndex == 49) return false;
    if (functionIndex == kFrequencyFunction)
        return phase != PhaseSum1 && phase != PhaseSum2 && phase != PhaseNeu1 && phase != PhaseNeu2;
    return true;
}

bool IsSumEfficiencyBox(int code, int phase)
{
    return (code == kEfficiencyCode || code == kFundamentalEfficiencyCode) &&
           (phase == PhaseSum1 || phase == PhaseSum2);
}

int PanelOfRow(int functionIndex, int group)
{
    // The group is looked at before the function number, so a THD row of function 50 goes to the
    // THD panel; only a row of none of these four groups is sorted by its number.
    switch (group) {
    case GroupThd: return PanelThd;
    case GroupDeviation: return PanelDeviation;
    case GroupImpedance: return PanelImpedance;
    case GroupIntegrated: return PanelIntegrated;
    default: return functionIndex >= 48 && functionIndex <= kLastMechanicalFunction ? PanelPhPh : PanelLeft;
    }
}

bool SumEfficiencyAvailable(uint32_t series, int phaseCount, int wiring, int efficiency)
{
    // These two series accept only efficiency settings 3 and 4, and only with wiring 3; the
    // halving below, which would also admit 2 and 5, is not for them.
    if (series == SeriesKzb8 || series == SeriesKzb61)
        return phaseCount >= 3 && wiring == 3 && (efficiency == 3 || efficiency == 4);
    // Integer division pairs the settings: 2 and 3 give 1, 4 and 5 give 2, while 0 and 1 give 0
    // and offer no SUM efficiency. With wiring 1 and two phases, setting 5 therefore passes and
    // setting 6 (e is 3) does not.
    const int e = efficiency / 2;
    if (e == 0) return false;
    if (phaseCount >= 3 && wiring == 3) return true;
    return phaseCount >= 2 && (wiring == 1 || wiring == 2) && (e == 1 || e == 2);
}

bool GroupsCompatible(int g, int h, uint32_t series)
{
    if (h == g) return true;
    // The table is symmetric: if g admits h, h admits g. It judges one pair at a time; a third
    // group is kept out because CompatibilityChange leaves boxes disabled by an earlier tick as
    // they are.
    switch (g) {
    case GroupOrdinary: return h == GroupThd || h == GroupImpedance || h == GroupIntegrated;
    case GroupThd: return h == GroupOrdinary || (h == GroupIntegrated && SharesThdWithIntegration(series));
    case GroupIntegrated: return h == GroupOrdinary || (h == GroupThd && SharesThdWithIntegration(series));
    case GroupImpedance: return h == GroupOrdinary;
    default: return false;  // deviations go with their own group only
    }
}

BoxChange CompatibilityChange(int g, const BoxFacts& box, const CompatibilityFacts& facts)
{
    if (!GroupsCompatible(g, box.group, facts.series)) return BoxChange::Disable;
    if (!SeriesHasPhase(facts.series, box.phase)) return BoxChange::Disable;
    if (box.sumEfficiency) return facts.sumEfficiencyAvailable ? BoxChange::Enable : BoxChange::Disable;
    // This pair depends on the formula as well as the series, so it needs an explicit Enable:
    // after a switch from Difference to Series THD the integrated boxes, disabled until then, have
    // to come back.
    if ((g == GroupThd && box.group == GroupIntegrated) || (g == GroupIntegrated && box.group == GroupThd))
        return facts.seriesThd && SharesThdWithIntegration(facts.series) ? BoxChange::Enable : BoxChange::Disable;
    // Keep, not Enable, makes the restrictions add up. After a THD tick has disabled the impedance
    // boxes, an ordinary tick is compatible with impedance but must not open them again.
    return BoxChange::Keep;
}

bool EnabledAtReset(const BoxFacts& box, const CompatibilityFacts& facts)
{
    if (!SeriesHasPhase(facts.series, box.phase)) return false;
    return !box.sumEfficiency || facts.sumEfficiencyAvailable;
}

// ---------------------------------------------------------------------------

int OrderedRows::IndexOf(int id) const
{
    auto it = std::find(ids.begin(), ids.end(), id);
    return it == ids.end() ? -1 : static_cast<int>(it - ids.begin());
}

void OrderedRows::Append(int id)
{
    ids.push_back(id);
    if (selected < 0) selected = 0;
}

void OrderedRows::RemoveAt(int index)
{
    if (index < 0 || index >= Count()) return;
    // The selection is an index, not an id, and is not shifted with the rows. With three rows and
    // row 2 selected, removing row 0 leaves two rows, so index 2 is past the end and becomes 1.
    ids.erase(ids.begin() + index);
    if (ids.empty())
        selected = -1;
    else if (selected < 0 || selected >= Count())
        selected = Count() - 1;
}

void OrderedRows::Remove(int id) { RemoveAt(IndexOf(id)); }

void OrderedRows::MoveUp()
{
    if (selected <= 0 || selected >= Count()) return;
    std::swap(ids[selected], ids[selected - 1]);
    --selected;
}

void OrderedRows::MoveDown()
{
    if (selected < 0 || selected + 1 >= Count()) return;
    std::swap(ids[selected], ids[selected + 1]);
    ++selected;
}

void OrderedRows::Clear()
{
    ids.clear();
    selected = -1;
}

// ---------------------------------------------------------------------------

int SwitchTarget(int shown, bool forward, const bool (&connected)[kMultilogSlotCount])
{
    // Stays 0 when nothing is connected, so forward from instrument 0 then gives -1. With only 0
    // and 2 connected, forward from 0 skips 1 and returns 2, and forward from 2 returns -1.
    int highest = 0;
    for (int k = 0; k < kMultilogSlotCount; ++k)
        if (connected[k]) highest = k;
    if (!forward && shown <= 0) return -1;
    if (forward && shown >= highest) return -1;
    for (int k = shown + (forward ? 1 : -1); k >= 0 && k < kMultilogSlotCount; k += forward ? 1 : -1)
        if (connected[k]) return k;
    return shown;
}

StoreCommand DecodeStoreCommand(int commandId)
{
    if (commandId >= kLoadSelectionCommandBase && commandId < kLoadSelectionCommandBase + kMultilogStoreRecordCount)
        return {StoreCommand::Load, commandId - kLoadSelectionCommandBase};
    if (commandId >= kSaveSelectionCommandBase + kFirstNamedStoreRecord &&
        commandId < kSaveSelectionCommandBase + kMultilogStoreRecordCount)
        return {StoreCommand::Save, commandId - kSaveSelectionCommandBase};
    return {StoreCommand::None, -1};
}

// ---------------------------------------------------------------------------

void CommitSelection(const std::vector<int>& ids, bool seriesThd, MultilogRecord& record)
{
    // Entries past the new list must read as code 0, because SelectionModel::Restore stops at the
    // first such item rather than at itemCount.
    std::memset(record.items, 0, sizeof record.items);
    std::memset(record.functionIndex, 0, sizeof record.functionIndex);
    // CountMultilogItem only adds, so the counts it raises have to start from zero.
    // vloOutputDefCount is not among them and keeps its value, as do the name, the slot and the
    // accessory definitions.
    record.itemCount = record.thdCount = record.integratedCount = record.peakCount = 0;
    record.deviationCount = record.impedanceCount = record.equationCount = 0;
    record.vloInputCount = record.excludedCount = 0;
    const int count = std::min<int>(static_cast<int>(ids.size()), kMaxMultilogItems);
    for (int i = 0; i < count; ++i) {
        int code = 0, phase = 0, functionIndex = 0, group = 0;
        GetCatalogueEntry(ids[i], &code, &phase, &functionIndex, &group);
        record.items[i] = {code, phase};
        record.functionIndex[i] = functionIndex;
        CountMultilogItem(record, code, group);
    }
    record.seriesThd = seriesThd ? 1 : 0;
}

bool IntegratorsMatch(const MultilogRecord& record)
{
    if (record.thdCount <= 0 || !record.seriesThd) return true;
    const int count = std::clamp(record.itemCount, 0, kMaxMultilogItems);
    for (int i = 0; i < count; ++i) {
        const MultilogItem& item = record.items[i];
        if (!IsIntegratedCode(item.code)) continue;
        // The phase has to match as well as the code. Click adds a missing source by itself, but
        // not when only one place is left, and the source can be unticked later, so the finished
        // record is checked again.
        if (!HasMultilogItem(record, GetIntegralSourceCode(item.code), item.phase)) return false;
    }
    return true;
}

namespace {

// Equal, or both not a number (a scale typed as "nan" means the same each time).
bool SameNumber(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool SameText(const char* a, const char* b, size_t size) { return std::strncmp(a, b, size) == 0; }

// Input n's definition, as a row's value of it or of an output it drives
// reads it; numbers outside 1 to 20 have none that a row reads.
bool SameInput(const MultilogRecord& a, const MultilogRecord& b, int n)
{
    if (n < 1 || n > kMaxVloNumber) return true;
    const VloInputDef& x = a.inputs[n];
    const VloInputDef& y = b.inputs[n];
    return x.number == y.number && SameNumber(x.scale, y.scale) && SameText(x.name, y.name, sizeof x.name) &&
           SameText(x.unit, y.unit, sizeof x.unit);
}

bool SameOutput(const MultilogRecord& a, const MultilogRecord& b, int n)
{
    if (n < 1 || n > kMaxVloNumber) return true;
    const VloOutputDef& x = a.outputs[n];
    const VloOutputDef& y = b.outputs[n];
    if (x.number != y.number || x.sourceCode != y.sourceCode || x.sourcePhase != y.sourcePhase ||
        x.display != y.display || !SameNumber(x.scale, y.scale) || !SameNumber(x.zeroOffset, y.zeroOffset) ||
        !SameText(x.name, y.name, sizeof x.name))
        return false;
    // An output driven by an analogue input also changes its meaning with that input's scale, name
    // or unit; for other sources the code and phase compared above are all that is looked at.
    return !IsVloInputCode(x.sourceCode) || SameInput(a, b, x.sourceCode - kVloInputCodeBase);
}

}  // namespace

bool SameLoggedMeaning(const MultilogRecord& logged, const MultilogRecord& chosen)
{
    // Clamped because the count sets the length of the memcmp and the end of the loop below; a
    // negative count is treated as an empty list.
    const int count = std::clamp(logged.itemCount, 0, kMaxMultilogItems);
    if (std::clamp(chosen.itemCount, 0, kMaxMultilogItems) != count) return false;
    if (std::memcmp(logged.items, chosen.items, sizeof(MultilogItem) * count) != 0) return false;
    // The run sets the formula by these, and the THD values follow it.
    if ((logged.thdCount > 0 || chosen.thdCount > 0) && (logged.seriesThd == 1) != (chosen.seriesThd == 1))
        return false;
    for (int i = 0; i < count; ++i) {
        const int32_t code = logged.items[i].code;
        if (IsVloInputCode(code) && !SameInput(logged, chosen, code - kVloInputCodeBase)) return false;
        if (IsVloOutputCode(code) && !SameOutput(logged, chosen, code - kVloOutputCodeBase)) return false;
    }
    return true;
}

void CopyAccessoryDefinitions(const MultilogRecord& from, MultilogRecord& to)
{
    to.vloInputCount = from.vloInputCount;
    to.vloOutputDefCount = from.vloOutputDefCount;
    to.excludedCount = from.excludedCount;
    std::memcpy(to.inputs, from.inputs, sizeof to.inputs);
    std::memcpy(to.outputs, from.outputs, sizeof to.outputs);
}

// The counts are left alone: CommitSelection recounts the inputs and the excluded items, while
// vloOutputDefCount runs on.
void ClearAccessoryDefinitions(MultilogRecord& record)
{
    // Entries 0 to 59: the numbers in use run only to 20.
    std::memset(record.inputs, 0, sizeof(VloInputDef) * kMaxMultilogItems);
    std::memset(record.outputs, 0, sizeof(VloOutputDef) * kMaxMultilogItems);
}

// ---------------------------------------------------------------------------

RowTexts SelectedItemTexts(int id, int conversion)
{
    if (IsEquationCode(id)) {
        EquationRecord equation;
        if (ReadEquation(id - kEquationCodeBase, &equation) != 0) return {"Eqn ERROR!", "N/A"};
        return {equation.name, "N/A"};
    }
    if (IsVloInputCode(id)) {
        const int n = id - kVloInputCodeBase;
        return {StringPrintf("VLO In%d", n), StringPrintf("VLO%d", n)};
    }
    if (IsVloOutputCode(id)) return {StringPrintf("VLO Out%d", id - kVloOutputCodeBase), "N/A"};
    int code = 0, phase = 0, functionIndex = 0, group = 0;
    GetCatalogueEntry(id, &code, &phase, &functionIndex, &group);
    const bool mechanical = functionIndex >= kFirstMechanicalFunction && functionIndex <= kLastMechanicalFunction;
    return {FunctionLabel(functionIndex, conversion), mechanical ? "N/A" : PhaseName(phase)};
}

RowTexts OutputRowTexts(const VloOutputDef& output, int conversion)
{
    const std::string number = StringPrintf("%d", output.number);
    // Input 3 driving output 5 gives "VLO In3" and "5": the second column is the output's own
    // number, not the source's.
    if (IsVloInputCode(output.sourceCode))
        return {StringPrintf("VLO In%d", output.sourceCode - kVloInputCodeBase), number};
    int functionIndex = 0, group = 0;
    if (GetFunctionAndGroup(output.sourceCode, output.sourcePhase, &functionIndex, &group) < 0)
        functionIndex = kFunctionNameCount - 1;  // an empty name
    return {FunctionLabel(functionIndex, conversion, true) + " " + PhaseName(output.sourcePhase), number};
}

std::string InstrumentCaption(int slot) { return StringPrintf("KZB%d", slot + 1); }

std::string SelectionTitle(int slot) { return InstrumentCaption(slot) + " Multi Log Selection"; }

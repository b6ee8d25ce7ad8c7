// The selection dialog's model.
#include "logging/multilog_selection.h"

#include <cstring>
#include <vector>

#include "base/seams.h"
#include "base/strings.h"
#include "config/instrument_config.h"
#include "link/slots.h"

namespace {
// Models the selection dialog's state: one box per catalogue row, two ordered lists of ids, and
// the THD and integration counters that follow the ticks. Click and RemoveSelected change a box,
// its counter and its list row together, and a tick then adjusts which boxes are enabled. The
// input and output definitions live in the record the caller passes, so removing a measurement
// also clears the outputs it drives there. To load a record, Reset comes first, then
// TakeThdFormulaOf, then Restore; Commit writes the list back.
constexpr char kCaption[] = "Pellucor";
constexpr int kWiringParameter = 82;
constexpr int kEfficiencyParameter = 93;

// The catalogue's rows as the dialog uses them, and each id's row.
struct RowInfo {
    int id;
    int code;
    int phase;
    int functionIndex;
    int group;
    bool present;
    bool sumEfficiency;
};

// Built once and then only read. Turning an id into its row is a plain index into rowOfId, where
// -1 marks an id without a row.
struct RowTable {
    RowInfo rows[kCatalogueRowCount];
    std::vector<int> rowOfId = std::vector<int>(kEquationCodeBase, -1);

    RowTable()
    {
        for (int n = 0; n < kCatalogueRowCount; ++n) {
            const CatalogueRow row = GetCatalogueRow(n);
            const int phase = static_cast<int>(row.phase);
            const int functionIndex = static_cast<int>(row.functionIndex);
            rows[n] = {static_cast<int>(row.id), static_cast<int>(row.code), phase, functionIndex,
                       static_cast<int>(row.group), row.id != 0 && HasSelectionBox(functionIndex, phase),
                       IsSumEfficiencyBox(static_cast<int>(row.code), phase)};
            if (row.id > 0 && row.id < rowOfId.size()) rowOfId[row.id] = n;
        }
    }
};

const RowTable& Rows()
{
    static const RowTable table;
    return table;
}

void ShowMaximumMessage(HWND owner)
{
    ShowMessageBox(owner, StringPrintf("A maximum of %d values can be selected", kMaxSelectedItems).c_str(), kCaption,
                   MB_ICONINFORMATION);
}

// An instrument without a configuration reads as 0 for both parameters, and SumEfficiencyAvailable
// then returns false whatever the series, since a zero efficiency setting never qualifies.
int ParameterValue(instrument_config* config, int id) { return config ? config->GetParameterInfo(id).value : 0; }
}  // namespace

SelectionInstrument DescribeSelectionInstrument(int slot)
{
    SelectionInstrument instrument;
    if (slot < 0 || slot >= kSlotCount) return instrument;
    const InstrumentSlot& s = InstrumentSlots[slot];
    instrument.slot = slot;
    instrument.series = s.seriesCode;
    instrument.sumEfficiencyAvailable =
        SumEfficiencyAvailable(s.seriesCode, s.phaseCount, ParameterValue(SlotConfigs[slot], kWiringParameter),
                               ParameterValue(SlotConfigs[slot], kEfficiencyParameter));
    instrument.conversion = PhPhConversion(slot);
    return instrument;
}

SelectionModel::SelectionModel()
{
    for (int n = 0; n < kCatalogueRowCount; ++n) boxes_[n] = {Rows().rows[n].present, false, false};
}

int SelectionModel::RowOfId(int id)
{
    // The table holds only ids below kEquationCodeBase. Ids from there up get -1, which the
    // callers take to mean that the item has no box.
    if (id <= 0 || id >= kEquationCodeBase) return -1;
    return Rows().rowOfId[id];
}

CompatibilityFacts SelectionModel::Facts() const
{
    return {instrument_.series, seriesThd, instrument_.sumEfficiencyAvailable};
}

BoxFacts SelectionModel::FactsOf(int row) const
{
    const RowInfo& info = Rows().rows[row];
    return {info.group, info.phase, info.sumEfficiency};
}

// Works from the current instrument's series and SUM efficiency, so the instrument must be set
// first. seriesThd and integrationNoticeShown survive; with null definitions the accessory
// definitions stay in place although the outputs list is emptied.
void SelectionModel::Reset(MultilogRecord* definitions)
{
    selected.Clear();
    outputs.Clear();
    const CompatibilityFacts facts = Facts();
    for (int n = 0; n < kCatalogueRowCount; ++n) {
        Box& box = boxes_[n];
        if (!box.present) continue;
        box.checked = false;
        box.enabled = EnabledAtReset(FactsOf(n), facts);
    }
    thdCount = integratedCount = 0;
    thdButtonVisible = false;
    if (definitions) ClearAccessoryDefinitions(*definitions);
}

bool SelectionModel::RefuseWhenFull()
{
    if (selected.Count() < kMaxSelectedItems) return false;
    ShowMaximumMessage(owner);
    return true;
}

SelectionModel::After SelectionModel::Click(int id, bool ticked, MultilogRecord* definitions)
{
    const int row = RowOfId(id);
    if (row < 0 || !boxes_[row].present) return After::Nothing;
    Box& box = boxes_[row];
    if (ticked && selected.Count() >= kMaxSelectedItems) {
        ShowMaximumMessage(owner);
        box.checked = false;
        return After::Nothing;
    }
    box.checked = ticked;
    const RowInfo& info = Rows().rows[row];

    if (ticked) {
        if (info.group == GroupIntegrated) {
            // With Series THD the instrument computes the integral from the
            // measurement itself, which must be logged too.
            if (seriesThd && thdCount > 0) {
                const int source = FindCatalogueId(GetIntegralSourceCode(info.code), info.phase);
                const int sourceRow = RowOfId(source);
                // Two places must be free, one for the source and one for the integral. With a
                // single place left only the integral goes in, and IntegratorsMatch then returns
                // false for the committed record. The nested call runs before this id is appended,
                // so the source stands above its integral.
                if (sourceRow >= 0 && boxes_[sourceRow].present && !boxes_[sourceRow].checked &&
                    selected.Count() < kMaxSelectedItems - 1)
                    Click(source, true);
            }
            ++integratedCount;
        } else if (info.group == GroupThd) {
            // Asked only while no THD item is counted, hence before the count goes up. The nonzero
            // thdCount set by TakeThdFormulaOf suppresses the prompt during Restore.
            if (thdCount == 0 && askThdFormula) seriesThd = askThdFormula() == 1;
            ++thdCount;
            thdButtonVisible = true;
        }
    } else if (info.group == GroupIntegrated) {
        --integratedCount;
    } else if (info.group == GroupThd) {
        if (--thdCount <= 0) thdButtonVisible = false;
    }

    if (ticked && info.group == GroupIntegrated && !integrationNoticeShown) {
        if (!seriesThd)
            ShowMessageBox(owner,
                           "The Instrument will enter Power Integration mode\nwhen Integrator Measurements are selected",
                           "Integration Measurement Selected", MB_ICONINFORMATION);
        integrationNoticeShown = true;
    }

    if (ticked) {
        selected.Append(id);
    } else {
        selected.Remove(id);
        if (definitions) RemoveOutputsDrivenBy(info.code, info.phase, *definitions);
    }

    // Unticking reopens no boxes that earlier ticks disabled. Only when the list runs empty, and
    // no restriction is left to keep, does the caller get After::Clear.
    if (!ticked) return selected.Count() == 0 ? After::Clear : After::Nothing;
    UpdateCompatibility(info.group);
    return After::Nothing;
}

void SelectionModel::UpdateCompatibility(int group)
{
    const CompatibilityFacts facts = Facts();
    for (int n = 0; n < kCatalogueRowCount; ++n) {
        Box& box = boxes_[n];
        if (!box.present) continue;
        switch (CompatibilityChange(group, FactsOf(n), facts)) {
        case BoxChange::Enable: box.enabled = true; break;
        case BoxChange::Disable: box.enabled = false; break;
        case BoxChange::Keep: break;
        }
    }
}

void SelectionModel::ToggleThdFormula()
{
    seriesThd = !seriesThd;
    UpdateCompatibility(GroupThd);
}

// One source can drive several outputs, so the search runs through all the numbers. Clearing an
// entry sets its number to 0, which marks it free; Remove ignores an output that is not in the
// selected list.
void SelectionModel::RemoveOutputsDrivenBy(int code, int phase, MultilogRecord& working)
{
    for (int n = 1; n <= kMaxVloNumber; ++n) {
        VloOutputDef& output = working.outputs[n];
        if (output.number == 0 || output.sourceCode != code || output.sourcePhase != phase) continue;
        std::memset(&output, 0, sizeof output);
        outputs.Remove(kVloOutputCodeBase + n);
        selected.Remove(kVloOutputCodeBase + n);
    }
}

SelectionModel::After SelectionModel::RemoveSelected(MultilogRecord& working)
{
    if (selected.selected < 0 || selected.selected >= selected.Count()) return After::Nothing;
    // The id is kept because removing driven outputs can shift the rows. With an output in row 0
    // and its source selected in row 1 of three, dropping the output leaves index 1 on the former
    // third item, so the removal at the end goes by id.
    const int id = selected.ids[selected.selected];
    int code = 0, phase = 0, functionIndex = 0, group = 0;
    GetCatalogueEntry(id, &code, &phase, &functionIndex, &group);
    RemoveOutputsDrivenBy(code, phase, working);

    if (IsVloInputCode(id)) {
        const int n = id - kVloInputCodeBase;
        if (n > 0 && n < kVloDefinitionCount) std::memset(&working.inputs[n], 0, sizeof working.inputs[n]);
    } else if (IsVloOutputCode(id)) {
        const int n = id - kVloOutputCodeBase;
        // Only the display flag goes: the output stays defined and stays in the outputs list,
        // unlike in RemoveSelectedOutput, which clears the definition.
        if (n > 0 && n < kVloDefinitionCount) working.outputs[n].display = 0;
    } else if (const int row = RowOfId(id); row >= 0) {
        boxes_[row].checked = false;
        if (group == GroupIntegrated) --integratedCount;
        if (group == GroupThd && --thdCount <= 0) thdButtonVisible = false;
    }
    selected.Remove(id);
    return IsParameterCode(code) && selected.Count() == 0 ? After::Clear : After::Nothing;
}

void SelectionModel::RemoveSelectedOutput(MultilogRecord& working)
{
    if (outputs.selected < 0 || outputs.selected >= outputs.Count()) return;
    const int id = outputs.ids[outputs.selected];
    outputs.Remove(id);
    selected.Remove(id);
    const int n = id - kVloOutputCodeBase;
    if (n > 0 && n < kVloDefinitionCount) std::memset(&working.outputs[n], 0, sizeof working.outputs[n]);
}

bool SelectionModel::AppendItem(int id)
{
    if (RefuseWhenFull()) return false;
    selected.Append(id);
    return true;
}

void SelectionModel::TakeThdFormulaOf(const MultilogRecord& record)
{
    if (record.thdCount <= 0) return;
    // A placeholder, not a count: being above zero, it keeps Click from asking for the formula. It
    // must be set after Reset, which zeroes it, and before Restore, which replaces it with the
    // true number.
    thdCount = 1;
    seriesThd = record.seriesThd != 0;
}

void SelectionModel::Restore(const MultilogRecord& record)
{
    // Taken before the ticks below raise the counter. With the placeholder 1 and two THD items the
    // counter reaches 3, and the recount further down makes it 2.
    const int preset = thdCount;
    for (const MultilogItem& item : record.items) {
        if (item.code == 0) break;
        if (!IsParameterCode(item.code)) {
            if (!selected.Contains(item.code)) AppendItem(item.code);
            continue;
        }
        const int row = RowOfId(FindCatalogueId(item.code, item.phase));
        if (row < 0) break;
        // A box that is missing or disabled (a channel or a combination the
        // instrument lacks) drops its item.
        if (!boxes_[row].present || !boxes_[row].enabled || boxes_[row].checked) continue;
        // Going through Click lets each item narrow the boxes for those after it, so the record's
        // order decides which of two incompatible items is kept.
        Click(Rows().rows[row].id, true);
    }
    // The counter set beforehand only kept the restore from asking for the
    // formula again; from here on it counts the ticked THD items.
    if (preset > 0) {
        thdCount = 0;
        for (int n = 0; n < kCatalogueRowCount; ++n)
            if (boxes_[n].checked && Rows().rows[n].group == GroupThd) ++thdCount;
        thdButtonVisible = thdCount > 0;
    }
    for (int n = 1; n <= kMaxVloNumber; ++n)
        if (record.outputs[n].number != 0 && !outputs.Contains(kVloOutputCodeBase + n))
            outputs.Append(kVloOutputCodeBase + n);
}

void SelectionModel::ShowOutputDefinitions(const MultilogRecord& record)
{
    for (int n = 1; n <= kMaxVloNumber; ++n) {
        const VloOutputDef& output = record.outputs[n];
        if (output.number == 0) continue;
        const int id = kVloOutputCodeBase + n;
        if (!outputs.Contains(id)) outputs.Append(id);
        if (output.display && !selected.Contains(id))
            AppendItem(id);
        else if (!output.display)
            selected.Remove(id);
    }
}

void SelectionModel::DropOutputsWithoutSource(MultilogRecord& working)
{
    for (int n = 1; n <= kMaxVloNumber; ++n) {
        const VloOutputDef& output = working.outputs[n];
        // Only outputs driven by a measurement are checked. RemoveOutputsDrivenBy clears all
        // outputs of a missing source at once, so later numbers that share it are already free
        // when the loop reaches them.
        if (output.number == 0 || !IsParameterCode(output.sourceCode)) continue;
        if (selected.Contains(FindCatalogueId(output.sourceCode, output.sourcePhase))) continue;
        RemoveOutputsDrivenBy(output.sourceCode, output.sourcePhase, working);
    }
}

void SelectionModel::Commit(MultilogRecord& record) const { CommitSelection(selected.ids, seriesThd, record); }

void SelectionModel::ApplySumEfficiencyAvailability()
{
    // Both conditions count: even with SUM efficiency available, a series that lacks SUM2 has its
    // SUM2 boxes disabled. Ticks and lists are not changed.
    for (int n = 0; n < kCatalogueRowCount; ++n)
        if (boxes_[n].present && Rows().rows[n].sumEfficiency)
            boxes_[n].enabled = instrument_.sumEfficiencyAvailable &&
                                SeriesHasPhase(instrument_.series, Rows().rows[n].phase);
}

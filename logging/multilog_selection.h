#pragma once
// What the multilog selection dialog shows and does, as plain data: the state
// of every check box, the Selected Items and VLO Output lists, the THD and
// integrated counters, the THD formula and the THD button. The dialog
// procedure hands each operator action to this model and then shows the
// model's state in its controls; tests drive the model directly.
//
// Outside effects: messages go through ShowMessageBox (base/seams.h); the THD
// formula prompt is a function the dialog supplies.
#include <windows.h>

#include <functional>

#include "logging/multilog.h"
#include "logging/multilog_rules.h"

// The most values one selection holds.
constexpr int kMaxSelectedItems = kMaxMultilogItems;

// What the model knows of the instrument shown.
struct SelectionInstrument {
    int slot = 0;
    uint32_t series = 0;
    bool sumEfficiencyAvailable = false;
    int conversion = 0;  // labels of the phase-to-phase functions
};

// The instrument facts from the slot and its configuration object.
SelectionInstrument DescribeSelectionInstrument(int slot);

class SelectionModel {
public:
    struct Box {
        bool present;  // the row has a check box
        bool enabled;
        bool checked;
    };

    // What an operation asks of the dialog afterwards.
    enum class After { Nothing, Clear };

    SelectionModel();

    void SetInstrument(const SelectionInstrument& instrument) { instrument_ = instrument; }
    const SelectionInstrument& Instrument() const { return instrument_; }

    // "CLEAR": empties both lists, unticks every box and enables it by the
    // reset rule, zeroes the counters and hides the THD button; with a record
    // also clears its input and output definitions.
    void Reset(MultilogRecord* definitions);

    // A click on the box with that catalogue id; ticked is the box's state
    // after the click. After::Clear when the list became empty by unticking.
    // An unticked value takes the analogue outputs it drives with it, as
    // "REMOVE" does, from definitions (the shown instrument's working record)
    // when given: with no source they would log 0.
    After Click(int id, bool ticked, MultilogRecord* definitions = nullptr);

    // "REMOVE" on the selected Selected Items row, with the shown
    // instrument's working record (its definitions change).
    After RemoveSelected(MultilogRecord& working);
    // "Remove" on the selected VLO Output row.
    void RemoveSelectedOutput(MultilogRecord& working);

    void MoveUp() { selected.MoveUp(); }
    void MoveDown() { selected.MoveDown(); }

    // The THD button: the other formula, then the boxes as after a ticked THD item.
    void ToggleThdFormula();

    // Appends an equation or accessory item; false (and the maximum message)
    // when the list is full.
    bool AppendItem(int id);
    // Whether the list is full; shows the maximum message when it is.
    bool RefuseWhenFull();

    // Before restoring a record with THD items: the counter is 1 and the
    // formula the record's, so that the restore does not ask again.
    void TakeThdFormulaOf(const MultilogRecord& record);
    // Ticks the record's items as clicks (dropping those whose box is
    // disabled or missing, stopping at an empty entry or an unknown
    // parameter), appends its other items, and lists its output definitions.
    void Restore(const MultilogRecord& record);
    // Lists every output definition of the record in VLO Output and shows or
    // hides its item in Selected Items by its display flag.
    void ShowOutputDefinitions(const MultilogRecord& record);
    // After a restore into the shown instrument's working record: the
    // outputs driven by a value that the restore dropped (a channel or a
    // combination the instrument lacks) go with it, as "REMOVE" takes them:
    // with no source they would log 0.
    void DropOutputsWithoutSource(MultilogRecord& working);

    // Commits Selected Items into the record (items, function indices,
    // counts, THD formula).
    void Commit(MultilogRecord& record) const;

    // Enables the SUM efficiency boxes by the availability rule (SUM2 only
    // on the dual-screen series).
    void ApplySumEfficiencyAvailability();

    // Boxes by catalogue row; -1 when the id is no catalogue row.
    static int RowOfId(int id);
    const Box& BoxAt(int row) const { return boxes_[row]; }
    Box& BoxAt(int row) { return boxes_[row]; }

    OrderedRows selected;  // Selected Items: item ids
    OrderedRows outputs;   // VLO Output: 30000 + output number

    int thdCount = 0;
    int integratedCount = 0;
    bool seriesThd = false;
    bool thdButtonVisible = false;
    // Set at the first integrated item; stays set while the program runs.
    bool integrationNoticeShown = false;

    // Owner of the model's messages.
    HWND owner = nullptr;
    // Asks for the THD formula: 1 Series THD, 0 Difference THD.
    std::function<int()> askThdFormula;

private:
    void UpdateCompatibility(int group);
    CompatibilityFacts Facts() const;
    BoxFacts FactsOf(int row) const;
    // Removes the rows and definitions of the outputs driven by code and phase.
    void RemoveOutputsDrivenBy(int code, int phase, MultilogRecord& working);

    SelectionInstrument instrument_;
    Box boxes_[kCatalogueRowCount];
};

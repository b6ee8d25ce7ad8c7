#pragma once
// The rules of the multilog selection dialog as plain functions: which
// catalogue rows have a check box and which label panel draws their label,
// which boxes may be ticked together (group compatibility), when the SUM
// efficiency boxes are available, the ordered lists of picked items, the
// instrument switch, the store menu's commands, committing a list into a
// record and the integrator check, and the texts of the list rows.
#include <cstdint>
#include <string>
#include <vector>

#include "logging/multilog.h"

// ---------------------------------------------------------------------------
// Check boxes

// Whether a catalogue row has a check box in the dialog: every row except
// those of functions 42, 43 and 49 and the Frequency rows on SUM and NEU.
bool HasSelectionBox(int functionIndex, int phase);
// The four SUM efficiency boxes: Efficiency and Fundamental Efficiency on
// SUM1 and SUM2.
bool IsSumEfficiencyBox(int code, int phase);

// The label panels, in the dialog's order.
enum SelectionPanel {
    PanelLeft = 0,     // the left grid
    PanelPhPh = 1,     // functions 48 to 55
    PanelThd = 2,
    PanelDeviation = 3,
    PanelImpedance = 4,
    PanelIntegrated = 5,
};
constexpr int kSelectionPanelCount = 6;
// The panel that draws the label of a first-column box of that function and group.
int PanelOfRow(int functionIndex, int group);

// Whether the shown instrument offers the SUM efficiency values: from its
// series, phase count and configuration parameters 82 ("Wiring") and 93
// ("Efficiency").
bool SumEfficiencyAvailable(uint32_t series, int phaseCount, int wiring, int efficiency);

// ---------------------------------------------------------------------------
// Group compatibility

// What the dialog knows of the instrument and the THD choice when it decides
// a box's state.
struct CompatibilityFacts {
    uint32_t series;
    bool seriesThd;
    bool sumEfficiencyAvailable;
};
// What decides one box's state.
struct BoxFacts {
    int group;
    int phase;
    bool sumEfficiency;
};

// Whether a box of group h may be ticked beside a ticked item of group g.
bool GroupsCompatible(int g, int h, uint32_t series);

enum class BoxChange { Keep, Enable, Disable };
// What a ticking of an item of group g does to a box.
BoxChange CompatibilityChange(int g, const BoxFacts& box, const CompatibilityFacts& facts);
// Whether a box is enabled after "CLEAR".
bool EnabledAtReset(const BoxFacts& box, const CompatibilityFacts& facts);

// ---------------------------------------------------------------------------
// Ordered lists (Selected Items, VLO Output): item ids in the operator's
// order and the selected row.

struct OrderedRows {
    std::vector<int> ids;
    int selected = -1;  // -1: none

    int IndexOf(int id) const;
    bool Contains(int id) const { return IndexOf(id) >= 0; }
    int Count() const { return static_cast<int>(ids.size()); }
    // Appends at the end; the selection stays, or row 0 becomes selected
    // when none was.
    void Append(int id);
    // Removes a row; the row now at the old selection's index becomes
    // selected, or the last row when that index is past the end.
    void RemoveAt(int index);
    void Remove(int id);
    // Move the selected row one place, not past the ends; it stays selected.
    void MoveUp();
    void MoveDown();
    void Clear();
};

// ---------------------------------------------------------------------------
// Instrument switch and store menu

// The instrument that "<" (forward false) or ">" (forward true) leads to
// from the shown one: the next connected instrument in that direction, or
// the shown one when there is none. -1 when the button does nothing: "<" on
// instrument 1, ">" on the highest connected one (instrument 1 when none is).
int SwitchTarget(int shown, bool forward, const bool (&connected)[kMultilogSlotCount]);

struct StoreCommand {
    enum Kind { None, Load, Save } kind;
    int record;
};
// The store menu command of an id: Load of records 0 to 12, Save of the
// named records 4 to 12 (the Save entries of records 0 to 3 do nothing).
StoreCommand DecodeStoreCommand(int commandId);

// ---------------------------------------------------------------------------
// Records

// Commits a list of item ids into the record: its items and function indices
// in list order (at most 60), the counts recounted, the THD formula stored.
void CommitSelection(const std::vector<int>& ids, bool seriesThd, MultilogRecord& record);
// False when the record has THD items with Series THD and one of its
// integrated or averaged items lacks its source measurement on its phase.
bool IntegratorsMatch(const MultilogRecord& record);
// Whether rows logged under the record `logged` and rows of `chosen` would
// mean the same: the same items in the same order, the same THD formula when
// there are THD items, and the same definitions of the analogue inputs and
// outputs whose values are logged (with the input that drives a logged
// output). Names, counts, flags and definitions that nothing logs do not
// count.
bool SameLoggedMeaning(const MultilogRecord& logged, const MultilogRecord& chosen);
// Copies the analogue-input, output-definition and excluded counts and the
// input and output definitions.
void CopyAccessoryDefinitions(const MultilogRecord& from, MultilogRecord& to);
// Clears entries 0 to 59 of the input and output definitions.
void ClearAccessoryDefinitions(MultilogRecord& record);

// ---------------------------------------------------------------------------
// Texts

struct RowTexts {
    std::string function;
    std::string channel;
};
// The columns of a Selected Items row; conversion labels functions 46 to 49.
// An equation row takes its name from the equation store.
RowTexts SelectedItemTexts(int id, int conversion);
// The columns of a VLO Output row (the output's source and its number).
RowTexts OutputRowTexts(const VloOutputDef& output, int conversion);
// "KZB1" to "KZB4".
std::string InstrumentCaption(int slot);
// "KZB1 Multi Log Selection" to "KZB4 Multi Log Selection".
std::string SelectionTitle(int slot);

// The panel's command engine driven without windows: page tables, a
// configuration object and controls that answer from a map.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "config/instrument_config.h"
#include "config/value_translation.h"
#include "link/slots.h"
#include "panel/command_engine.h"
#include "panel/config_grid.h"
#include "panel/group_panels.h"
#include "panel/phase_range.h"

namespace {

// Drives the panel's command engine and checks what one control notification changes and what it
// asks the page to do. A test gives the fake controls selections or texts, sends a control id and
// a notification code through HandlePageCommand, then compares the returned result, the
// configuration object's values and modified flags, and the warnings collected. Table-driven cases
// cover box selections and typed fields for the series groups, and smaller tests cover lookups
// such as phase ranges and mode pages. The fixture at the end repeats the work with two
// configuration objects, to tell stores meant for one screen group from stores meant for both.
// Where stored parameters are listed, the modified flags must be cleared after the presets and
// before the command.
class FakeControls : public PageControls {
public:
    // Keyed by page id and slot together, because slot numbers repeat from page to page. An entry
    // that is missing counts as a box with nothing selected.
    std::map<std::pair<int, int>, int> selections;
    std::map<std::pair<int, int>, std::string> texts;
    std::vector<std::string> messages;
    std::vector<int> slotsRead;  // the boxes a pass asked, in its order

    // Notes the slot before looking it up, so a box without an entry is recorded as asked too. The
    // answer is then -1, for which the engine stores nothing (see the NoSelectionStoresNothing
    // case). The reading-order test depends on both: it leaves the map empty and looks only at the
    // recorded slots.
    int Selection(int pageId, int slot) override
    {
        slotsRead.push_back(slot);
        auto found = selections.find({pageId, slot});
        return found == selections.end() ? -1 : found->second;
    }
    // Indexing the map creates an empty text for a field nobody filled, so reading an untouched
    // field gives "" and is no failure.
    std::string EditText(int pageId, int slot) override { return texts[{pageId, slot}]; }
    // Writing a text here raises no notification, unlike typing into a field. A test that needs
    // the edit following from a changed text has to send that command itself.
    void SetEditText(int pageId, int slot, const std::string& text) override { texts[{pageId, slot}] = text; }
    void RestoreEditText(int pageId, int slot, const std::string& text) override { texts[{pageId, slot}] = text; }
    void ShowIncorrectValue(const std::string& text) override { messages.push_back(text); }
};

// Every box of the page shows its parameter's value, as a build leaves it.
void MirrorPage(FakeControls& controls, instrument_config& config, const PageCommandTable& table, int subpage)
{
    // A row's parameter can depend on the subpage and on values already in the configuration. Slot
    // 0 of the range page is parameter 24 on subpage 0 and 176 on subpage 1, and slot 11 of the
    // acquisition page is 73 while parameter 70 is 1 but 11 while it is 0. The presets must
    // therefore be in the object before this runs.
    PanelContext context{&config, subpage};
    for (const ReadBackRow& row : table.rows)
        controls.selections[{table.pageId, row.slot}] = config.GetParameterInfo(row.param.Resolve(context)).value;
}

// Searches the group's tables for the page id. The result refers to the panel's own table, so
// nothing is copied.
const PageCommandTable& GroupTable(SeriesGroup group, int pageId)
{
    const GroupPanel& panel = GroupPanelOf(group);
    for (int t = 0; t < panel.tableCount; ++t)
        if (panel.tables[t].pageId == pageId) return panel.tables[t];
    // ADD_FAILURE marks the test as failed but does not leave the function, so a table must still
    // be returned; the first one keeps the reference valid.
    ADD_FAILURE() << "no table for page " << pageId;
    return panel.tables[0];
}
const PageCommandTable& Kzb68Table(int pageId) { return GroupTable(SeriesGroup::Kzb68, pageId); }

// A fresh configuration object of the group's class.
std::unique_ptr<instrument_config> ConfigOfGroup(SeriesGroup group)
{
    switch (group) {
    case SeriesGroup::Kzb65: return std::make_unique<kzb_cfg_65xx>();
    case SeriesGroup::Kzb62: return std::make_unique<kzb_cfg_62xx>();
    case SeriesGroup::Kzb61: return std::make_unique<kzb_cfg_61xx>();
    case SeriesGroup::Kzb64: return std::make_unique<kzb_cfg_64xx>();
    // Kzb68 arrives here, as would a value without a case of its own, so an object is returned on
    // each path.
    default: return std::make_unique<kzb_cfg_68xx>();
    }
}

// A command to the group's tables, with the group's Mode pages.
CommandResult GroupCommand(SeriesGroup group, instrument_config& config, PageControls& controls, int subpage,
                           int controlId, int notification)
{
    // The engine takes a count of Mode pages, while the panel holds the highest mode value, hence
    // the + 1. Only that many leading entries of kModePageIds are treated as Mode pages for the
    // group.
    const GroupPanel& panel = GroupPanelOf(group);
    PanelContext context{&config, subpage};
    // The braces above fill only the object and the subpage. The group is set on its own so that
    // the members between keep their defaults.
    context.group = group;
    return HandlePageCommand(panel.tables, panel.tableCount, panel.highestMode + 1, kModePageIds, context, controls,
                             controlId, notification);
}

// Called after a test has set its starting values, so that flags found later come from the command
// alone. The pointer for each id from 0 to 255 is used unchecked, so the object must have a
// parameter for the whole range.
void ClearModified(instrument_config& config)
{
    for (int id = 0; id < 256; ++id) config.GetParameter(id)->modified = 0;
}

// Scans by id, so the result is in ascending order. A list compared with it has to be ascending
// too, either sorted first or written that way.
std::vector<int> ModifiedIds(instrument_config& config)
{
    std::vector<int> ids;
    for (int id = 0; id < 256; ++id)
        if (config.IsModified(id)) ids.push_back(id);
    return ids;
}

// Serves in both directions: a value put into the object before a command, and a value expected in
// it afterwards.
struct Preset {
    int param;
    int value;
};

// One row of the selection table. The name becomes part of the test's name, so it must be unique
// and hold only letters, digits and underscores. The group stands last with a default, which lets
// the KZB68 rows leave it out.
struct SelectionCase {
    const char* name;
    int pageId;
    int subpage;
    std::vector<Preset> presets;                // values in the object before the pass
    // Laid over the mirrored page, so a row names only the boxes that differ from the stored
    // values, or a box set to -1 for no selection.
    std::vector<std::pair<int, int>> choices;   // (slot, selection) shown by the boxes
    // The box that sends the notification, which need not be one that changed. In
    // OnePassStoresSeveral slot 14 sends it, while slots 4 and 3 hold the new selections.
    int commandSlot;
    int notification;
    std::vector<Preset> stored;                 // exactly the parameters stored, with their values
    PageAction action;
    SeriesGroup group = SeriesGroup::Kzb68;
};

// Has no state of its own; each row builds a fresh object and fresh controls inside the test body.
class SelectionPasses : public ::testing::TestWithParam<SelectionCase> {};

// The steps depend on their order: presets first, since they decide which parameter a slot means;
// then the flags are cleared; then the boxes mirror the object; then the row's choices go on top.
// For LowFrequencyOfPwmModeIs73, parameter 70 is 1, so slot 11 mirrors 73 as 0, the choice makes
// it 1, and the pass must store 73 = 1 while 11 stays unmodified.
TEST_P(SelectionPasses, StoreExactlyTheChangedRowsAndAct)
{
    const SelectionCase& c = GetParam();
    std::unique_ptr<instrument_config> object = ConfigOfGroup(c.group);
    instrument_config& config = *object;
    for (const Preset& p : c.presets) {
        // SetValueFromInt reads through a pointer to int32_t, so the value needs a variable of
        // that type.
        int32_t v = p.value;
        config.SetValueFromInt(p.param, &v);
    }
    ClearModified(config);
    const PageCommandTable& table = GroupTable(c.group, c.pageId);
    FakeControls controls;
    // Mirroring comes before the choices because it writes the slot of every row of the table and
    // would overwrite them. Boxes not named in the row then equal their parameters and give the
    // pass nothing to store.
    MirrorPage(controls, config, table, c.subpage);
    for (auto [slot, selection] : c.choices) controls.selections[{c.pageId, slot}] = selection;

    // A control id is the page's base plus the slot: slot 11 of the acquisition page, whose base
    // is 25000, is sent as 25011.
    CommandResult result = GroupCommand(c.group, config, controls, c.subpage,
                                        ConfigControlIdBase(c.pageId) + c.commandSlot, c.notification);
    EXPECT_TRUE(result.known);
    EXPECT_EQ(result.action, c.action);
    std::vector<int> expectedIds;
    for (const Preset& s : c.stored) {
        expectedIds.push_back(s.param);
        // Starts at -1, which no row expects, so a read that leaves the variable alone cannot pass
        // for a stored value.
        int32_t value = -1;
        config.GetValueInt(s.param, &value);  // a text parameter by its leading number
        EXPECT_EQ(value, s.value) << "parameter " << s.param;
    }
    // Rows list their stored parameters in any order, such as 82 before 13, while ModifiedIds
    // ascends. Comparing the whole lists also catches a parameter stored that the row does not
    // name.
    std::sort(expectedIds.begin(), expectedIds.end());
    EXPECT_EQ(ModifiedIds(config), expectedIds);
}

// The notification that completes a selection in most rows. On the acquisition page code 1 starts
// no pass, whereas the more-options page acts on codes such as 7 and 3 as well.
constexpr int kSel = kNotifySelEndOk;

// Typing into a group's fields, on a fresh object of its class.
struct GroupEdits {
    // Keeps one object and one set of controls through several edits, so stored values, texts and
    // messages add up until a new GroupEdits is made. Edits go to subpage 0.
    explicit GroupEdits(SeriesGroup g) : group(g), config(ConfigOfGroup(g)) {}
    CommandResult Edit(int pageId, int slot, const std::string& text)
    {
        // The text has to be in the field before the command is sent, because the engine fetches
        // it from the controls while it handles the notification.
        controls.texts[{pageId, slot}] = text;
        return GroupCommand(group, *config, controls, 0, ConfigControlIdBase(pageId) + slot, kNotifyEditUpdate);
    }
    void Set(int param, int value)
    {
        int32_t v = value;
        config->SetValueFromInt(param, &v);
    }
    SeriesGroup group;
    std::unique_ptr<instrument_config> config;
    FakeControls controls;
};

constexpr SeriesGroup k65 = SeriesGroup::Kzb65;
constexpr SeriesGroup k62 = SeriesGroup::Kzb62;
constexpr SeriesGroup k61 = SeriesGroup::Kzb61;
constexpr SeriesGroup k64 = SeriesGroup::Kzb64;

// In each row the first pair list gives parameters and starting values, the second slots and
// selections, the third parameters and expected values. RebuildWinsOverRelayout shows how actions
// combine: slot 1 alone would ask for a relayout and slot 0 alone for a rebuild, and changing both
// in one pass yields the rebuild. In PwmPresets, taking parameter 70 from 0 to 1 also sets 15, 73,
// 69, 7 and 31, although their boxes were not touched.
INSTANTIATE_TEST_SUITE_P(
    Table, SelectionPasses,
    ::testing::Values(
        SelectionCase{"WiringRebuilds", PageAcqu, 0, {}, {{0, 3}}, 0, kSel, {{82, 3}}, PageAction::Rebuild},
        SelectionCase{"SpeedRelaysOut", PageAcqu, 0, {}, {{1, 5}}, 1, kSel, {{13, 5}}, PageAction::Relayout},
        SelectionCase{"SmoothingResponseOnlyStores", PageAcqu, 0, {{15, 0}}, {{4, 1}}, 4, kSel, {{15, 1}},
                      PageAction::None},
        SelectionCase{"UnchangedStoresNothing", PageAcqu, 0, {}, {}, 1, kSel, {}, PageAction::None},
        SelectionCase{"OtherNotificationChangesNothing", PageAcqu, 0, {}, {{1, 5}}, 1, 1 /* CBN_SELCHANGE */, {},
                      PageAction::None},
        // Any box of the page completes a pass that stores every box that differs.
        SelectionCase{"OnePassStoresSeveral", PageAcqu, 0, {{15, 0}}, {{4, 1}, {3, 2}}, 14, kSel,
                      {{15, 1}, {14, 2}}, PageAction::Relayout},
        SelectionCase{"RebuildWinsOverRelayout", PageAcqu, 0, {}, {{1, 5}, {0, 2}}, 1, kSel, {{82, 2}, {13, 5}},
                      PageAction::Rebuild},
        SelectionCase{"NoSelectionStoresNothing", PageAcqu, 0, {}, {{1, -1}}, 1, kSel, {}, PageAction::None},
        SelectionCase{"LowFrequencyOfPwmModeIs73", PageAcqu, 0, {{70, 1}, {73, 0}, {11, 0}}, {{11, 1}}, 11, kSel,
                      {{73, 1}}, PageAction::Relayout},
        SelectionCase{"LowFrequencyOtherwiseIs11", PageAcqu, 0, {{70, 0}, {73, 0}, {11, 0}}, {{11, 1}}, 11, kSel,
                      {{11, 1}}, PageAction::Relayout},
        // Slot 10 starts a pass but is not read back: 71 and 52 stay.
        SelectionCase{"SecondFilterBoxIsNotRead", PageAcqu, 0, {}, {{10, 1}}, 10, kSel, {}, PageAction::None},
        SelectionCase{"FrequencyLockRebuilds", PageAdvancedAcqu, 0, {{7, 0}}, {{2, 2}}, 2, kSel, {{7, 2}},
                      PageAction::Rebuild},
        SelectionCase{"NoiseFilterPhase2RelaysOut", PageCoupling, 0, {{188, 0}}, {{6, 1}}, 6, kSel, {{188, 1}},
                      PageAction::Relayout},
        SelectionCase{"RangePhase1", PageRange, 0, {{24, 0}}, {{0, 1}}, 0, kSel, {{24, 1}}, PageAction::Rebuild},
        SelectionCase{"RangePhase2Twin", PageRange, 1, {{176, 0}}, {{0, 1}}, 1, kSel, {{176, 1}},
                      PageAction::Rebuild},
        SelectionCase{"RangePhase3Twin", PageRange, 2, {{201, 0}}, {{5, 1}}, 11, kSel, {{201, 1}},
                      PageAction::Rebuild},
        SelectionCase{"DatalogRelaysOut", PageDataLog, 0, {{58, 0}}, {{0, 1}}, 0, kSel, {{58, 1}},
                      PageAction::Relayout},
        SelectionCase{"PhaseMeterSmoothingRelaysOut", PagePhaseMeter, 0, {{14, 0}}, {{2, 2}}, 4, kSel, {{14, 2}},
                      PageAction::Relayout},
        // The more-options boxes act on every notification, a tab into one too.
        SelectionCase{"MoreOptionsTorqueRebuildsOnAnyCode", PagePowerAnalyzerMore, 0, {{84, 0}}, {{2, 2}}, 0,
                      7 /* CBN_SETFOCUS */, {{84, 2}}, PageAction::Rebuild},
        SelectionCase{"MoreOptionsUnchangedDoesNothing", PagePowerAnalyzerMore, 0, {}, {}, 2, 7, {},
                      PageAction::None},
        // These pages re-lay out after every pass, changed or not.
        SelectionCase{"HarmonicPassAlwaysRelaysOut", PageHarmonicAnalyzer, 0, {}, {}, 12, kSel, {},
                      PageAction::Relayout},
        SelectionCase{"FlickermeterStoresDTesting", PageFlickermeter, 0, {{124, 0}}, {{5, 1}}, 1, kSel,
                      {{124, 1}}, PageAction::Relayout},
        // Entering "PWM Motor Drive" presets the acquisition; the Low
        // Frequency box still shows the old value and is not read.
        SelectionCase{"PwmPresets", PageAppOptions, 0, {{70, 0}, {15, 0}, {73, 0}, {7, 0}, {31, 0}},
                      {{0, 1}, {6, 0}}, 0, kSel, {{70, 1}, {15, 1}, {73, 1}, {69, 0}, {7, 2}, {31, 1}},
                      PageAction::Rebuild},
        SelectionCase{"LeavingPwmPresetsBack", PageAppOptions, 0, {{70, 1}, {15, 1}, {73, 1}, {7, 2}, {31, 1}},
                      {{0, 0}, {6, 1}}, 0, kSel, {{70, 0}, {15, 0}, {73, 0}, {69, 1}, {7, 0}, {31, 0}},
                      PageAction::Rebuild},
        SelectionCase{"OtherApplicationRelaysOut", PageAppOptions, 0, {{70, 0}}, {{0, 2}}, 0, kSel, {{70, 2}},
                      PageAction::Relayout},
        SelectionCase{"AuxDeviceRelaysOut", PageAux, 0, {{122, 0}}, {{1, 1}}, 7, kSel, {{122, 1}},
                      PageAction::Relayout},
        SelectionCase{"SystemOnlyStores", PageSystem, 0, {{117, 0}}, {{7, 1}}, 8, kSel, {{117, 1}},
                      PageAction::None},
        SelectionCase{"IntegratorTimeReferenceStores", PagePowerIntegrator, 0, {{23, 0}}, {{4, 1}}, 4, kSel,
                      {{23, 1}}, PageAction::None},
        // KZB65 group: the same presets; no compliance-test rows to read; a
        // Harmonic Analyzer without Frequency Mode and HARM key function.
        SelectionCase{"Kzb65PwmPresets", PageAppOptions, 0, {{70, 0}, {15, 0}, {73, 0}, {7, 0}, {31, 0}},
                      {{0, 1}, {6, 0}}, 0, kSel, {{70, 1}, {15, 1}, {73, 1}, {69, 0}, {7, 2}, {31, 1}},
                      PageAction::Rebuild, k65},
        SelectionCase{"Kzb65PwmToBallastKeepsPresets", PageAppOptions, 0, {{70, 1}}, {{0, 2}}, 0, kSel,
                      {{70, 2}}, PageAction::Relayout, k65},
        SelectionCase{"Kzb65BallastToNormalNoPresets", PageAppOptions, 0, {{70, 2}}, {{0, 0}}, 0, kSel,
                      {{70, 0}}, PageAction::Relayout, k65},
        SelectionCase{"Kzb65FrequencyFilteringStores", PageAppOptions, 0, {{52, 0}}, {{14, 1}}, 14, kSel,
                      {{52, 1}}, PageAction::None, k65},
        SelectionCase{"Kzb65ComplianceBoxesAreNotRead", PageAppOptions, 0, {}, {{15, 1}, {16, 2}, {31, 1}}, 15,
                      kSel, {}, PageAction::None, k65},
        SelectionCase{"Kzb65AcquLowFrequencyOfPwm", PageAcqu, 0, {{70, 1}, {73, 0}, {11, 0}}, {{11, 1}}, 11, kSel,
                      {{73, 1}}, PageAction::Relayout, k65},
        SelectionCase{"Kzb65RangeCurrentInputPhase2", PageRange, 1, {{177, 0}}, {{5, 1}}, 5, kSel, {{177, 1}},
                      PageAction::Rebuild, k65},
        SelectionCase{"Kzb65HarmonicStoresComputation", PageHarmonicAnalyzer, 0, {{99, 0}}, {{1, 4}, {2, 1}},
                      1, kSel, {{99, 4}}, PageAction::Relayout, k65},
        SelectionCase{"Kzb65MoreOptionsTorqueRebuilds", PagePowerAnalyzerMore, 0, {{84, 0}}, {{2, 4}}, 2,
                      3 /* CBN_DROPDOWN */, {{84, 4}}, PageAction::Rebuild, k65},
        // KZB62 group: its own parameters, no presets, fewer rows read.
        SelectionCase{"Kzb62FrequencySourceIs40", PageAcqu, 0, {{40, 0}, {71, 0}}, {{5, 2}, {10, 1}}, 5, kSel,
                      {{40, 2}, {71, 1}}, PageAction::Relayout, k62},
        SelectionCase{"Kzb62HighspeedOfAdvanced", PageAdvancedAcqu, 0, {{60, 0}}, {{4, 1}}, 4, kSel, {{60, 1}},
                      PageAction::None, k62},
        SelectionCase{"Kzb62Phase3CouplingRebuilds", PageCoupling, 0, {{206, 0}}, {{8, 1}}, 8, kSel, {{206, 1}},
                      PageAction::Rebuild, k62},
        SelectionCase{"Kzb62BandwidthOnlyStores", PageCoupling, 0, {{183, 0}}, {{5, 1}}, 5, kSel, {{183, 1}},
                      PageAction::None, k62},
        SelectionCase{"Kzb62RangeLockOnEveryPhase", PageRange, 2, {{94, 0}, {201, 0}}, {{11, 1}, {5, 1}}, 11, kSel,
                      {{94, 1}, {201, 1}}, PageAction::Rebuild, k62},
        SelectionCase{"Kzb62HighspeedOfDataLog", PageDataLog, 0, {{60, 0}}, {{9, 1}}, 9, kSel, {{60, 1}},
                      PageAction::None, k62},
        SelectionCase{"Kzb62ApplicationHasNoPresets", PageAppOptions, 0, {{70, 0}, {15, 0}, {73, 0}}, {{0, 1}}, 0,
                      kSel, {{70, 1}}, PageAction::Relayout, k62},
        SelectionCase{"Kzb62TorqueRebuildWins", PageAppOptions, 0, {{84, 0}, {122, 0}}, {{7, 2}, {25, 1}}, 25,
                      kSel, {{84, 2}, {122, 1}}, PageAction::Rebuild, k62},
        SelectionCase{"Kzb62MechanicalStores", PageAux, 0, {{136, 0}}, {{7, 1}}, 7, kSel, {{136, 1}},
                      PageAction::None, k62},
        SelectionCase{"Kzb62SystemSlot7IsNotRead", PageSystem, 0, {{22, 0}}, {{7, 1}, {6, 1}}, 7, kSel, {{22, 1}},
                      PageAction::None, k62},
        SelectionCase{"Kzb62RmsLowBlanking", PageRmsVoltmeter, 0, {{5, 0}}, {{4, 1}}, 4, kSel, {{5, 1}},
                      PageAction::None, k62},
        SelectionCase{"Kzb62PhaseMeterComputationOnly", PagePhaseMeter, 0, {{150, 0}}, {{4, 1}, {1, 2}, {2, 1}}, 1,
                      kSel, {{150, 1}}, PageAction::None, k62},
        SelectionCase{"Kzb62PowerSlot8IsNotRead", PagePowerAnalyzer, 0, {{89, 0}}, {{4, 1}, {8, 1}}, 8, kSel,
                      {{89, 1}}, PageAction::None, k62},
        SelectionCase{"Kzb62ImpedanceParameterRelaysOut", PageImpedanceAnalyzer, 0, {{137, 0}}, {{1, 1}, {2, 1}},
                      2, kSel, {{137, 1}}, PageAction::Relayout, k62},
        SelectionCase{"Kzb62HarmonicOnlyComputation", PageHarmonicAnalyzer, 0, {{99, 0}}, {{1, 3}, {3, 1}, {4, 1}},
                      3, kSel, {{99, 3}}, PageAction::Relayout, k62},
        SelectionCase{"Kzb62ScopeHasNoTrace", PageOscilloscope, 0, {{113, 0}}, {{9, 1}, {10, 1}}, 10, kSel,
                      {{113, 1}}, PageAction::None, k62},
        // KZB61 group: "Lighting Ballast" presets without a bandwidth, rows
        // of the display lines, boxes that only repeat a parameter.
        SelectionCase{"Kzb61BallastPresets", PageAppOptions, 0, {{70, 0}, {15, 0}, {73, 0}, {7, 0}},
                      {{0, 1}, {6, 0}}, 0, kSel, {{70, 1}, {15, 1}, {73, 1}, {69, 0}, {7, 2}}, PageAction::Rebuild,
                      k61},
        SelectionCase{"Kzb61BallastToInrushKeepsPresets", PageAppOptions, 0, {{70, 1}}, {{0, 2}}, 0, kSel,
                      {{70, 2}}, PageAction::Relayout, k61},
        SelectionCase{"Kzb61AcquLowFrequencyOfBallast", PageAcqu, 0, {{70, 1}, {73, 0}}, {{11, 1}}, 11, kSel,
                      {{73, 1}}, PageAction::Relayout, k61},
        SelectionCase{"Kzb61LockRebuilds", PageAdvancedAcqu, 0, {{7, 0}, {136, 0}}, {{2, 2}, {6, 1}, {4, 1}}, 4,
                      kSel, {{7, 2}, {136, 1}}, PageAction::Rebuild, k61},
        SelectionCase{"Kzb61CouplingRepeatsAreNotRead", PageCoupling, 0, {{36, 0}}, {{1, 2}, {2, 1}}, 1, kSel,
                      {{36, 1}}, PageAction::Relayout, k61},
        SelectionCase{"Kzb61RangeSlot14StartsAPass", PageRange, 1, {{180, 0}}, {{1, 1}, {14, 1}}, 14, kSel,
                      {{180, 1}}, PageAction::None, k61},
        SelectionCase{"Kzb61DataLogHasNoTimeReference", PageDataLog, 0, {{57, 0}}, {{7, 1}, {10, 1}}, 7, kSel,
                      {{57, 1}}, PageAction::None, k61},
        SelectionCase{"Kzb61AuxDeviceIsSlot1", PageAux, 0, {{122, 0}}, {{0, 2}, {1, 1}, {5, 1}}, 0, kSel,
                      {{122, 1}}, PageAction::Relayout, k61},
        SelectionCase{"Kzb61RmsLastLine", PageRmsVoltmeter, 0, {{143, 0}}, {{3, 2}}, 3, kSel, {{143, 2}},
                      PageAction::None, k61},
        SelectionCase{"Kzb61PowerLinesRelayOut", PagePowerAnalyzer, 0, {{142, 0}, {90, 0}}, {{10, 3}, {8, 1}}, 10,
                      kSel, {{142, 3}, {90, 1}}, PageAction::Relayout, k61},
        SelectionCase{"Kzb61ImpedanceOnlyStores", PageImpedanceAnalyzer, 0, {{137, 0}}, {{1, 1}}, 1, kSel,
                      {{137, 1}}, PageAction::None, k61},
        SelectionCase{"Kzb61IntegratorHasNoTimeReference", PagePowerIntegrator, 0, {{83, 0}}, {{1, 1}, {4, 1}}, 1,
                      kSel, {{83, 1}}, PageAction::None, k61}),
    [](const ::testing::TestParamInfo<SelectionCase>& info) { return std::string(info.param.name); });

// A pass reads its page's boxes in the order of the group's read-back table.
TEST(GroupCommands, PassesReadTheBoxesInTheirOrder)
{
    // The slots are in the order expected of the pass, which is not always numeric: the KZB61
    // power page asks for slot 9 after 11. The first one doubles as the box that sends the
    // command.
    struct Case {
        SeriesGroup group;
        int pageId;
        std::vector<int> slots;
    };
    const Case cases[] = {
        {SeriesGroup::Kzb68, PageHarmonicAnalyzer, {1, 2, 3, 4, 12}},  // 99, 105, 146, 145, 98
        {SeriesGroup::Kzb68, PageSystem, {0, 1, 2, 3, 4, 5, 6, 7}},    // 6, 5, 9, 4, 50, 119, 22, 117
        {SeriesGroup::Kzb68, PageCoupling, {0, 1, 2, 4, 5, 6, 8, 9, 10}},
        {SeriesGroup::Kzb68, PageRmsVoltmeter, {1, 2, 5}},
        {SeriesGroup::Kzb68, PagePowerAnalyzer, {1, 2, 4, 5, 6, 7, 8, 9}},
        {k65, PageHarmonicAnalyzer, {1, 3, 4}},
        {k62, PageRange, {0, 1, 2, 5, 6, 7, 11}},
        {k62, PageSystem, {0, 1, 2, 3, 4, 5, 6}},
        {k61, PagePhaseMeter, {1, 2, 3, 4}},
        {k61, PagePowerAnalyzer, {1, 2, 4, 5, 6, 7, 8, 10, 11, 9}},
        {k64, PageCoupling, {0, 1, 2, 4, 5, 6, 8, 10, 9}},
        {k64, PageAux, {1, 2, 3, 5, 6, 4}},
        {k64, PageSystem, {0, 1, 2, 3, 4, 5, 7}},
        {k64, PageRmsVoltmeter, {1, 2, 5, 3}},
        {k64, PagePowerAnalyzer, {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.group) << " page " << c.pageId);
        std::unique_ptr<instrument_config> config = ConfigOfGroup(c.group);
        FakeControls controls;
        // Nothing is mirrored, so each box answers -1 and the pass stores none of them. What
        // remains is the list of slots asked, which starts empty because the controls are made
        // anew for each case.
        GroupCommand(c.group, *config, controls, 0, ConfigControlIdBase(c.pageId) + c.slots[0], kSel);
        EXPECT_EQ(controls.slotsRead, c.slots);
    }
}

TEST(Kzb68Commands, UnknownPageIdsAreNotHandled)
{
    kzb_cfg_68xx config;
    FakeControls controls;
    // 24999 lies just below the first page's base and 26800 beyond the last page's ids. 25015 is
    // slot 15 of the acquisition page, a box that the KZB64 group has and this group has not, so
    // an id may fall within a page and still be unknown.
    for (int id : {25015, 25099, 24999, 26800, 13009}) {
        CommandResult result = HandlePageCommand(Kzb68Panel.tables, Kzb68Panel.tableCount, 9, kModePageIds,
                                                 PanelContext{&config, 0}, controls, id, kSel);
        EXPECT_FALSE(result.known) << id;
    }
}

TEST(Kzb68Commands, PlainEditsStoreBoundedTexts)
{
    kzb_cfg_68xx config;
    FakeControls controls;
    // Works on the one object declared above, so the edits build on each other. The notification
    // has a default that the last check replaces.
    auto edit = [&](int pageId, int slot, const std::string& text, int notification = kNotifyEditUpdate) {
        controls.texts[{pageId, slot}] = text;
        return HandlePageCommand(Kzb68Panel.tables, Kzb68Panel.tableCount, 9, kModePageIds,
                                 PanelContext{&config, 0}, controls, ConfigControlIdBase(pageId) + slot,
                                 notification);
    };
    // Gear Ratio (130) is a text of at most 19 characters.
    ASSERT_FALSE(config.GetParameterInfo(130).numeric);
    // 127 characters go in and 19 come out: a text too long for its parameter is cut and stored,
    // and the command still counts as known.
    EXPECT_TRUE(edit(PageAcqu, 13, std::string(127, '7')).known);
    EXPECT_EQ(std::string(config.GetParameterInfo(130).text), std::string(19, '7'));

    // The Advanced Acquisition field follows Frequency Lock.
    int32_t dynamic = 2;
    // The target is chosen when the command arrives, so the lock must be set before the typing.
    // With parameter 7 at 2 the field stores into 69, and with 0 the same field stores into 48.
    config.SetValueFromInt(7, &dynamic);
    edit(PageAdvancedAcqu, 3, "12");
    EXPECT_EQ(std::string(config.GetParameterInfo(69).text), "12");
    int32_t normal = 0;
    config.SetValueFromInt(7, &normal);
    edit(PageAdvancedAcqu, 3, "50");
    EXPECT_EQ(std::string(config.GetParameterInfo(48).text), "50");

    // A field acts on EN_UPDATE only.
    ClearModified(config);
    // The result is still known although nothing is stored: the flag says that the control belongs
    // to the group, not that the command had an effect.
    EXPECT_TRUE(edit(PageAcqu, 2, "3", 0x300 /* EN_CHANGE */).known);
    EXPECT_TRUE(ModifiedIds(config).empty());
}

// The Mode box is slot 0 of a mode page and is compared with the stored mode, not with the page it
// sits on. The mode starts at 2, so choosing 2 reports no change, choosing 8 stores it, and
// choosing 0 afterwards is a change again.
TEST(Kzb68Commands, ModeBoxStoresANewModeOnly)
{
    kzb_cfg_68xx config;
    int32_t mode = 2;
    config.SetValueFromInt(kModeParam, &mode);
    FakeControls controls;
    auto choose = [&](int pageId, int selection) {
        controls.selections[{pageId, 0}] = selection;
        return HandlePageCommand(Kzb68Panel.tables, Kzb68Panel.tableCount, 9, kModePageIds,
                                 PanelContext{&config, 0}, controls, ConfigControlIdBase(pageId), kSel);
    };
    EXPECT_FALSE(choose(PagePowerAnalyzer, 2).modeChanged);
    CommandResult changed = choose(PagePowerAnalyzer, 8);
    EXPECT_TRUE(changed.known);
    EXPECT_TRUE(changed.modeChanged);
    EXPECT_EQ(config.GetParameterInfo(kModeParam).value, 8);
    // The Flickermeter's box is a Mode box of the KZB68 group only.
    EXPECT_TRUE(choose(PageFlickermeter, 0).modeChanged);
    // The same tables with only seven Mode pages counted: the Flickermeter comes after the first
    // seven entries of kModePageIds, so its slot 0 is no longer recognised.
    CommandResult other = HandlePageCommand(Kzb68Panel.tables, Kzb68Panel.tableCount, 7, kModePageIds,
                                            PanelContext{&config, 0}, controls,
                                            ConfigControlIdBase(PageFlickermeter), kSel);
    EXPECT_FALSE(other.known);
}

// Range-checked and time entries, on a page table of their own.
const EditEntry kCheckedEdits[] = {
    {9, {100}, EditKind::RangeChecked, "Harmonic"},
    {3, {132}, EditKind::Time, nullptr, 133},
};
// Filled by a lambda that runs once at start-up. The table has no read-back rows, and the tests
// pass it with a Mode page count of 0, so the commands reach only the two edit entries. Slot 9
// stores into parameter 100 and uses "Harmonic" in its warning; slot 3 splits a run time into 132
// for the hours and 133 for the minutes.
const PageCommandTable kCheckedTable = [] {
    PageCommandTable table{};
    table.pageId = PageHarmonicAnalyzer;
    table.edits.assign(std::begin(kCheckedEdits), std::end(kCheckedEdits));
    return table;
}();

// A range-checked field reacts at two moments. While typing, a whole number within the limits is
// stored, one above the maximum is refused at once, and anything else waits in silence, since it
// may be the start of a good number. Only leaving the field turns that silence into a warning and
// puts the stored value back.
TEST(EditEntries, RangeCheckedNumbersAreStoredOrWarnedOfOnEitherSide)
{
    kzb_cfg_68xx config;
    // The typed texts and the warnings below are written for the limits 2 and 7500, so other
    // limits end the test here instead of failing many later checks.
    ASSERT_EQ(config.GetParameterInfo(100).minimum, 2);
    ASSERT_EQ(config.GetParameterInfo(100).maximum, 7500);
    FakeControls controls;
    auto field = [&]() -> std::string& { return controls.texts[{PageHarmonicAnalyzer, 9}]; };
    // Builds a new context for each command, so the loading flag holds for one command only.
    auto command = [&](int notification, bool loading = false) {
        PanelContext context{&config, 0};
        context.loading = loading;
        HandlePageCommand(&kCheckedTable, 1, 0, kModePageIds, context, controls,
                          ConfigControlIdBase(PageHarmonicAnalyzer) + 9, notification);
    };
    auto type = [&](const std::string& text) {
        field() = text;
        command(kNotifyEditUpdate);
    };
    auto stored = [&] { return std::string(config.GetParameterInfo(100).text); };
    type("40");
    EXPECT_EQ(stored(), "40");
    type(" 015 ");  // a whole number, stored as the number
    EXPECT_EQ(stored(), "15");

    // Typing in progress stores nothing and says nothing: a cleared field, a
    // sign alone, a number below the minimum, a text that only begins with
    // a number; leaving the field then says so and shows the stored value.
    for (const char* typed : {"", " ", "-", "1", "-5", "0", "2e5", "40,5", "40x", "4 0"}) {
        SCOPED_TRACE(typed);
        controls.messages.clear();
        // Each text must leave the 15 stored just before: "1" is below the minimum of 2, while
        // "2e5" and "40,5" begin with a good number but are not whole numbers to the end.
        type(typed);
        EXPECT_EQ(stored(), "15");
        EXPECT_TRUE(controls.messages.empty());
        // Besides the warning, this puts "15" back into the field, so the next text starts from
        // the same state.
        command(kNotifyEditKillFocus);
        EXPECT_EQ(controls.messages, std::vector<std::string>{"Harmonic must be set between 2 and 7500"});
        EXPECT_EQ(field(), "15");
        EXPECT_EQ(stored(), "15");
    }
    // Left holding a stored number, or anything while a page loads: nothing.
    controls.messages.clear();
    // The field still shows the restored "15", which equals the stored value, so leaving it is
    // silent. The "1" that follows would be warned of, but is sent while loading.
    command(kNotifyEditKillFocus);
    field() = "1";
    command(kNotifyEditKillFocus, true);
    EXPECT_TRUE(controls.messages.empty());

    // Above the maximum, however far: the message, then the field takes the
    // maximum, whose edit stores it.
    for (const char* typed : {"9000", "99999999999999999999"}) {
        SCOPED_TRACE(typed);
        // The round before ends with 7500 stored. Going back to 15 makes it visible that the
        // refused text itself stores nothing.
        type("15");
        controls.messages.clear();
        // The second text has twenty digits, more than a 64-bit integer can hold, and must still
        // be taken as above the maximum and not wrap round to a smaller number.
        type(typed);
        EXPECT_EQ(controls.messages, std::vector<std::string>{"Harmonic must be set between 2 and 7500"});
        EXPECT_EQ(field(), "7500");
        EXPECT_EQ(stored(), "15");
        // The fake field raises no notification when the engine writes 7500 into it, so the edit
        // is sent here. 7500 equals the maximum and is accepted, which leaves the message count at
        // 1.
        type(field());
        EXPECT_EQ(stored(), "7500");
        EXPECT_EQ(controls.messages.size(), 1u);
    }

    // A page that loads a value never set (shown as 0) has nothing to
    // refuse, and leaving the field as loaded says nothing; one above the
    // maximum is told as typed.
    kzb_cfg_68xx fresh;
    controls.messages.clear();
    PanelContext loading{&fresh, 0};
    loading.loading = true;
    // A value never set may read as an empty text, and the test then uses the "0" that the page
    // shows. That is below the minimum of 2, so it would count as a refused number if it had been
    // typed.
    const std::string neverSet = fresh.GetValueString(100);
    field() = neverSet.empty() ? "0" : neverSet;
    HandlePageCommand(&kCheckedTable, 1, 0, kModePageIds, loading, controls,
                      ConfigControlIdBase(PageHarmonicAnalyzer) + 9, kNotifyEditUpdate);
    // This command carries an ordinary context, so its silence cannot come from the loading flag.
    // It comes from the field still holding what was loaded.
    HandlePageCommand(&kCheckedTable, 1, 0, kModePageIds, PanelContext{&fresh, 0}, controls,
                      ConfigControlIdBase(PageHarmonicAnalyzer) + 9, kNotifyEditKillFocus);
    EXPECT_TRUE(controls.messages.empty());
    field() = "9000";
    // Loading does not silence the upper limit: 9000 exceeds 7500 and gives its one message
    // although the context is marked as loading.
    HandlePageCommand(&kCheckedTable, 1, 0, kModePageIds, loading, controls,
                      ConfigControlIdBase(PageHarmonicAnalyzer) + 9, kNotifyEditUpdate);
    EXPECT_EQ(controls.messages.size(), 1u);
}

TEST(EditEntries, RunTimeIsHoursAndMinutes)
{
    // For a text that is no run time the two numbers are left out, and the starting values are
    // expected instead. Spaces around the whole text are accepted, as in " 07:05 ", but one before
    // the colon is not. Hours too large for the parameter stop at 2147483647, as 99999999999 does.
    struct Case {
        const char* text;
        bool runTime;
        int hours;  // stored, when a run time
        int minutes;
    };
    // The hours are kept however many (an instrument's run time may exceed
    // 255); the minutes are those of an hour. Anything else is no run time.
    const Case cases[] = {
        {"5:30", true, 5, 30},     {"300:10", true, 300, 10}, {" 07:05 ", true, 7, 5},
        {"0:59", true, 0, 59},     {"99999999999:3", true, 2147483647, 3},
        {"5", false},              {"90", false},             {"1:3O", false},
        {"-1:-1", false},          {"-1:30", false},          {"", false},
        {"ab", false},             {"7:", false},             {":30", false},
        {"2:60", false},           {"2:300", false},          {"1:2:3", false},
        {"1 :30", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int32_t hours = -1, minutes = -1;
        kzb_cfg_68xx config;
        // The starting run time of 3 hours and 4 minutes matches no row in either part, so a value
        // left alone can be told from one stored. It is also the source of the "03:04" expected
        // after a refusal.
        config.SetValueFromText(132, "3");
        config.SetValueFromText(133, "4");
        ClearModified(config);
        FakeControls controls;
        auto field = [&]() -> std::string& { return controls.texts[{PageHarmonicAnalyzer, 3}]; };
        auto command = [&](int notification) {
            HandlePageCommand(&kCheckedTable, 1, 0, kModePageIds, PanelContext{&config, 0}, controls,
                              ConfigControlIdBase(PageHarmonicAnalyzer) + 3, notification);
        };
        field() = c.text;
        command(kNotifyEditUpdate);
        config.GetValueInt(132, &hours);
        config.GetValueInt(133, &minutes);
        EXPECT_EQ(hours, c.runTime ? c.hours : 3);
        EXPECT_EQ(minutes, c.runTime ? c.minutes : 4);
        EXPECT_EQ(config.IsModified(132) && config.IsModified(133), c.runTime);
        // Leaving the field with what is no run time says so and shows the
        // run time held.
        command(kNotifyEditKillFocus);
        if (c.runTime) {
            EXPECT_TRUE(controls.messages.empty());
            // A good run time stays in the field as typed: " 07:05 " keeps its spaces after the
            // field is left, although 7 and 5 are stored.
            EXPECT_EQ(field(), c.text);
        } else {
            EXPECT_EQ(controls.messages,
                      std::vector<std::string>{"Run Time must be set as hours:minutes, with the minutes between 0 and 59"});
            // The held 3 and 4 are written back with two digits each.
            EXPECT_EQ(field(), "03:04");
        }
    }
    // Left as the page shows a run time it holds, whatever its minutes:
    // nothing to say.
    kzb_cfg_68xx config;
    // Typed, 75 minutes would be refused just as "2:60" is. Leaving the field compares its text
    // with the run time held, shown as "02:75", before it objects, so a value that is already
    // stored raises no warning.
    config.SetValueFromText(132, "2");
    config.SetValueFromText(133, "75");
    FakeControls controls;
    controls.texts[{PageHarmonicAnalyzer, 3}] = "02:75";
    HandlePageCommand(&kCheckedTable, 1, 0, kModePageIds, PanelContext{&config, 0}, controls,
                      ConfigControlIdBase(PageHarmonicAnalyzer) + 3, kNotifyEditKillFocus);
    EXPECT_TRUE(controls.messages.empty());
}

TEST(PanelGroups, SeriesCodesChooseTheGroupInOrder)
{
    EXPECT_EQ(SeriesGroupOf(4), SeriesGroup::Kzb65);
    EXPECT_EQ(SeriesGroupOf(2), SeriesGroup::Kzb62);
    EXPECT_EQ(SeriesGroupOf(3), SeriesGroup::Kzb62);
    EXPECT_EQ(SeriesGroupOf(1), SeriesGroup::Kzb61);
    EXPECT_EQ(SeriesGroupOf(6), SeriesGroup::Kzb61);
    EXPECT_EQ(SeriesGroupOf(16), SeriesGroup::Kzb64);
    // A code without a group of its own falls to Kzb68. The values include the neighbours of 6 and
    // 16 and the largest 32-bit number, so a range test in place of single codes would show up.
    for (uint32_t other : {0u, 5u, 7u, 15u, 17u, 0xFFFFFFFFu}) EXPECT_EQ(SeriesGroupOf(other), SeriesGroup::Kzb68);
}

TEST(PanelGroups, ModeValuesChooseTheirPages)
{
    // The last argument of ModePageOf is a series code. It matters in the KZB61 group, where mode
    // 6 is the oscilloscope for code 1 but the power analyzer for code 6. A mode outside the
    // group's pages, such as -1, 9, or 7 for KZB65, also ends at the power analyzer.
    const GroupPanel& kzb68 = GroupPanelOf(SeriesGroup::Kzb68);
    const GroupPanel& kzb65 = GroupPanelOf(SeriesGroup::Kzb65);
    const GroupPanel& kzb61 = GroupPanelOf(SeriesGroup::Kzb61);
    EXPECT_EQ(ModePageOf(kzb68, SeriesGroup::Kzb68, 7, 5), PageFluctuatingHarmonics);
    EXPECT_EQ(ModePageOf(kzb68, SeriesGroup::Kzb68, 8, 5), PageFlickermeter);
    EXPECT_EQ(ModePageOf(kzb68, SeriesGroup::Kzb68, 9, 5), PagePowerAnalyzer);
    EXPECT_EQ(ModePageOf(kzb68, SeriesGroup::Kzb68, -1, 5), PagePowerAnalyzer);
    EXPECT_EQ(ModePageOf(kzb65, SeriesGroup::Kzb65, 7, 4), PagePowerAnalyzer);
    EXPECT_EQ(ModePageOf(kzb65, SeriesGroup::Kzb65, 5, 4), PageHarmonicAnalyzer);
    EXPECT_EQ(ModePageOf(kzb61, SeriesGroup::Kzb61, 6, 1), PageOscilloscope);
    EXPECT_EQ(ModePageOf(kzb61, SeriesGroup::Kzb61, 6, 6), PagePowerAnalyzer);
}

TEST(PanelGrid, ControlIdsMapToPagesAndBack)
{
    EXPECT_EQ(ConfigControlIdBase(PageAcqu), 25000);
    EXPECT_EQ(ConfigControlIdBase(PagePowerAnalyzer), 26000);
    EXPECT_EQ(ConfigControlIdBase(PagePowerAnalyzerMore), 26700);
    EXPECT_EQ(ConfigControlIdBase(PageImpedanceAnalyzer), 26100);
    EXPECT_EQ(ConfigControlIdBase(PageFlickermeter), 26600);
    // Adding 7 tests an id inside the page's block, so the way back has to work for a slot and not
    // only for the base itself.
    for (int page = 0; page < kConfigPageCount; ++page)
        EXPECT_EQ(PageOfControlId(ConfigControlIdBase(page) + 7), page);
    EXPECT_EQ(PageOfControlId(24999), -1);
    EXPECT_EQ(PageOfControlId(26800), -1);
}

TEST(Kzb68Commands, ConversionRefreshesTheViewsOnlyWhenChanged)
{
    kzb_cfg_68xx config;
    FakeControls controls;
    // Mirrored first, so the opening pass finds the boxes equal to the object and must report no
    // changed views.
    MirrorPage(controls, config, Kzb68Table(PagePowerAnalyzer), 0);
    auto pass = [&] {
        return HandlePageCommand(Kzb68Panel.tables, Kzb68Panel.tableCount, 9, kModePageIds,
                                 PanelContext{&config, 0}, controls, 26006, kSel);
    };
    EXPECT_FALSE(pass().viewsChanged);
    // Takes whichever of 0 and 1 is not the present value, so the test does not depend on the
    // default.
    const int other = config.GetParameterInfo(kConversionParam).value == 0 ? 1 : 0;
    controls.selections[{PagePowerAnalyzer, 6}] = other;
    CommandResult changed = pass();
    EXPECT_TRUE(changed.viewsChanged);
    EXPECT_EQ(changed.action, PageAction::None);
    EXPECT_EQ(config.GetParameterInfo(kConversionParam).value, other);
    // The box still shows the new value, but it is stored by now, so repeating the pass changes
    // nothing. This shows that the flag reports a change and not merely that a pass took place.
    EXPECT_FALSE(pass().viewsChanged);
}

TEST(Kzb68Commands, ModePageEditsFollowTheirRules)
{
    GroupEdits edits(SeriesGroup::Kzb68);
    instrument_config& config = *edits.config;
    FakeControls& controls = edits.controls;
    auto edit = [&](int pageId, int slot, const std::string& text) { edits.Edit(pageId, slot, text); };
    auto set = [&](int param, int value) { edits.Set(param, value); };
    set(84, 2);
    // Parameter 84 selects the target at the moment of the edit: 2 sends the field to 87, and 1
    // sends the same field to 86.
    edit(PagePowerAnalyzerMore, 6, "1.5");
    EXPECT_EQ(config.GetValueString(87), "1.5");
    set(84, 1);
    edit(PagePowerAnalyzerMore, 6, "2.5");
    EXPECT_EQ(config.GetValueString(86), "2.5");

    edit(PagePowerIntegrator, 3, "2:15");
    EXPECT_EQ(config.GetValueString(132), "2");
    EXPECT_EQ(config.GetValueString(133), "15");

    // Each of the three numbers exceeds its field's maximum, so each warns while being typed, in
    // this order. The field's text is replaced as well: 8000 becomes 7500.
    edit(PageHarmonicAnalyzer, 10, "8000");
    edit(PageFlickermeter, 3, "2000");
    edit(PageFlickermeter, 2, "300");
    ASSERT_EQ(controls.messages.size(), 3u);
    EXPECT_EQ(controls.messages[0], "Harmonic series up to must be set between 2 and 7500");
    EXPECT_EQ(controls.messages[1], "T Long must be set between 0 and 1008");
    EXPECT_EQ(controls.messages[2], "T Short must be set between 0 and 255");
    EXPECT_EQ((controls.texts[{PageHarmonicAnalyzer, 10}]), "7500");
}

// One typed text per case into a fresh object of the group's class: the
// parameter it lands in (-1: the field is none of the group's), the range
// message it raises, or nothing stored while the typing goes on.
const char* const kNothingStored = "(nothing stored)";
// One row describes one edit on a new object. The expected outcome follows from three fields
// together: a message means a refusal, a parameter of -1 means an unknown field, and otherwise the
// stored text decides.
struct EditCase {
    SeriesGroup group;
    std::vector<Preset> presets;
    int pageId;
    int slot;
    const char* text;
    // Stays a real parameter number even in rows that expect a refusal, because a refused text
    // still comes from a known control and the test derives that expectation from param >= 0.
    int param;
    const char* message = nullptr;
    // Compared with kNothingStored by address, not by characters, so a row must use that constant
    // itself. Any other text given here is what the parameter should hold, such as "12" for a
    // typed " 12 ".
    const char* stored = nullptr;  // null: the text as typed
};

TEST(GroupCommands, EditsLandInTheGroupsParameters)
{
    // The same text can fare differently by the kind of field: "2e5" is stored unchanged as a
    // scale factor (85), whereas a harmonic number (101) stores nothing for it. The scale factor
    // rows show the choice by Torque Speed: for KZB65 the values 4 and 2 lead to 87 and 3 leads to
    // 86, while for KZB61 even 2 leads to 86.
    const EditCase cases[] = {
        // Scale Factor 2 or 3 by Torque Speed; the KZB61 class has no third.
        {k65, {{84, 4}}, PageAppOptions, 10, "1.5", 87},
        {k65, {{84, 2}}, PageAppOptions, 10, "1.5", 87},
        {k65, {{84, 3}}, PageAppOptions, 10, "1.5", 86},
        {k62, {{84, 2}}, PageAppOptions, 10, "1.5", 87},
        {k62, {{84, 1}}, PageAppOptions, 10, "1.5", 86},
        {k61, {{84, 2}}, PageAppOptions, 10, "1.5", 86},
        // The frequency of the lock: 69 for "Dynamic" except in the KZB61 group.
        {k65, {{7, 2}}, PageAdvancedAcqu, 3, "12", 69},
        {k62, {{7, 2}}, PageAdvancedAcqu, 3, "12", 69},
        {k62, {{7, 1}}, PageAdvancedAcqu, 3, "12", 48},
        {k61, {{7, 2}}, PageAdvancedAcqu, 3, "12", 48},
        {k62, {}, PagePhaseMeter, 5, "12.5", 148},
        {k62, {}, PageRange, 9, "0.01", 35},
        {k61, {}, PageAppOptions, 38, "50Hz", 130},
        {k61, {}, PageHarmonicAnalyzer, 7, "200", 104},
        // Fields the group's class or layouts do not have.
        {k65, {}, PageAppOptions, 19, "5", -1},
        {k65, {}, PageAppOptions, 29, "5", -1},
        {k62, {}, PageAppOptions, 24, "5", -1},
        {k62, {}, PageRange, 10, "5", -1},
        {k62, {}, PageHarmonicAnalyzer, 7, "5", -1},
        {k62, {}, PageCoupling, 3, "5", -1},
        {k62, {}, PageDataLog, 2, "5", -1},
        {k61, {}, PageAcqu, 13, "5", -1},
        {k61, {}, PageRange, 10, "5", -1},
        {k61, {}, PageHarmonicAnalyzer, 11, "5", -1},
        {k64, {}, PageAcqu, 13, "5", -1},
        // The harmonic numbers outside their limits, and the number that a
        // range-checked field stores.
        {k65, {}, PageAppOptions, 33, "9000", 101, "Harmonic series up to must be set between 2 and 7500"},
        {k62, {}, PagePowerAnalyzer, 3, "7501", 100, "Harmonic must be set between 2 and 7500"},
        {k61, {}, PageAppOptions, 32, "8000", 100, "Harmonic must be set between 2 and 7500"},
        {k62, {}, PagePowerAnalyzer, 3, "1", 100, nullptr, kNothingStored},
        {k65, {}, PageAppOptions, 32, "0,5", 100, nullptr, kNothingStored},
        {k65, {}, PageAppOptions, 32, "15,0", 100, nullptr, kNothingStored},
        {k64, {}, PageAppOptions, 33, "2e5", 101, nullptr, kNothingStored},
        {k64, {}, PageAppOptions, 33, " 12 ", 101, nullptr, "12"},
        // A plain field takes no text that would change the command line.
        {k65, {}, PageAppOptions, 8, "0,5", 85, "Scale Factor 1 must not contain ',', ';' or control characters"},
        {k62, {}, PageRange, 9, "15,0", 35, "Current Shunt must not contain ',', ';' or control characters"},
        {k61, {}, PageAcqu, 2, "1;config,1,6", 12, "Window must not contain ',', ';' or control characters"},
        {k64, {}, PageAcqu, 12, "0.5\n*rst", 69, "Minimum Frequency must not contain ',', ';' or control characters"},
        {k65, {}, PageAppOptions, 8, "2e5", 85},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.group) << " page " << c.pageId << " slot " << c.slot);
        GroupEdits edits(c.group);
        for (const Preset& p : c.presets) edits.Set(p.param, p.value);
        // The presets are stores as well, so their flags are cleared before the edit; the last
        // check expects one modified parameter and no other.
        ClearModified(*edits.config);
        const CommandResult result = edits.Edit(c.pageId, c.slot, c.text);
        EXPECT_EQ(result.known, c.param >= 0);
        if (c.message) {
            // An assertion that ends the test, because the next line reads the first message and
            // needs it to exist.
            ASSERT_EQ(edits.controls.messages.size(), 1u);
            EXPECT_EQ(edits.controls.messages[0], c.message);
            EXPECT_TRUE(ModifiedIds(*edits.config).empty());
        } else if (c.param < 0 || c.stored == kNothingStored) {
            EXPECT_TRUE(edits.controls.messages.empty());
            EXPECT_TRUE(ModifiedIds(*edits.config).empty());
        } else {
            EXPECT_EQ(edits.config->GetValueString(c.param), c.stored ? c.stored : c.text);
            EXPECT_EQ(ModifiedIds(*edits.config), std::vector<int>({c.param}));
        }
    }
}

TEST(PanelGroups, PagesAndModesOfEachGroup)
{
    struct Case {
        SeriesGroup group;
        bool moreOptions;
        bool modeAdvancedShowsPowerAnalyzer;
        int modeBoxes;  // mode pages whose slot 0 is a Mode box
    };
    const Case cases[] = {{SeriesGroup::Kzb68, true, false, 9},
                          {k65, true, false, 7},
                          {k62, false, true, 7},
                          {k61, false, false, 7},
                          {SeriesGroup::Kzb64, false, false, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.group));
        const GroupPanel& group = GroupPanelOf(c.group);
        EXPECT_EQ(group.hasMoreOptions, c.moreOptions);
        EXPECT_EQ(group.modeAdvancedShowsPowerAnalyzer, c.modeAdvancedShowsPowerAnalyzer);
        EXPECT_EQ(group.builders[PagePowerAnalyzerMore] != nullptr, c.moreOptions);
        // Runs through nine entries for every group, so for the groups with seven Mode boxes the
        // last two pages are checked as unknown and as having no builder.
        for (int mode = 0; mode < 9; ++mode) {
            FakeControls controls;
            // Gives the box a mode other than the page's own index: 1 on the first page and 0 on
            // the others.
            controls.selections[{kModePageIds[mode], 0}] = mode == 0 ? 1 : 0;
            std::unique_ptr<instrument_config> config = ConfigOfGroup(c.group);
            const CommandResult result =
                GroupCommand(c.group, *config, controls, 0, ConfigControlIdBase(kModePageIds[mode]), kSel);
            EXPECT_EQ(result.known, mode < c.modeBoxes) << mode;
            EXPECT_EQ(group.builders[kModePageIds[mode]] != nullptr, mode < c.modeBoxes) << mode;
        }
    }
}

TEST(PanelGroups, IndependentRangeOfTheDualScreenSeries)
{
    struct Case {
        int channels, wiring, grouping, screenGroup;
        bool offered;
    };
    // Rows that differ in one value show what decides. With 4 channels, wiring 3 and screen group
    // 1, grouping 0 offers the independent range and grouping 1 does not. With 4 channels, wiring
    // 7 and grouping 0, screen group 0 has it and screen group 1 does not.
    const Case cases[] = {
        {4, 0, 3, 0, true},  {4, 0, 3, 1, true},  {6, 0, 1, 0, true},  {6, 0, 0, 0, false}, {6, 4, 0, 1, false},
        {6, 3, 0, 1, true},  {4, 7, 0, 1, false}, {4, 3, 0, 1, true},  {4, 3, 1, 1, false}, {4, 2, 1, 1, true},
        {4, 2, 2, 1, false}, {4, 7, 0, 0, true},  {4, 0, 0, 0, false}, {4, 3, 1, 0, false}, {4, 2, 1, 0, true},
        {4, 4, 2, 0, false}, {4, 6, 2, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HasIndependentRangeKzb64(c.channels, c.wiring, c.grouping, c.screenGroup), c.offered)
            << c.channels << " " << c.wiring << " " << c.grouping << " " << c.screenGroup;
}

TEST(PanelGroups, PhaseRangesOfTheWirings)
{
    struct Case {
        uint32_t series;
        int phases, wiring, screenGroup, grouping;
        int first, last;
    };
    // Here the screen group comes before the grouping, the reverse of the table in the test above.
    // Phases count from 1, and -1 for both ends means that the combination has no range. A KZB64
    // with 4 phases, wiring 2, screen group 1 and grouping 1 covers phases 3 to 4.
    const Case cases[] = {
        {SeriesKzb61, 3, 7, 0, 0, 1, 3},  {SeriesKzb61, 2, 3, 0, 0, 2, 2},  {SeriesKzb61, 1, 6, 0, 0, 1, 1},
        {SeriesKzb64, 4, 0, 0, 0, 1, 1},  {SeriesKzb64, 4, 6, 1, 0, 2, 4},  {SeriesKzb64, 4, 7, 1, 0, -1, -1},
        {SeriesKzb64, 4, 3, 0, 1, 2, 2},  {SeriesKzb64, 4, 4, 0, 1, -1, -1}, {SeriesKzb64, 4, 6, 0, 1, -1, -1},
        {SeriesKzb64, 4, 2, 1, 1, 3, 4},  {SeriesKzb64, 4, 1, 1, 2, -1, -1}, {SeriesKzb64, 4, 0, 1, 2, 4, 4},
        {SeriesKzb64, 4, 6, 0, 2, 1, 3},  {SeriesKzb64, 4, 5, 1, 3, 3, 4},  {SeriesKzb64, 6, 3, 1, 0, 4, 6},
        {SeriesKzb64, 6, 7, 0, 0, -1, -1}, {SeriesKzb64, 6, 7, 1, 2, 4, 5},
    };
    for (const Case& c : cases) {
        InstrumentSlot slot{};
        slot.seriesCode = c.series;
        slot.phaseCount = c.phases;
        // Both start at 0, which no row expects, so an output that is never written fails the
        // comparison.
        int first = 0, last = 0;
        GetPhaseRange(slot, c.wiring, c.screenGroup, c.grouping, &first, &last);
        EXPECT_EQ(first, c.first) << c.series << " " << c.phases << " " << c.wiring << " " << c.screenGroup << " "
                                  << c.grouping;
        EXPECT_EQ(last, c.last) << c.series << " " << c.phases << " " << c.wiring << " " << c.screenGroup << " "
                                << c.grouping;
    }
}

// ---------------------------------------------------------------------------
// The dual-screen series: two objects, screen group 1 on show.

class DualScreen : public ::testing::Test {
protected:
    void Set(int group, int param, int value)
    {
        int32_t v = value;
        objects_[group].SetValueFromInt(param, &v);
    }
    int Value(int group, int param) { return objects_[group].GetParameterInfo(param).value; }
    // A pass or an edit of the page on show (screen group 1), its boxes
    // mirroring the object on show but for the choices given.
    CommandResult Command(int pageId, int slot, std::vector<std::pair<int, int>> choices = {},
                          int notification = kSel, int subpage = 0, bool loading = false)
    {
        // Clears the flags of both objects before each command, so Modified tells only what the
        // latest command stored. Values set earlier remain.
        for (int group = 0; group < 2; ++group)
            for (int id = 0; id < 256; ++id) objects_[group].GetParameter(id)->modified = 0;
        const GroupPanel& panel = GroupPanelOf(SeriesGroup::Kzb64);
        // Refreshes the page's boxes from object 1 each time, so selections left by an earlier
        // command on the same page do not carry over. The choices are applied after this for the
        // same reason as in the selection tests.
        for (int t = 0; t < panel.tableCount; ++t)
            if (panel.tables[t].pageId == pageId) MirrorPage(controls_, objects_[1], panel.tables[t], subpage);
        for (auto [box, selection] : choices) controls_.selections[{pageId, box}] = selection;
        // The first pointer is the object on show, whose values are compared with the boxes and
        // decide which parameter a field means. The pair after it lists both objects by screen
        // group, for the stores that go to both.
        PanelContext context{&objects_[1], subpage, {&objects_[0], &objects_[1]}, channels_, SeriesGroup::Kzb64};
        context.loading = loading;
        return HandlePageCommand(panel.tables, panel.tableCount, panel.highestMode + 1, kModePageIds, context,
                                 controls_, ConfigControlIdBase(pageId) + slot, notification);
    }
    // Typed by the operator, or loaded by the page's builder.
    CommandResult Type(int pageId, int slot, const std::string& text, bool loading = false)
    {
        // Goes through Command with no choices, so the flags are cleared for typed text as well,
        // and the loading flag is handed on.
        controls_.texts[{pageId, slot}] = text;
        return Command(pageId, slot, {}, kNotifyEditUpdate, 0, loading);
    }
    std::vector<int> Modified(int group) { return ModifiedIds(objects_[group]); }

    // The index is the screen group. Object 1 is on show throughout, and object 0 is the one that
    // must change only when a setting is shared.
    kzb_cfg_64xx objects_[2];
    FakeControls controls_;
    int channels_ = 4;
};

TEST_F(DualScreen, GroupingGoesIntoBothObjectsWithEachGroupsWiring)
{
    struct Case {
        int channels, grouping;
        int wiring0, wiring1;  // -1: unchanged
    };
    // For four channels each grouping presets a Wiring for both objects; grouping 0, for example,
    // gives 0 to the first and 3 to the second. With six channels grouping 2 presets none, so both
    // keep their earlier value.
    for (const Case& c : {Case{4, 0, 0, 3}, Case{4, 1, 2, 2}, Case{4, 2, 3, 0}, Case{4, 3, 3, 0}, Case{6, 2, -1, -1}}) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, grouping " << c.grouping);
        channels_ = c.channels;
        for (int group = 0; group < 2; ++group) {
            // Starts the grouping at a value other than the one about to be chosen, since an equal
            // value would not count as a change. The Wiring starts at 5, which is none of the
            // presets.
            Set(group, 23, c.grouping == 0 ? 1 : 0);
            Set(group, 82, 5);
        }
        // Each object's Wiring list as an earlier grouping's pages left it.
        objects_[0].SetOptions(82, {"Single Phase 1"});
        // The lists are left with one and two entries on purpose. The translation into the
        // instrument's code takes the number of options into account, so a preset is right only if
        // the list is renewed together with the value.
        objects_[1].SetOptions(82, {"Single Phase 4", "Group 1"});
        Set(1, 40, 0);
        // Only a new Wiring keeps the frequency reference phase box from being read.
        const CommandResult result = Command(PageAcqu, 15, {{15, c.grouping}, {8, 1}});
        EXPECT_EQ(result.action, PageAction::Rebuild);
        EXPECT_EQ(Value(1, 40), 1);
        EXPECT_EQ(Value(0, 23), c.grouping);
        EXPECT_EQ(Value(1, 23), c.grouping);
        EXPECT_EQ(Value(0, 82), c.wiring0 < 0 ? 5 : c.wiring0);
        EXPECT_EQ(Value(1, 82), c.wiring1 < 0 ? 5 : c.wiring1);
        // A preset Wiring goes out as the wiring it is: its object's list is
        // the one of its screen group under the new grouping.
        for (int group = 0; group < 2; ++group) {
            const int preset = group == 0 ? c.wiring0 : c.wiring1;
            if (preset < 0) continue;
            const ConfigParameter& wiring = *objects_[group].GetParameter(82);
            // Translates the stored position back with the size of the object's present list. For
            // grouping 0 and screen group 1 the position is 3, and the code that comes out must be
            // 3 too.
            EXPECT_EQ(PositionToInstrumentCode(ConfigKzb64, 82, wiring.value, c.channels,
                                               static_cast<int32_t>(wiring.options.size())),
                      preset)
                << "screen group " << group;
        }
    }
}

TEST_F(DualScreen, WiringDropsTheFrequencyReferencePhaseOfTheObjectOnShow)
{
    Set(1, 82, 1);
    Set(1, 40, 1);
    // Two boxes differ at once: Wiring goes from 1 to 3, and the frequency reference box shows 2
    // while parameter 40 holds 1. The new Wiring wins, so 40 becomes 0 and not 2.
    const CommandResult result = Command(PageAcqu, 0, {{0, 3}, {8, 2}});
    EXPECT_EQ(result.action, PageAction::Rebuild);
    EXPECT_EQ(Value(1, 82), 3);
    EXPECT_EQ(Value(1, 40), 0);  // the box's phase is not read in this pass
    EXPECT_TRUE(Modified(0).empty());
}

TEST_F(DualScreen, EachPageStoresIntoItsObjects)
{
    struct Case {
        const char* name;
        int pageId;
        int slot;
        int param;
        int value;
        // True when the value belongs in both objects, as datalog (58) does. False when it stays
        // with the object on show, as speed (13) does, and object 0 must then keep its 0.
        bool both;
    };
    const Case cases[] = {
        {"speed", PageAcqu, 1, 13, 2, false},           {"datalog", PageDataLog, 0, 58, 1, true},
        {"temperature", PageAppOptions, 1, 80, 1, true}, {"tracking", PageAppOptions, 3, 72, 1, false},
        {"sum watts", PageAux, 4, 81, 1, false},        {"thermocouple", PageAux, 5, 123, 1, true},
        {"beep", PageSystem, 2, 9, 1, true},            {"crest factor", PageRmsVoltmeter, 5, 218, 1, false},
        {"last line", PageRmsVoltmeter, 3, 143, 1, true}, {"computation", PagePhaseMeter, 4, 150, 1, true},
        {"sum current", PagePowerAnalyzer, 4, 89, 1, false}, {"torque", PagePowerAnalyzer, 12, 84, 1, true},
        {"measurement", PageImpedanceAnalyzer, 2, 138, 1, true}, {"integration", PagePowerIntegrator, 1, 83, 1, true},
        {"harmonic conversion", PageHarmonicAnalyzer, 4, 145, 1, false},
        {"trace", PageOscilloscope, 10, 115, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both objects start from 0, so the chosen value counts as new to the one on show, and a
        // store into the other can be seen.
        Set(0, c.param, 0);
        Set(1, c.param, 0);
        Command(c.pageId, c.slot, {{c.slot, c.value}});
        EXPECT_EQ(Value(1, c.param), c.value);
        EXPECT_EQ(Value(0, c.param), c.both ? c.value : 0);
    }
    // The comparison is with the object on show: an equal value goes nowhere.
    Set(0, 9, 0);
    Set(1, 9, 1);
    Command(PageSystem, 2, {{2, 1}});
    EXPECT_EQ(Value(0, 9), 0);
    EXPECT_TRUE(Modified(0).empty() && Modified(1).empty());
}

TEST_F(DualScreen, IndependentRangeFollowsTheGroupingAndRestartsTheRangePage)
{
    struct Case {
        int channels, grouping;
        bool both;
    };
    // Whether the setting is shared depends on channels and grouping together: four channels share
    // it under grouping 3 but not 1, six channels under grouping 2 but not 0.
    for (const Case& c : {Case{4, 3, true}, Case{4, 1, false}, Case{6, 0, false}, Case{6, 2, true}}) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, grouping " << c.grouping);
        channels_ = c.channels;
        for (int group = 0; group < 2; ++group) {
            Set(group, 23, c.grouping);
            // Put back to 0 each round, because the previous round stored 1 and an equal value
            // would not start the stores checked here.
            Set(group, 22, 0);
        }
        const CommandResult result = Command(PageRange, 14, {{14, 1}}, kSel, 2);
        EXPECT_TRUE(result.restartRange);
        EXPECT_EQ(Value(1, 22), 1);
        EXPECT_EQ(Value(0, 22), c.both ? 1 : 0);
    }
    // A phase's own settings go into the object on show only.
    Set(0, 200, 0);
    Set(1, 200, 0);
    // Sent from the same page and subpage as the setting above, so the restart belongs to that one
    // box and not to the page as a whole.
    EXPECT_FALSE(Command(PageRange, 0, {{0, 1}}, kSel, 2).restartRange);
    EXPECT_EQ(Value(1, 200), 1);
    EXPECT_EQ(Value(0, 200), 0);
}

TEST_F(DualScreen, EditsGoWhereTheirPageSends)
{
    // Harmonic: both objects from the Harmonic Analyzer page, the object on
    // show from the Power Analyzer and Application Options pages.
    Type(PageHarmonicAnalyzer, 9, "25");
    EXPECT_EQ(objects_[0].GetValueString(100), "25");
    EXPECT_EQ(objects_[1].GetValueString(100), "25");
    Type(PagePowerAnalyzer, 3, "40");
    Type(PageAppOptions, 33, "41");
    // The 25 from the first edit must still be there after the power analyzer page stored 40 for
    // the same parameter in the object on show.
    EXPECT_EQ(objects_[0].GetValueString(100), "25");
    EXPECT_EQ(objects_[1].GetValueString(100), "40");
    EXPECT_EQ(objects_[1].GetValueString(101), "41");
    // Tells only of the edit to parameter 101, as the flags are cleared with each command. The
    // check of parameter 100 above covers the edit before it.
    EXPECT_TRUE(Modified(0).empty());

    // The run time into both, hours then minutes.
    Type(PagePowerIntegrator, 3, "12:30");
    for (kzb_cfg_64xx& object : objects_) {
        EXPECT_EQ(object.GetValueString(132), "12");
        EXPECT_EQ(object.GetValueString(133), "30");
    }
    // The second scale factor follows the torque setting of the object on
    // show, into both.
    Set(1, 84, 2);
    // Parameter 84 is set in object 1 only, so it is object 1 that picks the target: 2 leads to
    // 87, and 3 in the next edit leads to 86. The text then goes into that parameter of both
    // objects.
    Type(PagePowerAnalyzer, 16, "1.5");
    EXPECT_EQ(objects_[0].GetValueString(87), "1.5");
    Set(1, 84, 3);
    Type(PageAppOptions, 10, "2.5");
    EXPECT_EQ(objects_[0].GetValueString(86), "2.5");
    EXPECT_EQ(objects_[1].GetValueString(86), "2.5");

    // Above the maximum: the message, from the limits of the object on show.
    Type(PageHarmonicAnalyzer, 10, "9000");
    // Exactly one message also means that none of the earlier edits in this test raised a warning.
    ASSERT_EQ(controls_.messages.size(), 1u);
    EXPECT_EQ(controls_.messages[0], "Harmonic series up to must be set between 2 and 7500");
}

// A page's builder loads its fields, each of which stores its text back:
// into the object on show only, never into the other screen group's.
TEST_F(DualScreen, LoadedFieldsStayInTheObjectOnShow)
{
    // The two objects hold different texts, so a loaded field that reached object 0 would replace
    // its "5A" with "9A" and be noticed.
    objects_[0].SetValueFromText(103, "5A");
    objects_[1].SetValueFromText(103, "9A");
    objects_[0].SetValueFromText(100, "30");
    objects_[1].SetValueFromText(100, "40");
    struct Load {
        int pageId, slot;
        const char* text;
    };
    for (const Load& load : {Load{PageHarmonicAnalyzer, 5, "9A"}, Load{PageHarmonicAnalyzer, 9, "40"},
                             Load{PagePowerIntegrator, 3, "12:30"}, Load{PageDataLog, 1, "2"}}) {
        SCOPED_TRACE(load.text);
        Type(load.pageId, load.slot, load.text, true);
        EXPECT_TRUE(Modified(0).empty());
        // Loading "9A" over a held "9A" still sets the flag, so writing a text back counts as a
        // store even when the value does not change.
        EXPECT_FALSE(Modified(1).empty());
    }
    EXPECT_EQ(objects_[0].GetValueString(103), "5A");
    EXPECT_EQ(objects_[0].GetValueString(100), "30");
    // Typed, the same texts go into both.
    Type(PageHarmonicAnalyzer, 5, "9A");
    // The same field and text as in the first load. Only the loading flag differs, and without it
    // object 0 is changed as well.
    EXPECT_EQ(objects_[0].GetValueString(103), "9A");
}

TEST_F(DualScreen, ApplicationPresetsStayInTheObjectOnShow)
{
    Set(1, 70, 0);
    const CommandResult result = Command(PageAppOptions, 0, {{0, 1}, {6, 0}});
    EXPECT_EQ(result.action, PageAction::Rebuild);
    // Choosing 1 for parameter 70 brings five presets with it, all in object 1; the list ascends
    // as ModifiedIds returns it. The temperature setting of the same page does go into both
    // objects, so the destination is decided per parameter and not per page.
    EXPECT_EQ(Modified(1), std::vector<int>({7, 15, 31, 69, 70, 73}));
    EXPECT_TRUE(Modified(0).empty());
}

}  // namespace

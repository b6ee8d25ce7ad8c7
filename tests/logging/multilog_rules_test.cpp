// The selection dialog's rules and model on plain data: which boxes may be
// ticked together, the ordered list, the instrument switch, the store menu's
// commands, committing a list into a record, the integrator check, and the
// model's clicks, removals and restores.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "link/slots.h"
#include "logging/multilog.h"
#include "logging/multilog_rules.h"
#include "logging/multilog_selection.h"
#include "support/test_env.h"

namespace {

// Parameter codes of the catalogue used here.
constexpr int kFrequency = 1, kWatts = 2, kEfficiency = 16, kRmsVoltage = 50, kPeakVoltage = 62;
constexpr int kImpedance = 12, kIntegratedWatts = 19, kAverageRmsCurrent = 39, kRmsCurrent = 51;
// Code 70 stands in the catalogue but has no box in the grid, so no click can select it. The
// restore test uses it to show that such an item is dropped when a record brings it.
constexpr int kVoltageThd = 74, kVoltageRmsDeviation = 84, kVoltageHarmonic = 70;

// Turns a code and phase into the id that the ordered list, the clicks and the commit work with. A
// pair the catalogue lacks fails the test but does not stop it, so a wrong constant shows up here
// with its code and phase before later checks fail because of it. Equations and analogue items
// have no catalogue id; they use their code base plus a number.
int Id(int code, int phase)
{
    const int id = FindCatalogueId(code, phase);
    EXPECT_GT(id, 0) << code << "/" << phase;
    return id;
}

// Gives a record with every byte zero: no items, no counts, no definitions. Tests rely on this,
// since item code 0 means an empty place and definition number 0 means an input or output that is
// not defined.
std::unique_ptr<MultilogRecord> EmptyRecord()
{
    auto record = std::make_unique<MultilogRecord>();
    std::memset(record.get(), 0, sizeof *record);
    return record;
}

const uint32_t kAllSeries[] = {SeriesKzb61, SeriesKzb62, SeriesKzb63, SeriesKzb65,
                               SeriesKzb68, SeriesKzb8,  SeriesKzb64};

// The table is symmetric: swapping g and h never changes the answer. Deviation goes only with
// itself, impedance with itself and ordinary items, and the one pair that depends on the series is
// THD with integrated. A change to one row therefore needs the same change in its mirror row.
TEST(SelectionRules, GroupCompatibilityFollowsTheTable)
{
    // g ticked, h of the box: ordinary 1, THD 2, deviation 4, impedance 5, integrated 6.
    struct Case {
        int g, h;
        bool onKzb68, onKzb62;
    } cases[] = {
        {1, 1, true, true},   {1, 2, true, true},   {1, 4, false, false}, {1, 5, true, true},   {1, 6, true, true},
        {2, 1, true, true},   {2, 2, true, true},   {2, 4, false, false}, {2, 5, false, false}, {2, 6, true, false},
        {4, 1, false, false}, {4, 2, false, false}, {4, 4, true, true},   {4, 5, false, false}, {4, 6, false, false},
        {5, 1, true, true},   {5, 2, false, false}, {5, 4, false, false}, {5, 5, true, true},   {5, 6, false, false},
        {6, 1, true, true},   {6, 2, true, false},  {6, 4, false, false}, {6, 5, false, false}, {6, 6, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GroupsCompatible(c.g, c.h, SeriesKzb68), c.onKzb68) << c.g << " with " << c.h;
        EXPECT_EQ(GroupsCompatible(c.g, c.h, SeriesKzb62), c.onKzb62) << c.g << " with " << c.h;
    }
    // KZB63 refuses THD beside integrated as KZB62 does, and KZB64 allows it as KZB68 does, here
    // asked from the integrated side.
    EXPECT_FALSE(GroupsCompatible(2, 6, SeriesKzb63));
    EXPECT_TRUE(GroupsCompatible(6, 2, SeriesKzb64));
}

TEST(SelectionRules, TickingDecidesEachBoxByGroupChannelAndThdFormula)
{
    // The two flags after the series carry the THD formula and the SUM efficiency availability.
    // They change together in these fixtures, so differenceOn68 serves both the Difference THD
    // cases and the unavailable efficiency cases.
    const CompatibilityFacts seriesThdOn68{SeriesKzb68, true, true};
    const CompatibilityFacts differenceOn68{SeriesKzb68, false, false};
    const CompatibilityFacts seriesThdOn64{SeriesKzb64, true, true};
    // The last member of a BoxFacts marks a SUM efficiency box. Keep differs from Enable: it
    // leaves a box that an earlier tick disabled as it is, so ticking an ordinary item cannot
    // reopen a locked group. Enable is the answer only where the formula or the efficiency setting
    // decides, because those boxes must come back when the setting allows them.
    struct Case {
        const char* name;
        int g;
        BoxFacts box;
        CompatibilityFacts facts;
        BoxChange change;
    } cases[] = {
        {"incompatible box", 5, {GroupThd, PhasePh1, false}, seriesThdOn68, BoxChange::Disable},
        {"compatible box keeps its state", 1, {GroupImpedance, PhasePh2, false}, seriesThdOn68, BoxChange::Keep},
        {"second group off the dual-screen series", 1, {GroupOrdinary, PhasePh4, false}, seriesThdOn68,
         BoxChange::Disable},
        {"second group on KZB64", 1, {GroupOrdinary, PhaseNeu2, false}, seriesThdOn64, BoxChange::Keep},
        {"SUM efficiency available", 1, {GroupOrdinary, PhaseSum1, true}, seriesThdOn68, BoxChange::Enable},
        {"SUM efficiency unavailable", 1, {GroupOrdinary, PhaseSum1, true}, differenceOn68, BoxChange::Disable},
        {"integrated beside THD with Series THD", 2, {GroupIntegrated, PhasePh1, false}, seriesThdOn68,
         BoxChange::Enable},
        {"integrated beside THD with Difference THD", 2, {GroupIntegrated, PhasePh1, false}, differenceOn68,
         BoxChange::Disable},
        {"THD beside integrated with Series THD", 6, {GroupThd, PhaseSum1, false}, seriesThdOn68, BoxChange::Enable},
        {"THD beside integrated on KZB62", 6, {GroupThd, PhasePh1, false}, {SeriesKzb62, true, true},
         BoxChange::Disable},
    };
    for (const Case& c : cases) EXPECT_EQ(CompatibilityChange(c.g, c.box, c.facts), c.change) << c.name;

    // With nothing ticked the group plays no part, so even a deviation box starts enabled. Only
    // the channel and the efficiency flag decide: SUM2 is off on KZB68 as part of the second group
    // and on for KZB64, while SUM1 efficiency goes off as soon as efficiency is unavailable.
    EXPECT_TRUE(EnabledAtReset({GroupDeviation, PhasePh3, false}, differenceOn68));
    EXPECT_FALSE(EnabledAtReset({GroupOrdinary, PhaseSum2, false}, seriesThdOn68));
    EXPECT_TRUE(EnabledAtReset({GroupOrdinary, PhaseSum2, true}, seriesThdOn64));
    EXPECT_FALSE(EnabledAtReset({GroupOrdinary, PhaseSum1, true}, differenceOn68));
}

TEST(SelectionRules, SumEfficiencyAvailability)
{
    // Which efficiency settings count depends on the series: with 3 phases and wiring 3, setting 2
    // is accepted on KZB68 but refused on KZB61, which takes 4. Wiring matters too, as KZB61
    // refuses setting 3 with wiring 1, while KZB65 accepts 2 phases with wiring 1 or 2. KZB62 and
    // KZB64 are refused in the cases tried.
    struct Case {
        uint32_t series;
        int phases, wiring, efficiency;
        bool available;
    } cases[] = {
        {SeriesKzb8, 3, 3, 3, true},   {SeriesKzb61, 3, 3, 4, true},  {SeriesKzb61, 3, 3, 2, false},
        {SeriesKzb8, 2, 3, 3, false},  {SeriesKzb61, 3, 1, 3, false}, {SeriesKzb68, 3, 3, 2, true},
        {SeriesKzb68, 3, 3, 1, false}, {SeriesKzb65, 2, 1, 4, true},  {SeriesKzb65, 2, 2, 5, true},
        {SeriesKzb65, 2, 1, 6, false}, {SeriesKzb62, 1, 1, 2, false}, {SeriesKzb64, 3, 0, 2, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SumEfficiencyAvailable(c.series, c.phases, c.wiring, c.efficiency), c.available)
            << c.series << " " << c.phases << " " << c.wiring << " " << c.efficiency;
}

TEST(SelectionRules, BoxesAndPanelsOfTheGrid)
{
    int boxes = 0;
    for (int n = 0; n < kCatalogueRowCount; ++n) {
        const CatalogueRow row = GetCatalogueRow(n);
        if (HasSelectionBox(static_cast<int>(row.functionIndex), static_cast<int>(row.phase))) ++boxes;
    }
    // The three functions without boxes take 24 rows, and Frequency loses SUM1, SUM2, NEU1 and
    // NEU2, so 612 of the 640 rows have a box. A new catalogue row or a newly hidden function
    // changes this sum.
    EXPECT_EQ(boxes, 640 - 3 * 8 - 4);  // functions 42, 43, 49 and Frequency on SUM and NEU
    EXPECT_TRUE(HasSelectionBox(0, PhasePh6));
    EXPECT_FALSE(HasSelectionBox(0, PhaseNeu1));
    EXPECT_TRUE(HasSelectionBox(15, PhaseNeu1));
    EXPECT_TRUE(IsSumEfficiencyBox(17, PhaseSum2));
    EXPECT_FALSE(IsSumEfficiencyBox(16, PhasePh1));
    // For ordinary rows the function index picks the panel: 47 is still on the left, 48 and 54 are
    // in the ph-ph panel, and 87 is on the left again. The rows of the other groups checked here
    // go to the panel of their group.
    EXPECT_EQ(PanelOfRow(47, GroupOrdinary), PanelLeft);
    EXPECT_EQ(PanelOfRow(48, GroupOrdinary), PanelPhPh);
    EXPECT_EQ(PanelOfRow(54, GroupOrdinary), PanelPhPh);
    EXPECT_EQ(PanelOfRow(87, GroupOrdinary), PanelLeft);
    EXPECT_EQ(PanelOfRow(58, GroupThd), PanelThd);
    EXPECT_EQ(PanelOfRow(62, GroupDeviation), PanelDeviation);
    EXPECT_EQ(PanelOfRow(63, GroupImpedance), PanelImpedance);
    EXPECT_EQ(PanelOfRow(86, GroupIntegrated), PanelIntegrated);
}

TEST(SelectionRules, OrderedRowsKeepTheOperatorsOrderAndSelection)
{
    OrderedRows rows;
    rows.Append(11);
    EXPECT_EQ(rows.selected, 0);  // the first row is selected when none was
    rows.Append(12);
    rows.Append(13);
    EXPECT_EQ(rows.selected, 0);  // appending keeps the selection
    rows.MoveUp();                // not past the top
    EXPECT_EQ(rows.ids, (std::vector<int>{11, 12, 13}));
    // A move swaps the selected row with its neighbour and the selection follows the row. Row 11
    // goes from place 0 to 1 to 2, and the third call changes nothing because it is already last.
    rows.MoveDown();
    rows.MoveDown();
    rows.MoveDown();  // not past the bottom
    EXPECT_EQ(rows.ids, (std::vector<int>{12, 13, 11}));
    EXPECT_EQ(rows.selected, 2);
    rows.MoveUp();
    EXPECT_EQ(rows.ids, (std::vector<int>{12, 11, 13}));
    EXPECT_EQ(rows.selected, 1);

    // Remove takes an id and not a place. Row 11 stands at place 1, so 13 slides into that place
    // and becomes the selected row.
    rows.Remove(11);  // the row now at the old index is selected
    EXPECT_EQ(rows.ids, (std::vector<int>{12, 13}));
    EXPECT_EQ(rows.selected, 1);
    rows.Remove(13);  // past the end: the last row
    EXPECT_EQ(rows.selected, 0);
    rows.Remove(99);  // not a row
    EXPECT_EQ(rows.Count(), 1);
    // Emptying the list puts the selection back to -1, the state in which the next Append selects
    // its own row.
    rows.Remove(12);
    EXPECT_EQ(rows.selected, -1);
}

TEST(SelectionRules, InstrumentSwitchStepsToTheNextConnectedInstrument)
{
    // Places count from 0, so "instrument 1" is shown = 0. A result of -1 means there is nowhere
    // to go, but a backward step that finds nothing connected before it returns the place already
    // shown, as in the case that starts and ends at 2. Callers must accept both as no change.
    struct Case {
        const char* name;
        int shown;
        bool forward;
        bool connected[4];
        int target;
    } cases[] = {
        {"< on instrument 1", 0, false, {true, true, false, false}, -1},
        {"> on the last connected", 1, true, {true, true, false, false}, -1},
        {"> with none connected", 0, true, {false, false, false, false}, -1},
        {"> over a gap", 0, true, {true, false, true, false}, 2},
        {"< over a gap", 3, false, {true, false, false, true}, 0},
        {"< with nothing connected before", 2, false, {false, false, true, true}, 2},
        {"> from a disconnected instrument", 1, true, {true, false, true, true}, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(SwitchTarget(c.shown, c.forward, c.connected), c.target) << c.name;
}

TEST(SelectionRules, StoreMenuCommands)
{
    // Loads are 33000 plus the record, for records 0 to 12. Saves are 33100 plus the record but
    // start at record 4, so 33104 saves record 4 while 33100 and 33103 do nothing: the lowest
    // records can be loaded from the menu but not saved to. An id outside both ranges gives None
    // with record -1.
    struct Case {
        int id;
        StoreCommand::Kind kind;
        int record;
    } cases[] = {
        {33000, StoreCommand::Load, 0},  {33012, StoreCommand::Load, 12}, {33013, StoreCommand::None, -1},
        {33100, StoreCommand::None, -1}, {33103, StoreCommand::None, -1}, {33104, StoreCommand::Save, 4},
        {33112, StoreCommand::Save, 12}, {33113, StoreCommand::None, -1}, {32999, StoreCommand::None, -1},
    };
    for (const Case& c : cases) {
        const StoreCommand command = DecodeStoreCommand(c.id);
        EXPECT_EQ(command.kind, c.kind) << c.id;
        EXPECT_EQ(command.record, c.record) << c.id;
    }
}

TEST(SelectionRules, CommittingTakesTheListInOrderAndRecountsEverything)
{
    // The record starts with leftovers from an earlier selection, so the test can tell what a
    // commit replaces from what it keeps: the slot and the output definition count survive, while
    // the items, the item counts and the formula flag are written afresh.
    auto record = EmptyRecord();
    record->slot = 2;
    record->itemCount = 9;  // stale counts go
    record->thdCount = 5;
    record->items[50] = {kWatts, PhasePh1};
    record->vloOutputDefCount = 3;  // definitions made stay counted
    const std::vector<int> ids = {
        Id(kVoltageThd, PhasePh2),  Id(kIntegratedWatts, PhasePh1), Id(kPeakVoltage, PhasePh3),
        kEquationCodeBase + 4,      Id(kVoltageRmsDeviation, PhasePh1), Id(kImpedance, PhaseSum1),
        kVloInputCodeBase + 3,      kVloOutputCodeBase + 2,         Id(kWatts, PhasePh4),
    };
    CommitSelection(ids, true, *record);
    EXPECT_EQ(record->slot, 2);
    EXPECT_EQ(record->itemCount, 9);
    const MultilogItem expected[] = {{kVoltageThd, PhasePh2}, {kIntegratedWatts, PhasePh1}, {kPeakVoltage, PhasePh3},
                                     {10004, 0}, {kVoltageRmsDeviation, PhasePh1}, {kImpedance, PhaseSum1},
                                     {20003, 0}, {30002, 0}, {kWatts, PhasePh4}};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(record->items[i].code, expected[i].code) << i;
        EXPECT_EQ(record->items[i].phase, expected[i].phase) << i;
    }
    // Places after the last committed item are cleared as well. This matters because a restore
    // goes by the item codes, so an old code left behind could come back.
    EXPECT_EQ(record->items[50].code, 0);
    // The function index is the catalogue's function number and not the parameter code: Voltage
    // THD has code 74 but index 58. An equation gets 0, which is also the index of Frequency, so
    // the item code must be read to tell the two apart.
    EXPECT_EQ(record->functionIndex[0], 58);
    EXPECT_EQ(record->functionIndex[1], 67);
    EXPECT_EQ(record->functionIndex[3], 0);
    EXPECT_EQ(record->functionIndex[8], 1);
    EXPECT_EQ(record->thdCount, 1);
    EXPECT_EQ(record->integratedCount, 1);
    EXPECT_EQ(record->peakCount, 1);
    EXPECT_EQ(record->deviationCount, 1);
    EXPECT_EQ(record->impedanceCount, 1);
    EXPECT_EQ(record->equationCount, 1);
    EXPECT_EQ(record->vloInputCount, 1);
    // The output item counts as excluded but adds nothing to the definition count below, which
    // stays at 3. Rebuilding a record from a bare list differs, because there the output item is
    // the only sign that a definition existed.
    EXPECT_EQ(record->excludedCount, 1);
    EXPECT_EQ(record->vloOutputDefCount, 3);
    EXPECT_EQ(record->seriesThd, 1);

    // The same id 70 times is not merged into one item; the list is simply cut at the 60 places a
    // record holds.
    std::vector<int> many(70, Id(kWatts, PhasePh1));
    CommitSelection(many, false, *record);
    EXPECT_EQ(record->itemCount, 60);
    EXPECT_EQ(record->seriesThd, 0);
}

TEST(SelectionRules, IntegratorCheckWantsEachSourceOnItsPhaseWithSeriesThd)
{
    // The check bites only when the record has a THD item and uses the Series formula. Then
    // integrated watts need Watts, and averaged RMS current needs RMS current, each on the same
    // phase. In the last two cases the source is missing too, yet the record passes because one of
    // those conditions does not hold.
    struct Case {
        const char* name;
        std::vector<int> ids;
        bool seriesThd;
        bool matches;
    } cases[] = {
        {"source on the same phase", {Id(kVoltageThd, 1), Id(kWatts, 2), Id(kIntegratedWatts, 2)}, true, true},
        {"source on another phase", {Id(kVoltageThd, 1), Id(kWatts, 1), Id(kIntegratedWatts, 2)}, true, false},
        {"averaged current without RMS current", {Id(kVoltageThd, 1), Id(kAverageRmsCurrent, 3)}, true, false},
        {"averaged current with RMS current", {Id(kVoltageThd, 1), Id(kRmsCurrent, 3), Id(kAverageRmsCurrent, 3)},
         true, true},
        {"Difference THD", {Id(kVoltageThd, 1), Id(kIntegratedWatts, 2)}, false, true},
        {"no THD item", {Id(kIntegratedWatts, 2)}, true, true},
    };
    for (const Case& c : cases) {
        auto record = EmptyRecord();
        CommitSelection(c.ids, c.seriesThd, *record);
        EXPECT_EQ(IntegratorsMatch(*record), c.matches) << c.name;
    }
}

// Rows of one selection and rows of another may stand in one table only
// when each value means the same in both: the items, the THD formula of a
// selection with THD values, and the definitions of the analogue inputs and
// outputs whose values are logged. What no row shows does not count.
TEST(SelectionRules, SameLoggedMeaningLooksOnlyAtWhatTheValuesMean)
{
    // Voltage THD and watts on PH1, input 3 (scale 2.5, degC), output 2
    // shown as a value (driven by input 3), output 4 shown (driven by the
    // watts); input 5 and output 6 are defined but log nothing; output 7 is
    // shown and driven by input 8, which is not itself a value.
    auto base = EmptyRecord();
    // The order of the ids matters to the cases below: the THD item lands in place 0 and Watts in
    // place 1, which the swap and the formula case rely on, and output 7 is last, so it is the
    // item lost when the count drops by one.
    CommitSelection({Id(kVoltageThd, PhasePh1), Id(kWatts, PhasePh1), kVloInputCodeBase + 3, kVloOutputCodeBase + 2,
                     kVloOutputCodeBase + 4, kVloOutputCodeBase + 7},
                    true, *base);
    SetMultilogRecordName(*base, "Current KZB&1");
    // A definition sits at the place of its own number, and a number other than 0 is what marks it
    // as made. The strings are copied into zeroed fields, so what follows their end is zero until
    // a case changes it.
    auto input = [&](int n, double scale, const char* unit) {
        VloInputDef& def = base->inputs[n];
        def.number = n;
        def.scale = scale;
        std::strcpy(def.unit, unit);
        std::strcpy(def.name, "Probe");
    };
    // Every output gets scale 2.0 and zero offset 0.5, so a case has to use other values to make a
    // difference. The display flag decides whether the output logs a value.
    auto output = [&](int n, int sourceCode, int sourcePhase, bool display) {
        VloOutputDef& def = base->outputs[n];
        def.number = n;
        def.sourceCode = sourceCode;
        def.sourcePhase = sourcePhase;
        def.scale = 2.0;
        def.zeroOffset = 0.5;
        def.display = display ? 1 : 0;
        std::strcpy(def.name, "Drive");
    };
    // The literal is split because a hex escape takes in every hex digit that follows. Written in
    // one piece, the C would be read as part of the escape.
    input(3, 2.5, "\xB0" "C");
    input(5, 1.0, "V");
    input(8, 4.0, "V");
    output(2, kVloInputCodeBase + 3, 0, true);
    output(4, kWatts, PhasePh1, true);
    output(6, kWatts, PhasePh1, false);
    output(7, kVloInputCodeBase + 8, 0, true);
    // The commit leaves this count alone, so the four definitions made above (2, 4, 6 and 7) are
    // counted by hand.
    base->vloOutputDefCount = 4;

    using Change = std::function<void(MultilogRecord& logged, MultilogRecord& chosen)>;
    // A change receives both records because some cases must alter both sides. Expected values in
    // the table follow one rule: a difference counts if a logged value would then mean something
    // else, even when it is reached through the input that drives a shown output.
    const struct {
        const char* name;
        Change change;
        bool same;
    } cases[] = {
        {"a copy", [](MultilogRecord&, MultilogRecord&) {}, true},
        {"the name, the resend flag, the counts",
         [](MultilogRecord&, MultilogRecord& c) {
             SetMultilogRecordName(c, "Bench");
             c.resend = 1;
             c.excludedCount = 0;
             c.vloOutputDefCount = 9;
         },
         true},
        {"the items in another order",
         [](MultilogRecord&, MultilogRecord& c) { std::swap(c.items[0], c.items[1]); }, false},
        {"one item less", [](MultilogRecord&, MultilogRecord& c) { c.itemCount -= 1; }, false},
        {"the THD formula", [](MultilogRecord&, MultilogRecord& c) { c.seriesThd = 0; }, false},
        {"the THD formula of a selection without THD values",
         [](MultilogRecord& l, MultilogRecord& c) {
             // The THD item must go from both records. Taken from one only, the items would differ
             // and the case would say nothing about the formula.
             for (MultilogRecord* r : {&l, &c}) {
                 r->items[0] = {kRmsVoltage, PhasePh1};
                 r->thdCount = 0;
             }
             c.seriesThd = 0;
         },
         true},
        {"a logged input's scale", [](MultilogRecord&, MultilogRecord& c) { c.inputs[3].scale = 2.0; }, false},
        {"a logged input's unit", [](MultilogRecord&, MultilogRecord& c) { std::strcpy(c.inputs[3].unit, "K"); },
         false},
        {"a logged input's name", [](MultilogRecord&, MultilogRecord& c) { std::strcpy(c.inputs[3].name, "Oil"); },
         false},
        {"what follows the end of a name",
         [](MultilogRecord&, MultilogRecord& c) {
             // "Probe" and "Drive" end at place 5, so place 100 lies past the terminator. Names
             // must be compared as strings; comparing the whole field byte by byte would report a
             // difference here.
             c.inputs[3].name[100] = 'x';
             c.outputs[4].name[100] = 'x';
         },
         true},
        {"a shown output's zero offset", [](MultilogRecord&, MultilogRecord& c) { c.outputs[4].zeroOffset = 0.0; },
         false},
        {"a shown output's scale", [](MultilogRecord&, MultilogRecord& c) { c.outputs[2].scale = 3.0; }, false},
        {"a shown output's source", [](MultilogRecord&, MultilogRecord& c) { c.outputs[4].sourcePhase = PhasePh2; },
         false},
        {"a shown output's name", [](MultilogRecord&, MultilogRecord& c) { std::strcpy(c.outputs[2].name, "X"); },
         false},
        {"the scale of the input that drives a shown output",
         [](MultilogRecord&, MultilogRecord& c) { c.inputs[8].scale = 1.0; }, false},
        {"an input that nothing logs", [](MultilogRecord&, MultilogRecord& c) { c.inputs[5].scale = 9.0; }, true},
        {"an output that is not shown",
         [](MultilogRecord&, MultilogRecord& c) {
             c.outputs[6].scale = 9.0;
             c.outputs[6].zeroOffset = -1.0;
         },
         true},
    };
    // Each case starts from new copies of the base, so no change leaks into the next. Comparing
    // both ways round makes sure neither record is treated as the reference, for example by
    // looking only at the items of the first.
    for (const auto& c : cases) {
        auto logged = EmptyRecord();
        auto chosen = EmptyRecord();
        *logged = *base;
        *chosen = *base;
        c.change(*logged, *chosen);
        EXPECT_EQ(SameLoggedMeaning(*logged, *chosen), c.same) << c.name;
        EXPECT_EQ(SameLoggedMeaning(*chosen, *logged), c.same) << c.name << ", the other way round";
    }
}

TEST(SelectionRules, RowTexts)
{
    // The texts do not always follow the catalogue pair: RMS voltage on NEU1 reads as Torque with
    // no channel, and conversion 2 puts its own prefix on the ph-ph voltage. The conversion is
    // passed in, since the id alone does not carry it.
    auto record = EmptyRecord();
    const struct {
        int id;
        int conversion;
        const char* function;
        const char* channel;
    } cases[] = {
        {Id(kWatts, PhasePh2), 0, "Watts", "PH2"},
        {Id(78, PhaseSum1), 2, "Star-Delta ph-ph RMS Voltage", "SUM1"},
        {Id(kRmsVoltage, PhaseNeu1), 0, "Torque", "N/A"},
        {kVloInputCodeBase + 7, 0, "VLO In7", "VLO7"},
        {kVloOutputCodeBase + 3, 0, "VLO Out3", "N/A"},
    };
    for (const auto& c : cases) {
        const RowTexts texts = SelectedItemTexts(c.id, c.conversion);
        EXPECT_EQ(texts.function, c.function);
        EXPECT_EQ(texts.channel, c.channel);
    }
    // A row of the output list names what drives the output and puts the output's own number in
    // the channel column, whereas the same output in the selection list reads "VLO Out" with its
    // number. A source on phase 0, such as an analogue input, gets no phase after its name.
    VloOutputDef output{};
    output.number = 4;
    output.sourceCode = 79;
    output.sourcePhase = PhasePh3;
    EXPECT_EQ(OutputRowTexts(output, 1).function, "ph-ph Fund. Voltage PH3");
    EXPECT_EQ(OutputRowTexts(output, 1).channel, "4");
    output.sourceCode = kVloInputCodeBase + 5;
    output.sourcePhase = 0;
    EXPECT_EQ(OutputRowTexts(output, 0).function, "VLO In5");
    EXPECT_EQ(SelectionTitle(2), "KZB3 Multi Log Selection");
}

// ---------------------------------------------------------------------------
// The model

class SelectionModelTest : public testing::Test {
protected:
    void SetUp() override { Use(SeriesKzb68, true); }

    // Puts the model on another instrument with an empty selection, and can be called again within
    // a test. The instrument has to be set before Reset, because Reset works out from the series
    // and the efficiency flag which boxes are enabled.
    void Use(uint32_t series, bool sumEfficiency)
    {
        SelectionInstrument instrument;
        instrument.series = series;
        instrument.sumEfficiencyAvailable = sumEfficiency;
        model.SetInstrument(instrument);
        // Stands in for the question to the operator: 1 answers Series THD and 0 Difference THD.
        // The counter lets a test prove that the model asked once, or not at all.
        model.askThdFormula = [this] {
            ++thdQuestions;
            return thdAnswer;
        };
        model.Reset(nullptr);
    }

    bool Enabled(int code, int phase) const { return model.BoxAt(SelectionModel::RowOfId(Id(code, phase))).enabled; }
    bool Checked(int code, int phase) const { return model.BoxAt(SelectionModel::RowOfId(Id(code, phase))).checked; }
    // Returns what the caller still has to do. On After::Clear the model has not reset itself, so
    // the caller must call Reset to reopen the boxes.
    SelectionModel::After Tick(int code, int phase, bool ticked = true) { return model.Click(Id(code, phase), ticked); }

    MessageBoxRecorder boxes;  // no real message box may stop a test
    SelectionModel model;
    int thdAnswer = 1;
    int thdQuestions = 0;
};

TEST_F(SelectionModelTest, ResetEnablesByChannelAndEfficiencyAvailability)
{
    EXPECT_TRUE(Enabled(kWatts, PhasePh3));
    EXPECT_FALSE(Enabled(kWatts, PhasePh4));
    EXPECT_FALSE(Enabled(kRmsCurrent, PhaseNeu2));
    EXPECT_TRUE(Enabled(kEfficiency, PhaseSum1));
    // The second group opens on KZB64, but both SUM efficiency boxes stay shut because efficiency
    // is set as unavailable this time.
    Use(SeriesKzb64, false);
    EXPECT_TRUE(Enabled(kWatts, PhasePh4));
    EXPECT_TRUE(Enabled(kRmsCurrent, PhaseNeu2));
    EXPECT_FALSE(Enabled(kEfficiency, PhaseSum1));
    EXPECT_FALSE(Enabled(kEfficiency, PhaseSum2));
}

TEST_F(SelectionModelTest, ASixtyFirstValueIsRefused)
{
    int ticked = 0;
    // Only ordinary boxes are ticked: they ask no formula question, show no integration notice and
    // tick no source of their own, so 60 clicks give exactly 60 rows.
    for (int n = 0; n < kCatalogueRowCount && ticked < 60; ++n) {
        const CatalogueRow row = GetCatalogueRow(n);
        if (row.group != GroupOrdinary || !model.BoxAt(n).present || !model.BoxAt(n).enabled) continue;
        model.Click(static_cast<int>(row.id), true);
        ++ticked;
    }
    ASSERT_EQ(model.selected.Count(), 60);
    const int next = Id(kFrequency, PhasePh3);
    // Makes sure the next click is a new tick. Had the loop already taken this box, the refusal
    // below would prove nothing.
    ASSERT_FALSE(model.BoxAt(SelectionModel::RowOfId(next)).checked);
    model.Click(next, true);
    EXPECT_EQ(model.selected.Count(), 60);
    EXPECT_FALSE(model.BoxAt(SelectionModel::RowOfId(next)).checked);
    // Items without a box go through AppendItem, which keeps the same limit and shows the same
    // message, hence two message boxes in all.
    EXPECT_FALSE(model.AppendItem(kEquationCodeBase + 1));
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text, "A maximum of 60 values can be selected");
    EXPECT_EQ(boxes.shown[0].caption, "Pellucor");
    EXPECT_EQ(boxes.shown[0].type, static_cast<unsigned>(MB_ICONINFORMATION));
}

TEST_F(SelectionModelTest, ImpedanceLocksOutOtherGroupsUntilClear)
{
    Tick(kWatts, PhasePh1);
    Tick(kImpedance, PhasePh1);
    EXPECT_FALSE(Enabled(kVoltageThd, PhasePh1));
    EXPECT_FALSE(Enabled(kVoltageRmsDeviation, PhasePh2));
    EXPECT_FALSE(Enabled(kIntegratedWatts, PhaseSum1));
    EXPECT_TRUE(Enabled(kRmsVoltage, PhasePh2));
    EXPECT_EQ(Tick(kImpedance, PhasePh1, false), SelectionModel::After::Nothing);  // Watts stays
    // Unticking the impedance item does not reopen the groups it shut; they stay locked for as
    // long as anything is left in the list.
    EXPECT_FALSE(Enabled(kVoltageThd, PhasePh1));
    EXPECT_EQ(Tick(kWatts, PhasePh1, false), SelectionModel::After::Clear);  // the list is empty
    model.Reset(nullptr);
    EXPECT_TRUE(Enabled(kVoltageThd, PhasePh1));
    EXPECT_TRUE(Enabled(kIntegratedWatts, PhaseSum1));
}

TEST_F(SelectionModelTest, DeviationGoesWithNothingElse)
{
    Tick(kVoltageRmsDeviation, PhasePh1);
    EXPECT_FALSE(Enabled(kWatts, PhasePh1));
    EXPECT_FALSE(Enabled(kVoltageThd, PhasePh1));
    EXPECT_TRUE(Enabled(kVoltageRmsDeviation, PhasePh3));
}

TEST_F(SelectionModelTest, ThdAndIntegratedCombineOnlyWithSeriesThdOffKzb62AndKzb63)
{
    struct Case {
        uint32_t series;
        int answer;
        bool integratedEnabled;
    } cases[] = {{SeriesKzb68, 1, true}, {SeriesKzb68, 0, false}, {SeriesKzb62, 1, false}, {SeriesKzb63, 1, false}};
    // On KZB62 and KZB63 the Series answer is still taken and stored, yet the integrated boxes
    // stay disabled: the series overrules the formula.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.series) + (c.answer ? " series" : " difference"));
        Use(c.series, true);
        thdAnswer = c.answer;
        thdQuestions = 0;
        Tick(kVoltageThd, PhasePh1);
        Tick(kVoltageThd, PhasePh2);
        EXPECT_EQ(thdQuestions, 1);  // asked at the first THD item only
        EXPECT_EQ(model.seriesThd, c.answer == 1);
        EXPECT_TRUE(model.thdButtonVisible);
        EXPECT_EQ(Enabled(kIntegratedWatts, PhasePh1), c.integratedEnabled);
        EXPECT_TRUE(Enabled(kWatts, PhasePh1));
    }
    // The THD button switches the formula and the boxes with it.
    Use(SeriesKzb68, true);
    thdAnswer = 0;
    Tick(kVoltageThd, PhasePh1);
    EXPECT_FALSE(Enabled(kIntegratedWatts, PhasePh1));
    model.ToggleThdFormula();
    EXPECT_TRUE(model.seriesThd);
    EXPECT_TRUE(Enabled(kIntegratedWatts, PhasePh1));
    Tick(kVoltageThd, PhasePh1, false);
    EXPECT_FALSE(model.thdButtonVisible);
}

TEST_F(SelectionModelTest, SeriesThdTicksTheSourceOfAnIntegratedValue)
{
    // Cleared by hand so that the check at the end proves the integrated tick set it. With Series
    // THD the flag is set although no message appears.
    model.integrationNoticeShown = false;
    thdAnswer = 1;
    Tick(kVoltageThd, PhasePh1);
    Tick(kIntegratedWatts, PhasePh2);
    EXPECT_TRUE(Checked(kWatts, PhasePh2));
    EXPECT_FALSE(Checked(kWatts, PhasePh1));
    // The source goes in just before the integrated value that needs it, and on PH2, the phase of
    // that value, rather than on PH1 where the THD item is.
    EXPECT_EQ(model.selected.ids,
              (std::vector<int>{Id(kVoltageThd, 1), Id(kWatts, PhasePh2), Id(kIntegratedWatts, PhasePh2)}));
    EXPECT_EQ(model.integratedCount, 1);
    EXPECT_TRUE(boxes.shown.empty());  // no notice with Series THD
    EXPECT_TRUE(model.integrationNoticeShown);

    auto record = EmptyRecord();
    model.Commit(*record);
    EXPECT_TRUE(IntegratorsMatch(*record));
}

TEST_F(SelectionModelTest, IntegrationNoticeShowsOnceWithDifferenceThd)
{
    Tick(kIntegratedWatts, PhasePh1);
    Tick(kIntegratedWatts, PhasePh2);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
              "The Instrument will enter Power Integration mode\nwhen Integrator Measurements are selected");
    EXPECT_EQ(boxes.shown[0].caption, "Integration Measurement Selected");
    // Reset empties the selection but does not forget that the notice was shown, so a third
    // integrated tick opens no second message.
    model.Reset(nullptr);
    Tick(kIntegratedWatts, PhasePh3);
    EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST_F(SelectionModelTest, RemovingAnItemRemovesTheOutputsItDrives)
{
    auto working = EmptyRecord();
    auto defineOutput = [&](int n, int code, int phase, bool display) {
        VloOutputDef& output = working->outputs[n];
        output.number = n;
        output.sourceCode = code;
        output.sourcePhase = phase;
        output.display = display;
    };
    defineOutput(1, kWatts, PhasePh1, true);
    defineOutput(2, kWatts, PhasePh2, false);
    working->inputs[4].number = 4;
    Tick(kWatts, PhasePh1);
    Tick(kWatts, PhasePh2);
    model.AppendItem(kVloInputCodeBase + 4);
    // Each defined output goes into the output list, but only those with the display flag also
    // join the selection, which is why 30002 is missing from the second list.
    model.ShowOutputDefinitions(*working);
    EXPECT_EQ(model.outputs.ids, (std::vector<int>{30001, 30002}));
    EXPECT_EQ(model.selected.ids, (std::vector<int>{Id(kWatts, 1), Id(kWatts, 2), 20004, 30001}));

    // Output 1 is driven by Watts PH1, so it leaves both lists and its definition number goes back
    // to 0 in the working record. Output 2 has the same function as its source but on PH2, and
    // must stay.
    model.selected.selected = 0;  // Watts PH1
    model.RemoveSelected(*working);
    EXPECT_EQ(model.outputs.ids, (std::vector<int>{30002}));
    EXPECT_EQ(model.selected.ids, (std::vector<int>{Id(kWatts, 2), 20004}));
    EXPECT_EQ(working->outputs[1].number, 0);
    EXPECT_EQ(working->outputs[2].number, 2);
    EXPECT_FALSE(Checked(kWatts, PhasePh1));

    model.selected.selected = 1;  // the analogue input
    model.RemoveSelected(*working);
    EXPECT_EQ(working->inputs[4].number, 0);
    // Removing an output by itself clears its definition but leaves its source, Watts PH2, in the
    // selection. That makes Watts the last row, and removing it asks for the clear.
    model.outputs.selected = 0;
    model.RemoveSelectedOutput(*working);
    EXPECT_TRUE(model.outputs.ids.empty());
    EXPECT_EQ(working->outputs[2].number, 0);

    model.selected.selected = 0;
    EXPECT_EQ(model.RemoveSelected(*working), SelectionModel::After::Clear);  // the last catalogue item
}

TEST_F(SelectionModelTest, RestoreDropsWhatTheInstrumentCannotMeasure)
{
    auto record = EmptyRecord();
    const MultilogItem items[] = {
        {kWatts, PhasePh4},         // no second group on a KZB68
        {kWatts, PhasePh1},         //
        {kVoltageHarmonic, PhasePh1},  // catalogued, but no box
        {10002, 0},                 // equation
        {kImpedance, PhasePh2},     // disabled beside... nothing: impedance is fine after ordinary
        {kVoltageThd, PhasePh1},    // disabled by the impedance item
        {20005, 0},                 // analogue input
        {kRmsVoltage, PhasePh3},    //
        {999, 1},                   // unknown parameter: the restore ends here
        {kRmsVoltage, PhasePh2},
    };
    // The item count stays 0, so the restore is seen to go by the item codes. Items are taken in
    // order against the boxes as they stand at that moment: impedance on PH2 is accepted after
    // Watts and then shuts out the THD item that follows. Nothing after the unknown code is read,
    // so the last RMS voltage is lost.
    std::memcpy(record->items, items, sizeof items);
    // The definition has no display flag, so it appears in the output list and not in the
    // selection.
    record->outputs[3].number = 3;
    model.Restore(*record);
    EXPECT_EQ(model.selected.ids, (std::vector<int>{Id(kWatts, 1), 10002, Id(kImpedance, 2), 20005, Id(kRmsVoltage, 3)}));
    EXPECT_EQ(model.outputs.ids, (std::vector<int>{30003}));
    EXPECT_EQ(thdQuestions, 0);

    // A record with THD items brings its formula and asks nothing; the
    // counter then counts the THD items restored.
    Use(SeriesKzb64, false);
    record = EmptyRecord();
    record->items[0] = {kVoltageThd, PhasePh4};
    record->items[1] = {kIntegratedWatts, PhasePh4};
    record->thdCount = 1;
    record->seriesThd = 1;
    // The formula has to be taken over before the restore. Otherwise the first THD item restored
    // would put the question to the operator.
    model.TakeThdFormulaOf(*record);
    model.Restore(*record);
    EXPECT_EQ(thdQuestions, 0);
    EXPECT_TRUE(model.seriesThd);
    EXPECT_EQ(model.thdCount, 1);
    // The record holds no Watts item, yet the restore adds one: an integrated value under Series
    // THD brings in its source just as a click does. Phase 7 is PH4.
    EXPECT_EQ(model.selected.ids, (std::vector<int>{Id(kVoltageThd, 7), Id(kWatts, 7), Id(kIntegratedWatts, 7)}));
    model.selected.selected = 0;
    model.RemoveSelected(*record);
    EXPECT_FALSE(model.thdButtonVisible);
}

}  // namespace

// The panel's pages for the series groups that share them. A page is one
// spec with a column per group where the groups' positions differ, one set of
// run-time lists chosen by the group, and one layout whose rows read the group
// where the groups' rows differ.
#include "panel/series_pages.h"

#include <cstdio>
#include <initializer_list>
#include <iterator>

#include "base/control_ids.h"
#include "base/controls.h"
#include "base/ui_labels.h"
#include "config/instrument_config.h"
#include "link/connection.h"
#include "link/slots.h"
#include "panel/command_engine.h"
#include "panel/page_frame.h"
#include "panel/param_rules.h"
#include "panel/phase_range.h"

namespace {

using G = SeriesGroup;

// Without a current configuration this returns 0, which a caller cannot tell from a stored 0, so a
// layout then takes the branch it has for zero.
int Value(int param) { return CurrentPanelConfig() ? CurrentPanelConfig()->GetParameterInfo(param).value : 0; }
// Counts the phases of the instrument in the current slot. Wiring values mean different things for
// two phases and for three, so the layouts test this count together with parameter 82.
int PhaseCount() { return InstrumentSlots[CurrentSlotIndex].phaseCount; }
bool In(std::initializer_list<G> groups)
{
    // The group is read afresh on every call, so a layout follows the instrument that is current
    // when it runs.
    const G group = CurrentSeriesGroup();
    for (G g : groups)
        if (g == group) return true;
    return false;
}
// The two Independent wirings of the KZB68 and KZB65 lists (two phases 4,
// three phases 7).
bool IndependentWiring(int n, int w) { return (n == 2 && w == 4) || (n == 3 && w == 7); }
bool IndependentRangeOffered()
{
    // Combines the wiring (82), the channel grouping (23) and the screen group on show. A screen
    // group other than 1 is passed as 0.
    return HasIndependentRangeKzb64(PhaseCount(), Value(82), Value(23), CurrentScreenGroup == 1 ? 1 : 0);
}

// Places rows of a page one after another from row 0. A position without a
// parameter in the current group's column is never placed.
class Rows {
public:
    // Construction already changes the page: it selects the page index and empties the grid, so it
    // has to come before the first placement. A layout without conditions can use a temporary,
    // which lives until its statement ends.
    Rows(const PageSpec& spec, int pageIndex) : spec_(spec)
    {
        ConfigPageIndex = pageIndex;
        ClearConfigGrid();
    }
    // A row whose condition fails, or whose position has no parameter in this group's column, uses
    // up no row number, so the rows after it move up. Layouts can therefore name positions that
    // some groups lack.
    void Place(int slot, bool when = true)
    {
        if (when && SlotHasParam(spec_, slot)) PlaceSlot(row_++, spec_.pageId, slot);
    }
    // The same rule as Place for a position with an up-down control, whose lower and upper limits
    // are passed along.
    void Spin(int slot, int16_t low, int16_t high, bool when = true)
    {
        if (when && SlotHasParam(spec_, slot)) PlaceSlotSpin(row_++, spec_.pageId, slot, low, high);
    }
    void PlaceAll(std::initializer_list<int> slots)
    {
        for (int slot : slots) Place(slot);
    }
    // The number of rows placed so far, which is also the index of the next free row.
    int Count() const { return row_; }

private:
    // Held by reference, so the spec has to outlive this object. The layouts pass specs at
    // namespace scope.
    const PageSpec& spec_;
    int row_ = 0;
};

void ShowAdvancedButton(const char* text, bool shown)
{
    // Does nothing while the button does not exist.
    if (HWND advanced = FindControl(kAdvancedButton)) {
        SetWindowTextA(advanced, text);
        ShowWindow(advanced, shown ? SW_SHOWNORMAL : SW_HIDE);
    }
}

// ---------------------------------------------------------------------------
// Acquisition

// The KZB62 class keeps the frequency reference source in 40 and its phase in
// 39, and a second frequency filter in 54/71.
constexpr int kAcquParams[16] = {82, 13, 12, 14, 15, 38, 190, 214, 40, 52, 52, 11, 69, 130, 53, 0};
// Positions 5 and 8 hold 40 and 39 here but 38 and 40 in the other columns. FrequencySourceParam
// and FrequencyPhaseParam make the same choice and must change together with these columns.
constexpr int kAcquParams62[16] = {82, 13, 12, 14, 15, 40, 190, 214, 39, 54, 71, 11, 69, 130, 53, 0};
// A -1 marks a position the group has no parameter for. A layout may still name it, because Rows
// passes over it.
constexpr int kAcquParams61[16] = {82, 13, 12, 14, 15, 38, 190, 214, 40, 52, -1, 11, 69, -1, 53, -1};
// The dual-screen series groups its channels into the two screen groups.
constexpr int kAcquParams64[16] = {82, 13, 12, 14, 15, 38, 190, 214, 40, 52, -1, 11, 69, -1, 53, 23};
// The grouping at position 15 comes before the wiring at position 0. As in the list below,
// position 11 is left out because AcquSpecialLoads fills it, and -1 ends the list.
constexpr int kAcquLoads64[] = {15, 0, 7, 6, 1, 2, 3, 4, 5, 8, 14, 9, 10, 12, 13, -1};
// Indexed by position, like the parameter columns. 0 is a drop-down list, and the other numbers
// mark positions that are loaded or shown in another way.
constexpr int kAcquKinds[16] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 0, 0};
constexpr int kAcquLoads[] = {0, 7, 6, 1, 2, 3, 4, 5, 8, 14, 9, 10, 12, 13, -1};

// Must name the parameter at position 5 of the group's acquisition column, since LayoutAcquPage
// decides rows from its value.
int FrequencySourceParam() { return In({G::Kzb62}) ? 40 : 38; }
// Must name the parameter at position 8 of the group's acquisition column, since SetPhaseList
// fills the box at that position with this parameter's options.
int FrequencyPhaseParam() { return In({G::Kzb62}) ? 39 : 40; }

void SetPhaseList(instrument_config& config);

// The dual-screen series: the channel groupings by channel count, and the
// wirings of the screen group on show under the grouping.
void SetGroupingAndWiringLists64(instrument_config& config)
{
    // A count other than four gets the six-channel groupings.
    const bool four = PhaseCount() == 4;
    // The value is an index into the list that matches the channel count. With four channels, 0 to
    // 2 split them over two screen groups and 3 joins them all. In the other list only 0 splits
    // them.
    const int grouping = config.GetParameterInfo(23).value;
    static const char* const kGroupings4[] = {"1 : 2+3+4", "1+2 : 3+4", "1+2+3 : 4", "1+2+3+4"};
    static const char* const kGroupings6[] = {"1+2+3 : 4+5+6", "1+2+3+4", "1+2+3+4+5", "1+2+3+4+5+6"};
    ReplaceOptionsAndFill(config, 23,
                          four ? OptionList(std::begin(kGroupings4), std::end(kGroupings4))
                               : OptionList(std::begin(kGroupings6), std::end(kGroupings6)),
                          PageAcqu, 15);
    // The wirings on offer depend on the grouping and on which screen group is shown, so this list
    // has to be rebuilt when either changes.
    ReplaceOptionsAndFill(config, 82, WiringOptions64(four, grouping, CurrentScreenGroup == 1 ? 1 : 0), PageAcqu, 0);
}

void AcquOptionLists(instrument_config& config)
{
    // This group's wirings depend on its grouping, so it takes its own path and skips the fixed
    // wiring names below.
    if (In({G::Kzb64})) {
        SetGroupingAndWiringLists64(config);
        SetPhaseList(config);
        return;
    }
    static const char* const kWirings[] = {"Single Phase 1",   "2 Phase 2 Wattmeter", "3 Phase 2 Wattmeter",
                                           "3 Phase 3 Wattmeter", "Single Phase 2",  "Single Phase 3",
                                           "3 Phase 2 Wattmeter + Phase 3"};
    // The last wiring: two phases measured each on its own.
    const char* last = In({G::Kzb68, G::Kzb65}) ? "Independent" : In({G::Kzb61}) ? "Single Phase 1 + Phase 2" : nullptr;
    // A wiring is stored as its index in this list, so the phase count changes what a value means.
    // "Single Phase 2" is 3 on two phases but 4 on three. The appended last entry becomes 4 on two
    // phases and 7 on three, the pairs that IndependentWiring tests.
    OptionList wirings;
    const int phases = PhaseCount();
    if (phases == 1) {
        wirings = {kWirings[0]};
    } else {
        // Two phases skip "3 Phase 3 Wattmeter", which moves "Single Phase 2" down to value 3.
        // Reordering either list would break the wiring tests in the layouts.
        if (phases == 2) wirings = {kWirings[0], kWirings[1], kWirings[2], kWirings[4]};
        else wirings.assign(std::begin(kWirings), std::end(kWirings));
        if (last) wirings.push_back(last);
    }
    ReplaceOptionsAndFill(config, 82, wirings, PageAcqu, 0);
    // Comes after the wiring list because the phases on offer are worked out from the wiring
    // parameter.
    SetPhaseList(config);
}

// The phases the wiring covers, without the separate last phase of the
// wattmeter wirings that have one.
void SetPhaseList(instrument_config& config)
{
    static const char* const kPhases[] = {"Phase 1", "Phase 2", "Phase 3", "Phase 4", "Phase 5", "Phase 6"};
    const int phases = PhaseCount();
    const int w = config.GetParameterInfo(82).value;
    int first = 0, last = 0;
    WiringPhaseSpan(w, &first, &last);
    // Wiring 6 is a wattmeter pair plus a separate phase. A span of 1 to 3 shrinks to 1 to 2, so
    // the list offers the pair alone.
    if (phases >= 3 && w == 6) --last;
    OptionList phaseList;
    // Phases count from 1 and names from 0, hence n - 1. A span that starts at 0 gives an empty
    // list, and the limit of 6 keeps the index inside the name table.
    for (int n = first; n >= 1 && n <= last && n <= 6; ++n) phaseList.push_back(kPhases[n - 1]);
    ReplaceOptionsAndFill(config, FrequencyPhaseParam(), phaseList, PageAcqu, 8);
}

void AcquSpecialLoads(instrument_config& config)
{
    // Which parameter stands behind position 11 depends on the panel context, so it cannot come
    // from the fixed column and is loaded here.
    LoadSlotValue(config, PageAcqu, 11, LowFrequencyParam(CurrentPanelContext()), KindCombo);
}

}  // namespace

namespace {
// Per-group columns are in the order KZB68, KZB65, KZB62, KZB61, KZB64, here and in the other
// specs. The sixteen positions must agree in the parameter, kind and load tables and in
// LayoutAcquPage.
const PageSpec kAcquSpec = {PageAcqu, "Acquisition Control", "Advanced Options >", true, kAcquButton, 16,
                            {{kAcquParams, kAcquParams, kAcquParams62, kAcquParams61, kAcquParams64}}, {{kAcquKinds}},
                            {{kAcquLoads, kAcquLoads, kAcquLoads, kAcquLoads, kAcquLoads64}},
                            AcquOptionLists, AcquSpecialLoads, LayoutAcquPage, true, true};
}  // namespace

void LayoutAcquPage()
{
    Rows rows(kAcquSpec, 0);
    const int n = PhaseCount();
    const int w = Value(82);
    const bool g62 = In({G::Kzb62});
    // Read through the helper because the KZB62 class keeps the source in another parameter.
    const int source = Value(FrequencySourceParam());
    // The dual-screen series: the channels of the screen group on show.
    const bool g64 = In({G::Kzb64});
    const int grouping = Value(23);
    rows.Place(15, g64);
    // In the dual-screen series the wiring row appears only under a grouping that makes two screen
    // groups: values 0 to 2 with four channels, value 0 otherwise.
    rows.Place(0, !g64 || (n == 4 ? grouping <= 2 : grouping == 0));
    rows.Place(1);
    // The "Window" speed is one entry earlier in the KZB62 list.
    rows.Place(2, Value(13) == (g62 ? 4 : 5));
    rows.Place(3);
    // Parameter 15 has no row while parameter 14 is 2. The Phase Meter page keeps the same rule.
    rows.Place(4, Value(14) != 2);
    rows.Place(5);
    // Source 2 is a speed input, and this row holds parameter 130, the gear ratio that goes with
    // it.
    rows.Place(13, source == 2);
    // Choosing a phase makes no sense when the wiring has just one. Those wirings are 0, then 3 on
    // two phases, and 4 or 5 on three or more.
    bool phaseRow = w != 0 && !(n == 2 && w == 3) && !(n >= 3 && w == 4) && !(n >= 3 && w == 5);
    // The KZB62 class drops the phase row for a speed input. The other groups drop it under the
    // Independent wiring, where position 6 is placed instead.
    if (g62) phaseRow = phaseRow && source != 2;
    else phaseRow = phaseRow && !IndependentWiring(n, w);
    // Tighter than the rule for the wiring row: with four channels the grouping "1+2+3 : 4" (value
    // 2) shows the wiring but not this row.
    if (g64) phaseRow = phaseRow && (n == 4 ? grouping <= 1 : grouping == 0);
    rows.Place(8, phaseRow);
    rows.Place(14);
    rows.Place(6, IndependentWiring(n, w));
    // Wiring 6 has a separate last phase and the Independent wirings have separate phases, so both
    // get this additional row. The KZB61 group gets it for wiring 6 only.
    rows.Place(7, (n >= 3 && w == 6) || (!In({G::Kzb61}) && IndependentWiring(n, w)));
    rows.Place(9);
    // The second filter of the KZB62 class, shown only while the first one in parameter 54 is not
    // 0.
    rows.Place(10, g62 && Value(54) != 0);
    rows.Place(11);
    // The dual-screen series tests the same context-dependent parameter that AcquSpecialLoads put
    // in position 11. The other groups test 73, and the KZB68 and KZB65 groups accept 11 as well.
    if (g64) rows.Place(12, Value(LowFrequencyParam(CurrentPanelContext())) != 0);
    else rows.Place(12, Value(73) != 0 || (In({G::Kzb68, G::Kzb65}) && Value(11) != 0));
    // Has to stay last, as it needs the final row count. The button is shown only while at least
    // one grid row is left free.
    ShowAdvancedButton(UiLabelTexts[LabelAdvancedOptions], rows.Count() < kGridRowCount);
}


void BuildAcquPage(HWND panel) { BuildConfigPage(panel, kAcquSpec); }

// ---------------------------------------------------------------------------
// Advanced Acquisition

namespace {
constexpr int kAdvancedParams[7] = {49, 10, 7, 48, 197, 143, 136};
// Positions 4 to 6 repeat 60 as filler. This group loads and places position 4 alone of the three,
// so the repeats never reach the page.
constexpr int kAdvancedParams62[7] = {49, 10, 7, 48, 60, 60, 60};
// The 7s at positions 4 and 5 are filler too: the load list skips them and the layout places them
// only for other groups.
constexpr int kAdvancedParams61[7] = {49, 10, 7, 48, 7, 7, 136};
constexpr int kAdvancedParams64[7] = {49, 10, 7, 48, -1, -1, 136};
constexpr int kAdvancedKinds[7] = {0, 0, 0, 2, 0, 0, 0};
// Position 3 is missing on purpose, because AdvancedSpecialLoads fills it from a parameter that
// depends on the context.
constexpr int kAdvancedLoads[] = {0, 1, 2, 4, 5, 6, -1};
constexpr int kAdvancedLoads62[] = {0, 1, 2, 4, -1};
constexpr int kAdvancedLoads61[] = {0, 1, 2, 6, -1};

// The lock that keeps a frequency of its own: every lock but "Normal", or in
// the KZB61 and KZB64 groups only "Constant".
bool LockHasFrequency(int lock) { return In({G::Kzb61, G::Kzb64}) ? lock == 1 : lock != 0; }

void AdvancedSpecialLoads(instrument_config& config)
{
    // Loaded apart from the list because the context decides which parameter supplies the
    // frequency.
    LoadSlotValue(config, PageAdvancedAcqu, 3, AdvancedFrequencyParam(CurrentPanelContext()), KindEdit);
}
}  // namespace

namespace {
// The KZB64 column shares the KZB61 load list, as both groups show positions 0, 1, 2 and 6.
const PageSpec kAdvancedSpec = {PageAdvancedAcqu, "Advanced Acquisition Control", "< Return", true, kAcquButton, 7,
                                {{kAdvancedParams, kAdvancedParams, kAdvancedParams62, kAdvancedParams61, kAdvancedParams64}},
                                {{kAdvancedKinds}},
                                {{kAdvancedLoads, kAdvancedLoads, kAdvancedLoads62, kAdvancedLoads61, kAdvancedLoads61}}, nullptr, AdvancedSpecialLoads,
                                LayoutAdvancedAcquPage, false, false};
}  // namespace

void LayoutAdvancedAcquPage()
{
    Rows rows(kAdvancedSpec, 1);
    rows.Place(0);
    rows.Place(1);
    rows.Place(2);
    // Parameter 7 is the lock shown at position 2. The frequency row follows it only for locks
    // that use a frequency of their own.
    rows.Place(3, LockHasFrequency(Value(7)));
    rows.Place(4, In({G::Kzb68, G::Kzb65, G::Kzb62}));
    rows.Place(5, In({G::Kzb68, G::Kzb65}));
    rows.Place(6, !In({G::Kzb62}));
}


void BuildAdvancedAcquPage(HWND panel) { BuildConfigPage(panel, kAdvancedSpec); }

// ---------------------------------------------------------------------------
// Coupling

namespace {
// The KZB62 class has no noise filter: its blocks repeat the bandwidth.
constexpr int kCouplingParams[12] = {30, 31, 36, 37, 182, 183, 188, 189, 206, 207, 212, 213};
// Twelve positions make three phase blocks of four: coupling, bandwidth, noise filter, filter
// frequency. Code reaches them as 4 * phase plus an offset, so phase 3's bandwidth is position 9.
// A column must keep that spacing even where a group lacks an entry.
constexpr int kCouplingParams62[12] = {30, 31, 31, 31, 182, 183, 183, 183, 206, 207, 207, 207};
// The KZB61 class has no input bandwidth.
constexpr int kCouplingParams61[12] = {30, 30, 36, 37, 182, 182, 188, 189, 206, 206, 212, 213};
constexpr int kCouplingKinds[12] = {0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 2};
constexpr int kCouplingLoads[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, -1};
// Skips offsets 2 and 3 of every block, where this column merely repeats the bandwidth.
constexpr int kCouplingLoads62[] = {0, 1, 4, 5, 8, 9, -1};
// Skips offset 1 of every block, where this column merely repeats the coupling.
constexpr int kCouplingLoads61[] = {0, 2, 3, 4, 6, 7, 8, 10, 11, -1};

// The phase's Bandwidth list follows its coupling and the current shunt.
void CouplingOptionLists(instrument_config& config)
{
    // This group has no bandwidth box, so there is no list to fill.
    if (In({G::Kzb61})) return;
    const bool g64 = In({G::Kzb64});
    const uint32_t shunt = InstrumentSlots[CurrentSlotIndex].currentOption;
    // Current options 1 and 2 are the low-current shunts, the same split CurrentRangeList uses.
    // They raise the upper limit of the "Low" entry from 30kHz to 200kHz.
    const bool lowCurrent = shunt == 1 || shunt == 2;
    // Runs for all three phases, whether or not the layout places their blocks. Phase 2, for
    // example, reads coupling 182 and fills bandwidth 183 at position 5.
    for (int phase = 0; phase < 3; ++phase) {
        const int coupling = kCouplingParams[4 * phase];
        const int bandwidth = kCouplingParams[4 * phase + 1];
        // Coupling value 1 is ac, which changes the lower limit in the texts from dc to 5Hz.
        const bool ac = config.GetParameterInfo(coupling).value == 1;
        OptionList list;
        // Two entries here against three for the other groups, which also offer "dc (dc-5Hz)". The
        // shared entries stand in the same order in every variant, so a stored index keeps its
        // meaning when coupling or shunt changes.
        if (g64) list = {ac ? "Wide (5Hz-1MHz)" : "Wide (dc-1MHz)", ac ? "Low (5Hz-200kHZ)" : "Low (dc-200kHZ)"};
        else if (ac) list = {"Wide (5Hz-2MHz)", lowCurrent ? "Low (5Hz-200kHZ)" : "Low (5Hz-30kHz)", "dc (dc-5Hz)"};
        else list = {"Wide (dc-2MHz)", lowCurrent ? "Low (dc-200kHZ)" : "Low (dc-30kHz)", "dc (dc-5Hz)"};
        ReplaceOptionsAndFill(config, bandwidth, list, PageCoupling, 4 * phase + 1);
    }
}
}  // namespace

namespace {
const PageSpec kCouplingSpec = {PageCoupling, "Coupling", "Advanced Options >", false, kCouplingButton, 12,
                                {{kCouplingParams, kCouplingParams, kCouplingParams62, kCouplingParams61}},
                                {{kCouplingKinds}}, {{kCouplingLoads, kCouplingLoads, kCouplingLoads62, kCouplingLoads61}}, CouplingOptionLists, nullptr,
                                LayoutCouplingPage, false, false};
}  // namespace

void LayoutCouplingPage()
{
    // Sets the page up by hand instead of through Rows, because the blocks start at fixed grid
    // rows and must not close up.
    ConfigPageIndex = 2;
    ClearConfigGrid();
    const int n = PhaseCount();
    const int w = Value(82);
    // Parameter 22 is Independent Range. When set, the phases of a shared wiring get blocks of
    // their own.
    const bool independent = Value(22) != 0;
    // The dual-screen series shows the separate third phase only.
    const bool g64 = In({G::Kzb64});
    // Phase 2 has its own block under an Independent wiring, or with Independent Range under a
    // wiring that covers phase 2. Otherwise it is covered by the first block.
    const bool phase2 = !g64 && (IndependentWiring(n, w) || (independent && ((n >= 2 && (w == 1 || w == 2)) ||
                                                                            (n >= 3 && (w == 3 || w == 6)))));
    // Only three phases wired "Independent" have a third phase of their own.
    const bool phase3 = (n >= 3 && w == 6) ||
                        (!g64 && ((!In({G::Kzb61}) && n == 3 && w == 7) || (independent && n >= 3 && w == 3)));
    // Both flags mirror the gaps in the group columns, so the filler positions there are never
    // placed.
    const bool bandwidth = !In({G::Kzb61});
    const bool filter = !In({G::Kzb62});
    // A phase's block starts at the top of a grid column; its rows follow
    // each other.
    auto block = [=](int firstRow, int phase) {
        const int base = 4 * phase;
        int row = firstRow;
        PlaceSlot(row++, PageCoupling, base);
        if (bandwidth) PlaceSlot(row++, PageCoupling, base + 1);
        // Without a filter the block ends after coupling and bandwidth.
        if (!filter) return;
        PlaceSlot(row++, PageCoupling, base + 2);
        // The filter frequency appears only while the filter is on. The shared column serves for
        // the lookup because the groups that get this far have the same filter parameters in it.
        if (Value(kCouplingParams[base + 2]) != 0) PlaceSlot(row, PageCoupling, base + 3);
    };
    block(0, 0);
    if (phase2) block(5, 1);
    // A block has at most four rows, so starts five apart cannot overlap. On three phases with
    // wiring 6 and no Independent Range, phase 2 has no block and phase 3 takes row 5. With
    // Independent Range both appear and phase 3 starts at row 10.
    if (phase3) block(phase2 ? 10 : 5, 2);
}


void BuildCouplingPage(HWND panel) { BuildConfigPage(panel, kCouplingSpec); }

// ---------------------------------------------------------------------------
// Data Log

namespace {
// Several entries only keep positions aligned between the groups: 2 and 8 are never placed, and 9
// is placed for the KZB62 class alone.
constexpr int kDataLogParams[11] = {58, 59, 59, 60, 54, 55, 56, 57, 58, 58, 23};
constexpr int kDataLogParams65[11] = {58, 59, 59, 60, 54, 55, 56, 57, 57, 57, 23};
// The position matters more than the number here: 60 sits at position 9 instead of 3, and the
// layout places 9 for this class.
constexpr int kDataLogParams62[11] = {58, 59, 58, 58, 58, 58, 58, 58, 58, 60, 0};
constexpr int kDataLogParams61[11] = {58, 59, -1, 60, 54, 55, 56, 57, 0, 0, 0};
constexpr int kDataLogParams64[11] = {58, 59, 58, 60, 54, 55, 56, 57, 0, 0, 0};
constexpr int kDataLogKinds[11] = {0, 2, 2, 0, 0, 0, 0, 0, 2, 0, 0};
constexpr int kDataLogKinds65[11] = {0, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr int kDataLogLoads[] = {0, 1, 3, 4, 5, 6, 7, 10, -1};
constexpr int kDataLogLoads62[] = {0, 1, 9, -1};
constexpr int kDataLogLoads61[] = {0, 1, 3, 4, 5, 6, 7, -1};
// Stops after position 3, because the dual-screen series never shows the rows at 4 to 7.
constexpr int kDataLogLoads64[] = {0, 1, 3, -1};
}  // namespace

namespace {
const PageSpec kDataLogSpec = {PageDataLog, "Data Log", "Advanced Options >", false, kDataLogButton, 11,
                               {{kDataLogParams, kDataLogParams65, kDataLogParams62, kDataLogParams61, kDataLogParams64}},
                               {{kDataLogKinds, kDataLogKinds65, kDataLogKinds, kDataLogKinds65, kDataLogKinds65}},
                               {{kDataLogLoads, kDataLogLoads, kDataLogLoads62, kDataLogLoads61, kDataLogLoads64}},
                               nullptr, nullptr, LayoutDataLogPage, false, false};
}  // namespace

void LayoutDataLogPage()
{
    Rows rows(kDataLogSpec, 4);
    rows.Place(0);
    // While parameter 58 is 0 its own row is the whole page, so the settings that depend on it
    // stay hidden.
    if (Value(58) == 0) return;
    rows.Place(1);
    if (In({G::Kzb62})) {
        rows.Place(9);  // "Highspeed"
        return;
    }
    // Parameter 23 is offered here only under an Independent wiring. In the dual-screen series the
    // same number holds the channel grouping.
    rows.Place(10, In({G::Kzb68, G::Kzb65}) && IndependentWiring(PhaseCount(), Value(82)));
    rows.Place(3);
    // The dual-screen series has no zoom rows.
    if (Value(60) == 1 || In({G::Kzb64})) return;
    // Positions 4 to 7 are the zoom rows, parameters 54 to 57. Value 1 in parameter 60 hides them.
    for (int slot = 4; slot <= 7; ++slot) rows.Place(slot);
}


void BuildDataLogPage(HWND panel) { BuildConfigPage(panel, kDataLogSpec); }

// ---------------------------------------------------------------------------
// Range

namespace {
// The columns name phase 1's parameters. The page shows one phase at a time, so loading and layout
// pass these numbers through RangeTwin. Positions 0 to 4 belong to the voltage input and 5 to 9 to
// the current input.
constexpr int kRangeParams[15] = {24, 28, 26, 32, 34, 25, 29, 27, 33, 35, 39, 0, 0, 0, 0};
constexpr int kRangeParams62[15] = {24, 28, 26, 32, 34, 25, 29, 27, 33, 35, 35, 94, 0, 0, 0};
constexpr int kRangeParams61[15] = {24, 28, 26, 32, 34, 25, 29, 27, 33, 35, -1, -1, -1, -1, -1};
constexpr int kRangeParams64[15] = {24, 28, 26, 32, 34, 25, 29, 27, 33, 35, -1, -1, -1, -1, 22};
constexpr int kRangeKinds[15] = {0, 0, 0, 2, 2, 0, 0, 0, 2, 2, 2, 0, 0, 0, 0};
// The slots that show the sub-page's twin: the KZB68 and KZB65 groups' row
// 10 too.
constexpr int kRangeTwinSlots[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
// Position 10 is left out, since the remaining groups either have no such row or use another
// position for it.
constexpr int kRangeTwinSlots62[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// The sub-page's twin of a phase-1 parameter.
int RangeTwin(int phase1) { return RangePhaseParam(phase1, RangeSubpage); }

struct RangeTexts {
    char title[32];
    char button[32];
    bool buttonShown;
};

}  // namespace

bool RangePhasesIndependent()
{
    // Only the KZB68, KZB65 and KZB61 lists have a wiring of independent
    // phases.
    return Value(22) != 0 || (In({G::Kzb68, G::Kzb65, G::Kzb61}) && IndependentWiring(PhaseCount(), Value(82)));
}

void WiringPhaseSpan(int wiring, int* first, int* last)
{
    *first = 0;
    *last = 0;
    const InstrumentSlot& slot = InstrumentSlots[CurrentSlotIndex];
    if (In({G::Kzb64})) {
        // The dual-screen series also needs the screen group and the grouping, as the same wiring
        // covers other channels on the second screen.
        GetPhaseRange(slot, wiring, CurrentScreenGroup, Value(23), first, last);
        return;
    }
    GetPhaseRange(slot, wiring, 0, 0, first, last);
    // "Single Phase 1 + Phase 2" on three phases.
    if (In({G::Kzb61}) && slot.phaseCount == 3 && wiring == 7) *last = 2;
}

namespace {

// "Phase %d Ranging" of a phase 1 to 6, with the suffix; empty for any other.
void PhaseText(char (&text)[32], int phase, const char* suffix)
{
    // Writes into the caller's 32-byte buffer, and the size passed keeps a long suffix from
    // running over. A phase outside 1 to 6 gives an empty text instead of a wrong number.
    if (phase >= 1 && phase <= 6) std::snprintf(text, sizeof text, "Phase %d Ranging%s", phase, suffix);
    else text[0] = 0;
}

RangeTexts DecideRangeTexts()
{
    const int w = Value(82);
    const int n = PhaseCount();
    // A wattmeter pair with a separate last phase: two sub-pages, unless the phases are ranged
    // independently.
    const bool split = n >= 3 && w == 6;
    const bool independent = RangePhasesIndependent();
    RangeTexts texts{};
    if (In({G::Kzb64}))
        texts.buttonShown = split || (Value(22) != 0 && IndependentRangeOffered());
    else
        texts.buttonShown = (split || independent) && !(w == 0 || (n == 2 && w == 3) || (n > 2 && w == 4) ||
                                                         (n >= 3 && w == 5));
    int first = 0, last = 0;
    WiringPhaseSpan(w, &first, &last);
    if (split && !independent) {
        // The wattmeter pair ranged together, then the separate phase.
        if (first != 1 && first != 2 && first != 4) {
            // Used when the span starts at a phase other than 1, 2 or 4, which leaves no pair to
            // name.
            PhaseText(texts.title, 1, "");
            PhaseText(texts.button, 1, " >");
        } else if (RangeSubpage == 0 || RangeSubpage == 1) {
            // With a span of 1 to 3 the title reads "Phase 1 + 2 Ranging" and the button "Phase 3
            // Ranging >". The other sub-page swaps the two.
            std::snprintf(texts.title, sizeof texts.title, "Phase %d + %d Ranging", first, first + 1);
            PhaseText(texts.button, last, " >");
        } else {
            PhaseText(texts.title, last, "");
            std::snprintf(texts.button, sizeof texts.button, "Phase %d + %d Ranging >", first, first + 1);
        }
    } else {
        // Sub-pages count from 0 at the first phase of the span. For a span of 1 to 3, sub-page 1
        // is titled phase 2 and its button offers phase 3. On sub-page 2 the button goes back to
        // phase 1.
        const int k = first + RangeSubpage;
        PhaseText(texts.title, k, "");
        PhaseText(texts.button, k == last ? first : k + 1, " >");
    }
    return texts;
}

// The minimum-range lists. Each group's list is one of these ten-entry lists
// with its lowest ranges left out; the KZB61 and KZB64 groups also have the
// inputs scaled by ten (input value 2), the others take every input but the
// internal one as external.
using RangeList = const char* const[10];
// Entries run from the lowest range up, so leaving out low ranges means starting later in the
// list. The current input uses this list as well when it is external.
RangeList kExternalRanges = {"[100uV]", "[300uV]", "[1mV]", "[3mV]",   "[10mV]",
                             "[30mV]",  "[100mV]", "[300mV]", "[1V]", "[3V]"};
RangeList kInternalVoltages = {"100mV", "300mV", "1V", "3V", "10V", "30V", "100V", "300V", "1kV", "3kV"};
// Entry for entry a tenth of the internal voltages, so one skip count fits both lists.
RangeList kTenfoldVoltages = {"10mV", "30mV", "100mV", "300mV", "1V", "3V", "10V", "30V", "100V", "300V"};
// Current lists by current option: low current, high current, standard; and
// the same of the input scaled by ten.
RangeList kCurrents[2][3] = {
    {{"1mA", "3mA", "10mA", "30mA", "100mA", "300mA", "1A", "3A", "10A", "30A"},
     {"30mA", "100mA", "300mA", "1A", "3A", "10A", "30A", "100A", "300A", "1kA"},
     {"10mA", "30mA", "100mA", "300mA", "1A", "3A", "10A", "30A", "100A", "300A"}},
    {{"100uA", "300uA", "1mA", "3mA", "10mA", "30mA", "100mA", "300mA", "1A", "3A"},
     {"3mA", "10mA", "30mA", "100mA", "300mA", "1A", "3A", "10A", "30A", "100A"},
     {"1mA", "3mA", "10mA", "30mA", "100mA", "300mA", "1A", "3A", "10A", "30A"}},
};

// Entries each group leaves out at the low end of a list.
struct RangeListSkips {
    int voltage;   // every voltage list and the external current list
    int current[3];  // low current, high current, standard
    bool tenfold;  // input value 2 is the input scaled by ten
};

// For example, two skipped entries make the internal voltages start at "1V", while the default of
// one makes them start at "300mV". The dual-screen series keeps every entry.
RangeListSkips SkipsOfGroup()
{
    switch (CurrentSeriesGroup()) {
    case G::Kzb65: return {2, {2, 1, 1}, false};
    case G::Kzb62: return {2, {2, 2, 2}, false};
    case G::Kzb61: return {2, {2, 2, 2}, true};
    case G::Kzb64: return {0, {0, 0, 0}, true};
    // Covers the KZB68 group, which has no case of its own.
    default: return {1, {1, 1, 1}, false};
    }
}

// The skip must not exceed the ten entries, or the start would pass the end.
OptionList ListFrom(RangeList& list, int skip) { return OptionList(std::begin(list) + skip, std::end(list)); }

OptionList VoltageRangeList(instrument_config& config)
{
    const RangeListSkips skips = SkipsOfGroup();
    const int input = config.GetParameterInfo(24).value;
    if (input == 0) return ListFrom(kInternalVoltages, skips.voltage);
    // Input value 2 means the scaled input only in groups flagged for it. In the others it falls
    // through to the external list.
    if (input == 2 && skips.tenfold) return ListFrom(kTenfoldVoltages, skips.voltage);
    return ListFrom(kExternalRanges, skips.voltage);
}

OptionList CurrentRangeList(instrument_config& config)
{
    const RangeListSkips skips = SkipsOfGroup();
    const int input = config.GetParameterInfo(25).value;
    const bool tenfold = input == 2 && skips.tenfold;
    // The external current list is cut by the voltage skip, since it holds the same bracketed
    // voltages as the external voltage list.
    if (input != 0 && !tenfold) return ListFrom(kExternalRanges, skips.voltage);
    const uint32_t shunt = InstrumentSlots[CurrentSlotIndex].currentOption;
    // Current options 1 and 2 are low current, 3 and 4 are high current, and the rest count as
    // standard. The result indexes both the lists and the skips.
    const int kind = shunt == 1 || shunt == 2 ? 0 : shunt == 3 || shunt == 4 ? 1 : 2;
    // For a KZB61 instrument with input 2 and current option 3, this picks the scaled high-current
    // list and skips two entries, so it starts at "30mA".
    return ListFrom(kCurrents[tenfold ? 1 : 0][kind], skips.current[kind]);
}

// Sets the two lists on the three phases' parameters and refills the boxes
// of a page that shows phase 1's.
void SetRangeLists(instrument_config& config, int pageId, int voltageSlot, int currentSlot)
{
    const OptionList voltage = VoltageRangeList(config);
    // The voltage range is 26 for phase 1, 178 for phase 2 and 202 for phase 3. The current range
    // follows the same pattern with 27, 179 and 203.
    for (int param : {26, 178, 202}) config.SetOptions(param, voltage);
    config.FillOptionCombo(PageControl(pageId, voltageSlot), 26);
    const OptionList current = CurrentRangeList(config);
    for (int param : {27, 179, 203}) config.SetOptions(param, current);
    config.FillOptionCombo(PageControl(pageId, currentSlot), 27);
}

// Positions 2 and 7 are where the range columns keep parameters 26 and 27.
void RangeOptionLists(instrument_config& config) { SetRangeLists(config, PageRange, 2, 7); }

void RangeLoads(instrument_config& config)
{
    const bool g62 = In({G::Kzb62});
    auto load = [&](const int* begin, const int* end) {
        // Position and kind come from the phase 1 tables, but the value comes from the twin, which
        // puts the displayed phase's setting in the shared box.
        for (const int* slot = begin; slot != end; ++slot)
            LoadSlotValue(config, PageRange, *slot, RangeTwin(kRangeParams[*slot]), kRangeKinds[*slot]);
    };
    // These groups load position 10 through the twin as well, and have no setting on this page
    // that is common to all phases.
    if (In({G::Kzb68, G::Kzb65})) {
        load(std::begin(kRangeTwinSlots), std::end(kRangeTwinSlots));
        return;
    }
    load(std::begin(kRangeTwinSlots62), std::end(kRangeTwinSlots62));
    // Range Lock and Independent Range hold for all phases: the same
    // parameter on every sub-page.
    if (g62) LoadSlotValue(config, PageRange, 11, 94, KindCombo);
    if (In({G::Kzb64})) LoadSlotValue(config, PageRange, 14, 22, KindCombo);
}
}  // namespace

void LayoutRangePage()
{
    ConfigPageIndex = 3;
    // Rows is not used here, because voltage and current rows keep their places when a row between
    // them is hidden.
    ClearConfigGrid();
    // Fixed rows: a row whose condition fails stays empty.
    for (int slot : {0, 1, 2, 3}) PlaceSlot(slot, PageRange, slot);
    // Input value 1 is the external input. The test reads the twin, so the row follows the phase
    // on show and not phase 1.
    if (Value(RangeTwin(24)) == 1) PlaceSlot(4, PageRange, 4);
    for (int slot : {5, 6, 7, 8}) PlaceSlot(slot, PageRange, slot);
    if (Value(RangeTwin(25)) == 1) PlaceSlot(9, PageRange, 9);
    // Grid row 10 is shared: depending on the group it holds position 10, the Range Lock at 11,
    // Independent Range at 14, or nothing.
    if (In({G::Kzb68, G::Kzb65})) PlaceSlot(10, PageRange, 10);
    else if (In({G::Kzb62})) PlaceSlot(10, PageRange, 11);
    else if (In({G::Kzb64}) && IndependentRangeOffered()) PlaceSlot(10, PageRange, 14);
}

void BuildRangePage(HWND panel)
{
    // The title and button depend on wiring and sub-page, so this spec is built on each call
    // instead of being a constant. The texts are local and the spec is given their buffers, so
    // they must stay in scope until the page is built.
    const RangeTexts texts = DecideRangeTexts();
    const PageSpec spec = {PageRange, texts.title, texts.button, texts.buttonShown, kRangeButton, 15,
                           {{kRangeParams, kRangeParams, kRangeParams62, kRangeParams61, kRangeParams64}}, {{kRangeKinds}}, {}, RangeOptionLists,
                           RangeLoads, LayoutRangePage, false, false};
    BuildConfigPage(panel, spec);
}


// ---------------------------------------------------------------------------
// Meter mode pages

namespace {
// Every position a drop-down list; mode pages load every position they hold.
constexpr int kCombos[17] = {};
// Runs to position 13 because the Harmonic Analyzer page has fourteen positions. The KZB61 column
// of the Power Analyzer uses it too, since its positions after 11 are -1.
constexpr int kLoadAll[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, -1};

// The KZB61 group's Mode list: the KZB800 series has no Oscilloscope.
void SetModeList(instrument_config& config, int pageId)
{
    // Only this group has its list replaced. Mode pages of the other groups call through here and
    // leave with nothing changed.
    if (!In({G::Kzb61})) return;
    OptionList modes = {"RMS Voltmeter",      "Phase Meter",       "Power Analyzer", "Impedance Analyzer",
                        "Power Integrator", "Harmonic Analyzer", "Oscilloscope"};
    // Removes the last entry, so "Oscilloscope" must stay at the end of the list.
    if (InstrumentSlots[CurrentSlotIndex].seriesCode == SeriesKzb8) modes.pop_back();
    ReplaceOptionsAndFill(config, kModeParam, modes, pageId, 0);
}
// The spec's list function receives only the configuration, so the page it serves is fixed at
// compile time.
template <int PageId>
void ModeLists(instrument_config& config)
{
    SetModeList(config, PageId);
}

// Position 3 holds a parameter for the KZB61 and KZB64 groups, position 4 for the KZB62 class, and
// position 5 for the groups with parameter 218. One layout order can therefore serve every group.
constexpr int kRmsParams[6] = {1, 144, 140, -1, -1, 218};
constexpr int kRmsParams62[6] = {1, -1, -1, -1, 5, -1};
constexpr int kRmsParams61[6] = {1, 144, 140, 143, -1, -1};
constexpr int kRmsParams64[6] = {1, 144, 140, 143, -1, 218};
const PageSpec kRmsSpec = {PageRmsVoltmeter, "RMS Voltmeter", "Advanced Options >", false, kModeButton, 6,
                           {{kRmsParams, kRmsParams, kRmsParams62, kRmsParams61, kRmsParams64}}, {{kCombos}}, {{kLoadAll}},
                           ModeLists<PageRmsVoltmeter>, nullptr, LayoutRmsVoltmeterPage, false, false};
}  // namespace

// The mode pages share page index 8. Missing positions close up, so the KZB62 class gets two rows
// here, positions 0 and 4.
void LayoutRmsVoltmeterPage() { Rows(kRmsSpec, 8).PlaceAll({0, 1, 2, 4, 5, 3}); }
void BuildRmsVoltmeterPage(HWND panel) { BuildConfigPage(panel, kRmsSpec); }

namespace {
constexpr int kPhaseMeterParams[6] = {1, 13, 14, 15, 150, -1};
constexpr int kPhaseMeterParams62[6] = {1, -1, -1, -1, 150, 148};
constexpr int kPhaseMeterKinds62[6] = {0, 0, 0, 0, 0, 2};
const PageSpec kPhaseMeterSpec = {PagePhaseMeter, "Phase Meter", "Advanced Options >", false, kModeButton, 6,
                                  {{kPhaseMeterParams, kPhaseMeterParams, kPhaseMeterParams62}},
                                  {{kCombos, kCombos, kPhaseMeterKinds62}}, {{kLoadAll}}, ModeLists<PagePhaseMeter>, nullptr,
                                  LayoutPhaseMeterPage, false, false};
}  // namespace

void LayoutPhaseMeterPage()
{
    Rows rows(kPhaseMeterSpec, 8);
    rows.PlaceAll({0, 1, 2});
    // Hidden for the same value of parameter 14 as on the Acquisition page. The KZB62 column has
    // no parameter here, so that class never gets the row.
    rows.Place(3, Value(14) != 2);
    rows.PlaceAll({4, 5});
}
void BuildPhaseMeterPage(HWND panel) { BuildConfigPage(panel, kPhaseMeterSpec); }

namespace {
constexpr int kImpedanceParams[4] = {1, 137, 138, 139};
constexpr int kImpedanceParams62[4] = {1, 137, -1, 139};
constexpr int kImpedanceKinds[4] = {0, 0, 0, 2};
const PageSpec kImpedanceSpec = {PageImpedanceAnalyzer, "Impedance Analyzer", "Advanced Options >", false, kModeButton, 4,
                                 {{kImpedanceParams, kImpedanceParams, kImpedanceParams62}}, {{kImpedanceKinds}},
                                 {{kLoadAll}}, ModeLists<PageImpedanceAnalyzer>, nullptr, LayoutImpedanceAnalyzerPage,
                                 false, false};
}  // namespace

void LayoutImpedanceAnalyzerPage() { Rows(kImpedanceSpec, 8).PlaceAll({0, 1, 2, 3}); }
void BuildImpedanceAnalyzerPage(HWND panel) { BuildConfigPage(panel, kImpedanceSpec); }

namespace {
constexpr int kIntegratorParams[5] = {1, 83, 88, 132, 23};
constexpr int kIntegratorParams62[5] = {1, 83, 88, 132, -1};
constexpr int kIntegratorKinds[5] = {0, 0, 0, 2, 0};
// Position 3 is left out because its box shows a text made of two parameters, which
// IntegratorLoads writes.
constexpr int kIntegratorLoads[] = {0, 1, 2, 4, -1};
// The run time shows as hours:minutes of two parameters.
void IntegratorLoads(instrument_config& config)
{
    const std::string text = FormatRunTime(config.GetValueInt(132, nullptr), config.GetValueInt(133, nullptr));
    // SendMessageA returns only after the control has handled the text, so the local string lives
    // long enough.
    SendMessageA(PageControl(PagePowerIntegrator, 3), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}
const PageSpec kIntegratorSpec = {PagePowerIntegrator, "Power Integrator", "Advanced Options >", false, kModeButton, 5,
                                  {{kIntegratorParams, kIntegratorParams, kIntegratorParams62, kIntegratorParams62, kIntegratorParams62}},
                                  {{kIntegratorKinds}}, {{kIntegratorLoads}}, ModeLists<PagePowerIntegrator>,
                                  IntegratorLoads,
                                  LayoutPowerIntegratorPage, false, false};
}  // namespace

void LayoutPowerIntegratorPage()
{
    Rows rows(kIntegratorSpec, 8);
    rows.PlaceAll({0, 1, 2, 3});
    // Only the KZB68 and KZB65 columns have a parameter at this position. In the dual-screen
    // series number 23 is the channel grouping, so its column holds -1.
    rows.Place(4, IndependentWiring(PhaseCount(), Value(82)));
}
void BuildPowerIntegratorPage(HWND panel) { BuildConfigPage(panel, kIntegratorSpec); }

// ---------------------------------------------------------------------------
// Power Analyzer

namespace {
constexpr int kPowerParams[17] = {1, 92, 91, 100, 89, 135, 134, 93, 90, 131, 0, 0, 0, 0, 0, 0, 0};
// Position 8 repeats 93 as filler. The load list skips it and the layout places it only for groups
// with a more-options page.
constexpr int kPowerParams62[17] = {1, 92, 91, 100, 89, 135, 134, 93, 93, 131, 0, 0, 0, 0, 0, 0, 0};
// The KZB61 group shows settings by what the last two display lines show.
constexpr int kPowerParams61[17] = {1, 92, 91, 100, 89, 135, 134, 93, 90, 131, 142, 141, -1, -1, -1, -1, -1};
// And the dual-screen series' torque and speed input.
constexpr int kPowerParams64[17] = {1, 92, 91, 100, 89, 135, 134, 93, 90, 131, 142, 141, 84, 95, 85, 96, 86};
constexpr int kPowerKinds64[17] = {0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2};
// Position 16 is missing because PowerSpecialLoads fills it from a parameter that follows the
// torque setting.
constexpr int kPowerLoads64[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 13, 15, -1};
constexpr int kPowerKinds[17] = {0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr int kPowerLoads[] = {0, 1, 2, 4, 5, 6, 7, 8, 9, 3, -1};
constexpr int kPowerLoads62[] = {0, 1, 2, 4, 5, 6, 7, 9, 3, -1};

// The efficiency ratios that the instrument's phases allow.
OptionList EfficiencyList()
{
    const int n = PhaseCount();
    // The stored value is an index into this list, so "Disabled" stays at 0 for every group and
    // later entries must keep their order.
    OptionList list = {"Disabled"};
    if (In({G::Kzb61})) {
        // The two conditions exclude each other. One phase leaves just "Disabled", since a ratio
        // needs two phases.
        if (n == 2) list.insert(list.end(), {"Phase 1 / Phase 2", "Phase 2 / Phase 1"});
        if (n >= 3) list.insert(list.end(), {"Phase / Next Phase", "Next Phase / Phase", "Phase 3 / Sum", "Sum / Phase 3"});
        return list;
    }
    // The dual-screen series counts channels: four have no third phase.
    const bool third = In({G::Kzb64}) ? n != 4 : n >= 3;
    if (n >= 2 || In({G::Kzb64}))
        list.insert(list.end(), {"Phase / Next Phase", "Next Phase / Phase", "Slave / Master", "Master / Slave",
                                 "Mechanical / Sum", "Sum / Mechanical"});
    if (third) list.insert(list.end(), {"Phase 3 / Sum", "Sum / Phase 3"});
    return list;
}

void SetEfficiencyList(instrument_config& config, int pageId, int slot)
{
    // Shared with the Application Options page, which shows parameter 93 at another position.
    ReplaceOptionsAndFill(config, 93, EfficiencyList(), pageId, slot);
}

// The dual-screen series' second scale factor follows the torque setting.
void PowerSpecialLoads(instrument_config& config)
{
    if (In({G::Kzb64})) LoadSlotValue(config, PagePowerAnalyzer, 16, ScaleFactorParam(CurrentPanelContext()), KindEdit);
}

void PowerOptionLists(instrument_config& config)
{
    SetModeList(config, PagePowerAnalyzer);
    SetEfficiencyList(config, PagePowerAnalyzer, 7);
}

// The button flag here is a default that BuildPowerAnalyzerPage overrides for each group.
const PageSpec kPowerSpec = {PagePowerAnalyzer, "Power Analyzer", "More Options >", true, kModeButton, 17,
                             {{kPowerParams, kPowerParams, kPowerParams62, kPowerParams61, kPowerParams64}},
                             {{kPowerKinds, kPowerKinds, kPowerKinds, kPowerKinds, kPowerKinds64}},
                             {{kPowerLoads, kPowerLoads, kPowerLoads62, kLoadAll, kPowerLoads64}}, PowerOptionLists,
                             PowerSpecialLoads,
                             LayoutPowerAnalyzerPage, false, false};
// Only the groups with a more-options page show the button.
bool HasMoreOptionsPage() { return In({G::Kzb68, G::Kzb65}); }
}  // namespace

namespace {
// The KZB61 and KZB64 groups: rows chosen by the wiring and by what the
// penultimate and last display lines show.
void PlaceLineRows(Rows& rows)
{
    const int n = PhaseCount();
    const int w = Value(82);
    // Parameter 142 is the last display line and 141 the penultimate. They are also rows of this
    // page, at positions 10 and 11.
    const int last = Value(142);
    const int penultimate = Value(141);
    // True when at least one of the two lines shows one of the values, so a setting that serves
    // both lines gets a single row.
    auto either = [&](std::initializer_list<int> values) {
        for (int v : values)
            if (last == v || penultimate == v) return true;
        return false;
    };
    rows.PlaceAll({0, 2});
    rows.Place(4, (n >= 2 && w == 2) || (n >= 3 && (w == 3 || w == 6)) || (In({G::Kzb61}) && IndependentWiring(n, w)));
    if (In({G::Kzb61})) {
        // Penultimate before last. Unlike in the dual-screen series, the rows that depend on the
        // lines come after both of them.
        rows.PlaceAll({11, 10});
        rows.Place(5, either({5, 6}));
        rows.Spin(3, 2, 417, either({7}));
        rows.Place(1, either({2}));
        rows.Place(9, (n >= 2 && (w == 1 || w == 2)) || (n >= 3 && w == 6));
        rows.Place(8);
        return;
    }
    // The dual-screen series: each line's row right after the line, once.
    // The row of each line value: Difference THD, Harmonic, Var Sign,
    // Conversion, Efficiency.
    struct LineRow {
        int values[2];
        int slot;
    };
    // Each entry pairs two line values with the position they need. A setting with one value
    // repeats it, as in {7, 7}.
    static const LineRow kLineRows[] = {{{5, 6}, 5}, {{7, 7}, 3}, {{2, 2}, 1}, {{1, 1}, 6}, {{3, 8}, 7}};
    auto lineRows = [&](int line, int other) {
        for (const LineRow& row : kLineRows) {
            auto shows = [&row](int value) { return value == row.values[0] || value == row.values[1]; };
            // Skips a row the other line has already brought up. With 5 on the penultimate line
            // and 6 on the last, both need position 5, and it appears only after the penultimate
            // line. An other of -1 switches this check off.
            if (!shows(line) || (other >= 0 && shows(other))) continue;
            if (row.slot == 3) rows.Spin(3, 2, 417);
            else rows.Place(row.slot);
        }
    };
    rows.PlaceAll({8, 11});
    // The penultimate line is placed first, so it has no earlier line to compare with.
    lineRows(penultimate, -1);
    rows.Place(10);
    lineRows(last, penultimate);
    rows.Place(12);
    // With torque on, the order is 85, 95, 86, 96, the same as on the more-options page of the
    // other groups. The positions look shuffled because the column stores these parameters in
    // another order.
    if (Value(84) != 0) rows.PlaceAll({14, 13, 16, 15});
}
}  // namespace

void LayoutPowerAnalyzerPage()
{
    if (In({G::Kzb61, G::Kzb64})) {
        Rows rows(kPowerSpec, 8);
        PlaceLineRows(rows);
        return;
    }
    Rows rows(kPowerSpec, 8);
    const int n = PhaseCount();
    const int w = Value(82);
    rows.PlaceAll({0, 1, 2});
    rows.Spin(3, 2, 417);
    rows.Place(4, (n >= 2 && w == 2) || (n >= 3 && (w == 3 || w == 6)));
    rows.Place(9, (n >= 2 && w == 2) || (n >= 3 && w == 6));
    rows.Place(5);
    // This row belongs to the three-wattmeter wiring alone.
    rows.Place(6, n >= 3 && w == 3);
    // Efficiency compares phases, so its row needs a wiring that covers more than one.
    rows.Place(7, (n >= 2 && (w == 1 || w == 2)) || (n >= 3 && (w == 3 || w == 6)) || IndependentWiring(n, w));
    // Ties the row to the same test as the button. For the KZB62 class the position would only
    // repeat the efficiency row.
    rows.Place(8, HasMoreOptionsPage());
}

void BuildPowerAnalyzerPage(HWND panel)
{
    // Works on a copy so that the group's choice does not alter the shared constant, which the
    // layout also reads.
    PageSpec spec = kPowerSpec;
    spec.advancedShown = HasMoreOptionsPage();
    BuildConfigPage(panel, spec);
}

// ---------------------------------------------------------------------------
// Power Analyzer more options

namespace {
constexpr int kMoreParams[7] = {38, 130, 84, 95, 85, 96, 86};
constexpr int kMoreKinds[7] = {0, 2, 0, 2, 2, 2, 2};
constexpr int kMoreLoads[] = {0, 2, 1, 3, 4, 5, -1};

// Position 6 is the third scale factor for the pulsed settings.
void MoreSpecialLoads(instrument_config& config)
{
    // The torque setting decides which parameter holds this scale factor, so the fixed column and
    // load list cannot supply it.
    LoadSlotValue(config, PagePowerAnalyzerMore, 6, ScaleFactorParam(CurrentPanelContext()), KindEdit);
}

const PageSpec kMoreSpec = {PagePowerAnalyzerMore, "Power Analyzer", "< Return", true, kModeButton, 7, {{kMoreParams}},
                            {{kMoreKinds}}, {{kMoreLoads}}, nullptr, MoreSpecialLoads, LayoutPowerAnalyzerMorePage,
                            false, false};
}  // namespace

void LayoutPowerAnalyzerMorePage()
{
    Rows rows(kMoreSpec, 9);
    const int torque = Value(84);
    rows.Place(0);
    // The gear ratio matters only when the frequency source in parameter 38 is a speed input
    // (value 2).
    rows.Place(1, Value(38) == 2);
    rows.Place(2);
    // With torque off, the scale rows have nothing to scale and the page ends here.
    if (torque <= 0) return;
    rows.Place(4);
    // Torque settings 1 and 2 use parameter 95, while 1 and 3 use 96 further down. Setting 1
    // therefore shows both.
    rows.Place(3, torque == 1 || torque == 2);
    rows.Place(6);
    rows.Place(5, torque == 1 || torque == 3);
}
void BuildPowerAnalyzerMorePage(HWND panel) { BuildConfigPage(panel, kMoreSpec); }

// ---------------------------------------------------------------------------
// Harmonic Analyzer, Fluctuating Harmonics, Flickermeter

namespace {
constexpr int kHarmonicParams[14] = {1, 99, 105, 146, 145, 103, 102, 104, 147, 100, 101, 68, 98, 97};
// Lacks parameters 105 and 98, so the layout can name positions 2 and 12 for both groups and this
// one simply gets no row for them.
constexpr int kHarmonicParams65[14] = {1, 99, -1, 146, 145, 103, 102, 104, 147, 100, 101, 68, -1, 97};
constexpr int kHarmonicParams62[14] = {1, 99, -1, -1, -1, 103, 102, -1, -1, 100, 101, -1, -1, -1};
constexpr int kHarmonicParams61[14] = {1, 99, -1, -1, -1, 103, 102, 104, -1, 100, 101, -1, -1, -1};
constexpr int kHarmonicParams64[14] = {1, 99, -1, -1, 145, 103, 102, 104, -1, 100, 101, -1, -1, -1};
constexpr int kHarmonicKinds[14] = {0, 0, 0, 0, 0, 2, 2, 2, 2, 3, 3, 2, 0, 2};
const PageSpec kHarmonicSpec = {PageHarmonicAnalyzer, "Harmonic Analyzer", "Advanced Options >", false, kModeButton, 14,
                                {{kHarmonicParams, kHarmonicParams65, kHarmonicParams62, kHarmonicParams61, kHarmonicParams64}},
                                {{kHarmonicKinds}}, {{kLoadAll}}, ModeLists<PageHarmonicAnalyzer>, nullptr,
                                LayoutHarmonicAnalyzerPage, false, false};
}  // namespace

void LayoutHarmonicAnalyzerPage()
{
    Rows rows(kHarmonicSpec, 8);
    // Parameter 99 is the computation, and nearly every row below depends on it.
    const int c = Value(99);
    rows.PlaceAll({0, 1});
    if (In({G::Kzb62, G::Kzb61, G::Kzb64})) {
        rows.Place(5, c == 4);
        rows.Spin(9, 2, 7500);
        // The second up-down is dropped for computation 0, which keeps just the first.
        rows.Spin(10, 2, 7500, c != 0);
        // The KZB61 column adds the current bargraph scale; the dual-screen
        // series' Computation 7 is a harmonic RMS, shown like the others.
        const bool bargraphs = c != 0 && (c != 7 || In({G::Kzb64}));
        rows.Place(6, bargraphs);
        // The KZB62 column has -1 at this position, so that class gets only the row before it.
        rows.Place(7, bargraphs);
        if (In({G::Kzb64}) && c != 0) {
            const int n = PhaseCount();
            const int w = Value(82);
            const int g = Value(23);
            // Needs wiring 1 or 3 and a grouping that gives two screen groups. With four channels
            // the grouping "1 : 2+3+4" (value 0) is excluded.
            rows.Place(4, (w == 1 || w == 3) && ((n == 4 && (g == 1 || g == 2)) || (n == 6 && g == 0)));
        }
        return;
    }
    // The KZB65 column has no Frequency Mode and no HARM key function.
    if (c == 0) {
        rows.Spin(9, 2, 7500);
        rows.Place(12);
        return;
    }
    rows.Place(2, c != 7);
    rows.Place(11, c == 7);
    rows.Place(13, c == 9);
    // Computation 9 uses this row together with the one at position 13, and computation 4 uses it
    // alone.
    rows.Place(5, c == 4 || c == 9);
    rows.Spin(9, 2, 7500);
    rows.Spin(10, 2, 7500);
    if (c != 7) {
        rows.PlaceAll({6, 7, 3, 8});
        const int n = PhaseCount();
        const int w = Value(82);
        // Offered for two wattmeters on two phases and for three wattmeters on three phases.
        rows.Place(4, (n >= 2 && w == 1) || (n >= 3 && w == 3));
    }
    rows.Place(12);
}
void BuildHarmonicAnalyzerPage(HWND panel) { BuildConfigPage(panel, kHarmonicSpec); }

namespace {
constexpr int kFluctuatingParams[4] = {1, 98, 100, 104};
constexpr int kFluctuatingKinds[4] = {0, 0, 3, 2};
const PageSpec kFluctuatingSpec = {PageFluctuatingHarmonics, "Fluctuating Harmonics", "Advanced Options >", false,
                                   kModeButton, 4, {{kFluctuatingParams}}, {{kFluctuatingKinds}}, {{kLoadAll}}, nullptr,
                                   nullptr, LayoutFluctuatingHarmonicsPage, false, false};
}  // namespace

void LayoutFluctuatingHarmonicsPage()
{
    Rows rows(kFluctuatingSpec, 8);
    rows.PlaceAll({0, 1});
    // The same limits of 2 and 7500 as the up-downs of the Harmonic Analyzer page, which shares
    // parameter 100.
    rows.Spin(2, 2, 7500);
    rows.Place(3);
}
void BuildFluctuatingHarmonicsPage(HWND panel) { BuildConfigPage(panel, kFluctuatingSpec); }

namespace {
constexpr int kFlickerParams[6] = {1, 125, 126, 127, 141, 124};
constexpr int kFlickerKinds[6] = {0, 0, 3, 3, 2, 0};
const PageSpec kFlickerSpec = {PageFlickermeter, "Flickermeter", "Advanced Options >", false, kModeButton, 6,
                               {{kFlickerParams}}, {{kFlickerKinds}}, {{kLoadAll}}, nullptr, nullptr,
                               LayoutFlickermeterPage, false, false};
}  // namespace

void LayoutFlickermeterPage()
{
    Rows rows(kFlickerSpec, 8);
    rows.PlaceAll({0, 1, 4});
    // The up-downs span the parameters' own limits.
    for (int slot : {2, 3}) {
        // The slot also indexes the parameter table, so 2 and 3 read the limits of 126 and 127.
        // The casts keep 16 bits, so limits outside that range would not survive them.
        const ParameterInfo info = CurrentPanelConfig()->GetParameterInfo(kFlickerParams[slot]);
        rows.Spin(slot, static_cast<int16_t>(info.minimum), static_cast<int16_t>(info.maximum));
    }
    // Parameter 124 has a row only while parameter 125 is 0.
    rows.Place(5, Value(125) == 0);
}
void BuildFlickermeterPage(HWND panel) { BuildConfigPage(panel, kFlickerSpec); }

// ---------------------------------------------------------------------------
// Oscilloscope

namespace {
constexpr int kScopeParams[11] = {1, 106, 111, 112, 107, 110, 109, 114, 108, 113, 115};
// Position 10 repeats 113 as filler, and neither this class's load list nor its layout uses it.
constexpr int kScopeParams62[11] = {1, 106, 111, 112, 107, 110, 109, 114, 108, 113, 113};
constexpr int kScopeKinds[11] = {0, 2, 0, 0, 2, 0, 0, 0, 0, 0, 0};
constexpr int kScopeLoads62[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1};
const PageSpec kScopeSpec = {PageOscilloscope, "Oscilloscope", "Advanced Options >", false, kModeButton, 11,
                             {{kScopeParams, kScopeParams, kScopeParams62}}, {{kScopeKinds}},
                             {{kLoadAll, kLoadAll, kScopeLoads62}}, ModeLists<PageOscilloscope>, nullptr, LayoutOscilloscopePage,
                             false, false};
}  // namespace

void LayoutOscilloscopePage()
{
    // Only the KZB62 page shows the trigger phase; it has no trace.
    if (In({G::Kzb62})) Rows(kScopeSpec, 8).PlaceAll({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    else Rows(kScopeSpec, 8).PlaceAll({0, 1, 2, 4, 5, 6, 7, 8, 9, 10});
}
void BuildOscilloscopePage(HWND panel) { BuildConfigPage(panel, kScopeSpec); }

// ---------------------------------------------------------------------------
// Auxiliary and System

namespace {
constexpr int kAuxParams[8] = {3, 122, 128, 129, 81, 123, 219, 0};
constexpr int kAuxParams62[8] = {3, 122, 128, 129, 81, 81, 81, 136};
// No master/slave operation in the KZB61 class.
constexpr int kAuxParams61[8] = {122, 122, 128, 129, 81, 81, 81, 0};
constexpr int kAuxLoads61[] = {1, 2, 3, 4, -1};
constexpr int kAuxParams64[8] = {-1, 122, 128, 129, 81, 123, 219, 0};
constexpr int kAuxLoads64[] = {1, 2, 3, 4, 5, 6, -1};
constexpr int kAuxLoads[] = {0, 1, 2, 3, 4, 5, 6, -1};
constexpr int kAuxLoads62[] = {0, 1, 2, 3, 4, 7, -1};
const PageSpec kAuxSpec = {PageAux, "Auxiliary Control", "Advanced Options >", false, kAuxButton, 8,
                           {{kAuxParams, kAuxParams, kAuxParams62, kAuxParams61, kAuxParams64}}, {{kCombos}},
                           {{kAuxLoads, kAuxLoads, kAuxLoads62, kAuxLoads61, kAuxLoads64}}, nullptr, nullptr, LayoutAuxPage, false, false};
}  // namespace

void LayoutAuxPage()
{
    Rows rows(kAuxSpec, 6);
    const bool g62 = In({G::Kzb62});
    if (In({G::Kzb61, G::Kzb64})) {
        // No master/slave row here, so the device setting in parameter 122 heads the page.
        rows.Place(1);
        const int device = Value(122);
        if (device == 1) rows.PlaceAll({2, 3});
        else if (device >= 2 && In({G::Kzb64})) rows.PlaceAll({5, 6});
        return;
    }
    rows.Place(0);
    const int masterSlave = Value(3);
    // The device rows appear only with master/slave off. Value 1 shows the row at position 4
    // instead, and other values leave the first row alone.
    if (masterSlave == 0) {
        rows.Place(1);
        const int device = Value(122);
        if (device == 1) {
            rows.PlaceAll({2, 3});
        } else if (device >= 2 && !g62) {
            rows.PlaceAll({5, 6});
        }
    } else if (masterSlave == 1) {
        rows.Place(4);
        rows.Place(7, g62);  // "Mechanical"
    }
}
void BuildAuxPage(HWND panel) { BuildConfigPage(panel, kAuxSpec); }

namespace {
constexpr int kSystemParams[9] = {6, 5, 9, 4, 50, 119, 22, 117, 0};
// Position 7 repeats 22 as filler, so this class's load list stops at 6.
constexpr int kSystemParams62[9] = {6, 5, 9, 4, 50, 119, 22, 22, 0};
// The dual-screen series keeps Independent Range on its Range page.
constexpr int kSystemParams64[9] = {6, 5, 9, 4, 50, 119, -1, 117, 0};
constexpr int kSystemLoads[] = {0, 1, 2, 3, 4, 5, 6, 7, -1};
constexpr int kSystemLoads62[] = {0, 1, 2, 3, 4, 5, 6, -1};
const PageSpec kSystemSpec = {PageSystem, "System Options", "Advanced Options >", false, kSysButton, 9,
                              {{kSystemParams, kSystemParams, kSystemParams62, kSystemParams, kSystemParams64}}, {{kCombos}},
                              {{kSystemLoads, kSystemLoads, kSystemLoads62}}, nullptr, nullptr, LayoutSystemPage,
                              false, false};
}  // namespace

void LayoutSystemPage()
{
    if (In({G::Kzb62})) Rows(kSystemSpec, 7).PlaceAll({0, 1, 2, 3, 4, 5, 6});
    else if (In({G::Kzb64})) Rows(kSystemSpec, 7).PlaceAll({0, 7, 2, 3, 4, 5, 1});
    else Rows(kSystemSpec, 7).PlaceAll({0, 1, 2, 3, 7, 4, 5, 6});
}
void BuildSystemPage(HWND panel) { BuildConfigPage(panel, kSystemSpec); }

// ---------------------------------------------------------------------------
// Application Options

namespace {
// Some parameters hold a place in the column only for certain applications. Position 39 is -1 in
// all five columns and is neither loaded nor placed.
constexpr int kAppParams[40] = {70,  80,  144, 72,  71,  38,  73,  84,  85,  95,  86,  96,  93,  69,
                                52,  172, 173, 142, 174, 175, 166, 103, 149, 141, 68,  122, 128, 129,
                                130, 126, 127, 124, 100, 101, 28,  26,  29,  27,  -1,  -1};
// Without the compliance-test applications.
constexpr int kAppParams65[40] = {70,  80, 144, 72, 71,  38,  73,  84,  85,  95,  86,  96,  93,  69,
                                  52,  -1, -1,  -1, -1,  -1,  -1,  103, -1,  -1,  68,  122, 128, 129,
                                  130, -1, -1,  -1, 100, 101, 28,  26,  29,  27,  -1,  -1};
constexpr int kAppParams62[40] = {70,  80, -1, 72, 71,  40,  73,  84,  85,  95,  86,  96,  93,  69,
                                  54,  -1, -1, -1, -1,  -1,  -1,  103, -1,  -1,  -1,  122, 128, 129,
                                  130, -1, -1, -1, 100, 101, 28,  26,  29,  27,  -1,  -1};
// Parameter 130 moves from position 28 to 38 here and in the KZB64 column. Position 38 is placed
// for application 2, not for a speed input.
constexpr int kAppParams61[40] = {70,  80, 144, 72, -1,  38,  73,  84,  85,  95,  86,  96,  93,  69,
                                  52,  -1, -1,  -1, -1,  -1,  -1,  103, -1,  -1,  -1,  122, 128, 129,
                                  -1,  -1, -1,  -1, 100, 101, 28,  26,  29,  27,  130, -1};
constexpr int kAppParams64[40] = {70,  80, 144, 72, 71,  38,  73,  84,  85,  95,  86,  96,  93,  69,
                                  52,  -1, -1,  -1, -1,  -1,  -1,  103, -1,  -1,  -1,  122, 128, 129,
                                  -1,  -1, -1,  -1, 100, 101, 28,  26,  29,  27,  130, -1};
constexpr int kAppKinds[40] = {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 0, 2, 0, 0, 0, 0, 0, 2,
                               2, 2, 0, 2, 2, 0, 0, 0, 2, 2, 2, 0, 3, 3, 0, 0, 0, 0, 2, 0};
// Leaves out 10, 29 and 30, which AppSpecialLoads fills, and the empty position 39.
constexpr int kAppLoads[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  11, 12, 13, 14, 15, 16, 17, 18, 19,
                             20, 21, 22, 23, 24, 25, 26, 27, 28, 31, 32, 33, 34, 35, 36, 37, 38, -1};

void AppOptionLists(instrument_config& config)
{
    // Positions 35 and 37 hold parameters 26 and 27 in every group column, and position 12 holds
    // 93. Moving an entry in the columns means changing these numbers too.
    SetRangeLists(config, PageAppOptions, 35, 37);
    SetEfficiencyList(config, PageAppOptions, 12);
}
}  // namespace

namespace {
// T Short and T Long show as numbers; slot 10 follows the torque setting.
void AppSpecialLoads(instrument_config& config)
{
    // The other groups have -1 at positions 29 and 30, so there is nothing to load for them.
    if (In({G::Kzb68})) {
        LoadSlotValue(config, PageAppOptions, 29, 126, KindEditNumber);
        LoadSlotValue(config, PageAppOptions, 30, 127, KindEditNumber);
    }
    LoadSlotValue(config, PageAppOptions, 10, ScaleFactorParam(CurrentPanelContext()), KindEdit);
}
}  // namespace


namespace {
const PageSpec kAppSpec = {PageAppOptions, "Application Options", "Advanced Options >", false, kAppButton, 40,
                           {{kAppParams, kAppParams65, kAppParams62, kAppParams61, kAppParams64}}, {{kAppKinds}}, {{kAppLoads}}, AppOptionLists,
                           AppSpecialLoads, LayoutAppOptionsPage, false, false};

// The compliance-test applications of the KZB68 group.
void PlaceHarmonicsFlickerRows(Rows& rows)
{
    // Parameter 172 heads the block and decides which set of rows follows it.
    rows.PlaceAll({15, 37, 36});
    // Any value but 0 selects the flicker rows, and the harmonics rows below are then skipped.
    if (Value(172) != 0) {
        rows.Place(23);
        // The limits are fixed here, whereas the Flickermeter page takes them from the same two
        // parameters.
        rows.Spin(29, 0, 255);
        rows.Spin(30, 0, 1008);
        rows.PlaceAll({22, 31});
        return;
    }
    rows.PlaceAll({17, 16});
    const int klass = Value(173);
    // Settings 2 to 5 of parameter 173 have further rows, and others end the block here.
    if (klass < 2 || klass > 5) return;
    rows.Place(18);
    // The remaining rows depend on parameter 174 being 1, and two of them on setting 2 of
    // parameter 173 as well.
    if (Value(174) != 1) return;
    rows.Place(19);
    if (klass == 2) rows.PlaceAll({20, 21});
}

void PlaceAircraftRows(Rows& rows)
{
    // Parameter 68, then the two harmonic up-downs with the Harmonic Analyzer page's limits, then
    // the four range settings.
    rows.Place(24);
    rows.Spin(32, 2, 7500);
    rows.Spin(33, 2, 7500);
    rows.PlaceAll({34, 35, 36, 37});
}
}  // namespace

void LayoutAppOptionsPage()
{
    Rows rows(kAppSpec, 5);
    const bool g62 = In({G::Kzb62});
    // The KZB61 class numbers its five applications as the others' 0, 2, 3,
    // 5 and 6.
    static const int kModes61[] = {0, 2, 3, 5, 6};
    const int stored = Value(70);
    // Translates the KZB61 number so that the conditions below serve all groups. A stored 3
    // becomes 5. A number outside 0 to 4 becomes -1, which matches no application and leaves just
    // the first row.
    const int mode = !In({G::Kzb61}) ? stored : stored >= 0 && stored < 5 ? kModes61[stored] : -1;
    const int torque = Value(84);
    rows.Place(0);
    rows.Place(4, mode == 1);
    rows.Place(5, mode == 1);
    // The KZB62 group shows the gear ratio for a speed input in any mode.
    rows.Place(28, g62 ? Value(40) == 2 : mode == 1 && Value(38) == 2);
    rows.Place(6, mode == 1 || mode == 5);
    // Parameter 69 has a row only while a low-frequency setting, 11 or 73, is on. The Acquisition
    // page shows it under a similar condition.
    rows.Place(13, !g62 && mode == 1 && (Value(11) != 0 || Value(73) != 0));
    rows.Place(7, mode == 1);
    rows.Place(38, mode == 2);  // "AC Line"
    rows.Place(3, mode == 2);
    rows.Place(37, mode == 3);
    rows.Place(25, mode == 3 && !g62);
    // Parameters 128 and 129 go with device 1, as on the Auxiliary page.
    rows.Place(26, mode == 3 && Value(122) == 1);
    rows.Place(27, mode == 3 && Value(122) == 1);
    rows.Place(2, mode == 4);
    rows.Place(1, mode == 4);
    // Two applications share these rows: application 4 when parameter 80 is not 0, and application
    // 1 when torque is on.
    const bool scales = (mode == 4 && Value(80) != 0) || (mode == 1 && torque != 0);
    rows.Place(8, scales);
    rows.Place(9, scales);
    rows.Place(10, mode == 1 && torque != 0);
    // The KZB62 class shows this row for torque setting 1 only, the other groups for every setting
    // but 0.
    rows.Place(11, mode == 1 && torque != 0 && (!g62 || torque == 1));
    rows.Place(12, mode == 1 || mode == 2);
    rows.Place(14, mode == 6);
    // Applications 7 and 8 exist only in the KZB68 group. None of the conditions above matches
    // them, so their rows start directly after the first row.
    if (!In({G::Kzb68})) return;
    if (mode == 7) PlaceHarmonicsFlickerRows(rows);
    if (mode == 8) PlaceAircraftRows(rows);
}

void BuildAppOptionsPage(HWND panel) { BuildConfigPage(panel, kAppSpec); }

// The KZB68 group: the instrument-less default group and the series without
// a group of their own. Page descriptions, layouts and command tables.
#include <cstdio>
#include <initializer_list>
#include <iterator>

#include "config/instrument_config.h"
#include "frame/controls.h"
#include "frame/ui_labels.h"
#include "link/connection.h"
#include "link/slots.h"
#include "panel/group_panels.h"
#include "panel/page_frame.h"
#include "panel/phase_range.h"

namespace {

// Builds and lays out the configuration pages of the default group, and joins them with their
// command tables in one GroupPanel. For a page, parallel arrays give the parameter and control
// kind by slot; a PageSpec ties them to optional hooks and goes to BuildConfigPage. The layout
// functions then read the current configuration and place only the slots that apply, so slot
// numbers stay fixed while rows shift. The command tables reuse the same slot and parameter
// numbers, so arrays, layout and tables must change together. Without a configuration, Value reads
// as 0.
int Value(int param) { return CurrentPanelConfig() ? CurrentPanelConfig()->GetParameterInfo(param).value : 0; }
// Comes from the slot table and not from the configuration, so it does not depend on whether a
// configuration is present.
int PhaseCount() { return InstrumentSlots[CurrentSlotIndex].phaseCount; }

// ---------------------------------------------------------------------------
// Acquisition

constexpr int kAcquParams[16] = {82, 13, 12, 14, 15, 38, 190, 214, 40, 52, 52, 11, 69, 130, 53, 0};
// Runs parallel to kAcquParams, by slot. Kind 2 stands at slots 2, 12 and 13, which are the slots
// listed in kAcquEdits; a slot that changes kind has to move between the command arrays too.
constexpr int kAcquKinds[16] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 0, 0};
// Slots in the order they are loaded, ended by -1. Slot 11 is left out because its parameter is
// chosen at run time, in AcquSpecialLoads.
constexpr int kAcquLoads[] = {0, 7, 6, 1, 2, 3, 4, 5, 8, 14, 9, 10, 12, 13, -1};

// Low Frequency follows the application mode: "PWM Motor Drive" has its own.
int LowFrequencyParam() { return Value(70) == 1 ? 73 : 11; }

// Renews the two lists that depend on the instrument: the wirings by phase count, then the
// selectable phases by wiring. The wiring value is read only after its own list has been replaced,
// so the phase list follows whatever value that step leaves.
void AcquOptionLists(instrument_config& config)
{
    // The position in the list handed over is the wiring value that the layouts test, so entries
    // must not be reordered. This full list applies from three phases up, where 6 is the split
    // wiring and 7 is Independent.
    static const char* const kWirings[] = {"Single Phase 1",   "2 Phase 2 Wattmeter", "3 Phase 2 Wattmeter",
                                           "3 Phase 3 Wattmeter", "Single Phase 2",  "Single Phase 3",
                                           "3 Phase 2 Wattmeter + Phase 3", "Independent"};
    OptionList wirings;
    const int phases = PhaseCount();
    if (phases == 1) {
        wirings = {kWirings[0]};
    } else if (phases == 2) {
        // The shortened list shifts the later values: with two phases 3 means Single Phase 2 and 4
        // means Independent, while with three phases 3 is the three-wattmeter wiring and 4 is
        // Single Phase 2. Tests on those values therefore need the phase count beside them.
        wirings = {kWirings[0], kWirings[1], kWirings[2], kWirings[4], kWirings[7]};
    } else {
        wirings.assign(std::begin(kWirings), std::end(kWirings));
    }
    ReplaceOptionsAndFill(config, 82, wirings, PageAcqu, 0);

    static const char* const kPhases[] = {"Phase 1", "Phase 2", "Phase 3", "Phase 4", "Phase 5", "Phase 6"};
    const int w = config.GetParameterInfo(82).value;
    // Both start at 0 so that a range left unset gives an empty phase list: the loop below needs n
    // to be at least 1.
    int first = 0, last = 0;
    GetPhaseRange(InstrumentSlots[CurrentSlotIndex], w, 0, 0, &first, &last);
    // In the split wiring the last phase stands apart from the pair, so it is not offered here. A
    // range of 1 to 3 becomes Phase 1 and Phase 2.
    if (phases >= 3 && w == 6) --last;
    OptionList phaseList;
    // The limit of 6 keeps the index inside kPhases, whatever range comes back.
    for (int n = first; n >= 1 && n <= last && n <= 6; ++n) phaseList.push_back(kPhases[n - 1]);
    ReplaceOptionsAndFill(config, 40, phaseList, PageAcqu, 8);
}

// Slot 11 shows parameter 73 while parameter 70 is 1, and parameter 11 otherwise. LowFrequencyRule
// makes the same choice for the command table; if the two differed, the box would show one
// parameter and change another.
void AcquSpecialLoads(instrument_config& config) { LoadSlotValue(config, PageAcqu, 11, LowFrequencyParam(), KindCombo); }

// Places the slots from the top down in display order, which is not slot order: 13 follows 5, and
// 14 follows 8. The conditions read the configuration afresh, so running it again after a change
// is enough to show or hide rows.
void LayoutAcquPageKzb68()
{
    ConfigPageIndex = 0;
    ClearConfigGrid();
    const int n = PhaseCount();
    const int w = Value(82);
    int row = 0;
    // A row is used up only when the slot is shown, so a hidden slot leaves no gap.
    auto place = [&](int slot, bool when) {
        if (when) PlaceSlot(row++, PageAcqu, slot);
    };
    place(0, true);
    place(1, true);
    place(2, Value(13) == 5);
    place(3, true);
    place(4, Value(14) != 2);
    place(5, true);
    place(13, Value(38) == 2);
    // The phase choice makes sense only where the wiring joins phases. It is dropped for wiring 0,
    // for the other single-phase wirings and for Independent. Wiring 3 shows why the count
    // matters: with two phases it is Single Phase 2 and hides the row, with three it is the
    // three-wattmeter wiring and keeps it.
    const bool phaseRow = w != 0 && !(n == 2 && w == 3) && !(n >= 3 && w == 4) && !(n >= 3 && w == 5) &&
                          !(n == 2 && w == 4) && !(n == 3 && w == 7);
    place(8, phaseRow);
    place(14, true);
    // Slots 6 and 7 hold the phase 2 and phase 3 twins of parameter 38, by the offsets RangeTwin
    // uses: 38 + 152 = 190 and 38 + 176 = 214.
    place(6, (n == 2 && w == 4) || (n == 3 && w == 7));
    place(7, (n >= 3 && w == 6) || (n == 2 && w == 4) || (n == 3 && w == 7));
    place(9, true);
    place(11, true);
    // A non-zero value in either low-frequency parameter brings up the frequency edit, whichever
    // of the two slot 11 shows.
    place(12, Value(11) != 0 || Value(73) != 0);
    // The button is looked up by its id on each layout, because a layout can run without the page
    // being built, and it may not exist. It is hidden once the placed rows reach kGridRowCount.
    if (HWND advanced = FindControl(13023)) {
        SetWindowTextA(advanced, UiLabelTexts[LabelAdvancedOptions]);
        ShowWindow(advanced, row >= kGridRowCount ? SW_HIDE : SW_SHOWNORMAL);
    }
}

// The 16 is the number of slots and must match the length of the parameter and kind arrays. The
// true after the button text says that the button is shown.
const PageSpec kAcquSpec = {PageAcqu, "Acquisition Control", "Advanced Options >", true, 13011, 16, kAcquParams,
                            kAcquKinds, kAcquLoads, AcquOptionLists, AcquSpecialLoads, LayoutAcquPageKzb68, true,
                            true};

// The builder only hands over the constant spec; the page's variable parts come from the hooks and
// the layout named in it.
void BuildAcquPageKzb68(HWND panel) { BuildConfigPage(panel, kAcquSpec); }

// ---------------------------------------------------------------------------
// Advanced Acquisition

constexpr int kAdvancedParams[7] = {49, 10, 7, 48, 197, 143, 136};
constexpr int kAdvancedKinds[7] = {0, 0, 0, 2, 0, 0, 0};
// Slot 3 is missing because it shows one of two parameters; AdvancedSpecialLoads loads it.
constexpr int kAdvancedLoads[] = {0, 1, 2, 4, 5, 6, -1};

// "Dynamic" lock keeps its frequency in Minimum Frequency.
void AdvancedSpecialLoads(instrument_config& config)
{
    // Parameter 69 is also the frequency edit in slot 12 of the Acquisition page, so with the lock
    // at 2 both pages show the same value. AdvancedFrequencyRule must choose alike, or an edit
    // would go to a parameter other than the one shown.
    LoadSlotValue(config, PageAdvancedAcqu, 3, config.GetParameterInfo(7).value == 2 ? 69 : 48, KindEdit);
}

// Only the frequency edit depends on a value: with the lock parameter 7 at 0 it is left out and
// slots 4, 5 and 6 move up to rows 3, 4 and 5.
void LayoutAdvancedAcquPageKzb68()
{
    ConfigPageIndex = 1;
    ClearConfigGrid();
    int row = 0;
    for (int slot = 0; slot < 7; ++slot)
        if (slot != 3 || Value(7) != 0) PlaceSlot(row++, PageAdvancedAcqu, slot);
}

const PageSpec kAdvancedSpec = {PageAdvancedAcqu, "Advanced Acquisition Control", "< Return", true, 13011, 7,
                                kAdvancedParams, kAdvancedKinds, kAdvancedLoads, nullptr, AdvancedSpecialLoads,
                                LayoutAdvancedAcquPageKzb68, false, false};

void BuildAdvancedAcquPageKzb68(HWND panel) { BuildConfigPage(panel, kAdvancedSpec); }

// ---------------------------------------------------------------------------
// Coupling

constexpr int kCouplingParams[12] = {30, 31, 36, 37, 182, 183, 188, 189, 206, 207, 212, 213};
// The slots come in blocks of four per phase: coupling, bandwidth, a selection and the edit it
// reveals. The phase blocks differ by the usual offsets, as in 30, 182 and 206, and code below
// relies on the block size of 4.
constexpr int kCouplingKinds[12] = {0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 2};
constexpr int kCouplingLoads[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, -1};

// The phase's Bandwidth list follows its coupling and the current shunt.
void CouplingOptionLists(instrument_config& config)
{
    // Shunt options 1 and 2 count as low current here just as in CurrentRangeList. They raise the
    // upper limit of the Low band from 30kHz to 200kHz.
    const uint32_t shunt = InstrumentSlots[CurrentSlotIndex].currentOption;
    const bool lowCurrent = shunt == 1 || shunt == 2;
    // The lists are renewed for three phases whatever the wiring; which blocks are visible is left
    // to the layout.
    for (int phase = 0; phase < 3; ++phase) {
        // The parameter's index is also its slot. For the second phase, 4 * 1 gives coupling 182
        // in slot 4 and bandwidth 183 in slot 5.
        const int coupling = kCouplingParams[4 * phase];
        const int bandwidth = kCouplingParams[4 * phase + 1];
        const bool ac = config.GetParameterInfo(coupling).value == 1;
        OptionList list;
        // Both lists keep Wide, Low and dc in the same positions, so a stored bandwidth keeps its
        // meaning when the coupling changes. ApplicationPresets relies on 1 being Low.
        if (ac) list = {"Wide (5Hz-2MHz)", lowCurrent ? "Low (5Hz-200kHZ)" : "Low (5Hz-30kHz)", "dc (dc-5Hz)"};
        else list = {"Wide (dc-2MHz)", lowCurrent ? "Low (dc-200kHZ)" : "Low (dc-30kHz)", "dc (dc-5Hz)"};
        ReplaceOptionsAndFill(config, bandwidth, list, PageCoupling, 4 * phase + 1);
    }
}

void LayoutCouplingPageKzb68()
{
    ConfigPageIndex = 2;
    ClearConfigGrid();
    const int n = PhaseCount();
    const int w = Value(82);
    // Independent wiring shows the further phases by itself; with a joined wiring, parameter 22
    // has to be set as well.
    const bool independent = Value(22) != 0;
    // With three phases, wiring 7 shows this block at once, but wiring 1, 2, 3 or 6 shows it only
    // while parameter 22 is set. With two phases the values are 4 for the first case and 1 or 2
    // for the second.
    const bool phase2 = (n == 2 && w == 4) || (n == 3 && w == 7) ||
                        (independent && ((n >= 2 && (w == 1 || w == 2)) || (n >= 3 && (w == 3 || w == 6))));
    // The split wiring 6 shows phase 3 without parameter 22, since that phase stands apart from
    // the pair anyway. Phase 2 may then stay hidden while phase 3 is shown.
    const bool phase3 = (n == 3 && w == 7) || (n >= 3 && w == 6) || (independent && n >= 3 && w == 3);
    // A phase's block starts at the top of a grid column.
    auto block = [](int firstRow, int phase) {
        const int base = 4 * phase;
        for (int k = 0; k < 3; ++k) PlaceSlot(firstRow + k, PageCoupling, base + k);
        // The block's fourth row stays empty while the selection above it is 0. For phase 1 that
        // means parameter 36 decides whether the edit for 37 is there.
        if (Value(kCouplingParams[base + 2]) != 0) PlaceSlot(firstRow + 3, PageCoupling, base + 3);
    };
    block(0, 0);
    if (phase2) block(5, 1);
    // Blocks start five rows apart. Phase 3 takes the second column, from row 5, when phase 2 is
    // hidden, so no empty column is left between them; otherwise it starts at row 10.
    if (phase3) block(phase2 ? 10 : 5, 2);
}

const PageSpec kCouplingSpec = {PageCoupling, "Coupling", "Advanced Options >", false, 13012, 12, kCouplingParams,
                                kCouplingKinds, kCouplingLoads, CouplingOptionLists, nullptr,
                                LayoutCouplingPageKzb68, false, false};

void BuildCouplingPageKzb68(HWND panel) { BuildConfigPage(panel, kCouplingSpec); }

// ---------------------------------------------------------------------------
// Data Log

constexpr int kDataLogParams[11] = {58, 59, 59, 60, 54, 55, 56, 57, 58, 58, 23};
constexpr int kDataLogKinds[11] = {0, 2, 2, 0, 0, 0, 0, 0, 2, 0, 0};
constexpr int kDataLogLoads[] = {0, 1, 3, 4, 5, 6, 7, 10, -1};

// Shows as much as the settings call for and returns early: parameter 58 at 0 leaves only the
// first row, and parameter 60 at 1 leaves out slots 4 to 7. Both parameters therefore ask for a
// new layout in kDataLogRows.
void LayoutDataLogPageKzb68()
{
    ConfigPageIndex = 4;
    ClearConfigGrid();
    int row = 0;
    PlaceSlot(row++, PageDataLog, 0);
    if (Value(58) == 0) return;
    PlaceSlot(row++, PageDataLog, 1);
    const int n = PhaseCount();
    const int w = Value(82);
    // Slot 10, parameter 23, belongs to Independent wiring only: value 4 with two phases, 7 with
    // three. The Power Integrator page shows the same parameter under the same test.
    if ((n == 2 && w == 4) || (n == 3 && w == 7)) PlaceSlot(row++, PageDataLog, 10);
    PlaceSlot(row++, PageDataLog, 3);
    if (Value(60) == 1) return;
    for (int slot = 4; slot <= 7; ++slot) PlaceSlot(row++, PageDataLog, slot);
}

const PageSpec kDataLogSpec = {PageDataLog, "Data Log", "Advanced Options >", false, 13014, 11, kDataLogParams,
                               kDataLogKinds, kDataLogLoads, nullptr, nullptr, LayoutDataLogPageKzb68, false, false};

void BuildDataLogPageKzb68(HWND panel) { BuildConfigPage(panel, kDataLogSpec); }

// ---------------------------------------------------------------------------
// Range

const char* const kExternalRanges[9] = {"[300uV]", "[1mV]", "[3mV]", "[10mV]", "[30mV]",
                                        "[100mV]", "[300mV]", "[1V]",  "[3V]"};

// These are the phase 1 numbers. The page shows one phase or pair at a time, and RangeTwin turns
// them into the shown phase's numbers.
constexpr int kRangeParams[15] = {24, 28, 26, 32, 34, 25, 29, 27, 33, 35, 39, 0, 0, 0, 0};
constexpr int kRangeKinds[15] = {0, 0, 0, 2, 2, 0, 0, 0, 2, 2, 2, 0, 0, 0, 0};

// The sub-page's twin of a phase-1 parameter.
int RangeTwin(int phase1) { return phase1 + (RangeSubpage == 0 ? 0 : RangeSubpage == 1 ? 152 : 176); }

// Holds the heading and button text in buffers because they carry phase numbers and cannot be
// constants like those of the other pages.
struct RangeTexts {
    char title[32];
    char button[32];
    bool buttonShown;
};

// Works out the heading for the sub-page in view and, on the button, the name of the one that
// comes next. Two cases exist: the split wiring, which has two views, and the plain one, which
// steps through the phases in turn.
RangeTexts DecideRangeTexts()
{
    const InstrumentSlot& slot = InstrumentSlots[CurrentSlotIndex];
    const int w = Value(82);
    const int n = slot.phaseCount;
    // Wiring 6 ranges phases 1 and 2 as a pair and the last phase alone, unless the phases are set
    // independently.
    const bool split = n >= 3 && w == 6;
    // Parameter 22 or the Independent wiring gives each phase ranges of its own, and this
    // outweighs the split.
    const bool independent = Value(22) != 0 || (n == 2 && w == 4) || (n == 3 && w == 7);
    RangeTexts texts{};
    // The single-phase wirings have no second view to go to, so they hide the button even while
    // parameter 22 is set: 0, then 3 with two phases, and 4 or 5 with three.
    texts.buttonShown = (split || independent) && !(w == 0 || (n == 2 && w == 3) || (n > 2 && w == 4) ||
                                                     (n >= 3 && w == 5));
    int first = 0, last = 0;
    GetPhaseRange(slot, w, 0, 0, &first, &last);
    if (split && !independent) {
        // Sub-pages 0 and 1 both count as the pair, so a sub-page 1 left from another wiring still
        // gets a valid heading. With last at 3 the button reads "Phase 3 Ranging >".
        if (RangeSubpage == 0 || RangeSubpage == 1) {
            std::snprintf(texts.title, sizeof texts.title, "Phase 1 + 2 Ranging");
            std::snprintf(texts.button, sizeof texts.button, "Phase %d Ranging >", last);
        } else {
            std::snprintf(texts.title, sizeof texts.title, "Phase %d Ranging", last);
            std::snprintf(texts.button, sizeof texts.button, "Phase 1 + 2 Ranging >");
        }
    } else {
        // The sub-page counts from the first phase of the wiring. With a range of 1 to 3, sub-page
        // 1 is headed Phase 2 and its button offers Phase 3; sub-page 2 is headed Phase 3 and its
        // button leads round to Phase 1.
        const int k = first + RangeSubpage;
        std::snprintf(texts.title, sizeof texts.title, "Phase %d Ranging", k);
        std::snprintf(texts.button, sizeof texts.button, "Phase %d Ranging >", k == last ? first : k + 1);
    }
    return texts;
}

// The minimum-range lists of the three phases, by input and current shunt.
OptionList VoltageRangeList(instrument_config& config)
{
    // Nine steps, as many as kExternalRanges has, so a range position stays within the list when
    // the input changes.
    static const char* const kInternal[] = {"300mV", "1V", "3V", "10V", "30V", "100V", "300V", "1kV", "3kV"};
    // Input 0 is the internal one and lists the measured voltage; other values list the external
    // input's own voltages.
    if (config.GetParameterInfo(24).value == 0)
        return OptionList(std::begin(kInternal), std::end(kInternal));
    return OptionList(std::begin(kExternalRanges), std::end(kExternalRanges));
}

// The external input is tested first, since the shunt option has no bearing on its ranges. After
// that the shunt decides: 1 or 2 starts at 3mA, 3 or 4 at 100mA, and other values get the standard
// list from 30mA.
OptionList CurrentRangeList(instrument_config& config)
{
    static const char* const kLowCurrent[] = {"3mA", "10mA", "30mA", "100mA", "300mA", "1A", "3A", "10A", "30A"};
    static const char* const kHighCurrent[] = {"100mA", "300mA", "1A", "3A", "10A", "30A", "100A", "300A", "1kA"};
    static const char* const kStandard[] = {"30mA", "100mA", "300mA", "1A", "3A", "10A", "30A", "100A", "300A"};
    const uint32_t shunt = InstrumentSlots[CurrentSlotIndex].currentOption;
    // A pointer to an array of nine keeps the length in the type, so std::begin and std::end work
    // through it. A list of another length would not compile here.
    const char* const(*list)[9] = &kStandard;
    if (config.GetParameterInfo(25).value != 0) list = &kExternalRanges;
    else if (shunt == 1 || shunt == 2) list = &kLowCurrent;
    else if (shunt == 3 || shunt == 4) list = &kHighCurrent;
    return OptionList(std::begin(*list), std::end(*list));
}

// Sets the two lists on the three phases' parameters and refills the boxes
// of a page that shows phase 1's.
void SetRangeLists(instrument_config& config, int pageId, int voltageSlot, int currentSlot)
{
    const OptionList voltage = VoltageRangeList(config);
    // The three numbers are one setting in its three phases: 26, 26 + 152 and 26 + 176. The
    // current list below follows the same pattern from 27.
    for (int param : {26, 178, 202}) config.SetOptions(param, voltage);
    // The box can be filled from phase 1's list whichever phase is in view, because the three
    // lists are equal. The value of the phase in view is put in by RangeLoads.
    config.FillOptionCombo(PageControl(pageId, voltageSlot), 26);
    const OptionList current = CurrentRangeList(config);
    for (int param : {27, 179, 203}) config.SetOptions(param, current);
    config.FillOptionCombo(PageControl(pageId, currentSlot), 27);
}

// Slots 2 and 7 are this page's boxes for parameters 26 and 27. The Application Options page
// passes 35 and 37 for the same two parameters.
void RangeOptionLists(instrument_config& config) { SetRangeLists(config, PageRange, 2, 7); }

void RangeLoads(instrument_config& config)
{
    // Each number passes through the twin rule, so the same slots show whichever phase the
    // sub-page stands for. Slot 0, for example, loads parameter 24, 176 or 200.
    for (int slot = 0; slot <= 10; ++slot) LoadSlotValue(config, PageRange, slot, RangeTwin(kRangeParams[slot]), kRangeKinds[slot]);
}

void LayoutRangePageKzb68()
{
    ConfigPageIndex = 3;
    ClearConfigGrid();
    // Fixed rows: a row whose condition fails stays empty.
    for (int slot : {0, 1, 2, 3}) PlaceSlot(slot, PageRange, slot);
    // The test is made on the input of the phase in view, so slot 4 can be present on one sub-page
    // and absent on another. Slot 9 follows the current input in the same way.
    if (Value(RangeTwin(24)) == 1) PlaceSlot(4, PageRange, 4);
    for (int slot : {5, 6, 7, 8}) PlaceSlot(slot, PageRange, slot);
    if (Value(RangeTwin(25)) == 1) PlaceSlot(9, PageRange, 9);
    PlaceSlot(10, PageRange, 10);
}

void BuildRangePageKzb68(HWND panel)
{
    // The spec is filled from these buffers, so they are held in a local that lasts until
    // BuildConfigPage has returned.
    const RangeTexts texts = DecideRangeTexts();
    // The list of slots to load is null because no slot here has a fixed parameter; RangeLoads
    // does that work. The spec is made anew on each build, as its texts depend on wiring and
    // sub-page.
    const PageSpec spec = {PageRange, texts.title, texts.button, texts.buttonShown, 13013, 15, kRangeParams,
                           kRangeKinds, nullptr, RangeOptionLists, RangeLoads, LayoutRangePageKzb68, false, false};
    BuildConfigPage(panel, spec);
}

// ---------------------------------------------------------------------------
// Meter mode pages

// Clears the grid for a mode page and places the slots in consecutive rows.
void LayoutModeRows(int pageId, std::initializer_list<int> slots)
{
    // The meter mode pages share index 8, so the index alone does not tell which of them is in
    // view; that follows from the instrument's Mode.
    ConfigPageIndex = 8;
    ClearConfigGrid();
    int row = 0;
    // The order of the list is the order on screen, without gaps, so a caller shows or hides a
    // slot by passing a different list.
    for (int slot : slots) PlaceSlot(row++, pageId, slot);
}

// Slots 3 and 4 have no parameter, marked by -1, and are left out of both the load list and the
// layout. Slot 0 is the Mode box, parameter 1, as on the other mode pages.
constexpr int kRmsParams[6] = {1, 144, 140, -1, -1, 218};
constexpr int kRmsKinds[6] = {0, 0, 0, 0, 0, 0};
constexpr int kRmsLoads[] = {0, 1, 2, 5, -1};
void LayoutRmsVoltmeterPageKzb68() { LayoutModeRows(PageRmsVoltmeter, {0, 1, 2, 5}); }
const PageSpec kRmsSpec = {PageRmsVoltmeter, "RMS Voltmeter", "Advanced Options >", false, 13021, 6, kRmsParams,
                           kRmsKinds, kRmsLoads, nullptr, nullptr, LayoutRmsVoltmeterPageKzb68, false, false};
void BuildRmsVoltmeterPageKzb68(HWND panel) { BuildConfigPage(panel, kRmsSpec); }

constexpr int kPhaseMeterParams[6] = {1, 13, 14, 15, 150, -1};
constexpr int kPhaseMeterKinds[6] = {0, 0, 0, 0, 0, 0};
constexpr int kPhaseMeterLoads[] = {0, 1, 2, 3, 4, -1};
void LayoutPhaseMeterPageKzb68()
{
    // Slot 3, parameter 15, goes away while parameter 14 is 2. The Acquisition page hides the same
    // parameter on the same condition, so the two must be kept alike.
    if (Value(14) == 2) LayoutModeRows(PagePhaseMeter, {0, 1, 2, 4});
    else LayoutModeRows(PagePhaseMeter, {0, 1, 2, 3, 4});
}
const PageSpec kPhaseMeterSpec = {PagePhaseMeter, "Phase Meter", "Advanced Options >", false, 13021, 6,
                                  kPhaseMeterParams, kPhaseMeterKinds, kPhaseMeterLoads, nullptr, nullptr,
                                  LayoutPhaseMeterPageKzb68, false, false};
void BuildPhaseMeterPageKzb68(HWND panel) { BuildConfigPage(panel, kPhaseMeterSpec); }

constexpr int kImpedanceParams[4] = {1, 137, 138, 139};
constexpr int kImpedanceKinds[4] = {0, 0, 0, 2};
constexpr int kImpedanceLoads[] = {0, 1, 2, 3, -1};
void LayoutImpedanceAnalyzerPageKzb68() { LayoutModeRows(PageImpedanceAnalyzer, {0, 1, 2, 3}); }
const PageSpec kImpedanceSpec = {PageImpedanceAnalyzer, "Impedance Analyzer", "Advanced Options >", false, 13021, 4,
                                 kImpedanceParams, kImpedanceKinds, kImpedanceLoads, nullptr, nullptr,
                                 LayoutImpedanceAnalyzerPageKzb68, false, false};
void BuildImpedanceAnalyzerPageKzb68(HWND panel) { BuildConfigPage(panel, kImpedanceSpec); }

constexpr int kIntegratorParams[5] = {1, 83, 88, 132, 23};
constexpr int kIntegratorKinds[5] = {0, 0, 0, 2, 0};
// Slot 3 is left out because its text joins two parameters, which IntegratorLoads puts together.
constexpr int kIntegratorLoads[] = {0, 1, 2, 4, -1};
// The run time shows as hours:minutes of two parameters.
void IntegratorLoads(instrument_config& config)
{
    // Both start at 0, so a value that could not be read shows as 00.
    int32_t hours = 0, minutes = 0;
    config.GetValueInt(132, &hours);
    config.GetValueInt(133, &minutes);
    char text[32];
    // With 1 in parameter 132 and 30 in 133 the text is 01:30. The Time entry in kIntegratorEdits
    // names the same two parameters for the way back.
    std::snprintf(text, sizeof text, "%02d:%02d", hours, minutes);
    // SendMessageA returns only after the window has handled the text, so the local buffer lasts
    // long enough.
    SendMessageA(PageControl(PagePowerIntegrator, 3), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}
void LayoutPowerIntegratorPageKzb68()
{
    const int n = PhaseCount();
    const int w = Value(82);
    // Independent wiring adds slot 4, parameter 23; the rows above it stay where they are.
    if ((n == 2 && w == 4) || (n == 3 && w == 7)) LayoutModeRows(PagePowerIntegrator, {0, 1, 2, 3, 4});
    else LayoutModeRows(PagePowerIntegrator, {0, 1, 2, 3});
}
const PageSpec kIntegratorSpec = {PagePowerIntegrator, "Power Integrator", "Advanced Options >", false, 13021, 5,
                                  kIntegratorParams, kIntegratorKinds, kIntegratorLoads, nullptr, IntegratorLoads,
                                  LayoutPowerIntegratorPageKzb68, false, false};
void BuildPowerIntegratorPageKzb68(HWND panel) { BuildConfigPage(panel, kIntegratorSpec); }

// ---------------------------------------------------------------------------
// Power Analyzer

constexpr int kPowerParams[17] = {1, 92, 91, 100, 89, 135, 134, 93, 90, 131, 0, 0, 0, 0, 0, 0, 0};
constexpr int kPowerKinds[17] = {0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr int kPowerLoads[] = {0, 1, 2, 4, 5, 6, 7, 8, 9, 3, -1};

// The efficiency ratios that the instrument's phases allow.
void SetEfficiencyList(instrument_config& config, int pageId, int slot)
{
    // Ratios are only ever added at the end, so a stored position means the same ratio on each
    // instrument that offers it. One phase gives just Disabled, two give seven entries and three
    // or more give nine. The Power Analyzer and Application Options pages share this list.
    const int n = PhaseCount();
    OptionList list = {"Disabled"};
    if (n >= 2)
        list.insert(list.end(), {"Phase / Next Phase", "Next Phase / Phase", "Slave / Master", "Master / Slave",
                                 "Mechanical / Sum", "Sum / Mechanical"});
    if (n >= 3) list.insert(list.end(), {"Phase 3 / Sum", "Sum / Phase 3"});
    ReplaceOptionsAndFill(config, 93, list, pageId, slot);
}

void PowerOptionLists(instrument_config& config) { SetEfficiencyList(config, PagePowerAnalyzer, 7); }

// Apart from the rows that are always there, the page depends on phase count and wiring alone.
// Neither is changed on this page, which is why kPowerRows asks for no new layout.
void LayoutPowerAnalyzerPageKzb68()
{
    ConfigPageIndex = 8;
    ClearConfigGrid();
    const int n = PhaseCount();
    const int w = Value(82);
    int row = 0;
    auto place = [&](int slot, bool when) {
        if (when) PlaceSlot(row++, PagePowerAnalyzer, slot);
    };
    place(0, true);
    place(1, true);
    place(2, true);
    // Slot 3 has an up-down beside its field, here for 2 to 417, so it is placed by the spin
    // variant. It takes its row without a condition.
    PlaceSlotSpin(row++, PagePowerAnalyzer, 3, 2, 417);
    // Slots 4 and 9 need a wiring that joins phases. Wiring 2 shows both, as does 6 with three
    // phases, but wiring 3 shows slot 4 and leaves out 9.
    place(4, (n >= 2 && w == 2) || (n >= 3 && (w == 3 || w == 6)));
    place(9, (n >= 2 && w == 2) || (n >= 3 && w == 6));
    place(5, true);
    place(6, n >= 3 && w == 3);
    // The efficiency ratio compares phases or their sum, so the single-phase wirings do not show
    // it. Independent wiring does: 4 with two phases, 7 with three.
    place(7, (n >= 2 && (w == 1 || w == 2)) || (n >= 3 && (w == 3 || w == 6)) || (n == 2 && w == 4) ||
                 (n == 3 && w == 7));
    place(8, true);
}

const PageSpec kPowerSpec = {PagePowerAnalyzer, "Power Analyzer", "More Options >", true, 13021, 17, kPowerParams,
                             kPowerKinds, kPowerLoads, PowerOptionLists, nullptr, LayoutPowerAnalyzerPageKzb68,
                             false, false};
void BuildPowerAnalyzerPageKzb68(HWND panel) { BuildConfigPage(panel, kPowerSpec); }

// ---------------------------------------------------------------------------
// Power Analyzer more options

constexpr int kMoreParams[7] = {38, 130, 84, 95, 85, 96, 86};
constexpr int kMoreKinds[7] = {0, 2, 0, 2, 2, 2, 2};
constexpr int kMoreLoads[] = {0, 2, 1, 3, 4, 5, -1};

// Position 6 is the third scale factor for the pulsed settings.
int ScaleFactorParam() { return Value(84) == 2 || Value(84) == 4 ? 87 : 86; }
// Slot 6 is not in kMoreLoads, since its parameter depends on the torque setting. The Application
// Options page loads its slot 10 by the same choice.
void MoreSpecialLoads(instrument_config& config) { LoadSlotValue(config, PagePowerAnalyzerMore, 6, ScaleFactorParam(), KindEdit); }

// Unlike the mode pages this one has an index of its own, 9. The torque setting, parameter 84,
// decides most of its rows.
void LayoutPowerAnalyzerMorePageKzb68()
{
    ConfigPageIndex = 9;
    ClearConfigGrid();
    int row = 0;
    auto place = [&](int slot, bool when) {
        if (when) PlaceSlot(row++, PagePowerAnalyzerMore, slot);
    };
    const int torque = Value(84);
    place(0, true);
    // Slot 1, parameter 130, goes with the value 2 of parameter 38, as it does on the Acquisition
    // and Application Options pages.
    place(1, Value(38) == 2);
    place(2, true);
    // Without a torque setting there are no scale factors to show, so the page ends after three
    // rows at most.
    if (torque <= 0) return;
    place(4, true);
    // Setting 1 shows slots 4, 3, 6 and 5; setting 2 drops slot 5, setting 3 drops slot 3, and
    // setting 4 keeps only 4 and 6. Slot 6 stays throughout but changes its parameter, 86 for 1
    // and 3 and 87 for 2 and 4.
    place(3, torque == 1 || torque == 2);
    place(6, true);
    place(5, torque == 1 || torque == 3);
}

const PageSpec kMoreSpec = {PagePowerAnalyzerMore, "Power Analyzer", "< Return", true, 13021, 7, kMoreParams,
                            kMoreKinds, kMoreLoads, nullptr, MoreSpecialLoads, LayoutPowerAnalyzerMorePageKzb68,
                            false, false};
void BuildPowerAnalyzerMorePageKzb68(HWND panel) { BuildConfigPage(panel, kMoreSpec); }

// ---------------------------------------------------------------------------
// Harmonic Analyzer, Fluctuating Harmonics, Flickermeter

constexpr int kHarmonicParams[14] = {1, 99, 105, 146, 145, 103, 102, 104, 147, 100, 101, 68, 98, 97};
// Kind 3 stands at slots 9 and 10, the two that the layout places with an up-down and that
// kHarmonicEdits range-checks.
constexpr int kHarmonicKinds[14] = {0, 0, 0, 0, 0, 2, 2, 2, 2, 3, 3, 2, 0, 2};
constexpr int kHarmonicLoads[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, -1};

// Parameter 99 decides the page. Value 0 gives a short page of slots 0, 1, 9 and 12; 7 swaps slot
// 2 for 11 and skips the block of limits; 9 adds slots 13 and 5. Slot 12 closes the page in each
// case.
void LayoutHarmonicAnalyzerPageKzb68()
{
    ConfigPageIndex = 8;
    ClearConfigGrid();
    const int c = Value(99);
    int row = 0;
    auto place = [&](int slot, bool when) {
        if (when) PlaceSlot(row++, PageHarmonicAnalyzer, slot);
    };
    auto spin = [&](int slot) { PlaceSlotSpin(row++, PageHarmonicAnalyzer, slot, 2, 7500); };
    place(0, true);
    place(1, true);
    // Ends here with a single harmonic number; slot 10, the end of a series, appears only for the
    // other values.
    if (c == 0) {
        spin(9);
        place(12, true);
        return;
    }
    // Slots 2 and 11 exclude each other, so the rows below do not move when parameter 99 changes
    // to or from 7 on their account.
    place(2, c != 7);
    place(11, c == 7);
    place(13, c == 9);
    place(5, c == 4 || c == 9);
    spin(9);
    spin(10);
    if (c != 7) {
        for (int slot : {6, 7, 3, 8}) place(slot, true);
        const int n = PhaseCount();
        const int w = Value(82);
        // Slot 4 needs a wiring that measures a joined load with one wattmeter per wire or one
        // fewer: 1 with two or more phases, 3 with three or more.
        place(4, (n >= 2 && w == 1) || (n >= 3 && w == 3));
    }
    place(12, true);
}

const PageSpec kHarmonicSpec = {PageHarmonicAnalyzer, "Harmonic Analyzer", "Advanced Options >", false, 13021, 14,
                                kHarmonicParams, kHarmonicKinds, kHarmonicLoads, nullptr, nullptr,
                                LayoutHarmonicAnalyzerPageKzb68, false, false};
void BuildHarmonicAnalyzerPageKzb68(HWND panel) { BuildConfigPage(panel, kHarmonicSpec); }

constexpr int kFluctuatingParams[4] = {1, 98, 100, 104};
constexpr int kFluctuatingKinds[4] = {0, 0, 3, 2};
constexpr int kFluctuatingLoads[] = {0, 1, 2, 3, -1};
void LayoutFluctuatingHarmonicsPageKzb68()
{
    ConfigPageIndex = 8;
    ClearConfigGrid();
    PlaceSlot(0, PageFluctuatingHarmonics, 0);
    PlaceSlot(1, PageFluctuatingHarmonics, 1);
    // The up-down has the same limits as on the Harmonic Analyzer page, which edits the same
    // parameter 100.
    PlaceSlotSpin(2, PageFluctuatingHarmonics, 2, 2, 7500);
    PlaceSlot(3, PageFluctuatingHarmonics, 3);
}
const PageSpec kFluctuatingSpec = {PageFluctuatingHarmonics, "Fluctuating Harmonics", "Advanced Options >", false,
                                   13021, 4, kFluctuatingParams, kFluctuatingKinds, kFluctuatingLoads, nullptr,
                                   nullptr, LayoutFluctuatingHarmonicsPageKzb68, false, false};
void BuildFluctuatingHarmonicsPageKzb68(HWND panel) { BuildConfigPage(panel, kFluctuatingSpec); }

constexpr int kFlickerParams[6] = {1, 125, 126, 127, 141, 124};
constexpr int kFlickerKinds[6] = {0, 0, 3, 3, 2, 0};
constexpr int kFlickerLoads[] = {0, 1, 2, 3, 4, 5, -1};
void LayoutFlickermeterPageKzb68()
{
    ConfigPageIndex = 8;
    ClearConfigGrid();
    int row = 0;
    // Slot 4 is placed ahead of the two up-down fields, so the order on screen is 0, 1, 4, 2, 3.
    for (int slot : {0, 1, 4}) PlaceSlot(row++, PageFlickermeter, slot);
    // The up-downs span the parameters' own limits.
    for (int slot : {2, 3}) {
        const ParameterInfo info = CurrentPanelConfig()->GetParameterInfo(kFlickerParams[slot]);
        // The limits are cut to 16 bits, so the two parameters must keep theirs within -32768 to
        // 32767. The Application Options page gives fixed limits for the same parameters instead.
        PlaceSlotSpin(row++, PageFlickermeter, slot, static_cast<int16_t>(info.minimum),
                      static_cast<int16_t>(info.maximum));
    }
    // Slot 5, parameter 124, is offered only while parameter 125 is 0. It comes last, so its
    // coming and going moves no other row.
    if (Value(125) == 0) PlaceSlot(row++, PageFlickermeter, 5);
}
const PageSpec kFlickerSpec = {PageFlickermeter, "Flickermeter", "Advanced Options >", false, 13021, 6,
                               kFlickerParams, kFlickerKinds, kFlickerLoads, nullptr, nullptr,
                               LayoutFlickermeterPageKzb68, false, false};
void BuildFlickermeterPageKzb68(HWND panel) { BuildConfigPage(panel, kFlickerSpec); }

// ---------------------------------------------------------------------------
// Oscilloscope

constexpr int kScopeParams[11] = {1, 106, 111, 112, 107, 110, 109, 114, 108, 113, 115};
constexpr int kScopeKinds[11] = {0, 2, 0, 0, 2, 0, 0, 0, 0, 0, 0};
constexpr int kScopeLoads[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1};
void LayoutOscilloscopePageKzb68() { LayoutModeRows(PageOscilloscope, {0, 1, 2, 4, 5, 6, 7, 8, 9, 10}); }
const PageSpec kScopeSpec = {PageOscilloscope, "Oscilloscope", "Advanced Options >", false, 13021, 11, kScopeParams,
                             kScopeKinds, kScopeLoads, nullptr, nullptr, LayoutOscilloscopePageKzb68, false, false};
void BuildOscilloscopePageKzb68(HWND panel) { BuildConfigPage(panel, kScopeSpec); }

// ---------------------------------------------------------------------------
// Auxiliary and System

constexpr int kAuxParams[8] = {3, 122, 128, 129, 81, 123, 219, 0};
constexpr int kAuxKinds[8] = {0, 0, 0, 0, 0, 0, 0, 0};
constexpr int kAuxLoads[] = {0, 1, 2, 3, 4, 5, 6, -1};
// A small tree of choices. Parameter 3 at 0 opens the device choice, and the device then picks
// slots 2 and 3 or slots 5 and 6 for the same two rows. Parameter 3 at 1 shows slot 4 instead;
// with any other value only the first row remains.
void LayoutAuxPageKzb68()
{
    ConfigPageIndex = 6;
    ClearConfigGrid();
    PlaceSlot(0, PageAux, 0);
    const int masterSlave = Value(3);
    if (masterSlave == 0) {
        PlaceSlot(1, PageAux, 1);
        // Device 0 needs no further settings, so neither branch applies and the page stops after
        // two rows.
        const int device = Value(122);
        if (device == 1) {
            PlaceSlot(2, PageAux, 2);
            PlaceSlot(3, PageAux, 3);
        } else if (device >= 2) {
            PlaceSlot(2, PageAux, 5);
            PlaceSlot(3, PageAux, 6);
        }
    } else if (masterSlave == 1) {
        PlaceSlot(1, PageAux, 4);
    }
}
const PageSpec kAuxSpec = {PageAux, "Auxiliary Control", "Advanced Options >", false, 13019, 8, kAuxParams,
                           kAuxKinds, kAuxLoads, nullptr, nullptr, LayoutAuxPageKzb68, false, false};
void BuildAuxPageKzb68(HWND panel) { BuildConfigPage(panel, kAuxSpec); }

constexpr int kSystemParams[9] = {6, 5, 9, 4, 50, 119, 22, 117, 0};
constexpr int kSystemKinds[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr int kSystemLoads[] = {0, 1, 2, 3, 4, 5, 6, 7, -1};
void LayoutSystemPageKzb68()
{
    ConfigPageIndex = 7;
    ClearConfigGrid();
    int row = 0;
    // The rows are the same for each instrument; slot 7 is shown between 3 and 4. With nothing
    // conditional here, kSystemRows never asks for a new layout.
    for (int slot : {0, 1, 2, 3, 7, 4, 5, 6}) PlaceSlot(row++, PageSystem, slot);
}
const PageSpec kSystemSpec = {PageSystem, "System Options", "Advanced Options >", false, 13020, 9, kSystemParams,
                              kSystemKinds, kSystemLoads, nullptr, nullptr, LayoutSystemPageKzb68, false, false};
void BuildSystemPageKzb68(HWND panel) { BuildConfigPage(panel, kSystemSpec); }

// ---------------------------------------------------------------------------
// Application Options

constexpr int kAppParams[40] = {70,  80,  144, 72,  71,  38,  73,  84,  85,  95,  86,  96,  93,  69,
                                52,  172, 173, 142, 174, 175, 166, 103, 149, 141, 68,  122, 128, 129,
                                130, 126, 127, 124, 100, 101, 28,  26,  29,  27,  -1,  -1};
constexpr int kAppKinds[40] = {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 0, 2, 0, 0, 0, 0, 0, 2,
                               2, 2, 0, 2, 2, 0, 0, 0, 2, 2, 2, 0, 3, 3, 0, 0, 0, 0, 0, 0};
// Slots 10, 29 and 30 are missing and are loaded by AppSpecialLoads. Slots 38 and 39 have no
// parameter.
constexpr int kAppLoads[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  11, 12, 13, 14, 15, 16, 17, 18, 19,
                             20, 21, 22, 23, 24, 25, 26, 27, 28, 31, 32, 33, 34, 35, 36, 37, -1};

void AppOptionLists(instrument_config& config)
{
    // Slots 35 and 37 show the phase 1 ranges, parameters 26 and 27, whatever sub-page the Range
    // page was left on.
    SetRangeLists(config, PageAppOptions, 35, 37);
    SetEfficiencyList(config, PageAppOptions, 12);
}

// T Short and T Long show as numbers; slot 10 follows the torque setting.
void AppSpecialLoads(instrument_config& config)
{
    LoadSlotValue(config, PageAppOptions, 29, 126, KindEditNumber);
    LoadSlotValue(config, PageAppOptions, 30, 127, KindEditNumber);
    // This slot and slot 6 of the Power Analyzer's more options are two views of the same scale
    // factor, so they share one rule for its parameter.
    LoadSlotValue(config, PageAppOptions, 10, ScaleFactorParam(), KindEdit);
}

// Gathers the settings of one application on one page, by the application mode in parameter 70.
// Many slots repeat parameters of other pages, so a condition here often mirrors one there. Mode 0
// shows the first row alone, mode 2 slots 0, 3 and 12, and mode 6 slots 0 and 14.
void LayoutAppOptionsPageKzb68()
{
    ConfigPageIndex = 5;
    ClearConfigGrid();
    const int mode = Value(70);
    int row = 0;
    auto place = [&](int slot, bool when) {
        if (when) PlaceSlot(row++, PageAppOptions, slot);
    };
    auto spin = [&](int slot, int16_t low, int16_t high) { PlaceSlotSpin(row++, PageAppOptions, slot, low, high); };
    const bool torque = Value(84) != 0;
    place(0, true);
    place(4, mode == 1);
    place(5, mode == 1);
    place(28, mode == 1 && Value(38) == 2);
    place(6, mode == 1 || mode == 5);
    // The frequency edit follows the low-frequency setting by the same test as on the Acquisition
    // page, but only for mode 1.
    place(13, mode == 1 && (Value(11) != 0 || Value(73) != 0));
    place(7, mode == 1);
    place(3, mode == 2);
    place(37, mode == 3);
    place(25, mode == 3);
    // Slots 26 and 27 belong to device 1, as slots 2 and 3 do on the Auxiliary page.
    place(26, mode == 3 && Value(122) == 1);
    place(27, mode == 3 && Value(122) == 1);
    place(2, mode == 4);
    place(1, mode == 4);
    // Mode 4 and mode 1 share the two scaling slots 8 and 9 but switch them on by different
    // parameters, 80 and 84. The third factor and slot 11 below are for mode 1 only.
    const bool scales = (mode == 4 && Value(80) != 0) || (mode == 1 && torque);
    place(8, scales);
    place(9, scales);
    place(10, mode == 1 && torque);
    place(11, mode == 1 && torque);
    place(12, mode == 1 || mode == 2);
    place(14, mode == 6);
    if (mode == 7) {
        for (int slot : {15, 37, 36}) place(slot, true);
        // Parameter 172 chooses between two sets of rows: the flicker settings when it is not 0,
        // and otherwise the class settings, where each answer can open further rows.
        if (Value(172) != 0) {
            place(23, true);
            // The spin slots take their row without a condition, so they may be called only inside
            // a branch that wants them.
            spin(29, 0, 255);
            spin(30, 0, 1008);
            place(22, true);
            place(31, true);
        } else {
            place(17, true);
            place(16, true);
            const int klass = Value(173);
            // Classes 2 to 5 have the extra choice in slot 18, and its value 1 opens slot 19;
            // class 2 alone goes on to slots 20 and 21. Class 3 with parameter 174 at 1 thus shows
            // slots 0, 15, 37, 36, 17, 16, 18 and 19 on rows 0 to 7.
            if (klass >= 2 && klass <= 5) {
                place(18, true);
                if (Value(174) == 1) {
                    place(19, true);
                    if (klass == 2) {
                        place(20, true);
                        place(21, true);
                    }
                }
            }
        }
    }
    if (mode == 8) {
        place(24, true);
        spin(32, 2, 7500);
        spin(33, 2, 7500);
        // Unlike modes 3 and 7, this mode shows the voltage input and range, slots 34 and 35,
        // along with those of the current.
        for (int slot : {34, 35, 36, 37}) place(slot, true);
    }
}

const PageSpec kAppSpec = {PageAppOptions, "Application Options", "Advanced Options >", false, 13015, 40, kAppParams,
                           kAppKinds, kAppLoads, AppOptionLists, AppSpecialLoads, LayoutAppOptionsPageKzb68, false,
                           false};
void BuildAppOptionsPageKzb68(HWND panel) { BuildConfigPage(panel, kAppSpec); }

// ---------------------------------------------------------------------------
// Command tables of the set-up pages

int LowFrequencyRule(const PanelContext& c) { return c.config->GetParameterInfo(70).value == 1 ? 73 : 11; }

constexpr int kAcquSelection[] = {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14};
// A row names the slot, its parameter with an optional rule that picks another, and what the page
// does after a change. The wiring needs a rebuild because the phase list depends on it; parameters
// that the layout tests, such as 13, 14 and 38, need a new layout. A new condition in the layout
// calls for a matching action here.
const ReadBackRow kAcquRows[] = {
    {0, {82}, PageAction::Rebuild},    {7, {214}, PageAction::None},     {6, {190}, PageAction::None},
    {1, {13}, PageAction::Relayout},   {3, {14}, PageAction::Relayout},  {4, {15}, PageAction::None},
    {5, {38}, PageAction::Relayout},   {8, {40}, PageAction::None},      {14, {53}, PageAction::None},
    {9, {52}, PageAction::Relayout},   {11, {11, LowFrequencyRule}, PageAction::Relayout},
};
const EditEntry kAcquEdits[] = {{2, {12}}, {12, {69}}, {13, {130}}};

// The counterpart of AdvancedSpecialLoads for edits. It reads the configuration in the context it
// is given instead of asking for the current one.
int AdvancedFrequencyRule(const PanelContext& c) { return c.config->GetParameterInfo(7).value == 2 ? 69 : 48; }

constexpr int kAdvancedSelection[] = {0, 1, 2, 4, 5, 6};
// The lock, parameter 7, rebuilds the page since it changes both whether slot 3 is there and which
// parameter that slot shows.
const ReadBackRow kAdvancedRows[] = {
    {0, {49}, PageAction::None}, {1, {10}, PageAction::None},  {4, {197}, PageAction::None},
    {5, {143}, PageAction::None}, {6, {136}, PageAction::None}, {2, {7}, PageAction::Rebuild},
};
const EditEntry kAdvancedEdits[] = {{3, {48, AdvancedFrequencyRule}}};

constexpr int kCouplingSelection[] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
// A change of coupling swaps the texts of the bandwidth list, so it rebuilds; parameters 36, 188
// and 212 only show or hide the edit below them, and a new layout does for that.
const ReadBackRow kCouplingRows[] = {
    {0, {30}, PageAction::Rebuild},  {1, {31}, PageAction::None},  {2, {36}, PageAction::Relayout},
    {4, {182}, PageAction::Rebuild}, {5, {183}, PageAction::None}, {6, {188}, PageAction::Relayout},
    {8, {206}, PageAction::Rebuild}, {9, {207}, PageAction::None}, {10, {212}, PageAction::Relayout},
};
const EditEntry kCouplingEdits[] = {{3, {37}}, {7, {189}}, {11, {213}}};

// The Range page works on the phase it shows: phase 2 and 3 twins are the
// phase 1 number plus 152 and plus 176.
template <int Phase1>
int RangePhase(const PanelContext& c)
{
    // The phase 1 number is a template argument because a rule is given the context and nothing
    // else. RangePhase<26> yields 26, 178 or 202, and it must agree with RangeTwin, which loaded
    // the slot.
    return Phase1 + (c.rangeSubpage == 0 ? 0 : c.rangeSubpage == 1 ? 152 : 176);
}
constexpr int kRangeSelection[] = {0, 1, 2, 5, 6, 7, 11, 12, 13};
// The two input parameters rebuild the page: they change the units of the range list and decide
// whether slot 4 or 9 is there.
const ReadBackRow kRangeRows[] = {
    {0, {24, RangePhase<24>}, PageAction::Rebuild}, {1, {28, RangePhase<28>}, PageAction::None},
    {2, {26, RangePhase<26>}, PageAction::None},    {5, {25, RangePhase<25>}, PageAction::Rebuild},
    {6, {29, RangePhase<29>}, PageAction::None},    {7, {27, RangePhase<27>}, PageAction::None},
};
const EditEntry kRangeEdits[] = {{3, {32, RangePhase<32>}}, {4, {34, RangePhase<34>}}, {8, {33, RangePhase<33>}},
                                 {9, {35, RangePhase<35>}}, {10, {39, RangePhase<39>}}};

constexpr int kDataLogSelection[] = {0, 3, 4, 5, 6, 7, 9, 10};
// Parameters 58 and 60 are the two at which the layout can stop early, so only they ask for a new
// one.
const ReadBackRow kDataLogRows[] = {
    {0, {58}, PageAction::Relayout}, {3, {60}, PageAction::Relayout}, {4, {54}, PageAction::None},
    {5, {55}, PageAction::None},     {6, {56}, PageAction::None},     {7, {57}, PageAction::None},
    {10, {23}, PageAction::None},
};
const EditEntry kDataLogEdits[] = {{1, {59}}};

constexpr int kAuxSelection[] = {0, 1, 2, 3, 4, 5, 6, 7};
const ReadBackRow kAuxRows[] = {{0, {3}, PageAction::Relayout},  {1, {122}, PageAction::Relayout},
                                {2, {128}, PageAction::None},    {3, {129}, PageAction::None},
                                {4, {81}, PageAction::None},     {5, {123}, PageAction::None},
                                {6, {219}, PageAction::None}};

constexpr int kSystemSelection[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
const ReadBackRow kSystemRows[] = {{0, {6}, PageAction::None},   {1, {5}, PageAction::None},
                                   {2, {9}, PageAction::None},   {3, {4}, PageAction::None},
                                   {4, {50}, PageAction::None},  {5, {119}, PageAction::None},
                                   {6, {22}, PageAction::None},  {7, {117}, PageAction::None}};

// Mode pages. The Mode box (slot 0) is the engine's own.
constexpr int kRmsSelection[] = {1, 2, 5};
const ReadBackRow kRmsRows[] = {{1, {144}, PageAction::None}, {2, {140}, PageAction::None}, {5, {218}, PageAction::None}};

constexpr int kPhaseMeterSelection[] = {1, 2, 3, 4};
// Parameter 14 is the only one here that the layout tests; at 2 it takes slot 3 away.
const ReadBackRow kPhaseMeterRows[] = {{4, {150}, PageAction::None},
                                       {1, {13}, PageAction::None},
                                       {2, {14}, PageAction::Relayout},
                                       {3, {15}, PageAction::None}};

constexpr int kPowerSelection[] = {1, 2, 4, 5, 6, 7, 8, 9, 10, 11};
const ReadBackRow kPowerRows[] = {
    {1, {92}, PageAction::None},  {2, {91}, PageAction::None}, {4, {89}, PageAction::None},
    {5, {135}, PageAction::None}, {6, {134}, PageAction::None}, {7, {93}, PageAction::None},
    {8, {90}, PageAction::None},  {9, {131}, PageAction::None},
};
const EditEntry kPowerEdits[] = {{3, {100}, EditKind::RangeChecked, "Harmonic"}};

// Slot 6 holds the third scale factor for the pulsed torque settings.
int ScaleFactorRule(const PanelContext& c)
{
    // Decides as ScaleFactorParam does, but from the configuration in the context. Settings 2 and
    // 4 give 87, others 86, so an edit lands on the factor that is shown.
    const int torque = c.config->GetParameterInfo(84).value;
    return torque == 2 || torque == 4 ? 87 : 86;
}
constexpr int kMoreSelection[] = {0, 2};
// The torque setting rebuilds instead of only laying out again, as slot 6 may have to show the
// other scale factor.
const ReadBackRow kMoreRows[] = {{0, {38}, PageAction::Relayout}, {2, {84}, PageAction::Rebuild}};
const EditEntry kMoreEdits[] = {{1, {130}}, {3, {95}}, {4, {85}}, {5, {96}}, {6, {86, ScaleFactorRule}}};

// Leaving for or returning from "PWM Motor Drive" sets the acquisition up
// for it, or back.
bool ApplicationPresets(instrument_config& config, int32_t newValue)
{
    const bool toPwm = newValue == 1;
    // The old application is read from parameter 70, so this has to run before the new value is
    // stored there. Going from 1 to 0 puts the settings back; going from 1 to 2 changes nothing
    // and returns false.
    if (!toPwm && !(newValue == 0 && config.GetParameterInfo(70).value == 1)) return false;
    const int32_t on = toPwm ? 1 : 0;
    // Lock value 2 is the "Dynamic" lock, with which the Advanced page shows parameter 69, set
    // below, as its frequency.
    const int32_t lock = toPwm ? 2 : 0;
    config.SetValueFromInt(15, &on);
    config.SetValueFromInt(73, &on);
    // Set as text because the value has decimals, which the integer call could not carry.
    config.SetValueFromText(69, toPwm ? "0.500" : "1.00");
    config.SetValueFromInt(7, &lock);
    // For the motor drive this selects position 1 of the phase 1 bandwidth list, the Low band;
    // going back selects 0, Wide.
    config.SetValueFromInt(31, &on);
    return true;
}

constexpr int kAppSelection[] = {0, 1, 2, 3, 4, 5, 6, 7, 12, 14, 15, 16, 17, 18, 22, 25, 26, 27, 31, 34, 35, 36, 37};
// Choosing the application also runs ApplicationPresets, which can alter parameters shown
// elsewhere on this page. The torque setting rebuilds because slot 10 changes its parameter with
// it.
const ReadBackRow kAppRows[] = {
    {0, {70}, PageAction::Relayout, ApplicationPresets},
    {1, {80}, PageAction::Relayout},   {2, {144}, PageAction::Relayout}, {3, {72}, PageAction::None},
    {22, {149}, PageAction::None},     {25, {122}, PageAction::Relayout}, {26, {128}, PageAction::None},
    {27, {129}, PageAction::None},     {4, {71}, PageAction::None},       {5, {38}, PageAction::Relayout},
    {6, {73}, PageAction::Relayout, nullptr, true},
    {7, {84}, PageAction::Rebuild},    {12, {93}, PageAction::None},      {14, {52}, PageAction::None},
    {17, {142}, PageAction::None},     {31, {124}, PageAction::None},     {34, {28}, PageAction::None},
    {35, {26}, PageAction::None},      {36, {29}, PageAction::None},      {37, {27}, PageAction::None},
    {15, {172}, PageAction::Relayout}, {16, {173}, PageAction::Relayout}, {18, {174}, PageAction::Relayout},
};
// Plain entries name just slot and parameter. The four range-checked ones are the slots the layout
// places with an up-down, and each carries the name of its field.
const EditEntry kAppEdits[] = {
    {8, {85}},   {9, {95}},   {10, {86, ScaleFactorRule}}, {11, {96}},  {13, {69}},  {19, {175}},
    {20, {166}}, {21, {103}}, {23, {141}},                 {24, {68}},  {28, {130}},
    {29, {126}, EditKind::RangeChecked, "T Short"},
    {30, {127}, EditKind::RangeChecked, "T Long"},
    {32, {100}, EditKind::RangeChecked, "Harmonic"},
    {33, {101}, EditKind::RangeChecked, "Harmonic series up to"},
};

constexpr int kImpedanceSelection[] = {1, 2};
const ReadBackRow kImpedanceRows[] = {{1, {137}, PageAction::Relayout}, {2, {138}, PageAction::None}};
const EditEntry kImpedanceEdits[] = {{3, {139}}};

constexpr int kIntegratorSelection[] = {1, 2, 4};
const ReadBackRow kIntegratorRows[] = {{1, {83}, PageAction::None}, {2, {88}, PageAction::None}, {4, {23}, PageAction::None}};
// One field fills two parameters: 132 takes the hours and 133, the last value here, the minutes.
const EditEntry kIntegratorEdits[] = {{3, {132}, EditKind::Time, nullptr, 133}};

constexpr int kHarmonicSelection[] = {1, 2, 3, 4, 12};
// Parameter 99 decides the layout, yet its action is None: the table for this page is made with
// alwaysRelayout set, which covers it.
const ReadBackRow kHarmonicRows[] = {{1, {99}, PageAction::None},  {2, {105}, PageAction::None},
                                     {3, {146}, PageAction::None}, {4, {145}, PageAction::None},
                                     {12, {98}, PageAction::None}};
const EditEntry kHarmonicEdits[] = {{5, {103}},  {6, {102}}, {7, {104}}, {8, {147}},
                                    {9, {100}, EditKind::RangeChecked, "Harmonic"},
                                    {10, {101}, EditKind::RangeChecked, "Harmonic series up to"},
                                    {11, {68}},  {13, {97}}};

constexpr int kScopeSelection[] = {2, 3, 5, 6, 7, 8, 9, 10};
const ReadBackRow kScopeRows[] = {{2, {111}, PageAction::None}, {3, {112}, PageAction::None},
                                  {5, {110}, PageAction::None}, {6, {109}, PageAction::None},
                                  {7, {114}, PageAction::None}, {8, {108}, PageAction::None},
                                  {9, {113}, PageAction::None}, {10, {115}, PageAction::None}};
const EditEntry kScopeEdits[] = {{1, {106}}, {4, {107}}};

constexpr int kFluctuatingSelection[] = {1};
const ReadBackRow kFluctuatingRows[] = {{1, {98}, PageAction::None}};
const EditEntry kFluctuatingEdits[] = {{2, {100}, EditKind::RangeChecked, "Harmonic"}, {3, {104}}};

constexpr int kFlickerSelection[] = {1, 5};
// The layout depends on parameter 125, and here too the alwaysRelayout flag of the table stands in
// for an action on the row.
const ReadBackRow kFlickerRows[] = {{5, {124}, PageAction::None}, {1, {125}, PageAction::None}};
const EditEntry kFlickerEdits[] = {{2, {126}, EditKind::RangeChecked, "T Short"},
                                   {3, {127}, EditKind::RangeChecked, "T Long"},
                                   {4, {141}}};

// Takes the arrays by reference so that their lengths come from their types and cannot drift from
// the contents. The table keeps pointers to them, so they must outlive it, as the constants above
// do.
template <size_t S, size_t R, size_t E>
constexpr PageCommandTable Table(int pageId, const int (&selection)[S], const ReadBackRow (&rows)[R],
                                 const EditEntry (&edits)[E], bool everyNotification = false,
                                 bool alwaysRelayout = false)
{
    return {pageId, selection, static_cast<int>(S), rows, static_cast<int>(R), edits, static_cast<int>(E),
            everyNotification, alwaysRelayout};
}
// For pages without edit fields, since an array of length zero cannot be passed. The edits are
// null with a count of 0.
template <size_t S, size_t R>
constexpr PageCommandTable Table(int pageId, const int (&selection)[S], const ReadBackRow (&rows)[R])
{
    return {pageId, selection, static_cast<int>(S), rows, static_cast<int>(R), nullptr, 0};
}

// One table for each page that has a builder below. The more-options page sets everyNotification;
// the Harmonic, Fluctuating Harmonics and Flickermeter pages set alwaysRelayout instead.
const PageCommandTable kTables[] = {
    Table(PageAcqu, kAcquSelection, kAcquRows, kAcquEdits),
    Table(PageAdvancedAcqu, kAdvancedSelection, kAdvancedRows, kAdvancedEdits),
    Table(PageCoupling, kCouplingSelection, kCouplingRows, kCouplingEdits),
    Table(PageRange, kRangeSelection, kRangeRows, kRangeEdits),
    Table(PageDataLog, kDataLogSelection, kDataLogRows, kDataLogEdits),
    Table(PageAppOptions, kAppSelection, kAppRows, kAppEdits),
    Table(PageAux, kAuxSelection, kAuxRows),
    Table(PageSystem, kSystemSelection, kSystemRows),
    Table(PageRmsVoltmeter, kRmsSelection, kRmsRows),
    Table(PagePhaseMeter, kPhaseMeterSelection, kPhaseMeterRows),
    Table(PagePowerAnalyzer, kPowerSelection, kPowerRows, kPowerEdits),
    Table(PagePowerAnalyzerMore, kMoreSelection, kMoreRows, kMoreEdits, true),
    Table(PageImpedanceAnalyzer, kImpedanceSelection, kImpedanceRows, kImpedanceEdits),
    Table(PagePowerIntegrator, kIntegratorSelection, kIntegratorRows, kIntegratorEdits),
    Table(PageHarmonicAnalyzer, kHarmonicSelection, kHarmonicRows, kHarmonicEdits, false, true),
    Table(PageOscilloscope, kScopeSelection, kScopeRows, kScopeEdits),
    Table(PageFluctuatingHarmonics, kFluctuatingSelection, kFluctuatingRows, kFluctuatingEdits, false, true),
    Table(PageFlickermeter, kFlickerSelection, kFlickerRows, kFlickerEdits, false, true),
};

// Fills the panel by page id, so the order of the lines does not matter. Each page needs both its
// builder and its layout: the layout is also used alone, when values are reloaded without creating
// windows.
GroupPanel MakeKzb68Panel()
{
    // Starts with everything null or false, so a page not named below has no builder and shows
    // nothing. The flag modeAdvancedShowsPowerAnalyzer stays false; it counts only for groups
    // without more options.
    GroupPanel group{};
    group.builders[PageAcqu] = BuildAcquPageKzb68;
    group.layouts[PageAcqu] = LayoutAcquPageKzb68;
    group.builders[PageAdvancedAcqu] = BuildAdvancedAcquPageKzb68;
    group.layouts[PageAdvancedAcqu] = LayoutAdvancedAcquPageKzb68;
    group.builders[PageCoupling] = BuildCouplingPageKzb68;
    group.layouts[PageCoupling] = LayoutCouplingPageKzb68;
    group.builders[PageDataLog] = BuildDataLogPageKzb68;
    group.builders[PageAppOptions] = BuildAppOptionsPageKzb68;
    group.layouts[PageAppOptions] = LayoutAppOptionsPageKzb68;
    group.builders[PageAux] = BuildAuxPageKzb68;
    group.layouts[PageAux] = LayoutAuxPageKzb68;
    group.builders[PageSystem] = BuildSystemPageKzb68;
    group.layouts[PageSystem] = LayoutSystemPageKzb68;
    group.builders[PageRange] = BuildRangePageKzb68;
    group.builders[PagePowerAnalyzer] = BuildPowerAnalyzerPageKzb68;
    group.builders[PageOscilloscope] = BuildOscilloscopePageKzb68;
    group.layouts[PageOscilloscope] = LayoutOscilloscopePageKzb68;
    group.builders[PageHarmonicAnalyzer] = BuildHarmonicAnalyzerPageKzb68;
    group.layouts[PageHarmonicAnalyzer] = LayoutHarmonicAnalyzerPageKzb68;
    group.builders[PageFluctuatingHarmonics] = BuildFluctuatingHarmonicsPageKzb68;
    group.layouts[PageFluctuatingHarmonics] = LayoutFluctuatingHarmonicsPageKzb68;
    group.builders[PageFlickermeter] = BuildFlickermeterPageKzb68;
    group.layouts[PageFlickermeter] = LayoutFlickermeterPageKzb68;
    group.builders[PagePowerAnalyzerMore] = BuildPowerAnalyzerMorePageKzb68;
    group.layouts[PagePowerAnalyzerMore] = LayoutPowerAnalyzerMorePageKzb68;
    group.layouts[PagePowerAnalyzer] = LayoutPowerAnalyzerPageKzb68;
    group.builders[PageRmsVoltmeter] = BuildRmsVoltmeterPageKzb68;
    group.layouts[PageRmsVoltmeter] = LayoutRmsVoltmeterPageKzb68;
    group.builders[PagePhaseMeter] = BuildPhaseMeterPageKzb68;
    group.layouts[PagePhaseMeter] = LayoutPhaseMeterPageKzb68;
    group.builders[PageImpedanceAnalyzer] = BuildImpedanceAnalyzerPageKzb68;
    group.layouts[PageImpedanceAnalyzer] = LayoutImpedanceAnalyzerPageKzb68;
    group.builders[PagePowerIntegrator] = BuildPowerIntegratorPageKzb68;
    group.layouts[PagePowerIntegrator] = LayoutPowerIntegratorPageKzb68;
    group.layouts[PageRange] = LayoutRangePageKzb68;
    group.layouts[PageDataLog] = LayoutDataLogPageKzb68;
    group.hasMoreOptions = true;
    // Modes 0 to 8 have pages of their own here, in step with the nine entries of kModePageIds.
    group.highestMode = 8;
    group.tables = kTables;
    group.tableCount = static_cast<int>(std::size(kTables));
    return group;
}

}  // namespace

// Filled by a function call at program start, after kTables above it in the same file. Start-up
// code of another source file must not rely on it being ready. The extern declaration in the
// header lets other files use it although it is const.
const GroupPanel Kzb68Panel = MakeKzb68Panel();

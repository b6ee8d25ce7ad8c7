// The KZB68 group: the instrument-less default group and the series without
// a group of their own. Page descriptions, layouts and command tables.
#include <cstdio>

#include "config/instrument_config.h"
#include "frame/controls.h"
#include "frame/ui_labels.h"
#include "link/connection.h"
#include "link/slots.h"
#include "panel/group_panels.h"
#include "panel/page_frame.h"
#include "panel/phase_range.h"

namespace {

int Value(int param) { return CurrentPanelConfig() ? CurrentPanelConfig()->GetParameterInfo(param).value : 0; }
int PhaseCount() { return InstrumentSlots[CurrentSlotIndex].phaseCount; }

// ---------------------------------------------------------------------------
// Acquisition

constexpr int kAcquParams[16] = {82, 13, 12, 14, 15, 38, 190, 214, 40, 52, 52, 11, 69, 130, 53, 0};
constexpr int kAcquKinds[16] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 0, 0};
constexpr int kAcquLoads[] = {0, 7, 6, 1, 2, 3, 4, 5, 8, 14, 9, 10, 12, 13, -1};

// Low Frequency follows the application mode: "PWM Motor Drive" has its own.
int LowFrequencyParam() { return Value(70) == 1 ? 73 : 11; }

void AcquOptionLists(instrument_config& config)
{
    static const char* const kWirings[] = {"Single Phase 1",   "2 Phase 2 Wattmeter", "3 Phase 2 Wattmeter",
                                           "3 Phase 3 Wattmeter", "Single Phase 2",  "Single Phase 3",
                                           "3 Phase 2 Wattmeter + Phase 3", "Independent"};
    OptionList wirings;
    const int phases = PhaseCount();
    if (phases == 1) {
        wirings = {kWirings[0]};
    } else if (phases == 2) {
        wirings = {kWirings[0], kWirings[1], kWirings[2], kWirings[4], kWirings[7]};
    } else {
        wirings.assign(std::begin(kWirings), std::end(kWirings));
    }
    ReplaceOptionsAndFill(config, 82, wirings, PageAcqu, 0);

    static const char* const kPhases[] = {"Phase 1", "Phase 2", "Phase 3", "Phase 4", "Phase 5", "Phase 6"};
    const int w = config.GetParameterInfo(82).value;
    int first = 0, last = 0;
    GetPhaseRange(InstrumentSlots[CurrentSlotIndex], w, 0, 0, &first, &last);
    if (phases >= 3 && w == 6) --last;
    OptionList phaseList;
    for (int n = first; n >= 1 && n <= last && n <= 6; ++n) phaseList.push_back(kPhases[n - 1]);
    ReplaceOptionsAndFill(config, 40, phaseList, PageAcqu, 8);
}

void AcquSpecialLoads(instrument_config& config) { LoadSlotValue(config, PageAcqu, 11, LowFrequencyParam(), KindCombo); }

void LayoutAcquPageKzb68()
{
    ConfigPageIndex = 0;
    ClearConfigGrid();
    const int n = PhaseCount();
    const int w = Value(82);
    int row = 0;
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
    const bool phaseRow = w != 0 && !(n == 2 && w == 3) && !(n >= 3 && w == 4) && !(n >= 3 && w == 5) &&
                          !(n == 2 && w == 4) && !(n == 3 && w == 7);
    place(8, phaseRow);
    place(14, true);
    place(6, (n == 2 && w == 4) || (n == 3 && w == 7));
    place(7, (n >= 3 && w == 6) || (n == 2 && w == 4) || (n == 3 && w == 7));
    place(9, true);
    place(11, true);
    place(12, Value(11) != 0 || Value(73) != 0);
    if (HWND advanced = FindControl(13023)) {
        SetWindowTextA(advanced, UiLabelTexts[LabelAdvancedOptions]);
        ShowWindow(advanced, row >= kGridRowCount ? SW_HIDE : SW_SHOWNORMAL);
    }
}

const PageSpec kAcquSpec = {PageAcqu, "Acquisition Control", "Advanced Options >", true, 13011, 16, kAcquParams,
                            kAcquKinds, kAcquLoads, AcquOptionLists, AcquSpecialLoads, LayoutAcquPageKzb68, true,
                            true};

void BuildAcquPageKzb68(HWND panel) { BuildConfigPage(panel, kAcquSpec); }

// ---------------------------------------------------------------------------
// Advanced Acquisition

constexpr int kAdvancedParams[7] = {49, 10, 7, 48, 197, 143, 136};
constexpr int kAdvancedKinds[7] = {0, 0, 0, 2, 0, 0, 0};
constexpr int kAdvancedLoads[] = {0, 1, 2, 4, 5, 6, -1};

// "Dynamic" lock keeps its frequency in Minimum Frequency.
void AdvancedSpecialLoads(instrument_config& config)
{
    LoadSlotValue(config, PageAdvancedAcqu, 3, config.GetParameterInfo(7).value == 2 ? 69 : 48, KindEdit);
}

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
constexpr int kCouplingKinds[12] = {0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 2};
constexpr int kCouplingLoads[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, -1};

// The phase's Bandwidth list follows its coupling and the current shunt.
void CouplingOptionLists(instrument_config& config)
{
    const uint32_t shunt = InstrumentSlots[CurrentSlotIndex].currentOption;
    const bool lowCurrent = shunt == 1 || shunt == 2;
    for (int phase = 0; phase < 3; ++phase) {
        const int coupling = kCouplingParams[4 * phase];
        const int bandwidth = kCouplingParams[4 * phase + 1];
        const bool ac = config.GetParameterInfo(coupling).value == 1;
        OptionList list;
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
    const bool independent = Value(22) != 0;
    const bool phase2 = (n == 2 && w == 4) || (n == 3 && w == 7) ||
                        (independent && ((n >= 2 && (w == 1 || w == 2)) || (n >= 3 && (w == 3 || w == 6))));
    const bool phase3 = (n == 3 && w == 7) || (n >= 3 && w == 6) || (independent && n >= 3 && w == 3);
    // A phase's block starts at the top of a grid column.
    auto block = [](int firstRow, int phase) {
        const int base = 4 * phase;
        for (int k = 0; k < 3; ++k) PlaceSlot(firstRow + k, PageCoupling, base + k);
        if (Value(kCouplingParams[base + 2]) != 0) PlaceSlot(firstRow + 3, PageCoupling, base + 3);
    };
    block(0, 0);
    if (phase2) block(5, 1);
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
    if ((n == 2 && w == 4) || (n == 3 && w == 7)) PlaceSlot(row++, PageDataLog, 10);
    PlaceSlot(row++, PageDataLog, 3);
    if (Value(60) == 1) return;
    for (int slot = 4; slot <= 7; ++slot) PlaceSlot(row++, PageDataLog, slot);
}

const PageSpec kDataLogSpec = {PageDataLog, "Data Log", "Advanced Options >", false, 13014, 11, kDataLogParams,
                               kDataLogKinds, kDataLogLoads, nullptr, nullptr, LayoutDataLogPageKzb68, false, false};

void BuildDataLogPageKzb68(HWND panel) { BuildConfigPage(panel, kDataLogSpec); }

// ---------------------------------------------------------------------------
// Command tables of the set-up pages

int LowFrequencyRule(const PanelContext& c) { return c.config->GetParameterInfo(70).value == 1 ? 73 : 11; }

constexpr int kAcquSelection[] = {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14};
const ReadBackRow kAcquRows[] = {
    {0, {82}, PageAction::Rebuild},    {7, {214}, PageAction::None},     {6, {190}, PageAction::None},
    {1, {13}, PageAction::Relayout},   {3, {14}, PageAction::Relayout},  {4, {15}, PageAction::None},
    {5, {38}, PageAction::Relayout},   {8, {40}, PageAction::None},      {14, {53}, PageAction::None},
    {9, {52}, PageAction::Relayout},   {11, {11, LowFrequencyRule}, PageAction::Relayout},
};
const EditEntry kAcquEdits[] = {{2, {12}}, {12, {69}}, {13, {130}}};

int AdvancedFrequencyRule(const PanelContext& c) { return c.config->GetParameterInfo(7).value == 2 ? 69 : 48; }

constexpr int kAdvancedSelection[] = {0, 1, 2, 4, 5, 6};
const ReadBackRow kAdvancedRows[] = {
    {0, {49}, PageAction::None}, {1, {10}, PageAction::None},  {4, {197}, PageAction::None},
    {5, {143}, PageAction::None}, {6, {136}, PageAction::None}, {2, {7}, PageAction::Rebuild},
};
const EditEntry kAdvancedEdits[] = {{3, {48, AdvancedFrequencyRule}}};

constexpr int kCouplingSelection[] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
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
    return Phase1 + (c.rangeSubpage == 0 ? 0 : c.rangeSubpage == 1 ? 152 : 176);
}
constexpr int kRangeSelection[] = {0, 1, 2, 5, 6, 7, 11, 12, 13};
const ReadBackRow kRangeRows[] = {
    {0, {24, RangePhase<24>}, PageAction::Rebuild}, {1, {28, RangePhase<28>}, PageAction::None},
    {2, {26, RangePhase<26>}, PageAction::None},    {5, {25, RangePhase<25>}, PageAction::Rebuild},
    {6, {29, RangePhase<29>}, PageAction::None},    {7, {27, RangePhase<27>}, PageAction::None},
};
const EditEntry kRangeEdits[] = {{3, {32, RangePhase<32>}}, {4, {34, RangePhase<34>}}, {8, {33, RangePhase<33>}},
                                 {9, {35, RangePhase<35>}}, {10, {39, RangePhase<39>}}};

constexpr int kDataLogSelection[] = {0, 3, 4, 5, 6, 7, 9, 10};
const ReadBackRow kDataLogRows[] = {
    {0, {58}, PageAction::Relayout}, {3, {60}, PageAction::Relayout}, {4, {54}, PageAction::None},
    {5, {55}, PageAction::None},     {6, {56}, PageAction::None},     {7, {57}, PageAction::None},
    {10, {23}, PageAction::None},
};
const EditEntry kDataLogEdits[] = {{1, {59}}};

template <size_t S, size_t R, size_t E>
constexpr PageCommandTable Table(int pageId, const int (&selection)[S], const ReadBackRow (&rows)[R],
                                 const EditEntry (&edits)[E])
{
    return {pageId, selection, static_cast<int>(S), rows, static_cast<int>(R), edits, static_cast<int>(E)};
}

const PageCommandTable kTables[] = {
    Table(PageAcqu, kAcquSelection, kAcquRows, kAcquEdits),
    Table(PageAdvancedAcqu, kAdvancedSelection, kAdvancedRows, kAdvancedEdits),
    Table(PageCoupling, kCouplingSelection, kCouplingRows, kCouplingEdits),
    Table(PageRange, kRangeSelection, kRangeRows, kRangeEdits),
    Table(PageDataLog, kDataLogSelection, kDataLogRows, kDataLogEdits),
};

GroupPanel MakeKzb68Panel()
{
    GroupPanel group{};
    group.builders[PageAcqu] = BuildAcquPageKzb68;
    group.layouts[PageAcqu] = LayoutAcquPageKzb68;
    group.builders[PageAdvancedAcqu] = BuildAdvancedAcquPageKzb68;
    group.layouts[PageAdvancedAcqu] = LayoutAdvancedAcquPageKzb68;
    group.builders[PageCoupling] = BuildCouplingPageKzb68;
    group.layouts[PageCoupling] = LayoutCouplingPageKzb68;
    group.builders[PageDataLog] = BuildDataLogPageKzb68;
    group.layouts[PageDataLog] = LayoutDataLogPageKzb68;
    group.hasMoreOptions = true;
    group.highestMode = 8;
    group.tables = kTables;
    group.tableCount = static_cast<int>(std::size(kTables));
    return group;
}

}  // namespace

const GroupPanel Kzb68Panel = MakeKzb68Panel();

// The series groups' command tables: one table per page and group, shared
// between groups wherever their rows are the same, read by the one engine.
#include <initializer_list>
#include <iterator>
#include <vector>

#include "config/instrument_config.h"
#include "panel/group_panels.h"
#include "panel/series_pages.h"

namespace {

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

// The noise filters come last: the KZB62 class has none. (Several tables
// below put last what a group leaves out, so that its table is the first
// rows of the KZB68 group's.)
constexpr int kCouplingSelection[] = {0, 1, 4, 5, 8, 9, 2, 6, 10};
const ReadBackRow kCouplingRows[] = {
    {0, {30}, PageAction::Rebuild},    {1, {31}, PageAction::None},      {4, {182}, PageAction::Rebuild},
    {5, {183}, PageAction::None},      {8, {206}, PageAction::Rebuild},  {9, {207}, PageAction::None},
    {2, {36}, PageAction::Relayout},   {6, {188}, PageAction::Relayout}, {10, {212}, PageAction::Relayout},
};
const EditEntry kCouplingEdits[] = {{3, {37}}, {7, {189}}, {11, {213}}};

// The Range page works on the phase it shows: phase 2 and 3 twins are the
// phase 1 number plus 152 and plus 176.
template <int Phase1>
int RangePhase(const PanelContext& c)
{
    return Phase1 + (c.rangeSubpage == 0 ? 0 : c.rangeSubpage == 1 ? 152 : 176);
}
// Slot 14 is the KZB61 and KZB64 groups' only.
constexpr int kRangeSelection[] = {0, 1, 2, 5, 6, 7, 11, 12, 13, 14};
constexpr int kRangeSelectionWithout14 = 9;
// The phases' rows between the KZB62 group's Range Lock and the dual-screen
// series' Independent Range, each one setting for all phases; a change of
// Independent Range shows the page again from its first phase.
const ReadBackRow kRangeRows[] = {
    {11, {94}, PageAction::None},
    {0, {24, RangePhase<24>}, PageAction::Rebuild}, {1, {28, RangePhase<28>}, PageAction::None},
    {2, {26, RangePhase<26>}, PageAction::None},    {5, {25, RangePhase<25>}, PageAction::Rebuild},
    {6, {29, RangePhase<29>}, PageAction::None},    {7, {27, RangePhase<27>}, PageAction::None},
    {14, {22}, PageAction::None, nullptr, false, Objects::BothWhenOneGroup, true},
};
constexpr int kRangePhaseRows = 6;
const EditEntry kRangeEdits[] = {{3, {32, RangePhase<32>}}, {4, {34, RangePhase<34>}}, {8, {33, RangePhase<33>}},
                                 {9, {35, RangePhase<35>}}, {10, {39, RangePhase<39>}}};

constexpr int kDataLogSelection[] = {0, 3, 4, 5, 6, 7, 9, 10};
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
// The KZB62 class has no Phase Angle Reference; the dual-screen series keeps
// Independent Range on its Range page.
const ReadBackRow kSystemRows[] = {{7, {117}, PageAction::None}, {0, {6}, PageAction::None},
                                   {1, {5}, PageAction::None},   {2, {9}, PageAction::None},
                                   {3, {4}, PageAction::None},   {4, {50}, PageAction::None},
                                   {5, {119}, PageAction::None}, {6, {22}, PageAction::None}};

// Mode pages. The Mode box (slot 0) is the engine's own.
constexpr int kRmsSelection[] = {1, 2, 5};
// Crest Factor first and Last Line last: the KZB61 group has only Last Line,
// the dual-screen series both.
const ReadBackRow kRmsRows[] = {{5, {218}, PageAction::None}, {1, {144}, PageAction::None},
                                {2, {140}, PageAction::None}, {3, {143}, PageAction::None}};

constexpr int kPhaseMeterSelection[] = {1, 2, 3, 4};
const ReadBackRow kPhaseMeterRows[] = {{4, {150}, PageAction::None},
                                       {1, {13}, PageAction::None},
                                       {2, {14}, PageAction::Relayout},
                                       {3, {15}, PageAction::None}};

// Slot 12 and the torque and speed fields are the dual-screen series' only.
constexpr int kPowerSelection[] = {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12};
constexpr int kPowerSelectionWithout12 = 10;
const ReadBackRow kPowerRows[] = {
    {1, {92}, PageAction::None},  {2, {91}, PageAction::None}, {4, {89}, PageAction::None},
    {5, {135}, PageAction::None}, {6, {134}, PageAction::None}, {7, {93}, PageAction::None},
    {9, {131}, PageAction::None}, {8, {90}, PageAction::None},
    // The KZB61 group's display lines.
    {10, {142}, PageAction::Relayout}, {11, {141}, PageAction::Relayout},
    {12, {84}, PageAction::Relayout},
};
constexpr int kPowerRowsWithoutLines = 8;
// The third scale factor holds for the pulsed torque settings.
int ScaleFactorRule(const PanelContext& c)
{
    const int torque = c.config->GetParameterInfo(84).value;
    return torque == 2 || torque == 4 ? 87 : 86;
}
const EditEntry kPowerEdits[] = {
    {3, {100}, EditKind::RangeChecked, "Harmonic"},
    {13, {95}}, {14, {85}}, {15, {96}}, {16, {86, ScaleFactorRule}},
};

constexpr int kMoreSelection[] = {0, 2};
const ReadBackRow kMoreRows[] = {{0, {38}, PageAction::Relayout}, {2, {84}, PageAction::Rebuild}};
const EditEntry kMoreEdits[] = {{1, {130}}, {3, {95}}, {4, {85}}, {5, {96}}, {6, {86, ScaleFactorRule}}};

// Leaving for or returning from "PWM Motor Drive" sets the acquisition up
// for it, or back.
// (Application 1 is "PWM Motor Drive", in the KZB61 class "Lighting
// Ballast"; that class has no input bandwidth to preset.)
bool PresetApplication(const PanelContext& context, int32_t newValue, bool bandwidth)
{
    instrument_config& config = *context.config;
    const bool toPwm = newValue == 1;
    if (!toPwm && !(newValue == 0 && config.GetParameterInfo(70).value == 1)) return false;
    const int32_t on = toPwm ? 1 : 0;
    const int32_t lock = toPwm ? 2 : 0;
    config.SetValueFromInt(15, &on);
    config.SetValueFromInt(73, &on);
    config.SetValueFromText(69, toPwm ? "0.500" : "1.00");
    config.SetValueFromInt(7, &lock);
    if (bandwidth) config.SetValueFromInt(31, &on);
    return true;
}
bool ApplicationPresets(const PanelContext& context, int32_t newValue)
{
    return PresetApplication(context, newValue, true);
}
bool ApplicationPresets61(const PanelContext& context, int32_t newValue)
{
    return PresetApplication(context, newValue, false);
}

constexpr int kAppSelection[] = {0, 1, 2, 3, 4, 5, 6, 7, 12, 14, 15, 16, 17, 18, 22, 25, 26, 27, 31, 34, 35, 36, 37};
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
const EditEntry kIntegratorEdits[] = {{3, {132}, EditKind::Time, nullptr, 133}};

constexpr int kHarmonicSelection[] = {1, 2, 3, 4, 12};
const ReadBackRow kHarmonicRows[] = {{1, {99}, PageAction::None},  {4, {145}, PageAction::None},
                                     {3, {146}, PageAction::None}, {2, {105}, PageAction::None},
                                     {12, {98}, PageAction::None}};
const EditEntry kHarmonicEdits[] = {{5, {103}},
                                    {6, {102}},
                                    {9, {100}, EditKind::RangeChecked, "Harmonic"},
                                    {10, {101}, EditKind::RangeChecked, "Harmonic series up to"},
                                    {7, {104}},
                                    {8, {147}},
                                    {11, {68}},
                                    {13, {97}}};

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
const ReadBackRow kFlickerRows[] = {{5, {124}, PageAction::None}, {1, {125}, PageAction::None}};
const EditEntry kFlickerEdits[] = {{2, {126}, EditKind::RangeChecked, "T Short"},
                                   {3, {127}, EditKind::RangeChecked, "T Long"},
                                   {4, {141}}};

template <size_t S, size_t R, size_t E>
constexpr PageCommandTable Table(int pageId, const int (&selection)[S], const ReadBackRow (&rows)[R],
                                 const EditEntry (&edits)[E], bool everyNotification = false,
                                 bool alwaysRelayout = false)
{
    return {pageId, selection, static_cast<int>(S), rows, static_cast<int>(R), edits, static_cast<int>(E),
            everyNotification, alwaysRelayout};
}
template <size_t S, size_t R>
constexpr PageCommandTable Table(int pageId, const int (&selection)[S], const ReadBackRow (&rows)[R])
{
    return {pageId, selection, static_cast<int>(S), rows, static_cast<int>(R), nullptr, 0};
}

// The KZB65 group: the compliance-test applications and their rows are not
// there, and Device re-lays out before the inrush switch rows.
const ReadBackRow kAppRows65[] = {
    {0, {70}, PageAction::Relayout, ApplicationPresets},
    {1, {80}, PageAction::Relayout},   {2, {144}, PageAction::Relayout}, {3, {72}, PageAction::None},
    {25, {122}, PageAction::Relayout}, {27, {129}, PageAction::None},    {26, {128}, PageAction::None},
    {4, {71}, PageAction::None},       {5, {38}, PageAction::Relayout},
    {6, {73}, PageAction::Relayout, nullptr, true},
    {7, {84}, PageAction::Rebuild},    {12, {93}, PageAction::None},      {14, {52}, PageAction::None},
    {34, {28}, PageAction::None},      {35, {26}, PageAction::None},      {36, {29}, PageAction::None},
    {37, {27}, PageAction::None},
};
const EditEntry kAppEdits65[] = {
    {8, {85}},  {9, {95}},  {10, {86, ScaleFactorRule}}, {11, {96}}, {13, {69}}, {21, {103}}, {28, {130}},
    {32, {100}, EditKind::RangeChecked, "Harmonic"},
    {33, {101}, EditKind::RangeChecked, "Harmonic series up to"},
    {24, {68}},  // not in the KZB62 class
};


// A table cut to the first entries of its selection set, rows and edits
// (-1: all of them), its rows from firstRow on.
constexpr PageCommandTable Narrow(PageCommandTable table, int selections, int rows, int edits, int firstRow = 0)
{
    if (selections >= 0) table.selectionCount = selections;
    table.rows += firstRow;
    table.rowCount = rows >= 0 ? rows : table.rowCount - firstRow;
    if (edits >= 0) table.editCount = edits;
    return table;
}

const PageCommandTable kTables[] = {
    Table(PageAcqu, kAcquSelection, kAcquRows, kAcquEdits),
    Table(PageAdvancedAcqu, kAdvancedSelection, kAdvancedRows, kAdvancedEdits),
    Table(PageCoupling, kCouplingSelection, kCouplingRows, kCouplingEdits),
    Narrow(Table(PageRange, kRangeSelection, kRangeRows, kRangeEdits), kRangeSelectionWithout14, kRangePhaseRows, -1,
           1),
    Table(PageDataLog, kDataLogSelection, kDataLogRows, kDataLogEdits),
    Table(PageAppOptions, kAppSelection, kAppRows, kAppEdits),
    Table(PageAux, kAuxSelection, kAuxRows),
    Table(PageSystem, kSystemSelection, kSystemRows),
    Narrow(Table(PageRmsVoltmeter, kRmsSelection, kRmsRows), -1, 3, -1),
    Table(PagePhaseMeter, kPhaseMeterSelection, kPhaseMeterRows),
    Narrow(Table(PagePowerAnalyzer, kPowerSelection, kPowerRows, kPowerEdits), kPowerSelectionWithout12,
           kPowerRowsWithoutLines, 1),
    Table(PagePowerAnalyzerMore, kMoreSelection, kMoreRows, kMoreEdits, true),
    Table(PageImpedanceAnalyzer, kImpedanceSelection, kImpedanceRows, kImpedanceEdits),
    Table(PagePowerIntegrator, kIntegratorSelection, kIntegratorRows, kIntegratorEdits),
    Table(PageHarmonicAnalyzer, kHarmonicSelection, kHarmonicRows, kHarmonicEdits, false, true),
    Table(PageOscilloscope, kScopeSelection, kScopeRows, kScopeEdits),
    Table(PageFluctuatingHarmonics, kFluctuatingSelection, kFluctuatingRows, kFluctuatingEdits, false, true),
    Table(PageFlickermeter, kFlickerSelection, kFlickerRows, kFlickerEdits, false, true),
};


// Whether a group has a page: the mode pages up to its highest Mode with a
// page of its own, the more-options page where it has one.
bool GroupHasPage(int pageId, bool hasMoreOptions, int highestMode)
{
    if (pageId == PagePowerAnalyzerMore) return hasMoreOptions;
    for (int mode = highestMode + 1; mode < static_cast<int>(std::size(kModePageIds)); ++mode)
        if (kModePageIds[mode] == pageId) return false;
    return true;
}

// The KZB68 group's table of a page, cut as Narrow does.
PageCommandTable Kzb68Narrowed(int pageId, int selections, int rows, int edits, int firstRow = 0)
{
    for (const PageCommandTable& table : kTables)
        if (table.pageId == pageId) return Narrow(table, selections, rows, edits, firstRow);
    return {};
}

// A group's tables: the KZB68 group's tables of the pages the group has, each
// replaced by the group's own where it gives one.
std::vector<PageCommandTable> GroupTables(std::initializer_list<PageCommandTable> own, bool hasMoreOptions,
                                          int highestMode)
{
    std::vector<PageCommandTable> tables;
    for (const PageCommandTable& base : kTables) {
        if (!GroupHasPage(base.pageId, hasMoreOptions, highestMode)) continue;
        const PageCommandTable* chosen = &base;
        for (const PageCommandTable& table : own)
            if (table.pageId == base.pageId) chosen = &table;
        tables.push_back(*chosen);
    }
    return tables;
}

const std::vector<PageCommandTable> kTables68(std::begin(kTables), std::end(kTables));
const std::vector<PageCommandTable> kTables65 = GroupTables(
    {
        Table(PageAppOptions, kAppSelection, kAppRows65, kAppEdits65),
        Kzb68Narrowed(PageHarmonicAnalyzer, -1, 3, -1),
    },
    true, 6);

// The KZB62 group: two rows a phase on the Coupling page, fewer settings on
// most pages, no presets.
const ReadBackRow kAcquRows62[] = {
    {0, {82}, PageAction::Rebuild},   {1, {13}, PageAction::Relayout},  {3, {14}, PageAction::Relayout},
    {4, {15}, PageAction::None},      {5, {40}, PageAction::Relayout},  {6, {190}, PageAction::None},
    {7, {214}, PageAction::None},     {8, {39}, PageAction::None},      {9, {54}, PageAction::Relayout},
    {10, {71}, PageAction::None},     {11, {11, LowFrequencyRule}, PageAction::Relayout},
    {14, {53}, PageAction::None},
};
constexpr int kAdvancedSelection62[] = {0, 1, 2, 4};
const ReadBackRow kAdvancedRows62[] = {{0, {49}, PageAction::None}, {1, {10}, PageAction::None},
                                       {2, {7}, PageAction::Rebuild}, {4, {60}, PageAction::None}};
constexpr int kDataLogSelection62[] = {0, 9};
const ReadBackRow kDataLogRows62[] = {{0, {58}, PageAction::Relayout}, {9, {60}, PageAction::None}};
constexpr int kAppSelection62[] = {0, 1, 3, 4, 5, 6, 7, 12, 14, 25, 26, 27, 34, 35, 36, 37};
const ReadBackRow kAppRows62[] = {
    {0, {70}, PageAction::Relayout},   {1, {80}, PageAction::Relayout},  {3, {72}, PageAction::None},
    {4, {71}, PageAction::None},       {5, {40}, PageAction::Relayout},  {6, {73}, PageAction::Relayout},
    {7, {84}, PageAction::Rebuild},    {12, {93}, PageAction::None},     {14, {54}, PageAction::None},
    {25, {122}, PageAction::Relayout}, {26, {128}, PageAction::None},    {27, {129}, PageAction::None},
    {34, {28}, PageAction::None},      {35, {26}, PageAction::None},     {36, {29}, PageAction::None},
    {37, {27}, PageAction::None},
};
constexpr int kAuxSelection62[] = {0, 1, 2, 3, 4, 7};
const ReadBackRow kAuxRows62[] = {{0, {3}, PageAction::Relayout}, {1, {122}, PageAction::Relayout},
                                  {2, {128}, PageAction::None},   {3, {129}, PageAction::None},
                                  {4, {81}, PageAction::None},    {7, {136}, PageAction::None}};
constexpr int kRmsSelection62[] = {4};
const ReadBackRow kRmsRows62[] = {{4, {5}, PageAction::None}};
const ReadBackRow kPhaseMeterRows62[] = {{4, {150}, PageAction::None}};
const EditEntry kPhaseMeterEdits62[] = {{5, {148}}};

const std::vector<PageCommandTable> kTables62 = GroupTables(
    {
        Table(PageAcqu, kAcquSelection, kAcquRows62, kAcquEdits),
        Table(PageAdvancedAcqu, kAdvancedSelection62, kAdvancedRows62, kAdvancedEdits),
        Kzb68Narrowed(PageCoupling, 6, 6, 0),
        Narrow(Table(PageRange, kRangeSelection, kRangeRows, kRangeEdits), kRangeSelectionWithout14,
               kRangePhaseRows + 1, 4),
        Table(PageDataLog, kDataLogSelection62, kDataLogRows62, kDataLogEdits),
        Narrow(Table(PageAppOptions, kAppSelection62, kAppRows62, kAppEdits65), -1, -1, 9),
        Table(PageAux, kAuxSelection62, kAuxRows62),
        Kzb68Narrowed(PageSystem, -1, 7, -1, 1),
        Table(PageRmsVoltmeter, kRmsSelection62, kRmsRows62),
        Table(PagePhaseMeter, kPhaseMeterSelection, kPhaseMeterRows62, kPhaseMeterEdits62),
        Kzb68Narrowed(PagePowerAnalyzer, -1, kPowerRowsWithoutLines - 1, -1),  // no Input Compensation
        Kzb68Narrowed(PageImpedanceAnalyzer, -1, 1, -1),
        Kzb68Narrowed(PagePowerIntegrator, 2, 2, -1),
        Kzb68Narrowed(PageHarmonicAnalyzer, -1, 1, 4),
        Kzb68Narrowed(PageOscilloscope, -1, 7, -1),
    },
    false, 6);

// The KZB61 group: no input bandwidth, the Frequency Lock's frequency always
// in 48, display lines that choose the Power Analyzer rows.
const ReadBackRow kAdvancedRows61[] = {{0, {49}, PageAction::None}, {1, {10}, PageAction::None},
                                       {6, {136}, PageAction::None}, {2, {7}, PageAction::Rebuild}};
const EditEntry kAdvancedEdits61[] = {{3, {48}}};
const ReadBackRow kCouplingRows61[] = {
    {0, {30}, PageAction::Rebuild},  {2, {36}, PageAction::Relayout}, {4, {182}, PageAction::Rebuild},
    {6, {188}, PageAction::Relayout}, {8, {206}, PageAction::Rebuild}, {10, {212}, PageAction::Relayout},
};
const ReadBackRow kAppRows61[] = {
    {0, {70}, PageAction::Relayout, ApplicationPresets61},
    {1, {80}, PageAction::Relayout},   {2, {144}, PageAction::Relayout}, {3, {72}, PageAction::None},
    {25, {122}, PageAction::Relayout}, {26, {128}, PageAction::None},    {27, {129}, PageAction::None},
    {5, {38}, PageAction::Relayout},   {6, {73}, PageAction::Relayout, nullptr, true},
    {7, {84}, PageAction::Rebuild},    {12, {93}, PageAction::None},      {14, {52}, PageAction::None},
    {34, {28}, PageAction::None},      {35, {26}, PageAction::None},      {36, {29}, PageAction::None},
    {37, {27}, PageAction::None},
};
const EditEntry kAppEdits61[] = {
    {8, {85}}, {9, {95}}, {10, {86}}, {11, {96}}, {13, {69}}, {21, {103}}, {38, {130}},
    {32, {100}, EditKind::RangeChecked, "Harmonic"},
    {33, {101}, EditKind::RangeChecked, "Harmonic series up to"},
};
constexpr int kRmsSelection61[] = {1, 2, 3};
const ReadBackRow kImpedanceRows61[] = {{1, {137}, PageAction::None}, {2, {138}, PageAction::None}};

const std::vector<PageCommandTable> kTables61 = GroupTables(
    {
        Kzb68Narrowed(PageAcqu, -1, -1, 2),
        Table(PageAdvancedAcqu, kAdvancedSelection, kAdvancedRows61, kAdvancedEdits61),
        Table(PageCoupling, kCouplingSelection, kCouplingRows61, kCouplingEdits),
        Narrow(Table(PageRange, kRangeSelection, kRangeRows, kRangeEdits), -1, kRangePhaseRows, 4, 1),
        Kzb68Narrowed(PageDataLog, 7, 6, -1),
        Table(PageAppOptions, kAppSelection, kAppRows61, kAppEdits61),
        Kzb68Narrowed(PageAux, -1, 4, -1, 1),
        Narrow(Table(PageRmsVoltmeter, kRmsSelection61, kRmsRows), -1, 3, -1, 1),
        Narrow(Table(PagePowerAnalyzer, kPowerSelection, kPowerRows, kPowerEdits), kPowerSelectionWithout12,
               kPowerRowsWithoutLines + 2, 1),
        Table(PageImpedanceAnalyzer, kImpedanceSelection, kImpedanceRows61, kImpedanceEdits),
        Kzb68Narrowed(PagePowerIntegrator, 2, 2, -1),
        Kzb68Narrowed(PageHarmonicAnalyzer, -1, 1, 5),
    },
    false, 6);

// The dual-screen series: settings of both screen groups or of the one on
// show, page by page; a new Wiring drops the frequency reference phase, a new
// Grouping presets each screen group's Wiring on four channels.
bool WiringPresets64(const PanelContext& context, int32_t)
{
    const int32_t first = 0;
    context.config->SetValueFromInt(40, &first);
    return true;
}

bool GroupingPresets64(const PanelContext& context, int32_t grouping)
{
    if (context.phaseCount != 4) return false;
    // Wiring of screen group 0 and 1 by the new grouping.
    const int32_t wirings[3][2] = {{0, 3}, {2, 2}, {3, 0}};
    const int32_t* pair = wirings[grouping == 0 ? 0 : grouping == 1 ? 1 : 2];
    for (int group = 0; group < 2; ++group) {
        instrument_config* target = context.screenGroups[group];
        if (target) target->SetValueFromInt(82, &pair[group]);
    }
    return true;
}

constexpr int kAcquSelection64[] = {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15};
const ReadBackRow kAcquRows64[] = {
    {0, {82}, PageAction::Rebuild, WiringPresets64},
    {15, {23}, PageAction::Rebuild, GroupingPresets64},
    {7, {214}, PageAction::None},     {6, {190}, PageAction::None},     {1, {13}, PageAction::Relayout},
    {3, {14}, PageAction::Relayout},  {4, {15}, PageAction::None},      {5, {38}, PageAction::Relayout},
    {8, {40}, PageAction::None, nullptr, true},
    {14, {53}, PageAction::None},     {9, {52}, PageAction::Relayout},
    {11, {11, LowFrequencyRule}, PageAction::Relayout},
};
constexpr int kAcquBoth64[] = {23};
constexpr int kDataLogBoth64[] = {58, 59, 60};
const EditEntry kAppEdits64[] = {
    {8, {85}},  {9, {95}},  {10, {86, ScaleFactorRule}}, {11, {96}}, {13, {69}}, {21, {103}}, {38, {130}},
    {32, {100}, EditKind::RangeChecked, "Harmonic"},
    {33, {101}, EditKind::RangeChecked, "Harmonic series up to"},
};
constexpr int kAppBoth64[] = {80, 144, 122, 128, 129, 84, 85, 95, 86, 87, 96};
constexpr int kAuxBoth64[] = {122, 128, 129, 123, 219};
constexpr int kSystemBoth64[] = {6, 5, 9, 4, 50, 119, 117};
constexpr int kRmsSelection64[] = {1, 2, 3, 5};
constexpr int kRmsBoth64[] = {144, 140, 143};
constexpr int kPhaseMeterBoth64[] = {150};
constexpr int kPowerBoth64[] = {92, 91, 135, 90, 131, 142, 141, 84, 95, 85, 96, 86, 87};
constexpr int kImpedanceBoth64[] = {137, 138, 139};
constexpr int kIntegratorBoth64[] = {83, 88, 132};
constexpr int kHarmonicBoth64[] = {99, 103, 102, 104, 100, 101};

template <size_t N>
PageCommandTable Both(PageCommandTable table, const int (&params)[N])
{
    table.bothParams = params;
    table.bothCount = static_cast<int>(N);
    return table;
}

const std::vector<PageCommandTable> kTables64 = GroupTables(
    {
        Both(Table(PageAcqu, kAcquSelection64, kAcquRows64, kAcquEdits, false, false), kAcquBoth64),
        Table(PageAdvancedAcqu, kAdvancedSelection, kAdvancedRows61, kAdvancedEdits61),
        Narrow(Table(PageRange, kRangeSelection, kRangeRows, kRangeEdits), -1, kRangePhaseRows + 1, 4, 1),
        Both(Kzb68Narrowed(PageDataLog, 7, 2, -1), kDataLogBoth64),
        Both(Table(PageAppOptions, kAppSelection, kAppRows65, kAppEdits64), kAppBoth64),
        Both(Kzb68Narrowed(PageAux, -1, -1, -1, 1), kAuxBoth64),
        Both(Kzb68Narrowed(PageSystem, -1, 7, -1), kSystemBoth64),
        Both(Table(PageRmsVoltmeter, kRmsSelection64, kRmsRows), kRmsBoth64),
        Both(Kzb68Narrowed(PagePhaseMeter, -1, -1, -1), kPhaseMeterBoth64),
        Both(Table(PagePowerAnalyzer, kPowerSelection, kPowerRows, kPowerEdits), kPowerBoth64),
        Both(Kzb68Narrowed(PageImpedanceAnalyzer, -1, -1, -1), kImpedanceBoth64),
        Both(Kzb68Narrowed(PagePowerIntegrator, 2, 2, -1), kIntegratorBoth64),
        Both(Kzb68Narrowed(PageHarmonicAnalyzer, -1, 2, 5), kHarmonicBoth64),
    },
    false, 6);

// Every group shows its pages through the same builders and layouts; the
// pages read the group where the groups differ.
GroupPanel MakePanel(const std::vector<PageCommandTable>& tables, bool hasMoreOptions, int highestMode,
                     bool modeAdvancedShowsPowerAnalyzer = false)
{
    GroupPanel group{};
    auto page = [&group](int pageId, PageBuilder build, PageLayout layout) {
        group.builders[pageId] = build;
        group.layouts[pageId] = layout;
    };
    page(PageAcqu, BuildAcquPage, LayoutAcquPage);
    page(PageAdvancedAcqu, BuildAdvancedAcquPage, LayoutAdvancedAcquPage);
    page(PageCoupling, BuildCouplingPage, LayoutCouplingPage);
    page(PageRange, BuildRangePage, LayoutRangePage);
    page(PageDataLog, BuildDataLogPage, LayoutDataLogPage);
    page(PageAppOptions, BuildAppOptionsPage, LayoutAppOptionsPage);
    page(PageAux, BuildAuxPage, LayoutAuxPage);
    page(PageSystem, BuildSystemPage, LayoutSystemPage);
    page(PageRmsVoltmeter, BuildRmsVoltmeterPage, LayoutRmsVoltmeterPage);
    page(PagePhaseMeter, BuildPhaseMeterPage, LayoutPhaseMeterPage);
    page(PagePowerAnalyzer, BuildPowerAnalyzerPage, LayoutPowerAnalyzerPage);
    page(PageImpedanceAnalyzer, BuildImpedanceAnalyzerPage, LayoutImpedanceAnalyzerPage);
    page(PagePowerIntegrator, BuildPowerIntegratorPage, LayoutPowerIntegratorPage);
    page(PageHarmonicAnalyzer, BuildHarmonicAnalyzerPage, LayoutHarmonicAnalyzerPage);
    page(PageOscilloscope, BuildOscilloscopePage, LayoutOscilloscopePage);
    page(PagePowerAnalyzerMore, BuildPowerAnalyzerMorePage, LayoutPowerAnalyzerMorePage);
    page(PageFluctuatingHarmonics, BuildFluctuatingHarmonicsPage, LayoutFluctuatingHarmonicsPage);
    page(PageFlickermeter, BuildFlickermeterPage, LayoutFlickermeterPage);
    for (int pageId = 0; pageId < kConfigPageCount; ++pageId) {
        if (GroupHasPage(pageId, hasMoreOptions, highestMode)) continue;
        group.builders[pageId] = nullptr;
        group.layouts[pageId] = nullptr;
    }
    group.hasMoreOptions = hasMoreOptions;
    group.modeAdvancedShowsPowerAnalyzer = modeAdvancedShowsPowerAnalyzer;
    group.highestMode = highestMode;
    group.tables = tables.data();
    group.tableCount = static_cast<int>(tables.size());
    return group;
}

}  // namespace

const GroupPanel Kzb68Panel = MakePanel(kTables68, true, 8);
const GroupPanel Kzb65Panel = MakePanel(kTables65, true, 6);
const GroupPanel Kzb62Panel = MakePanel(kTables62, false, 6, true);
const GroupPanel Kzb61Panel = MakePanel(kTables61, false, 6);
const GroupPanel Kzb64Panel = MakePanel(kTables64, false, 6);

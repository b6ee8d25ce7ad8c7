// The series groups' command tables, read by the one engine. Each page's
// rows and fields are written once below; each group then names its own
// rows by their parameters, in the order of its pass, and its fields by
// their slots, so that every group's table reads on its own.
#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "config/instrument_config.h"
#include "panel/group_panels.h"
#include "panel/param_rules.h"
#include "panel/phase_range.h"
#include "panel/series_pages.h"

namespace {

constexpr PageAction kRelayout = PageAction::Relayout;
constexpr PageAction kRebuild = PageAction::Rebuild;

// The entries of a page named by their keys, in the order given.
template <typename Entry, size_t N, typename KeyOf>
std::vector<Entry> Pick(const Entry (&page)[N], std::initializer_list<int> keys, KeyOf keyOf)
{
    std::vector<Entry> picked;
    for (int key : keys) {
        const Entry* entry =
            std::find_if(std::begin(page), std::end(page), [&](const Entry& e) { return keyOf(e) == key; });
        // A name without its entry is a fault of the tables below.
        if (entry == std::end(page)) std::abort();
        picked.push_back(*entry);
    }
    return picked;
}

// The rows of a page by their parameters, or all of them in their order.
template <size_t N>
std::vector<ReadBackRow> Rows(const ReadBackRow (&page)[N], std::initializer_list<int> params)
{
    return Pick(page, params, [](const ReadBackRow& row) { return row.param.param; });
}
template <size_t N>
std::vector<ReadBackRow> Rows(const ReadBackRow (&page)[N])
{
    return {std::begin(page), std::end(page)};
}

// The fields of a page by their slots, or all of them.
template <size_t N>
std::vector<EditEntry> Fields(const EditEntry (&page)[N], std::initializer_list<int> slots)
{
    return Pick(page, slots, [](const EditEntry& field) { return field.slot; });
}
template <size_t N>
std::vector<EditEntry> Fields(const EditEntry (&page)[N])
{
    return {std::begin(page), std::end(page)};
}

PageCommandTable Page(int pageId, std::vector<int> selection, std::vector<ReadBackRow> rows,
                      std::vector<EditEntry> edits = {})
{
    PageCommandTable table{};
    table.pageId = pageId;
    table.selectionSet = std::move(selection);
    table.rows = std::move(rows);
    table.edits = std::move(edits);
    return table;
}
// The page re-lays out after every pass, changed or not.
PageCommandTable AlwaysRelaidOut(PageCommandTable table)
{
    table.alwaysRelayout = true;
    return table;
}
// The page's boxes start a pass on every notification.
PageCommandTable OnEveryNotification(PageCommandTable table)
{
    table.everyNotification = true;
    return table;
}
// The dual-screen series: the settings of the page that go into both screen
// groups' objects.
PageCommandTable Both(PageCommandTable table, std::vector<int> params)
{
    table.bothParams = std::move(params);
    return table;
}

// The rules as rows and fields choose parameters.
template <int Phase1>
int RangePhase(const PanelContext& c)
{
    return RangePhaseParam(Phase1, c.rangeSubpage);
}

// ---------------------------------------------------------------------------
// Presets: settings stored with a row's new value

// Leaving for or returning from application 1 ("PWM Motor Drive", in the
// KZB61 class "Lighting Ballast") sets the acquisition up for it, or back;
// the KZB61 class has no input bandwidth to preset.
bool ApplicationPresets(const PanelContext& context, int32_t newValue)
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
    if (context.group != SeriesGroup::Kzb61) config.SetValueFromInt(31, &on);
    return true;
}

// The dual-screen series: a new Wiring drops the frequency reference phase.
bool WiringPresets64(const PanelContext& context, int32_t)
{
    const int32_t first = 0;
    context.config->SetValueFromInt(40, &first);
    return true;
}

// A new Grouping presets each screen group's Wiring on four channels, with
// the Wiring list of that screen group under the new grouping: the position
// goes out to the instrument by that list, also from the object not on show.
// The row rebuilds anyway; false keeps the pass reading the frequency
// reference phase, which only a new Wiring drops.
bool GroupingPresets64(const PanelContext& context, int32_t grouping)
{
    if (context.phaseCount != 4) return false;
    const int32_t wirings[3][2] = {{0, 3}, {2, 2}, {3, 0}};
    const int32_t* pair = wirings[grouping == 0 ? 0 : grouping == 1 ? 1 : 2];
    for (int group = 0; group < 2; ++group) {
        instrument_config* target = context.screenGroups[group];
        if (!target) continue;
        target->SetOptions(82, WiringOptions64(true, grouping, group));
        target->SetValueFromInt(82, &pair[group]);
    }
    return false;
}

// ---------------------------------------------------------------------------
// The pages' rows and fields

const ReadBackRow kAcquRows[] = {
    {0, {82}, kRebuild}, {7, {214}}, {6, {190}}, {1, {13}, kRelayout}, {3, {14}, kRelayout}, {4, {15}},
    {5, {38}, kRelayout}, {8, {40}}, {14, {53}}, {9, {52}, kRelayout}, {11, {11, LowFrequencyParam}, kRelayout},
};
// The KZB62 class keeps the frequency reference source in 40 and its phase
// in 39, and a second frequency filter in 54/71.
const ReadBackRow kAcquRows62[] = {
    {0, {82}, kRebuild}, {1, {13}, kRelayout}, {3, {14}, kRelayout}, {4, {15}}, {5, {40}, kRelayout},
    {6, {190}}, {7, {214}}, {8, {39}}, {9, {54}, kRelayout}, {10, {71}},
    {11, {11, LowFrequencyParam}, kRelayout}, {14, {53}},
};
// The dual-screen series groups its channels into the two screen groups; a
// new Wiring leaves the frequency reference phase to its preset.
const ReadBackRow kAcquRows64[] = {
    {0, {82}, kRebuild, WiringPresets64}, {15, {23}, kRebuild, GroupingPresets64}, {7, {214}}, {6, {190}},
    {1, {13}, kRelayout}, {3, {14}, kRelayout}, {4, {15}}, {5, {38}, kRelayout},
    {8, {40}, PageAction::None, nullptr, true}, {14, {53}}, {9, {52}, kRelayout},
    {11, {11, LowFrequencyParam}, kRelayout},
};
const EditEntry kAcquEdits[] = {{2, {12}}, {12, {69}}, {13, {130}}};
const std::vector<int> kAcquSelection = {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14};

// The KZB62 class's Highspeed sits on this page.
const ReadBackRow kAdvancedRows[] = {{0, {49}}, {1, {10}}, {4, {197}}, {5, {143}}, {6, {136}}, {2, {7}, kRebuild},
                                     {4, {60}}};
const EditEntry kAdvancedEdits[] = {{3, {48, AdvancedFrequencyParam}}};
const std::vector<int> kAdvancedSelection = {0, 1, 2, 4, 5, 6};

const ReadBackRow kCouplingRows[] = {
    {0, {30}, kRebuild}, {1, {31}}, {2, {36}, kRelayout},  {4, {182}, kRebuild}, {5, {183}},
    {6, {188}, kRelayout}, {8, {206}, kRebuild}, {9, {207}}, {10, {212}, kRelayout},
};
const EditEntry kCouplingEdits[] = {{3, {37}}, {7, {189}}, {11, {213}}};
const std::vector<int> kCouplingSelection = {0, 1, 2, 4, 5, 6, 8, 9, 10};

// The phase's rows, then the KZB62 group's Range Lock and the dual-screen
// series' Independent Range, each one setting for all phases; a change of
// Independent Range shows the page again from its first phase.
const ReadBackRow kRangeRows[] = {
    {0, {24, RangePhase<24>}, kRebuild}, {1, {28, RangePhase<28>}}, {2, {26, RangePhase<26>}},
    {5, {25, RangePhase<25>}, kRebuild}, {6, {29, RangePhase<29>}}, {7, {27, RangePhase<27>}},
    {11, {94}}, {14, {22}, PageAction::None, nullptr, false, Objects::BothWhenOneGroup, true},
};
const EditEntry kRangeEdits[] = {{3, {32, RangePhase<32>}}, {4, {34, RangePhase<34>}}, {8, {33, RangePhase<33>}},
                                 {9, {35, RangePhase<35>}}, {10, {39, RangePhase<39>}}};
const std::vector<int> kRangeSelection = {0, 1, 2, 5, 6, 7, 11, 12, 13};
const std::vector<int> kRangeSelection14 = {0, 1, 2, 5, 6, 7, 11, 12, 13, 14};

const ReadBackRow kDataLogRows[] = {{0, {58}, kRelayout}, {3, {60}, kRelayout}, {4, {54}}, {5, {55}},
                                    {6, {56}},            {7, {57}},            {10, {23}}};
// The KZB62 class's Highspeed sits where the others' zoom rows do.
const ReadBackRow kDataLogRows62[] = {{0, {58}, kRelayout}, {9, {60}}};
const EditEntry kDataLogEdits[] = {{1, {59}}};
const std::vector<int> kDataLogSelection = {0, 3, 4, 5, 6, 7, 9};

// Slot 6's Low Frequency still shows the value from before the presets: it
// is not read in a pass that applied them.
const ReadBackRow kAppRows[] = {
    {0, {70}, kRelayout, ApplicationPresets}, {1, {80}, kRelayout}, {2, {144}, kRelayout}, {3, {72}},
    {22, {149}}, {25, {122}, kRelayout}, {26, {128}}, {27, {129}}, {4, {71}}, {5, {38}, kRelayout},
    {6, {73}, kRelayout, nullptr, true}, {7, {84}, kRebuild}, {12, {93}}, {14, {52}}, {17, {142}}, {31, {124}},
    {34, {28}}, {35, {26}}, {36, {29}}, {37, {27}}, {15, {172}, kRelayout}, {16, {173}, kRelayout},
    {18, {174}, kRelayout},
};
// The KZB62 group presets nothing, and its class keeps the frequency
// reference in 40 and the frequency filter in 54.
const ReadBackRow kAppRows62[] = {
    {0, {70}, kRelayout}, {1, {80}, kRelayout}, {3, {72}},  {4, {71}}, {5, {40}, kRelayout},
    {6, {73}, kRelayout}, {7, {84}, kRebuild},  {12, {93}}, {14, {54}}, {25, {122}, kRelayout},
    {26, {128}},          {27, {129}},          {34, {28}}, {35, {26}}, {36, {29}},
    {37, {27}},
};
// Slot 38 is the KZB61 and KZB64 groups' "AC Line".
const EditEntry kAppEdits[] = {
    {8, {85}},   {9, {95}},   {10, {86, ScaleFactorParam}}, {11, {96}}, {13, {69}}, {19, {175}}, {20, {166}},
    {21, {103}}, {23, {141}}, {24, {68}},                   {28, {130}}, {38, {130}},
    {29, {126}, EditKind::RangeChecked, "T Short"},
    {30, {127}, EditKind::RangeChecked, "T Long"},
    {32, {100}, EditKind::RangeChecked, "Harmonic"},
    {33, {101}, EditKind::RangeChecked, "Harmonic series up to"},
};
const std::vector<int> kAppSelection = {0, 1, 2, 3, 4, 5, 6, 7, 12, 14, 15, 16,
                                        17, 18, 22, 25, 26, 27, 31, 34, 35, 36, 37};
const std::vector<int> kAppSelection62 = {0, 1, 3, 4, 5, 6, 7, 12, 14, 25, 26, 27, 34, 35, 36, 37};
// The rows of the KZB65 and dual-screen groups.
const std::initializer_list<int> kAppParams65 = {70, 80, 144, 72, 122, 129, 128, 71, 38,
                                                 73, 84, 93,  52, 28,  26,  29,  27};

// The KZB62 group's "Mechanical" sits at slot 7.
const ReadBackRow kAuxRows[] = {{0, {3}, kRelayout}, {1, {122}, kRelayout}, {2, {128}}, {3, {129}},
                                {4, {81}},           {5, {123}},            {6, {219}}, {7, {136}}};
const std::vector<int> kAuxSelection = {0, 1, 2, 3, 4, 5, 6, 7};

const ReadBackRow kSystemRows[] = {{0, {6}},  {1, {5}},   {2, {9}},  {3, {4}},
                                   {4, {50}}, {5, {119}}, {6, {22}}, {7, {117}}};
const std::vector<int> kSystemSelection = {0, 1, 2, 3, 4, 5, 6, 7, 8};

// Mode pages. The Mode box (slot 0) is the engine's own.

// The KZB62 group's Low Blanking sits at slot 4.
const ReadBackRow kRmsRows[] = {{1, {144}}, {2, {140}}, {5, {218}}, {3, {143}}, {4, {5}}};

const ReadBackRow kPhaseMeterRows[] = {{4, {150}}, {1, {13}}, {2, {14}, kRelayout}, {3, {15}}};
const EditEntry kPhaseMeterEdits62[] = {{5, {148}}};
const std::vector<int> kPhaseMeterSelection = {1, 2, 3, 4};

// The display lines and the torque and speed input choose rows of the KZB61
// and dual-screen groups' pages. The input's kind also chooses the setting
// that Scale Factor 2 shows and edits: the page is built again, so that the
// field shows the setting it now edits.
const ReadBackRow kPowerRows[] = {
    {1, {92}}, {2, {91}}, {4, {89}}, {5, {135}}, {6, {134}}, {7, {93}}, {8, {90}}, {9, {131}},
    {10, {142}, kRelayout}, {11, {141}, kRelayout}, {12, {84}, kRebuild},
};
const EditEntry kPowerEdits[] = {
    {3, {100}, EditKind::RangeChecked, "Harmonic"},
    {13, {95}}, {14, {85}}, {15, {96}}, {16, {86, ScaleFactorParam}},
};
const std::vector<int> kPowerSelection = {1, 2, 4, 5, 6, 7, 8, 9, 10, 11};
const std::vector<int> kPowerSelection64 = {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12};

const ReadBackRow kMoreRows[] = {{0, {38}, kRelayout}, {2, {84}, kRebuild}};
const EditEntry kMoreEdits[] = {{1, {130}}, {3, {95}}, {4, {85}}, {5, {96}}, {6, {86, ScaleFactorParam}}};

const ReadBackRow kImpedanceRows[] = {{1, {137}, kRelayout}, {2, {138}}};
// The KZB61 group's Parameter only stores.
const ReadBackRow kImpedanceRows61[] = {{1, {137}}, {2, {138}}};
const EditEntry kImpedanceEdits[] = {{3, {139}}};
const std::vector<int> kImpedanceSelection = {1, 2};

const ReadBackRow kIntegratorRows[] = {{1, {83}}, {2, {88}}, {4, {23}}};
const EditEntry kIntegratorEdits[] = {{3, {132}, EditKind::Time, nullptr, 133}};

const ReadBackRow kHarmonicRows[] = {{1, {99}}, {2, {105}}, {3, {146}}, {4, {145}}, {12, {98}}};
const EditEntry kHarmonicEdits[] = {{5, {103}},
                                    {6, {102}},
                                    {7, {104}},
                                    {8, {147}},
                                    {9, {100}, EditKind::RangeChecked, "Harmonic"},
                                    {10, {101}, EditKind::RangeChecked, "Harmonic series up to"},
                                    {11, {68}},
                                    {13, {97}}};
const std::vector<int> kHarmonicSelection = {1, 2, 3, 4, 12};

const ReadBackRow kScopeRows[] = {{2, {111}}, {3, {112}}, {5, {110}}, {6, {109}},
                                  {7, {114}}, {8, {108}}, {9, {113}}, {10, {115}}};
const EditEntry kScopeEdits[] = {{1, {106}}, {4, {107}}};
const std::vector<int> kScopeSelection = {2, 3, 5, 6, 7, 8, 9, 10};

const ReadBackRow kFluctuatingRows[] = {{1, {98}}};
const EditEntry kFluctuatingEdits[] = {{2, {100}, EditKind::RangeChecked, "Harmonic"}, {3, {104}}};

const ReadBackRow kFlickerRows[] = {{5, {124}}, {1, {125}}};
const EditEntry kFlickerEdits[] = {{2, {126}, EditKind::RangeChecked, "T Short"},
                                   {3, {127}, EditKind::RangeChecked, "T Long"},
                                   {4, {141}}};

// ---------------------------------------------------------------------------
// The groups' pages

// The KZB68 group's pages that other groups share.
const PageCommandTable kAcqu68 = Page(PageAcqu, kAcquSelection, Rows(kAcquRows), Fields(kAcquEdits));
const PageCommandTable kAdvanced68 =
    Page(PageAdvancedAcqu, kAdvancedSelection, Rows(kAdvancedRows, {49, 10, 197, 143, 136, 7}), Fields(kAdvancedEdits));
const PageCommandTable kSystem68 = Page(PageSystem, kSystemSelection, Rows(kSystemRows));
const PageCommandTable kPhaseMeter68 = Page(PagePhaseMeter, kPhaseMeterSelection, Rows(kPhaseMeterRows));
const PageCommandTable kCoupling68 = Page(PageCoupling, kCouplingSelection, Rows(kCouplingRows), Fields(kCouplingEdits));
const PageCommandTable kRange68 = Page(PageRange, kRangeSelection, Rows(kRangeRows, {24, 28, 26, 25, 29, 27}),
                                       Fields(kRangeEdits));
const PageCommandTable kDataLog68 = Page(PageDataLog, {0, 3, 4, 5, 6, 7, 9, 10}, Rows(kDataLogRows), Fields(kDataLogEdits));
const PageCommandTable kAux68 = Page(PageAux, kAuxSelection, Rows(kAuxRows, {3, 122, 128, 129, 81, 123, 219}));
const PageCommandTable kRms68 = Page(PageRmsVoltmeter, {1, 2, 5}, Rows(kRmsRows, {144, 140, 218}));
const PageCommandTable kPower68 = Page(PagePowerAnalyzer, kPowerSelection,
                                       Rows(kPowerRows, {92, 91, 89, 135, 134, 93, 90, 131}), Fields(kPowerEdits, {3}));
const PageCommandTable kMore68 = OnEveryNotification(Page(PagePowerAnalyzerMore, {0, 2}, Rows(kMoreRows), Fields(kMoreEdits)));
const PageCommandTable kImpedance68 = Page(PageImpedanceAnalyzer, kImpedanceSelection, Rows(kImpedanceRows),
                                           Fields(kImpedanceEdits));
const PageCommandTable kIntegrator68 = Page(PagePowerIntegrator, {1, 2, 4}, Rows(kIntegratorRows), Fields(kIntegratorEdits));
// The groups without Time Reference on this page.
const PageCommandTable kIntegratorWithoutTimeReference =
    Page(PagePowerIntegrator, {1, 2}, Rows(kIntegratorRows, {83, 88}), Fields(kIntegratorEdits));
const PageCommandTable kScope68 = Page(PageOscilloscope, kScopeSelection, Rows(kScopeRows), Fields(kScopeEdits));

const std::vector<PageCommandTable> kTables68 = {
    kAcqu68, kAdvanced68, kCoupling68, kRange68, kDataLog68,
    Page(PageAppOptions, kAppSelection, Rows(kAppRows),
         Fields(kAppEdits, {8, 9, 10, 11, 13, 19, 20, 21, 23, 24, 28, 29, 30, 32, 33})),
    kAux68, kSystem68,
    kRms68, kPhaseMeter68, kPower68, kMore68, kImpedance68, kIntegrator68,
    AlwaysRelaidOut(Page(PageHarmonicAnalyzer, kHarmonicSelection, Rows(kHarmonicRows), Fields(kHarmonicEdits))),
    kScope68,
    AlwaysRelaidOut(Page(PageFluctuatingHarmonics, {1}, Rows(kFluctuatingRows), Fields(kFluctuatingEdits))),
    AlwaysRelaidOut(Page(PageFlickermeter, {1, 5}, Rows(kFlickerRows), Fields(kFlickerEdits))),
};

// The KZB65 group: the KZB68 group's pages without the compliance-test
// applications, Device re-laid out before the inrush switch rows, no
// Frequency Mode and HARM key function, no Fluctuating Harmonics and
// Flickermeter pages.
const std::vector<PageCommandTable> kTables65 = {
    kAcqu68, kAdvanced68, kCoupling68, kRange68, kDataLog68,
    Page(PageAppOptions, kAppSelection, Rows(kAppRows, kAppParams65),
         Fields(kAppEdits, {8, 9, 10, 11, 13, 21, 24, 28, 32, 33})),
    kAux68, kSystem68,
    kRms68, kPhaseMeter68, kPower68, kMore68, kImpedance68, kIntegrator68,
    AlwaysRelaidOut(Page(PageHarmonicAnalyzer, kHarmonicSelection, Rows(kHarmonicRows, {99, 146, 145}),
                         Fields(kHarmonicEdits))),
    kScope68,
};

// The KZB62 group: two rows a phase on the Coupling page, fewer settings on
// most pages, no presets.
const std::vector<PageCommandTable> kTables62 = {
    Page(PageAcqu, kAcquSelection, Rows(kAcquRows62), Fields(kAcquEdits)),
    Page(PageAdvancedAcqu, {0, 1, 2, 4}, Rows(kAdvancedRows, {49, 10, 7, 60}), Fields(kAdvancedEdits)),
    Page(PageCoupling, {0, 1, 4, 5, 8, 9}, Rows(kCouplingRows, {30, 31, 182, 183, 206, 207})),
    Page(PageRange, kRangeSelection, Rows(kRangeRows, {24, 28, 26, 25, 29, 27, 94}), Fields(kRangeEdits, {3, 4, 8, 9})),
    Page(PageDataLog, {0, 9}, Rows(kDataLogRows62), Fields(kDataLogEdits)),
    Page(PageAppOptions, kAppSelection62, Rows(kAppRows62), Fields(kAppEdits, {8, 9, 10, 11, 13, 21, 28, 32, 33})),
    Page(PageAux, {0, 1, 2, 3, 4, 7}, Rows(kAuxRows, {3, 122, 128, 129, 81, 136})),
    Page(PageSystem, kSystemSelection, Rows(kSystemRows, {6, 5, 9, 4, 50, 119, 22})),
    Page(PageRmsVoltmeter, {4}, Rows(kRmsRows, {5})),
    Page(PagePhaseMeter, kPhaseMeterSelection, Rows(kPhaseMeterRows, {150}), Fields(kPhaseMeterEdits62)),
    Page(PagePowerAnalyzer, kPowerSelection, Rows(kPowerRows, {92, 91, 89, 135, 134, 93, 131}), Fields(kPowerEdits, {3})),
    Page(PageImpedanceAnalyzer, kImpedanceSelection, Rows(kImpedanceRows, {137}), Fields(kImpedanceEdits)),
    kIntegratorWithoutTimeReference,
    AlwaysRelaidOut(Page(PageHarmonicAnalyzer, kHarmonicSelection, Rows(kHarmonicRows, {99}),
                         Fields(kHarmonicEdits, {5, 6, 9, 10}))),
    Page(PageOscilloscope, kScopeSelection, Rows(kScopeRows, {111, 112, 110, 109, 114, 108, 113}), Fields(kScopeEdits)),
};

// The KZB61 group: no input bandwidth, the Frequency Lock's frequency always
// in 48, display lines that choose the Power Analyzer rows.
const std::vector<PageCommandTable> kTables61 = {
    Page(PageAcqu, kAcquSelection, Rows(kAcquRows), Fields(kAcquEdits, {2, 12})),
    Page(PageAdvancedAcqu, kAdvancedSelection, Rows(kAdvancedRows, {49, 10, 136, 7}), Fields(kAdvancedEdits)),
    Page(PageCoupling, kCouplingSelection, Rows(kCouplingRows, {30, 36, 182, 188, 206, 212}), Fields(kCouplingEdits)),
    Page(PageRange, kRangeSelection14, Rows(kRangeRows, {24, 28, 26, 25, 29, 27}), Fields(kRangeEdits, {3, 4, 8, 9})),
    Page(PageDataLog, kDataLogSelection, Rows(kDataLogRows, {58, 60, 54, 55, 56, 57}), Fields(kDataLogEdits)),
    Page(PageAppOptions, kAppSelection,
         Rows(kAppRows, {70, 80, 144, 72, 122, 128, 129, 38, 73, 84, 93, 52, 28, 26, 29, 27}),
         Fields(kAppEdits, {8, 9, 10, 11, 13, 21, 38, 32, 33})),
    Page(PageAux, kAuxSelection, Rows(kAuxRows, {122, 128, 129, 81})),
    kSystem68,
    Page(PageRmsVoltmeter, {1, 2, 3}, Rows(kRmsRows, {144, 140, 143})),
    Page(PagePhaseMeter, kPhaseMeterSelection, Rows(kPhaseMeterRows, {13, 14, 15, 150})),
    Page(PagePowerAnalyzer, kPowerSelection, Rows(kPowerRows, {92, 91, 89, 135, 134, 93, 90, 142, 141, 131}),
         Fields(kPowerEdits, {3})),
    Page(PageImpedanceAnalyzer, kImpedanceSelection, Rows(kImpedanceRows61), Fields(kImpedanceEdits)),
    kIntegratorWithoutTimeReference,
    AlwaysRelaidOut(Page(PageHarmonicAnalyzer, kHarmonicSelection, Rows(kHarmonicRows, {99}),
                         Fields(kHarmonicEdits, {5, 6, 7, 9, 10}))),
    kScope68,
};

// The dual-screen series: settings of both screen groups or of the one on
// show, page by page.
const std::vector<PageCommandTable> kTables64 = {
    Both(Page(PageAcqu, {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15}, Rows(kAcquRows64), Fields(kAcquEdits, {2, 12})),
         {23}),
    Page(PageAdvancedAcqu, kAdvancedSelection, Rows(kAdvancedRows, {49, 10, 136, 7}), Fields(kAdvancedEdits)),
    Page(PageCoupling, kCouplingSelection, Rows(kCouplingRows, {30, 31, 36, 182, 183, 188, 206, 212, 207}),
         Fields(kCouplingEdits)),
    Page(PageRange, kRangeSelection14, Rows(kRangeRows, {24, 28, 26, 25, 29, 27, 22}), Fields(kRangeEdits, {3, 4, 8, 9})),
    Both(Page(PageDataLog, kDataLogSelection, Rows(kDataLogRows, {58, 60}), Fields(kDataLogEdits)), {58, 59, 60}),
    Both(Page(PageAppOptions, kAppSelection, Rows(kAppRows, kAppParams65), Fields(kAppEdits, {8, 9, 10, 11, 13, 21, 38, 32, 33})),
         {80, 144, 122, 128, 129, 84, 85, 95, 86, 87, 96}),
    Both(Page(PageAux, kAuxSelection, Rows(kAuxRows, {122, 128, 129, 123, 219, 81})), {122, 128, 129, 123, 219}),
    Both(Page(PageSystem, kSystemSelection, Rows(kSystemRows, {6, 5, 9, 4, 50, 119, 117})), {6, 5, 9, 4, 50, 119, 117}),
    Both(Page(PageRmsVoltmeter, {1, 2, 3, 5}, Rows(kRmsRows, {144, 140, 218, 143})), {144, 140, 143}),
    Both(Page(PagePhaseMeter, kPhaseMeterSelection, Rows(kPhaseMeterRows, {13, 14, 15, 150})), {150}),
    Both(Page(PagePowerAnalyzer, kPowerSelection64, Rows(kPowerRows, {92, 91, 89, 135, 134, 93, 90, 131, 142, 141, 84}),
              Fields(kPowerEdits)),
         {92, 91, 135, 90, 131, 142, 141, 84, 95, 85, 96, 86, 87}),
    Both(kImpedance68, {137, 138, 139}),
    Both(kIntegratorWithoutTimeReference, {83, 88, 132}),
    Both(AlwaysRelaidOut(Page(PageHarmonicAnalyzer, kHarmonicSelection, Rows(kHarmonicRows, {99, 145}),
                              Fields(kHarmonicEdits, {5, 6, 7, 9, 10}))),
         {99, 103, 102, 104, 100, 101}),
    kScope68,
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

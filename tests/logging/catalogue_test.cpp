// The parameter catalogue against the function table it is made from, and
// the look-ups that the selection dialog, the set-up, the poll loops and the
// CSV headings build on.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "config/instrument_config.h"
#include "link/slots.h"
#include "logging/multilog.h"

namespace {

// The measurement functions as the product defines them: index, parameter
// code, group and the channels each is measured on ("1-6" is PH1 to PH6).
struct FunctionDef {
    int function;
    // Not unique by itself: 58 is function 22 on PH1 to PH6 and function 52 on NEU1 and NEU2. Code
    // and phase together name one row.
    int code;
    int group;
    const char* channels;
};
// Listed by function index, which is not the catalogue's own order; the rows are compared as a
// set. Functions 52 to 55 reuse codes 58, 60, 50 and 2 on the NEU channels, so functions 22, 24,
// 14 and 1 must not list NEU, or a pair of code and phase would stand twice.
const FunctionDef kFunctionDefs[] = {
        {0, 1, 1, "1-6 SUM1 SUM2 NEU1 NEU2"},
        {1, 2, 1, "1-6 SUM1 SUM2"},
        {2, 3, 1, "1-6 SUM1 SUM2"},
        {3, 4, 1, "1-6 SUM1 SUM2"},
        {4, 5, 1, "1-6 SUM1 SUM2"},
        {5, 6, 1, "1-6 SUM1 SUM2"},
        {6, 7, 1, "1-6 SUM1 SUM2"},
        {7, 8, 1, "1-6 SUM1 SUM2"},
        {8, 9, 1, "1-6 SUM1 SUM2"},
        {9, 10, 1, "1-6 SUM1 SUM2"},
        {10, 11, 1, "1-6"},
        {11, 16, 1, "1-6 SUM1 SUM2"},
        {12, 17, 1, "1-6 SUM1 SUM2"},
        {13, 18, 1, "1-6"},
        {14, 50, 1, "1-6 SUM1 SUM2"},
        {15, 51, 1, "1-6 SUM1 SUM2 NEU1 NEU2"},
        {16, 52, 1, "1-6 SUM1 SUM2"},
        {17, 53, 1, "1-6 SUM1 SUM2 NEU1 NEU2"},
        {18, 54, 1, "1-6"},
        {19, 55, 1, "1-6"},
        {20, 56, 1, "1-6"},
        {21, 57, 1, "1-6"},
        {22, 58, 1, "1-6"},
        {23, 59, 1, "1-6 NEU1 NEU2"},
        {24, 60, 1, "1-6 SUM1 SUM2"},
        {25, 61, 1, "1-6 SUM1 SUM2 NEU1 NEU2"},
        {26, 62, 1, "1-6 SUM1 SUM2"},
        {27, 63, 1, "1-6 SUM1 SUM2 NEU1 NEU2"},
        {28, 87, 1, "1-6"},
        {29, 88, 1, "1-6"},
        {30, 89, 1, "1-6"},
        {31, 90, 1, "1-6"},
        {32, 91, 1, "1-6"},
        {33, 92, 1, "1-6"},
        {34, 93, 1, "1-6"},
        {35, 94, 1, "1-6"},
        {36, 64, 1, "1-6 SUM1 SUM2"},
        {37, 65, 1, "1-6 SUM1 SUM2"},
        {38, 66, 1, "1-6 SUM1 SUM2"},
        {39, 67, 1, "1-6 SUM1 SUM2"},
        {40, 68, 1, "1-6 SUM1 SUM2"},
        {41, 69, 1, "1-6 SUM1 SUM2"},
        {42, 70, 1, "1-6 SUM1 SUM2"},
        {43, 71, 1, "1-6 SUM1 SUM2"},
        {44, 72, 1, "1-6 SUM1 SUM2"},
        {45, 73, 1, "1-6 SUM1 SUM2"},
        {46, 78, 1, "1-6 SUM1 SUM2"},
        {47, 79, 1, "1-6 SUM1 SUM2"},
        {48, 80, 1, "1-6 SUM1 SUM2"},
        {49, 81, 1, "1-6 SUM1 SUM2"},
        {50, 82, 1, "1-6 SUM1 SUM2"},
        {51, 83, 1, "1-6 SUM1 SUM2"},
        {52, 58, 1, "NEU1 NEU2"},
        {53, 60, 1, "NEU1 NEU2"},
        {54, 50, 1, "NEU1 NEU2"},
        {55, 2, 1, "NEU1 NEU2"},
        {58, 74, 2, "1-6 SUM1 SUM2"},
        {59, 75, 2, "1-6 SUM1 SUM2"},
        {60, 84, 4, "1-6 SUM1 SUM2"},
        {61, 85, 4, "1-6 SUM1 SUM2"},
        {62, 86, 4, "1-6"},
        {63, 12, 5, "1-6 SUM1 SUM2"},
        {64, 13, 5, "1-6 SUM1 SUM2"},
        {65, 14, 5, "1-6 SUM1 SUM2"},
        {66, 15, 5, "1-6"},
        {67, 19, 6, "1-6 SUM1 SUM2"},
        {68, 20, 6, "1-6 SUM1 SUM2"},
        {69, 21, 6, "1-6 SUM1 SUM2"},
        {70, 22, 6, "1-6 SUM1 SUM2"},
        {71, 23, 6, "1-6 SUM1 SUM2"},
        {72, 24, 6, "1-6 SUM1 SUM2"},
        {73, 25, 6, "1-6 SUM1 SUM2"},
        {74, 26, 6, "1-6 SUM1 SUM2"},
        {75, 27, 6, "1-6 SUM1 SUM2"},
        {76, 28, 6, "1-6 SUM1 SUM2"},
        {77, 29, 6, "1-6 SUM1 SUM2"},
        {78, 30, 6, "1-6 SUM1 SUM2"},
        {79, 31, 6, "1-6 SUM1 SUM2"},
        {80, 32, 6, "1-6 SUM1 SUM2"},
        {81, 33, 6, "1-6 SUM1 SUM2"},
        {82, 34, 6, "1-6 SUM1 SUM2"},
        {83, 35, 6, "1-6 SUM1 SUM2"},
        {84, 36, 6, "1-6 SUM1 SUM2"},
        {85, 39, 6, "1-6 SUM1 SUM2"},
        {86, 40, 6, "1-6 SUM1 SUM2"},
        {87, 38, 1, "1-6 SUM1 SUM2"},
};

std::vector<int> ChannelPhases(const std::string& channels)
{
    std::vector<int> phases;
    std::istringstream words(channels);
    std::string word;
    while (words >> word) {
        if (word == "1-6") {
            // PH4 to PH6 are 7 to 9, not 4 to 6: 4 and 5 are SUM1 and NEU1, and 6 is VLO, which no
            // function here is measured on.
            for (int p : {1, 2, 3, 7, 8, 9}) phases.push_back(p);
        } else {
            // What is not SUM1, NEU1 or SUM2 counts as NEU2, so a new channel word in the table
            // needs its own case here.
            phases.push_back(word == "SUM1" ? 4 : word == "NEU1" ? 5 : word == "SUM2" ? 10 : 11);
        }
    }
    return phases;
}

std::vector<CatalogueRow> WalkCatalogue()
{
    std::vector<CatalogueRow> rows;
    // The loop has no bound of its own: it ends because GetCatalogueRow answers a zero row for a
    // number past the table. A real row with id 0 would hide the rows behind it.
    for (int n = 0;; ++n) {
        CatalogueRow row = GetCatalogueRow(n);
        if (row.id == 0) break;
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

TEST(ParameterCatalogue, HoldsEveryFunctionChannelPairOnceWithItsCodeAndGroup)
{
    std::set<std::tuple<int, int, int, int>> expected;  // function, code, phase, group
    for (const FunctionDef& def : kFunctionDefs) {
        for (int phase : ChannelPhases(def.channels)) expected.insert({def.function, def.code, phase, def.group});
    }
    std::vector<CatalogueRow> rows = WalkCatalogue();
    // Five functions have all 10 channels, 59 have 8 without NEU, one has 8 without SUM, 17 have 6
    // and four have 2: 50 + 472 + 8 + 102 + 8 = 640. The count is checked apart because the set
    // below would swallow a row that stands twice.
    ASSERT_EQ(rows.size(), 640u);
    std::set<std::tuple<int, int, int, int>> actual;
    std::set<uint32_t> ids;
    // GetFunctionAndGroup and FindCatalogueId look a row up by code and phase alone, so a repeated
    // pair would leave their answer ambiguous.
    std::set<std::pair<uint32_t, uint32_t>> codePhases;
    for (const CatalogueRow& row : rows) {
        actual.insert({int(row.functionIndex), int(row.code), int(row.phase), int(row.group)});
        EXPECT_TRUE(ids.insert(row.id).second) << "id " << row.id;
        EXPECT_TRUE(codePhases.insert({row.code, row.phase}).second) << "code " << row.code << " phase " << row.phase;
        EXPECT_GE(row.id, 1004u);
        // Ids from 10000 up are kept for equations and analogue inputs, which GetCatalogueEntry
        // answers with the id as the code.
        EXPECT_LT(row.id, 10000u);
    }
    EXPECT_EQ(actual, expected);
    // The walk ends on the zero row, and nothing outside the table is read.
    for (int n : {640, 641, -1, 1 << 30}) {
        CatalogueRow row = GetCatalogueRow(n);
        EXPECT_EQ(row.id + row.code + row.phase + row.functionIndex + row.group, 0u) << n;
    }
}

// The selection dialog hands the rows to its panels in table order, so the
// layout is part of the contract: channel by channel, one function order.
TEST(ParameterCatalogue, IsLaidOutChannelByChannelInOneFunctionOrder)
{
    std::vector<CatalogueRow> rows = WalkCatalogue();
    std::vector<int> channelRuns;
    for (const CatalogueRow& row : rows) {
        // Neighbouring rows with the same phase make one run: phases 1 1 5 5 1 give 1, 5, 1. So a
        // channel can appear more than once, as PH1 does around the first NEU1 block.
        if (channelRuns.empty() || channelRuns.back() != int(row.phase)) channelRuns.push_back(row.phase);
    }
    EXPECT_EQ(channelRuns, (std::vector<int>{1, 5, 1, 2, 3, 4, 5, 7, 11, 7, 8, 9, 10, 11}));

    std::vector<int> order;
    for (int f = 0; f <= 23; ++f) order.push_back(f);
    // 87 has a late index but its place is right after 23, and further down 85 comes before 84, so
    // a function's index does not tell its place in the table.
    order.push_back(87);
    for (int f = 24; f <= 55; ++f) order.push_back(f);
    for (int f = 58; f <= 83; ++f) order.push_back(f);
    for (int f : {85, 84, 86}) order.push_back(f);
    // Within each run the functions follow that order (each run skipping
    // what its channel lacks); the further NEU rows close each group.
    size_t i = 0;
    // The row index i goes on from run to run and so passes each row once, while at starts again
    // for each run, since a run may take up the order at any point.
    for (size_t run = 0; run < channelRuns.size(); ++run) {
        size_t at = 0;
        for (; i < rows.size() && int(rows[i].phase) == channelRuns[run]; ++i) {
            while (at < order.size() && order[at] != int(rows[i].functionIndex)) ++at;
            // Within a run at moves only forward: from function 0 to 15 on NEU1 it skips 1 to 14,
            // but a function that stands before its predecessor in the order is not found and at
            // reaches the end. The same function twice in a row would pass here; the id and pair
            // checks of the test above catch that.
            ASSERT_LT(at, order.size()) << "row " << i << " function " << rows[i].functionIndex << " out of order";
        }
    }
    EXPECT_EQ(rows[0].id, 1004u);
    EXPECT_EQ(rows[0].functionIndex, 0u);
    EXPECT_EQ(rows[24].functionIndex, 87u);  // DC Watts follows DC Current
    EXPECT_EQ(rows[53].phase, uint32_t(PhaseNeu1));
    EXPECT_EQ(rows[53].functionIndex, 52u);  // the mechanical functions after function 51
}

TEST(CatalogueLookups, CodeAndPhaseGiveTheTextsOnEverySeries)
{
    struct Case {
        int code;
        int phase;
        int function;
        int group;
        const char* name;
        const char* shortName;
        const char* variable;
        const char* unit;
    };
    // Codes 58 and 2 stand here twice, to show that the channel decides: 58 is function 22 on PH2
    // and 52 on NEU1, 2 is function 1 on SUM1 and 55 on NEU1.
    const Case cases[] = {
        {1, PhasePh1, 0, 1, "Frequency", "Frequency", "Freq", "Hz"},
        {1, PhaseNeu2, 0, 1, "Frequency", "Frequency", "Freq", "Hz"},
        {5, PhasePh2, 4, 1, "Power Factor", "Power Factor", "PowerFactor", ""},
        {58, PhasePh2, 22, 1, "DC Voltage", "DC Voltage", "DCVoltage", "V"},
        // The mechanical functions share voltage and power codes on the NEU channels.
        {58, PhaseNeu1, 52, 1, "Mechanical Speed (Hz)", "Mech. Speed (Hz)", "MechSpeedHz", "Hz"},
        {60, PhaseNeu2, 53, 1, "Mechanical Speed (rpm)", "Mech. Speed (rpm)", "MechSpeedRpm", "rpm"},
        {50, PhaseNeu2, 54, 1, "Torque", "Torque", "Torque", "NM"},
        {2, PhaseNeu1, 55, 1, "Mechanical Power", "Mech. Power", "MechPower", "W"},
        {2, PhaseSum1, 1, 1, "Watts", "Watts", "Watts", "W"},
        {80, PhaseSum1, 48, 1, "Voltage Phase Angle", "Voltage \xD8", "PhPhVoltagePhi", ""},
        {93, PhasePh6, 34, 1, "Negative UnfilteredPeak Voltage", "- uf Peak Voltage", "NegativeUnfilteredPeakVoltage", "V"},
        {38, PhasePh1, 87, 1, "DC Watts", "DC Watts", "DCWatts", "W"},
        {74, PhaseSum2, 58, 2, "Voltage THD", "Voltage THD", "VoltageTHD", "%"},
        {86, PhasePh3, 62, 4, "Voltage Phase Deviation", "Voltage Phase Dev.", "VoltagePhaseDev", ""},
        {12, PhasePh4, 63, 5, "Impedance", "Impedance", "Impedance", ""},
        {19, PhasePh5, 67, 6, "Integrated Watts", "Integr. Watts", "IntegrWatts", "W hrs"},
        {40, PhaseSum2, 86, 6, "Average Fundamental Current", "Fund. Current (Avg)", "AvFundCurrent", "A hrs"},
    };
    const uint32_t series[] = {SeriesKzb61, SeriesKzb62, SeriesKzb63, SeriesKzb65, SeriesKzb68, SeriesKzb8, SeriesKzb64};
    // Of the calls below only SeriesHasPhase takes the series, so a look-up also succeeds for a
    // channel that the series lacks, such as PH6 on SeriesKzb61.
    for (uint32_t s : series) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "series " << s << " code " << c.code << " phase " << c.phase);
            // PH1 to PH3, SUM1 and NEU1 have numbers below PH4 and exist on each series listed;
            // the second half, from PH4 to NEU2, exists on SeriesKzb64 alone.
            EXPECT_EQ(SeriesHasPhase(s, c.phase), c.phase < PhasePh4 || s == SeriesKzb64);
            int function = -7, group = -7;
            ASSERT_EQ(GetFunctionAndGroup(c.code, c.phase, &function, &group), c.function);
            EXPECT_EQ(function, c.function);
            EXPECT_EQ(group, c.group);
            int id = FindCatalogueId(c.code, c.phase);
            int code = -1, phase = -1, entryFunction = -1, entryGroup = -1;
            GetCatalogueEntry(id, &code, &phase, &entryFunction, &entryGroup);
            EXPECT_EQ(std::tie(code, phase, entryFunction, entryGroup), std::tie(c.code, c.phase, c.function, c.group));
            EXPECT_STREQ(FunctionName(function), c.name);
            EXPECT_STREQ(FunctionShortName(function), c.shortName);
            EXPECT_STREQ(FunctionVariableName(function), c.variable);
            EXPECT_STREQ(FunctionUnit(function), c.unit);
        }
    }
    // Phases run from 1 to 11, so 0 and 12 are refused even on the series that has both halves.
    EXPECT_FALSE(SeriesHasPhase(SeriesKzb64, 0));
    EXPECT_FALSE(SeriesHasPhase(SeriesKzb64, 12));
}

TEST(CatalogueLookups, MissesLeaveTheOutsAlone)
{
    // Pairs with no row: a channel the function lacks, the VLO channel, bad numbers.
    const std::pair<int, int> misses[] = {{58, PhaseSum1}, {11, PhaseSum2}, {1, PhaseVlo}, {0, 1},
                                          {-5, 1},         {50, 12},        {74, 0},       {99, PhasePh1}};
    for (auto [code, phase] : misses) {
        // A caller must tell a miss by the -1 returned, since the outs keep what they held. Code
        // 58 on SUM1 is such a miss: function 22 covers PH1 to PH6 and function 52 the NEU
        // channels.
        int function = 123, group = 456;
        EXPECT_EQ(GetFunctionAndGroup(code, phase, &function, &group), -1) << code << "/" << phase;
        EXPECT_EQ(function, 123);
        EXPECT_EQ(group, 456);
        EXPECT_EQ(FindCatalogueId(code, phase), -1);
    }
    // An unknown id below 10000 zeroes code, phase and function, keeps the group.
    for (int id : {0, 5, 1003, 9999, -4}) {
        // Group starts at 9 so that the two kinds of id can be told apart: an unknown id leaves
        // the 9 standing, while an equation or analogue id further down sets group to 0.
        int code = 1, phase = 1, function = 1, group = 9;
        GetCatalogueEntry(id, &code, &phase, &function, &group);
        EXPECT_EQ(std::tie(code, phase, function, group), std::make_tuple(0, 0, 0, 9)) << id;
    }
    // Equation and analogue ids are their own codes.
    for (int id : {10003, 20007, 30020}) {
        int code = 1, phase = 1, function = 1, group = 9;
        GetCatalogueEntry(id, &code, &phase, &function, &group);
        EXPECT_EQ(std::tie(code, phase, function, group), std::make_tuple(id, 0, 0, 0)) << id;
    }
    EXPECT_EQ(GetFunctionCode(0), 1);
    EXPECT_EQ(GetFunctionCode(52), 58);
    EXPECT_EQ(GetFunctionCode(87), 38);
    for (int function : {56, 57, 88, -1, 1000}) EXPECT_EQ(GetFunctionCode(function), -1) << function;
    // Texts outside the tables are empty, never a stray read.
    for (int index : {88, 89, 90, -1}) {
        EXPECT_STREQ(FunctionName(index), "");
        EXPECT_STREQ(FunctionUnit(index), "");
    }
    EXPECT_STREQ(PhaseName(11), "NEU2");
    EXPECT_STREQ(PhaseName(6), "VLO");
    EXPECT_STREQ(PhaseName(12), "");
    EXPECT_STREQ(PhaseName(-1), "");
}

TEST(CatalogueLookups, IntegralSourcesAndFrequencyLimits)
{
    const std::pair<int, int> sources[] = {{19, 2}, {20, 3}, {21, 4}, {22, 51}, {23, 5}, {24, 6},  {25, 7},
                                           {26, 8}, {27, 53}, {28, 9}, {29, 2},  {30, 3}, {31, 4},  {32, 6},
                                           {33, 7}, {34, 8},  {35, 50}, {36, 52}, {39, 51}, {40, 53}};
    // Codes 19 to 36, 39 and 40 are the whole of group 6. Different integrals may share one
    // source: 19 and 29 both lead to 2.
    for (auto [code, source] : sources) EXPECT_EQ(GetIntegralSourceCode(code), source) << code;
    EXPECT_EQ(GetIntegralSourceCode(2), -1);
    EXPECT_EQ(GetIntegralSourceCode(37), -1);

    const std::pair<uint32_t, double> limits[] = {{SeriesKzb8, 500000.0},   {SeriesKzb61, 1000000.0},
                                                  {SeriesKzb62, 2000000.0}, {SeriesKzb63, 2000000.0},
                                                  {SeriesKzb65, 2000000.0}, {SeriesKzb68, 2000000.0},
                                                  {SeriesKzb64, -1.0},      {SeriesUnknown, -1.0}};
    for (auto [series, limit] : limits) {
        EXPECT_EQ(GetFrequencyLimit(series, 1), limit) << series;
        EXPECT_EQ(GetFrequencyLimit(series, 2), -1.0) << series;
    }
}

TEST(CatalogueLookups, PhaseToPhaseLabelsFollowTheConversionOfKzb65AndKzb68)
{
    // The conversion puts its words in front: for function 48 and conversion 2, "Star-Delta" and
    // "ph-ph" go before "Voltage Phase Angle". Functions 46 to 49 are labelled so; their
    // neighbours 45 and 50 keep the plain name even with conversion 3.
    EXPECT_EQ(FunctionLabel(46, 0), "ph-ph RMS Voltage");
    EXPECT_EQ(FunctionLabel(48, 2), "Star-Delta ph-ph Voltage Phase Angle");
    EXPECT_EQ(FunctionLabel(49, 1, true), "ph-ph Mean ph-ph RMS Voltage B");
    EXPECT_EQ(FunctionLabel(47, 3, true), "Delta-Star ph-ph Fund. Voltage");
    EXPECT_EQ(FunctionLabel(46, 9), "ph-ph RMS Voltage");  // an impossible value counts as 0
    EXPECT_EQ(FunctionLabel(45, 3), "Current Harmonic %");
    EXPECT_EQ(FunctionLabel(50, 3), "Voltage Surge");

    // The test writes to global slots and configurations, so both entries are kept and put back at
    // the end. The checks in between are EXPECT, since a failing ASSERT would return early and
    // leave a pointer to the local config in SlotConfigs.
    const InstrumentSlot saved = InstrumentSlots[2];
    instrument_config* savedConfig = SlotConfigs[2];
    kzb_cfg_68xx config;
    const int32_t starDelta = 2;
    config.SetValueFromInt(134, &starDelta);
    SlotConfigs[2] = &config;
    const std::pair<uint32_t, int> cases[] = {{SeriesKzb68, 2}, {SeriesKzb65, 2}, {SeriesKzb61, 0},
                                              {SeriesKzb64, 0}, {SeriesKzb62, 0}};
    for (auto [series, conversion] : cases) {
        // The same configuration stays in the slot, so the 0 for SeriesKzb61, SeriesKzb64 and
        // SeriesKzb62 comes from the series code and not from the setting.
        InstrumentSlots[2].seriesCode = series;
        EXPECT_EQ(PhPhConversion(2), conversion) << series;
    }
    // The loop ends on SeriesKzb62, which gives 0 anyway. With SeriesKzb68 back in place, the 0
    // below can come only from the missing configuration.
    InstrumentSlots[2].seriesCode = SeriesKzb68;
    SlotConfigs[2] = nullptr;
    EXPECT_EQ(PhPhConversion(2), 0);
    EXPECT_EQ(PhPhConversion(4), 0);
    EXPECT_EQ(PhPhConversion(-1), 0);
    SlotConfigs[2] = savedConfig;
    InstrumentSlots[2] = saved;
}

// The oscilloscope's reply format, range tables, summary and plot geometry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "views/scope_data.h"
#include "views/view_legend.h"

namespace {

// Checks the oscilloscope's data functions without a window or instrument, from the text of a
// reply to the points of a drawn trace. ParseScopeReply fills a trace, the range tables give its
// code a value and a name, SummariseScopeRanges combines the traces shown, and LayoutScopePlot
// with ScopeTracePoints turns samples into pixels. Traces 0 to 3 are voltages and 4 to 7 the
// currents of the same phases, with the neutral last in each group.
std::string Reply(int count, int first = 3)
{
    std::string text = std::to_string(first);
    // Each number tells its position: i = 1 gives -990 and i = 251 gives 1510.
    for (int i = 1; i < count; ++i) text += "," + std::to_string(i * 10 - 1000);
    return text;
}

TEST(ScopeReply, ExactlyTwoHundredFiftyTwoNumbersMakeATrace)
{
    // The count alone is not enough: a field that is empty or not a number fails even where 252
    // fields are present. A line end after the last number is accepted.
    const struct {
        std::string reply;
        int result;
    } cases[] = {{Reply(252), 252},         {Reply(251), -1},        {Reply(253), -1},
                 {"", -1},                  {Reply(251) + ",x", -1}, {Reply(252) + "\r\n", 252},
                 {Reply(250) + ",,7", -1}};
    for (const auto& c : cases) {
        ScopeTrace trace{};
        EXPECT_EQ(ParseScopeReply(c.reply.c_str(), trace), c.result) << c.reply.substr(0, 40);
    }
    ScopeTrace trace{};
    // 0x63 is 99, binary 11 00011, so its low five bits give 3. The range and info numbers come
    // first, which puts the last of the 250 samples at number 251, counted from 0.
    ASSERT_EQ(ParseScopeReply(Reply(252, 0x63).c_str(), trace), 252);
    EXPECT_EQ(trace.range, 3);  // low 5 bits
    EXPECT_EQ(trace.info, -990);
    EXPECT_EQ(trace.samples[0], -980);
    EXPECT_EQ(trace.samples[249], 1510);
}

TEST(ScopeRanges, CodesIndexTheTablesPerSeriesAndOnlyWithinThem)
{
    // The same code can mean different ranges: current code 0 on SeriesKzb62 is 100 mA with option
    // 0 and 10 mA with option 2. A code outside the table chosen gives value 0 and an empty name.
    const struct {
        bool current;
        int32_t code;
        uint32_t series;
        uint32_t option;
        double value;
        const char* name;
    } cases[] = {
        {false, 0, SeriesKzb68, 0, 0.3, "300mV"}, {false, 0, SeriesKzb65, 0, 1, "1V"},
        {false, 8, SeriesKzb68, 0, 3000, "3kV"},  {false, 8, SeriesKzb65, 0, 0, ""},
        {false, 31, SeriesKzb68, 0, 0, ""},       {true, 0, SeriesKzb68, 0, 0.03, "30mA"},
        {true, 0, SeriesKzb62, 0, 0.1, "100mA"},  {true, 0, SeriesKzb62, 2, 0.01, "10mA"},
        {true, 9, SeriesKzb68, 0, 1000, "1kA"},   {true, 9, SeriesKzb61, 0, 0, ""},
        {true, 0, SeriesKzb68, 1, 0.003, "3mA"},  {true, 30, SeriesKzb64, 4, 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(ScopeRangeValue(c.current, c.code, c.series, c.option), c.value) << c.code;
        EXPECT_STREQ(ScopeRangeName(c.current, c.code, c.series, c.option, false), c.name) << c.code;
    }
    // The last argument chooses other names, in volts even for a current. Their tables have their
    // own ends: current code 9 is 1kA above but has no name here.
    EXPECT_STREQ(ScopeRangeName(false, 0, SeriesKzb65, 0, true), "300uV");
    EXPECT_STREQ(ScopeRangeName(true, 8, SeriesKzb68, 0, true), "3V");
    EXPECT_STREQ(ScopeRangeName(true, 9, SeriesKzb68, 0, true), "");
}

TEST(ScopeRanges, LegendNamesOfCouplingAndBandwidth)
{
    EXPECT_STREQ(CouplingName(0), "ac + dc");
    EXPECT_STREQ(CouplingName(2), "dc");
    EXPECT_STREQ(BandwidthName(1), "Low");
    EXPECT_STREQ(BandwidthName(kScopeMixed), "Mixed");
    EXPECT_STREQ(BandwidthName(kScopeNone), "");
    EXPECT_STREQ(BandwidthName(7), "");
}

// Every trace of phases 1 to 3 and the neutral current fetched.
constexpr ScopeTracePresence kAllFetched = {{1, 1, 1, 0}, {1, 1, 1, 1}};

TEST(ScopeSummary, ShownTracesGiveTheLargestRangesAndCommonSettings)
{
    ScopeDataRecord record{};
    record.fetched = kAllFetched;
    // Voltage ranges rise with the phase (2, 3, 4, 5) and current ranges fall (6, 5, 4, 3), so the
    // two maxima come from different phases.
    for (int phase = 0; phase < 4; ++phase) {
        record.traces[phase].range = 2 + phase;      // voltage
        record.traces[4 + phase].range = 6 - phase;  // current
        record.traces[4 + phase].coupling = 1;
        record.traces[4 + phase].bandwidth = phase == 2 ? 2 : 0;
    }
    // The selection is the quantity, 0 for both, then four selectors holding a phase from 1, 4 for
    // the neutral or 0 for none. Phases 1 and 2 give max(2, 3) = 3 and max(6, 5) = 6.
    SummariseScopeRanges({0, {1, 2, 0, 0}}, record);
    EXPECT_EQ(record.maxVoltageRange, 3);
    EXPECT_EQ(record.maxCurrentRange, 6);
    EXPECT_EQ(record.commonCoupling, 1);
    EXPECT_EQ(record.commonBandwidth, 0);

    SummariseScopeRanges({0, {1, 3, 0, 0}}, record);
    EXPECT_EQ(record.commonBandwidth, kScopeMixed);

    // The neutral has a current trace only.
    SummariseScopeRanges({0, {4, 0, 0, 0}}, record);
    // The neutral's voltage entry holds range 5 but is not marked as fetched, so it must not
    // count. Its current range is 6 - 3 = 3.
    EXPECT_EQ(record.maxVoltageRange, kScopeNone);
    EXPECT_EQ(record.maxCurrentRange, 3);

    SummariseScopeRanges({0, {0, 0, 0, 0}}, record);
    EXPECT_EQ(record.maxVoltageRange, kScopeNone);
    EXPECT_EQ(record.maxCurrentRange, kScopeNone);
    EXPECT_EQ(record.commonCoupling, kScopeNone);
    EXPECT_EQ(record.commonBandwidth, kScopeNone);
}

TEST(ScopeSummary, APhaseWithoutBandwidthLeavesItToTheOthers)
{
    ScopeDataRecord record{};
    record.fetched = kAllFetched;
    record.traces[4].bandwidth = kScopeNone;
    record.traces[5].bandwidth = 1;
    record.traces[7].coupling = record.traces[7].bandwidth = kScopeNone;  // the neutral
    // An unknown setting is skipped, not compared: phase 2 alone decides the bandwidth, giving 1
    // and not Mixed. Coupling comes from phases 1 and 2, both 0.
    SummariseScopeRanges({0, {1, 2, 4, 0}}, record);
    EXPECT_EQ(record.commonBandwidth, 1);
    EXPECT_EQ(record.commonCoupling, 0);
    record.traces[5].bandwidth = kScopeNone;
    SummariseScopeRanges({0, {1, 2, 0, 0}}, record);
    EXPECT_EQ(record.commonBandwidth, kScopeNone);
}

TEST(ScopeSelection, QuantityDecidesWhichTracesAreFetched)
{
    // Selectors 1, 4 and 2 ask for phase 1, the neutral and phase 2; their order does not matter.
    const ScopeTracePresence both = PresenceOfSelection({0, {1, 4, 0, 2}});
    for (int t : {0, 1, 4, 5, 7}) EXPECT_TRUE(both.Has(t)) << t;
    for (int t : {2, 6}) EXPECT_FALSE(both.Has(t)) << t;
    const ScopeTracePresence voltage = PresenceOfSelection({1, {1, 0, 0, 0}});
    EXPECT_TRUE(voltage.Has(0));
    EXPECT_FALSE(voltage.Has(4));
    const ScopeTracePresence current = PresenceOfSelection({2, {1, 0, 0, 0}});
    EXPECT_FALSE(current.Has(0));
    EXPECT_TRUE(current.Has(4));
}

TEST(ScopeWiring, PhasesPresentByWiring)
{
    const struct {
        int32_t wiring;
        uint8_t present[4];
    } cases[] = {{0, {1, 0, 0, 0}}, {1, {1, 1, 0, 1}}, {3, {1, 1, 1, 1}}, {4, {0, 1, 0, 0}},
                 {5, {0, 0, 1, 0}}, {7, {1, 1, 1, 0}}, {9, {1, 0, 0, 0}}, {-1, {1, 0, 0, 0}}};
    for (const auto& c : cases) {
        // The fill of 9 shows that all four entries are written, the absent phases included.
        uint8_t present[4] = {9, 9, 9, 9};
        SetPhasesPresent(c.wiring, present);
        EXPECT_EQ(std::memcmp(present, c.present, 4), 0) << c.wiring;
    }
}

TEST(ScopePlot, SizeRoundsUpToTheGrid)
{
    // The bottom stays at 275, so raising the height to 240 moves the top up to 35. With both
    // quantities shown, each zero line lies a quarter of the height, 60, from its edge.
    const ScopePlotLayout layout = LayoutScopePlot({0, 0, 700, 300}, 0);
    EXPECT_EQ(layout.height, 240);  // 235 raised
    EXPECT_EQ(layout.width, 510);
    EXPECT_EQ(layout.plot.left, 160);
    EXPECT_EQ(layout.plot.bottom, 275);
    EXPECT_EQ(layout.plot.top, 35);
    EXPECT_EQ(layout.voltageZero, 35 + 60);
    EXPECT_EQ(layout.currentZero, 275 - 60);
    // One pixel more than 700 widens the plot by a whole step of ten, while a height of 240
    // already fits and stays.
    EXPECT_EQ(LayoutScopePlot({0, 0, 701, 305}, 0).width, 520);
    EXPECT_EQ(LayoutScopePlot({0, 0, 701, 305}, 0).height, 240);
}

TEST(ScopePlot, FullScaleOnTheLargestRangeReachesTheEdge)
{
    // With one quantity the zero line is in the middle, and full scale spans half the height, 120.
    const ScopePlotLayout layout = LayoutScopePlot({0, 0, 700, 300}, 1);
    EXPECT_EQ(layout.voltageZero, 35 + 120);
    ScopeTrace trace{};
    trace.samples[0] = 32768;
    trace.samples[1] = -32768;
    const auto points = ScopeTracePoints(trace, layout, layout.voltageZero, 100, 100);
    ASSERT_EQ(points.size(), 250u);
    EXPECT_EQ(points[0].y, layout.plot.top);
    EXPECT_EQ(points[1].y, layout.plot.bottom);
    EXPECT_EQ(points[0].x, 160);
    // Points are spaced by 510 / 250 pixels, so the last lands at 160 + 507 = 667, just short of
    // the right edge at 670.
    EXPECT_EQ(points[249].x, 160 + static_cast<int>(249 * 510 / 250.0));

    // A 10 V trace beside a 100 V one is drawn at a tenth of the scale.
    const auto small = ScopeTracePoints(trace, layout, layout.voltageZero, 10, 100);
    // 120 * 10 / 100 = 12 pixels above the zero line.
    EXPECT_EQ(small[0].y, layout.voltageZero - 12);
    // A range code of no range draws nothing.
    EXPECT_TRUE(ScopeTracePoints(trace, layout, layout.voltageZero, 0, 100).empty());
    EXPECT_TRUE(ScopeTracePoints(trace, layout, layout.voltageZero, 10, 0).empty());
}

}  // namespace

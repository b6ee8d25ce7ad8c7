// The harmonics chart's arithmetic: channels, geometry, bar heights, ranges,
// names, K factors, colour markup and tooltips.
#include <gtest/gtest.h>

#include <cstring>

#include "link/slots.h"
#include "views/harmonics_chart.h"

namespace {
// One colour for each combo, all different, so a colour taken from the wrong combo is noticed.
const COLORREF kColours[4] = {RGB(245, 207, 73), RGB(0, 0, 255), RGB(0, 255, 0), RGB(255, 128, 64)};
}

TEST(HarmonicsChartChannels, PhasesChosenInTheCombosAndTheQuantity)
{
    // A combo value of 1 to 3 picks a phase, 4 the neutral and 0 nothing. Quantity 0 shows voltage
    // and current, 1 voltage alone, 2 current alone. Phase p has its voltage in block 2(p - 1) and
    // its current in the block after it, so phase 2 with quantity 2 sets only shown[3]. The groups
    // are the distinct phases.
    struct Case {
        int combos[4];
        int quantity;
        bool shown[7];
        int groups;
    } cases[] = {
        {{1, 2, 3, 4}, 0, {1, 1, 1, 1, 1, 1, 0}, 3},  // the neutral adds no bars
        {{1, 0, 0, 0}, 1, {1, 0, 0, 0, 0, 0, 0}, 1},
        {{2, 2, 0, 0}, 2, {0, 0, 0, 1, 0, 0, 0}, 1},  // a phase chosen twice is drawn once
        {{0, 0, 0, 4}, 0, {0, 0, 0, 0, 0, 0, 0}, 0},
        {{-1, 0, 5, 0}, 0, {0, 0, 0, 0, 0, 0, 0}, 0},  // no selection, or one past the list
    };
    for (const auto& c : cases) {
        const ChartChannels channels = SelectChartChannels(c.combos, kColours, c.quantity);
        for (int k = 0; k < 7; ++k) EXPECT_EQ(channels.shown[k], c.shown[k]) << "block " << k;
        EXPECT_EQ(channels.groups, c.groups);
    }
    // Phase 3 is picked in the first combo. Its current is block 2 * 2 + 1 = 5, and the colour
    // must follow the combo, not the phase number.
    const int combos[4] = {3, 0, 0, 0};
    EXPECT_EQ(SelectChartChannels(combos, kColours, 0).colour[5], kColours[0]) << "the colour of the combo";
}

TEST(HarmonicsChartGeometry, BarsScrollAndPlots)
{
    // W = R.width - 190 = 800.
    const RECT area{0, 0, 990, 300};
    ChartGeometry g = ComputeChartGeometry(area, 0, 1, 50, 1);
    EXPECT_EQ(g.plotWidth, 800);
    // 800 pixels / (1 group * 50 harmonics) = 16.
    EXPECT_EQ(g.barWidth, 16);
    // The fundamental gets no bar, which leaves 49 of the 50 harmonics.
    EXPECT_EQ(g.visible, 49);
    EXPECT_FALSE(g.scrollEnabled);
    EXPECT_EQ(g.plotHeight, (300 - 25) / 2 - 7);
    // The plot height is 275 / 2 - 7 = 130 in whole numbers, so the current plot starts at 20 +
    // 130 + 14 = 164.
    EXPECT_EQ(g.currentPlot.top, 20 + g.plotHeight + 14);

    g = ComputeChartGeometry(area, 0, 3, 417, 1);
    // 3 * 417 = 1251 bars do not fit in 800 pixels. The division gives 0 and the width is held at
    // 1.
    EXPECT_EQ(g.barWidth, 1);
    // Each harmonic now takes three pixels, and 800 / 3 = 266 of them fit.
    EXPECT_EQ(g.visible, 266);
    EXPECT_TRUE(g.scrollEnabled);
    // The extra 1 is the fundamental, which is never scrolled to: the last position is 150.
    EXPECT_EQ(g.scrollMax, 417 - 266 - 1);

    g = ComputeChartGeometry(area, 1, 1, 3, 1);
    EXPECT_EQ(g.plotHeight, 300 - 25) << "voltage alone takes the whole height";
    EXPECT_TRUE(g.voltageShown);
    EXPECT_FALSE(g.currentShown);
    // 800 / 3 would be 266 pixels without the cap.
    EXPECT_EQ(g.barWidth, 30) << "at most 30 pixels";

    g = ComputeChartGeometry(area, 2, 1, 50, 1);
    EXPECT_EQ(g.currentPlot.top, 20) << "current alone takes the voltage plot's place";
}

TEST(HarmonicsChartGeometry, NoShownChannelOrNoHarmonicsDrawsNoBars)
{
    const RECT area{0, 0, 990, 300};
    // Groups times harmonics divides the plot width, so a zero in either must be caught before the
    // division. The width stays 1, so it can still be used as a divisor.
    for (auto [groups, count] : {std::pair{0, 50}, std::pair{3, 0}, std::pair{0, 0}}) {
        const ChartGeometry g = ComputeChartGeometry(area, 0, groups, count, 1);
        EXPECT_EQ(g.visible, 0) << groups << " groups, " << count << " harmonics";
        EXPECT_FALSE(g.scrollEnabled);
        EXPECT_EQ(g.barWidth, 1);
    }
}

// A scroll position left from a longer pass is brought within the pass on
// show: to its last position, or to its start when it does not scroll.
TEST(HarmonicsChartGeometry, TheScrollPositionStaysWithinThePass)
{
    const RECT area{0, 0, 990, 300};  // W = 800: 266 harmonics of three phases fit
    // The last position is harmonics - 266 - 1: 150 for 417 harmonics and 33 for 300. Fifty
    // harmonics fit without scrolling, so their position goes back to 0.
    const struct {
        int harmonics, position, fitted;
        bool scrolls;
    } cases[] = {
        {417, 150, 150, true}, {417, 500, 150, true}, {300, 150, 33, true},
        {50, 150, 0, false},   {417, -3, 0, true},    {0, 20, 0, false},
    };
    for (const auto& c : cases) {
        // FitChartScroll corrects the position through the pointer, so it works on a copy and the
        // table keeps the starting value for the message.
        int position = c.position;
        const ChartGeometry g = FitChartScroll(area, 0, 3, c.harmonics, &position);
        EXPECT_EQ(position, c.fitted) << c.harmonics << " from " << c.position;
        EXPECT_EQ(g.scrollEnabled, c.scrolls) << c.harmonics;
        if (c.harmonics == 50) EXPECT_EQ(g.visible, 49) << "every harmonic after the fundamental";
    }
}

TEST(HarmonicsChartBars, HeightsClampedAndNeverDividedByZero)
{
    // The plot is 200 pixels high. Without angles the bar comes from the entry's second value and
    // the held mark from its third, as percentages: 50 and 80 give 100 and 160. With angles the
    // first and last values are divided by the peak instead: 5 / 10 gives 100 pixels, and 10 at
    // zoom 1000. The zoom is the percentage that fills the plot, so 12 at zoom 10 would be 240 and
    // is cut to 200.
    struct Case {
        HarmonicEntry entry;
        float peak;
        bool angles;
        int zoom;
        int bar, held;
    } cases[] = {
        {{0, 100, 100, 0}, 0, false, 100, 200, 200},   // 100 % at zoom 100 % fills the plot
        {{0, 50, 80, 0}, 0, false, 100, 100, 160},
        {{0, 12, 20, 0}, 0, false, 10, 200, 200},      // clipped to the top
        {{0, -5, 0, 0}, 0, false, 100, 0, 0},          // a negative ratio stands at the bottom
        {{5, 45, 45, 10}, 10, true, 100, 100, 200},    // angles: magnitudes against the block's peak
        {{5, 45, 45, 10}, 10, true, 1000, 10, 20},
        {{0, 0, 0, 0}, 0, true, 100, 0, 0},            // an all-zero channel
        {{3, 0, 0, 3}, 0, true, 100, 0, 0},            // no peak to scale by
        {{0, 50, 50, 0}, 0, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const BarHeights h = ComputeBarHeights(c.entry, c.peak, c.angles, c.zoom, 200);
        EXPECT_EQ(h.bar, c.bar) << "ratio " << c.entry.ratio << " zoom " << c.zoom;
        EXPECT_EQ(h.peak, c.held) << "ratio " << c.entry.ratio << " zoom " << c.zoom;
    }
}

TEST(HarmonicsChartRanges, TheFirstRangeThatHoldsThePeak)
{
    // The search starts at the lowest range the series has and goes up until one holds the peak:
    // 230 V passes 100 V and stops at 300 V. For current, option 2 lowers the start, so the same
    // 0.001 A moves from index 3 to index 1.
    struct Case {
        bool voltage;
        float peak;
        uint32_t series, option;
        uint32_t index;
        const char* name;
    } cases[] = {
        {true, 0.2f, SeriesKzb68, 0, 0, "300mV"},
        {true, 0.2f, SeriesKzb65, 0, 1, "1V"},        // others start at 1 V
        {true, 230.f, SeriesKzb68, 0, 6, "300V"},
        {true, 5000.f, SeriesKzb68, 0, 8, "3kV"},     // beyond every range: the last searched
        {true, 5000.f, SeriesKzb62, 0, 8, "3kV"},
        {false, 0.001f, SeriesKzb68, 0, 2, "30mA"},
        {false, 0.001f, SeriesKzb64, 0, 3, "100mA"},
        {false, 0.001f, SeriesKzb64, 2, 1, "10mA"},   // low-current shunt
        {false, 5.f, SeriesKzb61, 0, 7, "10A"},
        {false, 5000.f, SeriesKzb61, 0, 10, "300A"},
        {false, 5000.f, SeriesKzb68, 0, 10, "300A"},
    };
    for (const auto& c : cases) {
        const uint32_t index = ChooseRangeIndex(c.voltage, c.peak, c.series, c.option);
        EXPECT_EQ(index, c.index) << c.peak;
        // RangeName takes a flag for current, the opposite of the table's voltage flag.
        EXPECT_STREQ(RangeName(!c.voltage, static_cast<int32_t>(index)), c.name);
    }
}

TEST(HarmonicsChartNames, ValuesOutsideTheTablesNameNothing)
{
    EXPECT_STREQ(RangeName(false, 9), "");
    // The current names go one step beyond the search, which stops at index 10, 300A.
    EXPECT_STREQ(RangeName(true, 11), "1kA");
    EXPECT_STREQ(RangeName(true, 12), "");
    EXPECT_STREQ(RangeName(true, -1), "");
    EXPECT_STREQ(CouplingName(0), "ac + dc");
    EXPECT_STREQ(CouplingName(2), "dc");
    // Here -1 is a value with a name of its own, unlike in RangeName.
    EXPECT_STREQ(CouplingName(-1), "Mixed");
    EXPECT_STREQ(CouplingName(3), "");
    EXPECT_STREQ(CouplingName(-2), "");
    EXPECT_STREQ(BandwidthName(1), "Low");
    EXPECT_STREQ(BandwidthName(kNotRead), "") << "a bandwidth not read is left blank";
    EXPECT_STREQ(BandwidthName(7), "");
}

TEST(HarmonicsChartKFactor, SumOfSquaredWeightedRatiosOfThePhaseCurrent)
{
    static HarmonicsRecord record;
    // The record is static and keeps its contents if the tests are repeated in one process, so
    // each run clears it first.
    std::memset(&record, 0, sizeof record);
    EXPECT_EQ(ComputeKFactor(record, 0), 0.0);
    record.harmonicCount = 3;
    // Phase 2 current (block 3): 100 %, 20 %, 10 %.
    record.blocks[3].entries[0].ratio = 100;
    record.blocks[3].entries[1].ratio = 20;
    record.blocks[3].entries[2].ratio = 10;
    record.blocks[2].entries[0].ratio = 500;  // its voltage does not count
    // Each term is the harmonic number squared times the ratio squared, with the ratio as a
    // fraction: 1 * 1 + 4 * 0.04 + 9 * 0.01 = 1.25. The phase argument counts from 0, so 1 reads
    // block 3.
    EXPECT_NEAR(ComputeKFactor(record, 1), 1.0 + 4 * 0.04 + 9 * 0.01, 1e-6);
    EXPECT_EQ(ComputeKFactor(record, 0), 0.0);
    // Phases run from 0 to 2; an index past them gives 0.
    EXPECT_EQ(ComputeKFactor(record, 3), 0.0);
}

TEST(HarmonicsChartMarkup, ColoursSwitchAtEachHashAndSixDigits)
{
    // Exactly six digits belong to a colour. The 300 after 0000ff could also be read as hex digits
    // but has to stay text.
    const auto pieces = SplitColourMarkup("Range: #0000ff300V #ff000010A #12345", RGB(1, 2, 3));
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].text, "Range: ");
    EXPECT_EQ(pieces[0].colour, RGB(1, 2, 3));
    EXPECT_EQ(pieces[1].text, "300V ");
    EXPECT_EQ(pieces[1].colour, RGB(255, 0, 0)) << "blue, green, red from left to right";
    EXPECT_EQ(pieces[2].text, "10A #12345") << "a hash without six digits is text";
    EXPECT_EQ(pieces[2].colour, RGB(0, 0, 255));
    // A piece of text is cut at 127 characters.
    EXPECT_EQ(SplitColourMarkup(std::string(300, 'x').c_str(), 0)[0].text.size(), 127u);
}

TEST(HarmonicsChartTooltips, HarmonicUnderTheMouseAndItsText)
{
    // (106 - 100) / 16 = 0 whole bars from the left edge, and the count starts at harmonic 2. Five
    // bars further on gives 7.
    EXPECT_EQ(HarmonicUnderMouse(106, 100, 16, 1, 50), 2);   // the first bar shown is harmonic 2
    EXPECT_EQ(HarmonicUnderMouse(100 + 16 * 5, 100, 16, 1, 50), 7);
    EXPECT_EQ(HarmonicUnderMouse(5000, 100, 1, 1, 50), 50);
    // The result is held to the harmonic count and also to 417, whatever count is passed.
    EXPECT_EQ(HarmonicUnderMouse(5000, 100, 1, 1, 7500), 417);
    EXPECT_EQ(HarmonicUnderMouse(150, 100, 0, 1, 50), 50) << "no width divides by one";

    static HarmonicsRecord record;
    std::memset(&record, 0, sizeof record);
    record.harmonicCount = 3;
    // Entries count from 0, so entries[1] is harmonic 2; block 2 is the voltage of phase 2.
    record.blocks[2].entries[1] = {2.5f, 4.25f, 5.f, -3.f};
    // The voltages of phases 1 and 2 are both shown, but ticked[0] is false, so only Phase 2 gets
    // into the text.
    const bool shown[7] = {true, false, true, false, false, false, false};
    const bool ticked[4] = {false, true, true, true};
    const std::string voltage = BuildHarmonicTipText(record, 2, true, shown, ticked, false);
    // The numbers are right-aligned: 17 spaces and the 6 characters of 2.5000 make 23, and 24
    // spaces and the 7 of -3.0000 make 31.
    EXPECT_EQ(voltage, "Harmonic:   2\n\nPhase 2\n  Absolute:" + std::string(24 - 7, ' ') + "2.5000 V\n  Peak:" +
                           std::string(32 - 8, ' ') + "-3.0000 V\n  Peak Percent:         4.250 %\n");
    EXPECT_EQ(BuildHarmonicTipText(record, 2, false, shown, ticked, false), "") << "no current channel shown";
    // With the last argument set, the same 4.25 is written as a phase angle. \xB0 is the degree
    // sign as a single byte in the Windows code page, not UTF-8.
    const std::string angle = BuildHarmonicTipText(record, 2, true, shown, ticked, true);
    EXPECT_NE(angle.find("  Phase Angle:         4.250\xB0\n"), std::string::npos) << angle;
}

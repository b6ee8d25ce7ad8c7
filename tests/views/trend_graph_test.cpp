// The trend graph's rules without a window: plot geometry, row window, time
// grid, value bands, trace points, time labels and scrolling.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "logging/results_file.h"
#include "logging/row_dispatch.h"
#include "logging/run_state.h"
#include "views/trend_graph.h"

namespace {

// Case 501 x 301 shows the rounding: 98 on the left and 10 on the right leave 393, which goes up
// to the even 394, and 50 below and 10 above leave 241, which goes up to 244, a multiple of four.
// Left and bottom stay fixed, so the added pixels come out of the right and top margins.
TEST(TrendPlot, PlotSizesRoundUpAndSitInsideTheMargins)
{
    struct Case {
        int width, height;
        int plotWidth, plotHeight;
    } cases[] = {{500, 300, 392, 240}, {501, 301, 394, 244}, {509, 303, 402, 244}};
    for (const Case& c : cases) {
        const TrendPlot plot = TrendPlotRect(RECT{0, 0, c.width, c.height});
        EXPECT_EQ(plot.width, c.plotWidth) << c.width;
        EXPECT_EQ(plot.height, c.plotHeight) << c.height;
        EXPECT_EQ(plot.rect.left, 98);
        EXPECT_EQ(plot.rect.bottom, c.height - 50);
        EXPECT_EQ(plot.rect.right - plot.rect.left, c.plotWidth);
        EXPECT_EQ(plot.rect.bottom - plot.rect.top, c.plotHeight);
    }
}

// At width 400 the window reaches 200 rows past the position, with first and last both inclusive.
// Position 900 would need row 1100, so the window is moved back to end at row 999 and starts at
// 1000 - 200 = 800. With only three rows the position no longer matters and all are shown.
TEST(TrendPlot, RowWindowShowsHalfThePlotWidthAndStopsAtTheNewestRow)
{
    struct Case {
        int64_t position;
        int width;
        int64_t count;
        int64_t first, last;
    } cases[] = {
        {0, 400, 1000, 0, 200},     // from the scroll position
        {500, 400, 1000, 500, 700},
        {900, 400, 1000, 800, 999},  // runs past the end: the last 200 rows
        {1000, 400, 1000, 800, 999}, // following: position is the newest row
        {0, 400, 3, 0, 2},           // fewer rows than fit
        {5, 400, 3, 0, 2},
    };
    for (const Case& c : cases) {
        const RowWindow rows = TrendRowWindow(c.position, c.width, c.count);
        EXPECT_EQ(rows.first, c.first) << c.position << " of " << c.count;
        EXPECT_EQ(rows.last, c.last) << c.position << " of " << c.count;
    }
}

// The step is in milliseconds: 47000 / 10 = 4700 goes up to 5000, and 3600000 / 10 = 360000 goes
// up to 500000. A step of 0 is the answer for a zero or infinite span, so callers must handle it
// before stepping or dividing by it.
TEST(TrendTimeGrid, StepRoundsATenthOfTheSpanAlongOneTwoFive)
{
    struct Case {
        double span, step;
    } cases[] = {
        {47000, 5000},        // 47 s: 5 s
        {3600000, 500000},    // an hour: 500 s
        {10000, 1000},        // exactly a power of ten stays
        {15000, 2000},        // 1.5 -> 2
        {25000, 5000},        // 2.5 -> 5
        {60000, 10000},       // 6 -> 10
        {20000, 2000},        // 2 and 5 stay themselves
        {50000, 5000},
        {0, 0},               // no span: no grid
        {std::numeric_limits<double>::infinity(), 0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(TimeGridStep(c.span), c.step) << c.span;
}

// Blank labels are kept, so each index still matches its grid line.
std::vector<std::string> Labels(const std::vector<TimeGridLine>& lines)
{
    std::vector<std::string> labels;
    for (const TimeGridLine& line : lines) labels.push_back(line.label);
    return labels;
}

TEST(TrendTimeGrid, LinesFromTheFirstRowStartAtZeroWithoutALineAtTheEdge)
{
    const std::vector<TimeGridLine> lines = TimeGridLines(0, 47000, 470, true);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(Labels(lines), (std::vector<std::string>{"0", "5", "10", "15", "20", "25", "30", "35", "40", "45"}));
    // The entry at time 0 carries a label only, as its x is the left edge of the plot.
    EXPECT_FALSE(lines[0].line);
    EXPECT_EQ(lines[0].x, 0);
    EXPECT_TRUE(lines[1].line);
    // One step of 5000 ms lands at 5000 x 470 / 47000 = 50 pixels.
    EXPECT_EQ(lines[1].x, 50);
    EXPECT_EQ(lines[9].x, 450);
}

TEST(TrendTimeGrid, AnHourIsLabelledInKiloseconds)
{
    // The step is 500 s, and from 1000 s on the labels take the same form as FormatRkmValue: 1500
    // s reads "1k5".
    EXPECT_EQ(Labels(TimeGridLines(0, 3600000, 720, true)),
              (std::vector<std::string>{"0", "500", "1k", "1k5", "2k", "2k5", "3k", "3k5"}));
}

TEST(TrendTimeGrid, ALaterWindowStartsAtTheNextStepAndSkipsRepeatedLabels)
{
    // From 12.3 s over 20 s: step 2 s, lines from 14 s.
    const std::vector<TimeGridLine> lines = TimeGridLines(12300, 20000, 400, false);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().label, "14");
    EXPECT_EQ(lines.front().x, 34);  // (14000 - 12300) x 400 / 20000
    EXPECT_EQ(lines.back().label, "32");
    // Steps below a second give the same whole second twice: only the first is written.
    const std::vector<TimeGridLine> fine = TimeGridLines(0, 4000, 400, true);
    // A span of 4000 ms gives a step of 500 ms. The line at 500 ms falls in whole second 0,
    // already written, so its label is blank while the line itself remains.
    EXPECT_EQ(Labels(fine), (std::vector<std::string>{"0", "", "1", "", "2", "", "3", ""}));
    EXPECT_TRUE(fine[1].line);
}

TEST(TrendTimeGrid, NoSpanGivesNoLines)
{
    EXPECT_TRUE(TimeGridLines(5000, 0, 400, false).empty());
    EXPECT_TRUE(TimeGridLines(0, 0, 400, true).empty());
}

// A band is four steps high, with the step taken from 1, 2 or 5 times a power of ten. For -50 to
// -40 a quarter of the range is 2.5, so the step becomes 5 and the band runs two steps either side
// of -45. For 230.1 to 230.9, steps of 0.2 on round multiples cannot cover both ends, so 0.5 is
// used. A flat range still gets a band with height.
TEST(TrendValueBand, BandsOfFourSteps)
{
    struct Case {
        double minimum, maximum;
        double low, high, step;
    } cases[] = {
        {0, 7, 0, 8, 2},
        {3, 7, 3, 7, 1},
        {-1, 1, -1, 1, 0.5},
        {-50, -40, -55, -35, 5},
        {100, 100, 99.98, 100.02, 0.01},
        {0, 0, 0, 4e-12, 1e-12},  // flat at zero
        {230.1, 230.9, 229.5, 231.5, 0.5},
    };
    for (const Case& c : cases) {
        const ValueBand band = FindValueBand(c.minimum, c.maximum);
        // The tolerance scales with the step, since a fixed 1e-9 would swallow the whole 4e-12
        // band of the flat zero case.
        EXPECT_NEAR(band.low, c.low, 1e-9 * std::fabs(c.step)) << c.minimum << " to " << c.maximum;
        EXPECT_NEAR(band.high, c.high, 1e-9 * std::fabs(c.step)) << c.minimum << " to " << c.maximum;
        EXPECT_NEAR(band.step, c.step, 1e-9 * std::fabs(c.step)) << c.minimum << " to " << c.maximum;
        EXPECT_LE(band.low, c.minimum);
        EXPECT_GE(band.high, c.maximum);
    }
}

TEST(TrendValueBand, RangesThatAreNotNumbersEndWithABandOfWidth)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (auto [minimum, maximum] : {std::pair{0.0, inf}, std::pair{-inf, 1.0}, std::pair{nan, nan}}) {
        const ValueBand band = FindValueBand(minimum, maximum);
        // Comparisons with NaN are false, so this also fails if either edge comes back as NaN.
        EXPECT_GT(band.high - band.low, 0);
    }
    // The widest finite range still ends.
    const ValueBand huge = FindValueBand(-1e308, 1e308);
    // The width of this range, 2e308, is more than a double can hold, so the difference may
    // overflow to infinity; comparing the edges directly still proves their order.
    EXPECT_TRUE(std::isfinite(huge.high - huge.low) || huge.high > huge.low);
}

TEST(TrendTracePoints, PointsScaleToThePlotAndNeverDivideByZero)
{
    const RECT plot{98, 10, 498, 250};  // 400 x 240
    // Only the first value of each point is plotted here. The constant 5 in the second would give
    // a flat line, so reading the wrong trace shows up at once.
    const TrendPoint points[] = {
        {1000, {0, 5, 0, 0}}, {2000, {4, 5, 0, 0}}, {3000, {8, 5, 0, 0}},
    };
    const ValueBand band{0, 8, 2};
    const std::vector<POINT> rising = TracePolyline(points, RowWindow{0, 2}, 0, plot, band);
    ASSERT_EQ(rising.size(), 3u);
    EXPECT_EQ(rising[0].x, 98);
    EXPECT_EQ(rising[0].y, 250);
    // Half the time span gives 98 + 1000 x 400 / 2000 = 298, and value 4 of 8 gives 250 - 4 x 240
    // / 8 = 130, as y grows downwards.
    EXPECT_EQ(rising[1].x, 298);
    EXPECT_EQ(rising[1].y, 130);
    EXPECT_EQ(rising[2].x, 498);
    EXPECT_EQ(rising[2].y, 10);

    // One point: no time span.
    const std::vector<POINT> single = TracePolyline(points, RowWindow{1, 1}, 0, plot, band);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].x, 98);
    // A flat trace in a band of no height, and points all at one time.
    const TrendPoint sameTime[] = {{7, {1, 0, 0, 0}}, {7, {1, 0, 0, 0}}, {7, {1, 0, 0, 0}}};
    // With neither a time span nor a band height, points fall back to the bottom left corner.
    for (const POINT& p : TracePolyline(sameTime, RowWindow{0, 2}, 0, plot, ValueBand{1, 1, 0})) {
        EXPECT_EQ(p.x, 98);
        EXPECT_EQ(p.y, 250);
    }
    EXPECT_TRUE(TracePolyline(nullptr, RowWindow{0, 2}, 0, plot, band).empty());
    // Time counts on across the 32-bit wrap of the point times.
    const TrendPoint wrapping[] = {{0xFFFFFC18u, {0, 0, 0, 0}}, {1000, {0, 0, 0, 0}}};
    const std::vector<POINT> wrap = TracePolyline(wrapping, RowWindow{0, 1}, 0, plot, band);
    EXPECT_EQ(wrap[1].x, 498);
}

// Whole multiples drop the digit after the prefix, so 10000 is "10k", and values below 1000 stay
// plain.
TEST(TrendLabels, FormatRkmValuePutsThePrefixInPlaceOfTheDecimalPoint)
{
    struct Case {
        int64_t n;
        const char* text;
    } cases[] = {{4700, "4k7"}, {1000, "1k"}, {500, "500"}, {0, "0"}, {1500, "1k5"},
                 {10000, "10k"}, {45, "45"}, {2500000, "2M5"}, {7, "7"}};
    for (const Case& c : cases) EXPECT_EQ(FormatRkmValue(c.n), c.text) << c.n;
}

TEST(TrendScrolling, PositionsMoveByLinesPagesAndThumbWithinTheRows)
{
    // Plot width 400: 200 rows a page, a line is 20.
    struct Case {
        // The track value counts only for the two thumb codes. Results are held between 0 and the
        // row count itself, one past the last row index: 990 + 200 stops at 1000, a position
        // TrendRowWindow accepts.
        int position, code, track;
        int64_t resultCount;
        int expected;
    } cases[] = {
        {100, SB_LINERIGHT, 0, 1000, 120}, {100, SB_LINELEFT, 0, 1000, 80},  {100, SB_PAGERIGHT, 0, 1000, 300},
        {100, SB_PAGELEFT, 0, 1000, 0},    {990, SB_PAGERIGHT, 0, 1000, 1000}, {10, SB_THUMBTRACK, 640, 1000, 640},
        {10, SB_THUMBPOSITION, 5000, 1000, 1000},  // dragged past the newest row
        {10, SB_ENDSCROLL, 0, 1000, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScrolledPosition(c.position, c.code, c.track, 400, c.resultCount), c.expected)
            << "code " << c.code << " from " << c.position;
}

// The end of the page, position + 200, must come within 2 rows of the count, or within 10 in
// high-speed mode: 790 + 200 = 990 just passes. Any state here other than RunLogging refuses, even
// at the very end.
TEST(TrendScrolling, FollowingResumesNearTheEndOfARunningRun)
{
    struct Case {
        int position;
        int64_t resultCount;
        int runState;
        bool highSpeed;
        bool follows;
    } cases[] = {
        {798, 1000, RunLogging, false, true},   // 798 + 200 >= 998
        {797, 1000, RunLogging, false, false},
        {790, 1000, RunLogging, true, true},    // within 10 in high-speed mode
        {789, 1000, RunLogging, true, false},
        {1000, 1000, RunPaused, false, false},  // paused: never
        {1000, 1000, RunIdle, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FollowsAfterScroll(c.position, 400, c.resultCount, c.runState, c.highSpeed), c.follows)
            << c.position << " run " << c.runState;
}

TEST(TrendPoints, RangesFollowThePlottedSinglePrecisionValues)
{
    // The traces are global, so they are put back at the end. The checks use EXPECT, which carries
    // on after a failure, so the restore is still reached.
    PanelTraces saved = ResultsPanelTraces[1];
    ResultsPanelTraces[1] = PanelTraces{};
    // Each item is an index into the panel's row values. Item 0 is a real choice, not "off": trace
    // 1 keeps its default and plots 0, while trace 2 picks up -7 from index 0.
    ResultsPanelTraces[1].item[0] = 2;
    ResultsPanelTraces[1].item[2] = 0;
    ResultRow row{};
    row.elapsedMs = 0x100000005ull;  // only the low half is kept
    row.values[1][2] = 0.1;
    row.values[1][0] = -7;
    TrendPoint point = UpdateTraceRange(1, row, 0);
    EXPECT_EQ(point.elapsedMs, 5u);
    EXPECT_EQ(point.values[0], 0.1f);
    EXPECT_EQ(point.values[1], 0.0f);  // off
    EXPECT_EQ(point.values[2], -7.0f);
    // The range holds the float widened to double, not the logged 0.1. As 0.1f is slightly larger
    // than 0.1, a maximum taken from the double would leave the plotted point above its own range.
    EXPECT_EQ(ResultsPanelTraces[1].minimum[0], static_cast<double>(0.1f));
    EXPECT_EQ(ResultsPanelTraces[1].maximum[0], static_cast<double>(0.1f));
    row.values[1][2] = 3;
    row.values[1][0] = -9;
    // A later row only widens the ranges: 3 raises the first maximum and -9 lowers the third
    // minimum, while the opposite ends stay.
    UpdateTraceRange(1, row, 1);
    EXPECT_EQ(ResultsPanelTraces[1].minimum[0], static_cast<double>(0.1f));
    EXPECT_EQ(ResultsPanelTraces[1].maximum[0], 3.0);
    EXPECT_EQ(ResultsPanelTraces[1].minimum[2], -9.0);
    EXPECT_EQ(ResultsPanelTraces[1].maximum[2], -7.0);
    // Row 0 again restarts the ranges.
    UpdateTraceRange(1, row, 0);
    // Without the restart the minimum would still be 0.1f from the first row.
    EXPECT_EQ(ResultsPanelTraces[1].minimum[0], 3.0);
    ResultsPanelTraces[1] = saved;
}

}  // namespace

// Which results panels "View All" / "View Full" show, without a window.
#include <gtest/gtest.h>

#include "views/results_panels.h"

namespace {

// Checks the two mappings between panels and layout modes: LayoutModeOfInstruments turns a set of
// shown instruments into a mode, and ViewAllLayoutMode picks the mode that follows a press on a
// panel's button.
TEST(PanelLayouts, InstrumentsMapToTheirPairTripleOrAllFour)
{
    // Pairs give modes 4 to 9 and triples 10 to 13. All four, a single instrument or none give 14.
    struct Case {
        bool shown[4];
        int32_t mode;
    } cases[] = {
        {{1, 1, 0, 0}, 4},  {{1, 0, 1, 0}, 5},  {{1, 0, 0, 1}, 6},  {{0, 1, 1, 0}, 7},  {{0, 1, 0, 1}, 8},
        {{0, 0, 1, 1}, 9},  {{1, 1, 1, 0}, 10}, {{1, 1, 0, 1}, 11}, {{1, 0, 1, 1}, 12}, {{0, 1, 1, 1}, 13},
        {{1, 1, 1, 1}, 14}, {{0, 0, 1, 0}, 14}, {{0, 0, 0, 0}, 14},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayoutModeOfInstruments(c.shown), c.mode)
            << c.shown[0] << c.shown[1] << c.shown[2] << c.shown[3];
}

TEST(PanelLayouts, ViewFullShowsThePressedPanelAndViewAllTheConnectedOnes)
{
    const bool twoThreeFour[4] = {false, true, true, true};
    const bool onlyThird[4] = {false, false, true, false};
    // Modes 0 to 3 show one panel, numbered from 0. From a mode of several panels the pressed
    // panel is next; from a single one, the layout of the connected instruments.
    struct Case {
        int32_t mode;
        int panel;
        const bool* connected;
        int32_t next;
    } cases[] = {
        {13, 2, twoThreeFour, 2},   // "View Full" in 2+3+4: panel 3 alone
        {2, 2, twoThreeFour, 13},   // "View All" back to 2+3+4
        {14, 0, twoThreeFour, 0},
        {4, 1, twoThreeFour, 1},
        {2, 2, onlyThird, 14},      // one instrument: all four
        {0, 0, onlyThird, 14},
    };
    for (const Case& c : cases) EXPECT_EQ(ViewAllLayoutMode(c.mode, c.panel, c.connected), c.next) << c.mode;
}

}  // namespace

// Layout arithmetic: results-panel layouts, growth with the main window,
// anchoring, the hidden configuration panel and the trace selectors.
#include <gtest/gtest.h>

#include <vector>

#include "frame/controls.h"
#include "frame/layout.h"

// Found by argument lookup for the global ControlRect.
static std::ostream& operator<<(std::ostream& out, const ControlRect& r)
{
    // Fields print in the order of the initialisers in the test tables, so a failure message can
    // be compared with its row directly.
    return out << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}

namespace {
bool Same(const ControlRect& a, const ControlRect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

// Where results panel k (0 to 3) lands in a layout mode with the main window
// grown by dx, dy: its variant's design rectangle, then the growth.
ControlRect PanelRect(int mode, int k, int dx, int dy)
{
    // The variant record, not the panel number, picks the design rectangle, because a panel has a
    // different size and place in different modes.
    ControlRect scaled = MeasureViewControls[PanelVariantRecord(mode, k)].design;
    ControlRect current = scaled;
    // The parent size is passed as zero: a panel's place here follows from the growth, the panel
    // and the mode, not from a parent edge.
    AnchorContext context{{dx, dy}, k, mode, 0, 0};
    // Stretch 5 shares the growth among the panels shown. The call must return true even when the
    // growth is zero. The check is not fatal, so after a failure the caller still gets a rectangle
    // to compare.
    EXPECT_TRUE(ComputeAnchoredRect(scaled, current, 5, 0, context));
    return current;
}

TEST(Layout, EveryModeShowsItsPanelsSideBySideWithoutOverlap)
{
    // Indexed by mode, with panels numbered from 1. The lookup below has no bounds check, so this
    // table needs a row for every mode below kPanelLayoutModes.
    const std::vector<std::vector<int>> shown = {
        {1}, {2}, {3}, {4}, {1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4},
        {1, 2, 3}, {1, 2, 4}, {1, 3, 4}, {2, 3, 4}, {1, 2, 3, 4},
    };
    for (int mode = 0; mode < kPanelLayoutModes; ++mode) {
        SCOPED_TRACE(mode);
        std::vector<int> panels;
        for (int k = 0; k < 4; ++k)
            if (PanelShownInLayout(mode, k)) panels.push_back(k + 1);
        EXPECT_EQ(panels, shown[mode]);
        // The grid stacks its panels in two rows, so a lower panel starts again at the left edge
        // and would fail the left-to-right check.
        if (mode == kGridLayoutMode) continue;
        // Left to right in panel order, each starting right of the previous one.
        int right = 0;
        for (size_t p = 0; p < panels.size(); ++p) {
            ControlRect r = PanelRect(mode, panels[p] - 1, 0, 0);
            // The position counts shown panels from the left, starting at 0. In mode 9, which
            // shows panels 3 and 4, panel 4 has position 1.
            EXPECT_EQ(PanelPosition(mode, panels[p] - 1), static_cast<int>(p));
            // The comparison is strict, so touching panels fail too. With two panels the first
            // ends at 6 + 422 = 428 and the second starts at 434.
            EXPECT_GT(r.x, right);
            right = r.x + r.w;
        }
    }
    // A panel the mode does not show keeps its full rectangle; so does every
    // panel of a mode that does not exist.
    EXPECT_EQ(PanelVariantRecord(4, 2), kResultsPanelRecords[2]);
    // Mode 15 is the first number past the table above, and it must show nothing rather than read
    // beyond the last mode.
    EXPECT_FALSE(PanelShownInLayout(15, 0));
    EXPECT_EQ(PanelVariantRecord(99, 3), kResultsPanelRecords[3]);
    EXPECT_EQ(PanelVariantRecord(-1, 0), kResultsPanelRecords[0]);
}

TEST(Layout, PanelsShareTheGrowthOfTheMainWindow)
{
    struct Row {
        // The panel is counted from 0 here, while the trace message adds 1 to match the numbering
        // used in the comments.
        int mode, dx, dy, panel;
        ControlRect expected;
    } rows[] = {
        // 200 wider, two panels: each 100 wider, the right one 100 further right.
        {4, 200, 0, 0, {6, 68, 522, 286}},
        {4, 200, 0, 1, {534, 68, 522, 286}},
        {9, 200, 0, 2, {6, 68, 522, 286}},
        {9, 200, 0, 3, {534, 68, 522, 286}},
        // Three panels: 200 / 3 = 66 each.
        {11, 200, 0, 0, {6, 68, 347, 286}},
        {11, 200, 0, 1, {357, 68, 347, 286}},
        {11, 200, 0, 3, {708, 68, 347, 286}},
        // Quarters, 100 taller: each 50 taller, the bottom row 50 lower.
        {14, 0, 100, 0, {6, 68, 422, 190}},
        {14, 0, 100, 1, {434, 68, 422, 190}},
        {14, 0, 100, 2, {6, 264, 422, 190}},
        {14, 0, 100, 3, {434, 264, 422, 190}},
        {14, 200, 0, 3, {534, 214, 522, 140}},
        // One panel takes all the growth.
        {0, 200, 100, 0, {6, 68, 1050, 386}},
        {3, 200, 100, 3, {6, 68, 1050, 386}},
        // Shrinking below the start: halves shift arithmetically, thirds truncate.
        {4, -3, 0, 1, {432, 68, 420, 286}},
        {10, -4, 0, 2, {574, 68, 280, 286}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << row.mode << " panel " << row.panel + 1);
        // The two negative rows pin down the rounding. In mode 4, -3 halves to -2, giving x 434 -
        // 2 = 432 and width 422 - 2 = 420. In mode 10, -4 / 3 gives -1, so the third panel's width
        // goes from 281 to 280 and its x moves by twice that, from 576 to 574.
        ControlRect got = PanelRect(row.mode, row.panel, row.dx, row.dy);
        EXPECT_TRUE(Same(got, row.expected)) << got << " expected " << row.expected;
    }
}

TEST(Layout, StretchAndAnchorOfOtherControls)
{
    struct Row {
        const char* name;
        // For a control anchored to the right or bottom, x or y holds the distance from that
        // parent edge, not a position. The settings button therefore lands at 1200 - 170 - 127 =
        // 903.
        ControlRect scaled;
        // Stretch 1 adds dx to the width, 2 adds dy to the height and 4 adds both. The stretch
        // comes before the anchoring: the scroll bar grows to 600 first, so its x is 800 - 600 =
        // 200, not 300.
        int stretch, anchor, dx, dy, parentW, parentH;
        ControlRect expected;
        // The expected return value. It is false for the control with neither stretch nor anchor,
        // whose rectangle must also stay as it was.
        bool moves;
    } rows[] = {
        {"fixed control ignores growth", {15, 12, 60, 20}, 0, 0, 200, 100, 1200, 700, {15, 12, 60, 20}, false},
        {"settings button keeps 170 from the right", {170, 6, 127, 25}, 0, 2, 200, 100, 1200, 700,
         {903, 6, 127, 25}, true},
        {"logo keeps 9 from the right", {9, 7, 120, 24}, 0, 2, 0, 0, 1016, 600, {887, 7, 120, 24}, true},
        {"width only", {6, 36, 1002, 158}, 1, 0, 200, 100, 0, 0, {6, 36, 1202, 158}, true},
        {"height only", {6, 36, 100, 158}, 2, 0, 200, 100, 0, 0, {6, 36, 100, 258}, true},
        {"both", {6, 202, 1002, 362}, 4, 0, 200, 100, 0, 0, {6, 202, 1202, 462}, true},
        {"bottom edge", {0, 10, 50, 20}, 0, 3, 0, 0, 400, 300, {0, 270, 50, 20}, true},
        {"scroll bar along the bottom, full width", {0, 0, 500, 17}, 1, 4, 100, 0, 800, 300, {200, 283, 600, 17},
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ControlRect current = row.scaled;
        // Panel -1 marks a control that is not a results panel, so the mode beside it has no
        // bearing on the result.
        AnchorContext context{{row.dx, row.dy}, -1, 0, row.parentW, row.parentH};
        EXPECT_EQ(ComputeAnchoredRect(row.scaled, current, row.stretch, row.anchor, context), row.moves);
        EXPECT_TRUE(Same(current, row.expected)) << current << " expected " << row.expected;
        // Checks the same rule from the other side: whatever the parent width, the gap to its
        // right edge must equal the design x.
        if (row.anchor == 2) {
            EXPECT_EQ(row.parentW - (current.x + current.w), row.scaled.x);
        }
    }
}

TEST(Layout, HiddenConfigurationPanelGivesItsHeightToTheViews)
{
    // The height set free is the distance between the top of the normal measure view and the top
    // of its full-area variant, 202 - 36 = 166.
    const int d = MainControls[MainMeasureView].design.y - MainControls[MainFullAreaVariant].design.y;
    EXPECT_EQ(d, 166);
    struct Row {
        int mode;
        // When set, the harmonics height must stay unchanged (shift 0) while the other shifts keep
        // their values.
        bool keepHarmonics;
        SettingsPanelShift expected;
    } rows[] = {
        {14, false, {83, 83, 166, 166}},
        {14, true, {83, 83, 166, 0}},
        {4, false, {166, 0, 166, 166}},
        {0, true, {166, 0, 166, 0}},
    };
    for (const Row& row : rows) {
        // In the grid the two rows split the height, so each panel gains 166 / 2 = 83 and the
        // bottom row moves down by 83. In the other modes a panel takes all 166 and nothing moves
        // down.
        SettingsPanelShift got = ComputeSettingsPanelShift(row.mode, row.keepHarmonics, d);
        EXPECT_EQ(got.panelHeight, row.expected.panelHeight) << row.mode;
        EXPECT_EQ(got.bottomPanelY, row.expected.bottomPanelY) << row.mode;
        EXPECT_EQ(got.listHeight, row.expected.listHeight) << row.mode;
        EXPECT_EQ(got.harmonicsHeight, row.expected.harmonicsHeight) << row.mode;
    }
}

TEST(Layout, TraceSelectorsFitTheWindowHeightInTheQuartersGraph)
{
    struct Row {
        int viewMode, layoutMode, outerHeight;
        bool settingsHidden;
        bool scrollBars;
        // One flag for each selector row, from the top. Rows appear from the top as the height
        // allows: at 759 with the settings shown there is one, at 880 there are four.
        bool rows[4];
    } rows[] = {
        {1, 14, 759, false, true, {true, false, false, false}},
        {1, 14, 759, true, true, {true, true, true, true}},
        {1, 14, 699, false, true, {false, false, false, false}},
        {1, 14, 880, false, true, {true, true, true, true}},
        {1, 14, 589, true, true, {true, false, false, false}},
        {1, 4, 300, false, true, {true, true, true, true}},
        {0, 14, 2000, false, false, {false, false, false, false}},
        {2, 0, 2000, true, false, {false, false, false, false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "view " << row.viewMode << " mode " << row.layoutMode << " height "
                                        << row.outerHeight << (row.settingsHidden ? " hidden" : ""));
        // The height limits the rows in grid mode 14 alone among these cases: mode 4 shows all
        // four even at 300. View modes 0 and 2 show no selectors however tall the window is.
        PanelSelectorState got =
            DecidePanelSelectors(row.viewMode, row.layoutMode, row.outerHeight, row.settingsHidden);
        EXPECT_EQ(got.scrollBars, row.scrollBars);
        for (int r = 0; r < 4; ++r) EXPECT_EQ(got.comboRow[r], row.rows[r]) << "row " << r;
    }
}

TEST(Layout, SizingFrameGrowth)
{
    EXPECT_EQ(FrameGrowth(4), 0);
    EXPECT_EQ(FrameGrowth(0), 0);
    // The whole value comes back, not the excess over 4: an input of 8 gives 8, while 4 gives 0.
    EXPECT_EQ(FrameGrowth(8), 8);
}
}  // namespace

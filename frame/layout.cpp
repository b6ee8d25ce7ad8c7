/*
 * Works out where the results panels and other controls go when the window grows, as plain
 * arithmetic on rectangles. A table maps each layout mode and panel to a record; the panel
 * functions read from it which panels are shown and in which order. ComputeAnchoredRect uses that
 * order to share the extra width, and the last two functions derive size changes and visible
 * selectors from the same mode.
 */
#include "frame/layout.h"

int32_t PanelLayoutMode;
bool SettingsPanelHidden;
int32_t ScreenWidth;
int32_t ScreenHeight;

namespace {
// Per layout mode and panel: the measure-view record the panel takes its
// rectangle from, or -1 when the mode does not show the panel.
// Panel 1: 0 full, 1 left half, 2 left third, 3 top left.
// Panel 2: 4 full, 5 left half, 6 right half, 7 left third, 8 middle third, 9 top right.
// Panel 3: 10 full, 11 left half, 12 right half, 13 middle third, 14 right third, 15 bottom left.
// Panel 4: 16 full, 17 right half, 18 right third, 19 bottom right.
constexpr int kLayoutVariants[kPanelLayoutModes][4] = {
    {0, -1, -1, -1},   // 0: 1
    {-1, 4, -1, -1},   // 1: 2
    {-1, -1, 10, -1},  // 2: 3
    {-1, -1, -1, 16},  // 3: 4
    {1, 6, -1, -1},    // 4: 1, 2
    {1, -1, 12, -1},   // 5: 1, 3
    {1, -1, -1, 17},   // 6: 1, 4
    {-1, 5, 12, -1},   // 7: 2, 3
    {-1, 5, -1, 17},   // 8: 2, 4
    {-1, -1, 11, 17},  // 9: 3, 4
    {2, 8, 14, -1},    // 10: 1, 2, 3
    {2, 8, -1, 18},    // 11: 1, 2, 4
    {2, -1, 13, 18},   // 12: 1, 3, 4
    {-1, 7, 13, 18},   // 13: 2, 3, 4
    {3, 9, 15, 19},    // 14: quarters
};

bool ValidMode(int mode) { return mode >= 0 && mode < kPanelLayoutModes; }
bool ValidPanel(int panel) { return panel >= 0 && panel < 4; }
}  // namespace

// Both range checks stand before the table access, so an invalid mode or panel gives false instead
// of reading outside the table.
bool PanelShownInLayout(int mode, int panel)
{
    return ValidMode(mode) && ValidPanel(panel) && kLayoutVariants[mode][panel] >= 0;
}

// Counts the shown panels before this one. In mode 8 panel index 3 gets position 1, because only
// index 1 precedes it; the grid has no single row and gives -1.
int PanelPosition(int mode, int panel)
{
    if (mode == kGridLayoutMode || !PanelShownInLayout(mode, panel)) return -1;
    int position = 0;
    for (int k = 0; k < panel; ++k)
        if (kLayoutVariants[mode][k] >= 0) ++position;
    return position;
}

int PanelsAcross(int mode)
{
    if (mode >= 4 && mode <= 9) return 2;
    if (mode >= 10 && mode <= 13) return 3;
    if (mode == kGridLayoutMode) return 2;
    return 1;
}

// A panel that the mode hides still gets its default record; -1 is left for an invalid panel
// index.
int PanelVariantRecord(int mode, int panel)
{
    if (!ValidPanel(panel)) return -1;
    return PanelShownInLayout(mode, panel) ? kLayoutVariants[mode][panel] : kResultsPanelRecords[panel];
}

// Starts from the scaled rectangle but writes only the fields that stretch or anchor affect; the
// others keep their value in current. The result is false when neither applies.
bool ComputeAnchoredRect(const ControlRect& scaled, ControlRect& current, int stretch, int anchor,
                         const AnchorContext& context)
{
    int widthShare = 0;
    int heightShare = 0;
    if (stretch != 0) {
        widthShare = context.growth.dx;
        heightShare = context.growth.dy;
    }
    if (stretch == 5) {
        const int mode = context.layoutMode;
        if (mode == kGridLayoutMode) {
            // Two rows share the height too. With a growth of 200 by 100, panel index 3 moves by
            // 100 and 50 and grows by as much.
            widthShare = context.growth.dx >> 1;
            heightShare = context.growth.dy >> 1;
            if (context.panel == 1 || context.panel == 3) current.x = scaled.x + widthShare;
            if (context.panel == 2 || context.panel == 3) current.y = scaled.y + heightShare;
        } else {
            int across = PanelsAcross(mode);
            if (across == 2) widthShare = context.growth.dx >> 1;
            // In mode 10 with dx = 300 each panel gets 100 more, and panel index 2, at position 2,
            // moves right by 200. The height share stays whole.
            if (across == 3) widthShare = context.growth.dx / 3;
            int position = ValidPanel(context.panel) ? PanelPosition(mode, context.panel) : -1;
            if (position > 0) current.x = scaled.x + position * widthShare;
        }
    }
    if (stretch == 1 || stretch == 3 || stretch == 4 || stretch == 5) current.w = scaled.w + widthShare;
    if (stretch == 2 || stretch == 3 || stretch == 4 || stretch == 5) current.h = scaled.h + heightShare;
    // Here scaled.x is the margin to the right edge: parent 800, width 100 and margin 10 give x =
    // 690. This must follow the size lines, as it uses the new width.
    if (anchor == 2 || anchor == 4) current.x = context.parentWidth - current.w - scaled.x;
    if (anchor == 4 || anchor == 3) current.y = context.parentHeight - current.h - scaled.y;
    return stretch != 0 || anchor != 0;
}

// Twice the excess over 4: a frame of 8 gives 8, one of 4 or less gives 0.
int FrameGrowth(int frameSize) { return frameSize > 4 ? 2 * (frameSize - 4) : 0; }

SettingsPanelShift ComputeSettingsPanelShift(int mode, bool keepHarmonics, int d)
{
    SettingsPanelShift shift{};
    if (mode == kGridLayoutMode) {
        // Two stacked rows split d, so the lower one also moves by half.
        shift.panelHeight = d / 2;
        shift.bottomPanelY = d / 2;
    } else {
        shift.panelHeight = d;
    }
    shift.listHeight = d;
    shift.harmonicsHeight = keepHarmonics ? 0 : d;
    return shift;
}

PanelSelectorState DecidePanelSelectors(int measureViewMode, int layoutMode, int outerHeight,
                                        bool settingsPanelHidden)
{
    PanelSelectorState state{};
    if (measureViewMode != 1) return state;
    state.scrollBars = true;
    const int base = settingsPanelHidden ? 530 : 700;
    // In the grid each further row needs 60 more height. With the settings panel hidden and a
    // height of 600, rows 0 and 1 fit (530, 590) but row 2 (650) does not.
    for (int r = 0; r < 4; ++r)
        state.comboRow[r] = layoutMode != kGridLayoutMode || outerHeight >= base + 60 * r;
    return state;
}

#pragma once
// Layout of the main window's controls: the results-panel layouts of the
// measure view, the growth of controls with the main window, anchoring to the
// parent's right and bottom edges, and the room the views get while the
// configuration panel is hidden. The arithmetic is plain functions over
// rectangles; the window functions apply it to the control tables.
#include <windows.h>

#include <cstdint>

#include "frame/controls.h"

// Which results panels the measure view shows and where (0 to 14):
// 0-3 one panel, 4-9 two side by side, 10-13 three, 14 all four in quarters.
extern int32_t PanelLayoutMode;
// Set while the configuration panel is hidden ("HIDE SETTINGS").
extern bool SettingsPanelHidden;
// The screen size in pixels, read once at preparation.
extern int32_t ScreenWidth;
extern int32_t ScreenHeight;

constexpr int kPanelLayoutModes = 15;
constexpr int kGridLayoutMode = 14;

// Whether panel (0 to 3) is shown in the layout mode.
bool PanelShownInLayout(int mode, int panel);
// Position of panel from the left in a side-by-side layout (0 for the
// leftmost); -1 when the mode does not show it or is the quarters layout.
int PanelPosition(int mode, int panel);
// Panels side by side: 1, 2 or 3; 2 for the quarters layout.
int PanelsAcross(int mode);
// The measure-view record whose design rectangle panel takes in the mode (its
// own window record when the mode does not show it).
int PanelVariantRecord(int mode, int panel);

// The growth of the main window beyond its initial size.
struct Growth {
    int dx, dy;
};

// What a control's rectangle follows besides its own record.
struct AnchorContext {
    Growth growth;
    int panel;       // 0 to 3 for a results panel's window, -1 otherwise
    int layoutMode;  // PanelLayoutMode
    int parentWidth, parentHeight;  // the parent's client size, for anchors
};

// Computes current from scaled by the stretch (0 none, 1 width, 2 height, 3
// and 4 both, 5 both shared among the results panels shown) and the anchor
// (2 right edge, 3 bottom edge, 4 both). Returns true when the record has a
// stretch or an anchor and so is to be moved.
bool ComputeAnchoredRect(const ControlRect& scaled, ControlRect& current, int stretch, int anchor,
                         const AnchorContext& context);

// How much a design size grows so that the client area keeps its size with
// a sizing frame wider than 4 pixels.
int FrameGrowth(int frameSize);

// The extra room the views get while the configuration panel is hidden,
// given the height d it gives up.
struct SettingsPanelShift {
    int panelHeight;      // every results panel window
    int bottomPanelY;     // panels 3 and 4 in the quarters layout
    int listHeight;       // the results list
    int harmonicsHeight;  // harmonics chart and list (0 when kept)
};
SettingsPanelShift ComputeSettingsPanelShift(int mode, bool keepHarmonics, int d);

// The results panels' trace selectors and scroll bars.
struct PanelSelectorState {
    bool scrollBars;
    bool comboRow[4];  // ids kPanelFirstComboId + r + kPanelIdStep * k, k 0 to 3
};
PanelSelectorState DecidePanelSelectors(int measureViewMode, int layoutMode, int outerHeight,
                                        bool settingsPanelHidden);

// ---- Applied to the control tables ----

// Stores ScreenWidth and ScreenHeight.
void ReadScreenSize();
// Grows a record's design size by the excess of the system's sizing frame.
void AddFrameToWindowSize(ControlRecord& record);
// Scaled and current rectangle := design rectangle for every record.
void ScaleControlTable(ControlRecord* table, int count);
// Prepares every table before the main window is created.
void PrepareControlTables();
// Record i's scaled and current rectangles := record j's design rectangle.
void SelectLayoutVariant(ControlRecord* table, int i, int j);
// The main window's growth beyond its initial outer size (0 while it has no window).
Growth MainWindowGrowth();
// Computes the record's current rectangle; true when it is to be moved.
bool ComputeAnchoredRect(ControlRecord& record);
// Moves every table control to its computed rectangle.
void RelayoutControls();
// Lays the main window out for the configuration panel shown or hidden.
void LayoutMainViews(bool hidden);
// Shows the results panels of PanelLayoutMode and lays them out.
void ShowResultsPanels();
// Gives the views the height of the hidden configuration panel.
void ShiftViewsForSettingsPanel(bool keepHarmonics);
// Shows or hides the results panels' trace selectors and scroll bars for the
// measure view mode (0 "REAL TIME", 1 "GRAPH", 2 "LOG").
void FitPanelSelectors(int measureViewMode);

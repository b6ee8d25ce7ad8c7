// The oscilloscope, capture and harmonics views and the harmonics chart.
#include "base/control_rows.h"

using namespace rows;

// The four selectors take consecutive ids from kScopeFirstSelector, one every 30 pixels from y =
// 50 to 140. For a drop-down combo box Windows counts the opened list in the height, so 200 does
// not mean that the boxes overlap: closed, they fit the 30-pixel step. The array size comes from
// kScopeViewControlCount. A row too many does not compile, but a row too few only leaves a blank
// record at the end, so the constant must change together with the rows.
ControlRecord ScopeViewControls[kScopeViewControlCount] = {
    Row(kScopeTitle, "Static", nullptr, kStatic, 0, 6, 0, 260, 24, 4),
    Row(kScopeSingle, "Button", "Single", kPush, 0, 6, 276, 90, 24),
    Row(kScopeContinuous, "Button", "Continuous", kPush, 0, 6, 308, 90, 24),
    Row(kScopeFirstSelector, "ComboBox", nullptr, kTraceCombo, 0, 6, 50, 90, 200),
    Row(kScopeFirstSelector + 1, "ComboBox", nullptr, kTraceCombo, 0, 6, 80, 90, 200),
    Row(kScopeFirstSelector + 2, "ComboBox", nullptr, kTraceCombo, 0, 6, 110, 90, 200),
    Row(kScopeFirstSelector + 3, "ComboBox", nullptr, kTraceCombo, 0, 6, 140, 90, 200),
    Row(kScopeQuantity, "ComboBox", nullptr, kCombo, 0, 6, 180, 90, 200),
};

// The five buttons share x = 6 and a size of 150 by 22 and follow each other every 30 pixels, from
// 210 to 330, which leaves 8 pixels between neighbours. A further button in the same rhythm would
// go to y = 360, and kCaptureViewControlCount would have to grow with it.
ControlRecord CaptureViewControls[kCaptureViewControlCount] = {
    Row(kCaptureTitle, "Static", nullptr, kStatic, 0, 6, 0, 260, 24, 4),
    Row(kCaptureWord, "Button", "Export to Word", kPush, 0, 6, 210, 150, 22),
    Row(kCaptureSaveBitmap, "Button", "Save to Bitmap", kPush, 0, 6, 240, 150, 22),
    Row(kCaptureClipboard, "Button", "Save to Clipboard", kPush, 0, 6, 270, 150, 22),
    Row(kCaptureMono, "Button", "Black and White Download", kPush, 0, 6, 300, 150, 22),
    Row(kCaptureColour, "Button", "Colour Download", kPush, 0, 6, 330, 150, 22),
};

// The first two rows take the same rectangle, 986 by 286 at (6, 68), so a change of place or size
// belongs in both. Buttons are placed from the same origin as the group boxes, not from the box
// around them: EXPORT at x = 489 lies in the box that runs from 453 to 611. Moving a box therefore
// means moving its buttons by the same amount. The boxes end at y = 60, 8 pixels above the
// results.
ControlRecord HarmonicsViewControls[kHarmonicsViewControlCount] = {
    Row(0, "QvTandrelHarmonicResultsWClass", nullptr, kChild | WS_CLIPCHILDREN | WS_BORDER, 0, 6, 68, 986, 286, 0, 0, 4),
    Row(kHarmonicsList, "SysListView32", nullptr, kReportList, kEdge, 6, 68, 986, 286, 0, 0, 3),
    Row(kHarmonicsViewGroup, "Button", "Harmonics View", kGroup, 0, 6, 6, 279, 54),
    Row(kHarmonicsTableButton, "Button", "TABLE", kPush, 0, 12, 24, 85, 27),
    Row(kHarmonicsPeakButton, "Button", "TABLE pk", kPush, 0, 103, 24, 85, 27),
    Row(kHarmonicsGraphButton, "Button", "GRAPH", kPush, 0, 194, 24, 85, 27, 1),
    Row(kHarmonicsControlGroup, "Button", "Harmonics Control", kGroup, 0, 289, 6, 158, 54),
    Row(kHarmonicsRunButton, "Button", "START", kPush, 0, 321, 24, 85, 27),
    Row(kHarmonicsExportGroup, "Button", "Export to Excel", kGroup, 0, 453, 6, 158, 54),
    Row(kHarmonicsExportButton, "Button", "EXPORT", kPush, 0, 489, 24, 85, 27),
    Row(kHarmonicsDataGroup, "Button", "Data Settings", kGroup, 0, 616, 6, 312, 54),
    Row(kHarmonicsLogCsvCheck, "Button", "Log to .CSV", kCheck, 0, 626, 24, 85, 27),
    Row(kHarmonicsSelectFileButton, "Button", "SELECT FILE", kPush, 0, 712, 24, 85, 27),
    Row(kHarmonicsCsvEdit, "Edit", nullptr, kEditReadOnly | WS_BORDER, 0, 802, 28, 115, 20),
};

// The phase combos are trace selectors; the chart's other combos are
// drop-down lists.
ControlRecord HarmonicsChartControls[kHarmonicsChartControlCount] = {
    // A column of selectors at the chart's left; the plots start 180 pixels in.
    Row(kChartTitle, "Static", nullptr, kStatic, 0, 6, 0, 140, 24, 4),
    Row(kChartPhasesLabel, "Static", "Phases:", kStatic, 0, 6, 25, 50, 24, 1),
    Row(kChartFirstPhaseCombo, "ComboBox", nullptr, kTraceCombo, 0, 6, 45, 90, 200),
    Row(kChartFirstPhaseCombo + 1, "ComboBox", nullptr, kTraceCombo, 0, 6, 70, 90, 200),
    Row(kChartFirstPhaseCombo + 2, "ComboBox", nullptr, kTraceCombo, 0, 6, 95, 90, 200),
    Row(kChartFirstPhaseCombo + 3, "ComboBox", nullptr, kTraceCombo, 0, 6, 120, 90, 200),
    Row(kChartTooltipsLabel, "Static", "Tooltips:", kStatic, 0, 6, 145, 60, 24, 1),
    Row(kChartFirstTipCheck, "Button", nullptr, kCheck, 0, 34, 160, 15, 15),
    Row(kChartFirstTipCheck + 1, "Button", nullptr, kCheck, 0, 84, 160, 15, 15),
    Row(kChartFirstTipCheck + 2, "Button", nullptr, kCheck, 0, 34, 175, 15, 15),
    Row(kChartFirstTipCheck + 3, "Button", nullptr, kCheck, 0, 84, 175, 15, 15),
    Row(kChartFirstTipLabel, "Static", "Ph1:", kStatic, 0, 6, 160, 25, 15),
    Row(kChartFirstTipLabel + 1, "Static", "Ph2:", kStatic, 0, 56, 160, 25, 15),
    Row(kChartFirstTipLabel + 2, "Static", "Ph3:", kStatic, 0, 6, 175, 25, 15),
    Row(kChartFirstTipLabel + 3, "Static", "Neu:", kStatic, 0, 56, 175, 25, 15),
    Row(kChartZoomLabel, "Static", "Zoom:", kStatic, 0, 6, 192, 90, 24, 1),
    Row(kChartQuantityCombo, "ComboBox", nullptr, kCombo, 0, 6, 210, 90, 200),
    Row(kChartVoltageZoomCombo, "ComboBox", nullptr, kCombo, 0, 6, 235, 90, 200),
    Row(kChartCurrentZoomCombo, "ComboBox", nullptr, kCombo, 0, 6, 260, 90, 200),
    Row(kChartScrollBar, "ScrollBar", nullptr, kHScroll, 0, 6, 6, 796, 18, 0, 4, 1),
    Row(kChartKFactorCheck, "Button", "K Factor?", kCheck, 0, 61, 25, 60, 15),
};

// The oscilloscope, capture and harmonics views and the harmonics chart.
#include "base/control_rows.h"

using namespace rows;

ControlRecord ScopeViewControls[kScopeViewControlCount] = {
    Row(14500, "Static", nullptr, kStatic, 0, 6, 0, 260, 24, 4),
    Row(14501, "Button", "Single", kPush, 0, 6, 276, 90, 24),
    Row(14502, "Button", "Continuous", kPush, 0, 6, 308, 90, 24),
    Row(14503, "ComboBox", nullptr, kTraceCombo, 0, 6, 50, 90, 200),
    Row(14504, "ComboBox", nullptr, kTraceCombo, 0, 6, 80, 90, 200),
    Row(14505, "ComboBox", nullptr, kTraceCombo, 0, 6, 110, 90, 200),
    Row(14506, "ComboBox", nullptr, kTraceCombo, 0, 6, 140, 90, 200),
    Row(14507, "ComboBox", nullptr, kCombo, 0, 6, 180, 90, 200),
};

ControlRecord CaptureViewControls[kCaptureViewControlCount] = {
    Row(14600, "Static", nullptr, kStatic, 0, 6, 0, 260, 24, 4),
    Row(14605, "Button", "Export to Word", kPush, 0, 6, 210, 150, 22),
    Row(14603, "Button", "Save to Bitmap", kPush, 0, 6, 240, 150, 22),
    Row(14604, "Button", "Save to Clipboard", kPush, 0, 6, 270, 150, 22),
    Row(14601, "Button", "Black and White Download", kPush, 0, 6, 300, 150, 22),
    Row(14602, "Button", "Colour Download", kPush, 0, 6, 330, 150, 22),
};

ControlRecord HarmonicsViewControls[kHarmonicsViewControlCount] = {
    Row(0, "QvTandrelHarmonicResultsWClass", nullptr, kChild | WS_CLIPCHILDREN | WS_BORDER, 0, 6, 68, 986, 286, 0, 0, 4),
    Row(14700, "SysListView32", nullptr, kReportList, kEdge, 6, 68, 986, 286, 0, 0, 3),
    Row(14701, "Button", "Harmonics View", kGroup, 0, 6, 6, 279, 54),
    Row(14702, "Button", "TABLE", kPush, 0, 12, 24, 85, 27),
    Row(14703, "Button", "TABLE pk", kPush, 0, 103, 24, 85, 27),
    Row(14704, "Button", "GRAPH", kPush, 0, 194, 24, 85, 27, 1),
    Row(14705, "Button", "Harmonics Control", kGroup, 0, 289, 6, 158, 54),
    Row(14706, "Button", "START", kPush, 0, 321, 24, 85, 27),
    Row(14707, "Button", "Export to Excel", kGroup, 0, 453, 6, 158, 54),
    Row(14708, "Button", "EXPORT", kPush, 0, 489, 24, 85, 27),
    Row(14709, "Button", "Data Settings", kGroup, 0, 616, 6, 312, 54),
    Row(14710, "Button", "Log to .CSV", kCheck, 0, 626, 24, 85, 27),
    Row(14711, "Button", "SELECT FILE", kPush, 0, 712, 24, 85, 27),
    Row(14712, "Edit", nullptr, kEditReadOnly | WS_BORDER, 0, 802, 28, 115, 20),
};

// The phase combos are trace selectors; the chart's other combos are
// drop-down lists.
ControlRecord HarmonicsChartControls[kHarmonicsChartControlCount] = {
    // A column of selectors at the chart's left; the plots start 180 pixels in.
    Row(14800, "Static", nullptr, kStatic, 0, 6, 0, 140, 24, 4),
    Row(14801, "Static", "Phases:", kStatic, 0, 6, 25, 50, 24, 1),
    Row(14803, "ComboBox", nullptr, kTraceCombo, 0, 6, 45, 90, 200),
    Row(14804, "ComboBox", nullptr, kTraceCombo, 0, 6, 70, 90, 200),
    Row(14805, "ComboBox", nullptr, kTraceCombo, 0, 6, 95, 90, 200),
    Row(14806, "ComboBox", nullptr, kTraceCombo, 0, 6, 120, 90, 200),
    Row(14802, "Static", "Tooltips:", kStatic, 0, 6, 145, 60, 24, 1),
    Row(14807, "Button", nullptr, kCheck, 0, 34, 160, 15, 15),
    Row(14808, "Button", nullptr, kCheck, 0, 84, 160, 15, 15),
    Row(14809, "Button", nullptr, kCheck, 0, 34, 175, 15, 15),
    Row(14810, "Button", nullptr, kCheck, 0, 84, 175, 15, 15),
    Row(14811, "Static", "Ph1:", kStatic, 0, 6, 160, 25, 15),
    Row(14812, "Static", "Ph2:", kStatic, 0, 56, 160, 25, 15),
    Row(14813, "Static", "Ph3:", kStatic, 0, 6, 175, 25, 15),
    Row(14814, "Static", "Neu:", kStatic, 0, 56, 175, 25, 15),
    Row(14815, "Static", "Zoom:", kStatic, 0, 6, 192, 90, 24, 1),
    Row(14816, "ComboBox", nullptr, kCombo, 0, 6, 210, 90, 200),
    Row(14817, "ComboBox", nullptr, kCombo, 0, 6, 235, 90, 200),
    Row(14818, "ComboBox", nullptr, kCombo, 0, 6, 260, 90, 200),
    Row(14819, "ScrollBar", nullptr, kHScroll, 0, 6, 6, 796, 18, 0, 4, 1),
    Row(14820, "Button", "K Factor?", kCheck, 0, 61, 25, 60, 15),
};

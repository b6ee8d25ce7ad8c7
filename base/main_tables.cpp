// The main window's views and toolbar, and the configuration panel's header
// and page buttons.
#include "base/control_rows.h"
#include "base/ui_labels.h"

using namespace rows;

// The first six rows must keep their places, because MainControlRecord addresses them by position
// and their id 0 cannot be looked up. The variant at position 2 covers the configuration panel and
// the view below it: it starts at y 36 and ends at 36 + 528 = 564, the same bottom edge as 202 +
// 362. The four views share one rectangle, so they cover each other when shown together. In the
// rows with anchor 2, x counts from the right edge.
ControlRecord MainControls[kMainControlCount] = {
    Row(0, "QvTandrelConfigWClass", nullptr, kChild, kEdge, 6, 36, 1002, 158, 0, 0, 1),
    Row(0, "QvTandrelMeasureWClass", nullptr, kChild, kEdge, 6, 202, 1002, 362, 0, 0, 4),
    Variant(6, 36, 1002, 528, 4),
    Row(0, "QvTandrelScopeWClass", nullptr, kChild | WS_CLIPCHILDREN, kEdge, 6, 202, 1002, 362, 0, 0, 4),
    Row(0, "QvTandrelCaptureWClass", nullptr, kChild | WS_CLIPCHILDREN, kEdge, 6, 202, 1002, 362, 0, 0, 4),
    Row(0, "QvTandrelHarmonicsWClass", nullptr, kChild, kEdge, 6, 202, 1002, 362, 0, 0, 4),
    Row(kControlLabel, "Static", UiLabelTexts[LabelControl], kStatic, 0, 15, 12, 60, 20),
    Row(kInstrument1Button, "Button", UiLabelTexts[LabelInstrument1 + 0], kPush, 0, 70, 6, 55, 25, 1),
    Row(kInstrument2Button, "Button", UiLabelTexts[LabelInstrument1 + 1], kPush, 0, 129, 6, 55, 25),
    Row(kInstrument3Button, "Button", UiLabelTexts[LabelInstrument1 + 2], kPush, 0, 188, 6, 55, 25),
    Row(kInstrument4Button, "Button", UiLabelTexts[LabelInstrument1 + 3], kPush, 0, 247, 6, 55, 25),
    Row(kHideSettingsButton, "Button", "HIDE SETTINGS", kPush, 0, 170, 6, 127, 25, 0, 2),
    Row(kSettingsLabel, "Static", "SETTINGS:", kStatic, 0, 428, 12, 60, 20),
    Row(kReadKzbButton, "Button", "READ KZB", kPush, 0, 490, 6, 88, 25),
    Row(kSetUpKzbButton, "Button", "SET UP KZB", kPush, 0, 584, 6, 88, 25),
    Row(kLogoButton, "Button", nullptr, kBitmapButton, 0, 9, 7, 120, 24, 0, 2),
    Row(kGroup1Button, "Button", "Group 1", kPush, 0, 306, 8, 50, 21),
    Row(kGroup2Button, "Button", "Group 2", kPush, 0, 355, 8, 50, 21),
};

// The page buttons form a grid of three columns and four rows, 82 apart across and 33 down:
// "MODE", in the second column of the fourth row, stands at x 6 + 82 = 88 and y 26 + 3 * 33 = 125.
// EnableControlTable passes over the rows made with kPushDisabled, so those pages stay disabled
// when the rest of the panel is enabled.
ControlRecord ConfigPanelControls[kConfigPanelControlCount] = {
    Row(kPanelHeader, "Static", UiLabelTexts[LabelControl], kStatic, 0, 13, 6, 120, 20),
    Row(kPanelTitle, "Static", "Configuration:", kStatic, 0, 258, 6, 240, 20),
    Row(kAcquButton, "Button", "ACQU", kPush, 0, 6, 26, 80, 27),
    Row(kCouplingButton, "Button", "COUPLING", kPush, 0, 88, 26, 80, 27),
    Row(kRangeButton, "Button", "RANGE", kPush, 0, 170, 26, 80, 27),
    Row(kDataLogButton, "Button", "DATALOG", kPush, 0, 6, 59, 80, 27),
    Row(kAppButton, "Button", "APP", kPush, 0, 88, 59, 80, 27),
    Row(kMathsButton, "Button", "MATHS", kPushDisabled, 0, 170, 59, 80, 27),
    Row(kAlarmButton, "Button", "ALARM", kPushDisabled, 0, 6, 92, 80, 27),
    Row(kRemoteButton, "Button", "REMOTE", kPushDisabled, 0, 88, 92, 80, 27),
    Row(kAuxButton, "Button", "AUX", kPush, 0, 170, 92, 80, 27),
    Row(kSysButton, "Button", "SYS", kPush, 0, 6, 125, 80, 27),
    Row(kModeButton, "Button", "MODE", kPush, 0, 88, 125, 80, 27),
    Row(kProgButton, "Button", "PROG", kPushDisabled, 0, 170, 125, 80, 27),
    Row(kAdvancedButton, "Button", UiLabelTexts[LabelAdvancedOptions], kPush, 0, 870, 124, 116, 22),
};

// The main window's views and toolbar, and the configuration panel's header
// and page buttons.
#include "base/control_rows.h"
#include "base/ui_labels.h"

using namespace rows;

ControlRecord MainControls[kMainControlCount] = {
    Row(0, "QvTandrelConfigWClass", nullptr, kChild, kEdge, 6, 36, 1002, 158, 0, 0, 1),
    Row(0, "QvTandrelMeasureWClass", nullptr, kChild, kEdge, 6, 202, 1002, 362, 0, 0, 4),
    Variant(6, 36, 1002, 528, 4),
    Row(0, "QvTandrelScopeWClass", nullptr, kChild | WS_CLIPCHILDREN, kEdge, 6, 202, 1002, 362, 0, 0, 4),
    Row(0, "QvTandrelCaptureWClass", nullptr, kChild | WS_CLIPCHILDREN, kEdge, 6, 202, 1002, 362, 0, 0, 4),
    Row(0, "QvTandrelHarmonicsWClass", nullptr, kChild, kEdge, 6, 202, 1002, 362, 0, 0, 4),
    Row(12000, "Static", UiLabelTexts[LabelControl], kStatic, 0, 15, 12, 60, 20),
    Row(12001, "Button", UiLabelTexts[LabelInstrument1 + 0], kPush, 0, 70, 6, 55, 25, 1),
    Row(12002, "Button", UiLabelTexts[LabelInstrument1 + 1], kPush, 0, 129, 6, 55, 25),
    Row(12003, "Button", UiLabelTexts[LabelInstrument1 + 2], kPush, 0, 188, 6, 55, 25),
    Row(12004, "Button", UiLabelTexts[LabelInstrument1 + 3], kPush, 0, 247, 6, 55, 25),
    Row(12005, "Button", "HIDE SETTINGS", kPush, 0, 170, 6, 127, 25, 0, 2),
    Row(12006, "Static", "SETTINGS:", kStatic, 0, 428, 12, 60, 20),
    Row(12008, "Button", "READ KZB", kPush, 0, 490, 6, 88, 25),
    Row(12009, "Button", "SET UP KZB", kPush, 0, 584, 6, 88, 25),
    Row(12007, "Button", nullptr, kBitmapButton, 0, 9, 7, 120, 24, 0, 2),
    Row(12010, "Button", "Group 1", kPush, 0, 306, 8, 50, 21),
    Row(12011, "Button", "Group 2", kPush, 0, 355, 8, 50, 21),
};

ControlRecord ConfigPanelControls[kConfigPanelControlCount] = {
    Row(13009, "Static", UiLabelTexts[LabelControl], kStatic, 0, 13, 6, 120, 20),
    Row(13010, "Static", "Configuration:", kStatic, 0, 258, 6, 240, 20),
    Row(13011, "Button", "ACQU", kPush, 0, 6, 26, 80, 27),
    Row(13012, "Button", "COUPLING", kPush, 0, 88, 26, 80, 27),
    Row(13013, "Button", "RANGE", kPush, 0, 170, 26, 80, 27),
    Row(13014, "Button", "DATALOG", kPush, 0, 6, 59, 80, 27),
    Row(13015, "Button", "APP", kPush, 0, 88, 59, 80, 27),
    Row(13016, "Button", "MATHS", kPushDisabled, 0, 170, 59, 80, 27),
    Row(13017, "Button", "ALARM", kPushDisabled, 0, 6, 92, 80, 27),
    Row(13018, "Button", "REMOTE", kPushDisabled, 0, 88, 92, 80, 27),
    Row(13019, "Button", "AUX", kPush, 0, 170, 92, 80, 27),
    Row(13020, "Button", "SYS", kPush, 0, 6, 125, 80, 27),
    Row(13021, "Button", "MODE", kPush, 0, 88, 125, 80, 27),
    Row(13022, "Button", "PROG", kPushDisabled, 0, 170, 125, 80, 27),
    Row(13023, "Button", UiLabelTexts[LabelAdvancedOptions], kPush, 0, 870, 124, 116, 22),
};

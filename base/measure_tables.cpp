// The measure view: its four results panels with their layout variants, the
// results list and the logging controls, and the controls of each results
// panel.
#include "base/control_rows.h"

using namespace rows;

namespace {
// One window class serves all four results panels, and their records have id 0, so a panel is told
// apart by its record position or its window handle. The class has to be registered before
// CreateControlTable runs on this table; otherwise the creation fails and GetResultsPanelWindow
// gives null.
constexpr const char* kPanelClass = "QvTandrelMeasureResultsWClass";
// WS_CLIPCHILDREN keeps a panel's own painting off its combos, button and scroll bar, which would
// otherwise be drawn over and flicker. The border lies inside the design rectangle, so the client
// area is slightly smaller than the width and height given in the rows.
constexpr DWORD kPanelStyle = kChild | WS_CLIPCHILDREN | WS_BORDER;
}  // namespace

// Positions matter: kResultsPanelRecords (0, 4, 10, 16) and kResultsListRecord (20) index this
// table, so a variant added or removed shifts them. Halves are 422 wide with a gap of 6, so the
// right one starts at 6 + 422 + 6 = 434; thirds are 281 wide with a gap of 4 and start at 6, 291
// and 576; the lower quarters start at 68 + 140 + 6 = 214. Some rows share a place, such as
// "Notes:" and "CSV File:", and overlap if shown together. Each kRadioFirst row starts a radio
// group, so its kRadio rows must follow it.
ControlRecord MeasureViewControls[kMeasureViewControlCount] = {
    // Results panel 1: full, then left half, left third, top left.
    Row(0, kPanelClass, nullptr, kPanelStyle, 0, 6, 68, 850, 286, 0, 0, 5),
    Variant(6, 68, 422, 286, 5),
    Variant(6, 68, 281, 286, 5),
    Variant(6, 68, 422, 140, 5),
    // Results panel 2: full, left half, right half, left third, middle third, top right.
    Row(0, kPanelClass, nullptr, kPanelStyle, 0, 6, 68, 850, 286, 0, 0, 5),
    Variant(6, 68, 422, 286, 5),
    Variant(434, 68, 422, 286, 5),
    Variant(6, 68, 281, 286, 5),
    Variant(291, 68, 281, 286, 5),
    Variant(434, 68, 422, 140, 5),
    // Results panel 3: full, left half, right half, middle third, right third, bottom left.
    Row(0, kPanelClass, nullptr, kPanelStyle, 0, 6, 68, 850, 286, 0, 0, 5),
    Variant(6, 68, 422, 286, 5),
    Variant(434, 68, 422, 286, 5),
    Variant(291, 68, 281, 286, 5),
    Variant(576, 68, 281, 286, 5),
    Variant(6, 214, 422, 140, 5),
    // Results panel 4: full, right half, right third, bottom right.
    Row(0, kPanelClass, nullptr, kPanelStyle, 0, 6, 68, 850, 286, 0, 0, 5),
    Variant(434, 68, 422, 286, 5),
    Variant(576, 68, 281, 286, 5),
    Variant(434, 214, 422, 140, 5),
    // Owner data: the view makes each cell's text when the list paints it.
    Row(kResultsList, "SysListView32", nullptr, kReportList | LVS_OWNERDATA, kEdge, 6, 68, 850, 286, 0, 0, 3),
    Row(kSettingsGroup, "Button", "Settings", kGroup, 0, 6, 2, 90, 62),
    Row(kMultilogButton, "Button", "MULTILOG", kPush, 0, 12, 24, 78, 25),
    Row(kViewGroup, "Button", "View", kGroup, 0, 100, 2, 200, 62),
    Row(kRealTimeButton, "Button", "REAL TIME", kPush, 0, 106, 24, 64, 25, 1),
    Row(kGraphButton, "Button", "GRAPH", kPush, 0, 172, 24, 60, 25),
    Row(kLogButton, "Button", "LOG", kPush, 0, 234, 24, 60, 25),
    Row(kControlGroup, "Button", "Control", kGroup, 0, 304, 2, 548, 62, 0, 0, 1),
    Row(kRunButton, "Button", "START", kPush, 0, 310, 24, 56, 25),
    Row(kClearLogButton, "Button", "CLEAR LOG", kPush, 0, 370, 24, 68, 25),
    Row(kZeroButton, "Button", "ZERO", kPush, 0, 442, 24, 46, 25),
    Row(kIntervalLabel, "Static", "Interval", kStaticLeft, 0, 494, 14, 60, 16),
    Row(kInstrumentRadio, "Button", "Instrument", kRadioFirst, 0, 494, 30, 80, 16),
    Row(kSoftwareRadio, "Button", "Software", kRadio, 0, 494, 46, 80, 16),
    Row(kIntervalField, "Edit", nullptr, kEditRight, kEdge, 578, 26, 36, 20),
    Row(kIntervalUnit, "Static", "(s)", kStaticLeft, 0, 618, 29, 18, 16),
    Row(kFreezeCheck, "Button", "Freeze Display", kCheck, 0, 578, 46, 100, 16),
    Row(kElapsedTimeLabel, "Static", "Elapsed Log Time:", kStaticCentre, 0, 8, 6, 129, 24, 2, 2),
    Row(kElapsedTimeField, "Static", "00:00:00", kStaticCentre, 0, 8, 32, 129, 26, 3, 2),
    Row(kAppendButton, "Button", "APPEND", kPush, 0, 640, 12, 60, 25),
    Row(kAutoAppendCheck, "Button", "Auto Append?", kCheck, 0, 640, 42, 60, 16),
    Row(kAutoAppendField, "Edit", "30", kEditRight, kEdge, 704, 14, 30, 20),
    Row(kAutoAppendUnit, "Static", "Sec(s)", kStaticBorder, 0, 738, 14, 40, 20),
    Row(kCountdownLabel, "Static", "Time Til Apend:", kStaticBorder, 0, 704, 38, 80, 20),
    Row(kCountdownField, "Static", "0 Seconds", kStaticBorder, 0, 786, 38, 60, 20),
    Row(kDirectCsvCheck, "Button", "Log direct to .CSV?", kCheck, 0, 640, 42, 130, 16),
    Row(kDirectCsvField, "Edit", nullptr, kEditRight, kEdge, 704, 14, 142, 20),
    Row(kDataSettingsGroup, "Button", "Data Settings", kGroup, 0, 8, 64, 129, 290, 0, 2),
    Row(kManualLogRadio, "Button", "Manual log", kRadioFirst, 0, 16, 82, 113, 16, 0, 2),
    Row(kRealTimeTableRadio, "Button", "Log real time table", kRadio, 0, 16, 100, 113, 16, 0, 2),
    Row(kScheduledTestingRadio, "Button", "Scheduled testing", kRadio, 0, 16, 118, 113, 16, 0, 2),
    Row(kDirectCsvRadio, "Button", "Direct log to .CSV", kRadio, 0, 16, 136, 113, 16, 0, 2),
    Row(kOverwriteCsvRadio, "Button", "Overwrite .CSV", kRadio, 0, 16, 154, 113, 16, 0, 2),
    Row(kNotesLabel, "Static", "Notes:", kStaticLeft, 0, 16, 174, 113, 16, 0, 2),
    Row(kNotesField, "Edit", nullptr, kEditMultiLine, kEdge, 16, 190, 113, 38, 0, 2),
    Row(kCsvLabel, "Static", "CSV File:", kStaticLeft, 0, 16, 174, 113, 16, 0, 2),
    Row(kCsvField, "Edit", "Select File...", kEditDisabled, kEdge, 16, 190, 113, 20, 0, 2),
    Row(kExportGroup, "Button", "Export", kGroup, 0, 16, 232, 113, 48, 0, 2),
    Row(kExportButton, "Button", "Export", kPush, 0, 24, 250, 97, 24, 0, 2),
    Row(kHighSpeedGroup, "Button", "High Speed Mode", kGroup, 0, 16, 284, 113, 64, 0, 2),
    Row(kHighSpeedButton, "Button", "Enter Highspeed\r\nMode", kPushMultiLine, 0, 24, 302, 97, 40, 0, 2),
};

// Panel k (1 to 4) adds kPanelIdStep * (k - 1) to the first panel's ids. The
// scroll bar's height is the system's, set at preparation.
#define RESULTS_PANEL_ROWS(k, title)                                                                                    \
    {                                                                                                                   \
        Row(kPanelTitleId + kPanelIdStep * ((k) - 1), "Static", title, kStatic, 0, 4, 2, 240, 22, 4),                   \
        Row(kPanelViewAllId + kPanelIdStep * ((k) - 1), "Button", "View All", kPush, 0, 4, 2, 70, 22, 0, 2),            \
        Row(kPanelFirstComboId + kPanelIdStep * ((k) - 1), "ComboBox", nullptr, kTraceCombo, 0, 4, 28, 100, 200),       \
        Row(kPanelFirstComboId + 1 + kPanelIdStep * ((k) - 1), "ComboBox", nullptr, kTraceCombo, 0, 108, 28, 100, 200), \
        Row(kPanelFirstComboId + 2 + kPanelIdStep * ((k) - 1), "ComboBox", nullptr, kTraceCombo, 0, 212, 28, 100, 200), \
        Row(kPanelFirstComboId + 3 + kPanelIdStep * ((k) - 1), "ComboBox", nullptr, kTraceCombo, 0, 316, 28, 100, 200), \
        Row(kPanelScrollBarId + kPanelIdStep * ((k) - 1), "ScrollBar", nullptr, kHScroll, 0, 4, 54, 408, 17),           \
    }

// The array index is k - 1: panel 3 sits at index 2 with its title at 14300, its combos at 14302
// to 14305 and its scroll bar at 14306. The step of 100 leaves room for four panels only, since a
// fifth would start at 14500, the id of kScopeTitle. Title and "View All" both have x 4, but the
// button is anchored right, so its 4 counts from the other edge. The combos' height of 200
// includes the dropped-down list.
ControlRecord ResultsPanelControls[kResultsPanelCount][kResultsPanelControlCount] = {
    RESULTS_PANEL_ROWS(1, "KZB1 - RESULTS"),
    RESULTS_PANEL_ROWS(2, "KZB2 - RESULTS"),
    RESULTS_PANEL_ROWS(3, "KZB3 - RESULTS"),
    RESULTS_PANEL_ROWS(4, "KZB4 - RESULTS"),
};
#undef RESULTS_PANEL_ROWS

#pragma once
// The main window and its views are built from static tables of control
// records, one record per child window. The records carry each control's
// design rectangle; the layout turns it into the window's position. The whole
// program finds its controls by id through FindControl, and the configuration
// panel and the views take their fonts from UiFonts.
#include <windows.h>

#include <cstdint>

#include "base/winutil.h"

struct ControlRect {
    int32_t x, y, w, h;
};

struct ControlRecord {
    DWORD exStyle;
    const char* className;  // null: a layout variant, never created
    const char* text;       // window text at creation, or null
    DWORD style;            // decides tab stops and "created disabled"
    ControlRect design;     // x or y count from the right or bottom edge when anchored there
    ControlRect scaled;     // where the layout starts from
    ControlRect current;    // where the window is created and moved to
    HWND parent;
    HWND window;
    UINT id;
    int32_t font;     // index into UiFonts
    int32_t anchor;   // 0 none, 2 right, 3 bottom, 4 right and bottom
    int32_t stretch;  // 0 none, 1 width, 2 height, 3/4 both, 5 shared among results panels
};

constexpr int kMainControlCount = 18;
constexpr int kConfigPanelControlCount = 15;
constexpr int kMeasureViewControlCount = 61;
constexpr int kResultsPanelCount = 4;
constexpr int kResultsPanelControlCount = 7;
constexpr int kScopeViewControlCount = 8;
constexpr int kCaptureViewControlCount = 6;
constexpr int kHarmonicsViewControlCount = 14;
constexpr int kHarmonicsChartControlCount = 21;

// The program's module, given to every window it creates, and its main
// window (null until the main window exists).
extern HINSTANCE InstanceHandle;
extern HWND MainWindowHandle;

extern ControlRecord MainControls[kMainControlCount];
extern ControlRecord ConfigPanelControls[kConfigPanelControlCount];
extern ControlRecord MeasureViewControls[kMeasureViewControlCount];
extern ControlRecord ResultsPanelControls[kResultsPanelCount][kResultsPanelControlCount];
extern ControlRecord ScopeViewControls[kScopeViewControlCount];
extern ControlRecord CaptureViewControls[kCaptureViewControlCount];
extern ControlRecord HarmonicsViewControls[kHarmonicsViewControlCount];
extern ControlRecord HarmonicsChartControls[kHarmonicsChartControlCount];

// Record positions that other code addresses directly.
enum MainControlRecord { MainConfigPanel = 0, MainMeasureView = 1, MainFullAreaVariant = 2, MainScopeView = 3, MainCaptureView = 4, MainHarmonicsView = 5 };
constexpr int kResultsListRecord = 20;                         // MeasureViewControls: kResultsList
constexpr int kResultsPanelRecords[kResultsPanelCount] = {0, 4, 10, 16};  // MeasureViewControls
constexpr int kHarmonicsChartRecord = 0;                       // HarmonicsViewControls
constexpr int kHarmonicsListRecord = 1;                        // HarmonicsViewControls: kHarmonicsList

// One table with its record count, for code that walks every table.
struct ControlTable {
    ControlRecord* records;
    int count;
};
// All tables in creation and layout order: main, panel, measure view, the
// four results panels, scope, capture, harmonics view, harmonics chart.
constexpr int kControlTableCount = 11;
extern const ControlTable AllControlTables[kControlTableCount];

// The record of a control id, searched in the table of the id's range (the
// results panels record position by record position); null when no table
// holds the id. FindControl returns its window.
ControlRecord* FindControlRecord(UINT id);
HWND FindControl(UINT id);

// Creates every record of the table that has a class under parent and stores
// the handles; creation failures leave the handle null.
void CreateControlTable(HWND parent, ControlRecord* table, int count);
// Creates one record's window from its current rectangle (no parent for the
// main window) and stores the handle.
HWND CreateControlWindow(ControlRecord& record);

HWND GetConfigWindow();
HWND GetMeasureWindow();
HWND GetScopeWindow();
HWND GetCaptureWindow();
HWND GetHarmonicResultsWindow();
// Panel 0 to 2 gives results panel 1 to 3; any other value panel 4.
HWND GetResultsPanelWindow(int panel);

// A programmatic click: posts WM_COMMAND id to the control's parent.
void PostControlCommand(UINT id);
void SetControlCheck(UINT id, bool on);
// Bold font for the selected id, the normal font for the other ids of
// first..last; the font is set only where it differs.
void HighlightSelected(UINT selected, UINT first, UINT last);
void ShowControlTable(ControlRecord* table, int count);
// Leaves alone the controls whose record was created disabled.
void EnableControlTable(ControlRecord* table, int count, bool enable);

// The shared fonts, all of face "Segoe UI", addressed by the records' font
// index; made once with the main window.
constexpr int kUiFontCount = 7;
extern HFONT UiFonts[kUiFontCount];

#pragma once
// Which controls of the main window and its views are shown and enabled.
// The rules are plain functions of the connection, selection and run state;
// the window functions at the end apply their decisions to the windows.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "logging/run_state.h"

// One decision about one control (by id): shown or hidden, enabled or
// disabled. Lists of decisions are applied in order; a later decision about
// the same id overrides an earlier one.
struct ControlDecision {
    int id;
    bool on;
};

// The last decision about id in the list; false when there is none (then
// *found, when given, is false too).
bool DecisionFor(const std::vector<ControlDecision>& decisions, int id, bool* found = nullptr);

// No run, or a paused one.
inline bool IsIdleRunState(int runState) { return runState == RunIdle || runState == RunPaused; }

// The results-panel layout that follows the connected instruments when
// instrument 1 is not connected: instrument 2 takes over the single-panel
// layout of instrument 1; instrument 3 or 4 as the first connected one gets
// its own single panel.
int FollowConnectedPanels(int layoutMode, const bool connected[4]);

// "GRAPH" exists only in "Log real time table", and only the manual log and
// that mode have views: any other combination goes back to "REAL TIME".
int NormaliseMeasureViewMode(int measureViewMode, int dataMode);

// The state the measure view's controls follow.
struct MeasureControlInputs {
    bool connected[4];
    bool hasSelection[4];  // the instrument's multilog selection holds items
    int runState;
    int dataMode;
    bool highSpeedMode;
    int measureViewMode;
    bool softwareChecked;    // kSoftwareRadio "Software"
    bool autoAppendChecked;  // kAutoAppendCheck "Auto Append?"
    bool csvDirectChecked;   // kDirectCsvCheck "Log direct to .CSV?"
};

struct MeasureControlDecisions {
    std::vector<ControlDecision> shown;
    std::vector<ControlDecision> enabled;  // the results panel windows are always enabled too
    bool showResultsList;    // "LOG": the list instead of the results panels
    bool leaveHighSpeed;     // ask the measure view to leave high-speed mode
    int boldViewButton;      // kRealTimeButton, kGraphButton or kLogButton
};

MeasureControlDecisions DecideMeasureControls(const MeasureControlInputs& in);

// The state the main window's controls follow (command 110).
struct ConnectionControlInputs {
    bool any;  // at least one instrument connected
    MeasureControlInputs measure;
    uint32_t seriesCode;         // of the current slot
    bool currentSlotConnected;
    int panelLayoutMode;
};

struct ConnectionControlDecisions {
    int panelLayoutMode;
    int measureViewMode;
    bool mainControlsEnabled;    // the whole main-window table
    bool reenableMeasureView;    // the measure view window and kHideSettingsButton stay usable without instruments
    bool configPanelEnabled;     // the whole configuration-panel table
    bool groupButtonsShown;      // kGroup1Button, kGroup2Button: dual-screen series only
    std::vector<ControlDecision> enabled;  // toolbar buttons
    bool scopeMenuEnabled;       // "Sc&ope" 32785
    bool savedConfigMenuEnabled;
    bool savedConfigLoadEnabled; // its "Load" and "Import..."
    bool scopeControlsEnabled;
    bool scopeSingleEnabled;     // kScopeSingle "Single", off during continuous capture
    bool captureControlsEnabled;
    bool colourDownloadEnabled;  // kCaptureColour
    MeasureControlDecisions measure;
};

ConnectionControlDecisions DecideConnectionControls(const ConnectionControlInputs& in);

// "Colour Download" kCaptureColour: the current instrument is connected and is not a
// KZB62 or KZB63.
bool ColourDownloadEnabled(bool any, bool currentSlotConnected, uint32_t seriesCode);

// ---- Applied to the windows ----

// Every input of the rules above, read from the live state at the moment of
// the call: the slots' connected flags, whether each live multilog selection
// holds items, RunState, DataMode, HighSpeedMode, MeasureViewMode, the current
// slot and its series, PanelLayoutMode and the check states of "Software",
// "Auto Append?" and "Log direct to .CSV?". With clear set, as if nothing were
// connected or running (while the connection dialog is open).
ConnectionControlInputs GatherControlInputs(bool clear);

// The handler of command 110: applies every decision to the main window, its
// menu and its views, sets PanelLayoutMode, and returns the decisions (the
// caller keeps measureViewMode and refreshes the configuration grid, the
// saved-configuration menu and the harmonics view).
ConnectionControlDecisions UpdateConnectionControls(HWND window, const ConnectionControlInputs& in);
// The measure view's share of it; also run with everything clear at creation.
MeasureControlDecisions UpdateMeasureControls(const MeasureControlInputs& in);
void UpdateCaptureControls(bool any, bool currentSlotConnected, uint32_t seriesCode);
// The harmonics view's and chart's share (views/harmonics_view.h decides).
void UpdateHarmonicsControls(bool enable, int32_t runState, bool anyConnected);

// The main views, by their menu command: 32784 measure, 32785 oscilloscope,
// 32786 harmonics, 32787 capture. ShowMainView shows one and hides the other
// three (any other value changes nothing); after 32785 the caller refreshes
// the oscilloscope view's selectors.
void ShowMainView(HWND window, int viewCommand);
int GetMainView();

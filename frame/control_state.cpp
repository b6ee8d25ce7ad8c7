/*
 * Turns a snapshot of connection, selection and run state into lists of show and enable decisions,
 * without touching a window itself. The connection rules first correct the panel layout and the
 * view mode, then pass a copy of the measure inputs with the corrected view to the measure rules.
 * The lists depend on order: broad defaults are pushed first and narrower rules for the same ids
 * after them, so the last entry for an id counts.
 */
#include "frame/control_state.h"

#include <initializer_list>

#include "base/control_ids.h"
#include "link/slots.h"
#include "logging/run_state.h"

namespace {
void Decide(std::vector<ControlDecision>& list, std::initializer_list<int> ids, bool on)
{
    for (int id : ids) list.push_back({id, on});
}

void DecideRange(std::vector<ControlDecision>& list, int first, int last, bool on)
{
    for (int id = first; id <= last; ++id) list.push_back({id, on});
}

bool AnyOf(const bool flags[4])
{
    return flags[0] || flags[1] || flags[2] || flags[3];
}
}  // namespace

// Scans to the end instead of stopping at the first match, which gives the same result as applying
// the list in order. The found flag tells "decided off" from "not mentioned", as both return
// false.
bool DecisionFor(const std::vector<ControlDecision>& decisions, int id, bool* found)
{
    bool on = false;
    bool seen = false;
    for (const ControlDecision& d : decisions)
        if (d.id == id) on = d.on, seen = true;
    if (found) *found = seen;
    return on;
}

// The tests run in order of priority. With only instrument 2 connected, mode 0 becomes 1 but mode
// 7 stays 7; with nothing connected the mode is kept.
int FollowConnectedPanels(int layoutMode, const bool connected[4])
{
    if (connected[0]) return layoutMode;
    if (connected[1]) return layoutMode == 0 ? 1 : layoutMode;
    if (connected[2]) return 2;
    if (connected[3]) return 3;
    return layoutMode;
}

int NormaliseMeasureViewMode(int measureViewMode, int dataMode)
{
    // Relies on the numeric order of the data modes: a mode above ModeRealTimeTable has no view
    // but 0. View 2 survives in the manual log, view 1 does not.
    if (measureViewMode != 0 && dataMode > ModeRealTimeTable) return 0;
    if (measureViewMode == 1 && dataMode == ModeManualLog) return 0;
    return measureViewMode;
}

MeasureControlDecisions DecideMeasureControls(const MeasureControlInputs& in)
{
    MeasureControlDecisions out;
    const int run = in.runState;
    const int mode = in.dataMode;
    const bool manual = mode == ModeManualLog;
    // A paused run counts as running but not as busy, a scheduled test the other way round.
    // Swapping the two flags in a rule therefore changes what a pause allows.
    const bool running = run == RunLogging || run == RunPaused;     // a timed run, going or paused
    const bool busy = run == RunScheduledTest || run == RunLogging;  // a run that is going
    const bool idle = IsIdleRunState(run);
    const bool anyConnected = AnyOf(in.connected);

    auto& shown = out.shown;
    Decide(shown, {kElapsedTimeLabel, kElapsedTimeField}, !manual);
    Decide(shown, {kAppendButton}, manual && !in.autoAppendChecked);
    Decide(shown, {kAutoAppendCheck}, manual && !running);
    Decide(shown, {kAutoAppendField, kAutoAppendUnit}, manual && in.autoAppendChecked && !running);
    // The countdown takes the place of the check box and interval field once a run starts. With
    // the manual log, auto append checked and RunLogging, the two lines above give false and this
    // one true; pausing changes nothing.
    Decide(shown, {kCountdownField, kCountdownLabel}, manual && in.autoAppendChecked && running);
    Decide(shown, {kDirectCsvField, kDirectCsvCheck, kNotesLabel, kNotesField}, manual);
    Decide(shown, {kCsvLabel, kCsvField}, !manual);
    for (int k = 0; k < 4; ++k) {
        // "View all" needs a second connected instrument, so with a single one connected all four
        // buttons are hidden.
        bool another = false;
        for (int j = 0; j < 4; ++j)
            if (j != k && in.connected[j]) another = true;
        Decide(shown, {kPanelViewAllId + kPanelIdStep * k}, in.connected[k] && another);
    }
    out.showResultsList = in.measureViewMode == 2;

    auto& enabled = out.enabled;
    Decide(enabled, {kSettingsGroup}, true);
    Decide(enabled, {kMultilogButton, kHighSpeedButton}, in.connected[0] && run == RunIdle && mode != ModeScheduledTesting);
    Decide(enabled, {kZeroButton}, run == RunIdle || run == RunPaused);
    Decide(enabled, {kResultsList}, true);
    Decide(enabled, {kDataSettingsGroup}, run == RunIdle && !in.highSpeedMode);
    DecideRange(enabled, kManualLogRadio, kOverwriteCsvRadio, run == RunIdle && !in.highSpeedMode);
    // Must follow the range above: in high-speed mode this radio ends up enabled whatever the run
    // state.
    if (in.highSpeedMode) Decide(enabled, {kRealTimeTableRadio}, true);
    for (int k = 0; k < 4; ++k) DecideRange(enabled, kPanelTitleId + kPanelIdStep * k, kPanelFirstComboId + 3 + kPanelIdStep * k, true);
    Decide(enabled, {kCsvLabel, kCsvField}, false);
    Decide(enabled, {kAppendButton, kNotesLabel, kNotesField}, manual);
    Decide(enabled, {kDirectCsvField}, manual && in.csvDirectChecked);
    // Overrides the false pushed for the same two ids above. In ModeDirectCsv they are on while
    // idle and off again once the run state leaves RunIdle, even when paused.
    Decide(enabled, {kCsvField, kCsvLabel}, (mode == ModeDirectCsv || mode == ModeOverwriteCsv) && run == RunIdle);
    Decide(enabled, {kIntervalField}, !busy);
    Decide(enabled, {kControlGroup}, true);
    DecideRange(enabled, kZeroButton, kElapsedTimeField, true);

    // A scheduled test needs only a connected instrument. Otherwise one slot must be both
    // connected and have a selection: slot 0 connected with items only in slot 1 is not startable.
    bool startable = anyConnected && mode == ModeScheduledTesting;
    for (int k = 0; k < 4; ++k) startable = startable || (in.connected[k] && in.hasSelection[k]);
    Decide(enabled, {kRunButton}, startable);
    Decide(enabled, {kClearLogButton}, (mode == ModeManualLog || mode == ModeRealTimeTable) && run != RunLogging);
    // Has to come after the range that starts at kZeroButton, because that range switches the
    // button on unconditionally.
    Decide(enabled, {kZeroButton}, !busy && anyConnected);
    Decide(enabled, {kViewGroup, kRealTimeButton, kLogButton}, mode == ModeManualLog || mode == ModeRealTimeTable);
    Decide(enabled, {kGraphButton}, mode == ModeRealTimeTable);
    Decide(enabled, {kHideSettingsButton}, !in.highSpeedMode || !busy);
    Decide(enabled, {kIntervalField, kIntervalLabel, kIntervalUnit}, mode != ModeScheduledTesting && in.softwareChecked && idle);
    Decide(enabled, {kSoftwareRadio}, mode != ModeScheduledTesting && !in.highSpeedMode && idle);
    Decide(enabled, {kInstrumentRadio, kFreezeCheck}, mode != ModeScheduledTesting && idle);
    // The export reads the results that a run is still writing.
    Decide(enabled, {kExportButton}, !busy);

    out.leaveHighSpeed = in.highSpeedMode && (!in.connected[0] || mode != ModeRealTimeTable);
    // The button id is computed by adding the view, so the three view buttons need consecutive
    // ids. An out-of-range view counts as 0, which keeps the sum inside them.
    int view = (in.measureViewMode >= 0 && in.measureViewMode <= 2) ? in.measureViewMode : 0;
    out.boldViewButton = kRealTimeButton + view;
    return out;
}

bool ColourDownloadEnabled(bool any, bool currentSlotConnected, uint32_t seriesCode)
{
    return any && currentSlotConnected && seriesCode != SeriesKzb62 && seriesCode != SeriesKzb63;
}

ConnectionControlDecisions DecideConnectionControls(const ConnectionControlInputs& in)
{
    ConnectionControlDecisions out;
    const int run = in.measure.runState;
    const bool idle = IsIdleRunState(run);

    out.panelLayoutMode = FollowConnectedPanels(in.panelLayoutMode, in.measure.connected);
    out.measureViewMode = NormaliseMeasureViewMode(in.measure.measureViewMode, in.measure.dataMode);
    out.mainControlsEnabled = in.any;
    out.reenableMeasureView = !in.any;
    out.configPanelEnabled = in.any && idle;
    out.groupButtonsShown = in.seriesCode == SeriesKzb64;
    for (int k = 0; k < 4; ++k) Decide(out.enabled, {kInstrument1Button + k}, in.any && in.measure.connected[k] && idle);
    DecideRange(out.enabled, kReadKzbButton, kGroup2Button, in.any && idle);
    out.scopeMenuEnabled = in.seriesCode != SeriesKzb8 && run == RunIdle;
    out.savedConfigMenuEnabled = in.any;
    // Load and Import rewrite the configuration objects that a run or a
    // download reads: like the panel and "READ KZB", idle only.
    out.savedConfigLoadEnabled = in.any && idle;

    // The measure rules must see the corrected view. View 1 with the manual log becomes 0 here, so
    // kRealTimeButton is the bold one.
    MeasureControlInputs measure = in.measure;
    measure.measureViewMode = out.measureViewMode;
    out.measure = DecideMeasureControls(measure);

    out.scopeControlsEnabled = in.any;
    out.scopeSingleEnabled = in.any && run != RunScopeCapture;
    out.captureControlsEnabled = in.any;
    out.colourDownloadEnabled = ColourDownloadEnabled(in.any, in.currentSlotConnected, in.seriesCode);
    return out;
}

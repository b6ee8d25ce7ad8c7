#include "frame/control_state.h"

#include <initializer_list>

#include "link/slots.h"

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

// Data modes of the logging engine.
constexpr int kManualLog = 0;
constexpr int kRealTimeTable = 1;
constexpr int kScheduledTesting = 2;
constexpr int kDirectCsv = 3;
constexpr int kOverwriteCsv = 4;
}  // namespace

bool DecisionFor(const std::vector<ControlDecision>& decisions, int id, bool* found)
{
    bool on = false;
    bool seen = false;
    for (const ControlDecision& d : decisions)
        if (d.id == id) on = d.on, seen = true;
    if (found) *found = seen;
    return on;
}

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
    if (measureViewMode != 0 && dataMode > kRealTimeTable) return 0;
    if (measureViewMode == 1 && dataMode == kManualLog) return 0;
    return measureViewMode;
}

MeasureControlDecisions DecideMeasureControls(const MeasureControlInputs& in)
{
    MeasureControlDecisions out;
    const int run = in.runState;
    const int mode = in.dataMode;
    const bool manual = mode == kManualLog;
    const bool running = run == 2 || run == 3;  // a timed run, going or paused
    const bool busy = run == 1 || run == 2;     // a run that is going
    const bool idle = IsIdleRunState(run);
    const bool anyConnected = AnyOf(in.connected);

    auto& shown = out.shown;
    Decide(shown, {14043, 14044}, !manual);
    Decide(shown, {14045}, manual && !in.autoAppendChecked);
    Decide(shown, {14046}, manual && !running);
    Decide(shown, {14047, 14050}, manual && in.autoAppendChecked && !running);
    Decide(shown, {14049, 14048}, manual && in.autoAppendChecked && running);
    Decide(shown, {14052, 14051, 14059, 14060}, manual);
    Decide(shown, {14061, 14062}, !manual);
    for (int k = 0; k < 4; ++k) {
        bool another = false;
        for (int j = 0; j < 4; ++j)
            if (j != k && in.connected[j]) another = true;
        Decide(shown, {14101 + 100 * k}, in.connected[k] && another);
    }
    out.showResultsList = in.measureViewMode == 2;

    auto& enabled = out.enabled;
    Decide(enabled, {14024}, true);
    Decide(enabled, {14025, 14066}, in.connected[0] && run == 0 && mode != kScheduledTesting);
    Decide(enabled, {14036}, run == 0 || run == 3);
    Decide(enabled, {14023}, true);
    Decide(enabled, {14053}, run == 0 && !in.highSpeedMode);
    DecideRange(enabled, 14054, 14058, run == 0 && !in.highSpeedMode);
    if (in.highSpeedMode) Decide(enabled, {14055}, true);
    for (int k = 0; k < 4; ++k) DecideRange(enabled, 14100 + 100 * k, 14105 + 100 * k, true);
    Decide(enabled, {14061, 14062}, false);
    Decide(enabled, {14045, 14059, 14060}, manual);
    Decide(enabled, {14052}, manual && in.csvDirectChecked);
    Decide(enabled, {14062, 14061}, (mode == kDirectCsv || mode == kOverwriteCsv) && run == 0);
    Decide(enabled, {14040}, !busy);
    Decide(enabled, {14033}, true);
    DecideRange(enabled, 14036, 14044, true);

    bool startable = anyConnected && mode == kScheduledTesting;
    for (int k = 0; k < 4; ++k) startable = startable || (in.connected[k] && in.hasSelection[k]);
    Decide(enabled, {14034}, startable);
    Decide(enabled, {14035}, (mode == kManualLog || mode == kRealTimeTable) && run != 2);
    Decide(enabled, {14036}, !busy && anyConnected);
    Decide(enabled, {14029, 14030, 14032}, mode == kManualLog || mode == kRealTimeTable);
    Decide(enabled, {14031}, mode == kRealTimeTable);
    Decide(enabled, {12005}, !in.highSpeedMode || !busy);
    Decide(enabled, {14040, 14037, 14041}, mode != kScheduledTesting && in.softwareChecked && idle);
    Decide(enabled, {14039}, mode != kScheduledTesting && !in.highSpeedMode && idle);
    Decide(enabled, {14038, 14042}, mode != kScheduledTesting && idle);
    // The export reads the results that a run is still writing.
    Decide(enabled, {14064}, !busy);

    out.leaveHighSpeed = in.highSpeedMode && (!in.connected[0] || mode != kRealTimeTable);
    int view = (in.measureViewMode >= 0 && in.measureViewMode <= 2) ? in.measureViewMode : 0;
    out.boldViewButton = 14030 + view;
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
    for (int k = 0; k < 4; ++k) Decide(out.enabled, {12001 + k}, in.any && in.measure.connected[k] && idle);
    DecideRange(out.enabled, 12008, 12011, in.any && idle);
    out.scopeMenuEnabled = in.seriesCode != SeriesKzb8 && run == 0;
    out.savedConfigMenuEnabled = in.any;
    // Load and Import rewrite the configuration objects that a run or a
    // download reads: like the panel and "READ KZB", idle only.
    out.savedConfigLoadEnabled = in.any && idle;

    MeasureControlInputs measure = in.measure;
    measure.measureViewMode = out.measureViewMode;
    out.measure = DecideMeasureControls(measure);

    out.scopeControlsEnabled = in.any;
    out.scopeSingleEnabled = in.any && run != 5;
    out.captureControlsEnabled = in.any;
    out.colourDownloadEnabled = ColourDownloadEnabled(in.any, in.currentSlotConnected, in.seriesCode);
    return out;
}

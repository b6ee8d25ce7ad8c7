// Which main-window controls are shown and enabled in which state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/control_ids.h"
#include "frame/control_state.h"
#include "link/slots.h"
#include "logging/multilog.h"
#include "logging/run_state.h"

namespace {

// Builds inputs from one-based instrument numbers, while the arrays count from zero: Measure({3},
// {1}, ...) sets connected[2] and hasSelection[0], a selection that belongs to no connected
// instrument. The numbers are used unchecked as indexes, so none may be below 1. What the
// arguments do not name stays zeroed, and a case sets further flags on the returned copy.
MeasureControlInputs Measure(std::vector<int> connected, std::vector<int> selected, int run, int dataMode)
{
    MeasureControlInputs in = {};
    for (int k : connected) in.connected[k - 1] = true;
    for (int k : selected) in.hasSelection[k - 1] = true;
    in.runState = run;
    in.dataMode = dataMode;
    // Ticked by default because the interval field is greyed otherwise; the "paused run" row
    // relies on this to see the field enabled. The case for the other interval source unticks it
    // itself.
    in.softwareChecked = true;
    return in;
}

// Wraps measure-view inputs for the main-window rules and derives the connection flags from them,
// so the two levels cannot contradict each other within a case.
ConnectionControlInputs Connection(const MeasureControlInputs& measure, uint32_t series = 5)
{
    ConnectionControlInputs in = {};
    in.measure = measure;
    // Starts false from the zeroed struct, so an empty connection list yields any == false.
    for (bool c : measure.connected) in.any = in.any || c;
    in.seriesCode = series;
    // Instrument 1 stands in as the current one. With Measure({3}, ...) something is connected but
    // the current slot is not, which is why the "only instrument 3" row expects no colour
    // download.
    in.currentSlotConnected = measure.connected[0];
    return in;
}

// A control's expected state: the last decision about it must exist and match.
struct Expect {
    int id;
    bool on;
};

// Compares just the controls a case names: decisions about other controls are ignored, and an
// empty expected list passes. The what argument tells in the message whether the shown or the
// enabled list failed.
void Check(const std::vector<ControlDecision>& decisions, const std::vector<Expect>& expected, const char* what)
{
    for (const Expect& e : expected) {
        bool found = false;
        // The returned bool cannot tell "decided off" from "no decision at all", so found is
        // checked as well. Without it a control dropped from the rules could slip through wherever
        // a case expects it off.
        bool on = DecisionFor(decisions, e.id, &found);
        EXPECT_TRUE(found) << what << " " << e.id << " undecided";
        // A non-fatal check, like the one before it, so one wrong control does not hide the others
        // of the same row.
        EXPECT_EQ(on, e.on) << what << " " << e.id;
    }
}

// Shown and enabled are expected separately because they are independent: with auto append
// running, APPEND is hidden yet still enabled.
TEST(ControlState, MeasureViewFollowsConnectionRunAndDataMode)
{
    struct Row {
        const char* name;
        MeasureControlInputs in;
        std::vector<Expect> shown;
        std::vector<Expect> enabled;
    };
    // This pair differs in the run state alone, since the idle case is copied after the tick was
    // set. The swap between the countdown (running) and the period field (idle) can therefore come
    // from nothing but the run state.
    MeasureControlInputs autoAppendRunning = Measure({1}, {1}, RunLogging, ModeManualLog);
    autoAppendRunning.autoAppendChecked = true;
    MeasureControlInputs autoAppendIdle = autoAppendRunning;
    autoAppendIdle.runState = RunIdle;
    // Instrument 1 connected and the real time table chosen: the combination in which the next
    // test expects high-speed mode to be kept.
    MeasureControlInputs highSpeed = Measure({1}, {1}, RunIdle, ModeRealTimeTable);
    highSpeed.highSpeedMode = true;
    // Has no selection on purpose: the path field must follow the tick, not whether there is
    // something to log.
    MeasureControlInputs csvDirect = Measure({1}, {}, RunIdle, ModeManualLog);
    csvDirect.csvDirectChecked = true;
    // With "Software" unticked the interval field greys, but the radio itself must stay enabled,
    // or nobody could switch back.
    MeasureControlInputs instrumentSpeed = Measure({1}, {1}, RunIdle, ModeRealTimeTable);
    instrumentSpeed.softwareChecked = false;

    // Each row lists the name, the inputs, the expected shown states and the expected enabled
    // states, in that order; {} means nothing is checked for that aspect. The ids of a results
    // panel lie kPanelIdStep apart, so kPanelViewAllId + 2 * kPanelIdStep is the "View All" of
    // panel 3.
    const std::vector<Row> rows = {
        {"nothing connected", Measure({}, {}, RunIdle, ModeManualLog),
         {{kAppendButton, true}, {kElapsedTimeLabel, false}, {kCsvLabel, false}},
         {{kMultilogButton, false}, {kRunButton, false}, {kZeroButton, false}, {kClearLogButton, true},
          {kSettingsGroup, true}, {kCsvField, false}}},
        {"only instrument 3 connected", Measure({3}, {3}, RunIdle, ModeRealTimeTable),
         {{kPanelViewAllId + 2 * kPanelIdStep, false}},
         {{kMultilogButton, false}, {kHighSpeedButton, false}, {kRunButton, true}, {kZeroButton, true}}},
        {"instrument 3 connected without a selection", Measure({3}, {1}, RunIdle, ModeRealTimeTable), {},
         {{kRunButton, false}}},
        {"instruments 1 and 2: both panels offer View All", Measure({1, 2}, {}, RunIdle, ModeManualLog),
         {{kPanelViewAllId, true}, {kPanelViewAllId + kPanelIdStep, true}, {kPanelViewAllId + 2 * kPanelIdStep, false},
          {kPanelViewAllId + 3 * kPanelIdStep, false}}, {}},
        {"instrument 1 alone: no View All", Measure({1}, {}, RunIdle, ModeManualLog), {{kPanelViewAllId, false}}, {}},
        {"timed run in real time table", Measure({1}, {1}, RunLogging, ModeRealTimeTable),
         {{kElapsedTimeLabel, true}, {kElapsedTimeField, true}, {kCsvLabel, true}, {kCsvField, true},
          {kAppendButton, false}},
         {{kRunButton, true}, {kClearLogButton, false}, {kZeroButton, false}, {kIntervalField, false},
          {kIntervalLabel, false}, {kIntervalUnit, false},
          {kSoftwareRadio, false}, {kInstrumentRadio, false}, {kFreezeCheck, false}, {kDataSettingsGroup, false},
          {kManualLogRadio, false}, {kRealTimeTableRadio, false},
          {kOverwriteCsvRadio, false}, {kMultilogButton, false}, {kGraphButton, true}, {kHideSettingsButton, true},
          {kExportButton, false}}},
        {"paused run", Measure({1}, {1}, RunPaused, ModeRealTimeTable), {},
         {{kClearLogButton, true}, {kZeroButton, true}, {kIntervalField, true}, {kSoftwareRadio, true},
          {kManualLogRadio, false}, {kExportButton, true}}},
        {"manual log with auto append while running", autoAppendRunning,
         {{kCountdownLabel, true}, {kCountdownField, true}, {kAppendButton, false}, {kAutoAppendField, false},
          {kAutoAppendUnit, false}, {kAutoAppendCheck, false}},
         {{kAppendButton, true}, {kNotesLabel, true}, {kNotesField, true}}},
        {"manual log with auto append idle", autoAppendIdle,
         {{kCountdownLabel, false}, {kCountdownField, false}, {kAppendButton, false}, {kAutoAppendField, true},
          {kAutoAppendUnit, true}, {kAutoAppendCheck, true}}, {}},
        {"scheduled testing", Measure({2}, {}, RunIdle, ModeScheduledTesting), {},
         {{kViewGroup, false}, {kRealTimeButton, false}, {kGraphButton, false}, {kLogButton, false},
          {kRunButton, true}, {kMultilogButton, false},
          {kIntervalField, false}, {kInstrumentRadio, false}, {kSoftwareRadio, false}, {kClearLogButton, false}}},
        {"scheduled test running", Measure({1}, {}, RunScheduledTest, ModeScheduledTesting), {},
         {{kZeroButton, false}, {kIntervalField, false}, {kRunButton, true}, {kExportButton, false}}},
        {"direct log to CSV", Measure({1}, {1}, RunIdle, ModeDirectCsv), {{kCsvLabel, true}, {kDirectCsvField, false}},
         {{kCsvLabel, true}, {kCsvField, true}, {kViewGroup, false}, {kAppendButton, false}, {kDirectCsvField, false}}},
        {"direct log to CSV while running", Measure({1}, {1}, RunLogging, ModeDirectCsv), {},
         {{kCsvLabel, false}, {kCsvField, false}}},
        {"manual log writing straight to CSV", csvDirect, {{kDirectCsvField, true}, {kDirectCsvCheck, true}},
         {{kDirectCsvField, true}, {kGraphButton, false}, {kRealTimeButton, true}}},
        {"instrument window speed", instrumentSpeed, {},
         {{kIntervalField, false}, {kIntervalLabel, false}, {kSoftwareRadio, true}}},
        {"high-speed mode", highSpeed, {},
         {{kRealTimeTableRadio, true}, {kManualLogRadio, false}, {kDataSettingsGroup, false}, {kSoftwareRadio, false},
          {kInstrumentRadio, true}, {kHideSettingsButton, true}}},
    };
    // One call decides both lists, so a row's shown and enabled expectations are held against the
    // same result.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MeasureControlDecisions out = DecideMeasureControls(row.in);
        Check(out.shown, row.shown, "shown");
        Check(out.enabled, row.enabled, "enabled");
    }
}

// Leaving needs high-speed mode to be on and either instrument 1 missing or another data mode. The
// last row has instrument 1 missing but the mode off, so there is nothing to leave.
TEST(ControlState, HighSpeedModeIsLeftWhenInstrumentOneGoesOrTheModeChanges)
{
    struct Row {
        std::vector<int> connected;
        int dataMode;
        bool highSpeed;
        bool leave;
    } rows[] = {
        {{1}, ModeRealTimeTable, true, false},
        {{2}, ModeRealTimeTable, true, true},
        {{1}, ModeManualLog, true, true},
        {{2}, ModeRealTimeTable, false, false},
    };
    for (const Row& row : rows) {
        MeasureControlInputs in = Measure(row.connected, {}, RunIdle, row.dataMode);
        in.highSpeedMode = row.highSpeed;
        EXPECT_EQ(DecideMeasureControls(in).leaveHighSpeed, row.leave);
    }
    // While a high-speed run is going the settings panel cannot be toggled.
    MeasureControlInputs running = Measure({1}, {1}, RunLogging, ModeRealTimeTable);
    // Instrument 1 and the data mode are kept suitable, so high-speed mode is not left here and
    // the run state makes the difference: the idle high-speed row of the first table expects this
    // same button enabled.
    running.highSpeedMode = true;
    EXPECT_FALSE(DecisionFor(DecideMeasureControls(running).enabled, kHideSettingsButton));
}

// View mode 0 holds in each data mode listed, 1 survives in the real time table alone, and 2
// survives in the real time table and the manual log. The bare function and the full decision are
// both checked, so they cannot drift apart.
TEST(ControlState, ViewModesAndTheirButtons)
{
    struct Row {
        int viewMode, dataMode, normalised;
    } rows[] = {
        {0, ModeManualLog, 0}, {1, ModeManualLog, 0}, {2, ModeManualLog, 2}, {1, ModeRealTimeTable, 1},
        {2, ModeRealTimeTable, 2}, {1, ModeScheduledTesting, 0}, {2, ModeDirectCsv, 0}, {0, ModeOverwriteCsv, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.viewMode << " in " << row.dataMode);
        EXPECT_EQ(NormaliseMeasureViewMode(row.viewMode, row.dataMode), row.normalised);
        MeasureControlInputs measure = Measure({1}, {}, RunIdle, row.dataMode);
        // The raw view mode goes in, not the normalised one: DecideConnectionControls has to do
        // the normalising itself for the next checks to pass.
        measure.measureViewMode = row.viewMode;
        ConnectionControlDecisions out = DecideConnectionControls(Connection(measure));
        EXPECT_EQ(out.measureViewMode, row.normalised);
        // The ids of the three view buttons follow the view mode. Mode 2 in ModeDirectCsv
        // normalises to 0, so kRealTimeButton + 0 is the bold one.
        EXPECT_EQ(out.measure.boldViewButton, kRealTimeButton + row.normalised);
        EXPECT_EQ(out.measure.showResultsList, row.normalised == 2);
    }
}

// A mode that has to move becomes the zero-based index of the first connected instrument: mode 5
// with instruments 3 and 4 gives 2. Others stay, such as mode 4 with instrument 2 alone, and 14
// whether or not anything is connected. With no connection, mode 0 remains 0.
TEST(ControlState, ResultsPanelsFollowTheFirstConnectedInstrument)
{
    struct Row {
        int mode;
        std::vector<int> connected;
        int expected;
    } rows[] = {
        {0, {1, 2}, 0}, {0, {2}, 1}, {4, {2}, 4}, {0, {2, 3}, 1}, {0, {3}, 2},  {5, {3, 4}, 2},
        {0, {4}, 3},    {9, {4}, 3}, {0, {}, 0},  {14, {}, 14},   {14, {1}, 14},
    };
    for (const Row& row : rows) {
        // Declared inside the loop so that no row inherits the connections of the one before.
        bool connected[4] = {};
        for (int k : row.connected) connected[k - 1] = true;
        EXPECT_EQ(FollowConnectedPanels(row.mode, connected), row.expected) << "mode " << row.mode;
    }
}

TEST(ControlState, MainWindowFollowsConnectionSeriesAndRunState)
{
    struct Row {
        const char* name;
        ConnectionControlInputs in;
        std::vector<Expect> enabled;
        // The rows fill these flags by position, and two swapped values still compile, so new
        // flags and new rows must keep this exact order.
        bool mainEnabled, configEnabled, groupsShown, scopeMenu, scopeSingle, colour;
        int layout;
    };
    // Nothing is connected, yet the series code is that of the dual-screen row. The group buttons
    // are therefore expected shown but disabled: showing follows the series, enabling the
    // connection.
    ConnectionControlInputs dialogPreparation = Connection(Measure({}, {}, RunIdle, ModeManualLog), 16);
    // A continuous capture blocks the instrument buttons, the configuration panel and "Single",
    // while the colour download stays available.
    ConnectionControlInputs capture = Connection(Measure({1}, {}, RunScopeCapture, ModeManualLog));
    const std::vector<Row> rows = {
        {"only instrument 3", Connection(Measure({3}, {}, RunIdle, ModeRealTimeTable)),
         {{kInstrument1Button, false}, {kInstrument2Button, false}, {kInstrument3Button, true},
          {kInstrument4Button, false}, {kReadKzbButton, true}, {kSetUpKzbButton, true}},
         true, true, false, true, true, false, 2},
        {"running", Connection(Measure({1, 2}, {1}, RunLogging, ModeRealTimeTable)),
         {{kInstrument1Button, false}, {kInstrument2Button, false}, {kReadKzbButton, false}, {kGroup2Button, false}},
         true, false, false, false, true, true, 0},
        {"paused", Connection(Measure({1, 2}, {1}, RunPaused, ModeRealTimeTable)),
         {{kInstrument1Button, true}, {kInstrument2Button, true}, {kReadKzbButton, true}}, true, true, false, false,
         true, true, 0},
        {"KZB800 series", Connection(Measure({1}, {}, RunIdle, ModeManualLog), 6), {{kInstrument1Button, true}}, true,
         true, false,
         false, true, true, 0},
        {"dual-screen series", Connection(Measure({1}, {}, RunIdle, ModeManualLog), 16),
         {{kGroup1Button, true}, {kGroup2Button, true}},
         true, true, true, true, true, true, 0},
        {"KZB62 has no colour download", Connection(Measure({1}, {}, RunIdle, ModeManualLog), 2), {}, true, true, false,
         true, true, false, 0},
        {"continuous capture", capture, {{kInstrument1Button, false}}, true, false, false, false, false, true, 0},
        {"connection dialog preparation", dialogPreparation,
         {{kInstrument1Button, false}, {kInstrument4Button, false}, {kReadKzbButton, false}, {kGroup1Button, false}},
         false, false, true, true, false, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ConnectionControlDecisions out = DecideConnectionControls(row.in);
        Check(out.enabled, row.enabled, "enabled");
        EXPECT_EQ(out.mainControlsEnabled, row.mainEnabled);
        // The flag is the exact opposite of the main controls: when they are disabled as a whole,
        // the measure view has to be enabled again.
        EXPECT_EQ(out.reenableMeasureView, !row.mainEnabled);
        EXPECT_EQ(out.configPanelEnabled, row.configEnabled);
        EXPECT_EQ(out.groupButtonsShown, row.groupsShown);
        EXPECT_EQ(out.scopeMenuEnabled, row.scopeMenu);
        EXPECT_EQ(out.scopeSingleEnabled, row.scopeSingle);
        EXPECT_EQ(out.colourDownloadEnabled, row.colour);
        EXPECT_EQ(out.panelLayoutMode, row.layout);
        // The menu follows the connection alone, while loading follows the panel. In the "running"
        // row the menu is therefore enabled and the load entry is not.
        EXPECT_EQ(out.savedConfigMenuEnabled, row.in.any);
        EXPECT_EQ(out.savedConfigLoadEnabled, row.configEnabled) << "Load and Import follow the panel";
    }
}
}  // namespace

// The live state is what the rules decide on: a selection held in a live
// record and high-speed mode are read, not assumed off.
TEST(ControlState, GatheredInputsFollowTheLiveState)
{
    // The test writes to process-wide state that other tests may read, so it is saved here and put
    // back at the end. The checks in between are EXPECT, not ASSERT: a fatal one would return
    // early and skip the restoring.
    const InstrumentSlot savedSlots[kSlotCount] = {InstrumentSlots[0], InstrumentSlots[1], InstrumentSlots[2],
                                                   InstrumentSlots[3]};
    // The item count is the one field of a record that this test changes, so saving it is enough.
    const int32_t savedCounts[kSlotCount] = {MultilogRecords[0].itemCount, MultilogRecords[1].itemCount,
                                             MultilogRecords[2].itemCount, MultilogRecords[3].itemCount};
    const int32_t savedRun = RunState.load(), savedMode = DataMode.load();
    const uint8_t savedHighSpeed = HighSpeedMode.load();

    // Instruments 1 and 3 are connected, but only 3 has a selection. Two connected instruments
    // with different counts show that connection and selection are gathered from their own
    // sources.
    for (int k = 0; k < kSlotCount; ++k) {
        InstrumentSlots[k].connected = k == 0 || k == 2;
        MultilogRecords[k].itemCount = k == 2 ? 3 : 0;
    }
    RunState = RunPaused;
    DataMode = ModeRealTimeTable;
    HighSpeedMode = 1;
    const ConnectionControlInputs live = GatherControlInputs(false);
    EXPECT_TRUE(live.any);
    EXPECT_TRUE(live.measure.connected[0] && live.measure.connected[2]);
    EXPECT_FALSE(live.measure.hasSelection[0]);
    EXPECT_TRUE(live.measure.hasSelection[2]);
    EXPECT_TRUE(live.measure.highSpeedMode);
    EXPECT_EQ(live.measure.runState, RunPaused);
    EXPECT_EQ(live.measure.dataMode, ModeRealTimeTable);
    // With a selection of a connected instrument the run can be started.
    EXPECT_TRUE(DecisionFor(DecideMeasureControls(live.measure).enabled, kRunButton));

    // While the connection dialog is open, nothing counts as connected.
    const ConnectionControlInputs clear = GatherControlInputs(true);
    // The globals still hold two connections, a selection and a paused run from above, so the
    // cleared result comes from the argument alone. The run state must read as idle too, not as
    // paused.
    EXPECT_FALSE(clear.any);
    EXPECT_FALSE(clear.measure.hasSelection[2]);
    EXPECT_EQ(clear.measure.runState, RunIdle);

    for (int k = 0; k < kSlotCount; ++k) {
        InstrumentSlots[k] = savedSlots[k];
        MultilogRecords[k].itemCount = savedCounts[k];
    }
    RunState = savedRun;
    DataMode = savedMode;
    HighSpeedMode = savedHighSpeed;
}

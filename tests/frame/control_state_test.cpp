// Which main-window controls are shown and enabled in which state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/control_state.h"
#include "link/slots.h"
#include "logging/multilog.h"
#include "logging/run_state.h"

namespace {

MeasureControlInputs Measure(std::vector<int> connected, std::vector<int> selected, int run, int dataMode)
{
    MeasureControlInputs in = {};
    for (int k : connected) in.connected[k - 1] = true;
    for (int k : selected) in.hasSelection[k - 1] = true;
    in.runState = run;
    in.dataMode = dataMode;
    in.softwareChecked = true;
    return in;
}

ConnectionControlInputs Connection(const MeasureControlInputs& measure, uint32_t series = 5)
{
    ConnectionControlInputs in = {};
    in.measure = measure;
    for (bool c : measure.connected) in.any = in.any || c;
    in.seriesCode = series;
    in.currentSlotConnected = measure.connected[0];
    return in;
}

// A control's expected state: the last decision about it must exist and match.
struct Expect {
    int id;
    bool on;
};

void Check(const std::vector<ControlDecision>& decisions, const std::vector<Expect>& expected, const char* what)
{
    for (const Expect& e : expected) {
        bool found = false;
        bool on = DecisionFor(decisions, e.id, &found);
        EXPECT_TRUE(found) << what << " " << e.id << " undecided";
        EXPECT_EQ(on, e.on) << what << " " << e.id;
    }
}

TEST(ControlState, MeasureViewFollowsConnectionRunAndDataMode)
{
    struct Row {
        const char* name;
        MeasureControlInputs in;
        std::vector<Expect> shown;
        std::vector<Expect> enabled;
    };
    MeasureControlInputs autoAppendRunning = Measure({1}, {1}, RunLogging, ModeManualLog);
    autoAppendRunning.autoAppendChecked = true;
    MeasureControlInputs autoAppendIdle = autoAppendRunning;
    autoAppendIdle.runState = RunIdle;
    MeasureControlInputs highSpeed = Measure({1}, {1}, RunIdle, ModeRealTimeTable);
    highSpeed.highSpeedMode = true;
    MeasureControlInputs csvDirect = Measure({1}, {}, RunIdle, ModeManualLog);
    csvDirect.csvDirectChecked = true;
    MeasureControlInputs instrumentSpeed = Measure({1}, {1}, RunIdle, ModeRealTimeTable);
    instrumentSpeed.softwareChecked = false;

    const std::vector<Row> rows = {
        {"nothing connected", Measure({}, {}, RunIdle, ModeManualLog), {{14045, true}, {14043, false}, {14061, false}},
         {{14025, false}, {14034, false}, {14036, false}, {14035, true}, {14024, true}, {14062, false}}},
        {"only instrument 3 connected", Measure({3}, {3}, RunIdle, ModeRealTimeTable), {{14301, false}},
         {{14025, false}, {14066, false}, {14034, true}, {14036, true}}},
        {"instrument 3 connected without a selection", Measure({3}, {1}, RunIdle, ModeRealTimeTable), {},
         {{14034, false}}},
        {"instruments 1 and 2: both panels offer View All", Measure({1, 2}, {}, RunIdle, ModeManualLog),
         {{14101, true}, {14201, true}, {14301, false}, {14401, false}}, {}},
        {"instrument 1 alone: no View All", Measure({1}, {}, RunIdle, ModeManualLog), {{14101, false}}, {}},
        {"timed run in real time table", Measure({1}, {1}, RunLogging, ModeRealTimeTable),
         {{14043, true}, {14044, true}, {14061, true}, {14062, true}, {14045, false}},
         {{14034, true}, {14035, false}, {14036, false}, {14040, false}, {14037, false}, {14041, false},
          {14039, false}, {14038, false}, {14042, false}, {14053, false}, {14054, false}, {14055, false},
          {14058, false}, {14025, false}, {14031, true}, {12005, true}, {14064, false}}},
        {"paused run", Measure({1}, {1}, RunPaused, ModeRealTimeTable), {},
         {{14035, true}, {14036, true}, {14040, true}, {14039, true}, {14054, false}, {14064, true}}},
        {"manual log with auto append while running", autoAppendRunning,
         {{14048, true}, {14049, true}, {14045, false}, {14047, false}, {14050, false}, {14046, false}},
         {{14045, true}, {14059, true}, {14060, true}}},
        {"manual log with auto append idle", autoAppendIdle,
         {{14048, false}, {14049, false}, {14045, false}, {14047, true}, {14050, true}, {14046, true}}, {}},
        {"scheduled testing", Measure({2}, {}, RunIdle, ModeScheduledTesting), {},
         {{14029, false}, {14030, false}, {14031, false}, {14032, false}, {14034, true}, {14025, false},
          {14040, false}, {14038, false}, {14039, false}, {14035, false}}},
        {"scheduled test running", Measure({1}, {}, RunScheduledTest, ModeScheduledTesting), {},
         {{14036, false}, {14040, false}, {14034, true}, {14064, false}}},
        {"direct log to CSV", Measure({1}, {1}, RunIdle, ModeDirectCsv), {{14061, true}, {14052, false}},
         {{14061, true}, {14062, true}, {14029, false}, {14045, false}, {14052, false}}},
        {"direct log to CSV while running", Measure({1}, {1}, RunLogging, ModeDirectCsv), {},
         {{14061, false}, {14062, false}}},
        {"manual log writing straight to CSV", csvDirect, {{14052, true}, {14051, true}},
         {{14052, true}, {14031, false}, {14030, true}}},
        {"instrument window speed", instrumentSpeed, {}, {{14040, false}, {14037, false}, {14039, true}}},
        {"high-speed mode", highSpeed, {},
         {{14055, true}, {14054, false}, {14053, false}, {14039, false}, {14038, true}, {12005, true}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MeasureControlDecisions out = DecideMeasureControls(row.in);
        Check(out.shown, row.shown, "shown");
        Check(out.enabled, row.enabled, "enabled");
    }
}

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
    running.highSpeedMode = true;
    EXPECT_FALSE(DecisionFor(DecideMeasureControls(running).enabled, 12005));
}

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
        measure.measureViewMode = row.viewMode;
        ConnectionControlDecisions out = DecideConnectionControls(Connection(measure));
        EXPECT_EQ(out.measureViewMode, row.normalised);
        EXPECT_EQ(out.measure.boldViewButton, 14030 + row.normalised);
        EXPECT_EQ(out.measure.showResultsList, row.normalised == 2);
    }
}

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
        bool mainEnabled, configEnabled, groupsShown, scopeMenu, scopeSingle, colour;
        int layout;
    };
    ConnectionControlInputs dialogPreparation = Connection(Measure({}, {}, RunIdle, ModeManualLog), 16);
    ConnectionControlInputs capture = Connection(Measure({1}, {}, RunScopeCapture, ModeManualLog));
    const std::vector<Row> rows = {
        {"only instrument 3", Connection(Measure({3}, {}, RunIdle, ModeRealTimeTable)),
         {{12001, false}, {12002, false}, {12003, true}, {12004, false}, {12008, true}, {12009, true}},
         true, true, false, true, true, false, 2},
        {"running", Connection(Measure({1, 2}, {1}, RunLogging, ModeRealTimeTable)),
         {{12001, false}, {12002, false}, {12008, false}, {12011, false}}, true, false, false, false, true, true, 0},
        {"paused", Connection(Measure({1, 2}, {1}, RunPaused, ModeRealTimeTable)),
         {{12001, true}, {12002, true}, {12008, true}}, true, true, false, false, true, true, 0},
        {"KZB800 series", Connection(Measure({1}, {}, RunIdle, ModeManualLog), 6), {{12001, true}}, true, true, false,
         false, true, true, 0},
        {"dual-screen series", Connection(Measure({1}, {}, RunIdle, ModeManualLog), 16), {{12010, true}, {12011, true}},
         true, true, true, true, true, true, 0},
        {"KZB62 has no colour download", Connection(Measure({1}, {}, RunIdle, ModeManualLog), 2), {}, true, true, false,
         true, true, false, 0},
        {"continuous capture", capture, {{12001, false}}, true, false, false, false, false, true, 0},
        {"connection dialog preparation", dialogPreparation,
         {{12001, false}, {12004, false}, {12008, false}, {12010, false}}, false, false, true, true, false, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ConnectionControlDecisions out = DecideConnectionControls(row.in);
        Check(out.enabled, row.enabled, "enabled");
        EXPECT_EQ(out.mainControlsEnabled, row.mainEnabled);
        EXPECT_EQ(out.reenableMeasureView, !row.mainEnabled);
        EXPECT_EQ(out.configPanelEnabled, row.configEnabled);
        EXPECT_EQ(out.groupButtonsShown, row.groupsShown);
        EXPECT_EQ(out.scopeMenuEnabled, row.scopeMenu);
        EXPECT_EQ(out.scopeSingleEnabled, row.scopeSingle);
        EXPECT_EQ(out.colourDownloadEnabled, row.colour);
        EXPECT_EQ(out.panelLayoutMode, row.layout);
        EXPECT_EQ(out.savedConfigMenuEnabled, row.in.any);
        EXPECT_EQ(out.savedConfigLoadEnabled, row.configEnabled) << "Load and Import follow the panel";
    }
}
}  // namespace

// The live state is what the rules decide on: a selection held in a live
// record and high-speed mode are read, not assumed off.
TEST(ControlState, GatheredInputsFollowTheLiveState)
{
    const InstrumentSlot savedSlots[kSlotCount] = {InstrumentSlots[0], InstrumentSlots[1], InstrumentSlots[2],
                                                   InstrumentSlots[3]};
    const int32_t savedCounts[kSlotCount] = {MultilogRecords[0].itemCount, MultilogRecords[1].itemCount,
                                             MultilogRecords[2].itemCount, MultilogRecords[3].itemCount};
    const int32_t savedRun = RunState.load(), savedMode = DataMode.load();
    const uint8_t savedHighSpeed = HighSpeedMode.load();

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
    EXPECT_TRUE(DecisionFor(DecideMeasureControls(live.measure).enabled, 14034));

    // While the connection dialog is open, nothing counts as connected.
    const ConnectionControlInputs clear = GatherControlInputs(true);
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

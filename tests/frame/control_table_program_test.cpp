// What the main window shows, enables and greys, read from the real program
// in live states that a person reaches through the pressing helper, against
// the rules written out below in the words of the program's control tables:
// each row names controls, when they are shown and when they are enabled,
// over a small description of the state. The program's own deciding code
// is not used here.
#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/control_ids.h"
#include "link/slots.h"
#include "logging/multilog.h"
#include "logging/results_file.h"
#include "logging/run_state.h"
#include "person_steps.h"
#include "resources/resource_ids.h"
#include "support/test_env.h"

namespace {

// ---------------------------------------------------------------------------
// The state, as the rules see it.

// Who greyed the menus that keep a person away from the instruments and
// the results while they are busy; clearing the results gives them back.
enum class MenusTaken {
    // The state after CLEAR LOG and of a fresh start: none of the menus is held back.
    No,
    // Outlasts the run itself: EndRun leaves it set, and ClearResults takes it back.
    ByRun,            // a run was started
    // Greys the same items as ByRun, but the scheduled test below expects the menus back as soon
    // as the test has ended, with no clearing.
    ByScheduledTest,  // a scheduled test started
    // Greys "Open CSV File ..." alone. The connection menu has to stay usable, because instruments
    // are connected in this state.
    ByReload,         // the results of the last run were reloaded at start
};

// A hand-kept model of the program: each test changes it right after the press that should have
// the same effect, then compares. The defaults must describe a freshly started program with
// nothing connected, because EveryDataModeWhileIdle compares them untouched.
struct Live {
    bool connected[4] = {};
    // Independent of the connection: a reloaded run leaves a selection for an instrument that is
    // not connected.
    bool selection[4] = {};  // the instrument's live selection holds values
    // The rule texts below use the numbers: 0 is RunIdle, 1 RunScheduledTest, 2 RunLogging and 3
    // RunPaused.
    int run = RunIdle;             // as RunState
    // In the rule texts 0 is the manual log, 1 the real time table, 2 scheduled testing, 3 direct
    // CSV and 4 overwrite CSV.
    int mode = ModeRealTimeTable;  // as DataMode
    bool highSpeed = false;
    bool software = true;  // the interval source "Software" ticked, else "Instrument"
    bool autoAppend = false;
    bool csvDirect = false;  // "Log direct to .CSV?" ticked
    // May hold a view that the data mode does not offer, so the rules read it through ViewMode and
    // not directly.
    int view = 0;            // the view mode: 0 "REAL TIME", 1 "GRAPH", 2 "LOG"
    int current = 0;         // the current instrument, 0 to 3
    MenusTaken menus = MenusTaken::No;
};

// The series of the bench's instruments: the current one decides the
// screen-group buttons, "Colour Download" and "Sc&ope".
constexpr int kSeries[4] = {SeriesKzb68, SeriesKzb64, SeriesKzb62, SeriesKzb8};

bool Any(const Live& s) { return s.connected[0] || s.connected[1] || s.connected[2] || s.connected[3]; }
// No run, or a paused one.
bool Idle(const Live& s) { return s.run == RunIdle || s.run == RunPaused; }
bool RunOrPause(const Live& s) { return s.run == RunLogging || s.run == RunPaused; }
// The three run groups overlap: a paused run counts in Idle and in RunOrPause, a logging one in
// RunOrPause and in Going, and a scheduled test in Going alone. Picking the wrong group for a rule
// shows up only in a paused or scheduled state.
bool Going(const Live& s) { return s.run == RunScheduledTest || s.run == RunLogging; }
// Both flags must belong to the same instrument. With instrument 1 connected and a selection held
// for instrument 2 the answer is false, and START has to be greyed.
bool SomeConnectedSelection(const Live& s)
{
    for (int k = 0; k < 4; ++k)
        if (s.connected[k] && s.selection[k]) return true;
    return false;
}
// Skips instrument k itself, since "View All" of a panel makes sense only beside a second
// instrument.
bool AnotherConnected(const Live& s, int k)
{
    for (int j = 0; j < 4; ++j)
        if (j != k && s.connected[j]) return true;
    return false;
}
// "GRAPH" and "LOG" fall back to "REAL TIME" where the data mode has no
// such view: the view mode becomes 0 when it is not 0 and the data mode is
// above 1, or when it is 1 and the data mode is 0. The view mode keeps what
// it fell back to.
int ViewMode(const Live& s)
{
    if (s.view != 0 && s.mode > ModeRealTimeTable) return 0;
    if (s.view == 1 && s.mode == ModeManualLog) return 0;
    // What is left is valid as it stands: view 0 anywhere, GRAPH in the real time table, and LOG
    // in the real time table or the manual log.
    return s.view;
}
// Gives 0 when the current instrument is not connected, which equals none of the series the rules
// compare with. A rule of the form "not this series" must test the connection as well.
int CurrentSeries(const Live& s) { return s.connected[s.current] ? kSeries[s.current] : 0; }

// ---------------------------------------------------------------------------
// The rules.

using Rule = bool (*)(const Live&);
// Always and Never are real rules that get checked; a null pointer in a row means that the aspect
// is left alone.
bool Always(const Live&) { return true; }
bool Never(const Live&) { return false; }

// The ids of a row share the same rules. Text and rule of an aspect belong together, both given or
// both null: Differences tests the rule pointer and then puts the text into its message.
struct ControlRow {
    std::vector<int> ids;
    const char* controls;
    const char* shownWhen;  // null: no rule shows or hides them
    Rule shown;
    const char* enabledWhen;  // null: no rule enables or disables them
    // A plain function pointer, so the lambdas in the tables may capture nothing and must take
    // whatever they need from Live.
    Rule enabled;
};

// The "Auto Append?" rows split one place in the view between them: with the tick set, the period
// field is shown at rest and the countdown during a run or a pause. Being hidden does not imply
// being disabled: an auto-appending run hides APPEND while its enabled rule still holds.
const ControlRow kMeasureViewRows[] = {
    {{kElapsedTimeLabel, kElapsedTimeField}, "\"Elapsed Log Time:\" and its value",  //
     "the data mode is not 0", [](const Live& s) { return s.mode != ModeManualLog; }, "always", Always},
    {{kAppendButton}, "\"APPEND\"",  //
     "data mode 0 and \"Auto Append?\" not ticked",
     [](const Live& s) { return s.mode == ModeManualLog && !s.autoAppend; },
     "data mode 0", [](const Live& s) { return s.mode == ModeManualLog; }},
    {{kAutoAppendCheck}, "\"Auto Append?\"",  //
     "data mode 0 and the run state neither 2 nor 3",
     [](const Live& s) { return s.mode == ModeManualLog && !RunOrPause(s); },
     nullptr, nullptr},
    {{kAutoAppendField, kAutoAppendUnit}, "the period field and \"Sec(s)\"",  //
     "data mode 0, \"Auto Append?\" ticked and the run state neither 2 nor 3",
     [](const Live& s) { return s.mode == ModeManualLog && s.autoAppend && !RunOrPause(s); }, nullptr, nullptr},
    {{kCountdownLabel, kCountdownField}, "\"Time Til Apend:\" and the countdown",  //
     "data mode 0, \"Auto Append?\" ticked and the run state 2 or 3",
     [](const Live& s) { return s.mode == ModeManualLog && s.autoAppend && RunOrPause(s); }, nullptr, nullptr},
    {{kDirectCsvCheck}, "\"Log direct to .CSV?\"",  //
     "data mode 0", [](const Live& s) { return s.mode == ModeManualLog; }, nullptr, nullptr},
    {{kDirectCsvField}, "the path field of \"Log direct to .CSV?\"",  //
     "data mode 0", [](const Live& s) { return s.mode == ModeManualLog; },  //
     "data mode 0 and \"Log direct to .CSV?\" ticked",
     [](const Live& s) { return s.mode == ModeManualLog && s.csvDirect; }},
    {{kNotesLabel, kNotesField}, "\"Notes:\" and the notes field",  //
     "data mode 0", [](const Live& s) { return s.mode == ModeManualLog; },  //
     "data mode 0", [](const Live& s) { return s.mode == ModeManualLog; }},
    {{kCsvLabel, kCsvField}, "\"CSV File:\" and its field",  //
     "the data mode is not 0", [](const Live& s) { return s.mode != ModeManualLog; },  //
     "data mode 3 or 4 and the run state 0",
     [](const Live& s) { return (s.mode == ModeDirectCsv || s.mode == ModeOverwriteCsv) && s.run == RunIdle; }},
    {{kSettingsGroup, kControlGroup}, "the \"Settings\" and \"Control\" groups", "always", Always, "always", Always},
    {{kMultilogButton, kHighSpeedButton}, "\"MULTILOG\" and the high-speed button",  //
     "always", Always, "instrument 1 connected, the run state 0 and the data mode not 2",
     [](const Live& s) { return s.connected[0] && s.run == RunIdle && s.mode != ModeScheduledTesting; }},
    {{kViewGroup, kRealTimeButton, kLogButton}, "\"View\", \"REAL TIME\" and \"LOG\"",  //
     "always", Always, "data mode 0 or 1",
     [](const Live& s) { return s.mode == ModeManualLog || s.mode == ModeRealTimeTable; }},
    {{kGraphButton}, "\"GRAPH\"", "always", Always, "data mode 1",
     [](const Live& s) { return s.mode == ModeRealTimeTable; }},
    {{kRunButton}, "\"START\"",  //
     "always", Always, "some connected instrument has a selection, or data mode 2 and some instrument connected",
     [](const Live& s) { return SomeConnectedSelection(s) || (s.mode == ModeScheduledTesting && Any(s)); }},
    {{kClearLogButton}, "\"CLEAR LOG\"",  //
     "always", Always, "data mode 0 or 1 and the run state not 2",
     [](const Live& s) { return (s.mode == ModeManualLog || s.mode == ModeRealTimeTable) && s.run != RunLogging; }},
    {{kZeroButton}, "\"ZERO\"",  //
     "always", Always, "some instrument connected and the run state neither 1 nor 2",
     [](const Live& s) { return Any(s) && !Going(s); }},
    {{kDataSettingsGroup, kManualLogRadio, kScheduledTestingRadio, kDirectCsvRadio, kOverwriteCsvRadio},
     "\"Data Settings\" and the data-mode radios but \"Log real time table\"",
     "always", Always, "the run state 0 and high-speed mode off",
     [](const Live& s) { return s.run == RunIdle && !s.highSpeed; }},
    {{kRealTimeTableRadio}, "\"Log real time table\"",  //
     "always", Always, "the run state 0 and high-speed mode off, or high-speed mode on",
     [](const Live& s) { return (s.run == RunIdle && !s.highSpeed) || s.highSpeed; }},
    {{kInstrumentRadio, kFreezeCheck}, "\"Instrument\" and \"Freeze Display\"",  //
     "always", Always, "the data mode not 2 and the run state 0 or 3",
     [](const Live& s) { return s.mode != ModeScheduledTesting && Idle(s); }},
    {{kSoftwareRadio}, "\"Software\"",  //
     "always", Always, "the data mode not 2, the run state 0 or 3 and high-speed mode off",
     [](const Live& s) { return s.mode != ModeScheduledTesting && Idle(s) && !s.highSpeed; }},
    {{kIntervalField, kIntervalLabel, kIntervalUnit}, "the interval field and its labels",  //
     "always", Always, "the data mode not 2, the run state 0 or 3 and \"Software\" ticked",
     [](const Live& s) { return s.mode != ModeScheduledTesting && Idle(s) && s.software; }},
    {{kExportButton}, "\"Export\"", "always", Always, "the run state neither 1 nor 2",
     [](const Live& s) { return !Going(s); }},
    {{kResultsList}, "the results list",  //
     "the view mode is 2", [](const Live& s) { return ViewMode(s) == 2; }, "always", Always},
    {{kPanelTitleId, kPanelFirstComboId, kPanelFirstComboId + 1, kPanelFirstComboId + 2, kPanelFirstComboId + 3,
      kPanelTitleId + kPanelIdStep, kPanelFirstComboId + kPanelIdStep, kPanelFirstComboId + 1 + kPanelIdStep,
      kPanelFirstComboId + 2 + kPanelIdStep, kPanelFirstComboId + 3 + kPanelIdStep, kPanelTitleId + 2 * kPanelIdStep,
      kPanelFirstComboId + 2 * kPanelIdStep, kPanelFirstComboId + 1 + 2 * kPanelIdStep,
      kPanelFirstComboId + 2 + 2 * kPanelIdStep, kPanelFirstComboId + 3 + 2 * kPanelIdStep,
      kPanelTitleId + 3 * kPanelIdStep,
      kPanelFirstComboId + 3 * kPanelIdStep, kPanelFirstComboId + 1 + 3 * kPanelIdStep,
      kPanelFirstComboId + 2 + 3 * kPanelIdStep, kPanelFirstComboId + 3 + 3 * kPanelIdStep},
     "the panels' titles and trace selectors", nullptr, nullptr, "always", Always},
    {{kPanelViewAllId}, "\"View All\" of panel 1",  //
     "instrument 1 and another connected", [](const Live& s) { return s.connected[0] && AnotherConnected(s, 0); },
     "always", Always},
    {{kPanelViewAllId + kPanelIdStep}, "\"View All\" of panel 2",  //
     "instrument 2 and another connected", [](const Live& s) { return s.connected[1] && AnotherConnected(s, 1); },
     "always", Always},
    {{kPanelViewAllId + 2 * kPanelIdStep}, "\"View All\" of panel 3",  //
     "instrument 3 and another connected", [](const Live& s) { return s.connected[2] && AnotherConnected(s, 2); },
     "always", Always},
    {{kPanelViewAllId + 3 * kPanelIdStep}, "\"View All\" of panel 4",  //
     "instrument 4 and another connected", [](const Live& s) { return s.connected[3] && AnotherConnected(s, 3); },
     "always", Always},
};

// Controls of views that need not be on show, such as those of the oscilloscope and the capture,
// have no shown rule, but their enabled state is still checked in each state. "Single" can use
// plain Any because no test here starts a continuous capture.
const ControlRow kMainWindowRows[] = {
    {{kInstrument1Button}, "\"KZB&1\"", "always", Always, "instrument 1 connected and the run state 0 or 3",
     [](const Live& s) { return s.connected[0] && Idle(s); }},
    {{kInstrument2Button}, "\"KZB&2\"", "always", Always, "instrument 2 connected and the run state 0 or 3",
     [](const Live& s) { return s.connected[1] && Idle(s); }},
    {{kInstrument3Button}, "\"KZB&3\"", "always", Always, "instrument 3 connected and the run state 0 or 3",
     [](const Live& s) { return s.connected[2] && Idle(s); }},
    {{kInstrument4Button}, "\"KZB&4\"", "always", Always, "instrument 4 connected and the run state 0 or 3",
     [](const Live& s) { return s.connected[3] && Idle(s); }},
    {{kReadKzbButton, kSetUpKzbButton}, "\"READ KZB\" and \"SET UP KZB\"",  //
     "always", Always, "some instrument connected and the run state 0 or 3",
     [](const Live& s) { return Any(s) && Idle(s); }},
    {{kGroup1Button, kGroup2Button}, "\"Group 1\" and \"Group 2\"",  //
     "the current instrument is of the dual-screen series", [](const Live& s) { return CurrentSeries(s) == SeriesKzb64; },
     "some instrument connected and the run state 0 or 3", [](const Live& s) { return Any(s) && Idle(s); }},
    {{kHideSettingsButton}, "the settings panel button",  //
     "always", Always, "high-speed mode off, or the run state neither 1 nor 2",
     [](const Live& s) { return !s.highSpeed || !Going(s); }},
    {{kLogoButton}, "the logo button", "always", Always, "always", Always},
    {{kControlLabel, kSettingsLabel}, "the toolbar's labels", nullptr, nullptr, "some instrument connected", Any},
    {{kPanelHeader, kPanelTitle, kAcquButton, kCouplingButton, kRangeButton, kDataLogButton, kAppButton, kAuxButton,
      kSysButton, kModeButton, kAdvancedButton},
     "the configuration panel's header and page buttons",  //
     nullptr, nullptr, "some instrument connected and the run state 0 or 3",
     [](const Live& s) { return Any(s) && Idle(s); }},
    {{kMathsButton, kAlarmButton, kRemoteButton, kProgButton},
     "\"MATHS\", \"ALARM\", \"REMOTE\" and \"PROG\", created disabled",  //
     nullptr, nullptr, "never", Never},
    {{kScopeTitle, kScopeContinuous, kScopeFirstSelector, kScopeFirstSelector + 1, kScopeFirstSelector + 2,
      kScopeFirstSelector + 3, kScopeQuantity},
     "the oscilloscope view's controls",  //
     nullptr, nullptr, "some instrument connected", Any},
    {{kScopeSingle}, "\"Single\"", nullptr, nullptr, "some instrument connected and no continuous capture running",
     Any},
    {{kCaptureTitle, kCaptureMono, kCaptureSaveBitmap, kCaptureClipboard, kCaptureWord}, "the capture view's controls",
     //
     nullptr, nullptr, "some instrument connected", Any},
    {{kCaptureColour}, "\"Colour Download\"",  //
     nullptr, nullptr, "the current instrument connected and neither a KZB62 nor a KZB63",
     [](const Live& s) {
         // The connection has to be tested first: CurrentSeries gives 0 for an unconnected
         // instrument, and 0 is neither a KZB62 nor a KZB63, so the other two conditions alone
         // would let it pass.
         return s.connected[s.current] && CurrentSeries(s) != SeriesKzb62 && CurrentSeries(s) != SeriesKzb63;
     }},
};

// The main window's views, found by class: the measure view stays usable
// without instruments.
struct ViewRow {
    // Used both to find the view and to name it in a difference, so it must match the registered
    // window class exactly.
    const char* windowClass;
    const char* enabledWhen;
    Rule enabled;
};
// Disabling a parent window blocks input to its children without changing their own enabled flag.
// The views therefore need rules of their own next to those of their controls.
const ViewRow kViewRows[] = {
    {"QvTandrelMeasureWClass", "always", Always},
    {"QvTandrelConfigWClass", "some instrument connected", Any},
    {"QvTandrelScopeWClass", "some instrument connected", Any},
    {"QvTandrelCaptureWClass", "some instrument connected", Any},
    {"QvTandrelHarmonicsWClass", "some instrument connected", Any},
};

// The rule here is the reverse of the one in ControlRow: true means greyed, so Never describes an
// item that is always available.
struct MenuRow {
    UINT command;
    const char* item;
    const char* greyedWhen;
    Rule greyed;
};

// Leaves ByReload out, so reloading the last run does not block the connection dialog, the
// equations, the capture, the harmonics or the settings.
bool TakenByRunOrTest(const Live& s) { return s.menus == MenusTaken::ByRun || s.menus == MenusTaken::ByScheduledTest; }

// Three different sources are at work. "Sc&ope" and the "Saved Config" items follow the run state
// itself, the others the MenusTaken mark. After a manual log has ended, run is 0 but the mark
// stays: "Sc&ope" is available again while "Ca&pture" remains greyed until the results are
// cleared.
const MenuRow kMenuRows[] = {
    {IDM_SAVE_BITMAP, "\"Save to Bitmap\"", "never", Never},
    {IDM_COPY_CLIPBOARD, "\"Copy to Clipboard\"", "never", Never},
    {IDM_SCOPE, "\"Sc&ope\"", "the current instrument is a KZB800, or the run state is not 0",
     [](const Live& s) { return CurrentSeries(s) == SeriesKzb8 || s.run != RunIdle; }},
    {IDM_OPEN_CSV, "\"Open CSV File ...\"",
     "a run or a scheduled test started, or the last run was reloaded, and the results were not cleared since",
     [](const Live& s) { return s.menus != MenusTaken::No; }},
    {IDM_CONNECTION, "\"&Connection ...\"", "a run or a scheduled test started and the results were not cleared since",
     TakenByRunOrTest},
    {IDM_EQUATIONS, "\"Add/Edit Equations ...\"",
     "a run or a scheduled test started and the results were not cleared since", TakenByRunOrTest},
    {IDM_CAPTURE, "\"Ca&pture\"", "a run or a scheduled test started and the results were not cleared since",
     TakenByRunOrTest},
    {IDM_HARMONICS, "\"&Harmonics\"", "a run or a scheduled test started and the results were not cleared since",
     TakenByRunOrTest},
    {IDM_SETTINGS, "\"Settings ...\"", "a run or a scheduled test started and the results were not cleared since",
     TakenByRunOrTest},
    // Load and Import rewrite the configuration objects a run reads.
    {IDM_LOAD_CONFIG_FIRST, "\"Saved Config\" > \"Load\"",
     "no instrument connected, or the run state is neither 0 nor 3",
     [](const Live& s) { return !Any(s) || (s.run != RunIdle && s.run != RunPaused); }},
    {IDM_IMPORT_CONFIG, "\"Saved Config\" > \"Import...\"",
     "no instrument connected, or the run state is neither 0 nor 3",
     [](const Live& s) { return !Any(s) || (s.run != RunIdle && s.run != RunPaused); }},
};

// ---------------------------------------------------------------------------
// The bench: instrument 1 on the COM port, three series on the LAN.

constexpr int kWatts = 2;
// One list for each instrument, in order, with one value apiece for instruments 1 and 2.
// Instruments 3 and 4 are connected without a selection, so the tests set just selection[0] and
// selection[1] after using it.
const std::vector<SelectionItems> kSelections = {{{kWatts, PhasePh1}}, {{kWatts, PhasePh1}}};

// The measure view's data-mode radios and view buttons, in order.

class ControlTableProgramTest : public ProgramBench {
protected:
    // GTEST_SKIP returns from here, so without a port pair the bench is not set up and the test
    // body does not run.
    void SetUp() override
    {
        if (ProgramComPort(TestGroup::Frame).empty()) GTEST_SKIP() << "no COM port pair";
        // Takes the series from kSeries, the same array the rules read. The order matters: entry k
        // must be instrument k + 1, or CurrentSeries would describe the wrong instrument.
        SetUpBench("control-table",
                   {{kSeries[0], false, 0}, {kSeries[1], true, 71}, {kSeries[2], true, 72}, {kSeries[3], true, 73}});
    }

    // Started, all four connected, and instruments 1 and 2 with selections.
    void StartConnectAndChoose(Live& live)
    {
        StartProgram();
        // A fatal failure inside a helper returns from that helper only. Each step is followed by
        // this check so that the next one does not act on a program that failed to start or
        // connect; the tests repeat it after calling this method.
        ASSERT_FALSE(HasFatalFailure());
        Connect(4);
        ASSERT_FALSE(HasFatalFailure());
        // The model changes after the program's step has succeeded, so a failed step does not also
        // produce a list of false differences.
        for (bool& c : live.connected) c = true;
        ASSERT_TRUE(PressControl(kMultilogButton));
        ASSERT_TRUE(ChooseInSelectionDialog(program_, kSelections));
        // Matches kSelections, which holds entries for the first two instruments.
        live.selection[0] = live.selection[1] = true;
    }

    void ChooseDataMode(Live& live, int mode)
    {
        // The radio ids follow the data-mode values: kManualLogRadio + 3 is the radio of
        // ModeDirectCsv. A new mode has to keep both sequences in step.
        ASSERT_TRUE(TickControl(kManualLogRadio + mode));
        live.mode = mode;
        // Must come after the mode is set, and it stores the result because the fall-back is
        // lasting. GRAPH followed by "Manual log" gives view 0, and going back to the real time
        // table leaves it at 0.
        live.view = ViewMode(live);
    }

    void PressView(Live& live, int view)
    {
        // The button ids run in the order of the view modes. The calls below press only buttons
        // that the current data mode enables, so the pressed view can be stored as it is.
        ASSERT_TRUE(PressControl(kRealTimeButton + view));
        live.view = view;
    }

    // START, which takes the menus until the results are cleared.
    void StartRun(Live& live, const char* buttonAfter)
    {
        // The caption expected afterwards depends on the data mode: the tests pass "STOP" for the
        // real time table and "PAUSE" for the manual log.
        ASSERT_TRUE(PressRunButton(buttonAfter));
        live.run = RunLogging;
        live.menus = MenusTaken::ByRun;
    }

    // STOP or PAUSE: a run of "Log real time table" pauses, any other ends.
    void EndRun(Live& live)
    {
        ASSERT_TRUE(PressRunButton("START"));
        // The menus are left alone on purpose, since ending a run does not give them back. A
        // paused run still counts as a run for the data-mode radios, which stay greyed until the
        // results are cleared.
        live.run = live.mode == ModeRealTimeTable ? RunPaused : RunIdle;
    }

    // CLEAR LOG: no run, and the menus given back.
    void ClearResults(Live& live)
    {
        // The selections stay as they are, so START is still expected enabled afterwards.
        ASSERT_TRUE(ClearLog());
        live.run = RunIdle;
        live.menus = MenusTaken::No;
    }

    // Every difference between the program's windows and the rules in the
    // state, one line each.
    std::vector<std::string> Differences(const Live& s) const
    {
        // Gathers strings instead of raising test failures, because it is called again and again
        // while the program catches up and an early mismatch is not yet an error. An empty result
        // means that everything agrees.
        std::vector<std::string> found;
        // Words a mismatch from what was seen: aspect "enabled" with actual false reads "... is
        // not enabled; the rule: enabled when ...", which names the broken rule without a look at
        // the table.
        auto differ = [&](const std::string& what, const char* aspect, bool actual, const char* when) {
            found.push_back(what + " is " + (actual ? "" : "not ") + aspect + "; the rule: " + aspect + " when " + when);
        };
        // Takes pointers to the first row and past the last one, so that one body serves two
        // arrays of different lengths.
        auto checkRows = [&](const ControlRow* begin, const ControlRow* end) {
            for (const ControlRow* row = begin; row != end; ++row)
                for (int id : row->ids) {
                    HWND control = Control(id);
                    const std::string what = std::to_string(id) + " (" + row->controls + ")";
                    // A missing control is reported once and then skipped, since there is no
                    // window whose style could be read.
                    if (!control) {
                        found.push_back(what + " does not exist");
                        continue;
                    }
                    // Reads the control's own style. IsWindowVisible would also ask the parents,
                    // and then a control inside a hidden view would count as hidden whatever was
                    // decided about the control itself.
                    const bool shown = (GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE) != 0;
                    const bool enabled = IsWindowEnabled(control) != FALSE;
                    // A null rule is skipped before anything is compared, so the null text beside
                    // it never reaches the message.
                    if (row->shown && shown != row->shown(s)) differ(what, "shown", shown, row->shownWhen);
                    if (row->enabled && enabled != row->enabled(s)) differ(what, "enabled", enabled, row->enabledWhen);
                }
        };
        checkRows(std::begin(kMeasureViewRows), std::end(kMeasureViewRows));
        checkRows(std::begin(kMainWindowRows), std::end(kMainWindowRows));
        for (const ViewRow& row : kViewRows) {
            // Searches the direct children of the main window, by class and without a title.
            const bool enabled = IsWindowEnabled(FindWindowExA(program_.main, nullptr, row.windowClass, nullptr)) != FALSE;
            if (enabled != row.enabled(s)) differ(row.windowClass, "enabled", enabled, row.enabledWhen);
        }
        // The results panels give way to the results list in view mode 2.
        int panelsShown = 0;
        // Each search starts after the panel found last and ends when none is left; passing null
        // again would find the first panel for ever.
        for (HWND panel = FindWindowExA(view_, nullptr, "QvTandrelMeasureResultsWClass", nullptr); panel;
             panel = FindWindowExA(view_, panel, "QvTandrelMeasureResultsWClass", nullptr)) {
            panelsShown += (GetWindowLongA(panel, GWL_STYLE) & WS_VISIBLE) != 0;
            if (!IsWindowEnabled(panel)) differ("a results panel", "enabled", false, "always");
        }
        // Compares whether any panel is shown, not how many: the rule here concerns the choice
        // between the panels and the list.
        if ((panelsShown > 0) != (ViewMode(s) != 2))
            differ("a results panel", "shown", panelsShown > 0, "the view mode is 0 or 1");
        // The button of the view mode is bold: its font differs from the
        // other two, which share one.
        DWORD fonts[3];
        // The font handles themselves are compared, so no assumption about the face or weight of
        // the bold font is needed.
        for (int v = 0; v < 3; ++v)
            fonts[v] = SendInsideProcess(Control(kRealTimeButton + v), WM_GETFONT);
        // Picks the other two buttons by wrapping round: for view mode 2, a is 0 and b is 1. The
        // check fails when the expected button shares its font with a, or when the other two
        // differ from each other, as they would if a wrong button were bold.
        const int bold = ViewMode(s), a = (bold + 1) % 3, b = (bold + 2) % 3;
        if (fonts[bold] == fonts[a] || fonts[a] != fonts[b])
            found.push_back("the view button " + std::to_string(kRealTimeButton + bold) +
                            " is not the one bold button (fonts " + std::to_string(fonts[0]) + ", " +
                            std::to_string(fonts[1]) + ", " + std::to_string(fonts[2]) +
                            "); the rule: the button of the view mode is bold");
        // The whole menu bar at once: the program's menus are read inside
        // its process, once for every row.
        const MenuBar menus = ReadMenuBar(program_.main);
        // An item counts as greyed when either of the two flags is set. A difference is reported
        // with the opposite of the rule as the actual state, which is right because this point is
        // reached only when the two disagree.
        for (const MenuRow& row : kMenuRows) {
            const int state = menus.State(row.command);
            const std::string what = std::string("menu item ") + row.item;
            // A negative state means that the command was not found. It has to be sorted out
            // before the flag test, because a negative number has high bits set and could look
            // greyed.
            if (state < 0)
                found.push_back(what + " is not in the menu");
            else if (((state & (MF_GRAYED | MF_DISABLED)) != 0) != row.greyed(s))
                differ(what, "greyed", !row.greyed(s), row.greyedWhen);
        }
        return found;
    }

    // The refreshes are posted: the windows are compared once the program
    // has caught up, within a generous bound; then every difference is named.
    void ExpectControlsFollow(const Live& live, const char* state)
    {
        SCOPED_TRACE(state);
        // Fatal, because the styles read by Differences do not depend on the parents: a hidden
        // measure view would otherwise go unnoticed.
        ASSERT_TRUE(IsWindowVisible(view_)) << "the measure view is on show";
        std::vector<std::string> differences;
        // The result of the wait is not needed. Each try overwrites the list, so after a timeout
        // it holds the differences of the last try, and after success it is empty.
        WaitUntil(
            [&] {
                differences = Differences(live);
                return differences.empty();
            },
            30000);
        // One non-fatal failure for each difference: all of them are listed together with the
        // state's name, and the test goes on to its next state.
        for (const std::string& difference : differences) ADD_FAILURE() << difference;
    }

    // A results file as a run leaves it before its first row: the header
    // holds the selections (here one value of each instrument listed).
    void LeaveHeaderOfLastRun(const bool listed[4])
    {
        // Instruments that are not listed keep an empty list, so the header says that they have no
        // values.
        std::vector<SelectionItems> lists(4);
        for (int k = 0; k < 4; ++k)
            if (listed[k]) lists[k] = {{kWatts, PhasePh1}};
        // Has to be written before the program starts, since the question about the last session
        // is asked at start.
        ASSERT_TRUE(WriteResultsHeaderOnly(results_, lists));
    }
};

// Follows one reloaded selection through three connection states. It belongs to instrument 2, so
// START must stay greyed with nothing connected and with instrument 1 alone, and become enabled
// once instrument 2 joins.
TEST_F(ControlTableProgramTest, ALastRunReloadedCountsOnlyForConnectedInstruments)
{
    // Instrument 2 and not 1, so that the first instrument to be connected is one without a
    // selection.
    const bool listed[4] = {false, true, false, false};
    LeaveHeaderOfLastRun(listed);
    StartProgram();
    // Answering yes does the reload; the returned text is compared in full, line breaks included.
    EXPECT_EQ(program_.AnswerBox("Pellucor", IDYES),
              "The last Multilog results were not saved.\n\nWould you like to reload the last Multilog session");
    Live live;
    live.selection[1] = true;
    // Set although no run was started in this session. The connection menu is not greyed by it,
    // which the following steps need.
    live.menus = MenusTaken::ByReload;
    ExpectControlsFollow(live, "the last run reloaded, nothing connected");

    Connect(1);
    live.connected[0] = true;
    ExpectControlsFollow(live, "instrument 1 connected, only instrument 2 holds a selection");

    Connect(2);
    // From here instrument 2 is both connected and selected, so START is expected to be enabled,
    // and both panels offer "View All".
    live.connected[1] = true;
    ExpectControlsFollow(live, "instruments 1 and 2 connected");

    ASSERT_TRUE(ClearLog());
    // Gives back "Open CSV File ..." alone. The selection outlives the clearing, so selection[1]
    // stays true.
    live.menus = MenusTaken::No;
    ExpectControlsFollow(live, "the reloaded results cleared");
}

// Goes through the data modes without ever starting a run, so each change seen comes from the
// mode, a tick, the current instrument or the selections.
TEST_F(ControlTableProgramTest, EveryDataModeWhileIdle)
{
    Live live;
    StartProgram();
    // The untouched defaults of Live are the expectation here; a changed default in the program
    // shows up at this point first.
    ExpectControlsFollow(live, "nothing connected");
    Connect(4);
    // Connections alone do not enable START in the real time table; the next comparison expects it
    // greyed.
    for (bool& c : live.connected) c = true;
    ExpectControlsFollow(live, "connected without a selection");

    ASSERT_TRUE(PressControl(kMultilogButton));
    ASSERT_TRUE(ChooseInSelectionDialog(program_, kSelections));
    live.selection[0] = live.selection[1] = true;
    ExpectControlsFollow(live, "\"Log real time table\" with selections");
    // Chosen before the change to "Manual log" so that there is a view that mode does not have,
    // and the fall-back to "REAL TIME" is really exercised.
    PressView(live, 1);
    ExpectControlsFollow(live, "\"GRAPH\"");

    ChooseDataMode(live, ModeManualLog);
    ExpectControlsFollow(live, "\"Manual log\"");
    // Both ticks are set before one comparison because they touch different controls: APPEND gives
    // way to the period field, and the path field becomes enabled.
    ASSERT_TRUE(TickControl(kAutoAppendCheck));
    ASSERT_TRUE(TickControl(kDirectCsvCheck));
    live.autoAppend = live.csvDirect = true;
    ExpectControlsFollow(live, "\"Manual log\" with \"Auto Append?\" and \"Log direct to .CSV?\" ticked");
    // Has to happen before leaving "Manual log", since both boxes are hidden in the other data
    // modes.
    ASSERT_TRUE(TickControl(kAutoAppendCheck, false));
    ASSERT_TRUE(TickControl(kDirectCsvCheck, false));
    live.autoAppend = live.csvDirect = false;

    // START is enabled here by the connection alone, while the view buttons, the interval and
    // "CLEAR LOG" are greyed.
    ChooseDataMode(live, ModeScheduledTesting);
    ExpectControlsFollow(live, "\"Scheduled testing\"");
    ChooseDataMode(live, ModeDirectCsv);
    ExpectControlsFollow(live, "\"Direct log to .CSV\"");
    // Tried in a data mode that uses the interval. In "Scheduled testing" the interval field is
    // greyed anyway, and the tick would make no visible difference.
    ASSERT_TRUE(TickControl(kInstrumentRadio));
    live.software = false;
    ExpectControlsFollow(live, "\"Direct log to .CSV\" at the instruments' interval");
    ASSERT_TRUE(TickControl(kSoftwareRadio));
    live.software = true;
    ChooseDataMode(live, ModeOverwriteCsv);
    ExpectControlsFollow(live, "\"Overwrite .CSV\"");
    // The view stays at 0: the GRAPH chosen earlier was lost for good on the way through "Manual
    // log". The loop below compares this state first.
    ChooseDataMode(live, ModeRealTimeTable);

    // The current instrument's series: the dual-screen series, a KZB62, a
    // KZB800.
    for (int k : {1, 2, 3, 0}) {
        // The ids of the instrument buttons are consecutive. Instrument 2 brings up the group
        // buttons, 3 greys "Colour Download" and 4 greys "Sc&ope"; ending with 0 makes instrument
        // 1 the current one again for the last step.
        ASSERT_TRUE(PressControl(kInstrument1Button + k));
        live.current = k;
        ExpectControlsFollow(live, ("instrument " + std::to_string(k + 1) + " the current one").c_str());
    }

    ASSERT_TRUE(PressControl(kMultilogButton));
    // Empty lists take the selections away while all four instruments remain connected, so START
    // must grey again.
    ASSERT_TRUE(ChooseInSelectionDialog(program_, {{}, {}}));
    live.selection[0] = live.selection[1] = false;
    ExpectControlsFollow(live, "both selections emptied again");
}

// Takes three kinds of run through start, end and clearing: the timed table, the manual log and
// high-speed mode. The results are cleared between them because the data-mode radios stay greyed
// after a pause and the menus after any run.
TEST_F(ControlTableProgramTest, RunsPausesAndHighSpeed)
{
    Live live;
    StartConnectAndChoose(live);
    ASSERT_FALSE(HasFatalFailure());
    // Typed before the start, since the interval field is greyed while a run is going.
    ASSERT_TRUE(TypeInto(kIntervalField, "1"));

    StartRun(live, "STOP");
    ExpectControlsFollow(live, "a timed run in \"Log real time table\"");
    EndRun(live);
    ExpectControlsFollow(live, "the run paused");
    // The view can be changed during a pause: the results list takes the place of the panels, and
    // "LOG" becomes the bold button.
    PressView(live, 2);
    ExpectControlsFollow(live, "the paused run's results list");
    ClearResults(live);
    ExpectControlsFollow(live, "the results cleared");
    // Back to the panels, so that the manual log starts from view 0. LOG would otherwise survive
    // the change of mode, as the manual log offers it too.
    PressView(live, 0);

    ChooseDataMode(live, ModeManualLog);
    // Ticked before the start because the box is hidden during a run; during the run the countdown
    // takes the place of the period field.
    ASSERT_TRUE(TickControl(kAutoAppendCheck));
    live.autoAppend = true;
    StartRun(live, "PAUSE");
    ExpectControlsFollow(live, "a manual log running, appending by itself");
    // Unlike the timed table, this run ends outright. The data-mode radios and "Sc&ope" are
    // available again, but the menus taken at the start are still greyed.
    EndRun(live);
    ExpectControlsFollow(live, "the manual log ended, its results kept");
    ClearResults(live);
    // The box exists on screen only in "Manual log", so the tick has to go before the mode
    // changes.
    ASSERT_TRUE(TickControl(kAutoAppendCheck, false));
    live.autoAppend = false;
    // High-speed mode works with the real time table, and the comparison below expects that radio
    // to be the one data-mode radio left enabled.
    ChooseDataMode(live, ModeRealTimeTable);

    ASSERT_TRUE(PressControl(kHighSpeedButton));
    // rfind with position 0 tests for a prefix: it gives 0 only when the text begins with these
    // words, so the list that follows them is not pinned down.
    EXPECT_EQ(program_.AnswerBox("Pellucor", IDOK).rfind("In high speed mode you cannot:", 0), 0u);
    // The changed caption shows that the mode has really been entered. Without the wait, the next
    // press could come before the program has switched.
    ASSERT_TRUE(WaitUntil([&] { return Text(kHighSpeedButton) == "Exit Highspeed\r\nMode"; }, 30000));
    live.highSpeed = true;
    live.software = false;  // high-speed mode takes the instruments' interval
    ExpectControlsFollow(live, "high-speed mode");
    // During a high-speed run the settings panel button is greyed as well, which an ordinary run
    // does not do; the pause gives it back.
    StartRun(live, "STOP");
    ExpectControlsFollow(live, "a high-speed run");
    EndRun(live);
    ExpectControlsFollow(live, "the high-speed run paused");
    // Also needed for what follows: "&Connection ..." stays greyed from the start of a run until
    // the results are cleared, so the dialog could not be opened before this.
    ClearResults(live);
    ExpectControlsFollow(live, "high-speed mode, the results cleared");

    // While the connection dialog is open the controls count no instrument
    // as connected, and high-speed mode needs instrument 1: it is left.
    ASSERT_TRUE(ChooseCommand(IDM_CONNECTION));
    HWND dialog = program_.Dialog("Communications");
    // Fatal, because the steps below look for a button inside this dialog.
    ASSERT_NE(dialog, nullptr);
    // Checked before the dialog is cancelled, which proves that opening it is enough to leave the
    // mode. The check is not fatal, so the dialog is still closed if it fails.
    EXPECT_TRUE(WaitUntil([&] { return Text(kHighSpeedButton) == "Enter Highspeed\r\nMode"; }, 30000));
    ASSERT_TRUE(Press(GetDlgItem(dialog, IDCANCEL)));
    // The controls count the instruments again only once the dialog is gone, so the comparison
    // waits for its window to disappear.
    ASSERT_TRUE(WaitUntil([dialog] { return !IsWindow(dialog); }, 30000));
    // live.software deliberately stays false: leaving the mode does not tick "Software" again, so
    // the interval field is still expected greyed although the radio is enabled.
    live.highSpeed = false;
    ExpectControlsFollow(live, "high-speed mode left, the connection dialog cancelled");
}

// Covers the two ways in which selections change without the selection dialog: a scheduled test
// brings its own, and a CSV file brings those of its columns.
TEST_F(ControlTableProgramTest, AScheduledTestAndRowsReadFromACsvFile)
{
    Live live;
    StartConnectAndChoose(live);
    ASSERT_FALSE(HasFatalFailure());

    ChooseDataMode(live, ModeScheduledTesting);
    // A plain press, because START does not begin a run at once in this mode: a test has to be
    // scheduled first, and the caption is awaited separately below.
    ASSERT_TRUE(PressControl(kRunButton));
    const std::string tests = NewScheduleFolder("controls");
    // The test logs instrument 1 only: its selections become the live ones.
    ASSERT_TRUE(ScheduleTestAndStartNow(program_, tests, {{{kWatts, PhasePh1}}}));
    // The caption turns to "STOP" when the test is really under way. The caption is also added to
    // the failure message, to show where the program got stuck.
    ASSERT_TRUE(WaitUntil([&] { return Text(kRunButton) == "STOP"; }, 60000)) << Text(kRunButton);
    live.run = RunScheduledTest;
    // Instrument 2 had a selection from the dialog; the test's list names instrument 1 alone and
    // replaces it. START stays enabled through the data mode.
    live.selection[1] = false;
    live.menus = MenusTaken::ByScheduledTest;
    ExpectControlsFollow(live, "a scheduled test running");
    ASSERT_TRUE(PressRunButton("START"));
    // Both conditions are needed: the progress dialog must be gone and the main window enabled
    // again, or the following presses would meet a blocked window.
    ASSERT_TRUE(WaitUntil([&] { return !program_.Dialog("Schedule Progress", 0) && IsWindowEnabled(program_.main); },
                          60000));
    live.run = RunIdle;
    // Set without ClearLog, unlike after an ordinary run: the end of a scheduled test gives the
    // menus back by itself.
    live.menus = MenusTaken::No;
    ExpectControlsFollow(live, "the scheduled test ended");

    // Rows of instruments 1 and 2 read from a CSV file in "Log real time
    // table": their values become the selections.
    ChooseDataMode(live, ModeRealTimeTable);
    const std::string csv = folder_ + "earlier run.txt";
    {
        FILE* file = std::fopen(csv.c_str(), "w");
        ASSERT_NE(file, nullptr);
        // The headings name one value of instrument 1 and one of instrument 2, and the two data
        // rows follow a second apart; 2.30500E2 is 230.5. The row count and the column count
        // checked below come from this text.
        std::fputs("#8193685\nTime,Watts PH1 KZB1,Watts PH1 KZB2\n12:00:00.000,2.30500E2,1.00000E1\n"
                   "12:00:01.000,2.31500E2,1.10000E1\n",
                   file);
        // Closed before the program is told to open it, so that the buffered text is on disk.
        std::fclose(file);
    }
    ASSERT_TRUE(ChooseCommand(IDM_OPEN_CSV));
    program_.AnswerFileDialog("Open", csv);
    // Two listed rows mean that the whole file has been read; until then the selections may not
    // have changed yet.
    ASSERT_TRUE(WaitUntil([&] { return ListedRows() == 2; }, 60000)) << ListedRows();
    // The scheduled test had left instrument 2 without a selection, and its column in the file
    // brings one back. Instrument 1 still has its own. The menus stay free, as reading a file
    // takes none of them.
    live.selection[1] = true;
    ExpectControlsFollow(live, "rows read from a CSV file");
    // The list shows them under the file's headings: number, time and a
    // value of each instrument.
    HWND header = reinterpret_cast<HWND>(SendMessageA(Control(kResultsList), LVM_GETHEADER, 0, 0));
    // Four columns: number, time and the two values. Neither this message nor the one that fetches
    // the header passes a pointer, so both can be sent to a window of another process.
    EXPECT_EQ(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 4);
    // START stays enabled, but its press only says why no run starts.
    ASSERT_TRUE(PressControl(kRunButton));
    // The refusal leaves the program as it was, so live is compared again unchanged, with the run
    // state still idle and START still enabled.
    EXPECT_EQ(program_.AnswerBox("Pellucor", IDOK), "You cannot add to results read in from a CSV file");
    ExpectControlsFollow(live, "rows read from a CSV file, START refused");
}

}  // namespace

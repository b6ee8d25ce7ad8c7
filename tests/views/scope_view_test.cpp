// The oscilloscope view against simulated instruments of each series: single
// and continuous capture, what goes over the wire, the drawing with its
// legend, and the failures.
#include <gtest/gtest.h>

#include <cctype>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/seams.h"
#include "frame/commands.h"
#include "logging/run_state.h"
#include "views/scope_capture.h"
#include "views/view_legend.h"
#include "views_fixture.h"

namespace {

constexpr COLORREF kFirstTraceColour = RGB(245, 207, 73);
constexpr COLORREF kSecondTraceColour = RGB(0, 0, 255);

std::string WindowText(HWND window)
{
    char text[128] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

class ScopeViewTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        RunState = RunIdle;
        CurrentSlotIndex = 0;
        CurrentScreenGroup = 0;
        std::memset(&ScopeData[0], 0, sizeof ScopeData[0]);
        window_ = std::make_unique<ViewsWindow>();
        instrument_ = std::make_unique<ConnectedInstrument>(GetParam(), 0, window_->Main());
        ASSERT_TRUE(instrument_->Connected());
        view_ = GetScopeWindow();
        InitScopeView(view_);
        SetScopeTitle(view_, 0);
        window_->Show(view_);
        instrument_->sim.ClearReceived();
    }
    void TearDown() override
    {
        EndScopeCapture(20000);
        ScopeStopWaitMs = kScopeStopWaitMs;
        SetLanTimeout(5000);
        RunState = RunIdle;
        instrument_.reset();
        window_.reset();
    }

    void Press(int id) { SendMessageA(view_, WM_COMMAND, id, 0); }

    Drawing Draw()
    {
        RECT area;
        GetScopePlotRect(view_, &area, false, nullptr);
        return DrawInto(view_, area, [&](HDC dc) { DrawScopeView(view_, 0, dc, area); });
    }

    void SaveScreenshot(const std::string& what)
    {
        PumpViewMessages();
        RedrawWindow(view_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        SaveWindowScreenshot(view_, TestExecutableFolder() + "scope_" + what + "_" + SeriesName(GetParam()) + ".bmp");
    }

    std::string TraceCommand(const char* phase, const char* quantity) const
    {
        return std::string("SCOPE#,") + phase + "," + quantity + "?";
    }

    std::unique_ptr<ViewsWindow> window_;
    std::unique_ptr<ConnectedInstrument> instrument_;
    HWND view_ = nullptr;
    MessageBoxRecorder boxes_;
};

TEST_P(ScopeViewTest, SingleCaptureFetchesTheSelectedTracesAndDrawsThem)
{
    EXPECT_EQ(WindowText(GetDlgItem(view_, kScopeTitle)), "KZB1 Oscilloscope");
    Press(kScopeSingle);
    PumpViewMessages();
    EXPECT_TRUE(boxes_.shown.empty()) << boxes_.shown[0].text;

    const ScopeDataRecord& record = ScopeData[0];
    ASSERT_EQ(record.valid, 1);
    const kzbsim::ScopeScreen::Trace sent = instrument_->sim.Screens().GetTrace(1, 0);
    for (int i = 0; i < kScopeSampleCount; ++i) ASSERT_EQ(record.traces[0].samples[i], sent.samples[i]) << i;
    EXPECT_EQ(record.traces[0].range, 3);
    EXPECT_EQ(record.traces[4].range, 4);
    EXPECT_EQ(record.maxVoltageRange, 3);
    EXPECT_EQ(record.maxCurrentRange, 4);

    EXPECT_TRUE(instrument_->Received("HOLD#,OFF"));
    EXPECT_TRUE(instrument_->HasCommand("HOLD#,ON"));
    EXPECT_TRUE(instrument_->HasCommand("config,106?"));
    EXPECT_TRUE(instrument_->HasCommand(TraceCommand("PHASE1", "VOLT")));
    EXPECT_TRUE(instrument_->HasCommand(TraceCommand("PHASE1", "CURR")));
    // The bandwidth is asked of every series; one that has none leaves it
    // unknown and the capture goes on.
    EXPECT_TRUE(instrument_->HasCommand("config,31?"));
    EXPECT_EQ(record.commonBandwidth, GetParam() == SeriesKzb61 ? kScopeNone : 0);
    // There is no neutral voltage trace.
    EXPECT_FALSE(instrument_->HasCommand(TraceCommand("NEUTR", "VOLT")));

    // Both selected phases are drawn in their colours, and the drawing names
    // the first where its selector sits (so that a picture of the drawing
    // alone still says which trace is which).
    const Drawing drawing = Draw();
    EXPECT_GT(drawing.Count(kFirstTraceColour), 200);
    EXPECT_GT(drawing.Count(kSecondTraceColour), 200);
    HWND selector = GetDlgItem(view_, kScopeFirstSelector);
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetComboBoxInfo(selector, &info));
    RECT field = info.rcItem;
    MapWindowPoints(selector, view_, reinterpret_cast<POINT*>(&field), 2);
    RECT area;
    GetScopePlotRect(view_, &area, false, nullptr);
    OffsetRect(&field, -area.left, -area.top);
    EXPECT_GT(drawing.Count(field, kFirstTraceColour), 5);
    SaveScreenshot("single");
}

TEST_P(ScopeViewTest, ContinuousCaptureTriggersAgainUntilStopped)
{
    Press(kScopeContinuous);
    EXPECT_EQ(RunState.load(), RunScopeCapture);
    EXPECT_EQ(WindowText(GetDlgItem(view_, kScopeContinuous)), "STOP");
    EXPECT_TRUE(PumpUntil([&] { return instrument_->CountCommand("*TRG") >= 3 && ScopeData[0].valid; }))
        << instrument_->CountCommand("*TRG");
    EXPECT_GE(instrument_->CountCommand("hold,on"), 2);
    SaveScreenshot("continuous");

    const DWORD start = GetTickCount();
    Press(kScopeContinuous);
    EXPECT_LT(GetTickCount() - start, 20000u);
    EXPECT_EQ(RunState.load(), RunIdle);
    EXPECT_EQ(WindowText(GetDlgItem(view_, kScopeContinuous)), "Continuous");
    EXPECT_GT(Draw().Count(kFirstTraceColour), 200);
    EXPECT_TRUE(boxes_.shown.empty());
}

// An instrument of any series that does not answer the mode read is said to
// be silent, not out of Oscilloscope mode (the Mode held before stays
// Power Analyzer).
TEST_P(ScopeViewTest, ASilentInstrumentIsSaidToBeSilent)
{
    const int32_t powerAnalyzer = 2;
    SlotConfigs[0]->SetValueFromInt(1, &powerAnalyzer);
    instrument_->sim.SetFault(kzbsim::Fault::Silent);
    SetLanTimeout(1000);
    Press(kScopeSingle);
    SetLanTimeout(5000);
    instrument_->sim.SetFault(kzbsim::Fault::None);
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].text, "No response from the instrument");
    EXPECT_FALSE(instrument_->HasCommand("HOLD#,ON"));
}

INSTANTIATE_TEST_SUITE_P(EachSeries, ScopeViewTest, ::testing::Values(1, 2, 3, 4, 5, 16),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(SeriesName(info.param)); });

class ScopeViewFaults : public ScopeViewTest {};

TEST_P(ScopeViewFaults, AFailedCaptureSaysSoAndLeavesNoPicture)
{
    RECT area;
    GetScopePlotRect(view_, &area, false, nullptr);
    const ScopePlotLayout layout = LayoutScopePlot({0, 0, area.right - area.left, area.bottom - area.top}, 0);
    const struct {
        std::string command;
        std::string reply;  // empty: no answer at all
        const char* message;
    } cases[] = {
        {"SCOPE#,PHASE1,CURR?", "3,0,1,2\r\n", "Failed to fetch scope plot data"},
        {"config,106?", "", "No response from the instrument"},
        // Silent from the bandwidth read on: given up there, not taken for
        // a series without the setting.
        {"config,31?", "", "No response from the instrument"},
    };
    for (const auto& c : cases) {
        Press(kScopeSingle);
        ASSERT_EQ(ScopeData[0].valid, 1);
        ASSERT_GT(Draw().Count(layout.plot, kFirstTraceColour), 200);

        instrument_->sim.SetHandler([&](const std::string& command) -> std::optional<std::string> {
            if (command == c.command) return c.reply;
            return std::nullopt;
        });
        SetLanTimeout(300);
        boxes_.shown.clear();
        Press(kScopeSingle);
        SetLanTimeout(5000);
        instrument_->sim.SetHandler(nullptr);
        ASSERT_EQ(boxes_.shown.size(), 1u) << c.command;
        EXPECT_EQ(boxes_.shown[0].text, c.message);
        EXPECT_EQ(boxes_.shown[0].caption, "Scope Mode");
        // Nothing more was asked after the read that failed.
        std::vector<std::string> commands;
        ASSERT_TRUE(PumpUntil([&] {
            commands = instrument_->sim.Commands();
            return commands.size() >= 2 && commands.back() == "HOLD#,OFF";
        })) << "the capture's last words reach the instrument";
        EXPECT_EQ(std::vector<std::string>(commands.end() - 2, commands.end()),
                  (std::vector<std::string>{c.command, "HOLD#,OFF"}));
        // The last capture is not shown as if it were this one: the empty
        // grid is, and that is all a picture of the view can export.
        EXPECT_EQ(ScopeData[0].valid, 0) << c.command;
        EXPECT_EQ(Draw().Count(layout.plot, kFirstTraceColour), 0) << c.command;
    }
}

// A single capture's conversation, line for line: the mode, then between
// "HOLD#,ON" and "HOLD#,OFF" the timebase and each selected trace. A voltage
// trace of phases 1 to 3 first asks its phase's coupling and bandwidth and
// the wiring, then (as every trace) the wiring once more, then the trace.
TEST_P(ScopeViewFaults, ASingleCaptureSpeaksAsTheInstrumentExpects)
{
    const int32_t threePhaseFourWire = 3;
    SlotConfigs[0]->SetValueFromInt(82, &threePhaseFourWire);
    instrument_->sim.SetInt(82, threePhaseFourWire);
    InitScopeView(view_);
    const char* const chosen[kScopeSelectorCount] = {"Phase 1", "Phase 2", "None", "Neutral"};
    for (int k = 0; k < kScopeSelectorCount; ++k) {
        HWND selector = GetDlgItem(view_, kScopeFirstSelector + k);
        const LRESULT at = SendMessageA(selector, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                        reinterpret_cast<LPARAM>(chosen[k]));
        ASSERT_GE(at, 0) << chosen[k];
        SendMessageA(selector, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    }
    instrument_->sim.ClearReceived();
    Press(kScopeSingle);
    ASSERT_TRUE(instrument_->Received("HOLD#,OFF"));
    const std::vector<std::string> expected = {
        "config,1?",   "HOLD#,ON",    "config,106?",
        "config,30?",  "config,31?",  "config,82?", "config,82?", "SCOPE#,PHASE1,VOLT?",
        "config,182?", "config,183?", "config,82?", "config,82?", "SCOPE#,PHASE2,VOLT?",
        "config,82?",  "SCOPE#,PHASE1,CURR?",
        "config,82?",  "SCOPE#,PHASE2,CURR?",
        "config,82?",  "SCOPE#,NEUTR,CURR?",
        "HOLD#,OFF",
    };
    EXPECT_EQ(instrument_->sim.Commands(), expected);
    EXPECT_EQ(ScopeData[0].valid, 1);
}

TEST_P(ScopeViewFaults, ARangeCodeOfNoRangeIsNotDrawn)
{
    kzbsim::ScopeScreen::Trace trace = kzbsim::ScopeScreen::DefaultTrace(1, 0);
    trace.rangeCode = 31;
    instrument_->sim.Screens().SetTrace(1, 0, trace);
    instrument_->sim.Screens().SetTrace(1, 4, trace);
    Press(kScopeSingle);
    PumpViewMessages();
    ASSERT_EQ(ScopeData[0].valid, 1);
    EXPECT_EQ(ScopeData[0].traces[0].range, 31);
    // Phase 1's range code names no range of the series: its traces are
    // left out and the legend names no range, instead of reading past the
    // range tables.
    RECT area;
    GetScopePlotRect(view_, &area, false, nullptr);
    const ScopePlotLayout layout = LayoutScopePlot({0, 0, area.right - area.left, area.bottom - area.top}, 0);
    EXPECT_EQ(Draw().Count(layout.plot, kFirstTraceColour), 0);
    EXPECT_STREQ(ScopeRangeName(false, ScopeData[0].maxVoltageRange, GetParam(), 0, false), "");
    EXPECT_STREQ(ScopeRangeName(true, ScopeData[0].maxCurrentRange, GetParam(), 0, false), "");
}

// A press that cannot capture says why, and a silent instrument is given up
// at its first read: the mode is asked once for each press, not three times.
TEST_P(ScopeViewFaults, APressThatCannotCaptureSaysWhy)
{
    const struct {
        const char* what;
        const char* message;
    } cases[] = {
        {"not in Oscilloscope mode", "The connected KZB is not in Oscilloscope mode"},
        {"silent", "No response from the instrument"},
    };
    for (const auto& c : cases) {
        const bool silent = std::string(c.what) == "silent";
        instrument_->sim.SetInt(1, 2);
        if (silent) instrument_->sim.SetFault(kzbsim::Fault::Silent);
        instrument_->sim.ClearReceived();
        boxes_.shown.clear();
        SetLanTimeout(1000);
        Press(kScopeSingle);
        Press(kScopeContinuous);
        SetLanTimeout(5000);
        instrument_->sim.SetFault(kzbsim::Fault::None);
        EXPECT_EQ(instrument_->CountCommand("config,1?"), 2) << c.what;
        ASSERT_EQ(boxes_.shown.size(), 2u) << c.what;
        for (const auto& shown : boxes_.shown) {
            EXPECT_EQ(shown.text, c.message);
            EXPECT_EQ(shown.caption, "Scope Mode");
        }
        EXPECT_EQ(RunState.load(), RunIdle);
        EXPECT_FALSE(instrument_->HasCommand("HOLD#,ON")) << c.what;
    }
}

TEST_P(ScopeViewFaults, ContinuousLeavesAnotherRunAlone)
{
    for (int32_t other : {RunLogging, RunHarmonicsDownload}) {
        RunState = other;
        Press(kScopeContinuous);
        EXPECT_EQ(RunState.load(), other);
    }
    RunState = RunIdle;
    EXPECT_TRUE(instrument_->sim.Commands().empty());
}

TEST_P(ScopeViewFaults, ACaptureThreadThatCannotStartEndsTheCapture)
{
    // The mode is read on this thread; the capture thread finds the slot
    // not connected and reports it.
    InstrumentSlots[0].connected = 0;
    Press(kScopeContinuous);
    EXPECT_TRUE(PumpUntil([&] { return RunState.load() == RunIdle; }));
    EXPECT_EQ(WindowText(GetDlgItem(view_, kScopeContinuous)), "Continuous");
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].text, "No response from the instrument");
    InstrumentSlots[0].connected = 1;
}

// STOP ends a capture whose instrument has gone silent: the capture
// thread's read ends at its reply time-out (short here).
TEST_P(ScopeViewFaults, StoppingASilentInstrumentsCaptureEnds)
{
    Press(kScopeContinuous);
    ASSERT_TRUE(PumpUntil([&] { return instrument_->CountCommand("*TRG") >= 1; }));
    SetLanTimeout(500);
    instrument_->sim.SetFault(kzbsim::Fault::Silent);
    const DWORD start = GetTickCount();
    Press(kScopeContinuous);
    const DWORD took = GetTickCount() - start;
    SetLanTimeout(5000);
    EXPECT_LT(took, 25000u);
    EXPECT_EQ(RunState.load(), RunIdle);
}

TEST_P(ScopeViewFaults, AnEmptyDataReadyAnswerTriggersAgainOnlyAfterAPause)
{
    instrument_->sim.SetHandler([](const std::string& command) -> std::optional<std::string> {
        if (command == "DAV?") return std::string("\r\n");  // answered, but empty
        return std::nullopt;
    });
    Press(kScopeContinuous);
    const DWORD start = GetTickCount();
    PumpUntil([&] { return GetTickCount() - start >= 1000; }, 5000);
    const int triggers = instrument_->CountCommand("*TRG");
    Press(kScopeContinuous);
    instrument_->sim.SetHandler(nullptr);
    // A pause of 50 ms between triggers allows about 20 in that second; a
    // busy loop sends hundreds.
    EXPECT_GE(triggers, 1);
    EXPECT_LT(triggers, 100);
    EXPECT_TRUE(boxes_.shown.empty());
}

TEST_P(ScopeViewFaults, ACaptureThreadStoppedBeforeItBeginsClosesItsLink)
{
    static ScopeCaptureJob job;
    job.view = view_;
    job.slot = 0;
    job.armed = 1;
    RunState = RunIdle;  // stopped again before the thread has looked
    ScopeCaptureThread(&job);
    EXPECT_EQ(InstrumentSlots[0].linkOpen, 0);
    EXPECT_TRUE(instrument_->sim.Commands().empty());
}

// An instrument that stops answering during continuous capture: the capture
// ends at the first read that gets nothing and says so.
TEST_P(ScopeViewFaults, AnInstrumentFallingSilentEndsTheCaptureAndSaysSo)
{
    SetLanTimeout(1000);
    Press(kScopeContinuous);
    ASSERT_TRUE(PumpUntil([&] { return instrument_->CountCommand("*TRG") >= 2; }));
    instrument_->sim.SetFault(kzbsim::Fault::Silent);
    const bool ended = PumpUntil([&] { return RunState.load() == RunIdle; }, 30000);
    SetLanTimeout(5000);
    ASSERT_TRUE(ended);
    EXPECT_EQ(WindowText(GetDlgItem(view_, kScopeContinuous)), "Continuous");
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].text, "No response from the instrument");
    EXPECT_EQ(boxes_.shown[0].caption, "Scope Mode");
    EXPECT_EQ(InstrumentSlots[0].linkOpen, 0);
}

// STOP waits for the capture thread, which may be in a read; the window
// goes on handling its messages meanwhile, under the wait cursor.
TEST_P(ScopeViewFaults, StoppingKeepsTheWindowAnswering)
{
    Press(kScopeContinuous);
    ASSERT_TRUE(PumpUntil([&] { return instrument_->CountCommand("*TRG") >= 1; }));
    // The next "DAV?" is answered only when the test lets it.
    SetLanTimeout(60000);
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    instrument_->sim.SetHandler([release](const std::string& command) -> std::optional<std::string> {
        if (command == "DAV?") WaitForSingleObject(release, 60000);
        return std::nullopt;
    });
    const int asked = instrument_->CountCommand("DAV?");
    ASSERT_TRUE(PumpUntil([&] { return instrument_->CountCommand("DAV?") > asked; }));
    WindowProbe probe;
    std::thread operatorHand([&] {
        while (RunState.load() != RunIdle) Sleep(10);
        probe.Ask(kLongestUnansweredMs);  // handled only by a thread that pumps while STOP waits
        SetEvent(release);
    });
    Press(kScopeContinuous);
    operatorHand.join();
    instrument_->sim.SetHandler(nullptr);
    SetLanTimeout(5000);
    CloseHandle(release);
    EXPECT_TRUE(probe.answered) << "the window did not answer while STOP waited";
    EXPECT_TRUE(probe.waitCursor);
    EXPECT_EQ(RunState.load(), RunIdle);
    EXPECT_EQ(WindowText(GetDlgItem(view_, kScopeContinuous)), "Continuous");
}

// A press that cannot capture says why, also when the link does not open,
// and the last capture is not left on show as if it were this one: the
// empty grid is.
TEST_P(ScopeViewFaults, APressThatCannotCaptureLeavesTheEmptyGrid)
{
    RECT area;
    GetScopePlotRect(view_, &area, false, nullptr);
    const ScopePlotLayout layout = LayoutScopePlot({0, 0, area.right - area.left, area.bottom - area.top}, 0);
    InstrumentSlot& slot = InstrumentSlots[0];
    const InstrumentSlot reachable = slot;
    std::vector<UnopenableLink> cases = UnopenableLinks(slot);
    cases.push_back(
        {"silent", [&] { instrument_->sim.SetFault(kzbsim::Fault::Silent); }, "No response from the instrument"});
    SetLanTimeout(1000);
    for (const auto& c : cases) {
        slot = reachable;
        instrument_->sim.SetFault(kzbsim::Fault::None);
        Press(kScopeSingle);
        ASSERT_EQ(ScopeData[0].valid, 1) << c.what;
        ASSERT_GT(Draw().Count(layout.plot, kFirstTraceColour), 200) << c.what;

        c.breakIt();
        boxes_.shown.clear();
        Press(kScopeSingle);
        PumpViewMessages();
        EXPECT_EQ(ScopeData[0].valid, 0) << c.what;
        EXPECT_EQ(Draw().Count(layout.plot, kFirstTraceColour), 0) << c.what;
        Press(kScopeContinuous);
        EXPECT_EQ(RunState.load(), RunIdle) << c.what;
        ASSERT_EQ(boxes_.shown.size(), 2u) << c.what;
        for (const auto& shown : boxes_.shown) {
            EXPECT_EQ(shown.text, c.message) << c.what;
            EXPECT_EQ(shown.caption, "Scope Mode") << c.what;
        }
    }
    slot = reachable;
    instrument_->sim.SetFault(kzbsim::Fault::None);
}

// A single capture talks to the instrument while the window goes on
// handling its messages, under the wait cursor.
TEST_P(ScopeViewFaults, SingleKeepsTheWindowAnsweringWhileItCaptures)
{
    WindowProbe probe;
    instrument_->sim.SetHandler([&probe](const std::string& command) -> std::optional<std::string> {
        if (command == "config,106?") probe.Ask(5000);  // handled only by a thread that pumps meanwhile
        return std::nullopt;
    });
    Press(kScopeSingle);
    instrument_->sim.SetHandler(nullptr);
    EXPECT_TRUE(probe.answered) << "the window did not answer while Single captured";
    EXPECT_TRUE(probe.waitCursor);
    EXPECT_EQ(ScopeData[0].valid, 1);
}

// STOP that finds the capture thread still in a read leaves the instrument
// to it until it ends: a new capture says so and asks the instrument
// nothing, and no other job takes the slot meanwhile.
TEST_P(ScopeViewFaults, AThreadThatOutlastsStopKeepsItsInstrumentUntilItEnds)
{
    Press(kScopeContinuous);
    ASSERT_TRUE(PumpUntil([&] { return instrument_->CountCommand("*TRG") >= 1; }));
    SetLanTimeout(60000);
    ScopeStopWaitMs = 300;
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    instrument_->sim.SetHandler([release](const std::string& command) -> std::optional<std::string> {
        if (command == "DAV?") WaitForSingleObject(release, 60000);  // answered when let
        return std::nullopt;
    });
    const int asked = instrument_->CountCommand("DAV?");
    ASSERT_TRUE(PumpUntil([&] { return instrument_->CountCommand("DAV?") > asked; }));
    Press(kScopeContinuous);  // STOP, while the thread waits for "DAV?"
    EXPECT_EQ(RunState.load(), RunIdle);
    EXPECT_EQ(WindowText(GetDlgItem(view_, kScopeContinuous)), "Continuous");
    EXPECT_TRUE(IsSlotBusy(0)) << "the thread still holds its instrument";

    const int modeReads = instrument_->CountCommand("config,1?");
    boxes_.shown.clear();
    Press(kScopeSingle);
    Press(kScopeContinuous);
    EXPECT_EQ(RunState.load(), RunIdle);
    EXPECT_EQ(instrument_->CountCommand("config,1?"), modeReads);
    ASSERT_EQ(boxes_.shown.size(), 2u);
    for (const auto& shown : boxes_.shown) {
        EXPECT_EQ(shown.text,
                  "The last oscilloscope capture has not ended yet: the instrument still keeps it busy.\n\n"
                  "Please try again in a moment.");
        EXPECT_EQ(shown.caption, "Scope Mode");
    }
    // Nor does a screenshot of that instrument start: it says why.
    boxes_.shown.clear();
    SendMessageA(GetCaptureWindow(), WM_COMMAND, kCaptureMono, 0);
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].text,
              "The instrument is still busy with another download or capture.\n\nPlease try again in a moment.");
    EXPECT_EQ(boxes_.shown[0].caption, "Error");
    EXPECT_EQ(instrument_->CountCommand("SCREEN?"), 0);

    SetEvent(release);
    EXPECT_TRUE(PumpUntil([] { return !IsSlotBusy(0) && !InstrumentSlots[0].linkOpen; }));
    instrument_->sim.SetHandler(nullptr);
    CloseHandle(release);
}

INSTANTIATE_TEST_SUITE_P(Kzb68, ScopeViewFaults, ::testing::Values(5),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(SeriesName(info.param)); });

// The dual-screen series measures other phases in its second screen group
// under the same trace indices.
class ScopeViewScreenGroups : public ScopeViewTest {
protected:
    // The pixels of the four trace colours in the plot of slot 0.
    int TracePixels()
    {
        RECT area;
        GetScopePlotRect(view_, &area, false, nullptr);
        const ScopePlotLayout layout =
            LayoutScopePlot({0, 0, area.right - area.left, area.bottom - area.top}, ReadScopeSelection(view_).quantity);
        const Drawing drawing = Draw();
        int pixels = 0;
        for (COLORREF colour : TraceColours) pixels += drawing.Count(layout.plot, colour);
        return pixels;
    }
    // The trace commands the instrument received, and whether each asked
    // for the second screen group.
    std::vector<bool> TraceCommandGroups() const
    {
        std::vector<bool> groups;
        for (const std::string& command : instrument_->sim.Commands())
            if (command.rfind("SCOPE#,", 0) == 0) groups.push_back(command.find("G2?") != std::string::npos);
        return groups;
    }
};

// A capture of one screen group is neither drawn nor summarised while the
// other group is on show (its traces would be shown as the other group's
// phases), and each group's Single asks for that group's traces.
TEST_P(ScopeViewScreenGroups, ACaptureIsShownOnlyWithTheScreenGroupItWasTakenOn)
{
    Press(kScopeSingle);
    PumpViewMessages();
    ASSERT_TRUE(boxes_.shown.empty()) << boxes_.shown[0].text;
    ASSERT_EQ(ScopeData[0].valid, 1);
    ASSERT_GT(TracePixels(), 200);
    for (const int group : {1, 0}) {
        SCOPED_TRACE("screen group " + std::to_string(group + 1));
        ASSERT_TRUE(HandleInstrumentCommand(kGroup1Button + group, window_->Main(), 0));
        PumpViewMessages();
        ASSERT_EQ(CurrentScreenGroup, group);
        EXPECT_EQ(TracePixels(), 0) << "the capture of the other screen group is drawn";
        const ScopeDataRecord& record = ScopeData[0];
        EXPECT_EQ(record.maxVoltageRange, kScopeNone);
        EXPECT_EQ(record.maxCurrentRange, kScopeNone);
        EXPECT_EQ(record.commonCoupling, kScopeNone);

        instrument_->sim.ClearReceived();
        Press(kScopeSingle);
        PumpViewMessages();
        ASSERT_TRUE(boxes_.shown.empty()) << boxes_.shown[0].text;
        const std::vector<bool> groups = TraceCommandGroups();
        ASSERT_FALSE(groups.empty());
        for (const bool second : groups) EXPECT_EQ(second, group == 1);
        EXPECT_GT(TracePixels(), 200);
        EXPECT_NE(record.maxCurrentRange, kScopeNone);
    }
}

INSTANTIATE_TEST_SUITE_P(Kzb64, ScopeViewScreenGroups, ::testing::Values(SeriesKzb64),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(SeriesName(info.param)); });

// The oscilloscope view with instrument 1 on the LAN or on a COM port: a
// capture shows the traces it fetched and no other, and choosing another
// instrument lists its own phases.
class ScopeOverEachLink : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        if (GetParam() && ProgramComPort(TestGroup::Views).empty()) GTEST_SKIP() << "no COM port pair";
        RunState = RunIdle;
        CurrentSlotIndex = 0;
        CurrentScreenGroup = 0;
        std::memset(ScopeData, 0, sizeof ScopeData);
        window_ = std::make_unique<ViewsWindow>();
        instrument_ = std::make_unique<ConnectedInstrument>(SeriesKzb68, 0, window_->Main(), GetParam());
        ASSERT_TRUE(instrument_->Connected());
        view_ = GetScopeWindow();
        window_->Show(view_);
    }
    void TearDown() override
    {
        EndScopeCapture(20000);
        RunState = RunIdle;
        CurrentSlotIndex = 0;
        other_.reset();
        instrument_.reset();
        window_.reset();
    }

    // The instrument's wiring (setting 82), on it and in the program.
    static void SetWiring(ConnectedInstrument& instrument, int slot, int32_t wiring)
    {
        instrument.sim.SetInt(82, wiring);
        SlotConfigs[slot]->SetValueFromInt(82, &wiring);
    }
    // Chooses an entry of a selector as the operator does.
    void Choose(int id, const char* text)
    {
        HWND combo = GetDlgItem(view_, id);
        const LRESULT at =
            SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
        ASSERT_GE(at, 0) << text;
        SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
        SendMessageA(view_, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
        PumpViewMessages();
    }
    void ChooseTraces(const char* quantity, const char* first, const char* second)
    {
        Choose(kScopeQuantity, quantity);
        Choose(kScopeFirstSelector, first);
        Choose(kScopeFirstSelector + 1, second);
        Choose(kScopeFirstSelector + 2, "None");
        Choose(kScopeFirstSelector + 3, "None");
    }
    std::vector<std::string> Entries(int id) const
    {
        HWND combo = GetDlgItem(view_, id);
        std::vector<std::string> entries;
        const LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            char text[64] = "";
            SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            entries.push_back(text);
        }
        return entries;
    }
    std::vector<std::string> TraceCommands(const kzbsim::Instrument& sim) const
    {
        std::vector<std::string> traces;
        for (const std::string& command : sim.Commands())
            if (command.rfind("SCOPE#,", 0) == 0) traces.push_back(command);
        return traces;
    }
    // The drawing of slot 0 and where its plot lies in it.
    Drawing Draw(int quantity, ScopePlotLayout* layout)
    {
        RECT area;
        GetScopePlotRect(view_, &area, false, nullptr);
        *layout = LayoutScopePlot({0, 0, area.right - area.left, area.bottom - area.top}, quantity);
        return DrawInto(view_, area, [&](HDC dc) { DrawScopeView(view_, 0, dc, area); });
    }

    std::unique_ptr<ViewsWindow> window_;
    std::unique_ptr<ConnectedInstrument> instrument_, other_;
    HWND view_ = nullptr;
    MessageBoxRecorder boxes_;
};

// A capture of one quantity, then both quantities and a second phase
// chosen: only the traces the capture fetched are drawn and summarised, not
// flat lines of traces never fetched with a range and coupling of nothing.
TEST_P(ScopeOverEachLink, ACaptureShowsOnlyTheTracesItFetched)
{
    SetWiring(*instrument_, 0, 3);
    const int32_t ac = 1;
    instrument_->sim.SetInt(30, ac);  // phase 1's coupling
    InitScopeView(view_);
    const struct {
        const char* captured;
        bool voltage, current;
        int32_t maxVoltageRange, maxCurrentRange, coupling;
        const char* command;
    } cases[] = {
        {"Voltage", true, false, 3, kScopeNone, ac, "SCOPE#,PHASE1,VOLT?"},
        // The coupling is read with the voltage trace: without it, it is
        // not known.
        {"Current", false, true, kScopeNone, 4, kScopeNone, "SCOPE#,PHASE1,CURR?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.captured);
        ChooseTraces(c.captured, "Phase 1", "None");
        instrument_->sim.ClearReceived();
        boxes_.shown.clear();
        SendMessageA(view_, WM_COMMAND, kScopeSingle, 0);
        PumpViewMessages();
        ASSERT_TRUE(boxes_.shown.empty()) << boxes_.shown[0].text;
        ASSERT_EQ(ScopeData[0].valid, 1);
        EXPECT_EQ(TraceCommands(instrument_->sim), std::vector<std::string>{c.command});

        ChooseTraces("Both", "Phase 1", "Phase 2");
        const ScopeDataRecord& record = ScopeData[0];
        EXPECT_EQ(record.maxVoltageRange, c.maxVoltageRange);
        EXPECT_EQ(record.maxCurrentRange, c.maxCurrentRange);
        EXPECT_EQ(record.commonCoupling, c.coupling);
        ScopePlotLayout layout{};
        const Drawing drawing = Draw(0, &layout);
        RECT voltageHalf = layout.plot, currentHalf = layout.plot;
        voltageHalf.bottom = currentHalf.top = layout.plot.top + layout.height / 2;
        InflateRect(&voltageHalf, 0, -2);
        InflateRect(&currentHalf, 0, -2);
        EXPECT_EQ(drawing.Count(voltageHalf, kFirstTraceColour) > 200, c.voltage);
        EXPECT_EQ(drawing.Count(currentHalf, kFirstTraceColour) > 200, c.current);
        EXPECT_EQ(drawing.Count(c.voltage ? currentHalf : voltageHalf, kFirstTraceColour), 0);
        EXPECT_EQ(drawing.Count(layout.plot, kSecondTraceColour), 0) << "phase 2 was never fetched";
    }
}

// The selectors list the phases of the instrument chosen: after a
// three-phase instrument, a Single on an instrument wired single phase asks
// for its phase 1 and neutral, not for phases its wiring lacks.
TEST_P(ScopeOverEachLink, ChoosingAnotherInstrumentListsItsPhases)
{
    other_ = std::make_unique<ConnectedInstrument>(SeriesKzb68, 1, window_->Main());
    ASSERT_TRUE(other_->Connected());
    SetWiring(*instrument_, 0, 0);
    SetWiring(*other_, 1, 3);
    const std::vector<std::string> threePhases = {"None", "Phase 1", "Phase 2", "Phase 3", "Neutral"};
    const std::vector<std::string> singlePhase = {"None", "Phase 1", "Neutral"};
    // The view as the program shows it with instrument 2 current.
    CurrentSlotIndex = 1;
    InitScopeView(view_);
    ASSERT_EQ(Entries(kScopeFirstSelector), threePhases);

    ASSERT_TRUE(HandleInstrumentCommand(kInstrument1Button, window_->Main(), 0));
    PumpViewMessages();
    ASSERT_EQ(CurrentSlotIndex, 0);
    EXPECT_EQ(WindowText(GetDlgItem(view_, kScopeTitle)), "KZB1 Oscilloscope");
    const char* const shown[kScopeSelectorCount] = {"Phase 1", "Neutral", "None", "None"};
    for (int k = 0; k < kScopeSelectorCount; ++k) {
        EXPECT_EQ(Entries(kScopeFirstSelector + k), singlePhase) << k;
        EXPECT_EQ(WindowText(GetDlgItem(view_, kScopeFirstSelector + k)), shown[k]) << k;
    }
    instrument_->sim.ClearReceived();
    SendMessageA(view_, WM_COMMAND, kScopeSingle, 0);
    PumpViewMessages();
    EXPECT_TRUE(boxes_.shown.empty()) << boxes_.shown[0].text;
    EXPECT_EQ(ScopeData[0].valid, 1);
    EXPECT_EQ(TraceCommands(instrument_->sim),
              (std::vector<std::string>{"SCOPE#,PHASE1,VOLT?", "SCOPE#,PHASE1,CURR?", "SCOPE#,NEUTR,CURR?"}));
    EXPECT_TRUE(TraceCommands(other_->sim).empty());

    ASSERT_TRUE(HandleInstrumentCommand(kInstrument2Button, window_->Main(), 0));
    PumpViewMessages();
    EXPECT_EQ(Entries(kScopeFirstSelector), threePhases);
}

INSTANTIATE_TEST_SUITE_P(Links, ScopeOverEachLink, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Com" : "Lan");
                         });

TEST(ScopeViewRefusal, TheKzb800SeriesHasNoOscilloscope)
{
    RunState = RunIdle;
    ViewsWindow window;
    ConnectedInstrument instrument(SeriesKzb8, 0, window.Main());
    ASSERT_TRUE(instrument.Connected());
    CurrentSlotIndex = 0;
    MessageBoxRecorder boxes;
    SendMessageA(GetScopeWindow(), WM_COMMAND, kScopeSingle, 0);
    SendMessageA(GetScopeWindow(), WM_COMMAND, kScopeContinuous, 0);
    ASSERT_EQ(boxes.shown.size(), 2u);
    for (const auto& shown : boxes.shown) {
        EXPECT_EQ(shown.text, "The KZB800 Series is unable to perform Oscilloscope measurements");
        EXPECT_EQ(shown.caption, "Incompatable Instrument");
    }
    // Nothing of a capture reaches the instrument. (The tail of the
    // connection may still be arriving: only capture commands count.)
    for (const std::string& command : instrument.sim.Commands()) {
        std::string upper = command;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (const char* capture : {"SCOPE", "HOLD", "*TRG", "CONFIG,"})
            EXPECT_EQ(upper.find(capture), std::string::npos) << command;
    }
    EXPECT_EQ(RunState.load(), RunIdle);
}

// The trace selectors are drop-down combos whose selection field (the
// combo's edit, whose colour request the combo passes to the view) shows the
// trace's colour; the quantity is a drop-down list.
TEST(ScopeViewSelectors, ShowTheirSelectionInTheTracesColour)
{
    ViewsWindow window;
    HWND view = GetScopeWindow();
    for (int k = 0; k < kScopeSelectorCount; ++k)
        EXPECT_EQ(SelectionFieldColour(GetDlgItem(view, kScopeFirstSelector + k)), TraceColours[k]) << k + 1;
    EXPECT_EQ(GetWindowLongA(GetDlgItem(view, kScopeQuantity), GWL_STYLE) & 3, CBS_DROPDOWNLIST);
}

TEST(ScopeViewTitle, NamesTheInstrument)
{
    ViewsWindow window;
    SetScopeTitle(GetScopeWindow(), 3);
    EXPECT_EQ(WindowText(GetDlgItem(GetScopeWindow(), kScopeTitle)), "KZB4 Oscilloscope");
}

}  // namespace

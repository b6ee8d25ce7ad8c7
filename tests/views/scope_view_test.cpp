// The oscilloscope view against simulated instruments of each series: single
// and continuous capture, what goes over the wire, the drawing with its
// legend, and the failures.
#include <gtest/gtest.h>

#include <cctype>

#include <string>
#include <vector>

#include "base/seams.h"
#include "views/scope_capture.h"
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
        RunState = 0;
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
        RunState = 0;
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
    EXPECT_EQ(RunState.load(), 5);
    EXPECT_EQ(WindowText(GetDlgItem(view_, kScopeContinuous)), "STOP");
    EXPECT_TRUE(PumpUntil([&] { return instrument_->CountCommand("*TRG") >= 3 && ScopeData[0].valid; }))
        << instrument_->CountCommand("*TRG");
    EXPECT_GE(instrument_->CountCommand("hold,on"), 2);
    SaveScreenshot("continuous");

    const DWORD start = GetTickCount();
    Press(kScopeContinuous);
    EXPECT_LT(GetTickCount() - start, 20000u);
    EXPECT_EQ(RunState.load(), 0);
    EXPECT_EQ(WindowText(GetDlgItem(view_, kScopeContinuous)), "Continuous");
    EXPECT_GT(Draw().Count(kFirstTraceColour), 200);
    EXPECT_TRUE(boxes_.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(EachSeries, ScopeViewTest, ::testing::Values(1, 2, 3, 4, 5, 16),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(SeriesName(info.param)); });

class ScopeViewFaults : public ScopeViewTest {};

TEST_P(ScopeViewFaults, AFailedCaptureSaysSoAndKeepsTheLastOne)
{
    Press(kScopeSingle);
    ASSERT_EQ(ScopeData[0].valid, 1);
    const int32_t firstSample = ScopeData[0].traces[0].samples[10];

    const struct {
        std::string command;
        std::string reply;
        const char* message;
    } cases[] = {
        {"SCOPE#,PHASE1,CURR?", "3,0,1,2", "Failed to fetch scope plot data"},
        {"config,106?", "", "No response from the instrument"},
    };
    for (const auto& c : cases) {
        instrument_->sim.SetReply(c.command, c.reply);
        if (c.reply.empty()) instrument_->sim.SetHandler([&](const std::string& command) -> std::optional<std::string> {
            if (command == c.command) return std::string();  // no answer at all
            return std::nullopt;
        });
        SetLanTimeout(300);
        boxes_.shown.clear();
        Press(kScopeSingle);
        SetLanTimeout(5000);
        instrument_->sim.SetHandler(nullptr);
        instrument_->sim.SetReply(c.command, c.command == "config,106?" ? "0.005" : "");
        ASSERT_EQ(boxes_.shown.size(), 1u) << c.command;
        EXPECT_EQ(boxes_.shown[0].text, c.message);
        EXPECT_EQ(boxes_.shown[0].caption, "Scope Mode");
        EXPECT_EQ(ScopeData[0].valid, 1) << c.command;
        EXPECT_EQ(ScopeData[0].traces[0].samples[10], firstSample);
    }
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

TEST_P(ScopeViewFaults, NotInOscilloscopeModeIsRefused)
{
    instrument_->sim.SetInt(1, 2);
    Press(kScopeSingle);
    Press(kScopeContinuous);
    ASSERT_EQ(boxes_.shown.size(), 2u);
    for (const auto& shown : boxes_.shown) {
        EXPECT_EQ(shown.text, "The connected KZB is not in Oscilloscope mode");
        EXPECT_EQ(shown.caption, "Scope Mode");
    }
    EXPECT_EQ(RunState.load(), 0);
    EXPECT_FALSE(instrument_->HasCommand("HOLD#,ON"));
}

TEST_P(ScopeViewFaults, ContinuousLeavesAnotherRunAlone)
{
    for (int32_t other : {2, 4}) {
        RunState = other;
        Press(kScopeContinuous);
        EXPECT_EQ(RunState.load(), other);
    }
    RunState = 0;
    EXPECT_TRUE(instrument_->sim.Commands().empty());
}

TEST_P(ScopeViewFaults, ACaptureThreadThatCannotStartEndsTheCapture)
{
    // The mode is read on this thread; the capture thread finds the slot
    // not connected and reports it.
    InstrumentSlots[0].connected = 0;
    Press(kScopeContinuous);
    EXPECT_TRUE(PumpUntil([&] { return RunState.load() == 0; }));
    EXPECT_EQ(WindowText(GetDlgItem(view_, kScopeContinuous)), "Continuous");
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].text, "No response from the instrument");
    InstrumentSlots[0].connected = 1;
}

TEST_P(ScopeViewFaults, StoppingASilentInstrumentsCaptureEnds)
{
    Press(kScopeContinuous);
    ASSERT_TRUE(PumpUntil([&] { return instrument_->CountCommand("*TRG") >= 1; }));
    instrument_->sim.SetFault(kzbsim::Fault::Silent);
    const DWORD start = GetTickCount();
    Press(kScopeContinuous);
    EXPECT_LT(GetTickCount() - start, 25000u);
    EXPECT_EQ(RunState.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kzb68, ScopeViewFaults, ::testing::Values(5),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(SeriesName(info.param)); });

TEST(ScopeViewRefusal, TheKzb800SeriesHasNoOscilloscope)
{
    RunState = 0;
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
    EXPECT_EQ(RunState.load(), 0);
}

TEST(ScopeViewTitle, NamesTheInstrument)
{
    ViewsWindow window;
    SetScopeTitle(GetScopeWindow(), 3);
    EXPECT_EQ(WindowText(GetDlgItem(GetScopeWindow(), kScopeTitle)), "KZB4 Oscilloscope");
}

}  // namespace

// The main window's instrument commands without the window: the title, the
// view switch with its mode write, and the whole-configuration transfers.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/control_ids.h"
#include "base/controls.h"
#include "base/seams.h"
#include "connect_fixture.h"
#include "frame/commands.h"
#include "frame/main_window.h"
#include "frame/run_state.h"
#include "link/comms_log.h"
#include "link/connection.h"
#include "panel/config_panel.h"
#include "resources/resource_ids.h"
#include "support/program.h"

namespace {

using Texts = std::vector<std::string>;

TEST(MainTitle, OneEntryPerConnectedInstrument)
{
    static InstrumentSlot slots[kSlotCount];
    for (InstrumentSlot& slot : slots) slot = InstrumentSlot{};
    EXPECT_EQ(BuildMainTitle("Pellucor v3_2e", slots), "Pellucor v3_2e");

    auto set = [](InstrumentSlot& slot, uint32_t interfaceType, bool connected, const char* identity) {
        slot.interfaceType = interfaceType;
        slot.connected = connected ? 1 : 0;
        CopyBounded(slot.identity, identity);
    };
    set(slots[0], InterfaceUsb, true, "QUORVANTEN,KZB6831,100001,V1.23");
    set(slots[1], InterfaceLan, false, "QUORVANTEN,KZB6531,100002,V1.23");
    set(slots[2], InterfaceSerial, true, "");
    set(slots[3], InterfaceLan, true, "QUORVANTEN,KZB6431,100004,V1.23");
    EXPECT_EQ(BuildMainTitle("Pellucor v3_2e", slots),
              "Pellucor v3_2e     KZB1: USB,KZB6831,100001,V1.23     KZB3: SER,Unknown Connection"
              "     KZB4: LAN,KZB6431,100004,V1.23");
}

TEST(ViewCommands, ModeAndViewFollowEachOther)
{
    EXPECT_EQ(ViewCommandForMode(5), 32786);
    EXPECT_EQ(ViewCommandForMode(6), 32785);
    for (int mode : {0, 1, 2, 3, 4, 7}) EXPECT_EQ(ViewCommandForMode(mode), 32784) << mode;
    EXPECT_EQ(ModeForViewCommand(32784, 6), 2);
    EXPECT_EQ(ModeForViewCommand(32785, 2), 6);
    EXPECT_EQ(ModeForViewCommand(32786, 2), 5);
    EXPECT_EQ(ModeForViewCommand(32787, 4), 4);
}

// The comms log's failure, posted from whichever thread met it, is told
// over the main window by the main window's own thread.
TEST(MainCommands, CommsLogFailureIsToldOverTheMainWindow)
{
    MessageBoxRecorder boxes;
    ActiveTestWindow window;
    EXPECT_EQ(HandleMainCommand(kCommsLogFailedCommand, window.Handle(), 0), 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Error opening comms log for writing\nComms Logging disabled");
    EXPECT_EQ(boxes.shown[0].caption, "Error");
    EXPECT_EQ(boxes.shown[0].type, static_cast<unsigned>(MB_OK));
    EXPECT_EQ(boxes.shown[0].owner, window.Handle());
}

TEST(MainCommands, SummaryExportAsksForATextFileToSave)
{
    std::vector<bool> dialogs;
    SetFileDialogHook([&](OPENFILENAMEA& ofn, bool save) {
        dialogs.push_back(save);
        EXPECT_STREQ(ofn.lpstrDefExt, "txt");
        return false;
    });
    EXPECT_EQ(HandleMainCommand(IDM_EXPORT_CONFIG_TEXT, nullptr, 0), 0);
    SetFileDialogHook({});
    EXPECT_EQ(dialogs, std::vector<bool>{true});
}

TEST(MainCommands, CsvImportIsOfferedOnlyInTheRealTimeTableMode)
{
    MessageBoxRecorder boxes;
    DataMode = ModeManualLog;
    EXPECT_TRUE(HandleInstrumentCommand(IDM_OPEN_CSV, nullptr, 0));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Please select 'Log real time table' mode to read in a CSV file");
    EXPECT_EQ(boxes.shown[0].caption, "Pellucor");
    // In that mode the file to read in is asked for.
    DataMode = ModeRealTimeTable;
    std::vector<bool> dialogs;
    SetFileDialogHook([&](OPENFILENAMEA&, bool save) {
        dialogs.push_back(save);
        return false;
    });
    EXPECT_TRUE(HandleInstrumentCommand(IDM_OPEN_CSV, nullptr, 0));
    SetFileDialogHook({});
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(dialogs, std::vector<bool>{false});
    DataMode = ModeManualLog;
}

class InstrumentCommandTest : public ConnectFixture {
protected:
    void TearDown() override
    {
        RunState = RunIdle;
        CurrentSlotIndex = 0;
        CurrentScreenGroup = 0;
        ConfigPageIndex = 0;
        ForgetModeWrites();
        ConnectFixture::TearDown();
    }

    // Slot k connected to a simulated instrument of the series, its
    // configuration read.
    kzbsim::Instrument& Connected(int k, int series)
    {
        kzbsim::Instrument& sim = AddInstrument(k, series);
        EXPECT_TRUE(ConnectInstrument(nullptr, k, false, InstrumentSlots[k]));
        EXPECT_TRUE(boxes_.shown.empty()) << boxes_.shown[0].text;
        InstrumentSlots[k].connected = 1;
        // The last commands of the read may still be on their way.
        WaitForQuiet({&sim});
        sim.ClearReceived();
        return sim;
    }

    static bool Command(int id) { return HandleInstrumentCommand(id, nullptr, 0); }

    ScriptedBoxes boxes_;
    static int Mode(int k) { return SlotConfigs[k]->GetParameterInfo(kModeParameter).value; }
    static void SetMode(instrument_config& config, int32_t mode) { config.SetValueFromInt(kModeParameter, &mode); }
    static Texts ModeWrites(const kzbsim::Instrument& sim)
    {
        Texts writes;
        for (const std::string& command : sim.Commands())
            if (command.rfind("config,1,", 0) == 0) writes.push_back(command);
        return writes;
    }
};

TEST_F(InstrumentCommandTest, ViewSwitchWritesTheModeButNotDuringARun)
{
    kzbsim::Instrument& sim = Connected(1, SeriesKzb68);
    CurrentSlotIndex = 1;

    ASSERT_TRUE(Command(32785));
    EXPECT_EQ(Mode(1), 6);
    EXPECT_EQ(sim.Setting(1), "7") << "the oscilloscope is mode code 7 on the instrument";

    ASSERT_TRUE(Command(32784));
    EXPECT_EQ(Mode(1), 2);
    EXPECT_EQ(sim.Setting(1), "2");

    sim.ClearReceived();
    RunState = RunLogging;
    ASSERT_TRUE(Command(32786));
    EXPECT_EQ(Mode(1), 2);
    RunState = RunIdle;
    ASSERT_TRUE(Command(32787));  // the capture view keeps the mode
    EXPECT_EQ(Mode(1), 2);
    EXPECT_TRUE(sim.Commands().empty());
}

// A view switch whose Mode write does not go through says so, each time,
// whichever page the panel shows.
TEST_F(InstrumentCommandTest, AViewSwitchWhoseModeWriteFailsSaysSo)
{
    kzbsim::Instrument& sim = Connected(1, SeriesKzb68);
    CurrentSlotIndex = 1;
    SetLanTimeout(300);
    const auto statusUnanswered = [&](bool silent) {
        sim.SetHandler([silent](const std::string& command) -> std::optional<std::string> {
            if (silent && command == "*esr?") return std::string();
            return std::nullopt;
        });
    };
    statusUnanswered(true);
    ASSERT_TRUE(Command(32785));
    ASSERT_TRUE(Command(32786));
    ASSERT_EQ(boxes_.shown.size(), 2u);
    for (const auto& box : boxes_.shown) {
        EXPECT_EQ(box.text, "Unable to write the Mode to the instrument: it did not answer");
        EXPECT_EQ(box.caption, "Error");
    }

    statusUnanswered(false);
    ASSERT_TRUE(Command(32784));
    EXPECT_EQ(sim.Setting(1), "2");
    EXPECT_EQ(boxes_.shown.size(), 2u);
    statusUnanswered(true);
    ASSERT_TRUE(Command(32785));
    EXPECT_EQ(boxes_.shown.size(), 3u);
    EXPECT_EQ(ModeWrites(sim), (Texts{"config,1,7", "config,1,5", "config,1,2", "config,1,7"}));
}

// One command tells a failed Mode write once: a view switch writes the
// view's Mode, and the Mode page on show tries the Mode the instrument did
// not take again, but the operator hears of it once.
TEST_F(InstrumentCommandTest, AViewSwitchTellsAFailedModeWriteOnce)
{
    kzbsim::Instrument& sim = Connected(1, SeriesKzb68);
    CurrentSlotIndex = 1;
    ConfigPageIndex = 8;
    SetLanTimeout(300);
    sim.SetHandler([](const std::string& command) -> std::optional<std::string> {
        if (command == "*esr?") return std::string();
        return std::nullopt;
    });
    for (size_t press = 1; press <= 2; ++press) {
        ASSERT_TRUE(Command(32785));
        EXPECT_EQ(ModeWrites(sim).size(), 2 * press);
        ASSERT_EQ(boxes_.shown.size(), press);
        EXPECT_EQ(boxes_.shown.back().text, "Unable to write the Mode to the instrument: it did not answer");
    }
    SetLanTimeout(5000);
}

// With the Mode page on show, choosing another instrument or screen group
// writes the Mode of the one now current.
TEST_F(InstrumentCommandTest, ChoosingAnInstrumentOrScreenGroupWritesItsMode)
{
    kzbsim::Instrument& first = Connected(0, SeriesKzb68);
    kzbsim::Instrument& second = Connected(1, SeriesKzb68);
    kzbsim::Instrument& dual = Connected(2, SeriesKzb64);
    SetMode(*SlotConfigs[0], 2);
    SetMode(*SlotConfigs[1], 5);
    SetMode(Kzb64xxConfigs[4], 2);
    SetMode(Kzb64xxConfigs[5], 3);
    ForgetModeWrites();
    ConfigPageIndex = 8;

    ASSERT_TRUE(Command(kInstrument1Button));
    ASSERT_TRUE(Command(kInstrument2Button));
    ASSERT_TRUE(Command(kInstrument1Button));
    EXPECT_EQ(ModeWrites(first), (Texts{"config,1,2", "config,1,2"}));
    EXPECT_EQ(ModeWrites(second), Texts{"config,1,5"});

    // On the capture view a screen group keeps its own Mode.
    HWND capture = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                   nullptr);
    MainControls[MainCaptureView].window = capture;
    ASSERT_TRUE(Command(kInstrument3Button));
    EXPECT_EQ(ModeWrites(dual), Texts{"config,1,2"});
    dual.ClearReceived();
    ASSERT_TRUE(Command(kGroup2Button));
    MainControls[MainCaptureView].window = nullptr;
    DestroyWindow(capture);
    const Texts commands = dual.Commands();
    const auto group = std::find(commands.begin(), commands.end(), "GROUP,2");
    ASSERT_NE(group, commands.end());
    EXPECT_NE(std::find(group, commands.end(), "config,1,3"), commands.end());
    EXPECT_TRUE(boxes_.shown.empty()) << boxes_.shown[0].text;
}

// With the Mode page on show, every instrument whose Mode write does not go
// through is told of, not only the first of its group.
TEST_F(InstrumentCommandTest, EachInstrumentWhoseModeWriteFailsIsTold)
{
    kzbsim::Instrument& first = Connected(0, SeriesKzb68);
    kzbsim::Instrument& second = Connected(1, SeriesKzb68);
    SetLanTimeout(300);
    for (kzbsim::Instrument* sim : {&first, &second})
        sim->SetHandler([](const std::string& command) -> std::optional<std::string> {
            if (command == "*esr?") return std::string();
            return std::nullopt;
        });
    SetMode(*SlotConfigs[0], 2);
    SetMode(*SlotConfigs[1], 5);
    ForgetModeWrites();
    ConfigPageIndex = 8;

    ASSERT_TRUE(Command(kInstrument1Button));
    ASSERT_TRUE(Command(kInstrument2Button));
    EXPECT_EQ(ModeWrites(first), Texts{"config,1,2"});
    EXPECT_EQ(ModeWrites(second), Texts{"config,1,5"});
    ASSERT_EQ(boxes_.shown.size(), 2u);
    for (const auto& box : boxes_.shown)
        EXPECT_EQ(box.text, "Unable to write the Mode to the instrument: it did not answer");
    SetLanTimeout(5000);
}

TEST_F(InstrumentCommandTest, WholeConfigurationReadAndWriteReachTheInstrument)
{
    kzbsim::Instrument& sim = Connected(0, SeriesKzb68);
    sim.SetText(12, "4.25");
    ASSERT_TRUE(Command(kReadKzbButton));
    EXPECT_EQ(SlotConfigs[0]->GetValueString(12), "4.25");
    EXPECT_EQ(InstrumentSlots[0].linkOpen, 0);

    sim.ClearReceived();
    SlotConfigs[0]->SetValueFromText(12, "0.75");
    ASSERT_TRUE(Command(kSetUpKzbButton));
    EXPECT_EQ(sim.Setting(12), "0.75");
    EXPECT_TRUE(boxes_.shown.empty()) << boxes_.shown[0].text;
    const Texts commands = sim.Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "config,12,0.75"), commands.end());
    EXPECT_EQ(InstrumentSlots[0].linkOpen, 0);
}

TEST_F(InstrumentCommandTest, DualScreenReadCoversBothGroupsAndEndsOnTheCurrentOne)
{
    kzbsim::Instrument& sim = Connected(3, SeriesKzb64);
    CurrentSlotIndex = 3;
    CurrentScreenGroup = 0;
    sim.SetGroupSetting(1, 12, "1.25");
    sim.SetGroupSetting(2, 12, "2.25");
    ASSERT_TRUE(Command(kReadKzbButton));
    EXPECT_EQ(Kzb64xxConfigs[6].GetValueString(12), "1.25");
    EXPECT_EQ(Kzb64xxConfigs[7].GetValueString(12), "2.25");
    EXPECT_EQ(SlotConfigs[3], &Kzb64xxConfigs[6]);
    EXPECT_EQ(sim.CurrentGroup(), 1);
    const Texts commands = sim.Commands();
    EXPECT_EQ(commands.front(), "GROUP,1");
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "GROUP,2"), 1);
    EXPECT_EQ(commands.back() == "*ESR?" || commands.back() == "*esr?", true);
}

// READ KZB or SET UP KZB of a dual-screen instrument that cannot be reached:
// one message for the command, not one per setting or screen group, and both
// groups' changes kept for the next write.
TEST_F(InstrumentCommandTest, DualScreenTransferThatReachesNothingSaysSoOnce)
{
    kzbsim::Instrument& sim = Connected(3, SeriesKzb64);
    CurrentSlotIndex = 3;
    CurrentScreenGroup = 0;
    Kzb64xxConfigs[6].SetValueFromText(12, "0.5");
    Kzb64xxConfigs[7].SetValueFromText(12, "0.25");
    sim.Stop();
    for (int command : {kSetUpKzbButton, kReadKzbButton}) {
        SCOPED_TRACE(command);
        boxes_.shown.clear();
        ASSERT_TRUE(Command(command));
        ASSERT_EQ(boxes_.shown.size(), 1u);
        EXPECT_EQ(boxes_.shown[0].caption, "Read Instrument Setup");
        EXPECT_TRUE(Kzb64xxConfigs[6].IsModified(12));
        EXPECT_TRUE(Kzb64xxConfigs[7].IsModified(12));
        EXPECT_EQ(InstrumentSlots[3].linkOpen, 0);
    }
}

// SET UP KZB of a dual-screen instrument whose screen groups hold the same
// text that no write sends (both loaded from one file, say) names it in one
// message for the command; the Frequency that the Frequency Lock writes
// again is named once too. Nothing of either text goes out.
TEST_F(InstrumentCommandTest, DualScreenWriteNamesEachRefusedTextOnce)
{
    kzbsim::Instrument& sim = Connected(3, SeriesKzb64);
    CurrentSlotIndex = 3;
    CurrentScreenGroup = 0;
    const int32_t lock = 1;
    for (int group : {6, 7}) {
        Kzb64xxConfigs[group].SetValueFromText(85, "1;progra,recall,0");
        Kzb64xxConfigs[group].SetValueFromText(48, "50,1");
        Kzb64xxConfigs[group].SetValueFromInt(7, &lock);
    }
    ASSERT_TRUE(Command(kSetUpKzbButton));
    ASSERT_EQ(boxes_.shown.size(), 1u) << boxes_.shown[1].text;
    const std::string& text = boxes_.shown[0].text;
    EXPECT_EQ(boxes_.shown[0].caption, "Read Instrument Setup");
    for (const char* named : {" (85): \"1;progra,recall,0\"", " (48): \"50,1\""}) {
        const size_t at = text.find(named);
        ASSERT_NE(at, std::string::npos) << named << " in " << text;
        EXPECT_EQ(text.find(named, at + 1), std::string::npos) << named << " twice in " << text;
    }
    for (const std::string& command : sim.Commands()) {
        EXPECT_EQ(command.find("progra"), std::string::npos) << command;
        EXPECT_EQ(command.rfind("config,48,", 0), std::string::npos) << command;
    }
    for (int group : {6, 7}) {
        EXPECT_TRUE(Kzb64xxConfigs[group].IsModified(85));
        EXPECT_TRUE(Kzb64xxConfigs[group].IsModified(48));
    }
}

// Refuses every window the thread tries to make while it lives and counts
// the tries: a dialog opened where none may be fails at once instead of
// waiting for a click.
class RefuseNewWindows {
public:
    RefuseNewWindows() : hook_(SetWindowsHookExA(WH_CBT, Refuse, nullptr, GetCurrentThreadId())) { tries_ = 0; }
    ~RefuseNewWindows() { UnhookWindowsHookEx(hook_); }
    static int Tries() { return tries_; }

private:
    static LRESULT CALLBACK Refuse(int code, WPARAM wParam, LPARAM lParam)
    {
        if (code == HCBT_CREATEWND) {
            ++tries_;
            return 1;
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static inline int tries_ = 0;
    HHOOK hook_;
};

// A whole read waiting in its error box runs the thread's message loop, which
// can bring any main-window command, or the connection dialog's Test and
// Connect, to the same instrument. They must leave it alone until the read
// is done.
TEST_F(InstrumentCommandTest, CommandsLeaveAnInstrumentAloneWhileItsTransferWaits)
{
    kzbsim::Instrument& sim = Connected(1, SeriesKzb64);
    CurrentSlotIndex = 1;
    sim.SetGroupSetting(1, 12, "1.25");
    sim.SetGroupSetting(2, 12, "2.25");
    // A setting that is never answered stops each group's read in a box.
    sim.SetHandler([](const std::string& command) -> std::optional<std::string> {
        if (command == "config,48?") return std::string();
        return std::nullopt;
    });

    bool nested = false;
    Texts sentInside;
    int windowsTried = 0;
    SetMessageBoxHook([&](HWND, const char* text, const char* caption, UINT type) {
        boxes_.shown.push_back({text, caption, type});
        if (nested) return IDOK;
        nested = true;
        const size_t before = sim.Commands().size();
        {
            RefuseNewWindows refuse;
            for (int id : {kReadKzbButton, kSetUpKzbButton, kGroup1Button, kGroup2Button, kInstrument2Button, IDM_MEASURE,
                           IDM_SCOPE, IDM_CAPTURE, 32842, IDM_CONNECTION})
                EXPECT_EQ(HandleMainCommand(id, nullptr, 0), 0) << id;
            EXPECT_FALSE(ConnectInstrument(nullptr, 1, false, InstrumentSlots[1]));
            InstrumentSlot copy = InstrumentSlots[1];  // as the connection dialog's Test takes it
            copy.linkOpen = 0;
            copy.tcpSocket = kClosedSocket;
            EXPECT_FALSE(ConnectInstrument(nullptr, 1, true, copy));
            windowsTried = refuse.Tries();
        }
        Sleep(500);  // anything sent would have arrived by now
        const Texts after = sim.Commands();
        sentInside.assign(after.begin() + static_cast<std::ptrdiff_t>(before), after.end());
        return IDOK;
    });
    const int connections = sim.ConnectionsAccepted();
    ASSERT_TRUE(Command(kReadKzbButton));

    ASSERT_TRUE(nested);
    EXPECT_TRUE(sentInside.empty()) << sentInside.size() << " commands, the first " << sentInside.front();
    EXPECT_EQ(windowsTried, 0) << "a dialog was opened";
    EXPECT_EQ(CurrentScreenGroup, 0);

    // The read itself went on undisturbed over both groups.
    EXPECT_EQ(boxes_.Texts("Read Instrument Setup").size(), 2u);
    EXPECT_EQ(boxes_.shown.size(), 2u) << "no other box";
    EXPECT_EQ(Kzb64xxConfigs[2].GetValueString(12), "1.25");
    EXPECT_EQ(Kzb64xxConfigs[3].GetValueString(12), "2.25");
    EXPECT_EQ(SlotConfigs[1], &Kzb64xxConfigs[2]);
    EXPECT_EQ(sim.CurrentGroup(), 1);
    EXPECT_EQ(sim.ConnectionsAccepted(), connections + 1) << "the read's own";
    EXPECT_EQ(InstrumentSlots[1].linkOpen, 0);

    // Once the read is over the same commands run again.
    sim.ClearReceived();
    ASSERT_TRUE(Command(kGroup2Button));
    EXPECT_EQ(CurrentScreenGroup, 1);
    EXPECT_TRUE(sim.WaitForCommands(2));
}

TEST_F(InstrumentCommandTest, GroupButtonsActOnlyOnAConnectedInstrument)
{
    AddInstrument(0, SeriesKzb64, false);
    InstrumentSlots[0].seriesCode = SeriesKzb64;
    ASSERT_TRUE(Command(kGroup2Button));
    EXPECT_EQ(CurrentScreenGroup, 0);
    EXPECT_EQ(SlotConfigs[0], &Kzb68xxConfigs[0]);
    EXPECT_FALSE(Command(kSettingsLabel)) << "not an instrument command";
}

}  // namespace

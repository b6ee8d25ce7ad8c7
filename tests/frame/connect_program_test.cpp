// The main road end to end: the real program connects to four simulated
// instruments through its connection dialog, reads and writes their
// configurations, follows the view with the instrument's mode and manages
// stored programs; pressed as an operator does.
#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "base/control_ids.h"
#include "config/instrument_config.h"
#include "connect_fixture.h"
#include "kzbsim/kzbsim.h"
#include "kzbsim/program_settings.h"
#include "link/connect_ids.h"
#include "link/lan.h"
#include "link/link.h"
#include "resources/resource_ids.h"
#include "support/press.h"
#include "support/program.h"
#include "support/test_env.h"

namespace {

using Texts = std::vector<std::string>;

struct Bench {
    int series;
    const char* serial;
    bool lan;  // else USB on the COM port pair
    int address;  // TestIpAddress(Frame, address)
};

// Instrument 1 on the COM port, 2 to 4 on the LAN; four series, one of them
// dual-screen.
const Bench kBench[kSlotCount] = {
    {SeriesKzb68, "200001", false, 0},
    {SeriesKzb65, "200002", true, 1},
    {SeriesKzb62, "200003", true, 2},
    {SeriesKzb64, "200004", true, 3},
};

bool IsValueWrite(const std::string& command) { return std::regex_match(command, std::regex("config,[0-9]+,.*")); }

// The configuration page on show stores its edit fields back as it loads
// them (Window 12, Minimum Frequency 69 and Gear Ratio 130 on the KZB68
// Acquisition page), so a whole write sends them again, unchanged.
bool IsPageFieldWrite(const std::string& command)
{
    return std::regex_match(command, std::regex("config,(12|69|130),.*"));
}

// The command lines an instrument received, without the tries again that a
// reply late for its time-out brings: a setting query sent again after the
// control byte that resets the exchange, and a suspension asked again. The
// program gives each reply of a whole read 100 ms, which a simulated
// instrument on a loaded machine may miss; nothing else is left out.
Texts WithoutTriesAgain(const std::string& received)
{
    Texts lines;
    std::string line;
    bool reset = false;
    for (char c : received) {
        if (c == '\x14') {
            reset = true;
            line.clear();
        } else if (c == '\n') {
            const bool queryAgain = reset && !lines.empty() && lines.back() == line && line.ends_with('?');
            const bool suspendAgain = line == "*ESR?" && lines.size() >= 3 && lines.back() == "SUSPEN,ON" &&
                                      lines[lines.size() - 2] == "*ESR?" && lines[lines.size() - 3] == "SUSPEN,ON";
            if (suspendAgain) lines.pop_back();
            else if (!queryAgain) lines.push_back(line);
            line.clear();
            reset = false;
        } else if (c != '\0' && c != '\r') {
            line += c;
        }
    }
    return lines;
}

// The command lines that the program's whole read sends to an instrument of
// the series holding a complete configuration.
Texts ReferenceRead(int series, const std::string& ip)
{
    kzbsim::Instrument sim(series);
    EXPECT_TRUE(sim.ListenTcp(ip));
    sim.LoadCompleteConfiguration();
    auto slot = std::make_unique<InstrumentSlot>();
    PointSlotAtLan(*slot, ip);
    slot->seriesCode = static_cast<uint32_t>(series);
    slot->phaseCount = 3;
    std::unique_ptr<instrument_config> config = kzbsim::NewProgramConfig(series);
    SetTransferReplyTimeout(kTestTransferReplyMs);
    EXPECT_TRUE(config->ReadFromInstrument(*slot, true));
    SetTransferReplyTimeout(0);
    WaitForQuiet({&sim});
    return WithoutTriesAgain(sim.Received());
}

class ConnectProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (ProgramComPort(TestGroup::Frame).empty()) GTEST_SKIP() << "no COM port pair";
        // The program keeps its settings in a folder of this test's own.
        folders_ = std::make_unique<ProgramFolders>(MakeTempFolder("connect-program"));
        iniPath_ = folders_->DataFolder() + "Tandrel.ini";

        for (int k = 0; k < kSlotCount; ++k) {
            const Bench& b = kBench[k];
            sims_[k] = std::make_unique<kzbsim::Instrument>(b.series);
            kzbsim::Instrument& sim = *sims_[k];
            sim.SetIdentity(kzbsim::IdentityFor(b.series, b.serial));
            // Values other than the program's defaults, so that only a real
            // read brings them into the program.
            sim.LoadCompleteConfiguration();
            sim.SetGroupSetting(1, 12, "1." + std::to_string(k + 1));
            sim.SetGroupSetting(2, 12, "2." + std::to_string(k + 1));
            sim.KeepAsDefaultConfiguration();
            ASSERT_TRUE(PlaceInstrument(sim, b.lan, b.address));
        }
    }

    void TearDown() override
    {
        program_.Stop();
        for (auto& sim : sims_)
            if (sim) sim->Stop();
    }

    // An instrument of the bench as the connection dialog names it.
    static DialogInstrument AsDialogInstrument(const Bench& b)
    {
        return {b.lan, b.lan ? TestIpAddress(TestGroup::Frame, b.address) : ProgramComPort(TestGroup::Frame)};
    }

    // The address shown in an address control, from its four fields.
    static std::string AddressShown(HWND control)
    {
        std::vector<std::pair<LONG, std::string>> fields;  // left edge, text
        for (HWND field = GetWindow(control, GW_CHILD); field; field = GetWindow(field, GW_HWNDNEXT)) {
            RECT place{};
            GetWindowRect(field, &place);
            fields.emplace_back(place.left, TextOf(field));
        }
        std::sort(fields.begin(), fields.end());
        std::string address;
        for (const auto& field : fields) address += (address.empty() ? "" : ".") + field.second;
        return address;
    }

    std::string ExpectedTitle() const
    {
        std::string title = "Pellucor v3_2e";
        for (int k = 0; k < kSlotCount; ++k) {
            std::string identity = sims_[k]->Identity();
            title += "     KZB" + std::to_string(k + 1) + (kBench[k].lan ? ": LAN" : ": USB") +
                     identity.substr(identity.find(','));
        }
        return title;
    }

    Texts Commands(int k) const { return sims_[k]->Commands(); }
    int ValueWrites(int k) const
    {
        Texts commands = Commands(k);
        return static_cast<int>(std::count_if(commands.begin(), commands.end(), [](const std::string& command) {
            return IsValueWrite(command) && !IsPageFieldWrite(command);
        }));
    }

    RunningProgram program_;
    std::unique_ptr<kzbsim::Instrument> sims_[kSlotCount];
    std::unique_ptr<ProgramFolders> folders_;
    std::string iniPath_;
};

TEST_F(ConnectProgramTest, ConnectsFourInstrumentsAndWorksWithThem)
{
    ASSERT_TRUE(program_.Start(*folders_));
    HWND dialog = nullptr;
    ASSERT_TRUE(OpenConnectionDialog(program_, dialog));
    std::vector<DialogInstrument> bench;
    for (const Bench& b : kBench) bench.push_back(AsDialogInstrument(b));
    ASSERT_TRUE(FillConnectionDialog(dialog, bench));

    // Save as Default writes the [Connect] keys; the dialog stays open.
    ASSERT_TRUE(PressAndWait(GetDlgItem(dialog, IDC_CONNECT_SAVE_DEFAULT)));
    auto key = [&](const char* name) {
        char value[64] = {};
        GetPrivateProfileStringA("Connect", name, "", value, sizeof value, iniPath_.c_str());
        return std::string(value);
    };
    EXPECT_EQ(key("KZB1Interface"), "1");
    EXPECT_EQ(key("KZB1ComPort"), ProgramComPort(TestGroup::Frame));
    EXPECT_EQ(key("KZB1BaudRate"), "19200");
    EXPECT_EQ(key("KZB2Interface"), "2");
    EXPECT_EQ(key("KZB4IPAddr"), TestIpAddress(TestGroup::Frame, 3));
    EXPECT_EQ(key("TotalPhases"), "3");
    ASSERT_TRUE(IsWindow(dialog));

    for (auto& sim : sims_) sim->ClearReceived();
    ASSERT_TRUE(PressConnect(program_, dialog, kSlotCount));
    ASSERT_TRUE(WaitUntil([&] { return TextOf(program_.main) == ExpectedTitle(); }, 180000))
        << TextOf(program_.main) << "\nunexpected box: " << program_.AnswerBox("Read Instrument Setup", IDOK, 100)
        << program_.AnswerBox("Pellucor", IDOK, 100);
    program_.Settle();

    // The exact connect conversation of each instrument.
    const Texts identify = {"*IDN?", "version?", "STOP"};
    WaitForQuiet({sims_[0].get(), sims_[1].get(), sims_[2].get(), sims_[3].get()});
    for (int k = 0; k < kSlotCount; ++k) {
        SCOPED_TRACE(k + 1);
        const Texts read = ReferenceRead(kBench[k].series, TestIpAddress(TestGroup::Frame, 70 + k));
        Texts expected = identify;
        if (kBench[k].series == SeriesKzb64) {
            expected.push_back("GROUP,1");
            expected.insert(expected.end(), read.begin(), read.end());
            expected.push_back("GROUP,2");
            expected.push_back("STOP");
        }
        expected.insert(expected.end(), read.begin(), read.end());
        Texts commands = WithoutTriesAgain(sims_[k]->Received());
        // Instrument 1 is the current one: the main window then puts it into
        // the mode of its view.
        if (k == 0 && commands.size() > expected.size()) {
            Texts after(commands.begin() + static_cast<long>(expected.size()), commands.end());
            EXPECT_EQ(after.front().rfind("config,1,", 0), 0u) << after.front();
            commands.resize(expected.size());
        }
        EXPECT_EQ(commands, expected);
        std::string received = sims_[k]->Received();
        std::erase(received, '\0');
        EXPECT_EQ(received.rfind("\x14*IDN?\nversion?\n\x14STOP\n", 0), 0u);
    }

    // Each object holds what its instrument holds: writing the whole
    // configuration back changes nothing on any of them.
    for (int k = 0; k < kSlotCount; ++k) {
        SCOPED_TRACE(k + 1);
        ASSERT_TRUE(PressAndWait(program_.Control(kInstrument1Button + k)));
        sims_[k]->ClearReceived();
        ASSERT_TRUE(PressTransferToItsEnd(program_, program_.Control(kSetUpKzbButton), RecordOf(*sims_[k])));
        WaitForQuiet({sims_[k].get()});
        EXPECT_FALSE(Commands(k).empty());
        EXPECT_EQ(ValueWrites(k), 0);
    }

    // READ KZB brings a changed setting in; SET UP KZB puts it back.
    ASSERT_TRUE(PressAndWait(program_.Control(kInstrument1Button)));
    sims_[0]->SetText(12, "7.5");
    ASSERT_TRUE(PressTransferToItsEnd(program_, program_.Control(kReadKzbButton), RecordOf(*sims_[0])));
    sims_[0]->SetText(12, "1.0");
    sims_[0]->ClearReceived();
    ASSERT_TRUE(PressTransferToItsEnd(program_, program_.Control(kSetUpKzbButton), RecordOf(*sims_[0])));
    EXPECT_EQ(sims_[0]->Setting(12), "7.5");
    EXPECT_EQ(ValueWrites(0), 0);
    const Texts written = Commands(0);
    EXPECT_EQ(std::count(written.begin(), written.end(), "config,12,7.5"), 1);

    // The views set the instrument's mode: oscilloscope 6 (code 7), measure 2.
    ASSERT_TRUE(program_.ChooseToEnd(IDM_SCOPE));
    EXPECT_EQ(sims_[0]->Setting(1), "7");
    ASSERT_TRUE(program_.ChooseToEnd(IDM_MEASURE));
    EXPECT_EQ(sims_[0]->Setting(1), "2");
    sims_[0]->ClearReceived();
    ASSERT_TRUE(program_.ChooseToEnd(IDM_CAPTURE));
    EXPECT_TRUE(Commands(0).empty()) << "the capture view keeps the mode";

    // Test in the dialog never touches a connected slot, whatever it finds.
    kzbsim::Instrument other(SeriesKzb61);
    ASSERT_TRUE(other.ListenTcp(TestIpAddress(TestGroup::Frame, 4)));
    const std::string title = TextOf(program_.main);
    ASSERT_TRUE(OpenConnectionDialog(program_, dialog));
    ASSERT_TRUE(FillConnectionColumn(dialog, 1, AsDialogInstrument(Bench{SeriesKzb61, "", true, 4})));
    ASSERT_TRUE(Press(GetDlgItem(dialog, IDC_CONNECT_TEST_FIRST + 1)));
    EXPECT_EQ(program_.AnswerBox("Test Connection", IDOK), "The connection was successful\n" + other.Identity());
    ASSERT_TRUE(Press(GetDlgItem(dialog, IDCANCEL)));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }, 30000));
    program_.Settle();
    EXPECT_EQ(TextOf(program_.main), title);

    // Stored programs of instrument 1.
    ASSERT_TRUE(PressAndWait(program_.Control(kInstrument1Button)));
    sims_[0]->ClearReceived();
    // Posted as the configuration panel's "PROG" button would: the panel
    // never offers that button, so no person can open the dialog.
    PostMessageA(program_.main, WM_COMMAND, 32842, 0);
    HWND programs = program_.Dialog("Programs");
    ASSERT_NE(programs, nullptr);
    HWND list = GetDlgItem(programs, IDC_PROGRAMS_LIST);
    EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 99);
    ASSERT_TRUE(PressAndWait(GetDlgItem(programs, IDC_PROGRAMS_SAVE)));
    ASSERT_TRUE(PressAndWait(GetDlgItem(programs, IDC_PROGRAMS_DELETE)));
    WaitForQuiet({sims_[0].get()});
    EXPECT_EQ(Commands(0), Texts{"progra,files?"}) << "nothing is stored or deleted without a selection";
    // Program 3: the third row (a refill after Save or Delete clears it).
    auto selectThird = [list] { return PressKeys(list, {VK_HOME, VK_DOWN, VK_DOWN}); };
    auto stored = [&] { return sims_[0]->StoredProgramIds(); };
    ASSERT_TRUE(selectThird());
    ASSERT_TRUE(PressAndWait(GetDlgItem(programs, IDC_PROGRAMS_SAVE)));
    EXPECT_TRUE(WaitUntil([&] { return stored() == std::vector<int>{3}; }, 30000));
    sims_[0]->ClearReceived();
    ASSERT_TRUE(selectThird());
    ASSERT_TRUE(PressAndWait(GetDlgItem(programs, IDC_PROGRAMS_RECALL)));
    auto readAfterRecall = [&] {
        Texts commands = Commands(0);
        return std::find(commands.begin(), commands.end(), "SUSPEN,OFF") != commands.end();
    };
    EXPECT_TRUE(WaitUntil(readAfterRecall, 60000)) << "the main window reads the recalled configuration";
    ASSERT_FALSE(Commands(0).empty());
    EXPECT_EQ(Commands(0).front(), "progra,recall,3");
    WaitForQuiet({sims_[0].get()});
    ASSERT_TRUE(selectThird());
    ASSERT_TRUE(PressAndWait(GetDlgItem(programs, IDC_PROGRAMS_DELETE)));
    EXPECT_TRUE(WaitUntil([&] { return stored().empty(); }, 30000));
    sims_[0]->ClearReceived();
    ASSERT_TRUE(PressAndWait(GetDlgItem(programs, IDC_PROGRAMS_DEFAULT)));
    EXPECT_TRUE(sims_[0]->WaitForCommands(1));
    EXPECT_EQ(Commands(0), Texts{"progra,recall,0"});
    ASSERT_TRUE(Press(GetDlgItem(programs, IDOK)));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(programs); }, 30000));

    // A restart shows the saved connection settings.
    ASSERT_TRUE(program_.Close());
    ASSERT_TRUE(program_.Start(*folders_));
    EXPECT_EQ(TextOf(program_.main), "Pellucor v3_2e");
    ASSERT_TRUE(OpenConnectionDialog(program_, dialog));
    EXPECT_EQ(SendMessageA(GetDlgItem(dialog, IDC_CONNECT_COUNT_FIRST + 3), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageA(GetDlgItem(dialog, IDC_CONNECT_INTERFACE_FIRST), CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDC_CONNECT_COM_FIRST)), ProgramComPort(TestGroup::Frame));
    for (int n = 1; n < kSlotCount; ++n) {
        EXPECT_EQ(SendMessageA(GetDlgItem(dialog, IDC_CONNECT_INTERFACE_FIRST + 7 * n), CB_GETCURSEL, 0, 0), 1);
        HWND address = GetDlgItem(dialog, IDC_CONNECT_IP_FIRST + 7 * n);
        EXPECT_TRUE(IsWindowVisible(address));
        EXPECT_EQ(AddressShown(address), TestIpAddress(TestGroup::Frame, kBench[n].address));
    }
    ASSERT_TRUE(Press(GetDlgItem(dialog, IDCANCEL)));
    EXPECT_EQ(program_.AnswerBox("Pellucor", IDOK), "No connection was made");
    EXPECT_TRUE(program_.Close());
}

}  // namespace

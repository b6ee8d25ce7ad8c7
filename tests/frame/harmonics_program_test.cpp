// The harmonics view in the running program: the Harmonics menu shows it,
// START/STOP downloads from a connected simulated instrument and holds the
// CSV controls meanwhile, and the chart and table show the passes (screenshots of
// both are saved beside the test executable). An inter-harmonics sweep still
// coming in when the program ends is ended first, over the LAN and a COM port.
#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <string>

#include "base/strings.h"
#include "kzbsim/kzbsim.h"
#include "link/slots.h"
#include "resources/resource_ids.h"
#include "support/press.h"
#include "support/program.h"
#include "support/program_bench.h"
#include "support/test_env.h"

namespace {

class HarmonicsProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folders_ = std::make_unique<ProgramFolders>(MakeTempFolder("harmonics-program"));
        ASSERT_TRUE(folders_->MakeDataFolder());
        FILE* ini = std::fopen((folders_->DataFolder() + "Tandrel.ini").c_str(), "w");
        ASSERT_NE(ini, nullptr);
        std::fprintf(ini, "[Init]\nCreated=1\n");
        std::fclose(ini);

        sim_ = std::make_unique<kzbsim::Instrument>(SeriesKzb68);
        sim_->LoadCompleteConfiguration();
        sim_->SetInt(101, 20);
        sim_->SetInt(99, 1);
        ASSERT_TRUE(sim_->ListenTcp(TestIpAddress(TestGroup::Frame, 60)));
        ASSERT_TRUE(program_.Start(*folders_));
        Connect();
    }

    void TearDown() override
    {
        program_.Stop();
        if (sim_) sim_->Stop();
    }

    void Connect() { ASSERT_TRUE(ConnectThroughDialog(program_, {{true, TestIpAddress(TestGroup::Frame, 60)}})); }

    RunningProgram program_;
    std::unique_ptr<ProgramFolders> folders_;
    std::unique_ptr<kzbsim::Instrument> sim_;
};

TEST_F(HarmonicsProgramTest, TheMenuShowsTheViewAndStartStopDownloadsPasses)
{
    ASSERT_TRUE(program_.ChooseToEnd(IDM_HARMONICS));
    program_.Settle();
    HWND view = FindWindowExA(program_.main, nullptr, "QvTandrelHarmonicsWClass", nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(IsWindowVisible(view));
    EXPECT_EQ(sim_->Setting(1), "5") << "the menu puts the instrument into Harmonic Analyzer mode";
    HWND chart = FindWindowExA(view, nullptr, "QvTandrelHarmonicResultsWClass", nullptr);
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(IsWindowVisible(chart));
    EXPECT_EQ(TextOf(GetDlgItem(chart, 14800)), "KZB1 Harmonics");
    HWND button = GetDlgItem(view, 14706);
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(button) != FALSE; }, 10000));

    ASSERT_TRUE(Press(button));
    ASSERT_TRUE(WaitUntil([&] { return TextOf(button) == "STOP"; }, 20000));
    ASSERT_TRUE(WaitUntil([&] { return sim_->HarmonicsPasses() >= 3; }, 30000));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(view, 14710))) << "the CSV controls wait for the end";
    // The CSV format and layout of "Settings ..." wait for the end too: the
    // file's rows must match its heading.
    EXPECT_TRUE(MenuCommandState(program_.main, IDM_SETTINGS) & MF_GRAYED);
    program_.Settle();
    SaveWindowScreenshot(program_.main, TestExecutableFolder() + "harmonics_program_chart.bmp");

    ASSERT_TRUE(Press(WhenUsable(button)));
    ASSERT_TRUE(WaitUntil([&] { return TextOf(button) == "START"; }, 60000));
    program_.Settle();
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(GetDlgItem(view, 14710)) != FALSE; }, 10000));
    EXPECT_FALSE(MenuCommandState(program_.main, IDM_SETTINGS) & (MF_GRAYED | MF_DISABLED));
    EXPECT_TRUE(WaitUntil([&] { return !sim_->Commands().empty() && sim_->Commands().back() == "hold,off"; }, 10000));

    ASSERT_TRUE(PressAndWait(WhenUsable(GetDlgItem(view, 14702))));
    HWND list = GetDlgItem(view, 14700);
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(list) != FALSE; }, 10000));
    EXPECT_FALSE(IsWindowVisible(chart));
    EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 20);
    SaveWindowScreenshot(program_.main, TestExecutableFolder() + "harmonics_program_table.bmp");
    EXPECT_TRUE(program_.Close());
}

}  // namespace

namespace {

// How the program is ended while an inter-harmonics sweep is coming in.
enum class SweepEnd { Close, LogOff };

struct SweepEndCase {
    const char* name;
    bool lan;
    SweepEnd end;
};
void PrintTo(const SweepEndCase& c, std::ostream* out) { *out << c.name; }

// The program ends while an inter-harmonics sweep's blocks are still coming
// in, behind its progress dialog: the sweep ends as Esc ends it (the control
// byte, the rest drained, "hold,off") and its worker lets go of the link
// before the program closes it; then the program is gone, without a fault.
class HarmonicsSweepEndProgramTest : public ProgramBench, public ::testing::WithParamInterface<SweepEndCase> {
protected:
    void SetUp() override
    {
        const SweepEndCase& c = GetParam();
        if (!c.lan && ProgramComPort(TestGroup::Frame).empty()) GTEST_SKIP() << "no COM port pair";
        SetUpBench("sweep-end-program", {{SeriesKzb68, c.lan, 61}}, "7000", [](kzbsim::Instrument& sim, size_t) {
            sim.SetInt(101, 40);
            sim.SetInt(99, 7);  // "Interharmonic Sweep"
            sim.SetText(68, "2.5");
            // The blocks stop half-way for a while: the sweep is coming in.
            sim.SetFault(kzbsim::Fault::SplitPause, 4000);
            sim.LimitFault("harmon,phases,series?");
        });
        if (HasFatalFailure()) return;
        StartProgram();
        if (HasFatalFailure()) return;
        Connect(1);
    }
};

TEST_P(HarmonicsSweepEndProgramTest, TheSweepEndsAndLetsGoOfTheLinkBeforeTheProgramGoes)
{
    kzbsim::Instrument& sim = *sims_[0];
    ASSERT_TRUE(program_.ChooseToEnd(IDM_HARMONICS));
    program_.Settle();
    HWND view = FindWindowExA(program_.main, nullptr, "QvTandrelHarmonicsWClass", nullptr);
    ASSERT_NE(view, nullptr);
    HWND button = GetDlgItem(view, 14706);
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(button) != FALSE; }, 10000));
    ASSERT_TRUE(Press(button));
    ASSERT_NE(program_.Dialog("Download"), nullptr) << "the sweep's progress";
    auto sweepAsked = [&] {
        const auto commands = sim.Commands();
        return std::find(commands.begin(), commands.end(), "harmon,phases,series?") != commands.end();
    };
    ASSERT_TRUE(WaitUntil(sweepAsked, 60000)) << program_.OpenWindows();
    const int controlBytes = sim.ControlBytesReceived();

    if (GetParam().end == SweepEnd::Close) {
        // As Windows closes a program from its task list: the main window is
        // asked to close also while the progress dialog holds it.
        ASSERT_TRUE(PostMessageA(program_.main, WM_CLOSE, 0, 0));
    } else {
        const LPARAM forced = static_cast<LPARAM>(ENDSESSION_CRITICAL | ENDSESSION_LOGOFF);
        DWORD_PTR allowed = 0, ignored = 0;
        ASSERT_TRUE(SendMessageTimeoutA(program_.main, WM_QUERYENDSESSION, 0, forced, SMTO_NORMAL, 60000, &allowed));
        EXPECT_EQ(allowed, static_cast<DWORD_PTR>(TRUE));
        SendMessageTimeoutA(program_.main, WM_ENDSESSION, TRUE, forced, SMTO_NORMAL, 120000, &ignored);
    }
    ASSERT_TRUE(program_.Ended(120000)) << program_.OpenWindows();
    DWORD code = 1;
    EXPECT_TRUE(program_.ExitCode(&code));
    EXPECT_EQ(code, 0u) << "the program ended without a fault";
    EXPECT_GT(sim.ControlBytesReceived(), controlBytes) << "the instrument was told to drop the rest";
    const auto commands = sim.Commands();
    const auto sweep = std::find(commands.begin(), commands.end(), "harmon,phases,series?");
    EXPECT_NE(std::find(sweep, commands.end(), "hold,off"), commands.end()) << "the sweep's last words";
}

INSTANTIATE_TEST_SUITE_P(Links, HarmonicsSweepEndProgramTest,
                         ::testing::Values(SweepEndCase{"LanClose", true, SweepEnd::Close},
                                           SweepEndCase{"ComClose", false, SweepEnd::Close},
                                           SweepEndCase{"LanLogOff", true, SweepEnd::LogOff},
                                           SweepEndCase{"ComLogOff", false, SweepEnd::LogOff}),
                         [](const ::testing::TestParamInfo<SweepEndCase>& info) { return info.param.name; });

}  // namespace

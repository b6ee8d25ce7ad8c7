// The harmonics view in the running program: the Harmonics menu shows it,
// START/STOP downloads from a connected simulated instrument and holds the
// CSV controls meanwhile, and the chart and table show the passes (screenshots of
// both are saved beside the test executable).
#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>

#include "base/control_ids.h"
#include "base/strings.h"
#include "kzbsim/kzbsim.h"
#include "link/slots.h"
#include "resources/resource_ids.h"
#include "support/press.h"
#include "support/program.h"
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
    EXPECT_EQ(TextOf(GetDlgItem(chart, kChartTitle)), "KZB1 Harmonics");
    HWND button = GetDlgItem(view, kHarmonicsRunButton);
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(button) != FALSE; }, 10000));

    ASSERT_TRUE(Press(button));
    ASSERT_TRUE(WaitUntil([&] { return TextOf(button) == "STOP"; }, 20000));
    ASSERT_TRUE(WaitUntil([&] { return sim_->HarmonicsPasses() >= 3; }, 30000));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(view, kHarmonicsLogCsvCheck))) << "the CSV controls wait for the end";
    // The CSV format and layout of "Settings ..." wait for the end too: the
    // file's rows must match its heading.
    EXPECT_TRUE(MenuCommandState(program_.main, IDM_SETTINGS) & MF_GRAYED);
    program_.Settle();
    SaveWindowScreenshot(program_.main, TestExecutableFolder() + "harmonics_program_chart.bmp");

    ASSERT_TRUE(Press(WhenUsable(button)));
    ASSERT_TRUE(WaitUntil([&] { return TextOf(button) == "START"; }, 60000));
    program_.Settle();
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(GetDlgItem(view, kHarmonicsLogCsvCheck)) != FALSE; }, 10000));
    EXPECT_FALSE(MenuCommandState(program_.main, IDM_SETTINGS) & (MF_GRAYED | MF_DISABLED));
    EXPECT_TRUE(WaitUntil([&] { return !sim_->Commands().empty() && sim_->Commands().back() == "hold,off"; }, 10000));

    ASSERT_TRUE(PressAndWait(WhenUsable(GetDlgItem(view, kHarmonicsTableButton))));
    HWND list = GetDlgItem(view, kHarmonicsList);
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(list) != FALSE; }, 10000));
    EXPECT_FALSE(IsWindowVisible(chart));
    EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 20);
    SaveWindowScreenshot(program_.main, TestExecutableFolder() + "harmonics_program_table.bmp");
    EXPECT_TRUE(program_.Close());
}

}  // namespace

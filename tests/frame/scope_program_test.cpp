// The real program with one simulated instrument in Oscilloscope mode: after
// the connection it shows the oscilloscope view, whose single and continuous
// captures draw the traces, and its capture view downloads and shows a
// colour screenshot; all pressed as an operator does.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/control_ids.h"
#include "kzbsim/kzbsim.h"
#include "link/slots.h"
#include "resources/resource_ids.h"
#include "support/press.h"
#include "support/program.h"
#include "support/test_env.h"

namespace {

constexpr int kAddress = 60;  // TestIpAddress(Frame, 60)

int CountCommand(const kzbsim::Instrument& sim, const std::string& command)
{
    int n = 0;
    for (const std::string& c : sim.Commands()) n += c == command;
    return n;
}

// What the screen shows of a view, beside the test executables for a person
// to look at. Other test executables show their windows on the same display,
// so the pixels are not asserted here: the views' own tests check the drawing.
void Screenshot(HWND window, const std::string& name)
{
    SaveWindowScreenshot(window, TestExecutableFolder() + name);
}

class ScopeProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folders_ = std::make_unique<ProgramFolders>(MakeTempFolder("scope-program"));
        ASSERT_TRUE(folders_->MakeDataFolder());
        const std::string folder = folders_->DataFolder();
        const std::string ini = folder + "Tandrel.ini";
        ip_ = TestIpAddress(TestGroup::Frame, kAddress);
        WritePrivateProfileStringA("Connect", "TotalPhases", "0", ini.c_str());
        WritePrivateProfileStringA("Connect", "KZB1Interface", "2", ini.c_str());
        WritePrivateProfileStringA("Connect", "KZB1IPAddr", ip_.c_str(), ini.c_str());

        sim_.LoadCompleteConfiguration();
        sim_.SetInt(1, 6);
        sim_.SetText(106, "0.005");
        sim_.KeepAsDefaultConfiguration();
        ASSERT_TRUE(sim_.ListenTcp(ip_));
    }
    void TearDown() override
    {
        program_.Stop();
        sim_.Stop();
    }

    HWND Child(const char* className) const { return FindWindowExA(program_.main, nullptr, className, nullptr); }
    static void Click(HWND view, int id) { ASSERT_TRUE(Press(WhenUsable(GetDlgItem(view, id)))); }

    kzbsim::Instrument sim_{SeriesKzb68};
    RunningProgram program_;
    std::unique_ptr<ProgramFolders> folders_;
    std::string ip_;
};

TEST_F(ScopeProgramTest, CapturesTracesAndAScreenshotOfTheInstrument)
{
    ASSERT_TRUE(program_.Start(*folders_));
    // The dialog shows the saved connection: Connect as it stands.
    HWND dialog = nullptr;
    ASSERT_TRUE(OpenConnectionDialog(program_, dialog));
    ASSERT_TRUE(PressConnect(program_, dialog, 1));
    ASSERT_TRUE(WaitUntil([&] { return TextOf(program_.main).find("KZB1: LAN") != std::string::npos; }, 120000))
        << TextOf(program_.main) << program_.AnswerBox("Pellucor", IDOK, 100);
    program_.Settle();

    // The instrument is in Oscilloscope mode: the program shows its view.
    HWND scope = Child("QvTandrelScopeWClass");
    ASSERT_NE(scope, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(scope) != 0; }, 30000));
    EXPECT_EQ(TextOf(GetDlgItem(scope, kScopeTitle)), "KZB1 Oscilloscope");

    sim_.ClearReceived();
    Click(scope, kScopeSingle);
    ASSERT_TRUE(WaitUntil([&] { return CountCommand(sim_, "HOLD#,OFF") == 1; }, 60000));
    program_.Settle();
    Sleep(300);
    EXPECT_EQ(CountCommand(sim_, "SCOPE#,PHASE1,VOLT?"), 1);
    EXPECT_EQ(program_.AnswerBox("Scope Mode", IDOK, 100), "");
    Screenshot(scope, "program_scope_single.bmp");

    Click(scope, kScopeContinuous);
    ASSERT_TRUE(WaitUntil([&] { return CountCommand(sim_, "*TRG") >= 3; }, 60000));
    EXPECT_EQ(TextOf(GetDlgItem(scope, kScopeContinuous)), "STOP");
    Click(scope, kScopeContinuous);
    ASSERT_TRUE(WaitUntil([&] { return TextOf(GetDlgItem(scope, kScopeContinuous)) == "Continuous"; }, 30000));
    program_.Settle();
    Screenshot(scope, "program_scope_continuous.bmp");

    // The capture view downloads the colour screen behind the progress dialog.
    ASSERT_TRUE(program_.ChooseToEnd(IDM_CAPTURE));
    HWND capture = Child("QvTandrelCaptureWClass");
    ASSERT_NE(capture, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(capture) != 0; }, 30000));
    sim_.ClearReceived();
    Click(capture, kCaptureColour);
    ASSERT_TRUE(WaitUntil([&] { return CountCommand(sim_, "SUSPEND,OFF") == 1; }, 60000));
    ASSERT_TRUE(WaitUntil([&] { return program_.Dialog("Download", 100) == nullptr; }, 30000));
    program_.Settle();
    Sleep(300);
    EXPECT_EQ(CountCommand(sim_, "SCREEN,COLOUR?"), 1);
    Screenshot(capture, "program_capture_colour.bmp");
    EXPECT_EQ(program_.AnswerBox("Communication Error", IDOK, 100), "");
    EXPECT_TRUE(program_.Close());
}

}  // namespace

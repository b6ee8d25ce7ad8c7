// The real program, started as its own process: its main window, the
// controls built from the tables, the About box, and an orderly close.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "frame/main_window.h"
#include "base/seams.h"
#include "frame/settings.h"
#include "base/strings.h"
#include "program_driver.h"
#include "support/press.h"
#include "support/test_env.h"

namespace {

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(FindWindowA("QvTandrelWClass", nullptr), nullptr) << "a program window is already open";
        // The program keeps its settings in a folder of this test's own.
        appData_ = MakeTempFolder("program");
        appData_.pop_back();
        PrepareSettings(appData_ + "\\Quorvanten\\Tandrel\\");
        SetEnvironmentVariableA("LOCALAPPDATA", appData_.c_str());
        std::string command = "\"" + ProgramPath() + "\"";
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                   &process_))
            << command;
        main_ = WaitForWindow([] { return FindWindowA("QvTandrelWClass", nullptr); }, 60000);
        ASSERT_NE(main_, nullptr);
        // The posted start-up commands run once the message loop does.
        DWORD_PTR ignored;
        SendMessageTimeoutA(main_, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &ignored);
    }
    void TearDown() override
    {
        if (process_.hProcess) {
            if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
                TerminateProcess(process_.hProcess, 1);
                WaitForSingleObject(process_.hProcess, 30000);
            }
            CloseHandle(process_.hThread);
            CloseHandle(process_.hProcess);
        }
        SetEnvironmentVariableA("LOCALAPPDATA", nullptr);
    }

    // Called before the program starts, with its settings folder (which does
    // not exist yet).
    virtual void PrepareSettings(const std::string&) {}

    std::string SettingsFile() const { return appData_ + "\\Quorvanten\\Tandrel\\Tandrel.ini"; }

    void CloseAndExpectCleanExit()
    {
        // What the window's close box sends; a person reaches it only while
        // no dialog holds the window.
        ASSERT_TRUE(CanUse(main_));
        PostMessageA(main_, WM_CLOSE, 0, 0);
        ASSERT_EQ(WaitForSingleObject(process_.hProcess, 60000), WAIT_OBJECT_0);
        DWORD exitCode = 1;
        GetExitCodeProcess(process_.hProcess, &exitCode);
        EXPECT_EQ(exitCode, 0u);
    }

    // The control's rectangle in the client coordinates of its parent.
    static RECT PlaceOf(HWND control)
    {
        RECT r{};
        GetWindowRect(control, &r);
        MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    PROCESS_INFORMATION process_{};
    HWND main_ = nullptr;
    std::string appData_;
};

// A settings file that someone (or something) has damaged: numbers far out
// of range, negative, non-numeric, texts far longer than their fields, port
// names that name other devices, and a results path that names someone's own
// file; beside it a damaged saved configuration and an old configuration
// store of no known layout.
class HostileSettingsProgramTest : public ProgramTest {
protected:
    void PrepareSettings(const std::string& folder) override
    {
        CreateFolderPath(folder.c_str());
        const std::string longText(5000, 'A');
        FILE* file = std::fopen((folder + "Tandrel.ini").c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fprintf(file, "[Init]\nCreated=1\nHomePage=file:///C:/windows/system32/calc.exe\n");
        std::fprintf(file, "[Connect]\nTotalPhases=99999999999\n");
        const char* const ports[] = {longText.c_str(), longText.c_str(), "pipe\\a", "C:"};
        for (int k = 1; k <= 4; ++k) {
            std::fprintf(file, "KZB%dInterface=%d\nKZB%dComPort=%s\nKZB%dBaudRate=-5\nKZB%dIPAddr=%s\n", k,
                         k == 1 ? -2147483647 : 1000000 * k, k, ports[k - 1], k, k, longText.c_str());
        }
        victimFolder_ = MakeTempFolder("hostile-results");
        victim_ = victimFolder_ + "victim.txt";
        WriteText(victim_, victimText_);
        std::fprintf(file, "[Results]\nResultsPath=%s\nResultsFilename=victim.txt\n", victimFolder_.c_str());
        std::fclose(file);

        damagedSlot_ = folder + "config3_0.cfg";
        WriteText(damagedSlot_, damagedSlotText_);
        oddStore_ = folder + "config2.dat";
        WriteText(oddStore_, "12345");
    }

    static void WriteText(const std::string& path, const std::string& text)
    {
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr) << path;
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }

    std::string victimFolder_, victim_, damagedSlot_, oddStore_;
    const std::string victimText_ = "someone's own file, not results\r\n";
    const std::string damagedSlotText_ = "Rig 1\r\n1\r\n5\r\n0\r\n0\r\n";
};

TEST_F(ProgramTest, MainWindowShowsTheTablesAndClosesCleanly)
{
    EXPECT_EQ(TextOf(main_), "Pellucor v3_2e");
    RECT outer{};
    GetWindowRect(main_, &outer);
    const int frameGrowthX = std::max(0, 2 * (GetSystemMetrics(SM_CXFRAME) - 4));
    const int frameGrowthY = std::max(0, 2 * (GetSystemMetrics(SM_CYFRAME) - 4));
    EXPECT_EQ(outer.right - outer.left, 1024 + frameGrowthX);
    EXPECT_EQ(outer.bottom - outer.top, 625 + frameGrowthY);
    EXPECT_NE(GetMenu(main_), nullptr);

    struct Expected {
        int id;
        const char* text;
    };
    for (const Expected& e : {Expected{12000, "CONTROL:"}, Expected{12001, "KZB&1"}, Expected{12004, "KZB&4"},
                              Expected{12005, "HIDE SETTINGS"}, Expected{12009, "SET UP KZB"}}) {
        HWND control = GetDlgItem(main_, e.id);
        ASSERT_NE(control, nullptr) << e.id;
        EXPECT_EQ(TextOf(control), e.text) << e.id;
    }

    RECT button = PlaceOf(GetDlgItem(main_, 12002));
    EXPECT_EQ(button.left, 129);
    EXPECT_EQ(button.top, 6);
    EXPECT_EQ(button.right - button.left, 55);
    EXPECT_EQ(button.bottom - button.top, 25);
    // Anchored to the right edge of the client area.
    RECT client{};
    GetClientRect(main_, &client);
    EXPECT_EQ(PlaceOf(GetDlgItem(main_, 12005)).right, client.right - 170);
    EXPECT_EQ(PlaceOf(GetDlgItem(main_, 12007)).right, client.right - 9);

    // A picture of the window as first shown, for a person to look at.
    EXPECT_TRUE(SaveWindowScreenshot(main_, TestExecutableFolder() + "main_window.bmp"));

    // The window may grow but never shrink below its first size; anchored
    // controls follow the right edge.
    MINMAXINFO limits{};
    SendMessageA(main_, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, outer.right - outer.left);
    EXPECT_EQ(limits.ptMinTrackSize.y, outer.bottom - outer.top);
    MoveWindow(main_, outer.left, outer.top, outer.right - outer.left + 200, outer.bottom - outer.top + 100, TRUE);
    GetClientRect(main_, &client);
    EXPECT_EQ(PlaceOf(GetDlgItem(main_, 12005)).right, client.right - 170);
    EXPECT_EQ(PlaceOf(GetDlgItem(main_, 12002)).left, 129);

    HWND panel = FindWindowExA(main_, nullptr, "QvTandrelConfigWClass", nullptr);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(TextOf(GetDlgItem(panel, 13011)), "ACQU");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(panel, 13022)));  // PROG is never offered
    HWND measure = FindWindowExA(main_, nullptr, "QvTandrelMeasureWClass", nullptr);
    ASSERT_NE(measure, nullptr);
    EXPECT_EQ(TextOf(GetDlgItem(measure, 14040)), "1");
    EXPECT_EQ(TextOf(GetDlgItem(measure, 14066)), "Enter Highspeed\r\nMode");
    EXPECT_EQ(SendMessageA(GetDlgItem(measure, 14039), BM_GETCHECK, 0, 0), BST_CHECKED);

    // The About box from the Help menu.
    ASSERT_TRUE(ChooseMenu(main_, IDM_ABOUT));
    // The box exists a moment before its texts are set.
    HWND about = WaitForWindow(
        [] {
            HWND box = FindWindowA("#32770", "About");
            return box && !TextOf(GetDlgItem(box, 1000)).empty() ? box : nullptr;
        },
        30000);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(TextOf(GetDlgItem(about, 1002)), "Pellucor");
    EXPECT_EQ(TextOf(GetDlgItem(about, 1000)), "v3_2e Sep 13 2016");
    ASSERT_TRUE(Press(GetDlgItem(about, IDOK)));
    EXPECT_NE(WaitForWindow([] { return FindWindowA("#32770", "About") ? nullptr : HWND_BOTTOM; }, 30000), nullptr);

    CloseAndExpectCleanExit();

    // The first start made the settings file in the folder it was given.
    char created[64] = {};
    GetPrivateProfileStringA("Init", "Created", "", created, sizeof created, SettingsFile().c_str());
    EXPECT_STRNE(created, "");
}

// A second copy on the same data folder would share the settings and the
// results file: it says the program is already running, brings the first
// copy forward and ends without a window of its own. A copy on a data folder
// of its own starts as usual.
TEST_F(ProgramTest, ASecondCopyOnTheSameDataFolderSaysSoAndBringsTheFirstForward)
{
    std::string command = "\"" + ProgramPath() + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION second{};
    ASSERT_TRUE(
        CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &second));
    HWND box = WaitForWindow([&] { return FindProcessWindow(second.dwProcessId, "#32770", "Pellucor"); }, 60000);
    EXPECT_NE(box, nullptr) << "no word from the second copy";
    if (box) {
        EXPECT_EQ(TextOf(GetDlgItem(box, 0xFFFF)), "Pellucor is already running.");
        EXPECT_EQ(FindProcessWindow(second.dwProcessId, "QvTandrelWClass", nullptr), nullptr);
        EXPECT_TRUE(Press(GetDlgItem(box, IDOK)));
    }
    const bool ended = WaitForSingleObject(second.hProcess, 30000) == WAIT_OBJECT_0;
    EXPECT_TRUE(ended);
    if (!ended) TerminateProcess(second.hProcess, 1);
    CloseHandle(second.hThread);
    CloseHandle(second.hProcess);
    EXPECT_TRUE(WaitUntil([this] { return GetForegroundWindow() == main_; }, 10000));

    std::string other = MakeTempFolder("program-other");
    other.pop_back();
    {
        ScopedLocalAppData folder(other);
        RunningProgram beside;
        EXPECT_TRUE(beside.Start()) << "a copy on its own data folder";
        EXPECT_TRUE(beside.Close());
    }
    CloseAndExpectCleanExit();
}

TEST_F(HostileSettingsProgramTest, StartsAndClosesCleanlyAndLeavesOtherFilesAlone)
{
    EXPECT_EQ(TextOf(main_), "Pellucor v3_2e");
    EXPECT_NE(GetDlgItem(main_, 12001), nullptr);
    // The file at the results path is not a results file: the reload offer
    // says so and leaves it.
    HWND box = WaitForWindow([] { return FindWindowA("#32770", "Pellucor"); }, 30000);
    ASSERT_NE(box, nullptr);
    EXPECT_NE(TextOf(GetDlgItem(box, 0xFFFF)).find("not a results file"), std::string::npos);
    ASSERT_TRUE(Press(GetDlgItem(box, IDOK)));
    ASSERT_NE(WaitForWindow([box] { return IsWindow(box) ? nullptr : HWND_BOTTOM; }, 30000), nullptr);

    CloseAndExpectCleanExit();
    EXPECT_EQ(ReadFileBytes(victim_), victimText_);
    EXPECT_EQ(ReadFileBytes(damagedSlot_), damagedSlotText_);
    EXPECT_EQ(ReadFileBytes(oddStore_), "12345");
}

TEST(MainCommands, WebPagesGoToTheShellOnlyAsWebAddresses)
{
    std::string folder = MakeTempFolder("frame-web");
    SetLocalAppDataOverride(folder.c_str());
    ResolveDataFolder();
    std::vector<std::string> opened;
    SetShellOpenHook([&](HWND, const char* target) {
        opened.emplace_back(target);
        return true;
    });
    HandleMainCommand(12007, nullptr, 0);
    HandleMainCommand(32840, nullptr, 0);
    SetShellOpenHook({});
    SetLocalAppDataOverride(nullptr);
    ASSERT_EQ(opened.size(), 2u);
    for (const std::string& address : opened) EXPECT_TRUE(address.rfind("https://", 0) == 0 || address.rfind("http://", 0) == 0) << address;
}

}  // namespace

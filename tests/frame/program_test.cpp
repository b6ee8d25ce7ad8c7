// The real program, started as its own process: its main window, the
// controls built from the tables, the About box, and an orderly close.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <cstdio>
#include <string>
#include <vector>

#include "base/control_ids.h"
#include "frame/main_window.h"
#include "base/seams.h"
#include "base/settings.h"
#include "frame/settings.h"
#include "base/strings.h"
#include "resources/resource_ids.h"
#include "support/press.h"
#include "support/program.h"
#include "support/test_env.h"

namespace {

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program keeps its settings in a folder of this test's own.
        folders_ = std::make_unique<ProgramFolders>(MakeTempFolder("program"));
        PrepareSettings(folders_->DataFolder());
        if (HasFatalFailure()) return;
        ASSERT_TRUE(program_.Start(*folders_)) << ProgramPath();
        main_ = program_.main;
    }

    // Called before the program starts, with its settings folder (which does
    // not exist yet).
    virtual void PrepareSettings(const std::string&) {}

    std::string SettingsFile() const { return folders_->DataFolder() + "Tandrel.ini"; }

    // What the window's close box does, which a person reaches only while
    // no dialog holds the window; the program then ends with exit code 0.
    void CloseAndExpectCleanExit()
    {
        ASSERT_TRUE(PressClose(main_));
        ASSERT_TRUE(program_.Ended(60000));
        DWORD exitCode = 1;
        ASSERT_TRUE(program_.ExitCode(&exitCode));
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

    std::unique_ptr<ProgramFolders> folders_;
    RunningProgram program_;
    HWND main_ = nullptr;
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
    for (const Expected& e : {Expected{kControlLabel, "CONTROL:"}, Expected{kInstrument1Button, "KZB&1"},
                              Expected{kInstrument4Button, "KZB&4"}, Expected{kHideSettingsButton, "HIDE SETTINGS"},
                              Expected{kSetUpKzbButton, "SET UP KZB"}}) {
        HWND control = GetDlgItem(main_, e.id);
        ASSERT_NE(control, nullptr) << e.id;
        EXPECT_EQ(TextOf(control), e.text) << e.id;
    }

    RECT button = PlaceOf(GetDlgItem(main_, kInstrument2Button));
    EXPECT_EQ(button.left, 129);
    EXPECT_EQ(button.top, 6);
    EXPECT_EQ(button.right - button.left, 55);
    EXPECT_EQ(button.bottom - button.top, 25);
    // Anchored to the right edge of the client area.
    RECT client{};
    GetClientRect(main_, &client);
    EXPECT_EQ(PlaceOf(GetDlgItem(main_, kHideSettingsButton)).right, client.right - 170);
    EXPECT_EQ(PlaceOf(GetDlgItem(main_, kLogoButton)).right, client.right - 9);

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
    EXPECT_EQ(PlaceOf(GetDlgItem(main_, kHideSettingsButton)).right, client.right - 170);
    EXPECT_EQ(PlaceOf(GetDlgItem(main_, kInstrument2Button)).left, 129);

    HWND panel = FindWindowExA(main_, nullptr, "QvTandrelConfigWClass", nullptr);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(TextOf(GetDlgItem(panel, kAcquButton)), "ACQU");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(panel, kProgButton)));  // PROG is never offered
    HWND measure = FindWindowExA(main_, nullptr, "QvTandrelMeasureWClass", nullptr);
    ASSERT_NE(measure, nullptr);
    EXPECT_EQ(TextOf(GetDlgItem(measure, kIntervalField)), "1");
    EXPECT_EQ(TextOf(GetDlgItem(measure, kHighSpeedButton)), "Enter Highspeed\r\nMode");
    EXPECT_EQ(SendMessageA(GetDlgItem(measure, kSoftwareRadio), BM_GETCHECK, 0, 0), BST_CHECKED);

    // The About box from the Help menu.
    ASSERT_TRUE(ChooseMenu(main_, IDM_ABOUT));
    // The box exists a moment before its texts are set.
    HWND about = WaitForWindow(
        [&] {
            HWND box = program_.Dialog("About", 0);
            return box && !TextOf(GetDlgItem(box, 1000)).empty() ? box : nullptr;
        },
        30000);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(TextOf(GetDlgItem(about, 1002)), "Pellucor");
    EXPECT_EQ(TextOf(GetDlgItem(about, 1000)), "v3_2e Sep 13 2016");
    ASSERT_TRUE(Press(GetDlgItem(about, IDOK)));
    EXPECT_TRUE(WaitUntil([about] { return !IsWindow(about); }, 30000));

    CloseAndExpectCleanExit();

    // The first start made the settings file in the folder it was given.
    char created[64] = {};
    GetPrivateProfileStringA("Init", "Created", "", created, sizeof created, SettingsFile().c_str());
    EXPECT_STRNE(created, "");
}

// A second copy on the same data folder would share the settings and the
// results file: it says the program is already running and ends without a
// window of its own. A copy on a data folder of its own starts as usual.
// (That it brings the first copy forward is not asserted: the programs of
// other test executables share the desktop and may take the foreground.)
TEST_F(ProgramTest, ASecondCopyOnTheSameDataFolderSaysSoAndBringsTheFirstForward)
{
    RunningProgram second;
    ASSERT_TRUE(second.Launch(*folders_));
    ASSERT_NE(second.Dialog("Pellucor", 60000), nullptr) << "no word from the second copy";
    EXPECT_EQ(FindProcessWindow(second.ProcessId(), "QvTandrelWClass", nullptr), nullptr);
    EXPECT_EQ(second.AnswerBox("Pellucor", IDOK), "Pellucor is already running.");
    EXPECT_TRUE(second.Ended(30000));
    DWORD exitCode = 1;
    EXPECT_TRUE(second.ExitCode(&exitCode));
    EXPECT_EQ(exitCode, 0u);

    ProgramFolders other(MakeTempFolder("program-other"));
    RunningProgram beside;
    EXPECT_TRUE(beside.Start(other)) << "a copy on its own data folder";
    EXPECT_TRUE(beside.Close());
    CloseAndExpectCleanExit();
}

// The menu bar, item by item, as a read gives it: each command (or "-" for
// a separator) with the positions of the popups on the way to it.
std::vector<std::string> MenuLayout(const MenuBar& read, HMENU menu, const std::string& path = "")
{
    std::vector<std::string> layout;
    for (const auto& [handle, items] : read.menus) {
        if (handle != menu) continue;
        for (size_t i = 0; i < items.size(); ++i) {
            const std::string at = path + std::to_string(i) + "/";
            if (items[i].state & MF_POPUP) {
                const std::vector<std::string> inner = MenuLayout(read, items[i].popup, at);
                layout.insert(layout.end(), inner.begin(), inner.end());
            } else {
                layout.push_back(at + ((items[i].state & MF_SEPARATOR) ? "-" : std::to_string(items[i].command)));
            }
        }
    }
    return layout;
}

// The pressing helper reads the menus of another process inside it: the
// program's menu bar read so holds every item of the menu it was made from,
// in its place, and each item's state.
TEST_F(ProgramTest, ItsMenuBarIsReadInsideItsProcess)
{
    HWND here = CreateWindowExA(0, "STATIC", "menu", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAIN_MENU)),
                                GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(here, nullptr);
    const MenuBar made = ReadMenuBar(here);
    DestroyWindow(here);
    const MenuBar read = ReadMenuBar(main_);
    const std::vector<std::string> layout = MenuLayout(read, read.bar);
    EXPECT_EQ(layout, MenuLayout(made, made.bar));
    EXPECT_GT(layout.size(), 40u);
    // Nothing connected: "Saved Config" > "Load" is greyed, "About" is not,
    // and a command the menu does not hold is not found.
    EXPECT_NE(read.State(IDM_LOAD_CONFIG_FIRST) & MF_GRAYED, 0);
    EXPECT_EQ(read.State(IDM_ABOUT), 0);
    EXPECT_EQ(read.State(0xFFF0), -1);
    EXPECT_FALSE(ChooseMenu(main_, IDM_LOAD_CONFIG_FIRST));
}

TEST_F(HostileSettingsProgramTest, StartsAndClosesCleanlyAndLeavesOtherFilesAlone)
{
    EXPECT_EQ(TextOf(main_), "Pellucor v3_2e");
    EXPECT_NE(GetDlgItem(main_, kInstrument1Button), nullptr);
    // The file at the results path is not a results file: the reload offer
    // says so and leaves it.
    EXPECT_NE(program_.AnswerBox("Pellucor", IDOK).find("not a results file"), std::string::npos);

    CloseAndExpectCleanExit();
    EXPECT_EQ(ReadFileBytes(victim_), victimText_);
    EXPECT_EQ(ReadFileBytes(damagedSlot_), damagedSlotText_);
    EXPECT_EQ(ReadFileBytes(oddStore_), "12345");
}

// The logo and "Support" open the web pages the settings file names, and
// only when they are web addresses: a file that names a program instead
// leaves the program's own pages.
TEST(MainCommands, WebPagesGoToTheShellOnlyAsWebAddresses)
{
    const std::string folder = MakeTempFolder("frame-web");
    const std::string data = folder + "Quorvanten\\Tandrel\\";
    CreateFolderPathFromString(data);
    FILE* file = std::fopen((data + "Tandrel.ini").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fprintf(file, "[Init]\nCreated=1\nHomePage=file:///C:/windows/system32/calc.exe\nSupportPage=cmd.exe /c del *\n");
    std::fclose(file);
    SetLocalAppDataOverride(folder.c_str());
    LoadInitSettings();
    std::vector<std::string> opened;
    SetShellOpenHook([&](HWND, const char* target) {
        opened.emplace_back(target);
        return true;
    });
    HandleMainCommand(kLogoButton, nullptr, 0);
    HandleMainCommand(IDM_SUPPORT, nullptr, 0);
    SetShellOpenHook({});
    SetLocalAppDataOverride(nullptr);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://www.quorvanten.com/", "https://www.quorvanten.com/support/"}));
}

}  // namespace

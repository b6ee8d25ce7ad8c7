// START/STOP through the harmonics view against simulated instruments: the
// mode check, the CSV file, the list and the chart, the inter-harmonics sweep
// under the progress dialog; screenshots of the table and of the chart are
// saved beside the test executable.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/control_ids.h"
#include "base/progress_ids.h"
#include "base/seams.h"
#include "base/settings.h"
#include "base/strings.h"
#include "base/worker_stop.h"
#include "config/instrument_config.h"
#include "kzbsim/kzbsim.h"
#include "link/connection.h"
#include "link/lan.h"
#include "link/link.h"
#include "link/slots.h"
#include "base/progress_dialog.h"
#include "logging/run_state.h"
#include "support/press.h"
#include "support/test_env.h"
#include "views/harmonics_chart.h"
#include "views/harmonics_download.h"
#include "views/harmonics_view.h"
#include "harmonics_fixture.h"

namespace {

constexpr DWORD kGenerousMs = 20000;

// The view's and the chart's controls at the rectangles the view lays out.
struct ControlRow {
    bool chart;
    int id;
    const char* className;
    const char* text;
    DWORD style;
    int x, y, w, h;
};
const ControlRow kControls[] = {
    {false, kHarmonicsList, WC_LISTVIEWA, nullptr, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 6, 68, 986, 286},
    {false, kHarmonicsViewGroup, "Button", "Harmonics View", BS_GROUPBOX, 6, 6, 279, 54},
    {false, kHarmonicsTableButton, "Button", "TABLE", BS_PUSHBUTTON, 12, 24, 85, 27},
    {false, kHarmonicsPeakButton, "Button", "TABLE pk", BS_PUSHBUTTON, 103, 24, 85, 27},
    {false, kHarmonicsGraphButton, "Button", "GRAPH", BS_PUSHBUTTON, 194, 24, 85, 27},
    {false, kHarmonicsRunButton, "Button", "START", BS_PUSHBUTTON, 321, 24, 85, 27},
    {false, kHarmonicsExportButton, "Button", "EXPORT", BS_PUSHBUTTON, 489, 24, 85, 27},
    {false, kHarmonicsLogCsvCheck, "Button", "Log to .CSV", BS_AUTOCHECKBOX, 626, 24, 85, 27},
    {false, kHarmonicsCsvEdit, "Edit", nullptr, ES_AUTOHSCROLL | WS_BORDER, 802, 28, 115, 20},
    {true, kChartTitle, "Static", nullptr, 0, 6, 0, 140, 24},
    {true, kChartPhasesLabel, "Static", "Phases:", 0, 6, 25, 50, 24},
    {true, kChartKFactorCheck, "Button", "K Factor?", BS_AUTOCHECKBOX, 61, 25, 60, 15},
    {true, kChartFirstPhaseCombo, "ComboBox", nullptr, CBS_DROPDOWN, 6, 45, 90, 120},
    {true, kChartFirstPhaseCombo + 1, "ComboBox", nullptr, CBS_DROPDOWN, 6, 70, 90, 120},
    {true, kChartFirstPhaseCombo + 2, "ComboBox", nullptr, CBS_DROPDOWN, 6, 95, 90, 120},
    {true, kChartFirstPhaseCombo + 3, "ComboBox", nullptr, CBS_DROPDOWN, 6, 120, 90, 120},
    {true, kChartFirstTipCheck, "Button", nullptr, BS_AUTOCHECKBOX, 34, 160, 15, 15},
    {true, kChartFirstTipCheck + 1, "Button", nullptr, BS_AUTOCHECKBOX, 84, 160, 15, 15},
    {true, kChartFirstTipCheck + 2, "Button", nullptr, BS_AUTOCHECKBOX, 34, 175, 15, 15},
    {true, kChartFirstTipCheck + 3, "Button", nullptr, BS_AUTOCHECKBOX, 84, 175, 15, 15},
    {true, kChartQuantityCombo, "ComboBox", nullptr, CBS_DROPDOWNLIST, 6, 210, 90, 120},
    {true, kChartVoltageZoomCombo, "ComboBox", nullptr, CBS_DROPDOWNLIST, 6, 235, 90, 120},
    {true, kChartCurrentZoomCombo, "ComboBox", nullptr, CBS_DROPDOWNLIST, 6, 260, 90, 120},
    {true, kChartScrollBar, "ScrollBar", nullptr, SBS_HORZ, 6, 262, 796, 18},
};

void RegisterViewClasses()
{
    static bool registered = false;
    if (registered) return;
    registered = true;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    const std::pair<const char*, WNDPROC> classes[] = {{"QvTandrelHarmonicsWClass", HarmonicsViewWndProc},
                                                       {kHarmonicsChartClass, HarmonicsChartWndProc}};
    for (auto [name, procedure] : classes) {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = procedure;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = name;
        RegisterClassExA(&wc);
    }
}

void Pump(DWORD ms)
{
    const DWORD start = GetTickCount();
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(5);
    } while (GetTickCount() - start < ms);
}

template <typename Done>
bool PumpUntil(Done done, DWORD ms = kGenerousMs)
{
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > ms) return false;
        Pump(10);
    }
    return true;
}

std::vector<std::string> FileLines(const std::string& path)
{
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

class HarmonicsViewWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterViewClasses();
        frame_ = CreateWindowExA(0, "Static", "Harmonics view test", WS_POPUP | WS_VISIBLE, 0, 0, 1000, 370, nullptr,
                                 nullptr, nullptr, nullptr);
        view_ = CreateWindowExA(0, "QvTandrelHarmonicsWClass", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                1000, 370, frame_, nullptr, GetModuleHandleA(nullptr), nullptr);
        chart_ = CreateWindowExA(0, kHarmonicsChartClass, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 6, 68, 986,
                                 296, view_, nullptr, GetModuleHandleA(nullptr), nullptr);
        for (const ControlRow& row : kControls) {
            CreateWindowExA(0, row.className, row.text, WS_CHILD | WS_VISIBLE | row.style, row.x, row.y, row.w, row.h,
                            row.chart ? chart_ : view_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(row.id)), nullptr,
                            nullptr);
        }
        InsertHarmonicColumns(GetDlgItem(view_, kHarmonicsList));
        InitHarmonicsControls(chart_);
        SetHarmonicsTitle(chart_, 0);
        HarmonicsViewMode = 2;
        ShowWindow(GetDlgItem(view_, kHarmonicsList), SW_HIDE);
        CsvEuropeanFormat = false;
        TimeBasedHarmonicsCsv = false;
        RememberCsvFileName = false;
    }

    void TearDown() override
    {
        if (RunState != RunIdle) ToggleHarmonicsDownload(view_);
        ResetHarmonicsSlots();
        HarmonicsStopWaitMs = kHarmonicsStopWaitMs;
        DestroyWindow(frame_);
        std::memset(HarmonicsData, 0, sizeof HarmonicsData);
    }

    kzbsim::Instrument& Start(uint32_t series, int mode, int harmonics, int computation,
                              HarmonicsLink link = HarmonicsLink::Lan)
    {
        static int address = 60;
        sim_.reset();  // a COM port is served by one instrument at a time
        sim_ = StartHarmonicsInstrument(series, ++address, mode, harmonics, computation, link);
        EXPECT_TRUE(sim_) << "the simulated instrument listens";
        return *sim_;
    }

    int CountOf(const kzbsim::Instrument& sim, const std::string& command)
    {
        const std::vector<std::string> commands = sim.Commands();
        return static_cast<int>(std::count(commands.begin(), commands.end(), command));
    }

    void LogTo(const std::string& path)
    {
        CheckDlgButton(view_, kHarmonicsLogCsvCheck, BST_CHECKED);
        SetDlgItemTextA(view_, kHarmonicsCsvEdit, path.c_str());
    }

    // Passes of three harmonics (a KZB68 in slot 0) that go to a CSV file
    // of their own in a new folder, which holds a heading line: its path.
    std::string LogPassesTo(const char* folder)
    {
        CurrentSlotIndex = 0;
        InstrumentSlots[0].seriesCode = SeriesKzb68;
        SlotConfigs[0] = PoolConfigFor(0, SeriesKzb68, 0);
        const std::string csv = MakeTempFolder(folder) + "harmonics.csv";
        CopyBounded(HarmonicsCsvPath, csv.c_str());
        std::ofstream(csv) << "heading\n";
        ResetHarmonicsJob(CurrentHarmonicsJob, frame_, view_, 0, false);
        CurrentHarmonicsJob.record.harmonicCount = 3;
        CurrentHarmonicsJob.record.frequency = 50;
        return csv;
    }

    // Draws the chart of slot 0 as its painting does (and so notes the
    // ranges it chooses in the record on show).
    void DrawChart()
    {
        RECT area;
        GetHarmonicsChartRect(chart_, &area, false, nullptr);
        HDC screen = GetDC(chart_);
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, area.right - area.left, area.bottom - area.top);
        HGDIOBJ old = SelectObject(memory, bitmap);
        DrawHarmonicsView(chart_, 0, memory, area);
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(chart_, screen);
    }

    std::string ButtonText()
    {
        char text[16] = "";
        GetDlgItemTextA(view_, kHarmonicsRunButton, text, sizeof text);
        return text;
    }

    HWND frame_ = nullptr;
    HWND view_ = nullptr;
    HWND chart_ = nullptr;
    std::unique_ptr<kzbsim::Instrument> sim_;
};

TEST_F(HarmonicsViewWindow, AnInstrumentNotInHarmonicModeIsOnlyAskedItsMode)
{
    kzbsim::Instrument& sim = Start(SeriesKzb68, 2, 10, 0);
    MessageBoxRecorder boxes;
    ToggleHarmonicsDownload(view_);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "The connected KZB is not in Harmonic Analyzer mode");
    EXPECT_EQ(boxes.shown[0].caption, "Harmonic Mode");
    EXPECT_EQ(RunState, RunIdle);
    EXPECT_EQ(sim.Commands(), std::vector<std::string>{"config,1?"});
}

TEST_F(HarmonicsViewWindow, LoggingWithoutAFileNameStartsNothing)
{
    kzbsim::Instrument& sim = Start(SeriesKzb65, 5, 10, 0);
    LogTo("");
    MessageBoxRecorder boxes;
    ToggleHarmonicsDownload(view_);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Please choose a valid filename for CSV logging");
    EXPECT_EQ(boxes.shown[0].caption, "Pellucor");
    EXPECT_EQ(RunState, RunIdle);
    EXPECT_EQ(ButtonText(), "START");
    Pump(300);
    EXPECT_EQ(sim.Commands(), std::vector<std::string>{"config,1?"});
}

TEST_F(HarmonicsViewWindow, SelectFileNamesTheCsvFileUnlessCancelled)
{
    std::string title, initial;
    bool answer = false;
    SetFileDialogHook([&](OPENFILENAMEA& ofn, bool save) {
        EXPECT_TRUE(save);
        title = ofn.lpstrTitle ? ofn.lpstrTitle : "";
        initial = ofn.lpstrFile;
        if (answer) CopyBounded(ofn.lpstrFile, ofn.nMaxFile, "C:\\logs\\harmonics.csv");
        return answer;
    });
    SetDlgItemTextA(view_, kHarmonicsCsvEdit, "kept.csv");
    SendMessageA(view_, WM_COMMAND, kHarmonicsSelectFileButton, 0);
    char text[64] = "";
    GetDlgItemTextA(view_, kHarmonicsCsvEdit, text, sizeof text);
    EXPECT_STREQ(text, "kept.csv") << "a cancelled dialog leaves the name";
    EXPECT_EQ(title, "Select file for CSV logging");
    EXPECT_EQ(initial, "*.txt");
    answer = true;
    SendMessageA(view_, WM_COMMAND, kHarmonicsSelectFileButton, 0);
    GetDlgItemTextA(view_, kHarmonicsCsvEdit, text, sizeof text);
    EXPECT_STREQ(text, "C:\\logs\\harmonics.csv");
    SetFileDialogHook({});
}

TEST_F(HarmonicsViewWindow, TheTimeBasedCsvLayoutHasOneLinePerPass)
{
    kzbsim::Instrument& sim = Start(SeriesKzb62, 5, 4, 1);
    const std::string csv = MakeTempFolder("harmtimed") + "timed.csv";
    LogTo(csv);
    TimeBasedHarmonicsCsv = true;
    ToggleHarmonicsDownload(view_);
    ASSERT_TRUE(PumpUntil([&] { return sim.HarmonicsPasses() >= 2; }));
    ToggleHarmonicsDownload(view_);
    Pump(200);
    TimeBasedHarmonicsCsv = false;
    const std::vector<std::string> lines = FileLines(csv);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), ','), 1 + 4 * 15) << "the count is the instrument's";
    EXPECT_EQ(lines[0].rfind("Time,H1 Frequency,H1 PH1 V,H1 PH1 V %,", 0), 0u) << lines[0];
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), ','), 1 + 4 * 15) << "line " << i;
}

class HarmonicsViewOfEachSeries : public HarmonicsViewWindow, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(HarmonicsViewOfEachSeries, PassesAreListedLoggedAndCharted)
{
    const uint32_t series = GetParam();
    kzbsim::Instrument& sim = Start(series, 5, 12, 0);
    const std::string csv = MakeTempFolder("harmcsv") + "harmonics.csv";
    LogTo(csv);
    MessageBoxRecorder boxes;
    ToggleHarmonicsDownload(view_);
    ASSERT_EQ(RunState, RunHarmonicsDownload);
    EXPECT_EQ(ButtonText(), "STOP");
    ASSERT_TRUE(PumpUntil([&] { return sim.HarmonicsPasses() >= 3; }));
    ToggleHarmonicsDownload(view_);
    EXPECT_EQ(RunState, RunIdle);
    EXPECT_EQ(ButtonText(), "START");
    Pump(200);
    EXPECT_TRUE(boxes.shown.empty());

    // The list: one row per harmonic, the distortion layout of "Difference THD".
    HWND list = GetDlgItem(view_, kHarmonicsList);
    ASSERT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 12);
    HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    EXPECT_EQ(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 23);
    EXPECT_EQ(ListViewCellText(list, 0, 0), "1");
    EXPECT_EQ(ListViewCellText(list, 1, 1), "100.00 Hz");
    EXPECT_EQ(ListViewCellText(list, 1, 4), " - ");
    const HarmonicsRecord& shown = HarmonicsData[0];
    EXPECT_EQ(ListViewCellText(list, 0, 4), StringPrintf("%.3f%%", shown.blocks[0].thd));
    EXPECT_GE(shown.harmonicCount, 12);

    // The CSV file: the heading, then 13 lines a pass (12 harmonics and an empty line).
    const std::vector<std::string> lines = FileLines(csv);
    ASSERT_GE(lines.size(), 1u + 13);
    EXPECT_EQ(lines[0].rfind("Time,Harmonic,Frequency,PH1 V,PH1 V %,THD 1 V %,PH1 A,", 0), 0u) << lines[0];
    EXPECT_EQ((lines.size() - 1) % 13, 0u);
    EXPECT_EQ(lines[13], "");
    EXPECT_NE(lines[2].find(",2,100.00000,"), std::string::npos) << lines[2];

    // Table and chart as a person sees them.
    HarmonicsViewMode = 2;
    InvalidateRect(chart_, nullptr, TRUE);
    Pump(300);
    SaveWindowScreenshot(frame_, TestExecutableFolder() + "harmonics_chart_" + std::to_string(series) + ".bmp");
    SendMessageA(view_, WM_COMMAND, kHarmonicsTableButton, 0);
    ShowWindow(chart_, SW_HIDE);
    ShowWindow(list, SW_SHOW);
    Pump(300);
    SaveWindowScreenshot(frame_, TestExecutableFolder() + "harmonics_table_" + std::to_string(series) + ".bmp");
    EXPECT_EQ(HarmonicsViewMode, 0);
}

INSTANTIATE_TEST_SUITE_P(Series, HarmonicsViewOfEachSeries,
                         ::testing::Values(SeriesKzb68, SeriesKzb65, SeriesKzb62, SeriesKzb61, SeriesKzb64));

TEST_F(HarmonicsViewWindow, TheChartNamesTheRangesOfItsPeaks)
{
    Start(SeriesKzb68, 5, 3, 1);
    ToggleHarmonicsDownload(view_);
    ASSERT_TRUE(PumpUntil([&] { return HarmonicsData[0].harmonicCount == 3; }));
    ToggleHarmonicsDownload(view_);
    // The voltage of phase 1 peaks at 225 V: the 300 V range; its current at
    // 6.75 A: the 10 A range; phase 3's voltage at 270 V.
    DrawChart();
    EXPECT_STREQ(RangeName(false, static_cast<int32_t>(HarmonicsData[0].blocks[0].rangeIndex)), "300V");
    EXPECT_STREQ(RangeName(true, static_cast<int32_t>(HarmonicsData[0].blocks[1].rangeIndex)), "10A");
    EXPECT_STREQ(RangeName(false, static_cast<int32_t>(HarmonicsData[0].blocks[4].rangeIndex)), "300V");
}

// Counts the pixels of the voltage plot's inside (the plot starts 180 pixels
// right of the bar area and 20 below it) that are not black.
int LitPixelsInVoltagePlot(HWND chart)
{
    RECT area;
    GetHarmonicsChartRect(chart, &area, false, nullptr);
    const int w = area.right - area.left, h = area.bottom - area.top;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    DrawHarmonicsView(chart, 0, memory, area);
    GdiFlush();
    const ChartGeometry g = ComputeChartGeometry({0, 0, w, h}, 0, 1, 3, 1);
    int lit = 0;
    const auto* pixels = static_cast<const uint32_t*>(bits);
    for (int y = g.voltagePlot.top + 1; y < g.voltagePlot.bottom - 1; ++y)
        for (int x = g.voltagePlot.left + 1; x < g.voltagePlot.right - 1; ++x)
            if ((pixels[y * w + x] & 0xFFFFFF) != 0) ++lit;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    return lit;
}

TEST_F(HarmonicsViewWindow, NoShownChannelOrAChannelOfZerosDrawsNoBars)
{
    static HarmonicsRecord record;
    std::memset(&record, 0, sizeof record);
    record.harmonicCount = 3;
    record.computation = 6;  // magnitudes against the block's peak, which is 0
    record.layout = HarmonicsComputation::PhaseAngle;
    InstrumentSlots[0].seriesCode = SeriesKzb68;
    SlotConfigs[0] = PoolConfigFor(0, SeriesKzb68, 0);
    const int32_t angles = 6;
    SlotConfigs[0]->SetValueFromInt(99, &angles);
    std::memcpy(&HarmonicsData[0], &record, sizeof record);
    EXPECT_EQ(LitPixelsInVoltagePlot(chart_), 0) << "a channel of all zeros";

    for (int k = 0; k < 6; ++k) {
        HarmonicsData[0].blocks[k].peak = 10;
        for (int h = 0; h < 3; ++h) HarmonicsData[0].blocks[k].entries[h] = {5, 45, 45, 10};
    }
    EXPECT_GT(LitPixelsInVoltagePlot(chart_), 0) << "the same harmonics with a peak draw bars";
    for (int i = 0; i < 4; ++i) SendDlgItemMessageA(chart_, kChartFirstPhaseCombo + i, CB_SETCURSEL, 0, 0);  // "None"
    EXPECT_EQ(LitPixelsInVoltagePlot(chart_), 0) << "no shown channel";
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(chart_, kChartScrollBar))) << "nothing to scroll";
}

// A pass of `count` harmonics downloaded under `layout`: every harmonic of
// every channel at 5 V or A with a ratio of 45 % (or degrees) and a block
// peak of 10; 3.25 % distortion.
void FillPass(HarmonicsRecord& record, int count, HarmonicsComputation layout)
{
    std::memset(&record, 0, sizeof record);
    record.harmonicCount = count;
    record.layout = layout;
    record.frequency = 50;
    for (int b = 0; b < kFilledHarmonicBlocks; ++b) {
        record.blocks[b].peak = 10;
        record.blocks[b].thd = 3.25;
        record.blocks[b].thdMax = 3.25;
        for (int h = 0; h < count; ++h) record.blocks[b].entries[h] = {5, 45, 45, 10};
    }
}

// The heading of a column of the list.
std::string HeadingOf(HWND list, int column)
{
    char text[64] = "";
    LVCOLUMNA heading{};
    heading.mask = LVCF_TEXT;
    heading.pszText = text;
    heading.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETCOLUMNA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&heading));
    return text;
}

int ColumnsOf(HWND list)
{
    HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    return static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0));
}

// Instrument 1's pass holds 100 harmonics under "Difference THD",
// instrument 2's 50 under "Series Harmonic Phase"; since the downloads the
// panel has set each configuration's computation to the other one. The
// table shows the pass of the instrument on show, with as many rows as it
// holds and the columns of its own computation, also after another
// instrument was shown, and it follows each switch.
TEST_F(HarmonicsViewWindow, TheTableShowsThePassOnShowInItsOwnLayout)
{
    for (int k = 0; k < 2; ++k) {
        InstrumentSlots[k].seriesCode = SeriesKzb68;
        SlotConfigs[k] = PoolConfigFor(k, SeriesKzb68, 0);
    }
    HarmonicsViewMode = 0;
    HWND list = GetDlgItem(view_, kHarmonicsList);
    struct Shown {
        int slot;
        int rows, columns;
        const char* ratioHeading;  // column 3
        const char* lastHeading;
        const char* ratio;         // harmonic 1's, column 3
    };
    const Shown differenceThd{0, 100, 23, "PH1 V %", "THD NEU A %", "45.0%"};
    const Shown phaseAngles{1, 50, 16, "PH1 V \xB0", "NEU A \xB0", "45.000\xB0"};
    auto expectShown = [&](const Shown& s) {
        SCOPED_TRACE(s.slot);
        ASSERT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), s.rows);
        ASSERT_EQ(ColumnsOf(list), s.columns);
        EXPECT_EQ(HeadingOf(list, 3), s.ratioHeading);
        EXPECT_EQ(HeadingOf(list, s.columns - 1), s.lastHeading);
        EXPECT_EQ(ListViewCellText(list, s.rows - 1, 0), std::to_string(s.rows));
        EXPECT_EQ(ListViewCellText(list, 0, 3), s.ratio);
        EXPECT_EQ(ListViewCellText(list, 0, 4), s.columns == 23 ? "3.250%" : "5.0000 A");
    };

    // The passes arrive as a download hands them over, each while its
    // instrument is on show.
    const int32_t angles = 6, difference = 0;
    const std::pair<int, HarmonicsComputation> passes[2] = {{100, HarmonicsComputation::DifferenceThd},
                                                            {50, HarmonicsComputation::PhaseAngle}};
    for (int k = 0; k < 2; ++k) {
        CurrentSlotIndex = k;
        ShowCurrentHarmonics();
        ResetHarmonicsJob(CurrentHarmonicsJob, frame_, view_, static_cast<uint32_t>(k), false);
        SlotConfigs[k]->SetValueFromInt(99, k == 0 ? &difference : &angles);
        FillPass(CurrentHarmonicsJob.record, passes[k].first, passes[k].second);
        SendMessageA(view_, WM_COMMAND, kHarmonicsPassCommand, 0);
    }
    expectShown(phaseAngles);
    SlotConfigs[0]->SetValueFromInt(99, &angles);
    SlotConfigs[1]->SetValueFromInt(99, &difference);
    for (const Shown* s : {&differenceThd, &phaseAngles, &differenceThd}) {
        CurrentSlotIndex = s->slot;
        ShowCurrentHarmonics();
        expectShown(*s);
    }
    // A mode change refreshes the texts of the pass on show, not its layout.
    SendMessageA(view_, WM_COMMAND, kHarmonicsPeakButton, 0);
    expectShown(differenceThd);
    CurrentSlotIndex = 0;
    HarmonicsViewMode = 2;
}

// After a long pass was scrolled to the right, a shorter pass is drawn from
// a position it has: from its start when it does not scroll (not an empty
// plot under a span past its end, with the scroll bar off), and from the
// last position it allows when it does.
TEST_F(HarmonicsViewWindow, AShorterPassAfterScrollingRightIsDrawnWhereItHasHarmonics)
{
    InstrumentSlots[0].seriesCode = SeriesKzb68;
    SlotConfigs[0] = PoolConfigFor(0, SeriesKzb68, 0);
    HWND scroll = GetDlgItem(chart_, kChartScrollBar);
    auto position = [&] {
        SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, 0, 0};
        GetScrollInfo(scroll, SB_CTL, &info);
        return info.nPos;
    };
    RECT area;
    GetHarmonicsChartRect(chart_, &area, false, nullptr);
    const RECT origin{0, 0, area.right - area.left, area.bottom - area.top};
    for (const int shorter : {50, 300}) {
        SCOPED_TRACE(shorter);
        FillPass(HarmonicsData[0], kMaxHarmonics, HarmonicsComputation::DifferenceThd);
        DrawChart();
        ASSERT_TRUE(IsWindowEnabled(scroll));
        for (int i = 0; i < 150; ++i)
            SendMessageA(chart_, WM_HSCROLL, SB_LINERIGHT, reinterpret_cast<LPARAM>(scroll));
        ASSERT_EQ(position(), 150);

        FillPass(HarmonicsData[0], shorter, HarmonicsComputation::DifferenceThd);
        EXPECT_GT(LitPixelsInVoltagePlot(chart_), 0) << "the pass draws bars";
        // Phases 1 to 3 side by side.
        const ChartGeometry g = ComputeChartGeometry(origin, 0, 3, shorter, 1);
        EXPECT_EQ(IsWindowEnabled(scroll) != FALSE, g.scrollEnabled);
        EXPECT_EQ(position(), g.scrollEnabled ? g.scrollMax : 0);
    }
}

TEST_F(HarmonicsViewWindow, TheSweepRunsUnderTheProgressDialogAndIsWrittenOut)
{
    kzbsim::Instrument& sim = Start(SeriesKzb68, 5, 40, 7);
    sim.SetText(68, "2.5");
    const std::string csv = MakeTempFolder("sweepcsv") + "sweep.csv";
    LogTo(csv);
    DeleteFileA(InterHarmonicsTempPath);
    MessageBoxRecorder boxes;
    ToggleHarmonicsDownload(view_);  // returns when the dialog has closed
    EXPECT_EQ(RunState, RunIdle);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Harmonics Results have been downloaded");
    EXPECT_EQ(boxes.shown[0].caption, "Download Complete");
    EXPECT_EQ(sim.SweepsRead(), 1);

    const std::vector<std::string> dat = FileLines(InterHarmonicsTempPath);
    ASSERT_EQ(dat.size(), 7500u);
    EXPECT_EQ(dat[0].rfind("1,2.50000000E+000,", 0), 0u) << dat[0];
    EXPECT_EQ(dat[40].rfind("41,1.02500000E+002,0.00000000E+000,", 0), 0u) << dat[40];
    const std::vector<std::string> lines = FileLines(csv);
    ASSERT_EQ(lines.size(), 7501u);
    EXPECT_EQ(lines[0].rfind("Harmonic, Frequency, Inter Harmonic Voltage Ph1", 0), 0u);
}

TEST_F(HarmonicsViewWindow, CancelEndsASweepTheInstrumentNeverCompletes)
{
    kzbsim::Instrument& sim = Start(SeriesKzb65, 5, 40, 7);
    sim.SetText(68, "2.5");
    sim.SetSweepPolls(-1);
    DeleteFileA(InterHarmonicsTempPath);
    std::thread operatorHand([&] {
        HWND dialog = nullptr;
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < kGenerousMs) {
            dialog = FindOwnWindow("#32770", "Download");
            const auto commands = sim.Commands();
            if (dialog && std::count(commands.begin(), commands.end(), "dav?") >= 3) break;
            Sleep(50);
        }
        if (dialog) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    MessageBoxRecorder boxes;
    const DWORD start = GetTickCount();
    ToggleHarmonicsDownload(view_);  // returns when the dialog has closed
    operatorHand.join();
    EXPECT_LT(GetTickCount() - start, 2 * kGenerousMs);
    EXPECT_EQ(RunState, RunIdle);
    EXPECT_TRUE(boxes.shown.empty()) << "nothing was downloaded: " << (boxes.shown.empty() ? "" : boxes.shown[0].text);
    EXPECT_EQ(GetFileAttributesA(InterHarmonicsTempPath), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(LastCommandBecomes(sim, "hold,off"));
    EXPECT_EQ(sim.SweepsRead(), 0);
}

// A logged download that brings no row (a sweep cancelled or failed, passes
// whose first one never came whole) leaves the file chosen for it as it
// was, and a file that was not there stays away. The first rows replace the
// file, under their heading.
TEST_F(HarmonicsViewWindow, TheCsvFileIsReplacedOnlyWhenRowsGoIn)
{
    const std::string folder = MakeTempFolder("harmkeep");
    const std::string kept = folder + "kept.csv", absent = folder + "absent.csv";
    const std::string earlier = "Time,earlier results\n12:00:00.000,1,\n";
    enum class Download { SweepCancelled, SweepFailed, FirstPassCut };
    const struct {
        const char* what;
        Download download;
        const std::string* path;
    } cases[] = {
        {"sweep cancelled", Download::SweepCancelled, &kept},
        {"sweep failed", Download::SweepFailed, &kept},
        {"first pass cut", Download::FirstPassCut, &kept},
        {"first pass cut, no file", Download::FirstPassCut, &absent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(kept, std::ios::binary) << earlier;
        const bool sweep = c.download != Download::FirstPassCut;
        kzbsim::Instrument& sim = Start(SeriesKzb68, 5, sweep ? 40 : 4, sweep ? 7 : 0);
        sim.SetText(68, "2.5");
        if (c.download == Download::SweepFailed) sim.SetText(30, "lots");  // a setting it cannot read
        if (c.download == Download::FirstPassCut) {
            sim.SetHandler([](const std::string& command) -> std::optional<std::string> {
                if (command != kHarmonicsPassCommandText) return std::nullopt;
                return HarmonicsPassReply(4, 7);
            });
        }
        std::thread operatorHand;
        if (c.download == Download::SweepCancelled) {
            sim.SetSweepPolls(-1);
            operatorHand = std::thread([&sim] {
                const DWORD start = GetTickCount();
                while (GetTickCount() - start < kGenerousMs) {
                    HWND dialog = FindOwnWindow("#32770", "Download");
                    const auto commands = sim.Commands();
                    if (dialog && std::count(commands.begin(), commands.end(), "dav?") >= 2) {
                        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
                        return;
                    }
                    Sleep(20);
                }
            });
        }
        LogTo(*c.path);
        MessageBoxRecorder boxes;
        ToggleHarmonicsDownload(view_);  // a sweep returns when its dialog has closed
        if (operatorHand.joinable()) operatorHand.join();
        if (!sweep) {
            ASSERT_TRUE(PumpUntil([&] { return !boxes.shown.empty(); }));
        }
        EXPECT_EQ(RunState, RunIdle);
        if (c.path == &kept) {
            EXPECT_EQ(ReadFileBytes(kept), earlier);
        } else {
            EXPECT_EQ(GetFileAttributesA(absent.c_str()), INVALID_FILE_ATTRIBUTES);
        }
    }

    // The heading is the passes' own: the instrument's "Difference THD",
    // not what the configuration says meanwhile.
    kzbsim::Instrument& sim = Start(SeriesKzb68, 5, 4, 0);
    const int32_t angles = 6;
    SlotConfigs[0]->SetValueFromInt(99, &angles);
    LogTo(kept);
    ToggleHarmonicsDownload(view_);
    ASSERT_TRUE(PumpUntil([&] { return sim.HarmonicsPasses() >= 2; }));
    ToggleHarmonicsDownload(view_);
    const std::vector<std::string> lines = FileLines(kept);
    ASSERT_GE(lines.size(), 1u + 4 + 1);
    EXPECT_EQ(lines[0].rfind("Time,Harmonic,Frequency,PH1 V,PH1 V %,THD 1 V %,", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].find(",1,"), 12u) << lines[1];
}

// A pass identical to the one on show writes no CSV row, also when the
// chart (which notes in the record on show the range it chose) has drawn it.
TEST_F(HarmonicsViewWindow, APassLikeTheOneOnShowWritesNoCsvRow)
{
    const std::string csv = LogPassesTo("samepass");
    HarmonicsJob& job = CurrentHarmonicsJob;
    for (int k = 0; k < kFilledHarmonicBlocks; ++k) {
        job.record.blocks[k].peak = 230;
        for (int h = 0; h < 3; ++h) job.record.blocks[k].entries[h] = {230.f / (h + 1), 10.f, 10.f, 230.f / (h + 1)};
    }
    const size_t linesOfAPass = 3 + 1;  // a line per harmonic and an empty one

    SendMessageA(view_, WM_COMMAND, kHarmonicsPassCommand, 0);
    ASSERT_EQ(FileLines(csv).size(), 1 + linesOfAPass);
    DrawChart();
    ASSERT_NE(HarmonicsData[0].blocks[0].rangeIndex, 0u) << "the chart noted its range";

    job.passTaken = 0;
    SendMessageA(view_, WM_COMMAND, kHarmonicsPassCommand, 0);
    EXPECT_EQ(FileLines(csv).size(), 1 + linesOfAPass) << "the same pass again";
    EXPECT_EQ(job.passTaken.load(), 1) << "the worker is released all the same";

    job.record.blocks[2].entries[1].value = 1.f;
    SendMessageA(view_, WM_COMMAND, kHarmonicsPassCommand, 0);
    EXPECT_EQ(FileLines(csv).size(), 1 + 2 * linesOfAPass) << "a pass that differs";
    HarmonicsCsvPath[0] = '\0';
}

// A pass that comes in after another instrument was put on show (its
// worker outlasted STOP's wait, and the instrument buttons were free again)
// logs its own rows, not the pass on show; the table stays with the
// instrument on show.
TEST_F(HarmonicsViewWindow, APassOfAnInstrumentNoLongerOnShowLogsItsOwnRows)
{
    const std::string csv = LogPassesTo("otherslot");
    HarmonicsJob& job = CurrentHarmonicsJob;
    job.record.layout = HarmonicsComputation::Other;
    FillPass(HarmonicsData[1], 2, HarmonicsComputation::DifferenceThd);
    HarmonicsData[1].frequency = 60;
    CurrentSlotIndex = 1;
    ShowCurrentHarmonics();

    SendMessageA(view_, WM_COMMAND, kHarmonicsPassCommand, 0);
    EXPECT_EQ(HarmonicsData[0].harmonicCount, 3);
    const std::vector<std::string> lines = FileLines(csv);
    ASSERT_EQ(lines.size(), 1u + 3 + 1) << "a line per harmonic of the pass and an empty one";
    EXPECT_EQ(lines[1].find(",1,50.00000,"), 12u) << lines[1];
    EXPECT_EQ(lines[3].find(",3,150.00000,"), 12u) << lines[3];
    EXPECT_EQ(SendMessageA(GetDlgItem(view_, kHarmonicsList), LVM_GETITEMCOUNT, 0, 0), 2);
    HarmonicsCsvPath[0] = '\0';
    CurrentSlotIndex = 0;
}

// A pass whose rows cannot go into the CSV file (another program holds it,
// as a spreadsheet showing it does) is told, once while it lasts; the rows
// go in again once the file is free, and a later failure is told again.
TEST_F(HarmonicsViewWindow, PassRowsTheCsvFileDoesNotTakeAreTold)
{
    const std::string csv = LogPassesTo("heldcsv");
    HarmonicsJob& job = CurrentHarmonicsJob;
    const size_t linesOfAPass = 3 + 1;
    float value = 1.f;
    auto pass = [&] {  // a pass unlike the last, so that it is written
        job.record.blocks[0].entries[0].value = value++;
        job.passTaken = 0;
        SendMessageA(view_, WM_COMMAND, kHarmonicsPassCommand, 0);
    };
    auto hold = [&] {
        return CreateFileA(csv.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    };
    const std::string told = "The harmonics results could not be written to:\n" + csv;
    MessageBoxRecorder boxes;

    HANDLE held = hold();
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    pass();
    pass();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, told);
    EXPECT_EQ(boxes.shown[0].caption, "Error");
    EXPECT_EQ(job.passTaken.load(), 1) << "the worker goes on";
    CloseHandle(held);

    pass();
    EXPECT_EQ(FileLines(csv).size(), 1 + linesOfAPass);
    EXPECT_EQ(boxes.shown.size(), 1u);

    held = hold();
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    pass();
    CloseHandle(held);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].text, told);
    HarmonicsCsvPath[0] = '\0';
}

// A sweep that fails after one that succeeded leaves EXPORT nothing to send:
// not the earlier sweep's lines under the failed one's count.
TEST_F(HarmonicsViewWindow, AFailedSweepLeavesNothingToExport)
{
    kzbsim::Instrument& sim = Start(SeriesKzb68, 5, 40, 7);
    sim.SetText(68, "2.5");
    MessageBoxRecorder boxes;
    ToggleHarmonicsDownload(view_);
    ASSERT_EQ(sim.SweepsRead(), 1);
    ASSERT_EQ(FileLines(InterHarmonicsTempPath).size(), 7500u);

    sim.SetText(101, "300");
    sim.SetText(30, "lots");  // the sweep's settings cannot all be read
    boxes.shown.clear();
    ToggleHarmonicsDownload(view_);
    ASSERT_EQ(sim.SweepsRead(), 1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "The harmonics download failed: the instrument did not answer");
    EXPECT_EQ(GetFileAttributesA(InterHarmonicsTempPath), INVALID_FILE_ATTRIBUTES);

    boxes.shown.clear();
    SendMessageA(view_, WM_COMMAND, kHarmonicsExportButton, 0);  // EXPORT, behind the progress dialog
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "No results to pass to Excel yet");
    EXPECT_EQ(boxes.shown[0].caption, "Excel Export Error");
}

// EXPORT runs behind its progress dialog, which stands over the main window:
// that window takes no input until the export has ended, so a second press
// meanwhile starts nothing, and neither does a second EXPORT command that
// reaches the view. The export is held at its first message for as long as
// the test needs, as a long export holds.
TEST_F(HarmonicsViewWindow, EXPORTPressedAgainWhileItsExportRunsStartsNothing)
{
    const bool savedMode = InterHarmonicsMode;
    InterHarmonicsMode = true;
    CopyBounded(InterHarmonicsTempPath, (MakeTempFolder("exporttwice") + "TandrelInterHarmonics.DAT").c_str());
    InterHarmonicsFileLines = 40;  // no file there: the export stops at its first message
    HWND button = GetDlgItem(view_, kHarmonicsExportButton);
    // Posted: the export starts when this thread next handles its messages,
    // below, and its first message comes a second after that.
    ASSERT_TRUE(Press(button));
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> exports{0};
    SetMessageBoxHook([&](HWND, const char* text, const char*, UINT) {
        if (std::string(text) == "No results to pass to Excel yet") ++exports;
        WaitForSingleObject(release, 60000);
        return IDOK;
    });
    const auto waitFor = [](auto done) {
        const DWORD start = GetTickCount();
        while (!done() && GetTickCount() - start < kGenerousMs) Sleep(10);
        return done();
    };

    std::atomic<bool> handDone{false};
    HWND owner = nullptr;
    ::testing::AssertionResult secondPress = ::testing::AssertionFailure();
    int exportsMeanwhile = 0;
    std::thread operatorHand([&] {
        HWND dialog = nullptr;
        if (waitFor([&] { return exports.load() == 1 && (dialog = FindOwnWindow("#32770", "Download")) != nullptr; })) {
            owner = GetWindow(dialog, GW_OWNER);
            secondPress = Press(button);
            if (secondPress) waitFor([&] { return exports.load() > 1; });
            DWORD_PTR ignored;
            SendMessageTimeoutA(view_, WM_COMMAND, kHarmonicsExportButton, 0, SMTO_NORMAL, 5000, &ignored);
            exportsMeanwhile = exports.load();
        }
        SetEvent(release);
        // A dialog that its job's end missed is closed here, so that a
        // failure cannot hang the test.
        if (!waitFor([] { return FindOwnWindow("#32770", "Download") == nullptr; })) {
            while (HWND left = FindOwnWindow("#32770", "Download")) {
                PostMessageA(left, WM_COMMAND, kProgressFinished, 0);
                Sleep(200);
            }
        }
        handDone = true;
    });
    const bool ended = PumpUntil([&] { return handDone.load(); }, 3 * kGenerousMs);
    operatorHand.join();
    SetMessageBoxHook({});
    CloseHandle(release);
    InterHarmonicsMode = savedMode;
    InterHarmonicsTempPath[0] = '\0';
    InterHarmonicsFileLines = 0;

    ASSERT_TRUE(ended);
    EXPECT_EQ(owner, frame_) << "the progress dialog stands over the main window";
    EXPECT_FALSE(secondPress) << "EXPORT could be pressed while its export ran";
    EXPECT_EQ(exportsMeanwhile, 1) << "a second export started meanwhile";
    EXPECT_EQ(exports.load(), 1);
    EXPECT_TRUE(CanUse(button)) << "the main window takes input again after the export";
}

// A sweep whose file cannot be written says so, naming the file. Without
// this sweep's temporary file EXPORT has nothing to send, even while the
// file of an earlier sweep is still there.
TEST_F(HarmonicsViewWindow, ASweepFileThatCannotBeWrittenIsNamed)
{
    const std::string folder = MakeTempFolder("sweepunwritten");
    const std::string temp = folder + "TandrelInterHarmonics.DAT";
    const std::string csv = folder + "sweep.csv";
    const std::string noFolder = folder + "no such folder\\sweep.csv";
    const bool savedMode = InterHarmonicsMode;
    InterHarmonicsMode = true;
    CurrentHarmonicsJob.record.harmonicCount = 40;
    CurrentHarmonicsJob.record.frequency = 2.5;
    const struct {
        const char* what;
        bool tempHeld;
        std::string csvPath;
        std::string named;
        int lines;
    } cases[] = {{"temporary file held by another program", true, csv, temp, 0},
                 {"CSV file in a folder that does not exist", false, noFolder, noFolder, 40}};
    for (const auto& c : cases) {
        std::ofstream(temp) << "1,earlier sweep\n";
        InterHarmonicsFileLines = 30;
        CopyBounded(InterHarmonicsTempPath, temp.c_str());
        CopyBounded(HarmonicsCsvPath, c.csvPath.c_str());
        HANDLE held = c.tempHeld ? CreateFileA(temp.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)
                                 : INVALID_HANDLE_VALUE;
        MessageBoxRecorder boxes;
        SendMessageA(view_, WM_COMMAND, kInterHarmonicsEndCommand, 1);
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        ASSERT_EQ(boxes.shown.size(), 1u) << c.what;
        EXPECT_EQ(boxes.shown[0].text, "The inter-harmonics results could not be written to:\n" + c.named) << c.what;
        EXPECT_EQ(boxes.shown[0].caption, "Error");
        EXPECT_EQ(InterHarmonicsFileLines, c.lines) << c.what;

        boxes.shown.clear();
        if (c.lines == 0) {
            ASSERT_TRUE(FileExists(temp.c_str())) << "the earlier sweep's file is still there";
            SendMessageA(view_, WM_COMMAND, kHarmonicsExportButton, 0);  // EXPORT
            ASSERT_EQ(boxes.shown.size(), 1u) << c.what;
            EXPECT_EQ(boxes.shown[0].text, "No results to pass to Excel yet") << c.what;
        } else {
            EXPECT_EQ(FileLines(temp).size(), 7500u) << c.what;
        }
    }
    InterHarmonicsMode = savedMode;
    HarmonicsCsvPath[0] = '\0';
    InterHarmonicsTempPath[0] = '\0';
    InterHarmonicsFileLines = 0;
}

// A temporary folder whose path leaves no room for the file's name: the
// path is refused, never cut to another file's name, and a sweep says so.
TEST_F(HarmonicsViewWindow, ATemporaryPathTooLongIsRefusedNotCut)
{
    // 235 to 245 characters: room for the folder, not for the file's name.
    std::string longFolder = MakeTempFolder("longtemp");
    while (longFolder.size() < 235) longFolder += "longfolder\\";
    CreateFolderPath(longFolder.c_str());
    ASSERT_NE(GetFileAttributesA(longFolder.c_str()), INVALID_FILE_ATTRIBUTES);
    char saved[MAX_PATH] = "";
    const DWORD savedLength = GetEnvironmentVariableA("TMP", saved, sizeof saved);
    SetEnvironmentVariableA("TMP", longFolder.c_str());
    HWND second = CreateWindowExA(0, "QvTandrelHarmonicsWClass", nullptr, WS_CHILD, 0, 0, 10, 10, frame_, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);  // builds the path as the view's start does
    SetEnvironmentVariableA("TMP", savedLength ? saved : nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(InterHarmonicsTempPath, "");

    CurrentHarmonicsJob.record.harmonicCount = 40;
    HarmonicsCsvPath[0] = '\0';
    InterHarmonicsFileLines = 30;
    MessageBoxRecorder boxes;
    SendMessageA(second, WM_COMMAND, kInterHarmonicsEndCommand, 1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "The inter-harmonics results could not be written to:\n" + longFolder +
                                       "TandrelInterHarmonics.DAT (the path is too long)");
    EXPECT_EQ(InterHarmonicsFileLines, 0);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((longFolder + "*.*").c_str(), &found);
    int files = 0;
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++files;
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    EXPECT_EQ(files, 0) << "a file was written under a cut name";
    DestroyWindow(second);
}

// An instrument that answers its mode and then nothing: the download asks
// its first setting once, not three times, and says that nothing came
// (after the worker's reply time-out, shortened here).
TEST_F(HarmonicsViewWindow, ASilentInstrumentIsGivenUpAtTheFirstRead)
{
    kzbsim::Instrument& sim = Start(SeriesKzb68, 5, 10, 0);
    SetHarmonicsReplyTimeout(2000);
    sim.SetHandler([](const std::string& command) -> std::optional<std::string> {
        if (command == "config,101?") return std::string();  // never answered
        return std::nullopt;
    });
    MessageBoxRecorder boxes;
    ToggleHarmonicsDownload(view_);
    ASSERT_EQ(RunState, RunHarmonicsDownload);
    ASSERT_TRUE(PumpUntil([&] { return !boxes.shown.empty(); }, 3 * kGenerousMs));
    EXPECT_EQ(boxes.shown[0].text, "The harmonics download failed: the instrument did not answer");
    EXPECT_EQ(boxes.shown[0].caption, "Harmonic Mode");
    ASSERT_TRUE(LastCommandBecomes(sim, "hold,off"));
    const std::vector<std::string> commands = sim.Commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "config,101?"), 1);
    // The download ended with its worker: nothing shows it running.
    EXPECT_EQ(RunState, RunIdle);
    EXPECT_EQ(ButtonText(), "START");
}

// STOP waits for the worker, which may be in a read; the window goes on
// handling its messages meanwhile, under the wait cursor.
TEST_F(HarmonicsViewWindow, StoppingKeepsTheWindowAnswering)
{
    kzbsim::Instrument& sim = Start(SeriesKzb65, 5, 4, 1);
    ToggleHarmonicsDownload(view_);
    ASSERT_TRUE(PumpUntil([&] { return sim.HarmonicsPasses() >= 1; }));
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    const std::string pass = "newlock;freq?harmon?phases,series";
    sim.SetHandler([release, pass](const std::string& command) -> std::optional<std::string> {
        if (command == pass) WaitForSingleObject(release, 60000);  // answered when the test lets it
        return std::nullopt;
    });
    const auto passesAsked = [&] {
        const std::vector<std::string> commands = sim.Commands();
        return std::count(commands.begin(), commands.end(), pass);
    };
    const auto asked = passesAsked();
    ASSERT_TRUE(PumpUntil([&] { return passesAsked() > asked; }));
    WindowProbe probe;
    std::thread operatorHand([&] {
        while (RunState != RunIdle) Sleep(10);
        probe.Ask(kLongestUnansweredMs);  // handled only by a thread that pumps while STOP waits
        SetEvent(release);
    });
    ToggleHarmonicsDownload(view_);
    operatorHand.join();
    sim.SetHandler(nullptr);
    CloseHandle(release);
    EXPECT_TRUE(probe.answered) << "the window did not answer while STOP waited";
    EXPECT_TRUE(probe.waitCursor);
    EXPECT_EQ(RunState, RunIdle);
    EXPECT_EQ(ButtonText(), "START");
}

// STOP that finds the worker still in a read leaves the instrument to it
// until it ends: a new START says so and asks the instrument nothing, and
// no other job takes the slot meanwhile.
TEST_F(HarmonicsViewWindow, AWorkerThatOutlastsStopKeepsItsInstrumentUntilItEnds)
{
    kzbsim::Instrument& sim = Start(SeriesKzb65, 5, 4, 1);
    SetHarmonicsReplyTimeout(60000);
    HarmonicsStopWaitMs = 300;
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    sim.SetHandler([release](const std::string& command) -> std::optional<std::string> {
        if (command == kHarmonicsPassCommandText) WaitForSingleObject(release, 60000);  // answered when let
        return std::nullopt;
    });
    MessageBoxRecorder boxes;
    ToggleHarmonicsDownload(view_);
    ASSERT_TRUE(PumpUntil([&] { return CountOf(sim, kHarmonicsPassCommandText) >= 1; }));
    ToggleHarmonicsDownload(view_);  // STOP, while the worker waits for the pass
    EXPECT_EQ(RunState, RunIdle);
    EXPECT_EQ(ButtonText(), "START");
    EXPECT_TRUE(IsSlotBusy(0)) << "the worker still holds its instrument";

    ToggleHarmonicsDownload(view_);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
              "The last harmonics download has not ended yet: the instrument still keeps it busy.\n\n"
              "Please try again in a moment.");
    EXPECT_EQ(boxes.shown[0].caption, "Harmonic Mode");
    EXPECT_EQ(RunState, RunIdle);
    EXPECT_EQ(CountOf(sim, "config,1?"), 1) << "only the first START asked the mode";

    SetEvent(release);
    EXPECT_TRUE(PumpUntil([] { return !IsSlotBusy(0) && !InstrumentSlots[0].linkOpen; }));
    // The worker lets go of the slot and the link a moment before its
    // thread has ended; START in that moment rightly says to try again.
    EXPECT_TRUE(PumpUntil([] { return !WorkerRuns(CurrentHarmonicsJob.thread); }));
    sim.SetHandler(nullptr);
    CloseHandle(release);
    ToggleHarmonicsDownload(view_);
    EXPECT_EQ(RunState, RunHarmonicsDownload) << "once the worker has ended, START starts again";
}

// START that finds its instrument held by another job (a capture whose
// thread outlasted its STOP) says so and asks nothing.
TEST_F(HarmonicsViewWindow, StartWhileAnotherJobHoldsTheInstrumentSaysSo)
{
    kzbsim::Instrument& sim = Start(SeriesKzb68, 5, 10, 0);
    SlotJob other(0);
    MessageBoxRecorder boxes;
    ToggleHarmonicsDownload(view_);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
              "The instrument is still busy with another download or capture.\n\nPlease try again in a moment.");
    EXPECT_EQ(boxes.shown[0].caption, "Harmonic Mode");
    EXPECT_EQ(RunState, RunIdle);
    EXPECT_EQ(ButtonText(), "START");
    EXPECT_EQ(CountOf(sim, "config,1?"), 0);
}

// START asks the mode (and the time-based layout's harmonic count) on a link
// it opens, handling the window's messages meanwhile.
TEST_F(HarmonicsViewWindow, StartKeepsTheWindowAnsweringWhileItAsks)
{
    kzbsim::Instrument& sim = Start(SeriesKzb68, 2, 10, 0);
    WindowProbe probe;
    sim.SetHandler([&probe](const std::string& command) -> std::optional<std::string> {
        if (command == "config,1?") probe.Ask(5000);  // handled only by a thread that pumps meanwhile
        return std::nullopt;
    });
    MessageBoxRecorder boxes;
    ToggleHarmonicsDownload(view_);
    sim.SetHandler(nullptr);
    EXPECT_TRUE(probe.answered) << "the window did not answer while START asked the mode";
    EXPECT_TRUE(probe.waitCursor);
    EXPECT_EQ(RunState, RunIdle);
}

class HarmonicsOverEachLink : public HarmonicsViewWindow, public ::testing::WithParamInterface<HarmonicsLink> {
protected:
    void SetUp() override
    {
        if (GetParam() == HarmonicsLink::Com && ProgramComPort(TestGroup::Views).empty())
            GTEST_SKIP() << "no COM port pair";
        HarmonicsViewWindow::SetUp();
    }
    kzbsim::Instrument& StartOnLink(int mode, int harmonics, int computation)
    {
        return Start(SeriesKzb68, mode, harmonics, computation, GetParam());
    }
};

// START's reads give an instrument that is silent, or slower than their
// short time-out, up at the first try, also on a COM port (which an open
// gives a time-out of its own), and say so; nothing starts, and every later
// read of a LAN link finds its time-out as it was.
TEST_P(HarmonicsOverEachLink, StartGivesASilentOrSlowInstrumentUpAtItsFirstRead)
{
    const struct {
        const char* what;
        int mode;            // the instrument's
        bool timeBased;      // "Log to .CSV" in the time-based layout: the count is asked too
        const char* unanswered;
        int lateMs;          // every reply comes this late (0: on time)
        const char* message;
    } cases[] = {
        {"silent", 5, false, "config,1?", 0, "No response from the instrument"},
        {"silent count", 5, true, "config,101?", 0, "No response from the instrument"},
        {"not in mode", 2, false, nullptr, 0, "The connected KZB is not in Harmonic Analyzer mode"},
        {"slow", 5, false, nullptr, 2500, "No response from the instrument"},
    };
    const std::string csv = MakeTempFolder("harmstart") + "start.csv";
    for (const auto& c : cases) {
        kzbsim::Instrument& sim = StartOnLink(c.mode, 10, 1);
        const std::string unanswered = c.unanswered ? c.unanswered : "";
        sim.SetHandler([unanswered](const std::string& command) -> std::optional<std::string> {
            if (command == unanswered) return std::string();  // never answered
            return std::nullopt;
        });
        if (c.lateMs) sim.SetFault(kzbsim::Fault::Late, c.lateMs);
        CheckDlgButton(view_, kHarmonicsLogCsvCheck, c.timeBased ? BST_CHECKED : BST_UNCHECKED);
        SetDlgItemTextA(view_, kHarmonicsCsvEdit, csv.c_str());
        TimeBasedHarmonicsCsv = c.timeBased;
        DeleteFileA(csv.c_str());
        MessageBoxRecorder boxes;
        ToggleHarmonicsDownload(view_);
        ASSERT_EQ(boxes.shown.size(), 1u) << c.what;
        EXPECT_EQ(boxes.shown[0].text, c.message) << c.what;
        EXPECT_EQ(boxes.shown[0].caption, "Harmonic Mode") << c.what;
        EXPECT_EQ(RunState, RunIdle) << c.what;
        EXPECT_EQ(ButtonText(), "START") << c.what;
        EXPECT_EQ(CountOf(sim, "config,1?"), 1) << c.what;
        EXPECT_EQ(CountOf(sim, "config,101?"), c.timeBased ? 1 : 0) << c.what;
        EXPECT_EQ(CountOf(sim, kHarmonicsPassCommandText), 0) << c.what;
        EXPECT_EQ(GetFileAttributesA(csv.c_str()), INVALID_FILE_ATTRIBUTES) << c.what;
        EXPECT_EQ(InstrumentSlots[0].linkOpen, 0) << c.what;
        EXPECT_EQ(LanReplyTimeout.load(), 5000u) << c.what;
    }
    TimeBasedHarmonicsCsv = false;
}

// An instrument that stops answering in the middle of a download, or sends
// a block of the wrong length, is given up at that reply: the download ends
// (its link closed, the button back to START) and the operator is told.
TEST_P(HarmonicsOverEachLink, ADownloadWhoseInstrumentStopsAnsweringEndsAndSaysSo)
{
    SetHarmonicsReplyTimeout(1000);
    enum class Fault { FallsSilent, SilentFromBandwidth, CutBlock, ShortBlock };
    for (Fault fault : {Fault::FallsSilent, Fault::SilentFromBandwidth, Fault::CutBlock, Fault::ShortBlock}) {
        kzbsim::Instrument& sim = StartOnLink(5, 4, 1);
        if (fault == Fault::SilentFromBandwidth) {
            // Not taken for a series without the setting: nothing more is asked.
            auto silent = std::make_shared<std::atomic<bool>>(false);
            sim.SetHandler([silent](const std::string& command) -> std::optional<std::string> {
                if (command == "config,31?") *silent = true;
                if (*silent) return std::string();
                return std::nullopt;
            });
        } else if (fault != Fault::FallsSilent) {
            const bool cut = fault == Fault::CutBlock;
            sim.SetHandler([cut](const std::string& command) -> std::optional<std::string> {
                if (command != kHarmonicsPassCommandText) return std::nullopt;
                return HarmonicsPassReply(4, cut ? 6 : 7, cut);
            });
        }
        MessageBoxRecorder boxes;
        ToggleHarmonicsDownload(view_);
        ASSERT_EQ(RunState, RunHarmonicsDownload);
        size_t before = 0;
        if (fault == Fault::FallsSilent) {
            ASSERT_TRUE(PumpUntil([&] { return sim.HarmonicsPasses() >= 2; }));
            sim.SetFault(kzbsim::Fault::Silent);
            before = sim.Commands().size();
        }
        ASSERT_TRUE(PumpUntil([&] { return !boxes.shown.empty(); })) << static_cast<int>(fault);
        EXPECT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, "Harmonic Mode");
        EXPECT_EQ(RunState, RunIdle);
        EXPECT_EQ(ButtonText(), "START");
        EXPECT_EQ(InstrumentSlots[0].linkOpen, 0);
        ASSERT_TRUE(LastCommandBecomes(sim, "hold,off"));
        // The pass that went unanswered, or came wrong, was the last asked.
        if (fault == Fault::FallsSilent) {
            const std::vector<std::string> commands = sim.Commands();
            const std::vector<std::string> tail(commands.begin() + static_cast<long>(before), commands.end());
            EXPECT_EQ(tail, (std::vector<std::string>{kHarmonicsPassCommandText, "hold,off"}));
        } else if (fault == Fault::SilentFromBandwidth) {
            const std::vector<std::string> commands = sim.Commands();
            ASSERT_GE(commands.size(), 2u);
            EXPECT_EQ(std::vector<std::string>(commands.end() - 2, commands.end()),
                      (std::vector<std::string>{"config,31?", "hold,off"}));
        } else {
            EXPECT_EQ(CountOf(sim, kHarmonicsPassCommandText), 1);
        }
        if (fault == Fault::ShortBlock) {
            EXPECT_EQ(boxes.shown[0].text,
                      "The harmonics download has stopped: the instrument sent an incomplete harmonics table");
        }
    }
}

// Distortion replies that miss their time-out give their blocks no figure
// and keep the pass: the instrument answers phase 1's query of the first
// pass, then none of the others, or the others only long after (after the
// drain, as the next pass waits for its own replies). The download goes
// on, and the next passes carry the frequency and every figure again. The
// instrument is told to drop what it may still send.
TEST_P(HarmonicsOverEachLink, DistortionRepliesThatMissTheirTimeOutGiveNoFigureAndKeepThePass)
{
    const struct {
        const char* what;
        int lateMs;  // phase 2's reply of the first pass comes this late, the others after it; 0: never
    } cases[] = {{"never answered", 0}, {"answered late", 1500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kzbsim::Instrument& sim = StartOnLink(5, 4, 0);  // "Difference THD"
        if (c.lateMs > 0) {
            sim.SetFault(kzbsim::Fault::Late, c.lateMs);
            sim.LimitFault("harmon,phase2?", 1);
        } else {
            auto round = std::make_shared<std::atomic<int>>(0);
            sim.SetHandler([round](const std::string& command) -> std::optional<std::string> {
                if (command == "harmon,phase2?") ++*round;
                const bool later =
                    command == "harmon,phase2?" || command == "harmon,phase3?" || command == "harmon,neutral?";
                if (later && *round == 1) return std::string();  // never answered
                return std::nullopt;
            });
        }
        const std::string csv = MakeTempFolder("harmthd") + "thd.csv";
        LogTo(csv);
        MessageBoxRecorder boxes;
        ToggleHarmonicsDownload(view_);
        ASSERT_TRUE(PumpUntil([&] { return sim.HarmonicsPasses() >= 3 || !boxes.shown.empty(); }));
        EXPECT_TRUE(boxes.shown.empty()) << (boxes.shown.empty() ? "" : boxes.shown[0].text);
        EXPECT_EQ(RunState, RunHarmonicsDownload);
        EXPECT_EQ(ButtonText(), "STOP");
        ToggleHarmonicsDownload(view_);
        const std::string received = sim.Received();
        const size_t queried = received.find("harmon,neutral?");
        ASSERT_NE(queried, std::string::npos);
        const size_t nextPass = received.find(kHarmonicsPassCommandText, queried);
        ASSERT_NE(nextPass, std::string::npos);
        EXPECT_NE(received.substr(queried, nextPass - queried).find('\x14'), std::string::npos)
            << "the instrument was told to drop the rest";

        // Harmonic 1's line of the first two passes (5 lines a pass): its
        // frequency, field 2, and the distortion of channel k, field 5 + 3k.
        const std::vector<std::string> lines = FileLines(csv);
        ASSERT_GE(lines.size(), 1u + 2 * 5);
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<std::string> fields;
            std::stringstream line(lines[1 + 5 * pass]);
            for (std::string field; std::getline(line, field, ',');) fields.push_back(field);
            ASSERT_GE(fields.size(), 3u + 3 * 7);
            EXPECT_EQ(fields[2], StringPrintf("%.5lf", kzbsim::HarmonicsFrequency())) << "pass " << pass;
            for (int k = 0; k < kFilledHarmonicBlocks; ++k) {
                const bool answered = pass > 0 || k < 2;
                EXPECT_EQ(fields[5 + 3 * k], StringPrintf("%.3lf", answered ? kzbsim::DistortionFigure(k) : 0.0))
                    << "pass " << pass << ", channel " << k;
            }
        }
    }
}

// A pass or a sweep given up part-way through its blocks (the instrument
// slow, the rest of its reply still to come), or a pass stopped there, is
// given up as Cancel gives it up: after the blocks were asked for, the
// control byte tells the instrument to drop the rest before the download's
// last words.
TEST_P(HarmonicsOverEachLink, AnExchangeGivenUpPartWayTellsTheInstrumentToDropTheRest)
{
    const struct {
        const char* what;
        int harmonics, computation;  // computation 7: a sweep
        const char* blocks;          // the command whose reply stalls half-way
        bool stop;                   // STOP while it stalls (the rest comes before the reply time-out)
    } cases[] = {
        {"pass", 4, 1, kHarmonicsPassCommandText, false},
        {"sweep", 40, 7, "harmon,phases,series?", false},
        {"pass stopped", 4, 1, kHarmonicsPassCommandText, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kzbsim::Instrument& sim = StartOnLink(5, c.harmonics, c.computation);
        sim.SetText(68, "2.5");
        sim.SetFault(kzbsim::Fault::SplitPause, c.stop ? 500 : 3000);
        sim.LimitFault(c.blocks);
        SetHarmonicsReplyTimeout(c.stop ? 20000 : 1000);
        MessageBoxRecorder boxes;
        ToggleHarmonicsDownload(view_);  // a sweep returns when its dialog has closed
        if (c.stop) {
            ASSERT_TRUE(PumpUntil([&] { return CountOf(sim, c.blocks) >= 1; }));
            ToggleHarmonicsDownload(view_);
            EXPECT_EQ(ButtonText(), "START");
            EXPECT_TRUE(boxes.shown.empty());
        } else {
            ASSERT_TRUE(PumpUntil([&] { return !boxes.shown.empty(); }));
            EXPECT_EQ(boxes.shown[0].caption, "Harmonic Mode");
        }
        ASSERT_TRUE(LastCommandBecomes(sim, "hold,off"));
        const std::string received = sim.Received();
        const size_t asked = received.rfind(std::string(c.blocks) + "\n");
        ASSERT_NE(asked, std::string::npos);
        const size_t dropped = received.find('\x14', asked);
        ASSERT_NE(dropped, std::string::npos) << "the instrument was not told to drop the rest";
        EXPECT_NE(received.find("hold,off", dropped), std::string::npos);
        EXPECT_EQ(InstrumentSlots[0].linkOpen, 0);
    }
}

// Cancel while the sweep's blocks come in ends the download at the next
// block: the instrument is told to drop the rest, nothing is written and
// nothing claims the sweep was downloaded.
TEST_P(HarmonicsOverEachLink, CancelWhileTheSweepComesInEndsItAtTheNextBlock)
{
    kzbsim::Instrument& sim = StartOnLink(5, 40, 7);
    sim.SetText(68, "2.5");
    SetHarmonicsReplyTimeout(60000);
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    sim.SetHandler([release](const std::string& command) -> std::optional<std::string> {
        if (command == "harmon,phases,series?") WaitForSingleObject(release, 60000);  // the blocks come when let
        return std::nullopt;
    });
    DeleteFileA(InterHarmonicsTempPath);
    std::thread operatorHand([&] {
        const DWORD start = GetTickCount();
        bool cancelled = false;
        while (GetTickCount() - start < kGenerousMs) {
            HWND dialog = FindOwnWindow("#32770", "Download");
            char status[64] = "";
            if (dialog) GetDlgItemTextA(dialog, IDC_PROGRESS_STATUS, status, sizeof status);
            if (!cancelled && std::string(status) == "Downloading Results...") {
                PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
                cancelled = true;
            }
            if (cancelled && RunState == RunIdle) break;
            Sleep(20);
        }
        SetEvent(release);
    });
    MessageBoxRecorder boxes;
    ToggleHarmonicsDownload(view_);  // returns when the dialog has closed
    operatorHand.join();
    sim.SetHandler(nullptr);
    CloseHandle(release);
    EXPECT_EQ(RunState, RunIdle);
    EXPECT_TRUE(boxes.shown.empty()) << "a cancelled sweep is no failure, nor downloaded: "
                                     << (boxes.shown.empty() ? "" : boxes.shown[0].text);
    EXPECT_EQ(GetFileAttributesA(InterHarmonicsTempPath), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(LastCommandBecomes(sim, "hold,off"));
    // After the blocks were asked for, the control byte told the instrument
    // to drop what it was sending.
    const std::string received = sim.Received();
    const size_t asked = received.find("harmon,phases,series?");
    ASSERT_NE(asked, std::string::npos);
    EXPECT_NE(received.find('\x14', asked), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Links, HarmonicsOverEachLink, ::testing::Values(HarmonicsLink::Lan, HarmonicsLink::Com),
                         [](const ::testing::TestParamInfo<HarmonicsLink>& info) {
                             return std::string(LinkName(info.param));
                         });


}  // namespace

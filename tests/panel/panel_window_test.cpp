// The panel window under a stand-in main window: page dispatch, the
// Acquisition page's grid, the command wiring and the Mode write to a
// simulated instrument.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/control_ids.h"
#include "base/seams.h"
#include "config/instrument_config.h"
#include "frame/commands.h"
#include "frame/controls.h"
#include "frame/layout.h"
#include "frame/main_window.h"
#include "kzbsim/kzbsim.h"
#include "link/connection.h"
#include "link/lan.h"
#include "link/link.h"
#include "link/slots.h"
#include "logging/run_state.h"
#include "logging/scheduler.h"
#include "panel/config_panel.h"
#include "panel/group_panels.h"
#include "resources/resource_ids.h"
#include "support/press.h"
#include "support/test_env.h"

namespace {

// The Oscilloscope page's rows in every group but the KZB62.
const std::vector<std::string> kScopeLabels = {"Mode", "Timebase", "Trigger Reference", "Trigger Level",
                                               "Trigger Type", "Trigger Polarity", "Trigger HF Reject",
                                               "Pretrigger", "Cursors", "Trace"};

std::string TextOf(HWND window)
{
    char text[256] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

class PanelWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstanceHandle = GetModuleHandleA(nullptr);
        WNDCLASSA cls{};
        cls.lpfnWndProc = ConfigWndProc;
        cls.hInstance = InstanceHandle;
        cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        cls.lpszClassName = "QvTandrelConfigWClass";
        RegisterClassA(&cls);  // already registered by an earlier test: fine

        PrepareControlTables();
        main_ = CreateWindowExA(0, "Static", "panel", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 1024, 200,
                                nullptr, nullptr, InstanceHandle, nullptr);
        ASSERT_NE(main_, nullptr);
        MainControls[MainConfigPanel].parent = main_;
        ASSERT_NE(CreateControlWindow(MainControls[MainConfigPanel]), nullptr);
        panel_ = GetConfigWindow();
        ShowWindow(panel_, SW_SHOW);
        CreateControlTable(panel_, ConfigPanelControls, kConfigPanelControlCount);
        CreateUiFonts();
        ShowControlTable(ConfigPanelControls, kConfigPanelControlCount);

        savedSlot_ = InstrumentSlots[0];
        std::memset(&InstrumentSlots[0], 0, sizeof(InstrumentSlot));
        InstrumentSlots[0].seriesCode = SeriesKzb68;
        InstrumentSlots[0].phaseCount = 3;
        InstrumentSlots[0].tcpSocket = static_cast<uint32_t>(-1);
        InstrumentSlots[0].serialPort = INVALID_HANDLE_VALUE;
        CurrentSlotIndex = 0;
        Kzb68xxConfigs[0] = kzb_cfg_68xx();
        SlotConfigs[0] = &Kzb68xxConfigs[0];
        ForgetModeWrites();
        ConfigPageIndex = 0;
        RangeSubpage = 0;
        InvalidateConfigPages(nullptr);
    }

    void TearDown() override
    {
        if (main_) DestroyWindow(main_);
        for (const ControlTable& table : AllControlTables)
            for (int i = 0; i < table.count; ++i) table.records[i].window = table.records[i].parent = nullptr;
        for (int page = 0; page < kConfigPageCount; ++page) DestroyPageWindows(page);
        ClearConfigGrid();
        InstrumentSlots[0] = savedSlot_;
        Pump();
    }

    // The slot holds an instrument of another series, with a fresh
    // configuration object of its class.
    void UseSeries(uint32_t seriesCode, int phases)
    {
        InstrumentSlots[0].seriesCode = seriesCode;
        InstrumentSlots[0].phaseCount = phases;
        switch (SeriesGroupOf(seriesCode)) {
        case SeriesGroup::Kzb65:
            Kzb65xxConfigs[0] = kzb_cfg_65xx();
            SlotConfigs[0] = &Kzb65xxConfigs[0];
            break;
        case SeriesGroup::Kzb62:
            Kzb62xxConfigs[0] = kzb_cfg_62xx();
            SlotConfigs[0] = &Kzb62xxConfigs[0];
            break;
        case SeriesGroup::Kzb61:
            Kzb61xxConfigs[0] = kzb_cfg_61xx();
            SlotConfigs[0] = &Kzb61xxConfigs[0];
            break;
        case SeriesGroup::Kzb64:
            Kzb64xxConfigs[0] = kzb_cfg_64xx();
            Kzb64xxConfigs[1] = kzb_cfg_64xx();
            SlotConfigs[0] = &Kzb64xxConfigs[CurrentScreenGroup];
            break;
        default:
            Kzb68xxConfigs[0] = kzb_cfg_68xx();
            SlotConfigs[0] = &Kzb68xxConfigs[0];
            break;
        }
        InvalidateConfigPages(nullptr);
    }

    // A simulated instrument of the slot's series on loopback, the slot
    // connected to it.
    void Connect()
    {
        const int series = static_cast<int>(InstrumentSlots[0].seriesCode);
        sim_ = std::make_unique<kzbsim::Instrument>(series);
        const std::string ip = TestIpAddress(TestGroup::Panel, 1);
        ASSERT_TRUE(sim_->ListenTcp(ip));
        InstrumentSlots[0].interfaceType = InterfaceLan;
        std::strcpy(InstrumentSlots[0].ipAddress, ip.c_str());
        std::strcpy(InstrumentSlots[0].identity, kzbsim::IdentityFor(series).c_str());
        InstrumentSlots[0].connected = 1;
    }

    void Set(int param, int value)
    {
        int32_t v = value;
        SlotConfigs[0]->SetValueFromInt(param, &v);
    }

    // How a page is reached: its button, the Advanced Options button of the
    // Acquisition page, the MODE button with a Mode value, or the Power
    // Analyzer's More Options.
    enum class Via { Button, Advanced, Mode, More };
    struct PageShow {
        const char* shot;
        Via via;
        int key;  // the button, or the Mode value
        std::vector<std::pair<int, int>> presets;  // (parameter, value)
        const char* title;
        std::vector<std::string> labels;
    };

    void ShowVia(Via via, int key)
    {
        switch (via) {
        case Via::Button: Command(key, BN_CLICKED); break;
        case Via::Advanced:
            Command(kAcquButton, BN_CLICKED);
            Command(kAdvancedButton, BN_CLICKED);
            break;
        case Via::Mode: ShowMode(key); break;
        case Via::More:
            ShowMode(2);
            Command(kAdvancedButton, BN_CLICKED);
            break;
        }
    }

    // Each page shows its title and rows on the grid, without a message;
    // each is photographed.
    void ExpectPages(const std::vector<PageShow>& pages)
    {
        for (const PageShow& page : pages) {
            SCOPED_TRACE(page.shot);
            for (auto [param, value] : page.presets) Set(param, value);
            MessageBoxRecorder boxes;
            ShowVia(page.via, page.key);
            EXPECT_TRUE(boxes.shown.empty());
            EXPECT_EQ(TextOf(FindControl(kPanelTitle)), page.title);
            EXPECT_EQ(PlacedLabels(), page.labels);
            ExpectOnGridWithoutOverlap();
            Shoot(page.shot);
        }
    }

    // The operator picks entry index of a page's box.
    void Choose(int pageId, int slot, int index)
    {
        HWND box = PageControl(pageId, slot);
        SendMessageA(box, CB_SETCURSEL, index, 0);
        Command(ConfigControlIdBase(pageId) + slot, CBN_SELENDOK, box);
    }

    std::string ItemText(HWND box, int index) const
    {
        char text[64] = "";
        SendMessageA(box, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
        return text;
    }

    std::vector<std::string> ModeWrites() const
    {
        std::vector<std::string> writes;
        for (const std::string& line : sim_->Commands())
            if (line.rfind("config,1,", 0) == 0) writes.push_back(line);
        return writes;
    }

    // The instrument takes no setting write (it does not answer the status
    // query that ends one), or takes them all again.
    void LeaveWritesUnanswered(bool unanswered)
    {
        sim_->SetHandler([unanswered](const std::string& command) -> std::optional<std::string> {
            if (unanswered && command == "*esr?") return std::string();
            return std::nullopt;
        });
    }

    void SetMode(int mode)
    {
        int32_t value = mode;
        SlotConfigs[0]->SetValueFromInt(1, &value);
    }

    // The page of a Mode, through the MODE button.
    void ShowMode(int mode)
    {
        SetMode(mode);
        Command(kModeButton, BN_CLICKED);
    }

    void Command(int id, int code, HWND control = nullptr)
    {
        SendMessageA(panel_, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
    }

    // The windows placed in the grid, with their rectangles in the panel.
    struct Placed {
        HWND window;
        RECT rect;
        bool label;
    };
    std::vector<Placed> PlacedWindows() const
    {
        std::vector<Placed> placed;
        for (int cell = 0; cell < kGridCellCount; ++cell) {
            HWND window = ConfigGridCells[cell].window;
            if (!window || !IsWindowVisible(window)) continue;
            RECT r{};
            GetWindowRect(window, &r);
            // An up-down takes the right end of its control's cell.
            if (HWND buddy = ConfigGridCells[cell].buddy) {
                RECT b{};
                GetWindowRect(buddy, &b);
                UnionRect(&r, &r, &b);
            }
            MapWindowPoints(nullptr, panel_, reinterpret_cast<POINT*>(&r), 2);
            placed.push_back({window, r, cell < kGridRowCount});
        }
        return placed;
    }

    // Every visible label and control of the panel's pages lies on a grid
    // cell and overlaps no other.
    void ExpectOnGridWithoutOverlap()
    {
        std::vector<Placed> placed = PlacedWindows();
        for (const Placed& p : placed) {
            bool onCell = false;
            for (int point = 0; point < kGridCellCount; ++point) {
                const GridPoint o = ConfigGridOrigins[point];
                // A combo box keeps the height of its selection field; an
                // up-down may end a border short of the cell.
                const int width = p.rect.right - p.rect.left;
                if (p.rect.left == o.x && p.rect.top == o.y && width <= ConfigCellSize.x &&
                    width >= ConfigCellSize.x - 4 && p.rect.bottom - p.rect.top <= 25 &&
                    (point < kGridRowCount) == p.label)
                    onCell = true;
            }
            EXPECT_TRUE(onCell) << TextOf(p.window) << " at " << p.rect.left << "," << p.rect.top << " to " << p.rect.right << "," << p.rect.bottom;
        }
        for (size_t i = 0; i < placed.size(); ++i)
            for (size_t j = i + 1; j < placed.size(); ++j) {
                RECT overlap;
                EXPECT_FALSE(IntersectRect(&overlap, &placed[i].rect, &placed[j].rect))
                    << TextOf(placed[i].window) << " / " << TextOf(placed[j].window);
            }
        // No page window outside the grid is showing.
        for (HWND child = GetWindow(panel_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            const int id = GetDlgCtrlID(child);
            if (!IsWindowVisible(child) || (id >= kPanelHeader && id <= kAdvancedButton)) continue;
            const bool inGrid =
                std::any_of(placed.begin(), placed.end(), [&](const Placed& p) { return p.window == child; }) ||
                std::any_of(std::begin(ConfigGridCells), std::end(ConfigGridCells),
                            [&](const ConfigGridCell& c) { return c.buddy == child; });
            EXPECT_TRUE(inGrid) << "visible outside the grid: id " << id << " " << TextOf(child);
        }
    }

    // The panel as it shows now, painted first, saved beside the tests.
    void Shoot(const std::string& name)
    {
        RedrawWindow(main_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        Pump();
        EXPECT_TRUE(SaveWindowScreenshot(main_, TestExecutableFolder() + name + ".bmp"));
    }

    std::vector<std::string> PlacedLabels() const
    {
        std::vector<std::string> labels;
        for (int row = 0; row < kGridRowCount; ++row)
            if (HWND label = ConfigGridCells[row].window) labels.push_back(TextOf(label));
        return labels;
    }

    HWND main_ = nullptr;
    HWND panel_ = nullptr;
    InstrumentSlot savedSlot_{};
    std::unique_ptr<kzbsim::Instrument> sim_;
};

TEST_F(PanelWindow, AcquisitionPageIsBuiltOnceOnTheGrid)
{
    int32_t wiring = 6;  // "3 Phase 2 Wattmeter + Phase 3"
    SlotConfigs[0]->SetValueFromInt(82, &wiring);
    ConfigPageIndex = 0;
    ShowConfigPage(panel_);
    EXPECT_EQ(TextOf(FindControl(kPanelTitle)), "Configuration: Acquisition Control");
    EXPECT_EQ(TextOf(FindControl(kAdvancedButton)), "Advanced Options >");
    EXPECT_TRUE(IsWindowVisible(FindControl(kAdvancedButton)));
    EXPECT_EQ(ConfigPageIndex, 0);
    const std::vector<std::string> expected = {"Wiring", "Speed", "Smoothing", "Smoothing Response",
                                               "Frequency Reference", "Frequency Reference",
                                               "Phase Angle reference", "Phase 3 Reference", "Frequency Filter",
                                               "Low Frequency"};
    EXPECT_EQ(PlacedLabels(), expected);
    // The phase list leaves out the wiring's separate third phase.
    HWND phase = PageControl(PageAcqu, 8);
    EXPECT_EQ(SendMessageA(phase, CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageA(PageControl(PageAcqu, 0), CB_GETCURSEL, 0, 0), 6);
    ExpectOnGridWithoutOverlap();
    Shoot("panel_acquisition");

    // A second show reuses the windows; invalidating makes new ones and the
    // old ones go.
    HWND wiringBox = PageControl(PageAcqu, 0);
    ShowConfigPage(panel_);
    EXPECT_EQ(PageControl(PageAcqu, 0), wiringBox);
    InvalidateConfigPages(panel_);
    EXPECT_NE(PageControl(PageAcqu, 0), wiringBox);
    EXPECT_FALSE(IsWindow(wiringBox));
    EXPECT_EQ(GetDlgCtrlID(PageControl(PageAcqu, 0)), 25000);
    ExpectOnGridWithoutOverlap();

    // An index outside 0 to 9 shows nothing.
    SetWindowTextA(FindControl(kPanelTitle), "unchanged");
    ConfigPageIndex = 10;
    ShowConfigPage(panel_);
    EXPECT_EQ(TextOf(FindControl(kPanelTitle)), "unchanged");
}

TEST_F(PanelWindow, SelectionsAndEditsReachTheConfiguration)
{
    ShowConfigPage(panel_);
    HWND speed = PageControl(PageAcqu, 1);
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(PlacedLabels().size(), 8u);
    SendMessageA(speed, CB_SETCURSEL, 5, 0);  // "Window"
    Command(25001, CBN_SELENDOK, speed);
    EXPECT_EQ(SlotConfigs[0]->GetParameterInfo(13).value, 5);
    // Re-laid out: the Window field is now the third row.
    EXPECT_EQ(ConfigGridCells[kGridRowCount + 2].window, PageControl(PageAcqu, 2));
    ExpectOnGridWithoutOverlap();

    // Typing into the field stores its text.
    ASSERT_TRUE(TypeKeys(PageControl(PageAcqu, 2), "250"));
    EXPECT_EQ(std::string(SlotConfigs[0]->GetParameterInfo(12).text), "250");
    // A text that would change the command line is refused once, and the
    // field shows the stored text again.
    {
        MessageBoxRecorder boxes;
        ASSERT_TRUE(TypeKeys(PageControl(PageAcqu, 2), ",", 1, 1));
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, "Incorrect Value");
        EXPECT_EQ(boxes.shown[0].owner, panel_);
        EXPECT_EQ(TextOf(PageControl(PageAcqu, 2)), "250");
        EXPECT_EQ(std::string(SlotConfigs[0]->GetParameterInfo(12).text), "250");
    }

    // The page buttons build their pages; a button of no page goes to the
    // default procedure; a disabled id of no page is ignored.
    Command(kMathsButton, BN_CLICKED);
    EXPECT_EQ(ConfigPageIndex, 0);
    Command(25015, CBN_SELENDOK);

    // From another thread the page is built by the panel's own thread.
    InvalidateConfigPages(nullptr);
    HWND before = PageControl(PageAcqu, 0);
    std::thread other([this] { InvalidateConfigPages(panel_); });
    other.join();
    EXPECT_EQ(PageControl(PageAcqu, 0), before);
    Pump();
    ASSERT_NE(PageControl(PageAcqu, 0), before);
    EXPECT_EQ(GetWindowThreadProcessId(PageControl(PageAcqu, 0), nullptr), GetCurrentThreadId());
}

TEST_F(PanelWindow, ModePageWritesAChangedModeOnce)
{
    Connect();
    SetMode(2);
    Command(kModeButton, BN_CLICKED);
    Command(kModeButton, BN_CLICKED);
    EXPECT_EQ(ModeWrites(), std::vector<std::string>({"config,1,2"}));

    // The instrument knows the higher modes one number up.
    SetMode(6);
    ConfigPageIndex = 8;
    ShowConfigPage(panel_);
    SetMode(8);
    Command(kModeButton, BN_CLICKED);
    EXPECT_EQ(ModeWrites(), std::vector<std::string>({"config,1,2", "config,1,7", "config,1,9"}));

    // Index 9 in the KZB68 group is the more-options page, not a Mode write.
    ConfigPageIndex = 9;
    SetMode(0);
    ShowConfigPage(panel_);
    EXPECT_EQ(ModeWrites().size(), 3u);
}

TEST_F(PanelWindow, ModeIsNotWrittenWithoutAConnection)
{
    Connect();
    InstrumentSlots[0].connected = 0;
    SetMode(5);
    Command(kModeButton, BN_CLICKED);
    EXPECT_TRUE(ModeWrites().empty());
    EXPECT_EQ(LastModeSeen[static_cast<int>(SeriesGroup::Kzb68)], -1);
    // Connected, the same Mode goes out at the next show.
    InstrumentSlots[0].connected = 1;
    Command(kModeButton, BN_CLICKED);
    EXPECT_EQ(ModeWrites(), std::vector<std::string>({"config,1,5"}));
}

// The Mode write waits while a run, a capture or a download owns the
// instrument's link, or while another job holds the instrument; the page is
// shown all the same and the Mode goes out at the next show.
TEST_F(PanelWindow, ModeWaitsWhileTheLinkIsOwnedElsewhere)
{
    Connect();
    SetMode(5);
    for (const int32_t state : {RunLogging, RunScheduledTest, RunHarmonicsDownload, RunScopeCapture}) {
        RunState = state;
        Command(kModeButton, BN_CLICKED);
        RunState = RunIdle;
        EXPECT_TRUE(ModeWrites().empty()) << state;
        EXPECT_EQ(TextOf(FindControl(kPanelTitle)), "Configuration: Harmonic Analyzer");
    }
    {
        SlotJob transfer(0);
        Command(kModeButton, BN_CLICKED);
        EXPECT_TRUE(ModeWrites().empty());
    }
    EXPECT_EQ(LastModeSeen[static_cast<int>(SeriesGroup::Kzb68)], -1);
    Command(kModeButton, BN_CLICKED);
    EXPECT_EQ(ModeWrites(), std::vector<std::string>({"config,1,5"}));
}

// A Mode chosen in the Mode box goes out while nothing else has the link, a
// paused run included. While a run, a download, a capture or another job
// has it, the choice is refused: the operator is told, and the panel shows
// the Mode the instrument kept.
TEST_F(PanelWindow, ModeBoxIsRefusedOnlyWhileTheLinkIsHeldElsewhere)
{
    Connect();
    ShowMode(2);
    const auto choose = [&](int pageId, int mode) {
        HWND box = PageControl(pageId, 0);
        SendMessageA(box, CB_SETCURSEL, mode, 0);
        Command(ConfigControlIdBase(pageId), CBN_SELENDOK, box);
    };
    RunState = RunPaused;
    choose(PagePowerAnalyzer, 5);
    RunState = RunIdle;
    EXPECT_EQ(ModeWrites(), std::vector<std::string>({"config,1,2", "config,1,5"}));
    EXPECT_EQ(TextOf(FindControl(kPanelTitle)), "Configuration: Harmonic Analyzer");

    struct Holder {
        const char* what;
        int32_t state;
        bool job;
    };
    for (const Holder& holder : {Holder{"run", RunLogging, false}, Holder{"schedule", RunScheduledTest, false},
                                 Holder{"download", RunHarmonicsDownload, false},
                                 Holder{"capture", RunScopeCapture, false}, Holder{"transfer", RunIdle, true}}) {
        SCOPED_TRACE(holder.what);
        MessageBoxRecorder boxes;
        {
            std::optional<SlotJob> job;
            if (holder.job) job.emplace(0);
            RunState = holder.state;
            choose(PageHarmonicAnalyzer, 1);  // Phase Meter
            RunState = RunIdle;
        }
        EXPECT_EQ(ModeWrites().size(), 2u);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_NE(boxes.shown[0].text.find("It stays Harmonic Analyzer."), std::string::npos) << boxes.shown[0].text;
        EXPECT_EQ(boxes.shown[0].owner, panel_);
        EXPECT_EQ(SlotConfigs[0]->GetParameterInfo(1).value, 5);
        EXPECT_EQ(TextOf(FindControl(kPanelTitle)), "Configuration: Harmonic Analyzer");
        EXPECT_EQ(SendMessageA(PageControl(PageHarmonicAnalyzer, 0), CB_GETCURSEL, 0, 0), 5);
    }
}

// A Mode that the instrument's series does not have (a KZB68 configuration's
// Fluctuating Harmonics on a KZB65) is not sent, and the operator is told
// that, each time the page asks for it, whatever the Mode.
TEST_F(PanelWindow, AModeTheSeriesLacksIsToldEachTime)
{
    UseSeries(SeriesKzb65, 3);
    Connect();
    MessageBoxRecorder boxes;
    ShowMode(7);
    ShowMode(8);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text,
              "The Mode 7 is outside the modes of this instrument (0 to 6) and was not written to it");
    EXPECT_EQ(boxes.shown[1].text,
              "The Mode 8 is outside the modes of this instrument (0 to 6) and was not written to it");
    EXPECT_TRUE(ModeWrites().empty());
    EXPECT_EQ(TextOf(FindControl(kPanelTitle)), "Configuration: Power Analyzer");

    ShowMode(2);
    ShowMode(7);
    EXPECT_EQ(ModeWrites(), std::vector<std::string>({"config,1,2"}));
    EXPECT_EQ(boxes.shown.size(), 3u);
}

// A Mode write that gets no answer is told, each time it is tried; the Mode
// is not taken as written, so the next show tries again.
TEST_F(PanelWindow, AFailedModeWriteIsToldEachTimeAndTriedAgain)
{
    Connect();
    SetLanTimeout(300);
    LeaveWritesUnanswered(true);
    MessageBoxRecorder boxes;
    SetMode(3);
    Command(kModeButton, BN_CLICKED);
    Command(kModeButton, BN_CLICKED);
    EXPECT_EQ(ModeWrites(), std::vector<std::string>({"config,1,3", "config,1,3"}));
    ASSERT_EQ(boxes.shown.size(), 2u);
    for (const auto& box : boxes.shown) {
        EXPECT_EQ(box.text, "Unable to write the Mode to the instrument: it did not answer");
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.owner, panel_);
    }
    EXPECT_EQ(LastModeSeen[static_cast<int>(SeriesGroup::Kzb68)], -1);
    EXPECT_EQ(TextOf(FindControl(kPanelTitle)), "Configuration: Impedance Analyzer");

    sim_->SetHandler(nullptr);
    Command(kModeButton, BN_CLICKED);
    EXPECT_EQ(ModeWrites().size(), 3u);
    EXPECT_EQ(LastModeSeen[static_cast<int>(SeriesGroup::Kzb68)], 3);
    EXPECT_EQ(boxes.shown.size(), 2u);
    SetLanTimeout(5000);
}

// A Mode chosen in the Mode box goes to the instrument at once, also when
// it is the Mode last written to another instrument of the group. One the
// instrument does not take is told, each time, and the page shows the Mode
// the instrument kept.
TEST_F(PanelWindow, AModeChosenInTheBoxIsWrittenOrToldAndTakenBack)
{
    Connect();
    SetLanTimeout(300);
    ShowMode(2);
    ASSERT_EQ(ModeWrites(), std::vector<std::string>({"config,1,2"}));
    MessageBoxRecorder boxes;
    LeaveWritesUnanswered(true);
    for (size_t attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(PickIndex(PageControl(PagePowerAnalyzer, 0), 5));  // Harmonic Analyzer
        EXPECT_EQ(ModeWrites().size(), 1 + attempt);
        ASSERT_EQ(boxes.shown.size(), attempt);
        EXPECT_EQ(boxes.shown.back().text, "Unable to write the Mode to the instrument: it did not answer");
        EXPECT_EQ(boxes.shown.back().caption, "Error");
        EXPECT_EQ(SlotConfigs[0]->GetParameterInfo(1).value, 2);
        EXPECT_EQ(TextOf(FindControl(kPanelTitle)), "Configuration: Power Analyzer");
        EXPECT_EQ(SendMessageA(PageControl(PagePowerAnalyzer, 0), CB_GETCURSEL, 0, 0), 2);
    }

    // Answered again; the group's last written Mode is another instrument's.
    sim_->SetHandler(nullptr);
    LastModeSeen[static_cast<int>(SeriesGroup::Kzb68)] = 5;
    ASSERT_TRUE(PickIndex(PageControl(PagePowerAnalyzer, 0), 5));
    EXPECT_EQ(ModeWrites().back(), "config,1,5");
    EXPECT_EQ(sim_->Setting(1), "5");
    EXPECT_EQ(TextOf(FindControl(kPanelTitle)), "Configuration: Harmonic Analyzer");
    EXPECT_EQ(boxes.shown.size(), 2u);
    SetLanTimeout(5000);
}

// A view switch, by its button or its menu, writes the view's Mode. One
// the instrument does not take leaves it in its Mode: the configuration and
// the page show that Mode, as after a Mode chosen in the Mode box, and the
// failure is told once, though the Mode page tries the kept Mode again.
TEST_F(PanelWindow, AViewSwitchWhoseModeWriteFailsShowsTheModeTheInstrumentKept)
{
    Connect();
    SetLanTimeout(300);
    ShowMode(2);
    MessageBoxRecorder boxes;
    LeaveWritesUnanswered(true);
    size_t told = 0;
    for (const int view : {IDM_SCOPE, IDM_HARMONICS}) {
        SCOPED_TRACE(view);
        ForgetModeWrites();
        ASSERT_TRUE(HandleInstrumentCommand(view, nullptr, 0));
        EXPECT_EQ(SlotConfigs[0]->GetParameterInfo(1).value, 2);
        EXPECT_EQ(TextOf(FindControl(kPanelTitle)), "Configuration: Power Analyzer");
        EXPECT_EQ(SendMessageA(PageControl(PagePowerAnalyzer, 0), CB_GETCURSEL, 0, 0), 2);
        ASSERT_EQ(boxes.shown.size(), ++told);
        EXPECT_EQ(boxes.shown.back().text, "Unable to write the Mode to the instrument: it did not answer");
        EXPECT_EQ(boxes.shown.back().caption, "Error");
    }

    sim_->SetHandler(nullptr);
    ASSERT_TRUE(HandleInstrumentCommand(IDM_SCOPE, nullptr, 0));
    EXPECT_EQ(sim_->Setting(1), "7");
    EXPECT_EQ(SlotConfigs[0]->GetParameterInfo(1).value, 6);
    EXPECT_EQ(TextOf(FindControl(kPanelTitle)), "Configuration: Oscilloscope");
    EXPECT_EQ(boxes.shown.size(), told);
    SetLanTimeout(5000);
}

// A scheduled test's panel step runs unattended: what its page build finds
// (a value above its maximum) and a Mode write that does not go through are
// told once the scheduler has been let go on, never while it waits for the
// step. The field and the setting take the maximum all the same.
TEST_F(PanelWindow, AScheduledPanelStepTellsWhatItFindsAfterTheStep)
{
    Connect();
    SetLanTimeout(300);
    if (!Scheduler.stepDone) Scheduler.stepDone = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    struct Told {
        std::string caption;
        std::string text;
        bool stepDone;  // the scheduler had been let go on
    };
    struct Case {
        const char* what;
        bool answered;
        std::vector<std::string> captions;
    };
    const std::string incorrect = "Harmonic must be set between 2 and 7500";
    for (const Case& c : {Case{"answered", true, {"Incorrect Value"}},
                          Case{"unanswered", false, {"Error", "Incorrect Value"}}}) {
        SCOPED_TRACE(c.what);
        LeaveWritesUnanswered(!c.answered);
        SetMode(5);  // Harmonic Analyzer, whose Harmonic is at most 7500
        SlotConfigs[0]->SetValueFromText(100, "9000");
        ForgetModeWrites();
        ConfigPageIndex = 8;
        std::vector<Told> told;
        SetMessageBoxHook([&](HWND, const char* text, const char* caption, UINT) {
            told.push_back({caption, text, WaitForSingleObject(Scheduler.stepDone, 0) == WAIT_OBJECT_0});
            return IDOK;
        });
        RunState = RunScheduledTest;
        SchedulerLinksLent = 1;
        ResetEvent(Scheduler.stepDone);
        HandleMainCommand(kScheduledTestStepCommand, main_, kStepShowPanel);
        SchedulerLinksLent = 0;
        RunState = RunIdle;
        SetMessageBoxHook({});

        EXPECT_EQ(ModeWrites().back(), "config,1,5");
        std::vector<std::string> captions;
        for (const Told& t : told) {
            captions.push_back(t.caption);
            EXPECT_TRUE(t.stepDone) << t.text << ": the box held the schedule";
        }
        EXPECT_EQ(captions, c.captions);
        if (!told.empty()) {
            EXPECT_EQ(told.back().text, incorrect);
        }
        EXPECT_EQ(TextOf(PageControl(PageHarmonicAnalyzer, 9)), "7500");
        EXPECT_EQ(SlotConfigs[0]->GetValueString(100), "7500");
    }
    SetLanTimeout(5000);
}

TEST_F(PanelWindow, EachSetUpPageShowsItsRows)
{
    struct PageCase {
        const char* shot;
        int button;
        std::vector<std::pair<int, int>> presets;  // (parameter, value)
        const char* title;
        std::vector<std::string> labels;
        int phases = 3;
    };
    const PageCase pages[] = {
        // Two phases wired "Independent": phases 1 and 2, no third.
        {"panel_coupling_two_phases", kCouplingButton, {{82, 4}, {36, 0}, {188, 1}, {212, 1}},
         "Configuration: Coupling",
         {"Coupling", "Bandwidth", "Noise Filter", "Coupling", "Bandwidth", "Noise Filter", "Bandwidth"}, 2},
        {"panel_coupling", kCouplingButton, {{82, 7}, {36, 1}, {188, 0}, {212, 1}}, "Configuration: Coupling",
         {"Coupling", "Bandwidth", "Noise Filter", "Bandwidth", "Coupling", "Bandwidth", "Noise Filter", "Coupling",
          "Bandwidth", "Noise Filter", "Bandwidth"}},
        {"panel_datalog", kDataLogButton, {{58, 1}, {60, 0}, {82, 7}}, "Configuration: Data Log",
         {"Datalog", "Interval", "Time Reference", "Graph", "Zoom 1", "Zoom 2", "Zoom 3", "Zoom 4"}},
        {"panel_app_options", kAppButton, {{70, 1}, {38, 2}, {84, 1}, {11, 0}, {73, 1}},
         "Configuration: Application Options",
         {"Mode", "Frequency Filter", "Frequency Reference", "Gear Ratio", "Low Frequency", "Minimum Frequency",
          "Torque Speed", "Scale Factor 1", "Offset 1", "Scale Factor 2", "Offset 2", "Efficiency"}},
        {"panel_app_flicker", kAppButton, {{70, 7}, {172, 1}}, "Configuration: Application Options",
         {"Mode", "Mode", "Current Minimum Range", "Current Autoranging", "Impedance Scaling", "T Short", "T Long",
          "PLT Testing", "D(t) Testing"}},
        {"panel_aux", kAuxButton, {{3, 0}, {122, 2}}, "Configuration: Auxiliary Control",
         {"Master/Slave", "Device", "Thermocouple", "VLO Adjust"}},
        {"panel_system", kSysButton, {}, "Configuration: System Options",
         {"Phase Convention", "Low Blanking", "Keyboard Beep", "Auto Zero", "Phase Angle Reference",
          "Prog 1-6 Direct Download", "Zoom 2 High Res", "Independent Input"}},
    };
    for (const PageCase& page : pages) {
        SCOPED_TRACE(page.shot);
        InstrumentSlots[0].phaseCount = page.phases;
        for (auto [param, value] : page.presets) {
            int32_t v = value;
            SlotConfigs[0]->SetValueFromInt(param, &v);
        }
        Command(page.button, BN_CLICKED);
        EXPECT_EQ(TextOf(FindControl(kPanelTitle)), page.title);
        EXPECT_FALSE(IsWindowVisible(FindControl(kAdvancedButton)));
        EXPECT_EQ(PlacedLabels(), page.labels);
        ExpectOnGridWithoutOverlap();
        Shoot(page.shot);
    }
    // Coupling in three columns: phase 2 starts the second, phase 3 the third.
    Command(kCouplingButton, BN_CLICKED);
    EXPECT_EQ(ConfigGridCells[kGridRowCount + 5].window, PageControl(PageCoupling, 4));
    EXPECT_EQ(ConfigGridCells[kGridRowCount + 10].window, PageControl(PageCoupling, 8));
    // Noise Filter off on phase 1 closes its filter row; a Coupling change
    // rebuilds the phase's Bandwidth list.
    HWND filter = PageControl(PageCoupling, 2);
    SendMessageA(filter, CB_SETCURSEL, 0, 0);
    Command(25202, CBN_SELENDOK, filter);
    EXPECT_EQ(SlotConfigs[0]->GetParameterInfo(36).value, 0);
    EXPECT_EQ(ConfigGridCells[kGridRowCount + 3].window, nullptr);
    HWND coupling = PageControl(PageCoupling, 0);
    SendMessageA(coupling, CB_SETCURSEL, 1, 0);  // "AC"
    Command(25200, CBN_SELENDOK, coupling);
    char first[64] = "";
    SendMessageA(PageControl(PageCoupling, 1), CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
    EXPECT_STREQ(first, "Wide (5Hz-2MHz)");
    ExpectOnGridWithoutOverlap();
}

TEST_F(PanelWindow, AdvancedOptionsLeadsToTheAdvancedPageAndBack)
{
    ShowConfigPage(panel_);
    Command(kAdvancedButton, BN_CLICKED);
    EXPECT_EQ(ConfigPageIndex, 1);
    EXPECT_EQ(TextOf(FindControl(kPanelTitle)), "Configuration: Advanced Acquisition Control");
    EXPECT_EQ(TextOf(FindControl(kAdvancedButton)), "< Return");
    const std::vector<std::string> locked = {"DFT Selectivity", "Ignore Overload", "Frequency Lock", "Highspeed",
                                             "Probe Compensation", "Watts"};
    int32_t normal = 0;
    SlotConfigs[0]->SetValueFromInt(7, &normal);
    Command(kAdvancedButton, BN_CLICKED);
    Pump();  // the posted ACQU command
    EXPECT_EQ(ConfigPageIndex, 0);
    Command(kAdvancedButton, BN_CLICKED);
    EXPECT_EQ(PlacedLabels(), locked);
    // Dynamic lock: the Frequency row shows Minimum Frequency's text.
    SlotConfigs[0]->SetValueFromText(69, "42");
    HWND lock = PageControl(PageAdvancedAcqu, 2);
    SendMessageA(lock, CB_SETCURSEL, 2, 0);
    Command(25102, CBN_SELENDOK, lock);
    EXPECT_EQ(SlotConfigs[0]->GetParameterInfo(7).value, 2);
    EXPECT_EQ(TextOf(PageControl(PageAdvancedAcqu, 3)), "42");
    EXPECT_EQ(ConfigGridCells[kGridRowCount + 3].window, PageControl(PageAdvancedAcqu, 3));
    ExpectOnGridWithoutOverlap();
    Shoot("panel_advanced_acquisition");
}

TEST_F(PanelWindow, RangePageStepsThroughThePhasesOfTheWiring)
{
    auto set = [](int param, int value) {
        int32_t v = value;
        SlotConfigs[0]->SetValueFromInt(param, &v);
    };
    set(82, 6);  // "3 Phase 2 Wattmeter + Phase 3"
    set(22, 0);
    set(200, 1);  // phase 3 through an external attenuator
    Command(kRangeButton, BN_CLICKED);
    EXPECT_EQ(TextOf(FindControl(kPanelTitle)), "Configuration: Phase 1 + 2 Ranging");
    EXPECT_EQ(TextOf(FindControl(kAdvancedButton)), "Phase 3 Ranging >");
    EXPECT_TRUE(IsWindowVisible(FindControl(kAdvancedButton)));
    EXPECT_EQ(ConfigGridCells[kGridRowCount + 4].window, nullptr);  // fixed rows: row 4 stays empty
    ExpectOnGridWithoutOverlap();
    Shoot("panel_range");

    Command(kAdvancedButton, BN_CLICKED);
    EXPECT_EQ(RangeSubpage, 2);
    EXPECT_EQ(TextOf(FindControl(kPanelTitle)), "Configuration: Phase 3 Ranging");
    EXPECT_EQ(ConfigGridCells[kGridRowCount + 4].window, PageControl(PageRange, 4));
    // The fields edit the shown phase's twins.
    ASSERT_TRUE(TypeKeys(PageControl(PageRange, 3), "2.5"));
    EXPECT_EQ(std::string(SlotConfigs[0]->GetParameterInfo(208).text), "2.5");
    Command(kAdvancedButton, BN_CLICKED);
    EXPECT_EQ(RangeSubpage, 0);

    // Ranging each phase on its own: 1, 2, 3, then 1 again.
    set(22, 1);
    std::vector<std::string> titles;
    Command(kRangeButton, BN_CLICKED);
    for (int press = 0; press < 4; ++press) {
        titles.push_back(TextOf(FindControl(kPanelTitle)));
        Command(kAdvancedButton, BN_CLICKED);
    }
    EXPECT_EQ(titles, std::vector<std::string>({"Configuration: Phase 1 Ranging", "Configuration: Phase 2 Ranging",
                                                "Configuration: Phase 3 Ranging", "Configuration: Phase 1 Ranging"}));

    // A selection on the page rebuilds it with the new range list.
    Command(kRangeButton, BN_CLICKED);
    HWND input = PageControl(PageRange, 0);
    SendMessageA(input, CB_SETCURSEL, 1, 0);
    Command(25300, CBN_SELENDOK, input);
    EXPECT_EQ(SlotConfigs[0]->GetParameterInfo(24).value, 1);
    char first[32] = "";
    SendMessageA(PageControl(PageRange, 2), CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
    EXPECT_STREQ(first, "[300uV]");
    EXPECT_EQ(ConfigGridCells[kGridRowCount + 4].window, PageControl(PageRange, 4));
}

TEST_F(PanelWindow, ModeBoxWritesTheNewModeAndShowsItsPage)
{
    Connect();
    SetMode(1);  // Phase Meter
    int32_t none = 2;
    SlotConfigs[0]->SetValueFromInt(14, &none);
    Command(kModeButton, BN_CLICKED);
    EXPECT_EQ(TextOf(FindControl(kPanelTitle)), "Configuration: Phase Meter");
    EXPECT_EQ(ConfigPageIndex, 8);
    EXPECT_EQ(PlacedLabels(), std::vector<std::string>({"Mode", "Speed", "Smoothing", "Computation"}));
    ExpectOnGridWithoutOverlap();
    Shoot("panel_phase_meter");

    // The same Mode again: nothing written, the page stays.
    HWND mode = PageControl(PagePhaseMeter, 0);
    Command(25900, CBN_SELENDOK, mode);
    EXPECT_EQ(ModeWrites(), std::vector<std::string>({"config,1,1"}));

    SendMessageA(mode, CB_SETCURSEL, 4, 0);  // Power Integrator
    Command(25900, CBN_SELENDOK, mode);
    EXPECT_EQ(ModeWrites(), std::vector<std::string>({"config,1,1", "config,1,4"}));
    EXPECT_EQ(TextOf(FindControl(kPanelTitle)), "Configuration: Power Integrator");
    EXPECT_EQ(PlacedLabels(), std::vector<std::string>({"Mode", "Integration", "Display", "Run Time"}));
    ExpectOnGridWithoutOverlap();
    Shoot("panel_power_integrator");
    // The run time field stores hours and minutes as it is typed.
    ASSERT_TRUE(TypeKeys(PageControl(PagePowerIntegrator, 3), "2:15"));
    EXPECT_EQ(SlotConfigs[0]->GetValueString(132), "2");
    EXPECT_EQ(SlotConfigs[0]->GetValueString(133), "15");
    ShowConfigPage(panel_);
    EXPECT_EQ(TextOf(PageControl(PagePowerIntegrator, 3)), "02:15");
    EXPECT_EQ(ModeWrites().size(), 2u);
}

TEST_F(PanelWindow, PowerAnalyzerPageAndItsMoreOptions)
{
    auto set = [](int param, int value) {
        int32_t v = value;
        SlotConfigs[0]->SetValueFromInt(param, &v);
    };
    set(82, 6);
    SetMode(2);
    SlotConfigs[0]->SetValueFromText(100, "9000");  // above the maximum, as read from an instrument
    {
        MessageBoxRecorder boxes;
        Command(kModeButton, BN_CLICKED);
        // Loading the field checks it: the maximum replaces the value.
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "Harmonic must be set between 2 and 7500");
        EXPECT_EQ(boxes.shown[0].caption, "Incorrect Value");
    }
    EXPECT_EQ(std::string(SlotConfigs[0]->GetParameterInfo(100).text), "7500");
    EXPECT_EQ(TextOf(FindControl(kPanelTitle)), "Configuration: Power Analyzer");
    EXPECT_EQ(TextOf(FindControl(kAdvancedButton)), "More Options >");
    EXPECT_EQ(PlacedLabels(), std::vector<std::string>({"Mode", "VAr Sign", "PF Sign", "Harmonic", "Sum Current",
                                                        "2Watt Sum Computation", "Difference THD", "Efficiency",
                                                        "Input Compensation"}));
    EXPECT_NE(ConfigGridCells[kGridRowCount + 3].buddy, nullptr);  // the Harmonic up-down
    EXPECT_EQ(SendMessageA(PageControl(PagePowerAnalyzer, 7), CB_GETCOUNT, 0, 0), 9);
    ExpectOnGridWithoutOverlap();
    Shoot("panel_power_analyzer");

    set(84, 2);  // "Pulsed Speed"
    SlotConfigs[0]->SetValueFromText(87, "3.5");
    Command(kAdvancedButton, BN_CLICKED);
    EXPECT_EQ(ConfigPageIndex, 9);
    EXPECT_EQ(TextOf(FindControl(kAdvancedButton)), "< Return");
    EXPECT_EQ(PlacedLabels(), std::vector<std::string>({"Frequency Reference", "Torque Speed", "Scale Factor 1",
                                                        "Offset 1", "Scale Factor 2"}));
    EXPECT_EQ(TextOf(PageControl(PagePowerAnalyzerMore, 6)), "3.5");
    ExpectOnGridWithoutOverlap();
    Shoot("panel_power_analyzer_more");
    // The page shown again from outside stays the more-options page.
    ShowConfigPage(panel_);
    EXPECT_EQ(ConfigPageIndex, 9);
    Command(kAdvancedButton, BN_CLICKED);
    EXPECT_EQ(ConfigPageIndex, 8);
    EXPECT_EQ(TextOf(FindControl(kAdvancedButton)), "More Options >");
}

TEST_F(PanelWindow, ModePagesShowTheirRows)
{
    struct ModeCase {
        const char* shot;
        int mode;
        std::vector<std::pair<int, int>> presets;
        const char* title;
        std::vector<std::string> labels;
    };
    const ModeCase cases[] = {
        {"panel_harmonic_analyzer", 5, {{99, 1}, {82, 3}}, "Configuration: Harmonic Analyzer",
         {"Mode", "Computation", "Frequency Mode", "Harmonic", "Harmonic series up to", "Voltage Bargraph Scale",
          "Current Bargraph Scale", "Marker", "Marker", "Conversion", "HARM key function"}},
        {"panel_harmonic_sweep", 5, {{99, 7}}, "Configuration: Harmonic Analyzer",
         {"Mode", "Computation", "Frequency Step", "Harmonic", "Harmonic series up to", "HARM key function"}},
        {"panel_rms_voltmeter", 0, {}, "Configuration: RMS Voltmeter",
         {"Mode", "Rectified Mean", "Peak", "Crest Factor"}},
        {"panel_impedance_analyzer", 3, {}, "Configuration: Impedance Analyzer",
         {"Mode", "Parameter", "Measurement", "Phase Offset"}},
        {"panel_oscilloscope", 6, {}, "Configuration: Oscilloscope",
         {"Mode", "Timebase", "Trigger Reference", "Trigger Level", "Trigger Type", "Trigger Polarity",
          "Trigger HF Reject", "Pretrigger", "Cursors", "Trace"}},
        {"panel_fluctuating_harmonics", 7, {}, "Configuration: Fluctuating Harmonics",
         {"Mode", "HARM key function", "Harmonic", "Current Bargraph Scale"}},
        {"panel_flickermeter", 8, {{125, 0}}, "Configuration: Flickermeter",
         {"Mode", "Measurement", "Impedance Scaling", "T Short", "T Long", "D(t) Testing"}},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.shot);
        for (auto [param, value] : c.presets) {
            int32_t v = value;
            SlotConfigs[0]->SetValueFromInt(param, &v);
        }
        SetMode(c.mode);
        MessageBoxRecorder boxes;  // a value above its maximum would be reported here
        Command(kModeButton, BN_CLICKED);
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_EQ(TextOf(FindControl(kPanelTitle)), c.title);
        EXPECT_EQ(PlacedLabels(), c.labels);
        ExpectOnGridWithoutOverlap();
        Shoot(c.shot);
    }
    // Typing above the maximum of T Long: the message, then the maximum.
    MessageBoxRecorder boxes;
    ASSERT_TRUE(TypeKeys(PageControl(PageFlickermeter, 3), "2000"));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "T Long must be set between 0 and 1008");
    EXPECT_EQ(TextOf(PageControl(PageFlickermeter, 3)), "1008");
    EXPECT_EQ(SlotConfigs[0]->GetValueString(127), "1008");
}

// Message boxes answered at once, each taking the focus while it waits and
// giving it back, as a real box does.
class FocusTakingBoxes {
public:
    explicit FocusTakingBoxes(HWND takes)
    {
        SetMessageBoxHook([this, takes](HWND, const char* text, const char* caption, UINT) {
            texts.push_back(text);
            EXPECT_STREQ(caption, "Incorrect Value");
            HWND had = GetFocus();
            SetFocus(takes);
            SetFocus(had);
            return IDOK;
        });
    }
    ~FocusTakingBoxes() { SetMessageBoxHook({}); }
    std::vector<std::string> texts;
};

// The operator leaves a field by clicking into another.
void LeaveFor(HWND other)
{
    ASSERT_TRUE(ClickInto(other));
    Pump();
    ASSERT_EQ(GetFocus(), other);
}

// A range-checked number typed key by key: the numbers on the way that lie
// below the minimum store nothing and say nothing; leaving the field with
// one says so and shows the stored value again; above the maximum the field
// takes the maximum at once.
TEST_F(PanelWindow, RangeCheckedFieldTakesANumberAsItIsTyped)
{
    Set(99, 1);
    SlotConfigs[0]->SetValueFromText(100, "40");
    ShowMode(5);  // Harmonic Analyzer
    HWND harmonic = PageControl(PageHarmonicAnalyzer, 9);
    HWND upTo = PageControl(PageHarmonicAnalyzer, 10);
    auto stored = [] { return SlotConfigs[0]->GetValueString(100); };
    FocusTakingBoxes boxes(main_);

    ASSERT_TRUE(TypeKeys(harmonic, "1"));
    EXPECT_EQ(TextOf(harmonic), "1");
    EXPECT_EQ(stored(), "40");
    ASSERT_TRUE(TypeKeys(harmonic, "5", 1, 1));
    EXPECT_EQ(TextOf(harmonic), "15");
    EXPECT_EQ(stored(), "15");
    EXPECT_TRUE(boxes.texts.empty());
    LeaveFor(upTo);
    EXPECT_TRUE(boxes.texts.empty());

    const std::string message = "Harmonic must be set between 2 and 7500";
    struct Left {
        const char* typed;  // over the whole text
        const char* shown;  // once left
    };
    for (const Left& c : {Left{"1", "15"}, Left{"-3", "15"}, Left{"\b", "15"}}) {
        SCOPED_TRACE(c.typed);
        boxes.texts.clear();
        ASSERT_TRUE(TypeKeys(harmonic, c.typed));
        EXPECT_TRUE(boxes.texts.empty());
        EXPECT_EQ(stored(), "15");
        LeaveFor(upTo);
        EXPECT_EQ(boxes.texts, std::vector<std::string>{message});
        EXPECT_EQ(TextOf(harmonic), c.shown);
        EXPECT_EQ(stored(), "15");
    }

    // Above the maximum: told once, though the box takes the focus from the
    // field it is about.
    boxes.texts.clear();
    ASSERT_TRUE(TypeKeys(harmonic, "9000"));
    EXPECT_EQ(boxes.texts, std::vector<std::string>{message});
    EXPECT_EQ(TextOf(harmonic), "7500");
    EXPECT_EQ(stored(), "7500");
    LeaveFor(upTo);
    EXPECT_EQ(boxes.texts.size(), 1u);

    // The pages made anew (another instrument chosen, say) while the field
    // holds such a number: nothing to tell, the new field shows the value.
    ASSERT_TRUE(TypeKeys(harmonic, "1"));
    InvalidateConfigPages(panel_);
    EXPECT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(TextOf(PageControl(PageHarmonicAnalyzer, 9)), "7500");
}

// Closing the program while a range-checked field holds a number on its
// way takes the window and the field away: nothing is said (a box would
// hold up the close with no field left to mend), and the stored value stays.
TEST_F(PanelWindow, ClosingWithAHalfTypedNumberSaysNothing)
{
    Set(99, 1);
    SlotConfigs[0]->SetValueFromText(100, "40");
    ShowMode(5);
    HWND harmonic = PageControl(PageHarmonicAnalyzer, 9);
    ASSERT_TRUE(TypeKeys(harmonic, "1"));
    ASSERT_EQ(GetFocus(), harmonic);
    MessageBoxRecorder boxes;
    DestroyWindow(main_);
    main_ = nullptr;
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown[0].text;
    EXPECT_EQ(SlotConfigs[0]->GetValueString(100), "40");
}

// The stand-in main window handles its activation as the program's main
// window does.
WNDPROC StandInMainProc = nullptr;
LRESULT CALLBACK ActivatedAsTheMainWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ACTIVATE) return MainWndProc(window, message, wParam, lParam);
    return CallWindowProcA(StandInMainProc, window, message, wParam, lParam);
}

// While one lives, the stand-in main window acts as the program's main
// window does (above); it takes back the message box hook as it goes.
class ActingAsTheMainWindow {
public:
    explicit ActingAsTheMainWindow(HWND main) : main_(main)
    {
        StandInMainProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(main_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ActivatedAsTheMainWindow)));
    }
    ~ActingAsTheMainWindow()
    {
        SetMessageBoxHook({});
        SetWindowLongPtrA(main_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(StandInMainProc));
    }

private:
    HWND main_;
};

// Handles this thread's messages until done() holds, for at most 20 s.
template <typename Done>
bool PumpUntil(Done done)
{
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > 20000) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        Pump();
    }
    return true;
}

// A window of another program: a thread of its own with its own messages,
// on this test's desktop.
class OtherProgram {
public:
    OtherProgram()
    {
        HANDLE created = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        HDESK desktop = GetThreadDesktop(GetCurrentThreadId());
        thread_ = std::thread([this, created, desktop] {
            SetThreadDesktop(desktop);
            window_ = CreateWindowExA(0, "Static", "another program", WS_POPUP | WS_VISIBLE, 400, 300, 200, 100,
                                      nullptr, nullptr, nullptr, nullptr);
            threadId_ = GetCurrentThreadId();
            SetEvent(created);
            MSG msg;
            while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
            DestroyWindow(window_);
        });
        WaitForSingleObject(created, 30000);
        CloseHandle(created);
    }
    ~OtherProgram()
    {
        PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
        thread_.join();
    }
    HWND window() const { return window_; }

private:
    std::thread thread_;
    HWND window_ = nullptr;
    DWORD threadId_ = 0;
};

// Answers a real message box of this thread (which takes the focus and runs
// its own message loop) once it is up.
VOID CALLBACK AnswerBoxWhenUp(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND active = GetActiveWindow();
    char className[16] = "";
    if (!active || !GetClassNameA(active, className, sizeof className) || std::strcmp(className, "#32770") != 0)
        return;
    KillTimer(nullptr, timer);
    PostMessageA(active, WM_COMMAND, IDOK, 0);
}

// A range-checked field is checked when the operator leaves it within the
// program. Another program, or a message box of the program's own (a
// worker's error, the close's question), that takes the focus while a
// number is on its way says nothing and leaves the typing as it is; with
// the program active again the field has the focus back, and the operator
// goes on typing.
TEST_F(PanelWindow, AFieldIsCheckedOnlyWhenLeftWithinTheProgram)
{
    ActingAsTheMainWindow acting(main_);
    SetForegroundWindow(main_);
    ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == main_; }));
    Set(99, 1);
    SlotConfigs[0]->SetValueFromText(100, "40");
    ShowMode(5);
    HWND harmonic = PageControl(PageHarmonicAnalyzer, 9);
    HWND upTo = PageControl(PageHarmonicAnalyzer, 10);
    std::vector<std::string> incorrect;
    SetMessageBoxHook([&](HWND owner, const char* text, const char* caption, UINT type) {
        if (std::strcmp(caption, "Incorrect Value") == 0) {
            incorrect.push_back(text);
            return IDOK;
        }
        const UINT_PTR timer = SetTimer(nullptr, 0, 20, AnswerBoxWhenUp);
        const int answer = MessageBoxA(owner, text, caption, type);
        KillTimer(nullptr, timer);
        return answer;
    });
    auto stored = [] { return SlotConfigs[0]->GetValueString(100); };

    ASSERT_TRUE(TypeKeys(harmonic, "1"));
    ASSERT_EQ(GetFocus(), harmonic);
    {
        OtherProgram other;
        SetForegroundWindow(other.window());
        ASSERT_TRUE(PumpUntil([&] { return GetFocus() != harmonic; }));
        Pump();
        EXPECT_TRUE(incorrect.empty()) << incorrect[0];
        EXPECT_EQ(TextOf(harmonic), "1");
        EXPECT_EQ(stored(), "40");
        SetForegroundWindow(main_);
        ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == main_; }));
        Pump();
        EXPECT_EQ(GetFocus(), harmonic);
    }

    // A box of the program's own over the field.
    EXPECT_EQ(ShowMessageBox(main_, "The instrument did not answer", "Error", MB_OK), IDOK);
    Pump();
    EXPECT_TRUE(incorrect.empty()) << incorrect[0];
    EXPECT_EQ(TextOf(harmonic), "1");
    EXPECT_EQ(GetFocus(), harmonic);

    ASSERT_TRUE(TypeKeys(harmonic, "5", 1, 1));
    EXPECT_EQ(TextOf(harmonic), "15");
    EXPECT_EQ(stored(), "15");
    EXPECT_TRUE(incorrect.empty());

    // Left within the program, the field is checked.
    ASSERT_TRUE(TypeKeys(harmonic, "1"));
    LeaveFor(upTo);
    EXPECT_EQ(incorrect, std::vector<std::string>{"Harmonic must be set between 2 and 7500"});
    EXPECT_EQ(TextOf(harmonic), "15");
}

// Minimising the main window and restoring it is no leaving of the field
// the operator was typing in, also when another program had the activation
// in between: nothing is said, the typing stays, and the field has the
// focus again, so that the operator goes on typing where they were.
TEST_F(PanelWindow, RestoringTheMinimisedWindowKeepsTheFieldBeingTyped)
{
    ActingAsTheMainWindow acting(main_);
    Set(99, 1);
    SlotConfigs[0]->SetValueFromText(100, "40");
    ShowMode(5);
    HWND harmonic = PageControl(PageHarmonicAnalyzer, 9);
    std::vector<std::string> told;
    SetMessageBoxHook([&](HWND, const char* text, const char*, UINT) {
        told.push_back(text);
        return IDOK;
    });
    for (const bool otherProgramBetween : {false, true}) {
        SCOPED_TRACE(otherProgramBetween ? "another program between" : "minimised at once");
        SetForegroundWindow(main_);
        ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == main_; }));
        SlotConfigs[0]->SetValueFromText(100, "40");
        ASSERT_TRUE(TypeKeys(harmonic, "1"));
        ASSERT_EQ(GetFocus(), harmonic);
        {
            std::optional<OtherProgram> other;
            if (otherProgramBetween) {
                other.emplace();
                SetForegroundWindow(other->window());
                ASSERT_TRUE(PumpUntil([&] { return GetFocus() != harmonic; }));
                Pump();
            }
            SendMessageA(main_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
            Pump();
            ASSERT_TRUE(IsIconic(main_));
            SendMessageA(main_, WM_SYSCOMMAND, SC_RESTORE, 0);
            ASSERT_TRUE(PumpUntil([&] { return !IsIconic(main_) && GetActiveWindow() == main_; }));
            Pump();
        }
        EXPECT_TRUE(told.empty()) << told[0];
        EXPECT_EQ(TextOf(harmonic), "1");
        EXPECT_EQ(GetFocus(), harmonic);
        ASSERT_TRUE(TypeKeys(harmonic, "5", 1, 1));
        EXPECT_EQ(TextOf(harmonic), "15");
        EXPECT_EQ(SlotConfigs[0]->GetValueString(100), "15");
        told.clear();
    }
}

// A field takes no more characters than its parameter stores: what it
// shows is what the instrument gets.
TEST_F(PanelWindow, AFieldTakesNoMoreThanItsParameterStores)
{
    Set(13, 5);  // "Window": the Window field shows
    Command(kAcquButton, BN_CLICKED);
    HWND window = PageControl(PageAcqu, 2);
    // Narrow characters: more than 19 of them fit the field's width.
    const std::string typed(30, 'l');
    ASSERT_TRUE(TypeKeys(window, typed));
    EXPECT_EQ(TextOf(window), typed.substr(0, 19));
    EXPECT_EQ(SlotConfigs[0]->GetValueString(12), typed.substr(0, 19));
}

// The run time takes hours:minutes only. A text that is no run time stores
// nothing ("90" would be ninety hours, "1:3O" one hour and three minutes):
// the run time held stays, or the last one on the way as it was typed.
TEST_F(PanelWindow, RunTimeFieldStoresOnlyARunTime)
{
    SlotConfigs[0]->SetValueFromText(132, "2");
    SlotConfigs[0]->SetValueFromText(133, "15");
    ShowMode(4);
    HWND runTime = PageControl(PagePowerIntegrator, 3);
    MessageBoxRecorder boxes;
    struct Typed {
        const char* keys;
        const char* hours;  // held once typed
        const char* minutes;
    };
    for (const Typed& c : {Typed{"90", "2", "15"}, Typed{"-1:30", "2", "15"}, Typed{"1:3O", "1", "3"},
                           Typed{"4:75", "4", "7"}, Typed{"12:30", "12", "30"}}) {
        SCOPED_TRACE(c.keys);
        ASSERT_TRUE(Type(runTime, "2:15"));
        ASSERT_TRUE(TypeKeys(runTime, c.keys));
        EXPECT_EQ(TextOf(runTime), c.keys);
        EXPECT_EQ(SlotConfigs[0]->GetValueString(132), c.hours);
        EXPECT_EQ(SlotConfigs[0]->GetValueString(133), c.minutes);
    }
    // Put in whole (pasted), a text that is no run time stores nothing.
    ASSERT_TRUE(Type(runTime, "1:3O"));
    EXPECT_EQ(SlotConfigs[0]->GetValueString(132), "12");
    EXPECT_EQ(SlotConfigs[0]->GetValueString(133), "30");
    EXPECT_TRUE(boxes.shown.empty());
}

// A setting whose read failed holds a value the instrument may never have
// had, and a whole write leaves it alone until the operator enters one. A
// page that shows it stores its field's text back as the page shows it: T
// Short as a number ("0" for a text never read), the run time as
// hours:minutes. That is no entry of the operator's; typing is, even of the
// value held.
TEST_F(PanelWindow, ShowingASettingWhoseReadFailedChangesNothingOfThat)
{
    Connect();
    SetLanTimeout(300);
    sim_->SetHandler([](const std::string& command) -> std::optional<std::string> {
        if (command == "config,126?" || command == "config,132?" || command == "config,133?") return std::string();
        return std::nullopt;
    });
    for (int id : {126, 132, 133})
        EXPECT_THROW(SlotConfigs[0]->ReadParameter(id, InstrumentSlots[0], false, nullptr), int) << id;
    sim_->SetHandler(nullptr);
    SetLanTimeout(5000);
    auto readFailed = [](int id) { return SlotConfigs[0]->GetParameter(id)->readFailed != 0; };

    Command(kAppButton, BN_CLICKED);
    EXPECT_EQ(TextOf(PageControl(PageAppOptions, 29)), "0");
    ShowMode(4);
    EXPECT_EQ(TextOf(PageControl(PagePowerIntegrator, 3)), "00:00");
    for (int id : {126, 132, 133}) EXPECT_TRUE(readFailed(id)) << id;

    ASSERT_TRUE(TypeKeys(PageControl(PagePowerIntegrator, 3), "00:00"));
    EXPECT_FALSE(readFailed(132));
    EXPECT_FALSE(readFailed(133));
    EXPECT_TRUE(readFailed(126));
    Set(70, 7);   // Application: harmonics and flicker,
    Set(172, 1);  // flicker: T Short shows
    Command(kAppButton, BN_CLICKED);
    ASSERT_TRUE(TypeKeys(PageControl(PageAppOptions, 29), "0"));
    EXPECT_FALSE(readFailed(126));
}

// Only a whole number is a number: a text that merely begins with one stores
// nothing, and leaving the field shows the stored value again.
TEST_F(PanelWindow, RangeCheckedFieldTakesWholeNumbersOnly)
{
    Set(99, 1);
    SlotConfigs[0]->SetValueFromText(101, "25");
    ShowMode(5);
    HWND upTo = PageControl(PageHarmonicAnalyzer, 10);
    HWND harmonic = PageControl(PageHarmonicAnalyzer, 9);
    FocusTakingBoxes boxes(main_);
    for (const char* inserted : {"e", ",", ".", " 0"}) {
        SCOPED_TRACE(inserted);
        boxes.texts.clear();
        ASSERT_TRUE(TypeKeys(upTo, inserted, 1, 1));  // between the two digits
        EXPECT_EQ(TextOf(upTo), "2" + std::string(inserted) + "5");
        EXPECT_EQ(SlotConfigs[0]->GetValueString(101), "25");
        EXPECT_TRUE(boxes.texts.empty());
        LeaveFor(harmonic);
        EXPECT_EQ(boxes.texts, std::vector<std::string>{"Harmonic series up to must be set between 2 and 7500"});
        EXPECT_EQ(TextOf(upTo), "25");
        EXPECT_EQ(SlotConfigs[0]->GetValueString(101), "25");
    }
}

// A text that no write sends (from a file or an instrument) is kept: its
// field on its page is marked while it holds one, and mending it key by key
// says nothing until it can be sent, when it is stored.
TEST_F(PanelWindow, FieldHoldingATextNoWriteSendsIsMarkedUntilMended)
{
    Set(70, 1);  // "PWM Motor Drive" with a torque input shows the scale factors
    Set(84, 1);
    SlotConfigs[0]->SetValueFromText(85, "1;progra,recall,0");
    SlotConfigs[0]->SetValueFromText(95, "0.5");
    MessageBoxRecorder boxes;
    Command(kAppButton, BN_CLICKED);
    HWND scale = PageControl(PageAppOptions, 8);
    HWND other = PageControl(PageAppOptions, 9);
    ASSERT_TRUE(CanUse(scale));
    EXPECT_EQ(TextOf(scale), "1;progra,recall,0");
    // The background the panel gives a field as it paints.
    HDC dc = GetDC(scale);
    auto background = [&](HWND field) {
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        SendMessageA(panel_, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(field));
        return GetBkColor(dc);
    };
    const COLORREF plain = background(other);
    EXPECT_NE(background(scale), plain);

    ASSERT_TRUE(TypeKeys(scale, std::string(16, '\b'), 17, 17));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(TextOf(scale), "1");
    EXPECT_EQ(SlotConfigs[0]->GetValueString(85), "1");
    EXPECT_EQ(background(scale), plain);
    ReleaseDC(scale, dc);
}

TEST_F(PanelWindow, RunTimeOfManyHoursSurvivesItsPage)
{
    SlotConfigs[0]->SetValueFromText(132, "300");
    SlotConfigs[0]->SetValueFromText(133, "5");
    ShowMode(4);
    EXPECT_EQ(TextOf(PageControl(PagePowerIntegrator, 3)), "300:05");
    EXPECT_EQ(SlotConfigs[0]->GetValueString(132), "300");
    EXPECT_EQ(SlotConfigs[0]->GetValueString(133), "5");
}

TEST_F(PanelWindow, LostInstrumentStillShowsTheModePage)
{
    Connect();
    sim_.reset();  // the instrument is gone: the write fails inside the link
    SetMode(3);
    MessageBoxRecorder boxes;
    const DWORD start = GetTickCount();
    Command(kModeButton, BN_CLICKED);
    EXPECT_LT(GetTickCount() - start, 20000u);
    EXPECT_EQ(TextOf(FindControl(kPanelTitle)), "Configuration: Impedance Analyzer");
    EXPECT_EQ(ConfigPageIndex, 8);
    EXPECT_EQ(boxes.shown.size(), 1u);
}

// ---------------------------------------------------------------------------
// KZB65 group

TEST_F(PanelWindow, Kzb65EditsStoreAndTheModeGoesOutTranslated)
{
    UseSeries(SeriesKzb65, 3);
    Connect();
    // The group's range lists start one range higher than the KZB68 group's.
    Set(24, 0);
    Set(25, 0);
    Command(kRangeButton, BN_CLICKED);
    EXPECT_EQ(ItemText(PageControl(PageRange, 2), 0), "1V");
    EXPECT_EQ(ItemText(PageControl(PageRange, 7), 0), "30mA");
    InstrumentSlots[0].currentOption = 2;
    Command(kRangeButton, BN_CLICKED);
    EXPECT_EQ(ItemText(PageControl(PageRange, 7), 0), "10mA");

    // "PWM Motor Drive" presets the acquisition; the rebuilt page shows them.
    Set(70, 0);
    Set(73, 0);
    Command(kAppButton, BN_CLICKED);
    Choose(PageAppOptions, 0, 1);
    EXPECT_EQ(SlotConfigs[0]->GetParameterInfo(70).value, 1);
    EXPECT_EQ(SlotConfigs[0]->GetParameterInfo(73).value, 1);
    EXPECT_EQ(SlotConfigs[0]->GetParameterInfo(7).value, 2);
    EXPECT_EQ(SendMessageA(PageControl(PageAppOptions, 6), CB_GETCURSEL, 0, 0), 1);

    // Typed values reach their parameters.
    ASSERT_TRUE(TypeKeys(PageControl(PageAppOptions, 13), "0.75"));
    EXPECT_EQ(SlotConfigs[0]->GetValueString(69), "0.75");

    // The Mode goes out as the instrument numbers it: Oscilloscope is 7.
    SetMode(6);
    Command(kModeButton, BN_CLICKED);
    SetMode(4);
    Command(kModeButton, BN_CLICKED);
    EXPECT_EQ(ModeWrites(), std::vector<std::string>({"config,1,7", "config,1,4"}));
    // Index 9 is this group's more-options page: no Mode write.
    ConfigPageIndex = 9;
    SetMode(2);
    ShowConfigPage(panel_);
    EXPECT_EQ(ConfigPageIndex, 9);
    EXPECT_EQ(ModeWrites().size(), 2u);
}

// ---------------------------------------------------------------------------
// KZB62 group

TEST_F(PanelWindow, Kzb62NavigationListsAndModeWrite)
{
    UseSeries(SeriesKzb62, 3);
    Connect();
    // The Power Analyzer page has no More Options; Advanced Options on a
    // mode page leads to the Power Analyzer page.
    SetMode(0);
    Command(kModeButton, BN_CLICKED);
    EXPECT_FALSE(IsWindowVisible(FindControl(kAdvancedButton)));
    Command(kAdvancedButton, BN_CLICKED);
    EXPECT_EQ(TextOf(FindControl(kPanelTitle)), "Configuration: Power Analyzer");
    EXPECT_FALSE(IsWindowVisible(FindControl(kAdvancedButton)));
    // Index 9 is the mode page here, and it writes a changed Mode.
    SetMode(6);
    ConfigPageIndex = 9;
    ShowConfigPage(panel_);
    EXPECT_EQ(TextOf(FindControl(kPanelTitle)), "Configuration: Oscilloscope");
    EXPECT_EQ(ModeWrites(), std::vector<std::string>({"config,1,0", "config,1,7"}));

    // Ranging: the group's lists; phase 1 + 2, then phase 3, then back.
    Set(82, 6);
    Set(22, 0);
    Set(24, 0);
    Set(25, 0);
    Command(kRangeButton, BN_CLICKED);
    EXPECT_EQ(ItemText(PageControl(PageRange, 2), 0), "1V");
    EXPECT_EQ(ItemText(PageControl(PageRange, 7), 0), "100mA");
    EXPECT_EQ(TextOf(FindControl(kAdvancedButton)), "Phase 3 Ranging >");
    Command(kAdvancedButton, BN_CLICKED);
    EXPECT_EQ(RangeSubpage, 2);
    EXPECT_EQ(TextOf(FindControl(kPanelTitle)), "Configuration: Phase 3 Ranging");
    // The Range Lock row holds the one setting on every phase.
    Choose(PageRange, 11, 1);
    EXPECT_EQ(SlotConfigs[0]->GetParameterInfo(94).value, 1);
    Command(kAdvancedButton, BN_CLICKED);
    EXPECT_EQ(RangeSubpage, 0);
    EXPECT_EQ(SendMessageA(PageControl(PageRange, 11), CB_GETCURSEL, 0, 0), 1);
    InstrumentSlots[0].currentOption = 3;
    Command(kRangeButton, BN_CLICKED);
    EXPECT_EQ(ItemText(PageControl(PageRange, 7), 0), "300mA");

    // Two-phase wirings end before "Independent".
    InstrumentSlots[0].phaseCount = 2;
    Command(kAcquButton, BN_CLICKED);
    EXPECT_EQ(SendMessageA(PageControl(PageAcqu, 0), CB_GETCOUNT, 0, 0), 4);
}

// ---------------------------------------------------------------------------
// KZB61 group

TEST_F(PanelWindow, Kzb61ListsRangingPresetsAndModeWrite)
{
    UseSeries(SeriesKzb61, 3);
    Connect();
    // The wiring list ends with the group's own wiring; on three phases it
    // covers phases 1 and 2.
    Set(82, 7);
    Command(kAcquButton, BN_CLICKED);
    HWND wiring = PageControl(PageAcqu, 0);
    EXPECT_EQ(SendMessageA(wiring, CB_GETCOUNT, 0, 0), 8);
    EXPECT_EQ(ItemText(wiring, 7), "Single Phase 1 + Phase 2");
    EXPECT_EQ(SendMessageA(PageControl(PageAcqu, 8), CB_GETCOUNT, 0, 0), 2);

    // Ranging it: phases 1 and 2 only, with the inputs scaled by ten.
    Set(22, 0);
    Set(24, 2);
    Set(25, 2);
    InstrumentSlots[0].currentOption = 0;
    Command(kRangeButton, BN_CLICKED);
    EXPECT_EQ(ItemText(PageControl(PageRange, 2), 0), "100mV");
    EXPECT_EQ(ItemText(PageControl(PageRange, 7), 0), "10mA");
    std::vector<std::string> titles;
    for (int press = 0; press < 3; ++press) {
        titles.push_back(TextOf(FindControl(kPanelTitle)) + " / " + TextOf(FindControl(kAdvancedButton)));
        Command(kAdvancedButton, BN_CLICKED);
    }
    EXPECT_EQ(titles, std::vector<std::string>({"Configuration: Phase 1 Ranging / Phase 2 Ranging >",
                                                "Configuration: Phase 2 Ranging / Phase 1 Ranging >",
                                                "Configuration: Phase 1 Ranging / Phase 2 Ranging >"}));

    // "Lighting Ballast" presets the acquisition.
    Set(70, 0);
    Set(7, 0);
    Command(kAppButton, BN_CLICKED);
    Choose(PageAppOptions, 0, 1);
    EXPECT_EQ(SlotConfigs[0]->GetParameterInfo(7).value, 2);
    EXPECT_EQ(SlotConfigs[0]->GetValueString(69), "0.500");
    EXPECT_EQ(PlacedLabels(), std::vector<std::string>({"Mode", "AC Line", "Frequency Tracking", "Efficiency"}));
    EXPECT_EQ(SendMessageA(PageControl(PageAppOptions, 12), CB_GETCOUNT, 0, 0), 5);
    // AC Line is typed in.
    ASSERT_TRUE(TypeKeys(PageControl(PageAppOptions, 38), "50Hz"));
    EXPECT_EQ(SlotConfigs[0]->GetValueString(130), "50Hz");

    // Oscilloscope goes out one number up.
    SetMode(6);
    Command(kModeButton, BN_CLICKED);
    EXPECT_EQ(SendMessageA(PageControl(PageOscilloscope, 0), CB_GETCOUNT, 0, 0), 7);
    EXPECT_EQ(ModeWrites(), std::vector<std::string>({"config,1,7"}));
}

TEST_F(PanelWindow, Kzb800HasNoOscilloscopeMode)
{
    UseSeries(SeriesKzb8, 2);
    SetMode(6);
    Command(kModeButton, BN_CLICKED);
    EXPECT_EQ(TextOf(FindControl(kPanelTitle)), "Configuration: Power Analyzer");
    HWND mode = PageControl(PagePowerAnalyzer, 0);
    EXPECT_EQ(SendMessageA(mode, CB_GETCOUNT, 0, 0), 6);
    EXPECT_EQ(SendMessageA(mode, CB_GETCURSEL, 0, 0), CB_ERR);
    // Two phases: the efficiency of one phase over the other.
    EXPECT_EQ(SendMessageA(PageControl(PagePowerAnalyzer, 7), CB_GETCOUNT, 0, 0), 3);
    Shoot("panel_kzb800_power_analyzer");
}

// ---------------------------------------------------------------------------
// KZB64 group (dual-screen)

class DualScreenPanel : public PanelWindow {
protected:
    void SetUp() override
    {
        PanelWindow::SetUp();
        savedScreenGroup_ = CurrentScreenGroup;
        CurrentScreenGroup = 0;
        UseSeries(SeriesKzb64, 4);
    }
    void TearDown() override
    {
        CurrentScreenGroup = savedScreenGroup_;
        PanelWindow::TearDown();
    }
    int32_t savedScreenGroup_ = 0;
};

TEST_F(DualScreenPanel, ListsFollowTheScreenGroupAndTheGrouping)
{
    // Screen group 1 of "1 : 2+3+4": its wirings start at phase 2.
    CurrentScreenGroup = 1;
    SlotConfigs[0] = &Kzb64xxConfigs[1];
    Set(23, 0);
    Set(82, 3);
    Command(kAcquButton, BN_CLICKED);
    HWND wiring = PageControl(PageAcqu, 0);
    EXPECT_EQ(SendMessageA(wiring, CB_GETCOUNT, 0, 0), 8);
    EXPECT_EQ(ItemText(wiring, 0), "Single Phase 2");
    EXPECT_EQ(ItemText(wiring, 7), "Group 1");
    EXPECT_EQ(ItemText(PageControl(PageAcqu, 15), 0), "1 : 2+3+4");
    HWND phase = PageControl(PageAcqu, 8);
    ASSERT_EQ(SendMessageA(phase, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(ItemText(phase, 0), "Phase 2");

    // The group's range lists reach one decade lower.
    Set(24, 0);
    Set(25, 2);
    InstrumentSlots[0].currentOption = 1;
    Command(kRangeButton, BN_CLICKED);
    EXPECT_EQ(ItemText(PageControl(PageRange, 2), 0), "100mV");
    EXPECT_EQ(ItemText(PageControl(PageRange, 7), 0), "100uA");
    // "Group 1" has no phases: the next-range step starts over.
    Set(82, 7);
    Command(kRangeButton, BN_CLICKED);
    EXPECT_EQ(TextOf(FindControl(kPanelTitle)), "Configuration: ");
    Command(kAdvancedButton, BN_CLICKED);
    Pump();
    EXPECT_EQ(RangeSubpage, 0);

    // AC coupling: the group's own bandwidths.
    Set(30, 1);
    Command(kCouplingButton, BN_CLICKED);
    EXPECT_EQ(SendMessageA(PageControl(PageCoupling, 1), CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(ItemText(PageControl(PageCoupling, 1), 0), "Wide (5Hz-1MHz)");
}

// A setting of both screen groups that the operator enters on one group's
// page is entered for both, also where the other group holds that value
// after its read failed.
TEST_F(DualScreenPanel, AnEntryForBothScreenGroupsIsOneForEach)
{
    Kzb64xxConfigs[0].GetParameter(92)->readFailed = 1;  // Var Sign, held 0
    CurrentScreenGroup = 1;
    SlotConfigs[0] = &Kzb64xxConfigs[1];
    InvalidateConfigPages(nullptr);
    Set(92, 1);
    Set(141, 2);  // Penultimate Line: Var, which shows Var Sign
    ShowMode(2);
    ASSERT_TRUE(PickIndex(PageControl(PagePowerAnalyzer, 1), 0));
    for (int group = 0; group < 2; ++group) {
        EXPECT_EQ(Kzb64xxConfigs[group].GetValueString(92), "0") << group;
        EXPECT_EQ(Kzb64xxConfigs[group].GetParameter(92)->readFailed, 0) << group;
    }
}

// The kind of torque and speed input chooses which setting Scale Factor 2
// shows and edits: a new kind shows the setting it now edits, in either
// screen group.
TEST_F(DualScreenPanel, ScaleFactor2ShowsTheSettingItEdits)
{
    struct Held {
        const char* analogue;  // 86
        const char* pulsed;    // 87
    };
    const Held held[2] = {{"1.5", "3.5"}, {"2.5", "4.5"}};
    for (int group = 0; group < 2; ++group) {
        SCOPED_TRACE(group);
        CurrentScreenGroup = group;
        SlotConfigs[0] = &Kzb64xxConfigs[group];
        InvalidateConfigPages(nullptr);
        for (int g = 0; g < 2; ++g) {
            int32_t analogue = 1;
            Kzb64xxConfigs[g].SetValueFromInt(84, &analogue);
            Kzb64xxConfigs[g].SetValueFromText(86, held[g].analogue);
            Kzb64xxConfigs[g].SetValueFromText(87, held[g].pulsed);
        }
        ShowMode(2);
        HWND torque = PageControl(PagePowerAnalyzer, 12);
        EXPECT_EQ(TextOf(PageControl(PagePowerAnalyzer, 16)), held[group].analogue);

        ASSERT_TRUE(PickIndex(torque, 2));  // "Pulsed Speed"
        EXPECT_EQ(TextOf(PageControl(PagePowerAnalyzer, 16)), held[group].pulsed);
        ASSERT_TRUE(TypeKeys(PageControl(PagePowerAnalyzer, 16), "7"));
        for (int g = 0; g < 2; ++g) {
            EXPECT_EQ(Kzb64xxConfigs[g].GetValueString(87), "7") << g;
            EXPECT_EQ(Kzb64xxConfigs[g].GetValueString(86), held[g].analogue) << g;
        }

        ASSERT_TRUE(PickIndex(PageControl(PagePowerAnalyzer, 12), 1));  // "Analogue"
        EXPECT_EQ(TextOf(PageControl(PagePowerAnalyzer, 16)), held[group].analogue);
        ASSERT_TRUE(TypeKeys(PageControl(PagePowerAnalyzer, 16), "9"));
        for (int g = 0; g < 2; ++g) {
            EXPECT_EQ(Kzb64xxConfigs[g].GetValueString(86), "9") << g;
            EXPECT_EQ(Kzb64xxConfigs[g].GetValueString(87), "7") << g;
        }
    }
}

// Building or refreshing a page of one screen group leaves the other
// group's object as it was.
TEST_F(DualScreenPanel, ShowingAPageCopiesNothingIntoTheOtherScreenGroup)
{
    CurrentScreenGroup = 1;
    SlotConfigs[0] = &Kzb64xxConfigs[1];
    struct Held {
        int param;
        const char* group0;
        const char* group1;
    };
    const Held held[] = {{100, "30", "40"}, {103, "5A", "9A"}, {59, "1", "2"}, {132, "3", "4"}};
    for (const Held& h : held) {
        Kzb64xxConfigs[0].SetValueFromText(h.param, h.group0);
        Kzb64xxConfigs[1].SetValueFromText(h.param, h.group1);
    }
    ShowMode(5);
    ShowConfigPage(nullptr);
    ShowMode(4);
    Command(kDataLogButton, BN_CLICKED);
    ShowConfigPage(nullptr);
    for (const Held& h : held) {
        EXPECT_EQ(Kzb64xxConfigs[0].GetValueString(h.param), h.group0) << h.param;
        EXPECT_EQ(Kzb64xxConfigs[1].GetValueString(h.param), h.group1) << h.param;
    }
}

TEST_F(DualScreenPanel, EditsReachBothScreenGroupsAndTheModeGoesOut)
{
    Connect();
    // A Grouping chosen on four channels: both groups, each its wiring.
    Command(kAcquButton, BN_CLICKED);
    Choose(PageAcqu, 15, 1);
    EXPECT_EQ(Kzb64xxConfigs[0].GetParameterInfo(23).value, 1);
    EXPECT_EQ(Kzb64xxConfigs[1].GetParameterInfo(23).value, 1);
    EXPECT_EQ(Kzb64xxConfigs[0].GetParameterInfo(82).value, 2);
    EXPECT_EQ(Kzb64xxConfigs[1].GetParameterInfo(82).value, 2);

    // Typed on the Harmonic Analyzer page: into both groups.
    ShowMode(5);
    ASSERT_TRUE(TypeKeys(PageControl(PageHarmonicAnalyzer, 9), "33"));
    EXPECT_EQ(Kzb64xxConfigs[0].GetValueString(100), "33");
    EXPECT_EQ(Kzb64xxConfigs[1].GetValueString(100), "33");

    // Independent Range switched on under a grouping of two groups: the
    // object on show only, and the Range page starts over at phase 1.
    Set(82, 3);
    Command(kRangeButton, BN_CLICKED);
    Command(kAdvancedButton, BN_CLICKED);
    Choose(PageRange, 14, 1);
    Pump();
    EXPECT_EQ(RangeSubpage, 0);
    EXPECT_EQ(Kzb64xxConfigs[0].GetParameterInfo(22).value, 1);
    EXPECT_EQ(Kzb64xxConfigs[1].GetParameterInfo(22).value, 0);

    // Oscilloscope goes out one number up.
    ShowMode(6);
    EXPECT_EQ(ModeWrites(), std::vector<std::string>({"config,1,5", "config,1,7"}));
}

// ---------------------------------------------------------------------------
// The pages of each series group but the KZB68's, through their buttons,
// Advanced Options, the MODE button and More Options, each with the rows
// that group shows; then what the group does besides.

class SeriesPanel : public PanelWindow, public ::testing::WithParamInterface<int> {
protected:
    struct SeriesPages {
        const char* name;
        uint32_t series;
        int phases;
        std::vector<PageShow> pages;
        void (*after)(SeriesPanel&);  // further checks of the group, or null
    };
    static const std::vector<SeriesPages>& Table();

public:
    static const char* Name(int group) { return Table()[static_cast<size_t>(group)].name; }

protected:
    void SetUp() override
    {
        PanelWindow::SetUp();
        savedScreenGroup_ = CurrentScreenGroup;
        CurrentScreenGroup = 0;
        UseSeries(Table()[static_cast<size_t>(GetParam())].series, Table()[static_cast<size_t>(GetParam())].phases);
    }
    void TearDown() override
    {
        CurrentScreenGroup = savedScreenGroup_;
        PanelWindow::TearDown();
    }
    int32_t savedScreenGroup_ = 0;
};

const std::vector<SeriesPanel::SeriesPages>& SeriesPanel::Table()
{
    static const std::vector<SeriesPages> table = {
        {"kzb65", SeriesKzb65, 3,
         {
             {"panel_kzb65_acquisition", Via::Button, kAcquButton, {{82, 6}}, "Configuration: Acquisition Control",
              {"Wiring", "Speed", "Smoothing", "Smoothing Response", "Frequency Reference", "Frequency Reference",
               "Phase Angle reference", "Phase 3 Reference", "Frequency Filtering", "Low Frequency"}},
             {"panel_kzb65_advanced_acquisition", Via::Advanced, 0, {{7, 0}},
              "Configuration: Advanced Acquisition Control",
              {"DFT Selectivity", "Ignore Overload", "Frequency Lock", "Highspeed", "Probe Compensation", "Watts"}},
             {"panel_kzb65_coupling", Via::Button, kCouplingButton, {{82, 7}, {36, 1}, {188, 0}, {212, 1}},
              "Configuration: Coupling",
              {"Coupling", "Bandwidth", "Noise Filter", "Bandwidth", "Coupling", "Bandwidth", "Noise Filter", "Coupling",
               "Bandwidth", "Noise Filter", "Bandwidth"}},
             {"panel_kzb65_range", Via::Button, kRangeButton, {{82, 3}, {22, 0}, {24, 0}, {25, 1}},
              "Configuration: Phase 1 Ranging",
              {"Voltage Input", "Voltage Autoranging", "Voltage Minimum Range", "Voltage Scale Factor", "Current Input",
               "Current Autoranging", "Current Minimum Range", "Current Scale Factor", "Current Shunt", "DC Offset"}},
             {"panel_kzb65_datalog", Via::Button, kDataLogButton, {{58, 1}, {60, 0}, {82, 7}},
              "Configuration: Data Log",
              {"Datalog", "Interval", "Time Reference", "Graph", "Zoom 1", "Zoom 2", "Zoom 3", "Zoom 4"}},
             {"panel_kzb65_app_options", Via::Button, kAppButton, {{70, 1}, {38, 2}, {84, 1}, {11, 0}, {73, 1}},
              "Configuration: Application Options",
              {"Mode", "Frequency Filter", "Frequency Reference", "Gear Ratio", "Low Frequency", "Minimum Frequency",
               "Torque Speed", "Scale Factor 1", "Offset 1", "Scale Factor 2", "Offset 2", "Efficiency"}},
             {"panel_kzb65_aux", Via::Button, kAuxButton, {{3, 0}, {122, 2}}, "Configuration: Auxiliary Control",
              {"Master/Slave", "Device", "Thermocouple", "VLO Adjust"}},
             {"panel_kzb65_system", Via::Button, kSysButton, {}, "Configuration: System Options",
              {"Phase Convention", "Low Blanking", "Keyboard Beep", "Auto Zero", "Phase Angle Reference",
               "Prog 1-6 Direct Download", "Zoom 2 High Res", "Independent Input"}},
             {"panel_kzb65_rms_voltmeter", Via::Mode, 0, {}, "Configuration: RMS Voltmeter",
              {"Mode", "Rectified Mean", "Peak", "Crest Factor"}},
             {"panel_kzb65_phase_meter", Via::Mode, 1, {{14, 2}}, "Configuration: Phase Meter",
              {"Mode", "Speed", "Smoothing", "Computation"}},
             {"panel_kzb65_power_analyzer", Via::Mode, 2, {{82, 6}}, "Configuration: Power Analyzer",
              {"Mode", "Var Sign", "PF Sign", "Harmonic", "Sum Current", "2Watt Sum Computation", "Difference THD",
               "Efficiency", "Input Compensation"}},
             {"panel_kzb65_power_analyzer_more", Via::More, 0, {{38, 2}, {84, 0}}, "Configuration: Power Analyzer",
              {"Frequency Reference", "Gear Ratio", "Torque Speed"}},
             {"panel_kzb65_impedance_analyzer", Via::Mode, 3, {}, "Configuration: Impedance Analyzer",
              {"Mode", "Parameter", "Measurement", "Phase Offset"}},
             {"panel_kzb65_power_integrator", Via::Mode, 4, {{82, 7}}, "Configuration: Power Integrator",
              {"Mode", "Integration", "Display", "Run Time", "Time Reference"}},
             {"panel_kzb65_harmonic_analyzer", Via::Mode, 5, {{99, 9}, {82, 3}}, "Configuration: Harmonic Analyzer",
              {"Mode", "Computation", "Voltage Rating", "Current Rating", "Harmonic", "Harmonic series up to",
               "Voltage Bargraph Scale", "Current Bargraph Scale", "Marker", "Marker", "Conversion"}},
             {"panel_kzb65_oscilloscope", Via::Mode, 6, {}, "Configuration: Oscilloscope", kScopeLabels},
         },
         [](SeriesPanel& t) {
             // Difference THD: no HARM key function row in this group.
             t.Set(99, 0);
             t.ShowMode(5);
             EXPECT_EQ(t.PlacedLabels(), std::vector<std::string>({"Mode", "Computation", "Harmonic"}));
         }},
        {"kzb62", SeriesKzb62, 3,
         {
             {"panel_kzb62_acquisition", Via::Button, kAcquButton,
              {{82, 6}, {13, 0}, {14, 0}, {40, 0}, {54, 1}, {73, 0}},
              "Configuration: Acquisition Control",
              {"Wiring", "Speed", "Smoothing", "Smoothing Response", "Frequency Reference", "Frequency Reference",
               "Phase Angle reference", "Unused", "Frequency Filter", "Frequency Filter", "Low Frequency"}},
             {"panel_kzb62_advanced_acquisition", Via::Advanced, 0, {{7, 1}}, "Configuration: Advanced Acquisition Control",
              {"DFT Selectivity", "Ignore Overload", "Frequency Lock", "Frequency", "Highspeed"}},
             {"panel_kzb62_coupling", Via::Button, kCouplingButton, {{82, 3}, {22, 1}}, "Configuration: Coupling",
              {"Coupling", "Bandwidth", "Coupling", "Bandwidth", "Coupling", "Bandwidth"}},
             {"panel_kzb62_range", Via::Button, kRangeButton, {{82, 6}, {22, 0}, {24, 1}, {25, 0}},
              "Configuration: Phase 1 + 2 Ranging",
              {"Voltage Input", "Voltage Autoranging", "Voltage Minimum Range", "Voltage Scale Factor", "Voltage Attenuator",
               "Current Input", "Current Autoranging", "Current Minimum Range", "Current Scale Factor",
               "Range Lock across phases"}},
             {"panel_kzb62_datalog", Via::Button, kDataLogButton, {{58, 1}}, "Configuration: Data Log",
              {"Datalog", "Interval", "Highspeed"}},
             {"panel_kzb62_app_options", Via::Button, kAppButton, {{70, 1}, {40, 2}, {84, 2}, {73, 1}},
              "Configuration: Application Options",
              {"Mode", "Frequency Filter", "Frequency Reference", "Gear Ratio", "Low Frequency", "Torque Speed",
               "Scale Factor 1", "Offset 1", "Scale Factor 2", "Efficiency"}},
             {"panel_kzb62_app_ballast", Via::Button, kAppButton, {{70, 2}, {40, 2}},
              "Configuration: Application Options",
              {"Mode", "Gear Ratio", "Frequency Tracking", "Efficiency"}},
             {"panel_kzb62_aux", Via::Button, kAuxButton, {{3, 1}}, "Configuration: Auxiliary Control",
              {"Master/Slave", "Sum Watts", "Mechanical"}},
             {"panel_kzb62_system", Via::Button, kSysButton, {}, "Configuration: System Options",
              {"Phase Convention", "Low Blanking", "Keyboard Beep", "Auto Zero", "Prog 1-6 Direct Download",
               "Zoom 2 High Res", "Independent Input"}},
             {"panel_kzb62_rms_voltmeter", Via::Mode, 0, {}, "Configuration: RMS Voltmeter", {"Mode", "Low Blanking"}},
             {"panel_kzb62_phase_meter", Via::Mode, 1, {}, "Configuration: Phase Meter",
              {"Mode", "Computation", "Offset"}},
             {"panel_kzb62_power_analyzer", Via::Mode, 2, {{82, 3}}, "Configuration: Power Analyzer",
              {"Mode", "Var Sign", "PF Sign", "Harmonic", "Sum Current", "Difference THD", "Ph-Ph Measurement",
               "Efficiency"}},
             {"panel_kzb62_impedance_analyzer", Via::Mode, 3, {}, "Configuration: Impedance Analyzer",
              {"Mode", "Parameter", "Phase Offset"}},
             {"panel_kzb62_power_integrator", Via::Mode, 4, {}, "Configuration: Power Integrator",
              {"Mode", "Integration", "Display", "Run Time"}},
             {"panel_kzb62_harmonic_analyzer", Via::Mode, 5, {{99, 4}}, "Configuration: Harmonic Analyzer",
              {"Mode", "Computation", "Current", "Harmonic", "Harmonic series up to", "Voltage Bargraph Scale"}},
             {"panel_kzb62_oscilloscope", Via::Mode, 6, {}, "Configuration: Oscilloscope",
              {"Mode", "Timebase", "Trigger Reference", "Trigger Phase", "Trigger Level", "Trigger Type",
               "Trigger Polarity", "Trigger HF Reject", "Pretrigger", "Cursors"}},
         },
         nullptr},
        {"kzb61", SeriesKzb61, 3,
         {
             {"panel_kzb61_acquisition", Via::Button, kAcquButton, {{82, 6}, {13, 0}, {14, 0}, {73, 0}},
              "Configuration: Acquisition Control",
              {"Wiring", "Speed", "Smoothing", "Smoothing Response", "Frequency Reference", "Frequency Reference",
               "Phase Angle reference", "Phase 3 Reference", "Frequency Filtering", "Low Frequency"}},
             {"panel_kzb61_advanced_acquisition", Via::Advanced, 0, {{7, 2}}, "Configuration: Advanced Acquisition Control",
              {"DFT Selectivity", "Ignore Overload", "Frequency Lock", "Watts"}},
             {"panel_kzb61_coupling", Via::Button, kCouplingButton, {{82, 7}, {22, 0}, {36, 1}, {188, 0}},
              "Configuration: Coupling",
              {"Coupling", "Noise Filter", "Bandwidth", "Coupling", "Noise Filter"}},
             {"panel_kzb61_range", Via::Button, kRangeButton, {{82, 7}, {22, 0}, {24, 2}, {25, 0}},
              "Configuration: Phase 1 Ranging",
              {"Voltage Input", "Voltage Autoranging", "Voltage Minimum Range", "Voltage Scale Factor", "Current Input",
               "Current Autoranging", "Current Minimum Range", "Current Scale Factor"}},
             {"panel_kzb61_datalog", Via::Button, kDataLogButton, {{58, 1}, {60, 0}}, "Configuration: Data Log",
              {"Datalog", "Interval", "Graph", "Zoom 1", "Zoom 2", "Zoom 3", "Zoom 4"}},
             {"panel_kzb61_app_ballast", Via::Button, kAppButton, {{70, 1}}, "Configuration: Application Options",
              {"Mode", "AC Line", "Frequency Tracking", "Efficiency"}},
             {"panel_kzb61_app_inrush", Via::Button, kAppButton, {{70, 2}, {122, 1}},
              "Configuration: Application Options",
              {"Mode", "Current Minimum Range", "Device", "Switch Phase Offset", "Switch On Cycles"}},
             {"panel_kzb61_aux", Via::Button, kAuxButton, {{122, 1}}, "Configuration: Auxiliary Control",
              {"Device", "Switch Phase Offset", "Switch On Cycles"}},
             {"panel_kzb61_system", Via::Button, kSysButton, {}, "Configuration: System Options",
              {"Phase Convention", "Low Blanking", "Keyboard Beep", "Auto Zero", "Phase Angle Reference",
               "Prog 1-4 Direct Download", "Zoom 2 High Res", "Independent Input"}},
             {"panel_kzb61_rms_voltmeter", Via::Mode, 0, {}, "Configuration: RMS Voltmeter",
              {"Mode", "Rectified Mean", "Peak", "Last Line"}},
             {"panel_kzb61_phase_meter", Via::Mode, 1, {{14, 0}}, "Configuration: Phase Meter",
              {"Mode", "Speed", "Smoothing", "Smoothing Response", "Computation"}},
             {"panel_kzb61_power_analyzer", Via::Mode, 2, {{82, 3}, {141, 5}, {142, 2}}, "Configuration: Power Analyzer",
              {"Mode", "PF Sign", "Sum Current", "Penultimate Line", "Last Line", "Difference THD", "Var Sign",
               "Input Compensation"}},
             {"panel_kzb61_impedance_analyzer", Via::Mode, 3, {}, "Configuration: Impedance Analyzer",
              {"Mode", "Parameter", "Measurement", "Phase Offset"}},
             {"panel_kzb61_power_integrator", Via::Mode, 4, {{82, 7}}, "Configuration: Power Integrator",
              {"Mode", "Integration", "Display", "Run Time"}},
             {"panel_kzb61_harmonic_analyzer", Via::Mode, 5, {{99, 1}}, "Configuration: Harmonic Analyzer",
              {"Mode", "Computation", "Harmonic", "Harmonic series up to", "Voltage Bargraph Scale",
               "Current Bargraph Scale"}},
             {"panel_kzb61_oscilloscope", Via::Mode, 6, {}, "Configuration: Oscilloscope", kScopeLabels},
         },
         [](SeriesPanel& t) {
             // The Power Analyzer page of a line showing the selected harmonic.
             t.Set(141, 7);
             t.ShowMode(2);
             EXPECT_NE(ConfigGridCells[kGridRowCount + 5].buddy, nullptr);  // Harmonic, with its up-down
             EXPECT_FALSE(IsWindowVisible(FindControl(kAdvancedButton)));
             t.Command(kAdvancedButton, BN_CLICKED);  // nothing on a mode page of this group
             EXPECT_EQ(TextOf(FindControl(kPanelTitle)), "Configuration: Power Analyzer");
         }},
        {"kzb64", SeriesKzb64, 4,
         {
             {"panel_kzb64_acquisition", Via::Button, kAcquButton,
              {{23, 2}, {82, 3}, {13, 0}, {14, 0}, {70, 0}, {11, 0}},
              "Configuration: Acquisition Control",
              {"Grouping", "Wiring", "Speed", "Smoothing", "Smoothing Response", "Frequency Reference",
               "Phase Angle reference", "Frequency Filtering", "Low Frequency"}},
             {"panel_kzb64_advanced_acquisition", Via::Advanced, 0, {{7, 1}}, "Configuration: Advanced Acquisition Control",
              {"DFT Selectivity", "Ignore Overload", "Frequency Lock", "Frequency", "Watts"}},
             {"panel_kzb64_coupling", Via::Button, kCouplingButton, {{82, 6}, {36, 1}, {212, 0}},
              "Configuration: Coupling",
              {"Coupling", "Bandwidth", "Noise Filter", "Bandwidth", "Coupling", "Bandwidth", "Noise Filter"}},
             {"panel_kzb64_range", Via::Button, kRangeButton, {{82, 3}, {23, 2}, {22, 1}, {24, 0}, {25, 0}},
              "Configuration: Phase 1 Ranging",
              {"Voltage Input", "Voltage Autoranging", "Voltage Minimum Range", "Voltage Scale Factor", "Current Input",
               "Current Autoranging", "Current Minimum Range", "Current Scale Factor", "Independent Range"}},
             {"panel_kzb64_datalog", Via::Button, kDataLogButton, {{58, 1}, {60, 0}}, "Configuration: Data Log",
              {"Datalog", "Interval", "Graph"}},
             {"panel_kzb64_app_options", Via::Button, kAppButton, {{70, 1}, {84, 2}, {11, 1}},
              "Configuration: Application Options",
              {"Mode", "Frequency Filter", "Frequency Reference", "Low Frequency", "Minimum Frequency", "Torque + speed",
               "Scale Factor 1", "Offset 1", "Scale Factor 2", "Offset 2", "Efficiency"}},
             {"panel_kzb64_app_ballast", Via::Button, kAppButton, {{70, 2}}, "Configuration: Application Options",
              {"Mode", "AC Line", "Frequency Tracking", "Efficiency"}},
             {"panel_kzb64_aux", Via::Button, kAuxButton, {{122, 2}}, "Configuration: Auxiliary Control",
              {"Device", "Thermocouple", "VLO Adjust"}},
             {"panel_kzb64_system", Via::Button, kSysButton, {}, "Configuration: System Options",
              {"Phase Convention", "Phase Angle Reference", "Keyboard Beep", "Auto Zero", "Prog 1-4 Direct Download",
               "Zoom 2 High Res", "Low Blanking"}},
             {"panel_kzb64_rms_voltmeter", Via::Mode, 0, {}, "Configuration: RMS Voltmeter",
              {"Mode", "Rectified Mean", "Peak", "Crest Factor", "Last Line"}},
             {"panel_kzb64_phase_meter", Via::Mode, 1, {{14, 2}}, "Configuration: Phase Meter",
              {"Mode", "Speed", "Smoothing", "Computation"}},
             {"panel_kzb64_power_analyzer", Via::Mode, 2, {{82, 3}, {141, 3}, {142, 8}, {84, 1}},
              "Configuration: Power Analyzer",
              {"Mode", "PF Sign", "Sum Current", "Input Compensation", "Penultimate Line", "Efficiency", "Last Line",
               "Torque + speed", "Scale Factor 1", "Offset 1", "Scale Factor 2", "Offset 2"}},
             {"panel_kzb64_impedance_analyzer", Via::Mode, 3, {}, "Configuration: Impedance Analyzer",
              {"Mode", "Parameter", "Measurement", "Phase Offset"}},
             {"panel_kzb64_power_integrator", Via::Mode, 4, {}, "Configuration: Power Integrator",
              {"Mode", "Integration", "Display", "Run Time"}},
             {"panel_kzb64_harmonic_analyzer", Via::Mode, 5, {{99, 7}, {82, 1}, {23, 1}}, "Configuration: Harmonic Analyzer",
              {"Mode", "Computation", "Harmonic", "Harmonic series up to", "Voltage Bargraph Scale",
               "Current Bargraph Scale", "Conversion"}},
             {"panel_kzb64_oscilloscope", Via::Mode, 6, {}, "Configuration: Oscilloscope", kScopeLabels},
         },
         [](SeriesPanel& t) {
             // Four channels: seven efficiency ratios; no more-options page.
             t.ShowMode(2);
             EXPECT_EQ(SendMessageA(PageControl(PagePowerAnalyzer, 7), CB_GETCOUNT, 0, 0), 7);
             EXPECT_FALSE(IsWindowVisible(FindControl(kAdvancedButton)));
             // Any other channel count: all nine.
             for (int channels : {6, 1}) {
                 InstrumentSlots[0].phaseCount = channels;
                 t.ShowMode(2);
                 EXPECT_EQ(SendMessageA(PageControl(PagePowerAnalyzer, 7), CB_GETCOUNT, 0, 0), 9) << channels;
             }
         }},
    };
    return table;
}

TEST_P(SeriesPanel, PagesShowTheirRows)
{
    const SeriesPages& group = Table()[static_cast<size_t>(GetParam())];
    ExpectPages(group.pages);
    if (group.after) group.after(*this);
}

INSTANTIATE_TEST_SUITE_P(EachSeries, SeriesPanel, ::testing::Range(0, 4),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(SeriesPanel::Name(info.param));
                         });

}  // namespace

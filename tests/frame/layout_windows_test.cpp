// The layout and the control-state rules applied to real windows built from
// the control tables under a stand-in main window.
#include <gtest/gtest.h>

#include <initializer_list>

#include "base/control_ids.h"
#include "frame/control_state.h"
#include "frame/controls.h"
#include "frame/layout.h"
#include "logging/run_state.h"
#include "views/measure_view.h"

namespace {
// The control tables, the layout mode and the main window record are globals, so each test builds
// its windows from a reset state and clears the handles afterwards. Tests using this fixture
// cannot run side by side in one process.
class TableLayout : public ::testing::Test {
protected:
    // The classes must be registered before any table is created, since the tables create windows
    // of these classes.
    void SetUp() override
    {
        // The views' classes, as plain windows: only their placement matters here.
        for (const char* name : {"QvTandrelConfigWClass", "QvTandrelMeasureWClass", "QvTandrelScopeWClass",
                                 "QvTandrelCaptureWClass", "QvTandrelHarmonicsWClass",
                                 "QvTandrelHarmonicResultsWClass", "QvTandrelMeasureResultsWClass"}) {
            WNDCLASSA cls{};
            cls.lpfnWndProc = DefWindowProcA;
            cls.hInstance = GetModuleHandleA(nullptr);
            cls.lpszClassName = name;
            cls.cbWndExtra = sizeof(LONG);
            RegisterClassA(&cls);  // already registered by an earlier test: fine
        }
        // The record is about to be overwritten with the test's own window, so its contents are
        // kept for TearDown to put back.
        savedMainRecord_ = MainWindowRecord;
        PanelLayoutMode = 0;
        SettingsPanelHidden = false;
        PrepareControlTables();

        // A popup without a border has a client area equal to its window size, so the sizes in the
        // tests apply to both. It must be visible because IsWindowVisible also reports false for a
        // child whose ancestor is hidden.
        main_ = CreateWindowExA(0, "Static", "layout", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 625, nullptr, nullptr,
                                nullptr, nullptr);
        // A fatal failure here skips the test body, but TearDown still runs, which is why it
        // checks main_ for null.
        ASSERT_NE(main_, nullptr);
        MainWindowRecord.window = main_;
        MainWindowRecord.current = {0, 0, 1024, 625};

        // Parents come before children: the later calls take their parent windows from the records
        // that the earlier calls fill.
        CreateControlTable(main_, MainControls, kMainControlCount);
        CreateControlTable(MainControls[MainConfigPanel].window, ConfigPanelControls, kConfigPanelControlCount);
        CreateControlTable(GetMeasureWindow(), MeasureViewControls, kMeasureViewControlCount);
        for (int k = 0; k < kResultsPanelCount; ++k)
            CreateControlTable(GetResultsPanelWindow(k), ResultsPanelControls[k], kResultsPanelControlCount);
        CreateControlTable(MainControls[MainHarmonicsView].window, HarmonicsViewControls, kHarmonicsViewControlCount);
        CreateUiFonts();
        ShowControlTable(MainControls, kMainControlCount);
        ShowControlTable(MeasureViewControls, kMeasureViewControlCount);
        ShowWindow(HarmonicsViewControls[kHarmonicsChartRecord].window, SW_SHOW);
        // Leaves the measure view as the visible main view, which the visibility checks on its
        // panels depend on.
        ShowMainView(main_, 32784);
    }

    void TearDown() override
    {
        // Destroying the main window destroys its children too, so the handles left in the tables
        // are stale and are cleared next.
        if (main_) DestroyWindow(main_);
        for (const ControlTable& table : AllControlTables)
            for (int i = 0; i < table.count; ++i) table.records[i].window = table.records[i].parent = nullptr;
        MainWindowRecord = savedMainRecord_;
        PanelLayoutMode = 0;
        SettingsPanelHidden = false;
        PrepareControlTables();
        MSG msg;
        // Empties the thread's queue without dispatching, so that a command posted in one test is
        // not picked up by a later one that reads the queue.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    // The window's rectangle in its parent's client coordinates.
    static ControlRect PlaceOf(HWND window)
    {
        RECT r{};
        GetWindowRect(window, &r);
        // A null source window means screen coordinates. The RECT is passed as two points, its top
        // left and bottom right corners, hence the count of 2.
        MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
        return {r.left, r.top, r.right - r.left, r.bottom - r.top};
    }

    // Compares the fields one by one, so a failure names the coordinate that is off.
    static void ExpectPlace(HWND window, ControlRect expected)
    {
        ControlRect got = PlaceOf(window);
        EXPECT_EQ(got.x, expected.x);
        EXPECT_EQ(got.y, expected.y);
        EXPECT_EQ(got.w, expected.w);
        EXPECT_EQ(got.h, expected.h);
    }

    // SWP_NOMOVE makes the two zeros before the size irrelevant. This changes the main window
    // alone; the test then calls the layout function it wants to check.
    void Resize(int w, int h) { SetWindowPos(main_, nullptr, 0, 0, w, h, SWP_NOZORDER | SWP_NOMOVE); }

    HWND main_ = nullptr;
    ControlRecord savedMainRecord_{};
};

TEST_F(TableLayout, PanelsAndAnchoredControlsFollowTheMainWindow)
{
    // Mode 4 shows panels 1 and 2 side by side. It is set before the call below, which reads the
    // mode to choose which panels to show.
    PanelLayoutMode = 4;
    ShowResultsPanels();
    EXPECT_TRUE(IsWindowVisible(GetResultsPanelWindow(0)));
    EXPECT_TRUE(IsWindowVisible(GetResultsPanelWindow(1)));
    EXPECT_FALSE(IsWindowVisible(GetResultsPanelWindow(2)));
    EXPECT_FALSE(IsWindowVisible(GetResultsPanelWindow(3)));
    ExpectPlace(GetResultsPanelWindow(1), {434, 68, 422, 286});

    // 200 wider than the starting 1024. The view takes all of it, 1002 + 200 = 1202, and each of
    // the two panels takes 100.
    Resize(1224, 625);
    RelayoutControls();
    ExpectPlace(GetMeasureWindow(), {6, 202, 1202, 362});
    ExpectPlace(GetResultsPanelWindow(0), {6, 68, 522, 286});
    ExpectPlace(GetResultsPanelWindow(1), {534, 68, 522, 286});

    // The data-settings column keeps its distance from the view's right edge.
    RECT client{};
    GetClientRect(GetMeasureWindow(), &client);
    const ControlRect box = PlaceOf(FindControl(kDataSettingsGroup));
    // Measured against the client area, whose origin PlaceOf uses as well, so a border on the view
    // cannot distort the gap.
    EXPECT_EQ(client.right - (box.x + box.w), 8);
    GetClientRect(main_, &client);
    const ControlRect hide = PlaceOf(FindControl(kHideSettingsButton));
    EXPECT_EQ(client.right - (hide.x + hide.w), 170);
}

TEST_F(TableLayout, HidingTheConfigurationPanelGivesTheViewsItsHeight)
{
    PanelLayoutMode = 14;
    ShowResultsPanels();
    // Hiding the panel moves the view up by 166, from 202 to 36, and makes it 362 + 166 = 528
    // high. Each grid panel gains 83: 140 + 83 = 223, and the bottom row moves from 214 to 297.
    LayoutMainViews(true);
    EXPECT_FALSE(IsWindowVisible(MainControls[MainConfigPanel].window));
    ExpectPlace(GetMeasureWindow(), {6, 36, 1002, 528});
    ExpectPlace(GetResultsPanelWindow(0), {6, 68, 422, 223});
    ExpectPlace(GetResultsPanelWindow(3), {434, 297, 422, 223});

    // Showing the panel again must give back the exact starting rectangles, so the shift may not
    // add up over repeated switches.
    LayoutMainViews(false);
    EXPECT_TRUE(IsWindowVisible(MainControls[MainConfigPanel].window));
    EXPECT_TRUE(IsWindowVisible(GetMeasureWindow()));
    ExpectPlace(GetMeasureWindow(), {6, 202, 1002, 362});
    ExpectPlace(GetResultsPanelWindow(3), {434, 214, 422, 140});
}

TEST_F(TableLayout, TraceSelectorRowsFitTheWindowHeight)
{
    PanelLayoutMode = 14;
    ShowResultsPanels();
    Resize(1024, 759);
    // The argument is the view mode. At height 759 with the settings shown one selector row fits,
    // so in each panel the first selector is visible and the second is not.
    FitPanelSelectors(1);
    for (int k = 1; k <= 4; ++k) {
        EXPECT_TRUE(IsWindowVisible(FindControl(14002 + 100 * k))) << k;
        EXPECT_FALSE(IsWindowVisible(FindControl(14003 + 100 * k))) << k;
        EXPECT_TRUE(IsWindowVisible(FindControl(14006 + 100 * k))) << k;
    }
    // Sets the flag without moving any window, which is enough because the fitting works from the
    // flag and the main window's height. All four rows now fit.
    SettingsPanelHidden = true;
    FitPanelSelectors(1);
    // The fourth selector of the fourth panel: 3 further within a panel, and 3 panel steps further
    // on.
    EXPECT_TRUE(IsWindowVisible(FindControl(kPanelFirstComboId + 3 + 3 * kPanelIdStep)));
    FitPanelSelectors(0);
    EXPECT_FALSE(IsWindowVisible(FindControl(kPanelFirstComboId)));
    EXPECT_FALSE(IsWindowVisible(FindControl(kPanelScrollBarId)));
}

TEST_F(TableLayout, ControlStateReachesTheWindows)
{
    // Value-initialised, so whatever is not set below is false or zero. Index 2 in the arrays is
    // instrument 3.
    ConnectionControlInputs in{};
    in.any = true;
    in.measure.connected[2] = true;
    in.measure.hasSelection[2] = true;
    in.measure.dataMode = ModeScheduledTesting;  // scheduled testing
    in.measure.highSpeedMode = true;
    in.seriesCode = 5;
    UpdateConnectionControls(main_, in);

    // The mode is derived from the connections: with instrument 3 alone it becomes 2, the layout
    // that shows just panel 3.
    EXPECT_EQ(PanelLayoutMode, 2);
    EXPECT_TRUE(IsWindowVisible(GetResultsPanelWindow(2)));
    EXPECT_FALSE(IsWindowVisible(GetResultsPanelWindow(0)));
    EXPECT_TRUE(IsWindowEnabled(FindControl(kInstrument3Button)));
    EXPECT_FALSE(IsWindowEnabled(FindControl(kInstrument1Button)));
    EXPECT_FALSE(IsWindowVisible(FindControl(kGroup1Button)));
    EXPECT_FALSE(IsWindowEnabled(FindControl(kGraphButton)));
    EXPECT_TRUE(IsWindowEnabled(FindControl(kRunButton)));
    EXPECT_TRUE(IsWindowVisible(FindControl(kCsvLabel)));
    EXPECT_FALSE(IsWindowVisible(FindControl(kAppendButton)));
    EXPECT_FALSE(IsWindowEnabled(FindControl(kMathsButton)));  // created disabled, never enabled
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(FindControl(kRealTimeButton), WM_GETFONT, 0, 0)), UiFonts[1]);

    // High-speed mode without instrument 1: the view is asked to leave it
    // (not the button's toggle, which a second refresh would turn back on).
    MSG msg{};
    // The command must be posted rather than sent, since a sent message would not be found in the
    // queue. The filter keeps other messages from being taken for it.
    EXPECT_TRUE(PeekMessageA(&msg, GetMeasureWindow(), WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(LOWORD(msg.wParam), kLeaveHighSpeedCommand);

    // Nothing connected (the connection dialog's preparation): the toolbar is
    // off, but the measure view and the settings-panel button stay usable.
    UpdateConnectionControls(main_, ConnectionControlInputs{});
    EXPECT_FALSE(IsWindowEnabled(FindControl(kInstrument3Button)));
    EXPECT_FALSE(IsWindowEnabled(FindControl(kReadKzbButton)));
    EXPECT_TRUE(IsWindowEnabled(GetMeasureWindow()));
    EXPECT_TRUE(IsWindowEnabled(FindControl(kHideSettingsButton)));
    EXPECT_FALSE(IsWindowEnabled(FindControl(kAcquButton)));
}

TEST_F(TableLayout, OneMainViewAtATime)
{
    // The list ends with 32784, so the check after the loop starts from that view.
    for (int view : {32785, 32787, 32786, 32784}) {
        ShowMainView(main_, view);
        EXPECT_EQ(GetMainView(), view);
        int visible = 0;
        for (int record : {MainMeasureView, MainScopeView, MainCaptureView, MainHarmonicsView})
            visible += IsWindowVisible(MainControls[record].window) ? 1 : 0;
        EXPECT_EQ(visible, 1) << view;
    }
    // An id that belongs to no view must leave 32784 as the current one.
    ShowMainView(main_, 12345);
    EXPECT_EQ(GetMainView(), 32784);
}
}  // namespace

// The control tables as data, and the operations over their windows: lookup,
// highlighting, enabling and focus cycling.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "base/control_ids.h"
#include "frame/controls.h"
#include "base/ui_labels.h"

namespace {

TEST(ControlTables, FindControlRecordPicksTheTableOfTheIdRange)
{
    struct Case {
        UINT id;
        const ControlRecord* expected;
    };
    const Case cases[] = {
        {kLogoButton, &MainControls[15]},  // the logo button comes after kReadKzbButton and kSetUpKzbButton
        {kControlLabel, &MainControls[6]},
        {kGroup2Button, &MainControls[17]},
        {kPanelHeader, &ConfigPanelControls[0]},
        {kAdvancedButton, &ConfigPanelControls[14]},
        {kResultsList, &MeasureViewControls[20]},
        {kDataSettingsGroup, &MeasureViewControls[47]},
        {kHighSpeedButton, &MeasureViewControls[60]},
        {kPanelTitleId, &ResultsPanelControls[0][0]},
        {kPanelFirstComboId + 3 + 2 * kPanelIdStep, &ResultsPanelControls[2][5]},  // fourth trace combo of panel 3
        {kPanelScrollBarId + 3 * kPanelIdStep, &ResultsPanelControls[3][6]},
        {kScopeTitle, &ScopeViewControls[0]},
        {kCaptureWord, &CaptureViewControls[1]},
        {kHarmonicsList, &HarmonicsViewControls[1]},
        {kChartKFactorCheck, &HarmonicsChartControls[20]},
        {14027, nullptr},  // inside the measure view's range, but no such control
        {14107, nullptr},
        {0, nullptr},
        {12012, nullptr},
        {99999, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(FindControlRecord(c.id), c.expected) << c.id;
}

TEST(ControlTables, EveryControlIdIsUniqueAndEveryRecordStartsHidden)
{
    std::set<UINT> ids;
    for (const ControlTable& table : AllControlTables) {
        for (int i = 0; i < table.count; ++i) {
            const ControlRecord& r = table.records[i];
            EXPECT_FALSE(r.style & WS_VISIBLE) << r.id;
            if (r.className) {
                EXPECT_TRUE(r.style & WS_CHILD) << r.id;
            }
            if (r.id != 0) {
                EXPECT_TRUE(ids.insert(r.id).second) << "duplicate id " << r.id;
                EXPECT_EQ(FindControlRecord(r.id), &r) << r.id;
            }
        }
    }
    // 12 main + 15 panel + 41 measure + 28 results + 8 scope + 6 capture + 13 harmonics + 21 chart.
    EXPECT_EQ(ids.size(), 144u);
}

TEST(ControlTables, ResultsPanelsAndTheirVariantsTakeTheLayoutRectangles)
{
    const ControlRect full{6, 68, 850, 286};
    for (int panel = 0; panel < kResultsPanelCount; ++panel) {
        const ControlRecord& window = MeasureViewControls[kResultsPanelRecords[panel]];
        EXPECT_STREQ(window.className, "QvTandrelMeasureResultsWClass");
        EXPECT_EQ(window.design.x, full.x);
        EXPECT_EQ(window.design.w, full.w);
        EXPECT_EQ(window.design.h, full.h);
        const int end = panel + 1 < kResultsPanelCount ? kResultsPanelRecords[panel + 1] : kResultsListRecord;
        for (int i = kResultsPanelRecords[panel] + 1; i < end; ++i) {
            EXPECT_EQ(MeasureViewControls[i].className, nullptr) << i;
            EXPECT_EQ(MeasureViewControls[i].stretch, 5) << i;
        }
    }
    EXPECT_EQ(MeasureViewControls[9].design.x, 434);   // panel 2, top right
    EXPECT_EQ(MeasureViewControls[15].design.y, 214);  // panel 3, bottom left
}

TEST(ControlTables, TheHarmonicsViewLaysItsControlsOutInARowAboveTheList)
{
    struct Case {
        const ControlRecord* record;
        ControlRect design;
        int anchor;
    };
    const Case cases[] = {
        {&HarmonicsViewControls[kHarmonicsChartRecord], {6, 68, 986, 286}, 0},
        {FindControlRecord(kHarmonicsList), {6, 68, 986, 286}, 0},
        {FindControlRecord(kHarmonicsViewGroup), {6, 6, 279, 54}, 0},
        {FindControlRecord(kHarmonicsGraphButton), {194, 24, 85, 27}, 0},
        {FindControlRecord(kHarmonicsControlGroup), {289, 6, 158, 54}, 0},
        {FindControlRecord(kHarmonicsRunButton), {321, 24, 85, 27}, 0},
        {FindControlRecord(kHarmonicsExportButton), {489, 24, 85, 27}, 0},
        {FindControlRecord(kHarmonicsDataGroup), {616, 6, 312, 54}, 0},
        {FindControlRecord(kHarmonicsLogCsvCheck), {626, 24, 85, 27}, 0},
        {FindControlRecord(kHarmonicsSelectFileButton), {712, 24, 85, 27}, 0},
        {FindControlRecord(kHarmonicsCsvEdit), {802, 28, 115, 20}, 0},
        {FindControlRecord(kChartScrollBar), {6, 6, 796, 18}, 4},  // under the plots, from the chart's bottom right
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.record, nullptr);
        EXPECT_EQ(c.record->design.x, c.design.x) << c.record->id;
        EXPECT_EQ(c.record->design.y, c.design.y) << c.record->id;
        EXPECT_EQ(c.record->design.w, c.design.w) << c.record->id;
        EXPECT_EQ(c.record->design.h, c.design.h) << c.record->id;
        EXPECT_EQ(c.record->anchor, c.anchor) << c.record->id;
    }
    // The trace selectors of the harmonics chart, the oscilloscope and the
    // results panels take a drop-down edit; quantity and zoom are lists.
    for (UINT id : {kChartFirstPhaseCombo, kChartFirstPhaseCombo + 3, kScopeFirstSelector, kScopeFirstSelector + 1,
                    kScopeFirstSelector + 2, kScopeFirstSelector + 3, kPanelFirstComboId, kPanelFirstComboId + 3,
                    kPanelFirstComboId + kPanelIdStep, kPanelFirstComboId + 3 + 2 * kPanelIdStep,
                    kPanelFirstComboId + 3 * kPanelIdStep, kPanelFirstComboId + 3 + 3 * kPanelIdStep})
        EXPECT_EQ(FindControlRecord(id)->style & 3u, static_cast<DWORD>(CBS_DROPDOWN)) << id;
    for (UINT id : {kChartQuantityCombo, kChartVoltageZoomCombo, kScopeQuantity})
        EXPECT_EQ(FindControlRecord(id)->style & 3u, static_cast<DWORD>(CBS_DROPDOWNLIST)) << id;
}

TEST(ControlTables, LabelsAreSharedWithThePanel)
{
    EXPECT_STREQ(MainControls[7].text, "KZB&1");
    EXPECT_EQ(MainControls[10].text, UiLabelTexts[LabelInstrument1 + 3]);
    EXPECT_STREQ(ControlTexts[LabelConfigurationFormat], "Configuration: %s");
    EXPECT_STREQ(UiLabelTexts[63], "System Options");
    EXPECT_STREQ(UiLabelTexts[70], "Oscilloscope");
    EXPECT_STREQ(ConfigPanelControls[14].text, "Advanced Options >");
    EXPECT_STREQ(MoreOptionsTexts[0], "More Options >");
}

// The main window's toolbar and the configuration panel's buttons built as
// real windows under a test window; the handles are cleared again afterwards
// so that other tests see the tables as the program starts with them.
class TableWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent_ = CreateWindowExA(0, "Static", "tables", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1024, 625, nullptr,
                                  nullptr, nullptr, nullptr);
        ASSERT_NE(parent_, nullptr);
        for (auto* table : {MainControls, ConfigPanelControls}) {
            const int count = table == MainControls ? kMainControlCount : kConfigPanelControlCount;
            for (int i = 0; i < count; ++i) table[i].current = table[i].design;
        }
        // The views' own classes are not registered here, so only the
        // controls of system classes come into being.
        CreateControlTable(parent_, MainControls, kMainControlCount);
        CreateControlTable(parent_, ConfigPanelControls, kConfigPanelControlCount);
        CreateUiFonts();
    }
    void TearDown() override
    {
        DestroyWindow(parent_);
        for (auto* table : {MainControls, ConfigPanelControls}) {
            const int count = table == MainControls ? kMainControlCount : kConfigPanelControlCount;
            for (int i = 0; i < count; ++i) table[i].window = table[i].parent = nullptr;
        }
    }
    static HFONT FontOf(UINT id) { return reinterpret_cast<HFONT>(SendMessageA(FindControl(id), WM_GETFONT, 0, 0)); }

    HWND parent_ = nullptr;
};

TEST_F(TableWindows, ControlsCarryTheirTextsAndIds)
{
    HWND button = FindControl(kInstrument3Button);
    ASSERT_NE(button, nullptr);
    char text[32] = {};
    GetWindowTextA(button, text, sizeof text);
    EXPECT_STREQ(text, "KZB&3");
    EXPECT_EQ(GetDlgCtrlID(button), kInstrument3Button);
    EXPECT_EQ(GetParent(button), parent_);
    EXPECT_EQ(FindControl(kLogoButton), MainControls[15].window);
    // Bold for the first instrument button, by its record's font index.
    EXPECT_EQ(FontOf(kInstrument1Button), UiFonts[1]);
    EXPECT_EQ(FontOf(kInstrument2Button), UiFonts[0]);
}

TEST_F(TableWindows, HighlightSelectedMakesOnlyTheSelectedButtonBold)
{
    HighlightSelected(kInstrument3Button, kInstrument1Button, kInstrument4Button);
    EXPECT_EQ(FontOf(kInstrument1Button), UiFonts[0]);
    EXPECT_EQ(FontOf(kInstrument2Button), UiFonts[0]);
    EXPECT_EQ(FontOf(kInstrument3Button), UiFonts[1]);
    EXPECT_EQ(FontOf(kInstrument4Button), UiFonts[0]);
    // A range with ids no table holds is passed over; first above last does nothing.
    HighlightSelected(kAppButton, kAcquButton, 13030);
    EXPECT_EQ(FontOf(kAppButton), UiFonts[1]);
    HighlightSelected(kInstrument4Button, kInstrument4Button, kInstrument1Button);
    EXPECT_EQ(FontOf(kInstrument4Button), UiFonts[0]);
}

TEST_F(TableWindows, EnablingATableLeavesControlsCreatedDisabledAlone)
{
    EnableControlTable(ConfigPanelControls, kConfigPanelControlCount, true);
    for (UINT id : {kMathsButton, kAlarmButton, kRemoteButton, kProgButton})
        EXPECT_FALSE(IsWindowEnabled(FindControl(id))) << id;
    for (UINT id : {kAcquButton, kAuxButton, kAdvancedButton}) EXPECT_TRUE(IsWindowEnabled(FindControl(id))) << id;
    EnableControlTable(ConfigPanelControls, kConfigPanelControlCount, false);
    EXPECT_FALSE(IsWindowEnabled(FindControl(kAcquButton)));
}

TEST_F(TableWindows, TabCyclesOverVisibleEnabledTabStopsAndWraps)
{
    ShowControlTable(MainControls, kMainControlCount);
    ShowControlTable(ConfigPanelControls, kConfigPanelControlCount);
    HWND order[200];
    const int count = CollectFocusOrder(order, 200);
    ASSERT_GT(count, 3);
    EXPECT_EQ(order[0], FindControl(kInstrument1Button));
    EXPECT_EQ(order[count - 1], FindControl(kAdvancedButton));

    // From outside the list Tab goes to the first usable window.
    SetFocus(parent_);
    CycleFocus(true);
    EXPECT_EQ(GetFocus(), FindControl(kInstrument1Button));
    // Backwards from the first wraps to the last.
    CycleFocus(false);
    EXPECT_EQ(GetFocus(), FindControl(kAdvancedButton));
    // Forwards from the last wraps to the first; disabled windows are skipped.
    EnableWindow(FindControl(kInstrument1Button), FALSE);
    CycleFocus(true);
    EXPECT_EQ(GetFocus(), FindControl(kInstrument2Button));
    // With nothing usable the focus stays where it is.
    for (int i = 0; i < count; ++i) EnableWindow(order[i], FALSE);
    SetFocus(parent_);
    CycleFocus(true);
    EXPECT_EQ(GetFocus(), parent_);
}

TEST_F(TableWindows, PostedClickReachesTheParentThroughTheQueue)
{
    MSG drained;
    while (PeekMessageA(&drained, parent_, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
    }
    PostControlCommand(kReadKzbButton);
    PostControlCommand(14027);  // no such control: nothing is posted
    MSG message{};
    ASSERT_TRUE(PeekMessageA(&message, parent_, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(message.wParam, static_cast<WPARAM>(kReadKzbButton));
    EXPECT_EQ(message.lParam, 0);
    EXPECT_FALSE(PeekMessageA(&message, parent_, WM_COMMAND, WM_COMMAND, PM_REMOVE));
}

TEST(TipText, CopiesAndAlwaysTerminates)
{
    static char buffer[kTipTextSize];
    SetTipText(buffer, "Ph1: 12.5 V");
    EXPECT_STREQ(buffer, "Ph1: 12.5 V");
    std::string tooLong(kTipTextSize + 100, 'x');
    SetTipText(buffer, tooLong.c_str());
    EXPECT_EQ(std::strlen(buffer), static_cast<size_t>(kTipTextSize - 1));
}

}  // namespace

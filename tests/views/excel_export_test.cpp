// Results and harmonics tables to Excel.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "base/settings.h"
#include "base/strings.h"
#include "logging/multilog.h"
#include "logging/result_list_rows.h"
#include "logging/results_file.h"
#include "logging/row_dispatch.h"
#include "logging/row_notes.h"
#include "logging/row_pipeline.h"
#include "logging/run_state.h"
#include "config/instrument_config.h"
#include "link/connection.h"
#include "base/control_ids.h"
#include "views/harmonics_download.h"
#include "views/harmonics_view.h"
#include "office_fixture.h"
#include "support/test_env.h"
#include "views/office/excel_export.h"

// Memory that runs out, as on a machine with little of it left: while a
// test's AllocationCeiling stands, the first allocation of its thread that
// takes the thread past the allowance throws std::bad_alloc; then the
// ceiling lifts (what was built is released as the exception unwinds).
namespace {
thread_local int64_t AllocationAllowance = -1;  // -1: no ceiling
}

void* operator new(std::size_t size)
{
    if (AllocationAllowance >= 0) {
        if (static_cast<int64_t>(size) > AllocationAllowance) {
            AllocationAllowance = -1;
            throw std::bad_alloc();
        }
        AllocationAllowance -= static_cast<int64_t>(size);
    }
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}

namespace {

class AllocationCeiling {
public:
    explicit AllocationCeiling(int64_t bytes) { AllocationAllowance = bytes; }
    ~AllocationCeiling() { AllocationAllowance = -1; }
    AllocationCeiling(const AllocationCeiling&) = delete;
    AllocationCeiling& operator=(const AllocationCeiling&) = delete;
};

using Lines = std::vector<std::string>;
using TextTable = std::vector<Lines>;

// How each cell of a table reads.
TextTable Texts(const ExcelTable& table)
{
    TextTable texts;
    for (const auto& row : table) {
        texts.emplace_back();
        for (const ExcelCell& cell : row) texts.back().push_back(cell.text);
    }
    return texts;
}

ResultRow MakeRow(int hour, int minute, int second, int ms, std::initializer_list<double> values)
{
    ResultRow row{};
    row.localTime = {2026, 12, 4, 17, static_cast<WORD>(hour), static_cast<WORD>(minute), static_cast<WORD>(second),
                     static_cast<WORD>(ms)};
    int i = 0;
    for (double v : values) row.values[0][i++] = v;
    return row;
}

ResultsTableInput TwoRowInput(std::vector<ResultRow> rows)
{
    ResultsTableInput in;
    in.valueHeadings = {"Voltage PH1 KZB1", "Current PH1 KZB1"};
    in.itemCounts[0] = 2;
    in.rowCount = static_cast<int>(rows.size());
    in.readRow = [rows](int position, ResultRow& row) {
        row = rows[position];
        return true;
    };
    return in;
}

TEST(ResultsTable, StandardNumbersTimesDatesAndNotes)
{
    ResultsTableInput in = TwoRowInput({MakeRow(12, 3, 4, 5, {0.5, 2.0}), MakeRow(23, 59, 59, 999, {-1234.125, 0})});
    EXPECT_EQ(Texts(BuildResultsTable(in)),
              (TextTable{{"Time           ", "Voltage PH1 KZB1", "Current PH1 KZB1"},
                         {" 12:03:04.005", "0.5", "2"},
                         {" 23:59:59.999", "-1234.125", "0"}}));

    in.dateColumn = true;
    in.notesColumn = true;
    in.decimalComma = true;
    in.note = [](int position) { return position == 0 ? std::string(200, 'n') : std::string("second"); };
    TextTable table = Texts(BuildResultsTable(in));
    EXPECT_EQ(table[0], (Lines{"Time           ", "Date           ", "Voltage PH1 KZB1", "Current PH1 KZB1",
                               "Notes          "}));
    EXPECT_EQ(table[1], (Lines{" 12:03:04,005", " 2026/12/17", "0,5", "2", std::string(127, 'n')}));
    EXPECT_EQ(table[2][4], "second");
}

TEST(ResultsTable, StylesAndTheRunClock)
{
    ResultsTableInput in = TwoRowInput({MakeRow(1, 2, 3, 4, {1500, 0.000123})});
    char engineering[128], scientific[128];
    in.style = 1;
    FormatEngineering(1500, engineering, sizeof(engineering));
    EXPECT_EQ(BuildResultsTable(in)[1][1].text, engineering);
    EXPECT_EQ(std::string(engineering), "1.5000 k");
    in.style = 2;
    FormatScientific(scientific, 0.000123, 5);
    EXPECT_EQ(BuildResultsTable(in)[1][2].text, scientific);

    // The run started at 23:59:59.500 local time; the row came 1.2 s later.
    SYSTEMTIME start{2026, 12, 4, 17, 23, 59, 59, 500};
    FILETIME startFile;
    SystemTimeToFileTime(&start, &startFile);
    in.runStartFileTime = (uint64_t(startFile.dwHighDateTime) << 32) | startFile.dwLowDateTime;
    in.readRow = [](int, ResultRow& row) {
        row = MakeRow(9, 9, 9, 9, {1});
        row.elapsedMs = 1200;
        return true;
    };
    in.style = 0;
    EXPECT_EQ(BuildResultsTable(in)[1][0].text, " 09:09:09.009");  // file rows keep their own time
    in.runClock = true;
    EXPECT_EQ(BuildResultsTable(in)[1][0].text, " 00:00:00.700");
    in.runClock = false;
    in.style = 3;  // memory rows always count from the run's start
    EXPECT_EQ(BuildResultsTable(in)[1][0].text, " 00:00:00.700");
}

// Values are numbers, exact whatever their text shows, in the Standard and
// Scientific styles; Engineering values, values that are not finite,
// times and headings are texts.
TEST(ResultsTable, ValuesAreNumbersAndEverythingElseTexts)
{
    ResultsTableInput in = TwoRowInput({MakeRow(1, 2, 3, 4, {1e-12, std::numeric_limits<double>::infinity()})});
    in.decimalComma = true;
    for (int style : {0, 2, 5}) {
        in.style = style;
        ExcelTable table = BuildResultsTable(in);
        EXPECT_FALSE(table[0][1].isNumber);
        EXPECT_FALSE(table[1][0].isNumber) << "the time";
        ASSERT_TRUE(table[1][1].isNumber) << style;
        EXPECT_EQ(table[1][1].number, 1e-12);
        EXPECT_FALSE(table[1][2].isNumber) << "no number Excel could hold";
    }
    in.style = 0;
    EXPECT_EQ(BuildResultsTable(in)[1][1].text, "0");
    in.style = 1;
    EXPECT_FALSE(BuildResultsTable(in)[1][1].isNumber) << "Engineering keeps its SI prefix";
}

// A text is never taken for a formula.
TEST(ResultsTable, TextsThatExcelWouldTakeForAFormulaAreMarkedAsTexts)
{
    struct {
        const char* text;
        const char* cell;
    } const cases[] = {{"=A1*2", "'=A1*2"}, {"+5 V", "'+5 V"}, {"-950.00 m", "'-950.00 m"}, {"@home", "'@home"},
                       {"Watts PH1 KZB1", "Watts PH1 KZB1"}, {" 12:03:04.005", " 12:03:04.005"}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(ExcelCellText(c.text), c.cell) << c.text;
}

TEST(ResultsTable, ARowThatCannotBeReadEndsTheFilling)
{
    ResultsTableInput in = TwoRowInput({MakeRow(1, 0, 0, 0, {1}), MakeRow(2, 0, 0, 0, {2}), MakeRow(3, 0, 0, 0, {3})});
    in.readRow = [](int position, ResultRow& row) {
        row = MakeRow(1, 0, 0, 0, {1});
        return position != 1;
    };
    TextTable table = Texts(BuildResultsTable(in));
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[1][1], "1");
    EXPECT_EQ(table[2], (Lines{"", "", ""}));
    EXPECT_EQ(table[3], (Lines{"", "", ""}));
}

TEST(NumberTexts, TrimAndDecimalComma)
{
    struct {
        const char* in;
        const char* out;
    } const cases[] = {{"0.5000", "0.5"}, {"2.000", "2"}, {",25000", ",25"}, {",000", ""},
                       {"1.25000000E+00", "1.25000000E+00"}, {"0.0000000000", "0"}, {"-12.50", "-12.5"}};
    for (const auto& c : cases) {
        char text[64];
        std::strcpy(text, c.in);
        TrimNumberText(text);
        EXPECT_STREQ(text, c.out) << c.in;
    }
}

// Two harmonics at 50 Hz: block c, harmonic h holds value 1.5 + c (h 1) or
// 0.25 (h 2), ratio 100 or 12.5, largest ratio 101 or 13, peak -2.5 or 0.75.
HarmonicsRecord& TwoHarmonics()
{
    static HarmonicsRecord record;
    std::memset(&record, 0, sizeof record);
    record.harmonicCount = 2;
    record.frequency = 50;
    for (int c = 0; c < kFilledHarmonicBlocks; ++c) {
        record.blocks[c].entries[0] = {1.5f + c, 100, 101, -2.5f};
        record.blocks[c].entries[1] = {0.25f, 12.5f, 13, 0.75f};
        record.blocks[c].thd = 3.25;
        record.blocks[c].thdMax = 4.5;
    }
    return record;
}

// The distortion figure shows in the row of harmonic 1 only; the peak mode
// takes the held peak, the largest ratio and the largest distortion.
TEST(HarmonicsTable, ValuesPeakModeAndDecimalCommas)
{
    HarmonicsTableInput in;
    in.record = &TwoHarmonics();
    in.rowCount = 2;
    in.headings = HarmonicListHeadings(HarmonicsComputation::DifferenceThd);
    in.distortion = true;
    TextTable table = Texts(BuildHarmonicsTable(in));
    ASSERT_EQ(table.size(), 3u);
    ASSERT_EQ(table[0].size(), 2u + 7 * 3);
    EXPECT_EQ(Lines(table[0].begin(), table[0].begin() + 5), (Lines{"Harmonic", "Frequency", "PH1 V", "PH1 V %", "THD 1 V %"}));
    EXPECT_EQ(Lines(table[1].begin(), table[1].begin() + 5), (Lines{"1", "50.00000", "1.50000", "100.00000", "3.25000"}));
    EXPECT_EQ(Lines(table[2].begin(), table[2].begin() + 5), (Lines{"2", "100.00000", "0.25000", "12.50000", "-"}));
    EXPECT_EQ(Lines(table[1].end() - 3, table[1].end()), (Lines{"7.50000", "100.00000", "3.25000"}));
    EXPECT_EQ(table[2].back(), "-");

    in.peakMode = true;
    in.decimalComma = true;
    table = Texts(BuildHarmonicsTable(in));
    EXPECT_EQ(Lines(table[1].begin(), table[1].begin() + 5), (Lines{"1", "50", "-2,5", "101", "4,5"}));
    EXPECT_EQ(Lines(table[2].begin(), table[2].begin() + 5), (Lines{"2", "100", "0,75", "13", "-"}));
}

// The current instrument's pass, a row per harmonic it holds, under the
// headings of the computation it was downloaded under (not the one the
// configuration holds now), in one assignment; no number format. A slot
// without a pass has nothing to export.
TEST(HarmonicsExport, CurrentInstrumentsPassToExcel)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    static kzb_cfg_68xx config;
    int computation = 6;  // "Series Harmonic Phase", set after the download
    config.SetValueFromInt(99, &computation);
    instrument_config* saved = SlotConfigs[1];
    SlotConfigs[1] = &config;
    CurrentSlotIndex = 1;
    HarmonicsData[1] = TwoHarmonics();
    HarmonicsData[1].layout = HarmonicsComputation::HarmonicFactor;  // "HVF"
    HarmonicsViewMode = 0;
    HWND owner = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    {
        OfficeStandIn standIn;
        ExportHarmonicsToExcel(owner);
        Lines calls = OfficeStandIn::Calls(standIn.WaitForRecord());
        ASSERT_GE(calls.size(), 5u);
        EXPECT_EQ(calls[3], "Excel.Workbooks.Add.ActiveSheet | Range | GET | BSTR:\"A1:W3\"");
        EXPECT_NE(calls[4].find("PUT | ARRAY(VARIANT 3x23 from 1,1)[[BSTR:\"Harmonic\",BSTR:\"Frequency\",BSTR:\"PH1 V\","
                                "BSTR:\"PH1 V %\",BSTR:\"HVF 1 V %\","),
                  std::string::npos)
            << calls[4];
        EXPECT_NE(calls[4].find("[R8:1,R8:50,R8:1.5,R8:100,R8:3.25,"), std::string::npos)
            << calls[4];
        EXPECT_NE(calls[4].find("[R8:2,R8:100,R8:0.25,R8:12.5,BSTR:\"'-\","), std::string::npos)
            << calls[4];
        EXPECT_EQ(calls.back(), "Excel | Visible | PUT | I4:1");
        EXPECT_EQ(calls[calls.size() - 2], "Excel.Workbooks.Add.ActiveSheet.Range(A1:W1).Cells.EntireColumn | AutoFit | METHOD | ");
    }
    HarmonicsData[1].harmonicCount = 0;
    MessageBoxRecorder boxes;
    ExportHarmonicsToExcel(owner);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "No results to pass to Excel yet");
    DestroyWindow(owner);
    std::memset(&HarmonicsData[1], 0, sizeof HarmonicsData[1]);
    SlotConfigs[1] = saved;
    CurrentSlotIndex = 0;
    HarmonicsViewMode = 2;
    CoUninitialize();
}

// EXPORT sends the inter-harmonics sweep only while the instrument it was
// downloaded from is on show: with another instrument on show it sends that
// instrument's pass, as its table shows it.
TEST(HarmonicsExport, ASweepGoesOnlyWithItsOwnInstrument)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    HWND owner = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    for (int slot : {0, 1}) {
        HarmonicsData[slot] = TwoHarmonics();
        HarmonicsData[slot].layout = HarmonicsComputation::DifferenceThd;
    }
    HarmonicsViewMode = 0;
    // A sweep of instrument 1 whose file is gone (or never written): the
    // export of a sweep says so.
    InterHarmonicsMode = true;
    CurrentHarmonicsJob.slot = 0;
    InterHarmonicsFileLines = 0;
    CurrentSlotIndex = 1;
    {
        OfficeStandIn standIn;
        MessageBoxRecorder boxes;
        HandleHarmonicsViewCommand(kHarmonicsExportButton, owner, WM_COMMAND, kHarmonicsExportButton, 0);
        ASSERT_TRUE(boxes.shown.empty()) << boxes.shown[0].text;
        Lines calls = OfficeStandIn::Calls(standIn.WaitForRecord());
        ASSERT_GE(calls.size(), 4u);
        EXPECT_EQ(calls[3], "Excel.Workbooks.Add.ActiveSheet | Range | GET | BSTR:\"A1:W3\"");
    }
    CurrentSlotIndex = 0;
    MessageBoxRecorder boxes;
    HandleHarmonicsViewCommand(kHarmonicsExportButton, owner, WM_COMMAND, kHarmonicsExportButton, 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "No results to pass to Excel yet");
    DestroyWindow(owner);
    std::memset(HarmonicsData, 0, sizeof HarmonicsData);
    InterHarmonicsMode = false;
    HarmonicsViewMode = 2;
    CoUninitialize();
}

// The measure view's results list (an owner-data list) with two lines that
// show rows 1 and 0 of the results file, in that order, with a note each;
// instrument 1 logs two analogue values, instrument 2 one.
class ResultsExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        INITCOMMONCONTROLSEX init{sizeof(init), ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&init);
        list_ = CreateWindowExA(0, WC_LISTVIEWA, "", WS_POPUP | LVS_REPORT | LVS_OWNERDATA, 0, 0, 400, 300, nullptr,
                                nullptr, nullptr, nullptr);
        ASSERT_NE(list_, nullptr);
        std::string path = MakeTempFolder("resultsexport") + "TandrelResults.DAT";
        std::snprintf(ResultsFilePath, sizeof(ResultsFilePath), "%s", path.c_str());
        std::memset(MultilogRecords, 0, sizeof(MultilogRecords));
        MultilogRecords[0].itemCount = 2;
        MultilogRecords[0].items[0] = {kVloInputCodeBase + 3, 0};
        MultilogRecords[0].items[1] = {kVloOutputCodeBase + 2, 0};
        MultilogRecords[1].itemCount = 1;
        MultilogRecords[1].items[0] = {kVloInputCodeBase + 1, 0};
        ASSERT_EQ(AppendResultRow(ResultsFilePath, Row(0)), 0);
        ASSERT_EQ(AppendResultRow(ResultsFilePath, Row(1)), 1);
        Saved_ = {LogDateColumn, CsvEuropeanFormat, InstrumentTimeStamps};
        LogDateColumn = CsvEuropeanFormat = InstrumentTimeStamps = false;
        DataMode = ModeManualLog;
        savedRunStart_ = LoggingRunStartTime;
        LoggingRunStartTime = 0;
        ClearResultListRows(list_);
        AppendResultListRow(list_, 1, false);
        AppendResultListRow(list_, 0, false);
        FlushResultList(list_);
        StoreRowNote(0, "newest");
        StoreRowNote(1, "first");
    }
    void TearDown() override
    {
        ClearResultListRows(list_);
        ClearRowNotes();
        DestroyWindow(list_);
        ReadResultRow(-1, nullptr);
        DeleteFileA(ResultsFilePath);
        std::memset(MultilogRecords, 0, sizeof(MultilogRecords));
        LogDateColumn = Saved_[0];
        CsvEuropeanFormat = Saved_[1];
        InstrumentTimeStamps = Saved_[2];
        DataMode = ModeRealTimeTable;
        LoggingRunStartTime = savedRunStart_;
        CoUninitialize();
    }

    static ResultRow Row(int n)
    {
        ResultRow row = MakeRow(10, 0, n, 250, {0.5 + n, 2.0});
        row.values[1][0] = 1500.0 * (n + 1);
        return row;
    }

    HWND list_ = nullptr;
    std::vector<bool> Saved_;
    uint64_t savedRunStart_ = 0;
};

TEST_F(ResultsExportTest, WholeTableInOneAssignmentThenTheHeadingFormats)
{
    OfficeStandIn standIn;
    MessageBoxRecorder boxes;
    ExportResultsToExcel(list_, list_, 0, nullptr);
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown[0].text;
    auto record = standIn.WaitForRecord();
    const std::string sheet = "Excel.Workbooks.Add.ActiveSheet";
    const std::string head = sheet + ".Range(A1:E1)";
    EXPECT_EQ(OfficeStandIn::Calls(record),
              (Lines{"Excel | Workbooks | GET | ", "Excel.Workbooks | Add | GET | ",
                     "Excel.Workbooks.Add | ActiveSheet | GET | ", sheet + " | Range | GET | BSTR:\"A1:E3\"",
                     sheet + ".Range(A1:E3) | Value | PUT | ARRAY(VARIANT 3x5 from 1,1)["
                             "[BSTR:\"Time           \",BSTR:\"VLO Input3\",BSTR:\"VLO Output2\","
                             "BSTR:\"VLO Input1\",BSTR:\"Notes          \"],"
                             "[BSTR:\" 10:00:01.250\",R8:1.5,R8:2,R8:3000,BSTR:\"newest\"],"
                             "[BSTR:\" 10:00:00.250\",R8:0.5,R8:2,R8:1500,BSTR:\"first\"]]",
                     sheet + " | Range | GET | BSTR:\"A1:E1\"", head + " | Font | GET | ", head + ".Font | Bold | PUT | BOOL:-1",
                     head + " | Font | GET | ", head + ".Font | Size | PUT | INT:12", head + " | Borders | GET | ",
                     head + ".Borders | Weight | PUT | I4:2", head + " | Interior | GET | ",
                     head + ".Interior | Color | PUT | I4:13158600", sheet + " | Range | GET | BSTR:\"A1:E1\"",
                     head + " | Cells | GET | ", head + ".Cells | EntireColumn | GET | ",
                     head + ".Cells.EntireColumn | AutoFit | METHOD | ", sheet + " | Range | GET | BSTR:\"B2:E3\"",
                     sheet + ".Range(B2:E3) | NumberFormat | PUT | BSTR:\" 0.00##########\"",
                     "Excel | Visible | PUT | I4:1"}));
    EXPECT_EQ(OfficeStandIn::Unreleased(record), Lines{});
    EXPECT_EQ(record.back(), "END live 0");
}

// With the date column the number format starts at the dates' column B.
TEST_F(ResultsExportTest, ScientificFormatFromColumnB)
{
    LogDateColumn = true;
    DataMode = ModeRealTimeTable;
    OfficeStandIn standIn;
    ExportResultsToExcel(list_, list_, 2, nullptr);
    Lines calls = OfficeStandIn::Calls(standIn.WaitForRecord());
    ASSERT_GE(calls.size(), 5u);
    EXPECT_NE(calls[4].find("[BSTR:\"Time           \",BSTR:\"Date           \",BSTR:\"VLO Input3\","
                            "BSTR:\"VLO Output2\",BSTR:\"VLO Input1\"]"),
              std::string::npos)
        << calls[4];
    EXPECT_EQ(calls[calls.size() - 2], "Excel.Workbooks.Add.ActiveSheet.Range(B2:E3) | NumberFormat | PUT | BSTR:\" 0.0000E+00\"");
}

TEST_F(ResultsExportTest, FailuresAreReported)
{
    struct {
        bool registered;
        const char* fail;
        int style;
        bool emptyList;
        const char* text;
    } const cases[] = {
        {true, "", 0, true, "No results to pass to Excel yet"},
        {true, "", 3, false, "No results to pass to Excel yet"},  // a memory style without memory rows
        {false, "", 0, false, "Excel server not found on this PC"},
        {true, "CreateInstance", 0, false, "Excel is not registered properly on this PC"},
    };
    for (const auto& c : cases) {
        OfficeStandIn standIn(c.registered);
        standIn.Fail(c.fail);
        MessageBoxRecorder boxes;
        HWND empty = CreateWindowExA(0, WC_LISTVIEWA, "", WS_POPUP | LVS_REPORT | LVS_OWNERDATA, 0, 0, 10, 10, nullptr,
                                     nullptr, nullptr, nullptr);
        ExportResultsToExcel(list_, c.emptyList ? empty : list_, c.style, nullptr);
        DestroyWindow(empty);
        ASSERT_EQ(boxes.shown.size(), 1u) << c.text;
        EXPECT_EQ(boxes.shown[0].text, c.text);
        EXPECT_EQ(boxes.shown[0].caption, "Excel Export Error");
        EXPECT_EQ(boxes.shown[0].type, static_cast<unsigned>(MB_OK | MB_ICONINFORMATION));
        if (*c.fail) standIn.WaitForRecord();
    }
}

// What Excel receives: numbers as numbers, and texts, a negative
// Engineering value and a note that begins like a formula among them, as
// texts.
TEST_F(ResultsExportTest, NumbersAsNumbersAndTextsAsTexts)
{
    ResultRow a = Row(7);
    a.values[0][0] = -0.95;
    a.values[0][1] = -2;
    ResultRow* rows[] = {&a, &a};
    StoreRowNote(0, "=1+2");
    for (int style : {3, 4}) {
        OfficeStandIn standIn;
        ExportResultsToExcel(list_, list_, style, rows);
        Lines calls = OfficeStandIn::Calls(standIn.WaitForRecord());
        ASSERT_GE(calls.size(), 5u);
        const std::string values = style == 3 ? "R8:-0.94999999999999996,R8:-2,R8:12000,"
                                              : "BSTR:\"'-950.00 m\",BSTR:\"'-2.0000 \",BSTR:\"12.000 k\",";
        EXPECT_NE(calls[4].find("[BSTR:\" 00:00:00.000\"," + values + "BSTR:\"'=1+2\"]"), std::string::npos)
            << calls[4];
    }
}

// A call Excel refuses is told once, with what reached the workbook and
// what did not; no object is left behind.
TEST_F(ResultsExportTest, RefusedCallsAreReportedWithWhatWasAndWasNotExported)
{
    const std::string table = "the table of 3 rows and 5 columns";
    struct {
        const char* fail;
        const char* unknown;
        std::string text;
    } const cases[] = {
        {"Value", "", "(error 0x80004005).\n\nExported: nothing.\nNot exported: " + table + "."},
        {"Add", "", "(error 0x80004005).\n\nExported: nothing.\nNot exported: " + table + "."},
        {"", "ActiveSheet", "(error 0x80020006).\n\nExported: nothing.\nNot exported: " + table + "."},
        {"", "AutoFit", "(error 0x80020006).\n\nExported: " + table + ".\nNot exported: the column widths."},
        {"Bold;NumberFormat;Visible", "",
         "(error 0x80004005).\n\nExported: " + table +
             ".\nNot exported: the headings' format, the values' number format, showing the workbook."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fail) + c.unknown);
        OfficeStandIn standIn;
        standIn.Fail(c.fail, c.unknown);
        MessageBoxRecorder boxes;
        ExportResultsToExcel(list_, list_, 0, nullptr);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "Excel refused a call of the export " + c.text);
        EXPECT_EQ(boxes.shown[0].caption, "Excel Export Error");
        const Lines record = standIn.WaitForRecord();
        EXPECT_EQ(OfficeStandIn::Unreleased(record), Lines{});
    }
}

// A worksheet holds 1,048,576 rows: a taller table is refused before Excel
// is started, rather than leaving an empty sheet without a word.
TEST_F(ResultsExportTest, ATableTallerThanAWorksheetIsRefusedBeforeExcelStarts)
{
    ClearResultListRows(list_);
    for (int64_t n = 0; n < kWorksheetRows; ++n) AppendResultListRow(list_, n % 2, false);
    FlushResultList(list_);
    OfficeStandIn standIn;
    MessageBoxRecorder boxes;
    ExportResultsToExcel(list_, list_, 0, nullptr);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
              "The table has 1048577 rows with its headings, more than an Excel worksheet holds (1048576).\n\n"
              "Nothing was exported to Excel. The results can be exported to a .CSV file instead.");
    EXPECT_EQ(boxes.shown[0].caption, "Excel Export Error");
    EXPECT_FALSE(FileExists(standIn.RecordPath().c_str())) << "Excel was started";
}

// A table is held in memory on its way to Excel, at kExcelBytesPerCell a
// cell: it fits in the memory free or it is not built at all.
TEST(ExcelTableSize, FitsTheFreeMemoryByItsRowsAndColumns)
{
    const uint64_t cell = kExcelBytesPerCell;
    const struct {
        int64_t rows, columns;
        uint64_t freeBytes;
        bool fits;
    } cases[] = {
        {3, 5, 15 * cell, true},
        {3, 5, 15 * cell - 1, false},
        {1, 1, 0, false},
        {0, 243, 0, true},  // no table
        {kWorksheetRows, 243, 8ull << 30, false},
        {kWorksheetRows, 243, kWorksheetRows * 243 * cell, true},
        {100001, 20, 1ull << 30, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExcelTableFitsMemory(c.rows, c.columns, c.freeBytes), c.fits)
            << c.rows << " x " << c.columns << " in " << c.freeBytes;
}

// A table over a worksheet's rows that the memory free cannot hold on its
// way to Excel is refused before Excel is started: told before it is built
// (four instruments logging sixty values each, far more than any test
// machine has free), or when memory runs out while it is built (one
// instrument's four values, past what this test lets the export take: the
// cells of two of the table's six columns, more than the export takes
// before the table and less than the table itself); never by an exception
// out of the export (into the window procedure that runs it).
TEST_F(ResultsExportTest, ATableTooLargeForTheMemoryIsRefusedBeforeExcelStarts)
{
    ClearResultListRows(list_);
    for (int64_t n = 0; n + 1 < kWorksheetRows; ++n) AppendResultListRow(list_, n % 2, false);
    FlushResultList(list_);
    const int64_t allowance = kWorksheetRows * 2 * static_cast<int64_t>(ExcelTable::kBytesPerCell);
    for (const int instruments : {4, 1}) {
        SCOPED_TRACE(instruments == 4 ? "refused before it is built" : "memory running out while it is built");
        std::memset(MultilogRecords, 0, sizeof(MultilogRecords));
        for (int k = 0; k < instruments; ++k) {
            MultilogRecords[k].itemCount = instruments == 4 ? kMaxMultilogItems : 4;
            for (MultilogItem& item : MultilogRecords[k].items) item = {2, PhasePh1};
        }
        OfficeStandIn standIn;
        MessageBoxRecorder boxes;
        {
            AllocationCeiling ceiling(allowance);
            EXPECT_NO_THROW(ExportResultsToExcel(list_, list_, 0, nullptr));
        }
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "Result set too large to pass to Excel");
        EXPECT_EQ(boxes.shown[0].caption, "Excel Export Error");
        EXPECT_EQ(boxes.shown[0].type, static_cast<unsigned>(MB_OK | MB_ICONINFORMATION));
        EXPECT_FALSE(FileExists(standIn.RecordPath().c_str())) << "Excel was started";
    }
}

TEST_F(ResultsExportTest, MemoryRowsInsteadOfTheFile)
{
    ResultRow a = Row(7), b = Row(8);
    a.values[0][0] = 1500;
    a.elapsedMs = 0;
    b.elapsedMs = 1000;
    ResultRow* rows[] = {&a, &b};
    OfficeStandIn standIn;
    ExportResultsToExcel(list_, list_, 4, rows);
    Lines calls = OfficeStandIn::Calls(standIn.WaitForRecord());
    ASSERT_GE(calls.size(), 5u);
    EXPECT_NE(calls[4].find("[BSTR:\" 00:00:00.000\",BSTR:\"1.5000 k\","), std::string::npos) << calls[4];
    EXPECT_EQ(calls[calls.size() - 2].find("NumberFormat"), std::string::npos) << "Engineering sets no number format";
}

// Rows held in memory stay the results once high-speed mode has been left
// with them: the measure view's Excel export reads them there, not from a
// results file there is none of.
TEST_F(ResultsExportTest, RowsKeptAfterLeavingHighSpeedModeGoFromMemory)
{
    ReadResultRow(-1, nullptr);
    DeleteFileA(ResultsFilePath);
    ResultCount = -1;
    ResultRow a = Row(7), b = Row(8);
    a.values[0][0] = 1500;
    a.elapsedMs = 0;
    b.elapsedMs = 1000;
    ASSERT_TRUE(KeepMemoryRow(new ResultRow(a)));
    ASSERT_TRUE(KeepMemoryRow(new ResultRow(b)));
    HighSpeedMode = 0;
    OfficeStandIn standIn;
    ExportListedResultsToExcel(list_, list_, 1);
    Lines calls = OfficeStandIn::Calls(standIn.WaitForRecord());
    FreeMemoryRows();
    ResultCount = -1;
    ASSERT_GE(calls.size(), 5u);
    EXPECT_NE(calls[4].find("[BSTR:\" 00:00:00.000\",BSTR:\"1.5000 k\","), std::string::npos) << calls[4];
}

}  // namespace

// The inter-harmonics export, row by row from the temporary file.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "base/settings.h"
#include "office_fixture.h"
#include "support/test_env.h"
#include "views/office/interharmonics_export.h"

namespace {

using Lines = std::vector<std::string>;

// The fixture gives each test a three-line results file in a temporary folder and a COM apartment
// on the test's thread. Export runs the worker against that file and turns every report into a
// text, so a test can compare the whole sequence with one expected list. The tests set the global
// decimal-comma flag themselves, so its old value is kept here and put back afterwards.
class InterHarmonicsExportTest : public ::testing::Test {
protected:
    // Each line has nine fields, of which the export uses eight. The third line's nines make it
    // easy to spot if a count of 2 is ever overrun.
    void SetUp() override
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        path_ = MakeTempFolder("interharmonics") + "TandrelInterHarmonics.DAT";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before any export opens it.
        std::ofstream(path_) << "1,5.00000000E+01,1.25000000E+00,2.5,3,4,5,6,0\n"
                                "12,5.50000000E+01,1.5,2.5,3,4,5,6,0\n"
                                "13,6.00000000E+01,9,9,9,9,9,9,0\n";
        savedComma_ = CsvEuropeanFormat;
    }
    // The setting is global to the test program, so leaving it changed would alter the cell texts
    // of later tests. CoUninitialize pairs with the CoInitializeEx of SetUp on the same thread.
    void TearDown() override
    {
        CsvEuropeanFormat = savedComma_;
        CoUninitialize();
    }

    // Runs the export and keeps its reports as texts.
    void Export(const std::string& path, int lines)
    {
        // The meaning of lParam depends on the report: for Status it is a pointer to text, which
        // is copied at once into a string, and for Total it is a number. Step and Finished are
        // kept by name alone.
        ExportInterHarmonicsWorker(nullptr, path.c_str(), lines, [this](InterHarmonicsReport what, LPARAM lParam) {
            switch (what) {
            case InterHarmonicsReport::Status: reports_.push_back(std::string("status ") + reinterpret_cast<const char*>(lParam)); break;
            case InterHarmonicsReport::Total: reports_.push_back("total " + std::to_string(lParam)); break;
            case InterHarmonicsReport::Step: reports_.push_back("step"); break;
            case InterHarmonicsReport::Finished: reports_.push_back("finished"); break;
            }
        });
    }

    std::string path_;
    // Reports pile up over several calls of Export, so a test that exports in a loop clears them
    // first.
    Lines reports_;
    bool savedComma_ = false;
};

TEST(InterHarmonicsCells, TextsWithAndWithoutDecimalCommas)
{
    // With decimal commas a text gains a leading apostrophe, which Excel takes as the mark of a
    // text cell. Trailing zeros of a plain decimal go, and a bare separator with them: 50.500
    // gives '50,5 and 7.000 gives '7. A number with an exponent keeps its zeros. Without commas
    // the field passes through unchanged.
    struct {
        const char* field;
        bool comma;
        const char* text;
    } const cases[] = {{"1.25000000E+00", false, "1.25000000E+00"}, {"1.25000000E+00", true, "'1,25000000E+00"},
                       {"12", true, "'12"},  {"12", false, "12"},  {"50.500", true, "'50,5"},  {"7.000", true, "'7"}};
    for (const auto& c : cases) EXPECT_EQ(InterHarmonicsCellText(c.field, c.comma), c.text) << c.field << c.comma;
}

// Row after row: the row's borders, eight cells of their own, the frequency's
// format, one step each; the ninth field and lines beyond the count never
// reach the sheet.
TEST_F(InterHarmonicsExportTest, HeadingsThenEachRowCellByCell)
{
    CsvEuropeanFormat = true;
    OfficeStandIn standIn;
    MessageBoxRecorder boxes;
    Export(path_, 2);
    EXPECT_TRUE(boxes.shown.empty());
    // The total counts the heading row as well as the two lines asked for, 1 + 2 = 3, while a step
    // comes for each line only.
    EXPECT_EQ(reports_, (Lines{"status Preparing...", "status Exporting Pages...", "total 3", "step", "step", "finished"}));
    auto record = standIn.WaitForRecord();
    const std::string sheet = "Excel.Workbooks.Add.ActiveSheet";
    // Filling one cell leaves two records: the fetch of its range, then the value put as a 1x1
    // array. The address names the cell twice, as in A1:A1.
    auto cell = [&](const char* address, const std::string& text) {
        std::string range = sheet + ".Range(" + address + ")";
        return Lines{sheet + " | Range | GET | BSTR:\"" + address + "\"",
                     range + " | Value | PUT | ARRAY(VARIANT 1x1 from 1,1)[[BSTR:\"" + text + "\"]]"};
    };
    // The list is compared whole and in order with the record, so an added, dropped or reordered
    // call in the export fails this test.
    Lines expected{"Excel | Workbooks | GET | ", "Excel.Workbooks | Add | GET | ",
                   "Excel.Workbooks.Add | ActiveSheet | GET | ", sheet + " | Range | GET | BSTR:\"A1:H1\""};
    const std::string head = sheet + ".Range(A1:H1)";
    // Borders and Font are fetched anew for each property set on them, hence the repeated GET
    // lines. BOOL:-1 is how an automation true is stored.
    for (const std::string& line :
         {head + " | Borders | GET | ", head + ".Borders | Weight | PUT | I4:2", head + " | Borders | GET | ",
          head + ".Borders | LineStyle | PUT | I4:1", head + " | Interior | GET | ", head + ".Interior | Color | PUT | I4:13158600",
          head + " | Font | GET | ", head + ".Font | Bold | PUT | BOOL:-1", head + " | Font | GET | ",
          head + ".Font | Size | PUT | INT:12"})
        expected.push_back(line);
    const char* headings[] = {"Harmonic", "Frequency", "Inter Harmonic Voltage Ph1", "Inter Harmonic Current Ph1",
                              "Inter Harmonic Voltage Ph2", "Inter Harmonic Current Ph2", "Inter Harmonic Voltage Ph3",
                              "Inter Harmonic Current Ph3"};
    const char* columns = "ABCDEFGH";
    for (int c = 0; c < 8; ++c) {
        std::string address = std::string(1, columns[c]) + "1:" + columns[c] + "1";
        for (auto& line : cell(address.c_str(), headings[c])) expected.push_back(line);
    }
    const Lines rows[] = {{"'1", "'5,00000000E+01", "'1,25000000E+00", "'2,5", "'3", "'4", "'5", "'6"},
                          {"'12", "'5,50000000E+01", "'1,5", "'2,5", "'3", "'4", "'5", "'6"}};
    for (int r = 2; r <= 3; ++r) {
        std::string whole = "A" + std::to_string(r) + ":H" + std::to_string(r);
        std::string wholeRange = sheet + ".Range(" + whole + ")";
        for (const std::string& line :
             {sheet + " | Range | GET | BSTR:\"" + whole + "\"", wholeRange + " | Borders | GET | ",
              wholeRange + ".Borders | Weight | PUT | I4:1", wholeRange + " | Borders | GET | ",
              wholeRange + ".Borders | LineStyle | PUT | I4:1"})
            expected.push_back(line);
        for (int c = 0; c < 8; ++c) {
            std::string address = std::string(1, columns[c]) + std::to_string(r) + ":" + columns[c] + std::to_string(r);
            for (auto& line : cell(address.c_str(), rows[r - 2][c])) expected.push_back(line);
        }
        std::string b = "B" + std::to_string(r) + ":B" + std::to_string(r);
        expected.push_back(sheet + " | Range | GET | BSTR:\"" + b + "\"");
        expected.push_back(sheet + ".Range(" + b + ") | NumberFormat | PUT | BSTR:\"0.0\"");
    }
    // The column widths are fitted after the last cell is filled, since AutoFit measures what the
    // cells hold at that moment. The workbook is shown last.
    for (const std::string& line :
         {sheet + " | Range | GET | BSTR:\"A1:H1\"", head + " | Cells | GET | ", head + ".Cells | EntireColumn | GET | ",
          head + ".Cells.EntireColumn | AutoFit | METHOD | ", std::string("Excel | Visible | PUT | I4:1")})
        expected.push_back(line);
    EXPECT_EQ(OfficeStandIn::Calls(record), expected);
    EXPECT_EQ(OfficeStandIn::Unreleased(record), Lines{});
    EXPECT_EQ(record.back(), "END live 0");
}

TEST_F(InterHarmonicsExportTest, TextsUnchangedWithoutDecimalCommas)
{
    CsvEuropeanFormat = false;
    OfficeStandIn standIn;
    Export(path_, 1);
    Lines calls = OfficeStandIn::Calls(standIn.WaitForRecord());
    Lines values;
    // The pattern matches only the puts of A2 and C2, an integer and a number with an exponent.
    // The fetch of a range has its address in quotes instead, so it is not caught.
    for (const auto& line : calls)
        if (line.find("(A2:A2) | Value") != std::string::npos || line.find("(C2:C2) | Value") != std::string::npos)
            values.push_back(line.substr(line.find("[[")));
    EXPECT_EQ(values, (Lines{"[[BSTR:\"1\"]]", "[[BSTR:\"1.25000000E+00\"]]"}));
}

TEST_F(InterHarmonicsExportTest, MissingFileOrExcelIsReportedAndTheJobEnds)
{
    struct {
        bool fileThere;
        bool registered;
        const char* fail;
        const char* text;
    } const cases[] = {{false, true, "", "No results to pass to Excel yet"},
                       {true, false, "", "Excel server not found on this PC"},
                       {true, true, "CreateInstance", "Excel is not registered properly on this PC"}};
    for (const auto& c : cases) {
        OfficeStandIn standIn(c.registered);
        standIn.Fail(c.fail);
        MessageBoxRecorder boxes;
        // Without this, a case that reported nothing would still pass the check below on the
        // "finished" of the case before.
        reports_.clear();
        Export(c.fileThere ? path_ : path_ + ".gone", 2);
        ASSERT_EQ(boxes.shown.size(), 1u) << c.text;
        EXPECT_EQ(boxes.shown[0].text, c.text);
        EXPECT_EQ(boxes.shown[0].caption, "Excel Export Error");
        EXPECT_EQ(boxes.shown[0].type, static_cast<unsigned>(MB_OK | MB_ICONINFORMATION));
        EXPECT_EQ(reports_.back(), "finished") << c.text;
        if (*c.fail) standIn.WaitForRecord();
    }
}

// A call Excel refuses is told once, with what reached the workbook and
// what did not; the rows stop at the first cell refused, the job still
// ends, and no object is left behind (a refused start too).
TEST_F(InterHarmonicsExportTest, RefusedCallsAreReportedWithWhatWasAndWasNotExported)
{
    const std::string table = "the table of 3 rows and 8 columns";
    // Names to refuse are separated by semicolons. A refused member gives 0x80004005, the general
    // failure, and an unknown name 0x80020006. A refused Value ends the rows after one attempt,
    // whereas refused formats let all 3 x 8 = 24 cells through and are listed together in a single
    // box.
    struct {
        const char* fail;
        const char* unknown;
        std::string text;
        size_t values;  // the cell assignments made
    } const cases[] = {
        {"Add", "", "(error 0x80004005).\n\nExported: nothing.\nNot exported: " + table + ".", 0},
        {"", "ActiveSheet", "(error 0x80020006).\n\nExported: nothing.\nNot exported: " + table + ".", 0},
        {"Value", "", "(error 0x80004005).\n\nExported: nothing.\nNot exported: " + table + ".", 1},
        {"NumberFormat;AutoFit", "",
         "(error 0x80004005).\n\nExported: " + table +
             ".\nNot exported: the frequencies' number format, the column widths.",
         24},
        {"Bold;LineStyle;Visible", "",
         "(error 0x80004005).\n\nExported: " + table +
             ".\nNot exported: the headings' format, the rows' borders, showing the workbook.",
         24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fail) + c.unknown);
        OfficeStandIn standIn;
        standIn.Fail(c.fail, c.unknown);
        MessageBoxRecorder boxes;
        reports_.clear();
        Export(path_, 2);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "Excel refused a call of the export " + c.text);
        EXPECT_EQ(boxes.shown[0].caption, "Excel Export Error");
        EXPECT_EQ(reports_.back(), "finished");
        const Lines record = standIn.WaitForRecord();
        EXPECT_EQ(OfficeStandIn::Unreleased(record), Lines{});
        const Lines calls = OfficeStandIn::Calls(record);
        // A refused assignment is recorded too, which is why the case refusing Value expects 1 and
        // not 0.
        EXPECT_EQ(static_cast<size_t>(std::count_if(calls.begin(), calls.end(), [](const std::string& line) {
                      return line.find(" | Value | PUT | ") != std::string::npos;
                  })),
                  c.values);
    }
}

// A line far longer than any the harmonics view writes (not its file, or a
// damaged one) fills no cell: no number cut short, no text without end. The
// next line still fills the next row.
TEST_F(InterHarmonicsExportTest, AnOverlongLineFillsNoCell)
{
    CsvEuropeanFormat = false;
    // Opening the stream for output truncates the file, so these two lines replace the three of
    // SetUp.
    std::ofstream(path_) << std::string(200000, '7') << ",1,2,3,4,5,6,7,0\n"
                         << "13,6.00000000E+01,9,9,9,9,9,9,0\n";
    OfficeStandIn standIn;
    Export(path_, 2);
    // The overlong line still counts as a line and takes its step, even though it fills nothing.
    EXPECT_EQ(reports_, (Lines{"status Preparing...", "status Exporting Pages...", "total 3", "step", "step", "finished"}));
    Lines values;
    for (const auto& line : OfficeStandIn::Calls(standIn.WaitForRecord())) {
        const size_t range = line.find("Range(");
        if (line.find(" | Value | PUT | ") == std::string::npos || range == std::string::npos) continue;
        // "Range(" is six characters and the column one letter, so the row number starts at offset
        // 7: in Range(A1:A1) the text there is "1:".
        if (line.compare(range + 7, 2, "1:") == 0) continue;  // the headings
        // A very long value is replaced by its size, so a failure does not print 200000 digits.
        values.push_back(line.size() < 200 ? line.substr(range) : "a value of " + std::to_string(line.size()));
    }
    ASSERT_EQ(values.size(), 8u) << "row 2 stays empty, row 3 is filled: " << testing::PrintToString(values);
    EXPECT_EQ(values[0], "Range(A3:A3) | Value | PUT | ARRAY(VARIANT 1x1 from 1,1)[[BSTR:\"13\"]]");
}

// A file that is there but cannot be opened (another program holds it)
// fills no row, and the export ends without closing a file it never had.
TEST_F(InterHarmonicsExportTest, FileThatCannotBeOpenedFillsNoRow)
{
    // Share mode 0 makes every other open fail while this handle lives, even from the same
    // process. The file still exists, so this is a different case from the missing file, and no
    // row data can be read.
    HANDLE held = CreateFileA(path_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    OfficeStandIn standIn;
    Export(path_, 2);
    CloseHandle(held);
    EXPECT_EQ(reports_, (Lines{"status Preparing...", "status Exporting Pages...", "total 3", "step", "step", "finished"}));
    auto record = standIn.WaitForRecord();
    // A2:A2 is the address of a single cell. The borders of the whole row use A2:H2, which this
    // search does not match.
    for (const auto& line : OfficeStandIn::Calls(record))
        EXPECT_EQ(line.find("A2:A2"), std::string::npos) << "a row was filled: " << line;
    EXPECT_EQ(record.back(), "END live 0");
}

}  // namespace

// The automation layer, against the stand-in automation server.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "office_fixture.h"
#include "views/office/automation.h"

using Lines = std::vector<std::string>;

namespace {

// Keeps COM alive on the test thread, so that an object an export forgets to
// release stays referenced in the stand-in instead of vanishing with the
// apartment.
class AutomationTest : public ::testing::Test {
protected:
    // COM counts initialisations per thread. The test bodies call CoUninitialize once after each
    // StartExcel or StartWord, so the count taken here is what remains afterwards and keeps the
    // apartment up until TearDown.
    void SetUp() override { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    void TearDown() override { CoUninitialize(); }
};

// Column letters count in base 26 without a zero digit: 26 is still Z, 27 is 1 * 26 + 1 and so AA,
// and 702 is 26 * 26 + 26, the last column with two letters. The cases sit on both sides of a
// carry, where an off-by-one would show.
TEST(ExcelAddressing, ColumnLettersAndRanges)
{
    struct {
        int column;
        const char* letters;
    } const cases[] = {{1, "A"}, {8, "H"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {702, "ZZ"}};
    for (const auto& c : cases) EXPECT_STREQ(ExcelColumnLetters(c.column), c.letters) << c.column;
    char address[32];
    // The order is column, row, column, row, unlike the row-first order of cell indexes in Excel:
    // 1, 1, 8, 1 gives A1:H1, a single row eight columns wide.
    FormatRangeAddress(address, sizeof(address), 1, 1, 8, 1);
    EXPECT_STREQ(address, "A1:H1");
    FormatRangeAddress(address, sizeof(address), 2, 2, 53, 7501);
    EXPECT_STREQ(address, "B2:BA7501");
}

// The number after the last point is the version, with exceptions at both ends: 7, 14 and 15 come
// back as they are, 5 is raised to 6, and 16 comes back as 9000 + 16. A value without a point
// gives 9000 and is no failure.
TEST(ExcelVersion, FromCurVer)
{
    struct {
        const char* curVer;
        int version;
    } const cases[] = {{"PellucorTest.Probe.15", 15}, {"PellucorTest.Probe.16", 9016}, {"PellucorTest.Probe.14", 14},
                       {"PellucorTest.Probe.7", 7},   {"PellucorTest.Probe.5", 6},     {"NoPointAtAll", 9000}};
    for (const auto& c : cases) {
        CurVerKey key("PellucorTest.Probe", c.curVer);
        char buffer[256];
        EXPECT_EQ(GetExcelVersion("PellucorTest.Probe", buffer, 255), c.version) << c.curVer;
    }
    {
        // Negative results tell the failures apart: -4 for an identifier whose key is set up with
        // a null CurVer, -3 below for an identifier that no key was set up for.
        CurVerKey key("PellucorTest.Probe", nullptr);
        char buffer[256];
        EXPECT_EQ(GetExcelVersion("PellucorTest.Probe", buffer, 255), -4);
    }
    char buffer[256];
    EXPECT_EQ(GetExcelVersion("PellucorTest.Absent", buffer, 255), -3);
}

// A null object is accepted by each of these calls, so the null that GetExcelRange returns for a
// missing sheet can go straight into the formatting calls and into ReleaseDispatch. Where a status
// is returned it is 0, not an error code.
TEST(NullObjects, EveryCallIsANoOp)
{
    VARIANT result;
    EXPECT_EQ(InvokeDispatch(kDispatchGet, &result, nullptr, L"Workbooks"), 0);
    EXPECT_EQ(GetExcelRange(nullptr, 1, 1, 2, 2), nullptr);
    SetRangeBold(nullptr);
    AutoFitColumns(nullptr, 1, 8);
    ReleaseDispatch(nullptr);
    EXPECT_EQ(SetRangeNumberFormat(nullptr, nullptr), 0);
    EXPECT_EQ(SetRangeNumberFormat(nullptr, ""), 0);
    EXPECT_EQ(SetRangeValuesFromText(nullptr, 1, 1, nullptr), 0);
}

TEST_F(AutomationTest, NoServerRegistered)
{
    OfficeStandIn standIn(false);
    // Left without values on purpose: the null check at the end then shows that a failed start
    // writes its out parameters itself.
    IDispatch *application, *collection, *item;
    EXPECT_EQ(StartExcel(&application, &collection, &item, nullptr), -1);
    // A start that returns -1 is paired with CoUninitialize just like one that succeeds; the same
    // holds for -2 and -3 in the tests below.
    CoUninitialize();
    EXPECT_EQ(StartWord(&application, &collection, &item), -1);
    CoUninitialize();
    EXPECT_EQ(application, nullptr);
}

TEST_F(AutomationTest, ServerThatCannotCreateTheApplication)
{
    OfficeStandIn standIn;
    // The server is registered this time but refuses to create its object, which the start reports
    // as -2 rather than the -1 of a server that is not registered.
    standIn.Fail("CreateInstance");
    IDispatch *application, *collection, *item;
    EXPECT_EQ(StartExcel(&application, &collection, &item, nullptr), -2);
    CoUninitialize();
    auto record = standIn.WaitForRecord();
    EXPECT_NE(std::find(record.begin(), record.end(), "CREATE Excel | FAILED"), record.end());
}

// The result of a call is initialised whatever happens, a failed name
// lookup included, so that callers may read and clear it; the start says
// which way it failed and hands out what it had.
TEST_F(AutomationTest, ARefusedNameLeavesAnEmptyResult)
{
    OfficeStandIn standIn;
    // Refuses the name Add, which the start needs to get a workbook from the collection. By then
    // it already holds the application and the collection, hence -3 with workbooks set and
    // workbook null.
    standIn.Fail("", "Add");
    IDispatch *application, *workbooks, *workbook;
    HRESULT refused = S_OK;
    EXPECT_EQ(StartExcel(&application, &workbooks, &workbook, nullptr, &refused), -3);
    EXPECT_EQ(refused, DISP_E_UNKNOWNNAME);
    ASSERT_NE(workbooks, nullptr);
    EXPECT_EQ(workbook, nullptr);
    // Two ways for a call never to be made: a live object that refuses the name, and no object at
    // all. Both have to overwrite the result.
    for (IDispatch* object : {workbooks, static_cast<IDispatch*>(nullptr)}) {
        VARIANT result;
        // The result is made to look like a held object. If it stayed so, a caller that clears it
        // would call Release through the address 16.
        V_VT(&result) = VT_DISPATCH;
        V_DISPATCH(&result) = reinterpret_cast<IDispatch*>(16);  // what a stack may hold
        InvokeDispatch(kDispatchGet, &result, object, L"Add");
        EXPECT_EQ(V_VT(&result), VT_EMPTY);
    }
    // A start that fails with -3 leaves the caller owning what was handed out, so both objects are
    // released here; workbook is null and needs nothing.
    ReleaseDispatch(workbooks);
    ReleaseDispatch(application);
    CoUninitialize();
    auto record = standIn.WaitForRecord();
    EXPECT_NE(std::find(record.begin(), record.end(), "NAME Excel.Workbooks | Add | UNKNOWN"), record.end());
    EXPECT_EQ(OfficeStandIn::Unreleased(record), Lines{});
}

// Cells, formats and the one-array value assignment, each object released.
TEST_F(AutomationTest, ExcelCallsAndValues)
{
    OfficeStandIn standIn;
    IDispatch *application, *workbooks, *workbook;
    int version = 0;
    ASSERT_EQ(StartExcel(&application, &workbooks, &workbook, &version), 0);
    EXPECT_EQ(version, 9016);
    IDispatch* sheet = GetActiveSheet(workbook);
    IDispatch* range = GetExcelRange(sheet, 1, 1, 2, 2);
    // Tabs separate cells and newlines separate rows, and the whole block goes over in one put of
    // a 2 x 2 array whose indexes start at 1, not in four calls.
    EXPECT_EQ(SetRangeValuesFromText(range, 2, 2, "a\tb\nc\td"), 1);
    SetRangeBold(range);
    SetRangeFontSize(range, 12);
    SetRangeBorderWeight(range, 2);
    SetRangeLineStyle(range, 1);
    // The three bytes are equal, so the order of red and blue does not matter here. The record
    // shows the value in decimal: 200 * 65536 + 200 * 256 + 200 = 13158600.
    SetRangeColor(range, 0xC8C8C8);
    // A null format returns 0 and makes no call, which is why the expected list holds a single
    // NumberFormat entry. The format after it is passed on with its leading blank.
    EXPECT_EQ(SetRangeNumberFormat(range, nullptr), 0);
    EXPECT_EQ(SetRangeNumberFormat(range, " 0.00##"), 1);
    ReleaseDispatch(range);
    range = GetExcelRange(sheet, 3, 1, 3, 1);
    // A carriage return in a cell becomes a line break; a line with more
    // cells than columns keeps the rest in its last cell.
    SetRangeValuesFromText(range, 1, 1, "x\ry\tz");
    ReleaseDispatch(range);
    // Columns 1 to 3 become the range A1:C1, from which Cells and then EntireColumn are fetched.
    // The test never sees those intermediate objects, so the function has to release them itself.
    AutoFitColumns(sheet, 1, 3);
    MakeVisible(application);
    // The objects have to go before CoUninitialize, since an interface pointer must not be used
    // once its apartment is gone.
    ReleaseDispatch(sheet);
    ReleaseDispatch(workbook);
    ReleaseDispatch(workbooks);
    ReleaseDispatch(application);
    CoUninitialize();

    auto record = standIn.WaitForRecord();
    const std::string book = "Excel.Workbooks.Add";
    const std::string sheetPath = book + ".ActiveSheet";
    const std::string a1 = sheetPath + ".Range(A1:B2)";
    // The whole list is compared, so an extra, missing or reordered call fails too. Font and
    // Borders are fetched anew for each property, and Bold is passed as -1, the VARIANT_BOOL for
    // true.
    EXPECT_EQ(OfficeStandIn::Calls(record),
                (Lines{"Excel | Workbooks | GET | ", "Excel.Workbooks | Add | GET | ",
                            book + " | ActiveSheet | GET | ", sheetPath + " | Range | GET | BSTR:\"A1:B2\"",
                            a1 + " | Value | PUT | ARRAY(VARIANT 2x2 from 1,1)[[BSTR:\"a\",BSTR:\"b\"],[BSTR:\"c\",BSTR:\"d\"]]",
                            a1 + " | Font | GET | ", a1 + ".Font | Bold | PUT | BOOL:-1",
                            a1 + " | Font | GET | ", a1 + ".Font | Size | PUT | INT:12",
                            a1 + " | Borders | GET | ", a1 + ".Borders | Weight | PUT | I4:2",
                            a1 + " | Borders | GET | ", a1 + ".Borders | LineStyle | PUT | I4:1",
                            a1 + " | Interior | GET | ", a1 + ".Interior | Color | PUT | I4:13158600",
                            a1 + " | NumberFormat | PUT | BSTR:\" 0.00##\"",
                            sheetPath + " | Range | GET | BSTR:\"C1:C1\"",
                            sheetPath + ".Range(C1:C1) | Value | PUT | ARRAY(VARIANT 1x1 from 1,1)[[BSTR:\"x\\ny\\tz\"]]",
                            sheetPath + " | Range | GET | BSTR:\"A1:C1\"", sheetPath + ".Range(A1:C1) | Cells | GET | ",
                            sheetPath + ".Range(A1:C1).Cells | EntireColumn | GET | ",
                            sheetPath + ".Range(A1:C1).Cells.EntireColumn | AutoFit | METHOD | ",
                            "Excel | Visible | PUT | I4:1"}));
    EXPECT_EQ(OfficeStandIn::Unreleased(record), Lines{});
    EXPECT_EQ(record.back(), "END live 0");
}

// The locales of the name lookup and the call, and the named argument of a
// put, as the stand-in saw them.
TEST_F(AutomationTest, LocalesAndNamedArgument)
{
    OfficeStandIn standIn;
    IDispatch *application, *documents, *document;
    ASSERT_EQ(StartWord(&application, &documents, &document), 0);
    AddWordPicture(document, "C:\\pictures\\view.bmp");
    ReleaseDispatch(document);
    ReleaseDispatch(documents);
    ReleaseDispatch(application);
    CoUninitialize();
    auto record = standIn.WaitForRecord();
    std::vector<std::string> calls;
    // The full CALL lines are needed here, because the shorter form that Calls gives leaves out
    // the locales and the named argument.
    for (const auto& line : record)
        if (line.rfind("CALL ", 0) == 0) calls.push_back(line);
    // A property put has to name its value argument DISPID_PROPERTYPUT, which is -3; gets and
    // methods name none. The four 80020004 errors passed to Add are DISP_E_PARAMNOTFOUND, the
    // Automation way to leave out an optional argument.
    EXPECT_EQ(calls,
                (Lines{"CALL Word | Visible | PUT | names 1024 | lcid 2048 | named -3 | I4:1",
                            "CALL Word | Documents | GET | names 1024 | lcid 2048 | named - | ",
                            "CALL Word.Documents | Add | METHOD | names 1024 | lcid 2048 | named - | ERROR:80020004, "
                            "ERROR:80020004, ERROR:80020004, ERROR:80020004",
                            "CALL Word.Documents.Add | InlineShapes | GET | names 1024 | lcid 2048 | named - | ",
                            "CALL Word.Documents.Add.InlineShapes | AddPicture | METHOD | names 1024 | lcid 2048 | named - | "
                            "BSTR:\"C:\\\\pictures\\\\view.bmp\""}));
    EXPECT_EQ(OfficeStandIn::Unreleased(record), Lines{});
    EXPECT_EQ(record.back(), "END live 0");
}

}  // namespace

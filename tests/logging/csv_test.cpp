// The CSV files: the lines the writers form, the readers of headings and
// numbers, the direct log, the export and the import, including files that
// are not ours.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "base/disk_file.h"
#include "base/seams.h"
#include "base/settings.h"
#include "base/strings.h"
#include "logging/csv_files.h"
#include "logging/csv_format.h"
#include "logging/equation_store.h"
#include "logging/multilog.h"
#include "logging/results_file.h"
#include "logging/row_notes.h"
#include "logging/row_pipeline.h"
#include "logging/run_control.h"
#include "logging/run_state.h"
#include "support/test_env.h"
#include "support/test_pipe.h"

namespace {

// The literal headings in the tests depend on these numbers, so they cannot change alone:
// "VLOOutput2_KZB4_2_1_0.500_-1.250_Drive" is output 2 of instrument 4, and its "2_1" is the
// source, kWattsCode and PhasePh1, followed by scale, zero offset and name.
constexpr int32_t kWattsCode = 2;            // function 1 "Watts"
constexpr int32_t kPhPhVoltageCode = 78;     // function 46 "Voltage", phase-to-phase
constexpr int32_t kTorqueCode = 50;          // function 54 "Torque", mechanical

// Writes in binary mode, so "\r\n", a lone "\r" and NUL bytes reach the disk exactly as the test
// spells them, and replaces what the file held. ASSERT_NE returns from this helper alone, which is
// why it returns void; the calling test runs on after a failure here.
void WriteFile(const std::string& path, const std::string& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// A FILETIME counts units of 100 ns, so one millisecond is 10000 of them. No time zone is applied:
// local times go in and local times stay. The high half is widened before the shift because
// shifting a 32-bit value by 32 bits is undefined.
uint64_t FileTimeOf(const SYSTEMTIME& time)
{
    FILETIME fileTime;
    SystemTimeToFileTime(&time, &fileTime);
    return (static_cast<uint64_t>(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime;
}

// SYSTEMTIME takes year, month, day of week, day, so 2026, 12, 4, 17 is Thursday 17 December 2026.
// A row holds its time twice, as fields and as a file time, and the second is derived from the
// first here so that the two agree.
ResultRow RowAt(int hour, int minute, int second, int ms)
{
    ResultRow row{};
    row.localTime = SYSTEMTIME{2026, 12, 4, 17, static_cast<WORD>(hour), static_cast<WORD>(minute),
                               static_cast<WORD>(second), static_cast<WORD>(ms)};
    row.localFileTime = FileTimeOf(row.localTime);
    return row;
}

// Appends at itemCount, so the order of the calls is the order of the columns and of values[k][i].
// Nothing here checks the count: the caller must keep it within kMaxMultilogItems.
void AddItem(MultilogRecord& record, int32_t code, int32_t phase)
{
    record.items[record.itemCount++] = MultilogItem{code, phase};
}

// A data folder of its own with an equation store: record 0 "Unknown Eqn",
// 1 "E1", 2 a deleted "Efficiency", 3 "Power sum", 4 "Flow; net"; a
// results file path in it; the live records, settings and run flags reset
// around each test.
class CsvFiles : public testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: the override must stand before ResolveDataFolder, so that DataFolder
        // lies in this test's own folder by the time equation.dat is written there.
        folder_ = MakeTempFolder("csv");
        SetLocalAppDataOverride(folder_.c_str());
        ResolveDataFolder();
        CreateFolderPathFromString(std::string(DataFolder) + "\\");
        // The index of a record is its identity: equation n has the item code kEquationCodeBase +
        // n, so "E1" is base + 1 and "Power sum" base + 3. A record inserted in the middle would
        // shift the codes the tests expect; new ones belong at the end, where AddEquations puts
        // them.
        std::vector<EquationRecord> equations(5);
        std::memset(equations.data(), 0, equations.size() * sizeof(EquationRecord));
        std::strcpy(equations[0].name, "Unknown Eqn");
        std::strcpy(equations[1].name, "E1");
        std::strcpy(equations[1].text, "WattsPH1KZB1*2");
        // A deleted equation keeps its record and is marked by a flag, so the equations after it
        // keep their numbers.
        equations[2].flags = kEquationDeleted;
        std::strcpy(equations[2].name, "Efficiency");
        std::strcpy(equations[3].name, "Power sum");
        std::strcpy(equations[3].text, "WattsPH1KZB1+1");
        std::strcpy(equations[4].name, "Flow; net");
        std::strcpy(equations[4].text, "WattsPH1KZB1-1");
        // The store is a plain array of EquationRecord as it lies in memory. The records were
        // zeroed first, so the bytes after each name and text are defined.
        WriteFile(std::string(DataFolder) + "\\equation.dat",
                  std::string(reinterpret_cast<const char*>(equations.data()), equations.size() * sizeof(EquationRecord)));
        // The file name is joined straight to folder_, here and in Path, so folder_ must end with
        // its separator.
        CopyBounded(ResultsFilePath, (folder_ + "TandrelResults.DAT").c_str());
        Reset();
    }
    void TearDown() override
    {
        // Row -1 asks for no row. The tests make this call once they are done with the results
        // file, ahead of deleting it, reading its bytes directly or importing over it.
        ReadResultRow(-1, nullptr);
        Reset();
        // These settings belong to the whole process. The dialog hook and the folder override are
        // taken back, and ResolveDataFolder runs once more afterwards so that DataFolder no longer
        // points into this test's folder.
        SetFileDialogHook({});
        SetLocalAppDataOverride(nullptr);
        ResolveDataFolder();
    }
    static void Reset()
    {
        // The live records, settings and flags are globals shared by all tests in the program, so
        // they are reset both before and after each test. The round trip test also calls this
        // between its two passes.
        std::memset(MultilogRecords, 0, sizeof MultilogRecords);
        // The memset wipes the slot numbers too, and slot k must hold k, so they are put back
        // straight after it.
        for (int k = 0; k < kMultilogSlotCount; ++k) MultilogRecords[k].slot = k;
        CsvEuropeanFormat = false;
        LogDateColumn = false;
        InstrumentTimeStamps = false;
        RememberCsvFileName = false;
        DataMode = ModeRealTimeTable;
        ClearRowNotes();
        CsvResultsLoaded = false;
        LoggingRunStartTime = 0;
        ResultCount = -1;
    }
    // Instrument 1: Watts PH1 and equation E1; instrument 2: analogue input 3.
    static void SelectThreeItems()
    {
        AddItem(MultilogRecords[0], kWattsCode, PhasePh1);
        AddItem(MultilogRecords[0], kEquationCodeBase + 1, 0);
        AddItem(MultilogRecords[1], kVloInputCodeBase + 3, PhaseVlo);
        // The definition sits at the index that the item code names: code base + 3 goes with
        // inputs[3] and number 3. The heading of this column is then
        // "VLOInput3_KZB2_2.500_Probe_degC".
        VloInputDef& input = MultilogRecords[1].inputs[3];
        input.number = 3;
        input.scale = 2.5;
        std::strcpy(input.name, "Probe");
        std::strcpy(input.unit, "degC");
    }
    // Rows to the results file: values[k][i] = base * (row + 1) and so on.
    std::vector<ResultRow> LogRows(int count)
    {
        std::vector<ResultRow> rows;
        for (int n = 0; n < count; ++n) {
            // Rows are 1125 ms apart: 23:59:57.000, 23:59:58.125, 23:59:59.250. At most three rows
            // can be asked for, since a fourth would have second 60, which is not a valid time and
            // would not convert to a file time.
            ResultRow row = RowAt(23, 59, 57 + n, 125 * n);
            // The magnitudes are spread to exercise the exponent format: the first row prints as
            // 1.23450E3, -1.23456E-4 and 6.02000E23. The multiplier n + 1 makes the rows differ,
            // so a swapped or repeated row shows up.
            row.values[0][0] = 1234.5 * (n + 1);
            row.values[0][1] = -0.000123456 * (n + 1);
            row.values[1][0] = 6.02e23 * (n + 1);
            // AppendResultRow answers with the index of the new row. Expecting n means the results
            // file must be absent or empty when this helper is called, so a test that logs twice
            // deletes the file in between.
            EXPECT_EQ(AppendResultRow(ResultsFilePath, row), n);
            rows.push_back(row);
        }
        return rows;
    }
    std::string Path(const char* name) const { return folder_ + name; }
    // More equations after the five of the store, as records 5, 6, ...
    static void AddEquations(std::initializer_list<const char*> names)
    {
        // Opened for appending, so the existing records keep their indexes and the new names
        // follow from record 5 on. It must run before the import that is to find these names.
        FILE* file = std::fopen((std::string(DataFolder) + "\\equation.dat").c_str(), "ab");
        ASSERT_NE(file, nullptr);
        for (const char* name : names) {
            EquationRecord equation{};
            std::strcpy(equation.name, name);
            std::strcpy(equation.text, "WattsPH1KZB1");
            std::fwrite(&equation, sizeof equation, 1, file);
        }
        std::fclose(file);
    }

    // Three items selected and two rows logged: what an import that does
    // not happen must leave as it found it.
    void LogResultsToKeep()
    {
        // The snapshot is taken after the rows are written and the reader has been told to let go
        // with row -1. ExpectResultsKept compares against it, so this must run before the import
        // under test, and nothing else may change the records in between.
        SelectThreeItems();
        LogRows(2);
        ReadResultRow(-1, nullptr);
        resultsBefore_ = ReadFileBytes(ResultsFilePath);
        std::memcpy(recordsBefore_, MultilogRecords, sizeof recordsBefore_);
    }
    void ExpectResultsKept() const
    {
        // Four traces of a half-done import are looked for: the flag that results came from a CSV
        // file, changed selections, changed bytes in the results file, and a leftover scratch file
        // with ".import" added to its name. The memcmp is exact because the snapshot was a memcpy,
        // padding included.
        EXPECT_FALSE(CsvResultsLoaded);
        EXPECT_EQ(std::memcmp(recordsBefore_, MultilogRecords, sizeof recordsBefore_), 0);
        EXPECT_EQ(ReadFileBytes(ResultsFilePath), resultsBefore_);
        EXPECT_FALSE(FileExists((std::string(ResultsFilePath) + ".import").c_str()));
    }

    std::string folder_;
    // This and recordsBefore_ have a meaning only after LogResultsToKeep has filled them.
    std::string resultsBefore_;
    MultilogRecord recordsBefore_[kMultilogSlotCount];
};

// ---------------------------------------------------------------------------
// Lines

TEST_F(CsvFiles, HeadingLinesNameEveryLoggedValueInOrder)
{
    // The records are local, not the live ones, as the writer takes them as an argument.
    // Instrument 3 (index 2) is left without items and adds no column, while index 3 still appears
    // as KZB4: the number in a heading is the slot plus one, not a count of the instruments in
    // use.
    MultilogRecord records[kMultilogSlotCount] = {};
    AddItem(records[0], kWattsCode, PhasePh1);
    AddItem(records[0], kEquationCodeBase + 1, 0);
    AddItem(records[1], kTorqueCode, PhaseNeu1);
    AddItem(records[1], kPhPhVoltageCode, PhasePh2);
    AddItem(records[3], kVloInputCodeBase + 3, PhaseVlo);
    records[3].inputs[3] = VloInputDef{"Probe", 3, 2.5, "degC"};
    AddItem(records[3], kVloOutputCodeBase + 2, 0);
    records[3].outputs[2] = VloOutputDef{"Drive", kWattsCode, PhasePh1, 2, 0.5, -1.25, 1};

    // The four style values are separator, decimal character, date column and notes column. The
    // second case shows that the decimal character does not reach the numbers inside a heading:
    // the scale stays "2.500" with a point, even where row values would have a comma.
    struct Case {
        CsvStyle style;
        const char* line;
    } cases[] = {
        {{',', '.', false, false},
         "Time,Watts PH1 KZB1,E1,Torque KZB2,ph-ph RMS Voltage PH2 KZB2,VLOInput3_KZB4_2.500_Probe_degC,"
         "VLOOutput2_KZB4_2_1_0.500_-1.250_Drive"},
        {{';', ',', true, true},
         "Time;Date;Watts PH1 KZB1;E1;Torque KZB2;ph-ph RMS Voltage PH2 KZB2;VLOInput3_KZB4_2.500_Probe_degC;"
         "VLOOutput2_KZB4_2_1_0.500_-1.250_Drive;Notes"},
    };
    for (const Case& c : cases) EXPECT_EQ(CsvHeadingLine(records, c.style), c.line);
}

TEST_F(CsvFiles, RowLinesCarryTimeDateValuesAndNote)
{
    MultilogRecord records[kMultilogSlotCount] = {};
    AddItem(records[0], kWattsCode, PhasePh1);
    AddItem(records[2], kWattsCode, PhasePh1);
    ResultRow row = RowAt(9, 5, 7, 45);
    row.values[0][0] = 1234.5;
    row.values[2][0] = -0.5;
    // With fromStart the printed time is the run's start plus these 3601500 ms: 22:59:59.000 and
    // one hour give 23:59:59.000, and 1.5 s more pass midnight to 00:00:00.500. With ownClock the
    // elapsed time has no effect and the row prints its own 09:05:07.045.
    row.elapsedMs = 3600000 + 1500;  // one hour and 1.5 s after the start
    // Longer than a note may be: the expected line keeps 127 of these 300 characters.
    const std::string longNote(300, 'n');
    CsvTiming ownClock;
    CsvTiming fromStart{true, FileTimeOf(SYSTEMTIME{2026, 12, 4, 17, 22, 59, 59, 0})};

    // A row without a note still ends with a separator when the notes column is on, so rows and
    // heading have the same number of columns. The decimal character is used for the milliseconds
    // too: "09:05:07,045" in the second case.
    struct Case {
        CsvStyle style;
        CsvTiming timing;
        const char* note;
        std::string line;
    } cases[] = {
        {{',', '.', false, false}, ownClock, nullptr, "09:05:07.045,1.23450E3,-5.00000E-1"},
        {{';', ',', true, false}, ownClock, nullptr, "09:05:07,045;2026/12/17;1,23450E3;-5,00000E-1"},
        {{',', '.', false, true}, ownClock, "checked", "09:05:07.045,1.23450E3,-5.00000E-1,checked"},
        {{',', '.', false, true}, ownClock, nullptr, "09:05:07.045,1.23450E3,-5.00000E-1,"},
        {{',', '.', false, true}, ownClock, longNote.c_str(),
         "09:05:07.045,1.23450E3,-5.00000E-1," + std::string(127, 'n')},
        // From the run's start the hours wrap at midnight.
        {{',', '.', false, false}, fromStart, nullptr, "00:00:00.500,1.23450E3,-5.00000E-1"},
    };
    for (const Case& c : cases) EXPECT_EQ(CsvRowLine(row, records, c.style, c.timing, c.note), c.line);
}

TEST(CsvNumbers, ExponentListsReadBackWhatTheWriterPrinted)
{
    // The answer is the number of fields read, capped at max: "1E1,2E1,3E1" with max 2 gives two
    // values and leaves the third. Exponents too long for an int must still end at infinity or
    // zero instead of wrapping to a small number.
    struct Case {
        const char* text;
        int max;
        std::vector<double> values;
    } cases[] = {
        {"2.30500E2,1.23450E3", 10, {230.5, 1234.5}},
        {"-1.50000E-3", 10, {-0.0015}},
        {"1.000004E0", 10, {1.0}},               // mantissa rounded to 5 decimals
        {"3.5", 10, {3.5}},                      // no exponent
        {"1E1,2E1,3E1", 2, {10.0, 20.0}},        // at most max fields
        {"9.9E99999999999999999999", 10, {INFINITY}},
        {"1E-99999999999999999999", 10, {0.0}},
    };
    for (const Case& c : cases) {
        double out[10] = {};
        // The count is asserted before the values are compared, so a short answer stops the test
        // rather than comparing against the zeros in out.
        ASSERT_EQ(ParseExponentList(c.text, out, c.max), static_cast<int>(c.values.size())) << c.text;
        for (size_t i = 0; i < c.values.size(); ++i) EXPECT_DOUBLE_EQ(out[i], c.values[i]) << c.text;
    }
    // A negative exponent multiplies by the inverted power: exactly 3 x 0.1,
    // one step above the 0.3 a division would give.
    double tenth = 0;
    ASSERT_EQ(ParseExponentList("3.00000E-1", &tenth, 1), 1);
    EXPECT_EQ(tenth, 3.0 * 0.1);
    // The two results differ by one step of a double: 3.0 * 0.1 is 0.30000000000000004.
    // EXPECT_DOUBLE_EQ accepts a difference of four steps and could not tell them apart, so the
    // exact comparisons are needed here.
    EXPECT_NE(tenth, 0.3);
    // Every printed value survives the round trip to its printed digits.
    for (double value : {1234.5, -0.000123456, 6.02e23, 1e-300, 0.0}) {
        // Text is compared with text, since printing keeps six digits and the value read back may
        // differ from the first one beyond them. What must hold is that printing it again gives
        // the same digits.
        const std::string text = CsvValueText(value, '.');
        double back = 0;
        ASSERT_EQ(ParseExponentList(text.c_str(), &back, 1), 1);
        EXPECT_EQ(CsvValueText(back, '.'), text);
    }
}

TEST(CsvNumbers, TrailingZerosAndMarkers)
{
    // The function changes the text in place, hence the copy into a writable array, whose 16 bytes
    // must hold the longest entry. Note the whole numbers: "1200" becomes "12" while "100" stays,
    // and an empty text stays empty.
    const std::pair<const char*, const char*> trims[] = {
        {"0.000", "0"}, {"2.500", "2.5"}, {"1200", "12"}, {"100", "100"}, {"5", "5"}, {"2,50", "2,5"}, {"", ""}};
    for (const auto& [before, after] : trims) {
        char text[16];
        std::strcpy(text, before);
        TrimTrailingZeros(text);
        EXPECT_STREQ(text, after) << before;
    }
    // Three answers: 2 for the marker the writers put first, 0 for a "#" with another number or
    // none, and 1 for a line with no "#", such as a heading. The last is not a refusal: files that
    // begin with their heading are imported as well.
    const std::pair<const char*, int> markers[] = {{"#8193685", 2}, {"#1234", 0}, {"#", 0}, {"Time,Date", 1}};
    for (const auto& [line, answer] : markers) EXPECT_EQ(HasCsvMarker(line), answer) << line;
}

// ---------------------------------------------------------------------------
// Headings read back

TEST_F(CsvFiles, HeadingsAreReadIntoItemsOfTheirInstruments)
{
    CsvHeading heading;
    ASSERT_TRUE(ReadCsvHeading("Time,Date,Watts PH1 KZB3,Power sum,Torque KZB1,Notes,ph-ph Mean Voltage PH2 KZB2,"
                               "VLOInput3_KZB4_2.500_Probe_degC,VLOOutput2_KZB4_2_1_0.500_-1.250_Drive",
                               heading));
    // "Time" and "Date" give no item. Of the rest, instrument 1 gets "Power sum" as record 3, then
    // "Torque KZB1" and "Notes" as record 0, "Unknown Eqn". They keep the order of their columns,
    // even though columns of other instruments stand between them.
    const MultilogItem instrument1[] = {{kEquationCodeBase + 3, 0}, {kEquationCodeBase, 0}, {kEquationCodeBase, 0}};
    ASSERT_EQ(heading.itemCount[0], 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(heading.items[0].items[i].code, instrument1[i].code) << i;
        EXPECT_EQ(heading.items[0].items[i].phase, instrument1[i].phase) << i;
    }
    ASSERT_EQ(heading.itemCount[1], 1);
    EXPECT_EQ(heading.items[1].items[0].code, kPhPhVoltageCode);
    EXPECT_EQ(heading.conversion[1], 1);  // "ph-ph Mean"
    ASSERT_EQ(heading.itemCount[2], 1);
    EXPECT_EQ(heading.items[2].items[0].code, kWattsCode);
    ASSERT_EQ(heading.itemCount[3], 2);
    EXPECT_EQ(heading.items[3].items[0].code, kVloInputCodeBase + 3);
    // Definitions are filed by instrument and then by their own number, not by column:
    // VLOInput3_KZB4 is inputs[3][3], the first index counting from 0 and the second being the 3
    // of the name.
    EXPECT_EQ(heading.inputs[3][3].number, 3);
    EXPECT_DOUBLE_EQ(heading.inputs[3][3].scale, 2.5);
    EXPECT_STREQ(heading.inputs[3][3].name, "Probe");
    EXPECT_STREQ(heading.inputs[3][3].unit, "degC");
    EXPECT_EQ(heading.items[3].items[1].code, kVloOutputCodeBase + 2);
    EXPECT_EQ(heading.outputs[3][2].sourceCode, kWattsCode);
    EXPECT_DOUBLE_EQ(heading.outputs[3][2].zeroOffset, -1.25);
    EXPECT_STREQ(heading.outputs[3][2].name, "Drive");
    EXPECT_EQ(heading.outputs[3][2].display, 1);
}

TEST_F(CsvFiles, HeadingTextsAreCutToTheirFieldsAndItemsToSixty)
{
    const std::string longName(300, 'a'), longUnit(50, 'u');
    CsvHeading heading;
    ASSERT_TRUE(ReadCsvHeading(("Time,VLOInput1_KZB1_1.0_" + longName + "_" + longUnit +
                                ",VLOOutput1_KZB1_2_1_1.0_0.0_" + longName)
                                   .c_str(),
                               heading));
    // Each text is cut to one less than its field, which leaves room for the terminating NUL. Too
    // long a name or unit does not make the heading fail.
    EXPECT_EQ(std::string(heading.inputs[0][1].name), longName.substr(0, kMultilogNameSize - 1));
    EXPECT_EQ(std::string(heading.inputs[0][1].unit), longUnit.substr(0, kVloUnitSize - 1));
    EXPECT_EQ(heading.inputs[0][1].number, 1);
    EXPECT_EQ(std::string(heading.outputs[0][1].name), longName.substr(0, kMultilogNameSize - 1));
    EXPECT_EQ(heading.outputs[0][1].number, 1);

    // The 61st column finds the instrument full. The heading still reads as valid and the count
    // stays at 60, so one column too many must not write past the items.
    std::string sixtyOne = "Time";
    for (int i = 0; i < 61; ++i) sixtyOne += ",Watts PH1 KZB2";
    ASSERT_TRUE(ReadCsvHeading(sixtyOne.c_str(), heading));
    EXPECT_EQ(heading.itemCount[1], kMaxMultilogItems);
}

TEST_F(CsvFiles, HeadingsWithNumbersOutOfRangeFail)
{
    // Beside misspelt starts, these test the edges of the number ranges: instruments run from 1 to
    // 4 and analogue numbers from 1 to 20, so 0, 5 and 21 lie just outside. 4294967297 is 2^32 + 1
    // and would pass as 1 if it were cut to 32 bits; the longer numbers overflow 64 bits as well.
    const char* const refused[] = {
        "time,Watts PH1 KZB1",
        "Watts PH1 KZB1",
        "Time,Watts PH1 KZB5",
        "Time,Watts PH1 KZB0",
        "Time,Watts PH1 KZB99999999999999999999",
        "Time,VLOInput99999999999999_KZB1",
        "Time,VLOInput0_KZB1",
        "Time,VLOInput21_KZB1",
        "Time,VLOInput-3_KZB1",
        "Time,VLOInput3",
        "Time,VLOInput3_KZB9",
        "Time,VLOOutput4294967297_KZB1",
        "Time,VLOOutput2_KZB",
    };
    for (const char* line : refused) {
        CsvHeading heading;
        EXPECT_FALSE(ReadCsvHeading(line, heading)) << line;
    }
}

// ---------------------------------------------------------------------------
// The direct log

TEST_F(CsvFiles, DirectLogAppendsOrOverwritesAsTheOperatorChooses)
{
    SelectThreeItems();
    const std::string path = Path("log.txt");
    MessageBoxRecorder boxes;
    char chosen[kCsvPathSize];

    DataMode = ModeDirectCsv;
    // With this setting on, the chosen path is also written to the ini file, which is read back
    // below. It is switched off again afterwards, so the later openings test nothing but the
    // question and its answers.
    RememberCsvFileName = true;
    OpenCsvLogFile(nullptr, path.c_str(), chosen, sizeof chosen, true);
    ASSERT_STREQ(chosen, path.c_str());
    char remembered[kCsvPathSize] = {};
    GetPrivateProfileStringA("Init", "CSVFileName", "", remembered, sizeof remembered, IniFilePath);
    EXPECT_EQ(remembered, path);
    RememberCsvFileName = false;
    EXPECT_TRUE(boxes.shown.empty());  // a new file: no question
    const std::string heading = "#8193685\r\nTime,Watts PH1 KZB1,E1,VLOInput3_KZB2_2.500_Probe_degC\r\n";
    EXPECT_EQ(ReadFileBytes(path), heading);
    // The last argument picks the way of writing: false appends the row, true makes it the whole
    // content of the file.
    for (int n = 0; n < 3; ++n) ASSERT_TRUE(WriteCsvLogRow(chosen, RowAt(10, 0, n, 0), false));
    const std::string threeRows = ReadFileBytes(path);
    EXPECT_EQ(threeRows.substr(0, heading.size()), heading);
    EXPECT_NE(threeRows.find("\r\n10:00:02.000,"), std::string::npos);

    // No appends: the heading follows the rows already there.
    boxes.answers = {IDNO};
    OpenCsvLogFile(nullptr, path.c_str(), chosen, sizeof chosen, true);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "The file " + path +
                                       " exists already.\n\nSelect Yes to overwrite or No to append to this file");
    EXPECT_EQ(boxes.shown[0].type, static_cast<unsigned>(MB_YESNOCANCEL | MB_ICONQUESTION));
    // Appending to a log therefore leaves a second marker and heading in the middle of the file,
    // between the old rows and the new ones.
    EXPECT_EQ(ReadFileBytes(path), threeRows + heading);

    // Cancel keeps the file and gives no log.
    boxes.answers = {IDCANCEL};
    OpenCsvLogFile(nullptr, path.c_str(), chosen, sizeof chosen, true);
    // An empty chosen path is how a caller learns that there is no log to write to.
    EXPECT_STREQ(chosen, "");
    EXPECT_EQ(ReadFileBytes(path), threeRows + heading);

    // Yes starts again; overwrite mode keeps only the newest row, no heading.
    boxes.answers = {IDYES};
    OpenCsvLogFile(nullptr, path.c_str(), chosen, sizeof chosen, true);
    EXPECT_EQ(ReadFileBytes(path), heading);
    for (int n = 0; n < 3; ++n) ASSERT_TRUE(WriteCsvLogRow(chosen, RowAt(11, 0, n, 0), true));
    const std::string last = ReadFileBytes(path);
    // rfind with position 0 tests whether the text starts with the row. Together with the single
    // line end counted below, this shows that the heading and the rows of 11:00:00 and 11:00:01
    // are gone.
    EXPECT_EQ(last.rfind("11:00:02.000,", 0), 0u) << last;
    EXPECT_EQ(std::count(last.begin(), last.end(), '\n'), 1);
}

// With the instruments' time stamps the times count on from the run's start;
// a log that runs past midnight goes on at 00 and imports again.
TEST_F(CsvFiles, ALogPastMidnightOnTheInstrumentsClockImportsAgain)
{
    AddItem(MultilogRecords[0], kWattsCode, PhasePh1);
    InstrumentTimeStamps = true;
    DataMode = ModeDirectCsv;
    // The start is one second before midnight and the rows are 500 ms apart, so row 2 falls
    // exactly on it: 23:59:59.000 plus 1000 ms must print as 00:00:00.000, not as 24:00:00.000.
    LoggingRunStartTime = FileTimeOf(SYSTEMTIME{2026, 12, 4, 17, 23, 59, 59, 0});
    const std::string path = Path("midnight.txt");
    char chosen[kCsvPathSize];
    OpenCsvLogFile(nullptr, path.c_str(), chosen, sizeof chosen, true);
    for (int n = 0; n < 4; ++n) {
        ResultRow row = RowAt(8, 0, 0, 0);  // the row's own clock is not what counts
        row.elapsedMs = 500u * static_cast<uint32_t>(n);
        row.values[0][0] = n + 1;
        ASSERT_TRUE(WriteCsvLogRow(chosen, row, false));
    }
    EXPECT_EQ(ReadFileBytes(path), "#8193685\r\nTime,Watts PH1 KZB1\r\n23:59:59.000,1.00000E0\r\n"
                                   "23:59:59.500,2.00000E0\r\n00:00:00.000,3.00000E0\r\n00:00:00.500,4.00000E0\r\n");
    int64_t lastRow = -1;
    EXPECT_EQ(ImportCsvFile(nullptr, path.c_str(), {}, &lastRow), CsvImportOutcome::Imported);
    // The import reports the index of the last row, not a count: four rows give 3.
    EXPECT_EQ(lastRow, 3);
}

// A log whose last line a crash cut off: the line is ended before the next
// row, which starts on a line of its own, and the log still imports.
TEST_F(CsvFiles, ARowAfterALineACrashCutOffStartsOnALineOfItsOwn)
{
    AddItem(MultilogRecords[0], kWattsCode, PhasePh1);
    const std::string head = "#8193685\r\nTime,Watts PH1 KZB1\r\n12:00:00.000,1.00000E0\r\n";
    struct Case {
        const char* name;
        std::string cut;     // the last line as the crash left it
        std::string ended;   // the same once ended
    } cases[] = {
        {"in its last value", "12:00:01.000,2.5", "12:00:01.000,2.5\r\n"},
        {"between the bytes of its line end", "12:00:01.000,2.00000E0\r", "12:00:01.000,2.00000E0\r\n"},
    };
    const std::string path = Path("cut.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(path, head + c.cut);
        ResultRow row = RowAt(12, 0, 2, 0);
        row.values[0][0] = 3.0;
        ASSERT_TRUE(WriteCsvLogRow(path.c_str(), row, false));
        // The writer looks at how the file ends and adds what the line end lacks: both bytes after
        // "2.5", but just the "\n" where the "\r" is already there. Without this the new time
        // would be glued to the cut-off value and both rows would be lost.
        EXPECT_EQ(ReadFileBytes(path), head + c.ended + "12:00:02.000,3.00000E0\r\n");
        int64_t lastRow = -1;
        EXPECT_EQ(ImportCsvFile(nullptr, path.c_str(), {}, &lastRow), CsvImportOutcome::Imported);
        // Index 2 means three rows: the line that was cut off counts as a row of its own, with
        // what is left of its value.
        EXPECT_EQ(lastRow, 2);
    }
}

// The overwritten log is replaced whole: a program that reads it now and
// then finds the row before or the row after, never an empty or partial
// file. (One that kept it open would hold the replacement up, as on
// Windows.)
TEST_F(CsvFiles, AnOverwrittenLogIsNeverFoundEmpty)
{
    AddItem(MultilogRecords[0], kWattsCode, PhasePh1);
    const std::string path = Path("newest.txt");
    // The file must exist before the reader starts, since the reader counts a failure to open it
    // as an error.
    ASSERT_TRUE(WriteCsvLogRow(path.c_str(), RowAt(9, 0, 0, 0), true));
    // The flag and the counters are atomic because both threads use them. badText is a plain
    // string: the reader writes it and the test looks at it after join, which makes that access
    // ordered.
    std::atomic<bool> done{false};
    std::atomic<int> reads{0}, bad{0};
    std::string badText;
    std::thread reader([&] {
        while (!done.load()) {
            // The reader shares deletion as well as reading and writing, since Windows would
            // otherwise refuse to replace the file while this handle is open.
            const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
            HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
            if (file == INVALID_HANDLE_VALUE) {
                ++bad;
                badText = "missing";
                continue;
            }
            char text[256] = {};
            DWORD got = 0;
            ReadFile(file, text, sizeof text - 1, &got, nullptr);
            CloseHandle(file);
            ++reads;
            // A complete row ends with "\r\n", so both an empty file and one cut short are caught
            // by looking at the last two bytes.
            const std::string line(text, got);
            if (line.size() < 2 || line.compare(line.size() - 2, 2, "\r\n") != 0) {
                ++bad;
                badText = line;
            }
            // The pause leaves moments in which the file is not open here, so the writer can get
            // its replacement through.
            Sleep(1);
        }
    });
    for (int n = 0; n < 300; ++n) {
        ResultRow row = RowAt(9, 0, n % 60, 0);
        row.values[0][0] = n;
        DWORD error = 0;
        const bool written = WriteCsvLogRow(path.c_str(), row, true, &error);
        // EXPECT and a break are used instead of ASSERT, which would return from the test with the
        // reader still running; destroying a thread that was not joined ends the whole program.
        EXPECT_TRUE(written) << n << ": " << error;
        if (!written) break;
    }
    done = true;
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(bad.load(), 0) << "found: \"" << badText << "\"";
    // The last round is n = 299: its second is 299 % 60 = 59 and its value prints as 2.99000E2.
    // The scratch file beside the log, named with ".part", must be gone once the last row is in
    // place.
    EXPECT_EQ(ReadFileBytes(path), "09:00:59.000,2.99000E2\r\n");
    EXPECT_FALSE(FileExists((path + ".part").c_str()));
}

TEST_F(CsvFiles, DirectLogNeedsAFileName)
{
    DataMode = ModeOverwriteCsv;
    MessageBoxRecorder boxes;
    // Starts with a text in it, so that the empty result shows that the function cleared it.
    char chosen[kCsvPathSize] = "old";
    const std::string folderAsFile = folder_;  // a folder cannot be opened as a file
    // The text "Select File..." counts as no choice made and has a message of its own. An empty
    // name and a path that cannot be opened share the other message.
    struct Case {
        std::string name;
        const char* text;
        const char* caption;
    } cases[] = {
        {"", "Please choose a valid filename for CSV logging", "Pellucor"},
        {"Select File...", "Please select a file to log to", "No File selected"},
        {folderAsFile, "Please choose a valid filename for CSV logging", "Pellucor"},
    };
    for (const Case& c : cases) {
        boxes.shown.clear();
        OpenCsvLogFile(nullptr, c.name.c_str(), chosen, sizeof chosen, true);
        EXPECT_STREQ(chosen, "") << c.name;
        ASSERT_EQ(boxes.shown.size(), 1u) << c.name;
        EXPECT_EQ(boxes.shown[0].text, c.text);
        EXPECT_EQ(boxes.shown[0].caption, c.caption);
    }
    // The empty path that a refused opening leaves behind must make the row writer fail, not
    // create a file.
    EXPECT_FALSE(WriteCsvLogRow("", RowAt(1, 0, 0, 0), true));
}

// ---------------------------------------------------------------------------
// Export and import

TEST_F(CsvFiles, ExportAndImportRoundTripARun)
{
    for (const bool dateColumn : {false, true}) {
        SCOPED_TRACE(dateColumn ? "with date" : "without date");
        // Both passes share one folder, so the second must begin clean: Reset empties the
        // selections, and deleting the results file lets LogRows count from 0 again. The old
        // export is deleted below for a similar reason: a file already there would bring up the
        // overwrite question.
        Reset();
        ReadResultRow(-1, nullptr);
        DeleteFileA(ResultsFilePath);
        LogDateColumn = dateColumn;
        SelectThreeItems();
        const std::vector<ResultRow> rows = LogRows(3);
        const std::string path = Path("export.txt");
        DeleteFileA(path.c_str());
        MessageBoxRecorder boxes;
        ASSERT_EQ(ExportResultRowsToCsv(nullptr, path.c_str(), {0, 1, 2}), CsvExportOutcome::Written);
        EXPECT_TRUE(boxes.shown.empty());
        const std::string text = ReadFileBytes(path);
        EXPECT_EQ(text.rfind(dateColumn ? "#8193685\r\nTime,Date,Watts PH1 KZB1,E1,VLOInput3_KZB2_2.500_Probe_degC\r\n"
                                        : "#8193685\r\nTime,Watts PH1 KZB1,E1,VLOInput3_KZB2_2.500_Probe_degC\r\n",
                             0),
                  0u)
            << text;
        EXPECT_NE(text.find(dateColumn ? "23:59:57.000,2026/12/17,1.23450E3,-1.23456E-4,6.02000E23\r\n"
                                       : "23:59:57.000,1.23450E3,-1.23456E-4,6.02000E23\r\n"),
                  std::string::npos)
            << text;

        // The import starts from other selections and other results.
        const MultilogRecord logged[kMultilogSlotCount] = {MultilogRecords[0], MultilogRecords[1],
                                                            MultilogRecords[2], MultilogRecords[3]};
        std::memset(MultilogRecords, 0, sizeof MultilogRecords);
        // Instrument 3 had no items when the rows were logged. Giving it one here shows that the
        // import replaces the selections of every instrument, also of those the file does not
        // name, rather than adding to them.
        AddItem(MultilogRecords[2], kWattsCode, PhasePh2);
        int discarded = 0;
        int64_t lastRow = -7;
        // The callback stands for clearing the present results. It must be called once, and its
        // true lets the import go on.
        ASSERT_EQ(ImportCsvFile(nullptr, path.c_str(), [&] {
            ++discarded;
            return true;
        }, &lastRow), CsvImportOutcome::Imported);
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_EQ(discarded, 1);
        EXPECT_EQ(lastRow, 2);
        EXPECT_TRUE(CsvResultsLoaded);
        for (int k = 0; k < kMultilogSlotCount; ++k) {
            EXPECT_EQ(MultilogRecords[k].itemCount, logged[k].itemCount) << k;
            // The mark is expected on all four slots, including those that end up without items.
            EXPECT_EQ(MultilogRecords[k].resend, 1) << k;
            for (int i = 0; i < logged[k].itemCount; ++i) {
                EXPECT_EQ(MultilogRecords[k].items[i].code, logged[k].items[i].code) << k << "/" << i;
                EXPECT_EQ(MultilogRecords[k].items[i].phase, logged[k].items[i].phase) << k << "/" << i;
            }
        }
        EXPECT_STREQ(MultilogRecords[1].inputs[3].name, "Probe");
        EXPECT_DOUBLE_EQ(MultilogRecords[1].inputs[3].scale, 2.5);

        // The rows come back with their times, elapsed times and values.
        for (int n = 0; n < 3; ++n) {
            ResultRow back;
            ASSERT_EQ(ReadResultRow(n, &back), 0) << n;
            SYSTEMTIME time;
            FILETIME fileTime{static_cast<DWORD>(back.localFileTime), static_cast<DWORD>(back.localFileTime >> 32)};
            FileTimeToSystemTime(&fileTime, &time);
            EXPECT_EQ(time.wHour, 23);
            EXPECT_EQ(time.wMinute, 59);
            EXPECT_EQ(time.wSecond, rows[n].localTime.wSecond);
            EXPECT_EQ(time.wMilliseconds, rows[n].localTime.wMilliseconds);
            // Each row is one second and 125 ms after the one before, so the elapsed times are 0,
            // 1125 and 2250 ms. They are counted from the first row of the file, whose elapsed
            // time is 0.
            EXPECT_EQ(back.elapsedMs, static_cast<uint64_t>(1125 * n));
            // The year is checked for the dated file alone, since the other one carries no date to
            // restore.
            if (dateColumn) { EXPECT_EQ(back.localTime.wYear, 2026); }
            // Compared as printed text, because the file holds six digits of each value and the
            // doubles need not match beyond them.
            for (auto [k, i] : {std::pair{0, 0}, {0, 1}, {1, 0}})
                EXPECT_EQ(CsvValueText(back.values[k][i], '.'), CsvValueText(rows[n].values[k][i], '.'));
        }
        // After an import the run starts at its first row, so times counted from the run's start
        // agree with those in the file.
        EXPECT_EQ(LoggingRunStartTime, [] {
            ResultRow first;
            ReadResultRow(0, &first);
            return first.localFileTime;
        }());
    }
}

TEST_F(CsvFiles, ImportOfAFileWithoutMarkerReadsPlainNumbers)
{
    const std::string path = Path("plain.txt");
    // Nothing here follows the writers' own form: no marker, lines ended by "\n" alone, whole
    // numbers and a lower-case exponent. "3e2" must give 300.
    WriteFile(path, "Time,Watts PH1 KZB1,Watts PH2 KZB1\n23:59:59.000,1.5,-2\n23:59:59.250,3e2,4\n"
                    "00:00:00.500,5,6\n");
    int64_t lastRow = -1;
    ASSERT_EQ(ImportCsvFile(nullptr, path.c_str(), {}, &lastRow), CsvImportOutcome::Imported);
    EXPECT_EQ(lastRow, 2);
    ResultRow row;
    ASSERT_EQ(ReadResultRow(1, &row), 0);
    EXPECT_DOUBLE_EQ(row.values[0][0], 300.0);
    EXPECT_DOUBLE_EQ(row.values[0][1], 4.0);
    EXPECT_EQ(row.elapsedMs, 250u);
    ASSERT_EQ(ReadResultRow(2, &row), 0);
    EXPECT_EQ(row.elapsedMs, 1500u);  // past midnight
}

// Instrument 2's Watts and instrument 3's input come between instrument 1's
// columns, and the equations and the notes (all of them instrument 1's
// items) after them: each value goes to its own column's item.
TEST_F(CsvFiles, ImportPlacesEachValueByItsColumn)
{
    const std::string path = Path("mixed.txt");
    // The second row has one comma more than its heading has columns. Notes is the last column, so
    // what is left of the line belongs to it, and the row is not refused for its extra field.
    WriteFile(path, "#8193685\r\n"
                    "Time,Watts PH1 KZB1,Watts PH1 KZB2,E1,VLOInput3_KZB3_2.500_Probe_degC,Watts PH2 KZB4,Power sum,"
                    "Notes\r\n"
                    "10:00:00.000,1.00000E0,2.00000E0,3.00000E0,4.00000E0,5.00000E0,6.00000E0,\"valve 1, open\"\r\n"
                    // a note as files written before quoting carry it
                    "10:00:01.000,1.10000E1,1.20000E1,1.30000E1,1.40000E1,1.50000E1,1.60000E1,valve 1, shut\r\n");
    int64_t lastRow = -1;
    ASSERT_EQ(ImportCsvFile(nullptr, path.c_str(), {}, &lastRow), CsvImportOutcome::Imported);
    ASSERT_EQ(lastRow, 1);
    // k and i are the instrument's slot and the item in it, the place where the value must land.
    // The rows count 1 to 6 and 11 to 16 across the columns, so the expected value names its
    // column: E1 is the third column but item 1 of instrument 1, and must hold 3 and 13.
    const struct {
        int k, i;
        int32_t code, phase;
        double first, second;
    } items[] = {
        {0, 0, kWattsCode, PhasePh1, 1, 11},
        {0, 1, kEquationCodeBase + 1, 0, 3, 13},
        {0, 2, kEquationCodeBase + 3, 0, 6, 16},
        {0, 3, kEquationCodeBase, 0, 0, 0},  // the notes, as "Unknown Eqn"
        {1, 0, kWattsCode, PhasePh1, 2, 12},
        {2, 0, kVloInputCodeBase + 3, PhaseVlo, 4, 14},
        {3, 0, kWattsCode, PhasePh2, 5, 15},
    };
    const int counts[kMultilogSlotCount] = {4, 1, 1, 1};
    for (int k = 0; k < kMultilogSlotCount; ++k) EXPECT_EQ(MultilogRecords[k].itemCount, counts[k]) << k;
    ResultRow first, second;
    ASSERT_EQ(ReadResultRow(0, &first), 0);
    ASSERT_EQ(ReadResultRow(1, &second), 0);
    for (const auto& c : items) {
        SCOPED_TRACE(testing::Message() << "instrument " << c.k + 1 << " item " << c.i);
        EXPECT_EQ(MultilogRecords[c.k].items[c.i].code, c.code);
        EXPECT_EQ(MultilogRecords[c.k].items[c.i].phase, c.phase);
        EXPECT_DOUBLE_EQ(first.values[c.k][c.i], c.first);
        EXPECT_DOUBLE_EQ(second.values[c.k][c.i], c.second);
    }

    // A 61st column of instrument 1 is passed over, and so is its value;
    // the operator is told.
    std::string heading = "Time", row = "10:00:00.000";
    // Column n holds the value n, so a shift is visible at once. Column 61 is dropped, and
    // instrument 2 must still get 62 from column 62; if the dropped column's value were not passed
    // over with it, 61 would land there.
    for (int n = 1; n <= 61; ++n) {
        heading += ",Watts PH1 KZB1";
        row += StringPrintf(",%d.00000E0", n);
    }
    WriteFile(path, "#8193685\r\n" + heading + ",Watts PH1 KZB2\r\n" + row + ",6.20000E1\r\n");
    MessageBoxRecorder boxes;
    ASSERT_EQ(ImportCsvFile(nullptr, path.c_str(), {}, &lastRow), CsvImportOutcome::Imported);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "This column of the CSV file was not imported: its instrument already held the 60 "
                                   "values it can take.\n\nWatts PH1 KZB1");
    ASSERT_EQ(ReadResultRow(0, &first), 0);
    EXPECT_EQ(MultilogRecords[0].itemCount, kMaxMultilogItems);
    EXPECT_DOUBLE_EQ(first.values[0][59], 60.0);
    ASSERT_EQ(MultilogRecords[1].itemCount, 1);
    EXPECT_DOUBLE_EQ(first.values[1][0], 62.0);
}

// A name, unit or note holding the separator or a quote keeps its own
// column: it is written in quotes, as spreadsheets read it, and comes back
// whole from an import, with the analogue scales exact.
TEST_F(CsvFiles, NamesAndNotesWithSeparatorsKeepTheirColumns)
{
    MultilogRecord& one = MultilogRecords[0];
    AddItem(one, kVloInputCodeBase + 1, PhaseVlo);
    // The literal is split after "\xB0" because C is a hexadecimal digit and would otherwise be
    // taken into the escape. The scale 0.0025 needs four decimals, so a heading limited to three
    // would not bring it back.
    one.inputs[1] = VloInputDef{"Temp, inlet", 1, 0.0025, "\xB0" "C"};
    AddItem(one, kEquationCodeBase + 4, 0);  // "Flow; net"
    MultilogRecord& two = MultilogRecords[1];
    AddItem(two, kWattsCode, PhasePh1);
    AddItem(two, kVloOutputCodeBase + 2, 0);
    // The name holds both characters that call for quotes and an underscore, which also divides
    // the parts of a heading. The name is the last part of an output's heading, so its own
    // underscore must come back as part of it.
    two.outputs[2] = VloOutputDef{"Valve \"A\"; pump_2", kWattsCode, PhasePh1, 2, 0.0025, 1.2345, 1};
    // An export made in this mode carries a Notes column, which is why instrument 1 comes back
    // with a third item below.
    DataMode = ModeManualLog;

    // Quoting depends on the separator in use: "Temp, inlet" is quoted in the comma file and bare
    // in the semicolon file, and "Flow; net" the other way round. A quote inside a text is doubled
    // in both, and the text is then enclosed in quotes.
    const struct {
        CsvStyle style;
        const char* heading;
        const char* row;
    } lines[] = {
        {{',', '.', false, true},
         "Time,\"VLOInput1_KZB1_0.0025_Temp, inlet_\xB0" "C\",Flow; net,Watts PH1 KZB2,"
         "\"VLOOutput2_KZB2_2_1_0.0025_1.2345_Valve \"\"A\"\"; pump_2\",Notes",
         "10:00:00.000,1.00000E0,2.00000E0,3.00000E0,4.00000E0,\"open, then \"\"shut\"\"; 2\""},
        {{';', ',', false, true},
         "Time;VLOInput1_KZB1_0.0025_Temp, inlet_\xB0" "C;\"Flow; net\";Watts PH1 KZB2;"
         "\"VLOOutput2_KZB2_2_1_0.0025_1.2345_Valve \"\"A\"\"; pump_2\";Notes",
         "10:00:00,000;1,00000E0;2,00000E0;3,00000E0;4,00000E0;\"open, then \"\"shut\"\"; 2\""},
    };
    ResultRow row = RowAt(10, 0, 0, 0);
    row.values[0][0] = 1;
    row.values[0][1] = 2;
    row.values[1][0] = 3;
    row.values[1][1] = 4;
    for (const auto& c : lines) {
        EXPECT_EQ(CsvHeadingLine(MultilogRecords, c.style), c.heading);
        // The note passed in has a line break before its 2, while the expected line has a space
        // there: a row must stay on one line, or the rest of the note would be read as the next
        // row.
        EXPECT_EQ(CsvRowLine(row, MultilogRecords, c.style, CsvTiming{}, "open, then \"shut\";\n2"), c.row);
    }

    // Exported and imported back into other selections.
    ASSERT_TRUE(StoreRowNote(0, "open, then \"shut\"; 2"));
    ASSERT_EQ(AppendResultRow(ResultsFilePath, row), 0);
    ReadResultRow(-1, nullptr);
    const std::string path = Path("names.txt");
    ASSERT_EQ(ExportResultRowsToCsv(nullptr, path.c_str(), {0}), CsvExportOutcome::Written);
    const MultilogRecord logged[2] = {MultilogRecords[0], MultilogRecords[1]};
    std::memset(MultilogRecords, 0, sizeof MultilogRecords);
    int64_t lastRow = -1;
    ASSERT_EQ(ImportCsvFile(nullptr, path.c_str(), {}, &lastRow), CsvImportOutcome::Imported);
    EXPECT_STREQ(MultilogRecords[0].inputs[1].name, "Temp, inlet");
    EXPECT_STREQ(MultilogRecords[0].inputs[1].unit, "\xB0" "C");
    // Compared exactly, without tolerance, because the heading has to carry enough digits to
    // restore the very same double.
    EXPECT_EQ(MultilogRecords[0].inputs[1].scale, 0.0025);
    EXPECT_STREQ(MultilogRecords[1].outputs[2].name, "Valve \"A\"; pump_2");
    EXPECT_EQ(MultilogRecords[1].outputs[2].scale, 0.0025);
    EXPECT_EQ(MultilogRecords[1].outputs[2].zeroOffset, 1.2345);
    const MultilogItem expected[][3] = {
        {logged[0].items[0], logged[0].items[1], {kEquationCodeBase, 0}},  // then the notes
        {logged[1].items[0], logged[1].items[1]},
    };
    const double values[][3] = {{1, 2, 0}, {3, 4}};
    ResultRow back;
    ASSERT_EQ(ReadResultRow(0, &back), 0);
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(MultilogRecords[k].itemCount, k == 0 ? 3 : 2) << k;
        for (int i = 0; i < MultilogRecords[k].itemCount; ++i) {
            EXPECT_EQ(MultilogRecords[k].items[i].code, expected[k][i].code) << k << "/" << i;
            EXPECT_DOUBLE_EQ(back.values[k][i], values[k][i]) << k << "/" << i;
        }
    }

    // A file written when headings had three decimals leaves a live scale
    // as exact as it was, and gives its own to a selection without it.
    WriteFile(path, "#8193685\r\nTime,VLOInput1_KZB1_0.003_Temp_degC,VLOOutput2_KZB2_2_1_0.003_1.234_Valve\r\n"
                    "10:00:00.000,1.00000E0,2.00000E0\r\n");
    // The order of the two passes matters. The first finds the exact 0.0025 and 1.2345 that the
    // import above left in the live records; 0.003 and 1.234 are those numbers at three decimals,
    // so the exact ones stay. The second pass clears the records first, and the file's rounded
    // numbers are then taken.
    for (const bool live : {true, false}) {
        SCOPED_TRACE(live ? "live" : "not live");
        if (!live) std::memset(MultilogRecords, 0, sizeof MultilogRecords);
        ASSERT_EQ(ImportCsvFile(nullptr, path.c_str(), {}, &lastRow), CsvImportOutcome::Imported);
        EXPECT_EQ(MultilogRecords[0].inputs[1].scale, live ? 0.0025 : 0.003);
        EXPECT_EQ(MultilogRecords[1].outputs[2].scale, live ? 0.0025 : 0.003);
        EXPECT_EQ(MultilogRecords[1].outputs[2].zeroOffset, live ? 1.2345 : 1.234);
    }
}

// A log past midnight goes on into the next day: by its Date column where it
// has one, otherwise a day later each time the time of day goes back.
TEST_F(CsvFiles, ImportedRowsPastMidnightGoOn)
{
    // In the first case the third row does not go back in time of day, so it stays on the second
    // day: from 23:59:59 to 23:59:58 a day later are 86399000 ms. The dated case skips a whole
    // day, which the time of day alone could not show: two days and one second.
    const struct {
        const char* what;
        const char* file;
        uint64_t elapsed[3];
        WORD day[3];
    } cases[] = {
        {"without a date",
         "Time,Watts PH1 KZB1\r\n23:59:59.000,1\r\n00:00:00.500,2\r\n23:59:58.000,3\r\n",
         {0, 1500, 86399000},
         {1, 2, 2}},
        {"with a date",
         "Time,Date,Watts PH1 KZB1\r\n23:59:59.000,2026/08/31,1\r\n00:00:00.500,2026/09/01,2\r\n"
         "00:00:00.000,2026/09/03,3\r\n",
         {0, 1500, 2 * 86400000 + 1000},
         {31, 1, 3}},
    };
    const std::string path = Path("midnight.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(path, c.file);
        int64_t lastRow = -1;
        ASSERT_EQ(ImportCsvFile(nullptr, path.c_str(), {}, &lastRow), CsvImportOutcome::Imported);
        ASSERT_EQ(lastRow, 2);
        for (int n = 0; n < 3; ++n) {
            ResultRow row;
            ASSERT_EQ(ReadResultRow(n, &row), 0);
            EXPECT_EQ(row.elapsedMs, c.elapsed[n]) << n;
            EXPECT_DOUBLE_EQ(row.values[0][0], n + 1);
            // The day is checked through the file time, which is split into its two halves for the
            // conversion; the elapsed times alone would not show which day the import chose.
            FILETIME fileTime{static_cast<DWORD>(row.localFileTime), static_cast<DWORD>(row.localFileTime >> 32)};
            SYSTEMTIME time;
            FileTimeToSystemTime(&fileTime, &time);
            EXPECT_EQ(time.wDay, c.day[n]) << n;
        }
    }
}

// With instrument time stamps the time of a row comes from the instrument
// and its date from the PC's clock, which disagree for a moment around
// midnight: such a row goes on the day that puts it in order with the rows
// around it, rather than 24 hours away. Rows a day apart stay a day apart.
TEST_F(CsvFiles, ARowWhoseDateAndTimeDisagreeAtMidnightStaysBesideItsNeighbours)
{
    // Taken at their word, rows such as these would lie a day off. In the first case 23:59:59.900
    // dated 1 September would be 86400900 ms after the first row; put on 31 August it is 900 ms
    // after it. In the second, 00:00:00.100 dated 31 August would lie nearly a day before the
    // first row and moves to 1 September, 600 ms after it.
    const struct {
        const char* what;
        const char* rows;
        std::vector<uint64_t> elapsed;
        std::vector<WORD> day;
    } cases[] = {
        {"the date turned early",
         "23:59:59.000,2026/08/31,1\r\n23:59:59.900,2026/09/01,2\r\n00:00:00.500,2026/09/01,3\r\n",
         {0, 900, 1500},
         {31, 31, 1}},
        {"the date turned late",
         "23:59:59.500,2026/08/31,1\r\n00:00:00.100,2026/08/31,2\r\n00:00:01.000,2026/09/01,3\r\n",
         {0, 600, 1500},
         {31, 1, 1}},
        // The clocks may disagree for many rows: each goes beside its
        // neighbours, also when its neighbour's date is as wrong as its own.
        {"the date turned early for several rows",
         "23:59:59.000,2026/08/31,1\r\n23:59:59.400,2026/09/01,2\r\n23:59:59.800,2026/09/01,3\r\n"
         "00:00:00.500,2026/09/01,4\r\n00:20:00.000,2026/09/01,5\r\n",
         {0, 400, 800, 1500, 1201000},
         {31, 31, 31, 1, 1}},
        {"the date turned late for several rows",
         "23:59:59.500,2026/08/31,1\r\n00:00:00.100,2026/08/31,2\r\n00:00:00.600,2026/08/31,3\r\n"
         "00:00:01.000,2026/08/31,4\r\n00:00:01.500,2026/09/01,5\r\n",
         {0, 600, 1100, 1500, 2000},
         {31, 1, 1, 1, 1}},
        // Whether the first row's date turned early or the second's late,
        // they cannot tell; the first keeps its date, the second follows.
        {"the first two rows disagree", "23:59:59.800,2026/09/01,1\r\n00:00:00.300,2026/09/01,2\r\n",
         {0, 500},
         {1, 2}},
        {"a row a day on", "23:30:00.000,2026/08/31,1\r\n23:30:00.000,2026/09/01,2\r\n",
         {0, 86400000},
         {31, 1}},
        // Rows in order keep their dates, however near midnight and however
        // long the gap before them.
        {"a log at a day's interval",
         "23:55:00.000,2026/08/31,1\r\n23:55:00.000,2026/09/01,2\r\n23:55:00.000,2026/09/02,3\r\n",
         {0, 86400000, 172800000},
         {31, 1, 2}},
        {"a run resumed the next day near midnight",
         "14:00:00.000,2026/08/31,1\r\n23:55:00.000,2026/09/01,2\r\n23:55:01.000,2026/09/01,3\r\n",
         {0, 122100000, 122101000},
         {31, 1, 1}},
        {"rows either side of midnight a day apart",
         "00:05:00.000,2026/08/31,1\r\n23:58:00.000,2026/08/31,2\r\n00:02:00.000,2026/09/01,3\r\n",
         {0, 85980000, 86220000},
         {31, 31, 1}},
    };
    const std::string path = Path("midnight.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(path, std::string("Time,Date,Watts PH1 KZB1\r\n") + c.rows);
        int64_t lastRow = -1;
        ASSERT_EQ(ImportCsvFile(nullptr, path.c_str(), {}, &lastRow), CsvImportOutcome::Imported);
        // The number of expected elapsed times is also the number of rows in the case, so a new
        // case needs as many entries in elapsed and day as it has lines.
        ASSERT_EQ(lastRow + 1, static_cast<int64_t>(c.elapsed.size()));
        for (size_t n = 0; n < c.elapsed.size(); ++n) {
            ResultRow row;
            ASSERT_EQ(ReadResultRow(static_cast<int64_t>(n), &row), 0);
            EXPECT_EQ(row.elapsedMs, c.elapsed[n]) << n;
            EXPECT_DOUBLE_EQ(row.values[0][0], static_cast<double>(n + 1));
            FILETIME fileTime{static_cast<DWORD>(row.localFileTime), static_cast<DWORD>(row.localFileTime >> 32)};
            SYSTEMTIME time;
            FileTimeToSystemTime(&fileTime, &time);
            EXPECT_EQ(time.wDay, c.day[n]) << n;
            // A row holds its date twice. When the import moves it to another day, both the fields
            // and the file time must follow.
            EXPECT_EQ(row.localTime.wDay, c.day[n]) << n << ": the row's date is its day's";
        }
        // Done with this case's results before the next import takes their place.
        ReadResultRow(-1, nullptr);
    }
}

// An equation column is the equation of that whole name ("Power1" is not
// "Power10", stored before it). "Date" after "Time" is the date column
// only when the rows carry dates: in a file logged without them it heads
// the first value, here the equation "Date".
TEST_F(CsvFiles, EquationColumnsAreTheEquationsOfTheirWholeNames)
{
    AddEquations({"Power10", "Power1", "Date"});  // records 5, 6, 7
    const int32_t power10 = kEquationCodeBase + 5, power1 = kEquationCodeBase + 6, date = kEquationCodeBase + 7;
    // "Power" begins like two stored names and "Power100" starts with both of them, but neither is
    // a whole name in the store, so each becomes record 0, "Unknown Eqn". Their values are
    // imported all the same.
    const struct {
        const char* what;
        const char* file;
        std::vector<int32_t> codes;
        std::vector<double> values;
    } cases[] = {
        {"names that begin alike",
         "#8193685\r\nTime,Power1,Power10,Power,Power100\r\n10:00:00.000,1.0E0,2.0E0,3.0E0,4.0E0\r\n",
         {power1, power10, kEquationCodeBase, kEquationCodeBase},
         {1, 2, 3, 4}},
        {"an equation named Date, without dates",
         "#8193685\r\nTime,Date,Power1\r\n10:00:00.000,1.0E0,2.0E0\r\n10:00:01.000,3.0E0,4.0E0\r\n",
         {date, power1},
         {1, 2}},
        {"an equation named Date, with dates",
         "#8193685\r\nTime,Date,Date,Power1\r\n10:00:00.000,2026/01/02,1.0E0,2.0E0\r\n",
         {date, power1},
         {1, 2}},
        {"the date column", "#8193685\r\nTime,Date,Power1\r\n10:00:00.000,2026/01/02,1.0E0\r\n", {power1}, {1}},
    };
    const std::string path = Path("equations.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(path, c.file);
        int64_t lastRow = -1;
        ASSERT_EQ(ImportCsvFile(nullptr, path.c_str(), {}, &lastRow), CsvImportOutcome::Imported);
        // The count also shows whether "Date" was taken as a column of values or as the date: with
        // one "Date" the first file gives two items and the last gives one.
        ASSERT_EQ(MultilogRecords[0].itemCount, static_cast<int>(c.codes.size()));
        ResultRow row;
        ASSERT_EQ(ReadResultRow(0, &row), 0);
        for (size_t i = 0; i < c.codes.size(); ++i) {
            EXPECT_EQ(MultilogRecords[0].items[i].code, c.codes[i]) << i;
            EXPECT_DOUBLE_EQ(row.values[0][i], c.values[i]) << i;
        }
        ReadResultRow(-1, nullptr);
    }
}

// Equations, mechanical values and notes all go to instrument 1: the
// columns that find it full are named to the operator, and the rest is
// imported.
TEST_F(CsvFiles, ColumnsThatFindNoRoomAreNamedToTheOperator)
{
    std::string heading = "Time", row = "10:00:00.000";
    // 58 columns leave room for two more in instrument 1. E1 and Power sum take them, Torque KZB1
    // and Notes come too late, and the last column belongs to instrument 2, which has room of its
    // own.
    for (int n = 1; n <= 58; ++n) {
        heading += ",Watts PH1 KZB1";
        row += ",1.00000E0";
    }
    heading += ",E1,Power sum,Torque KZB1,Notes,Watts PH1 KZB2";
    row += ",2.00000E0,3.00000E0,4.00000E0,,5.00000E0";
    const std::string path = Path("full.txt");
    WriteFile(path, "#8193685\r\n" + heading + "\r\n" + row + "\r\n");
    MessageBoxRecorder boxes;
    int64_t lastRow = -1;
    ASSERT_EQ(ImportCsvFile(nullptr, path.c_str(), {}, &lastRow), CsvImportOutcome::Imported);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "These 2 columns of the CSV file were not imported: their instrument already held "
                                   "the 60 values it can take.\n\nTorque KZB1\nNotes");
    EXPECT_EQ(boxes.shown[0].caption, "Pellucor");
    EXPECT_EQ(boxes.shown[0].type, static_cast<unsigned>(MB_OK | MB_ICONINFORMATION));
    ASSERT_EQ(MultilogRecords[0].itemCount, kMaxMultilogItems);
    EXPECT_EQ(MultilogRecords[0].items[58].code, kEquationCodeBase + 1);
    EXPECT_EQ(MultilogRecords[0].items[59].code, kEquationCodeBase + 3);
    ResultRow imported;
    ASSERT_EQ(ReadResultRow(0, &imported), 0);
    EXPECT_DOUBLE_EQ(imported.values[0][59], 3.0);
    // The value after the two refused columns still reaches its own item, so the refused ones are
    // passed over in the rows as well as in the heading.
    EXPECT_DOUBLE_EQ(imported.values[1][0], 5.0);

    // A long list names the first 20.
    const std::string many = CsvColumnsNotImportedText(std::vector<std::string>(25, "E1"));
    // One line break ends the sentence, one precedes each of the 20 names, and one precedes the
    // closing line, which counts the other five: 25 - 20.
    EXPECT_EQ(std::count(many.begin(), many.end(), '\n'), 1 + 20 + 1);
    EXPECT_EQ(many.substr(many.rfind('\n')), "\n... and 5 more");
}

// The longest heading line the writer forms, four instruments of 60
// analogue outputs whose names are 127 quotes and whose scales are the
// widest numbers, reads back whole.
TEST_F(CsvFiles, TheLongestHeadingTheWriterFormsImportsAgain)
{
    // The negative number of largest magnitude a double can hold. Scale and zero offset both get
    // it, so each column's heading holds two numbers of the greatest width.
    const double widest = -1.7976931348623157e308;
    // A quote is doubled when it is written, so a name of 127 quotes takes 254 characters in the
    // file, the most a name can.
    const std::string quotes(kMultilogNameSize - 1, '"');
    ResultRow row = RowAt(10, 0, 0, 0);
    for (int k = 0; k < kMultilogSlotCount; ++k) {
        MultilogRecord& record = MultilogRecords[k];
        for (int i = 0; i < kMaxMultilogItems; ++i) {
            // There are 20 outputs for 60 items, so each output is logged three times: item 0 is
            // output 1, item 19 is output 20, item 20 is output 1 again. The last item, 59, is
            // therefore output 20, which is the one checked at the end.
            AddItem(record, kVloOutputCodeBase + 1 + i % kMaxVloNumber, 0);
            row.values[k][i] = 100.0 * k + i;
        }
        for (int n = 1; n <= kMaxVloNumber; ++n) {
            VloOutputDef& output = record.outputs[n];
            std::strcpy(output.name, quotes.c_str());
            output.sourceCode = kWattsCode;
            output.sourcePhase = PhasePh1;
            output.number = n;
            output.scale = widest;
            output.zeroOffset = widest;
            output.display = 1;
        }
    }
    const std::string path = Path("longest.txt");
    ASSERT_EQ(ExportRowsToCsv(nullptr, path.c_str(), 1, [&](int64_t) { return &row; }), CsvExportOutcome::Written);
    const std::string text = ReadFileBytes(path);
    // The marker line takes 10 characters with its line end, so the heading starts at offset 10.
    // The limit below shows that the test really produces a line of this order: 240 columns of
    // more than 830 characters on average.
    const size_t headingLength = text.find("\r\n", 10) - 10;
    EXPECT_GT(headingLength, 200000u);
    // With the records emptied there is no live scale that the import could keep, so the numbers
    // checked below must come from the file.
    for (MultilogRecord& record : MultilogRecords) record = MultilogRecord{};

    MessageBoxRecorder boxes;
    int64_t lastRow = -1;
    ASSERT_EQ(ImportCsvFile(nullptr, path.c_str(), {}, &lastRow), CsvImportOutcome::Imported);
    EXPECT_TRUE(boxes.shown.empty());
    ResultRow imported;
    ASSERT_EQ(ReadResultRow(0, &imported), 0);
    for (int k = 0; k < kMultilogSlotCount; ++k) {
        SCOPED_TRACE(k + 1);
        const MultilogRecord& record = MultilogRecords[k];
        ASSERT_EQ(record.itemCount, kMaxMultilogItems);
        EXPECT_EQ(record.items[59].code, kVloOutputCodeBase + 20);
        EXPECT_EQ(std::string(record.outputs[20].name), quotes);
        EXPECT_EQ(record.outputs[20].scale, widest);
        EXPECT_EQ(record.outputs[20].zeroOffset, widest);
        EXPECT_DOUBLE_EQ(imported.values[k][59], 100.0 * k + 59);
    }
}

TEST_F(CsvFiles, ExportsWithoutRowsOrWithoutAPathWriteNothing)
{
    const std::string path = Path("none.txt");
    MessageBoxRecorder boxes;
    // An empty list of rows and a null array with a count of 0 are both answered with the message,
    // before the path comes into play.
    EXPECT_EQ(ExportResultRowsToCsv(nullptr, path.c_str(), {}), CsvExportOutcome::NoData);
    EXPECT_EQ(ExportMemoryResultsToCsv(nullptr, path.c_str(), nullptr, 0), CsvExportOutcome::NoData);
    ASSERT_EQ(boxes.shown.size(), 2u);
    for (const auto& box : boxes.shown) {
        EXPECT_EQ(box.text, "There is no data to export");
        EXPECT_EQ(box.caption, "Export to CSV error");
    }
    // A cancelled save dialog passes an empty path.
    SetFileDialogHook([](OPENFILENAMEA&, bool) { return false; });
    // There are selections and a logged row this time, so the third message comes from the missing
    // choice of rows, not from an empty results file.
    SelectThreeItems();
    LogRows(1);
    SaveResultsFileAsCsv(nullptr);  // no list lines: no rows
    EXPECT_EQ(boxes.shown.size(), 3u);
    EXPECT_FALSE(FileExists(path.c_str()));

    // Cancel at the overwrite question keeps the old file.
    WriteFile(path, "old");
    boxes.answers = {IDCANCEL};
    // A refusal by the operator has an outcome of its own, apart from NoData, and the question
    // differs in wording from the one asked for a log.
    EXPECT_EQ(ExportResultRowsToCsv(nullptr, path.c_str(), {0}), CsvExportOutcome::NotWritten);
    EXPECT_EQ(boxes.shown.back().text, "The file " + path + " exists already.\n\nWould you like to Override this file?");
    EXPECT_EQ(ReadFileBytes(path), "old");
}

// An export writes its lines a block at a time: its bytes are still those
// the log writes line by line, line ends, quotes and decimal commas alike,
// also across the blocks' edges.
TEST_F(CsvFiles, AnExportWritesTheBytesTheLogWrites)
{
    SelectThreeItems();
    CsvEuropeanFormat = true;
    LogDateColumn = true;
    DataMode = ModeManualLog;
    std::vector<ResultRow> held;
    for (int n = 0; n < 40000; ++n) {
        ResultRow row = RowAt(n / 3600 % 24, n / 60 % 60, n % 60, n % 1000);
        row.values[0][0] = 1234.5 * (n + 1);
        // Negative zero and infinity are mixed in because both writers must print such values
        // alike, too.
        row.values[0][1] = n % 7 == 0 ? -0.0 : -0.000123456 / (n + 1);
        row.values[1][0] = n % 11 == 0 ? std::numeric_limits<double>::infinity() : 6.02e23 * n;
        held.push_back(row);
        // The notes hold the separator, quotes and a line break, so they need quoting and
        // replacing. The bound keeps to the rows that can have a note.
        if (n % 2500 == 0 && n < kRowNoteCount) { ASSERT_TRUE(StoreRowNote(n, "open; then \"shut\"\nat " + std::to_string(n))); }
    }
    std::vector<ResultRow*> rows;
    // The addresses are collected in a second pass, after held is complete: adding to the vector
    // may move its rows and would leave earlier pointers dangling.
    for (ResultRow& row : held) rows.push_back(&row);
    const std::string logged = Path("logged.txt"), exported = Path("exported.txt");
    DeleteFileA(logged.c_str());
    DeleteFileA(exported.c_str());
    DWORD error = 0;
    // Header and rows are written inside one call, through the same two functions for heading and
    // row line that the log uses, which makes this file the reference.
    ASSERT_TRUE(AppendCsvText(
        logged.c_str(),
        [&held](FILE* file, bool) {
            WriteCsvHeader(file);
            for (size_t n = 0; n < held.size(); ++n) WriteCsvRow(file, held[n], static_cast<int64_t>(n));
        },
        &error))
        << error;
    ASSERT_EQ(ExportMemoryResultsToCsv(nullptr, exported.c_str(), rows.data(), static_cast<int64_t>(rows.size())),
              CsvExportOutcome::Written);
    const std::string bytes = ReadFileBytes(exported);
    // 2u << 20 is 2 MiB. A file of this size takes the export through many blocks, so lines that
    // cross from one to the next are covered.
    EXPECT_GT(bytes.size(), 2u << 20);
    EXPECT_NE(bytes.find("\r\n00:00:00,000;"), std::string::npos);
    EXPECT_NE(bytes.find(";\"open; then \"\"shut\"\" at 5000\"\r\n"), std::string::npos);
    // A plain comparison inside EXPECT_TRUE, because EXPECT_EQ would print both files, megabytes
    // each, when they differ.
    EXPECT_TRUE(bytes == ReadFileBytes(logged)) << "the export's bytes differ from the log's";
}

TEST_F(CsvFiles, MemoryRowsExportInTheirOrder)
{
    SelectThreeItems();
    ResultRow first = RowAt(8, 0, 0, 0), second = RowAt(8, 0, 1, 0);
    first.values[0][0] = 1.0;
    second.values[0][0] = 2.0;
    ResultRow* rows[] = {&first, &second};
    const std::string path = Path("memory.txt");
    ASSERT_EQ(ExportMemoryResultsToCsv(nullptr, path.c_str(), rows, 2), CsvExportOutcome::Written);
    const std::string text = ReadFileBytes(path);
    // If the second row were not there, find would give npos, the largest value, and this
    // comparison would pass. The check after it is what proves that the second row was written.
    EXPECT_LT(text.find("08:00:00.000,1.00000E0"), text.find("08:00:01.000,2.00000E0"));
    EXPECT_NE(text.find("08:00:01.000,2.00000E0"), std::string::npos);
}

// Files that are not ours are refused with the one message, and the live
// selections, the results file and the views stay as they were.
TEST_F(CsvFiles, HostileFilesChangeNothing)
{
    const std::string marker = "#8193685\r\n";
    const std::string heading = "Time,Watts PH1 KZB1,Watts PH2 KZB1\r\n";
    std::string garbage = "\x89PNG\r\n\x1a\n";
    // The length is given because the literal begins with NUL bytes; without it the string would
    // end before its first character.
    garbage += std::string("\0\0\0\rIHDR\xff\xfe", 11);
    const std::string longLine(100 * 1024, '7');
    // A line one character too long for the reader, whose end would read as
    // a row of its own if the line were cut.
    std::string hiding = "12:00:00.000,1.0E0,2.0E0,";
    // The spaces fill the text to kCsvLineSize - 1 characters, which is what fgets reads at once
    // into a buffer of kCsvLineSize. A reader that took the pieces for lines would find
    // "12:00:01.000,3.0E0,4.0E0" at the very start of the next piece and accept it as a row.
    hiding += std::string(static_cast<size_t>(kCsvLineSize) - 1 - hiding.size(), ' ') + "12:00:01.000,3.0E0,4.0E0";
    // Lines ended by a carriage return alone (another system's line end):
    // read as one line, the rows would become headings, or a row would hide
    // the ones after it.
    std::string crRows;
    for (int n = 0; n < 400; ++n) crRows += StringPrintf("12:%02d:%02d.000,1.0E0,2.0E0\r", n / 60, n % 60);
    // Several cases put a good row before the bad one, as in "a short row": the file must be
    // refused whole, not imported up to the point where it goes wrong. The case with a NUL gives
    // its length of 27, as the literal would otherwise end at that byte.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"wrong heading", marker + "Tiem,Watts PH1 KZB1\r\n12:00:00.000,1.0E0\r\n"},
        {"another number", "#1234\r\n" + heading + "12:00:00.000,1.0E0,2.0E0\r\n"},
        {"instrument 7", marker + "Time,Watts PH1 KZB7\r\n12:00:00.000,1.0E0\r\n"},
        {"huge input number", marker + "Time,VLOInput99999999999999999999_KZB1\r\n12:00:00.000,1.0E0\r\n"},
        {"unknown name, too few values", marker + "Time,Watts PH1 KZB1,Whatever\r\n12:00:00.000,1.0E0\r\n"},
        {"a short row", marker + heading + "12:00:00.000,1.0E0,2.0E0\r\n12:00:01.000,1.0E0\r\n"},
        {"row without comma", marker + heading + "12:00:00.000,1.0E0,2.0E0\r\n12:00:01.000\r\n"},
        {"time out of range", marker + heading + "25:61:00.000,1.0E0,2.0E0\r\n"},
        {"a value beyond a double", marker + heading + "12:00:00.000,1.0E999999,2.0E0\r\n"},
        {"a plain value beyond a double", "Time,Watts PH1 KZB1\r\n12:00:00.000,1e999999\r\n"},
        {"binary garbage", garbage},
        {"binary row", "Time,Watts PH1 KZB1\r\n12:00:00.000,\x85\x20\x01\x02\x03\r\n"},
        {"100 kB heading", marker + "Time," + longLine + "\r\n12:00:00.000,1.0E0\r\n"},
        {"100 kB row", marker + heading + "12:00:00.000,1.0E0,2.0E0," + longLine + "\r\n"},
        {"a long row hiding another", marker + heading + hiding + "\r\n"},
        {"carriage returns alone", marker + "Time,Watts PH1 KZB1,Watts PH2 KZB1\r" + crRows},
        {"a row ended by a carriage return alone",
         marker + heading + "12:00:00.000,1.0E0,2.0E0\r12:00:01.000,3.0E0,4.0E0\r\n"},
        {"European format", "#8193685\r\nTime;Watts PH1 KZB1\r\n12:00:00,000;1,00000E0\r\n"},
        {"NUL in a row", marker + heading + std::string("12:00:00.000,1.0E0\0,2.0E0\r\n", 27)},
    };

    // Taken once for all cases. As no case may change anything, the same snapshot must still match
    // after the last one.
    LogResultsToKeep();
    const std::string path = Path("hostile.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(path, c.bytes);
        // A new recorder for each case, so that exactly one message is expected each time.
        MessageBoxRecorder boxes;
        int discarded = 0;
        // An index no import can report, so that finding it unchanged shows that lastRow was not
        // written.
        int64_t lastRow = -7;
        EXPECT_EQ(ImportCsvFile(nullptr, path.c_str(), [&] {
            ++discarded;
            return true;
        }, &lastRow), CsvImportOutcome::Invalid);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "The CSV file chosen is not valid");
        EXPECT_EQ(boxes.shown[0].caption, "Pellucor");
        EXPECT_EQ(boxes.shown[0].type, static_cast<unsigned>(MB_OK | MB_ICONINFORMATION));
        // The file must be judged before the present results are given up: if the callback ran
        // first, a refused file would cost the operator the results in hand.
        EXPECT_EQ(discarded, 0);
        EXPECT_EQ(lastRow, -7);
        ExpectResultsKept();
    }
}

// The present results go before an import takes their place; when they were
// to be saved first and were not, the import stops and changes nothing.
TEST_F(CsvFiles, AnImportWhoseResultsWereNotClearedChangesNothing)
{
    LogResultsToKeep();
    const std::string path = Path("sound.txt");
    WriteFile(path, "#8193685\r\nTime,Watts PH2 KZB1\r\n08:00:00.000,1.00000E2\r\n");
    MessageBoxRecorder boxes;
    int64_t lastRow = -7;
    // The file itself is sound, so the false from the callback is the sole reason to stop. The
    // outcome is Cancelled and no message appears, in contrast to a refused file.
    EXPECT_EQ(ImportCsvFile(nullptr, path.c_str(), [] { return false; }, &lastRow), CsvImportOutcome::Cancelled);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(lastRow, -7);
    ExpectResultsKept();
}

// The import takes the results path only after the present results were
// cleared: another program's file there is kept, not replaced, and a path
// the new results cannot take says so, and what became of the old results.
TEST_F(CsvFiles, AnImportKeepsAForeignFileAndSaysWhatBecameOfTheClearedResults)
{
    const std::string path = Path("sound.txt");
    WriteFile(path, "#8193685\r\nTime,Watts PH2 KZB1\r\n08:00:00.000,1.00000E2\r\n");
    const std::string kept = std::string(ResultsFilePath) + ".1.bak";
    const std::string foreign = "someone's own file\r\n";
    // The results path holds bytes that are not result rows. The import must move them to the name
    // with ".1.bak" and tell the operator that name.
    WriteFile(ResultsFilePath, foreign);
    int64_t lastRow = -7;
    {
        // This recorder ends with its block, before the second half of the test creates its own.
        MessageBoxRecorder boxes;
        ASSERT_EQ(ImportCsvFile(nullptr, path.c_str(), [] { return true; }, &lastRow), CsvImportOutcome::Imported);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_NE(boxes.shown[0].text.find("kept as\n" + kept), std::string::npos) << boxes.shown[0].text;
    }
    EXPECT_EQ(lastRow, 0);
    EXPECT_EQ(ReadFileBytes(kept), foreign);
    ResultRow row;
    ASSERT_EQ(ReadResultRow(0, &row), 0);
    EXPECT_DOUBLE_EQ(row.values[0][0], 100.0);
    ReadResultRow(-1, nullptr);

    // Another program holds the results file and lets no one delete it.
    Reset();
    // The rows of the first import must go, because LogRows expects the first row it appends to be
    // number 0.
    DeleteFileA(ResultsFilePath);
    LogResultsToKeep();
    // The sharing flags leave out FILE_SHARE_DELETE, so Windows refuses to delete or replace the
    // file while this handle is open. Reading and writing remain allowed.
    HANDLE held = CreateFileA(ResultsFilePath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    MessageBoxRecorder boxes;
    lastRow = -7;
    EXPECT_NE(ImportCsvFile(nullptr, path.c_str(), [] { return true; }, &lastRow), CsvImportOutcome::Imported);
    // Closed before the assertions, since a failing ASSERT would return and leave the handle open
    // while the folder is being cleaned up.
    CloseHandle(held);
    ASSERT_FALSE(boxes.shown.empty());
    const std::string& told = boxes.shown.back().text;
    // The file chosen was sound, so the message must not blame its content. It has to name the
    // path and say that the earlier results are gone, since the callback had already agreed to
    // clear them.
    EXPECT_EQ(told.find("The CSV file chosen is not valid"), std::string::npos) << told;
    EXPECT_NE(told.find(path), std::string::npos) << told;
    EXPECT_NE(told.find("The earlier results had already been cleared"), std::string::npos) << told;
    EXPECT_EQ(lastRow, -7);
    EXPECT_FALSE(CsvResultsLoaded);
    EXPECT_FALSE(FileExists((std::string(ResultsFilePath) + ".import").c_str()));
    DeleteFileA(kept.c_str());
}

// A CSV log named in a dialog that leads to a pipe, not a file on a disk, is
// written nothing, appended or overwritten (the append says why; the
// overwrite's scratch file beside it cannot be made).
TEST_F(CsvFiles, ACsvLogThatIsNotAFileOnADiskIsWrittenNothing)
{
    const TestPipe pipe("csv", 2);
    ASSERT_TRUE(pipe.Listening());
    SelectThreeItems();
    for (bool overwrite : {false, true}) {
        DWORD error = 0;
        EXPECT_FALSE(WriteCsvLogRow(pipe.Name().c_str(), RowAt(1, 0, 0, 0), overwrite, &error)) << overwrite;
        if (!overwrite) {
            EXPECT_EQ(error, kNotADiskFileError);
        }
    }
    // Checked after both attempts: a return value of false would not show by itself that no byte
    // had reached the pipe.
    EXPECT_EQ(pipe.Waiting(), 0u);
}

TEST_F(CsvFiles, ImportDialogAndItsEnds)
{
    MessageBoxRecorder boxes;
    std::string filter;
    SetFileDialogHook([&](OPENFILENAMEA& ofn, bool save) {
        // The hook is told which dialog it stands for; false means the one that opens a file. Its
        // own false answer is the operator's cancel, which ends the import without a message.
        EXPECT_FALSE(save);
        filter.assign(ofn.lpstrFilter, 46);
        return false;
    });
    int64_t lastRow = -1;
    EXPECT_EQ(ImportCsvLog(nullptr, {}, &lastRow), CsvImportOutcome::Cancelled);
    EXPECT_EQ(filter, std::string("CSV Files *.txt\0*.txt\0All Files *.*\0*.*\0", 46));
    EXPECT_TRUE(boxes.shown.empty());

    // A marker line alone ends the import silently; a missing file is not valid.
    const std::string path = Path("marker.txt");
    WriteFile(path, "#8193685\r\n");
    EXPECT_EQ(ImportCsvFile(nullptr, path.c_str(), {}, &lastRow), CsvImportOutcome::Cancelled);
    EXPECT_TRUE(boxes.shown.empty());
    // A path where no file exists is answered like a file with bad content, whereas the file with
    // nothing after its marker above counts as cancelled.
    EXPECT_EQ(ImportCsvFile(nullptr, Path("missing.txt").c_str(), {}, &lastRow), CsvImportOutcome::Invalid);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "The CSV file chosen is not valid");
}

// A row the new results file cannot take is a failed import, not a success
// with the rows before it.
TEST_F(CsvFiles, RowsThatCannotBeWrittenFailTheCopy)
{
    const std::string rowsPath = Path("rows.txt"), targetPath = Path("target.dat");
    WriteFile(rowsPath, "12:00:00.000,1.00000E0\r\n12:00:01.500,2.00000E0\r\n");
    // The target is created empty because opening with "rb" needs a file that exists.
    WriteFile(targetPath, "");
    const std::vector<CsvColumn> columns{{0, 0}};
    // "wb" must come first: it writes the two rows, and the "rb" pass leaves them as they are, so
    // the bytes read after the loop are those of the pass that succeeded.
    for (const char* targetMode : {"wb", "rb"}) {
        SCOPED_TRACE(targetMode);
        FILE* source = std::fopen(rowsPath.c_str(), "rb");
        FILE* target = std::fopen(targetPath.c_str(), targetMode);  // "rb": every write fails
        ASSERT_TRUE(source && target);
        const CsvRowsCopied copied = CopyCsvRowsToResults(source, true, columns, target);
        std::fclose(source);
        std::fclose(target);
        const bool writable = std::strcmp(targetMode, "wb") == 0;
        // A failed write must show in complete, and the row count must leave out the row that was
        // not stored: nothing was written, so it is 0 and not 2.
        EXPECT_EQ(copied.complete, writable);
        EXPECT_EQ(copied.rows, writable ? 2 : 0);
    }
    const std::string rows = ReadFileBytes(targetPath);
    // The results file is a plain sequence of ResultRow structures, so row n starts at n *
    // sizeof(ResultRow). The copy below goes through memcpy because the string's bytes need not be
    // aligned for the structure.
    ASSERT_EQ(rows.size(), 2 * sizeof(ResultRow));
    ResultRow second;
    std::memcpy(&second, rows.data() + sizeof(ResultRow), sizeof second);
    EXPECT_EQ(second.elapsedMs, 1500u);
    EXPECT_DOUBLE_EQ(second.values[0][0], 2.0);
}

TEST_F(CsvFiles, ClearingTheResultsAllowsLoggingAgain)
{
    const std::string path = Path("plain.txt");
    WriteFile(path, "Time,Watts PH1 KZB1\n12:00:00.000,1.5\n");
    int64_t lastRow = -1;
    ASSERT_EQ(ImportCsvFile(nullptr, path.c_str(), {}, &lastRow), CsvImportOutcome::Imported);
    ASSERT_TRUE(CsvResultsLoaded);
    // Imported results block a new run while CsvResultsLoaded is set, so rows from the instruments
    // are not added to those from a file.
    EXPECT_EQ(PlanRunStart(RunStartControls{}).refusal, "You cannot add to results read in from a CSV file");
    ResetResults();
    EXPECT_FALSE(CsvResultsLoaded);
    // This checks that the refusal is no longer this one. With default controls a run may still be
    // refused for another reason, so an empty refusal is not expected here.
    EXPECT_NE(PlanRunStart(RunStartControls{}).refusal, "You cannot add to results read in from a CSV file");
}

}  // namespace

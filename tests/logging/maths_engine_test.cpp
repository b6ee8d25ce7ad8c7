// The maths engine against the real muParser library: equations over the
// values of the four selections, the errors that stop a run from starting
// and those that appear during it (all reaching maths.log), the missing or
// planted library, releasing, and the dialog that shows the log.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/settings.h"
#include "base/strings.h"
#include "logging/equation_store.h"
#include "logging/maths_engine.h"
#include "logging/maths_ids.h"
#include "logging/multilog.h"
#include "logging/muparser_library.h"
#include "support/test_env.h"

namespace {

// Runs the maths engine from selection to result. Add puts items into the global MultilogRecords
// and WriteStore writes the equations they refer to. BuildMathsEngine then fetches and parses
// these, and EvaluateEquations computes them from a row's cells and writes the results into the
// same row. Failures show in three places: the return value, the mathsFailed flag of the records
// and the log at MathsLogPath. Selections, AcquiredRow, the data folder and the log path are
// shared by the whole process, so the fixture sets them up before each test and clears or restores
// them after it.
struct Equation {
    const char* name;
    const char* text;
    uint8_t flags = 0;
};

// These table positions give the functions that variable names spell as Freq, Watts and
// VoltageTHD. The tests select items by these codes and refer to them in equations by those names.
const int kFreq = GetFunctionCode(0);
const int kWatts = GetFunctionCode(1);
const int kVoltageThd = GetFunctionCode(58);

class MathsEngine : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, so no test reports a missing library as a
        // fault of the engine.
        ASSERT_TRUE(FileExists((TestExecutableFolder() + "muparser.dll").c_str()))
            << "muparser.dll must lie beside the test executable (tests/CMakeLists.txt copies it)";
        folder_ = MakeTempFolder("maths");
        SetLocalAppDataOverride(folder_.c_str());
        // DataFolder is worked out from the override, so this has to follow it; WriteStore then
        // needs the folder to exist.
        ResolveDataFolder();
        CreateFolderPathFromString(std::string(DataFolder) + "\\");
        CopyBounded(MathsLogPath, (folder_ + "maths.log").c_str());
        ClearSelections();
        // The row is global, and values left by an earlier test could make a cell look computed.
        std::memset(&AcquiredRow, 0, sizeof AcquiredRow);
    }
    void TearDown() override
    {
        // Parsers are released while the selections are still in place, because ClearSelections
        // also wipes the equationSlots entries of the records.
        ReleaseEquationParsers();
        SetMuParserFileName(nullptr);
        SetLocalAppDataOverride(nullptr);
        ResolveDataFolder();
        MathsLogPath[0] = '\0';
        ClearSelections();
    }

    static void ClearSelections()
    {
        // After the wipe each record needs its own index back, or all of them would claim slot 0.
        std::memset(MultilogRecords, 0, sizeof MultilogRecords);
        for (int k = 0; k < kMultilogSlotCount; ++k) MultilogRecords[k].slot = k;
    }

    // Instrument k (1 to 4) gets one more item; returns its index.
    static int Add(int k, int code, int phase = 0)
    {
        MultilogRecord& record = MultilogRecords[k - 1];
        // The new item takes the old count as its index, so the first item of an instrument gets
        // 0. That index also picks the cell in the row and the equation slot.
        int i = record.itemCount++;
        record.items[i] = {code, phase};
        // The two counters must agree with the items, as a selection carries both; output items
        // raise neither of them.
        if (IsEquationCode(code)) ++record.equationCount;
        if (IsVloInputCode(code)) ++record.vloInputCount;
        return i;
    }

    // equation.dat: the header record, then the equations as records 1, 2, ...
    static void WriteStore(const std::vector<Equation>& equations)
    {
        // One extra record makes room for the header. equations[n] therefore lands in record n + 1
        // and is selected with kEquationCodeBase + n + 1.
        std::vector<EquationRecord> records(equations.size() + 1);
        // Clearing the raw bytes gives the header zero flags and an empty text.
        std::memset(records.data(), 0, records.size() * sizeof(EquationRecord));
        CopyBounded(records[0].name, "Unknown Eqn");
        for (size_t n = 0; n < equations.size(); ++n) {
            records[n + 1].flags = equations[n].flags;
            CopyBounded(records[n + 1].name, equations[n].name);
            CopyBounded(records[n + 1].text, equations[n].text);
        }
        FILE* file = std::fopen((std::string(DataFolder) + "\\equation.dat").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(records.data(), sizeof(EquationRecord), records.size(), file);
        std::fclose(file);
    }

    // A build sets the flag alike in all four records, whichever instrument holds the failing
    // equation, so one bad equation marks the whole selection.
    static void ExpectMathsFailedFlags(uint8_t flag)
    {
        for (const MultilogRecord& record : MultilogRecords) EXPECT_EQ(record.mathsFailed, flag);
    }

    // k counts instruments from 1, as the variable names do, whereas GetEquationSlot and
    // AcquiredRow.values count from 0. Cell(2, i) thus belongs to GetEquationSlot(1, i).
    static double& Cell(int k, int i) { return AcquiredRow.values[k - 1][i]; }

    std::string folder_;
};

TEST_F(MathsEngine, EquationsReadTheValuesTheirVariablesNameInEveryRow)
{
    // Instrument 1's analogue input sits behind an output item, so its item
    // index (2) differs from its place in the reply (1).
    Add(1, kVloOutputCodeBase + 1);
    // This item gets index 0 + 1 = 1, as the output item already holds index 0.
    int freq = Add(1, kFreq, PhasePh1);
    int input = Add(1, kVloInputCodeBase + 3);
    int ratio = Add(1, kEquationCodeBase + 1);
    int watts = Add(2, kWatts, PhasePh1);
    int twice = Add(2, kEquationCodeBase + 2);
    int sum = Add(4, kEquationCodeBase + 3);
    WriteStore({{"Ratio", "VLOIn3VLOKZB1 / FreqPH1KZB1"},
                {"Twice", "WattsPH1KZB2 * 2 + ElapsedTime / 1000"},
                {"Sum", "WattsPH1KZB2 + VLOIn3VLOKZB1"}});

    // A false result means that no equation failed to be fetched or parsed.
    EXPECT_FALSE(BuildMathsEngine());
    EXPECT_EQ(ReadMathsLog(), "");
    ExpectMathsFailedFlags(0);
    ASSERT_NE(GetEquationSlot(1, twice), nullptr);
    EXPECT_STREQ(GetEquationSlot(1, twice)->equation.name, "Twice");
    EXPECT_NE(GetEquationSlot(1, twice)->parser, nullptr);
    // A plain reading has no equation slot, even though it is part of the selection.
    EXPECT_EQ(GetEquationSlot(1, watts), nullptr);

    struct Reading {
        double freq, input, watts, elapsed;
    };
    // Two rows after a single build show that the parsers read current values and not those
    // present when they were built. The first row gives 10 / 50 = 0.2, 100 * 2 + 3 = 203 and 100 +
    // 10 = 110; the second gives 0.75, 504.5 and 280.
    for (Reading r : {Reading{50, 10, 100, 3000}, Reading{40, 30, 250, 4500}}) {
        Cell(1, freq) = r.freq;
        Cell(1, input) = r.input;
        Cell(2, watts) = r.watts;
        AcquiredRow.elapsedMsFull = r.elapsed;
        EXPECT_FALSE(EvaluateEquations(AcquiredRow, 4));
        EXPECT_DOUBLE_EQ(Cell(1, ratio), r.input / r.freq);
        EXPECT_DOUBLE_EQ(Cell(2, twice), r.watts * 2 + r.elapsed / 1000);
        EXPECT_DOUBLE_EQ(Cell(4, sum), r.watts + r.input);
    }

    // High-speed rows evaluate instrument 1's equations only.
    Cell(1, input) = 80;
    // Had instrument 2 been evaluated as well, Twice would now be 1 * 2 + 4.5 = 6.5 and Sum 81.
    // Both keep the results of the second row, while Ratio becomes 80 / 40 = 2.
    Cell(2, watts) = 1;
    EXPECT_FALSE(EvaluateEquations(AcquiredRow, 1));
    EXPECT_DOUBLE_EQ(Cell(1, ratio), 2.0);
    EXPECT_DOUBLE_EQ(Cell(2, twice), 504.5);
    EXPECT_DOUBLE_EQ(Cell(4, sum), 280.0);

    // A row other than the one being assembled is evaluated from its own values.
    ResultRow other{};
    other.values[0][freq] = 4;
    other.values[0][input] = 1;
    other.values[1][watts] = 7;
    other.elapsedMsFull = 2000;
    // Here 1 / 4 = 0.25, 7 * 2 + 2 = 16 and 7 + 1 = 8. Values taken from AcquiredRow would give
    // other results, and so would results written there instead of into this row.
    EXPECT_FALSE(EvaluateEquations(other, 4));
    EXPECT_DOUBLE_EQ(other.values[0][ratio], 0.25);
    EXPECT_DOUBLE_EQ(other.values[1][twice], 16.0);
    EXPECT_DOUBLE_EQ(other.values[3][sum], 8.0);
    EXPECT_EQ(ReadMathsLog(), "");
}

// Result 0 comes with the address of a cell in AcquiredRow, 1 means the name itself is not
// understood, and 2 means it is well formed but no selected item matches. Names must match in full
// and in case, so "elapsedtime" and "WattPH1KZB2" both give 1.
TEST_F(MathsEngine, VariableNamesResolveToTheirCellsOrAreRefused)
{
    int freq = Add(1, kFreq, PhasePh1);
    Add(1, kVloOutputCodeBase + 2);
    int input = Add(1, kVloInputCodeBase + 3);
    int watts = Add(2, kWatts, PhasePh1);
    int thd = Add(2, kVoltageThd, PhaseSum1);
    int watts6 = Add(4, kWatts, PhasePh6);

    struct Case {
        const char* name;
        int result;
        double* cell;
    } cases[] = {
        {"ElapsedTime", 0, &AcquiredRow.elapsedMsFull},
        {"FreqPH1KZB1", 0, &Cell(1, freq)},
        {"VLOIn3VLOKZB1", 0, &Cell(1, input)},
        {"WattsPH1KZB2", 0, &Cell(2, watts)},
        {"VoltageTHDSUM1KZB2", 0, &Cell(2, thd)},
        {"WattsPH6KZB4", 0, &Cell(4, watts6)},
        // not recognised
        {"Watts", 1, nullptr},
        {"WattsPH1KZB5", 1, nullptr},
        {"WattsPH1KZB0", 1, nullptr},
        {"WattsPH1KZ1", 1, nullptr},
        {"WattsPH9KZB1", 1, nullptr},
        {"elapsedtime", 1, nullptr},
        {"NoSuchPH1KZB1", 1, nullptr},
        {"PowerPH1KZB1", 1, nullptr},  // a shortened "PowerFactor"
        {"WattPH1KZB2", 1, nullptr},   // a shortened "Watts"
        {"SUM1KZB1", 1, nullptr},      // no function at all
        {"VLOInVLOKZB1", 1, nullptr},
        {"VLOIn3xVLOKZB1", 1, nullptr},
        // recognised but not selected
        {"FreqPH2KZB1", 2, nullptr},
        {"WattsPH1KZB3", 2, nullptr},
        {"VLOIn4VLOKZB1", 2, nullptr},
        {"VLOIn3VLOKZB2", 2, nullptr},
        {"PowerFactorPH1KZB2", 2, nullptr},
    };
    for (const Case& c : cases) {
        double* cell = nullptr;
        EXPECT_EQ(ResolveEquationVariable(c.name, &cell), c.result) << c.name;
        // The pointer is compared only on success; this test sets no rule for what a refused name
        // leaves in it.
        if (c.result == 0) {
            EXPECT_EQ(cell, c.cell) << c.name;
        }
    }

    // An item past the item count is not part of the selection.
    MultilogRecords[1].itemCount = 1;
    double* cell = nullptr;
    EXPECT_EQ(ResolveEquationVariable("VoltageTHDSUM1KZB2", &cell), 2);
}

// The two cases match results 1 and 2 of ResolveEquationVariable, each with its own message. The
// later equation sits on another instrument, which shows that the stop covers the whole selection
// and not just the instrument at fault.
TEST_F(MathsEngine, AnUnknownOrUnselectedVariableStopsThePreparationWithItsMessage)
{
    struct Case {
        const char* text;
        const char* log;
    } cases[] = {
        {"WattsPH1KZB5 + 1", "The variable <WattsPH1KZB5> is not recognised\r\n"},
        {"2 * FreqPH2KZB1", "The variable <FreqPH2KZB1> is not in your multilog selection\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ClearSelections();
        Add(1, kFreq, PhasePh1);
        int bad = Add(1, kEquationCodeBase + 1);
        int later = Add(3, kEquationCodeBase + 2);
        WriteStore({{"Bad", c.text}, {"Good", "1 + 1"}});

        EXPECT_TRUE(BuildMathsEngine());
        EXPECT_EQ(ReadMathsLog(), c.log);
        ExpectMathsFailedFlags(1);
        // Parsing stopped at the first failure: the later equation was
        // fetched but got no parser.
        ASSERT_NE(GetEquationSlot(2, later), nullptr);
        EXPECT_EQ(GetEquationSlot(2, later)->parser, nullptr);
        // The -1 is a marker: evaluation skips a slot without a parser, so the cell must not turn
        // into 0 or into the 2 that "1 + 1" would give.
        Cell(3, later) = -1;
        EvaluateEquations(AcquiredRow, 4);
        EXPECT_EQ(Cell(3, later), -1);
        // The equation that failed keeps its slot until the parsers are released.
        EXPECT_NE(GetEquationSlot(0, bad), nullptr);
    }
}

// The variable is selected and valid, so the unclosed parenthesis is the only thing left to fail.
TEST_F(MathsEngine, ASyntaxErrorIsLoggedWithTheEquationsNameAndMuParsersMessage)
{
    Add(2, kWatts, PhasePh1);
    Add(2, kEquationCodeBase + 1);
    WriteStore({{"Broken", "WattsPH1KZB2 * (2"}});

    EXPECT_TRUE(BuildMathsEngine());
    ExpectMathsFailedFlags(1);
    std::string log = ReadMathsLog();
    const std::string prefix = "Error in equation Broken -> ";
    ASSERT_EQ(log.compare(0, prefix.size(), prefix), 0) << log;
    // muParser's own message, then the format's line end and the log's.
    ASSERT_GT(log.size(), prefix.size() + 4);
    EXPECT_EQ(log.substr(log.size() - 4), "\r\n\r\n");
    // The first line feed belongs to the first of the two closing line ends, so muParser's message
    // has no line break of its own.
    EXPECT_EQ(log.find('\n'), log.size() - 3);
}

// Infinity becomes 1e15 with its sign kept, and the undefined root becomes 0. A finite value is
// capped from above only: 3e15 is stored as 1e15, but -3e15 passes unchanged.
TEST_F(MathsEngine, ResultsThatAreNotFiniteOrTooLargeAreStoredBounded)
{
    struct Case {
        const char* text;
        double stored;
    } cases[] = {
        {"1/0", 1e15}, {"3e15", 1e15}, {"-1/0", -1e15}, {"sqrt(-1)", 0.0}, {"-3e15", -3e15}, {"2.5", 2.5},
    };
    std::vector<Equation> equations;
    for (const Case& c : cases) {
        equations.push_back({c.text, c.text});
        // The list has already grown by one, so its size is the record number of the equation just
        // added.
        Add(1, kEquationCodeBase + static_cast<int>(equations.size()));
    }
    WriteStore(equations);

    EXPECT_FALSE(BuildMathsEngine());
    EXPECT_FALSE(EvaluateEquations(AcquiredRow, 4));
    // The items were added in table order to an empty selection, so case i has its result in cell
    // i.
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Cell(1, int(i)), cases[i].stored) << cases[i].text;
    EXPECT_EQ(ReadMathsLog(), "");
}

TEST_F(MathsEngine, AnEquationFailingDuringTheRunIsLoggedOnceAndReadsZeroFromThenOn)
{
    // A nameless equation gets a parser without an expression, which muParser
    // refuses at the first evaluation.
    int nameless = Add(1, kEquationCodeBase + 1);
    int good = Add(1, kEquationCodeBase + 2);
    WriteStore({{"", "1 + 1"}, {"Good", "ElapsedTime * 2"}});
    // The missing expression goes unnoticed during preparation: the build succeeds and the flags
    // stay 0, so a run could start.
    EXPECT_FALSE(BuildMathsEngine());
    ExpectMathsFailedFlags(0);

    Cell(1, nameless) = 5;
    AcquiredRow.elapsedMsFull = 21;
    // One failure makes the call return true but does not end the pass: the failing cell is set to
    // 0 and the next equation still gives 21 * 2 = 42.
    EXPECT_TRUE(EvaluateEquations(AcquiredRow, 4));
    EXPECT_EQ(Cell(1, nameless), 0.0);
    EXPECT_EQ(Cell(1, good), 42.0);
    // Dropping the parser is what keeps the error from being logged again at every row.
    EXPECT_EQ(GetEquationSlot(0, nameless)->parser, nullptr);
    std::string log = ReadMathsLog();
    // The empty name leaves two spaces in front of the arrow, which brings this prefix to 21
    // characters.
    EXPECT_EQ(log.compare(0, 21, "Error in equation  ->"), 0) << log;

    // The slot is now skipped, so the cell is no longer written: the 5 stays, the call reports no
    // new failure and the log does not grow.
    Cell(1, nameless) = 5;
    EXPECT_FALSE(EvaluateEquations(AcquiredRow, 4));
    EXPECT_EQ(Cell(1, nameless), 5.0);
    EXPECT_EQ(ReadMathsLog(), log);
}

// Fetching ends at the first failure, so the later item gets no slot at all, even where its own
// record could be read. A failed parse differs: by then the later equations have been fetched and
// have slots.
TEST_F(MathsEngine, AnEquationThatCannotBeFetchedStopsThePreparation)
{
    struct Case {
        const char* what;
        std::vector<Equation> store;
        bool storeExists;
        int failingRecord;
        // A deleted or absent record is replaced by record 0, hence the header's name. Without a
        // store even that cannot be read, and the slot holds an empty name.
        const char* slotName;  // what the failing slot holds instead
    } cases[] = {
        {"deleted", {{"Old", "1", kEquationDeleted}, {"New", "2"}}, true, 1, "Unknown Eqn"},
        {"past the end", {{"Only", "1"}}, true, 7, "Unknown Eqn"},
        {"no store", {}, false, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearSelections();
        // The store of the previous case has to go, or the case without one would still find it.
        DeleteFileA((std::string(DataFolder) + "\\equation.dat").c_str());
        if (c.storeExists) WriteStore(c.store);
        int failing = Add(2, kEquationCodeBase + c.failingRecord);
        int later = Add(2, kEquationCodeBase + 1);

        EXPECT_TRUE(BuildMathsEngine());
        EXPECT_EQ(ReadMathsLog(), "Failed to fetch the equation !\r\n");
        ExpectMathsFailedFlags(1);
        const EquationSlot* slot = GetEquationSlot(1, failing);
        ASSERT_NE(slot, nullptr);
        EXPECT_STREQ(slot->equation.name, c.slotName);
        EXPECT_EQ(slot->parser, nullptr);
        EXPECT_EQ(GetEquationSlot(1, later), nullptr);
    }
}

// The return value alone does not tell whether a run may start: it reports failures to fetch or
// parse, while a missing library shows only in mathsFailed and the log.
TEST_F(MathsEngine, AMissingLibraryIsLoggedAndBlocksEveryRun)
{
    Add(1, kEquationCodeBase + 1);
    WriteStore({{"One", "1"}});

    SetMuParserFileName("absent_muparser.dll");
    EXPECT_FALSE(BuildMathsEngine());  // nothing failed to fetch or parse...
    ExpectMathsFailedFlags(1);         // ...but no run may start
    EXPECT_EQ(ReadMathsLog(), "muparser.dll missing! Please contact your distributor.\r\n");
    // The equation was fetched before the library was needed, so its slot exists without a parser.
    ASSERT_NE(GetEquationSlot(0, 0), nullptr);
    EXPECT_EQ(GetEquationSlot(0, 0)->parser, nullptr);
    EXPECT_FALSE(EvaluateEquations(AcquiredRow, 4));

    // Even a selection without equations.
    ClearSelections();
    EXPECT_FALSE(BuildMathsEngine());
    ExpectMathsFailedFlags(1);

    // A null name brings back the default library. The next build clears both the flags and the
    // earlier message, so a failure does not outlast its cause.
    SetMuParserFileName(nullptr);
    Add(1, kEquationCodeBase + 1);
    EXPECT_FALSE(BuildMathsEngine());
    ExpectMathsFailedFlags(0);
    EXPECT_EQ(ReadMathsLog(), "");
    EXPECT_NE(GetEquationSlot(0, 0)->parser, nullptr);
}

// Puts a folder in front of the search path and makes it the current folder
// while it lives.
class SearchedFolder {
public:
    explicit SearchedFolder(const std::string& folder)
    {
        GetCurrentDirectoryA(MAX_PATH, oldFolder_);
        // 32767 characters is the Windows limit for an environment variable, so the whole search
        // path fits. The call returns the length without the terminator, which is just what assign
        // needs.
        std::vector<char> path(32768);
        oldPath_.assign(path.data(), GetEnvironmentVariableA("PATH", path.data(), DWORD(path.size())));
        SetCurrentDirectoryA(folder.c_str());
        // The folder goes in front so that a search meets it before the other entries.
        SetEnvironmentVariableA("PATH", (folder + ";" + oldPath_).c_str());
    }
    // Both settings belong to the whole process; left changed, they would affect how later tests
    // find files and libraries.
    ~SearchedFolder()
    {
        SetCurrentDirectoryA(oldFolder_);
        SetEnvironmentVariableA("PATH", oldPath_.c_str());
    }
    // A copy would restore the old settings a second time, and perhaps too early.
    SearchedFolder(const SearchedFolder&) = delete;
    SearchedFolder& operator=(const SearchedFolder&) = delete;

private:
    char oldFolder_[MAX_PATH] = "";
    std::string oldPath_;
};

TEST_F(MathsEngine, ALibraryPlantedInTheCurrentFolderOrOnThePathIsNeverLoaded)
{
    // A working copy of muParser under a name that exists only in the current
    // folder and on the search path, never in the program's folder.
    std::string planted = folder_ + "planted.dll";
    ASSERT_TRUE(CopyFileA((TestExecutableFolder() + "muparser.dll").c_str(), planted.c_str(), FALSE));
    Add(1, kEquationCodeBase + 1);
    WriteStore({{"One", "1"}});
    SetMuParserFileName("planted.dll");
    {
        SearchedFolder searched(folder_);
        // This control proves that a load by bare name does reach the file, so the refusal checked
        // below cannot come from a bad set-up. Loading it as a data file maps it without running
        // its code.
        HMODULE found = LoadLibraryExA("planted.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(found, nullptr) << "a searching load would find it";
        FreeLibrary(found);
        // The build has to run inside this block, as the folder is searched only while the object
        // lives.
        BuildMathsEngine();
    }
    EXPECT_EQ(ReadMathsLog(), "muparser.dll missing! Please contact your distributor.\r\n");
    ExpectMathsFailedFlags(1);
    // The log shows that the engine gave up; this shows that the file was not loaded as a module
    // on the way.
    EXPECT_EQ(GetModuleHandleA(planted.c_str()), nullptr);
}

TEST_F(MathsEngine, ASelectionWithoutEquationsPreparesNothingAndEmptiesTheLog)
{
    Add(1, kWatts, PhasePh1);
    // An old log and raised flags are put in place first, because otherwise a build that cleared
    // nothing would pass as well.
    FILE* stale = std::fopen(MathsLogPath, "w");
    ASSERT_NE(stale, nullptr);
    std::fputs("from an earlier run\n", stale);
    std::fclose(stale);
    for (MultilogRecord& record : MultilogRecords) record.mathsFailed = 1;

    EXPECT_FALSE(BuildMathsEngine());
    ExpectMathsFailedFlags(0);
    // The log is removed rather than cut to zero length.
    EXPECT_FALSE(FileExists(MathsLogPath));
    for (int k = 0; k < kMultilogSlotCount; ++k) {
        for (int i = 0; i < kMaxMultilogItems; ++i) EXPECT_EQ(GetEquationSlot(k, i), nullptr);
    }
}

TEST_F(MathsEngine, ReleasingFreesEverySlotAndMayBeRepeated)
{
    WriteStore({{"A", "ElapsedTime + 1"}, {"B", "ElapsedTime + 2"}});
    for (int k = 1; k <= 4; ++k) {
        Add(k, kEquationCodeBase + 1);
        Add(k, kEquationCodeBase + 2);
    }
    // The second round shows that a build works after a release. Different elapsed times tell the
    // results apart: equation B gives 0 + 2 = 2 in the first round and 10 + 2 = 12 in the second.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_FALSE(BuildMathsEngine());
        AcquiredRow.elapsedMsFull = 10 * round;
        EXPECT_FALSE(EvaluateEquations(AcquiredRow, 4));
        for (int k = 1; k <= 4; ++k) EXPECT_EQ(Cell(k, 1), 10 * round + 2);

        ReleaseEquationParsers();
        // The second call finds nothing left to free and must change nothing.
        ReleaseEquationParsers();
        for (int k = 0; k < kMultilogSlotCount; ++k) {
            for (int i = 0; i < kMaxMultilogItems; ++i) {
                EXPECT_EQ(GetEquationSlot(k, i), nullptr);
                EXPECT_EQ(MultilogRecords[k].equationSlots[i], 0);
            }
        }
        // With a parser still alive, equation B would now give 1002; the cell keeps its 2 or 12
        // instead.
        AcquiredRow.elapsedMsFull = 1000;
        EXPECT_FALSE(EvaluateEquations(AcquiredRow, 4));
        EXPECT_EQ(Cell(4, 1), 10 * round + 2);
    }
}

// The dialog, run modally and ended from a second thread with Cancel.
struct DialogSeen {
    std::string caption, log, note;
    INT_PTR result = 0;
};

// DialogBoxParamA returns only when the dialog has ended, so a second thread has to read the
// controls and press Cancel.
DialogSeen RunMathsLogDialog()
{
    DialogSeen seen;
    std::thread driver([&] {
        HWND dialog = nullptr;
        // Up to 1000 tries with pauses of 20 ms allow the dialog about 20 seconds to appear.
        for (int i = 0; i < 1000 && !dialog; ++i) {
            dialog = FindOwnWindow("#32770", "Multilog Maths Errors");
            // The window exists before its initialisation has run. A modal dialog is shown after
            // that, so waiting until it is visible avoids reading an unfilled log field.
            if (dialog && !IsWindowVisible(dialog)) dialog = nullptr;
            if (!dialog) Sleep(20);
        }
        if (!dialog) return;
        char text[4096] = "";
        GetWindowTextA(dialog, text, sizeof text);
        seen.caption = text;
        GetDlgItemTextA(dialog, IDC_MATHS_LOG_TEXT, text, sizeof text);
        seen.log = text;
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            GetWindowTextA(child, text, sizeof text);
            // The bars keep the texts of neighbouring controls apart, so a test can check both
            // their wording and their order.
            seen.note += std::string(text) + "|";
        }
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        // A sent message is handled inside the wait of the modal loop without waking it. The empty
        // posted message makes the loop turn once more and notice that the dialog has ended.
        PostMessageA(dialog, WM_NULL, 0, 0);
    });
    seen.result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_MATHS_LOG), nullptr,
                                  MathsLogDlgProc, 0);
    // The thread writes into seen by reference, so it must have finished before seen is returned.
    driver.join();
    return seen;
}

TEST_F(MathsEngine, TheDialogShowsTheLogAndEndsWithCancel)
{
    Add(1, kEquationCodeBase + 1);
    WriteStore({{"Empty", ""}});
    // muParser refuses an empty expression while parsing, so a named equation without text already
    // fails the build and leaves a log to show.
    EXPECT_TRUE(BuildMathsEngine());
    std::string expected = "Error in equation Empty -> ";
    ASSERT_EQ(ReadMathsLog().compare(0, expected.size(), expected), 0);

    DialogSeen seen = RunMathsLogDialog();
    EXPECT_EQ(seen.result, IDCANCEL);
    EXPECT_EQ(seen.caption, "Multilog Maths Errors");
    EXPECT_EQ(seen.log, ReadMathsLog());
    EXPECT_NE(seen.note.find("Multilogging failed to start, please examine the error log|Log:|"), std::string::npos)
        << seen.note;
    EXPECT_NE(seen.note.find("Cancel|"), std::string::npos);

    // The dialog must also open when there is no log file, and then shows an empty field.
    DeleteFileA(MathsLogPath);
    seen = RunMathsLogDialog();
    EXPECT_EQ(seen.result, IDCANCEL);
    EXPECT_EQ(seen.log, "");
}

}  // namespace

// The results list's columns and cell texts, and the row notes behind them.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "logging/multilog.h"
#include "logging/row_notes.h"
#include "logging/run_state.h"
#include "views/results_list.h"

namespace {

// Checks how logged items become the headings and cell texts of the results list, and how row
// notes are cleaned, cut and found again. The column tests fill zeroed records through Add, hand
// them to BuildResultColumns inside ResultColumnInputs, then compare the headings or pass the
// columns to ResultCellText with a row made by hand. Notes live in one store shared by the tests,
// so the tests that write notes clear it first.
struct Records {
    MultilogRecord records[kMultilogSlotCount];
    // Zeroed counts make Add begin at item 0, and zeroed names leave an input unnamed until a test
    // writes one.
    Records() { std::memset(records, 0, sizeof records); }
    // Appends an item to instrument k, counted from 0. items and functionIndex run in parallel, so
    // both are written at the old itemCount before it grows.
    void Add(int k, int32_t code, int32_t phase, int function = 0)
    {
        MultilogRecord& r = records[k];
        r.items[r.itemCount] = {code, phase};
        r.functionIndex[r.itemCount] = function;
        ++r.itemCount;
    }
};

std::vector<std::string> Headings(const std::vector<ResultColumn>& columns)
{
    std::vector<std::string> headings;
    for (const ResultColumn& c : columns) headings.push_back(c.heading);
    return headings;
}

ResultRow ZeroRow()
{
    ResultRow row;
    std::memset(&row, 0, sizeof row);
    return row;
}

TEST(ResultListColumns, HeadingsOfEveryKindOfItemInInstrumentOrder)
{
    Records r;
    r.Add(0, 2, 1, 1);      // Watts PH1
    r.Add(0, 10001, 0);     // an equation
    r.Add(2, 40, 4, 46);    // ph-ph Voltage on a star-delta conversion
    r.Add(2, 50, 0, 53);    // mechanical speed: no phase
    r.Add(3, 20003, 0);     // analogue input 3, unnamed
    r.Add(3, 20004, 0);     // analogue input 4, named
    r.Add(3, 30002, 0);     // analogue output 2, unnamed
    // Item 20004 reads inputs[4]: the array is indexed by the input's own number, not by the
    // number less one.
    std::strcpy(r.records[3].inputs[4].name, "Oil");
    std::strcpy(r.records[3].inputs[4].unit, "degC");
    ResultColumnInputs in;
    in.records = r.records;
    // Indexed by instrument, so 2 is KZB3. Only its voltage heading changes; the speed item on the
    // same instrument keeps its plain name.
    in.conversion[2] = 2;
    // Item 10001 of the first instrument takes its name from index 1, the part of its code above
    // 10000.
    in.equationNames[0][1] = "Loss";
    in.dataMode = ModeRealTimeTable;

    // The heading of column 0, the row number, is empty. Measured functions end in their
    // instrument's name, while equations and analogue channels do not, and a named input shows its
    // name alone.
    const std::vector<std::string> expected = {"",
                                               "Time",
                                               "Watts PH1 KZB1",
                                               "Loss",
                                               "Star-Delta ph-ph RMS Voltage SUM1 KZB3",
                                               "Mechanical Speed (rpm) KZB3",
                                               "VLO Input3",
                                               "Oil",
                                               "VLO Output2"};
    EXPECT_EQ(Headings(BuildResultColumns(in)), expected) << "instrument 2 has no items and no columns";

    // The date column moves every value one to the right; a manual log adds
    // the notes last.
    in.dateColumn = true;
    in.dataMode = ModeManualLog;
    const std::vector<ResultColumn> columns = BuildResultColumns(in);
    // Date and Notes make 9 columns into 11.
    ASSERT_EQ(columns.size(), expected.size() + 2);
    EXPECT_EQ(columns[2].heading, "Date");
    EXPECT_EQ(columns[3].heading, "Watts PH1 KZB1");
    EXPECT_EQ(columns.back().kind, ResultColumn::Notes);
    EXPECT_EQ(columns.back().heading, "Notes");
    for (int mode : {ModeRealTimeTable, ModeScheduledTesting, ModeDirectCsv, ModeOverwriteCsv}) {
        in.dataMode = mode;
        EXPECT_NE(BuildResultColumns(in).back().kind, ResultColumn::Notes) << mode;
    }
}

TEST(ResultListColumns, CellTextsOfARow)
{
    Records r;
    r.Add(0, 2, 1, 1);    // Watts: "W"
    r.Add(1, 20001, 0);   // analogue input with its unit
    r.Add(1, 30001, 0);   // analogue output: no unit
    r.Add(1, 10002, 0);   // equation: no unit
    std::strcpy(r.records[1].inputs[1].unit, "bar");
    ResultColumnInputs in;
    in.records = r.records;
    in.dataMode = ModeManualLog;
    const std::vector<ResultColumn> columns = BuildResultColumns(in);

    ResultRow row = ZeroRow();
    // The third field is the day of the week, which SystemTimeToFileTime ignores; 17 is the day of
    // the month.
    SYSTEMTIME t{2026, 12, 0, 17, 9, 8, 7, 6};
    FILETIME file;
    SystemTimeToFileTime(&t, &file);
    // The two halves form one 64-bit count of 100 ns steps. The time is already local:
    // 09:08:07.006 must come back without a zone shift.
    row.localFileTime = (uint64_t{file.dwHighDateTime} << 32) | file.dwLowDateTime;
    // Values are found by instrument and then by position in its record, so the order of the Add
    // calls decides which item each belongs to.
    row.values[0][0] = 1500.0;
    row.values[1][0] = 2.5;
    row.values[1][1] = 0.25;
    row.values[1][2] = 3.0;
    // A default time base shows the row's own time stamp.
    const ResultTimeBase own;

    // The numbers are the frame's engineering notation; what follows them is
    // the item's unit, or nothing.
    auto eng = [](double v) {
        char text[128];
        FormatEngineering(v, text, sizeof text);
        return std::string(text);
    };
    const std::string expected[] = {"1", "09:08:07.006", eng(1500.0) + "W", eng(2.5) + "bar", eng(0.25), eng(3.0)};
    for (int c = 0; c < 6; ++c) EXPECT_EQ(ResultCellText(columns, c, 0, 0, row, own), expected[c]) << c;
    // The two numbers after the column are the list position and the row index; the row number
    // comes from the second.
    EXPECT_EQ(ResultCellText(columns, 0, 0, 41, row, own), "42") << "row index 41 is row 42";
    EXPECT_EQ(ResultCellText(columns, 99, 0, 0, row, own), "") << "no such column";

    // The run's own clock: its first row at 23:59:59.000, this one 2.5 s later.
    SYSTEMTIME start{2026, 12, 0, 16, 23, 59, 59, 0};
    SystemTimeToFileTime(&start, &file);
    ResultTimeBase runClock{true, (uint64_t{file.dwHighDateTime} << 32) | file.dwLowDateTime};
    // 23:59:59.000 plus 2500 ms is 24:00:01.500, shown as 00:00:01.500. The row's own stamp of
    // 09:08:07.006 plays no part here.
    row.elapsedMs = 2500;
    EXPECT_EQ(ResultCellText(columns, 1, 0, 0, row, runClock), "00:00:01.500") << "hours wrap at 24";
}

TEST(ResultListColumns, NotesAreShownCutAndCopiedWithinTheirBuffer)
{
    ClearRowNotes();
    Records r;
    ResultColumnInputs in;
    in.records = r.records;
    in.dataMode = ModeManualLog;
    const std::vector<ResultColumn> columns = BuildResultColumns(in);
    const int notes = static_cast<int>(columns.size()) - 1;
    const std::string longNote(300, 'n');
    ASSERT_TRUE(StoreRowNote(3, longNote));
    const ResultRow row = ZeroRow();
    EXPECT_EQ(ResultCellText(columns, notes, 3, 7, row, {}), std::string(kListNoteLength, 'n'))
        << "the note of list position 3, whatever row it shows";
    // Position 4 holds no note. Row index 3 matches the position of the stored note, so a lookup
    // by row index would show it here.
    EXPECT_EQ(ResultCellText(columns, notes, 4, 3, row, {}), "");

    // The list's buffer is smaller than the text: cut, terminated, and
    // nothing written past its end.
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    // A size of 10 leaves room for nine letters and the terminator at index 9. The '#' fill makes
    // a write to bytes 10 to 15 visible.
    CopyCellText(ResultCellText(columns, notes, 3, 7, row, {}), buffer, 10);
    EXPECT_STREQ(buffer, "nnnnnnnnn");
    for (int i = 10; i < 16; ++i) EXPECT_EQ(buffer[i], '#') << i;
    CopyCellText("anything", buffer, 0);
    EXPECT_EQ(buffer[0], 'n') << "a buffer of no size is left alone";
    ClearRowNotes();
}

TEST(RowNotes, CleanedCutAndKeptByListPosition)
{
    ClearRowNotes();
    // A CR LF pair becomes one space and so does a lone CR, but a lone LF stays. Text over the
    // limit is cut, not refused.
    struct Case {
        std::string in;
        std::string stored;
    } cases[] = {
        {"two\r\nlines", "two lines"},
        {"cr\ronly", "cr only"},
        {"lf\nstays", "lf\nstays"},
        {"", ""},
        {std::string(600, 'x'), std::string(kRowNoteMaxLength, 'x')},
    };
    for (const Case& c : cases) {
        // Position 9999 is the last valid one. Each case overwrites the note before it, and the
        // empty text is stored as an empty note, unlike the nullptr of a position without one.
        ASSERT_TRUE(StoreRowNote(9999, c.in));
        EXPECT_EQ(GetNoteText(9999), c.stored);
    }
    EXPECT_FALSE(StoreRowNote(10000, "past the end"));
    EXPECT_EQ(GetNoteText(10000), nullptr);
    EXPECT_FALSE(StoreRowNote(-1, "before the start"));
    EXPECT_EQ(GetNoteText(5), nullptr);
    FreeNotes();
    EXPECT_EQ(GetNoteText(9999), nullptr);
}

}  // namespace

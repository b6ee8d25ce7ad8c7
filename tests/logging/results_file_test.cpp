// The results file: its byte layout (checked by a reader written here from
// the layout, not by the program's own structures), appending and reading
// rows back (a row at a time and in blocks), the file a run keeps open,
// files left by a run killed mid-way, damaged and foreign files, sizes
// beyond 4 GiB, and the reload offer at start.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/disk_file.h"
#include "base/settings.h"
#include "base/strings.h"
#include "logging/multilog.h"
#include "logging/results_file.h"
#include "logging/row_pipeline.h"
#include "support/test_env.h"
#include "support/test_pipe.h"

namespace {

using Bytes = std::vector<unsigned char>;

constexpr size_t kHeader = kResultsHeaderSize;
constexpr size_t kRow = kResultRowSize;
constexpr char kReloadQuestion[] =
    "The last Multilog results were not saved.\n\nWould you like to reload the last Multilog session";

template <typename T>
T At(const Bytes& bytes, size_t offset)
{
    T value;
    std::memcpy(&value, &bytes[offset], sizeof value);
    return value;
}

template <typename T>
void Put(Bytes& bytes, size_t offset, T value)
{
    std::memcpy(&bytes[offset], &value, sizeof value);
}

Bytes ReadFileBytes(const std::string& path)
{
    Bytes bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        unsigned char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(file);
    }
    return bytes;
}

void WriteFileBytes(const std::string& path, const Bytes& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// Value of cell (k, i) of the row numbered n, distinct for every cell and row.
double CellValue(int n, int k, int i) { return n * 10000.0 + k * 100.0 + i + 0.25; }

// The items that instrument k logs in these tests: catalogued parameters,
// an equation and an analogue input at fixed places.
MultilogItem TestItem(int k, int i)
{
    if (i == 5) return {10000 + k + 1, 0};
    if (i == 6) return {20000 + k + 1, 0};
    if (i > 6) return {0, 0};
    CatalogueRow row = GetCatalogueRow(k * 7 + i);
    return {static_cast<int32_t>(row.code), static_cast<int32_t>(row.phase)};
}

// A header written from the layout: magic, four lists of 60 (code, phase)
// pairs, the saved flag, zeros.
Bytes LayoutHeader(uint8_t saved = 0)
{
    Bytes bytes(kHeader, 0);
    Put<uint32_t>(bytes, 0, 0x09D2E351);
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 60; ++i) {
            MultilogItem item = TestItem(k, i);
            Put<int32_t>(bytes, 4 + 480 * k + 8 * i, item.code);
            Put<int32_t>(bytes, 4 + 480 * k + 8 * i + 4, item.phase);
        }
    bytes[offsetof(ResultsFileHeader, saved)] = saved;
    return bytes;
}

// Row n written from the layout.
Bytes LayoutRow(int n)
{
    Bytes bytes(kRow, 0);
    const uint16_t time[8] = {2024, 3, 4, 28, 13, 45, 6, static_cast<uint16_t>(n % 1000)};
    for (int f = 0; f < 8; ++f) Put<uint16_t>(bytes, 2 * f, time[f]);
    Put<uint64_t>(bytes, 16, 133000000000000000ull + n);
    Put<uint64_t>(bytes, 24, 1000ull * n);
    Put<double>(bytes, 32, 1000.0 * n);
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 60; ++i) Put<double>(bytes, 56 + (60 * k + i) * 8, CellValue(n, k, i));
    return bytes;
}

// A results file of the given rows and then extra bytes of a partial row.
Bytes LayoutFile(int rows, size_t partial = 0, uint8_t saved = 0)
{
    Bytes file = LayoutHeader(saved);
    for (int n = 0; n < rows; ++n) {
        Bytes row = LayoutRow(n);
        file.insert(file.end(), row.begin(), row.end());
    }
    Bytes tail = LayoutRow(rows);
    file.insert(file.end(), tail.begin(), tail.begin() + partial);
    return file;
}

// Row n through the program's type.
ResultRow MakeRow(int n)
{
    ResultRow row{};
    row.localTime.wYear = 2024;
    row.localTime.wMonth = 3;
    row.localTime.wDayOfWeek = 4;
    row.localTime.wDay = 28;
    row.localTime.wHour = 13;
    row.localTime.wMinute = 45;
    row.localTime.wSecond = 6;
    row.localTime.wMilliseconds = static_cast<WORD>(n % 1000);
    row.localFileTime = 133000000000000000ull + n;
    row.elapsedMs = 1000ull * n;
    row.elapsedMsFull = 1000.0 * n;
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 60; ++i) row.values[k][i] = CellValue(n, k, i);
    return row;
}

bool SameRow(const ResultRow& a, const ResultRow& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class ResultsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReadResultRow(-1, nullptr);
        folder_ = MakeTempFolder("results");
        path_ = folder_ + "TandrelResults.DAT";
        std::snprintf(ResultsFilePath, sizeof ResultsFilePath, "%s", path_.c_str());
        std::memset(MultilogRecords, 0, sizeof MultilogRecords);
        for (int k = 0; k < 4; ++k) {
            MultilogRecords[k].slot = k;
            for (int i = 0; i < 60; ++i) MultilogRecords[k].items[i] = TestItem(k, i);
        }
    }
    void TearDown() override
    {
        ReadResultRow(-1, nullptr);
        CloseRunResultsFile();
        std::memset(MultilogRecords, 0, sizeof MultilogRecords);
    }

    std::string folder_;
    std::string path_;
};

TEST_F(ResultsFileTest, AppendedFileHasTheLayoutByteForByte)
{
    EXPECT_EQ(AppendResultRow(path_.c_str(), MakeRow(0)), 0);
    EXPECT_EQ(AppendResultRow(path_.c_str(), MakeRow(1)), 1);

    Bytes file = ReadFileBytes(path_);
    ASSERT_EQ(file.size(), kHeader + 2 * kRow);
    EXPECT_EQ(At<uint32_t>(file, 0), 0x09D2E351u);
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 60; ++i) {
            EXPECT_EQ(At<int32_t>(file, 4 + 480 * k + 8 * i), TestItem(k, i).code) << k << "," << i;
            EXPECT_EQ(At<int32_t>(file, 8 + 480 * k + 8 * i), TestItem(k, i).phase) << k << "," << i;
        }
    EXPECT_EQ(file[offsetof(ResultsFileHeader, saved)], 0);  // a logging run's rows are unsaved
    for (size_t b = offsetof(ResultsFileHeader, zero); b < kHeader; ++b) ASSERT_EQ(file[b], 0) << b;

    for (int n = 0; n < 2; ++n) {
        const size_t row = kHeader + kRow * n;
        EXPECT_EQ(At<uint16_t>(file, row + 0), 2024);   // year
        EXPECT_EQ(At<uint16_t>(file, row + 2), 3);      // month
        EXPECT_EQ(At<uint16_t>(file, row + 4), 4);      // day of week
        EXPECT_EQ(At<uint16_t>(file, row + 6), 28);     // day
        EXPECT_EQ(At<uint16_t>(file, row + 8), 13);     // hour
        EXPECT_EQ(At<uint16_t>(file, row + 10), 45);    // minute
        EXPECT_EQ(At<uint16_t>(file, row + 12), 6);     // second
        EXPECT_EQ(At<uint16_t>(file, row + 14), n);     // millisecond
        EXPECT_EQ(At<uint64_t>(file, row + 16), 133000000000000000ull + n);
        EXPECT_EQ(At<uint64_t>(file, row + 24), 1000ull * n);
        EXPECT_EQ(At<double>(file, row + 32), 1000.0 * n);
        for (size_t b = 40; b < 56; ++b) EXPECT_EQ(file[row + b], 0) << b;
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 60; ++i)
                ASSERT_EQ(At<double>(file, row + 56 + (60 * k + i) * 8), CellValue(n, k, i)) << n << k << i;
    }
}

TEST_F(ResultsFileTest, RowsReadBackFromAFileWrittenFromTheLayout)
{
    WriteFileBytes(path_, LayoutFile(10));
    ResultRow out;
    for (int n : {3, 0, 9, 3, 7}) {
        ASSERT_EQ(ReadResultRow(n, &out), 0) << n;
        EXPECT_TRUE(SameRow(out, MakeRow(n))) << n;
    }

    // Past the end, indices whose offset would overflow, and a missing file: -1,
    // out untouched.
    ResultRow sentinel = MakeRow(77);
    for (int64_t n : {int64_t{10}, int64_t{1} << 62, INT64_MAX}) {
        out = sentinel;
        EXPECT_EQ(ReadResultRow(n, &out), -1) << n;
        EXPECT_TRUE(SameRow(out, sentinel)) << n;
    }
    ReadResultRow(-1, nullptr);
    DeleteFileA(path_.c_str());
    out = sentinel;
    EXPECT_EQ(ReadResultRow(0, &out), -1);
    EXPECT_TRUE(SameRow(out, sentinel));
}

TEST_F(ResultsFileTest, TheSameRowIsReadOnceUntilTheReaderIsClosedOrTheResultsCleared)
{
    WriteFileBytes(path_, LayoutFile(10));
    ResultRow out;
    ASSERT_EQ(ReadResultRow(7, &out), 0);

    // Another writer changes row 7 behind the kept-open reader.
    Bytes changed = LayoutRow(42);
    {
        FILE* file = std::fopen(path_.c_str(), "r+b");
        ASSERT_NE(file, nullptr);
        std::fseek(file, static_cast<long>(kHeader + 7 * kRow), SEEK_SET);
        std::fwrite(changed.data(), 1, changed.size(), file);
        std::fclose(file);
    }
    ASSERT_EQ(ReadResultRow(7, &out), 0);
    EXPECT_TRUE(SameRow(out, MakeRow(7))) << "the kept row, without reading";

    ASSERT_EQ(ReadResultRow(-1, nullptr), 0);
    ASSERT_EQ(ReadResultRow(7, &out), 0);
    EXPECT_TRUE(SameRow(out, MakeRow(42))) << "read again after closing";

    // Clearing and a new run: row 0 comes from the new file.
    ASSERT_EQ(ReadResultRow(0, &out), 0);
    CurrentRow = out;
    ResultCount = 9;
    ResultsUnsaved = 1;
    ResetResults();
    EXPECT_EQ(GetFileAttributesA(path_.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(ResultCount, -1);
    EXPECT_EQ(ResultsUnsaved, 0);
    EXPECT_TRUE(SameRow(CurrentRow, ResultRow{}));
    ASSERT_EQ(AppendResultRow(path_.c_str(), MakeRow(5)), 0);
    ASSERT_EQ(ReadResultRow(0, &out), 0);
    EXPECT_TRUE(SameRow(out, MakeRow(5)));
}

TEST_F(ResultsFileTest, AFailedReadLeavesTheKeptRowWhole)
{
    // Two whole rows and most of a third: a run killed while writing.
    WriteFileBytes(path_, LayoutFile(2, kRow - 100));
    ResultRow out;
    ASSERT_EQ(ReadResultRow(1, &out), 0);
    ResultRow sentinel = MakeRow(77);
    out = sentinel;
    EXPECT_EQ(ReadResultRow(2, &out), -1);
    EXPECT_TRUE(SameRow(out, sentinel));
    ASSERT_EQ(ReadResultRow(1, &out), 0);
    EXPECT_TRUE(SameRow(out, MakeRow(1)));
}

TEST_F(ResultsFileTest, ARunKilledMidRowIsOfferedItsWholeRowsAndContinuesOnARowBoundary)
{
    WriteFileBytes(path_, LayoutFile(3, 700));
    MessageBoxRecorder boxes;
    boxes.answers = {IDYES};
    ASSERT_EQ(OfferReloadLastRun(nullptr), ReloadOffer::Accepted);
    int64_t last = -5;
    ASSERT_TRUE(ReloadResultsFile(nullptr, path_.c_str(), &last));
    EXPECT_EQ(last, 2);

    // The next row replaces the partial one rather than landing after it.
    EXPECT_EQ(AppendResultRow(path_.c_str(), MakeRow(3)), 3);
    Bytes file = ReadFileBytes(path_);
    ASSERT_EQ(file.size(), kHeader + 4 * kRow);
    ResultRow out;
    for (int n = 0; n < 4; ++n) {
        ASSERT_EQ(ReadResultRow(n, &out), 0) << n;
        EXPECT_TRUE(SameRow(out, MakeRow(n))) << n;
    }
}

TEST_F(ResultsFileTest, ReloadOfferAnswers)
{
    WriteFileBytes(path_, LayoutFile(3));

    {
        MessageBoxRecorder boxes;
        boxes.answers = {IDNO};
        EXPECT_EQ(OfferReloadLastRun(nullptr), ReloadOffer::Declined);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, kReloadQuestion);
        EXPECT_EQ(boxes.shown[0].caption, "Pellucor");
        EXPECT_EQ(boxes.shown[0].type, static_cast<unsigned>(MB_YESNO | MB_ICONQUESTION));
        EXPECT_EQ(GetFileAttributesA(path_.c_str()), INVALID_FILE_ATTRIBUTES) << "No deletes the file";
    }

    // Yes rebuilds the four live selections from the header, names empty.
    WriteFileBytes(path_, LayoutFile(3));
    std::memset(MultilogRecords, 0, sizeof MultilogRecords);
    for (MultilogRecord& record : MultilogRecords) SetMultilogRecordName(record, "changed since");
    MultilogRecords[2].items[0] = {1, 3};
    {
        MessageBoxRecorder boxes;
        boxes.answers = {IDYES};
        EXPECT_EQ(OfferReloadLastRun(nullptr), ReloadOffer::Accepted);
        EXPECT_EQ(boxes.shown.size(), 1u);
    }
    EXPECT_NE(GetFileAttributesA(path_.c_str()), INVALID_FILE_ATTRIBUTES);
    for (int k = 0; k < 4; ++k) {
        const MultilogRecord& record = MultilogRecords[k];
        EXPECT_EQ(record.slot, k);
        EXPECT_STREQ(record.name, "");
        EXPECT_EQ(record.itemCount, 7) << k;
        EXPECT_EQ(record.equationCount, 1) << k;
        EXPECT_EQ(record.vloInputCount, 1) << k;
        for (int i = 0; i < 60; ++i) {
            EXPECT_EQ(record.items[i].code, TestItem(k, i).code) << k << "," << i;
            EXPECT_EQ(record.items[i].phase, TestItem(k, i).phase) << k << "," << i;
        }
    }
}

// After "Yes" a run appended to the rows needs more than the header's items:
// the THD formula and the analogue definitions come back from the multilog
// store when its selection has the same items, the program's own integral
// and average (THD beside integrated items) from the last row, and each
// selection is marked for sending. What cannot come back makes the run
// unable to go on until the results are reset. The store lends only what
// the items cannot tell: the counts stay those of the items, a selection the
// equation editor left there is not the run's, and one whose formula is out
// of range or that does not define an analogue item it names is damaged. A
// file of a header alone has no rows for a run to carry on.
TEST_F(ResultsFileTest, AReloadGivesTheRunBackWhatItNeedsToGoOn)
{
    ResolveDataFolder();
    CreateFolderPathFromString(std::string(DataFolder) + "\\");
    const std::string store = std::string(DataFolder) + "\\multilog3.dat";
    // THD, Watts, Integrated Watts, Average Integrated Watts and input 3 on
    // instrument 1; nothing on the others.
    auto logged = std::make_unique<MultilogRecord>();
    MultilogItemList list{};
    const MultilogItem items[] = {{74, 1}, {2, 1}, {19, 1}, {29, 1}, {20003, 0}};
    std::memcpy(list.items, items, sizeof items);
    RebuildMultilogRecord(0, *logged, list);
    logged->seriesThd = 1;
    logged->inputs[3].scale = 2.5;
    // An output driven by Watts PH1 and not logged: no item names it.
    logged->outputs[5] = VloOutputDef{"", 2, 1, 5, 2.0, 0.5, 0};
    logged->vloOutputDefCount = 1;
    using Alter = void (*)(MultilogRecord&);
    struct Case {
        const char* name;
        Alter alter;     // what the store holds, made from the logged selection
        double average;  // the last row's Average Integrated Watts
        bool taken;      // the formula and the definitions come from the store
        bool whole;
        bool headerOnly = false;
    } cases[] = {
        {"the store holds the same items", [](MultilogRecord&) {}, 100.0, true, true},
        {"the store holds other items", [](MultilogRecord& r) { r.items[3] = {0, 0}; }, 100.0, false, false},
        {"an average that gives no time back", [](MultilogRecord&) {}, 0.0, true, false},
        {"the store's counts disagree with its items",
         [](MultilogRecord& r) {
             r.thdCount = 0;
             r.integratedCount = 0;
             r.vloInputCount = 0;
             r.excludedCount = 2;
         },
         100.0, true, true},
        {"the store holds the equation editor's selection", [](MultilogRecord& r) { r.equationEditor = 1; }, 100.0,
         false, false},
        {"the store's formula is out of range", [](MultilogRecord& r) { r.seriesThd = 7; }, 100.0, false, false},
        {"the store does not define the input it names", [](MultilogRecord& r) { r.inputs[3] = VloInputDef{}; },
         100.0, false, false},
        {"a header alone", [](MultilogRecord& r) { r.items[3] = {0, 0}; }, 100.0, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileA(store.c_str());
        OpenMultilogStore();
        auto stored = std::make_unique<MultilogRecord>(*logged);
        c.alter(*stored);
        ASSERT_TRUE(WriteMultilogRecord(0, *stored));
        std::memset(MultilogRecords, 0, sizeof MultilogRecords);
        MultilogRecords[0] = *logged;
        ResultRow last = MakeRow(1);
        std::memset(last.values, 0, sizeof last.values);
        const double cells[] = {3.0, 100.0, 5.0, c.average, 1.0};
        std::memcpy(last.values[0], cells, sizeof cells);
        DeleteFileA(path_.c_str());
        ASSERT_EQ(AppendResultRow(path_.c_str(), MakeRow(0)), 0);
        ASSERT_EQ(AppendResultRow(path_.c_str(), last), 1);
        if (c.headerOnly) {
            Bytes header = ReadFileBytes(path_);
            header.resize(kHeader);
            WriteFileBytes(path_, header);
        }
        std::memset(MultilogRecords, 0, sizeof MultilogRecords);
        ResetRowPipeline();
        MessageBoxRecorder boxes;
        boxes.answers = {IDYES};
        ASSERT_EQ(OfferReloadLastRun(nullptr), ReloadOffer::Accepted);
        EXPECT_EQ(boxes.shown.size(), 1u);
        const MultilogRecord& record = MultilogRecords[0];
        EXPECT_EQ(std::memcmp(record.items, logged->items, sizeof record.items), 0);
        EXPECT_STREQ(record.name, "");
        EXPECT_EQ(record.equationEditor, 0);
        const int32_t counts[] = {record.itemCount,       record.equationCount, record.thdCount,
                                  record.integratedCount, record.vloInputCount, record.excludedCount};
        const int32_t itemCounts[] = {logged->itemCount,       logged->equationCount, logged->thdCount,
                                      logged->integratedCount, logged->vloInputCount, logged->excludedCount};
        EXPECT_EQ(std::memcmp(counts, itemCounts, sizeof counts), 0) << "the counts are the items'";
        EXPECT_EQ(record.seriesThd, c.taken ? 1 : 0);
        EXPECT_EQ(record.inputs[3].number, 3);
        EXPECT_EQ(record.inputs[3].scale, c.taken ? 2.5 : 1.0);
        EXPECT_EQ(record.outputs[5].number, c.taken ? 5 : 0);
        EXPECT_EQ(record.vloOutputDefCount != 0, c.taken) << "the output is mapped when it is known";
        for (const MultilogRecord& r : MultilogRecords) EXPECT_EQ(r.resend, 1);
        if (!c.headerOnly) { EXPECT_EQ(Accumulators[0][1][2], 5.0) << "the integral of Watts PH1"; }
        if (!c.headerOnly && c.average != 0.0) { EXPECT_DOUBLE_EQ(IntegratedMs[0], 5.0 * 3600000.0 / c.average); }
        EXPECT_EQ(ReloadedRunCanGoOn(), c.whole);
        // Records that could not be given back whole are never stored as
        // the rows' own: a later reload would take them for whole ones.
        const Bytes storeBefore = ReadFileBytes(store);
        StoreLiveSelections();
        if (!c.whole) { EXPECT_TRUE(ReadFileBytes(store) == storeBefore) << "the store is left as it was"; }
        ResetResults();
        EXPECT_TRUE(ReloadedRunCanGoOn());
    }
    ResetRowPipeline();
    DeleteFileA(store.c_str());
}

TEST_F(ResultsFileTest, WhatIsOfferedAndWhatIsRefused)
{
    Bytes foreign = LayoutFile(3);
    Put<uint32_t>(foreign, 0, 0x09D2E352);
    Bytes shortHeader = LayoutHeader();
    shortHeader.resize(1000);
    Bytes ownHeaderOnly = LayoutHeader();
    ownHeaderOnly.resize(kHeader - 1);

    struct Case {
        const char* name;
        bool exists;
        Bytes bytes;
        bool asked;     // the reload question
        bool refused;   // the damaged-file message
        int64_t last;   // the index ReloadResultsFile gives after Yes
        bool deleted = false;  // not asked, and the file is gone
    } cases[] = {
        {"missing", false, {}, false, false, 0},
        {"header only", true, LayoutFile(0), true, false, -1},
        {"three rows", true, LayoutFile(3), true, false, 2},
        // Its rows are in the CSV file it was imported from.
        {"saved by the CSV import", true, LayoutFile(3, 0, 1), false, false, 0, true},
        {"empty", true, {}, false, true, 0},
        {"foreign magic", true, foreign, false, true, 0},
        {"header cut short", true, shortHeader, false, true, 0},
        {"one byte short of a header", true, ownHeaderOnly, false, true, 0},
        {"saved flag out of range", true, LayoutFile(3, 0, 7), false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileA(path_.c_str());
        if (c.exists) WriteFileBytes(path_, c.bytes);
        MultilogRecords[0].items[0] = {1, 2};
        MessageBoxRecorder boxes;
        boxes.answers = {IDYES};
        ReloadOffer offer = OfferReloadLastRun(nullptr);
        EXPECT_EQ(offer, c.asked ? ReloadOffer::Accepted : ReloadOffer::None);
        if (c.asked) {
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].text, kReloadQuestion);
            int64_t last = -5;
            ASSERT_TRUE(ReloadResultsFile(nullptr, path_.c_str(), &last));
            EXPECT_EQ(last, c.last);
        } else if (c.refused) {
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_NE(boxes.shown[0].text.find("damaged"), std::string::npos) << boxes.shown[0].text;
            EXPECT_NE(boxes.shown[0].text.find(path_), std::string::npos) << boxes.shown[0].text;
            EXPECT_EQ(boxes.shown[0].caption, "Pellucor");
            EXPECT_EQ(boxes.shown[0].type, static_cast<unsigned>(MB_OK | MB_ICONEXCLAMATION));
        } else {
            EXPECT_TRUE(boxes.shown.empty());
        }
        if (!c.asked) {
            // The file is left as it was (unless it is a copy), and so are
            // the live selections.
            EXPECT_EQ(MultilogRecords[0].items[0].code, 1);
            if (c.deleted) {
                EXPECT_EQ(GetFileAttributesA(path_.c_str()), INVALID_FILE_ATTRIBUTES);
            } else if (c.exists) {
                EXPECT_EQ(ReadFileBytes(path_), c.bytes);
            }
        }
    }
}

// Before the results path is written, a file there that is not a sound
// results file is moved aside whole, and the operator told where; a sound
// one, an empty one or none is left as it is.
TEST_F(ResultsFileTest, OnlyAFileThatIsNotASoundResultsFileIsMovedAside)
{
    Bytes foreign = LayoutFile(3);
    Put<uint32_t>(foreign, 0, 0x09D2E352);
    Bytes shortHeader = LayoutHeader();
    shortHeader.resize(1000);
    const std::string kept = path_ + ".1.bak";
    struct Case {
        const char* name;
        bool exists;
        Bytes bytes;
        bool moved;
    } cases[] = {
        {"missing", false, {}, false},
        {"empty", true, {}, false},
        {"header only", true, LayoutFile(0), false},
        {"rows and part of one", true, LayoutFile(3, 100), false},
        {"saved by the CSV import", true, LayoutFile(3, 0, 1), false},
        {"foreign magic", true, foreign, true},
        {"header cut short", true, shortHeader, true},
        {"saved flag out of range", true, LayoutFile(3, 0, 7), true},
        {"text", true, Bytes(500, 'x'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileA(path_.c_str());
        DeleteFileA(kept.c_str());
        if (c.exists) WriteFileBytes(path_, c.bytes);
        MessageBoxRecorder boxes;
        EXPECT_TRUE(MoveForeignResultsFileAside(nullptr));
        if (c.moved) {
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_NE(boxes.shown[0].text.find(path_ + "\n"), std::string::npos) << boxes.shown[0].text;
            EXPECT_NE(boxes.shown[0].text.find("kept as\n" + kept), std::string::npos) << boxes.shown[0].text;
            EXPECT_EQ(boxes.shown[0].caption, "Pellucor");
            EXPECT_EQ(ReadFileBytes(kept), c.bytes);
            EXPECT_EQ(GetFileAttributesA(path_.c_str()), INVALID_FILE_ATTRIBUTES);
        } else {
            EXPECT_TRUE(boxes.shown.empty());
            EXPECT_EQ(GetFileAttributesA(kept.c_str()), INVALID_FILE_ATTRIBUTES);
            if (c.exists) {
                EXPECT_EQ(ReadFileBytes(path_), c.bytes);
            }
        }
    }
    DeleteFileA(kept.c_str());
}

// Each file moved aside takes the next free name, and one that cannot be
// moved (another program holds it) stays where it is, said so.
TEST_F(ResultsFileTest, FilesMovedAsideNeverReplaceOneAnother)
{
    const Bytes first(500, 0x11), second(700, 0x22);
    WriteFileBytes(path_, first);
    {
        MessageBoxRecorder boxes;
        EXPECT_TRUE(MoveForeignResultsFileAside(nullptr));
        EXPECT_EQ(boxes.shown.size(), 1u);
    }
    WriteFileBytes(path_, second);
    {
        MessageBoxRecorder boxes;
        EXPECT_TRUE(MoveForeignResultsFileAside(nullptr));
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_NE(boxes.shown[0].text.find(path_ + ".2.bak"), std::string::npos) << boxes.shown[0].text;
    }
    EXPECT_EQ(ReadFileBytes(path_ + ".1.bak"), first);
    EXPECT_EQ(ReadFileBytes(path_ + ".2.bak"), second);

    WriteFileBytes(path_, first);
    HANDLE held = CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    {
        MessageBoxRecorder boxes;
        EXPECT_FALSE(MoveForeignResultsFileAside(nullptr));
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_NE(boxes.shown[0].text.find("could not be moved aside"), std::string::npos) << boxes.shown[0].text;
        EXPECT_EQ(boxes.shown[0].type & MB_ICONMASK, static_cast<unsigned>(MB_ICONERROR));
    }
    CloseHandle(held);
    EXPECT_EQ(ReadFileBytes(path_), first);
    EXPECT_EQ(GetFileAttributesA((path_ + ".3.bak").c_str()), INVALID_FILE_ATTRIBUTES);
}

// The start-up offer reads only a file on a disk: a pipe at the results path
// (a name the settings refuse, reached another way) is not read at all.
TEST_F(ResultsFileTest, TheReloadOfferNeverReadsFromAPipe)
{
    // An instance for each look that may come.
    const TestPipe pipe("results", 2);
    ASSERT_TRUE(pipe.Listening());
    std::snprintf(ResultsFilePath, sizeof ResultsFilePath, "%s", pipe.Name().c_str());
    MessageBoxRecorder boxes;
    boxes.answers = {IDYES};
    EXPECT_EQ(OfferReloadLastRun(nullptr), ReloadOffer::None);
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown[0].text;
    DWORD error = 0;
    EXPECT_EQ(AppendResultRow(pipe.Name().c_str(), MakeRow(0), &error), -1) << "nor written";
    EXPECT_EQ(error, kNotADiskFileError);
    EXPECT_EQ(pipe.Waiting(), 0u);
}

TEST_F(ResultsFileTest, ReloadOfAFileThatIsGoneSaysSo)
{
    MessageBoxRecorder boxes;
    int64_t last = -5;
    EXPECT_FALSE(ReloadResultsFile(nullptr, path_.c_str(), &last));
    EXPECT_EQ(last, -5);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Results file not found");
    EXPECT_EQ(boxes.shown[0].caption, "Pellucor");
    EXPECT_EQ(boxes.shown[0].type, static_cast<unsigned>(MB_OK | MB_ICONINFORMATION));
}

// Appending never cuts or replaces a file that is not a sound results file:
// the row is refused and the file left byte for byte; once it is moved
// aside the rows go to a new file.
TEST_F(ResultsFileTest, AppendingRefusesADamagedFileAndASecondWriter)
{
    for (Bytes damaged : {Bytes(1000, 0xAB), LayoutHeader()}) {
        if (damaged.size() == kHeader) Put<uint32_t>(damaged, 0, 0x12345678);
        WriteFileBytes(path_, damaged);
        DWORD error = 0;
        EXPECT_EQ(AppendResultRow(path_.c_str(), MakeRow(0), &error), -1);
        EXPECT_EQ(error, kNotAResultsFileError);
        EXPECT_EQ(ReadFileBytes(path_), damaged);
        {
            MessageBoxRecorder boxes;
            ASSERT_TRUE(MoveForeignResultsFileAside(nullptr));
        }
        EXPECT_EQ(ReadFileBytes(path_ + ".1.bak"), damaged);
        DeleteFileA((path_ + ".1.bak").c_str());
        ASSERT_EQ(AppendResultRow(path_.c_str(), MakeRow(0)), 0);
        Bytes file = ReadFileBytes(path_);
        ASSERT_EQ(file.size(), kHeader + kRow);
        EXPECT_EQ(At<uint32_t>(file, 0), 0x09D2E351u);
        EXPECT_EQ(At<double>(file, kHeader + 56), CellValue(0, 0, 0));
    }

    // Another writer holds the file: the row is lost, the file unchanged.
    HANDLE other = CreateFileA(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_EQ(AppendResultRow(path_.c_str(), MakeRow(1)), -1);
    CloseHandle(other);
    EXPECT_EQ(ReadFileBytes(path_).size(), kHeader + kRow);

    // A reader may stay open while rows are appended.
    ResultRow out;
    ASSERT_EQ(ReadResultRow(0, &out), 0);
    EXPECT_EQ(AppendResultRow(path_.c_str(), MakeRow(1)), 1);
    ASSERT_EQ(ReadResultRow(1, &out), 0);
    EXPECT_TRUE(SameRow(out, MakeRow(1)));
}

// A file left with its header alone (its first row failed and was cut
// back, or a run was killed before it) takes the header of the selections
// its first row is logged with, not the one it was left with.
TEST_F(ResultsFileTest, AFileWithoutRowsTakesTheHeaderOfItsFirstRowsSelections)
{
    for (bool run : {false, true}) {
        SCOPED_TRACE(run ? "the run's file" : "one row appended");
        WriteFileBytes(path_, LayoutFile(0));
        MultilogRecords[0].items[0] = {1, 2};
        MultilogRecords[3].items[59] = {7, 3};
        ASSERT_EQ(run ? AppendRunResultRow(path_.c_str(), MakeRow(0)) : AppendResultRow(path_.c_str(), MakeRow(0)), 0);
        CloseRunResultsFile();
        Bytes expected = LayoutHeader();
        Put<int32_t>(expected, 4, 1);
        Put<int32_t>(expected, 8, 2);
        Put<int32_t>(expected, 4 + 480 * 3 + 8 * 59, 7);
        Put<int32_t>(expected, 4 + 480 * 3 + 8 * 59 + 4, 3);
        Bytes row = LayoutRow(0);
        expected.insert(expected.end(), row.begin(), row.end());
        EXPECT_EQ(ReadFileBytes(path_), expected);
        MultilogRecords[0].items[0] = TestItem(0, 0);
        MultilogRecords[3].items[59] = TestItem(3, 59);
        DeleteFileA(path_.c_str());
    }
}

// A run opens its file at its first row and keeps it: each row is in the
// file as soon as it is appended, readers read meanwhile, other writers are
// refused until the run lets it go, and clearing the results deletes it
// even while a run holds it.
TEST_F(ResultsFileTest, TheRunHoldsItsFileOpenAndEachAppendedRowIsInIt)
{
    // Two rows and part of a third, left by a run that was killed: the
    // partial row is cut off as the run opens the file.
    WriteFileBytes(path_, LayoutFile(2, 700));
    EXPECT_TRUE(RunResultsFileExists(path_.c_str()));
    EXPECT_EQ(ReadFileBytes(path_), LayoutFile(2));
    ResultRow out;
    ASSERT_EQ(ReadResultRow(1, &out), 0) << "a reader opened while the run holds the file";
    for (int n = 2; n < 4; ++n) {
        DWORD error = 1;
        ASSERT_EQ(AppendRunResultRow(path_.c_str(), MakeRow(n), &error), n);
        EXPECT_EQ(error, 0u);
        EXPECT_EQ(ReadFileBytes(path_), LayoutFile(n + 1)) << "row " << n << " is in the file at once";
        ASSERT_EQ(ReadResultRow(n, &out), 0);
        EXPECT_TRUE(SameRow(out, MakeRow(n)));
    }
    EXPECT_TRUE(RunResultsFileExists(path_.c_str()));

    // Another writer, and a one-off append, are refused while the run holds it.
    HANDLE other = CreateFileA(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(other, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
    DWORD error = 0;
    EXPECT_EQ(AppendResultRow(path_.c_str(), MakeRow(9), &error), -1);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));

    // Letting it go (twice is the same as once) frees the file.
    CloseRunResultsFile();
    CloseRunResultsFile();
    other = CreateFileA(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                        nullptr);
    EXPECT_NE(other, INVALID_HANDLE_VALUE);
    CloseHandle(other);

    // The next run appends after the last row; clearing the results while it
    // holds the file deletes it, and the run's next row starts a new file.
    ASSERT_EQ(AppendRunResultRow(path_.c_str(), MakeRow(4)), 4);
    ResetResults();
    EXPECT_EQ(GetFileAttributesA(path_.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(RunResultsFileExists(path_.c_str())) << "not there before the new file's first row";
    EXPECT_TRUE(RunResultsFileExists(path_.c_str()));
    ASSERT_EQ(AppendRunResultRow(path_.c_str(), MakeRow(7)), 0);
    CloseRunResultsFile();
    Bytes file = ReadFileBytes(path_);
    ASSERT_EQ(file.size(), kHeader + kRow);
    EXPECT_EQ(At<double>(file, kHeader + 56), CellValue(7, 0, 0));
    DiscardResultsFile();
}

// Whether the run's file is there is answered as a look at the disk would
// answer it, also for a file that is not a results file (which the run
// refuses) and for a path that leads nowhere.
TEST_F(ResultsFileTest, TheRunsFileIsThereAsTheDiskSays)
{
    struct Case {
        const char* name;
        bool exists;
        Bytes bytes;
        std::string path;
    } cases[] = {
        {"missing", false, {}, path_},
        {"a results file", true, LayoutFile(3), path_},
        {"empty", true, {}, path_},
        {"foreign", true, Bytes(100, 0xAB), path_},
        {"in a folder that is not there", false, {}, folder_ + "gone\\TandrelResults.DAT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileA(path_.c_str());
        if (c.exists) WriteFileBytes(path_, c.bytes);
        EXPECT_EQ(RunResultsFileExists(c.path.c_str()), c.exists);
        CloseRunResultsFile();
    }
    DeleteFileA(path_.c_str());
}

// Another program holds the file and lets no one write: the run's first row
// is refused with the reason, and the file is left as it was.
TEST_F(ResultsFileTest, TheRunsFirstRowIsRefusedWhenAnotherProgramDeniesWriting)
{
    WriteFileBytes(path_, LayoutFile(2));
    HANDLE held = CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(RunResultsFileExists(path_.c_str()));
    DWORD error = 0;
    EXPECT_EQ(AppendRunResultRow(path_.c_str(), MakeRow(2), &error), -1);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CloseHandle(held);
    EXPECT_EQ(ReadFileBytes(path_), LayoutFile(2));
    EXPECT_EQ(AppendRunResultRow(path_.c_str(), MakeRow(2)), 2) << "the next run writes again";
    CloseRunResultsFile();
}

// Rows read in blocks are the rows of the file, whole, from any start and
// in any order, across the blocks' edges; a partial last row is never
// given, but a row appended meanwhile is.
TEST_F(ResultsFileTest, RowsReadInBlocksComeBackWholeFromAnyStart)
{
    constexpr int64_t kBlock = ResultRowReader::kBlockRows;
    const int rows = static_cast<int>(2 * kBlock + 37);
    WriteFileBytes(path_, LayoutFile(rows, kRow - 1));
    for (int64_t start : {int64_t{0}, int64_t{1}, kBlock - 1, kBlock, int64_t{rows - 1}}) {
        SCOPED_TRACE(start);
        ResultRowReader reader(path_.c_str());
        for (int64_t n = start; n < rows; ++n) {
            const ResultRow* row = reader.Row(n);
            ASSERT_NE(row, nullptr) << n;
            ASSERT_TRUE(SameRow(*row, MakeRow(static_cast<int>(n)))) << n;
        }
        EXPECT_EQ(reader.Row(rows), nullptr) << "the partial row";
        for (int64_t n : {start, int64_t{3}, kBlock + 5}) {
            const ResultRow* row = reader.Row(n);
            ASSERT_NE(row, nullptr) << n;
            EXPECT_TRUE(SameRow(*row, MakeRow(static_cast<int>(n)))) << n;
        }
        EXPECT_EQ(reader.Row(-1), nullptr);
        EXPECT_EQ(reader.Row(INT64_MAX), nullptr);
    }

    ResultRowReader reader(path_.c_str());
    ASSERT_NE(reader.Row(rows - 1), nullptr);
    EXPECT_EQ(reader.Row(rows), nullptr);
    ASSERT_EQ(AppendRunResultRow(path_.c_str(), MakeRow(rows)), rows);
    const ResultRow* appended = reader.Row(rows);
    ASSERT_NE(appended, nullptr);
    EXPECT_TRUE(SameRow(*appended, MakeRow(rows)));
    CloseRunResultsFile();

    // Nothing is given from a file that is not a results file, or is gone.
    Bytes foreign = LayoutFile(3);
    Put<uint32_t>(foreign, 0, 0x09D2E352);
    WriteFileBytes(path_, foreign);
    EXPECT_EQ(ResultRowReader(path_.c_str()).Row(0), nullptr);
    DeleteFileA(path_.c_str());
    EXPECT_EQ(ResultRowReader(path_.c_str()).Row(0), nullptr);
}

// The results path comes from the settings file, so discarding the results
// deletes only a file that carries the results file's magic number.
TEST_F(ResultsFileTest, DiscardingDeletesOnlyAResultsFile)
{
    Bytes foreignMagic = LayoutFile(1);
    Put<uint32_t>(foreignMagic, 0, 0x09D2E352);
    Bytes magicAlone(4, 0);
    Put<uint32_t>(magicAlone, 0, 0x09D2E351);
    const std::string text = "someone's own file\r\n";
    struct Case {
        const char* name;
        Bytes bytes;
        bool deleted;
    } cases[] = {
        {"results with rows", LayoutFile(2), true},
        {"results of the CSV import", LayoutFile(2, 0, 1), true},
        {"a results header cut short", magicAlone, true},
        {"text", Bytes(text.begin(), text.end()), false},
        {"another magic", foreignMagic, false},
        {"empty", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(path_, c.bytes);
        DiscardResultsFile();
        EXPECT_EQ(GetFileAttributesA(path_.c_str()) == INVALID_FILE_ATTRIBUTES, c.deleted);
        if (!c.deleted) { EXPECT_EQ(ReadFileBytes(path_), c.bytes); }
        WriteFileBytes(path_, c.bytes);
        ResetResults();
        EXPECT_EQ(GetFileAttributesA(path_.c_str()) == INVALID_FILE_ATTRIBUTES, c.deleted);
        DeleteFileA(path_.c_str());
    }
}

// A results file of ours whose whole header is damaged (the start reports it
// and offers nothing) may hold rows kept nowhere else: discarding the
// results, as the close and CLEAR LOG do, moves it aside whole and says
// where, rather than deleting it.
TEST_F(ResultsFileTest, DiscardingKeepsADamagedResultsFileAside)
{
    const Bytes damaged = LayoutFile(3, 0, 7);
    for (bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "ResetResults" : "DiscardResultsFile");
        const std::string kept = path_ + (reset ? ".2.bak" : ".1.bak");
        WriteFileBytes(path_, damaged);
        {
            MessageBoxRecorder boxes;
            if (reset)
                ResetResults();
            else
                DiscardResultsFile();
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_NE(boxes.shown[0].text.find("kept as\n" + kept), std::string::npos) << boxes.shown[0].text;
            EXPECT_EQ(boxes.shown[0].caption, "Pellucor");
        }
        EXPECT_EQ(GetFileAttributesA(path_.c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(ReadFileBytes(kept), damaged);
    }
    // A step that must not wait for an answer is told in its note.
    WriteFileBytes(path_, damaged);
    MessageBoxRecorder boxes;
    ResultsFileNote note;
    DiscardResultsFile(&note);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_NE(note.text.find("kept as\n" + path_ + ".3.bak"), std::string::npos) << note.text;
    EXPECT_EQ(ReadFileBytes(path_ + ".3.bak"), damaged);
    for (const char* n : {".1.bak", ".2.bak", ".3.bak"}) DeleteFileA((path_ + n).c_str());
}

// A results file that cannot be deleted (another program holds it) is not
// passed over in silence.
TEST_F(ResultsFileTest, ADeleteThatFailsIsReported)
{
    WriteFileBytes(path_, LayoutFile(2));
    HANDLE held = CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    {
        MessageBoxRecorder boxes;
        DiscardResultsFile();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_NE(boxes.shown[0].text.find(path_ + "\ncould not be deleted"), std::string::npos)
            << boxes.shown[0].text;
    }
    CloseHandle(held);
    EXPECT_EQ(ReadFileBytes(path_), LayoutFile(2));
    MessageBoxRecorder boxes;
    DiscardResultsFile();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(GetFileAttributesA(path_.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(ResultsFileSizes, RowCountsUseTheWholeSize)
{
    struct Case {
        uint64_t size;
        int64_t rows;
    } cases[] = {
        {0, 0},
        {kHeader - 1, 0},
        {kHeader, 0},
        {kHeader + kRow - 1, 0},
        {kHeader + kRow, 1},
        {kHeader + 3 * kRow + 700, 3},
        // Beyond 4 GiB: the low 32 bits alone would give 827,367 rows.
        {kHeader + kRow * 3000000, 3000000},
        {kHeader + kRow * 0x7FFFFFFF + 5, 0x7FFFFFFF},
    };
    for (const Case& c : cases) EXPECT_EQ(ResultRowCountForSize(c.size), c.rows) << c.size;

    Bytes header = LayoutHeader();
    EXPECT_EQ(JudgeResultsFile(header.data(), header.size(), kHeader + kRow * 0x7FFFFFFF),
              ResultsFileState::Unsaved);
    EXPECT_EQ(JudgeResultsFile(header.data(), header.size(), kHeader + kRow * 0x80000000),
              ResultsFileState::Damaged);
    EXPECT_EQ(JudgeResultsFile(header.data(), header.size(), UINT64_MAX), ResultsFileState::Damaged);
}

TEST_F(ResultsFileTest, AFileBeyondFourGibibytesIsReloadedWhole)
{
    // A sparse file: a header, 2,200,000 rows of which only the last is
    // written, and part of one more. Its size needs 33 bits.
    constexpr int64_t kRows = 2200000;
    constexpr int64_t kLastOffset = kResultsHeaderSize + kResultRowSize * (kRows - 1);
    static_assert(kLastOffset > 0x100000000);
    HANDLE file = CreateFileA(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    Bytes header = LayoutHeader();
    Bytes last = LayoutRow(kRows - 1);
    DWORD written = 0;
    LARGE_INTEGER at;
    at.QuadPart = kLastOffset + kResultRowSize + 100;
    bool made = WriteFile(file, header.data(), kHeader, &written, nullptr) &&
                SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    at.QuadPart = kLastOffset;
    made = made && SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
           WriteFile(file, last.data(), kRow, &written, nullptr);
    CloseHandle(file);
    if (!made) {
        DeleteFileA(path_.c_str());
        GTEST_SKIP() << "no room for a sparse file here";
    }

    MessageBoxRecorder boxes;
    boxes.answers = {IDYES};
    ASSERT_EQ(OfferReloadLastRun(nullptr), ReloadOffer::Accepted);
    int64_t lastIndex = 0;
    ASSERT_TRUE(ReloadResultsFile(nullptr, path_.c_str(), &lastIndex));
    EXPECT_EQ(lastIndex, kRows - 1);

    ResultRow out;
    ASSERT_EQ(ReadResultRow(kRows - 1, &out), 0);
    EXPECT_TRUE(SameRow(out, MakeRow(kRows - 1)));
    EXPECT_EQ(ReadResultRow(kRows, &out), -1);
    ReadResultRow(-1, nullptr);

    EXPECT_EQ(AppendResultRow(path_.c_str(), MakeRow(kRows)), kRows);
    ASSERT_EQ(ReadResultRow(kRows, &out), 0);
    EXPECT_TRUE(SameRow(out, MakeRow(kRows)));
    DiscardResultsFile();
}

}  // namespace

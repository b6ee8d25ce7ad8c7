// List positions of a record's items, and rebuilding a record from a bare
// item list (a results-file header or a CSV heading).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "logging/multilog.h"

namespace {

std::unique_ptr<MultilogRecord> RecordOf(std::initializer_list<MultilogItem> items)
{
    auto record = std::make_unique<MultilogRecord>();
    std::memset(record.get(), 0, sizeof *record);
    for (const MultilogItem& item : items) record->items[record->itemCount++] = item;
    return record;
}

}  // namespace

TEST(FindReplyPosition, CountsEveryItemTheInstrumentReturnsOrTheMathsEngineFills)
{
    // Parameter, equation, analogue output (no position), analogue input.
    auto record = RecordOf({{50, 1}, {10002, 0}, {30001, 0}, {20003, 0}});
    struct Case {
        int code, phase, position, index;
    };
    const Case cases[] = {
        {50, 1, 0, 0}, {10002, 0, 1, 1}, {30001, 0, 2, 2}, {20003, 0, 2, 3},
        {20003, 9, 2, 3},  // an analogue input matches whatever phase is asked
        {50, 2, -1, -7},   // a parameter needs its phase
        {51, 1, -1, -7},
        {10002, 4, -1, -7},
    };
    for (const Case& c : cases) {
        int index = -7;
        EXPECT_EQ(FindReplyPosition(*record, c.code, c.phase, &index), c.position) << c.code << "/" << c.phase;
        EXPECT_EQ(index, c.index) << c.code << "/" << c.phase;
        EXPECT_EQ(FindReplyPosition(*record, c.code, c.phase), c.position);
    }
    EXPECT_TRUE(HasMultilogItem(*record, 10002, 0));
    EXPECT_FALSE(HasMultilogItem(*record, 20003, 9));  // exact pairs only

    // Only the counted items take part, and a wild count reads no further than 60.
    record->itemCount = 2;
    EXPECT_EQ(FindReplyPosition(*record, 20003, 0), -1);
    EXPECT_FALSE(HasMultilogItem(*record, 20003, 0));
    record->itemCount = 0x7fffffff;
    EXPECT_EQ(FindReplyPosition(*record, 20003, 0), 2);
    EXPECT_EQ(FindReplyPosition(*record, 77, 1), -1);
    record->itemCount = -3;
    EXPECT_EQ(FindReplyPosition(*record, 50, 1), -1);
}

TEST(RebuildMultilogRecord, CountsWhatTheCatalogueKnowsAndKeepsPlaces)
{
    MultilogItemList list{};
    std::strcpy(list.name, "ignored");
    const MultilogItem items[] = {
        {2, 1},      // Watts PH1
        {74, 2},     // Voltage THD PH2
        {19, 4},     // Integrated Watts SUM1
        {99, 1},     // in range, no catalogue row: kept in place, not counted
        {10005, 0},  // equation
        {20003, 0},  // analogue input
        {30002, 0},  // analogue output
        {0, 0},      // empty
        {20055, 0},  // analogue number out of range: left out
        {5, 42},     // phase out of range: left out
        {-8, 1},     // negative code: left out
        {58, 5},     // Mechanical Speed (Hz) on NEU1
    };
    std::memcpy(list.items, items, sizeof items);
    auto record = std::make_unique<MultilogRecord>();
    std::memset(record.get(), 0xCD, sizeof *record);

    EXPECT_EQ(RebuildMultilogRecord(3, *record, list), 7);
    EXPECT_EQ(record->slot, 3);
    EXPECT_EQ(record->itemCount, 7);
    EXPECT_EQ(record->thdCount, 1);
    EXPECT_EQ(record->integratedCount, 1);
    EXPECT_EQ(record->equationCount, 1);
    EXPECT_EQ(record->vloInputCount, 1);
    EXPECT_EQ(record->vloOutputDefCount, 1);  // an output item counts as a definition
    EXPECT_EQ(record->excludedCount, 1);      // and as excluded
    EXPECT_EQ(record->peakCount + record->deviationCount + record->impedanceCount, 0);
    EXPECT_STREQ(record->name, "");
    const MultilogItem expected[] = {{2, 1},     {74, 2},     {19, 4}, {99, 1}, {10005, 0}, {20003, 0},
                                     {30002, 0}, {0, 0},      {0, 0},  {0, 0},  {0, 0},     {58, 5}};
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(record->items[i].code, expected[i].code) << i;
        EXPECT_EQ(record->items[i].phase, expected[i].phase) << i;
    }
    const int functions[] = {1, 58, 67, 0, 0, 0, 0, 0, 0, 0, 0, 52};
    for (size_t i = 0; i < std::size(functions); ++i) EXPECT_EQ(record->functionIndex[i], functions[i]) << i;
    EXPECT_TRUE(IsValidMultilogRecord(*record));

    // An empty list gives a record with nothing but its slot.
    MultilogItemList empty{};
    EXPECT_EQ(RebuildMultilogRecord(2, *record, empty), 0);
    auto zero = std::make_unique<MultilogRecord>();
    std::memset(zero.get(), 0, sizeof *zero);
    zero->slot = 2;
    EXPECT_EQ(std::memcmp(record.get(), zero.get(), sizeof *zero), 0);
}

// A rebuilt record counts what a run sends commands for (deviation and
// impedance items) as a committed one does, and takes each analogue input
// it names at scale 1 rather than 0, which would log every value as 0.
TEST(RebuildMultilogRecord, CountsWhatARunSendsForAndReadsInputsAtScaleOne)
{
    MultilogItemList list{};
    const MultilogItem items[] = {{84, 1}, {12, 2}, {62, 3}, {20005, 0}, {20017, 0}};
    std::memcpy(list.items, items, sizeof items);
    auto record = std::make_unique<MultilogRecord>();
    EXPECT_EQ(RebuildMultilogRecord(0, *record, list), 5);
    EXPECT_EQ(record->deviationCount, 1);
    EXPECT_EQ(record->impedanceCount, 1);
    EXPECT_EQ(record->peakCount, 1);
    EXPECT_EQ(record->vloInputCount, 2);
    for (int n : {5, 17}) {
        EXPECT_EQ(record->inputs[n].number, n);
        EXPECT_EQ(record->inputs[n].scale, 1.0);
    }
    EXPECT_EQ(record->inputs[4].number, 0);
    EXPECT_TRUE(IsValidMultilogRecord(*record));
}

TEST(MultilogRecordName, IsCutToItsField)
{
    auto record = std::make_unique<MultilogRecord>();
    std::memset(record.get(), 0, sizeof *record);
    const std::string longName(300, 'n');
    SetMultilogRecordName(*record, longName.c_str());
    EXPECT_EQ(std::string(record->name), longName.substr(0, kMultilogNameSize - 1));
    EXPECT_EQ(record->items[0].code, 0);  // nothing written past the name
    EXPECT_EQ(CurrentRecordName(0), "Current KZB&1");
    EXPECT_EQ(CurrentRecordName(3), "Current KZB&4");
}

// The value table's grid, cells and texts, without a window.
#include <gtest/gtest.h>

#include <cstring>

#include "logging/multilog.h"
#include "views/value_table.h"

namespace {

// Lays out a record's items in a grid and turns them into caption and value texts by plain
// function calls. The grid tests choose a shape for an item count and an area, then split it into
// cell rectangles; one of them uses the layout kept for record 2 of the global MultilogRecords.
// The text tests fill a zeroed record of their own and read back captions, values with units and
// the longest caption.
struct GridCase {
    int items, width, height;
    int columns, rows;
};

TEST(ValueGrid, ChoosesTheFirstShapeThatHoldsTheItems)
{
    // The rows include both sides of a step: 25 items still fit 5 x 5, while 26 need 6 x 5. A wide
    // area does not always get more columns than rows: 30 items give 6 x 5, but 37 give 6 x 7 and
    // 56 give 7 x 8. Turning the area swaps the two numbers.
    const GridCase cases[] = {
        {1, 400, 200, 1, 2},   {2, 400, 200, 1, 2},   {3, 400, 200, 2, 2},   {10, 400, 200, 4, 4},
        {25, 400, 200, 5, 5},  {26, 400, 200, 6, 5},  {30, 400, 200, 6, 5},  {30, 200, 400, 5, 6},
        {30, 300, 300, 5, 6},  // square counts as portrait
        {36, 400, 200, 6, 6},  {36, 200, 400, 6, 6},  {37, 400, 200, 6, 7},  {37, 200, 400, 7, 6},
        {48, 400, 200, 6, 8},  {48, 200, 400, 8, 6},  {56, 400, 200, 7, 8},  {56, 200, 400, 8, 7},
        {60, 400, 200, 8, 8},  {60, 200, 400, 8, 8},
    };
    for (const GridCase& c : cases) {
        const ValueGridShape shape = ChooseValueGrid(c.items, c.width, c.height);
        EXPECT_EQ(shape.columns, c.columns) << c.items << " items in " << c.width << " x " << c.height;
        EXPECT_EQ(shape.rows, c.rows) << c.items << " items in " << c.width << " x " << c.height;
    }
}

TEST(ValueGrid, CellsSplitEachGridCellIntoCaptionAndValue)
{
    // 30 items on 400 x 200: 6 columns of 66, 5 rows of 40.
    const ValueGridShape shape = ChooseValueGrid(30, 400, 200);
    const ValueCell first = ValueGridCell(0, shape, 400, 200);
    EXPECT_EQ(first.caption.left, 0);
    EXPECT_EQ(first.caption.top, 0);
    EXPECT_EQ(first.caption.right, 66);
    EXPECT_EQ(first.caption.bottom, 19);
    // The value keeps 2 pixels clear at the left and right of its cell. The 40 pixel row is halved
    // with a gap: the caption ends at 20 - 1 and the value starts at 20 + 1.
    EXPECT_EQ(first.value.left, 2);
    EXPECT_EQ(first.value.top, 21);
    EXPECT_EQ(first.value.right, 64);
    EXPECT_EQ(first.value.bottom, 40);
    // Item 13: column 1, row 2.
    const ValueCell thirteenth = ValueGridCell(13, shape, 400, 200);
    EXPECT_EQ(thirteenth.caption.left, 66);
    EXPECT_EQ(thirteenth.caption.top, 80);
    EXPECT_EQ(thirteenth.value.right, 130);
    EXPECT_EQ(thirteenth.value.bottom, 120);
    // One item fills the top half: caption over value, one column.
    const ValueCell single = ValueGridCell(0, ChooseValueGrid(1, 300, 200), 300, 200);
    EXPECT_EQ(single.caption.right, 300);
    EXPECT_EQ(single.value.bottom, 100);
}

TEST(ValueGrid, LayoutIsRedoneOnlyForANewArea)
{
    // The record is global, so it is copied here and put back at the end. The layout kept for it
    // is forgotten first, so that the first call has nothing to reuse.
    MultilogRecord saved = MultilogRecords[2];
    MultilogRecords[2].itemCount = 10;
    ForgetValueGrid(2);
    const RECT area{0, 0, 400, 200};
    EXPECT_TRUE(LayoutValueGrid(2, area));
    EXPECT_FALSE(LayoutValueGrid(2, area));
    const RECT cell = ValueCellRect(2, 5);  // 4 x 4: column 1, row 1
    // The rectangle is the value part of the cell: 100 + 2 across, and 50 + 25 + 1 down.
    EXPECT_EQ(cell.left, 102);
    EXPECT_EQ(cell.top, 76);
    EXPECT_TRUE(LayoutValueGrid(2, RECT{0, 0, 200, 400}));
    ForgetValueGrid(2);
    const RECT forgotten = ValueCellRect(2, 5);
    EXPECT_TRUE(IsRectEmpty(&forgotten));
    EXPECT_TRUE(LayoutValueGrid(2, area));
    ForgetValueGrid(2);
    MultilogRecords[2] = saved;
}

class ValueTexts : public ::testing::Test {
protected:
    void SetUp() override { std::memset(&record_, 0, sizeof record_); }

    int Add(int code, int phase, int function = 0)
    {
        const int i = record_.itemCount++;
        record_.items[i] = {code, phase};
        record_.functionIndex[i] = function;
        return i;
    }

    MultilogRecord record_;
};

TEST_F(ValueTexts, CaptionsNameEachKindOfItem)
{
    const int watts = Add(5, PhasePh2, 1);
    const int torque = Add(60, PhaseNeu1, 54);
    const int phph = Add(70, PhaseSum1, 46);
    const int equation = Add(kEquationCodeBase + 3, 0);
    const int namedInput = Add(kVloInputCodeBase + 4, 0);
    const int bareInput = Add(kVloInputCodeBase + 7, 0);
    const int bareOutput = Add(kVloOutputCodeBase + 2, 0);
    // An input's entry is found by its code less kVloInputCodeBase. A name wins over the number;
    // input 7 has an empty name from the zeroed record, so its caption falls back on the number.
    std::strcpy(record_.inputs[4].name, "Oil temp");
    record_.inputs[4].number = 4;
    record_.inputs[7].number = 7;
    EXPECT_EQ(ItemCaption(record_, watts, 0, nullptr), "Watts PH2");
    EXPECT_EQ(ItemCaption(record_, torque, 0, nullptr), "Torque");  // no channel for the mechanical values
    EXPECT_EQ(ItemCaption(record_, phph, 0, nullptr), "ph-ph RMS Voltage SUM1");
    EXPECT_EQ(ItemCaption(record_, phph, 2, nullptr), "Star-Delta ph-ph RMS Voltage SUM1");
    EXPECT_EQ(ItemCaption(record_, equation, 0, "Losses"), "Losses");
    EXPECT_EQ(ItemCaption(record_, namedInput, 0, nullptr), "Oil temp");
    EXPECT_EQ(ItemCaption(record_, bareInput, 0, nullptr), "VLO Input7");
    EXPECT_EQ(ItemCaption(record_, bareOutput, 0, nullptr), "VLO Output2");
}

TEST_F(ValueTexts, ValuesCarryTheirItemsUnit)
{
    const int volts = Add(3, PhasePh1, 14);
    const int power = Add(5, PhasePh1, 1);
    const int pf = Add(8, PhasePh1, 4);
    const int equation = Add(kEquationCodeBase + 1, 0);
    const int input = Add(kVloInputCodeBase + 2, 0);
    const int output = Add(kVloOutputCodeBase + 1, 0);
    std::strcpy(record_.inputs[2].unit, "degC");
    // Five significant digits are shown and the prefix joins the unit, so 1500 W reads 1.5000 kW.
    // Zero takes no prefix. An item without a unit keeps the space and any prefix, as in "500.00
    // m" and "2.0000 ".
    EXPECT_EQ(ValueCellText(230.5, ItemUnit(record_, volts)), "230.50 V");
    EXPECT_EQ(ValueCellText(1500, ItemUnit(record_, power)), "1.5000 kW");
    EXPECT_EQ(ValueCellText(0, ItemUnit(record_, power)), "0.0000 W");
    EXPECT_EQ(ValueCellText(0.5, ItemUnit(record_, pf)), "500.00 m");
    EXPECT_EQ(ValueCellText(2, ItemUnit(record_, equation)), "2.0000 ");
    EXPECT_EQ(ValueCellText(21, ItemUnit(record_, input)), "21.000 degC");
    EXPECT_EQ(ValueCellText(-3, ItemUnit(record_, output)), "-3.0000 V");
}

TEST_F(ValueTexts, LongestCandidateSizesForTheWidestChannel)
{
    Add(5, PhasePh1, 1);  // "Watts SUM2"
    EXPECT_EQ(LongestCaptionCandidate(record_, 0, nullptr), "Watts SUM2");
    Add(70, PhasePh1, 46);  // "ph-ph RMS Voltage SUM"
    EXPECT_EQ(LongestCaptionCandidate(record_, 0, nullptr), "ph-ph RMS Voltage SUM");
    // An equal length does not replace the earlier candidate.
    const char* names[] = {nullptr, nullptr, "abcdefghijklmnopqrstu"};
    // Names go by item position, not by equation code: this is the third item, so its name is at
    // index 2. That name has 21 characters, as many as the ph-ph caption; the next one has 22 and
    // wins.
    Add(kEquationCodeBase + 1, 0);
    EXPECT_EQ(LongestCaptionCandidate(record_, 0, names), "ph-ph RMS Voltage SUM");
    names[2] = "abcdefghijklmnopqrstuv";
    EXPECT_EQ(LongestCaptionCandidate(record_, 0, names), "abcdefghijklmnopqrstuv");
}

}  // namespace

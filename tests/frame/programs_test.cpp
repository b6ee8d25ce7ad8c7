// The stored programs: the list built from the instrument's reply, and the
// commands that store, recall and delete them.
#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "connect_fixture.h"
#include "link/connection.h"
#include "link/programs.h"

namespace {

using Rows = std::vector<std::string>;

Rows BuildRows(const std::vector<const char*>& lines)
{
    ProgramListBuilder builder;
    for (const char* line : lines) builder.AddLine(line);
    return builder.Finish();
}

std::string Placeholder(int program) { return std::to_string(program) + "\t \t "; }

TEST(ProgramList, StoredProgramsStandAtTheirNumbersAmongPlaceholders)
{
    Rows rows = BuildRows({"2,RUN A,01/02/16", "5,LOAD,03/04/16"});
    ASSERT_EQ(rows.size(), 99u);
    EXPECT_EQ(rows[0], Placeholder(1));
    EXPECT_EQ(rows[1], "2\tRUN A\t01/02/16");
    EXPECT_EQ(rows[2], Placeholder(3));
    EXPECT_EQ(rows[3], Placeholder(4));
    EXPECT_EQ(rows[4], "5\tLOAD\t03/04/16");
    EXPECT_EQ(rows[98], Placeholder(99));

    EXPECT_EQ(BuildRows({}), BuildRows({}));
    EXPECT_EQ(BuildRows({}).size(), 99u);
    EXPECT_EQ(BuildRows({})[0], Placeholder(1));
}

TEST(ProgramList, LinesKeepTheOrderReceived)
{
    Rows rows = BuildRows({"5,FIVE,d5", "3,THREE,d3"});
    EXPECT_EQ(rows[4], "5\tFIVE\td5");
    EXPECT_EQ(rows[5], "3\tTHREE\td3");  // the row for 3 stands at position 5
    EXPECT_EQ(rows[6], Placeholder(7));
    EXPECT_EQ(rows.size(), 99u);
}

TEST(ProgramList, GarbledLinesCannotBreakTheList)
{
    // No number: id 0, no placeholders; missing fields show blank.
    Rows rows = BuildRows({"junk", "2,ONLY NAME"});
    EXPECT_EQ(rows[0], "junk\t\t");
    EXPECT_EQ(rows[1], "2\tONLY NAME\t");
    EXPECT_EQ(rows[2], Placeholder(3));
    EXPECT_EQ(rows.size(), 99u);

    // A huge id adds rows only up to the highest program number.
    rows = BuildRows({"2147483647,BIG,x", "-5,NEG,x", "7,AFTER,x"});
    EXPECT_EQ(rows.size(), static_cast<size_t>(kHighestProgramNumber));
    EXPECT_EQ(rows[kHighestProgramNumber - 1], "2147483647\tBIG\tx");

    // A tab inside a field would shift the cells of the row.
    EXPECT_EQ(BuildRows({"1,A\tB,x"})[0], "1\tA B\tx");
}

class ProgramsTest : public ConnectFixture {
protected:
    void SetUp() override
    {
        INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&classes);
        list_ = CreateWindowExA(0, WC_LISTVIEWA, "", LVS_REPORT, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(list_, nullptr);
        AddProgramListColumns(list_);
        CurrentSlotIndex = 2;
    }
    void TearDown() override
    {
        DestroyWindow(list_);
        CurrentSlotIndex = 0;
        ConnectFixture::TearDown();
    }

    std::string Cell(int row, int column) { return ListViewCellText(list_, row, column); }

    HWND list_ = nullptr;
};

TEST_F(ProgramsTest, TheListShowsWhatTheCurrentInstrumentHolds)
{
    kzbsim::Instrument& sim = AddInstrument(2, SeriesKzb68, false);
    sim.SetStoredProgram(2, "RUN A", "01/02/16");
    sim.SetStoredProgram(5, "LOAD", "03/04/16");
    FillProgramList(list_);
    ASSERT_EQ(SendMessageA(list_, LVM_GETITEMCOUNT, 0, 0), 99);
    EXPECT_EQ(Cell(1, 0), "2");
    EXPECT_EQ(Cell(1, 1), "RUN A");
    EXPECT_EQ(Cell(1, 2), "01/02/16");
    EXPECT_EQ(Cell(4, 1), "LOAD");
    EXPECT_EQ(Cell(98, 0), "99");
    EXPECT_EQ(sim.Commands(), std::vector<std::string>{"progra,files?"});
    EXPECT_EQ(InstrumentSlots[2].linkOpen, 0);
}

TEST_F(ProgramsTest, CommandsReachTheCurrentInstrument)
{
    kzbsim::Instrument& sim = AddInstrument(2, SeriesKzb68);
    StoreProgram(7);
    EXPECT_TRUE(sim.WaitForCommands(1));
    EXPECT_EQ(sim.StoredProgramIds(), std::vector<int>{7});
    RecallProgram(7);
    DeleteProgram(7);
    RecallDefaultProgram();
    EXPECT_TRUE(sim.WaitForCommands(4));
    EXPECT_EQ(sim.Commands(),
              (std::vector<std::string>{"progra,store,7", "progra,recall,7", "progra,delete,7", "progra,recall,0"}));
    EXPECT_TRUE(sim.StoredProgramIds().empty());
    EXPECT_EQ(InstrumentSlots[2].linkOpen, 0);
}

}  // namespace

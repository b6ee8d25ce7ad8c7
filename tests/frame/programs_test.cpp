// The stored programs: the list built from the instrument's reply, and the
// commands that store, recall and delete them.
#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/control_ids.h"
#include "connect_fixture.h"
#include "link/connect_ids.h"
#include "link/connection.h"
#include "link/programs.h"

namespace {

using Rows = std::vector<std::string>;
using Texts = std::vector<std::string>;

std::vector<ProgramRow> BuildProgramRows(const std::vector<const char*>& lines)
{
    ProgramListBuilder builder;
    for (const char* line : lines) builder.AddLine(line);
    return builder.Finish();
}

// The rows' texts.
Rows BuildRows(const std::vector<const char*>& lines)
{
    Rows rows;
    for (const ProgramRow& row : BuildProgramRows(lines)) rows.push_back(row.text);
    return rows;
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

// Each row keeps the number of the program it shows, wherever it stands: the
// buttons act on that number, not on the row's position.
TEST(ProgramList, EachRowKeepsItsProgramNumber)
{
    struct Case {
        const char* what;
        std::vector<const char*> lines;
        std::vector<std::pair<size_t, int>> expected;  // row position, program number
        size_t rows;
    };
    const Case cases[] = {
        {"in order", {"2,A,d", "5,B,d"}, {{0, 1}, {1, 2}, {2, 3}, {4, 5}, {5, 6}, {98, 99}}, 99},
        {"out of order", {"5,B,d", "3,A,d"}, {{4, 5}, {5, 3}, {6, 7}, {98, 99}}, 99},
        {"twice", {"3,A,d", "3,AGAIN,d"}, {{2, 3}, {3, 3}, {4, 5}}, 99},
        {"above the shown numbers", {"150,HIGH,d"}, {{98, 99}, {148, 149}, {149, 150}}, 150},
        // Rows whose id is no program number act on nothing.
        {"no number", {"junk", "-5,NEG,d", "0,ZERO,d", "2,B,d"}, {{0, 0}, {1, 0}, {2, 0}, {3, 2}, {4, 5}}, 99},
        {"beyond the highest number", {"5000,BIG,d"}, {{998, 0}}, static_cast<size_t>(kHighestProgramNumber)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<ProgramRow> rows = BuildProgramRows(c.lines);
        ASSERT_EQ(rows.size(), c.rows);
        for (const auto& [position, program] : c.expected) EXPECT_EQ(rows[position].program, program) << position;
    }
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
        if (dialog_) DestroyWindow(dialog_);
        if (owner_) DestroyWindow(owner_);
        DestroyWindow(list_);
        CurrentSlotIndex = 0;
        ConnectFixture::TearDown();
    }

    std::string Cell(int row, int column) { return ListViewCellText(list_, row, column); }

    // The dialog over an owner window, as the main window opens it; it lists
    // the current instrument's programs at once.
    HWND OpenDialog()
    {
        owner_ = CreateWindowExA(0, "STATIC", "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        dialog_ = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_PROGRAMS), owner_,
                                     ProgramsDlgProc, 0);
        EXPECT_NE(dialog_, nullptr);
        return dialog_;
    }
    void Press(int button) { SendMessageA(dialog_, WM_COMMAND, button, 0); }
    void SelectRow(int row)
    {
        HWND list = GetDlgItem(dialog_, IDC_PROGRAMS_LIST);
        ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
        ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    // Whether the dialog asked its owner to read the configuration (kReadKzbButton).
    bool OwnerAskedToRead()
    {
        MSG message;
        bool asked = false;
        while (PeekMessageA(&message, owner_, WM_COMMAND, WM_COMMAND, PM_REMOVE))
            asked = asked || message.wParam == kReadKzbButton;
        return asked;
    }

    HWND list_ = nullptr;
    HWND owner_ = nullptr;
    HWND dialog_ = nullptr;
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
    // The simulator records a command before it acts on it.
    for (int i = 0; i < 200 && sim.StoredProgramIds().empty(); ++i) Sleep(50);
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

// The instrument's list with odd entries: out of order, one id twice, one id
// above the shown numbers. Each button acts on the program the selected row
// shows, whatever its position.
TEST_F(ProgramsTest, ButtonsActOnTheProgramOfTheSelectedRow)
{
    kzbsim::Instrument& sim = AddInstrument(2, SeriesKzb68, false);
    sim.SetReply("progra,files?", "5,FIVE,d5\r\n3,THREE,d3\r\n3,AGAIN,d3\r\n150,HIGH,d150\r\n");
    ASSERT_NE(OpenDialog(), nullptr);
    HWND list = GetDlgItem(dialog_, IDC_PROGRAMS_LIST);
    ASSERT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 150);
    ASSERT_EQ(ListViewCellText(list, 5, 1), "THREE");
    ASSERT_EQ(ListViewCellText(list, 6, 1), "AGAIN");
    ASSERT_EQ(ListViewCellText(list, 149, 1), "HIGH");

    struct Case {
        int button;
        int row;
        const char* command;
    };
    const Case cases[] = {
        {IDC_PROGRAMS_SAVE, 5, "progra,store,3"},    {IDC_PROGRAMS_DELETE, 6, "progra,delete,3"},
        {IDC_PROGRAMS_RECALL, 5, "progra,recall,3"}, {IDC_PROGRAMS_SAVE, 149, "progra,store,150"},
        {IDC_PROGRAMS_RECALL, 7, "progra,recall,8"},  // a placeholder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        sim.ClearReceived();
        SelectRow(c.row);
        Press(c.button);
        const bool recall = c.button == IDC_PROGRAMS_RECALL;
        // Store and Delete list the programs again; Recall has the owner read
        // the configuration instead.
        const Texts expected = recall ? Texts{c.command} : Texts{c.command, "progra,files?"};
        EXPECT_TRUE(sim.WaitForCommands(expected.size()));
        EXPECT_EQ(sim.Commands(), expected);
        EXPECT_EQ(OwnerAskedToRead(), recall);
        EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 150);
    }
}

TEST_F(ProgramsTest, WithoutASelectionOnlyLoadDefaultActs)
{
    kzbsim::Instrument& sim = AddInstrument(2, SeriesKzb68, false);
    sim.SetStoredProgram(2, "RUN A", "01/02/16");
    ASSERT_NE(OpenDialog(), nullptr);
    sim.ClearReceived();
    for (int button : {IDC_PROGRAMS_SAVE, IDC_PROGRAMS_RECALL, IDC_PROGRAMS_DELETE}) Press(button);
    EXPECT_FALSE(OwnerAskedToRead());
    // Each action has a connection of its own, taken in turn: anything the
    // buttons above had sent would come first.
    Press(IDC_PROGRAMS_DEFAULT);
    SelectRow(1);
    Press(IDC_PROGRAMS_DELETE);
    EXPECT_TRUE(sim.WaitForCommands(3));
    EXPECT_EQ(sim.Commands(), (Texts{"progra,recall,0", "progra,delete,2", "progra,files?"}));
    EXPECT_FALSE(OwnerAskedToRead());
    EXPECT_TRUE(sim.StoredProgramIds().empty());
}

// An instrument that never ends its list (no empty line) holds the listing
// only so long: fast chatter meets the bound on lines, slow chatter the bound
// on time (shortened here; the line bound alone would take 50 s).
TEST_F(ProgramsTest, AnEndlessListEndsTheListingAnyway)
{
    struct Case {
        const char* what;
        int pauseMs;
        DWORD timeLimitMs;
    };
    for (const Case& c : {Case{"fast", 0, kProgramListTimeLimitMs}, Case{"slow", 50, 2000}}) {
        SCOPED_TRACE(c.what);
        kzbsim::Instrument& sim = AddInstrument(2, SeriesKzb68, false);
        sim.SetFault(kzbsim::Fault::Chatter, c.pauseMs, "7,LOOP,01/02/16\r\n");
        const ULONGLONG start = GetTickCount64();
        const std::vector<ProgramRow> rows = ReadProgramList(InstrumentSlots[2], c.timeLimitMs);
        EXPECT_LT(GetTickCount64() - start, 20000u);
        ASSERT_GE(rows.size(), 7u);
        EXPECT_EQ(rows[6].text, "7\tLOOP\t01/02/16");
        EXPECT_LE(rows.size(), static_cast<size_t>(kHighestProgramNumber));
        EXPECT_EQ(InstrumentSlots[2].linkOpen, 0);
    }
}

}  // namespace

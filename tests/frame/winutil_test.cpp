// Window, list-view and drawing utilities.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <cstring>
#include <string>

#include "frame/controls.h"
#include "base/winutil.h"
#include "base/worker_stop.h"
#include "support/test_env.h"

namespace {

TEST(IsPointInsideRect, EdgesCountAsOutside)
{
    struct Case {
        int x, y;
        bool inside;
    };
    // The rectangle runs from 0 to 10 both ways and all four edges are strict, so 1 and 9 are the
    // outermost whole coordinates inside. PtInRect differs: it counts the left and top edges as
    // inside.
    const Case cases[] = {{5, 5, true}, {0, 5, false}, {10, 5, false}, {5, 0, false}, {5, 10, false},
                          {1, 1, true}, {9, 9, true},  {-1, 5, false}, {5, 11, false}};
    for (const Case& c : cases) EXPECT_EQ(IsPointInsideRect(c.x, c.y, 0, 0, 10, 10), c.inside) << c.x << "," << c.y;
}

TEST(CenteredPosition, OverAParentKeptOnScreenElseOnAnEightPixelGrid)
{
    const RECT parent{100, 50, 500, 350};
    // The parent's centre is (300, 200); taking off half of 200 by 100 gives (200, 150).
    POINT p = CenteredPosition(200, 100, &parent, 1280, 800);
    EXPECT_EQ(p.x, 200);
    EXPECT_EQ(p.y, 150);
    // Pushed back onto the screen at the left and top, and at the right and bottom.
    const RECT corner{-300, -300, 0, 0};
    // Centring alone would give (-250, -200), so both coordinates are raised to 0.
    p = CenteredPosition(200, 100, &corner, 1280, 800);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    const RECT farAway{1200, 700, 1400, 900};
    // Centring alone would give (1200, 750); the limits are 1280 - 200 = 1080 and 800 - 100 = 700.
    p = CenteredPosition(200, 100, &farAway, 1280, 800);
    EXPECT_EQ(p.x, 1080);
    EXPECT_EQ(p.y, 700);
    // Wider than the screen: its left edge goes off screen.
    p = CenteredPosition(1500, 100, &parent, 1280, 800);
    // Centring gives 300 - 750 = -450. The left limit lifts that to 0, then the right limit pulls
    // it to -220, so the right limit has to be applied last.
    EXPECT_EQ(p.x, 1280 - 1500);
    // Without a parent: x on a multiple of 8.
    p = CenteredPosition(301, 101, nullptr, 1280, 800);
    // By integer division 979 / 2 = 489, plus 4 is 493, and 493 / 8 * 8 = 488. Only x is rounded
    // to the grid; y stays at 699 / 2 = 349.
    EXPECT_EQ(p.x, (((1280 - 301) / 2 + 4) / 8) * 8);
    EXPECT_EQ(p.y, (800 - 101) / 2);
}

TEST(SplitRowCells, TabsSeparateCellsWhichAreBounded)
{
    EXPECT_EQ(SplitRowCells("a\tb\tc"), (std::vector<std::string>{"a", "b", "c"}));
    // Each tab starts a new cell, so a trailing tab leaves an empty last one. Empty text is still
    // one empty cell, while null gives no cells.
    EXPECT_EQ(SplitRowCells("a\t\tc\t"), (std::vector<std::string>{"a", "", "c", ""}));
    EXPECT_EQ(SplitRowCells(""), (std::vector<std::string>{""}));
    EXPECT_TRUE(SplitRowCells(nullptr).empty());

    // An over-long cell is cut, and the next cell stays in its own column.
    std::string longCell(300, 'x');
    auto cells = SplitRowCells((longCell + "\tnext").c_str());
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0], std::string(kListCellChars, 'x'));
    EXPECT_EQ(cells[1], "next");

    std::string many;
    // Seventy numbers, each with a tab after it, would make 71 cells. Counting starts at 0, so a
    // last cell of "59" means that 60 were kept and the rest dropped.
    for (int i = 0; i < 70; ++i) many += std::to_string(i) + "\t";
    cells = SplitRowCells(many.c_str());
    ASSERT_EQ(cells.size(), static_cast<size_t>(kListRowMaxCells));
    EXPECT_EQ(cells.back(), "59");
}

// Gives each test its own hidden list view in report mode with four columns, one more than the
// widest row used here. Cells and counts are read back from the control itself, so the tests check
// what it really stores.
class ListViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registers the list-view window class; creating the control can fail without it.
        INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&classes);
        list_ = CreateWindowExA(0, WC_LISTVIEWA, "", WS_POPUP | LVS_REPORT, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                                nullptr);
        // A failure here skips the test body, but TearDown still runs.
        ASSERT_NE(list_, nullptr);
        for (int c = 0; c < 4; ++c) {
            LVCOLUMNA column{};
            column.mask = LVCF_WIDTH;
            column.cx = 80;
            SendMessageA(list_, LVM_INSERTCOLUMNA, c, reinterpret_cast<LPARAM>(&column));
        }
    }
    void TearDown() override { DestroyWindow(list_); }

    std::string Cell(int row, int column) { return ListViewCellText(list_, row, column); }
    int Count() { return static_cast<int>(SendMessageA(list_, LVM_GETITEMCOUNT, 0, 0)); }

    HWND list_ = nullptr;
};

TEST_F(ListViewTest, RowsAreSplitIntoCellsAndCarryTheirData)
{
    EXPECT_EQ(AppendListViewRow(list_, "one\t1.5\tV", 11, false), 0);
    EXPECT_EQ(AppendListViewRow(list_, "two\t\tA", 22, false), 1);
    // Inserting at 0 moves "one" to row 1 and "two" to row 2, and their data must move along: row
    // 2 then answers 22.
    EXPECT_EQ(InsertListViewRow(list_, 0, "zero", 33, false), 0);
    ASSERT_EQ(Count(), 3);
    EXPECT_EQ(Cell(0, 0), "zero");
    EXPECT_EQ(Cell(1, 0), "one");
    EXPECT_EQ(Cell(1, 1), "1.5");
    EXPECT_EQ(Cell(1, 2), "V");
    EXPECT_EQ(Cell(2, 1), "");
    EXPECT_EQ(Cell(2, 2), "A");
    EXPECT_EQ(GetListViewItemData(list_, 2), 22);
    // Row 5 is past the end of three rows; the answer is -1, as it is for a missing selection.
    EXPECT_EQ(GetListViewItemData(list_, 5), -1);

    std::string longCell(200, 'y');
    int row = AppendListViewRow(list_, (longCell + "\tafter").c_str(), 44, false);
    EXPECT_EQ(Cell(row, 0), std::string(kListCellChars, 'y'));
    EXPECT_EQ(Cell(row, 1), "after");

    ClearListView(list_);
    EXPECT_EQ(Count(), 0);
    ClearListView(list_);  // an empty list stays empty
}

TEST_F(ListViewTest, SelectedRowDataOrMinusOneWithoutSelection)
{
    AppendListViewRow(list_, "a", 7, false);
    AppendListViewRow(list_, "b", 8, false);
    EXPECT_EQ(GetListViewItemData(list_, -1), -1);
    // Row -1 asks for the selected row. Adding rows selects none, so the state is set by message;
    // stateMask names the bits that the message may change.
    LVITEMA state{};
    state.stateMask = LVIS_SELECTED;
    state.state = LVIS_SELECTED;
    SendMessageA(list_, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
    EXPECT_EQ(GetListViewItemData(list_, -1), 8);
}

TEST_F(ListViewTest, CallbackRowsKeepTheirDataOnly)
{
    // With the last argument true the text may be null. The row is still added at index 0 and its
    // data can be read.
    EXPECT_EQ(AppendListViewRow(list_, nullptr, 99, true), 0);
    EXPECT_EQ(GetListViewItemData(list_, 0), 99);
}

TEST(GetEditLine, ReadsTheFirstLineBoundedAndTerminated)
{
    // ES_MULTILINE makes the line break split the text in two; only the ten characters before it
    // are expected.
    HWND edit = CreateWindowExA(0, "Edit", "first line\r\nsecond", WS_POPUP | ES_MULTILINE, 0, 0, 300, 100, nullptr,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    char buffer[64];
    // The filler exposes a missing terminator: the comparison would run on into the z's.
    // EM_GETLINE itself adds none.
    std::memset(buffer, 'z', sizeof buffer);
    EXPECT_EQ(GetEditLine(edit, buffer, sizeof buffer), 10);
    EXPECT_STREQ(buffer, "first line");
    char small[6];
    std::memset(small, 'z', sizeof small);
    // Six bytes hold five characters and the terminator, and the count returned leaves the
    // terminator out.
    EXPECT_EQ(GetEditLine(edit, small, sizeof small), 5);
    EXPECT_STREQ(small, "first");
    SetWindowTextA(edit, "");
    // The buffer still holds "first line" from the call above, so an empty line must write a
    // terminator too.
    EXPECT_EQ(GetEditLine(edit, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    DestroyWindow(edit);
}

TEST(CreateFittedFont, ShrinksUntilTheTextFitsAndEndsAtHeightZero)
{
    HDC dc = GetDC(nullptr);
    // A negative lfHeight gives the character height without internal leading, hence -20 for a
    // rectangle 20 high.
    auto heightOf = [](HFONT font) {
        LOGFONTA description{};
        GetObjectA(font, sizeof description, &description);
        return description.lfHeight;
    };
    HFONT roomy = CreateFittedFont(dc, nullptr, "Hi", RECT{0, 0, 400, 20}, 0, false, "Arial");
    EXPECT_EQ(heightOf(roomy), -20);
    DeleteObject(roomy);
    // No height fits a width of one pixel, so the search must stop at 0 instead of going on. A
    // font is still returned, and the caller deletes it like the first.
    HFONT none = CreateFittedFont(dc, nullptr, "Phase Angle Reference", RECT{0, 0, 1, 20}, 0, true, nullptr);
    EXPECT_EQ(heightOf(none), 0);
    DeleteObject(none);
    ReleaseDC(nullptr, dc);
}

TEST(CIcon, OwnsCopiesAndGivesUpItsIcon)
{
    // LoadIcon returns a shared icon that must not be destroyed; the copy is one that CIcon may
    // own and destroy.
    HICON raw = CopyIcon(LoadIconA(nullptr, IDI_APPLICATION));
    ASSERT_NE(raw, nullptr);
    CIcon icon(raw);
    EXPECT_EQ(icon.GetHandle(), raw);
    // Destroying the old icon before copying would lose the source here, so the very same handle
    // must remain.
    icon = icon;  // assigned to itself it keeps its icon
    EXPECT_EQ(icon.GetHandle(), raw);

    // A copy needs its own icon, or two objects would destroy the same handle.
    CIcon copy(icon);
    EXPECT_NE(copy.GetHandle(), nullptr);
    EXPECT_NE(copy.GetHandle(), raw);

    // Detach hands ownership to the caller and leaves the object empty. Attach below takes the
    // icon back, so that Destroy can free it.
    HICON given = icon.Detach();
    EXPECT_EQ(given, raw);
    EXPECT_EQ(icon.GetHandle(), nullptr);
    EXPECT_FALSE(icon.Destroy());  // nothing left to destroy
    EXPECT_TRUE(icon.Attach(given));
    EXPECT_TRUE(icon.Destroy());
    EXPECT_EQ(icon.GetHandle(), nullptr);

    CIcon empty;
    EXPECT_EQ(empty.CopyFrom(CIcon()), nullptr);
}

}  // namespace

namespace {

TEST(FillAroundRect, PaintsOnlyTheFrameAroundTheInnerAreas)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    // A class background may be a system colour index plus one instead of a real brush.
    // ClassBackgroundBrush has to turn it into the system's own brush, which is shared and not
    // deleted here.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "PellucorFillTest";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 40, 40, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(ClassBackgroundBrush(window), GetSysColorBrush(COLOR_BTNFACE));

    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // The bitmap is made from the screen's DC because a new memory DC holds a monochrome bitmap,
    // and one compatible with that would have no colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 40, 20);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, 40, 20};
    // Black marks whatever the call leaves alone, so painted and unpainted pixels can be told
    // apart.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // Pixels read back hold the nearest colour the device can show, so the expected values are
    // converted the same way.
    const COLORREF face = GetNearestColor(dc, GetSysColor(COLOR_BTNFACE));
    const COLORREF black = GetNearestColor(dc, RGB(0, 0, 0));

    // Two inner areas side by side: the gap between them stays unpainted too.
    RECT first{5, 5, 15, 15};
    RECT second{25, 5, 35, 15};
    FillAroundRect(window, dc, all, first, &second);
    EXPECT_EQ(GetPixel(dc, 1, 1), face);
    EXPECT_EQ(GetPixel(dc, 38, 10), face);
    EXPECT_EQ(GetPixel(dc, 10, 18), face);
    // The points at x 10 and 30 lie in the inner areas and x 20 in the gap from 15 to 25; all
    // three must still be black.
    EXPECT_EQ(GetPixel(dc, 10, 10), black);
    EXPECT_EQ(GetPixel(dc, 20, 10), black);
    EXPECT_EQ(GetPixel(dc, 30, 10), black);

    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    DestroyWindow(window);
}

TEST(SetMenuItemsGreyed, GreysAndEnablesTheItemsKeepingOneGreyWhenAsked)
{
    HWND window = CreateWindowA("Static", "menus", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    HMENU bar = CreateMenu();
    for (UINT id : {101u, 102u, 103u, 104u}) AppendMenuA(bar, MF_STRING, id, "item");
    // The window now owns the menu and destroys it along with itself, so there is no DestroyMenu.
    SetMenu(window, bar);
    auto greyed = [bar](UINT id) { return (GetMenuState(bar, id, MF_BYCOMMAND) & MF_GRAYED) != 0; };
    const UINT items[] = {101, 102, 103};
    SetMenuItemsGreyed(window, items, true);
    EXPECT_TRUE(greyed(101) && greyed(102) && greyed(103));
    EXPECT_FALSE(greyed(104)) << "only the items named";
    // Item 102 is in the list but is also named as the exception, so only 101 and 103 are enabled.
    SetMenuItemsGreyed(window, items, false, 102);
    EXPECT_FALSE(greyed(101));
    EXPECT_TRUE(greyed(102)) << "kept grey";
    EXPECT_FALSE(greyed(103));
    DestroyWindow(window);
}

TEST(ClientHeightOnce, MeasuresTheControlOnceItExists)
{
    // Zero in the cache means not measured yet. A null window leaves it at zero, so the next call
    // can still measure.
    int cache = 0;
    EXPECT_EQ(ClientHeightOnce(cache, nullptr), 0) << "not there yet: asked again later";
    HWND title = CreateWindowA("Static", "title", WS_POPUP, 0, 0, 100, 24, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(ClientHeightOnce(cache, title), 24);
    // The control is now 40 high, but the stored 24 is returned without measuring again.
    MoveWindow(title, 0, 0, 100, 40, FALSE);
    EXPECT_EQ(ClientHeightOnce(cache, title), 24) << "kept";
    DestroyWindow(title);
}

// A worker that ends, and one that outlasts the wait; with a window, the
// wait keeps the thread's messages flowing and the top-level window takes
// no input meanwhile.
TEST(StopWorker, BoundedWaitThatKeepsTheWindowAlive)
{
    // Static, because the thread and timer functions are lambdas turned into plain function
    // pointers, which cannot capture anything.
    static std::atomic<bool> finish{false};
    auto start = [] {
        return CreateThread(
            nullptr, 0, [](LPVOID) -> DWORD {
                while (!finish.load()) Sleep(5);
                return 0;
            },
            nullptr, 0, nullptr);
    };
    HWND root = CreateWindowA("Static", "root", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowA("Static", "child", WS_CHILD, 0, 0, 50, 20, root, nullptr, nullptr, nullptr);

    finish = false;
    HANDLE thread = start();
    EXPECT_TRUE(WorkerRuns(thread));
    // The flag is still false, so the worker must outlast the 100 ms. The handle stays set, which
    // lets the second call wait for the same thread.
    EXPECT_FALSE(StopWorker(thread, 100, nullptr)) << "still running";
    EXPECT_NE(thread, nullptr) << "its handle is kept";

    // While the wait pumps, a posted message arrives; the window is disabled
    // then and enabled again after.
    static bool rootEnabledDuringWait = true;
    static HWND probeRoot = nullptr;
    probeRoot = root;
    // The timer runs only if this thread dispatches messages, and it alone lets the worker end. A
    // wait that did not pump would use up its 20 seconds and fail.
    SetTimer(child, 1, 10, [](HWND window, UINT, UINT_PTR id, DWORD) {
        rootEnabledDuringWait = IsWindowEnabled(probeRoot) != 0;
        finish = true;
        KillTimer(window, id);
    });
    // The child is passed but the root is checked: StopWorker has to find the top-level window
    // itself.
    EXPECT_TRUE(StopWorker(thread, 20000, child));
    EXPECT_EQ(thread, nullptr) << "ended: its handle closed";
    EXPECT_TRUE(finish.load()) << "the timer came while the wait went on";
    EXPECT_FALSE(rootEnabledDuringWait);
    EXPECT_TRUE(IsWindowEnabled(root));
    // The handle is null by now, which counts as not running.
    EXPECT_FALSE(WorkerRuns(thread));
    DestroyWindow(root);
}

}  // namespace

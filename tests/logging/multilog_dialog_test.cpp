// The multilog selection dialog under a real display, run modally on the
// test thread and driven from a second thread through window messages the
// way an operator would: ticks, list rows, UP and DOWN, the instrument
// switch, the store menu, OK and Cancel. The instruments are slots with a
// series code and a configuration object: the dialog needs no wire.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/settings.h"
#include "base/strings.h"
#include "config/instrument_config.h"
#include "kzbsim/program_settings.h"
#include "link/slots.h"
#include "logging/equation_store.h"
#include "logging/multilog.h"
#include "logging/multilog_dialog.h"
#include "logging/multilog_ids.h"
#include "logging/multilog_rules.h"
#include "logging/multilog_setup.h"
#include "logging/vlo_dialogs.h"
#include "logging/vlo_ids.h"
#include "link/lan.h"
#include "link/link.h"
#include "kzbsim/kzbsim.h"
#include "support/test_env.h"

// This operator and PrintTo stand outside the anonymous namespace because argument-dependent
// lookup from std::vector's comparison and from gtest's printer searches the namespace of
// MultilogItem. Inside the anonymous namespace the vector comparisons below would not find them.
bool operator==(const MultilogItem& a, const MultilogItem& b) { return a.code == b.code && a.phase == b.phase; }
// Lets a failed vector comparison show readable items: code 2 at phase 1 prints as {2,1}.
void PrintTo(const MultilogItem& item, std::ostream* os) { *os << "{" << item.code << "," << item.phase << "}"; }

namespace {

// Function codes as they are stored in a record's items. They are not the function's row in the
// catalogue: RMS Voltage has code 50 but function index 14.
constexpr int kWatts = 2, kRmsVoltage = 50, kFrequency = 1, kEfficiency = 16, kImpedance = 12;
constexpr int kIntegratedWatts = 19, kVoltageThd = 74, kVoltageRmsDeviation = 84;

// The catalogue id doubles as the control id of the tick box in the dialog, which is why Box can
// hand it straight to GetDlgItem.
int Id(int code, int phase) { return FindCatalogueId(code, phase); }

// Polls until done() holds or 20 s have passed.
template <typename Done>
bool WaitFor(Done done)
{
    // 400 rounds of 50 ms give the 20 s, to which the time spent in done() itself is added.
    for (int i = 0; i < 400; ++i) {
        if (done()) return true;
        Sleep(50);
    }
    // One more check after the last sleep, so that a condition met during the final 50 ms still
    // counts.
    return done();
}

std::string WindowText(HWND window)
{
    char text[256] = "";
    // For a window of the same process this sends WM_GETTEXT, so a call from the driver thread
    // waits until the window's own thread answers. Text past 255 characters is cut, and a failed
    // call leaves the empty string.
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// A visible dialog of this process with that caption.
HWND FindDialog(const char* caption)
{
    // Holds the window found by the latest poll. The return tests visibility again, because after
    // a timeout it may still name a dialog that exists but was not shown; such a dialog yields
    // null.
    HWND found = nullptr;
    WaitFor([&] {
        found = FindOwnWindow("#32770", caption);
        return found && IsWindowVisible(found);
    });
    return found && IsWindowVisible(found) ? found : nullptr;
}

using Records = std::unique_ptr<MultilogRecord[]>;

// The array is zeroed as raw memory, padding included, because the tests compare whole records
// with memcmp. Each record then gets its own index as slot, the one field that is not zero in an
// empty record.
Records NewRecords()
{
    Records records(new MultilogRecord[kMultilogSlotCount]);
    std::memset(records.get(), 0, sizeof(MultilogRecord) * kMultilogSlotCount);
    for (int k = 0; k < kMultilogSlotCount; ++k) records[k].slot = k;
    return records;
}

// Reads in blocks of 4096 bytes until fread returns 0. A file that cannot be opened gives an empty
// vector, the same as an empty file.
std::vector<unsigned char> ReadFileBytes(const std::string& path)
{
    std::vector<unsigned char> bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        unsigned char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(file);
    }
    return bytes;
}

// Run opens the dialog modally on the test thread while a driver thread works it. A message sent
// from the driver is handled on the dialog's thread and returns when the handler is done, so the
// result can be read on the next line. A command that opens a modal prompt has to be posted
// instead: sent, it would not return until the prompt closed, and the driver could not answer the
// prompt.
class SelectionDialog : public testing::Test {
protected:
    void SetUp() override
    {
        // The override is set before ResolveDataFolder so that DataFolder, and with it the
        // multilog and equation stores, lies in a temporary folder. TearDown lifts the override
        // and resolves again in the same order.
        SetLocalAppDataOverride(MakeTempFolder("mldialog").c_str());
        ResolveDataFolder();
        CreateFolderPathFromString(std::string(DataFolder) + "\\");
        INITCOMMONCONTROLSEX classes{};
        classes.dwSize = sizeof classes;
        classes.dwICC = ICC_LISTVIEW_CLASSES;
        // The list view class and the panel class must both be registered before the dialog is
        // created, since a dialog template that names an unknown window class normally fails to
        // open.
        InitCommonControlsEx(&classes);
        RegisterPanelClass(GetModuleHandleA(nullptr));
        for (int k = 0; k < kSlotCount; ++k) {
            // The pointers are kept here so that TearDown can put them back; Connect later
            // overwrites them with pointers into configs_.
            savedConfigs_[k] = SlotConfigs[k];
            InstrumentSlots[k] = InstrumentSlot{};
        }
        // The dialog updates this global as the operator switches instruments, so without the
        // reset one test's last instrument would be the first one shown in the next test.
        SelectionSlotIndex = 0;
        records = NewRecords();
    }
    void TearDown() override
    {
        for (int k = 0; k < kSlotCount; ++k) {
            // SlotConfigs holds plain pointers to objects that configs_ owns. They are replaced
            // here, before the fixture is destroyed, or the global would be left pointing at freed
            // configurations.
            SlotConfigs[k] = savedConfigs_[k];
            InstrumentSlots[k] = InstrumentSlot{};
        }
        SetLocalAppDataOverride(nullptr);
        ResolveDataFolder();
    }

    // Slot k holds a connected three-phase instrument of the series whose
    // wiring and efficiency settings offer the SUM efficiency values or not.
    void Connect(int k, uint32_t series, bool sumEfficiency = true)
    {
        InstrumentSlot& slot = InstrumentSlots[k];
        slot.connected = 1;
        slot.seriesCode = series;
        slot.phaseCount = 3;
        // Connecting the same slot again frees the configuration made before, and the slot points
        // at the new one from the last line on. For that reason Connect is called between runs and
        // not while a dialog is open.
        configs_[k] = kzbsim::NewProgramConfig(static_cast<int>(series));
        // The wiring is the same in both cases; the efficiency setting alone decides, with 4 to
        // offer the SUM efficiency values and 0 to withhold them.
        const int32_t wiring = 3, efficiency = sumEfficiency ? 4 : 0;
        configs_[k]->SetValueFromInt(82, &wiring);
        configs_[k]->SetValueFromInt(93, &efficiency);
        SlotConfigs[k] = configs_[k].get();
    }

    // Opens the dialog on records on this thread; script acts on it from
    // another thread and must end it. Returns the dialog's result.
    INT_PTR Run(const std::function<void(HWND)>& script)
    {
        // Worked out on the test thread before the driver starts. It is the title of the
        // instrument shown first, which depends on SelectionSlotIndex, and the driver waits for a
        // window with exactly this caption.
        const std::string title = SelectionTitle(SelectionSlotIndex);
        // The driver must be running before DialogBoxParamA is called, because that call keeps
        // this thread in the dialog's message loop until the dialog ends.
        std::thread driver([&] {
            HWND dialog = FindDialog(title.c_str());
            EXPECT_NE(dialog, nullptr) << title;
            if (!dialog) return;
            script(dialog);
            // A script that stopped early leaves the dialog open: end it.
            if (IsWindow(dialog) && IsWindowVisible(dialog)) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
            // EndDialog sets a flag that the modal loop tests between messages. A command sent
            // from this thread is handled while the loop waits for its next message, so the empty
            // message makes the loop turn once more and see the flag.
            PostMessageA(dialog, WM_NULL, 0, 0);
        });
        // The dialog gets the address of the first record and works on the caller's array, which
        // is why the tests read the outcome from records afterwards. The result is 1 after OK and
        // 2 after Cancel; DialogBoxParamA itself gives -1 when the dialog cannot be created.
        const INT_PTR result =
            DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_MULTILOG_SELECTION), nullptr,
                            MultilogSelectionDlgProc, reinterpret_cast<LPARAM>(records.get()));
        // The script writes to the test's local variables by reference. After the join they can be
        // read without a lock, and none of them can go out of scope under the driver.
        driver.join();
        return result;
    }

    // Null when the dialog has no box for that pair. The state queries below then answer false.
    static HWND Box(HWND dialog, int code, int phase) { return GetDlgItem(dialog, Id(code, phase)); }
    // BM_CLICK acts like a mouse click: it toggles the box and notifies the dialog, so a second
    // Tick on the same box unticks it. A THD box opens a prompt and would block here; TickThd is
    // for those.
    static void Tick(HWND dialog, int code, int phase) { SendMessageA(Box(dialog, code, phase), BM_CLICK, 0, 0); }
    static bool Enabled(HWND dialog, int code, int phase) { return IsWindowEnabled(Box(dialog, code, phase)); }
    static bool Ticked(HWND dialog, int code, int phase)
    {
        return SendMessageA(Box(dialog, code, phase), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    // The high word of wParam is 0, which stands for a button click as well as a menu choice, so
    // the same helper serves push buttons and store menu entries.
    static void Press(HWND dialog, int id) { SendMessageA(dialog, WM_COMMAND, id, 0); }
    // Returns once the dialog's thread has finished what it was doing (a
    // prompt that just closed, a posted command).
    static void Sync(HWND dialog) { SendMessageA(dialog, WM_NULL, 0, 0); }
    // Waits until a prompt of the dialog has gone and the dialog is done with its answer.
    static void AwaitClosed(HWND dialog, HWND prompt)
    {
        // The prompt's window goes before the dialog's handler has acted on the answer. Waiting
        // for the window alone would let a script read the old list; the Sync that follows is
        // answered once that handler has returned.
        WaitFor([&] { return !IsWindow(prompt); });
        Sync(dialog);
    }
    static void SelectRow(HWND dialog, int listId, int row)
    {
        // The state mask names the bits to change, and both are set so that the row is selected as
        // well as focused. The structure is passed by address, which works because both threads
        // belong to one process. Rows count from 0.
        LVITEMA item{};
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendDlgItemMessageA(dialog, listId, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
    }
    // The rows of one of the dialog's lists as "first|second column".
    static std::vector<std::string> ListRows(HWND dialog, int listId)
    {
        HWND list = GetDlgItem(dialog, listId);
        std::vector<std::string> rows;
        const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) rows.push_back(ListViewCellText(list, i, 0) + "|" + ListViewCellText(list, i, 1));
        return rows;
    }
    // The Selected Items rows as "function|channel".
    static std::vector<std::string> SelectedRows(HWND dialog) { return ListRows(dialog, IDC_ML_SELECTED_LIST); }
    // Answers the THD formula prompt that a posted tick of a THD box opens.
    static void TickThd(HWND dialog, int phase, int button)
    {
        // Posted, because the click does not return until the prompt it opens has been answered.
        PostMessageA(Box(dialog, kVoltageThd, phase), BM_CLICK, 0, 0);
        HWND prompt = FindDialog("THD Select");
        // A failed ASSERT leaves this helper and not the script that called it; the script goes on
        // with its next line.
        ASSERT_NE(prompt, nullptr);
        SendMessageA(prompt, WM_COMMAND, button, 0);
        AwaitClosed(dialog, prompt);
    }

    // "Save n" from the store menu, with the name typed into the prompt.
    static void SaveAs(HWND dialog, int command, const char* name)
    {
        // Posted for the same reason as a THD tick. After the name is confirmed the dialog reports
        // the outcome in a message box, so every test that calls this keeps a MessageBoxRecorder
        // alive; a real box would hold up the dialog's thread.
        PostMessageA(dialog, WM_COMMAND, command, 0);
        HWND prompt = FindDialog("Save");
        ASSERT_NE(prompt, nullptr);
        SetDlgItemTextA(prompt, IDC_NAME_EDIT, name);
        SendMessageA(prompt, WM_COMMAND, IDOK, 0);
        AwaitClosed(dialog, prompt);
    }

    // "Add VLO Output" for the selected Selected Items row of instrument
    // slot: the accessory's unit chosen first when none is, then the first
    // free output, shown as a logged value.
    void AddDisplayedOutput(HWND dialog, int slot)
    {
        // Read before the command is posted, because the answer to the unit prompt changes this
        // very parameter. A value below 2 means that no accessory unit is set; choosing entry 3
        // below makes it 3, so a second call for the same slot skips the prompt.
        const bool unitFirst = configs_[slot]->GetParameterInfo(kDeviceParameter).value < 2;
        PostMessageA(dialog, WM_COMMAND, IDC_ML_ADD_VLO_OUTPUT, 0);
        if (unitFirst) {
            HWND unit = FindDialog("VLO Unit Selection");
            ASSERT_NE(unit, nullptr);
            // Setting the selection by message sends no change notification to the unit dialog;
            // the choice takes effect through the OK that follows.
            SendDlgItemMessageA(unit, IDC_VLO_UNIT_LIST, CB_SETCURSEL, 3, 0);
            SendMessageA(unit, WM_COMMAND, IDOK, 0);
        }
        // The same posted command opens this dialog after the unit prompt is confirmed, or at once
        // when a unit is already set.
        HWND output = FindDialog("VLO Output");
        ASSERT_NE(output, nullptr);
        CheckDlgButton(output, IDC_VLO_DISPLAY, BST_CHECKED);
        SendMessageA(output, WM_COMMAND, IDOK, 0);
        AwaitClosed(dialog, output);
    }

    // Ticks each value, then gives each an analogue output of instrument
    // slot shown as a logged value (outputs 1, 2, ... in turn).
    void TickWithDisplayedOutputs(HWND dialog, int slot, const std::vector<std::pair<int, int>>& values)
    {
        for (auto [code, phase] : values) Tick(dialog, code, phase);
        // All the ticks come first so that the values fill rows 0 to n-1. Displayed outputs are
        // added behind them, so with two values the list grows to value, value, output 1, output
        // 2, and each row number used here still names its value.
        for (int row = 0; row < static_cast<int>(values.size()); ++row) {
            SelectRow(dialog, IDC_ML_SELECTED_LIST, row);
            // Lets the dialog finish with the new selection before the output is defined for it.
            Sync(dialog);
            AddDisplayedOutput(dialog, slot);
        }
    }

    static std::string StorePath() { return std::string(DataFolder) + "\\multilog3.dat"; }
    static std::unique_ptr<MultilogRecord> StoreRecord(int number)
    {
        auto record = std::make_unique<MultilogRecord>();
        const std::vector<unsigned char> bytes = ReadFileBytes(StorePath());
        std::memset(record.get(), 0, sizeof *record);
        // Records lie one after another, so record 5 begins at five times the record size. A store
        // that is absent or too short yields an all-zero record, which means that an itemCount of
        // 0 read through here does not by itself prove that the store exists.
        if (bytes.size() >= (number + 1) * sizeof(MultilogRecord))
            std::memcpy(record.get(), bytes.data() + number * sizeof(MultilogRecord), sizeof *record);
        return record;
    }
    static std::vector<MultilogItem> Items(const MultilogRecord& record)
    {
        // A negative count is taken as 0, since it would otherwise form a range that ends before
        // it begins.
        return std::vector<MultilogItem>(record.items, record.items + std::max(0, record.itemCount));
    }
    static std::vector<MultilogItem> ItemsOf(std::initializer_list<std::pair<int, int>> pairs)
    {
        std::vector<MultilogItem> items;
        for (auto [code, phase] : pairs) items.push_back({code, phase});
        return items;
    }

    // What Run hands to the dialog. Tests fill it to set the starting state and may replace the
    // whole array between runs.
    Records records;
    std::unique_ptr<instrument_config> configs_[kSlotCount];
    instrument_config* savedConfigs_[kSlotCount] = {};
};

// Walks the whole catalogue for each series, checking that a box exists exactly where
// HasSelectionBox says so, that it is enabled as the instrument allows, and that none is ticked
// when the record is empty. The count of 612 makes sure that the walk covered the full set of
// boxes.
TEST_F(SelectionDialog, OpensForEverySeriesWithTheCataloguesBoxes)
{
    const struct {
        uint32_t series;
        bool sumEfficiency;
    } cases[] = {{SeriesKzb61, true}, {SeriesKzb62, false}, {SeriesKzb63, true}, {SeriesKzb65, true},
                 {SeriesKzb68, false}, {SeriesKzb8, true},  {SeriesKzb64, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("series " + std::to_string(c.series));
        Connect(0, c.series, c.sumEfficiency);
        int wrong = 0, boxes = 0;
        std::string caption, vloInput;
        const INT_PTR result = Run([&](HWND dialog) {
            caption = WindowText(GetDlgItem(dialog, IDC_ML_CAPTION));
            for (int n = 0; n < kCatalogueRowCount; ++n) {
                const CatalogueRow row = GetCatalogueRow(n);
                const int phase = static_cast<int>(row.phase);
                HWND box = GetDlgItem(dialog, static_cast<int>(row.id));
                if (!HasSelectionBox(static_cast<int>(row.functionIndex), phase)) {
                    if (box) ++wrong;
                    continue;
                }
                ++boxes;
                // Phases numbered from PhasePh4 up belong to the second channel group, which is
                // enabled for the KZB64 and for no other series in the table.
                bool expected = phase < PhasePh4 || c.series == SeriesKzb64;
                // Both conditions have to hold for a SUM efficiency box: its phase must be offered
                // and the settings must allow it. The KZB62 and KZB68 are connected with the
                // setting off, so these boxes must be disabled there.
                if (IsSumEfficiencyBox(static_cast<int>(row.code), phase)) expected = expected && c.sumEfficiency;
                if (!box || (IsWindowEnabled(box) != FALSE) != expected || SendMessageA(box, BM_GETCHECK, 0, 0)) {
                    ADD_FAILURE() << "box " << row.id << " code " << row.code << " phase " << phase;
                    ++wrong;
                }
            }
            // The controls for the analogue accessory are enabled for these three series and
            // disabled for the other four.
            const bool accessory = c.series == SeriesKzb65 || c.series == SeriesKzb68 || c.series == SeriesKzb64;
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, IDC_ML_ADD_VLO_INPUT)) != FALSE, accessory);
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, IDC_ML_VLO_OUTPUT_LIST)) != FALSE, accessory);
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDC_ML_THD)));
            Press(dialog, IDCANCEL);
        });
        EXPECT_EQ(result, 2);
        EXPECT_EQ(caption, "KZB1");
        EXPECT_EQ(boxes, 612);
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(records[0].itemCount, 0);
    }
}

// Every box stands in its function's row and its channel's column: the
// same height for one function, the same left edge for one channel.
TEST_F(SelectionDialog, BoxesFormAGridOfFunctionsByChannel)
{
    Connect(0, SeriesKzb64);
    std::map<int, int> rowTop, columnLeft;  // function -> top, column -> left
    int misplaced = 0;
    Run([&](HWND dialog) {
        for (int n = 0; n < kCatalogueRowCount; ++n) {
            const CatalogueRow row = GetCatalogueRow(n);
            HWND box = GetDlgItem(dialog, static_cast<int>(row.id));
            if (!box) continue;
            RECT place{};
            GetWindowRect(box, &place);
            const int function = static_cast<int>(row.functionIndex);
            const bool mechanical = function >= 52 && function <= 55;
            // Columns: phases 1-6, SUM1, SUM2, NEU1, NEU2; the mechanical
            // functions stand under phases 1 and 4; the right grid is apart.
            static const int kColumn[12] = {0, 0, 1, 2, 6, 8, 0, 3, 4, 5, 7, 9};
            // The phase is the index into kColumn: phase 7 gives column 3, the fourth from the
            // left, and phase 4 gives column 6. A mechanical function has its first box at NEU1,
            // which goes to column 0, and its other box to column 3.
            int column = mechanical ? (row.phase == PhaseNeu1 ? 0 : 3) : kColumn[row.phase];
            const bool right = function == 48 || (function >= 50 && function <= 86);
            // Adding 100 lets one map hold both grids: column 3 of the right grid is kept as 103.
            // The mechanical functions 52 to 55 fall inside the right grid's range, so their boxes
            // land in columns 100 and 103.
            column += right ? 100 : 0;
            // The first box met in a row or column sets the position that every later one must
            // match to the pixel, so the order of the catalogue does not matter.
            if (!rowTop.count(function)) rowTop[function] = place.top;
            if (!columnLeft.count(column)) columnLeft[column] = place.left;
            if (rowTop[function] != place.top || columnLeft[column] != place.left) ++misplaced;
        }
        Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(misplaced, 0);
    for (int c = 1; c < 10; ++c) EXPECT_GT(columnLeft[c], columnLeft[c - 1]) << c;
    for (int c = 1; c < 8; ++c) EXPECT_GT(columnLeft[100 + c], columnLeft[100 + c - 1]) << c;  // no NEU on the right
    // The right grid starts beyond the last column of the left one.
    EXPECT_GT(columnLeft[100], columnLeft[9]);
    // The left grid in its order, DC Watts after DC Current.
    EXPECT_LT(rowTop[23], rowTop[87]);
    EXPECT_LT(rowTop[87], rowTop[24]);
    EXPECT_LT(rowTop[85], rowTop[84]);
}

// The dialog is taller than the test display: it opens at the top left,
// as tall as the work area, and scrolls its contents.
TEST_F(SelectionDialog, FitsALowScreenWithAScrollBar)
{
    Connect(0, SeriesKzb68);
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    RECT place{};
    LONG_PTR style = 0;
    int okBefore = 0, okAfter = 0;
    Run([&](HWND dialog) {
        RECT template_{0, 0, 672, 503};
        // Turns the size in dialog units into pixels for the dialog's font. When that height is
        // below the height of the work area there is nothing to scroll, and the script leaves with
        // style still 0, which is what the skip after Run tests.
        MapDialogRect(dialog, &template_);
        if (template_.bottom < work.bottom - work.top) {
            Press(dialog, IDCANCEL);
            return;
        }
        // The dialog can be visible before it has fitted itself to the screen, so the script waits
        // for the scroll bar and then for the dialog to finish before it measures.
        WaitFor([&] { return (GetWindowLongPtrA(dialog, GWL_STYLE) & WS_VSCROLL) != 0; });
        Sync(dialog);
        GetWindowRect(dialog, &place);
        style = GetWindowLongPtrA(dialog, GWL_STYLE);
        RECT ok{};
        GetWindowRect(GetDlgItem(dialog, IDOK), &ok);
        okBefore = ok.top;
        SendMessageA(dialog, WM_VSCROLL, SB_PAGEDOWN, 0);
        GetWindowRect(GetDlgItem(dialog, IDOK), &ok);
        okAfter = ok.top;
        Press(dialog, IDCANCEL);
    });
    if (!style) GTEST_SKIP() << "the display is tall enough for the dialog";
    EXPECT_TRUE(style & WS_VSCROLL);
    EXPECT_EQ(place.left, 0);
    EXPECT_EQ(place.top, 0);
    EXPECT_EQ(place.bottom - place.top, work.bottom - work.top);
    // Scrolling down moves the contents up and makes the button's top smaller, hence before minus
    // after: one page-down has to shift it by 25 pixels.
    EXPECT_EQ(okBefore - okAfter, 25);
}

// Covers the whole path of a selection: ticks build the list, UP and DOWN reorder it, OK writes it
// into the live record and the store, and a later Cancel changes neither of them.
TEST_F(SelectionDialog, OkCommitsTheChosenOrderIntoTheRecordAndTheStore)
{
    Connect(0, SeriesKzb68);
    std::vector<std::string> shown, reordered;
    const INT_PTR result = Run([&](HWND dialog) {
        Tick(dialog, kWatts, PhasePh1);
        Tick(dialog, kRmsVoltage, PhasePh2);
        Tick(dialog, kFrequency, PhasePh3);
        shown = SelectedRows(dialog);
        // The list starts as Watts, RMS Voltage, Frequency. Moving row 2 up gives Watts,
        // Frequency, RMS Voltage. Row 0 moved down twice gives Frequency, RMS Voltage, Watts,
        // which holds because the selection travels with the moved row; the third DOWN finds it at
        // the end and changes nothing.
        SelectRow(dialog, IDC_ML_SELECTED_LIST, 2);
        Press(dialog, IDC_ML_UP);
        SelectRow(dialog, IDC_ML_SELECTED_LIST, 0);
        Press(dialog, IDC_ML_DOWN);
        Press(dialog, IDC_ML_DOWN);
        Press(dialog, IDC_ML_DOWN);  // not past the end
        reordered = SelectedRows(dialog);
        Press(dialog, IDOK);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(shown, (std::vector<std::string>{"Watts|PH1", "RMS Voltage|PH2", "Frequency|PH3"}));
    EXPECT_EQ(reordered, (std::vector<std::string>{"Frequency|PH3", "RMS Voltage|PH2", "Watts|PH1"}));

    const MultilogRecord& committed = records[0];
    EXPECT_EQ(Items(committed), ItemsOf({{kFrequency, PhasePh3}, {kRmsVoltage, PhasePh2}, {kWatts, PhasePh1}}));
    // functionIndex runs parallel to items and must follow the same reordering. It holds catalogue
    // function numbers, so the codes 1, 50 and 2 stand here as 0, 14 and 1.
    EXPECT_EQ(committed.functionIndex[0], 0);
    EXPECT_EQ(committed.functionIndex[1], 14);
    EXPECT_EQ(committed.functionIndex[2], 1);
    // OK sets this flag on the record it commits; the record of the other instrument checked
    // further down keeps 0.
    EXPECT_EQ(committed.resend, 1);
    // The ampersand marks the access key when the name appears as a menu entry, since the store
    // menu shows the record names.
    EXPECT_STREQ(committed.name, "Current KZB&1");
    EXPECT_EQ(committed.slot, 0);

    // The store holds the record byte for byte, the other records as created.
    const std::vector<unsigned char> store = ReadFileBytes(StorePath());
    // Pins the layout on disk: 13 records of 20229 bytes, 262977 in all. A change to the record's
    // fields or packing shows up here before it can make existing store files unreadable.
    ASSERT_EQ(store.size(), 13u * 20229u);
    EXPECT_EQ(std::memcmp(store.data(), &committed, sizeof committed), 0);
    EXPECT_STREQ(StoreRecord(1)->name, "Current KZB&2");
    EXPECT_EQ(StoreRecord(1)->itemCount, 0);
    EXPECT_EQ(records[1].resend, 0);

    // Cancel leaves record and store alone; reopening restores the record.
    std::vector<std::string> reopened;
    // The record still holds the three values, so this opening shows them in the saved order. The
    // extra tick is made to prove that Cancel discards it.
    EXPECT_EQ(Run([&](HWND dialog) {
                  reopened = SelectedRows(dialog);
                  Tick(dialog, kWatts, PhasePh2);
                  Press(dialog, IDCANCEL);
              }),
              2);
    EXPECT_EQ(reopened, reordered);
    EXPECT_EQ(records[0].itemCount, 3);
    EXPECT_EQ(ReadFileBytes(StorePath()), store);
}

// A switch commits the instrument being left, so a single OK at the end leaves both records
// written. Slot 1 is not connected, which makes ">" go from KZB1 straight to KZB3 and "<" come
// straight back.
TEST_F(SelectionDialog, InstrumentSwitchCommitsTheInstrumentLeft)
{
    Connect(0, SeriesKzb68);
    Connect(2, SeriesKzb64);  // instrument 2 is not connected
    std::vector<std::string> titles, backOnFirst, backOnThird;
    bool secondGroupOnThird = false;
    const INT_PTR result = Run([&](HWND dialog) {
        Tick(dialog, kWatts, PhasePh1);
        Press(dialog, IDC_ML_PREVIOUS);  // nothing before instrument 1
        titles.push_back(WindowText(dialog));
        Press(dialog, IDC_ML_NEXT);
        titles.push_back(WindowText(dialog) + "/" + WindowText(GetDlgItem(dialog, IDC_ML_CAPTION)));
        secondGroupOnThird = Enabled(dialog, kWatts, PhasePh4);
        EXPECT_TRUE(SelectedRows(dialog).empty());
        Tick(dialog, kWatts, PhasePh4);
        Tick(dialog, kRmsVoltage, PhaseNeu2);
        Press(dialog, IDC_ML_NEXT);  // nothing after the last connected instrument
        titles.push_back(WindowText(dialog));
        Press(dialog, IDC_ML_PREVIOUS);
        titles.push_back(WindowText(dialog));
        backOnFirst = SelectedRows(dialog);
        Press(dialog, IDC_ML_NEXT);
        backOnThird = SelectedRows(dialog);
        Press(dialog, IDOK);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(titles, (std::vector<std::string>{"KZB1 Multi Log Selection", "KZB3 Multi Log Selection/KZB3",
                                                "KZB3 Multi Log Selection", "KZB1 Multi Log Selection"}));
    EXPECT_TRUE(secondGroupOnThird);
    EXPECT_EQ(backOnFirst, (std::vector<std::string>{"Watts|PH1"}));
    // The box for code 50 at NEU2 belongs to a mechanical function, so the list shows it as Torque
    // without a channel. The record keeps the plain pair of code 50 and NEU2.
    EXPECT_EQ(backOnThird, (std::vector<std::string>{"Watts|PH4", "Torque|N/A"}));
    EXPECT_EQ(SelectionSlotIndex, 2);

    EXPECT_EQ(Items(records[0]), ItemsOf({{kWatts, PhasePh1}}));
    EXPECT_EQ(Items(records[2]), ItemsOf({{kWatts, PhasePh4}, {kRmsVoltage, PhaseNeu2}}));
    // The skipped slot must come out untouched: no items and no resend flag.
    EXPECT_EQ(records[1].itemCount, 0);
    EXPECT_EQ(records[1].resend, 0);
    for (int k : {0, 2}) {
        EXPECT_EQ(records[k].resend, 1);
        auto stored = StoreRecord(k);
        EXPECT_EQ(std::memcmp(stored.get(), &records[k], sizeof(MultilogRecord)), 0) << k;
    }
    EXPECT_STREQ(StoreRecord(2)->name, "Current KZB&3");

    // The next opening shows the instrument shown last.
    std::vector<std::string> reopened;
    // Run takes its title from SelectionSlotIndex, now 2, so the driver looks for the KZB3 window
    // here.
    Run([&](HWND dialog) {
        reopened = SelectedRows(dialog);
        Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(reopened, backOnThird);
}

TEST_F(SelectionDialog, SaveAndLoadThroughTheStoreMenu)
{
    Connect(0, SeriesKzb65);
    // Collects the dialog's message boxes in shown, where the test can check their text, caption
    // and type.
    MessageBoxRecorder boxes;
    std::string loadEntry, saveEntry;
    bool saveOfCurrentRecordReturned = false;
    Run([&](HWND dialog) {
        Tick(dialog, kRmsVoltage, PhasePh3);
        Tick(dialog, kWatts, PhasePh1);
        // Moves Watts above RMS Voltage, so the checks on the saved record also prove that the
        // chosen order is stored and not the order of ticking.
        SelectRow(dialog, IDC_ML_SELECTED_LIST, 1);
        Press(dialog, IDC_ML_UP);
        // The Save entries of the four "Current" records do nothing.
        DWORD_PTR ignored;
        // Save commands are 33100 plus the record number, so this one addresses record 2. If it
        // opened a prompt, a plain send would never return; the 5 s limit turns that into a failed
        // check instead of a hang.
        saveOfCurrentRecordReturned =
            SendMessageTimeoutA(dialog, WM_COMMAND, 33102, 0, SMTO_NORMAL, 5000, &ignored) != 0;
        SaveAs(dialog, kSaveSelectionCommandBase + 5, "Bench run");
        // The store menu is the first popup of the menu bar, with the Load entries in its first
        // submenu and the Save entries in its second. Entries are looked up by command: 33005
        // loads record 5 and 33105 saves it. Both must show the new name while the dialog is still
        // open.
        HMENU popup = GetSubMenu(GetMenu(dialog), 0);
        char text[128] = "";
        GetMenuStringA(GetSubMenu(popup, 0), 33005, text, sizeof text, MF_BYCOMMAND);
        loadEntry = text;
        GetMenuStringA(GetSubMenu(popup, 1), 33105, text, sizeof text, MF_BYCOMMAND);
        saveEntry = text;
        Press(dialog, IDCANCEL);
    });
    EXPECT_TRUE(saveOfCurrentRecordReturned);
    EXPECT_EQ(loadEntry, "Load (Bench run)");
    EXPECT_EQ(saveEntry, "Save (Bench run)");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "The current multilog setup has been saved as: \nBench run");
    EXPECT_EQ(boxes.shown[0].caption, "Save Complete");
    EXPECT_EQ(boxes.shown[0].type, static_cast<unsigned>(MB_ICONINFORMATION));
    auto saved = StoreRecord(5);
    EXPECT_STREQ(saved->name, "Bench run");
    EXPECT_EQ(Items(*saved), ItemsOf({{kWatts, PhasePh1}, {kRmsVoltage, PhasePh3}}));
    EXPECT_EQ(records[0].itemCount, 0);  // Cancel: the live record is untouched
    EXPECT_EQ(StoreRecord(2)->itemCount, 0);

    // A fresh opening loads it from the store, and OK commits it.
    std::vector<std::string> loaded;
    const INT_PTR result = Run([&](HWND dialog) {
        // The live record is still empty after the Cancel above, so whatever appears in the list
        // can have come from the stored record alone.
        Press(dialog, 33005);
        loaded = SelectedRows(dialog);
        Press(dialog, IDOK);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Watts|PH1", "RMS Voltage|PH3"}));
    EXPECT_EQ(Items(records[0]), Items(*saved));
    EXPECT_EQ(Items(*StoreRecord(0)), Items(*saved));
}

// The selection is saved from a KZB64 and loaded after the same slot has been reconnected as a
// KZB68. The first run ends with Cancel, which leaves the live record empty, so the second list
// shows just what loading lets through: PH4 goes and PH2 stays.
TEST_F(SelectionDialog, LoadingDropsWhatTheInstrumentLacks)
{
    Connect(0, SeriesKzb64);
    MessageBoxRecorder boxes;
    Run([&](HWND dialog) {
        Tick(dialog, kWatts, PhasePh4);
        Tick(dialog, kWatts, PhasePh2);
        SaveAs(dialog, kSaveSelectionCommandBase + 4, "Six phases");
        Press(dialog, IDCANCEL);
    });
    Connect(0, SeriesKzb68);
    std::vector<std::string> loaded;
    Run([&](HWND dialog) {
        Press(dialog, 33004);
        loaded = SelectedRows(dialog);
        Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(loaded, (std::vector<std::string>{"Watts|PH2"}));
}

// A selection made on a KZB64, with an analogue output driven by a PH4
// value, reaches a KZB68 (loaded from the store, or the slot's record when
// another unit took the slot, shown as the dialog opens or at a switch):
// the value the instrument lacks is dropped, and so is the output it
// drives, as "REMOVE" would take it; with no source it would log 0.
TEST_F(SelectionDialog, AValueDroppedForTheInstrumentTakesTheOutputsItDrives)
{
    Connect(0, SeriesKzb64);
    MessageBoxRecorder boxes;
    Run([&](HWND dialog) {
        // Output 1 is driven by Watts PH2 and output 2 by Watts PH4. On a KZB68 the second source
        // does not exist, so output 2 has to go while output 1 stays.
        TickWithDisplayedOutputs(dialog, 0, {{kWatts, PhasePh2}, {kWatts, PhasePh4}});
        SaveAs(dialog, 33104, "Six phases");
        Press(dialog, IDOK);
    });
    // Stops the test if the set-up did not produce the output the cases depend on; without it they
    // could pass with nothing to drop.
    ASSERT_EQ(records[0].outputs[2].sourcePhase, PhasePh4);
    const auto made = std::make_unique<MultilogRecord>(records[0]);

    const struct {
        const char* what;
        int slot;        // whose record it becomes
        int firstPress;  // then in the dialog
    } cases[] = {{"loaded", 0, 33004}, {"shown as the dialog opens", 0, 0}, {"shown at a switch", 1, IDC_ML_NEXT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        records = NewRecords();
        // The load case takes its data from the store and keeps the live records empty. The other
        // two place the copied record in the slot under test, and its slot field is changed to
        // match, as the record was made in slot 0.
        if (c.firstPress != 33004) {
            records[c.slot] = *made;
            records[c.slot].slot = c.slot;
        }
        Connect(0, SeriesKzb68);
        Connect(1, SeriesKzb68);
        SelectionSlotIndex = 0;
        std::vector<std::string> selected, outputs;
        const INT_PTR result = Run([&](HWND dialog) {
            if (c.firstPress) Press(dialog, c.firstPress);
            selected = SelectedRows(dialog);
            outputs = ListRows(dialog, IDC_ML_VLO_OUTPUT_LIST);
            Press(dialog, IDOK);
        });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(selected, (std::vector<std::string>{"Watts|PH2", "VLO Out1|N/A"}));
        EXPECT_EQ(outputs.size(), 1u);
        // The row ends in the output's number, so its last two characters are "|1". An empty list
        // is caught first, since taking the substring of outputs[0] would then read past the
        // vector.
        EXPECT_EQ(outputs.empty() ? "" : outputs[0].substr(outputs[0].size() - 2), "|1");
        const MultilogRecord& record = records[c.slot];
        EXPECT_EQ(Items(record), ItemsOf({{kWatts, PhasePh2}, {kVloOutputCodeBase + 1, 0}}));
        EXPECT_EQ(record.outputs[1].sourcePhase, PhasePh2);
        EXPECT_EQ(record.outputs[2].number, 0);
        // Of the two items left, the displayed output is counted as excluded: the instrument
        // returns one value, Watts PH2.
        EXPECT_EQ(record.excludedCount, 1);
    }
}

TEST_F(SelectionDialog, NamePromptOffersAHundredCharactersAndWantsAName)
{
    Connect(0, SeriesKzb68);
    OpenMultilogStore();
    auto record = std::make_unique<MultilogRecord>();
    std::memset(record.get(), 0, sizeof *record);
    // The name in the record is longer than the prompt accepts: of its 127 characters the first
    // 100 must be offered, the same number as the edit field's limit.
    SetMultilogRecordName(*record, std::string(127, 'n').c_str());
    ASSERT_TRUE(WriteMultilogRecord(6, *record));
    const std::vector<unsigned char> before = ReadFileBytes(StorePath());

    MessageBoxRecorder boxes;
    std::string offered;
    LRESULT limit = 0;
    bool stayedOpen = false;
    Run([&](HWND dialog) {
        // Record 6, the one given the long name, is saved by command 33106. SaveAs is not used
        // here because the prompt has to be inspected and refused before it is closed.
        PostMessageA(dialog, WM_COMMAND, 33106, 0);
        HWND prompt = FindDialog("Save");
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(WindowText(GetDlgItem(prompt, IDC_NAME_PROMPT)), "Please enter the new name for the configuration");
        offered = WindowText(GetDlgItem(prompt, IDC_NAME_EDIT));
        limit = SendDlgItemMessageA(prompt, IDC_NAME_EDIT, EM_GETLIMITTEXT, 0, 0);
        SetDlgItemTextA(prompt, IDC_NAME_EDIT, "");
        // The empty name is refused with a message box and the prompt stays open. Cancelling it
        // afterwards must leave the store byte for byte as it was.
        SendMessageA(prompt, WM_COMMAND, IDOK, 0);
        stayedOpen = IsWindow(prompt) && IsWindowVisible(prompt);
        SendMessageA(prompt, WM_COMMAND, IDCANCEL, 0);
        AwaitClosed(dialog, prompt);
        Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(offered, std::string(100, 'n'));
    EXPECT_EQ(limit, 100);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Please enter a name for the configuration");
    EXPECT_EQ(boxes.shown[0].caption, "Pellucor");
    EXPECT_EQ(ReadFileBytes(StorePath()), before);  // cancelled: nothing saved
}

// A value in the list decides which others may stand beside it, and the dialog shows that by
// disabling boxes. The cases show that for THD it depends on the formula and the series:
// integrated values stay available with the Series formula on a KZB68, but not on a KZB62 and not
// with the Difference formula.
TEST_F(SelectionDialog, GroupCompatibilityEnablesAndDisablesTheBoxes)
{
    struct Case {
        uint32_t series;
        int thdButton;  // the prompt's answer
        bool integratedBesideThd;
    } cases[] = {{SeriesKzb68, IDC_THD_SERIES, true}, {SeriesKzb62, IDC_THD_SERIES, false},
                 {SeriesKzb68, IDC_THD_DIFFERENCE, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.series) + (c.thdButton == IDC_THD_SERIES ? " series" : " difference"));
        Connect(0, c.series);
        MessageBoxRecorder boxes;
        Run([&](HWND dialog) {
            TickThd(dialog, PhasePh1, c.thdButton);
            HWND thd = GetDlgItem(dialog, IDC_ML_THD);
            EXPECT_TRUE(IsWindowVisible(thd));
            EXPECT_EQ(WindowText(thd), c.thdButton == IDC_THD_SERIES ? "Series" : "Difference");
            EXPECT_EQ(Enabled(dialog, kIntegratedWatts, PhasePh2), c.integratedBesideThd);
            EXPECT_TRUE(Enabled(dialog, kWatts, PhasePh2));
            EXPECT_FALSE(Enabled(dialog, kImpedance, PhasePh1));
            EXPECT_FALSE(Enabled(dialog, kVoltageRmsDeviation, PhasePh1));
            if (c.series == SeriesKzb68) {
                // Pressing the button switches to the other formula, and the boxes must follow at
                // once: integrated values that were allowed become disabled, and the other way
                // round.
                Press(dialog, IDC_ML_THD);  // the other formula
                EXPECT_EQ(WindowText(thd), c.thdButton == IDC_THD_SERIES ? "Difference" : "Series");
                EXPECT_EQ(Enabled(dialog, kIntegratedWatts, PhasePh2), !c.integratedBesideThd);
            }
            // Clearing removes the reason for every restriction, so the formula button is hidden
            // and the three boxes that were or could be disabled are available again.
            Press(dialog, IDC_ML_CLEAR);
            EXPECT_FALSE(IsWindowVisible(thd));
            EXPECT_FALSE(Ticked(dialog, kVoltageThd, PhasePh1));
            EXPECT_TRUE(SelectedRows(dialog).empty());
            for (auto [code, phase] : {std::pair{kIntegratedWatts, 2}, {kImpedance, 1}, {kVoltageRmsDeviation, 1}})
                EXPECT_TRUE(Enabled(dialog, code, phase)) << code;
            Press(dialog, IDCANCEL);
        });
    }

    // Impedance leaves only ordinary values; unticking it while others stay
    // keeps that, unticking the last value clears.
    Connect(0, SeriesKzb68);
    Run([&](HWND dialog) {
        Tick(dialog, kImpedance, PhasePh1);
        Tick(dialog, kWatts, PhasePh1);
        EXPECT_FALSE(Enabled(dialog, kVoltageThd, PhasePh2));
        EXPECT_FALSE(Enabled(dialog, kIntegratedWatts, PhasePh1));
        // This second tick takes Impedance out, but Watts is still in the list, so the restriction
        // stays in force until that goes too.
        Tick(dialog, kImpedance, PhasePh1);
        EXPECT_FALSE(Enabled(dialog, kVoltageThd, PhasePh2));
        Tick(dialog, kWatts, PhasePh1);
        // Polled because the boxes may be enabled again a little after the click has returned.
        // Lifting the restriction must not go too far: the PH4 box of this KZB68 stays disabled.
        EXPECT_TRUE(WaitFor([&] { return Enabled(dialog, kVoltageThd, PhasePh2); }));
        EXPECT_TRUE(Enabled(dialog, kIntegratedWatts, PhasePh1));
        EXPECT_FALSE(Enabled(dialog, kWatts, PhasePh4));
        Press(dialog, IDCANCEL);
    });
}

TEST_F(SelectionDialog, RemoveAndTheSixtyValueLimitInTheWindow)
{
    Connect(0, SeriesKzb68);
    MessageBoxRecorder boxes;
    std::vector<std::string> afterRemove;
    bool sixtyFirstTicked = true;
    int rows = 0;
    Run([&](HWND dialog) {
        Tick(dialog, kWatts, PhasePh1);
        Tick(dialog, kWatts, PhasePh2);
        Tick(dialog, kWatts, PhasePh3);
        SelectRow(dialog, IDC_ML_SELECTED_LIST, 1);
        Press(dialog, IDC_ML_REMOVE);
        afterRemove = SelectedRows(dialog);
        EXPECT_FALSE(Ticked(dialog, kWatts, PhasePh2));
        Press(dialog, IDC_ML_CLEAR);
        int ticked = 0;
        // Ticks the first 60 ordinary boxes that are enabled and leaves out Frequency PH3, which
        // is kept for the attempt at a 61st value. Boxes of other groups are skipped: they
        // restrict each other, and a sent click on a THD box would block on its prompt.
        for (int n = 0; n < kCatalogueRowCount && ticked < 60; ++n) {
            const CatalogueRow row = GetCatalogueRow(n);
            HWND box = GetDlgItem(dialog, static_cast<int>(row.id));
            if (row.group != GroupOrdinary || !box || !IsWindowEnabled(box) ||
                row.id == static_cast<uint32_t>(Id(kFrequency, PhasePh3)))
                continue;
            SendMessageA(box, BM_CLICK, 0, 0);
            ++ticked;
        }
        // The 61st value is refused with one message, and the box must not keep a tick that the
        // list does not have.
        Tick(dialog, kFrequency, PhasePh3);
        sixtyFirstTicked = Ticked(dialog, kFrequency, PhasePh3);
        rows = static_cast<int>(SelectedRows(dialog).size());
        Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(afterRemove, (std::vector<std::string>{"Watts|PH1", "Watts|PH3"}));
    EXPECT_FALSE(sixtyFirstTicked);
    EXPECT_EQ(rows, 60);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "A maximum of 60 values can be selected");
}

// A refused OK or switch keeps the dialog open and the record as it was:
// Cancel after the refusal discards the half-made list, which would
// otherwise reach the next run without its resend flag.
TEST_F(SelectionDialog, IntegratorMismatchKeepsTheDialogOpenAndCancelDiscards)
{
    Connect(0, SeriesKzb68);
    Connect(2, SeriesKzb68);
    // The record starts with one value of its own, so a refused commit that wrote anything would
    // show up in the comparison with the copy taken below.
    records[0].itemCount = 1;
    records[0].items[0] = {kRmsVoltage, PhasePh1};
    records[0].functionIndex[0] = 14;
    const MultilogRecord before = records[0];
    MessageBoxRecorder boxes;
    bool openAfterOk = false;
    std::string titleAfterSwitch;
    const INT_PTR result = Run([&](HWND dialog) {
        TickThd(dialog, PhasePh1, IDC_THD_SERIES);
        Tick(dialog, kIntegratedWatts, PhasePh2);  // ticks Watts PH2 with it
        EXPECT_TRUE(Ticked(dialog, kWatts, PhasePh2));
        // The rows are now RMS Voltage PH1 from the record, THD PH1, Watts PH2 and Integrated
        // Watts PH2. Row 2 is the source that came in with the integrated value; removing it
        // leaves an integrator without its match.
        SelectRow(dialog, IDC_ML_SELECTED_LIST, 2);
        Press(dialog, IDC_ML_REMOVE);  // the source goes, the integrated value stays
        Press(dialog, IDOK);
        openAfterOk = IsWindowVisible(dialog);
        // Slot 2 is connected, so nothing but the mismatch can hold back this switch. OK and the
        // switch each report it, which makes the two messages counted below.
        Press(dialog, IDC_ML_NEXT);
        titleAfterSwitch = WindowText(dialog);
        Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(result, 2);
    EXPECT_TRUE(openAfterOk);
    EXPECT_EQ(titleAfterSwitch, "KZB1 Multi Log Selection");
    ASSERT_EQ(boxes.shown.size(), 2u);
    for (const auto& box : boxes.shown) {
        EXPECT_EQ(box.text, "Integrator functions do not match");
        EXPECT_EQ(box.type, static_cast<unsigned>(MB_OK));
    }
    EXPECT_EQ(std::memcmp(&records[0], &before, sizeof before), 0)
        << "items " << records[0].itemCount << ", resend " << records[0].resend;
    EXPECT_EQ(StoreRecord(0)->itemCount, 0);
}

TEST_F(SelectionDialog, MathsPicksAnEquationFromTheStore)
{
    Connect(0, SeriesKzb68);
    MessageBoxRecorder boxes;
    Run([&](HWND dialog) {
        // With no equation file the command answers with a message instead of the list dialog. The
        // recorder takes that message, so the command can be sent rather than posted.
        Press(dialog, IDC_ML_MATHS);  // no equation store
        Press(dialog, IDCANCEL);
    });
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
              "There are no equations stored yet.\n\nYou can add/edit equations from the main window Configure menu.");

    // Header, a deleted equation, a live one.
    EquationRecord equations[3] = {};
    std::strcpy(equations[0].name, "Unknown Eqn");
    equations[1].flags = kEquationDeleted;
    std::strcpy(equations[1].name, "Old");
    std::strcpy(equations[1].text, "1");
    std::strcpy(equations[2].name, "Efficiency");
    std::strcpy(equations[2].text, "WattsPH2KZB1/WattsPH1KZB1");
    FILE* file = std::fopen((std::string(DataFolder) + "\\equation.dat").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(equations, sizeof equations, 1, file);
    std::fclose(file);

    std::vector<std::string> listed, selected;
    const INT_PTR result = Run([&](HWND dialog) {
        PostMessageA(dialog, WM_COMMAND, IDC_ML_MATHS, 0);
        HWND list = FindDialog("Load Equation");
        ASSERT_NE(list, nullptr);
        HWND rows = GetDlgItem(list, IDC_EQUATION_LIST);
        for (int i = 0; i < SendMessageA(rows, LVM_GETITEMCOUNT, 0, 0); ++i)
            listed.push_back(ListViewCellText(rows, i, 0) + "|" + ListViewCellText(rows, i, 1));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(list, IDC_EQUATION_DELETE)));
        // Row 0 of the list is record 2 of the file, because the header and the deleted equation
        // are not listed.
        SelectRow(list, IDC_EQUATION_LIST, 0);
        SendMessageA(list, WM_COMMAND, IDC_EQUATION_LOAD, 0);
        AwaitClosed(dialog, list);
        selected = SelectedRows(dialog);
        Press(dialog, IDOK);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(listed, (std::vector<std::string>{"Efficiency|WattsPH2KZB1/WattsPH1KZB1"}));
    EXPECT_EQ(selected, (std::vector<std::string>{"Efficiency|N/A"}));
    // The item's code carries the equation's place in the file and not its row in the list: record
    // 2 was picked from row 0 and is stored as 10002.
    EXPECT_EQ(Items(records[0]), ItemsOf({{10002, 0}}));
    EXPECT_EQ(records[0].equationCount, 1);

    // The equation editor's own records offer no Maths.
    records[0].equationEditor = 1;
    bool mathsShown = true;
    Run([&](HWND dialog) {
        mathsShown = IsWindowVisible(GetDlgItem(dialog, IDC_ML_MATHS));
        Press(dialog, IDCANCEL);
    });
    EXPECT_FALSE(mathsShown);
}

// The accessory's dialogs, opened from the selection dialog: the unit is
// chosen first, an input and an output driven by it are defined, and the
// confirmed record loads the output map onto the instrument.
TEST_F(SelectionDialog, AccessoryDialogsDefineWhatTheNextRunSends)
{
    Connect(0, SeriesKzb68);
    MessageBoxRecorder boxes;
    std::vector<std::string> selected, outputs;
    std::string sample, source;
    const INT_PTR result = Run([&](HWND dialog) {
        Tick(dialog, kWatts, PhasePh1);
        // One posted command leads through two dialogs: the unit prompt, since none is set yet,
        // and then the input dialog. The script answers them in that order.
        PostMessageA(dialog, WM_COMMAND, IDC_ML_ADD_VLO_INPUT, 0);
        HWND unit = FindDialog("VLO Unit Selection");
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(SendDlgItemMessageA(unit, IDC_VLO_UNIT_LIST, CB_GETCOUNT, 0, 0), 5);
        SendDlgItemMessageA(unit, IDC_VLO_UNIT_LIST, CB_SETCURSEL, 1, 0);
        // Entry 1 is not a VLO unit. The refusal leaves the prompt open with its message recorded,
        // and the ASSERT on the next line stops the script if the prompt has closed, as the steps
        // after it need the window.
        SendMessageA(unit, WM_COMMAND, IDOK, 0);  // refused: no VLO unit
        ASSERT_TRUE(IsWindow(unit));
        SendDlgItemMessageA(unit, IDC_VLO_UNIT_LIST, CB_SETCURSEL, 3, 0);
        SendMessageA(unit, WM_COMMAND, IDOK, 0);

        HWND input = FindDialog("VLO Input");
        ASSERT_NE(input, nullptr);
        // Entries count from 0 and inputs from 1, so entry 4 is input 5. The output dialog's
        // number list works the same way, with entry 1 for output 2.
        SendDlgItemMessageA(input, IDC_VLO_NUMBER, CB_SETCURSEL, 4, 0);  // input 5
        SetDlgItemTextA(input, IDC_VLO_SCALE, "3");
        SetDlgItemTextA(input, IDC_VLO_UNIT, "N_m");
        SendMessageA(input, WM_COMMAND, IDOK, 0);  // refused: "_" parts the CSV heading
        ASSERT_TRUE(IsWindow(input));
        SetDlgItemTextA(input, IDC_VLO_UNIT, "Nm");
        SendMessageA(input, WM_COMMAND, IDOK, 0);
        AwaitClosed(dialog, input);

        // Watts PH1 drives output 2 at scale 2 less 2.5 V, shown as a value.
        SelectRow(dialog, IDC_ML_SELECTED_LIST, 0);
        Sync(dialog);
        PostMessageA(dialog, WM_COMMAND, IDC_ML_ADD_VLO_OUTPUT, 0);
        HWND output = FindDialog("VLO Output");
        ASSERT_NE(output, nullptr);
        SendDlgItemMessageA(output, IDC_VLO_NUMBER, CB_SETCURSEL, 1, 0);
        SetDlgItemTextA(output, IDC_VLO_SCALE, "2");
        SetDlgItemTextA(output, IDC_VLO_OFFSET, "2.5");
        char text[256] = "";
        GetDlgItemTextA(output, IDC_VLO_SAMPLE, text, sizeof text);
        sample = text;
        GetDlgItemTextA(output, IDC_VLO_SOURCE, text, sizeof text);
        source = text;
        CheckDlgButton(output, IDC_VLO_DISPLAY, BST_CHECKED);
        SaveWindowScreenshot(output, TestExecutableFolder() + "vlo_output_dialog.bmp");
        SendMessageA(output, WM_COMMAND, IDOK, 0);
        AwaitClosed(dialog, output);

        selected = SelectedRows(dialog);
        HWND list = GetDlgItem(dialog, IDC_ML_VLO_OUTPUT_LIST);
        for (int i = 0; i < SendMessageA(list, LVM_GETITEMCOUNT, 0, 0); ++i)
            outputs.push_back(ListViewCellText(list, i, 0) + "|" + ListViewCellText(list, i, 1));
        Press(dialog, IDOK);
    });
    EXPECT_EQ(result, 1);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text, "Please select an VLO device");
    EXPECT_EQ(boxes.shown[0].caption, "Invalid selection");
    EXPECT_EQ(boxes.shown[1].text, "Unit cannot contain any of the following characters: _");
    EXPECT_EQ(boxes.shown[1].caption, "Invalid Unit");
    EXPECT_EQ(configs_[0]->GetParameterInfo(kDeviceParameter).value, 3);
    EXPECT_EQ(sample, "Sample Input:\t5.000V\r\n\r\nExpected Output:\t5.0000V");
    // Makes sure that there are four characters to cut off before the channel at the end is
    // compared.
    ASSERT_GT(source.size(), 4u);
    EXPECT_EQ(source.substr(source.size() - 4), " PH1");
    EXPECT_EQ(selected[1], "VLO In5|VLO5");
    EXPECT_EQ(selected[2], "VLO Out2|N/A");
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(outputs[0].substr(outputs[0].size() - 2), "|2");
    EXPECT_EQ(outputs[0].substr(0, source.size()), source);

    const MultilogRecord& record = records[0];
    // The items stand in the order they were defined. An accessory item is a base code plus its
    // number, with phase 0: 5 for the input and 2 for the output. The inputs and outputs arrays
    // are indexed by that same number.
    EXPECT_EQ(Items(record), ItemsOf({{kWatts, PhasePh1}, {kVloInputCodeBase + 5, 0}, {kVloOutputCodeBase + 2, 0}}));
    EXPECT_EQ(record.resend, 1);
    EXPECT_DOUBLE_EQ(record.inputs[5].scale, 3.0);
    EXPECT_STREQ(record.inputs[5].unit, "Nm");
    EXPECT_EQ(record.outputs[2].sourceCode, kWatts);

    // The run's set-up sends the map of output 2 from list position 1.
    kzbsim::Instrument sim(SeriesKzb68);
    const std::string ip = TestIpAddress(TestGroup::Logging, 9);
    ASSERT_TRUE(sim.ListenTcp(ip));
    InstrumentSlot& slot = InstrumentSlots[0];
    slot.interfaceType = InterfaceLan;
    // The slot starts with no connection of either kind; ControlLink then opens the LAN link to
    // the simulator at the address set below.
    slot.tcpSocket = kClosedSocket;
    slot.serialPort = INVALID_HANDLE_VALUE;
    CopyBounded(slot.identity, kzbsim::IdentityFor(SeriesKzb68).c_str());
    CopyBounded(slot.ipAddress, ip.c_str());
    // SendMultilogSetup works from the global MultilogRecords and not from the fixture's array, so
    // the committed record is copied there. It is zeroed again after use, or later tests would
    // find this selection in slot 0.
    std::memcpy(&MultilogRecords[0], &record, sizeof record);
    ASSERT_EQ(ControlLink(LinkOpen, slot), 0);
    EXPECT_EQ(SendMultilogSetup(0), kSetupAccepted);
    ControlLink(LinkClose, slot);
    std::memset(&MultilogRecords[0], 0, sizeof MultilogRecords[0]);
    // The simulator is stopped before its output maps are read, so the list is examined after the
    // exchange has ended.
    sim.Stop();
    const std::vector<kzbsim::Instrument::OutputMap> maps = sim.OutputMaps();
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(maps[0].output, 2);
    EXPECT_EQ(maps[0].position, 1);
    EXPECT_DOUBLE_EQ(maps[0].offset, 2.5);
    EXPECT_DOUBLE_EQ(maps[0].scale, 2.0);
}

// OK on the next instrument commits that one; the instrument left with ">"
// keeps the record committed for it at the switch, whose counts say that
// its displayed output is not among the values the instrument returns, so
// that a run asks it for as many values as its list holds.
TEST_F(SelectionDialog, OkAfterASwitchKeepsTheCountsCommittedForTheInstrumentLeft)
{
    Connect(0, SeriesKzb68);
    Connect(1, SeriesKzb68);
    const INT_PTR result = Run([&](HWND dialog) {
        // The displayed output makes this a record with an excluded item. Committing the second
        // instrument, whose record has none, must not overwrite the first one's counts.
        Tick(dialog, kWatts, PhasePh1);
        SelectRow(dialog, IDC_ML_SELECTED_LIST, 0);
        Sync(dialog);
        AddDisplayedOutput(dialog, 0);
        Press(dialog, IDC_ML_NEXT);
        Tick(dialog, kRmsVoltage, PhasePh2);
        Press(dialog, IDOK);
    });
    EXPECT_EQ(result, 1);
    const MultilogRecord& first = records[0];
    EXPECT_EQ(Items(first), ItemsOf({{kWatts, PhasePh1}, {kVloOutputCodeBase + 1, 0}}));
    // Two items less one excluded leaves one value to ask the instrument for.
    EXPECT_EQ(first.excludedCount, 1);
    EXPECT_EQ(first.vloInputCount, 0);
    EXPECT_EQ(first.vloOutputDefCount, 1);
    EXPECT_EQ(first.outputs[1].sourceCode, kWatts);
    EXPECT_EQ(first.resend, 1);
    // The stored copy dates from the switch and must still equal the live record after the OK that
    // committed the other slot.
    EXPECT_EQ(std::memcmp(StoreRecord(0).get(), &first, sizeof first), 0) << "the record stored at the switch";
    EXPECT_EQ(Items(records[1]), ItemsOf({{kRmsVoltage, PhasePh2}}));
    EXPECT_EQ(records[1].excludedCount, 0);
}

// Unticking a value takes the analogue outputs it drives with it, as
// "REMOVE" does: an output left without its source would log 0.
TEST_F(SelectionDialog, UntickingAValueTakesTheOutputsItDrives)
{
    Connect(0, SeriesKzb68);
    std::vector<std::string> selected, outputs;
    const INT_PTR result = Run([&](HWND dialog) {
        TickWithDisplayedOutputs(dialog, 0, {{kWatts, PhasePh1}, {kWatts, PhasePh2}});
        // The helper has left Watts PH1, Watts PH2, output 1 and output 2 in the list, and this
        // click unticks Watts PH1. Output 1 has to go with it.
        Tick(dialog, kWatts, PhasePh1);
        selected = SelectedRows(dialog);
        outputs = ListRows(dialog, IDC_ML_VLO_OUTPUT_LIST);
        Press(dialog, IDOK);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(selected, (std::vector<std::string>{"Watts|PH2", "VLO Out2|N/A"}));
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(outputs[0].substr(outputs[0].size() - 2), "|2");
    const MultilogRecord& record = records[0];
    EXPECT_EQ(Items(record), ItemsOf({{kWatts, PhasePh2}, {kVloOutputCodeBase + 2, 0}}));
    // The remaining output keeps its number 2 and its place in the array instead of moving up; a
    // number of 0 marks place 1 as unused.
    EXPECT_EQ(record.outputs[1].number, 0);
    EXPECT_EQ(record.outputs[2].sourcePhase, PhasePh2);
    EXPECT_EQ(record.excludedCount, 1);
}

// A store that another program holds: open for reading only, Save cannot
// write it and says that nothing was saved; held whole, Load cannot read
// it either, keeps the list shown and says why. The store stays as it was.
// (A read-only store fails its open for writing the same way; it cannot be
// staged here, where the tests run with every right to write.)
TEST_F(SelectionDialog, AStoreThatCannotBeWrittenOrOpenedIsToldAndKeepsTheList)
{
    Connect(0, SeriesKzb68);
    // The file must exist beforehand, as the script opens it with OPEN_EXISTING and the test
    // compares its bytes with this starting state.
    OpenMultilogStore();
    const std::vector<unsigned char> before = ReadFileBytes(StorePath());
    const std::string saveFailed = "The current multilog setup could not be saved as: \nBench run\n\n" + StorePath() +
                                   "\ncould not be written: it may be read-only or in use by another program.";
    const std::string loadFailed = "The stored selection could not be loaded; the selection shown is kept.\n\n" +
                                   StorePath() + "\ncould not be opened: it may be in use by another program.";
    const struct {
        const char* what;
        // Windows applies the holder's share mode to later opens: FILE_SHARE_READ still lets the
        // dialog read but not write, and 0 refuses both.
        DWORD sharing;  // what the other program lets others do
        std::vector<std::string> told;
    } cases[] = {{"open for reading", FILE_SHARE_READ, {"Save Failed: " + saveFailed}},
                 {"held whole", 0, {"Save Failed: " + saveFailed, "Pellucor: " + loadFailed}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MessageBoxRecorder boxes;
        std::vector<std::string> afterLoad;
        Run([&](HWND dialog) {
            Tick(dialog, kWatts, PhasePh1);
            // Taken once the dialog is up, so that its opening does not meet the held file and the
            // messages come from Save and Load alone.
            HANDLE held = CreateFileA(StorePath().c_str(), GENERIC_READ, c.sharing, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
            SaveAs(dialog, 33105, "Bench run");
            // Loading is tried in the case where the file cannot be read. In the other case the
            // read would succeed and there would be no failure to report.
            if (!c.sharing) {
                Press(dialog, 33005);
                afterLoad = SelectedRows(dialog);
            }
            // Released before the run ends, because the byte comparison after it has to open the
            // same file.
            CloseHandle(held);
            Press(dialog, IDCANCEL);
        });
        std::vector<std::string> told;
        for (const auto& box : boxes.shown) told.push_back(box.caption + ": " + box.text);
        EXPECT_EQ(told, c.told);
        if (!c.sharing) { EXPECT_EQ(afterLoad, (std::vector<std::string>{"Watts|PH1"})); }
        EXPECT_EQ(ReadFileBytes(StorePath()), before);
    }
}

// The output dialog shows an existing output's scale and offset and reads
// them back on OK: opened only to rename the output, it leaves them exact.
TEST_F(SelectionDialog, OutputDialogOpenedToRenameKeepsScaleAndOffsetExact)
{
    Connect(0, SeriesKzb68);
    auto record = std::make_unique<MultilogRecord>();
    std::memset(record.get(), 0, sizeof *record);
    VloOutputDef& output = record->outputs[2];
    CopyBounded(output.name, "Drive");
    output.sourceCode = kWatts;
    output.sourcePhase = PhasePh1;
    output.number = 2;
    output.scale = 0.0025;
    output.zeroOffset = 0.0125;
    record->vloOutputDefCount = 1;
    // The block names Watts PH1 as the source, the same one that output 2 of the record has, so
    // the dialog shows that existing output and edits it in place.
    VloDialogBlock block{nullptr, record.get(), 0, kWatts, PhasePh1, 0};
    std::string scaleShown, offsetShown;
    // Run is tied to the selection dialog, so this test starts its own driver in the same order:
    // the thread first, then the modal call.
    std::thread driver([&] {
        HWND dialog = FindDialog("VLO Output");
        ASSERT_NE(dialog, nullptr);
        scaleShown = WindowText(GetDlgItem(dialog, IDC_VLO_SCALE));
        offsetShown = WindowText(GetDlgItem(dialog, IDC_VLO_OFFSET));
        SetDlgItemTextA(dialog, IDC_VLO_NAME, "Pump");
        // Posted, so the driver can finish without waiting for a dialog that is closing, and the
        // message itself wakes the modal loop.
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    const INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_VLO_OUTPUT), nullptr,
                                           VloOutputDlgProc, reinterpret_cast<LPARAM>(&block));
    driver.join();
    // The result is the output's item code with its sign reversed: minus the sum of the base and
    // 2.
    EXPECT_EQ(result, -kVloOutputCodeBase - 2);
    EXPECT_EQ(scaleShown, "0.0025");
    EXPECT_EQ(offsetShown, "0.0125");
    EXPECT_STREQ(output.name, "Pump");
    // Compared for exact equality and not within a tolerance, since even a last-digit change from
    // the trip through the edit fields would alter an output that was merely renamed.
    EXPECT_EQ(output.scale, 0.0025);
    EXPECT_EQ(output.zeroOffset, 0.0125);
}

// The panels draw the first column's labels; each keeps its data block at
// pointer size.
TEST_F(SelectionDialog, PanelsHoldTheFirstColumnsBoxes)
{
    Connect(0, SeriesKzb68);
    WNDCLASSEXA panelClass{};
    panelClass.cbSize = sizeof panelClass;
    ASSERT_TRUE(GetClassInfoExA(GetModuleHandleA(nullptr), "QvTandrelPanelWClass", &panelClass));
    // The panel keeps a pointer in its extra window bytes, so they must be as wide as LONG_PTR: 4
    // bytes in a 32-bit build and 8 in a 64-bit one.
    EXPECT_EQ(panelClass.cbWndExtra, static_cast<int>(sizeof(LONG_PTR)));

    // Copies of what the driver reads while the dialog is open. The panels' own data goes with
    // their windows, so the comparisons after Run need values that outlive them.
    struct Seen {
        COLORREF background;
        std::vector<int> children;
        std::vector<std::string> texts;
    } seen[kSelectionPanelCount];
    // The order must follow the panel constants, since seen is filled by position here but read
    // further down through names such as PanelLeft. The expected colours are listed in the same
    // order.
    const int panelIds[] = {IDC_ML_PANEL_LEFT, IDC_ML_PANEL_PHPH, IDC_ML_PANEL_THD, IDC_ML_PANEL_DEVIATION,
                            IDC_ML_PANEL_IMPEDANCE, IDC_ML_PANEL_INTEGRATED};
    Run([&](HWND dialog) {
        Tick(dialog, kWatts, PhasePh1);
        Tick(dialog, kRmsVoltage, PhaseSum1);
        Sync(dialog);
        Sleep(1000);  // lets the dialog paint for the picture
        SaveWindowScreenshot(dialog, TestExecutableFolder() + "multilog_dialog.bmp");
        for (int p = 0; p < kSelectionPanelCount; ++p) {
            const PanelData* data = GetPanelData(GetDlgItem(dialog, panelIds[p]));
            ASSERT_NE(data, nullptr);
            EXPECT_EQ(data->window, GetDlgItem(dialog, panelIds[p]));
            seen[p].background = data->background;
            for (HWND child : data->children) {
                // The child array is filled from the front, so the first null entry ends it.
                if (!child) break;
                seen[p].children.push_back(GetDlgCtrlID(child));
                seen[p].texts.push_back(WindowText(child));
            }
        }
        Press(dialog, IDCANCEL);
    });
    const COLORREF colours[] = {RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 192, 255),
                                RGB(192, 255, 255), RGB(192, 255, 192), RGB(255, 224, 192)};
    std::vector<int> expected[kSelectionPanelCount];
    for (int n = 0; n < kCatalogueRowCount; ++n) {
        const CatalogueRow row = GetCatalogueRow(n);
        const int function = static_cast<int>(row.functionIndex);
        const bool mechanical = function >= 52 && function <= 55;
        // Each function contributes one label, taken from the box in its first column. That is PH1
        // for most functions and NEU1 for the mechanical ones. The ids are collected in catalogue
        // order, so the comparison also checks the order in which the panels received their boxes.
        if ((row.phase == PhasePh1 || (mechanical && row.phase == PhaseNeu1)) && HasSelectionBox(function, PhasePh1))
            expected[PanelOfRow(function, static_cast<int>(row.group))].push_back(static_cast<int>(row.id));
    }
    for (int p = 0; p < kSelectionPanelCount; ++p) {
        EXPECT_EQ(seen[p].background, colours[p]) << p;
        EXPECT_EQ(seen[p].children, expected[p]) << p;
    }
    EXPECT_EQ(seen[PanelLeft].children.size(), 47u);
    EXPECT_EQ(seen[PanelLeft].texts[0], "Frequency");
    EXPECT_EQ(seen[PanelLeft].texts.back(), "ph-ph Fundamental Voltage");
    EXPECT_EQ(seen[PanelPhPh].texts[0], "ph-ph Voltage Phase Angle");
    EXPECT_EQ(seen[PanelIntegrated].children.size(), 20u);
}

// Tests the panel class without a dialog: the block appears with the window, takes children and a
// colour through WM_COMMAND messages, and is found again through the window's extra bytes.
TEST(SelectionPanel, KeepsSixtyChildrenAndFreesItsBlock)
{
    RegisterPanelClass(GetModuleHandleA(nullptr));
    HWND panel = CreateWindowExA(0, "QvTandrelPanelWClass", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(panel, nullptr);
    const PanelData* data = GetPanelData(panel);
    ASSERT_NE(data, nullptr);
    // The block's address is stored at offset 0 of the extra window bytes.
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(data), GetWindowLongPtrA(panel, 0));
    EXPECT_EQ(data->background, GetSysColor(COLOR_WINDOW));
    std::vector<HWND> children;
    // Sends one child more than the sixty a panel keeps. Counting from 0, index 59 is the last
    // place and must still hold the sixtieth button after the 61st has been sent.
    for (int i = 0; i < 61; ++i) {
        children.push_back(CreateWindowExA(0, "Button", "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr));
        SendMessageA(panel, WM_COMMAND, kPanelAddChild, reinterpret_cast<LPARAM>(children.back()));
    }
    SendMessageA(panel, WM_COMMAND, kPanelSetBackground, RGB(1, 2, 3));
    EXPECT_EQ(data->background, RGB(1, 2, 3));
    EXPECT_EQ(data->children[59], children[59]);
    ShowWindow(panel, SW_SHOW);
    UpdateWindow(panel);  // paints all sixty labels
    // A window of another class has no panel block, and the lookup answers null instead of reading
    // that window's data.
    EXPECT_EQ(GetPanelData(children[0]), nullptr);
    DestroyWindow(panel);
    // The buttons are pop-up windows without a parent, so destroying the panel does not take them
    // along.
    for (HWND child : children) DestroyWindow(child);
}

}  // namespace

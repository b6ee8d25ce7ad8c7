// The equation editor and the equation list under a real display, run
// modally on the test thread and driven from a second thread through window
// messages: names refused, equations saved, loaded, overwritten and deleted,
// and the variables offered from the editor's own selections.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/settings.h"
#include "base/strings.h"
#include "logging/equation_editor.h"
#include "logging/equation_ids.h"
#include "logging/equation_store.h"
#include "logging/multilog.h"
#include "logging/multilog_ids.h"
#include "support/test_env.h"

namespace {

constexpr int kWatts = 2, kRmsVoltage = 50;

// Checks at once, then every 50 ms up to 400 times, so it gives up after about 20 seconds. A
// timeout only shows in the return value; callers that drop it simply carry on.
template <typename Done>
bool WaitFor(Done done)
{
    for (int i = 0; i < 400; ++i) {
        if (done()) return true;
        Sleep(50);
    }
    return done();
}

HWND FindDialog(const char* caption)
{
    HWND found = nullptr;
    // The predicate leaves the latest handle in found, and the result of WaitFor is dropped, so
    // the return line tests again. A window that exists but is still hidden comes back as null.
    WaitFor([&] {
        found = FindOwnWindow("#32770", caption);
        return found && IsWindowVisible(found);
    });
    return found && IsWindowVisible(found) ? found : nullptr;
}

std::string Text(HWND dialog, int id)
{
    char text[1024] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// SendMessage from the driver thread returns only after the dialog's thread has handled the
// command, so its effects can be read straight afterwards. A command that opens a modal list would
// block here until that list closed.
void Press(HWND dialog, int id) { SendMessageA(dialog, WM_COMMAND, id, 0); }

void SelectRow(HWND list, int row)
{
    LVITEMA item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
}

// Joins the cells of each row with a bar, so a two-column row reads "Power|WattsPH1KZB1*2" and a
// whole list can be compared in one expectation.
std::vector<std::string> Rows(HWND list, int columns)
{
    std::vector<std::string> rows;
    const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        std::string row;
        for (int c = 0; c < columns; ++c) row += (c ? "|" : "") + ListViewCellText(list, i, c);
        rows.push_back(row);
    }
    return rows;
}

// Gives each test its own data folder, a newly created equation file and zeroed selections.
// EquationEditorRecords is global, so it is cleared both before and after a test.
class EquationEditor : public testing::Test {
protected:
    void SetUp() override
    {
        // The override must be set before ResolveDataFolder runs, and TearDown keeps the same
        // order when it removes the override.
        SetLocalAppDataOverride(MakeTempFolder("eqeditor").c_str());
        ResolveDataFolder();
        CreateFolderPathFromString(std::string(DataFolder) + "\\");
        // The list view class has to be registered before a dialog template containing one is
        // opened, otherwise the dialog cannot be created.
        INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&classes);
        std::memset(EquationEditorRecords, 0, sizeof EquationEditorRecords);
        // Expecting Created means that the folder must not hold an equation file yet. If this
        // fails, the test body is skipped but TearDown still runs.
        ASSERT_EQ(InitEquationFile(), EquationFileInit::Created);
    }
    void TearDown() override
    {
        std::memset(EquationEditorRecords, 0, sizeof EquationEditorRecords);
        SetLocalAppDataOverride(nullptr);
        ResolveDataFolder();
    }

    // Opens the editor on this thread; script drives it from another.
    void Run(const std::function<void(HWND)>& script)
    {
        // The driver has to start first, because DialogBoxParamA blocks this thread until the
        // dialog ends. Its message loop is what answers the driver's sent messages. Capturing by
        // reference is sound since the thread is joined before Run returns.
        std::thread driver([&] {
            HWND dialog = FindDialog("Equation Editor");
            EXPECT_NE(dialog, nullptr);
            if (!dialog) return;
            script(dialog);
            // A failed ASSERT inside the script leaves only the script, so this cancel is still
            // posted and the modal call can end.
            if (IsWindow(dialog)) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        const INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_EQUATION_EDITOR),
                                               nullptr, EquationEditorDlgProc, 0);
        driver.join();
        EXPECT_EQ(result, IDCANCEL);
    }

    static void Type(HWND dialog, const char* name, const char* equation)
    {
        SetDlgItemTextA(dialog, IDC_EQ_NAME, name);
        SetDlgItemTextA(dialog, IDC_EQ_TEXT, equation);
    }

    // Opens "Load Equation..." (posted: the list is modal) and returns the list.
    static HWND OpenList(HWND dialog)
    {
        PostMessageA(dialog, WM_COMMAND, IDC_EQ_LOAD, 0);
        return FindDialog("Load Equation");
    }
};

TEST_F(EquationEditor, RefusesBadNamesAndEmptyEquationsWithTheirMessages)
{
    // Each row breaks one rule only, so the message shown identifies the check that refused it.
    const struct {
        const char* name;
        const char* equation;
        const char* message;
    } cases[] = {
        {"", "1+1", "Please provide a name for the equation"},
        {"unknown EQN", "1+1", "You have chosen a reserved name for your equation - please rename it"},
        {"a,b", "1+1", "Commas are not allowed in the equation name"},
        {"Fine", "", "Please provide an equation"},
    };
    MessageBoxRecorder boxes;
    Run([&](HWND dialog) {
        for (const auto& c : cases) {
            Type(dialog, c.name, c.equation);
            Press(dialog, IDC_EQ_SAVE);
        }
    });
    // Must be an ASSERT, since the loop below indexes boxes.shown by case number.
    ASSERT_EQ(boxes.shown.size(), std::size(cases));
    for (size_t n = 0; n < std::size(cases); ++n) {
        EXPECT_EQ(boxes.shown[n].text, cases[n].message);
        EXPECT_EQ(boxes.shown[n].caption, "Equation Editor");
    }
    // The new file already holds one record, so a count of 1 means that none of the refused
    // equations was stored.
    EXPECT_EQ(CountEquationRecords(), 1);
}

TEST_F(EquationEditor, SavesLoadsOverwritesAndDeletesThroughTheList)
{
    MessageBoxRecorder boxes;
    // One answer for each expected box, in order: the empty-list notice, three save confirmations,
    // then Yes to the deletion. An added or removed box shifts the rest.
    boxes.answers = {IDOK, IDOK, IDOK, IDOK, IDYES};
    std::string nameAfterSave, nameLoaded, textLoaded;
    std::vector<std::string> listed, listedAfterDelete;
    bool deleteShown = false;
    Run([&](HWND dialog) {
        // Can be sent rather than posted, because with nothing stored a message box appears
        // instead of the list.
        Press(dialog, IDC_EQ_LOAD);  // nothing stored yet
        Type(dialog, "Power", "WattsPH1KZB1*2");
        Press(dialog, IDC_EQ_SAVE);
        nameAfterSave = Text(dialog, IDC_EQ_NAME);
        Type(dialog, "Other", "3");
        Press(dialog, IDC_EQ_SAVE);

        HWND list = OpenList(dialog);
        ASSERT_NE(list, nullptr);
        deleteShown = IsWindowVisible(GetDlgItem(list, IDC_EQUATION_DELETE));
        listed = Rows(GetDlgItem(list, IDC_EQUATION_LIST), 2);
        SelectRow(GetDlgItem(list, IDC_EQUATION_LIST), 0);
        SendMessageA(list, WM_COMMAND, IDC_EQUATION_LOAD, 0);
        WaitFor([&] { return !IsWindow(list); });
        // The list window can vanish before the editor has filled its fields from the chosen
        // record. WM_NULL does nothing itself, but sending it waits until the editor's thread
        // takes messages again.
        SendMessageA(dialog, WM_NULL, 0, 0);
        nameLoaded = Text(dialog, IDC_EQ_NAME);
        textLoaded = Text(dialog, IDC_EQ_TEXT);
        // Saved under a new name, the loaded record is overwritten.
        Type(dialog, "Power x3", "WattsPH1KZB1*3");
        Press(dialog, IDC_EQ_SAVE);

        list = OpenList(dialog);
        ASSERT_NE(list, nullptr);
        SelectRow(GetDlgItem(list, IDC_EQUATION_LIST), 1);
        // The confirmation is answered while this message is being handled, so the rows read next
        // already reflect the deletion.
        SendMessageA(list, WM_COMMAND, IDC_EQUATION_DELETE, 0);
        listedAfterDelete = Rows(GetDlgItem(list, IDC_EQUATION_LIST), 2);
        SendMessageA(list, WM_COMMAND, IDCANCEL, 0);
        WaitFor([&] { return !IsWindow(list); });
    });
    std::vector<std::string> texts;
    for (const auto& shown : boxes.shown) texts.push_back(shown.caption + ": " + shown.text);
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Pellucor: There are no equations stored yet.\n\nPlease create an equation first.",
                         "Equation Saved: The equation has been saved",
                         "Equation Saved: The equation has been saved",
                         "Equation Saved: The equation has been saved",
                         "Equation Editor: Are you sure you want to delete equation Other",
                     }));
    EXPECT_EQ(nameAfterSave, "");
    EXPECT_TRUE(deleteShown);
    EXPECT_EQ(listed, (std::vector<std::string>{"Power|WattsPH1KZB1*2", "Other|3"}));
    EXPECT_EQ(nameLoaded, "Power");
    EXPECT_EQ(textLoaded, "WattsPH1KZB1*2");
    EXPECT_EQ(listedAfterDelete, (std::vector<std::string>{"Power x3|WattsPH1KZB1*3"}));

    // Deleting marks a record instead of removing it: the initial record 0, the overwritten record
    // 1 and the deleted record 2 still count as three. List row 0 therefore corresponds to record
    // 1.
    EXPECT_EQ(CountEquationRecords(), 3);
    EquationRecord record;
    ASSERT_EQ(ReadEquation(1, &record), 0);
    EXPECT_STREQ(record.name, "Power x3");
    ASSERT_EQ(ReadEquation(2, &record), 0);
    EXPECT_EQ(record.flags, kEquationDeleted);
}

TEST_F(EquationEditor, OffersTheSelectionsValuesAsVariablesAndInsertsThem)
{
    // Slots 0 and 2 are filled and slot 1 stays empty, which shows that the KZB suffix follows the
    // slot (KZB1, KZB3) and not the order of filled slots. The equation and VLO output items are
    // there to be left out: neither appears in the expected rows.
    MultilogRecord& first = EquationEditorRecords[0];
    first.items[0] = {kWatts, PhasePh1};
    first.items[1] = {kEquationCodeBase + 1, 0};
    first.items[2] = {kVloInputCodeBase + 3, 0};
    first.items[3] = {kVloOutputCodeBase + 1, 0};
    first.itemCount = 4;
    // Input code base + 3 takes its name from inputs[3], giving "VLOIn3VLOKZB1|Torque". Input 17
    // has no name and is listed as "VLO Input17".
    std::strcpy(first.inputs[3].name, "Torque");
    MultilogRecord& third = EquationEditorRecords[2];
    third.items[0] = {kRmsVoltage, PhasePh2};
    third.items[1] = {kVloInputCodeBase + 17, 0};
    third.itemCount = 2;

    std::vector<std::string> rows;
    std::string equation;
    // Starts as true so that the later EXPECT_FALSE cannot pass unless the script really read the
    // button.
    bool addEnabledBefore = true;
    Run([&](HWND dialog) {
        HWND list = GetDlgItem(dialog, IDC_EQ_VARIABLES);
        rows = Rows(list, 4);
        SaveWindowScreenshot(dialog, TestExecutableFolder() + "equation_editor.bmp");
        addEnabledBefore = IsWindowEnabled(GetDlgItem(dialog, IDC_EQ_ADD_VARIABLE));
        SetDlgItemTextA(dialog, IDC_EQ_TEXT, "2*");
        // Puts the caret after "2*" with nothing selected, so the variable is inserted at the end
        // and replaces no text.
        SendDlgItemMessageA(dialog, IDC_EQ_TEXT, EM_SETSEL, 2, 2);
        // Row 0 is ElapsedTime, so row 1 is the watts variable of the first slot.
        SelectRow(list, 1);
        Press(dialog, IDC_EQ_ADD_VARIABLE);
        equation = Text(dialog, IDC_EQ_TEXT);
    });
    // The expected names are looked up from the same codes and phases as the selections, so the
    // test does not depend on their wording. A negative result stops the test before the index is
    // used.
    int wattsIndex = 0, group = 0;
    ASSERT_GE(GetFunctionAndGroup(kWatts, PhasePh1, &wattsIndex, &group), 0);
    int voltsIndex = 0;
    ASSERT_GE(GetFunctionAndGroup(kRmsVoltage, PhasePh2, &voltsIndex, &group), 0);
    const std::string wattsVariable = std::string(FunctionVariableName(wattsIndex)) + "PH1KZB1";
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "ElapsedTime|ElapsedTime|N/A|N/A",
                        wattsVariable + "|" + FunctionName(wattsIndex) + "|PH1|KZB1",
                        "VLOIn3VLOKZB1|Torque|VLO|KZB1",
                        std::string(FunctionVariableName(voltsIndex)) + "PH2KZB3|" + FunctionName(voltsIndex) + "|PH2|KZB3",
                        "VLOIn17VLOKZB3|VLO Input17|VLO|KZB3",
                    }));
    EXPECT_FALSE(addEnabledBefore);
    EXPECT_EQ(equation, "2*" + wattsVariable);
}

}  // namespace

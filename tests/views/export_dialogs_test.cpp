// The export settings dialog, run modally and driven from a second thread as
// an operator would, and the salvage dialog's progress lines.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <functional>
#include <string>

#include "base/seams.h"
#include "support/test_env.h"
#include "views/export_settings_dialog.h"
#include "views/results_export_ids.h"
#include "views/salvage_dialog.h"

namespace {

// The buffer starts zeroed and an id the dialog does not have gives an empty string, so a wrong id
// shows up as a text mismatch. Text beyond 299 characters is cut.
std::string ItemText(HWND dialog, int id)
{
    char text[300] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}
// IsWindowVisible also needs each parent window to be visible, so this holds only while the dialog
// itself is on screen. A control that does not exist counts as not shown.
bool Shown(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE; }

// The script gets the handle of the open dialog and must end it: each script here finishes with
// IDOK or IDCANCEL, and the modal call's result then comes back as the int.
int RunExportDialog(const std::function<void(HWND)>& script)
{
    return static_cast<int>(RunDrivenDialog("Export", [] { return RunExportSettingsDialog(nullptr); }, script));
}

// The click is sent, not posted, so it returns only after the button and the dialog procedure have
// handled it. A script can read the controls straight afterwards without waiting.
void Click(HWND dialog, int id)
{
    SendDlgItemMessageA(dialog, id, BM_CLICK, 0, 0);
}

TEST(ExportSettingsDialog, OpensOnExcelStandardAndShowsTheExampleOfEachStyle)
{
    // The script copies what it sees into these locals, because the controls are gone by the time
    // the expectations run.
    std::string opened, examples[3], pathField;
    bool pathRowHidden = false, stylesShown = false;
    const int result = RunExportDialog([&](HWND dialog) {
        opened = ItemText(dialog, IDC_EXPORT_EXAMPLE);
        pathField = ItemText(dialog, IDC_EXPORT_PATH);
        pathRowHidden = !Shown(dialog, IDC_EXPORT_PATH) && !Shown(dialog, IDC_EXPORT_BROWSE);
        stylesShown = Shown(dialog, IDC_EXPORT_STANDARD) && Shown(dialog, IDC_EXPORT_EXAMPLE);
        const int styles[] = {IDC_EXPORT_STANDARD, IDC_EXPORT_ENGINEERING, IDC_EXPORT_SCIENTIFIC};
        for (int s = 0; s < 3; ++s) {
            Click(dialog, styles[s]);
            examples[s] = ItemText(dialog, IDC_EXPORT_EXAMPLE);
        }
        // The loop leaves Scientific checked. Going back to Engineering makes the result differ
        // from both the opening style and the last one visited, so it has to come from the style
        // checked at OK.
        Click(dialog, IDC_EXPORT_ENGINEERING);
        Click(dialog, IDOK);
    });
    EXPECT_EQ(opened, "0.123456");
    EXPECT_EQ(pathField, "File Location...");
    EXPECT_TRUE(pathRowHidden);
    EXPECT_TRUE(stylesShown);
    EXPECT_EQ(examples[0], "0.123456");
    // The three examples write one number: 123.456 m is 123.456 / 1000 = 0.123456, and 1.23456 E-1
    // is the same again.
    EXPECT_EQ(examples[1], "123.456 m");
    EXPECT_EQ(examples[2], "1.23456 E-1");
    EXPECT_EQ(result, ExportExcelEngineering);

    // Cancel wins over a style picked before it.
    EXPECT_EQ(RunExportDialog([](HWND dialog) {
                  Click(dialog, IDC_EXPORT_SCIENTIFIC);
                  Click(dialog, IDCANCEL);
              }),
              ExportCancelled);
}

TEST(ExportSettingsDialog, ACsvExportKeepsTheLastChosenFile)
{
    std::string title, initial;
    DWORD flags = 0;
    // Takes the place of the file selection dialog. The initial name must be read before the
    // chosen path overwrites the same buffer, and returning true stands for the operator
    // accepting.
    SetFileDialogHook([&](OPENFILENAMEA& ofn, bool save) {
        EXPECT_TRUE(save);
        title = ofn.lpstrTitle ? ofn.lpstrTitle : "";
        initial = ofn.lpstrFile;
        flags = ofn.Flags;
        std::strcpy(ofn.lpstrFile, "C:\\results\\run7.txt");
        return true;
    });
    bool rowsSwapped = false, excelRestored = false;
    std::string field;
    int result = RunExportDialog([&](HWND dialog) {
        // Scientific is not the opening style, so finding its example again after the trip through
        // CSV shows that the choice was kept and not reset.
        Click(dialog, IDC_EXPORT_SCIENTIFIC);
        Click(dialog, IDC_EXPORT_CSV);
        rowsSwapped = Shown(dialog, IDC_EXPORT_PATH) && Shown(dialog, IDC_EXPORT_PATH_LABEL) &&
                      !Shown(dialog, IDC_EXPORT_STANDARD) && !Shown(dialog, IDC_EXPORT_EXAMPLE);
        Click(dialog, IDC_EXPORT_BROWSE);
        field = ItemText(dialog, IDC_EXPORT_PATH);
        Click(dialog, IDC_EXPORT_EXCEL);
        excelRestored = !Shown(dialog, IDC_EXPORT_PATH) && ItemText(dialog, IDC_EXPORT_EXAMPLE) == "1.23456 E-1";
        // The path was picked before the switch to Excel and back, so it has to survive that as
        // well to reach ExportCsvPath on OK.
        Click(dialog, IDC_EXPORT_CSV);
        Click(dialog, IDOK);
    });
    // The hook holds references to this test's locals and must be gone before they are.
    SetFileDialogHook({});
    EXPECT_TRUE(rowsSwapped);
    EXPECT_TRUE(excelRestored) << "back to the example of the style still checked";
    EXPECT_EQ(title, "Select file for CSV logging");
    EXPECT_EQ(initial, "*.txt");
    // An exact comparison: one more flag, such as OFN_OVERWRITEPROMPT, fails it.
    EXPECT_EQ(flags, static_cast<DWORD>(OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR));
    EXPECT_EQ(field, "C:\\results\\run7.txt");
    EXPECT_EQ(result, ExportCsv);
    EXPECT_STREQ(ExportCsvPath, "C:\\results\\run7.txt");

    // The next CSV export without "..." goes to the same file.
    std::memset(ExportCsvPath, 0, sizeof ExportCsvPath);
    // The buffer has just been cleared and Browse is not clicked, so the path can only come back
    // from a copy the dialog code keeps elsewhere.
    result = RunExportDialog([](HWND dialog) {
        Click(dialog, IDC_EXPORT_CSV);
        Click(dialog, IDOK);
    });
    EXPECT_EQ(result, ExportCsv);
    EXPECT_STREQ(ExportCsvPath, "C:\\results\\run7.txt");
}

TEST(SalvageDialog, ShowsItsProgress)
{
    // A dialog template naming a control class that is not registered fails to create, so the
    // progress bar class is registered first.
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&classes);
    HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_SALVAGE_RESULTS), nullptr,
                                     SalvageResultsDlgProc, 0);
    ASSERT_NE(dialog, nullptr);
    // The start comes a second after opening; the lines are checked before.
    KillTimer(dialog, 1);
    char caption[64] = {};
    GetWindowTextA(dialog, caption, sizeof caption);
    EXPECT_STREQ(caption, "Salvaging Data...");
    EXPECT_EQ(ItemText(dialog, IDC_SALVAGE_LINE1), "Please wait, attempting to salvage results...");
    // The total travels in lParam. SendMessageA returns after the procedure has run, so the line
    // can be read at once without a message loop.
    SendMessageA(dialog, WM_COMMAND, kSalvageTotalCommand, 5);
    EXPECT_EQ(ItemText(dialog, IDC_SALVAGE_LINE2), "0/5");
    SendMessageA(dialog, WM_COMMAND, kSalvageRowCommand, 0);
    EXPECT_EQ(ItemText(dialog, IDC_SALVAGE_LINE2), "Progress: 0/5");
    // With lParam 0 each command moves on by one row, and the line shows the rows before the
    // current one: first 0, then 1.
    SendMessageA(dialog, WM_COMMAND, kSalvageRowCommand, 0);
    EXPECT_EQ(ItemText(dialog, IDC_SALVAGE_LINE2), "Progress: 1/5");
    // A nonzero lParam names the row itself: row 5 has four before it, so the count jumps from 1
    // to 4.
    SendMessageA(dialog, WM_COMMAND, kSalvageRowCommand, 5);
    EXPECT_EQ(ItemText(dialog, IDC_SALVAGE_LINE2), "Progress: 4/5");
    DestroyWindow(dialog);
}

}  // namespace

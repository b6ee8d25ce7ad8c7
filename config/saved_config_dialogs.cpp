/*
 * Runs the two dialogs that let the operator pick a saved configuration slot from a list. Both
 * fill the list when they open and keep the slot number as item data, so a selection leads back to
 * its slot whatever its position. The import dialog only reports the chosen slot as its result,
 * while the export dialog asks for a path, writes the file itself and ends with 0.
 */
#include "config/saved_config_dialogs.h"

#include <commdlg.h>

#include <string>

#include "base/seams.h"
#include "base/strings.h"
#include "config/saved_config_ids.h"
#include "config/saved_configs.h"

namespace {

// Lists the named slots, each entry carrying its slot number.
void ListNamedSlots(HWND list)
{
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (int n = 0; n < kConfigSlotCount; ++n) {
        const std::string name = ConfigSlotName(n);
        // The name is empty for free and damaged slots alike, so neither is offered.
        if (name.empty()) continue;
        const LRESULT entry = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        // With only slots 0 and 3 named, the second entry added carries 3, not its list index. A
        // negative result means the entry was not added.
        if (entry >= 0) SendMessageA(list, LB_SETITEMDATA, entry, n);
    }
}

// The slot of the selected entry, or -1.
int SelectedSlot(HWND list)
{
    const LRESULT entry = SendMessageA(list, LB_GETCURSEL, 0, 0);
    if (entry < 0) return -1;
    const LRESULT slot = SendMessageA(list, LB_GETITEMDATA, entry, 0);
    // LB_GETITEMDATA reports failure as -1, which the range check also turns into -1.
    return slot >= 0 && slot < kConfigSlotCount ? static_cast<int>(slot) : -1;
}

// A selection change enables the button when an entry is selected.
bool FollowSelection(HWND dialog, WPARAM wParam, int listId, int buttonId)
{
    // WM_COMMAND carries the control id in the low word and the notification in the high word.
    // Returning false lets the caller go on to test its buttons.
    if (LOWORD(wParam) != listId || HIWORD(wParam) != LBN_SELCHANGE) return false;
    EnableWindow(GetDlgItem(dialog, buttonId), SendDlgItemMessageA(dialog, listId, LB_GETCURSEL, 0, 0) >= 0);
    return true;
}

// Asks for the export file, pre-filled with the slot's name (with "_" for
// each character a file name cannot hold, which the dialog would refuse);
// false when the operator cancelled or chose nothing.
bool AskExportPath(HWND dialog, const std::string& name, char (&path)[MAX_PATH])
{
    // The buffer works both ways: it holds the suggested name going in and the chosen path coming
    // out.
    CopyBounded(path, 256, FileNameFromText(name).c_str());
    OPENFILENAMEA ofn = ConfigFileDialog(dialog, path, MAX_PATH);
    ofn.lpstrTitle = "Config Export Filename";
    // The prompt matters because WriteConfigFile replaces an existing file without asking.
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
    return ShowFileDialog(ofn, true) && path[0];
}

void Export(HWND dialog)
{
    const int slot = SelectedSlot(GetDlgItem(dialog, IDC_EXPORT_CONFIG_LIST));
    if (slot < 0) {
        EndDialog(dialog, 0);
        return;
    }
    char path[MAX_PATH] = {};
    // Cancelling the file dialog leaves this one open, so another slot can be picked.
    if (!AskExportPath(dialog, ConfigSlotName(slot), path)) return;
    SlotFileResult read;
    // The slot file is read afresh here, so it can fail even though it was listed.
    // ExportConfigSlot fills read before it returns, which makes the detail available for the
    // message.
    switch (ExportConfigSlot(slot, path, &read)) {
    case ExportOutcome::Written: break;
    case ExportOutcome::FileUnwritable:
        ShowMessageBox(dialog, "Unable to export config to that file", "Error", MB_OK);
        break;
    case ExportOutcome::SlotUnreadable:
        ShowMessageBox(dialog, ("Unable to export that config.\n" + DescribeStreamResult(read.detail)).c_str(),
                       "Error", MB_OK);
        break;
    }
    EndDialog(dialog, 0);
}

}  // namespace

// The structure keeps the caller's pointer, so the buffer must outlive the dialog and hold a
// terminated string beforehand, empty if nothing is suggested.
OPENFILENAMEA ConfigFileDialog(HWND owner, char* path, DWORD size)
{
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    // Pairs of label and pattern, ended by two NULs: the one written last and the literal's own
    // terminator.
    ofn.lpstrFilter = "Config Files *.cfg\0*.cfg\0All Files *.*\0*.*\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    ofn.nMaxFile = size;
    ofn.lpstrDefExt = "cfg";
    return ofn;
}

INT_PTR CALLBACK ImportConfigDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        ListNamedSlots(GetDlgItem(dialog, IDC_IMPORT_CONFIG_LIST));
        SetDlgItemTextA(dialog, IDC_IMPORT_CONFIG_TEXT,
                        "Either select a slot to overwrite and press Save, or press Cancel to skip saving");
        return TRUE;
    case WM_COMMAND:
        if (FollowSelection(dialog, wParam, IDC_IMPORT_CONFIG_LIST, IDC_IMPORT_CONFIG_SAVE)) return TRUE;
        if (LOWORD(wParam) == IDC_IMPORT_CONFIG_SAVE) {
            // Without a selection this is -1, the same result as Cancel.
            EndDialog(dialog, SelectedSlot(GetDlgItem(dialog, IDC_IMPORT_CONFIG_LIST)));
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, -1);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK ExportConfigDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        ListNamedSlots(GetDlgItem(dialog, IDC_EXPORT_CONFIG_LIST));
        return TRUE;
    case WM_COMMAND:
        if (FollowSelection(dialog, wParam, IDC_EXPORT_CONFIG_LIST, IDC_EXPORT_CONFIG_EXPORT)) return TRUE;
        if (LOWORD(wParam) == IDC_EXPORT_CONFIG_EXPORT) {
            Export(dialog);
            return TRUE;
        }
        // Esc arrives as IDCANCEL too.
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

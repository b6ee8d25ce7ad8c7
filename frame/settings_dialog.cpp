// The settings dialog: CSV, time-stamp and comms-logging choices.
#include <shlobj.h>
#include <windows.h>

#include "base/seams.h"
#include "base/winutil.h"
#include "frame/settings.h"
#include "frame/settings_ids.h"
#include "base/strings.h"
#include "link/slots.h"

namespace {
// Set while this dialog's folder browser is open, so that the focus coming
// back to the location edit does not open a second one.
bool g_browsingFolder;

// A box in the indeterminate state, or an id that is not in the dialog, counts as unchecked.
bool IsChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// A disabled edit cannot take the focus, so greying it also keeps the folder browser, which opens
// on focus, from appearing.
void EnableLogLocation(HWND dialog, bool enable)
{
    EnableWindow(GetDlgItem(dialog, IDC_SETTINGS_LOG_LOCATION), enable);
    EnableWindow(GetDlgItem(dialog, IDC_SETTINGS_LOG_LOCATION_LABEL), enable);
}

// "Standard" is index 0 and the alternative index 1. OnSettingsOk turns the index back into a
// bool, so this order has to match its test.
void FillChoiceList(HWND dialog, int id, const char* second, bool selectSecond)
{
    HWND list = GetDlgItem(dialog, id);
    SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Standard"));
    SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(second));
    SendMessageA(list, CB_SETCURSEL, selectSecond ? 1 : 0, 0);
}

// Reads the settings globals into the controls. They are not written again until
// ApplySettingsChoices runs on OK, so leaving the dialog any other way keeps the old settings.
void InitSettingsDialog(HWND dialog)
{
    CheckDlgButton(dialog, IDC_SETTINGS_REMEMBER_CSV, RememberCsvFileName ? BST_CHECKED : BST_UNCHECKED);
    FillChoiceList(dialog, IDC_SETTINGS_CSV_FORMAT, "European", CsvEuropeanFormat);
    FillChoiceList(dialog, IDC_SETTINGS_HARMONICS_CSV_FORMAT, "Time Based", TimeBasedHarmonicsCsv);
    CheckDlgButton(dialog, IDC_SETTINGS_KZB_TIME, InstrumentTimeStamps ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_SETTINGS_LOG_COMMS, CommsLogSetting ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_SETTINGS_LOG_DATE, LogDateColumn ? BST_CHECKED : BST_UNCHECKED);
    EnableLogLocation(dialog, CommsLogSetting);

    // Leaves room for the final NUL in SettingsChoices::commsLogFolder. A path within this limit
    // can still be too long once the log's file name is added, which OnSettingsOk tests.
    SendDlgItemMessageA(dialog, IDC_SETTINGS_LOG_LOCATION, EM_LIMITTEXT, kSettingsPathSize - 1, 0);
    char folder[MAX_PATH];
    CopyBounded(folder, CommsLogFolder);
    // With no folder saved yet, the user's documents folder is proposed; if that lookup fails, the
    // field starts empty.
    if (!folder[0] && !GetShellFolderPath(CSIDL_PERSONAL, folder)) folder[0] = '\0';
    folder[MAX_PATH - 1] = '\0';
    SetDlgItemTextA(dialog, IDC_SETTINGS_LOG_LOCATION, folder);
}

void BrowseForLogFolder(HWND dialog)
{
    // Set before the browser opens, because closing it gives the focus back to the edit, and that
    // EN_SETFOCUS must be ignored.
    g_browsingFolder = true;
    char initial[kSettingsPathSize];
    CopyBounded(initial, CommsLogFolder);
    char displayName[MAX_PATH] = "";

    BROWSEINFOA info = {};
    info.hwndOwner = dialog;
    info.pszDisplayName = displayName;
    info.lpszTitle = "Select schedule export directory";
    info.ulFlags = BIF_NEWDIALOGSTYLE | BIF_EDITBOX;
    info.lpfn = BrowseFolderCallback;
    // The callback receives this pointer as its data. The buffer is a local, which is enough
    // because SHBrowseForFolderA does not return until the browser has closed.
    info.lParam = reinterpret_cast<LPARAM>(initial);
    LPITEMIDLIST items = SHBrowseForFolderA(&info);

    char path[MAX_PATH] = "";
    // Some shell items have no file system path, so the conversion can fail even after a
    // selection. The message appears only if the browser left a display name; otherwise the edit
    // just keeps its text.
    if (items && SHGetPathFromIDListA(items, path))
        SetDlgItemTextA(dialog, IDC_SETTINGS_LOG_LOCATION, path);
    else if (displayName[0])
        ShowMessageBox(dialog, "Invalid Directory Selected", "Error", MB_ICONINFORMATION);
    // The item list belongs to the caller and has to be freed with the COM allocator.
    if (items) CoTaskMemFree(items);

    // The focus leaves the edit before the flag is cleared. In the other order, an edit still
    // holding the focus could open the browser again, and a later click on it would bring no new
    // EN_SETFOCUS.
    SetFocus(GetDlgItem(dialog, IDC_SETTINGS_LOG_COMMS));
    g_browsingFolder = false;
}

// OK: asks before comms logging is turned on (it locks the instrument's front
// panel), then saves and closes. No keeps the dialog open; Cancel closes it
// with 7 (IDNO) and saves nothing. A log folder whose path is too long for
// the log is refused first, the dialog kept open.
void OnSettingsOk(HWND dialog)
{
    bool commsLog = IsChecked(dialog, IDC_SETTINGS_LOG_COMMS);
    SettingsChoices choices = {};
    GetDlgItemTextA(dialog, IDC_SETTINGS_LOG_LOCATION, choices.commsLogFolder, sizeof choices.commsLogFolder);
    char logPath[kSettingsPathSize];
    // The path built here serves only as a length test; ApplySettingsChoices builds its own. With
    // logging off the folder is not tested, so a long one does not block OK.
    if (commsLog && !CommsLogFilePath(choices.commsLogFolder, logPath)) {
        ShowMessageBox(dialog, kCommsLogFolderTooLongText, "Pellucor", MB_OK | MB_ICONWARNING);
        return;
    }
    // CommsLogSetting still holds the value from before this dialog, so the question comes only on
    // a change from off to on, not on each OK while logging stays on.
    if (!CommsLogSetting && commsLog) {
        int answer = ShowMessageBox(dialog,
                                    "Enabling Comms Logging will disable the instrument's front panel while the "
                                    "software is connected to it\nContinue?",
                                    "Log Comms", MB_YESNOCANCEL | MB_ICONINFORMATION);
        if (answer == IDNO) return;
        if (answer == IDCANCEL) {
            EndDialog(dialog, IDNO);
            return;
        }
    }

    choices.rememberCsvFileName = IsChecked(dialog, IDC_SETTINGS_REMEMBER_CSV);
    // Index 1 gives true. Index 0 gives false, and so does CB_ERR, which is negative, when nothing
    // is selected.
    choices.csvEuropeanFormat = SendDlgItemMessageA(dialog, IDC_SETTINGS_CSV_FORMAT, CB_GETCURSEL, 0, 0) > 0;
    choices.timeBasedHarmonicsCsv =
        SendDlgItemMessageA(dialog, IDC_SETTINGS_HARMONICS_CSV_FORMAT, CB_GETCURSEL, 0, 0) > 0;
    choices.commsLog = commsLog;
    choices.logDateColumn = IsChecked(dialog, IDC_SETTINGS_LOG_DATE);
    choices.instrumentTimeStamps = IsChecked(dialog, IDC_SETTINGS_KZB_TIME);
    ApplySettingsChoices(choices);
    EndDialog(dialog, IDOK);
}
}  // namespace

INT_PTR CALLBACK SettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        InitSettingsDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_SETTINGS_LOG_COMMS:
            // Follows the box as it is clicked, but only in the dialog: logging itself changes on
            // OK.
            EnableLogLocation(dialog, IsChecked(dialog, IDC_SETTINGS_LOG_COMMS));
            return FALSE;
        case IDC_SETTINGS_LOG_LOCATION:
            // The folder is chosen by browsing: entering the edit opens the browser, unless the
            // focus is merely coming back from it.
            if (HIWORD(wParam) == EN_SETFOCUS && !g_browsingFolder) BrowseForLogFolder(dialog);
            return FALSE;
        case IDOK:
            OnSettingsOk(dialog);
            return TRUE;
        // Esc and the title bar's close button arrive here too, as the dialog manager turns both
        // into IDCANCEL.
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

/*
 * Runs the modal dialog that chooses between an Excel export in one of three number styles and a
 * CSV export to a file, and returns the choice as a number. The Excel and CSV buttons swap which
 * row of controls shows, and a file picked with the browse button is kept in BrowsedPath. OK with
 * CSV ticked copies that file to ExportCsvPath, so a cancelled dialog leaves ExportCsvPath alone
 * but still remembers the browsed file.
 */
#include "views/export_settings_dialog.h"

#include <commdlg.h>

#include <cstring>

#include "base/seams.h"
#include "base/strings.h"
#include "views/results_export_ids.h"

char ExportCsvPath[kExportPathSize];

namespace {
// The choice of "...": it outlives the dialog, so that the next CSV export
// without a new choice goes to the same file.
char BrowsedPath[kExportPathSize];

// The position in this array is the style number used by CheckedStyle, ExportStyleExample and
// Choice, so the order must stay Standard, Engineering, Scientific.
constexpr int kStyleRadios[] = {IDC_EXPORT_STANDARD, IDC_EXPORT_ENGINEERING, IDC_EXPORT_SCIENTIFIC};
constexpr int kExcelRow[] = {IDC_EXPORT_STANDARD, IDC_EXPORT_ENGINEERING, IDC_EXPORT_SCIENTIFIC,
                             IDC_EXPORT_EXAMPLE_LABEL, IDC_EXPORT_EXAMPLE};
constexpr int kCsvRow[] = {IDC_EXPORT_PATH_LABEL, IDC_EXPORT_PATH, IDC_EXPORT_BROWSE};

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

int CheckedStyle(HWND dialog)
{
    for (int s = 0; s < 3; ++s)
        if (Checked(dialog, kStyleRadios[s])) return s;
    return 0;
}

void ShowRows(HWND dialog, bool excel)
{
    for (int id : kExcelRow) ShowWindow(GetDlgItem(dialog, id), excel ? SW_SHOW : SW_HIDE);
    for (int id : kCsvRow) ShowWindow(GetDlgItem(dialog, id), excel ? SW_HIDE : SW_SHOW);
    if (excel) SetDlgItemTextA(dialog, IDC_EXPORT_EXAMPLE, ExportStyleExample(CheckedStyle(dialog)));
}

void OnInit(HWND dialog)
{
    CheckDlgButton(dialog, IDC_EXPORT_EXCEL, BST_CHECKED);
    CheckDlgButton(dialog, IDC_EXPORT_CSV, BST_UNCHECKED);
    for (int s = 0; s < 3; ++s) CheckDlgButton(dialog, kStyleRadios[s], s == 0 ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemTextA(dialog, IDC_EXPORT_PATH, "File Location...");
    ShowRows(dialog, true);
}

int Choice(HWND dialog)
{
    if (Checked(dialog, IDC_EXPORT_CSV)) {
        // Without a file browsed since the program started, BrowsedPath is empty and so is the
        // path handed on.
        CopyBounded(ExportCsvPath, BrowsedPath);
        return ExportCsv;
    }
    // Style numbers and ExportChoice run in step: Engineering is style 1, and 2 + 1 gives
    // ExportExcelEngineering.
    return ExportExcelStandard + CheckedStyle(dialog);
}
}  // namespace

const char* ExportStyleExample(int style)
{
    switch (style) {
    case 1: return "123.456 m";
    case 2: return "1.23456 E-1";
    default: return "0.123456";
    }
}

bool ChooseCsvFile(HWND owner, char* path, size_t size)
{
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    // The buffer is both the name first shown and the place for the answer, so it may hold this
    // pattern after a cancel; the browse command therefore uses a buffer of its own.
    CopyBounded(path, size, "*.txt");
    ofn.lpstrFile = path;
    ofn.nMaxFile = static_cast<DWORD>(size);
    ofn.lpstrTitle = "Select file for CSV logging";
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    return ShowFileDialog(ofn, true);
}

INT_PTR CALLBACK ExportSettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        OnInit(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_EXPORT_STANDARD:
        case IDC_EXPORT_ENGINEERING:
        case IDC_EXPORT_SCIENTIFIC:
            // The style is the distance from the first id, so the three radio ids must be
            // consecutive and in style order.
            SetDlgItemTextA(dialog, IDC_EXPORT_EXAMPLE, ExportStyleExample(LOWORD(wParam) - IDC_EXPORT_STANDARD));
            return TRUE;
        case IDC_EXPORT_CSV:
            ShowRows(dialog, false);
            return TRUE;
        case IDC_EXPORT_EXCEL:
            ShowRows(dialog, true);
            return TRUE;
        case IDC_EXPORT_BROWSE: {
            char chosen[kExportPathSize];
            if (ChooseCsvFile(dialog, chosen, sizeof chosen)) {
                CopyBounded(BrowsedPath, chosen);
                SetDlgItemTextA(dialog, IDC_EXPORT_PATH, BrowsedPath);
            }
            return TRUE;
        }
        case IDOK:
            EndDialog(dialog, Choice(dialog));
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, ExportCancelled);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

int RunExportSettingsDialog(HWND owner)
{
    return static_cast<int>(DialogBoxParamA(reinterpret_cast<HINSTANCE>(GetModuleHandleA(nullptr)),
                                            MAKEINTRESOURCEA(IDD_EXPORT_SETTINGS), owner, ExportSettingsDlgProc, 0));
}

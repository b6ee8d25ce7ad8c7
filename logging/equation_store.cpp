// Reading the equation store. The file is opened per operation with sharing,
// since the equation editor may have it open as well.
#include "logging/equation_store.h"

#include <commctrl.h>
#include <share.h>

#include <cstdio>
#include <cstring>

#include "base/settings.h"
#include "base/strings.h"
#include "base/winutil.h"
#include "logging/multilog_ids.h"

char EquationFilePath[kEquationPathSize];

namespace {

bool RefreshEquationFilePath()
{
    if (!DataFolder[0]) ResolveDataFolder();
    return FormatPath(EquationFilePath, sizeof EquationFilePath, "%s\\%s", DataFolder, "equation.dat");
}

}  // namespace

int ReadEquation(int number, EquationRecord* record)
{
    std::memset(record, 0, sizeof *record);
    if (number < 0 || !RefreshEquationFilePath()) return -1;
    FILE* file = _fsopen(EquationFilePath, "rb", _SH_DENYNO);
    if (!file) return -1;
    const long long offset = static_cast<long long>(number) * kEquationRecordSize;
    bool read = _fseeki64(file, offset, SEEK_SET) == 0 && std::fread(record, 1, sizeof *record, file) == sizeof *record;
    std::fclose(file);
    if (!read) {
        std::memset(record, 0, sizeof *record);
        return -1;
    }
    // The texts go to printf formats and to the expression parser: a damaged
    // record must not run past its fields.
    record->name[kEquationNameSize - 1] = '\0';
    record->text[kEquationTextSize - 1] = '\0';
    return 0;
}

int CountEquationRecords()
{
    if (!RefreshEquationFilePath()) return -1;
    FILE* file = _fsopen(EquationFilePath, "rb", _SH_DENYNO);
    if (!file) return -1;
    int count = -1;
    if (_fseeki64(file, 0, SEEK_END) == 0) {
        long long size = _ftelli64(file);
        if (size >= 0) count = static_cast<int>(size / kEquationRecordSize);
    }
    fclose(file);
    return count;
}

int CountEquations()
{
    int live = 0;
    const int records = CountEquationRecords();
    EquationRecord record;
    for (int n = 1; n < records; ++n)
        if (ReadEquation(n, &record) == 0 && record.flags == 0 && record.name[0] && record.text[0]) ++live;
    return live;
}

namespace {

void FillEquationList(HWND list)
{
    ClearListView(list);
    const int records = CountEquationRecords();
    EquationRecord record;
    for (int n = 1; n < records && ReadEquation(n, &record) == 0; ++n) {
        if (record.flags & kEquationDeleted) continue;
        AppendListViewRow(list, StringPrintf("%s\t%s", record.name, record.text).c_str(), n, false);
    }
}

void EnableChoice(HWND dialog, bool enable)
{
    EnableWindow(GetDlgItem(dialog, IDC_EQUATION_LOAD), enable);
    EnableWindow(GetDlgItem(dialog, IDC_EQUATION_DELETE), enable);
}

void Load(HWND dialog, int* chosen)
{
    const LPARAM data = GetListViewItemData(GetDlgItem(dialog, IDC_EQUATION_LIST), -1);
    if (chosen) *chosen = static_cast<int>(data);
    EndDialog(dialog, IDC_EQUATION_LOAD);
}

}  // namespace

INT_PTR CALLBACK EquationListDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* chosen = reinterpret_cast<int*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        chosen = reinterpret_cast<int*>(lParam);
        CenterWindow(dialog, GetWindow(dialog, GW_OWNER));
        if (!chosen || *chosen < 0) ShowWindow(GetDlgItem(dialog, IDC_EQUATION_DELETE), SW_HIDE);
        HWND list = GetDlgItem(dialog, IDC_EQUATION_LIST);
        AddTwoListViewColumns(list, "Name", "Equation", 30);
        FillEquationList(list);
        EnableChoice(dialog, false);
        return TRUE;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->idFrom != IDC_EQUATION_LIST) return FALSE;
        if (header->code == LVN_ITEMCHANGED) {
            const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
            if (change->uNewState & LVIS_SELECTED) EnableChoice(dialog, true);
        } else if (header->code == NM_DBLCLK) {
            Load(dialog, chosen);
        }
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_EQUATION_LOAD:
            Load(dialog, chosen);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

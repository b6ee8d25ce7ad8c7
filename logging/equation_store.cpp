// Reading the equation store. The file is opened per operation with sharing,
// since the equation editor may have it open as well.
#include "logging/equation_store.h"

#include <commctrl.h>
#include <share.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/disk_file.h"
#include "base/seams.h"
#include "base/settings.h"
#include "base/strings.h"
#include "base/winutil.h"
#include "logging/multilog_ids.h"

// Keeps equations in a file of fixed-size records and lets the operator pick or delete them in a
// list dialog. Reading, writing and counting each rebuild EquationFilePath and open and close the
// file themselves, so no handle outlives a call. InitEquationFile must have made the header record
// before anything can be stored, since StoreEquation gives up on a file without one. Saving and
// deleting rest on ReadEquation and WriteEquation. The list dialog returns the chosen number
// through an integer its caller owns.
char EquationFilePath[kEquationPathSize];
const char* const kEquationHeaderName = "Unknown Eqn";
int EditedRecordIndex = -1;

namespace {

constexpr char kEditorCaption[] = "Equation Editor";

// Resolves the folder while DataFolder is still empty. When this returns false, the callers give
// up before they touch a file.
bool RefreshEquationFilePath()
{
    if (!DataFolder[0]) ResolveDataFolder();
    return FormatPath(EquationFilePath, sizeof EquationFilePath, "%s\\%s", DataFolder, "equation.dat");
}

// A new store ("wb" empties whatever is there) holding only the header.
bool CreateEquationFile()
{
    // The header keeps flags 0 and an empty text. Loops over equations start at record 1, so it is
    // not taken for one.
    EquationRecord header{};
    std::strcpy(header.name, kEquationHeaderName);
    FILE* file = _fsopen(EquationFilePath, "wb", _SH_DENYNO);
    if (!file) return false;
    const bool written = std::fwrite(&header, 1, sizeof header, file) == sizeof header;
    // fclose stands first so that the file is closed after a short write too. Its result counts
    // because buffered bytes may fail to reach the disk only at that point.
    return std::fclose(file) == 0 && written;
}

}  // namespace

EquationFileInit InitEquationFile(char* keptPath, size_t keptSize)
{
    // Stays empty unless the old store was moved aside. It is also filled when the move worked but
    // the new store could not be made.
    if (keptPath && keptSize) keptPath[0] = '\0';
    if (!RefreshEquationFilePath()) return EquationFileInit::Failed;
    // Only a store that is not there, or too short to hold its header, is
    // made anew; one that exists but cannot be opened now (another program
    // holds it) keeps its equations for the next start.
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    if (!GetFileAttributesExA(EquationFilePath, GetFileExInfoStandard, &attributes)) {
        const DWORD error = GetLastError();
        // These two codes mean there is no such file. After any other error the store may exist,
        // and creating one would empty it. When the folder itself is missing, the creation fails
        // as well and the result is Failed.
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return EquationFileInit::Unreadable;
        return CreateEquationFile() ? EquationFileInit::Created : EquationFileInit::Failed;
    }
    // The high half is tested too, since a file past 4 GB can have a small low half. A file of
    // 1023 bytes is made anew; one of 1024 goes on to the header check.
    if (attributes.nFileSizeHigh == 0 && attributes.nFileSizeLow < static_cast<DWORD>(kEquationRecordSize))
        return CreateEquationFile() ? EquationFileInit::Created : EquationFileInit::Failed;
    EquationRecord header;
    // The size was enough for record 0, so a failure here comes from opening or reading the file
    // and is not taken as damage.
    if (ReadEquation(0, &header) != 0) return EquationFileInit::Unreadable;
    if (std::strcmp(header.name, kEquationHeaderName) == 0) return EquationFileInit::Sound;
    // A damaged header: the equations behind it may still be good, so the
    // file is kept under another name before the new one is made.
    std::string kept;
    // If the move fails, nothing is created, because "wb" would empty the equations still under
    // the old name.
    if (!KeepFileAside(EquationFilePath, &kept)) return EquationFileInit::Failed;
    if (keptPath && keptSize) std::snprintf(keptPath, keptSize, "%s", kept.c_str());
    return CreateEquationFile() ? EquationFileInit::Replaced : EquationFileInit::Failed;
}

void InitEquationFileReporting(HWND owner)
{
    // The extra 16 characters are for the number and ".bak" that the kept name adds to the path.
    char kept[kEquationPathSize + 16];
    if (InitEquationFile(kept, sizeof kept) != EquationFileInit::Replaced) return;
    ShowMessageBox(owner,
                   StringPrintf("The equation store was damaged. It has been kept as\n%s\nand a new, empty "
                                "equation store has been made.",
                                kept)
                       .c_str(),
                   "Pellucor", MB_ICONWARNING);
}

int WriteEquation(int number, const EquationRecord& record)
{
    if (number < 0 || !RefreshEquationFilePath()) return -1;
    // "rb+" neither creates nor empties the file: a missing store makes the write fail, and the
    // other records keep their bytes.
    FILE* file = _fsopen(EquationFilePath, "rb+", _SH_DENYNO);
    if (!file) return -1;
    // Widened before the multiplication, which would overflow an int: record 3000000 begins at
    // byte 3072000000.
    const long long offset = static_cast<long long>(number) * kEquationRecordSize;
    const bool written =
        _fseeki64(file, offset, SEEK_SET) == 0 && std::fwrite(&record, 1, sizeof record, file) == sizeof record;
    return std::fclose(file) == 0 && written ? 0 : -1;
}

int ReadEquation(int number, EquationRecord* record)
{
    // Cleared before the first check, so that each early return leaves zeros.
    std::memset(record, 0, sizeof *record);
    if (number < 0 || !RefreshEquationFilePath()) return -1;
    FILE* file = _fsopen(EquationFilePath, "rb", _SH_DENYNO);
    if (!file) return -1;
    const long long offset = static_cast<long long>(number) * kEquationRecordSize;
    bool read = _fseeki64(file, offset, SEEK_SET) == 0 && std::fread(record, 1, sizeof *record, file) == sizeof *record;
    std::fclose(file);
    if (!read) {
        // A short read may have filled the front of the record, so it is cleared again.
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
        // Counts whole records: 2500 bytes give 2, and the rest is ignored.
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
    // The loop is not entered for -1 (the store could not be opened) or 1 (header alone), and the
    // result is then 0.
    for (int n = 1; n < records; ++n)
        if (ReadEquation(n, &record) == 0 && record.flags == 0 && record.name[0] && record.text[0]) ++live;
    return live;
}

int StoreEquation(const EquationRecord& record, int editedIndex)
{
    const int records = CountEquationRecords();
    // With no header in place, an appended equation would land in record 0.
    if (records < 1) return -1;
    int target = editedIndex;
    if (target < 0) {
        EquationRecord stored;
        for (int n = 1; n < records && target < 0; ++n) {
            // Gives up instead of skipping: the unread record might hold this name, and appending
            // would then leave it in the store twice.
            if (ReadEquation(n, &stored) != 0) return -1;
            // A deleted record is not reused even when its name matches, so a selection still
            // holding its number does not come to mean a new equation.
            if (stored.flags & kEquationDeleted) continue;
            if (_stricmp(stored.name, record.name) == 0) target = n;
        }
    }
    // Record 0 is the header: an edit of it, like a new name, is appended.
    if (target < 1) target = records;
    return WriteEquation(target, record) == 0 ? target : -1;
}

bool SaveEquation(const EquationRecord& record, HWND owner)
{
    // EditedRecordIndex is left as it is, so a failed save can be repeated for the same record;
    // the editor's Clear resets it after a success.
    if (StoreEquation(record, EditedRecordIndex) < 0) {
        ShowMessageBox(owner, "ERROR: equation was not saved", kEditorCaption, MB_ICONINFORMATION);
        return false;
    }
    ShowMessageBox(owner, "The equation has been saved", "Equation Saved", MB_ICONINFORMATION);
    return true;
}

int DeleteEquation(int number)
{
    EquationRecord record;
    // Number 0 is refused because the header must not be marked deleted. The record is read first
    // so that its name and text are written back with the bit added.
    if (number < 1 || ReadEquation(number, &record) != 0) return -1;
    record.flags |= kEquationDeleted;
    return WriteEquation(number, record);
}

namespace {

void FillEquationList(HWND list)
{
    ClearListView(list);
    const int records = CountEquationRecords();
    EquationRecord record;
    for (int n = 1; n < records && ReadEquation(n, &record) == 0; ++n) {
        if (record.flags & kEquationDeleted) continue;
        // The record number goes with the row because deleted records are skipped: with record 1
        // deleted, the first row added stands for record 2.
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
    // Without a selected row, as after a double click on empty space, this gives -1 and the dialog
    // still ends with IDC_EQUATION_LOAD, so the caller must check the number.
    const LPARAM data = GetListViewItemData(GetDlgItem(dialog, IDC_EQUATION_LIST), -1);
    if (chosen) *chosen = static_cast<int>(data);
    EndDialog(dialog, IDC_EQUATION_LOAD);
}

void Delete(HWND dialog)
{
    HWND list = GetDlgItem(dialog, IDC_EQUATION_LIST);
    if (ListView_GetNextItem(list, -1, LVNI_SELECTED) < 0) return;
    const int number = static_cast<int>(GetListViewItemData(list, -1));
    EquationRecord record;
    // Read afresh, so that the question names what the record holds now, not what the list showed.
    if (ReadEquation(number, &record) != 0) return;
    const std::string question = StringPrintf("Are you sure you want to delete equation %s", record.name);
    if (ShowMessageBox(dialog, question.c_str(), kEditorCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    DeleteEquation(number);
    FillEquationList(list);
    EnableChoice(dialog, false);
}

}  // namespace

INT_PTR CALLBACK EquationListDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The caller's pointer is kept here between messages. It is null until WM_INITDIALOG has
    // stored it, which is why that case takes it from lParam.
    auto* chosen = reinterpret_cast<int*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        chosen = reinterpret_cast<int*>(lParam);
        CenterWindow(dialog, GetWindow(dialog, GW_OWNER));
        // The integer is an input until Load overwrites it: the editor passes 0 and "Delete"
        // shows, while a negative value or a null pointer hides it.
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
        case IDC_EQUATION_DELETE:
            Delete(dialog);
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

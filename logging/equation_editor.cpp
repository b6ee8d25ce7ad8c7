// The equation editor.
#include "logging/equation_editor.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "base/seams.h"
#include "base/strings.h"
#include "base/winutil.h"
#include "logging/equation_ids.h"
#include "logging/equation_store.h"
#include "logging/multilog_dialog.h"
#include "logging/multilog_ids.h"
#include "logging/results_file.h"

// Turns a typed name and expression into a record of the equation store, with variable names
// offered from a list for insertion. The list holds no state of its own: it is rebuilt from
// EquationEditorRecords whenever the form is cleared or the multilog selection closes.
// EditedRecordIndex, shared with the store, carries the loaded record from LoadEquation to Save.
// Clear sets it back to -1, after which a save is placed by name. The dialog procedure routes
// messages to the helpers.
MultilogRecord EquationEditorRecords[kMultilogSlotCount];

namespace {

constexpr char kEditorCaption[] = "Equation Editor";
// One less than kEquationNameSize, which leaves room for the terminator GetDlgItemTextA writes.
constexpr int kNameChars = 30;
constexpr int kEquationChars = 799;

HINSTANCE InstanceOf(HWND window) { return reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE)); }

void Refuse(HWND dialog, const char* text, int focus)
{
    ShowMessageBox(dialog, text, kEditorCaption, MB_ICONINFORMATION);
    SetFocus(GetDlgItem(dialog, focus));
}

void Clear(HWND dialog)
{
    // Without this reset, an equation typed after a load would be written over the record loaded
    // before.
    EditedRecordIndex = -1;
    SetDlgItemTextA(dialog, IDC_EQ_NAME, "");
    SetDlgItemTextA(dialog, IDC_EQ_TEXT, "");
    FillEquationVariableList(dialog);
    EnableWindow(GetDlgItem(dialog, IDC_EQ_ADD_VARIABLE), FALSE);
    SetFocus(GetDlgItem(dialog, IDC_EQ_NAME));
}

void AddVariable(HWND dialog)
{
    HWND list = GetDlgItem(dialog, IDC_EQ_VARIABLES);
    const int row = ListView_GetNextItem(list, -1, LVNI_SELECTED);
    // The button stays enabled when a row loses its selection, and a double click can land on
    // empty space, so having no selected row is an ordinary case.
    if (row < 0) return;
    char variable[kListCellChars + 1] = "";
    ListView_GetItemText(list, row, 0, variable, sizeof variable);
    HWND text = GetDlgItem(dialog, IDC_EQ_TEXT);
    DWORD start = 0, end = 0;
    SendMessageA(text, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // Collapses the selection to its end, so that the variable is inserted there and marked text
    // is not replaced: with characters 2 to 5 marked, it goes in at 5.
    SendMessageA(text, EM_SETSEL, end, end);
    SendMessageA(text, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(variable));
}

void OpenMultilog(HWND dialog)
{
    DialogBoxParamA(InstanceOf(dialog), MAKEINTRESOURCEA(IDD_MULTILOG_SELECTION), dialog, MultilogSelectionDlgProc,
                    reinterpret_cast<LPARAM>(EquationEditorRecords));
    // The dialog stored the editor's selections; while rows are kept (a
    // reload), a crash must find there the selections they were logged with.
    if (ResultCount >= 0) StoreLiveSelections();
    FillEquationVariableList(dialog);
}

void LoadEquation(HWND dialog)
{
    if (CountEquations() == 0) {
        ShowMessageBox(dialog, "There are no equations stored yet.\n\nPlease create an equation first.", "Pellucor",
                       MB_ICONINFORMATION);
        return;
    }
    int chosen = 0;  // 0 or more: "Delete" shows
    const INT_PTR end = DialogBoxParamA(InstanceOf(dialog), MAKEINTRESOURCEA(IDD_EQUATION_LIST), dialog,
                                        EquationListDlgProc, reinterpret_cast<LPARAM>(&chosen));
    EquationRecord record;
    // The fields stay untouched when the list was cancelled, when no row was selected (-1) and
    // when the record cannot be read. EditedRecordIndex is set after these checks, so it does not
    // name a record the fields do not show.
    if (end != IDC_EQUATION_LOAD || chosen < 0 || ReadEquation(chosen, &record) != 0) return;
    // From here a save goes back to this record even when the name is changed, so editing the name
    // renames the equation and adds no second one.
    EditedRecordIndex = chosen;
    SetDlgItemTextA(dialog, IDC_EQ_NAME, record.name);
    SetDlgItemTextA(dialog, IDC_EQ_TEXT, record.text);
}

void Save(HWND dialog)
{
    // Zero-filled, so that flags is 0 and the bytes behind both texts reach the file as zeros.
    EquationRecord record{};
    GetDlgItemTextA(dialog, IDC_EQ_NAME, record.name, kNameChars + 1);
    const std::string refusal = EquationNameRefusal(record.name);
    if (!refusal.empty()) {
        Refuse(dialog, refusal.c_str(), IDC_EQ_NAME);
        return;
    }
    GetDlgItemTextA(dialog, IDC_EQ_TEXT, record.text, kEquationChars + 1);
    if (!record.text[0]) {
        Refuse(dialog, "Please provide an equation", IDC_EQ_TEXT);
        return;
    }
    if (SaveEquation(record, dialog)) Clear(dialog);
}

void OnInit(HWND dialog)
{
    EditedRecordIndex = -1;
    // Sets these two fields and leaves the items alone, so a selection made at an earlier opening
    // is still there.
    for (int k = 0; k < kMultilogSlotCount; ++k) {
        EquationEditorRecords[k].slot = k;
        EquationEditorRecords[k].equationEditor = 1;
    }
    AddListViewColumns(GetDlgItem(dialog, IDC_EQ_VARIABLES),
                       {{"Variable", 40}, {"Function", 30}, {"Channel", 15}, {"Instrument", 15}});
    // These limits match the sizes Save reads with, so typed text is not cut when it is saved.
    SendDlgItemMessageA(dialog, IDC_EQ_NAME, EM_LIMITTEXT, kNameChars, 0);
    SendDlgItemMessageA(dialog, IDC_EQ_TEXT, EM_LIMITTEXT, kEquationChars, 0);
    Clear(dialog);
}

}  // namespace

std::vector<std::string> EquationVariableRows(const MultilogRecord records[kMultilogSlotCount])
{
    std::vector<std::string> rows{"ElapsedTime\tElapsedTime\tN/A\tN/A"};
    for (int k = 0; k < kMultilogSlotCount; ++k) {
        const MultilogRecord& record = records[k];
        // Bounds the loop to the items array whatever the record holds: a count of -3 gives no
        // rows, and 75 stops at 60.
        const int count = std::min(std::max(record.itemCount, 0), kMaxMultilogItems);
        for (int i = 0; i < count; ++i) {
            const MultilogItem& item = record.items[i];
            if (IsVloInputCode(item.code)) {
                const int n = item.code - kVloInputCodeBase;
                // The number is checked before it indexes inputs. Number 0 or one past the table
                // is shown like an unnamed input, as "VLO Input" and the number.
                const char* name = n > 0 && n < kVloDefinitionCount ? record.inputs[n].name : "";
                const std::string function = name[0] ? std::string(name) : StringPrintf("VLO Input%d", n);
                // Input 3 of instrument 2 (k is 1) becomes VLOIn3VLOKZB2. This first column is
                // what AddVariable inserts, so it must keep the form the maths engine binds.
                rows.push_back(StringPrintf("VLOIn%dVLOKZB%d\t%s\tVLO\tKZB%d", n, k + 1, function.c_str(), k + 1));
                continue;
            }
            int functionIndex = 0, group = 0;
            // The lookup runs for parameter codes alone; equations, analogue outputs and
            // parameters without a known function get no row.
            if (!IsParameterCode(item.code) || GetFunctionAndGroup(item.code, item.phase, &functionIndex, &group) < 0)
                continue;
            const char* phase = PhaseName(item.phase);
            rows.push_back(StringPrintf("%s%sKZB%d\t%s\t%s\tKZB%d", FunctionVariableName(functionIndex), phase, k + 1,
                                        FunctionName(functionIndex), phase, k + 1));
        }
    }
    return rows;
}

std::string EquationNameRefusal(const char* name)
{
    if (!name[0]) return "Please provide a name for the equation";
    // Compared without regard to case, so "UNKNOWN EQN" is refused too. A name already in the
    // store is not refused: StoreEquation then writes over that equation.
    if (_stricmp(name, kEquationHeaderName) == 0)
        return "You have chosen a reserved name for your equation - please rename it";
    if (std::strchr(name, ',')) return "Commas are not allowed in the equation name";
    return {};
}

void FillEquationVariableList(HWND editor)
{
    HWND list = GetDlgItem(editor, IDC_EQ_VARIABLES);
    ClearListView(list);
    for (const std::string& row : EquationVariableRows(EquationEditorRecords))
        AppendListViewRow(list, row.c_str(), 0, false);
}

INT_PTR CALLBACK EquationEditorDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        OnInit(dialog);
        return FALSE;  // the focus is on the name field
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->idFrom != IDC_EQ_VARIABLES) return FALSE;
        if (header->code == LVN_ITEMCHANGED) {
            const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
            // The notification also comes when a row loses its selection, hence the test of the
            // new state.
            if (change->uNewState & LVIS_SELECTED) EnableWindow(GetDlgItem(dialog, IDC_EQ_ADD_VARIABLE), TRUE);
        } else if (header->code == NM_DBLCLK) {
            AddVariable(dialog);
        }
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_EQ_CLEAR:
            Clear(dialog);
            return TRUE;
        case IDC_EQ_ADD_VARIABLE:
            AddVariable(dialog);
            return TRUE;
        case IDC_EQ_MULTILOG:
            OpenMultilog(dialog);
            return TRUE;
        case IDC_EQ_LOAD:
            LoadEquation(dialog);
            return TRUE;
        case IDC_EQ_SAVE:
            Save(dialog);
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

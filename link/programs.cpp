/*
 * Lists the programs stored on the current instrument and turns the dialog's buttons into link
 * commands. FillProgramList has ReadProgramList query the instrument while ProgramListBuilder
 * turns the reply lines into rows. The program number travels as each row's item data and comes
 * back through SelectedProgram when a button is pressed. Saving and deleting are followed by a new
 * read of the list, so it shows what the instrument reports. The link is opened and closed around
 * each exchange, on the thread that runs the dialog.
 */
#include "link/programs.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/control_ids.h"
#include "base/strings.h"
#include "base/winutil.h"
#include "link/connect_ids.h"
#include "link/connection.h"
#include "link/link.h"

namespace {
// The index is used unchecked, so it must name a slot before any of the functions below run.
InstrumentSlot& CurrentSlot() { return InstrumentSlots[CurrentSlotIndex]; }

// The format must hold exactly one %d. The longest one used here, "progra,recall,%d\n" with an
// 11-character number, needs 27 bytes with its NUL and so fits the buffer.
void SendProgramCommand(const char* format, int number)
{
    char command[40];
    std::snprintf(command, sizeof command, format, number);
    InstrumentSlot& slot = CurrentSlot();
    ControlLink(LinkOpen, slot);
    SendCommand(command, slot);
    ControlLink(LinkClose, slot);
}

// The program number kept with the selected row; 0 with none (0 is the
// instrument's default program, which only "Load Default" recalls).
int SelectedProgram(HWND dialog)
{
    const LPARAM program = GetListViewItemData(GetDlgItem(dialog, IDC_PROGRAMS_LIST), -1);
    return program > 0 ? static_cast<int>(program) : 0;
}

void RefillList(HWND dialog)
{
    HWND list = GetDlgItem(dialog, IDC_PROGRAMS_LIST);
    ClearListView(list);
    FillProgramList(list);
}
}  // namespace

// A limit of zero, below zero or already reached adds nothing. With 2 rows and a limit of 4, rows
// 3 and 4 are added. Placeholders carry their program number, so an empty place can be selected
// and stored into.
void ProgramListBuilder::AddPlaceholdersUpTo(int lastProgram)
{
    while (static_cast<int>(rows_.size()) < lastProgram) {
        const int program = static_cast<int>(rows_.size()) + 1;
        rows_.push_back({StringPrintf("%d\t \t ", program), program});
    }
}

// If the first line has id 3, rows 1 and 2 are filled in before it. If id 2 follows, no
// placeholder is needed and it becomes the fourth row, still carrying program 2.
void ProgramListBuilder::AddLine(const char* line)
{
    std::vector<std::string> fields;
    SplitString(line, ',', fields, false);
    // Short lines are padded with empty fields, because fields 0 to 2 are read below without a
    // check.
    fields.resize(std::max<size_t>(fields.size(), 3));
    const int id = std::atoi(fields[0].c_str());
    // An id of 5000 is capped here: it fills up to row 998 and then takes row 999 itself, with
    // program number 0. An id without digits reads as 0 and adds no placeholders.
    AddPlaceholdersUpTo(std::min(id, kHighestProgramNumber) - 1);
    // Past the highest number the rows stop; the listing goes on reading.
    if (static_cast<int>(rows_.size()) >= kHighestProgramNumber) return;
    // Tabs inside a field would split the row's cells differently.
    for (std::string& field : fields) std::replace(field.begin(), field.end(), '\t', ' ');
    const bool numbered = id >= 1 && id <= kHighestProgramNumber;
    rows_.push_back({fields[0] + "\t" + fields[1] + "\t" + fields[2], numbered ? id : 0});
}

// The rows are moved out, so a builder serves one listing only.
std::vector<ProgramRow> ProgramListBuilder::Finish()
{
    AddPlaceholdersUpTo(kProgramListRows);
    return std::move(rows_);
}

void AddProgramListColumns(HWND list)
{
    struct Column {
        const char* title;
        int width;
    };
    const Column columns[] = {{"Id", 50}, {"Name", 120}, {"Date", 120}};
    int index = 0;
    for (const Column& c : columns) {
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        // The structure wants a non-const pointer, but inserting a column only reads the text.
        column.pszText = const_cast<char*>(c.title);
        column.cx = c.width;
        SendMessageA(list, LVM_INSERTCOLUMNA, index++, reinterpret_cast<LPARAM>(&column));
    }
}

std::vector<ProgramRow> ReadProgramList(InstrumentSlot& slot, DWORD timeLimitMs)
{
    ControlLink(LinkOpen, slot);
    SendCommand("progra,files?\n", slot);
    // The end of the listing may show only as silence, so each wait is kept short here. The longer
    // time-out must be put back before the function returns, as later exchanges on this slot
    // depend on it.
    SetReplyTimeout(500, slot);
    ProgramListBuilder builder;
    const ULONGLONG start = GetTickCount64();
    // The time is checked between lines only, so a receive already under way can run past the
    // limit.
    for (int lines = 0; lines < kProgramListMaxLines && GetTickCount64() - start < timeLimitMs; ++lines) {
        // The buffer is zeroed for each line, so a receive that writes nothing also ends the loop.
        char line[kProgramLineChars + 1] = {};
        ReceiveReply(line, sizeof line, slot);
        if (!line[0]) break;
        builder.AddLine(line);
    }
    SetReplyTimeout(5000, slot);
    ControlLink(LinkClose, slot);
    return builder.Finish();
}

// Rows are appended to what the list already holds; a repeated fill has to clear it first, as
// RefillList does.
void FillProgramList(HWND list)
{
    for (const ProgramRow& row : ReadProgramList(CurrentSlot()))
        AppendListViewRow(list, row.text.c_str(), row.program, false);
}

void StoreProgram(int number) { SendProgramCommand("progra,store,%d\n", number); }
void RecallProgram(int number) { SendProgramCommand("progra,recall,%d\n", number); }
void DeleteProgram(int number) { SendProgramCommand("progra,delete,%d\n", number); }
void RecallDefaultProgram() { SendProgramCommand("progra,recall,%d\n", 0); }

INT_PTR CALLBACK ProgramsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: {
        HWND list = GetDlgItem(dialog, IDC_PROGRAMS_LIST);
        AddProgramListColumns(list);
        FillProgramList(list);
        const DWORD styles = LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER;
        SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, styles, styles);
        return TRUE;
    }
    case WM_COMMAND: {
        const int program = SelectedProgram(dialog);
        switch (LOWORD(wParam)) {
        case IDC_PROGRAMS_SAVE:
            if (program > 0) {
                StoreProgram(program);
                RefillList(dialog);
            }
            return TRUE;
        case IDC_PROGRAMS_DELETE:
            if (program > 0) {
                DeleteProgram(program);
                RefillList(dialog);
            }
            return TRUE;
        case IDC_PROGRAMS_RECALL:
            if (program > 0) {
                RecallProgram(program);
                // Posted, not sent, so that the owner handles the command after this handler has
                // returned.
                PostMessageA(GetWindow(dialog, GW_OWNER), WM_COMMAND, kReadKzbButton, 0);
            }
            return TRUE;
        case IDC_PROGRAMS_DEFAULT:
            RecallDefaultProgram();
            return TRUE;
        case IDOK:
        case IDCANCEL:
        case 8:
            EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
        }
    }
    default:
        return FALSE;
    }
}

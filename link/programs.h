#pragma once
// The instrument's stored programs and the "Programs" dialog (template 189):
// list, store, recall and delete them on the current instrument, or load its
// default program 0.
#include <windows.h>

#include <string>
#include <vector>

#include "link/slots.h"

// Rows the list always has (programs 1 to 99), and the highest program
// number taken from a reply: a garbled id cannot make the list grow beyond it.
constexpr int kProgramListRows = 99;
constexpr int kHighestProgramNumber = 999;
// Characters read per line of the "progra,files?" reply.
constexpr int kProgramLineChars = 254;
// The listing ends at the empty line, and at the latest after this many
// lines or this long. An instrument lists each stored program once and holds
// no program above the highest number, so more lines than that are chatter.
// A full list of 99 programs at the slowest baud rate (1200, about 120
// characters a second, some 30 characters a line) takes about 25 s.
constexpr int kProgramListMaxLines = kHighestProgramNumber;
constexpr DWORD kProgramListTimeLimitMs = 60000;

// One row of the list: its cells ("id\tname\tdate") and the number of the
// program that Store, Recall and Delete act on; 0 when the row's id is no
// program number (1 to kHighestProgramNumber).
struct ProgramRow {
    std::string text;
    int program = 0;
};

// Builds the list rows from the reply lines in the order received:
// placeholders "%d\t \t " up to each listed id, the program's own row, then
// placeholders up to program 99. A row keeps its program number, which
// differs from its position when the ids come out of order or twice.
class ProgramListBuilder {
public:
    void AddLine(const char* line);
    // Adds the final placeholders and returns the rows.
    std::vector<ProgramRow> Finish();

private:
    void AddPlaceholdersUpTo(int lastProgram);
    std::vector<ProgramRow> rows_;
};

// Asks the slot's instrument for its list ("progra,files?", link opened and
// closed here) and builds the rows; the listing is bounded as above.
std::vector<ProgramRow> ReadProgramList(InstrumentSlot& slot, DWORD timeLimitMs = kProgramListTimeLimitMs);

// Store, Recall and Delete act on the selected row's program and do nothing
// without one.
INT_PTR CALLBACK ProgramsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Fills the list from the current instrument; each row's item data is its
// program number.
void FillProgramList(HWND list);
void AddProgramListColumns(HWND list);

// Each opens the current slot's link, sends its command and closes the link.
void StoreProgram(int number);
void RecallProgram(int number);
void DeleteProgram(int number);
void RecallDefaultProgram();

#pragma once
// The instrument's stored programs and the "Programs" dialog (template 189):
// list, store, recall and delete them on the current instrument, or load its
// default program 0.
#include <windows.h>

#include <string>
#include <vector>

// Rows the list always has (programs 1 to 99), and the highest program
// number taken from a reply: a garbled id cannot make the list grow beyond it.
constexpr int kProgramListRows = 99;
constexpr int kHighestProgramNumber = 999;
// Characters read per line of the "progra,files?" reply.
constexpr int kProgramLineChars = 254;

// Builds the list rows (tab-separated "id\tname\tdate") from the reply lines
// in the order received: placeholders "%d\t \t " up to each listed id, the
// program's own row, then placeholders up to program 99.
class ProgramListBuilder {
public:
    void AddLine(const char* line);
    // Adds the final placeholders and returns the rows.
    std::vector<std::string> Finish();

private:
    void AddPlaceholdersUpTo(int lastProgram);
    std::vector<std::string> rows_;
};

INT_PTR CALLBACK ProgramsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void FillProgramList(HWND list);
void AddProgramListColumns(HWND list);

// Each opens the current slot's link, sends its command and closes the link.
void StoreProgram(int number);
void RecallProgram(int number);
void DeleteProgram(int number);
void RecallDefaultProgram();

#pragma once
// The equation store equation.dat in the data folder: fixed 1024-byte
// records, record 0 the header "Unknown Eqn", equations from record 1 on. A
// multilog selection refers to an equation by its record number.
//
// Only what the selection dialog needs is here: reading records, counting
// them and the list from which "Maths" picks an equation.
#include <windows.h>

#include <cstdint>
#include <string>

constexpr int kEquationRecordSize = 1024;
constexpr int kEquationNameSize = 31;   // at most 30 characters and the terminator
constexpr int kEquationTextSize = 992;  // at most 799 characters used

#pragma pack(push, 1)
struct EquationRecord {
    uint8_t flags;  // bit 0: deleted
    char name[kEquationNameSize];
    char text[kEquationTextSize];
};
#pragma pack(pop)
static_assert(sizeof(EquationRecord) == kEquationRecordSize);

constexpr uint8_t kEquationDeleted = 1;

// DataFolder followed by "\equation.dat".
std::string EquationFilePath();

// Reads record number into record: 0 on success, with the name and text
// terminated within their fields; -1 otherwise, the record then all zeros.
int ReadEquation(int number, EquationRecord& record);
// The number of records (file size / 1024), or -1 when the store cannot be
// opened.
int CountEquationRecords();
// The live equations: records from 1 on whose flags are 0 and whose name and
// equation text are not empty.
int CountEquations();

// The equation list (template 141). Its parameter points to an integer that
// holds -1 to hide "Delete" and receives the chosen record number (-1 when
// no row was selected). Ends with IDC_EQUATION_LOAD or IDCANCEL.
INT_PTR CALLBACK EquationListDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

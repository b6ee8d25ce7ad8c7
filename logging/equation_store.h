#pragma once
// The equation store equation.dat in the data folder: fixed records of 1024
// bytes, record n at n x 1024. Record 0 is the store's header ("Unknown
// Eqn", no equation text); equations are records 1 and up. A deleted
// equation keeps its record with the deleted bit set, so record numbers
// held in multilog selections (item code 10000 + record number) stay valid.
#include <windows.h>

#include <cstddef>
#include <cstdint>

constexpr int kEquationRecordSize = 1024;
constexpr int kEquationNameSize = 31;    // at most 30 characters and the terminator
constexpr int kEquationTextSize = 992;   // at most 799 characters, zeros after it
constexpr uint8_t kEquationDeleted = 0x01;
constexpr size_t kEquationPathSize = 260;

#pragma pack(push, 1)
struct EquationRecord {
    uint8_t flags;                 // bit 0: deleted
    char name[kEquationNameSize];  // zero-terminated
    char text[kEquationTextSize];  // zero-terminated
};
#pragma pack(pop)

static_assert(sizeof(EquationRecord) == kEquationRecordSize);
static_assert(offsetof(EquationRecord, name) == 1);
static_assert(offsetof(EquationRecord, text) == 32);

// DataFolder followed by "\equation.dat"; refreshed by every store operation.
extern char EquationFilePath[kEquationPathSize];

// Reads record number into record. 0 on success; -1 when the store cannot be
// opened or does not hold the whole record, record then all zeros. The name
// and the text of a record read are always terminated within their fields,
// whatever the file held.
int ReadEquation(int number, EquationRecord* record);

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

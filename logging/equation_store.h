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

// The header's name, reserved: no equation may take it.
extern const char* const kEquationHeaderName;  // "Unknown Eqn"

// What InitEquationFile did with the store.
enum class EquationFileInit {
    Sound,      // record 0 is the header: nothing done
    Created,    // the store was missing or too short to hold record 0: a new one
    Unreadable, // the store exists but could not be opened: left alone
    Replaced,   // record 0 was damaged: the store was kept as keptPath, a new one made
    Failed,     // a new store could not be made (or the damaged one not kept)
};

// Prepares EquationFilePath and the header record, at start-up. A store that
// exists but cannot be opened just now (another program holds it) is left as
// it is; a store whose record 0 is not the header is renamed to
// keptPath (equation.dat.<n>.bak, the first free n) before a new one is
// made, so that no stored equation is lost. keptPath may be null.
EquationFileInit InitEquationFile(char* keptPath = nullptr, size_t keptSize = 0);
// InitEquationFile with the operator told (over owner) when a damaged store
// was kept under another name.
void InitEquationFileReporting(HWND owner);

// Reads record number into record. 0 on success; -1 when the store cannot be
// opened or does not hold the whole record, record then all zeros. The name
// and the text of a record read are always terminated within their fields,
// whatever the file held.
int ReadEquation(int number, EquationRecord* record);

// Writes record at record number (the store must exist). 0 on success, -1
// otherwise.
int WriteEquation(int number, const EquationRecord& record);

// The number of records (file size / 1024), or -1 when the store cannot be
// opened.
int CountEquationRecords();
// The live equations: records from 1 on whose flags are 0 and whose name and
// equation text are not empty.
int CountEquations();

// Where SaveEquation puts a record: editedIndex when it is 0 or more;
// otherwise the first live record (1 on) of the same name, compared without
// regard to case; otherwise a new record appended at the end. Returns the
// record number written, or -1 when the store could not be read or written.
int StoreEquation(const EquationRecord& record, int editedIndex);

// The editor's save: StoreEquation with the record loaded into the editor
// (EditedRecordIndex), then "The equation has been saved" or "ERROR:
// equation was not saved" over owner. Returns whether it was saved.
bool SaveEquation(const EquationRecord& record, HWND owner);

// The record loaded into the equation editor, -1 for a new equation.
extern int EditedRecordIndex;

// Sets the deleted bit of record number (the record stays in place).
// 0 on success, -1 otherwise.
int DeleteEquation(int number);

// The equation list (template 141). Its parameter points to an integer that
// holds -1 to hide "Delete" and receives the chosen record number (-1 when
// no row was selected). Ends with IDC_EQUATION_LOAD or IDCANCEL.
INT_PTR CALLBACK EquationListDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

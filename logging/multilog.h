#pragma once
// What can be logged and how one instrument's choice of logged values is held
// and stored: the parameter catalogue (every loggable measurement function on
// every channel, with its instrument parameter code and compatibility group),
// the name tables that give every logged value its texts, the multilog
// records (one instrument's selection of up to 60 items with the analogue
// accessory's input and output definitions), the four live records, and the
// store multilog3.dat with its 13 records.
//
// Everything here is plain data and plain functions except BuildSelectionMenu,
// which fills the selection dialog's Win32 menu.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

// ---------------------------------------------------------------------------
// Sizes and number ranges

constexpr int kMaxMultilogItems = 60;     // items of one selection
constexpr int kFunctionCount = 88;        // measurement functions 0 to 87
constexpr int kFunctionNameCount = 90;    // name tables: 88 functions and two empty texts
constexpr int kPhaseCodeCount = 12;       // phase codes 1 to 11; index 0 is unused
constexpr int kCatalogueRowCount = 640;   // rows of ParameterCatalogue before its zero row
constexpr int kVloDefinitionCount = 61;   // entries of the input and output definition arrays
constexpr int kMaxVloNumber = 20;         // analogue inputs and outputs are numbered 1 to 20
constexpr int kMultilogNameSize = 128;    // record and definition names, with the terminator
constexpr int kVloUnitSize = 16;          // unit of an input definition, with the terminator
constexpr int kMultilogStoreRecordCount = 13;
constexpr int kFirstNamedStoreRecord = 4;  // records 0 to 3 hold instruments 1 to 4, 4 to 12 are named stores
constexpr int kMultilogSlotCount = 4;
constexpr int kMaxEquationSlot = 60;       // run-time equation slot numbers 1 to 60, 0 = none

// Item codes: below 10000 an instrument parameter code; from here an equation
// record number, an analogue input number or an analogue output number.
constexpr int32_t kEquationCodeBase = 10000;
constexpr int32_t kVloInputCodeBase = 20000;
constexpr int32_t kVloOutputCodeBase = 30000;

// Command ids of the selection dialog's store menu: base + record number.
constexpr int kLoadSelectionCommandBase = 33000;
constexpr int kSaveSelectionCommandBase = 33100;

// The channel of a measurement (phase codes 7 to 11 only on the dual-screen series).
enum PhaseCode : int32_t {
    PhasePh1 = 1,
    PhasePh2 = 2,
    PhasePh3 = 3,
    PhaseSum1 = 4,
    PhaseNeu1 = 5,  // also the mechanical input of the first group
    PhaseVlo = 6,   // an input of the analogue I/O accessory
    PhasePh4 = 7,
    PhasePh5 = 8,
    PhasePh6 = 9,
    PhaseSum2 = 10,
    PhaseNeu2 = 11,  // also the mechanical input of the second group
};

// Compatibility groups of the catalogue rows.
enum CatalogueGroup : int32_t {
    GroupOrdinary = 1,
    GroupThd = 2,         // parameter codes 74 and 75
    GroupDeviation = 4,   // parameter codes 84 to 86
    GroupImpedance = 5,   // parameter codes 12 to 15
    GroupIntegrated = 6,  // parameter codes 19 to 36, 39 and 40
};

// The kinds of item a code stands for.
inline bool IsParameterCode(int32_t code) { return code >= 1 && code < kEquationCodeBase; }
inline bool IsEquationCode(int32_t code) { return code >= kEquationCodeBase && code < kVloInputCodeBase; }
inline bool IsVloInputCode(int32_t code) { return code >= kVloInputCodeBase && code < kVloOutputCodeBase; }
inline bool IsVloOutputCode(int32_t code) { return code >= kVloOutputCodeBase; }

// ---------------------------------------------------------------------------
// Name tables (texts in Windows-1252)

// "PH1" .. "NEU2" by phase code; entry 0 is "".
extern const char* const PhaseNames[kPhaseCodeCount];
// By function index 0 to 87; entries 88 and 89 are "".
extern const char* const FunctionNames[kFunctionNameCount];
extern const char* const FunctionShortNames[kFunctionNameCount];
extern const char* const FunctionVariableNames[kFunctionNameCount];
extern const char* const FunctionUnits[kFunctionNameCount];

// Prefixes of the phase-to-phase functions 46 to 49, by the instrument's
// "Conversion" (configuration parameter 134, 0 to 3) and function - 46.
constexpr int kFirstPhPhFunction = 46;
constexpr int kLastPhPhFunction = 49;
constexpr int kPhPhConversionCount = 4;
extern const char* const PhPhPrefixes[kPhPhConversionCount][4];

// Safe readers of the tables: "" for an index out of range.
const char* PhaseName(int phase);
const char* FunctionName(int functionIndex);
const char* FunctionShortName(int functionIndex);
const char* FunctionVariableName(int functionIndex);
const char* FunctionUnit(int functionIndex);
// The prefix of a phase-to-phase function; null for other functions. A
// conversion out of 0 to 3 counts as 0.
const char* PhPhPrefix(int functionIndex, int conversion);
// The value of "Conversion" that labels instrument slot's values: parameter
// 134 of its configuration on KZB65 and KZB68, 0 on every other series or
// without a configuration.
int PhPhConversion(int slotIndex);
// The label of a function: its FunctionNames (or FunctionShortNames) entry,
// for functions 46 to 49 "%s %s" of the prefix and that entry.
std::string FunctionLabel(int functionIndex, int conversion, bool shortName = false);

// ---------------------------------------------------------------------------
// The parameter catalogue

struct CatalogueRow {
    uint32_t id;             // unique, 1004 to 1841; the control id of the row's check box
    uint32_t functionIndex;  // 0 to 87
    uint32_t code;           // instrument parameter code
    uint32_t phase;          // PhaseCode
    uint32_t group;          // CatalogueGroup
};

// The 640 rows and a row of zeros that ends the table.
extern const CatalogueRow ParameterCatalogue[kCatalogueRowCount + 1];

// Row n of the catalogue; zeros for n = 640 (which ends a walk) and for any n
// outside 0 to 639.
CatalogueRow GetCatalogueRow(int n);
// The parameter code of the first row with that function index, or -1.
int GetFunctionCode(int functionIndex);
// The id of the row with that code and phase, or -1.
int FindCatalogueId(int code, int phase);
// The function index of the row with that code and phase (also written to
// functionIndex) and its group; -1 when there is none, the outs then unchanged.
int GetFunctionAndGroup(int code, int phase, int* functionIndex, int* group);
// id below 10000: the fields of the row with that id (code, phase and
// function index become 0 first and stay 0 when no row has the id; the group
// is then left unchanged). id of 10000 or more: code = id, the others 0.
void GetCatalogueEntry(int id, int* code, int* phase, int* functionIndex, int* group);
// The parameter code that a group-6 code integrates or averages; -1 for any
// other code.
int GetIntegralSourceCode(int code);
// Whether a series measures on a channel: PH4 to NEU2 (phase codes 7 to 11)
// only on the dual-screen series KZB64, the others on every series.
bool SeriesHasPhase(uint32_t seriesCode, int phase);
// The highest frequency in Hz that the series can report for the parameter,
// or -1.0 for no limit.
double GetFrequencyLimit(uint32_t seriesCode, int code);

// ---------------------------------------------------------------------------
// Records (byte layouts are file layouts: packed, no gaps)

#pragma pack(push, 1)

// One entry of a selection. code 0 is an empty entry.
struct MultilogItem {
    int32_t code;
    int32_t phase;  // phase code of an instrument parameter, 0 for the others
};

// One analogue-accessory input definition, indexed by its number 1 to 20.
struct VloInputDef {
    char name[kMultilogNameSize];  // optional, zero-terminated
    int32_t number;                // 1 to 20; 0 = no definition
    double scale;                  // 1.0 for thermocouple inputs
    char unit[kVloUnitSize];       // zero-terminated
};

// One analogue-accessory output definition, indexed by its number 1 to 20.
struct VloOutputDef {
    char name[kMultilogNameSize];  // optional, zero-terminated
    int32_t sourceCode;            // MultilogItem code of the value that drives the output
    int32_t sourcePhase;
    int32_t number;                // 1 to 20; 0 = no definition
    double scale;
    double zeroOffset;             // volts, within +/-10
    uint8_t display;               // 1: also a logged value (item 30000 + number)
};

// One instrument's selection; also the record layout of multilog3.dat and of
// the records inside a scheduled test.
struct MultilogRecord {
    int32_t slot;              // instrument slot index 0 to 3
    int32_t itemCount;         // valid entries of items, 0 to 60
    int32_t equationCount;     // codes 10000 to 19999
    int32_t thdCount;          // parameter codes 74 and 75
    int32_t integratedCount;   // group 6
    int32_t peakCount;         // parameter codes 62 to 69
    int32_t deviationCount;    // group 4
    int32_t impedanceCount;    // group 5
    int32_t vloInputCount;     // codes 20000 to 29999
    // Raised for each new output definition and never lowered: its users
    // only test it against 0.
    int32_t vloOutputDefCount;
    int32_t excludedCount;     // items the instrument does not return (codes 30000 and above)
    uint8_t resend;            // the list must be sent before the next logging run
    uint8_t equationEditor;    // the equation editor's copy: the selection dialog hides "Maths"
    uint8_t seriesThd;         // THD formula: 1 Series THD, 0 Difference THD
    char name[kMultilogNameSize];
    MultilogItem items[kMaxMultilogItems];
    VloInputDef inputs[kVloDefinitionCount];    // by input number; entry 0 unused
    VloOutputDef outputs[kVloDefinitionCount];  // by output number; entry 0 unused
    int32_t functionIndex[kMaxMultilogItems];   // catalogue function index of a parameter item, else 0
    // Run-time slots of the maths engine, one per item: 0 for none, else 1
    // to 60, a number in the engine's own table of this record's equation
    // slots (the program is 64-bit: a pointer would not fit these 4 bytes).
    // They belong to a run in progress: written to files as they stand and
    // cleared when a record is read back from a store.
    int32_t equationSlots[kMaxMultilogItems];
    uint8_t mathsFailed;  // set by the maths engine
};

// Records of the older stores: a name and 30 (multilog.dat) or 60
// (multilog2.dat) items. The 60-item layout is also the item list that
// RebuildMultilogRecord takes (results-file header, CSV heading).
struct MultilogRecordV1 {
    char name[kMultilogNameSize];
    MultilogItem items[30];
};
struct MultilogItemList {
    char name[kMultilogNameSize];
    MultilogItem items[kMaxMultilogItems];
};

#pragma pack(pop)

static_assert(sizeof(MultilogItem) == 8);
static_assert(sizeof(VloInputDef) == 156);
static_assert(sizeof(VloOutputDef) == 157);
static_assert(sizeof(MultilogRecord) == 20229);
static_assert(offsetof(MultilogRecord, resend) == 44);
static_assert(offsetof(MultilogRecord, name) == 47);
static_assert(offsetof(MultilogRecord, items) == 175);
static_assert(offsetof(MultilogRecord, inputs) == 655);
static_assert(offsetof(MultilogRecord, outputs) == 10171);
static_assert(offsetof(MultilogRecord, functionIndex) == 19748);
static_assert(offsetof(MultilogRecord, equationSlots) == 19988);
static_assert(offsetof(MultilogRecord, mathsFailed) == 20228);
static_assert(sizeof(MultilogRecordV1) == 368);
static_assert(sizeof(MultilogItemList) == 608);

// The four live records, one per instrument slot; zeroed at start.
extern MultilogRecord MultilogRecords[kMultilogSlotCount];

// ---------------------------------------------------------------------------
// Record operations

// The position of the item among the values of the instrument's multilog
// reply (the number of earlier items with codes below 30000), or -1. An
// analogue input matches on its code alone, every other item on code and
// phase. itemIndex (when given) receives the item's index in the record.
int FindReplyPosition(const MultilogRecord& record, int code, int phase, int* itemIndex = nullptr);
// Whether the pair is among the first item-count items.
bool HasMultilogItem(const MultilogRecord& record, int code, int phase);
// Counts one more item of the code (and its catalogue group, 0 for codes of
// 10000 and above) in the record's item count and the counts of its kind.
void CountMultilogItem(MultilogRecord& record, int32_t code, int group);
// Rebuilds a record from a bare item list (its name part is ignored):
// zeroed, slot set, each item copied to its place, the catalogued ones
// counted. A list holds no analogue definitions: each input it names is
// taken as the input dialog adds it unless told otherwise (its number,
// scale 1), and an output it names has no definition. Returns the item
// count.
int RebuildMultilogRecord(int slot, MultilogRecord& record, const MultilogItemList& list);
// Whether every count, number and code of a record is within its range (the
// check applied to records read from a store).
bool IsValidMultilogRecord(const MultilogRecord& record);
// Copies text into the record's name, cut to the field.
void SetMultilogRecordName(MultilogRecord& record, const char* name);
// The name of store record 0 to 3: "Current KZB&1" .. "Current KZB&4".
std::string CurrentRecordName(int slot);

// ---------------------------------------------------------------------------
// The store multilog3.dat (13 records of 20229 bytes) in DataFolder

constexpr size_t kMultilogStorePathSize = 260;
// DataFolder followed by "\multilog3.dat"; set by OpenMultilogStore.
extern char MultilogStorePath[kMultilogStorePathSize];

// Creates multilog3.dat when it is missing, taking over the records of the
// older stores multilog.dat and multilog2.dat (which are then deleted), or
// writing 13 empty records named "Current KZB&1" .. "Current KZB&4" and "".
// Called each time the selection dialog opens.
void OpenMultilogStore();
// Writes record number 0 to 12; nothing happens when the store cannot be
// opened or the number is out of range. Returns whether it was written.
bool WriteMultilogRecord(int number, const MultilogRecord& record);
// Writes record as instrument slot's "Current" record (store record slot, 0
// to 3), marking it for sending and naming it "Current KZB&1" ..
// "Current KZB&4" first, the record itself too. Returns whether it was
// written.
bool WriteCurrentRecord(int slot, MultilogRecord& record);
// The reload after a crash gives the rows it reloads the THD formula and
// analogue definitions of each instrument's "Current" record whose items are
// the rows' own (RestoreReloadedRun). So while rows are logged or kept, the
// Current records hold what they were logged with: the live
// MultilogRecords. Writes each live record that logs anything as its
// instrument's Current record (the live records stay as they are; one that
// logs nothing has no rows whose meaning it keeps, and the store keeps that
// instrument's last confirmed selection). Called as a run starts with them,
// and after a selection dialog wrote other selections there while rows are
// kept (selections that wait for the rows to be cleared, the equation
// editor's). Nothing is written while reloaded rows that could not be given
// back whole are kept (ReloadedRunCanGoOn).
void StoreLiveSelections();
// Writes each chosen record that differs from the live one of its
// instrument as that instrument's Current record (the records themselves
// stay as they are), a record that logs nothing too: the selections the
// operator confirmed while they waited for the rows to be cleared, taken
// once the rows are gone.
void StoreChangedSelections(const MultilogRecord (&chosen)[kMultilogSlotCount],
                            const MultilogRecord (&live)[kMultilogSlotCount]);
// Reads record number 0 to 12 into record. When the store cannot be opened
// nothing happens and record keeps its contents. A record that is short or
// damaged (any count, number or code out of its range) leaves record empty
// (all zeros but its slot field, which is kept) and, when reportDamage is
// set, shows a message. A sound record's texts are cut to their fields and
// its run-time equation slots and maths flag cleared. Returns whether a
// sound record was read; opened (when given) tells whether the store could
// be opened.
bool ReadMultilogRecord(int number, MultilogRecord& record, bool reportDamage = true, bool* opened = nullptr);
// Reads only the name of record number 0 to 12 (for the store menu); false
// and name unchanged when it cannot be read.
bool ReadMultilogRecordName(int number, char (&name)[kMultilogNameSize]);

// Rebuilds the selection dialog's menu bar: one popup "STORE / RECORD
// SELECTION" with a "Load" submenu (ids 33000 + record number) and a "Save"
// submenu (ids 33100 + record number) for the 13 records.
void BuildSelectionMenu(HWND dialog);

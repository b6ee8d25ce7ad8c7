#pragma once
// The results file: a header that records the four item lists the rows were
// logged with, then ResultRow records back to back. The timed and
// free-running runs append to it on the measurement thread, through a handle
// kept open for the run; the views read it back on the user-interface
// thread, row by row where a list paints and in large blocks where a pass
// goes over many rows. A file that survives until the next start holds
// unsaved results, which the program offers to reload.
//
// Nothing read from the file is trusted: a header that is short, foreign or
// damaged is refused with a message, sizes are 64-bit throughout, and only
// whole rows after a whole header ever count as rows (a run killed while
// writing leaves a partial last row, which is neither read nor appended to).
// The path comes from the settings file, so whatever else is found there
// (another program's file, or ours with a damaged header) is never cut,
// replaced or deleted: it is moved aside, and only a file on a disk is read
// or written.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "logging/multilog.h"
#include "logging/result_row.h"

constexpr uint32_t kResultsFileMagic = 0x09D2E351;
constexpr int64_t kResultsHeaderSize = 3008;
constexpr int64_t kResultRowSize = sizeof(ResultRow);
// More rows than a list view can hold: a size beyond this is not a file the
// program wrote.
constexpr int64_t kMaxResultRows = 0x7FFFFFFF;

#pragma pack(push, 1)

struct ResultsFileHeader {
    uint32_t magic;  // kResultsFileMagic
    // The items of the four live selections when the file was created.
    MultilogItem items[kResultInstrumentCount][kMaxMultilogItems];
    // 1 when the rows are already kept elsewhere (a CSV import); a logging
    // run writes 0.
    uint8_t saved;
    uint8_t zero[1083];
};

#pragma pack(pop)

static_assert(sizeof(ResultsFileHeader) == kResultsHeaderSize);
static_assert(offsetof(ResultsFileHeader, magic) == 0);
static_assert(offsetof(ResultsFileHeader, items[0]) == 4);
static_assert(offsetof(ResultsFileHeader, items[1]) == 484);
static_assert(offsetof(ResultsFileHeader, items[2]) == 964);
static_assert(offsetof(ResultsFileHeader, items[3]) == 1444);
static_assert(offsetof(ResultsFileHeader, saved) == 1924);
static_assert(offsetof(ResultsFileHeader, zero) == 1925);

// ---------------------------------------------------------------------------
// The results and where they are kept

// [Results] path of the settings file, built at start by BuildResultsFilePath.
constexpr size_t kResultsFilePathSize = 260;
extern char ResultsFilePath[kResultsFilePathSize];
// The index of the newest row, -1 when there are none (kept by the measure
// view from the announced row indices).
extern int64_t ResultCount;
// The row last read back or received, shown as the current values.
extern ResultRow CurrentRow;
// Rows were added that are not saved.
extern uint8_t ResultsUnsaved;

// Reads the results file path from the settings file into ResultsFilePath.
void BuildResultsFilePath();

// ---------------------------------------------------------------------------
// Sizes and the header

// Byte offset of row n (n >= 0) in the file.
constexpr int64_t ResultRowOffset(int64_t n) { return kResultsHeaderSize + kResultRowSize * n; }
// Whole rows in a file of that size (a partial last row does not count);
// 0 for a file no larger than the header.
int64_t ResultRowCountForSize(uint64_t fileSize);

enum class ResultsFileState {
    Unsaved,  // a sound header with rows that are kept nowhere else
    Saved,    // a sound header whose rows are kept elsewhere
    Damaged,  // short or foreign header, a saved flag other than 0 or 1, or an absurd size
};
// Judges the first bytes of a results file (bytesRead of them, at most the
// header's size) and the file's whole size.
ResultsFileState JudgeResultsFile(const void* bytes, size_t bytesRead, uint64_t fileSize);

// The header of a new results file: the items of the four records, the
// saved flag, zeros elsewhere.
ResultsFileHeader MakeResultsFileHeader(const MultilogRecord (&records)[kMultilogSlotCount], bool saved);

// ---------------------------------------------------------------------------
// Writing (the measurement thread)

// The error of a write refused because the file at the path is not a sound
// results file (ResultsWriteErrorText says so in words).
constexpr DWORD kNotAResultsFileError = 0x20000000u | 0x0D16;

// Appends one row and returns its index, or -1 when the file cannot be
// opened or the row cannot be written whole. Only one writer at a time;
// readers may have the file open. A file that is missing or holds no rows
// gets the header of the live MultilogRecords first; a partial last row
// left by an interrupted writer is cut off before the row is added, so that
// every row stays at its place. A file whose header is short, foreign or
// damaged is left as it is and refused (kNotAResultsFileError).
// error (when given) receives the Win32 error of a failure. The file is
// opened for this row alone; a run writes through the functions below.
int64_t AppendResultRow(const char* path, const ResultRow& row, DWORD* error = nullptr);

// The file a logging run writes, kept open from the run's first row until
// the run ends: opening and closing it for every row costs far more on
// Windows, where the virus scanner looks at a file each time a handle that
// wrote to it closes. It is opened and settled as AppendResultRow opens it
// (readers allowed, other writers refused) and then only written: each row
// goes whole to the end the writer keeps, and is in the file once the call
// returns (nothing is held back in memory). A failed or short write is cut
// back to the last whole row. These calls may come from any thread.
//
// Whether the file at path is there as the run forms a row: so while the
// run holds it open, without a look at the disk; otherwise (the run's first
// row) it is opened now, and the answer is whether it was there before.
bool RunResultsFileExists(const char* path);
// AppendResultRow through the file the run holds (opened when it is not).
int64_t AppendRunResultRow(const char* path, const ResultRow& row, DWORD* error = nullptr);
// Lets the run's file go; nothing when it is not held. The run's stop
// sequence calls it, and so does everything that deletes, replaces or
// writes the file by other means (DiscardResultsFile itself, the salvage of
// high-speed rows, the main window's end).
void CloseRunResultsFile();

// ---------------------------------------------------------------------------
// Reading (the user-interface thread)

// Copies row n of the file at ResultsFilePath to out and returns 0. The file
// stays open between calls and the row last read is kept, so reading the
// same index again reads nothing. -1 when the file cannot be opened, is not
// a results file, or does not hold row n whole; out and the kept row are
// then left as they were. n below 0 closes the file, forgets the kept row
// and returns 0.
int ReadResultRow(int64_t n, ResultRow* out);

// Reads rows of a results file in blocks of about 1 MiB, for the passes
// that go over many rows in order (the trend points, the exports): row n
// comes from the block when it is there, otherwise the block is filled
// again from row n on. The file is opened at the first row asked for,
// shared as ReadResultRow opens it, and only when it carries the results
// file's magic number. Each pass has a reader of its own, so that a pass
// on another thread never shares the views' reader.
class ResultRowReader {
public:
    // Whole rows per block: 530, 1,047,280 bytes.
    static constexpr int64_t kBlockRows = (int64_t{1} << 20) / kResultRowSize;

    explicit ResultRowReader(const char* path);
    ~ResultRowReader();
    ResultRowReader(const ResultRowReader&) = delete;
    ResultRowReader& operator=(const ResultRowReader&) = delete;

    // Row n, in place: valid until the next call. Null when the file cannot
    // be opened, is not a results file or does not hold row n whole.
    const ResultRow* Row(int64_t n);

private:
    bool Fill(int64_t n);

    std::string path_;
    HANDLE file_ = INVALID_HANDLE_VALUE;
    std::unique_ptr<ResultRow[]> block_;
    int64_t first_ = 0;  // the index of block_[0]
    int64_t count_ = 0;  // whole rows in block_
};

// What the operator is to be told about the results file: the text of a
// message box and its icon; empty when there is nothing to tell.
struct ResultsFileNote {
    std::string text;
    UINT icon = 0;
};

// Shows the note in a message box over owner; nothing when it is empty.
void TellResultsFileNote(HWND owner, const ResultsFileNote& note);

// Closes the reader and the run's file, and deletes the results file, but
// only when it carries the results file's magic number: any other file at
// the path is left. One of ours whose header is whole but damaged (a saved
// flag out of range, say: never offered for reloading) is not deleted but
// moved aside, as MoveForeignResultsFileAside moves it; one cut short of a
// header holds no rows and is deleted. A file of ours that cannot be
// deleted stays. What the operator is to be told (where the file went, or
// why it stays) goes to *told when given (a schedule's step, which must not
// wait for an answer, tells it later), else to a message box over the
// calling thread's active window.
void DiscardResultsFile(ResultsFileNote* told = nullptr);

// Before anything writes the results file: a file at ResultsFilePath that is
// not empty and not a sound results file (another program's, or ours with a
// damaged header) is moved aside to "<path>.<n>.bak", and the operator is
// told where it went. True when the path is then free for the results;
// false, after telling the operator why, when such a file could not be
// moved.
bool MoveForeignResultsFileAside(HWND owner);

// Before a run starts on no results (ResultCount -1): rows of ours still in
// the results file are none of the present results (their delete failed
// while another program held the file, say), and a run appending to them
// would number its rows after theirs, under their header, and offer them
// again after a kill. Such a file is moved aside as a foreign one is, and
// the operator is told where it went. True when the run may start; false,
// after telling the operator why, when the file could not be moved.
bool MoveLeftOverRowsAside(HWND owner);

// The same before a scheduled test starts, whose step must not wait for an
// answer: what the operator is to be told goes to *note (where the rows
// went, or why they could not be moved and that the test is not started).
// True when the test may start.
bool MoveLeftOverRowsAsideForScheduledTest(ResultsFileNote* note);

// The reason for a failed write of the results file, in words.
std::string ResultsWriteErrorText(DWORD error);

// The part of clearing the results that concerns the file and the rows:
// the file deleted and its reader closed, ResultCount -1, CurrentRow all
// zeros, ResultsUnsaved cleared. The measure view's "CLEAR LOG" does the
// rest (the save prompt, the list, the menus). What becomes of the file is
// told as DiscardResultsFile tells it.
void ResetResults(ResultsFileNote* told = nullptr);

// ---------------------------------------------------------------------------
// The reload offer at start

enum class ReloadOffer {
    None,      // no file, a saved one (deleted), or a damaged one (reported)
    Declined,  // No: the file is deleted
    Accepted,  // Yes: the four live records hold the header's items again
};

// Offers to reload the results left in the results file by an earlier run
// that were not saved: "Yes" rebuilds the four live MultilogRecords from the
// header (names empty), each with what else its run needs (the THD formula,
// the analogue definitions) from the multilog store when the store's
// selection has the same items, marked for sending, and gives the program's
// own integrals and averages back from the last row (ReloadedRunCanGoOn
// tells whether all of that came back); "No" deletes the file. A file whose rows are kept
// elsewhere (a CSV import's copy) is deleted unasked. A damaged or foreign
// file is reported and left as it is (whatever writes the path first moves
// it aside: MoveForeignResultsFileAside). A file that is not on a disk is
// never read.
// The caller then reloads the views with ReloadResultsFile.
ReloadOffer OfferReloadLastRun(HWND owner);

// Whether a run started on the present results carries them on with the
// meaning their values have: false after a reload whose selections or
// integrals could not be given back whole (a THD formula or analogue
// definitions that neither the header nor the multilog store holds, an
// average whose integral the last row does not show), so that new rows
// would mean something else; true again once the results are reset.
bool ReloadedRunCanGoOn();

// The command (WM_COMMAND id) that tells the measure view that the rows up
// to the index in lParam were reloaded and are to be read back.
constexpr int kRowsReloadedCommand = 117;

// The index of the last whole row of the results file at path (-1 for a
// file without rows), for the views to read the rows back from. False after
// telling the operator when the file is gone or has become unreadable.
bool ReloadResultsFile(HWND owner, const char* path, int64_t* lastRowIndex);

// The results file: its header, appending rows, reading them back, and the
// offer to reload an earlier run's unsaved rows at start.
//
// Files are opened through Win32 handles so that every offset and size is
// 64-bit: a long run passes 4 GiB after about two million rows.
#include "logging/results_file.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "base/disk_file.h"
#include "base/seams.h"
#include "base/settings.h"
#include "base/strings.h"
#include "base/winutil.h"
#include "logging/csv_files.h"
#include "logging/row_pipeline.h"

char ResultsFilePath[kResultsFilePathSize];
int64_t ResultCount = -1;
ResultRow CurrentRow;
uint8_t ResultsUnsaved;

namespace {

constexpr char kCaption[] = "Pellucor";
constexpr char kReloadQuestion[] =
    "The last Multilog results were not saved.\n\nWould you like to reload the last Multilog session";
constexpr char kNotFound[] = "Results file not found";
constexpr char kDamagedText[] =
    "The last Multilog results cannot be reloaded: the results file\n%s\nis damaged or not a results file.";
constexpr char kKeptAsideText[] =
    "The file at the results path\n%s\nis not a Multilog results file of this program, or its header is damaged. "
    "So that nothing in it is lost, it has been kept as\n%s";
constexpr char kNotKeptAsideText[] =
    "The file at the results path\n%s\nis not a Multilog results file of this program, or its header is damaged, "
    "and it could not be moved aside:\n%s\n\nNothing will be written to it.";
constexpr char kLeftOverKeptText[] =
    "The results file\n%s\nstill holds rows of results that were cleared. So that the new run's rows do not "
    "follow them, it has been kept as\n%s";
constexpr char kLeftOverNotKeptText[] =
    "The results file\n%s\nstill holds rows of results that were cleared, and it could not be moved aside:\n%s"
    "\n\nThe run was not started.";
constexpr char kLeftOverNotKeptForTestText[] =
    "The results file\n%s\nstill holds rows of results that were cleared, and it could not be moved aside:\n%s"
    "\n\nThis scheduled test was not started, so that its rows do not follow them. The schedule goes on.";
constexpr char kNotDeletedText[] = "The results file\n%s\ncould not be deleted:\n%s";

// Whether a run may carry the present results on (ReloadedRunCanGoOn).
bool ReloadedRunWhole = true;

// The reader's state; it belongs to the user-interface thread.
HANDLE ResultsReadHandle = INVALID_HANDLE_VALUE;
int64_t LastReadRowIndex = -1;
ResultRow LastReadRow;

// Opens for reading while others read and write (the measurement thread
// appends meanwhile). The path comes from the settings file: only a file on
// a disk is read, never a device.
HANDLE OpenForReading(const char* path)
{
    return CreateDiskFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
}

// Reads size bytes at offset; false unless all of them were read.
bool ReadAt(HANDLE file, int64_t offset, void* buffer, DWORD size)
{
    LARGE_INTEGER position;
    position.QuadPart = offset;
    DWORD read = 0;
    return SetFilePointerEx(file, position, nullptr, FILE_BEGIN) &&
           ReadFile(file, buffer, size, &read, nullptr) && read == size;
}

// Reads from offset until size bytes or the end of the file came; returns
// the bytes read (0 when the position cannot be set).
DWORD ReadUpTo(HANDLE file, int64_t offset, void* buffer, DWORD size)
{
    LARGE_INTEGER position;
    position.QuadPart = offset;
    if (!SetFilePointerEx(file, position, nullptr, FILE_BEGIN)) return 0;
    auto* bytes = static_cast<char*>(buffer);
    DWORD total = 0;
    while (total < size) {
        DWORD read = 0;
        if (!ReadFile(file, bytes + total, size - total, &read, nullptr) || read == 0) break;
        total += read;
    }
    return total;
}

// Reads up to the header's size from the start; returns the bytes read.
size_t ReadHeaderBytes(HANDLE file, ResultsFileHeader& header)
{
    std::memset(&header, 0, sizeof header);
    return ReadUpTo(file, 0, &header, sizeof header);
}

uint64_t FileSize(HANDLE file)
{
    LARGE_INTEGER size{};
    return GetFileSizeEx(file, &size) ? static_cast<uint64_t>(size.QuadPart) : 0;
}

// What a look at the file at path found.
struct Inspection {
    bool opened = false;
    ResultsFileState state = ResultsFileState::Damaged;
    uint64_t size = 0;
    ResultsFileHeader header;
};

Inspection InspectResultsFile(const char* path)
{
    Inspection inspection;
    HANDLE file = OpenForReading(path);
    if (file == INVALID_HANDLE_VALUE) return inspection;
    inspection.opened = true;
    inspection.size = FileSize(file);
    size_t read = ReadHeaderBytes(file, inspection.header);
    CloseHandle(file);
    inspection.state = JudgeResultsFile(&inspection.header, read, inspection.size);
    return inspection;
}

void ReportDamagedFile(HWND owner, const char* path)
{
    const std::string text = StringPrintf(kDamagedText, path);
    ShowMessageBox(owner, text.c_str(), kCaption, MB_OK | MB_ICONEXCLAMATION);
}

bool HasOurMagic(const ResultsFileHeader& header)
{
    return header.magic == kResultsFileMagic;
}

bool StartsWithOurMagic(HANDLE file)
{
    uint32_t magic = 0;
    return ReadAt(file, 0, &magic, sizeof magic) && magic == kResultsFileMagic;
}

// Makes the open file end after its last whole row, so that the next write
// lands on a row boundary. Returns the new size (0 for an empty file), or -1
// and the error: a file that is not a sound results file (another
// program's, or ours with a damaged header) is never cut.
int64_t SettleForAppend(HANDLE file, DWORD& error)
{
    const uint64_t size = FileSize(file);
    if (size == 0) return 0;
    ResultsFileHeader header;
    const size_t read = ReadHeaderBytes(file, header);
    if (JudgeResultsFile(&header, read, size) == ResultsFileState::Damaged) {
        error = kNotAResultsFileError;
        return -1;
    }
    const uint64_t keep = ResultRowOffset(ResultRowCountForSize(size));
    if (keep == size) return static_cast<int64_t>(size);
    LARGE_INTEGER position;
    position.QuadPart = static_cast<int64_t>(keep);
    if (!SetFilePointerEx(file, position, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) {
        error = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
        return -1;
    }
    return static_cast<int64_t>(keep);
}

// Writes size bytes at offset; false unless all of them were written.
bool WriteAt(HANDLE file, int64_t offset, const void* data, DWORD size)
{
    LARGE_INTEGER position;
    position.QuadPart = offset;
    DWORD written = 0;
    SetLastError(0);
    return SetFilePointerEx(file, position, nullptr, FILE_BEGIN) && WriteFile(file, data, size, &written, nullptr) &&
           written == size;
}

// The reason a write failed, also for a short write that gave none.
DWORD WriteFailure()
{
    const DWORD error = GetLastError();
    return error != 0 ? error : ERROR_WRITE_FAULT;
}

// Cuts the file back to size (after a write that did not complete: a full
// disk, say), so that no partial row is left behind.
void CutBack(HANDLE file, int64_t size)
{
    LARGE_INTEGER position;
    position.QuadPart = size;
    if (SetFilePointerEx(file, position, nullptr, FILE_BEGIN)) SetEndOfFile(file);
}

// One writer of the results file: opened and settled once, then rows are
// written at the end it keeps.
class ResultsFileWriter {
public:
    ResultsFileWriter() = default;
    ResultsFileWriter(const ResultsFileWriter&) = delete;
    ResultsFileWriter& operator=(const ResultsFileWriter&) = delete;
    ~ResultsFileWriter() { Close(); }

    bool IsOpenAt(const char* path) const { return file_ != INVALID_HANDLE_VALUE && path_ == path; }
    // Whether the file was there before this writer opened it.
    bool Existed() const { return existed_; }

    // Opens path unless it is open already (another path open is closed
    // first). A partial last row is cut off. A file without rows (new, or
    // left with its header alone after a first row that failed) gets the
    // header of the live selections, which the rows to come are logged
    // with. A file that is not a sound results file is refused as it is.
    bool Open(const char* path, DWORD& error)
    {
        if (IsOpenAt(path)) return true;
        Close();
        // Other readers allowed, other writers refused.
        HANDLE file = CreateDiskFile(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_ALWAYS);
        if (file == INVALID_HANDLE_VALUE) {
            error = GetLastError();
            return false;
        }
        const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
        int64_t size = SettleForAppend(file, error);
        if (size < 0) {
            CloseHandle(file);
            return false;
        }
        if (size <= kResultsHeaderSize) {
            const ResultsFileHeader header = MakeResultsFileHeader(MultilogRecords, false);
            if (!WriteAt(file, 0, &header, sizeof header)) {
                error = WriteFailure();
                CutBack(file, size);
                CloseHandle(file);
                return false;
            }
            size = kResultsHeaderSize;
        }
        file_ = file;
        path_ = path;
        end_ = size;
        existed_ = existed;
        return true;
    }

    // Writes the row whole after the last one and returns its index; -1 and
    // the error when it could not be written whole (the file then ends
    // where it did).
    int64_t Append(const ResultRow& row, DWORD& error)
    {
        if (!WriteAt(file_, end_, &row, sizeof row)) {
            error = WriteFailure();
            CutBack(file_, end_);
            return -1;
        }
        end_ += kResultRowSize;
        return ResultRowCountForSize(static_cast<uint64_t>(end_)) - 1;
    }

    void Close()
    {
        if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
        path_.clear();
    }

private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
    std::string path_;
    int64_t end_ = 0;  // the byte after the last whole row
    bool existed_ = false;
};

int64_t AppendThrough(ResultsFileWriter& writer, const char* path, const ResultRow& row, DWORD* error)
{
    DWORD ignored = 0;
    DWORD& failure = error ? *error : ignored;
    failure = 0;
    if (!writer.Open(path, failure)) return -1;
    return writer.Append(row, failure);
}

// The run's writer: the measurement thread writes through it, the
// user-interface thread closes it.
std::mutex RunWriterLock;
ResultsFileWriter RunWriter;

}  // namespace

void BuildResultsFilePath()
{
    ReadResultsFilePath(ResultsFilePath, sizeof ResultsFilePath);
}

int64_t ResultRowCountForSize(uint64_t fileSize)
{
    if (fileSize <= static_cast<uint64_t>(kResultsHeaderSize)) return 0;
    return static_cast<int64_t>((fileSize - kResultsHeaderSize) / kResultRowSize);
}

ResultsFileState JudgeResultsFile(const void* bytes, size_t bytesRead, uint64_t fileSize)
{
    if (bytesRead < sizeof(ResultsFileHeader) || fileSize < sizeof(ResultsFileHeader))
        return ResultsFileState::Damaged;
    ResultsFileHeader header;
    std::memcpy(&header, bytes, sizeof header);
    if (!HasOurMagic(header) || header.saved > 1) return ResultsFileState::Damaged;
    if (ResultRowCountForSize(fileSize) > kMaxResultRows) return ResultsFileState::Damaged;
    return header.saved ? ResultsFileState::Saved : ResultsFileState::Unsaved;
}

ResultsFileHeader MakeResultsFileHeader(const MultilogRecord (&records)[kMultilogSlotCount], bool saved)
{
    ResultsFileHeader header;
    std::memset(&header, 0, sizeof header);
    header.magic = kResultsFileMagic;
    for (int k = 0; k < kResultInstrumentCount; ++k)
        std::memcpy(header.items[k], records[k].items, sizeof header.items[k]);
    header.saved = saved ? 1 : 0;
    return header;
}

int64_t AppendResultRow(const char* path, const ResultRow& row, DWORD* error)
{
    ResultsFileWriter writer;
    return AppendThrough(writer, path, row, error);
}

bool RunResultsFileExists(const char* path)
{
    std::lock_guard<std::mutex> hold(RunWriterLock);
    if (RunWriter.IsOpenAt(path)) return true;
    DWORD error = 0;
    if (RunWriter.Open(path, error)) return RunWriter.Existed();
    // Not opened (the append tells why): there unless the path leads nowhere.
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

int64_t AppendRunResultRow(const char* path, const ResultRow& row, DWORD* error)
{
    std::lock_guard<std::mutex> hold(RunWriterLock);
    return AppendThrough(RunWriter, path, row, error);
}

void CloseRunResultsFile()
{
    std::lock_guard<std::mutex> hold(RunWriterLock);
    RunWriter.Close();
}

int ReadResultRow(int64_t n, ResultRow* out)
{
    if (n < 0) {
        if (ResultsReadHandle != INVALID_HANDLE_VALUE) CloseHandle(ResultsReadHandle);
        ResultsReadHandle = INVALID_HANDLE_VALUE;
        LastReadRowIndex = -1;
        return 0;
    }
    if (n != LastReadRowIndex) {
        if (n > (INT64_MAX - kResultsHeaderSize) / kResultRowSize) return -1;
        if (ResultsReadHandle == INVALID_HANDLE_VALUE) {
            HANDLE file = OpenForReading(ResultsFilePath);
            if (file == INVALID_HANDLE_VALUE) return -1;
            if (!StartsWithOurMagic(file)) {
                CloseHandle(file);
                return -1;
            }
            ResultsReadHandle = file;
        }
        // Read into a scratch row: the kept row changes only when the whole
        // row arrived.
        ResultRow row;
        if (!ReadAt(ResultsReadHandle, ResultRowOffset(n), &row, sizeof row)) return -1;
        LastReadRow = row;
        LastReadRowIndex = n;
    }
    *out = LastReadRow;
    return 0;
}

ResultRowReader::ResultRowReader(const char* path) : path_(path ? path : "") {}

ResultRowReader::~ResultRowReader()
{
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

const ResultRow* ResultRowReader::Row(int64_t n)
{
    if (n < first_ || n >= first_ + count_) {
        if (!Fill(n)) return nullptr;
    }
    return &block_[static_cast<size_t>(n - first_)];
}

bool ResultRowReader::Fill(int64_t n)
{
    count_ = 0;
    if (n < 0 || n > (INT64_MAX - kResultsHeaderSize) / kResultRowSize) return false;
    if (file_ == INVALID_HANDLE_VALUE) {
        HANDLE file = OpenForReading(path_.c_str());
        if (file == INVALID_HANDLE_VALUE) return false;
        if (!StartsWithOurMagic(file)) {
            CloseHandle(file);
            return false;
        }
        file_ = file;
    }
    if (!block_) block_.reset(new (std::nothrow) ResultRow[kBlockRows]);
    if (!block_) return false;
    const DWORD size = static_cast<DWORD>(kBlockRows * kResultRowSize);
    const DWORD total = ReadUpTo(file_, ResultRowOffset(n), block_.get(), size);
    first_ = n;
    count_ = total / kResultRowSize;
    return count_ > 0;
}

void TellResultsFileNote(HWND owner, const ResultsFileNote& note)
{
    if (!note.text.empty()) ShowMessageBox(owner, note.text.c_str(), kCaption, MB_OK | note.icon);
}

namespace {

// The file at the results path moved to the first free "<path>.<n>.bak";
// *note says where (kept: the path and the new name) or why not (notKept:
// the path and the reason). True when it was moved.
bool KeepResultsFileAside(const char* kept, const char* notKept, ResultsFileNote* note)
{
    std::string keptPath;
    if (KeepFileAside(ResultsFilePath, &keptPath)) {
        *note = {StringPrintf(kept, ResultsFilePath, keptPath.c_str()), MB_ICONWARNING};
        return true;
    }
    *note = {StringPrintf(notKept, ResultsFilePath, SystemErrorText(GetLastError()).c_str()), MB_ICONERROR};
    return false;
}

}  // namespace

void DiscardResultsFile(ResultsFileNote* told)
{
    ReadResultRow(-1, nullptr);
    CloseRunResultsFile();
    if (GetFileAttributesA(ResultsFilePath) == INVALID_FILE_ATTRIBUTES) return;
    // The path comes from the settings file: whatever else it names is not
    // ours to delete.
    HANDLE file = OpenForReading(ResultsFilePath);
    DWORD error = file == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    ResultsFileNote note;
    if (file != INVALID_HANDLE_VALUE) {
        ResultsFileHeader header;
        const size_t read = ReadHeaderBytes(file, header);
        const uint64_t size = FileSize(file);
        CloseHandle(file);
        if (!HasOurMagic(header)) return;
        if (read == sizeof header && JudgeResultsFile(&header, read, size) == ResultsFileState::Damaged) {
            // Ours, with a whole header that is damaged: the rows behind it
            // may be kept nowhere else, and it was never offered for
            // reloading. It is moved aside as a foreign file is, not deleted.
            KeepResultsFileAside(kKeptAsideText, kNotKeptAsideText, &note);
        } else if (DeleteFileA(ResultsFilePath)) {
            return;
        } else {
            error = GetLastError();
        }
    }
    if (note.text.empty()) {
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return;
        note = {StringPrintf(kNotDeletedText, ResultsFilePath, SystemErrorText(error).c_str()), MB_ICONWARNING};
    }
    if (told)
        *told = note;
    else
        TellResultsFileNote(ActiveWindowOfCallingThread(), note);
}

namespace {

// Rows of ours left in the results file while there are no results (their
// delete failed): moved aside as KeepResultsFileAside does. True when there
// were none, or they were moved.
bool SetLeftOverRowsAside(const char* notKept, ResultsFileNote* note)
{
    if (ResultCount >= 0) return true;
    ReadResultRow(-1, nullptr);
    CloseRunResultsFile();
    const Inspection inspection = InspectResultsFile(ResultsFilePath);
    // A damaged file is MoveForeignResultsFileAside's; a header alone takes
    // the run's header with its first row.
    if (!inspection.opened || inspection.state == ResultsFileState::Damaged ||
        ResultRowCountForSize(inspection.size) == 0)
        return true;
    return KeepResultsFileAside(kLeftOverKeptText, notKept, note);
}

}  // namespace

bool MoveForeignResultsFileAside(HWND owner)
{
    const Inspection inspection = InspectResultsFile(ResultsFilePath);
    // Nothing there, or nothing to judge (a file held by another program
    // stays where it is, and a write to it fails and says so).
    if (!inspection.opened || inspection.size == 0 || inspection.state != ResultsFileState::Damaged) return true;
    ResultsFileNote note;
    const bool moved = KeepResultsFileAside(kKeptAsideText, kNotKeptAsideText, &note);
    TellResultsFileNote(owner, note);
    return moved;
}

bool MoveLeftOverRowsAside(HWND owner)
{
    ResultsFileNote note;
    const bool free = SetLeftOverRowsAside(kLeftOverNotKeptText, &note);
    TellResultsFileNote(owner, note);
    return free;
}

bool MoveLeftOverRowsAsideForScheduledTest(ResultsFileNote* note)
{
    return SetLeftOverRowsAside(kLeftOverNotKeptForTestText, note);
}

std::string ResultsWriteErrorText(DWORD error)
{
    if (error == kNotAResultsFileError) return "It is not a results file of this program, so it was left as it is.";
    return SystemErrorText(error);
}

void ResetResults(ResultsFileNote* told)
{
    DiscardResultsFile(told);
    ReloadedRunWhole = true;
    CsvResultsLoaded = false;
    ResultsUnsaved = 0;
    ResultCount = -1;
    std::memset(&CurrentRow, 0, sizeof CurrentRow);
}

namespace {

// What a selection rebuilt from its items alone cannot know, and a run
// needs to give its values their meaning: the THD formula (unless every
// measured item is a THD item, which decides it), the analogue inputs'
// scales and the analogue outputs' definitions.
bool NeedsMoreThanItsItems(const MultilogRecord& record)
{
    const int measured = record.itemCount - record.equationCount;
    if (record.thdCount > 0 && record.thdCount != measured) return true;
    return record.vloInputCount > 0 || record.excludedCount > 0;
}

// Whether a selection read from the store defines each analogue input and
// output that its items name (the store's numbers are in range, but a
// damaged record may leave them undefined: an input sent as number 0, an
// output logged as 0).
bool DefinesItsAnalogueItems(const MultilogRecord& record)
{
    const int count = std::clamp(record.itemCount, 0, kMaxMultilogItems);
    for (int i = 0; i < count; ++i) {
        const int32_t code = record.items[i].code;
        if (IsVloInputCode(code) && record.inputs[code - kVloInputCodeBase].number != code - kVloInputCodeBase)
            return false;
        if (IsVloOutputCode(code) && record.outputs[code - kVloOutputCodeBase].number != code - kVloOutputCodeBase)
            return false;
    }
    return true;
}

// Instrument k's selection as the multilog store keeps it, when its items
// are those of the record rebuilt from the results file's header: what the
// items cannot tell (the THD formula, the analogue definitions) comes from
// it. Nothing else does: the counts, the places and the flags stay those the
// items give, whatever the store's record says. From a run's start and
// while its rows are kept, the store's record is the selection they were
// logged with (StoreLiveSelections). One that the equation editor confirmed
// is that dialog's, not the run's.
bool TakeStoredSelection(int k, MultilogRecord& record)
{
    auto stored = std::make_unique<MultilogRecord>();
    std::memset(stored.get(), 0, sizeof *stored);
    stored->slot = k;
    if (!ReadMultilogRecord(k, *stored, false)) return false;
    if (std::memcmp(stored->items, record.items, sizeof record.items) != 0 || stored->itemCount != record.itemCount)
        return false;
    if (stored->equationEditor || stored->seriesThd > 1 || !DefinesItsAnalogueItems(*stored)) return false;
    record.seriesThd = stored->seriesThd;
    std::memcpy(record.inputs, stored->inputs, sizeof record.inputs);
    std::memcpy(record.outputs, stored->outputs, sizeof record.outputs);
    // Tested only against 0 by its users: whether any output is defined,
    // also one that drives the accessory without being logged.
    record.vloOutputDefCount = 0;
    for (int n = 1; n <= kMaxVloNumber; ++n)
        if (record.outputs[n].number != 0) ++record.vloOutputDefCount;
    return true;
}

// The live selections and the program's own integrals for rows reloaded
// from the file: the header's items, with what else the run needs from the
// multilog store, and the accumulators from the last row. Each selection is
// marked for sending: after a restart the instrument may hold any list.
// True when a run appended to the rows would give its values the meaning
// theirs have.
bool RestoreReloadedRun(const Inspection& inspection)
{
    bool whole = true;
    for (int k = 0; k < kMultilogSlotCount; ++k) {
        // The header holds bare item lists, as the older store did: the
        // record is rebuilt from them with an empty name.
        MultilogItemList list;
        std::memset(&list, 0, sizeof list);
        std::memcpy(list.items, inspection.header.items[k], sizeof list.items);
        MultilogRecord& record = MultilogRecords[k];
        RebuildMultilogRecord(k, record, list);
        if (!TakeStoredSelection(k, record) && NeedsMoreThanItsItems(record)) whole = false;
        record.resend = 1;
    }
    // A header alone holds no rows whose meaning a run could change.
    const int64_t rows = ResultRowCountForSize(inspection.size);
    if (rows == 0) return true;
    ResultRowReader reader(ResultsFilePath);
    const ResultRow* last = reader.Row(rows - 1);
    if (!last || !RestoreAccumulators(*last)) whole = false;
    return whole;
}

}  // namespace

ReloadOffer OfferReloadLastRun(HWND owner)
{
    Inspection inspection = InspectResultsFile(ResultsFilePath);
    if (!inspection.opened) return ReloadOffer::None;
    if (inspection.state == ResultsFileState::Saved) {
        // The copy of a CSV import that a killed program left: its rows are
        // in their CSV file, and they are not the results of this start.
        // Left here, a run's rows would go behind them, under a header that
        // says they are kept elsewhere, and no later start would offer them.
        DiscardResultsFile();
        return ReloadOffer::None;
    }
    if (inspection.state == ResultsFileState::Damaged) {
        // Only said: the file is someone's until something is to be written
        // at the path, which then moves it aside first.
        ReportDamagedFile(owner, ResultsFilePath);
        return ReloadOffer::None;
    }
    if (ShowMessageBox(owner, kReloadQuestion, kCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) {
        DiscardResultsFile();
        return ReloadOffer::Declined;
    }
    ReloadedRunWhole = RestoreReloadedRun(inspection);
    return ReloadOffer::Accepted;
}

bool ReloadedRunCanGoOn() { return ReloadedRunWhole; }

bool ReloadResultsFile(HWND owner, const char* path, int64_t* lastRowIndex)
{
    Inspection inspection = InspectResultsFile(path);
    if (!inspection.opened) {
        ShowMessageBox(owner, kNotFound, kCaption, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    if (inspection.state == ResultsFileState::Damaged) {
        ReportDamagedFile(owner, path);
        return false;
    }
    *lastRowIndex = ResultRowCountForSize(inspection.size) - 1;
    return true;
}

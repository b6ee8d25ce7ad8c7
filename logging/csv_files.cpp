#include "logging/csv_files.h"

#include <commctrl.h>
#include <fcntl.h>
#include <io.h>
#include <share.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstddef>
#include <memory>
#include <string>

#include "base/disk_file.h"
#include "base/seams.h"
#include "base/settings.h"
#include "base/strings.h"
#include "base/timeutil.h"
#include "base/wait_cursor.h"
#include "base/winutil.h"
#include "link/link.h"
#include "logging/csv_format.h"
#include "logging/multilog.h"
#include "logging/result_list_rows.h"
#include "logging/results_file.h"
#include "logging/row_notes.h"
#include "logging/row_pipeline.h"
#include "logging/run_state.h"

char CsvLogPath[kCsvPathSize] = {};
bool CsvResultsLoaded = false;

const char* const kCsvNoFileNameText = "Please choose a valid filename for CSV logging";
const char* const kCsvNoFileSelectedText = "Please select a file to log to";
const char* const kCsvNoDataText = "There is no data to export";
const char* const kCsvNoDataCaption = "Export to CSV error";
const char* const kCsvInvalidText = "The CSV file chosen is not valid";
const char* const kCsvFilePlaceholder = "Select File...";

namespace {

constexpr const char* kCaption = "Pellucor";
constexpr const char* kNoFileSelectedCaption = "No File selected";
constexpr const char* kAppendQuestion =
    "The file %s exists already.\n\nSelect Yes to overwrite or No to append to this file";
constexpr const char* kImportNotPlacedText =
    "The CSV file\n%s\nwas read, but it could not take the place of the results file\n%s\n\n%s\n\nNothing was "
    "imported. The earlier results had already been cleared, after the offer to save them.";

void Inform(HWND owner, const char* text, const char* caption = kCaption)
{
    ShowMessageBox(owner, text, caption, MB_OK | MB_ICONINFORMATION);
}

void WriteLine(FILE* file, const std::string& line)
{
    std::fputs(line.c_str(), file);
    std::fputc('\n', file);
}

const char* NoteOf(int64_t index)
{
    const char* note = GetNoteText(index);
    return note ? note : "";
}

// A file that another program may hold open a moment longer is given this
// long to let go before a replacement counts as failed.
constexpr DWORD kReplacePatienceMs = 500;
constexpr DWORD kReplacePauseMs = 20;

// The Win32 error of a failed write through the C runtime.
DWORD WriteError()
{
    if (_doserrno != 0) return static_cast<DWORD>(_doserrno);
    const DWORD error = GetLastError();
    return error != 0 ? error : ERROR_WRITE_FAULT;
}

// A text-mode stream over a file opened through its handle, so that a
// refused open tells its reason. Null (and *error set) when it cannot open,
// also when the name leads to a device or a pipe rather than a file on a
// disk (the names come from the operator's dialogs).
FILE* OpenTextStream(const char* path, DWORD access, DWORD share, DWORD disposition, int appendFlag, HANDLE* handle,
                     DWORD* error, int mode = _O_TEXT)
{
    *handle = CreateDiskFile(path, access, share, disposition);
    if (*handle == INVALID_HANDLE_VALUE) {
        *error = GetLastError();
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(*handle), mode | appendFlag);
    if (fd < 0) {
        CloseHandle(*handle);
        *error = ERROR_TOO_MANY_OPEN_FILES;
        return nullptr;
    }
    FILE* file = _fdopen(fd, mode == _O_BINARY ? (appendFlag ? "ab" : "wb") : (appendFlag ? "a" : "w"));
    if (!file) {
        _close(fd);
        *error = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
    return file;
}

// What is written to a scratch file beside path (path.part), which takes
// path's place only once it is whole: a reader of path, or the next start
// after a crash, finds the old file or the new one, never one cut short or
// emptied.
class ScratchFile {
public:
    // binary: the writer ends its lines with "\r\n" itself.
    explicit ScratchFile(const char* path, bool binary = false) : path_(path), scratch_(std::string(path) + ".part")
    {
        HANDLE handle = INVALID_HANDLE_VALUE;
        file_ = OpenTextStream(scratch_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS, 0, &handle, &error_,
                               binary ? _O_BINARY : _O_TEXT);
        _doserrno = 0;
    }
    ~ScratchFile()
    {
        if (file_) std::fclose(file_);
        if (!done_) DeleteFileA(scratch_.c_str());
    }
    FILE* File() const { return file_; }
    // 0 while the scratch file is open, else why it could not be.
    DWORD OpenError() const { return error_; }
    // Closes the scratch file and puts it in place; 0, or the Win32 error.
    DWORD Finish()
    {
        DWORD error = std::fflush(file_) != 0 || std::ferror(file_) ? WriteError() : 0;
        if (std::fclose(file_) != 0 && error == 0) error = WriteError();
        file_ = nullptr;
        if (error != 0) return error;
        for (const uint64_t start = GetTimeMs();;) {
            if (MoveFileExA(scratch_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
                done_ = true;
                return 0;
            }
            error = GetLastError();
            const bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED;
            if (!held || GetTimeMs() - start >= kReplacePatienceMs) return error;
            Sleep(kReplacePauseMs);
        }
    }

private:
    std::string path_;
    std::string scratch_;
    FILE* file_ = nullptr;
    DWORD error_ = 0;
    bool done_ = false;
};

// The log's two heading lines (the marker line, then the column headings),
// each ended with lineEnd: "\n" for a text-mode file, whose runtime makes it
// "\r\n", or "\r\n" itself where the text is written as it stands.
std::string CsvHeaderText(const CsvStyle& style, const char* lineEnd)
{
    return CsvMarkerLine() + lineEnd + CsvHeadingLine(MultilogRecords, style) + lineEnd;
}

// The export's rows, after the heading, in a scratch file that replaces the
// file at path only once every row is in it. The lines are the log's own,
// gathered with their "\r\n" and written a block at a time: the C runtime's
// text mode makes each line end one character at a time, which was most of
// the time a large export took.
class ExportWriter {
public:
    explicit ExportWriter(const char* path)
        : scratch_(path, true), style_(CurrentCsvStyle()), timing_(CurrentCsvTiming())
    {
        if (!scratch_.File()) return;
        block_.reserve(kBlockSize + 4096);
        block_ += CsvHeaderText(style_, "\r\n");
    }
    bool Open() const { return scratch_.File() != nullptr; }
    void Row(const ResultRow& row, int64_t index)
    {
        AppendCsvRowLine(block_, row, MultilogRecords, style_, timing_, style_.notesColumn ? NoteOf(index) : nullptr);
        block_ += "\r\n";
        if (block_.size() >= kBlockSize) Flush();
    }
    bool Finish()
    {
        Flush();
        return scratch_.Finish() == 0;
    }

private:
    static constexpr size_t kBlockSize = 1 << 20;
    // A failed write leaves the stream's error set, which Finish reports.
    void Flush()
    {
        if (!block_.empty()) std::fwrite(block_.data(), 1, block_.size(), scratch_.File());
        block_.clear();
    }
    ScratchFile scratch_;
    const CsvStyle style_;
    const CsvTiming timing_;
    std::string block_;
};

// Appends what write puts into the text file at path (created when missing;
// others may read and write it meanwhile). write is told whether the file
// was empty. A last line left without its line end (the writer was cut off
// by a crash) is ended first, so that the new text starts on a line of its
// own. All or nothing: when the write fails, the file is cut back to what it
// held before, so that it keeps whole lines only. Returns 0, or the Win32
// error.
DWORD AppendToTextFile(const char* path, const std::function<void(FILE* file, bool empty)>& write)
{
    HANDLE handle = INVALID_HANDLE_VALUE;
    DWORD error = 0;
    FILE* file = OpenTextStream(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_ALWAYS,
                                _O_APPEND, &handle, &error);
    if (!file) return error;
    LARGE_INTEGER size{};
    GetFileSizeEx(handle, &size);
    _doserrno = 0;
    bool ended = true;
    if (size.QuadPart > 0) {
        LARGE_INTEGER last;
        last.QuadPart = size.QuadPart - 1;
        char c = '\n';
        DWORD count = 0;
        if (SetFilePointerEx(handle, last, nullptr, FILE_BEGIN) && ReadFile(handle, &c, 1, &count, nullptr) &&
            count == 1 && c != '\n') {
            // The bytes themselves: a line end cut after its carriage
            // return takes the line feed alone.
            const char* end = c == '\r' ? "\n" : "\r\n";
            const LARGE_INTEGER zero{};
            ended = SetFilePointerEx(handle, zero, nullptr, FILE_END) &&
                    WriteFile(handle, end, static_cast<DWORD>(std::strlen(end)), &count, nullptr) &&
                    count == std::strlen(end);
            if (!ended) error = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
        }
    }
    if (ended) {
        write(file, size.QuadPart == 0);
        if (std::fflush(file) != 0 || std::ferror(file)) error = WriteError();
    }
    if (error != 0 && SetFilePointerEx(handle, size, nullptr, FILE_BEGIN)) SetEndOfFile(handle);
    if (std::fclose(file) != 0 && error == 0) error = WriteError();
    return error;
}

// Stores error (when asked for) and says whether the write succeeded.
bool Succeeded(DWORD error, DWORD* out)
{
    if (out) *out = error;
    return error == 0;
}

bool Cancelled(const CsvExportProgress& progress) { return progress.cancel && progress.cancel->load(); }

// One line of at most size - 1 characters before its line end ("\n" or
// "\r\n"): kCsvLineSize for a row, kCsvHeadingLineSize for a line that may
// be the heading. False at the end of the file; *bad is set for a line that
// is too long or holds a NUL byte, or a carriage return before its end,
// which no file of ours contains: a carriage return alone is another
// system's line end, and the lines it ends would be read as one.
bool ReadCsvLine(FILE* file, std::string& line, bool* bad, size_t size = kCsvLineSize)
{
    line.clear();
    *bad = false;
    int c = std::getc(file);
    if (c == EOF) return false;
    for (; c != EOF && c != '\n'; c = std::getc(file)) {
        if (c == '\0') *bad = true;
        if (line.size() >= size - 1) {
            *bad = true;
            return true;
        }
        line.push_back(static_cast<char>(c));
    }
    while (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find('\r') != std::string::npos) *bad = true;
    return true;
}

// One value field of an import's row.
bool ParseRowValue(bool marker, const std::string& field, double* value)
{
    if (marker) return ParseExponentList(field.c_str(), value, 1) == 1;
    // The plain reader takes a first byte of 0x80 or more for the binary
    // number form, which a text file never holds.
    if (static_cast<unsigned char>(field[0]) >= 0x80) return false;
    return ParseValueList(field.c_str(), value, 1) == 1;
}

}  // namespace

void WriteCsvHeader(FILE* file)
{
    std::fputs(CsvHeaderText(CurrentCsvStyle(), "\n").c_str(), file);
}

void WriteCsvRow(FILE* file, const ResultRow& row, int64_t index)
{
    const CsvStyle style = CurrentCsvStyle();
    WriteLine(file, CsvRowLine(row, MultilogRecords, style, CurrentCsvTiming(),
                               style.notesColumn ? NoteOf(index) : nullptr));
}

void OpenCsvLogFile(HWND owner, const char* fileName, char* out, size_t size, bool check)
{
    if (size) out[0] = '\0';
    const std::string name = fileName ? std::string(fileName, strnlen(fileName, kCsvPathSize - 1)) : std::string();
    if (check) {
        if (name.empty()) {
            Inform(owner, kCsvNoFileNameText);
            return;
        }
        if (name == kCsvFilePlaceholder) {
            Inform(owner, kCsvNoFileSelectedText, kNoFileSelectedCaption);
            return;
        }
        const char* mode = "w";
        if (DataMode.load() == ModeDirectCsv && FileExists(name.c_str())) {
            const std::string question = StringPrintf(kAppendQuestion, name.c_str());
            const int answer = ShowMessageBox(owner, question.c_str(), kCaption, MB_YESNOCANCEL | MB_ICONQUESTION);
            if (answer == IDCANCEL) return;
            if (answer == IDNO) mode = "a";
        }
        bool headed = false;
        if (std::strcmp(mode, "a") == 0) {
            headed = AppendToTextFile(name.c_str(), [](FILE* file, bool) { WriteCsvHeader(file); }) == 0;
        } else if (FILE* file = OpenDiskFile(name.c_str(), mode, _SH_DENYNO)) {
            WriteCsvHeader(file);
            headed = std::fclose(file) == 0;
        }
        if (!headed) {
            Inform(owner, kCsvNoFileNameText);
            return;
        }
    }
    if (size) CopyBounded(out, size, name.c_str());
    if (RememberCsvFileName) SaveCsvFileNameSetting(name.c_str());
}

bool WriteCsvLogRow(const char* path, const ResultRow& row, bool overwrite, DWORD* error)
{
    if (!path || !path[0]) return Succeeded(ERROR_INVALID_NAME, error);
    if (!overwrite)
        return Succeeded(AppendToTextFile(path, [&row](FILE* file, bool) { WriteCsvRow(file, row, 0); }), error);
    ScratchFile scratch(path);
    if (!scratch.File()) return Succeeded(scratch.OpenError(), error);
    WriteCsvRow(scratch.File(), row, 0);
    return Succeeded(scratch.Finish(), error);
}

bool AppendDirectCsvRow(const std::string& path, const ResultRow& row, int64_t line, DWORD* error)
{
    if (path.empty()) return Succeeded(ERROR_INVALID_NAME, error);
    return Succeeded(AppendToTextFile(path.c_str(),
                                      [&row, line](FILE* file, bool empty) {
                                          if (empty) WriteCsvHeader(file);
                                          WriteCsvRow(file, row, line);
                                      }),
                     error);
}

bool AppendCsvText(const char* path, const std::function<void(FILE* file, bool empty)>& write, DWORD* error)
{
    return Succeeded(AppendToTextFile(path, write), error);
}

CsvExportOutcome ExportResultRowsToCsv(HWND owner, const char* path, const std::vector<int64_t>& rowIndices,
                                       const CsvExportProgress& progress)
{
    if (rowIndices.empty()) {
        Inform(owner, kCsvNoDataText, kCsvNoDataCaption);
        return CsvExportOutcome::NoData;
    }
    if (!path || !path[0]) return CsvExportOutcome::NotWritten;
    if (!progress.overwriteConfirmed && !ConfirmFileOverwrite(owner, path)) return CsvExportOutcome::NotWritten;
    ExportWriter writer(path);
    if (!writer.Open()) return CsvExportOutcome::Failed;
    if (progress.total) progress.total(static_cast<int64_t>(rowIndices.size()));
    ResultRowReader reader(ResultsFilePath);
    for (size_t i = 0; i < rowIndices.size(); ++i) {
        if (Cancelled(progress)) return CsvExportOutcome::Cancelled;
        // A row that cannot be read ends the export, which then counts as
        // failed: a save before the results are cleared must not pass for
        // one that kept every row.
        const ResultRow* row = reader.Row(rowIndices[i]);
        if (!row) return CsvExportOutcome::Failed;
        writer.Row(*row, static_cast<int64_t>(i));
        if (progress.step) progress.step();
    }
    return writer.Finish() ? CsvExportOutcome::Written : CsvExportOutcome::Failed;
}

std::vector<int64_t> ListedResultRows()
{
    std::vector<int64_t> rows;
    const int count = ResultListLineCount();
    rows.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) rows.push_back(ResultListRowIndex(i));
    return rows;
}

CsvExportOutcome ExportResultsFileToCsv(HWND owner, const char* path)
{
    return ExportResultRowsToCsv(owner, path, ListedResultRows());
}

CsvExportOutcome ExportRowsToCsv(HWND owner, const char* path, int64_t count,
                                 const std::function<const ResultRow*(int64_t)>& row,
                                 const CsvExportProgress& progress)
{
    if (count <= 0 || !row(0)) {
        Inform(owner, kCsvNoDataText, kCsvNoDataCaption);
        return CsvExportOutcome::NoData;
    }
    if (!path || !path[0]) return CsvExportOutcome::NotWritten;
    // Rows held in memory replace a file no more unasked than rows of the
    // results file do.
    if (!progress.overwriteConfirmed && !ConfirmFileOverwrite(owner, path)) return CsvExportOutcome::NotWritten;
    ExportWriter writer(path);
    if (!writer.Open()) return CsvExportOutcome::Failed;
    if (progress.total) progress.total(count);
    for (int64_t i = 0; i < count; ++i) {
        if (Cancelled(progress)) return CsvExportOutcome::Cancelled;
        const ResultRow* next = row(i);
        if (!next) break;
        writer.Row(*next, i);
        if (progress.step) progress.step();
    }
    return writer.Finish() ? CsvExportOutcome::Written : CsvExportOutcome::Failed;
}

CsvExportOutcome ExportMemoryResultsToCsv(HWND owner, const char* path, ResultRow* const* rows, int64_t count,
                                          const CsvExportProgress& progress)
{
    if (!rows) count = 0;
    return ExportRowsToCsv(owner, path, count, [rows](int64_t i) -> const ResultRow* { return rows[i]; }, progress);
}

std::string AskCsvSavePath(HWND owner)
{
    char path[kCsvPathSize] = "*.txt";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    ofn.lpstrTitle = "Select file for CSV logging";
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (!ShowFileDialog(ofn, true)) return std::string();
    return std::string(path, strnlen(path, sizeof path));
}

CsvExportOutcome SaveResultsFileAsCsv(HWND owner, std::string* path)
{
    const std::string chosen = AskCsvSavePath(owner);
    if (path) *path = chosen;
    return ExportResultsFileToCsv(owner, chosen.c_str());
}

CsvExportOutcome SaveMemoryResultsAsCsv(HWND owner, ResultRow* const* rows, int64_t count, std::string* path)
{
    const std::string chosen = AskCsvSavePath(owner);
    if (path) *path = chosen;
    return ExportMemoryResultsToCsv(owner, chosen.c_str(), rows, count);
}

CsvRowsCopied CopyCsvRowsToResults(FILE* source, bool exponentForm, const std::vector<CsvColumn>& columns,
                                   FILE* target)
{
    CsvRowsCopied copied{};
    CsvRowCalendar calendar;
    std::vector<std::string> fields;
    std::string line;
    bool bad = false;
    // Dated rows near midnight are written as they stand and held by their
    // place in the file until the first row beyond them is read; the run is
    // then settled between the rows around it and the rows whose reading
    // changed are put right in the file. The first row keeps its date.
    struct HeldRow {
        long long offset;  // where the row starts in the target
        uint64_t fileTime;
        SYSTEMTIME localTime;
    };
    std::vector<HeldRow> held;
    uint64_t before = 0;  // the last row settled
    const auto elapsedOf = [&](uint64_t fileTime) {
        // Rows before the first (a clock set back) count from it.
        return fileTime > copied.firstFileTime ? (fileTime - copied.firstFileTime) / 10000 : 0;
    };
    auto scratchRow = std::make_unique<ResultRow>();
    // The time fields lead the row: only they are written again.
    constexpr size_t kTimeFields = offsetof(ResultRow, elapsedMsFull);
    const auto settleHeld = [&](const uint64_t* after) {
        if (held.empty()) return true;
        std::vector<uint64_t> times;
        for (const HeldRow& h : held) times.push_back(h.fileTime);
        if (SettleMidnightRun(times, &before, after)) {
            for (size_t n = 0; n < held.size(); ++n) {
                if (times[n] == held[n].fileTime) continue;
                ResultRow& row = *scratchRow;
                row = ResultRow{};
                if (_fseeki64(target, held[n].offset, SEEK_SET) != 0) return false;
                row.localTime = held[n].localTime;
                PutRowAt(row, times[n]);
                row.elapsedMs = static_cast<uint32_t>(elapsedOf(times[n]));
                if (std::fwrite(&row, kTimeFields, 1, target) != 1) return false;
            }
            if (_fseeki64(target, 0, SEEK_END) != 0) return false;
        }
        before = times.back();
        held.clear();
        return true;
    };
    auto row = std::make_unique<ResultRow>();
    while (ReadCsvLine(source, line, &bad)) {
        *row = ResultRow{};
        size_t first = 0;
        if (bad) return copied;
        SplitCsvFields(line.c_str(), fields);
        if (!ReadCsvRowTime(fields, *row, &first, calendar)) return copied;
        // A value per column, each to its own item, whatever the order of
        // the instruments, equations and notes in the heading.
        if (fields.size() < first + columns.size()) return copied;
        for (size_t c = 0; c < columns.size(); ++c) {
            double value = 0.0;
            // No value we write is beyond a double.
            if (!ParseRowValue(exponentForm, fields[first + c], &value) || !std::isfinite(value)) return copied;
            const CsvColumn& column = columns[c];
            if (column.instrument >= 0) row->values[column.instrument][column.item] = value;
        }
        const uint64_t fileTime = row->localFileTime;
        uint64_t other = 0;
        const bool doubtful = first == 2 && copied.rows > 0 && OtherMidnightReading(fileTime, &other);
        if (!doubtful && !settleHeld(&fileTime)) return copied;
        if (copied.rows == 0) copied.firstFileTime = fileTime;
        row->elapsedMs = static_cast<uint32_t>(elapsedOf(fileTime));
        const long long offset = _ftelli64(target);
        if (offset < 0 || std::fwrite(row.get(), sizeof(ResultRow), 1, target) != 1) return copied;
        ++copied.rows;
        if (doubtful)
            held.push_back({offset, fileTime, row->localTime});
        else
            before = fileTime;
    }
    if (!settleHeld(nullptr)) return copied;
    copied.complete = std::fflush(target) == 0 && !std::ferror(target) && !std::ferror(source);
    return copied;
}

CsvImportOutcome ImportCsvFile(HWND owner, const char* path, const std::function<bool()>& discardResults,
                               int64_t* lastRow)
{
    auto invalid = [owner] {
        Inform(owner, kCsvInvalidText);
        return CsvImportOutcome::Invalid;
    };
    if (!path || !path[0]) return invalid();
    FILE* source = OpenDiskFile(path, "rb", _SH_DENYWR);
    if (!source) return invalid();
    std::unique_ptr<FILE, int (*)(FILE*)> sourceOwner(source, std::fclose);

    std::string line;
    bool bad = false;
    if (!ReadCsvLine(source, line, &bad, kCsvHeadingLineSize) || bad) return invalid();
    const bool marker = HasCsvMarker(line.c_str()) == 2;
    if (marker) {
        if (!ReadCsvLine(source, line, &bad, kCsvHeadingLineSize)) return CsvImportOutcome::Cancelled;
        if (bad) return invalid();
    }
    // "Date" after "Time" is the date column only when the rows carry
    // dates: a file logged without them may begin with an equation of
    // that name. The first row tells, and is read again with the others.
    bool datedRows = true;
    const long rowsStart = std::ftell(source);
    std::string firstRow;
    if (rowsStart < 0) return invalid();
    if (ReadCsvLine(source, firstRow, &bad) && !bad) datedRows = CsvRowHasDate(firstRow.c_str());
    if (std::fseek(source, rowsStart, SEEK_SET) != 0) return invalid();
    auto heading = std::make_unique<CsvHeading>();
    if (!ReadCsvHeading(line.c_str(), *heading, datedRows)) return invalid();

    // The selections the file stands for, kept aside until it is all read.
    struct Selections {
        MultilogRecord records[kMultilogSlotCount];
    };
    auto selections = std::make_unique<Selections>();
    auto& candidate = selections->records;
    std::memcpy(candidate, MultilogRecords, sizeof MultilogRecords);
    ApplyCsvHeading(*heading, candidate);
    for (int k = 0; k < kMultilogSlotCount; ++k) candidate[k].resend = 1;

    WaitCursor cursor;
    const std::string scratch = std::string(ResultsFilePath) + ".import";
    FILE* target = OpenDiskFile(scratch.c_str(), "wb", _SH_DENYWR);
    if (!target) return invalid();
    CsvRowsCopied copied{};
    {
        std::unique_ptr<FILE, int (*)(FILE*)> targetOwner(target, std::fclose);
        const ResultsFileHeader header = MakeResultsFileHeader(candidate, true);
        if (std::fwrite(&header, sizeof header, 1, target) == 1)
            copied = CopyCsvRowsToResults(source, marker, heading->columns, target);
    }
    const bool written = copied.complete;
    const int64_t rows = copied.rows;
    const uint64_t base = copied.firstFileTime;
    sourceOwner.reset();
    if (!written) {
        DeleteFileA(scratch.c_str());
        return invalid();
    }
    // The present results stay when they were to be saved and were not.
    if (discardResults && !discardResults()) {
        DeleteFileA(scratch.c_str());
        return CsvImportOutcome::Cancelled;
    }
    // The present results are gone from here on: a failure says so. A file
    // of another program at the results path is kept, not replaced.
    DiscardResultsFile();
    DWORD error = 0;
    if (!MoveForeignResultsFileAside(owner))
        error = kNotAResultsFileError;
    else if (!MoveFileExA(scratch.c_str(), ResultsFilePath, MOVEFILE_REPLACE_EXISTING))
        error = GetLastError();
    if (error != 0) {
        DeleteFileA(scratch.c_str());
        const std::string text =
            StringPrintf(kImportNotPlacedText, path, ResultsFilePath, ResultsWriteErrorText(error).c_str());
        ShowMessageBox(owner, text.c_str(), kCaption, MB_OK | MB_ICONERROR);
        return CsvImportOutcome::Failed;
    }
    // The discarded results took the old start with them.
    if (rows > 0) LoggingRunStartTime = base;
    if (lastRow) *lastRow = rows - 1;
    std::memcpy(MultilogRecords, candidate, sizeof MultilogRecords);
    ApplyCsvConversions(*heading);
    ResultsUnsaved = 0;
    CsvResultsLoaded = true;
    // Columns that found no room are not dropped without a word.
    if (!heading->notImported.empty()) Inform(owner, CsvColumnsNotImportedText(heading->notImported).c_str());
    return CsvImportOutcome::Imported;
}

CsvImportOutcome ImportCsvLog(HWND owner, const std::function<bool()>& discardResults, int64_t* lastRow)
{
    char path[kCsvPathSize] = {};
    static const char kFilter[] = "CSV Files *.txt\0*.txt\0All Files *.*\0*.*\0";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = kFilter;
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    ofn.lpstrDefExt = "txt";
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    if (!ShowFileDialog(ofn, false)) return CsvImportOutcome::Cancelled;
    path[sizeof path - 1] = '\0';
    return ImportCsvFile(owner, path, discardResults, lastRow);
}

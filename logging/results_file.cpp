// The results file: its header, appending rows, reading them back, and the
// offer to reload an earlier run's unsaved rows at start.
//
// Files are opened through Win32 handles so that every offset and size is
// 64-bit: a long run passes 4 GiB after about two million rows.
#include "logging/results_file.h"

#include <cstring>
#include <string>

#include "base/seams.h"
#include "base/settings.h"
#include "base/strings.h"
#include "logging/csv_files.h"

char ResultsFilePath[kResultsFilePathSize];
int64_t ResultCount = -1;
ResultRow CurrentRow;
uint8_t ResultsUnsaved;

namespace {

constexpr char kCaption[] = "Pellucor";
constexpr char kReloadQuestion[] =
    "The last Multilog results were not saved.\n\nWould you like to reload the last Multilog session";
constexpr char kNotFound[] = "Results file not found";

// The reader's state; it belongs to the user-interface thread.
HANDLE ResultsReadHandle = INVALID_HANDLE_VALUE;
int64_t LastReadRowIndex = -1;
ResultRow LastReadRow;

// Opens for reading while others read and write (the measurement thread
// appends meanwhile).
HANDLE OpenForReading(const char* path)
{
    return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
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

// Reads up to the header's size from the start; returns the bytes read.
size_t ReadHeaderBytes(HANDLE file, ResultsFileHeader& header)
{
    std::memset(&header, 0, sizeof header);
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return 0;
    size_t total = 0;
    auto* bytes = reinterpret_cast<char*>(&header);
    while (total < sizeof header) {
        DWORD read = 0;
        if (!ReadFile(file, bytes + total, static_cast<DWORD>(sizeof header - total), &read, nullptr) || read == 0)
            break;
        total += read;
    }
    return total;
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
    std::string text = StringPrintf(
        "The last Multilog results cannot be reloaded: the results file\n%s\nis damaged or not a results file.",
        path);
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

// True when the file at path starts with the results file's magic number.
bool CarriesResultsFileMagic(const char* path)
{
    HANDLE file = OpenForReading(path);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool ours = StartsWithOurMagic(file);
    CloseHandle(file);
    return ours;
}

// Makes the open file end after its last whole row (or be empty when it is
// damaged) so that the next write lands on a row
// boundary. Returns the new size, or -1 on failure.
int64_t SettleForAppend(HANDLE file)
{
    uint64_t size = FileSize(file);
    ResultsFileHeader header;
    size_t read = ReadHeaderBytes(file, header);
    uint64_t keep = 0;
    if (JudgeResultsFile(&header, read, size) != ResultsFileState::Damaged)
        keep = ResultRowOffset(ResultRowCountForSize(size));
    if (keep == size) return static_cast<int64_t>(size);
    LARGE_INTEGER position;
    position.QuadPart = static_cast<int64_t>(keep);
    if (!SetFilePointerEx(file, position, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) return -1;
    return static_cast<int64_t>(keep);
}

bool WriteAtEnd(HANDLE file, const void* data, DWORD size)
{
    LARGE_INTEGER zero{};
    DWORD written = 0;
    return SetFilePointerEx(file, zero, nullptr, FILE_END) && WriteFile(file, data, size, &written, nullptr) &&
           written == size;
}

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
    DWORD ignored = 0;
    DWORD& failure = error ? *error : ignored;
    failure = 0;
    // Other readers allowed, other writers refused.
    HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        failure = GetLastError();
        return -1;
    }
    int64_t size = SettleForAppend(file);
    bool written = size >= 0;
    if (written && size == 0) {
        ResultsFileHeader header = MakeResultsFileHeader(MultilogRecords, false);
        written = WriteAtEnd(file, &header, sizeof header);
        if (written) size = kResultsHeaderSize;
    }
    if (written) written = WriteAtEnd(file, &row, sizeof row);
    if (!written) {
        failure = GetLastError();
        if (failure == 0) failure = ERROR_WRITE_FAULT;  // a short write without a reason
    }
    if (!written && size >= 0) {
        // Leave no partial row behind (a full disk, say).
        LARGE_INTEGER position;
        position.QuadPart = size;
        if (SetFilePointerEx(file, position, nullptr, FILE_BEGIN)) SetEndOfFile(file);
    }
    CloseHandle(file);
    return written ? ResultRowCountForSize(static_cast<uint64_t>(size) + sizeof row) - 1 : -1;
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

void DiscardResultsFile()
{
    ReadResultRow(-1, nullptr);
    // The path comes from the settings file: whatever else it names is not
    // ours to delete.
    if (CarriesResultsFileMagic(ResultsFilePath)) DeleteFileA(ResultsFilePath);
}

void ResetResults()
{
    DiscardResultsFile();
    CsvResultsLoaded = false;
    ResultsUnsaved = 0;
    ResultCount = -1;
    std::memset(&CurrentRow, 0, sizeof CurrentRow);
}

ReloadOffer OfferReloadLastRun(HWND owner)
{
    Inspection inspection = InspectResultsFile(ResultsFilePath);
    if (!inspection.opened || inspection.state == ResultsFileState::Saved) return ReloadOffer::None;
    if (inspection.state == ResultsFileState::Damaged) {
        ReportDamagedFile(owner, ResultsFilePath);
        return ReloadOffer::None;
    }
    if (ShowMessageBox(owner, kReloadQuestion, kCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) {
        DiscardResultsFile();
        return ReloadOffer::Declined;
    }
    for (int k = 0; k < kMultilogSlotCount; ++k) {
        // The header holds bare item lists, as the older store did: the
        // record is rebuilt from them with an empty name.
        MultilogItemList list;
        std::memset(&list, 0, sizeof list);
        std::memcpy(list.items, inspection.header.items[k], sizeof list.items);
        RebuildMultilogRecord(k, MultilogRecords[k], list);
    }
    return ReloadOffer::Accepted;
}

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

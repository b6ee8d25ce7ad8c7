// The multilog store multilog3.dat: 13 records of 20229 bytes in the data
// folder, created on first use and taking over the records of the two older
// stores. Nothing read from a store file is trusted: a record whose numbers
// are out of range, or that the file is too short to hold, is reported once
// and comes back empty rather than half-filled.
#include <share.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "base/seams.h"
#include "base/settings.h"
#include "base/strings.h"
#include "logging/multilog.h"
#include "logging/results_file.h"

char MultilogStorePath[kMultilogStorePathSize];

namespace {

constexpr char kStoreName[] = "multilog3.dat";
constexpr char kV1StoreName[] = "multilog.dat";
constexpr char kV2StoreName[] = "multilog2.dat";
constexpr char kCaption[] = "Pellucor";
constexpr long kRecordSize = sizeof(MultilogRecord);

// Builds MultilogStorePath (and the path of another store file in the same
// folder) from DataFolder; false when the path does not fit.
bool StoreFilePath(char* buffer, size_t size, const char* fileName)
{
    if (!DataFolder[0]) ResolveDataFolder();
    return FormatPath(buffer, size, "%s\\%s", DataFolder, fileName);
}

bool RefreshStorePath()
{
    return StoreFilePath(MultilogStorePath, sizeof MultilogStorePath, kStoreName);
}

// Opens a store file that other programs may have open too.
FILE* OpenShared(const char* path, const char* mode)
{
    return _fsopen(path, mode, _SH_DENYNO);
}

// Reads size bytes at offset; false when the file does not hold all of them.
bool ReadAt(FILE* file, long offset, void* buffer, size_t size)
{
    return std::fseek(file, offset, SEEK_SET) == 0 && std::fread(buffer, 1, size, file) == size;
}

template <size_t N>
void Terminate(char (&text)[N])
{
    text[N - 1] = '\0';
}

// After the range check: every text ends within its field, and the run-time
// fields of the maths engine, which mean nothing once read back, are cleared.
void SettleReadRecord(MultilogRecord& record)
{
    Terminate(record.name);
    for (VloInputDef& input : record.inputs) {
        Terminate(input.name);
        Terminate(input.unit);
    }
    for (VloOutputDef& output : record.outputs) Terminate(output.name);
    std::memset(record.equationSlots, 0, sizeof record.equationSlots);
    record.mathsFailed = 0;
}

void ReportDamagedRecord(int number)
{
    std::string text = StringPrintf(
        "The stored multilog selection %d in\n%s\nis damaged or incomplete and cannot be loaded.\n"
        "An empty selection is used instead.",
        number, MultilogStorePath);
    ShowMessageBox(nullptr, text.c_str(), kCaption, MB_OK | MB_ICONEXCLAMATION);
}

// The record a new store holds at number: no items, records 0 to 3 named
// after their instrument.
void MakeEmptyStoreRecord(int number, MultilogRecord& record)
{
    std::memset(&record, 0, sizeof record);
    if (number < kFirstNamedStoreRecord) SetMultilogRecordName(record, CurrentRecordName(number).c_str());
}

// Takes the name and items of the older stores' records (MultilogRecordV1
// or MultilogItemList) over into records. A record that the file cannot
// hold, or whose items are out of range, keeps what records already has
// there. Returns the number of records that could not be taken over, or -1
// when the file does not exist.
template <typename LegacyRecord>
int MigrateLegacyStore(const char* path, MultilogRecord* records)
{
    FILE* file = OpenShared(path, "rb");
    if (!file) return -1;
    int failed = 0;
    for (int number = 0; number < kMultilogStoreRecordCount; ++number) {
        LegacyRecord legacy{};
        MultilogRecord migrated{};
        bool sound = ReadAt(file, number * static_cast<long>(sizeof legacy), &legacy, sizeof legacy);
        if (sound) {
            std::memcpy(migrated.items, legacy.items, sizeof legacy.items);
            legacy.name[kMultilogNameSize - 1] = '\0';
            SetMultilogRecordName(migrated, legacy.name);
            sound = IsValidMultilogRecord(migrated);
        }
        if (sound) {
            records[number] = migrated;
        } else {
            ++failed;
        }
    }
    std::fclose(file);
    return failed;
}

void ReportDamagedLegacyStore(const char* path, int failed)
{
    std::string text = StringPrintf(
        "The old multilog store\n%s\nis damaged or incomplete: %d of its %d selections could not be "
        "taken over.",
        path, failed, kMultilogStoreRecordCount);
    ShowMessageBox(nullptr, text.c_str(), kCaption, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

void OpenMultilogStore()
{
    char v1Path[kMultilogStorePathSize];
    char v2Path[kMultilogStorePathSize];
    if (!RefreshStorePath() || !StoreFilePath(v1Path, sizeof v1Path, kV1StoreName) ||
        !StoreFilePath(v2Path, sizeof v2Path, kV2StoreName)) {
        return;
    }
    if (FileExists(MultilogStorePath)) return;
    CreateFolderPathFromString(std::string(DataFolder) + "\\");  // the settings may not have made it yet

    // Built in memory and written whole, so that a failed write leaves no
    // half-made store and the older stores stay for the next try.
    auto records = std::make_unique<MultilogRecord[]>(kMultilogStoreRecordCount);
    for (int number = 0; number < kMultilogStoreRecordCount; ++number) MakeEmptyStoreRecord(number, records[number]);
    int v1Failed = MigrateLegacyStore<MultilogRecordV1>(v1Path, records.get());
    int v2Failed = MigrateLegacyStore<MultilogItemList>(v2Path, records.get());

    FILE* file = OpenShared(MultilogStorePath, "wb");
    if (!file) return;
    size_t written = std::fwrite(records.get(), kRecordSize, kMultilogStoreRecordCount, file);
    bool closed = std::fclose(file) == 0;
    if (written != kMultilogStoreRecordCount || !closed) {
        DeleteFileA(MultilogStorePath);
        return;
    }
    if (v1Failed > 0) ReportDamagedLegacyStore(v1Path, v1Failed);
    if (v2Failed > 0) ReportDamagedLegacyStore(v2Path, v2Failed);
    if (v1Failed >= 0) DeleteFileA(v1Path);
    if (v2Failed >= 0) DeleteFileA(v2Path);
}

bool WriteMultilogRecord(int number, const MultilogRecord& record)
{
    if (number < 0 || number >= kMultilogStoreRecordCount || !RefreshStorePath()) return false;
    FILE* file = OpenShared(MultilogStorePath, "rb+");
    if (!file) return false;
    bool written = std::fseek(file, number * kRecordSize, SEEK_SET) == 0 &&
                   std::fwrite(&record, kRecordSize, 1, file) == 1;
    bool closed = std::fclose(file) == 0;
    return written && closed;
}

bool WriteCurrentRecord(int slot, MultilogRecord& record)
{
    record.resend = 1;
    SetMultilogRecordName(record, CurrentRecordName(slot).c_str());
    return WriteMultilogRecord(slot, record);
}

namespace {

// Writes a copy of record as instrument slot's Current record: the record
// itself stays as it is.
void StoreCopyAsCurrent(int slot, const MultilogRecord& record)
{
    auto stored = std::make_unique<MultilogRecord>(record);
    WriteCurrentRecord(slot, *stored);
}

}  // namespace

void StoreLiveSelections()
{
    // Records rebuilt by a reload that could not give the rows back whole
    // lack what the rows were logged with; stored, a later reload would
    // take them for the rows' own.
    if (!ReloadedRunCanGoOn()) return;
    for (int k = 0; k < kMultilogSlotCount; ++k)
        if (MultilogRecords[k].itemCount > 0) StoreCopyAsCurrent(k, MultilogRecords[k]);
}

void StoreChangedSelections(const MultilogRecord (&chosen)[kMultilogSlotCount],
                            const MultilogRecord (&live)[kMultilogSlotCount])
{
    for (int k = 0; k < kMultilogSlotCount; ++k)
        if (std::memcmp(&chosen[k], &live[k], sizeof(MultilogRecord)) != 0) StoreCopyAsCurrent(k, chosen[k]);
}

bool ReadMultilogRecord(int number, MultilogRecord& record, bool reportDamage, bool* opened)
{
    if (opened) *opened = false;
    if (number < 0 || number >= kMultilogStoreRecordCount || !RefreshStorePath()) return false;
    FILE* file = OpenShared(MultilogStorePath, "rb");
    if (!file) return false;
    if (opened) *opened = true;
    auto read = std::make_unique<MultilogRecord>();
    bool sound = ReadAt(file, number * kRecordSize, read.get(), kRecordSize);
    std::fclose(file);
    if (sound) sound = IsValidMultilogRecord(*read);
    if (!sound) {
        // Empty, but still the caller's instrument's record.
        int32_t slot = record.slot;
        std::memset(&record, 0, sizeof record);
        record.slot = slot;
        if (reportDamage) ReportDamagedRecord(number);
        return false;
    }
    SettleReadRecord(*read);
    record = *read;
    return true;
}

bool ReadMultilogRecordName(int number, char (&name)[kMultilogNameSize])
{
    if (number < 0 || number >= kMultilogStoreRecordCount || !RefreshStorePath()) return false;
    FILE* file = OpenShared(MultilogStorePath, "rb");
    if (!file) return false;
    char read[kMultilogNameSize];
    bool sound = ReadAt(file, number * kRecordSize + static_cast<long>(offsetof(MultilogRecord, name)), read,
                        sizeof read);
    std::fclose(file);
    if (!sound) return false;
    Terminate(read);
    std::memcpy(name, read, sizeof name);
    return true;
}

// Legacy configuration records: reading the stores and single records,
// converting the older layouts, copying a record into a configuration object,
// and migrating the stores into the slot files.
#include "config/legacy_upgrade.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/seams.h"
#include "base/settings.h"
#include "base/strings.h"
#include "base/winutil.h"
#include "config/instrument_config.h"
#include "config/legacy_upgrade_fields.h"

using legacy_fields::LegacyBlock;

namespace {

constexpr size_t kNameFieldSize = 128;
constexpr size_t kTextMaxLength = kParamTextSize - 1;

// The section of the settings file that remembers stores which were upgraded
// but could not be removed, one key per store file name.
constexpr char kUpgradedStoresSection[] = "LegacyConfig";

LegacySlotWriter& SlotWriter()
{
    static LegacySlotWriter writer;
    return writer;
}

// Reads length bytes at offset into buffer. The buffer is zeroed first and
// stays zeroed (false) when the file cannot be opened or does not hold all
// of them, so a short file never leaves an earlier record behind.
bool ReadBytesAt(const char* path, uint64_t offset, uint8_t* buffer, size_t length)
{
    std::memset(buffer, 0, length);
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    LARGE_INTEGER position{};
    position.QuadPart = static_cast<LONGLONG>(offset);
    DWORD read = 0;
    bool ok = GetFileSizeEx(file, &size) && static_cast<uint64_t>(size.QuadPart) >= offset + length &&
              SetFilePointerEx(file, position, nullptr, FILE_BEGIN) &&
              ReadFile(file, buffer, static_cast<DWORD>(length), &read, nullptr) && read == length;
    CloseHandle(file);
    if (!ok) std::memset(buffer, 0, length);
    return ok;
}

bool FileSizeOf(const char* path, uint64_t& size)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return false;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return true;
}

size_t RecordSize(LegacyLayout layout)
{
    switch (layout) {
    case LegacyLayout::Record3092: return kLegacyRecordSize;
    case LegacyLayout::Record3812: return kLegacyRecordSize3812;
    case LegacyLayout::Record2058: return kLegacyRecordSize2058;
    case LegacyLayout::None: break;
    }
    return 0;
}

bool ReadOldRecord(const char* path, uint8_t* buffer, size_t recordSize, int n)
{
    if (n < 0) {
        std::memset(buffer, 0, recordSize);
        return false;
    }
    return ReadBytesAt(path, static_cast<uint64_t>(n) * recordSize, buffer, recordSize);
}

template <size_t N>
void ConvertRecord(LegacyConfigRecord& target, const uint8_t* old, const LegacyBlock (&blocks)[N])
{
    std::memset(target.bytes, 0, sizeof target.bytes);
    std::memcpy(target.bytes, old, strnlen(reinterpret_cast<const char*>(old), kNameFieldSize - 1));
    for (const LegacyBlock& block : blocks) std::memcpy(target.bytes + block.to, old + block.from, block.length);
    for (uint16_t offset : legacy_fields::kLegacyZeroTextOffsets)
        std::memcpy(target.bytes + offset, legacy_fields::kLegacyZeroText, sizeof legacy_fields::kLegacyZeroText);
}

// Field readers, bounded by the record: a field that would reach past its end
// reads as 0 or as the empty text.
int32_t FieldInt(const LegacyConfigRecord& record, uint16_t offset)
{
    if (offset + 4u > sizeof record.bytes) return 0;
    const uint8_t* p = record.bytes + offset;
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

std::string FieldText(const LegacyConfigRecord& record, uint16_t offset)
{
    if (offset >= sizeof record.bytes) return {};
    const char* p = reinterpret_cast<const char*>(record.bytes + offset);
    return std::string(p, strnlen(p, std::min(kTextMaxLength, sizeof record.bytes - offset)));
}

// One number of a run time "h:m"; 0 when missing, not a number or outside 0 to 255.
int RunTimePart(const char*& p, const char* end)
{
    while (p < end && *p == ' ') ++p;
    int value = 0;
    auto [next, error] = std::from_chars(p, end, value);
    if (error != std::errc{}) {
        // Skip an unreadable number so that the other part is still found.
        while (p < end && *p != ':') ++p;
        return 0;
    }
    p = next;
    return value >= 0 && value <= 255 ? value : 0;
}

void SetInt(instrument_config& config, int id, int32_t value)
{
    config.SetValueFromInt(id, &value);
}

void CopyField(instrument_config& config, const LegacyFieldRow& row, int id, const LegacyConfigRecord& record)
{
    switch (row.type) {
    case LegacyField::Int:
        SetInt(config, id, FieldInt(record, row.offsets[0]));
        break;
    case LegacyField::Text:
        config.SetValueFromText(id, FieldText(record, row.offsets[0]).c_str());
        break;
    case LegacyField::IntAsText:
        config.SetValueFromText(id, std::to_string(FieldInt(record, row.offsets[0])).c_str());
        break;
    case LegacyField::IntPlusTwo:
        config.SetValueFromText(id, std::to_string(int64_t{FieldInt(record, row.offsets[0])} + 2).c_str());
        break;
    case LegacyField::OrOfThree:
        SetInt(config, id,
               FieldInt(record, row.offsets[0]) | FieldInt(record, row.offsets[1]) |
                   FieldInt(record, row.offsets[2]));
        break;
    case LegacyField::TextOrOther: {
        std::string text = FieldText(record, row.offsets[0]);
        if (text.empty()) text = FieldText(record, row.offsets[1]);
        config.SetValueFromText(id, text.c_str());
        break;
    }
    case LegacyField::RunTime: {
        std::string text = FieldText(record, row.offsets[0]);
        const char* p = text.c_str();
        const char* end = p + text.size();
        int hours = RunTimePart(p, end);
        int minutes = 0;
        if (p < end && *p == ':') {
            ++p;
            minutes = RunTimePart(p, end);
        }
        SetInt(config, id, hours);
        SetInt(config, row.minutesId, minutes);
        break;
    }
    }
}

template <size_t N>
void CopyRows(instrument_config& config, LegacyColumn column, const LegacyFieldRow (&rows)[N],
              const LegacyConfigRecord& record)
{
    for (const LegacyFieldRow& row : rows) {
        int id = row.ids[column];
        if (id != 0) CopyField(config, row, id, record);
    }
}

LegacyColumn ColumnOf(int modelCode)
{
    switch (modelCode) {
    case 1:
    case 6: return Legacy61;
    case 2:
    case 3: return Legacy62;
    case 4: return Legacy65;
    default: return Legacy68;
    }
}

const char* FileNameOf(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    return name;
}

// What identifies a store that was upgraded but not removed: its size and a
// hash (FNV-1a) of the records the migration reads.
std::string StoreFingerprint(const char* path, uint64_t size, size_t recordSize)
{
    size_t length = static_cast<size_t>(std::min<uint64_t>(size, recordSize * kLegacyStoreRecords));
    std::vector<uint8_t> bytes(length);
    if (length && !ReadBytesAt(path, 0, bytes.data(), length)) return {};
    uint64_t hash = 0xcbf29ce484222325ull;
    for (uint8_t b : bytes) hash = (hash ^ b) * 0x100000001b3ull;
    char text[48];
    std::snprintf(text, sizeof text, "%llu:%016llx", static_cast<unsigned long long>(size),
                  static_cast<unsigned long long>(hash));
    return text;
}

bool StoreAlreadyUpgraded(const char* path, const std::string& fingerprint)
{
    char stored[64];
    ReadSettingText(kUpgradedStoresSection, FileNameOf(path), "", stored, sizeof stored);
    return !fingerprint.empty() && fingerprint == stored;
}

}  // namespace

LegacyLayout LegacyStoreLayout(uint64_t size)
{
    if (size % kLegacyRecordSize == 0) return LegacyLayout::Record3092;
    if (size % kLegacyRecordSize3812 == 0) return LegacyLayout::Record3812;
    if (size % kLegacyRecordSize2058 == 0) return LegacyLayout::Record2058;
    return LegacyLayout::None;
}

LegacyLayout DetectLegacyImport(const uint8_t* data, size_t size)
{
    LegacyLayout layout = LegacyLayout::None;
    if (size == kLegacyRecordSize) layout = LegacyLayout::Record3092;
    else if (size == kLegacyRecordSize3812) layout = LegacyLayout::Record3812;
    else if (size == kLegacyRecordSize2058) layout = LegacyLayout::Record2058;
    if (layout == LegacyLayout::None || !data) return LegacyLayout::None;
    return std::memchr(data, 0, kNameFieldSize) ? layout : LegacyLayout::None;
}

bool ReadLegacyConfigRecord3812(const char* path, uint8_t* buffer, int n)
{
    return ReadOldRecord(path, buffer, kLegacyRecordSize3812, n);
}

bool ReadLegacyConfigRecord2058(const char* path, uint8_t* buffer, int n)
{
    return ReadOldRecord(path, buffer, kLegacyRecordSize2058, n);
}

bool UpgradeConfigRecord3812(LegacyConfigRecord& target, const uint8_t* old)
{
    ConvertRecord(target, old, legacy_fields::kLegacyBlocks3812);
    return true;
}

bool UpgradeConfigRecord2058(LegacyConfigRecord& target, const uint8_t* old)
{
    ConvertRecord(target, old, legacy_fields::kLegacyBlocks2058);
    return true;
}

bool ReadLegacyConfigRecord(const char* path, LegacyLayout layout, int n, LegacyConfigRecord& record)
{
    switch (layout) {
    case LegacyLayout::Record3092:
        return ReadOldRecord(path, record.bytes, kLegacyRecordSize, n);
    case LegacyLayout::Record3812: {
        std::vector<uint8_t> old(kLegacyRecordSize3812);
        bool ok = ReadLegacyConfigRecord3812(path, old.data(), n);
        UpgradeConfigRecord3812(record, old.data());
        if (!ok) std::memset(record.bytes, 0, sizeof record.bytes);
        return ok;
    }
    case LegacyLayout::Record2058: {
        std::vector<uint8_t> old(kLegacyRecordSize2058);
        bool ok = ReadLegacyConfigRecord2058(path, old.data(), n);
        UpgradeConfigRecord2058(record, old.data());
        if (!ok) std::memset(record.bytes, 0, sizeof record.bytes);
        return ok;
    }
    case LegacyLayout::None: break;
    }
    std::memset(record.bytes, 0, sizeof record.bytes);
    return false;
}

bool ReadLegacyImportFile(const char* path, LegacyConfigRecord& record)
{
    uint64_t size = 0;
    if (!FileSizeOf(path, size)) return false;
    if (size != kLegacyRecordSize && size != kLegacyRecordSize3812 && size != kLegacyRecordSize2058) return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (!ReadBytesAt(path, 0, bytes.data(), bytes.size())) return false;
    LegacyLayout layout = DetectLegacyImport(bytes.data(), bytes.size());
    switch (layout) {
    case LegacyLayout::Record3092: std::memcpy(record.bytes, bytes.data(), sizeof record.bytes); return true;
    case LegacyLayout::Record3812: return UpgradeConfigRecord3812(record, bytes.data());
    case LegacyLayout::Record2058: return UpgradeConfigRecord2058(record, bytes.data());
    case LegacyLayout::None: break;
    }
    return false;
}

void LegacyRecordName(const LegacyConfigRecord& record, char* name, size_t size)
{
    if (!name || size == 0) return;
    size_t length = strnlen(reinterpret_cast<const char*>(record.bytes), std::min(kLegacyNameMaxLength, size - 1));
    std::memcpy(name, record.bytes, length);
    name[length] = '\0';
}

bool IsLegacyRecordEmpty(const LegacyConfigRecord& record)
{
    return record.bytes[0] == 0;
}

void CopyLegacyRecord(instrument_config& config, int modelCode, const LegacyConfigRecord& record)
{
    LegacyColumn column = ColumnOf(modelCode);
    CopyRows(config, column, legacy_fields::kLegacyClassFields, record);
    CopyRows(config, column, legacy_fields::kLegacyCommonFields, record);
}

instrument_config* LegacyUpgradeObject(int modelCode)
{
    switch (ColumnOf(modelCode)) {
    case Legacy61: {
        static kzb_cfg_61xx config;
        return &config;
    }
    case Legacy62: {
        static kzb_cfg_62xx config;
        return &config;
    }
    case Legacy65: {
        static kzb_cfg_65xx config;
        return &config;
    }
    default: {
        static kzb_cfg_68xx config;
        return &config;
    }
    }
}

void SetLegacySlotWriter(LegacySlotWriter writer)
{
    SlotWriter() = std::move(writer);
}

namespace {

// The stores that a migration of this run kept because a record was not
// stored or a dialog failed: they wait for the next start, since the menu
// that migrates is built at every refresh of the window.
std::set<std::string>& StoresKeptThisRun()
{
    static std::set<std::string> kept;
    return kept;
}

constexpr char kNextStartText[] = "It will be offered again when Pellucor next starts.";

// Why a store stays: a record that could not be written, or the dialog.
std::string KeptStoreText(const char* path, const std::string& name, const LegacySlotFailure* failure)
{
    if (!failure)
        return StringPrintf("The old configuration file %s is kept: the Configuration Upgrade dialog could not be "
                            "opened.\n\n%s",
                            path, kNextStartText);
    const std::string why = failure->error ? SystemErrorText(failure->error) : "The file could not be written.";
    return StringPrintf("The old configuration file %s is kept: the upgraded configuration \"%s\" could not be "
                        "saved to\n%s\n\n%s\n\n%s",
                        path, name.c_str(), failure->path.c_str(), why.c_str(), kNextStartText);
}

}  // namespace

void ForgetLegacyStoresKeptThisRun() { StoresKeptThisRun().clear(); }

void MigrateLegacyConfigFile(HWND owner, const char* path)
{
    uint64_t size = 0;
    if (!path || StoresKeptThisRun().count(path) || !FileSizeOf(path, size)) return;
    LegacyLayout layout = LegacyStoreLayout(size);
    if (layout == LegacyLayout::None) return;
    std::string fingerprint = StoreFingerprint(path, size, RecordSize(layout));
    if (StoreAlreadyUpgraded(path, fingerprint)) {
        // Its records are in the slots already; remove it once it can be.
        if (DeleteFileA(path)) WriteSettingText(kUpgradedStoresSection, FileNameOf(path), nullptr);
        return;
    }

    LegacyConfigRecord records[kLegacyStoreRecords];
    for (int k = 0; k < kLegacyStoreRecords; ++k) ReadLegacyConfigRecord(path, layout, k, records[k]);

    bool allStored = true;
    bool dialogFailed = false;
    std::string unstoredName;
    LegacySlotFailure unstored;
    for (int k = 0; k < kLegacyStoreRecords && !dialogFailed; ++k) {
        if (IsLegacyRecordEmpty(records[k])) continue;
        char name[kLegacyNameMaxLength + 1];
        LegacyRecordName(records[k], name, sizeof name);
        UpgradedConfig upgraded;
        const UpgradeAnswer answer = UpgradeLegacyConfig(owner, name, records[k], false, upgraded);
        // No dialog is no answer: the records it would have asked about are
        // not the operator's to lose.
        if (answer == UpgradeAnswer::NoDialog) dialogFailed = true;
        if (answer != UpgradeAnswer::Upgraded) continue;
        const LegacySlotWriter& writer = SlotWriter();
        LegacySlotFailure failure;
        if (writer && writer(k, name, upgraded, failure)) continue;
        if (failure.noDialog) {
            dialogFailed = true;
            continue;
        }
        if (allStored && writer) {
            unstoredName = name;
            unstored = failure;
        }
        allStored = false;
    }
    // A record that could not be stored keeps the store, to be offered again
    // at the next start; the operator is told why (the first record's
    // failure: the others' is most likely the same).
    if (!allStored || dialogFailed) {
        StoresKeptThisRun().insert(path);
        if (dialogFailed || !unstoredName.empty()) {
            const std::string text = KeptStoreText(path, unstoredName, dialogFailed ? nullptr : &unstored);
            ShowMessageBox(owner, text.c_str(), "Configuration Upgrade", MB_OK | MB_ICONEXCLAMATION);
        }
        return;
    }
    if (DeleteFileA(path) || !FileExists(path)) return;

    // Left in place (read-only): remember it, so that the next menu build
    // neither asks again nor overwrites the slots it has just filled. Where
    // the settings cannot be written either, it waits for the next start.
    WriteSettingText(kUpgradedStoresSection, FileNameOf(path), fingerprint.c_str());
    const bool remembered = StoreAlreadyUpgraded(path, fingerprint);
    if (!remembered) StoresKeptThisRun().insert(path);
    std::string text = StringPrintf(
        "The old configuration file %s has been upgraded into the saved configurations, but it could not be "
        "deleted.\n\n%s",
        path, remembered ? "It will not be upgraded again." : kNextStartText);
    ShowMessageBox(owner, text.c_str(), "Configuration Upgrade", MB_OK | MB_ICONEXCLAMATION);
}

namespace {
// The upgrade's dialogs let the thread's messages run, and a menu refresh
// among them (command 110) builds the "Saved Config" menu, which migrates:
// one migration at a time. Only the user-interface thread migrates.
bool MigrationRunning = false;
}  // namespace

bool IsLegacyMigrationRunning() { return MigrationRunning; }

void MigrateLegacyConfigs(HWND owner, bool rebuild)
{
    if (!DataFolder[0] || MigrationRunning) return;
    MigrationRunning = true;
    struct Done {
        ~Done() { MigrationRunning = false; }
    } done;
    char path[MAX_PATH];
    if (rebuild && FormatPath(path, sizeof path, "%s\\%s", DataFolder, "config.dat") && FileExists(path))
        MigrateLegacyConfigFile(owner, path);
    if (FormatPath(path, sizeof path, "%s\\%s", DataFolder, "config2.dat") && FileExists(path))
        MigrateLegacyConfigFile(owner, path);
}

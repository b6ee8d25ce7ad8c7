#pragma once
// Upgrade of the configurations that earlier versions kept as records of
// fixed size: the stores "config.dat" and "config2.dat" in the data folder
// (ten records each) and single records in exported ".cfg" files.
//
// Three record layouts exist: 3092 bytes (LegacyConfigRecord, the latest),
// 3812 and 2058 bytes (older; converted to the 3092-byte layout first). A
// record carries no instrument series and no current shunt, so the operator
// names both in the "Configuration Upgrade" dialog; the record is then copied
// field by field into a configuration object of that series.
//
// The slot files belong to the saved configurations: the migration hands each
// upgraded record to a slot writer that the saved-configuration code installs
// (SetLegacySlotWriter), and the caller sets the slot base path.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class instrument_config;

constexpr size_t kLegacyRecordSize = 3092;
constexpr size_t kLegacyRecordSize3812 = 3812;
constexpr size_t kLegacyRecordSize2058 = 2058;
constexpr int kLegacyStoreRecords = 10;

// The longest name taken from a legacy record: what a slot file's name line
// reads back (a longer one would load as a free slot).
constexpr size_t kLegacyNameMaxLength = 126;

// One record of the 3092-byte layout: bytes 0 to 127 the name (first byte 0:
// an empty record), then 32-bit little-endian integers and NUL-terminated
// texts at fixed offsets (config/legacy_upgrade.cpp).
struct LegacyConfigRecord {
    uint8_t bytes[kLegacyRecordSize];
};

// The layout of a store or a single record, chosen by size.
enum class LegacyLayout { None, Record3092, Record3812, Record2058 };

// The layout of a store of the given size: a multiple of 3092 (zero
// included) first, then of 3812, then of 2058; None for any other size.
LegacyLayout LegacyStoreLayout(uint64_t size);

// The layout of a file that the import is given, decided by its content: a
// legacy record is exactly one record long and holds its name's terminating
// NUL within the first 128 bytes. An exported configuration stream is text
// and holds no NUL at all, so an export that happens to be 2058, 3092 or
// 3812 bytes long is None (import it as an export).
LegacyLayout DetectLegacyImport(const uint8_t* data, size_t size);

// Reads record n of a store of the given layout into record; the older
// layouts are converted. A record that the file is too short to hold, or
// a file that cannot be opened, gives an empty (zeroed) record; returns
// false then.
bool ReadLegacyConfigRecord(const char* path, LegacyLayout layout, int n, LegacyConfigRecord& record);

// Record n of an older store, unconverted, into a buffer of that layout's
// size; zeroed (false) as above.
bool ReadLegacyConfigRecord3812(const char* path, uint8_t* buffer, int n);
bool ReadLegacyConfigRecord2058(const char* path, uint8_t* buffer, int n);

// Converts an older record into the 3092-byte layout (target is zeroed first).
bool UpgradeConfigRecord3812(LegacyConfigRecord& target, const uint8_t* old);
bool UpgradeConfigRecord2058(LegacyConfigRecord& target, const uint8_t* old);

// Reads a file given to the import: true with the record (converted to the
// 3092-byte layout) when DetectLegacyImport finds a legacy record in it;
// false for anything else, which the import reads as an exported stream.
// Files of other sizes are not read.
bool ReadLegacyImportFile(const char* path, LegacyConfigRecord& record);

// The name of a record, bounded to kLegacyNameMaxLength characters.
void LegacyRecordName(const LegacyConfigRecord& record, char* name, size_t size);
bool IsLegacyRecordEmpty(const LegacyConfigRecord& record);

// What an upgrade produced: the operator's series (model code) and shunt
// code, and the configuration object of that series that holds the record's
// values. The object is one per class, kept to the end of the run and reused
// by every later upgrade into that class.
struct UpgradedConfig {
    int32_t modelCode = -1;
    int32_t shuntCode = -1;
    instrument_config* configuration = nullptr;
};

// Asks the operator for the series and shunt of the record named name
// (dialog 192, owned by owner; the cancel button reads "Cancel" when
// cancelLabel is true, else "Delete"). On "Upgrade" copies the record into
// the class's object and returns Upgraded with result set; on cancel
// returns Cancelled, and NoDialog when the dialog could not be opened (no
// answer at all); both change nothing.
enum class UpgradeAnswer { Upgraded, Cancelled, NoDialog };
UpgradeAnswer UpgradeLegacyConfig(HWND owner, const char* name, const LegacyConfigRecord& record, bool cancelLabel,
                                  UpgradedConfig& result);

// Copies the record's fields into config, a configuration object of the
// class that modelCode selects (no dialog). Every copied parameter is marked
// modified.
void CopyLegacyRecord(instrument_config& config, int modelCode, const LegacyConfigRecord& record);

// The upgrade object of the class that a model code selects: 1 or 6 KZB61,
// 2 or 3 KZB62, 4 KZB65, any other KZB68. Built on first use.
instrument_config* LegacyUpgradeObject(int modelCode);

// Why an upgraded record could not be stored: the file written and the
// system's error code, or a question to the operator that could not be shown
// (no answer, so no choice of the operator's).
struct LegacySlotFailure {
    std::string path;
    DWORD error = 0;
    bool noDialog = false;
};
// Stores an upgraded record of store slot k with the record's name; true
// when it is safely stored, or left out by the operator's choice (the
// record then counts as handled, as one cancelled in the dialog does);
// false with failure set when it could not be written.
using LegacySlotWriter =
    std::function<bool(int slot, const char* name, const UpgradedConfig& config, LegacySlotFailure& failure)>;
// Installs the slot writer (an empty function removes it). Without a writer
// nothing can be stored, so no store is removed.
void SetLegacySlotWriter(LegacySlotWriter writer);

// Migrates the stores of DataFolder (nothing when it is empty): "config.dat"
// when rebuild is true, "config2.dat" always. The dialogs are owned by owner.
// One migration at a time: a call made while one runs (from a menu refresh
// during one of its dialogs) does nothing.
void MigrateLegacyConfigs(HWND owner, bool rebuild);
// True while MigrateLegacyConfigs runs.
bool IsLegacyMigrationRunning();

// Migrates one store: each non-empty record is shown in dialog 192 (cancel
// labelled "Delete") and what the operator upgrades is handed to the slot
// writer with the record's number, which finds it a slot without replacing
// a saved configuration unasked. The store is removed only when every
// upgraded record was stored (or left out by the operator). A record that
// could not be stored, or a dialog that could not be opened, keeps the store:
// the operator is told why, and it is offered again at the next start, not
// before (the menu that migrates is built again and again). A store that
// cannot be removed is remembered (in the settings file, by its size and
// content; until the next start when that cannot be written) and the
// operator is told once; while it stays unchanged it is not migrated again, so the slots it filled are not overwritten, and it is
// removed quietly once it can be. A store whose size fits no layout is left
// alone.
void MigrateLegacyConfigFile(HWND owner, const char* path);
// Every store kept by a migration of this run is offered again, as at the
// next start.
void ForgetLegacyStoresKeptThisRun();

// The dialog's request and answer.
struct ConfigUpgradeRequest {
    const char* name = "";
    bool cancelLabel = true;
    int32_t modelCode = -1;  // set on "Upgrade"
    int32_t shuntCode = -1;
};

// The dialog procedure of dialog 192; DialogBoxParam's parameter is a
// ConfigUpgradeRequest. Ends with 1 (Upgrade) or 2 (Cancel / Delete).
INT_PTR CALLBACK ConfigUpgradeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Tests only: replaces dialog 192 by a scripted answer (1 Upgrade, setting
// the request's codes, or 2). An empty function restores the dialog.
using ConfigUpgradeDialogHook = std::function<int(HWND owner, ConfigUpgradeRequest& request)>;
void SetConfigUpgradeDialogHook(ConfigUpgradeDialogHook hook);

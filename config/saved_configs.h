#pragma once
// The ten saved-configuration slots, files config3_0.cfg to config3_9.cfg in
// the data folder: a name line, then one configuration stream, and for the
// dual-screen series a second stream for the second screen group. Exported
// files hold the stream(s) without a name line.
//
// A slot is free when its file is missing, its name line is empty or longer
// than a name may be, or its first line after the name is no stream. A file
// that reads as a stream but is damaged further on is refused whole: nothing
// is loaded, imported or exported from it. Such a damaged slot is not free:
// it shows as damaged and stays until it is deleted or saved over.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "config/config_stream.h"
#include "config/instrument_config.h"

constexpr int kConfigSlotCount = 10;
// A configuration's name: the field of 128 bytes, of which the slot file's
// name line gives back 126 characters. Every name stored is cut to that, so
// a name that is saved always loads as itself.
constexpr size_t kConfigNameSize = 128;
constexpr size_t kConfigNameMaxLength = 126;

// DataFolder followed by "\config3"; set by SetConfigSlotBasePath.
extern char ConfigSlotBasePath[260];
void SetConfigSlotBasePath();
// Slot file n: "%s_%d.cfg" of ConfigSlotBasePath and n.
std::string ConfigSlotPath(int n);

// One saved configuration in memory. The codes are set by the caller: the
// instrument's series and shunt codes (-1 any); a load compares the file's
// codes with them. The second object is used only with model code 16.
struct SavedConfig {
    int32_t model = -1;
    int32_t shunt = -1;
    char name[kConfigNameSize] = {};
    instrument_config* configuration = nullptr;
    instrument_config* second = nullptr;
};

// A slot file or exported file as read: the name (slot files only), the
// first stream and, when the file holds one, the second.
struct ConfigFileContent {
    std::string name;
    std::unique_ptr<ConfigStreamImage> first;
    std::unique_ptr<ConfigStreamImage> second;
};

enum class SlotFileState { Readable, Free, Damaged };
struct SlotFileResult {
    SlotFileState state = SlotFileState::Free;
    StreamResult detail;  // why a damaged file was refused
};

// Reads slot file n whole.
SlotFileResult ReadSlotFile(int n, ConfigFileContent& content);
// Reads an exported file whole: Readable, Free for a file that cannot be
// opened, Damaged otherwise (detail says why).
SlotFileResult ReadExportFile(const char* path, ConfigFileContent& content);

// The name of slot n; empty for a free or damaged slot.
std::string ConfigSlotName(int n);
// What the menu and the questions call slot n: its name, its name followed
// by " - damaged" for a damaged file, empty for a free slot.
std::string ConfigSlotLabel(int n);
// Free: no file, or one that counts as free (see above). A damaged file is
// not free: it is shown, kept until deleted, and never taken unasked.
bool IsConfigSlotFree(int n);
// The first free slot, or -1.
int FirstFreeConfigSlot();

enum class SlotLoad { Loaded, Free, Damaged, Cancelled };
struct SlotLoadResult {
    SlotLoad outcome = SlotLoad::Free;
    StreamResult detail;
};

// Loads slot n into the SavedConfig's objects (the second object only with
// model code 16 and a second stream in the file) and takes its name. With
// checkTarget, asks "Target Mismatch" (owned by owner) when the file was made
// for another instrument. Nothing changes unless Loaded.
SlotLoadResult ReadConfigSlot(SavedConfig& saved, int n, bool checkTarget, HWND owner);

// Writes slot n from the SavedConfig: its name, the first object's stream
// with the SavedConfig's codes and, with model code 16, the second's. The
// old file is replaced only once the new one is complete; false when it
// could not be written.
bool WriteConfigSlot(const SavedConfig& saved, int n);

// Writes a slot file or an exported file (name null) from read content.
// When it could not be written, error (when given) receives the system's
// error code of the step that failed.
bool WriteConfigFile(const std::string& path, const char* name, const ConfigFileContent& content,
                     DWORD* error = nullptr);

// Asks "Are you sure you want to delete the config: %s ?" (caption "Delete
// Config?", %s the slot's label) for a slot that is not free, damaged ones
// included, and deletes the file on Yes. A free slot asks nothing. True when
// the file was deleted.
bool DeleteConfigSlot(int n, HWND owner);

// Exports slot n into the file path: its stream(s) as they are stored,
// with the slot's own model and shunt codes.
enum class ExportOutcome { Written, SlotUnreadable, FileUnwritable };
ExportOutcome ExportConfigSlot(int n, const std::string& path, SlotFileResult* slotResult = nullptr);

// Imports a file: an exported one is stored whole, with the codes it was
// exported with; a legacy record (told by its content) is shown in the
// upgrade dialog, owned by owner, and stored as upgraded, or not at all when
// cancelled. Stored under the file name without folder and extension, into
// the first free slot (never a damaged one), or into the slot that
// chooseSlot returns when none is free (nothing stored when it returns a
// number outside 0 to 9).
enum class ImportOutcome { Stored, Unreadable, Cancelled, SlotUnwritable };
struct ImportResult {
    ImportOutcome outcome = ImportOutcome::Unreadable;
    StreamResult detail;
    int slot = -1;
};
ImportResult ImportConfigFile(HWND owner, const char* path, const std::function<int()>& chooseSlot);

// Sets the slot base path and migrates the legacy stores of the data folder
// into the slots ("config.dat" only with rebuild); nothing without a data
// folder, nor while a migration runs already (one of its dialogs let a menu
// refresh call here). Record k goes into slot k when it is free, else into
// the first free slot; with every slot in use the operator is asked before
// slot k is replaced ("Configuration Upgrade", Yes and No; No leaves the
// record out).
void MigrateLegacyIntoSlots(HWND owner, bool rebuild);

// The name an imported file is stored under (the whole file name when it
// is nothing but an extension).
std::string ImportedConfigName(const char* path);

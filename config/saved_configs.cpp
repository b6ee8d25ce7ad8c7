#include "config/saved_configs.h"

#include <share.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "base/disk_file.h"
#include "base/seams.h"
#include "base/settings.h"
#include "base/strings.h"
#include "config/legacy_upgrade.h"

char ConfigSlotBasePath[260];

namespace {

bool ValidSlot(int n) { return n >= 0 && n < kConfigSlotCount; }

std::string BoundedName(const char* name)
{
    std::string text(name ? name : "", name ? strnlen(name, kConfigNameMaxLength) : 0);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return text;
}

// The streams after the name line (if any): the first, and a second when
// anything but white space follows the first.
SlotFileResult ReadStreams(StreamLineReader& reader, ConfigFileContent& content)
{
    content.first = std::make_unique<ConfigStreamImage>();
    content.second.reset();
    StreamResult result = ReadConfigStream(reader, *content.first);
    if (!result.Ok()) return {SlotFileState::Damaged, result};
    if (reader.AtEnd()) return {SlotFileState::Readable, {}};
    content.second = std::make_unique<ConfigStreamImage>();
    result = ReadConfigStream(reader, *content.second);
    if (!result.Ok()) return {SlotFileState::Damaged, result};
    return {SlotFileState::Readable, {}};
}

}  // namespace

void SetConfigSlotBasePath()
{
    snprintf(ConfigSlotBasePath, sizeof ConfigSlotBasePath, "%s\\config3", DataFolder);
}

std::string ConfigSlotPath(int n) { return StringPrintf("%s_%d.cfg", ConfigSlotBasePath, n); }

SlotFileResult ReadSlotFile(int n, ConfigFileContent& content)
{
    if (!ValidSlot(n)) return {};
    std::ifstream file(ConfigSlotPath(n), std::ios::binary);
    if (!file) return {};
    StreamLineReader reader(file);
    std::string name;
    StreamResult result = reader.Next(name);
    if (!result.Ok() || name.empty() || name.size() > kConfigNameMaxLength) return {};
    SlotFileResult read = ReadStreams(reader, content);
    // A slot whose stream is of another version counts as free.
    if (read.state == SlotFileState::Damaged && read.detail.status == StreamStatus::NotAStream) return {};
    // A damaged file keeps its name too, so that it can be shown and deleted.
    content.name = name;
    return read;
}

SlotFileResult ReadExportFile(const char* path, ConfigFileContent& content)
{
    std::ifstream file(path ? path : "", std::ios::binary);
    if (!file) return {};
    StreamLineReader reader(file);
    return ReadStreams(reader, content);
}

std::string ConfigSlotName(int n)
{
    ConfigFileContent content;
    return ReadSlotFile(n, content).state == SlotFileState::Readable ? content.name : std::string();
}

std::string ConfigSlotLabel(int n)
{
    ConfigFileContent content;
    switch (ReadSlotFile(n, content).state) {
    case SlotFileState::Readable: return content.name;
    case SlotFileState::Damaged: return content.name + " - damaged";
    case SlotFileState::Free: break;
    }
    return {};
}

bool IsConfigSlotFree(int n)
{
    ConfigFileContent content;
    return ValidSlot(n) && ReadSlotFile(n, content).state == SlotFileState::Free;
}

int FirstFreeConfigSlot()
{
    for (int n = 0; n < kConfigSlotCount; ++n)
        if (IsConfigSlotFree(n)) return n;
    return -1;
}

SlotLoadResult ReadConfigSlot(SavedConfig& saved, int n, bool checkTarget, HWND owner)
{
    ConfigFileContent content;
    const SlotFileResult read = ReadSlotFile(n, content);
    if (read.state == SlotFileState::Free) return {SlotLoad::Free, {}};
    if (read.state == SlotFileState::Damaged) return {SlotLoad::Damaged, read.detail};
    const bool withSecond = saved.model == SeriesKzb64 && saved.second && content.second;
    if (checkTarget && !ConfirmTarget(owner, content.first->codes, StreamCodes{saved.model, saved.shunt}))
        return {SlotLoad::Cancelled, {}};
    ApplyConfigImage(*content.first, *saved.configuration);
    if (withSecond) ApplyConfigImage(*content.second, *saved.second);
    CopyBounded(saved.name, content.name.c_str());
    return {SlotLoad::Loaded, {}};
}

bool WriteConfigFile(const std::string& path, const char* name, const ConfigFileContent& content, DWORD* error)
{
    DWORD ignored = 0;
    DWORD& why = error ? *error : ignored;
    why = 0;
    if (!content.first) return false;
    // Written beside the old file and moved over it once complete, so a
    // failed write leaves the old file as it was.
    // The path may come from a dialog: only a file on a disk is written.
    const std::string temporary = path + ".new";
    {
        std::ostringstream text(std::ios::binary);
        if (name) text << BoundedName(name) << "\r\n";
        WriteConfigStream(text, *content.first);
        if (content.second) WriteConfigStream(text, *content.second);
        const std::string bytes = text.str();
        FILE* file = OpenDiskFile(temporary.c_str(), "wb", _SH_DENYNO);
        if (!file) {
            why = GetLastError();
            return false;
        }
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        if (std::fclose(file) != 0 || !written) {
            why = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
            DeleteFileA(temporary.c_str());
            return false;
        }
    }
    if (!MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        why = GetLastError();
        DeleteFileA(temporary.c_str());
        return false;
    }
    return true;
}

bool WriteConfigSlot(const SavedConfig& saved, int n)
{
    if (!ValidSlot(n) || !saved.configuration) return false;
    ConfigFileContent content;
    const StreamCodes codes{saved.model, saved.shunt};
    content.first = std::make_unique<ConfigStreamImage>();
    ImageFromConfig(*saved.configuration, codes, *content.first);
    if (saved.model == SeriesKzb64 && saved.second) {
        content.second = std::make_unique<ConfigStreamImage>();
        ImageFromConfig(*saved.second, codes, *content.second);
    }
    return WriteConfigFile(ConfigSlotPath(n), saved.name, content);
}

bool DeleteConfigSlot(int n, HWND owner)
{
    const std::string name = ConfigSlotLabel(n);
    if (name.empty()) return false;
    const std::string question = StringPrintf("Are you sure you want to delete the config: %s ?", name.c_str());
    if (ShowMessageBox(owner, question.c_str(), "Delete Config?", MB_YESNO) != IDYES) return false;
    return DeleteFileA(ConfigSlotPath(n).c_str()) != FALSE;
}

ExportOutcome ExportConfigSlot(int n, const std::string& path, SlotFileResult* slotResult)
{
    ConfigFileContent content;
    const SlotFileResult read = ReadSlotFile(n, content);
    if (slotResult) *slotResult = read;
    if (read.state != SlotFileState::Readable) return ExportOutcome::SlotUnreadable;
    return WriteConfigFile(path, nullptr, content) ? ExportOutcome::Written : ExportOutcome::FileUnwritable;
}

std::string ImportedConfigName(const char* path)
{
    std::string name = path ? path : "";
    const size_t folder = name.find_last_of("\\/");
    if (folder != std::string::npos) name.erase(0, folder + 1);
    const size_t dot = name.find_last_of('.');
    // A name must not be empty, or the slot would read as free.
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return BoundedName(name.c_str());
}

// An upgraded legacy record as the content of a slot file.
void ContentFromUpgrade(const UpgradedConfig& upgraded, ConfigFileContent& content)
{
    content.first = std::make_unique<ConfigStreamImage>();
    content.second.reset();
    ImageFromConfig(*upgraded.configuration, StreamCodes{upgraded.modelCode, upgraded.shuntCode}, *content.first);
}

ImportResult ImportConfigFile(HWND owner, const char* path, const std::function<int()>& chooseSlot)
{
    const std::string name = ImportedConfigName(path);
    ConfigFileContent content;
    // A legacy record is told by its content (text with NULs of one record's
    // length), never by the size alone: an export of the same length is text.
    auto record = std::make_unique<LegacyConfigRecord>();
    if (ReadLegacyImportFile(path, *record)) {
        UpgradedConfig upgraded;
        if (UpgradeLegacyConfig(owner, name.c_str(), *record, true, upgraded) != UpgradeAnswer::Upgraded ||
            !upgraded.configuration)
            return {ImportOutcome::Cancelled, {}, -1};
        ContentFromUpgrade(upgraded, content);
    } else {
        const SlotFileResult read = ReadExportFile(path, content);
        if (read.state != SlotFileState::Readable) {
            StreamResult detail = read.detail;
            if (read.state == SlotFileState::Free) detail.status = StreamStatus::NotAStream;
            return {ImportOutcome::Unreadable, detail, -1};
        }
    }
    int slot = FirstFreeConfigSlot();
    if (slot < 0) slot = chooseSlot ? chooseSlot() : -1;
    if (!ValidSlot(slot)) return {ImportOutcome::Cancelled, {}, -1};
    if (!WriteConfigFile(ConfigSlotPath(slot), name.c_str(), content)) return {ImportOutcome::SlotUnwritable, {}, slot};
    return {ImportOutcome::Stored, {}, slot};
}

namespace {

constexpr char kUpgradeCaption[] = "Configuration Upgrade";

// The slot an upgraded record of store slot k goes into: slot k when it is
// free, else the first free slot, so that no saved configuration (nor one
// just upgraded from the other store) is replaced unasked. With every slot
// in use, slot k once the operator agrees to replace what it holds; -1 when
// the operator keeps it, -2 when the question could not be shown.
int SlotForUpgrade(HWND owner, int k, const char* name)
{
    if (IsConfigSlotFree(k)) return k;
    const int free = FirstFreeConfigSlot();
    if (free >= 0) return free;
    const std::string held = ConfigSlotLabel(k);
    const std::string question = StringPrintf(
        "All saved configurations are in use.\n\nReplace the saved configuration \"%s\" with the upgraded "
        "configuration \"%s\"?\n\nNo keeps \"%s\" and leaves the upgraded configuration out.",
        held.c_str(), name, held.c_str());
    const int answer = ShowMessageBox(owner, question.c_str(), kUpgradeCaption, MB_YESNO | MB_ICONQUESTION);
    return answer == IDYES ? k : answer == 0 ? -2 : -1;
}

}  // namespace

void MigrateLegacyIntoSlots(HWND owner, bool rebuild)
{
    SetConfigSlotBasePath();
    // The writer must not be replaced while an upgrade that runs it waits in
    // one of its dialogs (a menu refresh then comes here again).
    if (!DataFolder[0] || IsLegacyMigrationRunning()) return;
    SetLegacySlotWriter([owner](int slot, const char* name, const UpgradedConfig& upgraded, LegacySlotFailure& failure) {
        if (!ValidSlot(slot) || !upgraded.configuration) return false;
        const int target = SlotForUpgrade(owner, slot, name);
        failure.noDialog = target == -2;
        if (target < 0) return target == -1;  // -1: the operator kept the saved configuration
        ConfigFileContent content;
        ContentFromUpgrade(upgraded, content);
        failure.path = ConfigSlotPath(target);
        return WriteConfigFile(failure.path, name, content, &failure.error);
    });
    MigrateLegacyConfigs(owner, rebuild);
}

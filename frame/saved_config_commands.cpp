// The main window's saved-configuration menu and commands.
#include "frame/saved_config_commands.h"

#include <commdlg.h>

#include <cstdio>

#include "base/seams.h"
#include "base/strings.h"
#include "config/config_stream.h"
#include "config/instrument_config.h"
#include "config/saved_config_dialogs.h"
#include "config/saved_config_ids.h"
#include "config/saved_configs.h"
#include "frame/commands.h"
#include "frame/controls.h"
#include "frame/main_window.h"
#include "link/connection.h"
#include "link/slots.h"
#include "logging/multilog.h"
#include "logging/multilog_dialog.h"
#include "logging/multilog_ids.h"
#include "panel/config_panel.h"
#include "resources/resource_ids.h"

namespace {

// The states the menu was last given (command 110 decides them): a rebuild
// after a Save, Delete or Import keeps them.
bool MenuEnabled = false;
// True when "Load" and "Import..." may be used. Both flags start false, so a rebuild made before
// BuildSavedConfigMenu has been given any states would show the menu greyed.
bool LoadEnabled = false;

// Used after a command that may have changed a slot: the labels are read again, while the states
// go back in just as they were last given.
void RebuildSavedConfigMenu(HWND window) { BuildSavedConfigMenu(window, true, MenuEnabled, LoadEnabled); }

// The SavedConfig of the current instrument: its codes and its object, or
// for the dual-screen series the objects of both screen groups.
SavedConfig CurrentInstrumentConfig()
{
    // The result points at the slot's own configuration objects rather than holding copies, so it
    // follows whichever slot is current at the moment of the call.
    const InstrumentSlot& slot = InstrumentSlots[CurrentSlotIndex];
    SavedConfig saved;
    saved.model = static_cast<int32_t>(slot.seriesCode);
    saved.shunt = static_cast<int32_t>(slot.currentOption);
    saved.configuration = SlotConfigs[CurrentSlotIndex];
    // This series keeps two objects per slot side by side, so slot 3 uses items 6 and 7 of
    // Kzb64xxConfigs. For other series only the one configuration from SlotConfigs is set here.
    if (slot.seriesCode == SeriesKzb64) {
        saved.configuration = &Kzb64xxConfigs[2 * CurrentSlotIndex];
        saved.second = &Kzb64xxConfigs[2 * CurrentSlotIndex + 1];
    }
    return saved;
}

// Puts the caller's sentence on the first line and the stream's own account of the failure on the
// second. Load and Import share it.
void ShowReadError(HWND owner, const char* what, const StreamResult& detail)
{
    ShowMessageBox(owner, (std::string(what) + "\n" + DescribeStreamResult(detail)).c_str(), "Error", MB_OK);
}

void LoadSlot(HWND window, int n)
{
    {
        // The inner block exists for this job: it ends before ShowConfigPage is called. When the
        // job does not run, the function returns at once and the page is not refreshed either.
        SlotJob job(CurrentSlotIndex);
        if (!job.Runs()) return;
        SavedConfig saved = CurrentInstrumentConfig();
        const SlotLoadResult result = ReadConfigSlot(saved, n, true, window);
        // Damaged is the one outcome reported here; after any outcome the page is shown again.
        if (result.outcome == SlotLoad::Damaged) ShowReadError(window, "Unable to load that config.", result.detail);
    }
    // The panel's page (and the Mode write it may make) once the slot is free.
    ShowConfigPage(GetConfigWindow());
}

void SaveSlot(HWND window, int n)
{
    // Held until the function returns, so the job spans the name dialog as well as the write.
    SlotJob job(CurrentSlotIndex);
    if (!job.Runs()) return;
    // The dialog gets this buffer's address and works on it directly. It starts with the slot's
    // present name, so pressing OK unchanged keeps that name.
    char name[kMultilogNameSize] = {};
    CopyBounded(name, ConfigSlotName(n).c_str());
    if (DialogBoxParamA(InstanceHandle, MAKEINTRESOURCEA(IDD_SELECTION_NAME), window, SelectionNameDlgProc,
                        reinterpret_cast<LPARAM>(name)) != IDOK)
        return;
    SavedConfig saved = CurrentInstrumentConfig();
    CopyBounded(saved.name, name);
    // A failed write is reported but does not end the function: the menu is rebuilt either way and
    // shows what the slot's label now is.
    if (!WriteConfigSlot(saved, n)) ShowMessageBox(window, "Unable to save config to that slot", "Error", MB_OK);
    RebuildSavedConfigMenu(window);
}

void Import(HWND window)
{
    char path[MAX_PATH] = {};
    OPENFILENAMEA ofn = ConfigFileDialog(window, path, sizeof path);
    // This replaces any flags ConfigFileDialog set. None of them demands an existing file, which
    // is why the open test follows.
    ofn.Flags = OFN_HIDEREADONLY;
    if (!ShowFileDialog(ofn, false) || !path[0]) return;
    // Opened only to learn whether the file can be read, and closed again before ImportConfigFile
    // opens it by path.
    FILE* test = fopen(path, "rb");
    if (!test) {
        ShowMessageBox(window, "Unable to import config to that file", "Error", MB_OK);
        return;
    }
    fclose(test);
    // The slot dialog is handed over as a callback, so ImportConfigFile decides when to ask, and
    // receives the dialog's result code.
    const ImportResult result = ImportConfigFile(window, path, [window] {
        return static_cast<int>(
            DialogBoxParamA(InstanceHandle, MAKEINTRESOURCEA(IDD_IMPORT_CONFIG), window, ImportConfigDlgProc, 0));
    });
    // Only Stored changes a slot, so only it needs new menu labels. Cancelled was the operator's
    // own choice and gets no message.
    switch (result.outcome) {
    case ImportOutcome::Stored: RebuildSavedConfigMenu(window); break;
    case ImportOutcome::Unreadable: ShowReadError(window, "Unable to import that file.", result.detail); break;
    case ImportOutcome::SlotUnwritable:
        ShowMessageBox(window, "Unable to save config to that slot", "Error", MB_OK);
        break;
    case ImportOutcome::Cancelled: break;
    }
    ShowConfigPage(GetConfigWindow());
}

// The text of a slot's menu item: "<verb> (<label>)", "empty" for a free
// slot (a damaged one reads "<name> - damaged").
std::string SavedConfigItemText(const char* verb, const std::string& name)
{
    // With verb "Load", an empty name gives "Load (empty)" and the name "Pump" gives "Load
    // (Pump)".
    return std::string(verb) + " (" + (name.empty() ? std::string("empty") : name) + ")";
}

// The caller owns the returned menu until it is attached to a parent; after that, destroying the
// parent destroys it too.
HMENU NewSlotMenu(const char* verb, int firstId, const std::string (&names)[kConfigSlotCount])
{
    HMENU menu = CreatePopupMenu();
    // The id carries the slot number: with Load's first id 33200, slot 3 gets 33203, and
    // HandleSavedConfigCommand subtracts the same base to get 3 back.
    for (int n = 0; n < kConfigSlotCount; ++n)
        AppendMenuA(menu, MF_STRING, firstId + n, SavedConfigItemText(verb, names[n]).c_str());
    return menu;
}

}  // namespace

void BuildSavedConfigMenu(HWND window, bool rebuild, bool enable, bool loadEnable)
{
    // Stored before anything can return early, so later rebuilds use these states even if the menu
    // was not found this time.
    MenuEnabled = enable;
    LoadEnabled = loadEnable;
    // Must come before the labels are read below, or slots filled by the migration would still be
    // listed under their old labels.
    MigrateLegacyIntoSlots(window, rebuild);
    HMENU bar = GetMenu(window);
    HMENU configure = bar ? GetSubMenu(bar, 0) : nullptr;
    HMENU saved = configure ? GetSubMenu(configure, 1) : nullptr;
    if (!saved) {
        DrawMenuBar(window);
        return;
    }
    if (rebuild) {
        std::string names[kConfigSlotCount];
        for (int n = 0; n < kConfigSlotCount; ++n) names[n] = ConfigSlotLabel(n);
        // RemoveMenu only detaches the popup and leaves its handle valid, so DestroyMenu can then
        // free it. DeleteMenu would already have destroyed it.
        RemoveMenu(configure, 1, MF_BYPOSITION);
        DestroyMenu(saved);  // and its submenus with it
        saved = CreatePopupMenu();
        InsertMenuA(configure, 1, MF_BYPOSITION | MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(saved),
                    "Saved Config");
        // Load must stay the first item, because it is enabled or greyed by position 0 further
        // down.
        AppendMenuA(saved, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(NewSlotMenu("Load", IDM_LOAD_CONFIG_FIRST, names)),
                    "Load");
        AppendMenuA(saved, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(NewSlotMenu("Save", IDM_SAVE_CONFIG_FIRST, names)),
                    "Save");
        AppendMenuA(saved, MF_POPUP | MF_STRING,
                    reinterpret_cast<UINT_PTR>(NewSlotMenu("Delete", IDM_DELETE_CONFIG_FIRST, names)), "Delete");
        InsertMenuA(saved, 3, MF_BYPOSITION | MF_STRING, IDM_EXPORT_CONFIG, "Export...");
        InsertMenuA(saved, 4, MF_BYPOSITION | MF_STRING, IDM_EXPORT_CONFIG_TEXT, "Export as .txt...");
        InsertMenuA(saved, 5, MF_BYPOSITION | MF_STRING, IDM_IMPORT_CONFIG, "Import...");
    }
    // Applied after a rebuild as well, since the newly inserted items start out enabled. The popup
    // is addressed by its position, 1, in the parent menu.
    EnableMenuItem(configure, 1, MF_BYPOSITION | (enable ? MF_ENABLED : MF_GRAYED));
    const UINT loadState = loadEnable ? MF_ENABLED : MF_GRAYED;
    EnableMenuItem(saved, 0, MF_BYPOSITION | loadState);
    // Import is an ordinary item with an id of its own, so it is found by command wherever it
    // stands in the menu.
    EnableMenuItem(saved, IDM_IMPORT_CONFIG, MF_BYCOMMAND | loadState);
    DrawMenuBar(window);
}

bool HandleSavedConfigCommand(WPARAM wParam, HWND window)
{
    const int id = LOWORD(wParam);
    // The upper bound is exclusive: with ten slots, 33200 to 33209 are taken as slots 0 to 9, and
    // 33210 falls through to the later tests.
    if (id >= IDM_LOAD_CONFIG_FIRST && id < IDM_LOAD_CONFIG_FIRST + kConfigSlotCount) {
        LoadSlot(window, id - IDM_LOAD_CONFIG_FIRST);
        return true;
    }
    if (id >= IDM_SAVE_CONFIG_FIRST && id < IDM_SAVE_CONFIG_FIRST + kConfigSlotCount) {
        SaveSlot(window, id - IDM_SAVE_CONFIG_FIRST);
        return true;
    }
    if (id >= IDM_DELETE_CONFIG_FIRST && id < IDM_DELETE_CONFIG_FIRST + kConfigSlotCount) {
        DeleteConfigSlot(id - IDM_DELETE_CONFIG_FIRST, window);
        // Rebuilt whatever the deletion came to, so the three submenus show the slot's present
        // label.
        RebuildSavedConfigMenu(window);
        return true;
    }
    switch (id) {
    case IDM_EXPORT_CONFIG:
        DialogBoxParamA(InstanceHandle, MAKEINTRESOURCEA(IDD_EXPORT_CONFIG), window, ExportConfigDlgProc, 0);
        return true;
    case IDM_IMPORT_CONFIG:
        Import(window);
        return true;
    default:
        return false;
    }
}

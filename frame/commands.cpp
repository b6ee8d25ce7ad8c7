// The main window's instrument commands.
#include "frame/commands.h"

#include <cstring>
#include <optional>

#include "base/control_ids.h"
#include "resources/resource_ids.h"
#include "config/instrument_config.h"
#include "config/slot_connection.h"
#include "frame/control_state.h"
#include "frame/controls.h"
#include "frame/layout.h"
#include "frame/main_window.h"
#include "frame/run_state.h"
#include "base/seams.h"
#include "frame/settings.h"
#include "frame/settings_ids.h"
#include "link/connect_ids.h"
#include "link/connection.h"
#include "link/connection_dialog.h"
#include "link/link.h"
#include "link/programs.h"
#include "logging/csv_files.h"
#include "logging/maths_engine.h"
#include "logging/multilog.h"
#include "logging/results_file.h"
#include "logging/row_dispatch.h"
#include "panel/config_panel.h"
#include "views/capture_view.h"
#include "views/measure_view.h"
#include "views/results_list.h"
#include "views/results_panels.h"
#include "views/harmonics_chart.h"
#include "views/harmonics_view.h"
#include "views/scope_view.h"
#include "views/view_mode.h"

namespace {
constexpr int kMeasureView = 32784;
constexpr int kScopeView = 32785;
constexpr int kHarmonicsView = 32786;
constexpr int kCaptureView = 32787;

InstrumentSlot& CurrentSlot() { return InstrumentSlots[CurrentSlotIndex]; }

bool AnyConnected()
{
    for (const InstrumentSlot& slot : InstrumentSlots)
        if (slot.connected) return true;
    return false;
}

int ModeOf(instrument_config* config) { return config->GetParameterInfo(kModeParameter).value; }

// Sends the view command that matches the object's mode.
void FollowMode(HWND window, instrument_config* config)
{
    SendMessageA(window, WM_COMMAND, ViewCommandForMode(ModeOf(config)), 0);
}

// The commands below that talk to a slot leave it alone while another job
// holds it (a transfer waiting in its message box lets this handler run).
// They do nothing then: the operator sees the running job's box already.

// The panel's pages are rebuilt once the slot is free again: the Mode page
// writes the Mode of the instrument or screen group now current, and that
// write takes the slot itself.
void SelectInstrument(HWND window, int id)
{
    {
        SlotJob job(id - kInstrument1Button);
        if (!job.Runs()) return;
        CurrentSlotIndex = id - kInstrument1Button;
        SelectScreenGroup(CurrentSlotIndex, CurrentScreenGroup, false, false);
        SetConfigPanelHeader(CurrentSlotIndex);
        SetHarmonicsTitle(GetHarmonicResultsWindow(), CurrentSlotIndex);
        ShowCurrentHarmonics();
        SetScopeTitle(GetScopeWindow(), CurrentSlotIndex);
        // The trace selectors list the phases of this instrument's wiring.
        InitScopeView(GetScopeWindow());
        SetCaptureTitle(GetCaptureWindow(), CurrentSlotIndex);
        HighlightSelected(id, kInstrument1Button, kInstrument4Button);
    }
    InvalidateConfigPages(GetConfigWindow());
    PostMessageA(window, WM_COMMAND, kMainRefreshCommand, 0);
}

void SelectGroup(HWND window, int id)
{
    if (!CurrentSlot().connected) return;
    {
        SlotJob job(CurrentSlotIndex);
        if (!job.Runs()) return;
        CurrentScreenGroup = id - kGroup1Button;
        SelectScreenGroup(CurrentSlotIndex, CurrentScreenGroup, false, false);
    }
    // The page's Mode write and the view command's each take the slot
    // themselves; a Mode the instrument does not take is told once.
    TellPanelMessages(window, PanelMessagesOf([window] {
                          InvalidateConfigPages(GetConfigWindow());
                          if (GetMainView() != kCaptureView)
                              FollowMode(window, GetScreenGroupConfigOf(CurrentScreenGroup, CurrentSlotIndex));
                      }));
    InitScopeView(GetScopeWindow());
}

// Even the capture view, which writes nothing, is held back: its mode change
// would reach the object that a running transfer reads into or writes from.
void SwitchView(HWND window, int id)
{
    bool writeMode = false;
    ConfigParameter before;
    {
        SlotJob job(CurrentSlotIndex);
        if (!job.Runs()) return;
        instrument_config* config = SlotConfigs[CurrentSlotIndex];
        const int32_t mode = ModeForViewCommand(id, ModeOf(config));
        if (RunState != RunIdle) return;
        before = *config->GetParameter(kModeParameter);
        config->SetValueFromInt(kModeParameter, &mode);
        writeMode = CurrentSlot().connected && id != kCaptureView;
    }
    // The Mode write takes the slot itself; a Mode the instrument does not
    // take is taken back. Then the panel's page (and the Mode write it may
    // make). A failure is told once.
    if (writeMode) {
        TellPanelMessages(window, PanelMessagesOf([window, &before] {
                              WriteCurrentMode(window, before);
                              ShowConfigPage(GetConfigWindow());
                          }));
    }
    ShowMainView(window, id);
    if (id == kScopeView) InitScopeView(GetScopeWindow());
}

// The whole configuration read (kReadKzbButton) or write (kSetUpKzbButton); a dual-screen
// instrument is done group by group and left on the current group. The
// instrument is the one current when the command came, whatever the
// operator selects while a message box of the transfer waits. A transfer
// that failed for the first group (and said so) is not tried for the second.
void TransferConfiguration(bool read)
{
    const int index = CurrentSlotIndex;
    {
        SlotJob job(index);
        if (!job.Runs()) return;
        InstrumentSlot& slot = InstrumentSlots[index];
        // One message names the texts refused in either screen group.
        std::optional<OneRefusedTextsMessage> refused;
        if (!read) refused.emplace(slot.seriesCode);
        ControlLink(LinkOpen, slot);
        auto transfer = [&] {
            instrument_config* config = SlotConfigs[index];
            return read ? config->ReadFromInstrument(slot, false) : config->WriteToInstrument(slot, false);
        };
        if (slot.seriesCode == SeriesKzb64) {
            SelectScreenGroup(index, 0, false, true);
            if (transfer()) {
                SelectScreenGroup(index, 1, false, true);
                transfer();
            }
            SelectScreenGroup(index, CurrentScreenGroup, true, true);
        } else {
            transfer();
        }
        ControlLink(LinkClose, slot);
    }
    // The panel's page (and the Mode write it may make) once the slot is free.
    if (read) ShowConfigPage(GetConfigWindow());
    InitScopeView(GetScopeWindow());
}

// The dialog connects every slot anew, each connection taking its own slot,
// so it does not open while any slot is busy.
void RunConnectionDialog(HWND window)
{
    if (IsAnySlotBusy()) return;
    UpdateConnectionControls(window, GatherControlInputs(true));
    if (DialogBoxParamA(InstanceHandle, MAKEINTRESOURCEA(IDD_CONNECTION), window, ConnectionDlgProc, 0) ==
        IDC_CONNECT_CONNECT) {
        // Each slot may now hold another instrument, or the same one holding
        // another list: every selection goes out anew with the next run.
        for (MultilogRecord& record : MultilogRecords) record.resend = 1;
        // The first connected instrument becomes the current one.
        int first = 0;
        while (first < kSlotCount && !InstrumentSlots[first].connected) ++first;
        if (first == kSlotCount) first = 0;
        PostControlCommand(kInstrument1Button + first);
        PanelLayoutMode = first;
        UpdateWindow(window);
        InvalidateRect(window, nullptr, TRUE);
    }
    if (!AnyConnected()) {
        ShowMessageBox(window, "No connection was made", kProductName, MB_ICONEXCLAMATION);
    } else {
        instrument_config* closing = SlotConfigs[CurrentSlotIndex];
        // A Mode the instrument does not take is told once.
        TellPanelMessages(window, PanelMessagesOf([window, closing] {
                              SelectScreenGroup(CurrentSlotIndex, CurrentScreenGroup, true, false);
                              PostMessageA(window, WM_COMMAND, kMainRefreshCommand, 0);
                              InvalidateConfigPages(GetConfigWindow());
                              ShowConfigPage(GetConfigWindow());
                              if (GetMainView() != kCaptureView) FollowMode(window, closing);
                          }));
    }
    InitScopeView(GetScopeWindow());
    SetWindowTextA(window, BuildMainTitle(GetProductTitle(), InstrumentSlots).c_str());
}
}  // namespace

void ShowScreenGroupSwitch(int group, bool rebuild)
{
    if (rebuild)
        InvalidateConfigPages(GetConfigWindow());
    else
        HighlightSelected(kGroup1Button + group, kGroup1Button, kGroup2Button);
}

int ViewCommandForMode(int mode)
{
    if (mode == 5) return kHarmonicsView;
    if (mode == 6) return kScopeView;
    return kMeasureView;
}

int ModeForViewCommand(int viewCommand, int currentMode)
{
    switch (viewCommand) {
    case kScopeView: return 6;
    case kHarmonicsView: return 5;
    case kMeasureView: return 2;
    default: return currentMode;
    }
}

std::string BuildMainTitle(const char* productTitle, const InstrumentSlot (&slots)[kSlotCount])
{
    std::string title = productTitle;
    for (int k = 0; k < kSlotCount; ++k) {
        const InstrumentSlot& slot = slots[k];
        if (!slot.connected) continue;
        const char* interfaceName = slot.interfaceType == InterfaceLan   ? "LAN"
                                    : slot.interfaceType == InterfaceUsb ? "USB"
                                                                         : "SER";
        title += "     KZB" + std::to_string(k + 1) + ": " + interfaceName;
        const std::string identity(slot.identity, strnlen(slot.identity, sizeof slot.identity));
        if (identity.empty())
            title += ",Unknown Connection";
        else if (size_t comma = identity.find(','); comma != std::string::npos)
            title += identity.substr(comma);
    }
    return title;
}

namespace {

// The measure view's CLEAR LOG ends the present results (file, list and
// graphs) once the file to import has been read whole; the rows read are
// then reloaded into the views as a reloaded run would be.

void ImportCsvIntoViews(HWND window)
{
    HWND measure = GetMeasureWindow();
    int64_t lastRow = -1;
    // False when the operator wanted the present results saved first and
    // they were not: they stay, and nothing is imported.
    const auto clear = [measure] {
        if (measure) SendMessageA(measure, WM_COMMAND, kClearLogButton, 0);
        return ResultsUnsaved == 0;
    };
    // The file's heading has replaced the selections after the clear: the
    // views take its columns and traces as they reload the rows.
    if (ImportCsvLog(window, clear, &lastRow) == CsvImportOutcome::Imported) ReloadResultsIntoViews(window);
}

}  // namespace

void ReloadResultsIntoViews(HWND window)
{
    BuildMathsEngine();
    SetResultListColumns(FindControl(kResultsList), false);
    RefreshResultViews(true, false);
    int64_t lastRow = -1;
    if (ReloadResultsFile(window, ResultsFilePath, &lastRow))
        if (HWND measure = GetMeasureWindow())
            PostMessageA(measure, WM_COMMAND, kRowsReloadedCommand, static_cast<LPARAM>(lastRow));
}

bool HandleInstrumentCommand(WPARAM wParam, HWND window, LPARAM)
{
    const int id = LOWORD(wParam);
    switch (id) {
    case kHideSettingsButton: {
        SettingsPanelHidden = !SettingsPanelHidden;
        SetWindowTextA(FindControl(kHideSettingsButton), SettingsPanelHidden ? "SHOW SETTINGS" : "HIDE SETTINGS");
        LayoutMainViews(SettingsPanelHidden);
        return true;
    }
    case IDM_OPEN_CSV:
        if (DataMode != ModeRealTimeTable)
            ShowMessageBox(window, "Please select 'Log real time table' mode to read in a CSV file", kProductName,
                           MB_ICONINFORMATION);
        else
            ImportCsvIntoViews(window);
        return true;
    case IDM_SETTINGS:
        DialogBoxParamA(InstanceHandle, MAKEINTRESOURCEA(IDD_SETTINGS), window, SettingsDlgProc, 0);
        if (HWND measure = GetMeasureWindow()) SendMessageA(measure, WM_COMMAND, kRefreshViewCommand, 0);
        // The settings may change what the instruments return: every
        // selection goes out anew with the next run.
        for (MultilogRecord& record : MultilogRecords) record.resend = 1;
        return true;
    case IDM_ENTER: {
        // Enter during a manual run logs one row by hand, unless rows are
        // appended automatically.
        HWND autoAppend = FindControl(kAutoAppendCheck);
        const bool autoChecked = autoAppend && SendMessageA(autoAppend, BM_GETCHECK, 0, 0) == BST_CHECKED;
        if (RunState == RunLogging && DataMode == ModeManualLog && !autoChecked) PostControlCommand(kAppendButton);
        return true;
    }
    case kMainRefreshCommand:
        // The view buttons a data mode cannot show fall back to "REAL TIME".
        MeasureViewMode = UpdateConnectionControls(window, GatherControlInputs(false)).measureViewMode;
        return true;
    case kInstrument1Button:
    case kInstrument2Button:
    case kInstrument3Button:
    case kInstrument4Button:
        SelectInstrument(window, id);
        return true;
    case kReadKzbButton:
    case kSetUpKzbButton:
        TransferConfiguration(id == kReadKzbButton);
        return true;
    case kGroup1Button:
    case kGroup2Button:
        SelectGroup(window, id);
        return true;
    case IDM_CONNECTION:
        RunConnectionDialog(window);
        return true;
    case kMeasureView:
    case kScopeView:
    case kHarmonicsView:
    case kCaptureView:
        SwitchView(window, id);
        return true;
    case 32842:
        // Checked, not held: a recall in the dialog asks this window to read
        // the configuration (kReadKzbButton) while the dialog is still open.
        if (!IsSlotBusy(CurrentSlotIndex))
            DialogBoxParamA(InstanceHandle, MAKEINTRESOURCEA(IDD_PROGRAMS), window, ProgramsDlgProc, 0);
        return true;
    default:
        return false;
    }
}

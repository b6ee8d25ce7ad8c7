// The multilog selection dialog: it hands each action to the selection model
// and shows the model's state in its controls. Also the label panels and the
// two prompts.
#include "logging/multilog_dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/seams.h"
#include "base/strings.h"
#include "base/winutil.h"
#include "config/instrument_config.h"
#include "link/slots.h"
#include "logging/equation_store.h"
#include "logging/multilog_ids.h"
#include "logging/multilog_rules.h"
#include "logging/multilog_selection.h"
#include "logging/vlo_dialogs.h"
#include "logging/vlo_ids.h"

// The dialog edits two things for the shown slot, the selection model and a working copy of the
// caller's records, and after a change ShowModel brings the controls in line. OnInitDialog must
// fill both before a command arrives, because the handlers reach them through one State object
// that outlives the window. The caller's record for a slot is written only by
// CommitShownInstrument, which runs on OK and when the operator moves to another instrument. The
// panels are separate windows that keep their own data block, receive colours and box handles as
// WM_COMMAND messages, and draw each box's own text beside it.
int SelectionSlotIndex = 0;

namespace {
constexpr char kCaption[] = "Pellucor";
constexpr char kPanelClass[] = "QvTandrelPanelWClass";

HFONT CaptionFont = nullptr;
HFONT LabelFont = nullptr;

// Both arrays are indexed by panel number, the value PanelOfRow returns, so ids and colours must
// keep the same order.
const int kPanelIds[kSelectionPanelCount] = {IDC_ML_PANEL_LEFT,      IDC_ML_PANEL_PHPH,      IDC_ML_PANEL_THD,
                                             IDC_ML_PANEL_DEVIATION, IDC_ML_PANEL_IMPEDANCE, IDC_ML_PANEL_INTEGRATED};
const COLORREF kPanelColours[kSelectionPanelCount] = {RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 192, 255),
                                                      RGB(192, 255, 255), RGB(192, 255, 192), RGB(255, 224, 192)};

// The dialog's state; one dialog at a time, and the model (THD formula,
// integration notice) lives for the program's run.
struct DialogState {
    // The array handed over at WM_INITDIALOG. It is not owned here and must stay valid until the
    // dialog ends.
    MultilogRecord* caller = nullptr;
    // Accessory edits and loaded store records go into these copies first. Cancel drops them
    // simply by not copying them back, and the next opening overwrites them.
    MultilogRecord working[kMultilogSlotCount];
    SelectionModel model;

    // What the controls show now, so that only changes reach them.
    HWND boxWindows[kCatalogueRowCount] = {};
    SelectionModel::Box shownBoxes[kCatalogueRowCount] = {};
    // Item ids in row order. This and shownOutputs must match the rows really in the list
    // controls, because UpdateList deletes rows by their count.
    std::vector<int> shownSelected;
    std::vector<int> shownOutputs;
    // Set by EnableAccessoryControls for the shown slot and read by ShowAccessoryButtons, so it
    // must be current before ShowModel runs.
    bool accessoryAllowed = false;
    bool showing = false;  // list notifications caused by the dialog itself are ignored
    HBITMAP thdBitmap = nullptr;

    int scrollPosition = 0;
    int scrollMaximum = 0;
    // True while FitToScreen resizes the window, since SetWindowPos sends WM_SIZE straight back
    // into it.
    bool fitting = false;
};

DialogState& State()
{
    // Created on first use and never deleted, so no destructor runs for it at program exit.
    static DialogState* state = new DialogState;
    return *state;
}

// An index outside the slots falls back to slot 0, so -1 gives 0. Use this and not
// SelectionSlotIndex to index the per-slot arrays.
int ShownSlot() { return SelectionSlotIndex >= 0 && SelectionSlotIndex < kMultilogSlotCount ? SelectionSlotIndex : 0; }

HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }

// ---------------------------------------------------------------------------
// Showing the model

// Brings a list's rows from what it shows to ids: the rows after the common
// beginning are replaced, which makes the usual append or removal cheap.
void UpdateList(HWND list, std::vector<int>& shown, const std::vector<int>& ids,
                const std::function<std::string(int)>& rowText)
{
    // With shown {5, 8, 9} and ids {5, 9}, same stops at 1: rows 2 and 1 are deleted and 9 is
    // appended. Only ids are compared, so a row whose id stays in place keeps its old text.
    size_t same = 0;
    while (same < shown.size() && same < ids.size() && shown[same] == ids[same]) ++same;
    if (same == shown.size() && same == ids.size()) return;
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    // Deleting from the bottom keeps the indexes of the rows still to be deleted valid.
    for (size_t row = shown.size(); row > same; --row) ListView_DeleteItem(list, static_cast<int>(row - 1));
    for (size_t row = same; row < ids.size(); ++row) AppendListViewRow(list, rowText(ids[row]).c_str(), ids[row], false);
    // Turning redraw back on does not repaint what changed meanwhile, hence the InvalidateRect
    // that follows.
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    shown = ids;
}

void ShowSelectedRow(HWND list, int selected)
{
    // Passing -1 matches no row, so it clears the selection and focus from the whole list and
    // scrolls nothing.
    const int count = ListView_GetItemCount(list);
    for (int i = 0; i < count; ++i) {
        const UINT state = i == selected ? LVIS_SELECTED | LVIS_FOCUSED : 0;
        // Writing only states that differ avoids needless repainting and change notifications.
        if ((ListView_GetItemState(list, i, LVIS_SELECTED | LVIS_FOCUSED)) != state)
            ListView_SetItemState(list, i, state, LVIS_SELECTED | LVIS_FOCUSED);
    }
    if (selected >= 0) ListView_EnsureVisible(list, selected, FALSE);
}

void ShowLists(HWND dialog, bool rebuild)
{
    DialogState& s = State();
    const SelectionModel& m = s.model;
    const int conversion = m.Instrument().conversion;
    HWND selectedList = Item(dialog, IDC_ML_SELECTED_LIST);
    HWND outputList = Item(dialog, IDC_ML_VLO_OUTPUT_LIST);
    // Row texts depend on the instrument's conversion and on the output definitions, which
    // UpdateList does not compare. Emptying the lists and their remembered ids together forces
    // each row to be written again.
    if (rebuild) {
        ClearListView(selectedList);
        ClearListView(outputList);
        s.shownSelected.clear();
        s.shownOutputs.clear();
    }
    UpdateList(selectedList, s.shownSelected, m.selected.ids, [conversion](int id) {
        const RowTexts texts = SelectedItemTexts(id, conversion);
        return texts.function + "\t" + texts.channel;
    });
    const MultilogRecord& working = s.working[ShownSlot()];
    UpdateList(outputList, s.shownOutputs, m.outputs.ids, [&working, conversion](int id) {
        // The output's number is its id less the base: kVloOutputCodeBase + 3 reads outputs[3].
        // Number 0 and numbers past the table give an empty row instead of an out-of-range read.
        const int n = id - kVloOutputCodeBase;
        const RowTexts texts =
            n > 0 && n < kVloDefinitionCount ? OutputRowTexts(working.outputs[n], conversion) : RowTexts{};
        return texts.function + "\t" + texts.channel;
    });
    // Selection is set after both lists have their final rows, because deleting and adding rows
    // would shift or lose it.
    ShowSelectedRow(selectedList, m.selected.selected);
    ShowSelectedRow(outputList, m.outputs.selected);
}

void ShowAccessoryButtons(HWND dialog)
{
    const DialogState& s = State();
    const SelectionModel& m = s.model;
    bool sourceSelected = false;
    // The selection may be -1 when no row is chosen, so both ends are checked before ids is
    // indexed.
    if (m.selected.selected >= 0 && m.selected.selected < m.selected.Count()) {
        const int id = m.selected.ids[m.selected.selected];
        // Only a catalogue row or a VLO input can drive an output; with another kind of item
        // selected the add button stays disabled.
        sourceSelected = SelectionModel::RowOfId(id) >= 0 || IsVloInputCode(id);
    }
    const bool outputSelected = m.outputs.selected >= 0 && m.outputs.selected < m.outputs.Count();
    EnableWindow(Item(dialog, IDC_ML_ADD_VLO_OUTPUT), s.accessoryAllowed && sourceSelected);
    EnableWindow(Item(dialog, IDC_ML_VLO_REMOVE), s.accessoryAllowed && outputSelected);
}

void ShowThdButton(HWND dialog)
{
    const SelectionModel& m = State().model;
    HWND button = Item(dialog, IDC_ML_THD);
    SetWindowTextA(button, m.seriesThd ? "Series" : "Difference");
    ShowWindow(button, m.thdButtonVisible ? SW_SHOW : SW_HIDE);
}

// Brings the controls in line with the model; with force every box is set.
void ShowModel(HWND dialog, bool force = false)
{
    DialogState& s = State();
    // Changing a row's state sends LVN_ITEMCHANGED before the call returns. Without this flag
    // OnListNotify would write the half-updated list's selection back into the model.
    s.showing = true;
    for (int n = 0; n < kCatalogueRowCount; ++n) {
        const SelectionModel::Box& box = s.model.BoxAt(n);
        HWND window = s.boxWindows[n];
        // A row may have no box for this instrument or no window in the dialog; either way there
        // is nothing to set.
        if (!box.present || !window) continue;
        SelectionModel::Box& shown = s.shownBoxes[n];
        if (force || shown.enabled != box.enabled) EnableWindow(window, box.enabled);
        if (force || shown.checked != box.checked)
            SendMessageA(window, BM_SETCHECK, box.checked ? BST_CHECKED : BST_UNCHECKED, 0);
        // Recorded after the control is set, so the next unforced call touches only boxes that
        // differ from this.
        shown = box;
    }
    ShowLists(dialog, force);
    ShowThdButton(dialog);
    ShowAccessoryButtons(dialog);
    s.showing = false;
}

// ---------------------------------------------------------------------------
// Opening and the instrument shown

void ShowInstrumentTitle(HWND dialog)
{
    SetWindowTextA(dialog, SelectionTitle(ShownSlot()).c_str());
    SetDlgItemTextA(dialog, IDC_ML_CAPTION, InstrumentCaption(ShownSlot()).c_str());
}

// The accessory's controls serve only the series that take the accessory.
void EnableAccessoryControls(HWND dialog)
{
    const uint32_t series = InstrumentSlots[ShownSlot()].seriesCode;
    // The two buttons that also depend on a selected row are left to ShowAccessoryButtons, which
    // combines this answer with the selection.
    State().accessoryAllowed = series == SeriesKzb65 || series == SeriesKzb68 || series == SeriesKzb64;
    for (int id : {IDC_ML_ADD_VLO_INPUT, IDC_ML_VLO_OUTPUT_LABEL, IDC_ML_VLO_OUTPUT_LIST})
        EnableWindow(Item(dialog, id), State().accessoryAllowed);
}

// Labels the first column's boxes by the shown instrument and, when the
// dialog opens, hands each to the panel that draws its label.
void LabelFirstColumn(HWND dialog, bool handOut)
{
    const int conversion = State().model.Instrument().conversion;
    for (int n = 0; n < kCatalogueRowCount; ++n) {
        const CatalogueRow row = GetCatalogueRow(n);
        const int functionIndex = static_cast<int>(row.functionIndex);
        const bool mechanical = functionIndex >= 52 && functionIndex <= 55;
        // A box belongs to the first column when its phase is PhasePh1. Functions 52 to 55 count
        // with PhaseNeu1 as well.
        if (row.phase != PhasePh1 && !(mechanical && row.phase == PhaseNeu1)) continue;
        HWND box = State().boxWindows[n];
        if (!box) continue;
        SetWindowTextA(box, FunctionLabel(functionIndex, conversion).c_str());
        // Boxes are handed out once per dialog. A panel adds each handle without looking for
        // duplicates, so a second round would list the same box twice. Later label changes need no
        // handing out, because the panel reads the box's text when it paints.
        if (!handOut) continue;
        HWND panel = Item(dialog, kPanelIds[PanelOfRow(functionIndex, static_cast<int>(row.group))]);
        SendMessageA(panel, WM_COMMAND, kPanelAddChild, reinterpret_cast<LPARAM>(box));
    }
}

int AskThdFormula(HWND dialog)
{
    // Gives 1 for the series formula and 0 for the difference formula or a cancelled prompt, as
    // ThdSelectDlgProc ends it. DialogBoxParamA itself gives -1 if the prompt cannot be created.
    return static_cast<int>(DialogBoxParamA(reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE)),
                                            MAKEINTRESOURCEA(IDD_THD_SELECT), dialog, ThdSelectDlgProc, 0));
}

void OnInitDialog(HWND dialog, MultilogRecord* records)
{
    DialogState& s = State();
    s.caller = records;
    // Posted, not sent, so that FitToScreen measures the window after this set-up has finished.
    PostMessageA(dialog, WM_SIZE, 0, 0);
    OpenMultilogStore();
    BuildSelectionMenu(dialog);

    SelectionModel& m = s.model;
    m.owner = dialog;
    // The callback captures this window's handle, so it is valid only while the dialog exists;
    // WM_DESTROY clears it again.
    m.askThdFormula = [dialog] { return AskThdFormula(dialog); };
    m.SetInstrument(DescribeSelectionInstrument(ShownSlot()));
    ShowInstrumentTitle(dialog);
    if (CaptionFont) SendMessageA(Item(dialog, IDC_ML_CAPTION), WM_SETFONT, reinterpret_cast<WPARAM>(CaptionFont), 0);

    for (int p = 0; p < kSelectionPanelCount; ++p) {
        HWND panel = Item(dialog, kPanelIds[p]);
        SendMessageA(panel, WM_COMMAND, kPanelSetBackground, static_cast<LPARAM>(kPanelColours[p]));
        if (LabelFont) SendMessageA(panel, WM_SETFONT, reinterpret_cast<WPARAM>(LabelFont), FALSE);
    }
    // Must run after SetInstrument and before LabelFirstColumn, which takes its windows from here.
    // A null entry makes LabelFirstColumn and ShowModel pass over the row.
    for (int n = 0; n < kCatalogueRowCount; ++n)
        s.boxWindows[n] = m.BoxAt(n).present ? Item(dialog, static_cast<int>(GetCatalogueRow(n).id)) : nullptr;
    LabelFirstColumn(dialog, true);
    // A report list needs its columns before rows with two texts can be added, so this precedes
    // the first ShowModel.
    AddTwoListViewColumns(Item(dialog, IDC_ML_SELECTED_LIST), "Function", "Channel", 75);
    AddTwoListViewColumns(Item(dialog, IDC_ML_VLO_OUTPUT_LIST), "Function", "Output", 75);

    s.thdBitmap = static_cast<HBITMAP>(LoadImageA(reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE)),
                                                  MAKEINTRESOURCEA(IDB_THD), IMAGE_BITMAP, 0, 0, 0));
    // The button does not take ownership of the bitmap, so its handle is kept for deletion at
    // WM_DESTROY.
    SendMessageA(Item(dialog, IDC_ML_THD), BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(s.thdBitmap));

    const MultilogRecord& shown = records[ShownSlot()];
    // Null is passed because the working copies are not filled yet: they still hold the records of
    // the previous opening until the memcpy below.
    m.Reset(nullptr);
    m.TakeThdFormulaOf(shown);
    m.Restore(shown);
    if (shown.equationEditor) ShowWindow(Item(dialog, IDC_ML_MATHS), SW_HIDE);
    m.ApplySumEfficiencyAvailability();
    EnableAccessoryControls(dialog);
    // Copies every slot at once, so records must point to kMultilogSlotCount elements. Outputs
    // without a source are dropped after this, from the copy, and the caller's record keeps them
    // until a commit.
    std::memcpy(s.working, records, sizeof s.working);
    m.DropOutputsWithoutSource(s.working[ShownSlot()]);
    s.scrollPosition = s.scrollMaximum = 0;
    // Forced, because the remembered boxes and rows may come from an earlier opening while these
    // controls are new and show nothing of the model.
    ShowModel(dialog, true);
}

// ---------------------------------------------------------------------------
// Commands

void ShowIntegratorMismatch(HWND dialog) { ShowMessageBox(dialog, "Integrator functions do not match", kCaption, MB_OK); }

// Commits the shown instrument's list and accessory definitions into its
// caller's record, marked for sending and stored; false when the
// integrator check refuses them. The list is committed into a copy first:
// a refused list never reaches the live record, so that Cancel after the
// refusal leaves the record as it was (a half-made list without its resend
// flag would have the next run file the old values under the new items).
bool CommitShownInstrument(HWND dialog)
{
    DialogState& s = State();
    const int shown = ShownSlot();
    // Starting from the caller's record keeps the fields that neither the definitions nor the
    // model's commit replace.
    auto committed = std::make_unique<MultilogRecord>(s.caller[shown]);
    CopyAccessoryDefinitions(s.working[shown], *committed);
    s.model.Commit(*committed);
    if (!IntegratorsMatch(*committed)) {
        ShowIntegratorMismatch(dialog);
        return false;
    }
    // Marked for sending, named for its instrument and kept as that
    // instrument's store record.
    WriteCurrentRecord(shown, *committed);
    s.caller[shown] = *committed;
    return true;
}

void SwitchInstrument(HWND dialog, bool forward)
{
    DialogState& s = State();
    bool connected[kMultilogSlotCount];
    for (int k = 0; k < kMultilogSlotCount; ++k) connected[k] = InstrumentSlots[k].connected != 0;
    const int shown = ShownSlot();
    const int target = SwitchTarget(shown, forward, connected);
    // A negative target means there is no instrument to move to. Returning before the commit
    // leaves the caller's record untouched.
    if (target < 0) return;

    // A refusal keeps the operator on the present instrument. Once this succeeds the change is in
    // the caller's record, and a later Cancel does not take it back.
    if (!CommitShownInstrument(dialog)) return;

    // Set before the calls below, since the title, the accessory controls and the lists find their
    // slot through ShownSlot.
    SelectionSlotIndex = target;
    SelectionModel& m = s.model;
    m.SetInstrument(DescribeSelectionInstrument(target));
    m.Reset(&s.working[target]);
    m.Restore(s.caller[target]);
    // Comes after Reset, which is given this same working copy, so that the caller's definitions
    // are the ones that stand. ShowOutputDefinitions and the dropping of outputs then work on
    // those definitions.
    CopyAccessoryDefinitions(s.caller[target], s.working[target]);
    m.ShowOutputDefinitions(s.working[target]);
    m.DropOutputsWithoutSource(s.working[target]);
    EnableAccessoryControls(dialog);
    ShowInstrumentTitle(dialog);
    LabelFirstColumn(dialog, false);
    // Forced because the same ids can carry other texts and states on the new instrument.
    ShowModel(dialog, true);
    InvalidateRect(dialog, nullptr, TRUE);
}

// Only the shown instrument is committed here. Every other caller record is
// either as the caller gave it or as committed when the operator left that
// instrument, definitions and counts together; its working copy adds
// nothing, and its counts there are stale (only a commit recounts them), so
// copying them back would make the record ask for values the list does not
// return.
void Confirm(HWND dialog)
{
    if (!CommitShownInstrument(dialog)) return;
    // Ends with 1 where Cancel ends with 2, which is how the code that opened the dialog can tell
    // them apart.
    EndDialog(dialog, 1);
}

// What the store menu says when multilog3.dat cannot be read or written:
// what failed, then the file and what became of it.
std::string StoreFailureText(const std::string& what, const char* problem)
{
    return StringPrintf("%s\n\n%s\n%s", what.c_str(), MultilogStorePath, problem);
}

void LoadStoreRecord(HWND dialog, int number)
{
    // Without a store file there is nothing to load, and the command ends without a message.
    if (!FileExists(MultilogStorePath)) return;
    DialogState& s = State();
    MultilogRecord& working = s.working[ShownSlot()];
    MultilogRecord loaded{};
    // The loaded record replaces the whole working record further down, so it is given the working
    // record's slot beforehand.
    loaded.slot = working.slot;
    bool opened = false;
    ReadMultilogRecord(number, loaded, true, &opened);
    if (!opened) {
        // Nothing was read: the list shown stays as it is.
        ShowMessageBox(dialog,
                       StoreFailureText("The stored selection could not be loaded; the selection shown is kept.",
                                        "could not be opened: it may be in use by another program.")
                           .c_str(),
                       kCaption, MB_ICONEXCLAMATION);
        return;
    }
    // Reset works on the old working record and must come before the assignment. The other way
    // round it would be applied to the definitions just loaded. The caller's record does not
    // change here; that waits for the next commit.
    s.model.Reset(&working);
    working = loaded;
    s.model.TakeThdFormulaOf(loaded);
    s.model.Restore(loaded);
    s.model.DropOutputsWithoutSource(working);
    ShowModel(dialog);
}

void SaveStoreRecord(HWND dialog, int number)
{
    if (!FileExists(MultilogStorePath)) return;
    char name[kMultilogNameSize] = "";
    // The name buffer serves both ways: the record's present name is offered for editing, and
    // SelectionNameDlgProc overwrites it when the operator presses OK.
    ReadMultilogRecordName(number, name);
    const INT_PTR answer =
        DialogBoxParamA(reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE)),
                        MAKEINTRESOURCEA(IDD_SELECTION_NAME), dialog, SelectionNameDlgProc, reinterpret_cast<LPARAM>(name));
    if (answer != IDOK) return;
    DialogState& s = State();
    // The list is committed into a separate copy, so saving to the store changes neither the
    // working record nor the caller's.
    MultilogRecord stored = s.working[ShownSlot()];
    SetMultilogRecordName(stored, name);
    s.model.Commit(stored);
    if (!WriteMultilogRecord(number, stored)) {
        ShowMessageBox(dialog,
                       StoreFailureText(StringPrintf("The current multilog setup could not be saved as: \n%s",
                                                     stored.name),
                                        "could not be written: it may be read-only or in use by another program.")
                           .c_str(),
                       "Save Failed", MB_ICONEXCLAMATION);
        return;
    }
    BuildSelectionMenu(dialog);
    ShowMessageBox(dialog, StringPrintf("The current multilog setup has been saved as: \n%s", stored.name).c_str(),
                   "Save Complete", MB_ICONINFORMATION);
}

void PickEquation(HWND dialog)
{
    SelectionModel& m = State().model;
    if (CountEquations() == 0) {
        ShowMessageBox(dialog,
                       "There are no equations stored yet.\n\nYou can add/edit equations from the main window "
                       "Configure menu.",
                       kCaption, MB_ICONINFORMATION);
        return;
    }
    // Asked before the equation list opens, so that the operator does not choose an equation that
    // cannot be added.
    if (m.RefuseWhenFull()) return;
    int chosen = -1;
    const INT_PTR end =
        DialogBoxParamA(reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE)),
                        MAKEINTRESOURCEA(IDD_EQUATION_LIST), dialog, EquationListDlgProc, reinterpret_cast<LPARAM>(&chosen));
    // The list dialog writes its choice through the pointer. Both the load result and a choice of
    // 0 or more are required, so closing it otherwise adds nothing. Choice 3 becomes item
    // kEquationCodeBase + 3.
    if (end == IDC_EQUATION_LOAD && chosen >= 0) m.AppendItem(kEquationCodeBase + chosen);
    ShowModel(dialog);
}

HINSTANCE InstanceOf(HWND dialog) { return reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE)); }

// The accessory's dialogs need a unit chosen first; false when none is.
bool AccessoryChosen(HWND dialog, VloDialogBlock& block)
{
    // Read afresh at each call, because the unit prompt may change the parameter between the two.
    // A slot without a configuration counts as 0, that is, no unit chosen.
    auto device = [&] {
        instrument_config* config = SlotConfigs[block.slot];
        return config ? config->GetParameterInfo(kDeviceParameter).value : 0;
    };
    if (device() < 2)
        DialogBoxParamA(InstanceOf(dialog), MAKEINTRESOURCEA(IDD_VLO_UNIT), dialog, VloUnitSelectDlgProc,
                        reinterpret_cast<LPARAM>(&block));
    // The parameter decides, not the prompt's result, so a prompt closed without a choice gives
    // false.
    return device() >= 2;
}

void AddVloInput(HWND dialog)
{
    DialogState& s = State();
    MultilogRecord& working = s.working[ShownSlot()];
    // The block carries a pointer to the working record, so the accessory's dialogs work on the
    // definitions in place, and the caller's record stays out of reach.
    VloDialogBlock block{dialog, &working, ShownSlot()};
    if (!AccessoryChosen(dialog, block)) return;
    const INT_PTR result = DialogBoxParamA(InstanceOf(dialog), MAKEINTRESOURCEA(IDD_VLO_INPUT), dialog,
                                           VloInputDlgProc, reinterpret_cast<LPARAM>(&block));
    // Zero means nothing changed. Any other result marks the record for sending, but only a
    // positive one, the input's number, adds an item: 3 appends kVloInputCodeBase + 3.
    if (result == 0) return;
    working.resend = 1;
    if (result > 0) s.model.AppendItem(kVloInputCodeBase + static_cast<int>(result));
    ShowModel(dialog);
}

void AddVloOutput(HWND dialog)
{
    DialogState& s = State();
    SelectionModel& m = s.model;
    MultilogRecord& working = s.working[ShownSlot()];
    VloDialogBlock block{dialog, &working, ShownSlot()};
    if (!AccessoryChosen(dialog, block)) return;
    // Checked again after the unit prompt, and before ids is indexed with the selection.
    if (m.selected.selected < 0 || m.selected.selected >= m.selected.Count()) {
        ShowMessageBox(dialog, "You must select an already added Multilog or VLO Input to add an VLO output\n",
                       "Invalid selection", MB_OK);
        return;
    }
    block.conversion = m.Instrument().conversion;
    const int id = m.selected.ids[m.selected.selected];
    int functionIndex = 0, group = 0;
    GetCatalogueEntry(id, &block.sourceCode, &block.sourcePhase, &functionIndex, &group);
    // Looked up before the dialog opens, because the dialog may change the definitions that show
    // which output this source drives.
    const int old = FindDrivenOutput(working, block.sourceCode, block.sourcePhase);
    const INT_PTR result = DialogBoxParamA(InstanceOf(dialog), MAKEINTRESOURCEA(IDD_VLO_OUTPUT), dialog,
                                           VloOutputDlgProc, reinterpret_cast<LPARAM>(&block));
    if (result == 0) return;
    // The sign is only a flag and the size is the item code: both kVloOutputCodeBase + 4 and its
    // negative give n = 4.
    const int n = static_cast<int>(result < 0 ? -result : result) - kVloOutputCodeBase;
    working.resend = 1;
    // A negative result can move the source to another output. If it drove output 2 and now drives
    // 4, the rows of 2 leave both lists; if the number is unchanged, nothing is removed.
    if (result < 0 && old != 0 && old != n) {
        m.outputs.Remove(kVloOutputCodeBase + old);
        m.selected.Remove(kVloOutputCodeBase + old);
    }
    // The output may be listed already when an existing definition was edited, so it is appended
    // only if absent.
    if (!m.outputs.Contains(kVloOutputCodeBase + n)) m.outputs.Append(kVloOutputCodeBase + n);
    // The definition's display flag decides whether the output is also an item of the multilog
    // list. Clearing it in the dialog takes the item out again.
    if (working.outputs[n].display) {
        if (!m.selected.Contains(kVloOutputCodeBase + n)) m.AppendItem(kVloOutputCodeBase + n);
    } else {
        m.selected.Remove(kVloOutputCodeBase + n);
    }
    ShowModel(dialog);
}

void Clear(HWND dialog)
{
    State().model.Reset(&State().working[ShownSlot()]);
    ShowModel(dialog);
}

INT_PTR OnCommand(HWND dialog, WPARAM wParam)
{
    DialogState& s = State();
    SelectionModel& m = s.model;
    const int id = LOWORD(wParam);
    // Box control ids are the catalogue ids themselves, so one lookup recognises every box. It
    // comes before the store menu and the buttons.
    if (const int row = SelectionModel::RowOfId(id); row >= 0 && m.BoxAt(row).present) {
        if (HIWORD(wParam) != BN_CLICKED) return FALSE;
        const bool ticked = IsDlgButtonChecked(dialog, id) == BST_CHECKED;
        // Recording what the control shows now lets ShowModel notice a tick the model did not
        // accept and set the box back.
        s.shownBoxes[row].checked = ticked;  // the box ticks itself
        // The clear is posted, so it runs as a command of its own after this click has been shown.
        if (m.Click(id, ticked, &s.working[ShownSlot()]) == SelectionModel::After::Clear)
            PostMessageA(dialog, WM_COMMAND, IDC_ML_CLEAR, 0);
        ShowModel(dialog);
        return TRUE;
    }
    if (const StoreCommand command = DecodeStoreCommand(id); command.kind != StoreCommand::None) {
        if (command.kind == StoreCommand::Load)
            LoadStoreRecord(dialog, command.record);
        else
            SaveStoreRecord(dialog, command.record);
        return TRUE;
    }
    switch (id) {
    case IDC_ML_PREVIOUS:
    case IDC_ML_NEXT:
        SwitchInstrument(dialog, id == IDC_ML_NEXT);
        return TRUE;
    case IDC_ML_CLEAR:
        Clear(dialog);
        return TRUE;
    case IDC_ML_REMOVE:
        if (m.RemoveSelected(s.working[ShownSlot()]) == SelectionModel::After::Clear)
            Clear(dialog);
        else
            ShowModel(dialog);
        return TRUE;
    case IDC_ML_UP:
        m.MoveUp();
        ShowModel(dialog);
        return TRUE;
    case IDC_ML_DOWN:
        m.MoveDown();
        ShowModel(dialog);
        return TRUE;
    case IDC_ML_MATHS:
        PickEquation(dialog);
        return TRUE;
    case IDC_ML_THD:
        m.ToggleThdFormula();
        ShowModel(dialog);
        return TRUE;
    case IDC_ML_VLO_REMOVE:
        m.RemoveSelectedOutput(s.working[ShownSlot()]);
        ShowModel(dialog);
        return TRUE;
    case IDC_ML_ADD_VLO_INPUT:
        AddVloInput(dialog);
        return TRUE;
    case IDC_ML_ADD_VLO_OUTPUT:
        AddVloOutput(dialog);
        return TRUE;
    case IDOK:
        Confirm(dialog);
        return TRUE;
    case IDCANCEL:
        // Working copies are left behind unused. Instruments already left through Previous or Next
        // keep what was committed for them.
        EndDialog(dialog, 2);
        return TRUE;
    default:
        return FALSE;
    }
}

// The operator's choice of row in either list.
void OnListNotify(HWND dialog, const NMHDR* header)
{
    DialogState& s = State();
    if (s.showing || header->code != LVN_ITEMCHANGED) return;
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
    // The exclusive-or leaves the bits that changed, so a notification about focus alone is passed
    // over.
    if (!((change->uNewState ^ change->uOldState) & LVIS_SELECTED)) return;
    // Moving from row 2 to row 5 sends separate notifications for losing and gaining the
    // selection. Asking the list for its selected row, not the notified one, ends at 5 and gives
    // -1 when none is left.
    const int selected = ListView_GetNextItem(header->hwndFrom, -1, LVNI_SELECTED);
    if (header->idFrom == IDC_ML_SELECTED_LIST)
        s.model.selected.selected = selected;
    else if (header->idFrom == IDC_ML_VLO_OUTPUT_LIST)
        s.model.outputs.selected = selected;
    // The list already shows the operator's choice, so only the buttons that depend on it are
    // refreshed.
    ShowAccessoryButtons(dialog);
}

// ---------------------------------------------------------------------------
// Fitting to the screen and scrolling

void FitToScreen(HWND dialog)
{
    DialogState& s = State();
    if (s.fitting) return;
    RECT work{}, window{}, client{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(dialog, &window);
    GetClientRect(dialog, &client);
    const int workHeight = work.bottom - work.top;
    const int windowHeight = window.bottom - window.top;
    // A window that already fits is neither moved nor given a scroll bar. This also ends later
    // WM_SIZE calls once the fitted size lies within the work area.
    if (windowHeight <= workHeight && window.right - window.left <= work.right - work.left) return;
    s.fitting = true;
    int width = window.right - window.left;
    int height = windowHeight;
    // With a work height of 700 and a client height of 900 the ratio is below 1, so the window
    // gets a scroll bar and height 700. The scroll range then becomes 900 - 700 + 100 = 300.
    if (client.bottom > 0 && static_cast<double>(workHeight) / client.bottom < 1.0) {
        SetWindowLongPtrA(dialog, GWL_STYLE, GetWindowLongPtrA(dialog, GWL_STYLE) | WS_VSCROLL);
        width = client.right + 16;
        height = workHeight;
    }
    // The window moves to the top left corner. SWP_FRAMECHANGED is needed for the added WS_VSCROLL
    // style to take effect.
    SetWindowPos(dialog, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    s.scrollMaximum = std::max(0, static_cast<int>(client.bottom) - height + 100);
    s.scrollPosition = 0;
    SetScrollRange(dialog, SB_VERT, 0, s.scrollMaximum, TRUE);
    s.fitting = false;
}

void Scroll(HWND dialog, int bar, WPARAM wParam)
{
    DialogState& s = State();
    const int step = bar == SB_VERT ? 25 : 1;
    int minimum = 0, maximum = 0;
    GetScrollRange(dialog, bar, &minimum, &maximum);
    int position = GetScrollPos(dialog, bar);
    switch (LOWORD(wParam)) {
    case SB_LINEUP:
    case SB_PAGEUP: position -= step; break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN: position += step; break;
    case SB_THUMBTRACK:
    // The message carries only 16 bits of position, so thumb scrolling can reach no further than
    // 65535.
    case SB_THUMBPOSITION: position = HIWORD(wParam); break;
    default: return;
    }
    // Stops a step at the end of the range: 290 + 25 with a maximum of 300 gives 300. The next
    // step down then leaves the position unchanged and returns below.
    position = std::clamp(position, minimum, maximum);
    const int old = GetScrollPos(dialog, bar);
    if (position == old) return;
    SetScrollPos(dialog, bar, position, TRUE);
    if (bar == SB_VERT) s.scrollPosition = position;
    const int dx = bar == SB_HORZ ? old - position : 0;
    // The contents move against the scroll position: going from 50 to 75 gives dy = -25, which
    // moves them up. SW_SCROLLCHILDREN makes the controls move with the background.
    const int dy = bar == SB_VERT ? old - position : 0;
    ScrollWindowEx(dialog, dx, dy, nullptr, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
}

}  // namespace

// Call this before the dialog opens, since OnInitDialog reads the fonts once; a null font leaves
// the control's own. The handles are not copied or deleted here, so they must outlive the windows
// that use them.
void SetSelectionDialogFonts(HFONT captionFont, HFONT labelFont)
{
    CaptionFont = captionFont;
    LabelFont = labelFont;
}

INT_PTR CALLBACK MultilogSelectionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        // The creation parameter must be an array of kMultilogSlotCount records, not a single
        // record.
        OnInitDialog(dialog, reinterpret_cast<MultilogRecord*>(lParam));
        return TRUE;
    case WM_COMMAND:
        return OnCommand(dialog, wParam);
    case WM_NOTIFY:
        OnListNotify(dialog, reinterpret_cast<const NMHDR*>(lParam));
        return FALSE;
    case WM_SIZE:
        FitToScreen(dialog);
        return TRUE;
    case WM_VSCROLL:
        Scroll(dialog, SB_VERT, wParam);
        return TRUE;
    case WM_HSCROLL:
        Scroll(dialog, SB_HORZ, wParam);
        return TRUE;
    case WM_DESTROY: {
        DialogState& s = State();
        if (s.thdBitmap) DeleteObject(s.thdBitmap);
        s.thdBitmap = nullptr;
        // The model outlives the window, so its handle and the callback that captured it are
        // cleared to keep either from being used after the window is gone.
        s.model.owner = nullptr;
        s.model.askThdFormula = nullptr;
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// ---------------------------------------------------------------------------
// Prompts

INT_PTR CALLBACK SelectionNameDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        // Keeps the caller's buffer for the OK command. It must hold kMultilogNameSize characters
        // and is written only on OK, so Cancel leaves the old name in it.
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        const char* name = reinterpret_cast<const char*>(lParam);
        // The length is bounded, so a name that fills its buffer without a terminator is still
        // read only up to the limit.
        const std::string offered = name ? std::string(name, strnlen(name, kSelectionNameMaxChars)) : std::string();
        SendDlgItemMessageA(dialog, IDC_NAME_EDIT, EM_LIMITTEXT, kSelectionNameMaxChars, 0);
        SetDlgItemTextA(dialog, IDC_NAME_EDIT, offered.c_str());
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            char text[kSelectionNameMaxChars + 1] = "";
            GetDlgItemTextA(dialog, IDC_NAME_EDIT, text, sizeof text);
            // An empty name leaves the prompt open for another try.
            if (!text[0]) {
                ShowMessageBox(dialog, "Please enter a name for the configuration", kCaption, MB_ICONINFORMATION);
                return TRUE;
            }
            if (auto* name = reinterpret_cast<char*>(GetWindowLongPtrA(dialog, DWLP_USER)))
                CopyBounded(name, kMultilogNameSize, text);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK ThdSelectDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) return TRUE;
    if (message != WM_COMMAND) return FALSE;
    switch (LOWORD(wParam)) {
    case IDC_THD_SERIES:
        EndDialog(dialog, 1);
        return TRUE;
    case IDC_THD_DIFFERENCE:
    // Closing the prompt counts as choosing the difference formula, since both give 0.
    case IDCANCEL:
        EndDialog(dialog, 0);
        return TRUE;
    default:
        return FALSE;
    }
}

// ---------------------------------------------------------------------------
// Panels

void RegisterPanelClass(HINSTANCE instance)
{
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = PanelWndProc;
    // The data block's address: a pointer, 8 bytes in a 64-bit program.
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // This brush does not show while the panel answers WM_ERASEBKGND itself; PaintPanel fills the
    // area with the panel's own colour.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNSHADOW + 1);
    wc.lpszClassName = kPanelClass;
    RegisterClassExA(&wc);
}

const PanelData* GetPanelData(HWND panel)
{
    char name[64] = "";
    // The class is checked first because another class's extra bytes, if it has any, would not
    // hold a PanelData pointer. The result belongs to the window and is valid only until that
    // window is destroyed.
    if (!GetClassNameA(panel, name, sizeof name) || std::strcmp(name, kPanelClass) != 0) return nullptr;
    return reinterpret_cast<const PanelData*>(GetWindowLongPtrA(panel, 0));
}

namespace {
void PaintPanel(HWND window, PanelData& data)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client{};
    GetClientRect(window, &client);
    HBRUSH brush = CreateSolidBrush(data.background);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(dc, data.font);
    for (HWND child : data.children) {
        // Handles are stored from the front without gaps, so the first null ends the list.
        if (!child) break;
        char text[kMultilogNameSize] = "";
        // Holding back 2 leaves room for the two spaces: with a buffer of 32, at most 29
        // characters are read, and 29 + 2 + the terminator is 32.
        GetWindowTextA(child, text, sizeof text - 2);
        std::strcat(text, "  ");
        RECT place{};
        GetWindowRect(child, &place);
        // The child's rectangle is in screen coordinates and is turned into the panel's before
        // drawing.
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
        // The label takes the strip from the panel's left edge to the box. A child at left 120,
        // top 40, bottom 56 gives 0 to 120 by 38 to 56, and the right-aligned text ends two spaces
        // before the box.
        RECT box{0, place.top - 2, place.left, place.bottom};
        DrawTextA(dc, text, -1, &box, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    }
    // The old font goes back before EndPaint releases the context; the panel's font is only
    // borrowed and is not deleted.
    SelectObject(dc, oldFont);
    EndPaint(window, &paint);
}
}  // namespace

LRESULT CALLBACK PanelWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null before WM_NCCREATE and after WM_NCDESTROY. Windows can send messages outside that span,
    // so the cases that use the block check it first.
    auto* data = reinterpret_cast<PanelData*>(GetWindowLongPtrA(window, 0));
    switch (message) {
    case WM_NCCREATE: {
        auto* block = new PanelData{};
        block->background = GetSysColor(COLOR_WINDOW);
        block->font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        block->window = window;
        SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(block));
        return DefWindowProcA(window, message, wParam, lParam);
    }
    case WM_NCDESTROY:
        // The pointer is cleared before the block is freed, so a later message finds null and not
        // freed memory.
        SetWindowLongPtrA(window, 0, 0);
        delete data;
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_COMMAND:
        if (!data) return 0;
        if (LOWORD(wParam) == kPanelSetBackground) {
            data->background = static_cast<COLORREF>(lParam);
            InvalidateRect(window, nullptr, TRUE);
        } else if (LOWORD(wParam) == kPanelAddChild) {
            // The handle goes into the first free place, which keeps the order of handing out for
            // painting. When no place is free it is not kept.
            for (HWND& child : data->children)
                if (!child) {
                    child = reinterpret_cast<HWND>(lParam);
                    break;
                }
        }
        return 0;
    case WM_SETFONT:
        // The panel borrows the font and asks for no repaint, so the new font shows at the next
        // painting.
        if (data) data->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_ERASEBKGND:
        // Reports the background as erased, which avoids flicker, because PaintPanel fills the
        // whole client area itself.
        return 1;
    case WM_PAINT:
        // Without a data block the default procedure handles the message, which also validates the
        // area so that WM_PAINT does not keep coming.
        if (!data) break;
        PaintPanel(window, *data);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

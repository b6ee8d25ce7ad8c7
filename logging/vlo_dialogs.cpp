// The analogue I/O accessory dialogs.
#include "logging/vlo_dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/seams.h"
#include "base/strings.h"
#include "config/instrument_config.h"
#include "config/slot_connection.h"
#include "link/connection.h"
#include "link/slots.h"
#include "logging/csv_format.h"
#include "logging/multilog_rules.h"
#include "logging/vlo_ids.h"

namespace {

// Three modal dialogs choose the accessory device and define the analogue inputs and outputs of a
// multilog record. Each receives a VloDialogBlock as its creation parameter and keeps the pointer
// in the window. On OK the input and output dialogs gather their fields into a choice, and
// ApplyVloInput or ApplyVloOutput, which touch no window, write it into the record. A definition
// is stored at the index equal to its number, counted from 1. The dialog result is positive for a
// new definition, negative for a changed one and 0 when nothing was applied.
constexpr char kDegreesCelsius[] = "\xB0" "C";
// The position in this table is also the value of the instrument's thermocouple parameter: 0 for
// J, 1 for K. Reordering it would change what is sent.
const char* const kThermocoupleTypes[] = {"J", "K"};

// Longer text is cut to fit and still terminated. Passing it through "%s" keeps percent signs in a
// name from being read as format codes.
void CopyText(char* target, size_t size, const std::string& text) { std::snprintf(target, size, "%s", text.c_str()); }

std::string Cut(const std::string& text, size_t chars) { return text.substr(0, chars); }

// Returns at most 255 characters, and an empty string when the control is empty or cannot be read.
std::string DialogText(HWND dialog, int id)
{
    char text[256] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

void SetDialogText(HWND dialog, int id, const std::string& text) { SetDlgItemTextA(dialog, id, text.c_str()); }

// Gives -1 when nothing is selected; callers have to allow for that.
int ComboPosition(HWND dialog, int id) { return static_cast<int>(SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0)); }

void AddComboText(HWND dialog, int id, const std::string& text)
{
    SendDlgItemMessageA(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

VloDialogBlock* BlockOf(HWND dialog) { return reinterpret_cast<VloDialogBlock*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

// Stores the caller's pointer, not a copy, so the block must stay alive until the dialog has
// closed. The pointer may be null, and the dialogs check for it.
VloDialogBlock* TakeBlock(HWND dialog, LPARAM lParam)
{
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    return reinterpret_cast<VloDialogBlock*>(lParam);
}

// Null for a slot number out of range as well as for a slot without a configuration, so callers
// test one result for both.
instrument_config* ConfigOf(int slot) { return slot >= 0 && slot < kSlotCount ? SlotConfigs[slot] : nullptr; }

// Without a configuration the value is 0, which selects J in the thermocouple list.
int ParameterValue(instrument_config* config, int id) { return config ? config->GetParameterInfo(id).value : 0; }

}  // namespace

int ApplyVloInput(MultilogRecord& record, instrument_config* config, const VloInputChoice& choice)
{
    // With no number selected the dialog passes -1 + 1 = 0, which becomes input 1 here. The clamp
    // also keeps the index below within the numbered entries.
    const int n = std::clamp(choice.number, 1, kMaxVloNumber);
    bool exists = false;
    for (int i = 0; i < kMaxMultilogItems && !exists; ++i) exists = record.inputs[i].number == n;
    VloInputDef& input = record.inputs[n];
    CopyText(input.name, sizeof input.name, Cut(choice.name, kMultilogNameSize - 1));
    const bool thermocouple = n >= kFirstThermocoupleInput;
    if (!exists) {
        // Counts new inputs only; writing an existing number again leaves the count as it is.
        ++record.vloInputCount;
        input.number = n;
        if (thermocouple) {
            const int32_t type = choice.thermocoupleType;
            if (config) config->SetValueFromInt(kThermocoupleParameter, &type);
            CopyText(input.unit, sizeof input.unit, kDegreesCelsius);
            // Thermocouple inputs take no scale from the dialog; the scale text is ignored for
            // them.
            input.scale = 1.0;
        }
    } else if (thermocouple) {
        // The type is the instrument's, common to all its thermocouple inputs.
        const char* letter = kThermocoupleTypes[choice.thermocoupleType == 1 ? 1 : 0];
        for (int i = 0; i < kMaxMultilogItems; ++i) {
            // Skips the voltage inputs, and with them entries whose number is 0.
            if (record.inputs[i].number < kFirstThermocoupleInput) continue;
            CopyText(record.inputs[i].unit, sizeof record.inputs[i].unit, letter);
            record.inputs[i].scale = 1.0;
        }
    }
    if (!thermocouple) {
        // Text that does not start with a number gives a scale of 0, as atof reports no error.
        input.scale = std::atof(Cut(choice.scaleText, 31).c_str());
        CopyText(input.unit, sizeof input.unit, Cut(choice.unitText, kVloUnitSize - 1));
    }
    // The sign tells the caller what happened: input 3 returns 3 when it is added and -3 when it
    // is changed. As n is at least 1, the result cannot be mistaken for the 0 of a cancel.
    return exists ? -n : n;
}

const char* const kVloInvalidUnitCaption = "Invalid Unit";

// Returns null when the choice is acceptable. It clamps the number just as ApplyVloInput does, so
// both agree on whether the input is a thermocouple, for which the unit text is not used.
const char* VloInputRefusal(const VloInputChoice& choice)
{
    if (std::clamp(choice.number, 1, kMaxVloNumber) >= kFirstThermocoupleInput) return nullptr;
    // Only the part of the unit that would be stored is examined; an underscore beyond the cut
    // does no harm.
    if (Cut(choice.unitText, kVloUnitSize - 1).find('_') == std::string::npos) return nullptr;
    return "Unit cannot contain any of the following characters: _";
}

VloOutputOutcome ApplyVloOutput(MultilogRecord& record, int sourceCode, int sourcePhase, const VloOutputChoice& choice)
{
    // Text without a number gives 0, which the range check below turns away. All checks come
    // before the first write, so a refused choice leaves the record unchanged.
    const int n = std::atoi(choice.numberText.c_str());
    const double offset = std::atof(choice.offsetText.c_str());
    // The limit itself is accepted, with either sign.
    if (std::fabs(offset) > kMaxZeroOffset) return {0, "Offset must be between +/- 10V", "Invalid Offset"};
    const std::string name = Cut(choice.name, kMultilogNameSize - 1);
    if (name.find('\\') != std::string::npos)
        return {0, "Output name cannot contain any of the following characters: \\", "Invalid Name"};
    if (n < 1 || n > kMaxVloNumber) return {};
    int result = kVloOutputCodeBase + n;
    int existing = -1;
    // Looks for an output this source already drives, since a source is meant to have one output
    // at most.
    for (int i = 0; i < kMaxMultilogItems && existing < 0; ++i) {
        const VloOutputDef& output = record.outputs[i];
        // Free entries have number 0 and must be left out, because their cleared source fields
        // could match a real source.
        if (output.number != 0 && output.sourceCode == sourceCode && output.sourcePhase == sourcePhase) existing = i;
    }
    if (existing >= 0) {
        // The source moves to another number, so its old entry is freed and the count stays.
        // Moving from output 2 to 4 empties entry 2, fills entry 4 and returns the negated code of
        // output 4.
        if (record.outputs[existing].number != n) record.outputs[existing] = VloOutputDef{};
        result = -kVloOutputCodeBase - n;
    } else {
        ++record.vloOutputDefCount;
    }
    VloOutputDef& output = record.outputs[n];
    // Entry n is overwritten whatever it held. The dialog's list offers just numbers that are free
    // or already belong to this source, as FreeVloOutputNumbers builds it.
    output = VloOutputDef{};
    output.number = n;
    CopyText(output.name, sizeof output.name, name);
    output.scale = std::atof(Cut(choice.scaleText, kMultilogNameSize - 1).c_str());
    output.zeroOffset = offset;
    output.sourceCode = sourceCode;
    output.sourcePhase = sourcePhase;
    output.display = choice.display ? 1 : 0;
    return {result, nullptr, nullptr};
}

// Pass 0 as current for a source without an output; it matches no number. If 1 and 3 are taken and
// 3 is current, the list begins 2, 3.
std::vector<int> FreeVloOutputNumbers(const MultilogRecord& record, int current)
{
    std::vector<int> numbers;
    for (int n = 1; n <= kMaxVloNumber; ++n)
        if (n == current || record.outputs[n].number == 0) numbers.push_back(n);
    return numbers;
}

// Returns 0 when the source drives no output, which is unambiguous because numbers start at 1.
// Should several match, the highest number wins.
int FindDrivenOutput(const MultilogRecord& record, int code, int phase)
{
    int found = 0;
    for (int n = 1; n <= kMaxVloNumber; ++n) {
        const VloOutputDef& output = record.outputs[n];
        if (output.number != 0 && output.sourceCode == code && output.sourcePhase == phase) found = n;
    }
    return found;
}

std::string VloSampleText(const std::string& scaleText, const std::string& offsetText)
{
    // An empty field counts as scale 1 or offset 0, so two empty fields show 5.0000V. The offset
    // comes off before scaling: with scale 2 and offset 1 the result is (5 - 1) * 2 = 8.0000V.
    const double scale = scaleText.empty() ? 1.0 : std::atof(scaleText.c_str());
    const double offset = offsetText.empty() ? 0.0 : std::atof(offsetText.c_str());
    const double input = 5.0;
    return StringPrintf("Sample Input:\t%0.3fV\r\n\r\nExpected Output:\t%0.4fV", input, (input - offset) * scale);
}

// ---------------------------------------------------------------------------
// The dialogs

INT_PTR CALLBACK VloUnitSelectDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        const VloDialogBlock* block = TakeBlock(dialog, lParam);
        // A null block falls back to slot 0, and a slot without a configuration leaves the list
        // empty.
        if (instrument_config* config = ConfigOf(block ? block->slot : 0))
            config->FillOptionCombo(GetDlgItem(dialog, IDC_VLO_UNIT_LIST), kDeviceParameter);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: {
            const int32_t position = ComboPosition(dialog, IDC_VLO_UNIT_LIST);
            // The first two entries do not count as a device, and -1 for no selection is refused
            // by the same test. The dialog stays open.
            if (position < 2) {
                ShowMessageBox(dialog, "Please select an VLO device", "Invalid selection", MB_OK);
                return TRUE;
            }
            const int slot = BlockOf(dialog) ? BlockOf(dialog)->slot : 0;
            // The list position itself is the parameter value, so the list must keep the order in
            // which FillOptionCombo filled it.
            if (instrument_config* config = ConfigOf(slot)) config->SetValueFromInt(kDeviceParameter, &position);
            // The dual-screen series keeps one object per screen group.
            if (InstrumentSlots[slot].seriesCode == SeriesKzb64)
                for (int group = 0; group < 2; ++group)
                    if (instrument_config* config = GetScreenGroupConfigOf(group, slot))
                        config->SetValueFromInt(kDeviceParameter, &position);
            EndDialog(dialog, 1);
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(dialog, 2);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK VloInputDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        const VloDialogBlock* block = TakeBlock(dialog, lParam);
        // The numbers are added without gaps from 1, so OK can work out the number as the position
        // plus one.
        for (int n = 1; n <= kMaxVloNumber; ++n) AddComboText(dialog, IDC_VLO_NUMBER, StringPrintf("%d", n));
        SendDlgItemMessageA(dialog, IDC_VLO_NUMBER, CB_SETCURSEL, 0, 0);
        for (const char* type : kThermocoupleTypes) AddComboText(dialog, IDC_VLO_THERMOCOUPLE, type);
        // Preselects the type the instrument has now, so pressing OK without touching the list
        // keeps it.
        const int type = ParameterValue(ConfigOf(block ? block->slot : 0), kThermocoupleParameter);
        SendDlgItemMessageA(dialog, IDC_VLO_THERMOCOUPLE, CB_SETCURSEL, type, 0);
        ShowWindow(GetDlgItem(dialog, IDC_VLO_THERMOCOUPLE), SW_HIDE);
        ShowWindow(GetDlgItem(dialog, IDC_VLO_UNIT), SW_SHOW);
        SendDlgItemMessageA(dialog, IDC_VLO_UNIT, EM_LIMITTEXT, 5, 0);
        SetDialogText(dialog, IDC_VLO_SCALE, "1.000E0");
        SetDialogText(dialog, IDC_VLO_UNIT, kDegreesCelsius);
        SetDialogText(dialog, IDC_VLO_NAME, "");
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: {
            const VloDialogBlock* block = BlockOf(dialog);
            // Without a record there is nothing to write to, and the caller sees the same 0 as
            // after a cancel.
            if (!block || !block->record) {
                EndDialog(dialog, 0);
                return TRUE;
            }
            VloInputChoice choice;
            choice.number = ComboPosition(dialog, IDC_VLO_NUMBER) + 1;
            choice.name = DialogText(dialog, IDC_VLO_NAME);
            choice.scaleText = DialogText(dialog, IDC_VLO_SCALE);
            choice.unitText = DialogText(dialog, IDC_VLO_UNIT);
            choice.thermocoupleType = ComboPosition(dialog, IDC_VLO_THERMOCOUPLE);
            // A refusal returns without ending the dialog, so the operator can correct the unit
            // with the other fields intact.
            if (const char* refusal = VloInputRefusal(choice)) {
                ShowMessageBox(dialog, refusal, kVloInvalidUnitCaption, MB_ICONINFORMATION);
                return TRUE;
            }
            EndDialog(dialog, ApplyVloInput(*block->record, ConfigOf(block->slot), choice));
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

namespace {

// Works from the field texts, not the record, so the sample follows what is being typed before
// anything is saved.
void ShowSample(HWND dialog)
{
    SetDialogText(dialog, IDC_VLO_SAMPLE,
                  VloSampleText(DialogText(dialog, IDC_VLO_SCALE), DialogText(dialog, IDC_VLO_OFFSET)));
}

void InitOutputDialog(HWND dialog, const VloDialogBlock& block)
{
    const MultilogRecord& record = *block.record;
    // The number this source already drives, or 0 for none. It decides both which extra number is
    // listed and whether the fields show stored values or defaults.
    const int current = FindDrivenOutput(record, block.sourceCode, block.sourcePhase);
    int position = 0;
    const std::vector<int> numbers = FreeVloOutputNumbers(record, current);
    for (size_t i = 0; i < numbers.size(); ++i) {
        AddComboText(dialog, IDC_VLO_NUMBER, StringPrintf("%d", numbers[i]));
        if (numbers[i] == current) position = static_cast<int>(i);
    }
    SendDlgItemMessageA(dialog, IDC_VLO_NUMBER, CB_SETCURSEL, position, 0);
    // A temporary definition with just the source filled in, so that OutputRowTexts can supply the
    // name of the function that drives the output.
    VloOutputDef source{};
    source.sourceCode = block.sourceCode;
    source.sourcePhase = block.sourcePhase;
    SetDialogText(dialog, IDC_VLO_SOURCE, OutputRowTexts(source, block.conversion).function);
    if (current) {
        const VloOutputDef& output = record.outputs[current];
        // As many decimals as read back the same number (0.0025, not
        // 0.003): OK reads the fields back, and a dialog opened only to
        // rename the output must leave its scale and offset as exact as
        // they were.
        SetDialogText(dialog, IDC_VLO_SCALE, CsvScaleText(output.scale));
        SetDialogText(dialog, IDC_VLO_OFFSET, CsvScaleText(output.zeroOffset));
        SetDialogText(dialog, IDC_VLO_NAME, output.name);
        CheckDlgButton(dialog, IDC_VLO_DISPLAY, output.display ? BST_CHECKED : BST_UNCHECKED);
    } else {
        SetDialogText(dialog, IDC_VLO_SCALE, "1.000E0");
        SetDialogText(dialog, IDC_VLO_OFFSET, "0.000E0");
        SetDialogText(dialog, IDC_VLO_NAME, "");
        CheckDlgButton(dialog, IDC_VLO_DISPLAY, BST_UNCHECKED);
    }
    ShowSample(dialog);
}

}  // namespace

INT_PTR CALLBACK VloOutputDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        const VloDialogBlock* block = TakeBlock(dialog, lParam);
        // With no block or record the fields stay unfilled, and OK then ends with 0.
        if (block && block->record) InitOutputDialog(dialog, *block);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_VLO_SCALE:
        case IDC_VLO_OFFSET:
            // Other notifications from these fields, such as focus changes, leave the texts as
            // they were and need no new sample.
            if (HIWORD(wParam) != EN_CHANGE) return FALSE;
            ShowSample(dialog);
            return TRUE;
        case IDOK: {
            const VloDialogBlock* block = BlockOf(dialog);
            if (!block || !block->record) {
                EndDialog(dialog, 0);
                return TRUE;
            }
            VloOutputChoice choice;
            // The number is read as text, because the list leaves out taken numbers and a position
            // does not tell the number: with output 1 taken, position 0 shows 2.
            choice.numberText = DialogText(dialog, IDC_VLO_NUMBER);
            choice.name = DialogText(dialog, IDC_VLO_NAME);
            choice.scaleText = DialogText(dialog, IDC_VLO_SCALE);
            choice.offsetText = DialogText(dialog, IDC_VLO_OFFSET);
            choice.display = IsDlgButtonChecked(dialog, IDC_VLO_DISPLAY) == BST_CHECKED;
            const VloOutputOutcome outcome = ApplyVloOutput(*block->record, block->sourceCode, block->sourcePhase, choice);
            // A refused choice has not changed the record; the dialog stays open for a correction.
            if (outcome.refusal) {
                ShowMessageBox(dialog, outcome.refusal, outcome.caption, MB_ICONINFORMATION);
                return TRUE;
            }
            EndDialog(dialog, outcome.result);
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

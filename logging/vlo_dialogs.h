#pragma once
// The analogue I/O accessory dialogs of the multilog selection dialog: the
// unit selection (template 194), the input dialog (190) and the output
// dialog (191). They write the definitions into the shown instrument's
// working record and, for the unit and the thermocouple type, its
// configuration object in memory. What they decide is plain functions below.
#include <windows.h>

#include <string>
#include <vector>

#include "logging/multilog.h"

class instrument_config;

constexpr int kDeviceParameter = 122;        // the accessory connected; 2 and up: a VLO unit
constexpr int kThermocoupleParameter = 123;  // 0 "J", 1 "K"
constexpr int kFirstThermocoupleInput = 17;
constexpr double kMaxZeroOffset = 10.0;

// What the input dialog holds when OK is pressed.
struct VloInputChoice {
    int number = 1;           // 1 to 20
    std::string name;         // at most 127 characters
    std::string scaleText;    // at most 31 characters
    std::string unitText;     // at most 15 characters
    int thermocoupleType = 0; // position of the type list: 0 "J", 1 "K"
};
// Applies an input choice to record (and config's thermocouple type for a
// new thermocouple input). Returns n for a new input n, -n for an edited one.
int ApplyVloInput(MultilogRecord& record, instrument_config* config, const VloInputChoice& choice);
// Why an input choice is refused (the dialog stays), or null: a typed unit
// holding "_", which parts the input's CSV heading and would come back cut
// from an import. Thermocouple inputs take no typed unit.
const char* VloInputRefusal(const VloInputChoice& choice);
extern const char* const kVloInvalidUnitCaption;  // "Invalid Unit"

// What the output dialog holds when OK is pressed.
struct VloOutputChoice {
    std::string numberText;  // the "Output:" list's text
    std::string name;        // at most 127 characters
    std::string scaleText;
    std::string offsetText;
    bool display = false;
};
struct VloOutputOutcome {
    int result = 0;          // 30000 + n new, -30000 - n changed; 0 refused
    const char* refusal = nullptr;  // the message when refused
    const char* caption = nullptr;
};
// Applies an output choice for the value of sourceCode and sourcePhase.
VloOutputOutcome ApplyVloOutput(MultilogRecord& record, int sourceCode, int sourcePhase, const VloOutputChoice& choice);

// The output numbers the "Output:" list offers: 1 to 20 less those in use,
// except current (0 for none).
std::vector<int> FreeVloOutputNumbers(const MultilogRecord& record, int current);
// The output that the value of code and phase drives (the last of 1 to 20),
// or 0.
int FindDrivenOutput(const MultilogRecord& record, int code, int phase);
// The sample field for the scale and zero-offset texts (empty: 1.0 and 0.0).
std::string VloSampleText(const std::string& scaleText, const std::string& offsetText);

// The block the input and output dialogs take.
struct VloDialogBlock {
    HWND selection = nullptr;           // the multilog selection dialog
    MultilogRecord* record = nullptr;   // the shown instrument's working record
    int slot = 0;                       // the shown instrument
    int sourceCode = 0;                 // output dialog: the value that drives the output
    int sourcePhase = 0;
    int conversion = 0;                 // labels of the phase-to-phase functions
};

// Parameter: the block (its slot). Ends with 1 (OK) or 2 (Cancel).
INT_PTR CALLBACK VloUnitSelectDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Parameter: the block. Ends with n, -n or 0 (ApplyVloInput).
INT_PTR CALLBACK VloInputDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Parameter: the block. Ends with 30000 + n, -30000 - n or 0.
INT_PTR CALLBACK VloOutputDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

/*
 * Both arrays are read by position, so an entry may be reworded in place but not moved. Positions
 * 5 to 49 hold null pointers, which a caller must not pass on as text.
 */
#include "base/ui_labels.h"

// Entries nothing uses are left empty.
const char* const UiLabelTexts[kUiLabelCount] = {
    "CONTROL:", "KZB&1", "KZB&2", "KZB&3", "KZB&4", nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    "Advanced Options >",
    "< Return",
    "Configuration: %s",
    "Acquisition Control",
    "Advanced Acquisition Control",
    "Coupling",
    "Phase 1 Ranging",
    "Phase 2 Ranging",
    "Phase 3 Ranging",
    "Phase 1 + 2 Ranging",
    "Data Log",
    "Application Options",
    "Auxiliary Control",
    "System Options",
    "RMS Voltmeter",
    "Phase Meter",
    "Power Analyzer",
    "Impedance Analyzer",
    "Power Integrator",
    "Harmonic Analyzer",
    "Oscilloscope",
};

// The second text repeats UiLabelTexts[51] in a table of its own, so rewording one leaves the
// other as it was.
const char* const MoreOptionsTexts[2] = {"More Options >", "< Return"};

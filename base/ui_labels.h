#pragma once
// The fixed interface texts that the control tables and the configuration
// panel share, indexed by number.

constexpr int kUiLabelCount = 71;
extern const char* const UiLabelTexts[kUiLabelCount];
// The same table under the name the views use.
inline constexpr const char* const (&ControlTexts)[kUiLabelCount] = UiLabelTexts;

enum UiLabel {
    LabelControl = 0,       // "CONTROL:"
    LabelInstrument1 = 1,   // "KZB&1" .. "KZB&4" at 1 to 4
    LabelAdvancedOptions = 50,
    LabelReturn = 51,
    LabelConfigurationFormat = 52,  // "Configuration: %s"
    LabelFirstPageName = 53,        // 53 to 63 page names
    LabelFirstModeName = 64,        // 64 to 70 mode names
};

// The button that pages with a second set of options show: "More Options >"
// and "< Return".
extern const char* const MoreOptionsTexts[2];

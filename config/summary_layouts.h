/*
 * Constant tables that say what the summary prints for an instrument class. Titles and ids share
 * one flat array, and a section runs from its title entry to the next title or the array's end; no
 * entry marks that end, so a reader needs the array's size too. Within a class no id is listed
 * twice, in one layout or across its two, so a parameter moved to another section must leave its
 * old one. In the phase sections a phase 2 id is the phase 1 id plus 152, and phase 3 adds 24
 * more: 24, 176, 200. Only 94 in kKzb62Main has no such partners.
 */
#pragma once
// The configuration summary's layouts, one pair per class: the main layout
// (sections "Acquisition" to "System") and the per-mode layout (the "Mode"
// section, then one section per measurement mode). Each row is one section:
// its title, then the parameter ids it lists, in printing order.
#include <cstdint>

// One element of a layout, either a title or a parameter. The start of a mode layout, "Mode", 1,
// "RMS Voltmeter", 144, becomes four entries: {-1, "Mode"}, {1, ""}, {-1, "RMS Voltmeter"}, {144,
// ""}.
struct SummaryEntry {
    // The ids listed below run from 1 to 219, so -1 cannot be mistaken for a parameter.
    int16_t id;         // a parameter id; kSummaryTitle for a section title
    // Only the pointer is kept, so the text must live as long as the table; string literals do.
    const char* title;  // the section title of a title entry, else ""

    // Has to stay implicit, as the arrays list bare numbers. The cast drops higher bits without a
    // warning, so an id must not exceed 32767. The empty title, rather than null, can be read as a
    // string for either kind of entry.
    constexpr SummaryEntry(int parameterId) : id(static_cast<int16_t>(parameterId)), title("") {}
    // Also implicit, for the bare strings in the arrays. The -1 must stay equal to kSummaryTitle,
    // which is declared after this type; if only one were changed, titles would no longer compare
    // equal to it.
    constexpr SummaryEntry(const char* sectionTitle) : id(-1), title(sectionTitle) {}
};

constexpr int16_t kSummaryTitle = -1;

namespace summary_layouts {

// ---------------------------------------------------------------- KZB68

inline constexpr SummaryEntry kKzb68Main[] = {
    "Acquisition", 82, 13, 12, 14, 15, 38, 190, 214, 40, 11, 69, 53, 49, 10, 7, 48, 197, 143, 136,
    "Coupling Phase1", 30, 31, 36, 37,
    "Coupling Phase2", 182, 183, 188, 189,
    "Coupling Phase3", 206, 207, 212, 213,
    "Range Phase1", 24, 28, 26, 32, 34, 25, 29, 27, 33, 35, 39,
    "Range Phase2", 176, 180, 178, 184, 186, 177, 181, 179, 185, 187, 191,
    "Range Phase3", 200, 204, 202, 208, 210, 201, 205, 203, 209, 211, 215,
    "Datalog", 58, 59, 60, 54, 55, 56, 57, 23,
    "Application", 70, 80, 72, 71, 73, 84, 85, 95, 86, 96, 87, 93, 52, 174, 175, 166, 149, 141, 68, 130, 126, 127, 124,
    "Auxilliary", 3, 122, 128, 129, 81, 123, 219,
    "System", 6, 5, 9, 4, 50, 119, 22, 117,
};

// Ids do not keep the same section in every class: 143 and 141 are in kKzb68Main, under
// "Acquisition" and "Application", while the KZB61 and KZB64 mode layouts hold them under "RMS
// Voltmeter" and "Power Analyser". A row copied from those would list them twice here.
inline constexpr SummaryEntry kKzb68Modes[] = {
    "Mode", 1,
    "RMS Voltmeter", 144, 140,
    "Phasemeter", 150,
    "Power Analyser", 92, 91, 89, 135, 134, 90, 131,
    "Impedance Analyser", 137, 138, 139,
    "Power Integrator", 83, 88, 132, 133,
    "Harmonic Analyser", 99, 105, 146, 145, 103, 102, 104, 147, 100, 101, 98, 97,
    "Oscilloscope", 106, 111, 107, 110, 109, 114, 108, 113, 115,
};

// ---------------------------------------------------------------- KZB65

inline constexpr SummaryEntry kKzb65Main[] = {
    "Acquisition", 82, 13, 12, 14, 15, 38, 190, 214, 40, 11, 69, 53, 49, 10, 7, 48, 197, 143, 136,
    "Coupling Phase1", 30, 31, 36, 37,
    "Coupling Phase2", 182, 183, 188, 189,
    "Coupling Phase3", 206, 207, 212, 213,
    "Range Phase1", 24, 28, 26, 32, 34, 25, 29, 27, 33, 35, 39,
    "Range Phase2", 176, 180, 178, 184, 186, 177, 181, 179, 185, 187, 191,
    "Range Phase3", 200, 204, 202, 208, 210, 201, 205, 203, 209, 211, 215,
    "Datalog", 58, 59, 60, 54, 55, 56, 57, 23,
    "Application", 70, 80, 72, 71, 73, 84, 85, 95, 86, 96, 87, 93, 52, 68, 130,
    "Auxilliary", 3, 122, 128, 129, 81, 123, 219,
    "System", 6, 5, 9, 4, 50, 119, 22, 117,
};

// Matches kKzb68Modes except in "Harmonic Analyser", which lacks 105 and 98 and so has ten ids
// instead of twelve. A change to another section probably concerns both arrays, as nothing ties
// them together.
inline constexpr SummaryEntry kKzb65Modes[] = {
    "Mode", 1,
    "RMS Voltmeter", 144, 140,
    "Phasemeter", 150,
    "Power Analyser", 92, 91, 89, 135, 134, 90, 131,
    "Impedance Analyser", 137, 138, 139,
    "Power Integrator", 83, 88, 132, 133,
    "Harmonic Analyser", 99, 146, 145, 103, 102, 104, 147, 100, 101, 97,
    "Oscilloscope", 106, 111, 107, 110, 109, 114, 108, 113, 115,
};

// ---------------------------------------------------------------- KZB62, KZB63

inline constexpr SummaryEntry kKzb62Main[] = {
    "Acquisition", 82, 13, 12, 14, 15, 40, 39, 11, 69, 53, 49, 10, 7, 48, 60,
    "Coupling Phase1", 30, 31,
    "Coupling Phase2", 182, 183,
    "Coupling Phase3", 206, 207,
    "Range Phase1", 24, 28, 26, 32, 34, 25, 29, 27, 33, 35, 94,
    "Range Phase2", 176, 180, 178, 184, 186, 177, 181, 179, 185, 187,
    "Range Phase3", 200, 204, 202, 208, 210, 201, 205, 203, 209, 211,
    "Datalog", 58, 59,
    "Application", 70, 80, 72, 71, 73, 84, 85, 95, 86, 96, 87, 93, 54, 130,
    "Auxilliary", 3, 122, 128, 129, 81, 136,
    "System", 6, 5, 9, 4, 50, 119, 22,
};

// These instruments have no RMS voltmeter mode.
inline constexpr SummaryEntry kKzb62Modes[] = {
    "Mode", 1,
    "Phasemeter", 150, 148,
    "Power Analyser", 92, 91, 89, 135, 134, 131,
    "Impedance Analyser", 137, 139,
    "Power Integrator", 83, 88, 132, 133,
    "Harmonic Analyser", 99, 103, 102, 100, 101,
    "Oscilloscope", 106, 111, 107, 110, 109, 114, 108, 113,
};

// ---------------------------------------------------------------- KZB61, KZB800

inline constexpr SummaryEntry kKzb61Main[] = {
    "Acquisition", 82, 13, 12, 14, 15, 38, 190, 214, 40, 11, 69, 53, 49, 10, 7, 48, 136,
    "Coupling Phase1", 30, 36, 37,
    "Coupling Phase2", 182, 188, 189,
    "Coupling Phase3", 206, 212, 213,
    "Range Phase1", 24, 28, 26, 32, 34, 25, 29, 27, 33, 35,
    "Range Phase2", 176, 180, 178, 184, 186, 177, 181, 179, 185, 187,
    "Range Phase3", 200, 204, 202, 208, 210, 201, 205, 203, 209, 211,
    "Datalog", 58, 59, 60, 54, 55, 56, 57,
    "Application", 70, 80, 72, 52, 73, 84, 85, 95, 86, 96, 93, 71,
    "Auxilliary", 122, 128, 129, 81,
    "System", 6, 5, 9, 4, 50, 119, 22, 117,
};

// The oscilloscope section stays last: the KZB800 series has no
// oscilloscope and leaves it out.
inline constexpr SummaryEntry kKzb61Modes[] = {
    "Mode", 1,
    "RMS Voltmeter", 144, 140, 143,
    "Phasemeter", 150,
    "Power Analyser", 92, 91, 89, 135, 134, 90, 131, 142, 141,
    "Impedance Analyser", 137, 138, 139,
    "Power Integrator", 83, 88, 132, 133,
    "Harmonic Analyser", 99, 103, 102, 104, 100, 101,
    "Oscilloscope", 106, 111, 107, 110, 109, 114, 108, 113, 115,
};

// ---------------------------------------------------------------- KZB64

inline constexpr SummaryEntry kKzb64Main[] = {
    "Acquisition", 23, 82, 13, 12, 14, 15, 38, 190, 214, 40, 11, 69, 53, 49, 10, 7, 48, 136,
    "Coupling Phase1", 30, 31, 36, 37,
    "Coupling Phase2", 182, 183, 188, 189,
    "Coupling Phase3", 206, 207, 212, 213,
    "Range Phase1", 24, 28, 26, 32, 34, 25, 29, 27, 33, 35,
    "Range Phase2", 176, 180, 178, 184, 186, 177, 181, 179, 185, 187,
    "Range Phase3", 200, 204, 202, 208, 210, 201, 205, 203, 209, 211,
    "Datalog", 58, 59, 60, 54, 55, 56, 57,
    "Application", 70, 80, 72, 71, 73, 84, 85, 95, 86, 96, 93, 52,
    "Auxilliary", 122, 128, 129, 81,
    "System", 6, 5, 9, 4, 50, 119, 22, 117,
};

// Matches kKzb61Modes except for 145 at the end of "Harmonic Analyser". The two are separate
// arrays, so an edit to one does not reach the other.
inline constexpr SummaryEntry kKzb64Modes[] = {
    "Mode", 1,
    "RMS Voltmeter", 144, 140, 143,
    "Phasemeter", 150,
    "Power Analyser", 92, 91, 89, 135, 134, 90, 131, 142, 141,
    "Impedance Analyser", 137, 138, 139,
    "Power Integrator", 83, 88, 132, 133,
    "Harmonic Analyser", 99, 103, 102, 104, 100, 101, 145,
    "Oscilloscope", 106, 111, 107, 110, 109, 114, 108, 113, 115,
};

}  // namespace summary_layouts

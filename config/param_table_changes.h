/*
 * Describes four instrument series as constant data, one nested namespace each, that ends in a
 * kChanges value joining its four kinds of change. The rows draw their option texts from the KZB68
 * lists, from the lists shared below or from lists of their own. A list declared in a nested
 * namespace hides the KZB68 list of the same name there, so the same expression in a row can mean
 * different texts in two series. An option's position is the parameter's value, so a list that
 * drops or inserts a text before its end gives later texts other values than in KZB68.
 */
#pragma once
// The parameter tables of the KZB65, KZB62 (and KZB63), KZB61 (and KZB8) and
// KZB64 series, each written as its changes to the KZB68 table: numbers it
// does not define, rows it replaces or adds (a row replaces the KZB68
// definition of each id it names), names it gives to unchanged parameters,
// and unchanged parameters it names "Unused" so that whole transfers skip
// them. Texts are Windows-1252: "\xF0" is the letter eth.
#include "config/param_table_kzb68.h"

namespace series {

using namespace kzb68;

// The first count options of a KZB68 list.
template <size_t N>
constexpr OptionTexts Prefix(const char* const (&texts)[N], int count)
{
    // Points into the same array and only shortens the count, so positions keep their meaning. It
    // fits only where the texts to drop stand at the end: Prefix(kMode, 7) leaves out "Fluctuating
    // Harmonics" and "Flickermeter". A count above the array size is cut to that size; a negative
    // one is not caught, so pass zero or more.
    return {texts, count < static_cast<int>(N) ? count : static_cast<int>(N)};
}

// Option lists shared by several series.
inline constexpr const char* kTorqueSpeedAnalogue[] = {"Disabled", "Analogue Speed", "Pulsed Speed", "Pulsed Torque",
                                                       "Pulsed"};
// Stands in for the four conversions that KZB68 gives id 134; RMS and Mean keep the positions 0
// and 1 that they have there.
inline constexpr const char* kPhPhMeasurement[] = {"RMS", "Mean"};
// Starts one range above the KZB68 list, so each position is one lower: 100V is 4 here and 5
// there. Prefix cannot express that, hence a separate list.
inline constexpr const char* kVoltageRangeFrom1V[] = {"1V", "3V", "10V", "30V", "100V", "300V", "1kV", "3kV"};
// Shifted by one in the same way, since 100mA is left out: 10A is 3 here and 4 in the KZB68 list.
inline constexpr const char* kCurrentRangeFrom300mA[] = {"300mA", "1A", "3A", "10A", "30A", "100A", "300A"};
// Id 52 is a plain Off/On choice in KZB68. Off stays 0, but "On" is split into two bands, so 1 now
// means the fundamental lies above 1kHz.
inline constexpr const char* kFrequencyFiltering[] = {"Off", "Fundamental > 1kHz", "Fundamental < 1kHz"};
// Without "Non-Volatile", the memory stick moves from position 3 in KZB68 to position 2.
inline constexpr const char* kDatalogUsb[] = {"Disabled", "RAM", "USB Memory Stick"};
// For id 143, which is "Probe Compensation" in KZB68. The legacy rows keep the two uses apart:
// offset 216 feeds 143 for the KZB68 and KZB65, offset 2004 for the KZB61.
inline constexpr const char* kLastLine[] = {"Disabled", "Crest Factor", "Form Factor", "Maths Functions"};

// ---------------------------------------------------------------- KZB65
namespace kzb65 {
// A single number is one id and a pair gives both ends of a range: {172, 175} takes out 172, 173,
// 174 and 175. The legacy field tables feed none of these ids in the Legacy65 column, so keep the
// two in step when an id is added or removed.
inline constexpr IdRange kNotDefined[] = {{98}, {105}, {124, 127}, {141}, {142}, {149}, {166}, {172, 175}};

// clang-format off
inline constexpr ParamRow kChangedRows[] = {
    {{1},   {"Mode"},            Integer, 0, 7, Prefix(kMode, 7)},
    {{23},  {"Time Reference"},  Integer, 0, 2, Opts(kPhases)},
    {{70},  {"Mode"},            Integer, 0, 7, Prefix(kApplicationMode, 7)},
    {{84},  {"Torque Speed"},    Integer, 0, 4, Opts(kTorqueSpeedAnalogue)},
};
// clang-format on

inline constexpr IdName kOtherNames[] = {
    {52, "Frequency Filtering"}, {92, "Var Sign"}, {97, "Voltage Rating"}, {103, "Current Rating"},
    {209, "Scale factor"},
};

// The last member is empty because this series names no parameter "Unused". A renamed id keeps its
// KZB68 kind, limits and options: 52 is still Off/On. Naming 209 alone changes phase 3 of the
// current scale factor and leaves 33 and 185 as they are.
inline constexpr SeriesChanges kChanges = {kNotDefined, kChangedRows, kOtherNames, {}};
}  // namespace kzb65

// ---------------------------------------------------------------- KZB62
namespace kzb62 {
// Some definitions are not lost but sit under another id: that of 38 moves to 40, that of 40 to
// 39, that of 52 to 54 and that of 197 to 60. The Legacy62 column follows the same moves; offset
// 144, for example, feeds 40 here and 38 in the other classes.
inline constexpr IdRange kNotDefined[] = {
    {23},       {36, 38},   {52},  {55, 57},  {68},  {90},  {97},  {98},  {104}, {105}, {115},
    {117},      {123, 127}, {140, 147},       {149}, {166}, {172, 175},   {188}, {189}, {191},
    {197},      {212},      {213}, {215},     {218}, {219},
};

// Hides the three-option KZB68 list for the rows of this namespace; the first three positions
// agree.
inline constexpr const char* kMasterSlave[] = {"Disabled", "Master", "Slave", "sSlave"};
// Leaves out "Very Fast", so "Window" is 4 here but 5 in KZB68.
inline constexpr const char* kSpeed[] = {"Very Slow", "Slow", "Medium", "Fast", "Window"};
// Position 2 is "Non-Volatile" as in KZB68, whereas in kDatalogUsb it is the memory stick.
inline constexpr const char* kDatalog[] = {"Disabled", "RAM", "Non-Volatile"};
// The first three texts of kTorqueSpeedAnalogue; its row lowers the maximum to 2 to match.
inline constexpr const char* kTorqueSpeed[] = {"Disabled", "Analogue Speed", "Pulsed Speed"};
inline constexpr const char* kDevice[] = {"None", "HWNX Inrush Switch"};
// Id 136 is the signed or absolute "Watts" choice in KZB68. The legacy table therefore feeds it
// from offset 1644 for this class and from 220 for the others.
inline constexpr const char* kMechanical[] = {"Master", "Slave"};

// clang-format off
inline constexpr ParamRow kChangedRows[] = {
    {{1},   {"Mode"},                     Integer, 0, 7, Prefix(kMode, 7)},
    {{3},   {"Master/Slave"},             Integer, 0, 4, Opts(kMasterSlave)},
    {{13},  {"Speed"},                    Integer, 0, 4, Opts(kSpeed)},
    {{40},  {"Frequency Reference"},      Integer, 0, 3, Opts(kFrequencyReference)},
    {{54},  {"Frequency Filter"},         Integer, 0, 1, Opts(kOffOn)},
    {{58},  {"Datalog"},                  Integer, 0, 3, Opts(kDatalog)},
    {{60},  {"Highspeed"},                Integer, 0, 1, Opts(kDisabledEnabled)},
    {{70},  {"Mode"},                     Integer, 0, 7, Prefix(kApplicationMode, 7)},
    {{82},  {"Wiring"},                   Integer, 0, 6, Prefix(kWiring, 7)},
    {{84},  {"Torque Speed"},             Integer, 0, 2, Opts(kTorqueSpeed)},
    {{94},  {"Range Lock across phases"}, Integer, 0, 1, Opts(kDisabledEnabled)},
    {{99},  {"Computation"},              Integer, 0, 6, Prefix(kComputation, 7)},
    {{122}, {"Device"},                   Integer, 0, 8, Opts(kDevice)},
    {{134}, {"Ph-Ph Measurement"},        Integer, 0, 1, Opts(kPhPhMeasurement)},
    {{135}, {"Difference THD"},           Integer, 0, 1, Opts(kDisabledEnabled)},
    {{136}, {"Mechanical"},               Integer, 0, 1, Opts(kMechanical)},

    // Per-phase block (39 becomes an integer; 191 and 215 are not defined).
    {{26, 178, 202}, {"Voltage Minimum Range"}, Integer, 0, 8, Opts(kVoltageRangeFrom1V)},
    {{27, 179, 203}, {"Current Minimum Range"}, Integer, 0, 8, Opts(kCurrentRangeFrom300mA)},
    {{39},           {"Frequency Reference"},   Integer, 0, 2, Opts(kPhases)},
};
// clang-format on

inline constexpr IdName kOtherNames[] = {{92, "Var Sign"}, {138, "Model"}};
// Both stay defined instead of joining kNotDefined, since the legacy rows at offsets 224 and 160
// feed 190 and 214 in every class.
inline constexpr int16_t kNamedUnused[] = {190, 214};

// The two renamed ids, 92 and 138, need no rows because their KZB68 options still apply; 138
// becomes "Model" but still offers Series and Parallel.
inline constexpr SeriesChanges kChanges = {kNotDefined, kChangedRows, kOtherNames, kNamedUnused};
}  // namespace kzb62

// ---------------------------------------------------------------- KZB61
namespace kzb61 {
// No legacy row feeds these ids in the Legacy61 column. The range from 145 stops short of 141 to
// 143, which this series keeps but redefines as display lines.
inline constexpr IdRange kNotDefined[] = {
    {3},   {23},  {31},  {39},  {68},  {87},  {97},  {105}, {123, 127}, {145, 149}, {166},
    {172, 175},   {183}, {191}, {197}, {207}, {215}, {218}, {219},
};

// Two modes are missing from the middle of the KZB68 list, so Prefix would give wrong texts:
// "Lighting Ballast" is 1 here and 2 there, "Calibration" 4 here and 6 there.
inline constexpr const char* kApplicationMode[] = {"Normal", "Lighting Ballast", "Inrush Current", "Standby Power",
                                                   "Calibration"};
// Agrees with KZB68 up to position 6; only the eighth text differs.
inline constexpr const char* kWiring[] = {"Single Phase 1",      "2 Phase 2 Wattmeter", "3 Phase 2 Wattmeter",
                                          "3 Phase 3 Wattmeter", "Single Phase 2",      "Single Phase 3",
                                          "3 Phase 2 Wattmeter + Phase 3", "Single Phase 1 + Phase 2"};
// The two phase 3 ratios move up to 3 and 4; in KZB68 they are 7 and 8.
inline constexpr const char* kEfficiency[] = {"Disabled", "Phase / Next Phase", "Next Phase / Phase",
                                              "Phase 3 / Sum", "Sum / Phase 3"};
// Position 2 is "Switch Input", where KZB68 has an analogue I/O unit.
inline constexpr const char* kDevice[] = {"None", "HWNX Inrush Switch", "Switch Input"};
// Serves both 141 and 142. In KZB68 id 141 is a text parameter, so its row changes the kind as
// well as the options.
inline constexpr const char* kDisplayLine[] = {"Disabled", "V ph-ph", "VAr",   "Efficiency",        "Maths Functions",
                                               "V THD",    "A THD",   "Selected Harmonic", "\xF0" "W"};
// Adds "Internal x10" after the two KZB68 choices, which keep their positions; the current list
// below does the same.
inline constexpr const char* kVoltageInput[] = {"Internal", "External Attenuator", "Internal x10"};
inline constexpr const char* kCurrentInput[] = {"Internal", "External Shunt", "Internal x10"};

// clang-format off
inline constexpr ParamRow kChangedRows[] = {
    {{1},   {"Mode"},                Integer, 0, 7, Prefix(kMode, 7)},
    {{52},  {"Frequency Filtering"}, Integer, 0, 2, Opts(kFrequencyFiltering)},
    {{58},  {"Datalog"},             Integer, 0, 4, Opts(kDatalogUsb)},
    {{70},  {"Mode"},                Integer, 0, 9, Opts(kApplicationMode)},
    {{71},  {"Frequency Filter"},    Integer, 0, 1, Opts(kOffOn)},
    {{82},  {"Wiring"},              Integer, 0, 7, Opts(kWiring)},
    {{84},  {"Unused"},              Integer, 0, 4, Opts(kTorqueSpeedAnalogue)},
    {{93},  {"Efficiency"},          Integer, 0, 8, Opts(kEfficiency)},
    {{99},  {"Computation"},         Integer, 0, 6, Prefix(kComputation, 7)},
    {{122}, {"Device"},              Integer, 0, 8, Opts(kDevice)},
    {{134}, {"Ph-Ph Measurement"},   Integer, 0, 1, Opts(kPhPhMeasurement)},
    {{141}, {"Penultimate Line"},    Integer, 0, 8, Opts(kDisplayLine)},
    {{142}, {"Last Line"},           Integer, 0, 8, Opts(kDisplayLine)},
    {{143}, {"Last Line"},           Integer, 0, 3, Opts(kLastLine)},

    // Per-phase block (38 takes the definition of 190 and 214).
    {{24, 176, 200}, {"Voltage Input"},         Integer, 0, 4, Opts(kVoltageInput)},
    {{25, 177, 201}, {"Current Input"},         Integer, 0, 4, Opts(kCurrentInput)},
    {{26, 178, 202}, {"Voltage Minimum Range"}, Integer, 0, 8, Opts(kVoltageRangeFrom1V)},
    {{27, 179, 203}, {"Current Minimum Range"}, Integer, 0, 8, Opts(kCurrentRangeFrom300mA)},
    {{38},           {"Frequency Reference"},   Integer, 0, 1, Opts(kVoltageCurrent)},
};
// clang-format on

inline constexpr IdName kOtherNames[] = {{50, "Prog 1-4 Direct Download"}, {92, "Var Sign"}, {130, "AC Line"}};
// Both ids remain defined, and legacy records still feed them for this class, 84 from offset 1280
// and 98 from offset 2000. Id 84 also has a changed row that gives its options.
inline constexpr int16_t kNamedUnused[] = {84, 98};

// Ids 50, 92 and 130 are only renamed, so 130 is still a text parameter although it is called "AC
// Line".
inline constexpr SeriesChanges kChanges = {kNotDefined, kChangedRows, kOtherNames, kNamedUnused};
}  // namespace kzb61

// ---------------------------------------------------------------- KZB64
namespace kzb64 {
// Unlike KZB61, this series keeps 123 as KZB68 defines it and keeps 145 with a row of its own, so
// the ranges start at 124 and 146. LegacyColumn has no entry for this series, so there is no
// legacy mapping to keep in step.
inline constexpr IdRange kNotDefined[] = {
    {3}, {39}, {68}, {97}, {105}, {124, 127}, {146, 149}, {166}, {172, 175}, {191}, {197}, {215},
};

// Takes over id 23, which chooses a reference phase in KZB68.
inline constexpr const char* kGrouping[] = {"1+2+3 : 4+5+6", "1+2+3+4", "1+2+3+4+5", "1+2+3+4+5+6"};
// Same length as the KZB68 list; only positions 3 and 4 differ, comparing groups instead of master
// and slave.
inline constexpr const char* kEfficiency[] = {"Disabled",          "Phase / Next Phase", "Next Phase / Phase",
                                              "Group 2 / Group 1", "Group 1 / Group 2",  "Mechanical / Sum",
                                              "Sum / Mechanical",  "Phase 3 / Sum",      "Sum / Phase 3"};
// Lacks "Interharmonic Sweep", so "Harmonic RMS" and "Harmonic Factor" are 7 and 8 here, one lower
// than in KZB68.
inline constexpr const char* kComputation[] = {"Difference THD", "Harmonic Series",       "TIF",
                                               "THF",            "TRD",                   "TDD",
                                               "Series Harmonic Phase", "Harmonic RMS",   "Harmonic Factor"};
// The five KZB68 devices in the same order, with one more at position 5.
inline constexpr const char* kDevice[] = {"None",
                                          "HWNX Inrush Switch",
                                          "VLO20-4 Analogue I/O",
                                          "VLO20-8 Analogue I/O",
                                          "VLO20-12 Analogue I/O",
                                          "VLO20-16 Analogue I/O"};
// The KZB61 list with "Mechanical" added as position 9, which is why the rows of 141 and 142 allow
// 9 here and 8 there.
inline constexpr const char* kDisplayLine[] = {"Disabled", "V ph-ph",   "VAr",   "Efficiency",        "Maths Functions",
                                               "V THD",    "A THD",     "Selected Harmonic", "\xF0" "W", "Mechanical"};
inline constexpr const char* kConversion[] = {"Normal", "Phase to Phase"};
// Begins one range below the KZB68 list, so each position is one higher: 300mV is 1 here and 0
// there.
inline constexpr const char* kVoltageRange[] = {"100mV", "300mV", "1V",   "3V",  "10V",
                                                "30V",   "100V",  "300V", "1kV", "3kV"};
// Also shifted up by one, by the added 30mA: 300A is 8 here and 7 in KZB68.
inline constexpr const char* kCurrentRange[] = {"30mA", "100mA", "300mA", "1A", "3A", "10A", "30A", "100A", "300A"};
// Has no counterpart to the third KZB68 choice, so the row lowers the maximum to 1.
inline constexpr const char* kBandwidth[] = {"Wide (dc - 1MHz)", "Low (dc - 200kHz)"};

// clang-format off
inline constexpr ParamRow kChangedRows[] = {
    {{1},   {"Mode"},                Integer, 0, 7,  Prefix(kMode, 7)},
    {{23},  {"Grouping"},            Integer, 0, 5,  Opts(kGrouping)},
    {{52},  {"Frequency Filtering"}, Integer, 0, 2,  Opts(kFrequencyFiltering)},
    {{58},  {"Datalog"},             Integer, 0, 4,  Opts(kDatalogUsb)},
    {{70},  {"Mode"},                Integer, 0, 9,  Prefix(kApplicationMode, 7)},
    {{71},  {"Frequency Filter"},    Integer, 0, 8,  Opts(kFrequencyFilter)},
    {{82},  {"Wiring"},              Integer, 0, 7,  Prefix(kWiring, 7)},
    {{93},  {"Efficiency"},          Integer, 0, 8,  Opts(kEfficiency)},
    {{99},  {"Computation"},         Integer, 0, 9,  Opts(kComputation)},
    {{122}, {"Device"},              Integer, 0, 13, Opts(kDevice)},
    {{141}, {"Penultimate Line"},    Integer, 0, 9,  Opts(kDisplayLine)},
    {{142}, {"Last Line"},           Integer, 0, 9,  Opts(kDisplayLine)},
    {{143}, {"Last Line"},           Integer, 0, 3,  Opts(kLastLine)},
    {{145}, {"Conversion"},          Integer, 0, 1,  Opts(kConversion)},

    // Per-phase block (25, 177 and 201 change only their range; 38 takes the
    // definition of 190 and 214).
    {{25, 177, 201}, {"Current Input"},         Integer, 0, 3,  Opts(kCurrentInput)},
    {{26, 178, 202}, {"Voltage Minimum Range"}, Integer, 0, 10, Opts(kVoltageRange)},
    {{27, 179, 203}, {"Current Minimum Range"}, Integer, 0, 10, Opts(kCurrentRange)},
    {{31, 183, 207}, {"Bandwidth"},             Integer, 0, 1,  Opts(kBandwidth)},
    {{38},           {"Frequency Reference"},   Integer, 0, 1,  Opts(kVoltageCurrent)},
};
// clang-format on

inline constexpr IdName kOtherNames[] = {
    {22, "Independent Range"}, {50, "Prog 1-4 Direct Download"}, {84, "Torque + speed"}, {87, "Scale Factor 2"},
    {92, "Var Sign"},          {103, "Equipment Current Rating"}, {130, "AC Line"},
};
// Both keep their KZB68 options and limits; only the name marks them for skipping.
inline constexpr int16_t kNamedUnused[] = {98, 112};

inline constexpr SeriesChanges kChanges = {kNotDefined, kChangedRows, kOtherNames, kNamedUnused};
}  // namespace kzb64

}  // namespace series

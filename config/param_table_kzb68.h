/*
 * Lays out constant data in two layers: named lists of option texts, then kRows, which ties
 * parameter ids to a name, a kind, limits and one of the lists. The value of an integer parameter
 * is the position of its option, so the order of a list is part of the instrument's data, and a
 * text inserted in the middle changes the meaning of the values after it. The change tables of the
 * other series use many of these lists directly, so an edit here can reach them too. Limits are
 * written by hand in each row and do not follow the length of the list.
 */
#pragma once
// The parameter table of the KZB68 series, the base of every other series'
// table. One row per parameter (or per-phase group). Texts are Windows-1252:
// "\xB0" is the degree sign.
#include "config/param_tables.h"

namespace kzb68 {

// Short names so that rows stay readable; the change tables see them as well through their using
// directive.
constexpr ParamKind Integer = ParamKind::Integer;
// Rows of this kind carry no options, yet may have numeric limits: 100 and 101 hold a number as
// text from 2 to 7500. A legacy record stores these two as the value less 2, so a stored 0 becomes
// "2", the lowest value allowed.
constexpr ParamKind Text = ParamKind::Text;
// Written as both minimum and maximum of a text without numeric limits. Real limits in these
// tables are zero or more, so -99 cannot be mistaken for one.
constexpr int32_t NoLimit = -99;

// Option lists shared by several rows.
inline constexpr const char* kDisabledEnabled[] = {"Disabled", "Enabled"};
// The reverse of kDisabledEnabled: here 0 switches the feature on. The four zooms, 54 to 57, and
// "PLT Testing" use it, so swapping the two lists would invert those settings.
inline constexpr const char* kEnabledDisabled[] = {"Enabled", "Disabled"};
// Used by switches such as 10, 11 and 113, and by the per-phase noise filter; 0 is off.
inline constexpr const char* kOffOn[] = {"Off", "On"};
// Positions count from 0, so phase 3 is value 2. The KZB62 uses this list for id 39 as well.
inline constexpr const char* kPhases[] = {"Phase 1", "Phase 2", "Phase 3"};
// Equals the first two texts of kFrequencyReference, which lets the KZB61 and KZB64 narrow id 38
// to this list without changing what 0 and 1 mean.
inline constexpr const char* kVoltageCurrent[] = {"Voltage", "Current"};
// Shared by 88 and 89, which make the same choice for different quantities.
inline constexpr const char* kTotalAverage[] = {"Total", "Average"};
// Shared by 91 and 92; the other series rename 92 but keep this list.
inline constexpr const char* kSignLagLead[] = {"Negative Lagging", "Negative Leading"};

// The four other series take the first seven texts through Prefix, so those must keep their order,
// and a mode meant for the KZB68 alone belongs after them.
inline constexpr const char* kMode[] = {"RMS Voltmeter",      "Phase Meter",       "Power Analyzer",
                                        "Impedance Analyzer", "Power Integrator",  "Harmonic Analyzer",
                                        "Oscilloscope",       "Fluctuating Harmonics", "Flickermeter"};
// The KZB65 uses this row unchanged, while the KZB62 has a longer list and the KZB61 and KZB64 do
// not define id 3.
inline constexpr const char* kMasterSlave[] = {"Disabled", "Master", "Slave"};
inline constexpr const char* kAutoZero[] = {"Auto", "Manual"};
// The space after each degree sign ends the hex escape; a digit or a letter from A to F directly
// behind it would be read as part of the escape.
inline constexpr const char* kPhaseConvention[] = {"-180\xB0 to +180\xB0", "0\xB0 to -360\xB0", "0\xB0 to +360\xB0"};
// "Normal" is the zero value here, as it is in several other lists, so 0 does not mean off in
// general.
inline constexpr const char* kFrequencyLock[] = {"Normal", "Constant", "Dynamic"};
// For id 8. Id 60 is also named "Graph" but takes the layout list, and "Mode" names 1, 70 and 172,
// so a name does not identify a parameter; use the id.
inline constexpr const char* kGraphStyle[] = {"Dots", "Lines"};
// "Window" is the last choice, at 5. The KZB62 lacks "Very Fast" and has "Window" at 4, so a value
// of 4 must be read with the series in mind.
inline constexpr const char* kSpeed[] = {"Very Slow", "Slow", "Medium", "Fast", "Very Fast", "Window"};
// "None" comes last, so switching smoothing off takes the value 2, not 0.
inline constexpr const char* kSmoothing[] = {"Normal", "Slow", "None"};
inline constexpr const char* kSmoothingResponse[] = {"Auto-reset", "Fixed time"};
inline constexpr const char* kDftSelectivity[] = {"Normal", "Narrow"};
// The KZB65 keeps this list, and the three other series use shorter ones in which position 2 is
// not the same in all.
inline constexpr const char* kDatalog[] = {"Disabled", "RAM", "Non-Volatile", "USB Memory Stick"};
inline constexpr const char* kGraphLayout[] = {"Together", "Seperate"};
// The KZB65, KZB62 and KZB64 use the first seven through Prefix, so "Calibration" must stay at 6
// and the last two can be seen on the KZB68 alone. The KZB61 has its own list.
inline constexpr const char* kApplicationMode[] = {"Normal",           "PWM Motor Drive", "Lighting Ballast",
                                                   "Inrush Current",   "Transformer Mode", "Standby Power",
                                                   "Calibration",      "Harmonics/Flicker", "Aircraft GNE729"};
// Not sorted by frequency: the values fall from 4kHz to 64Hz at positions 0 to 3, then start again
// at 250kHz for 4 to 6. Sorting the texts would change what stored values mean. The KZB64 uses the
// same list.
inline constexpr const char* kFrequencyFilter[] = {"4kHz", "1kHz", "250Hz", "64Hz", "250kHz", "64kHz", "16kHz"};
// Position 0 is the fixed time; the three after it run from fast to slow.
inline constexpr const char* kFrequencyTracking[] = {"Fixed Time", "Fast", "Medium", "Slow"};
// The literals are split because C and F are hex digits: written as one, "\xB0C" would be a single
// escape too large for a char. The compiler joins the two parts afterwards.
inline constexpr const char* kTemperature[] = {"Disabled", "\xB0" "C", "\xB0" "F"};
inline constexpr const char* kSumWatts[] = {"Master", "Master + Slave"};
// The first seven texts also serve the KZB62 and KZB64 through Prefix, so changes belong at the
// end. The KZB61 repeats those seven and has a different eighth.
inline constexpr const char* kWiring[] = {"Single Phase 1",      "2 Phase 2 Wattmeter", "3 Phase 2 Wattmeter",
                                          "3 Phase 3 Wattmeter", "Single Phase 2",      "Single Phase 3",
                                          "3 Phase 2 Wattmeter + Phase 3", "Independant"};
// For 83, the integration; the watts choice of 136 has a list with a different second text.
inline constexpr const char* kSignedMagnitude[] = {"Signed", "Magnitude"};
// The KZB65 and KZB61 use kTorqueSpeedAnalogue instead, which differs only in the wording of
// position 1.
inline constexpr const char* kTorqueSpeed[] = {"Disabled", "Analogue", "Pulsed Speed", "Pulsed Torque", "Pulsed"};
// Positions 3 to 8 are three pairs, each a ratio followed by its inverse. The KZB64 replaces the
// first of these pairs and the KZB61 keeps only the last, at other positions.
inline constexpr const char* kEfficiency[] = {"Disabled",       "Phase / Next Phase", "Next Phase / Phase",
                                              "Slave / Master", "Master / Slave",     "Mechanical / Sum",
                                              "Sum / Mechanical", "Phase 3 / Sum",    "Sum / Phase 3"};
// For id 98, which the KZB65 and KZB62 do not define and the KZB61 and KZB64 name "Unused".
inline constexpr const char* kHarmKey[] = {"Harmonic Analyzer", "Fluctuating Harmonics"};
// The KZB62 and KZB61 stop after the first seven. The KZB64 goes on but skips "Interharmonic
// Sweep", so values from 7 up differ between it and the KZB68.
inline constexpr const char* kComputation[] = {"Difference THD", "Harmonic Series",       "TIF",
                                               "THF",            "TRD",                   "TDD",
                                               "Series Harmonic Phase", "Interharmonic Sweep", "Harmonic RMS",
                                               "Harmonic Factor"};
// Id 105 exists in this series alone; each change table lists it as not defined.
inline constexpr const char* kFrequencyMode[] = {"Normal", "Extended Frequency Mode"};
// The steps are a quarter each, so the position times 25 is the percentage: 3 gives 75%.
inline constexpr const char* kPretrigger[] = {"None", "25%", "50%", "75%"};
inline constexpr const char* kTriggerPolarity[] = {"Rising Edge", "Falling Edge"};
// Unlike most lists with "Normal" in them, this one has it at 1, because "Auto" is 0.
inline constexpr const char* kTriggerType[] = {"Auto", "Normal", "Single Shot"};
// Id 115 is defined in the KZB65, KZB61 and KZB64 with this same list, but not in the KZB62.
inline constexpr const char* kTrace[] = {"Dual", "Voltage", "Current", "Together"};
// For 117. Its name differs from that of 53 only in the case of one letter, and 53 takes voltage
// or current instead, so a search by name that ignores case finds both.
inline constexpr const char* kCosineSine[] = {"Cosine", "Sine"};
// The KZB64 extends this list at the end. The KZB62 and KZB61 share only the first two positions
// with it.
inline constexpr const char* kDevice[] = {"None", "HWNX Inrush Switch", "VLO20-4 Analogue I/O",
                                          "VLO20-8 Analogue I/O", "VLO20-12 Analogue I/O"};
// Id 123 stays in the KZB65 and KZB64; the ranges that the KZB62 and KZB61 leave out begin with
// it.
inline constexpr const char* kThermocouple[] = {"J", "K"};
// Goes with 125, 126 and 127, a group that none of the other series defines. Of these, 126 and 127
// are texts with numeric limits, and legacy records store them as integers that are turned into
// decimal text.
inline constexpr const char* kDtTesting[] = {"None", "Normal", "Manual", "Attend"};
// The position times 45 is the angle in degrees: 3 gives 135 and 7 gives 315. Keep the steps even
// and in order so that this holds.
inline constexpr const char* kSwitchPhaseOffset[] = {"0\xB0",   "45\xB0",  "90\xB0",  "135\xB0",
                                                     "180\xB0", "225\xB0", "270\xB0", "315\xB0"};
// "Half Cycle" stands last, at 2, so the list is not ordered by length.
inline constexpr const char* kSwitchOnCycles[] = {"Single Cycle", "Continuous", "Half Cycle"};
// For 131, which no legacy row feeds; an upgrade does not take this setting from the old record.
inline constexpr const char* kTwoWattSum[] = {"Low Distortion", "High Distortion"};
// For 134, and named by id because 145 is called "Conversion" too, with other options. The KZB62
// and KZB61 keep just the two phase to phase choices.
inline constexpr const char* kConversion134[] = {"ph-ph RMS", "ph-ph Mean", "Star-Delta", "Delta-Star"};
// The KZB62 has a plain Disabled/Enabled choice for 135. Its 1 therefore does not say whether DC
// is included, as 1 does here.
inline constexpr const char* kDifferenceThd[] = {"Disabled", "Including DC", "Excluding DC"};
// For 136, which the KZB62 turns into a master or slave choice.
inline constexpr const char* kSignedAbsolute[] = {"Signed", "Absolute"};
// For 137; the "Measurement" row after it, 138, uses the series or parallel list.
inline constexpr const char* kLcrParameter[] = {"Auto", "Capacitance", "Inductance", "Impedance"};
inline constexpr const char* kSeriesParallel[] = {"Series", "Parallel"};
// The separate and maximum choices each come filtered and unfiltered, at 1 and 2 and at 3 and 4;
// only "Signed", at 0, has no such partner.
inline constexpr const char* kPeak[] = {"Signed", "Seperate", "Seperate Unfiltered", "Maximum filtered",
                                        "Maximum Unfiltered"};
// For 143, an id that the KZB61 and KZB64 use for a display line instead, so its value means
// nothing without the series.
inline constexpr const char* kProbeCompensation[] = {"Normal", "-19.2us", "-3.857us"};
inline constexpr const char* kRectifiedMean[] = {"Absolute", "Normalised"};
// For 145. The KZB64 has only the first two choices, and the KZB62 and KZB61 do not define the id.
inline constexpr const char* kConversion145[] = {"Normal", "Phase to Phase", "Phase Angle Reference"};
// For 150, which shares the name "Computation" with 99 but has nothing else in common with it.
inline constexpr const char* kRatioComputation[] = {"Ch2 / Ch1", "Ch1 / Ch2"};
// First of four parameters, 172 to 175, that only this series defines; the legacy table likewise
// feeds them in the Legacy68 column alone.
inline constexpr const char* kStandard[] = {"IEC61000-3-2 (harmonics)", "IEC61000-3-3 (flicker)"};
// Class C takes three positions, 2 to 4, so D is 5 and not 3. A position cannot be worked out from
// the class letter.
inline constexpr const char* kClass[] = {"A", "B", "C", "C - Dimmer", "C - Waveform", "D"};
// For 174. The next row, 175, is also named "Power" but is a text, so the two are told apart by id
// and kind.
inline constexpr const char* kMeasuredSpecified[] = {"Measured", "Specified"};
// Here excluding DC is 1 and including DC is 2, the other way round from kDifferenceThd. The two
// lists cannot be merged without swapping the meaning of one setting.
inline constexpr const char* kCrestFactor[] = {"Auto", "Excluding DC", "Including DC"};
// The KZB65 and KZB64 inherit id 219 with this list; the KZB62 and KZB61 leave it out.
inline constexpr const char* kVloAdjust[] = {"None", "Manual Zero", "+8v", "-8v"};

// Per-phase block.
inline constexpr const char* kVoltageInput[] = {"Internal", "External Attenuator"};
// In the per-phase rows the phase 2 id is the phase 1 id plus 152, and the phase 3 id is 24 above
// that: 25, 177, 201. A row gives one name for the group, or three where the wording differs
// between phases.
inline constexpr const char* kCurrentInput[] = {"Internal", "External Shunt"};
// The KZB62 and KZB61 start at 1V and the KZB64 at 100mV, so a position must be read with the list
// of its own series. No legacy row feeds 26, 178 or 202, so an upgrade has no position to carry
// over.
inline constexpr const char* kVoltageRange[] = {"300mV", "1V", "3V", "10V", "30V", "100V", "300V", "1kV", "3kV"};
// Shortened and extended at the low end by the other series in the same way, and its ids 27, 179
// and 203 are not fed by legacy rows either.
inline constexpr const char* kCurrentRange[] = {"100mA", "300mA", "1A", "3A", "10A", "30A", "100A", "300A"};
// Position 2 turns autoranging off; 0 and 1 both leave it on, the latter for upward changes.
inline constexpr const char* kVoltageAutorange[] = {"Full Autorange", "Autorange up", "Manual"};
inline constexpr const char* kCurrentAutorange[] = {"Full Autorange", "Autorange u\tp", "Manual"};
// The combined coupling is 0, followed by AC alone and DC alone.
inline constexpr const char* kCoupling[] = {"AC + DC", "AC", "DC"};
// For 31, 183 and 207. The ids 37, 189 and 213 are named "Bandwidth" as well, but hold a text.
inline constexpr const char* kBandwidth[] = {"Wide (DC-2MHz)", "Low (DC-30kHz)", "DC (DC-5Hz)"};
// For phase 1 only, at id 38. Phases 2 and 3 choose just between voltage and current, so 190 and
// 214 have a row of their own, where the phase 1 place holds id 0 and a null name. The KZB62 uses
// this list for id 40 instead.
inline constexpr const char* kFrequencyReference[] = {"Voltage", "Current", "Speed Input", "AC Line"};

// clang-format off
inline constexpr ParamRow kRows[] = {
    // id         name                          kind     min      max      options
    {{1},   {"Mode"},                           Integer, 0,       9,       Opts(kMode)},
    {{3},   {"Master/Slave"},                   Integer, 0,       3,       Opts(kMasterSlave)},
    {{4},   {"Auto Zero"},                      Integer, 0,       1,       Opts(kAutoZero)},
    {{5},   {"Low Blanking"},                   Integer, 0,       1,       Opts(kDisabledEnabled)},
    {{6},   {"Phase Convention"},               Integer, 0,       2,       Opts(kPhaseConvention)},
    {{7},   {"Frequency Lock"},                 Integer, 0,       2,       Opts(kFrequencyLock)},
    {{8},   {"Graph"},                          Integer, 0,       1,       Opts(kGraphStyle)},
    {{9},   {"Keyboard Beep"},                  Integer, 0,       1,       Opts(kDisabledEnabled)},
    {{10},  {"Ignore Overload"},                Integer, 0,       1,       Opts(kOffOn)},
    {{11},  {"Low Frequency"},                  Integer, 0,       1,       Opts(kOffOn)},
    {{12},  {"Window"},                         Text,    NoLimit, NoLimit, {}},
    {{13},  {"Speed"},                          Integer, 0,       5,       Opts(kSpeed)},
    {{14},  {"Smoothing"},                      Integer, 0,       2,       Opts(kSmoothing)},
    {{15},  {"Smoothing Response"},             Integer, 0,       1,       Opts(kSmoothingResponse)},
    {{22},  {"Independent Input"},              Integer, 0,       1,       Opts(kDisabledEnabled)},
    // The third phase must be settable and readable, so the range covers it.
    {{23},  {"Time Reference"},                 Integer, 0,       2,       Opts(kPhases)},
    {{40},  {"Frequency Reference"},            Integer, 0,       2,       Opts(kPhases)},
    {{48},  {"Frequency"},                      Text,    NoLimit, NoLimit, {}},
    {{49},  {"DFT Selectivity"},                Integer, 0,       1,       Opts(kDftSelectivity)},
    {{50},  {"Prog 1-6 Direct Download"},       Integer, 0,       1,       Opts(kDisabledEnabled)},
    {{52},  {"Frequency Filter"},               Integer, 0,       1,       Opts(kOffOn)},
    {{53},  {"Phase Angle reference"},          Integer, 0,       1,       Opts(kVoltageCurrent)},
    {{54},  {"Zoom 1"},                         Integer, 0,       1,       Opts(kEnabledDisabled)},
    {{55},  {"Zoom 2"},                         Integer, 0,       1,       Opts(kEnabledDisabled)},
    {{56},  {"Zoom 3"},                         Integer, 0,       1,       Opts(kEnabledDisabled)},
    {{57},  {"Zoom 4"},                         Integer, 0,       1,       Opts(kEnabledDisabled)},
    {{58},  {"Datalog"},                        Integer, 0,       4,       Opts(kDatalog)},
    {{59},  {"Interval"},                       Text,    NoLimit, NoLimit, {}},
    {{60},  {"Graph"},                          Integer, 0,       1,       Opts(kGraphLayout)},
    {{68},  {"Frequency Step"},                 Text,    NoLimit, NoLimit, {}},
    {{69},  {"Minimum Frequency"},              Text,    NoLimit, NoLimit, {}},
    {{70},  {"Mode"},                           Integer, 0,       9,       Opts(kApplicationMode)},
    {{71},  {"Frequency Filter"},               Integer, 0,       6,       Opts(kFrequencyFilter)},
    {{72},  {"Frequency Tracking"},             Integer, 0,       3,       Opts(kFrequencyTracking)},
    {{73},  {"Low Frequency"},                  Integer, 0,       1,       Opts(kOffOn)},
    {{80},  {"Temperature"},                    Integer, 0,       2,       Opts(kTemperature)},
    {{81},  {"Sum Watts"},                      Integer, 0,       1,       Opts(kSumWatts)},
    {{82},  {"Wiring"},                         Integer, 0,       7,       Opts(kWiring)},
    {{83},  {"Integration"},                    Integer, 0,       1,       Opts(kSignedMagnitude)},
    {{84},  {"Torque Speed"},                   Integer, 0,       4,       Opts(kTorqueSpeed)},
    {{85},  {"Scale Factor 1"},                 Text,    NoLimit, NoLimit, {}},
    {{86},  {"Scale Factor 2"},                 Text,    NoLimit, NoLimit, {}},
    {{87},  {"Scale Factor 3"},                 Text,    NoLimit, NoLimit, {}},
    {{88},  {"Display"},                        Integer, 0,       1,       Opts(kTotalAverage)},
    {{89},  {"Sum Current"},                    Integer, 0,       1,       Opts(kTotalAverage)},
    {{90},  {"Input Compensation"},             Integer, 0,       1,       Opts(kDisabledEnabled)},
    {{91},  {"PF Sign"},                        Integer, 0,       1,       Opts(kSignLagLead)},
    {{92},  {"VAr Sign"},                       Integer, 0,       1,       Opts(kSignLagLead)},
    {{93},  {"Efficiency"},                     Integer, 0,       8,       Opts(kEfficiency)},
    {{95},  {"Offset 1"},                       Text,    NoLimit, NoLimit, {}},
    {{96},  {"Offset 2"},                       Text,    NoLimit, NoLimit, {}},
    {{97},  {"Voltage"},                        Text,    NoLimit, NoLimit, {}},
    {{98},  {"HARM key function"},              Integer, 0,       1,       Opts(kHarmKey)},
    {{99},  {"Computation"},                    Integer, 0,       9,       Opts(kComputation)},
    {{100}, {"Harmonic"},                       Text,    2,       7500,    {}},
    {{101}, {"Harmonic series up to"},          Text,    2,       7500,    {}},
    {{102}, {"Voltage Bargraph Scale"},         Text,    NoLimit, NoLimit, {}},
    {{103}, {"Current"},                        Text,    NoLimit, NoLimit, {}},
    {{104}, {"Current Bargraph Scale"},         Text,    NoLimit, NoLimit, {}},
    {{105}, {"Frequency Mode"},                 Integer, 0,       1,       Opts(kFrequencyMode)},
    {{106}, {"Timebase"},                       Text,    NoLimit, NoLimit, {}},
    {{107}, {"Trigger Level"},                  Text,    NoLimit, NoLimit, {}},
    {{108}, {"Pretrigger"},                     Integer, 0,       3,       Opts(kPretrigger)},
    {{109}, {"Trigger Polarity"},               Integer, 0,       1,       Opts(kTriggerPolarity)},
    {{110}, {"Trigger Type"},                   Integer, 0,       2,       Opts(kTriggerType)},
    {{111}, {"Trigger Reference"},              Integer, 0,       1,       Opts(kVoltageCurrent)},
    {{112}, {"Trigger Phase"},                  Integer, 0,       2,       Opts(kPhases)},
    {{113}, {"Cursors"},                        Integer, 0,       1,       Opts(kOffOn)},
    {{114}, {"Trigger HF Reject"},              Integer, 0,       1,       Opts(kOffOn)},
    {{115}, {"Trace"},                          Integer, 0,       3,       Opts(kTrace)},
    {{117}, {"Phase Angle Reference"},          Integer, 0,       1,       Opts(kCosineSine)},
    {{119}, {"Zoom 2 High Res"},                Integer, 0,       1,       Opts(kDisabledEnabled)},
    {{122}, {"Device"},                         Integer, 0,       12,      Opts(kDevice)},
    {{123}, {"Thermocouple"},                   Integer, 0,       1,       Opts(kThermocouple)},
    {{124}, {"D(t) Testing"},                   Integer, 0,       3,       Opts(kDtTesting)},
    {{125}, {"Measurement"},                    Integer, 0,       2,       Opts(kVoltageCurrent)},
    {{126}, {"T Short"},                        Text,    0,       255,     {}},
    {{127}, {"T Long"},                         Text,    0,       1008,    {}},
    {{128}, {"Switch Phase Offset"},            Integer, 0,       7,       Opts(kSwitchPhaseOffset)},
    {{129}, {"Switch On Cycles"},               Integer, 0,       2,       Opts(kSwitchOnCycles)},
    {{130}, {"Gear Ratio"},                     Text,    NoLimit, NoLimit, {}},
    {{131}, {"2Watt Sum Computation"},          Integer, 0,       1,       Opts(kTwoWattSum)},
    {{132}, {"Run Time"},                       Text,    NoLimit, NoLimit, {}},
    {{133}, {"Minutes"},                        Text,    NoLimit, NoLimit, {}},
    {{134}, {"Conversion"},                     Integer, 0,       3,       Opts(kConversion134)},
    {{135}, {"Difference THD"},                 Integer, 0,       2,       Opts(kDifferenceThd)},
    {{136}, {"Watts"},                          Integer, 0,       1,       Opts(kSignedAbsolute)},
    {{137}, {"Parameter"},                      Integer, 0,       3,       Opts(kLcrParameter)},
    {{138}, {"Measurement"},                    Integer, 0,       1,       Opts(kSeriesParallel)},
    {{139}, {"Phase Offset"},                   Text,    NoLimit, NoLimit, {}},
    {{140}, {"Peak"},                           Integer, 0,       4,       Opts(kPeak)},
    {{141}, {"Impedance Scaling"},              Text,    NoLimit, NoLimit, {}},
    {{142}, {"Verify Source"},                  Integer, 0,       1,       Opts(kDisabledEnabled)},
    {{143}, {"Probe Compensation"},             Integer, 0,       5,       Opts(kProbeCompensation)},
    {{144}, {"Rectified Mean"},                 Integer, 0,       1,       Opts(kRectifiedMean)},
    {{145}, {"Conversion"},                     Integer, 0,       2,       Opts(kConversion145)},
    {{146}, {"Marker"},                         Integer, 0,       1,       Opts(kOffOn)},
    {{147}, {"Marker"},                         Text,    NoLimit, NoLimit, {}},
    {{148}, {"Offset"},                         Text,    NoLimit, NoLimit, {}},
    {{149}, {"PLT Testing"},                    Integer, 0,       1,       Opts(kEnabledDisabled)},
    {{150}, {"Computation"},                    Integer, 0,       1,       Opts(kRatioComputation)},
    {{166}, {"Power Factor"},                   Text,    NoLimit, NoLimit, {}},
    {{172}, {"Mode"},                           Integer, 0,       1,       Opts(kStandard)},
    {{173}, {"Class"},                          Integer, 0,       5,       Opts(kClass)},
    {{174}, {"Power"},                          Integer, 0,       1,       Opts(kMeasuredSpecified)},
    {{175}, {"Power"},                          Text,    NoLimit, NoLimit, {}},
    {{197}, {"Highspeed"},                      Integer, 0,       1,       Opts(kDisabledEnabled)},
    {{218}, {"Crest Factor"},                   Integer, 0,       2,       Opts(kCrestFactor)},
    {{219}, {"VLO Adjust"},                     Integer, 0,       3,       Opts(kVloAdjust)},

    // Per-phase block: phase 1, 2 and 3 members.
    {{24, 176, 200}, {"Voltage Input"},         Integer, 0,       3,       Opts(kVoltageInput)},
    {{25, 177, 201}, {"Current Input"},         Integer, 0,       2,       Opts(kCurrentInput)},
    {{26, 178, 202}, {"Voltage Minimum Range"}, Integer, 0,       9,       Opts(kVoltageRange)},
    {{27, 179, 203}, {"Current Minimum Range"}, Integer, 0,       9,       Opts(kCurrentRange)},
    {{28, 180, 204}, {"Voltage Autoranging"},   Integer, 0,       2,       Opts(kVoltageAutorange)},
    {{29, 181, 205}, {"Current Autoranging"},   Integer, 0,       2,       Opts(kCurrentAutorange)},
    {{30, 182, 206}, {"Coupling"},              Integer, 0,       2,       Opts(kCoupling)},
    {{31, 183, 207}, {"Bandwidth"},             Integer, 0,       2,       Opts(kBandwidth)},
    {{32, 184, 208}, {"Voltage Scale Factor", "Voltage Scale Factor", "Voltage Scale factor"},
                                                Text,    NoLimit, NoLimit, {}},
    {{33, 185, 209}, {"Current Scale Factor", "Current Scale Factor", "Current Scale factor"},
                                                Text,    NoLimit, NoLimit, {}},
    {{34, 186, 210}, {"Voltage Attenuator"},    Text,    NoLimit, NoLimit, {}},
    {{35, 187, 211}, {"Current Shunt"},         Text,    NoLimit, NoLimit, {}},
    {{36, 188, 212}, {"Noise Filter"},          Integer, 0,       1,       Opts(kOffOn)},
    {{37, 189, 213}, {"Bandwidth"},             Text,    NoLimit, NoLimit, {}},
    {{38},           {"Frequency Reference"},   Integer, 0,       3,       Opts(kFrequencyReference)},
    {{0, 190, 214},  {nullptr, "Phase 2 Reference", "Phase 3 Reference"},
                                                Integer, 0,       1,       Opts(kVoltageCurrent)},
    {{39, 191, 215}, {"DC Offset"},             Text,    NoLimit, NoLimit, {}},
};
// clang-format on

}  // namespace kzb68

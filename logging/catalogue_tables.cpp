// The parameter catalogue and the name tables of the measurement functions,
// as data. Every logged value takes its texts from here (selection dialog,
// CSV headings, equation variables, list columns, units). Texts are
// Windows-1252: "\xD8" is the capital O with stroke (the phase angle sign).
#include "logging/multilog.h"

const char* const PhaseNames[kPhaseCodeCount] = {
    "", "PH1", "PH2", "PH3", "SUM1", "NEU1", "VLO", "PH4", "PH5", "PH6", "SUM2", "NEU2",
};

// Labels of the selection dialog, CSV headings and result headings.
const char* const FunctionNames[kFunctionNameCount] = {
    "Frequency",  // 0
    "Watts",  // 1
    "VA",  // 2
    "VAr",  // 3
    "Power Factor",  // 4
    "Fundamental Watts",  // 5
    "Fundamental VA",  // 6
    "Fundamental VAr",  // 7
    "Fundamental pf",  // 8
    "Harmonic Watts",  // 9
    "Harmonic Watts %",  // 10
    "Efficiency",  // 11
    "Fundamental Efficiency",  // 12
    "Maths",  // 13
    "RMS Voltage",  // 14
    "RMS Current",  // 15
    "Fundamental Voltage",  // 16
    "Fundamental Current",  // 17
    "Voltage Phase",  // 18
    "Current Phase",  // 19
    "Harmonic Voltage",  // 20
    "Harmonic Current",  // 21
    "DC Voltage",  // 22
    "DC Current",  // 23
    "AC Voltage",  // 24
    "AC Current",  // 25
    "Peak Voltage",  // 26
    "Peak Current",  // 27
    "Positive Peak Voltage",  // 28
    "Positive Peak Current",  // 29
    "Negative Peak Voltage",  // 30
    "Negative Peak Current",  // 31
    "Positive Unfiltered Peak Voltage",  // 32
    "Positive Unfiltered Peak Current",  // 33
    "Negative UnfilteredPeak Voltage",  // 34 (the product's own spelling)
    "Negative Unfiltered Peak Current",  // 35
    "Voltage Crest Factor",  // 36
    "Current Crest Factor",  // 37
    "Rectified Mean Voltage",  // 38
    "Rectified Mean Current",  // 39
    "Voltage Form Factor",  // 40
    "Current Form Factor",  // 41
    "Voltage Harmonic",  // 42
    "Current Harmonic",  // 43
    "Voltage Harmonic %",  // 44
    "Current Harmonic %",  // 45
    "Voltage",  // 46
    "Fundamental Voltage",  // 47
    "Voltage Phase Angle",  // 48
    "Voltage B",  // 49
    "Voltage Surge",  // 50
    "Current Surge",  // 51
    "Mechanical Speed (Hz)",  // 52
    "Mechanical Speed (rpm)",  // 53
    "Torque",  // 54
    "Mechanical Power",  // 55
    "Voltage TIF",  // 56
    "Current TIF",  // 57
    "Voltage THD",  // 58
    "Current THD",  // 59
    "Voltage RMS Deviation",  // 60
    "Voltage Fundamental Deviation",  // 61
    "Voltage Phase Deviation",  // 62
    "Impedance",  // 63
    "Resistance",  // 64
    "Reactance",  // 65
    "Phase",  // 66
    "Integrated Watts",  // 67
    "Integrated VA",  // 68
    "Integrated VAr",  // 69
    "Integrated RMS Current",  // 70
    "Average Power Factor",  // 71
    "Integrated Fundamental Watts",  // 72
    "Integrated Fundamental VA",  // 73
    "Integrated Fundamental VAr",  // 74
    "Integrated Fundamental Current",  // 75
    "Average Fundamental Power Factor",  // 76
    "Average Integrated Watts",  // 77
    "Average Integrated VA",  // 78
    "Average Integrated VAr",  // 79
    "Average Integrated Fundamental Watts",  // 80
    "Average Integrated Fundamental VA",  // 81
    "Average Integrated Fundamental VAr",  // 82
    "Average RMS Voltage",  // 83
    "Average Fundamental Voltage",  // 84
    "Average RMS Current",  // 85
    "Average Fundamental Current",  // 86
    "DC Watts",  // 87
    "",  // 88
    "",  // 89
};

// List columns and the analogue-output source texts.
const char* const FunctionShortNames[kFunctionNameCount] = {
    "Frequency",  // 0
    "Watts",  // 1
    "VA",  // 2
    "VAr",  // 3
    "Power Factor",  // 4
    "Fund. Watts",  // 5
    "Fund. VA",  // 6
    "Fund. VAr",  // 7
    "Fund. pf",  // 8
    "Harmonic Watts",  // 9
    "Harmonic Watts %",  // 10
    "Efficiency",  // 11
    "Fund. Efficiency",  // 12
    "Maths",  // 13
    "RMS Voltage",  // 14
    "RMS Current",  // 15
    "Fund. Voltage",  // 16
    "Fund. Current",  // 17
    "Voltage Phase",  // 18
    "Current Phase",  // 19
    "Harmonic Voltage",  // 20
    "Harmonic Current",  // 21
    "DC Voltage",  // 22
    "DC Current",  // 23
    "AC Voltage",  // 24
    "AC Current",  // 25
    "Peak Voltage",  // 26
    "Peak Current",  // 27
    "+Peak Voltage",  // 28
    "+Peak Current",  // 29
    "-Peak Voltage",  // 30
    "-Peak Current",  // 31
    "+ uf Peak Voltage",  // 32
    "+ uf Peak Current",  // 33
    "- uf Peak Voltage",  // 34
    "- uf Peak Current",  // 35
    "Voltage CF",  // 36
    "Current CF",  // 37
    "Rect. Mean Voltage",  // 38
    "Rect. Mean Current",  // 39
    "Voltage Form Factor",  // 40
    "Current Form Factor",  // 41
    "Voltage Harmonic",  // 42
    "Current Harmonic",  // 43
    "Voltage Harmonic %",  // 44
    "Current Harmonic %",  // 45
    "Voltage",  // 46
    "Fund. Voltage",  // 47
    "Voltage \xD8",  // 48
    "ph-ph RMS Voltage B",  // 49
    "Voltage Surge",  // 50
    "Current Surge",  // 51
    "Mech. Speed (Hz)",  // 52
    "Mech. Speed (rpm)",  // 53
    "Torque",  // 54
    "Mech. Power",  // 55
    "Voltage TIF",  // 56
    "Current TIF",  // 57
    "Voltage THD",  // 58
    "Current THD",  // 59
    "Voltage RMS Dev.",  // 60
    "Voltage Fund. Dev.",  // 61
    "Voltage Phase Dev.",  // 62
    "Impedance",  // 63
    "Resistance",  // 64
    "Reactance",  // 65
    "Phase",  // 66
    "Integr. Watts",  // 67
    "Integr. VA",  // 68
    "Integr. VAr",  // 69
    "Integr. RMS Current",  // 70
    "Power Factor (Avg)",  // 71
    "Integr. Fund. Watts",  // 72
    "Integr. Fund. VA",  // 73
    "Integr. Fund. VAr",  // 74
    "Integr. Fund. Current",  // 75
    "Fund. PF (Avg)",  // 76
    "Integr. Watts (Avg)",  // 77
    "Integr. VA (Avg)",  // 78
    "Integr. VAr (Avg)",  // 79
    "Integr. Fund. W (Avg)",  // 80
    "Integr. Fund. VA (Avg)",  // 81
    "Integr. Fund. VAr (Avg)",  // 82
    "RMS Voltage (Avg)",  // 83
    "Fund. Voltage (Avg)",  // 84
    "RMS Current (Avg)",  // 85
    "Fund. Current (Avg)",  // 86
    "DC Watts",  // 87
    "",  // 88
    "",  // 89
};

// Equation variable names.
const char* const FunctionVariableNames[kFunctionNameCount] = {
    "Freq",  // 0
    "Watts",  // 1
    "VA",  // 2
    "VAr",  // 3
    "PowerFactor",  // 4
    "FundWatts",  // 5
    "FundVA",  // 6
    "FundVAr",  // 7
    "Fundpf",  // 8
    "HarmWatts",  // 9
    "HarmWattsPC",  // 10
    "Efficiency",  // 11
    "FundEfficiency",  // 12
    "Maths",  // 13
    "RMSVoltage",  // 14
    "RMSCurrent",  // 15
    "FundVoltage",  // 16
    "FundCurrent",  // 17
    "VoltagePhase",  // 18
    "CurrentPhase",  // 19
    "HarmVoltage",  // 20
    "HarmCurrent",  // 21
    "DCVoltage",  // 22
    "DCCurrent",  // 23
    "ACVoltage",  // 24
    "ACCurrent",  // 25
    "PeakVoltage",  // 26
    "PeakCurrent",  // 27
    "PositivePeakVoltage",  // 28
    "PositivePeakCurrent",  // 29
    "NegativePeakVoltage",  // 30
    "NegativePeakCurrent",  // 31
    "PositiveUnfilteredPeakVoltage",  // 32
    "PositiveUnfilteredPeakCurrent",  // 33
    "NegativeUnfilteredPeakVoltage",  // 34
    "NegativeUnfilteredPeakCurrent",  // 35
    "VoltageCF",  // 36
    "CurrentCF",  // 37
    "RectMeanVoltage",  // 38
    "RectMeanCurrent",  // 39
    "VoltageFormFactor",  // 40
    "CurrentFormFactor",  // 41
    "VoltageHarmonic",  // 42
    "CurrentHarmonic",  // 43
    "VoltageHarmonicPC",  // 44
    "CurrentHarmonicPC",  // 45
    "PhPhRMSVoltage",  // 46
    "PhPhFundVoltage",  // 47
    "PhPhVoltagePhi",  // 48
    "PhPhRMSVoltageB",  // 49
    "VoltageSurge",  // 50
    "CurrentSurge",  // 51
    "MechSpeedHz",  // 52
    "MechSpeedRpm",  // 53
    "Torque",  // 54
    "MechPower",  // 55
    "VoltageTIF",  // 56
    "CurrentTIF",  // 57
    "VoltageTHD",  // 58
    "CurrentTHD",  // 59
    "VoltageRMSDev",  // 60
    "VoltageFundDev",  // 61
    "VoltagePhaseDev",  // 62
    "Impedance",  // 63
    "Resistance",  // 64
    "Reactance",  // 65
    "Phase",  // 66
    "IntegrWatts",  // 67
    "IntegrVA",  // 68
    "IntegrVAr",  // 69
    "IntegrRMSCurrent",  // 70
    "AveragePF",  // 71
    "IntegrFundWatts",  // 72
    "IntegrFundVA",  // 73
    "IntegrFundVAr",  // 74
    "IntegrFundCurrent",  // 75
    "AvFundPF",  // 76
    "AvIntegrWatts",  // 77
    "AvIntegrVA",  // 78
    "AvIntegrVAr",  // 79
    "AvIntegrFundW",  // 80
    "AvIntegrFundVA",  // 81
    "AvIntegrFundVAr",  // 82
    "AvRMSVoltage",  // 83
    "AvFundVoltage",  // 84
    "AvRMSCurrent",  // 85
    "AvFundCurrent",  // 86
    "DCWatts",  // 87
    "",  // 88
    "",  // 89
};

const char* const FunctionUnits[kFunctionNameCount] = {
    "Hz",  // 0
    "W",  // 1
    "VA",  // 2
    "VAr",  // 3
    "",  // 4
    "W",  // 5
    "VA",  // 6
    "VAr",  // 7
    "",  // 8
    "W",  // 9
    "%",  // 10
    "%",  // 11
    "%",  // 12
    "",  // 13
    "V",  // 14
    "A",  // 15
    "V",  // 16
    "A",  // 17
    "",  // 18
    "",  // 19
    "V",  // 20
    "A",  // 21
    "V",  // 22
    "A",  // 23
    "V",  // 24
    "A",  // 25
    "V",  // 26
    "A",  // 27
    "V",  // 28
    "A",  // 29
    "V",  // 30
    "A",  // 31
    "V",  // 32
    "A",  // 33
    "V",  // 34
    "A",  // 35
    "",  // 36
    "",  // 37
    "V",  // 38
    "A",  // 39
    "",  // 40
    "",  // 41
    "V",  // 42
    "A",  // 43
    "%",  // 44
    "%",  // 45
    "V",  // 46
    "V",  // 47
    "",  // 48
    "V",  // 49
    "V",  // 50
    "A",  // 51
    "Hz",  // 52
    "rpm",  // 53
    "NM",  // 54
    "W",  // 55
    "",  // 56
    "",  // 57
    "%",  // 58
    "%",  // 59
    "",  // 60
    "",  // 61
    "",  // 62
    "",  // 63
    "",  // 64
    "",  // 65
    "",  // 66
    "W hrs",  // 67
    "VA hrs",  // 68
    "VAr hrs",  // 69
    "A hrs",  // 70
    "",  // 71
    "W hrs",  // 72
    "VA hrs",  // 73
    "VAr hrs",  // 74
    "A hrs",  // 75
    "",  // 76
    "W hrs",  // 77
    "VA hrs",  // 78
    "VAr hrs",  // 79
    "W hrs",  // 80
    "VA hrs",  // 81
    "VAr hrs",  // 82
    "V hrs",  // 83
    "V hrs",  // 84
    "A hrs",  // 85
    "A hrs",  // 86
    "W",  // 87
    "",  // 88
    "",  // 89
};

// By "Conversion" (rows) and function 46 to 49 (columns).
const char* const PhPhPrefixes[kPhPhConversionCount][4] = {
    {"ph-ph RMS", "ph-ph", "ph-ph", "ph-ph RMS"},
    {"ph-ph Mean", "ph-ph", "ph-ph", "ph-ph Mean"},
    {"Star-Delta ph-ph RMS", "Star-Delta ph-ph", "Star-Delta ph-ph", "Star-Delta ph-ph RMS"},
    {"Delta-Star ph-ph RMS", "Delta-Star ph-ph", "Delta-Star ph-ph", "Delta-Star ph-ph RMS"},
};

// Every loggable (function, channel) pair, channel by channel; the ids are
// also the control ids of the selection dialog's check boxes.
const CatalogueRow ParameterCatalogue[kCatalogueRowCount + 1] = {
    // PH1
    {1004,  0,  1, PhasePh1, GroupOrdinary},  // Frequency
    {1005,  1,  2, PhasePh1, GroupOrdinary},  // Watts
    {1006,  2,  3, PhasePh1, GroupOrdinary},  // VA
    {1007,  3,  4, PhasePh1, GroupOrdinary},  // VAr
    {1008,  4,  5, PhasePh1, GroupOrdinary},  // Power Factor
    {1009,  5,  6, PhasePh1, GroupOrdinary},  // Fundamental Watts
    {1010,  6,  7, PhasePh1, GroupOrdinary},  // Fundamental VA
    {1011,  7,  8, PhasePh1, GroupOrdinary},  // Fundamental VAr
    {1012,  8,  9, PhasePh1, GroupOrdinary},  // Fundamental pf
    {1013,  9, 10, PhasePh1, GroupOrdinary},  // Harmonic Watts
    {1014, 10, 11, PhasePh1, GroupOrdinary},  // Harmonic Watts %
    {1015, 11, 16, PhasePh1, GroupOrdinary},  // Efficiency
    {1016, 12, 17, PhasePh1, GroupOrdinary},  // Fundamental Efficiency
    {1017, 13, 18, PhasePh1, GroupOrdinary},  // Maths
    {1018, 14, 50, PhasePh1, GroupOrdinary},  // RMS Voltage
    {1019, 15, 51, PhasePh1, GroupOrdinary},  // RMS Current
    {1020, 16, 52, PhasePh1, GroupOrdinary},  // Fundamental Voltage
    {1021, 17, 53, PhasePh1, GroupOrdinary},  // Fundamental Current
    {1022, 18, 54, PhasePh1, GroupOrdinary},  // Voltage Phase
    {1023, 19, 55, PhasePh1, GroupOrdinary},  // Current Phase
    {1024, 20, 56, PhasePh1, GroupOrdinary},  // Harmonic Voltage
    {1025, 21, 57, PhasePh1, GroupOrdinary},  // Harmonic Current
    {1026, 22, 58, PhasePh1, GroupOrdinary},  // DC Voltage
    {1027, 23, 59, PhasePh1, GroupOrdinary},  // DC Current
    {1028, 87, 38, PhasePh1, GroupOrdinary},  // DC Watts
    {1029, 24, 60, PhasePh1, GroupOrdinary},  // AC Voltage
    {1030, 25, 61, PhasePh1, GroupOrdinary},  // AC Current
    {1031, 26, 62, PhasePh1, GroupOrdinary},  // Peak Voltage
    {1032, 27, 63, PhasePh1, GroupOrdinary},  // Peak Current
    {1033, 28, 87, PhasePh1, GroupOrdinary},  // Positive Peak Voltage
    {1034, 29, 88, PhasePh1, GroupOrdinary},  // Positive Peak Current
    {1035, 30, 89, PhasePh1, GroupOrdinary},  // Negative Peak Voltage
    {1036, 31, 90, PhasePh1, GroupOrdinary},  // Negative Peak Current
    {1037, 32, 91, PhasePh1, GroupOrdinary},  // Positive Unfiltered Peak Voltage
    {1038, 33, 92, PhasePh1, GroupOrdinary},  // Positive Unfiltered Peak Current
    {1039, 34, 93, PhasePh1, GroupOrdinary},  // Negative UnfilteredPeak Voltage
    {1040, 35, 94, PhasePh1, GroupOrdinary},  // Negative Unfiltered Peak Current
    {1041, 36, 64, PhasePh1, GroupOrdinary},  // Voltage Crest Factor
    {1042, 37, 65, PhasePh1, GroupOrdinary},  // Current Crest Factor
    {1043, 38, 66, PhasePh1, GroupOrdinary},  // Rectified Mean Voltage
    {1044, 39, 67, PhasePh1, GroupOrdinary},  // Rectified Mean Current
    {1045, 40, 68, PhasePh1, GroupOrdinary},  // Voltage Form Factor
    {1046, 41, 69, PhasePh1, GroupOrdinary},  // Current Form Factor
    {1047, 42, 70, PhasePh1, GroupOrdinary},  // Voltage Harmonic
    {1048, 43, 71, PhasePh1, GroupOrdinary},  // Current Harmonic
    {1049, 44, 72, PhasePh1, GroupOrdinary},  // Voltage Harmonic %
    {1050, 45, 73, PhasePh1, GroupOrdinary},  // Current Harmonic %
    {1051, 46, 78, PhasePh1, GroupOrdinary},  // Voltage
    {1052, 47, 79, PhasePh1, GroupOrdinary},  // Fundamental Voltage
    {1053, 48, 80, PhasePh1, GroupOrdinary},  // Voltage Phase Angle
    {1054, 49, 81, PhasePh1, GroupOrdinary},  // Voltage B
    {1055, 50, 82, PhasePh1, GroupOrdinary},  // Voltage Surge
    {1056, 51, 83, PhasePh1, GroupOrdinary},  // Current Surge
    // NEU1 (the mechanical functions)
    {1057, 52, 58, PhaseNeu1, GroupOrdinary},  // Mechanical Speed (Hz)
    {1058, 53, 60, PhaseNeu1, GroupOrdinary},  // Mechanical Speed (rpm)
    {1059, 54, 50, PhaseNeu1, GroupOrdinary},  // Torque
    {1060, 55,  2, PhaseNeu1, GroupOrdinary},  // Mechanical Power
    // PH1 (continued)
    {1061, 58, 74, PhasePh1, GroupThd},  // Voltage THD
    {1062, 59, 75, PhasePh1, GroupThd},  // Current THD
    {1063, 60, 84, PhasePh1, GroupDeviation},  // Voltage RMS Deviation
    {1064, 61, 85, PhasePh1, GroupDeviation},  // Voltage Fundamental Deviation
    {1065, 62, 86, PhasePh1, GroupDeviation},  // Voltage Phase Deviation
    {1066, 63, 12, PhasePh1, GroupImpedance},  // Impedance
    {1067, 64, 13, PhasePh1, GroupImpedance},  // Resistance
    {1068, 65, 14, PhasePh1, GroupImpedance},  // Reactance
    {1069, 66, 15, PhasePh1, GroupImpedance},  // Phase
    {1070, 67, 19, PhasePh1, GroupIntegrated},  // Integrated Watts
    {1071, 68, 20, PhasePh1, GroupIntegrated},  // Integrated VA
    {1072, 69, 21, PhasePh1, GroupIntegrated},  // Integrated VAr
    {1073, 70, 22, PhasePh1, GroupIntegrated},  // Integrated RMS Current
    {1074, 71, 23, PhasePh1, GroupIntegrated},  // Average Power Factor
    {1075, 72, 24, PhasePh1, GroupIntegrated},  // Integrated Fundamental Watts
    {1076, 73, 25, PhasePh1, GroupIntegrated},  // Integrated Fundamental VA
    {1077, 74, 26, PhasePh1, GroupIntegrated},  // Integrated Fundamental VAr
    {1078, 75, 27, PhasePh1, GroupIntegrated},  // Integrated Fundamental Current
    {1079, 76, 28, PhasePh1, GroupIntegrated},  // Average Fundamental Power Factor
    {1080, 77, 29, PhasePh1, GroupIntegrated},  // Average Integrated Watts
    {1081, 78, 30, PhasePh1, GroupIntegrated},  // Average Integrated VA
    {1082, 79, 31, PhasePh1, GroupIntegrated},  // Average Integrated VAr
    {1083, 80, 32, PhasePh1, GroupIntegrated},  // Average Integrated Fundamental Watts
    {1084, 81, 33, PhasePh1, GroupIntegrated},  // Average Integrated Fundamental VA
    {1085, 82, 34, PhasePh1, GroupIntegrated},  // Average Integrated Fundamental VAr
    {1086, 83, 35, PhasePh1, GroupIntegrated},  // Average RMS Voltage
    {1087, 85, 39, PhasePh1, GroupIntegrated},  // Average RMS Current
    {1088, 84, 36, PhasePh1, GroupIntegrated},  // Average Fundamental Voltage
    {1089, 86, 40, PhasePh1, GroupIntegrated},  // Average Fundamental Current
    // PH2
    {1090,  0,  1, PhasePh2, GroupOrdinary},  // Frequency
    {1091,  1,  2, PhasePh2, GroupOrdinary},  // Watts
    {1092,  2,  3, PhasePh2, GroupOrdinary},  // VA
    {1093,  3,  4, PhasePh2, GroupOrdinary},  // VAr
    {1094,  4,  5, PhasePh2, GroupOrdinary},  // Power Factor
    {1095,  5,  6, PhasePh2, GroupOrdinary},  // Fundamental Watts
    {1096,  6,  7, PhasePh2, GroupOrdinary},  // Fundamental VA
    {1097,  7,  8, PhasePh2, GroupOrdinary},  // Fundamental VAr
    {1098,  8,  9, PhasePh2, GroupOrdinary},  // Fundamental pf
    {1099,  9, 10, PhasePh2, GroupOrdinary},  // Harmonic Watts
    {1100, 10, 11, PhasePh2, GroupOrdinary},  // Harmonic Watts %
    {1101, 11, 16, PhasePh2, GroupOrdinary},  // Efficiency
    {1102, 12, 17, PhasePh2, GroupOrdinary},  // Fundamental Efficiency
    {1103, 13, 18, PhasePh2, GroupOrdinary},  // Maths
    {1104, 14, 50, PhasePh2, GroupOrdinary},  // RMS Voltage
    {1105, 15, 51, PhasePh2, GroupOrdinary},  // RMS Current
    {1106, 16, 52, PhasePh2, GroupOrdinary},  // Fundamental Voltage
    {1107, 17, 53, PhasePh2, GroupOrdinary},  // Fundamental Current
    {1108, 18, 54, PhasePh2, GroupOrdinary},  // Voltage Phase
    {1109, 19, 55, PhasePh2, GroupOrdinary},  // Current Phase
    {1110, 20, 56, PhasePh2, GroupOrdinary},  // Harmonic Voltage
    {1111, 21, 57, PhasePh2, GroupOrdinary},  // Harmonic Current
    {1112, 22, 58, PhasePh2, GroupOrdinary},  // DC Voltage
    {1113, 23, 59, PhasePh2, GroupOrdinary},  // DC Current
    {1114, 87, 38, PhasePh2, GroupOrdinary},  // DC Watts
    {1115, 24, 60, PhasePh2, GroupOrdinary},  // AC Voltage
    {1116, 25, 61, PhasePh2, GroupOrdinary},  // AC Current
    {1117, 26, 62, PhasePh2, GroupOrdinary},  // Peak Voltage
    {1118, 27, 63, PhasePh2, GroupOrdinary},  // Peak Current
    {1119, 28, 87, PhasePh2, GroupOrdinary},  // Positive Peak Voltage
    {1120, 29, 88, PhasePh2, GroupOrdinary},  // Positive Peak Current
    {1121, 30, 89, PhasePh2, GroupOrdinary},  // Negative Peak Voltage
    {1122, 31, 90, PhasePh2, GroupOrdinary},  // Negative Peak Current
    {1123, 32, 91, PhasePh2, GroupOrdinary},  // Positive Unfiltered Peak Voltage
    {1124, 33, 92, PhasePh2, GroupOrdinary},  // Positive Unfiltered Peak Current
    {1125, 34, 93, PhasePh2, GroupOrdinary},  // Negative UnfilteredPeak Voltage
    {1126, 35, 94, PhasePh2, GroupOrdinary},  // Negative Unfiltered Peak Current
    {1127, 36, 64, PhasePh2, GroupOrdinary},  // Voltage Crest Factor
    {1128, 37, 65, PhasePh2, GroupOrdinary},  // Current Crest Factor
    {1129, 38, 66, PhasePh2, GroupOrdinary},  // Rectified Mean Voltage
    {1130, 39, 67, PhasePh2, GroupOrdinary},  // Rectified Mean Current
    {1131, 40, 68, PhasePh2, GroupOrdinary},  // Voltage Form Factor
    {1132, 41, 69, PhasePh2, GroupOrdinary},  // Current Form Factor
    {1133, 42, 70, PhasePh2, GroupOrdinary},  // Voltage Harmonic
    {1134, 43, 71, PhasePh2, GroupOrdinary},  // Current Harmonic
    {1135, 44, 72, PhasePh2, GroupOrdinary},  // Voltage Harmonic %
    {1136, 45, 73, PhasePh2, GroupOrdinary},  // Current Harmonic %
    {1137, 46, 78, PhasePh2, GroupOrdinary},  // Voltage
    {1138, 47, 79, PhasePh2, GroupOrdinary},  // Fundamental Voltage
    {1139, 48, 80, PhasePh2, GroupOrdinary},  // Voltage Phase Angle
    {1140, 49, 81, PhasePh2, GroupOrdinary},  // Voltage B
    {1141, 50, 82, PhasePh2, GroupOrdinary},  // Voltage Surge
    {1142, 51, 83, PhasePh2, GroupOrdinary},  // Current Surge
    {1143, 58, 74, PhasePh2, GroupThd},  // Voltage THD
    {1144, 59, 75, PhasePh2, GroupThd},  // Current THD
    {1145, 60, 84, PhasePh2, GroupDeviation},  // Voltage RMS Deviation
    {1146, 61, 85, PhasePh2, GroupDeviation},  // Voltage Fundamental Deviation
    {1147, 62, 86, PhasePh2, GroupDeviation},  // Voltage Phase Deviation
    {1148, 63, 12, PhasePh2, GroupImpedance},  // Impedance
    {1149, 64, 13, PhasePh2, GroupImpedance},  // Resistance
    {1150, 65, 14, PhasePh2, GroupImpedance},  // Reactance
    {1151, 66, 15, PhasePh2, GroupImpedance},  // Phase
    {1152, 67, 19, PhasePh2, GroupIntegrated},  // Integrated Watts
    {1153, 68, 20, PhasePh2, GroupIntegrated},  // Integrated VA
    {1154, 69, 21, PhasePh2, GroupIntegrated},  // Integrated VAr
    {1155, 70, 22, PhasePh2, GroupIntegrated},  // Integrated RMS Current
    {1156, 71, 23, PhasePh2, GroupIntegrated},  // Average Power Factor
    {1157, 72, 24, PhasePh2, GroupIntegrated},  // Integrated Fundamental Watts
    {1158, 73, 25, PhasePh2, GroupIntegrated},  // Integrated Fundamental VA
    {1159, 74, 26, PhasePh2, GroupIntegrated},  // Integrated Fundamental VAr
    {1160, 75, 27, PhasePh2, GroupIntegrated},  // Integrated Fundamental Current
    {1161, 76, 28, PhasePh2, GroupIntegrated},  // Average Fundamental Power Factor
    {1162, 77, 29, PhasePh2, GroupIntegrated},  // Average Integrated Watts
    {1163, 78, 30, PhasePh2, GroupIntegrated},  // Average Integrated VA
    {1164, 79, 31, PhasePh2, GroupIntegrated},  // Average Integrated VAr
    {1165, 80, 32, PhasePh2, GroupIntegrated},  // Average Integrated Fundamental Watts
    {1166, 81, 33, PhasePh2, GroupIntegrated},  // Average Integrated Fundamental VA
    {1167, 82, 34, PhasePh2, GroupIntegrated},  // Average Integrated Fundamental VAr
    {1168, 83, 35, PhasePh2, GroupIntegrated},  // Average RMS Voltage
    {1169, 85, 39, PhasePh2, GroupIntegrated},  // Average RMS Current
    {1170, 84, 36, PhasePh2, GroupIntegrated},  // Average Fundamental Voltage
    {1171, 86, 40, PhasePh2, GroupIntegrated},  // Average Fundamental Current
    // PH3
    {1172,  0,  1, PhasePh3, GroupOrdinary},  // Frequency
    {1173,  1,  2, PhasePh3, GroupOrdinary},  // Watts
    {1174,  2,  3, PhasePh3, GroupOrdinary},  // VA
    {1175,  3,  4, PhasePh3, GroupOrdinary},  // VAr
    {1176,  4,  5, PhasePh3, GroupOrdinary},  // Power Factor
    {1177,  5,  6, PhasePh3, GroupOrdinary},  // Fundamental Watts
    {1178,  6,  7, PhasePh3, GroupOrdinary},  // Fundamental VA
    {1179,  7,  8, PhasePh3, GroupOrdinary},  // Fundamental VAr
    {1180,  8,  9, PhasePh3, GroupOrdinary},  // Fundamental pf
    {1181,  9, 10, PhasePh3, GroupOrdinary},  // Harmonic Watts
    {1182, 10, 11, PhasePh3, GroupOrdinary},  // Harmonic Watts %
    {1183, 11, 16, PhasePh3, GroupOrdinary},  // Efficiency
    {1184, 12, 17, PhasePh3, GroupOrdinary},  // Fundamental Efficiency
    {1185, 13, 18, PhasePh3, GroupOrdinary},  // Maths
    {1186, 14, 50, PhasePh3, GroupOrdinary},  // RMS Voltage
    {1187, 15, 51, PhasePh3, GroupOrdinary},  // RMS Current
    {1188, 16, 52, PhasePh3, GroupOrdinary},  // Fundamental Voltage
    {1189, 17, 53, PhasePh3, GroupOrdinary},  // Fundamental Current
    {1190, 18, 54, PhasePh3, GroupOrdinary},  // Voltage Phase
    {1191, 19, 55, PhasePh3, GroupOrdinary},  // Current Phase
    {1192, 20, 56, PhasePh3, GroupOrdinary},  // Harmonic Voltage
    {1193, 21, 57, PhasePh3, GroupOrdinary},  // Harmonic Current
    {1194, 22, 58, PhasePh3, GroupOrdinary},  // DC Voltage
    {1195, 23, 59, PhasePh3, GroupOrdinary},  // DC Current
    {1196, 87, 38, PhasePh3, GroupOrdinary},  // DC Watts
    {1197, 24, 60, PhasePh3, GroupOrdinary},  // AC Voltage
    {1198, 25, 61, PhasePh3, GroupOrdinary},  // AC Current
    {1199, 26, 62, PhasePh3, GroupOrdinary},  // Peak Voltage
    {1200, 27, 63, PhasePh3, GroupOrdinary},  // Peak Current
    {1201, 28, 87, PhasePh3, GroupOrdinary},  // Positive Peak Voltage
    {1202, 29, 88, PhasePh3, GroupOrdinary},  // Positive Peak Current
    {1203, 30, 89, PhasePh3, GroupOrdinary},  // Negative Peak Voltage
    {1204, 31, 90, PhasePh3, GroupOrdinary},  // Negative Peak Current
    {1205, 32, 91, PhasePh3, GroupOrdinary},  // Positive Unfiltered Peak Voltage
    {1206, 33, 92, PhasePh3, GroupOrdinary},  // Positive Unfiltered Peak Current
    {1207, 34, 93, PhasePh3, GroupOrdinary},  // Negative UnfilteredPeak Voltage
    {1208, 35, 94, PhasePh3, GroupOrdinary},  // Negative Unfiltered Peak Current
    {1209, 36, 64, PhasePh3, GroupOrdinary},  // Voltage Crest Factor
    {1210, 37, 65, PhasePh3, GroupOrdinary},  // Current Crest Factor
    {1211, 38, 66, PhasePh3, GroupOrdinary},  // Rectified Mean Voltage
    {1212, 39, 67, PhasePh3, GroupOrdinary},  // Rectified Mean Current
    {1213, 40, 68, PhasePh3, GroupOrdinary},  // Voltage Form Factor
    {1214, 41, 69, PhasePh3, GroupOrdinary},  // Current Form Factor
    {1215, 42, 70, PhasePh3, GroupOrdinary},  // Voltage Harmonic
    {1216, 43, 71, PhasePh3, GroupOrdinary},  // Current Harmonic
    {1217, 44, 72, PhasePh3, GroupOrdinary},  // Voltage Harmonic %
    {1218, 45, 73, PhasePh3, GroupOrdinary},  // Current Harmonic %
    {1219, 46, 78, PhasePh3, GroupOrdinary},  // Voltage
    {1220, 47, 79, PhasePh3, GroupOrdinary},  // Fundamental Voltage
    {1221, 48, 80, PhasePh3, GroupOrdinary},  // Voltage Phase Angle
    {1222, 49, 81, PhasePh3, GroupOrdinary},  // Voltage B
    {1223, 50, 82, PhasePh3, GroupOrdinary},  // Voltage Surge
    {1224, 51, 83, PhasePh3, GroupOrdinary},  // Current Surge
    {1225, 58, 74, PhasePh3, GroupThd},  // Voltage THD
    {1226, 59, 75, PhasePh3, GroupThd},  // Current THD
    {1227, 60, 84, PhasePh3, GroupDeviation},  // Voltage RMS Deviation
    {1228, 61, 85, PhasePh3, GroupDeviation},  // Voltage Fundamental Deviation
    {1229, 62, 86, PhasePh3, GroupDeviation},  // Voltage Phase Deviation
    {1230, 63, 12, PhasePh3, GroupImpedance},  // Impedance
    {1231, 64, 13, PhasePh3, GroupImpedance},  // Resistance
    {1232, 65, 14, PhasePh3, GroupImpedance},  // Reactance
    {1233, 66, 15, PhasePh3, GroupImpedance},  // Phase
    {1234, 67, 19, PhasePh3, GroupIntegrated},  // Integrated Watts
    {1235, 68, 20, PhasePh3, GroupIntegrated},  // Integrated VA
    {1236, 69, 21, PhasePh3, GroupIntegrated},  // Integrated VAr
    {1237, 70, 22, PhasePh3, GroupIntegrated},  // Integrated RMS Current
    {1238, 71, 23, PhasePh3, GroupIntegrated},  // Average Power Factor
    {1239, 72, 24, PhasePh3, GroupIntegrated},  // Integrated Fundamental Watts
    {1240, 73, 25, PhasePh3, GroupIntegrated},  // Integrated Fundamental VA
    {1241, 74, 26, PhasePh3, GroupIntegrated},  // Integrated Fundamental VAr
    {1242, 75, 27, PhasePh3, GroupIntegrated},  // Integrated Fundamental Current
    {1243, 76, 28, PhasePh3, GroupIntegrated},  // Average Fundamental Power Factor
    {1244, 77, 29, PhasePh3, GroupIntegrated},  // Average Integrated Watts
    {1245, 78, 30, PhasePh3, GroupIntegrated},  // Average Integrated VA
    {1246, 79, 31, PhasePh3, GroupIntegrated},  // Average Integrated VAr
    {1247, 80, 32, PhasePh3, GroupIntegrated},  // Average Integrated Fundamental Watts
    {1248, 81, 33, PhasePh3, GroupIntegrated},  // Average Integrated Fundamental VA
    {1249, 82, 34, PhasePh3, GroupIntegrated},  // Average Integrated Fundamental VAr
    {1250, 83, 35, PhasePh3, GroupIntegrated},  // Average RMS Voltage
    {1251, 85, 39, PhasePh3, GroupIntegrated},  // Average RMS Current
    {1252, 84, 36, PhasePh3, GroupIntegrated},  // Average Fundamental Voltage
    {1253, 86, 40, PhasePh3, GroupIntegrated},  // Average Fundamental Current
    // SUM1
    {1254,  0,  1, PhaseSum1, GroupOrdinary},  // Frequency
    {1255,  1,  2, PhaseSum1, GroupOrdinary},  // Watts
    {1256,  2,  3, PhaseSum1, GroupOrdinary},  // VA
    {1257,  3,  4, PhaseSum1, GroupOrdinary},  // VAr
    {1258,  4,  5, PhaseSum1, GroupOrdinary},  // Power Factor
    {1259,  5,  6, PhaseSum1, GroupOrdinary},  // Fundamental Watts
    {1260,  6,  7, PhaseSum1, GroupOrdinary},  // Fundamental VA
    {1261,  7,  8, PhaseSum1, GroupOrdinary},  // Fundamental VAr
    {1262,  8,  9, PhaseSum1, GroupOrdinary},  // Fundamental pf
    {1263,  9, 10, PhaseSum1, GroupOrdinary},  // Harmonic Watts
    {1264, 11, 16, PhaseSum1, GroupOrdinary},  // Efficiency
    {1265, 12, 17, PhaseSum1, GroupOrdinary},  // Fundamental Efficiency
    {1266, 14, 50, PhaseSum1, GroupOrdinary},  // RMS Voltage
    {1267, 15, 51, PhaseSum1, GroupOrdinary},  // RMS Current
    {1268, 16, 52, PhaseSum1, GroupOrdinary},  // Fundamental Voltage
    {1269, 17, 53, PhaseSum1, GroupOrdinary},  // Fundamental Current
    {1270, 87, 38, PhaseSum1, GroupOrdinary},  // DC Watts
    {1271, 24, 60, PhaseSum1, GroupOrdinary},  // AC Voltage
    {1272, 25, 61, PhaseSum1, GroupOrdinary},  // AC Current
    {1273, 26, 62, PhaseSum1, GroupOrdinary},  // Peak Voltage
    {1274, 27, 63, PhaseSum1, GroupOrdinary},  // Peak Current
    {1275, 36, 64, PhaseSum1, GroupOrdinary},  // Voltage Crest Factor
    {1276, 37, 65, PhaseSum1, GroupOrdinary},  // Current Crest Factor
    {1277, 38, 66, PhaseSum1, GroupOrdinary},  // Rectified Mean Voltage
    {1278, 39, 67, PhaseSum1, GroupOrdinary},  // Rectified Mean Current
    {1279, 40, 68, PhaseSum1, GroupOrdinary},  // Voltage Form Factor
    {1280, 41, 69, PhaseSum1, GroupOrdinary},  // Current Form Factor
    {1281, 42, 70, PhaseSum1, GroupOrdinary},  // Voltage Harmonic
    {1282, 43, 71, PhaseSum1, GroupOrdinary},  // Current Harmonic
    {1283, 44, 72, PhaseSum1, GroupOrdinary},  // Voltage Harmonic %
    {1284, 45, 73, PhaseSum1, GroupOrdinary},  // Current Harmonic %
    {1285, 46, 78, PhaseSum1, GroupOrdinary},  // Voltage
    {1286, 47, 79, PhaseSum1, GroupOrdinary},  // Fundamental Voltage
    {1287, 48, 80, PhaseSum1, GroupOrdinary},  // Voltage Phase Angle
    {1288, 49, 81, PhaseSum1, GroupOrdinary},  // Voltage B
    {1289, 50, 82, PhaseSum1, GroupOrdinary},  // Voltage Surge
    {1290, 51, 83, PhaseSum1, GroupOrdinary},  // Current Surge
    {1291, 58, 74, PhaseSum1, GroupThd},  // Voltage THD
    {1292, 59, 75, PhaseSum1, GroupThd},  // Current THD
    {1293, 60, 84, PhaseSum1, GroupDeviation},  // Voltage RMS Deviation
    {1294, 61, 85, PhaseSum1, GroupDeviation},  // Voltage Fundamental Deviation
    {1295, 63, 12, PhaseSum1, GroupImpedance},  // Impedance
    {1296, 64, 13, PhaseSum1, GroupImpedance},  // Resistance
    {1297, 65, 14, PhaseSum1, GroupImpedance},  // Reactance
    {1298, 67, 19, PhaseSum1, GroupIntegrated},  // Integrated Watts
    {1299, 68, 20, PhaseSum1, GroupIntegrated},  // Integrated VA
    {1300, 69, 21, PhaseSum1, GroupIntegrated},  // Integrated VAr
    {1301, 70, 22, PhaseSum1, GroupIntegrated},  // Integrated RMS Current
    {1302, 71, 23, PhaseSum1, GroupIntegrated},  // Average Power Factor
    {1303, 72, 24, PhaseSum1, GroupIntegrated},  // Integrated Fundamental Watts
    {1304, 73, 25, PhaseSum1, GroupIntegrated},  // Integrated Fundamental VA
    {1305, 74, 26, PhaseSum1, GroupIntegrated},  // Integrated Fundamental VAr
    {1306, 75, 27, PhaseSum1, GroupIntegrated},  // Integrated Fundamental Current
    {1307, 76, 28, PhaseSum1, GroupIntegrated},  // Average Fundamental Power Factor
    {1308, 77, 29, PhaseSum1, GroupIntegrated},  // Average Integrated Watts
    {1309, 78, 30, PhaseSum1, GroupIntegrated},  // Average Integrated VA
    {1310, 79, 31, PhaseSum1, GroupIntegrated},  // Average Integrated VAr
    {1311, 80, 32, PhaseSum1, GroupIntegrated},  // Average Integrated Fundamental Watts
    {1312, 81, 33, PhaseSum1, GroupIntegrated},  // Average Integrated Fundamental VA
    {1313, 82, 34, PhaseSum1, GroupIntegrated},  // Average Integrated Fundamental VAr
    {1314, 83, 35, PhaseSum1, GroupIntegrated},  // Average RMS Voltage
    {1315, 85, 39, PhaseSum1, GroupIntegrated},  // Average RMS Current
    {1316, 84, 36, PhaseSum1, GroupIntegrated},  // Average Fundamental Voltage
    {1317, 86, 40, PhaseSum1, GroupIntegrated},  // Average Fundamental Current
    // NEU1 (the further rows)
    {1318,  0,  1, PhaseNeu1, GroupOrdinary},  // Frequency
    {1319, 15, 51, PhaseNeu1, GroupOrdinary},  // RMS Current
    {1320, 17, 53, PhaseNeu1, GroupOrdinary},  // Fundamental Current
    {1321, 23, 59, PhaseNeu1, GroupOrdinary},  // DC Current
    {1322, 25, 61, PhaseNeu1, GroupOrdinary},  // AC Current
    {1323, 27, 63, PhaseNeu1, GroupOrdinary},  // Peak Current
    // PH4
    {1324,  0,  1, PhasePh4, GroupOrdinary},  // Frequency
    {1325,  1,  2, PhasePh4, GroupOrdinary},  // Watts
    {1326,  2,  3, PhasePh4, GroupOrdinary},  // VA
    {1327,  3,  4, PhasePh4, GroupOrdinary},  // VAr
    {1328,  4,  5, PhasePh4, GroupOrdinary},  // Power Factor
    {1329,  5,  6, PhasePh4, GroupOrdinary},  // Fundamental Watts
    {1330,  6,  7, PhasePh4, GroupOrdinary},  // Fundamental VA
    {1331,  7,  8, PhasePh4, GroupOrdinary},  // Fundamental VAr
    {1332,  8,  9, PhasePh4, GroupOrdinary},  // Fundamental pf
    {1333,  9, 10, PhasePh4, GroupOrdinary},  // Harmonic Watts
    {1334, 10, 11, PhasePh4, GroupOrdinary},  // Harmonic Watts %
    {1335, 11, 16, PhasePh4, GroupOrdinary},  // Efficiency
    {1336, 12, 17, PhasePh4, GroupOrdinary},  // Fundamental Efficiency
    {1337, 13, 18, PhasePh4, GroupOrdinary},  // Maths
    {1338, 14, 50, PhasePh4, GroupOrdinary},  // RMS Voltage
    {1339, 15, 51, PhasePh4, GroupOrdinary},  // RMS Current
    {1340, 16, 52, PhasePh4, GroupOrdinary},  // Fundamental Voltage
    {1341, 17, 53, PhasePh4, GroupOrdinary},  // Fundamental Current
    {1342, 18, 54, PhasePh4, GroupOrdinary},  // Voltage Phase
    {1343, 19, 55, PhasePh4, GroupOrdinary},  // Current Phase
    {1344, 20, 56, PhasePh4, GroupOrdinary},  // Harmonic Voltage
    {1345, 21, 57, PhasePh4, GroupOrdinary},  // Harmonic Current
    {1346, 22, 58, PhasePh4, GroupOrdinary},  // DC Voltage
    {1347, 23, 59, PhasePh4, GroupOrdinary},  // DC Current
    {1348, 87, 38, PhasePh4, GroupOrdinary},  // DC Watts
    {1349, 24, 60, PhasePh4, GroupOrdinary},  // AC Voltage
    {1350, 25, 61, PhasePh4, GroupOrdinary},  // AC Current
    {1351, 26, 62, PhasePh4, GroupOrdinary},  // Peak Voltage
    {1352, 27, 63, PhasePh4, GroupOrdinary},  // Peak Current
    {1353, 28, 87, PhasePh4, GroupOrdinary},  // Positive Peak Voltage
    {1354, 29, 88, PhasePh4, GroupOrdinary},  // Positive Peak Current
    {1355, 30, 89, PhasePh4, GroupOrdinary},  // Negative Peak Voltage
    {1356, 31, 90, PhasePh4, GroupOrdinary},  // Negative Peak Current
    {1357, 32, 91, PhasePh4, GroupOrdinary},  // Positive Unfiltered Peak Voltage
    {1358, 33, 92, PhasePh4, GroupOrdinary},  // Positive Unfiltered Peak Current
    {1359, 34, 93, PhasePh4, GroupOrdinary},  // Negative UnfilteredPeak Voltage
    {1360, 35, 94, PhasePh4, GroupOrdinary},  // Negative Unfiltered Peak Current
    {1361, 36, 64, PhasePh4, GroupOrdinary},  // Voltage Crest Factor
    {1362, 37, 65, PhasePh4, GroupOrdinary},  // Current Crest Factor
    {1363, 38, 66, PhasePh4, GroupOrdinary},  // Rectified Mean Voltage
    {1364, 39, 67, PhasePh4, GroupOrdinary},  // Rectified Mean Current
    {1365, 40, 68, PhasePh4, GroupOrdinary},  // Voltage Form Factor
    {1366, 41, 69, PhasePh4, GroupOrdinary},  // Current Form Factor
    {1367, 42, 70, PhasePh4, GroupOrdinary},  // Voltage Harmonic
    {1368, 43, 71, PhasePh4, GroupOrdinary},  // Current Harmonic
    {1369, 44, 72, PhasePh4, GroupOrdinary},  // Voltage Harmonic %
    {1370, 45, 73, PhasePh4, GroupOrdinary},  // Current Harmonic %
    {1371, 46, 78, PhasePh4, GroupOrdinary},  // Voltage
    {1372, 47, 79, PhasePh4, GroupOrdinary},  // Fundamental Voltage
    {1373, 48, 80, PhasePh4, GroupOrdinary},  // Voltage Phase Angle
    {1374, 49, 81, PhasePh4, GroupOrdinary},  // Voltage B
    {1375, 50, 82, PhasePh4, GroupOrdinary},  // Voltage Surge
    {1376, 51, 83, PhasePh4, GroupOrdinary},  // Current Surge
    // NEU2 (the mechanical functions)
    {1377, 52, 58, PhaseNeu2, GroupOrdinary},  // Mechanical Speed (Hz)
    {1378, 53, 60, PhaseNeu2, GroupOrdinary},  // Mechanical Speed (rpm)
    {1379, 54, 50, PhaseNeu2, GroupOrdinary},  // Torque
    {1380, 55,  2, PhaseNeu2, GroupOrdinary},  // Mechanical Power
    // PH4 (continued)
    {1381, 58, 74, PhasePh4, GroupThd},  // Voltage THD
    {1382, 59, 75, PhasePh4, GroupThd},  // Current THD
    {1383, 60, 84, PhasePh4, GroupDeviation},  // Voltage RMS Deviation
    {1384, 61, 85, PhasePh4, GroupDeviation},  // Voltage Fundamental Deviation
    {1385, 62, 86, PhasePh4, GroupDeviation},  // Voltage Phase Deviation
    {1386, 63, 12, PhasePh4, GroupImpedance},  // Impedance
    {1387, 64, 13, PhasePh4, GroupImpedance},  // Resistance
    {1388, 65, 14, PhasePh4, GroupImpedance},  // Reactance
    {1389, 66, 15, PhasePh4, GroupImpedance},  // Phase
    {1390, 67, 19, PhasePh4, GroupIntegrated},  // Integrated Watts
    {1391, 68, 20, PhasePh4, GroupIntegrated},  // Integrated VA
    {1392, 69, 21, PhasePh4, GroupIntegrated},  // Integrated VAr
    {1393, 70, 22, PhasePh4, GroupIntegrated},  // Integrated RMS Current
    {1394, 71, 23, PhasePh4, GroupIntegrated},  // Average Power Factor
    {1395, 72, 24, PhasePh4, GroupIntegrated},  // Integrated Fundamental Watts
    {1396, 73, 25, PhasePh4, GroupIntegrated},  // Integrated Fundamental VA
    {1397, 74, 26, PhasePh4, GroupIntegrated},  // Integrated Fundamental VAr
    {1398, 75, 27, PhasePh4, GroupIntegrated},  // Integrated Fundamental Current
    {1399, 76, 28, PhasePh4, GroupIntegrated},  // Average Fundamental Power Factor
    {1400, 77, 29, PhasePh4, GroupIntegrated},  // Average Integrated Watts
    {1401, 78, 30, PhasePh4, GroupIntegrated},  // Average Integrated VA
    {1402, 79, 31, PhasePh4, GroupIntegrated},  // Average Integrated VAr
    {1403, 80, 32, PhasePh4, GroupIntegrated},  // Average Integrated Fundamental Watts
    {1404, 81, 33, PhasePh4, GroupIntegrated},  // Average Integrated Fundamental VA
    {1405, 82, 34, PhasePh4, GroupIntegrated},  // Average Integrated Fundamental VAr
    {1406, 83, 35, PhasePh4, GroupIntegrated},  // Average RMS Voltage
    {1407, 85, 39, PhasePh4, GroupIntegrated},  // Average RMS Current
    {1408, 84, 36, PhasePh4, GroupIntegrated},  // Average Fundamental Voltage
    {1409, 86, 40, PhasePh4, GroupIntegrated},  // Average Fundamental Current
    // PH5
    {1410,  0,  1, PhasePh5, GroupOrdinary},  // Frequency
    {1411,  1,  2, PhasePh5, GroupOrdinary},  // Watts
    {1412,  2,  3, PhasePh5, GroupOrdinary},  // VA
    {1413,  3,  4, PhasePh5, GroupOrdinary},  // VAr
    {1414,  4,  5, PhasePh5, GroupOrdinary},  // Power Factor
    {1415,  5,  6, PhasePh5, GroupOrdinary},  // Fundamental Watts
    {1416,  6,  7, PhasePh5, GroupOrdinary},  // Fundamental VA
    {1417,  7,  8, PhasePh5, GroupOrdinary},  // Fundamental VAr
    {1418,  8,  9, PhasePh5, GroupOrdinary},  // Fundamental pf
    {1419,  9, 10, PhasePh5, GroupOrdinary},  // Harmonic Watts
    {1420, 10, 11, PhasePh5, GroupOrdinary},  // Harmonic Watts %
    {1421, 11, 16, PhasePh5, GroupOrdinary},  // Efficiency
    {1422, 12, 17, PhasePh5, GroupOrdinary},  // Fundamental Efficiency
    {1423, 13, 18, PhasePh5, GroupOrdinary},  // Maths
    {1424, 14, 50, PhasePh5, GroupOrdinary},  // RMS Voltage
    {1425, 15, 51, PhasePh5, GroupOrdinary},  // RMS Current
    {1426, 16, 52, PhasePh5, GroupOrdinary},  // Fundamental Voltage
    {1427, 17, 53, PhasePh5, GroupOrdinary},  // Fundamental Current
    {1428, 18, 54, PhasePh5, GroupOrdinary},  // Voltage Phase
    {1429, 19, 55, PhasePh5, GroupOrdinary},  // Current Phase
    {1430, 20, 56, PhasePh5, GroupOrdinary},  // Harmonic Voltage
    {1431, 21, 57, PhasePh5, GroupOrdinary},  // Harmonic Current
    {1432, 22, 58, PhasePh5, GroupOrdinary},  // DC Voltage
    {1433, 23, 59, PhasePh5, GroupOrdinary},  // DC Current
    {1434, 87, 38, PhasePh5, GroupOrdinary},  // DC Watts
    {1435, 24, 60, PhasePh5, GroupOrdinary},  // AC Voltage
    {1436, 25, 61, PhasePh5, GroupOrdinary},  // AC Current
    {1437, 26, 62, PhasePh5, GroupOrdinary},  // Peak Voltage
    {1438, 27, 63, PhasePh5, GroupOrdinary},  // Peak Current
    {1439, 28, 87, PhasePh5, GroupOrdinary},  // Positive Peak Voltage
    {1440, 29, 88, PhasePh5, GroupOrdinary},  // Positive Peak Current
    {1441, 30, 89, PhasePh5, GroupOrdinary},  // Negative Peak Voltage
    {1442, 31, 90, PhasePh5, GroupOrdinary},  // Negative Peak Current
    {1443, 32, 91, PhasePh5, GroupOrdinary},  // Positive Unfiltered Peak Voltage
    {1444, 33, 92, PhasePh5, GroupOrdinary},  // Positive Unfiltered Peak Current
    {1445, 34, 93, PhasePh5, GroupOrdinary},  // Negative UnfilteredPeak Voltage
    {1446, 35, 94, PhasePh5, GroupOrdinary},  // Negative Unfiltered Peak Current
    {1447, 36, 64, PhasePh5, GroupOrdinary},  // Voltage Crest Factor
    {1448, 37, 65, PhasePh5, GroupOrdinary},  // Current Crest Factor
    {1449, 38, 66, PhasePh5, GroupOrdinary},  // Rectified Mean Voltage
    {1450, 39, 67, PhasePh5, GroupOrdinary},  // Rectified Mean Current
    {1451, 40, 68, PhasePh5, GroupOrdinary},  // Voltage Form Factor
    {1452, 41, 69, PhasePh5, GroupOrdinary},  // Current Form Factor
    {1453, 42, 70, PhasePh5, GroupOrdinary},  // Voltage Harmonic
    {1454, 43, 71, PhasePh5, GroupOrdinary},  // Current Harmonic
    {1455, 44, 72, PhasePh5, GroupOrdinary},  // Voltage Harmonic %
    {1456, 45, 73, PhasePh5, GroupOrdinary},  // Current Harmonic %
    {1457, 46, 78, PhasePh5, GroupOrdinary},  // Voltage
    {1458, 47, 79, PhasePh5, GroupOrdinary},  // Fundamental Voltage
    {1459, 48, 80, PhasePh5, GroupOrdinary},  // Voltage Phase Angle
    {1460, 49, 81, PhasePh5, GroupOrdinary},  // Voltage B
    {1461, 50, 82, PhasePh5, GroupOrdinary},  // Voltage Surge
    {1462, 51, 83, PhasePh5, GroupOrdinary},  // Current Surge
    {1463, 58, 74, PhasePh5, GroupThd},  // Voltage THD
    {1464, 59, 75, PhasePh5, GroupThd},  // Current THD
    {1465, 60, 84, PhasePh5, GroupDeviation},  // Voltage RMS Deviation
    {1466, 61, 85, PhasePh5, GroupDeviation},  // Voltage Fundamental Deviation
    {1467, 62, 86, PhasePh5, GroupDeviation},  // Voltage Phase Deviation
    {1468, 63, 12, PhasePh5, GroupImpedance},  // Impedance
    {1469, 64, 13, PhasePh5, GroupImpedance},  // Resistance
    {1470, 65, 14, PhasePh5, GroupImpedance},  // Reactance
    {1471, 66, 15, PhasePh5, GroupImpedance},  // Phase
    {1472, 67, 19, PhasePh5, GroupIntegrated},  // Integrated Watts
    {1473, 68, 20, PhasePh5, GroupIntegrated},  // Integrated VA
    {1474, 69, 21, PhasePh5, GroupIntegrated},  // Integrated VAr
    {1475, 70, 22, PhasePh5, GroupIntegrated},  // Integrated RMS Current
    {1476, 71, 23, PhasePh5, GroupIntegrated},  // Average Power Factor
    {1477, 72, 24, PhasePh5, GroupIntegrated},  // Integrated Fundamental Watts
    {1478, 73, 25, PhasePh5, GroupIntegrated},  // Integrated Fundamental VA
    {1479, 74, 26, PhasePh5, GroupIntegrated},  // Integrated Fundamental VAr
    {1480, 75, 27, PhasePh5, GroupIntegrated},  // Integrated Fundamental Current
    {1481, 76, 28, PhasePh5, GroupIntegrated},  // Average Fundamental Power Factor
    {1482, 77, 29, PhasePh5, GroupIntegrated},  // Average Integrated Watts
    {1483, 78, 30, PhasePh5, GroupIntegrated},  // Average Integrated VA
    {1484, 79, 31, PhasePh5, GroupIntegrated},  // Average Integrated VAr
    {1485, 80, 32, PhasePh5, GroupIntegrated},  // Average Integrated Fundamental Watts
    {1486, 81, 33, PhasePh5, GroupIntegrated},  // Average Integrated Fundamental VA
    {1487, 82, 34, PhasePh5, GroupIntegrated},  // Average Integrated Fundamental VAr
    {1488, 83, 35, PhasePh5, GroupIntegrated},  // Average RMS Voltage
    {1489, 85, 39, PhasePh5, GroupIntegrated},  // Average RMS Current
    {1490, 84, 36, PhasePh5, GroupIntegrated},  // Average Fundamental Voltage
    {1491, 86, 40, PhasePh5, GroupIntegrated},  // Average Fundamental Current
    // PH6
    {1492,  0,  1, PhasePh6, GroupOrdinary},  // Frequency
    {1493,  1,  2, PhasePh6, GroupOrdinary},  // Watts
    {1494,  2,  3, PhasePh6, GroupOrdinary},  // VA
    {1495,  3,  4, PhasePh6, GroupOrdinary},  // VAr
    {1496,  4,  5, PhasePh6, GroupOrdinary},  // Power Factor
    {1497,  5,  6, PhasePh6, GroupOrdinary},  // Fundamental Watts
    {1498,  6,  7, PhasePh6, GroupOrdinary},  // Fundamental VA
    {1499,  7,  8, PhasePh6, GroupOrdinary},  // Fundamental VAr
    {1500,  8,  9, PhasePh6, GroupOrdinary},  // Fundamental pf
    {1501,  9, 10, PhasePh6, GroupOrdinary},  // Harmonic Watts
    {1502, 10, 11, PhasePh6, GroupOrdinary},  // Harmonic Watts %
    {1503, 11, 16, PhasePh6, GroupOrdinary},  // Efficiency
    {1504, 12, 17, PhasePh6, GroupOrdinary},  // Fundamental Efficiency
    {1505, 13, 18, PhasePh6, GroupOrdinary},  // Maths
    {1506, 14, 50, PhasePh6, GroupOrdinary},  // RMS Voltage
    {1507, 15, 51, PhasePh6, GroupOrdinary},  // RMS Current
    {1508, 16, 52, PhasePh6, GroupOrdinary},  // Fundamental Voltage
    {1509, 17, 53, PhasePh6, GroupOrdinary},  // Fundamental Current
    {1510, 18, 54, PhasePh6, GroupOrdinary},  // Voltage Phase
    {1511, 19, 55, PhasePh6, GroupOrdinary},  // Current Phase
    {1512, 20, 56, PhasePh6, GroupOrdinary},  // Harmonic Voltage
    {1513, 21, 57, PhasePh6, GroupOrdinary},  // Harmonic Current
    {1514, 22, 58, PhasePh6, GroupOrdinary},  // DC Voltage
    {1515, 23, 59, PhasePh6, GroupOrdinary},  // DC Current
    {1516, 87, 38, PhasePh6, GroupOrdinary},  // DC Watts
    {1517, 24, 60, PhasePh6, GroupOrdinary},  // AC Voltage
    {1518, 25, 61, PhasePh6, GroupOrdinary},  // AC Current
    {1519, 26, 62, PhasePh6, GroupOrdinary},  // Peak Voltage
    {1520, 27, 63, PhasePh6, GroupOrdinary},  // Peak Current
    {1521, 28, 87, PhasePh6, GroupOrdinary},  // Positive Peak Voltage
    {1522, 29, 88, PhasePh6, GroupOrdinary},  // Positive Peak Current
    {1523, 30, 89, PhasePh6, GroupOrdinary},  // Negative Peak Voltage
    {1524, 31, 90, PhasePh6, GroupOrdinary},  // Negative Peak Current
    {1525, 32, 91, PhasePh6, GroupOrdinary},  // Positive Unfiltered Peak Voltage
    {1526, 33, 92, PhasePh6, GroupOrdinary},  // Positive Unfiltered Peak Current
    {1527, 34, 93, PhasePh6, GroupOrdinary},  // Negative UnfilteredPeak Voltage
    {1528, 35, 94, PhasePh6, GroupOrdinary},  // Negative Unfiltered Peak Current
    {1529, 36, 64, PhasePh6, GroupOrdinary},  // Voltage Crest Factor
    {1530, 37, 65, PhasePh6, GroupOrdinary},  // Current Crest Factor
    {1531, 38, 66, PhasePh6, GroupOrdinary},  // Rectified Mean Voltage
    {1532, 39, 67, PhasePh6, GroupOrdinary},  // Rectified Mean Current
    {1533, 40, 68, PhasePh6, GroupOrdinary},  // Voltage Form Factor
    {1534, 41, 69, PhasePh6, GroupOrdinary},  // Current Form Factor
    {1535, 42, 70, PhasePh6, GroupOrdinary},  // Voltage Harmonic
    {1536, 43, 71, PhasePh6, GroupOrdinary},  // Current Harmonic
    {1537, 44, 72, PhasePh6, GroupOrdinary},  // Voltage Harmonic %
    {1538, 45, 73, PhasePh6, GroupOrdinary},  // Current Harmonic %
    {1539, 46, 78, PhasePh6, GroupOrdinary},  // Voltage
    {1540, 47, 79, PhasePh6, GroupOrdinary},  // Fundamental Voltage
    {1541, 48, 80, PhasePh6, GroupOrdinary},  // Voltage Phase Angle
    {1542, 49, 81, PhasePh6, GroupOrdinary},  // Voltage B
    {1543, 50, 82, PhasePh6, GroupOrdinary},  // Voltage Surge
    {1544, 51, 83, PhasePh6, GroupOrdinary},  // Current Surge
    {1545, 58, 74, PhasePh6, GroupThd},  // Voltage THD
    {1546, 59, 75, PhasePh6, GroupThd},  // Current THD
    {1547, 60, 84, PhasePh6, GroupDeviation},  // Voltage RMS Deviation
    {1548, 61, 85, PhasePh6, GroupDeviation},  // Voltage Fundamental Deviation
    {1549, 62, 86, PhasePh6, GroupDeviation},  // Voltage Phase Deviation
    {1550, 63, 12, PhasePh6, GroupImpedance},  // Impedance
    {1551, 64, 13, PhasePh6, GroupImpedance},  // Resistance
    {1552, 65, 14, PhasePh6, GroupImpedance},  // Reactance
    {1553, 66, 15, PhasePh6, GroupImpedance},  // Phase
    {1554, 67, 19, PhasePh6, GroupIntegrated},  // Integrated Watts
    {1555, 68, 20, PhasePh6, GroupIntegrated},  // Integrated VA
    {1556, 69, 21, PhasePh6, GroupIntegrated},  // Integrated VAr
    {1557, 70, 22, PhasePh6, GroupIntegrated},  // Integrated RMS Current
    {1558, 71, 23, PhasePh6, GroupIntegrated},  // Average Power Factor
    {1559, 72, 24, PhasePh6, GroupIntegrated},  // Integrated Fundamental Watts
    {1560, 73, 25, PhasePh6, GroupIntegrated},  // Integrated Fundamental VA
    {1561, 74, 26, PhasePh6, GroupIntegrated},  // Integrated Fundamental VAr
    {1562, 75, 27, PhasePh6, GroupIntegrated},  // Integrated Fundamental Current
    {1563, 76, 28, PhasePh6, GroupIntegrated},  // Average Fundamental Power Factor
    {1564, 77, 29, PhasePh6, GroupIntegrated},  // Average Integrated Watts
    {1565, 78, 30, PhasePh6, GroupIntegrated},  // Average Integrated VA
    {1566, 79, 31, PhasePh6, GroupIntegrated},  // Average Integrated VAr
    {1567, 80, 32, PhasePh6, GroupIntegrated},  // Average Integrated Fundamental Watts
    {1568, 81, 33, PhasePh6, GroupIntegrated},  // Average Integrated Fundamental VA
    {1569, 82, 34, PhasePh6, GroupIntegrated},  // Average Integrated Fundamental VAr
    {1570, 83, 35, PhasePh6, GroupIntegrated},  // Average RMS Voltage
    {1571, 85, 39, PhasePh6, GroupIntegrated},  // Average RMS Current
    {1572, 84, 36, PhasePh6, GroupIntegrated},  // Average Fundamental Voltage
    {1573, 86, 40, PhasePh6, GroupIntegrated},  // Average Fundamental Current
    // SUM2
    {1574,  0,  1, PhaseSum2, GroupOrdinary},  // Frequency
    {1575,  1,  2, PhaseSum2, GroupOrdinary},  // Watts
    {1576,  2,  3, PhaseSum2, GroupOrdinary},  // VA
    {1577,  3,  4, PhaseSum2, GroupOrdinary},  // VAr
    {1578,  4,  5, PhaseSum2, GroupOrdinary},  // Power Factor
    {1579,  5,  6, PhaseSum2, GroupOrdinary},  // Fundamental Watts
    {1580,  6,  7, PhaseSum2, GroupOrdinary},  // Fundamental VA
    {1581,  7,  8, PhaseSum2, GroupOrdinary},  // Fundamental VAr
    {1582,  8,  9, PhaseSum2, GroupOrdinary},  // Fundamental pf
    {1583,  9, 10, PhaseSum2, GroupOrdinary},  // Harmonic Watts
    {1584, 11, 16, PhaseSum2, GroupOrdinary},  // Efficiency
    {1585, 12, 17, PhaseSum2, GroupOrdinary},  // Fundamental Efficiency
    {1586, 14, 50, PhaseSum2, GroupOrdinary},  // RMS Voltage
    {1587, 15, 51, PhaseSum2, GroupOrdinary},  // RMS Current
    {1588, 16, 52, PhaseSum2, GroupOrdinary},  // Fundamental Voltage
    {1589, 17, 53, PhaseSum2, GroupOrdinary},  // Fundamental Current
    {1590, 87, 38, PhaseSum2, GroupOrdinary},  // DC Watts
    {1591, 24, 60, PhaseSum2, GroupOrdinary},  // AC Voltage
    {1592, 25, 61, PhaseSum2, GroupOrdinary},  // AC Current
    {1593, 26, 62, PhaseSum2, GroupOrdinary},  // Peak Voltage
    {1594, 27, 63, PhaseSum2, GroupOrdinary},  // Peak Current
    {1595, 36, 64, PhaseSum2, GroupOrdinary},  // Voltage Crest Factor
    {1596, 37, 65, PhaseSum2, GroupOrdinary},  // Current Crest Factor
    {1597, 38, 66, PhaseSum2, GroupOrdinary},  // Rectified Mean Voltage
    {1598, 39, 67, PhaseSum2, GroupOrdinary},  // Rectified Mean Current
    {1599, 40, 68, PhaseSum2, GroupOrdinary},  // Voltage Form Factor
    {1600, 41, 69, PhaseSum2, GroupOrdinary},  // Current Form Factor
    {1601, 42, 70, PhaseSum2, GroupOrdinary},  // Voltage Harmonic
    {1602, 43, 71, PhaseSum2, GroupOrdinary},  // Current Harmonic
    {1603, 44, 72, PhaseSum2, GroupOrdinary},  // Voltage Harmonic %
    {1604, 45, 73, PhaseSum2, GroupOrdinary},  // Current Harmonic %
    {1605, 46, 78, PhaseSum2, GroupOrdinary},  // Voltage
    {1606, 47, 79, PhaseSum2, GroupOrdinary},  // Fundamental Voltage
    {1607, 48, 80, PhaseSum2, GroupOrdinary},  // Voltage Phase Angle
    {1608, 49, 81, PhaseSum2, GroupOrdinary},  // Voltage B
    {1609, 50, 82, PhaseSum2, GroupOrdinary},  // Voltage Surge
    {1610, 51, 83, PhaseSum2, GroupOrdinary},  // Current Surge
    {1611, 58, 74, PhaseSum2, GroupThd},  // Voltage THD
    {1612, 59, 75, PhaseSum2, GroupThd},  // Current THD
    {1613, 60, 84, PhaseSum2, GroupDeviation},  // Voltage RMS Deviation
    {1614, 61, 85, PhaseSum2, GroupDeviation},  // Voltage Fundamental Deviation
    {1615, 63, 12, PhaseSum2, GroupImpedance},  // Impedance
    {1616, 64, 13, PhaseSum2, GroupImpedance},  // Resistance
    {1617, 65, 14, PhaseSum2, GroupImpedance},  // Reactance
    {1618, 67, 19, PhaseSum2, GroupIntegrated},  // Integrated Watts
    {1619, 68, 20, PhaseSum2, GroupIntegrated},  // Integrated VA
    {1620, 69, 21, PhaseSum2, GroupIntegrated},  // Integrated VAr
    {1621, 70, 22, PhaseSum2, GroupIntegrated},  // Integrated RMS Current
    {1622, 71, 23, PhaseSum2, GroupIntegrated},  // Average Power Factor
    {1623, 72, 24, PhaseSum2, GroupIntegrated},  // Integrated Fundamental Watts
    {1624, 73, 25, PhaseSum2, GroupIntegrated},  // Integrated Fundamental VA
    {1625, 74, 26, PhaseSum2, GroupIntegrated},  // Integrated Fundamental VAr
    {1626, 75, 27, PhaseSum2, GroupIntegrated},  // Integrated Fundamental Current
    {1627, 76, 28, PhaseSum2, GroupIntegrated},  // Average Fundamental Power Factor
    {1628, 77, 29, PhaseSum2, GroupIntegrated},  // Average Integrated Watts
    {1629, 78, 30, PhaseSum2, GroupIntegrated},  // Average Integrated VA
    {1630, 79, 31, PhaseSum2, GroupIntegrated},  // Average Integrated VAr
    {1631, 80, 32, PhaseSum2, GroupIntegrated},  // Average Integrated Fundamental Watts
    {1632, 81, 33, PhaseSum2, GroupIntegrated},  // Average Integrated Fundamental VA
    {1633, 82, 34, PhaseSum2, GroupIntegrated},  // Average Integrated Fundamental VAr
    {1634, 83, 35, PhaseSum2, GroupIntegrated},  // Average RMS Voltage
    {1635, 85, 39, PhaseSum2, GroupIntegrated},  // Average RMS Current
    {1636, 84, 36, PhaseSum2, GroupIntegrated},  // Average Fundamental Voltage
    {1637, 86, 40, PhaseSum2, GroupIntegrated},  // Average Fundamental Current
    // NEU2 (the further rows)
    {1638,  0,  1, PhaseNeu2, GroupOrdinary},  // Frequency
    {1639, 15, 51, PhaseNeu2, GroupOrdinary},  // RMS Current
    {1640, 17, 53, PhaseNeu2, GroupOrdinary},  // Fundamental Current
    {1641, 23, 59, PhaseNeu2, GroupOrdinary},  // DC Current
    {1642, 25, 61, PhaseNeu2, GroupOrdinary},  // AC Current
    {1643, 27, 63, PhaseNeu2, GroupOrdinary},  // Peak Current
    {0, 0, 0, 0, 0},
};

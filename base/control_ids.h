#pragma once
// The ids of the controls in the main window's control tables, one name per
// id: the tables, the rules that show and enable them, the views that handle
// them and the tests all take them from here. Each table owns a range of ids
// (FindControlRecord looks them up by range), and the ids are also the
// WM_COMMAND ids the controls send, so none of them may change.

// ---- Main window: toolbar (12000 to 12011) ----
constexpr int kControlLabel = 12000;         // "CONTROL:"
constexpr int kInstrument1Button = 12001;    // "KZB&1"; instrument k's (0 to 3) is kInstrument1Button + k
constexpr int kInstrument2Button = 12002;
constexpr int kInstrument3Button = 12003;
constexpr int kInstrument4Button = 12004;
constexpr int kHideSettingsButton = 12005;   // "HIDE SETTINGS"
constexpr int kSettingsLabel = 12006;        // "SETTINGS:"
constexpr int kLogoButton = 12007;
constexpr int kReadKzbButton = 12008;        // "READ KZB"
constexpr int kSetUpKzbButton = 12009;       // "SET UP KZB"
constexpr int kGroup1Button = 12010;         // "Group 1"
constexpr int kGroup2Button = 12011;         // "Group 2"
constexpr int kFirstMainControl = kControlLabel, kLastMainControl = kGroup2Button;

// ---- Configuration panel (13009 to 13023) ----
constexpr int kPanelHeader = 13009;          // "CONTROL:" and the slot
constexpr int kPanelTitle = 13010;           // "Configuration: ..."
constexpr int kAcquButton = 13011;           // "ACQU", the first page button
constexpr int kCouplingButton = 13012;
constexpr int kRangeButton = 13013;
constexpr int kDataLogButton = 13014;
constexpr int kAppButton = 13015;
constexpr int kMathsButton = 13016;
constexpr int kAlarmButton = 13017;
constexpr int kRemoteButton = 13018;
constexpr int kAuxButton = 13019;
constexpr int kSysButton = 13020;
constexpr int kModeButton = 13021;
constexpr int kProgButton = 13022;           // the last page button
constexpr int kAdvancedButton = 13023;       // "Advanced Options >" and its like
constexpr int kFirstPanelControl = kPanelHeader, kLastPanelControl = kAdvancedButton;

// ---- Measure view (14023 to 14066) ----
constexpr int kResultsList = 14023;
constexpr int kSettingsGroup = 14024;
constexpr int kMultilogButton = 14025;       // "MULTILOG"
constexpr int kViewGroup = 14029;            // "View"
constexpr int kRealTimeButton = 14030;       // "REAL TIME"
constexpr int kGraphButton = 14031;          // "GRAPH"
constexpr int kLogButton = 14032;            // "LOG"
constexpr int kControlGroup = 14033;         // "Control"
constexpr int kRunButton = 14034;            // "START", "STOP" or "PAUSE"
constexpr int kClearLogButton = 14035;       // "CLEAR LOG"
constexpr int kZeroButton = 14036;           // "ZERO"
constexpr int kIntervalLabel = 14037;        // "Interval"
constexpr int kInstrumentRadio = 14038;      // "Instrument"
constexpr int kSoftwareRadio = 14039;        // "Software"
constexpr int kIntervalField = 14040;
constexpr int kIntervalUnit = 14041;         // "(s)"
constexpr int kFreezeCheck = 14042;          // "Freeze Display"
constexpr int kElapsedTimeLabel = 14043;     // "Elapsed Log Time:"
constexpr int kElapsedTimeField = 14044;     // "00:00:00"
constexpr int kAppendButton = 14045;         // "APPEND"
constexpr int kAutoAppendCheck = 14046;      // "Auto Append?"
constexpr int kAutoAppendField = 14047;      // seconds
constexpr int kCountdownLabel = 14048;       // "Time Til Apend:"
constexpr int kCountdownField = 14049;       // "0 Seconds"
constexpr int kAutoAppendUnit = 14050;       // "Sec(s)"
constexpr int kDirectCsvCheck = 14051;       // "Log direct to .CSV?"
constexpr int kDirectCsvField = 14052;
constexpr int kDataSettingsGroup = 14053;    // "Data Settings"
// The data-mode radio buttons, in DataMode order: mode m is kManualLogRadio + m.
constexpr int kManualLogRadio = 14054;
constexpr int kRealTimeTableRadio = 14055;
constexpr int kScheduledTestingRadio = 14056;
constexpr int kDirectCsvRadio = 14057;
constexpr int kOverwriteCsvRadio = 14058;
constexpr int kNotesLabel = 14059;           // "Notes:"
constexpr int kNotesField = 14060;
constexpr int kCsvLabel = 14061;             // "CSV File:"
constexpr int kCsvField = 14062;
constexpr int kExportGroup = 14063;
constexpr int kExportButton = 14064;         // "Export"
constexpr int kHighSpeedGroup = 14065;       // "High Speed Mode"
constexpr int kHighSpeedButton = 14066;      // "Enter Highspeed\r\nMode" or "Exit ..."
constexpr int kFirstMeasureControl = kResultsList, kLastMeasureControl = kHighSpeedButton;

// ---- Results panels: panel k (0 to 3) adds kPanelIdStep * k ----
constexpr int kPanelIdStep = 100;
constexpr int kPanelTitleId = 14100;         // "KZB1 - RESULTS"
constexpr int kPanelViewAllId = 14101;       // "View All"
constexpr int kPanelFirstComboId = 14102;    // four trace combos, 14102 to 14105
constexpr int kPanelScrollBarId = 14106;
constexpr int kLastPanelId = kPanelScrollBarId + 3 * kPanelIdStep;

// ---- Oscilloscope view (14500 to 14507) ----
constexpr int kScopeTitle = 14500;
constexpr int kScopeSingle = 14501;          // "Single"
constexpr int kScopeContinuous = 14502;      // "Continuous"
constexpr int kScopeFirstSelector = 14503;   // four trace selectors, 14503 to 14506
constexpr int kScopeQuantity = 14507;

// ---- Capture view (14600 to 14605) ----
constexpr int kCaptureTitle = 14600;
constexpr int kCaptureMono = 14601;          // "Black and White Download"
constexpr int kCaptureColour = 14602;        // "Colour Download"
constexpr int kCaptureSaveBitmap = 14603;    // "Save to Bitmap"
constexpr int kCaptureClipboard = 14604;     // "Save to Clipboard"
constexpr int kCaptureWord = 14605;          // "Export to Word"

// ---- Harmonics view (14700 to 14712) ----
constexpr int kHarmonicsList = 14700;
constexpr int kHarmonicsViewGroup = 14701;   // "Harmonics View"
constexpr int kHarmonicsTableButton = 14702; // "TABLE"
constexpr int kHarmonicsPeakButton = 14703;  // "TABLE pk"
constexpr int kHarmonicsGraphButton = 14704; // "GRAPH"
constexpr int kHarmonicsControlGroup = 14705;
constexpr int kHarmonicsRunButton = 14706;   // "START" or "STOP"
constexpr int kHarmonicsExportGroup = 14707; // "Export to Excel"
constexpr int kHarmonicsExportButton = 14708;// "EXPORT"
constexpr int kHarmonicsDataGroup = 14709;   // "Data Settings"
constexpr int kHarmonicsLogCsvCheck = 14710; // "Log to .CSV"
constexpr int kHarmonicsSelectFileButton = 14711; // "SELECT FILE"
constexpr int kHarmonicsCsvEdit = 14712;

// ---- Harmonics chart (14800 to 14820) ----
constexpr int kChartTitle = 14800;
constexpr int kChartPhasesLabel = 14801;     // "Phases:"
constexpr int kChartTooltipsLabel = 14802;   // "Tooltips:"
constexpr int kChartFirstPhaseCombo = 14803; // four phase combos, 14803 to 14806
constexpr int kChartFirstTipCheck = 14807;   // four tooltip checks, 14807 to 14810
constexpr int kChartFirstTipLabel = 14811;   // "Ph1:" to "Neu:", 14811 to 14814
constexpr int kChartZoomLabel = 14815;       // "Zoom:"
constexpr int kChartQuantityCombo = 14816;
constexpr int kChartVoltageZoomCombo = 14817;
constexpr int kChartCurrentZoomCombo = 14818;
constexpr int kChartScrollBar = 14819;
constexpr int kChartKFactorCheck = 14820;    // "K Factor?"

// ---- Commands to the main window ----
// The refresh: the main window's controls, menus and panels follow the state
// of the program again. Posted by whatever changed that state.
constexpr int kMainRefreshCommand = 110;

// The refresh command of a results panel: lParam 1 rebuilds the layout and
// repaints everything, 0 repaints (in "REAL TIME" only the value cells).
constexpr int kPanelRefreshCommand = 112;

#pragma once
// The program's settings: the data folder, the settings file Tandrel.ini in
// it, the settings held in memory, and the settings dialog.
//
// Every value read from the file is checked on the way in: numbers that index
// something (instrument count, interface types) are clamped to their ranges,
// texts are cut to their buffers, so a damaged or hostile file still loads to
// sane values.
#include <windows.h>

#include <cstddef>
#include <cstdint>

constexpr size_t kSettingsPathSize = 260;

// Quorvanten\Tandrel under the local application data folder, and the
// settings file Tandrel.ini in it. Set by LoadSettings (or ResolveDataFolder).
extern char DataFolder[kSettingsPathSize];
extern char IniFilePath[kSettingsPathSize];

// Settings held in memory; all false, zero or empty until loaded.
extern bool RememberCsvFileName;    // [Init] "SaveCSVFileName"
extern bool CsvEuropeanFormat;      // [Init] "CSVFormat"
extern bool LogDateColumn;          // [Init] "LogDate"
extern bool InstrumentTimeStamps;   // [Init] "KZBTime"
extern bool TimeBasedHarmonicsCsv;  // [Init] "HCSVFormat"
extern bool CommsLogSetting;        // the operator's "Log Comms?" choice; off at every start
extern char CommsLogFolder[kSettingsPathSize];  // "c:\tmp\tandrel.dbg" at every start
extern int32_t HighestSlotIndex;    // instruments in use minus one, 0 to 3 ([Connect] "TotalPhases")

// The CSV file names remembered from the last run ([Init] "CSVFileName" and
// "HarmonicsCSVFileName"); empty unless RememberCsvFileName is set. The main
// window puts the non-empty ones into its file edits once they exist.
extern char RememberedCsvFileName[kSettingsPathSize];
extern char RememberedHarmonicsCsvFileName[kSettingsPathSize];

// Resolves DataFolder and IniFilePath, creates the data folder and the
// settings file on the first start, and reads [Connect] and [Init] into the
// globals above and into InstrumentSlots. Called once when the main window is
// created.
void LoadSettings();

// Only resolves DataFolder and IniFilePath (step one of LoadSettings).
void ResolveDataFolder();

// Tests only: use folder in place of the user's local application data
// folder (null or empty restores the normal answer: the LOCALAPPDATA
// environment variable when set, else the shell's folder).
void SetLocalAppDataOverride(const char* folder);

// Writers of the settings file.
// [Connect]: the four instrument slots' interface, COM port, baud rate and IP
// address, then "TotalPhases" from HighestSlotIndex ("Save as Default").
void SaveConnectionSettings();
// [Init] "CSVFileName" / "HarmonicsCSVFileName": stored only while
// RememberCsvFileName is set.
void SaveCsvFileNameSetting(const char* fileName);
void SaveHarmonicsCsvFileNameSetting(const char* fileName);
// Writes one integer key ("%d") or text key into a section of the settings file.
void WriteSettingInt(const char* section, const char* key, int value);
void WriteSettingText(const char* section, const char* key, const char* text);

// The full path of the results file: [Results] "ResultsPath" (empty: the
// temporary folder) followed by "ResultsFilename" (default
// "TandrelResults.DAT"). A path that would not fit size falls back to the
// default file in the temporary folder. Returns buffer.
char* ReadResultsFilePath(char* buffer, size_t size);

// The maker's home page (logo button) and support page (Help menu): [Init]
// "HomePage" and "SupportPage", with built-in defaults. Only http:// and
// https:// addresses are ever returned; anything else gives the default.
const char* GetHomePageAddress();
const char* GetSupportPageAddress();
// True for an address the shell may open: "http://" or "https://" (any case)
// followed by a host, with no control characters or blanks.
bool IsWebAddress(const char* address);
// Opens a web address with the shell's "open" verb when IsWebAddress accepts
// it; returns whether it was handed over.
bool OpenWebAddress(HWND owner, const char* address);

// The settings dialog (template 145), opened modally over the main window.
// Ends with IDOK after saving, IDCANCEL after Cancel, and 7 when the operator
// cancels the comms-logging question.
INT_PTR CALLBACK SettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Folder-browser callback: on BFFM_INITIALIZED selects the folder whose path
// is given as data. Returns 0.
int CALLBACK BrowseFolderCallback(HWND window, UINT message, LPARAM lParam, LPARAM data);

// What the operator chose in the settings dialog.
struct SettingsChoices {
    bool rememberCsvFileName;
    bool csvEuropeanFormat;
    bool timeBasedHarmonicsCsv;
    bool commsLog;
    char commsLogFolder[kSettingsPathSize];
    bool logDateColumn;
    bool instrumentTimeStamps;
};

// Saves the choices into the globals and [Init] of the settings file, brings
// the comms log's enable flag in line with them and, with comms logging on,
// starts a new log PELLUCOR_COMMS.log in the chosen folder.
void ApplySettingsChoices(const SettingsChoices& choices);

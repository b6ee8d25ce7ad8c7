#pragma once
// The program's settings: the data folder, the settings file Tandrel.ini in
// it, its readers and writers, and the [Init] and [Results] settings held in
// memory. The [Connect] keys belong to the link (link/connection_settings.h),
// the settings dialog to the frame.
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
// settings file Tandrel.ini in it. Set by LoadInitSettings (or ResolveDataFolder).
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

// The CSV file names remembered from the last run ([Init] "CSVFileName" and
// "HarmonicsCSVFileName"); empty unless RememberCsvFileName is set. The main
// window puts the non-empty ones into its file edits once they exist.
extern char RememberedCsvFileName[kSettingsPathSize];
extern char RememberedHarmonicsCsvFileName[kSettingsPathSize];

// Resolves DataFolder and IniFilePath, creates the data folder and the
// settings file on the first start, and reads [Init] into the globals above.
void LoadInitSettings();

// Only resolves DataFolder and IniFilePath (step one of LoadInitSettings).
void ResolveDataFolder();

// Tests only: use folder in place of the user's local application data
// folder (null or empty restores the normal answer: the LOCALAPPDATA
// environment variable when set, else the shell's folder).
void SetLocalAppDataOverride(const char* folder);

// Writers of the settings file.
// [Init] "CSVFileName" / "HarmonicsCSVFileName": stored only while
// RememberCsvFileName is set.
void SaveCsvFileNameSetting(const char* fileName);
void SaveHarmonicsCsvFileNameSetting(const char* fileName);
// Writes one integer key ("%d") or text key into a section of the settings file.
void WriteSettingInt(const char* section, const char* key, int value);
void WriteSettingText(const char* section, const char* key, const char* text);
// Readers of the settings file. A text is cut to its buffer (size bytes with
// the NUL). An integer is read the way the platform's profile reader does,
// but saturating on huge numbers; a missing or empty key gives the fallback.
void ReadSettingText(const char* section, const char* key, const char* fallback, char* buffer, size_t size);
int ReadSettingInt(const char* section, const char* key, int fallback);

// Formats a path from format and two texts; false and an empty buffer when
// it would not fit, so that a cut path is never used.
bool FormatPath(char* buffer, size_t size, const char* format, const char* a, const char* b);

// The full path of the results file: [Results] "ResultsPath" (empty: the
// temporary folder) followed by "ResultsFilename" (default
// "TandrelResults.DAT"). The folder is taken only when it is an absolute
// path of a folder that exists (not a device path), the name only when it is
// a plain file name (no folder, drive, stream, wildcard or device name);
// the default stands in for a key that is refused. A path that would not fit
// size falls back to the default file in the temporary folder. Returns
// buffer.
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

#pragma once
// The program's settings as the frame sees them: the settings file's
// sections (base/settings.h, link/connection_settings.h), loading them all at
// start-up, and the settings dialog.
#include <windows.h>

#include "base/settings.h"
#include "link/connection_settings.h"

// Resolves the data folder and the settings file, creates them on the first
// start, and reads [Connect] and [Init] into the settings globals and into
// InstrumentSlots. Called once when the main window is created.
void LoadSettings();

// The settings dialog (template 145), opened modally over the main window.
// Ends with IDOK after saving, IDCANCEL after Cancel, and 7 when the operator
// cancels the comms-logging question.
INT_PTR CALLBACK SettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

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
// starts a new log PELLUCOR_COMMS.log in the chosen folder. Comms logging
// asked for in a folder too long for the log's path stays off.
void ApplySettingsChoices(const SettingsChoices& choices);

// The comms log's file PELLUCOR_COMMS.log in folder; false (and an empty
// path) when the folder's path is too long for it (over 240 characters).
bool CommsLogFilePath(const char* folder, char (&path)[kSettingsPathSize]);
// What the settings dialog says, keeping itself open, of such a folder.
extern const char* const kCommsLogFolderTooLongText;

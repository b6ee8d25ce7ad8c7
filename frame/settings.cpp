#include "frame/settings.h"

#include "base/strings.h"
#include "link/comms_log.h"

namespace {
const char kInit[] = "Init";
constexpr char kCommsLogFileName[] = "PELLUCOR_COMMS.log";
// Room for the folder: the path less its final NUL, the backslash and the
// file name (sizeof counts one of them as its NUL).
static_assert(kSettingsPathSize - 1 - sizeof kCommsLogFileName == 240, "the text names the longest folder");
}  // namespace

const char* const kCommsLogFolderTooLongText =
    "The comms log cannot be written in this folder: its path is too long.\n\n"
    "Please choose a folder whose path has at most 240 characters.";

bool CommsLogFilePath(const char* folder, char (&path)[kSettingsPathSize])
{
    return FormatPath(path, sizeof path, "%s\\%s", folder, kCommsLogFileName);
}

void LoadSettings()
{
    LoadInitSettings();
    LoadConnectionSettings();
}

void ApplySettingsChoices(const SettingsChoices& choices)
{
    RememberCsvFileName = choices.rememberCsvFileName;
    WriteSettingInt(kInit, "SaveCSVFileName", RememberCsvFileName ? 1 : 0);
    CsvEuropeanFormat = choices.csvEuropeanFormat;
    WriteSettingInt(kInit, "CSVFormat", CsvEuropeanFormat ? 1 : 0);
    TimeBasedHarmonicsCsv = choices.timeBasedHarmonicsCsv;
    WriteSettingInt(kInit, "HCSVFormat", TimeBasedHarmonicsCsv ? 1 : 0);
    // Logging that could write nowhere stays off rather than shown as on.
    char path[kSettingsPathSize];
    CommsLogSetting = choices.commsLog && CommsLogFilePath(choices.commsLogFolder, path);
    WriteSettingInt(kInit, "DebugLogEnabled", CommsLogSetting ? 1 : 0);
    CopyBounded(CommsLogFolder, choices.commsLogFolder);
    WriteSettingText(kInit, "DebugLogLocation", CommsLogFolder);
    LogDateColumn = choices.logDateColumn;
    WriteSettingInt(kInit, "LogDate", LogDateColumn ? 1 : 0);
    InstrumentTimeStamps = choices.instrumentTimeStamps;
    WriteSettingInt(kInit, "KZBTime", InstrumentTimeStamps ? 1 : 0);

    if (CommsLogSetting != IsCommsLogEnabled()) ToggleCommsLog();

    if (choices.commsLog) {
        // Every OK with logging on starts a new log. A folder too long for
        // the log's path gives no path rather than a cut path that could
        // name some other file.
        if (CommsLogSetting) DeleteFileA(path);
        SetCommsLogPath(path);
    }
}

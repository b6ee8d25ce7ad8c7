#include "frame/settings.h"

#include "base/strings.h"
#include "link/comms_log.h"

namespace {
const char kInit[] = "Init";
}  // namespace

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
    CommsLogSetting = choices.commsLog;
    WriteSettingInt(kInit, "DebugLogEnabled", CommsLogSetting ? 1 : 0);
    CopyBounded(CommsLogFolder, choices.commsLogFolder);
    WriteSettingText(kInit, "DebugLogLocation", CommsLogFolder);
    LogDateColumn = choices.logDateColumn;
    WriteSettingInt(kInit, "LogDate", LogDateColumn ? 1 : 0);
    InstrumentTimeStamps = choices.instrumentTimeStamps;
    WriteSettingInt(kInit, "KZBTime", InstrumentTimeStamps ? 1 : 0);

    if (CommsLogSetting != IsCommsLogEnabled()) ToggleCommsLog();

    if (CommsLogSetting) {
        // Every OK with logging on starts a new log. A folder too long for
        // the log's path gives no path (lines go to the debugger output)
        // rather than a cut path that could name some other file.
        char path[kSettingsPathSize];
        if (FormatPath(path, sizeof path, "%s\\%s", CommsLogFolder, "PELLUCOR_COMMS.log")) DeleteFileA(path);
        SetCommsLogPath(path);
    }
}

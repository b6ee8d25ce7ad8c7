#include "frame/settings.h"

#include <shlobj.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/seams.h"
#include "frame/strings.h"
#include "link/comms_log.h"
#include "link/slots.h"

char DataFolder[kSettingsPathSize];
char IniFilePath[kSettingsPathSize];

bool RememberCsvFileName;
bool CsvEuropeanFormat;
bool LogDateColumn;
bool InstrumentTimeStamps;
bool TimeBasedHarmonicsCsv;
bool CommsLogSetting;
char CommsLogFolder[kSettingsPathSize] = "c:\\tmp\\tandrel.dbg";
int32_t HighestSlotIndex;

char RememberedCsvFileName[kSettingsPathSize];
char RememberedHarmonicsCsvFileName[kSettingsPathSize];

namespace {
const char kInit[] = "Init";
const char kConnect[] = "Connect";
const char kResults[] = "Results";

const char kDefaultHomePage[] = "https://www.quorvanten.com/";
const char kDefaultSupportPage[] = "https://www.quorvanten.com/support/";
const char kDefaultResultsFilename[] = "TandrelResults.DAT";

// The baud rates the serial transport offers; anything else in the file
// counts as no choice, so the connection dialog asks for one.
const int kBaudRates[] = {1200, 2400, 4800, 9600, 19200, 38400};

char g_localAppDataOverride[kSettingsPathSize];
char g_homePage[kSettingsPathSize];
char g_supportPage[kSettingsPathSize];

// Formats into a fixed buffer; false (and an empty buffer) when the text would
// not fit, so that a cut path is never used.
bool FormatPath(char* buffer, size_t size, const char* format, const char* a, const char* b)
{
    int n = std::snprintf(buffer, size, format, a, b);
    if (n < 0 || static_cast<size_t>(n) >= size) {
        buffer[0] = '\0';
        return false;
    }
    return true;
}

void StripTrailingBackslash(char* path)
{
    size_t n = std::strlen(path);
    while (n > 0 && (path[n - 1] == '\\' || path[n - 1] == '/')) path[--n] = '\0';
}

// The temporary folder without its final backslash.
void TempFolder(char* buffer, size_t size)
{
    DWORD n = GetTempPathA(static_cast<DWORD>(size), buffer);
    if (n == 0 || n >= size) CopyBounded(buffer, size, ".");
    StripTrailingBackslash(buffer);
}

// An environment variable that fits the buffer; false (and an empty buffer)
// otherwise.
bool FromEnvironment(const char* name, char* buffer, size_t size)
{
    DWORD n = GetEnvironmentVariableA(name, buffer, static_cast<DWORD>(size));
    if (n > 0 && n < size) return true;
    buffer[0] = '\0';
    return false;
}

// The local application data folder, or the temporary folder when the shell
// cannot name one. The LOCALAPPDATA environment variable, which names the same
// folder on Windows, is honoured first, so that a test can start the program
// on a folder of its own.
void LocalAppDataFolder(char* buffer, size_t size)
{
    buffer[0] = '\0';
    if (g_localAppDataOverride[0]) {
        CopyBounded(buffer, size, g_localAppDataOverride);
    } else if (!FromEnvironment("LOCALAPPDATA", buffer, size)) {
        char shell[MAX_PATH] = "";
        if (GetShellFolderPath(CSIDL_LOCAL_APPDATA, shell)) {
            shell[MAX_PATH - 1] = '\0';
            CopyBounded(buffer, size, shell);
        }
    }
    StripTrailingBackslash(buffer);
    if (!buffer[0]) TempFolder(buffer, size);
}

// The settings file's path; resolved on first use, so that no read or write
// ever goes to a file without a folder (the profile functions would take it
// from the Windows folder).
const char* IniFile()
{
    if (!IniFilePath[0]) ResolveDataFolder();
    return IniFilePath;
}

void ReadText(const char* section, const char* key, const char* fallback, char* buffer, size_t size)
{
    GetPrivateProfileStringA(section, key, fallback, buffer, static_cast<DWORD>(size), IniFile());
    buffer[size - 1] = '\0';
}

// An integer key read the way the platform's profile reader does (leading
// blanks, optional sign, digits up to the first other character; no digits
// give 0), but saturating instead of wrapping on huge numbers.
int ReadInt(const char* section, const char* key, int fallback)
{
    char text[64];
    ReadText(section, key, "", text, sizeof text);
    if (!text[0]) return fallback;
    long long value = std::strtoll(text, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

int ClampInt(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

uint32_t SanitiseInterface(int value)
{
    return (value >= 0 && value <= static_cast<int>(InterfaceSerial)) ? static_cast<uint32_t>(value) : InterfaceNone;
}

uint32_t SanitiseBaudRate(int value)
{
    for (int rate : kBaudRates)
        if (value == rate) return static_cast<uint32_t>(rate);
    return 0;
}

void ReadWebAddress(const char* key, const char* fallback, char* buffer, size_t size)
{
    ReadText(kInit, key, fallback, buffer, size);
    if (!IsWebAddress(buffer)) CopyBounded(buffer, size, fallback);
}

void WriteCreatedStamp()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[64];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d %d/%d/%d", now.wHour, now.wMinute, now.wSecond, now.wDay,
                  now.wMonth, now.wYear);
    WriteSettingText(kInit, "Created", text);
}
}  // namespace

void SetLocalAppDataOverride(const char* folder) { CopyBounded(g_localAppDataOverride, folder ? folder : ""); }

void ResolveDataFolder()
{
    char base[kSettingsPathSize];
    LocalAppDataFolder(base, sizeof base);
    if (!FormatPath(DataFolder, sizeof DataFolder, "%s\\Quorvanten\\%s", base, "Tandrel") ||
        !FormatPath(IniFilePath, sizeof IniFilePath, "%s\\%s.ini", DataFolder, "Tandrel")) {
        // A local data folder too deep for our paths: keep the settings in
        // the temporary folder rather than in a cut path.
        TempFolder(base, sizeof base);
        FormatPath(DataFolder, sizeof DataFolder, "%s\\Quorvanten\\%s", base, "Tandrel");
        FormatPath(IniFilePath, sizeof IniFilePath, "%s\\%s.ini", DataFolder, "Tandrel");
    }
}

void LoadSettings()
{
    ResolveDataFolder();

    if (!FileExists(IniFilePath)) {
        // First start: make Quorvanten, then Tandrel in it (either may exist).
        char parent[kSettingsPathSize];
        CopyBounded(parent, DataFolder);
        if (char* slash = std::strrchr(parent, '\\')) *slash = '\0';
        CreateDirectoryA(parent, nullptr);
        CreateDirectoryA(DataFolder, nullptr);
        WriteCreatedStamp();
    }

    char key[32];
    for (int k = 1; k <= kSlotCount; ++k) {
        InstrumentSlot& slot = InstrumentSlots[k - 1];
        std::snprintf(key, sizeof key, "KZB%dInterface", k);
        slot.interfaceType = SanitiseInterface(ReadInt(kConnect, key, 0));
        std::snprintf(key, sizeof key, "KZB%dComPort", k);
        ReadText(kConnect, key, "", slot.comPort, sizeof slot.comPort);
        std::snprintf(key, sizeof key, "KZB%dBaudRate", k);
        slot.baudRate = SanitiseBaudRate(ReadInt(kConnect, key, 0));
        std::snprintf(key, sizeof key, "KZB%dIPAddr", k);
        ReadText(kConnect, key, "", slot.ipAddress, sizeof slot.ipAddress);
    }
    // The instrument count indexes the slots and the count buttons.
    HighestSlotIndex = ClampInt(ReadInt(kConnect, "TotalPhases", 0), 0, kSlotCount - 1);

    RememberCsvFileName = ReadInt(kInit, "SaveCSVFileName", 0) != 0;
    CsvEuropeanFormat = ReadInt(kInit, "CSVFormat", 0) > 0;
    LogDateColumn = ReadInt(kInit, "LogDate", 0) != 0;
    InstrumentTimeStamps = ReadInt(kInit, "KZBTime", 0) != 0;
    TimeBasedHarmonicsCsv = ReadInt(kInit, "HCSVFormat", 0) > 0;

    RememberedCsvFileName[0] = '\0';
    RememberedHarmonicsCsvFileName[0] = '\0';
    if (RememberCsvFileName) {
        ReadText(kInit, "CSVFileName", "", RememberedCsvFileName, sizeof RememberedCsvFileName - 1);
        ReadText(kInit, "HarmonicsCSVFileName", "", RememberedHarmonicsCsvFileName,
                 sizeof RememberedHarmonicsCsvFileName - 1);
    }

    ReadWebAddress("HomePage", kDefaultHomePage, g_homePage, sizeof g_homePage);
    ReadWebAddress("SupportPage", kDefaultSupportPage, g_supportPage, sizeof g_supportPage);

    // Comms logging starts off at every start, whatever the file says.
    CommsLogSetting = false;
    CopyBounded(CommsLogFolder, "c:\\tmp\\tandrel.dbg");
}

void WriteSettingText(const char* section, const char* key, const char* text)
{
    WritePrivateProfileStringA(section, key, text, IniFile());
}

void WriteSettingInt(const char* section, const char* key, int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    WriteSettingText(section, key, text);
}

void SaveConnectionSettings()
{
    char key[32];
    for (int k = 1; k <= kSlotCount; ++k) {
        const InstrumentSlot& slot = InstrumentSlots[k - 1];
        char comPort[kComPortSize];
        char ipAddress[kIpAddressSize];
        CopyBounded(comPort, slot.comPort);
        CopyBounded(ipAddress, slot.ipAddress);
        std::snprintf(key, sizeof key, "KZB%dInterface", k);
        WriteSettingInt(kConnect, key, static_cast<int>(slot.interfaceType));
        std::snprintf(key, sizeof key, "KZB%dComPort", k);
        WriteSettingText(kConnect, key, comPort);
        std::snprintf(key, sizeof key, "KZB%dBaudRate", k);
        WriteSettingInt(kConnect, key, static_cast<int>(slot.baudRate));
        std::snprintf(key, sizeof key, "KZB%dIPAddr", k);
        WriteSettingText(kConnect, key, ipAddress);
    }
    WriteSettingInt(kConnect, "TotalPhases", HighestSlotIndex);
}

void SaveCsvFileNameSetting(const char* fileName)
{
    if (RememberCsvFileName) WriteSettingText(kInit, "CSVFileName", fileName ? fileName : "");
}

void SaveHarmonicsCsvFileNameSetting(const char* fileName)
{
    if (RememberCsvFileName) WriteSettingText(kInit, "HarmonicsCSVFileName", fileName ? fileName : "");
}

char* ReadResultsFilePath(char* buffer, size_t size)
{
    char folder[kSettingsPathSize];
    char name[128];
    ReadText(kResults, "ResultsPath", "", folder, sizeof folder);
    ReadText(kResults, "ResultsFilename", kDefaultResultsFilename, name, sizeof name);
    if (!name[0]) CopyBounded(name, kDefaultResultsFilename);

    // The path must end in a backslash; one that does not gets it, rather
    // than gluing the file name onto the folder's name.
    const char* separator = "";
    if (!folder[0])
        TempFolder(folder, sizeof folder), separator = "\\";
    else if (folder[std::strlen(folder) - 1] != '\\')
        separator = "\\";

    char combined[kSettingsPathSize];
    int n = std::snprintf(combined, sizeof combined, "%s%s%s", folder, separator, name);
    if (n < 0 || static_cast<size_t>(n) >= sizeof combined || static_cast<size_t>(n) >= size) {
        TempFolder(folder, sizeof folder);
        std::snprintf(combined, sizeof combined, "%s\\%s", folder, kDefaultResultsFilename);
    }
    CopyBounded(buffer, size, combined);
    return buffer;
}

bool IsWebAddress(const char* address)
{
    if (!address) return false;
    size_t skip = 0;
    if (_strnicmp(address, "http://", 7) == 0)
        skip = 7;
    else if (_strnicmp(address, "https://", 8) == 0)
        skip = 8;
    else
        return false;
    const char* host = address + skip;
    if (!*host || *host == '/' || *host == '\\') return false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(address); *p; ++p)
        if (*p <= 0x20 || *p >= 0x7F || *p == '"') return false;
    return true;
}

bool OpenWebAddress(HWND owner, const char* address)
{
    if (!IsWebAddress(address)) return false;
    return ShellOpen(owner, address);
}

const char* GetHomePageAddress() { return g_homePage[0] ? g_homePage : kDefaultHomePage; }
const char* GetSupportPageAddress() { return g_supportPage[0] ? g_supportPage : kDefaultSupportPage; }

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

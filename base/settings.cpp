#include "base/settings.h"

#include <shlobj.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/disk_file.h"
#include "base/seams.h"
#include "base/strings.h"

char DataFolder[kSettingsPathSize];
char IniFilePath[kSettingsPathSize];

bool RememberCsvFileName;
bool CsvEuropeanFormat;
bool LogDateColumn;
bool InstrumentTimeStamps;
bool TimeBasedHarmonicsCsv;
bool CommsLogSetting;
char CommsLogFolder[kSettingsPathSize] = "c:\\tmp\\tandrel.dbg";

char RememberedCsvFileName[kSettingsPathSize];
char RememberedHarmonicsCsvFileName[kSettingsPathSize];

namespace {
const char kInit[] = "Init";
const char kResults[] = "Results";

const char kDefaultHomePage[] = "https://www.quorvanten.com/";
const char kDefaultSupportPage[] = "https://www.quorvanten.com/support/";
const char kDefaultResultsFilename[] = "TandrelResults.DAT";

char g_localAppDataOverride[kSettingsPathSize];
char g_homePage[kSettingsPathSize];
char g_supportPage[kSettingsPathSize];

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

void ReadWebAddress(const char* key, const char* fallback, char* buffer, size_t size)
{
    ReadSettingText(kInit, key, fallback, buffer, size);
    if (!IsWebAddress(buffer)) CopyBounded(buffer, size, fallback);
}

// A file name that names one plain file: no folder, drive, stream or
// wildcard, no device name (NamesDevice: CON, NUL, COM1, "NUL .txt", ...),
// no final dot or blank (the platform drops those, so the name would mean
// another file).
bool IsPlainFileName(const char* name)
{
    if (!name[0]) return false;
    for (const char* p = name; *p; ++p)
        if (IsForbiddenInFileName(*p)) return false;
    const char last = name[std::strlen(name) - 1];
    if (last == '.' || last == ' ') return false;
    return !NamesDevice(name);
}

// A folder the results may go into: an absolute path (drive or network
// share) of a folder that exists, outside the device namespaces ("\\.\",
// "\\?\"), with no stream, wildcard or control character.
bool IsResultsFolder(const char* folder)
{
    char path[kSettingsPathSize];
    CopyBounded(path, folder);
    for (char* p = path; *p; ++p) {
        if (*p == '/') *p = '\\';
        if (static_cast<unsigned char>(*p) < 0x20 || std::strchr("*?\"<>|", *p)) return false;
        if (*p == ':' && p != path + 1) return false;
    }
    const bool drive = std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' && path[2] == '\\';
    const bool share = path[0] == '\\' && path[1] == '\\' && path[2] && path[2] != '.' && path[2] != '?' &&
                       path[2] != '\\';
    if (!drive && !share) return false;
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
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

bool FormatPath(char* buffer, size_t size, const char* format, const char* a, const char* b)
{
    int n = std::snprintf(buffer, size, format, a, b);
    if (n < 0 || static_cast<size_t>(n) >= size) {
        buffer[0] = '\0';
        return false;
    }
    return true;
}

void ReadSettingText(const char* section, const char* key, const char* fallback, char* buffer, size_t size)
{
    GetPrivateProfileStringA(section, key, fallback, buffer, static_cast<DWORD>(size), IniFile());
    buffer[size - 1] = '\0';
}

// An integer key read the way the platform's profile reader does (leading
// blanks, optional sign, digits up to the first other character; no digits
// give 0), but saturating instead of wrapping on huge numbers.
int ReadSettingInt(const char* section, const char* key, int fallback)
{
    char text[64];
    ReadSettingText(section, key, "", text, sizeof text);
    if (!text[0]) return fallback;
    long long value = std::strtoll(text, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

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

void LoadInitSettings()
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

    RememberCsvFileName = ReadSettingInt(kInit, "SaveCSVFileName", 0) != 0;
    CsvEuropeanFormat = ReadSettingInt(kInit, "CSVFormat", 0) > 0;
    LogDateColumn = ReadSettingInt(kInit, "LogDate", 0) != 0;
    InstrumentTimeStamps = ReadSettingInt(kInit, "KZBTime", 0) != 0;
    TimeBasedHarmonicsCsv = ReadSettingInt(kInit, "HCSVFormat", 0) > 0;

    RememberedCsvFileName[0] = '\0';
    RememberedHarmonicsCsvFileName[0] = '\0';
    if (RememberCsvFileName) {
        ReadSettingText(kInit, "CSVFileName", "", RememberedCsvFileName, sizeof RememberedCsvFileName - 1);
        ReadSettingText(kInit, "HarmonicsCSVFileName", "", RememberedHarmonicsCsvFileName,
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
    // Closing the program deletes the file at this path, so each key is
    // taken only when it names a plain file in a folder; the default stands
    // in for a key that does not.
    char folder[kSettingsPathSize];
    char name[128];
    ReadSettingText(kResults, "ResultsPath", "", folder, sizeof folder);
    ReadSettingText(kResults, "ResultsFilename", kDefaultResultsFilename, name, sizeof name);
    if (!IsPlainFileName(name)) CopyBounded(name, kDefaultResultsFilename);
    if (folder[0] && !IsResultsFolder(folder)) folder[0] = '\0';

    // The path must end in a backslash; one that does not gets it, rather
    // than gluing the file name onto the folder's name.
    const char* separator = "";
    if (!folder[0])
        TempFolder(folder, sizeof folder), separator = "\\";
    else if (folder[std::strlen(folder) - 1] != '\\' && folder[std::strlen(folder) - 1] != '/')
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

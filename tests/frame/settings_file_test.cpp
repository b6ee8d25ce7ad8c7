// The settings file: where it lies, the first start, values written and read
// back, and files that are damaged or hostile.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "base/seams.h"
#include "frame/settings.h"
#include "link/comms_log.h"
#include "link/slots.h"
#include "support/test_env.h"

namespace {
// Every test gets its own local application data folder, so nothing touches
// the real user's settings.
class SettingsFile : public ::testing::Test {
protected:
    // Root of the test's settings tree, kept without a final backslash because Folder and Ini
    // append their parts with one.
    std::string base;

    void SetUp() override
    {
        base = MakeTempFolder("settings");
        base.pop_back();  // without the final backslash
        SetLocalAppDataOverride(base.c_str());
        // Slots and flags are process-wide and would otherwise carry over from the test that ran
        // before.
        std::memset(InstrumentSlots, 0, sizeof InstrumentSlots);
        HighestSlotIndex = 0;
        RememberCsvFileName = CsvEuropeanFormat = LogDateColumn = InstrumentTimeStamps = false;
        TimeBasedHarmonicsCsv = CommsLogSetting = false;
    }
    void TearDown() override { SetLocalAppDataOverride(nullptr); }

    // Spelled out here rather than taken from DataFolder, so that the paths the program works out
    // can be checked against it.
    std::string Folder() const { return base + "\\Quorvanten\\Tandrel"; }
    std::string Ini() const { return Folder() + "\\Tandrel.ini"; }

    // Writes the settings file as given, bytes as they stand.
    void WriteIni(const std::string& content) const
    {
        // CreateDirectoryA makes one level at a time, so the parent comes first. The results are
        // ignored because the folders may exist already, as they do from the second row of a table
        // on.
        CreateDirectoryA((base + "\\Quorvanten").c_str(), nullptr);
        CreateDirectoryA(Folder().c_str(), nullptr);
        FILE* file = std::fopen(Ini().c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(content.data(), 1, content.size(), file);
        std::fclose(file);
    }

    // Lists the keys of a section, or the sections of the file when section is null. Windows
    // returns the names one after another, each ended by a null, so the walk steps over a name and
    // its terminator: after "Init" it moves on 5 bytes. It stops at the returned length or at an
    // empty name.
    std::vector<std::string> Names(const char* section) const
    {
        std::vector<char> buffer(4096);
        DWORD n = section ? GetPrivateProfileStringA(section, nullptr, "", buffer.data(), 4096, Ini().c_str())
                          : GetPrivateProfileSectionNamesA(buffer.data(), 4096, Ini().c_str());
        std::vector<std::string> names;
        for (const char* p = buffer.data(); p < buffer.data() + n && *p; p += std::strlen(p) + 1) names.push_back(p);
        return names;
    }

    std::string Read(const char* section, const char* key) const
    {
        char text[512];
        GetPrivateProfileStringA(section, key, "<none>", text, sizeof text, Ini().c_str());
        return text;
    }
};

TEST_F(SettingsFile, FirstStartCreatesTheFoldersAndAFileHoldingOnlyTheCreationTime)
{
    LoadSettings();
    EXPECT_EQ(DataFolder, Folder());
    EXPECT_EQ(IniFilePath, Ini());
    // Comparing the whole list, not just looking for one name, shows that a first start writes no
    // other section or key.
    EXPECT_EQ(Names(nullptr), std::vector<std::string>{"Init"});
    EXPECT_EQ(Names("Init"), std::vector<std::string>{"Created"});
    // The time has two digits in each part, while the first two parts of the date may have one or
    // two, so they are not padded with zeros.
    EXPECT_TRUE(std::regex_match(Read("Init", "Created"), std::regex(R"(\d\d:\d\d:\d\d \d{1,2}/\d{1,2}/\d{4})")))
        << Read("Init", "Created");

    // A later start leaves the creation time alone.
    WritePrivateProfileStringA("Init", "Created", "first", Ini().c_str());
    // The text "first" is nothing a clock could produce, so finding it again proves that loading
    // did not write the key anew.
    LoadSettings();
    EXPECT_EQ(Read("Init", "Created"), "first");
}

TEST_F(SettingsFile, ValuesWrittenAreReadBackAtTheNextStart)
{
    LoadSettings();
    // Covers interface types 1 to 3, with a port and baud rate for 1 and 3 and an address for 2,
    // and an empty fourth slot, whose zeros must come back as zeros.
    struct SlotValues {
        uint32_t interfaceType;
        const char* comPort;
        uint32_t baudRate;
        const char* ip;
    } slots[4] = {{1, "COM3", 19200, ""}, {2, "", 0, "192.168.1.20"}, {3, "COM12", 38400, ""}, {0, "", 0, ""}};
    for (int k = 0; k < 4; ++k) {
        InstrumentSlots[k].interfaceType = slots[k].interfaceType;
        CopyBounded(InstrumentSlots[k].comPort, slots[k].comPort);
        InstrumentSlots[k].baudRate = slots[k].baudRate;
        CopyBounded(InstrumentSlots[k].ipAddress, slots[k].ip);
    }
    // This is an index from 0, so 2 covers the first three slots, not two of them.
    HighestSlotIndex = 2;
    SaveConnectionSettings(InstrumentSlots);

    // Starting from all zeros leaves commsLog false, which is why DebugLogEnabled is expected as
    // "0" at the end.
    SettingsChoices choices = {};
    choices.rememberCsvFileName = true;
    choices.csvEuropeanFormat = true;
    choices.timeBasedHarmonicsCsv = true;
    choices.logDateColumn = true;
    choices.instrumentTimeStamps = true;
    CopyBounded(choices.commsLogFolder, "D:\\logs");
    ApplySettingsChoices(choices);
    // Has to follow ApplySettingsChoices: a file name is stored only while remembering is switched
    // on.
    SaveCsvFileNameSetting("C:\\results\\run.txt");
    SaveHarmonicsCsvFileNameSetting("C:\\results\\harm.txt");

    // Clears memory so that whatever matches after the load can only have come from the file.
    std::memset(InstrumentSlots, 0, sizeof InstrumentSlots);
    HighestSlotIndex = 0;
    RememberCsvFileName = CsvEuropeanFormat = LogDateColumn = InstrumentTimeStamps = TimeBasedHarmonicsCsv = false;
    LoadSettings();

    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(InstrumentSlots[k].interfaceType, slots[k].interfaceType);
        EXPECT_STREQ(InstrumentSlots[k].comPort, slots[k].comPort);
        EXPECT_EQ(InstrumentSlots[k].baudRate, slots[k].baudRate);
        EXPECT_STREQ(InstrumentSlots[k].ipAddress, slots[k].ip);
    }
    EXPECT_EQ(HighestSlotIndex, 2);
    EXPECT_TRUE(RememberCsvFileName);
    EXPECT_TRUE(CsvEuropeanFormat);
    EXPECT_TRUE(TimeBasedHarmonicsCsv);
    EXPECT_TRUE(LogDateColumn);
    EXPECT_TRUE(InstrumentTimeStamps);
    EXPECT_STREQ(RememberedCsvFileName, "C:\\results\\run.txt");
    EXPECT_STREQ(RememberedHarmonicsCsvFileName, "C:\\results\\harm.txt");
    // The log folder is read from the file itself, because loading puts CommsLogFolder back to its
    // default instead of taking the stored one.
    EXPECT_EQ(Read("Init", "DebugLogLocation"), "D:\\logs");
    EXPECT_EQ(Read("Init", "DebugLogEnabled"), "0");
}

TEST_F(SettingsFile, CsvFileNamesAreNeitherStoredNorRestoredUnlessRemembered)
{
    // The file holds a name but the flag is 0, so the load must ignore the name, and the save
    // below must leave it untouched.
    WriteIni("[Init]\r\nSaveCSVFileName=0\r\nCSVFileName=C:\\old.txt\r\n");
    LoadSettings();
    EXPECT_STREQ(RememberedCsvFileName, "");
    SaveCsvFileNameSetting("C:\\new.txt");
    EXPECT_EQ(Read("Init", "CSVFileName"), "C:\\old.txt");
}

TEST_F(SettingsFile, CommsLoggingIsOffAfterEveryStartWhateverTheFileHolds)
{
    WriteIni("[Init]\r\nDebugLogEnabled=1\r\nDebugLogLocation=E:\\elsewhere\r\n");
    // Set to true beforehand, so the check shows that loading actively clears the setting and does
    // not merely skip the file's key.
    CommsLogSetting = true;
    LoadSettings();
    EXPECT_FALSE(CommsLogSetting);
    EXPECT_STREQ(CommsLogFolder, "c:\\tmp\\tandrel.dbg");
}

// A damaged or hostile file loads to sane values: numbers that index
// something stay in range, texts stay inside their buffers, the web pages
// stay web pages.
TEST_F(SettingsFile, DamagedOrHostileFilesLoadSafely)
{
    const std::string longText(5000, 'x');
    // Kept as an array because it has a null in the middle: its length is taken with sizeof, less
    // the literal's own terminator, where strlen would stop early.
    const char garbage[] = "\x01\xff[\x00]=\xfe\n\x80\x90TotalPhases=\xff\xff\n";
    struct Row {
        const char* name;
        std::string content;
        std::function<void()> check;
    };
    // Instrument counts are brought into range rather than refused: above 3, the last index of the
    // four slots, they become 3, even when the number overflows, while negative numbers and text
    // become 0. Each check captures nothing and reads the loaded globals.
    const std::vector<Row> rows = {
        {"huge instrument count", "[Connect]\nTotalPhases=99999999999999999999999\n",
         [] { EXPECT_EQ(HighestSlotIndex, 3); }},
        {"negative instrument count", "[Connect]\nTotalPhases=-7\n", [] { EXPECT_EQ(HighestSlotIndex, 0); }},
        {"instrument count just past the slots", "[Connect]\nTotalPhases=4\n", [] { EXPECT_EQ(HighestSlotIndex, 3); }},
        {"instrument count not a number", "[Connect]\nTotalPhases=three\n", [] { EXPECT_EQ(HighestSlotIndex, 0); }},
        {"instrument count overlong", "[Connect]\nTotalPhases=" + longText + "\n",
         [] { EXPECT_EQ(HighestSlotIndex, 0); }},
        {"valid values pass",
         "[Connect]\nTotalPhases=2\nKZB1Interface=2\nKZB2Interface=3\nKZB2BaudRate=9600\n",
         [] {
             // The keys count instruments from 1 and the slots from 0, so KZB2Interface lands in
             // InstrumentSlots[1].
             EXPECT_EQ(HighestSlotIndex, 2);
             EXPECT_EQ(InstrumentSlots[0].interfaceType, 2u);
             EXPECT_EQ(InstrumentSlots[1].interfaceType, 3u);
             EXPECT_EQ(InstrumentSlots[1].baudRate, 9600u);
         }},
        {"interface numbers out of range",
         "[Connect]\nKZB1Interface=4\nKZB2Interface=-1\nKZB3Interface=4294967298\nKZB4Interface=77777777777\n",
         [] {
             // 4294967298 is 2 to the power 32 plus 2: cut to 32 bits it would become 2, a valid
             // interface type, so the range has to be tested on the full number.
             for (const InstrumentSlot& slot : InstrumentSlots) EXPECT_EQ(slot.interfaceType, 0u);
         }},
        {"baud rates the ports do not offer",
         "[Connect]\nKZB1BaudRate=115200\nKZB2BaudRate=-9600\nKZB3BaudRate=1\nKZB4BaudRate=abc\n",
         [] {
             // A rate that is not offered becomes 0 instead of the nearest one, and -9600 must not
             // pass for 9600.
             for (const InstrumentSlot& slot : InstrumentSlots) EXPECT_EQ(slot.baudRate, 0u);
         }},
        {"overlong port, address and file names",
         "[Init]\nSaveCSVFileName=1\nCSVFileName=" + longText + "\nHarmonicsCSVFileName=" + longText +
             "\n[Connect]\nKZB1ComPort=COM123456789\nKZB1IPAddr=192.168.100.200.300.400\n",
         [] {
             EXPECT_STREQ(InstrumentSlots[0].comPort, "");  // not COM123: no port is cut out of it
             EXPECT_STREQ(InstrumentSlots[0].ipAddress, "");  // not 192.168.100.200: another instrument
             // File names are cut to fit, unlike the port and address above, which are dropped as
             // a whole.
             EXPECT_EQ(std::strlen(RememberedCsvFileName), 258u);
             EXPECT_EQ(std::strlen(RememberedHarmonicsCsvFileName), 258u);
         }},
        // An address one character too long for the slot would be cut to
        // another valid address; one that fits is taken as it stands.
        {"IP addresses longer than the slot holds",
         "[Connect]\nKZB1IPAddr=192.168.001.0010\nKZB2IPAddr=10.0.0.1\nKZB3IPAddr=192.168.100.200\n"
         "KZB4IPAddr=192.168.100.2000\n",
         [] {
             // The first and last addresses have 16 characters and the slot holds 15. Cutting the
             // last one would leave exactly the address of the third slot, so two slots would name
             // the same instrument.
             EXPECT_STREQ(InstrumentSlots[0].ipAddress, "");
             EXPECT_STREQ(InstrumentSlots[1].ipAddress, "10.0.0.1");
             EXPECT_STREQ(InstrumentSlots[2].ipAddress, "192.168.100.200");
             EXPECT_STREQ(InstrumentSlots[3].ipAddress, "");
         }},
        {"port names that name no COM port",
         "[Connect]\nKZB1ComPort=pipe\\a\nKZB2ComPort=C:\nKZB3ComPort=COM0\nKZB4ComPort=COM257\n",
         [] {
             // COM0 and COM257 lie just outside the accepted numbers 1 to 256; the other two are
             // not of the form COM and a number at all.
             for (const InstrumentSlot& slot : InstrumentSlots) EXPECT_STREQ(slot.comPort, "");
         }},
        {"port names of COM1 to COM256",
         "[Connect]\nKZB1ComPort=COM1\nKZB2ComPort=COM256\nKZB3ComPort=com7\nKZB4ComPort=COM05\n",
         [] {
             // Lower case is accepted and kept as written, but a leading zero, as in COM05, is
             // refused.
             EXPECT_STREQ(InstrumentSlots[0].comPort, "COM1");
             EXPECT_STREQ(InstrumentSlots[1].comPort, "COM256");
             EXPECT_STREQ(InstrumentSlots[2].comPort, "com7");
             EXPECT_STREQ(InstrumentSlots[3].comPort, "");
         }},
        {"web pages that are not web addresses",
         "[Init]\nHomePage=file:///C:/Windows/System32/calc.exe\nSupportPage=cmd.exe /c del *\n",
         [] {
             // Each page falls back to its own default.
             EXPECT_STREQ(GetHomePageAddress(), "https://www.quorvanten.com/");
             EXPECT_STREQ(GetSupportPageAddress(), "https://www.quorvanten.com/support/");
         }},
        {"web pages set by the operator", "[Init]\nHomePage=http://intranet.example/kzb\n",
         [] { EXPECT_STREQ(GetHomePageAddress(), "http://intranet.example/kzb"); }},
        {"format flags above 1 and below 0",
         "[Init]\nCSVFormat=2\nHCSVFormat=-1\nLogDate=-5\nKZBTime=99999999999\n",
         [] {
             // Odd numbers are not refused, and the flags do not all read them alike: -5 switches
             // LogDate on while -1 leaves HCSVFormat off. A number too large for 32 bits still
             // counts as on.
             EXPECT_TRUE(CsvEuropeanFormat);
             EXPECT_FALSE(TimeBasedHarmonicsCsv);
             EXPECT_TRUE(LogDateColumn);
             EXPECT_TRUE(InstrumentTimeStamps);
         }},
        {"binary garbage", std::string(garbage, sizeof garbage - 1),
         [] { EXPECT_EQ(HighestSlotIndex, 0); }},
        {"empty file", "",
         [] {
             EXPECT_EQ(HighestSlotIndex, 0);
             EXPECT_FALSE(RememberCsvFileName);
             EXPECT_STREQ(InstrumentSlots[0].comPort, "");
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Fills the slots with non-zero bytes, so their texts have no terminator and their numbers
        // are out of range. A row passes only if the load writes every field checked, even for an
        // empty file.
        std::memset(InstrumentSlots, 0x5A, sizeof InstrumentSlots);
        HighestSlotIndex = 12345;
        WriteIni(row.content);
        LoadSettings();
        // These bounds hold for every row, whatever its own check looks at; a text shorter than
        // its buffer is one that is terminated inside it.
        EXPECT_LE(HighestSlotIndex, 3);
        EXPECT_GE(HighestSlotIndex, 0);
        for (const InstrumentSlot& slot : InstrumentSlots) {
            EXPECT_LE(slot.interfaceType, 3u);
            EXPECT_LT(std::strlen(slot.comPort), sizeof slot.comPort);
            EXPECT_LT(std::strlen(slot.ipAddress), sizeof slot.ipAddress);
        }
        row.check();
    }
}

TEST_F(SettingsFile, ResultsFilePathFollowsTheResultsKeys)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // GetTempPathA returns a path that ends in a backslash, so the name can follow directly.
    const std::string tempDefault = std::string(temp) + "TandrelResults.DAT";
    // Over 300 characters, more than the 260 bytes of the buffer the path is read into.
    const std::string longFolder = "C:\\" + std::string(300, 'd') + "\\";
    // A folder that exists, and a file in it that is not a folder.
    const std::string folder = MakeTempFolder("results-folder");
    const std::string file = folder + "plain.txt";
    FILE* plain = std::fopen(file.c_str(), "w");
    ASSERT_NE(plain, nullptr);
    std::fclose(plain);
    // Expected when the folder is accepted and only the file name is refused.
    const std::string folderDefault = folder + "TandrelResults.DAT";
    // Folder and name are judged separately: a refused folder gives way to the temporary folder, a
    // refused name to TandrelResults.DAT in the folder that was given. A folder without its final
    // backslash gets one. CONSOLE and COM10 show that only whole device names are refused, not
    // names that begin like one.
    struct Row {
        std::string content;
        std::string expected;
    } rows[] = {
        {"", tempDefault},
        {"[Results]\nResultsPath=" + folder + "\nResultsFilename=run.DAT\n", folder + "run.DAT"},
        {"[Results]\nResultsPath=" + folder.substr(0, folder.size() - 1) + "\n", folderDefault},
        {"[Results]\nResultsFilename=\n", tempDefault},
        {"[Results]\nResultsPath=" + longFolder + "\n", tempDefault},
        // Anything but a plain file name in a folder that exists is not
        // taken: the default stands in for the key that is refused.
        {"[Results]\nResultsPath=C:\\no such folder\\\n", tempDefault},
        {"[Results]\nResultsPath=" + file + "\\\n", tempDefault},
        {"[Results]\nResultsPath=\\\\.\\C:\\\n", tempDefault},
        {"[Results]\nResultsPath=\\\\?\\" + folder + "\n", tempDefault},
        {"[Results]\nResultsPath=//./C:/\n", tempDefault},
        {"[Results]\nResultsPath=results\\\n", tempDefault},
        {"[Results]\nResultsPath=C:results\\\n", tempDefault},
        {"[Results]\nResultsPath=" + folder + "\nResultsFilename=..\\victim.dat\n", folderDefault},
        {"[Results]\nResultsPath=" + folder + "\nResultsFilename=sub/victim.dat\n", folderDefault},
        {"[Results]\nResultsPath=" + folder + "\nResultsFilename=C:\\victim.dat\n", folderDefault},
        {"[Results]\nResultsPath=" + folder + "\nResultsFilename=victim.dat:stream\n", folderDefault},
        {"[Results]\nResultsPath=" + folder + "\nResultsFilename=*.dat\n", folderDefault},
        {"[Results]\nResultsPath=" + folder + "\nResultsFilename=victim.dat.\n", folderDefault},
        {"[Results]\nResultsPath=" + folder + "\nResultsFilename=..\n", folderDefault},
        {"[Results]\nResultsPath=" + folder + "\nResultsFilename=NUL\n", folderDefault},
        {"[Results]\nResultsPath=" + folder + "\nResultsFilename=con.txt\n", folderDefault},
        {"[Results]\nResultsPath=" + folder + "\nResultsFilename=COM1\n", folderDefault},
        // Names Windows takes as devices all the same: blanks before the
        // extension, however many, and the superscript digits.
        {"[Results]\nResultsPath=" + folder + "\nResultsFilename=NUL .txt\n", folderDefault},
        {"[Results]\nResultsPath=" + folder + "\nResultsFilename=CON .dat\n", folderDefault},
        {"[Results]\nResultsPath=" + folder + "\nResultsFilename=COM1 .DAT\n", folderDefault},
        {"[Results]\nResultsPath=" + folder + "\nResultsFilename=nul" + std::string(20, ' ') + ".txt\n", folderDefault},
        {"[Results]\nResultsPath=" + folder + "\nResultsFilename=COM\xB9\n", folderDefault},
        {"[Results]\nResultsPath=" + folder + "\nResultsFilename=LPT\xB2.dat\n", folderDefault},
        {"[Results]\nResultsPath=" + folder + "\nResultsFilename=CONSOLE.dat\n", folder + "CONSOLE.dat"},
        {"[Results]\nResultsPath=" + folder + "\nResultsFilename=COM10.dat\n", folder + "COM10.dat"},
        {"[Results]\nResultsFilename=\\\\.\\pipe\\x\n", tempDefault},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.content);
        WriteIni(row.content);
        // ReadResultsFilePath is not given the settings file, so IniFilePath must point at this
        // test's file first; resolving the folder is enough, with no need to load the settings.
        ResolveDataFolder();
        char path[260];
        EXPECT_EQ(std::string(ReadResultsFilePath(path, sizeof path)), row.expected);
    }
}

TEST(WebAddress, OnlyHttpAndHttpsAddressesAreOpened)
{
    // The scheme may be in either case, but a host must follow it, and blanks, quotes and line
    // breaks are refused anywhere in the address.
    struct Row {
        const char* address;
        bool accepted;
    } rows[] = {
        {"https://www.quorvanten.com/", true},
        {"HTTP://host/path?q=1", true},
        {"http://", false},
        {"https:///etc", false},
        {"file:///C:/Windows/System32/calc.exe", false},
        {"C:\\Windows\\System32\\cmd.exe", false},
        {"javascript:alert(1)", false},
        {"mailto:support@quorvanten.com", false},
        {"http://host/a b", false},
        {"http://host/\"x\"", false},
        {"http://host/\r\nx", false},
        {"", false},
        {nullptr, false},
    };
    std::vector<std::string> opened;
    // Stands in for the shell, so no browser starts. It always reports success, which leaves the
    // address check as the only cause of a false result.
    SetShellOpenHook([&](HWND, const char* target) {
        opened.push_back(target);
        return true;
    });
    for (const Row& row : rows) {
        // A null address cannot be made into a trace message, so a text takes its place.
        SCOPED_TRACE(row.address ? row.address : "(null)");
        EXPECT_EQ(IsWebAddress(row.address), row.accepted);
        opened.clear();
        EXPECT_EQ(OpenWebAddress(nullptr, row.address), row.accepted);
        // A refused address must not reach the shell at all; a false return alone would not show
        // that.
        EXPECT_EQ(opened.size(), row.accepted ? 1u : 0u);
    }
    // The hook refers to the local vector, so it must be removed before the vector goes out of
    // scope.
    SetShellOpenHook(nullptr);
}

TEST_F(SettingsFile, CommsLoggingOnStartsANewLogInTheChosenFolder)
{
    LoadSettings();
    const std::string folder = MakeTempFolder("commslog");
    const std::string log = folder + "PELLUCOR_COMMS.log";
    // Leaves a log from an earlier run, so the test can see what switching logging on does to it.
    FILE* old = std::fopen(log.c_str(), "w");
    ASSERT_NE(old, nullptr);
    std::fputs("old run\n", old);
    std::fclose(old);

    SettingsChoices choices = {};
    choices.commsLog = true;
    CopyBounded(choices.commsLogFolder, folder.substr(0, folder.size() - 1).c_str());
    ApplySettingsChoices(choices);
    EXPECT_TRUE(IsCommsLogEnabled());
    EXPECT_STREQ(GetCommsLogPath(), log.c_str());
    // Switching on deletes the old log and does not yet create the new one, so the path is known
    // while no file exists.
    EXPECT_EQ(GetFileAttributesA(log.c_str()), INVALID_FILE_ATTRIBUTES);

    // A folder too long for the log's path gives no path, and deletes
    // nothing; logging that could write nowhere is not on. 240 characters
    // and the log's name fill the path.
    char path[kSettingsPathSize];
    EXPECT_TRUE(CommsLogFilePath(std::string(240, 'f').c_str(), path));
    // The buffer still holds the path from the successful call, so the empty text below shows that
    // a failure clears it.
    EXPECT_FALSE(CommsLogFilePath(std::string(241, 'f').c_str(), path));
    EXPECT_STREQ(path, "");
    CopyBounded(choices.commsLogFolder, (std::string(250, 'f')).c_str());
    // Logging is on at this point and is asked to stay on, yet the unusable folder switches it off
    // in the program, in the setting and in the file.
    ApplySettingsChoices(choices);
    EXPECT_STREQ(GetCommsLogPath(), "");
    EXPECT_FALSE(IsCommsLogEnabled());
    EXPECT_FALSE(CommsLogSetting);
    EXPECT_EQ(Read("Init", "DebugLogEnabled"), "0");

    choices.commsLog = false;
    ApplySettingsChoices(choices);
    EXPECT_FALSE(IsCommsLogEnabled());
}
}  // namespace

namespace {
// A program started by a test finds its settings under the LOCALAPPDATA that
// the test gives it.
TEST(SettingsFolder, FollowsTheLocalAppDataEnvironment)
{
    std::string folder = MakeTempFolder("settingsenv");
    folder.pop_back();
    char saved[MAX_PATH] = "";
    // The call returns 0 when the variable is missing, which has to be told apart so that it can
    // be restored as missing.
    const bool had = GetEnvironmentVariableA("LOCALAPPDATA", saved, sizeof saved) > 0;
    SetEnvironmentVariableA("LOCALAPPDATA", folder.c_str());
    ResolveDataFolder();
    // Restored before the first check, so a failure cannot leave the temporary folder in the
    // environment; passing null removes the variable.
    SetEnvironmentVariableA("LOCALAPPDATA", had ? saved : nullptr);
    EXPECT_EQ(std::string(DataFolder), folder + "\\Quorvanten\\Tandrel");
    EXPECT_EQ(std::string(IniFilePath), folder + "\\Quorvanten\\Tandrel\\Tandrel.ini");
}
}  // namespace

// The upgrade of old fixed-size configuration records: field copies into each
// class, the older layouts, the stores in the data folder (short, odd-sized,
// read-only, cancelled, unstorable) and telling a legacy record from an
// exported stream on import. The records are written here byte by byte at
// the offsets the old formats use, independently of the program's tables.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/settings.h"
#include "base/strings.h"
#include "base/winutil.h"
#include "config/instrument_config.h"
#include "config/legacy_upgrade.h"
#include "config/legacy_upgrade_ids.h"
#include "config/saved_configs.h"
#include "support/test_env.h"

namespace {

// One old record of a given size, all zero until fields are put in.
struct OldRecord {
    std::vector<uint8_t> bytes;

    explicit OldRecord(size_t size, const std::string& name = "") : bytes(size, 0) { Text(0, name); }
    OldRecord& Int(size_t offset, int32_t value)
    {
        for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
        return *this;
    }
    // Written without a terminator of its own: the bytes after it are zero
    // unless the test fills them.
    OldRecord& Text(size_t offset, const std::string& text)
    {
        std::memcpy(bytes.data() + offset, text.data(), text.size());
        return *this;
    }
    LegacyConfigRecord As3092() const
    {
        LegacyConfigRecord record;
        std::memcpy(record.bytes, bytes.data(), sizeof record.bytes);
        return record;
    }
};

void WriteFile(const std::string& path, const std::vector<OldRecord>& records, size_t extraBytes = 0)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const OldRecord& r : records) out.write(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size());
    for (size_t i = 0; i < extraBytes; ++i) out.put('\x01');
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string Text(instrument_config& config, int id)
{
    return config.GetValueString(id);
}

int32_t Int(instrument_config& config, int id)
{
    int32_t value = 0;
    return config.GetValueInt(id, &value);
}

// ---------------------------------------------------------------------------
// Field copies of the 3092-byte layout.

TEST(LegacyRecordFields, CommonAndComputedFieldsReachTheirParameters)
{
    OldRecord old(3092, "Bench A");
    old.Int(128, 2)                       // 82 Wiring
        .Int(132, 1)                      // 13 Speed
        .Text(164, "0.25")                // 12 Window
        .Text(192, "50.5")                // 48 Frequency
        .Int(698, 3)                      // 24 Voltage Input
        .Text(714, "1.5")                 // 32 Voltage Scale Factor
        .Int(1776, 2)                     // 1 Mode
        .Int(1780, 3)                     // 100 Harmonic: field + 2
        .Int(1880, 40)                    // 101 Harmonic series up to: field + 2
        .Text(1852, "12:75")              // 132 Run Time, 133 Minutes
        .Text(1440, "7.5")                // 130 Gear Ratio when 1456 is empty
        .Text(1916, "A23456789012345678901234");  // 107 Trigger Level, longer than a text parameter holds
    kzb_cfg_68xx config;
    CopyLegacyRecord(config, 5, old.As3092());

    EXPECT_EQ(Int(config, 82), 2);
    EXPECT_EQ(Int(config, 13), 1);
    EXPECT_EQ(Text(config, 12), "0.25");
    EXPECT_EQ(Text(config, 48), "50.5");
    EXPECT_EQ(Int(config, 24), 3);
    EXPECT_EQ(Text(config, 32), "1.5");
    EXPECT_EQ(Int(config, 1), 2);
    EXPECT_EQ(Int(config, 100), 5);
    EXPECT_EQ(Int(config, 101), 42);
    EXPECT_EQ(Int(config, 132), 12);
    EXPECT_EQ(Int(config, 133), 75);
    EXPECT_EQ(Text(config, 130), "7.5");
    EXPECT_EQ(Text(config, 107), "A234567890123456789");  // 19 characters taken
    for (int id : {82, 12, 100, 132, 133, 130, 107}) EXPECT_TRUE(config.IsModified(id)) << id;

    // 1456 wins over 1440 when it holds a text.
    old.Text(1456, "3.25");
    CopyLegacyRecord(config, 5, old.As3092());
    EXPECT_EQ(Text(config, 130), "3.25");
}

TEST(LegacyRecordFields, RunTimeOutOfRangeOrMissingGivesZero)
{
    struct Case {
        const char* text;
        int hours, minutes;
    } cases[] = {
        {"12:75", 12, 75}, {"300:5", 0, 5}, {"5:256", 5, 0}, {"7", 7, 0},
        {"", 0, 0},        {":9", 0, 9},    {"-1:4", 0, 4},  {"99999999999999999:3", 0, 3},
    };
    for (const Case& c : cases) {
        OldRecord old(3092, "R");
        old.Text(1852, c.text);
        kzb_cfg_68xx config;
        CopyLegacyRecord(config, 5, old.As3092());
        EXPECT_EQ(Int(config, 132), c.hours) << c.text;
        EXPECT_EQ(Int(config, 133), c.minutes) << c.text;
    }
}

TEST(LegacyRecordFields, ClassColumnsTakeTheirOwnIds)
{
    OldRecord old(3092, "Classes");
    old.Int(144, 1)     // 38 in KZB68/65/61, 40 in KZB62
        .Int(148, 2)    // 40 in KZB68/65/61, 39 in KZB62
        .Int(1336, 1)   // 52 in KZB68/65, 54 in KZB62, 71 in KZB61 (then overwritten by 1276)
        .Int(1276, 3)   // 71 Frequency Filter, every class
        .Int(778, 1)    // 94 in KZB62/61: the three fields ORed
        .Int(942, 2)
        .Int(1106, 4)
        .Int(1400, 10)  // 127 T Long (KZB68 only) as decimal text
        .Int(1404, 11)  // 126 T Short
        .Int(1644, 1)   // 136 Mechanical (KZB62)
        .Int(220, 2)    // 136 Watts (KZB68/65/61)
        .Int(2004, 1);  // 143 Last Line (KZB61)

    kzb_cfg_68xx k68;
    CopyLegacyRecord(k68, 5, old.As3092());
    EXPECT_EQ(Int(k68, 38), 1);
    EXPECT_EQ(Int(k68, 40), 2);
    EXPECT_EQ(Int(k68, 52), 1);
    EXPECT_EQ(Int(k68, 71), 3);
    EXPECT_EQ(Int(k68, 127), 10);
    EXPECT_EQ(Int(k68, 126), 11);
    EXPECT_EQ(Int(k68, 136), 2);
    EXPECT_FALSE(k68.IsModified(94));

    kzb_cfg_62xx k62;
    CopyLegacyRecord(k62, 3, old.As3092());
    EXPECT_EQ(Int(k62, 40), 1);
    EXPECT_EQ(Int(k62, 39), 2);
    EXPECT_EQ(Int(k62, 54), 1);
    EXPECT_EQ(Int(k62, 94), 7);
    EXPECT_EQ(Int(k62, 136), 1);
    EXPECT_FALSE(k62.IsModified(127));

    kzb_cfg_61xx k61;
    CopyLegacyRecord(k61, 6, old.As3092());
    EXPECT_EQ(Int(k61, 38), 1);
    EXPECT_EQ(Int(k61, 71), 3);  // the common field is copied after the class's own
    EXPECT_EQ(Int(k61, 94), 7);
    EXPECT_EQ(Int(k61, 136), 2);
    EXPECT_EQ(Int(k61, 143), 1);

    kzb_cfg_65xx k65;
    CopyLegacyRecord(k65, 4, old.As3092());
    EXPECT_EQ(Int(k65, 52), 1);
    EXPECT_FALSE(k65.IsModified(127));
}

// ---------------------------------------------------------------------------
// The older layouts, converted to the 3092-byte one.

struct OldLayoutCase {
    size_t size;
    // Old offsets of the fields that land at 128 (82), 422 (30), 698 (24),
    // 862 (176), 1026 (200), 1190 (58), 1260 (70), 1616 (3), 1722 (6),
    // 1776 (1) and 1852 (132/133).
    size_t wiring, coupling, voltageInput, voltageInput2, voltageInput3, datalog, mode70, masterSlave, phaseConv,
        mode1, runTime;
};

class LegacyOldLayouts : public ::testing::TestWithParam<OldLayoutCase> {};

TEST_P(LegacyOldLayouts, ConvertIntoTheLatestLayout)
{
    const OldLayoutCase& c = GetParam();
    OldRecord old(c.size, "Old bench");
    old.Int(c.wiring, 1)
        .Int(c.coupling, 1)
        .Int(c.voltageInput, 2)
        .Int(c.voltageInput2, 3)
        .Int(c.voltageInput3, 1)
        .Int(c.datalog, 1)
        .Int(c.mode70, 2)
        .Int(c.masterSlave, 1)
        .Int(c.phaseConv, 1)
        .Int(c.mode1, 3)
        .Text(c.runTime, "4:30");

    LegacyConfigRecord record;
    std::memset(record.bytes, 0xAB, sizeof record.bytes);
    if (c.size == 3812)
        UpgradeConfigRecord3812(record, old.bytes.data());
    else
        UpgradeConfigRecord2058(record, old.bytes.data());

    char name[200];
    LegacyRecordName(record, name, sizeof name);
    EXPECT_STREQ(name, "Old bench");
    kzb_cfg_68xx config;
    CopyLegacyRecord(config, 5, record);
    EXPECT_EQ(Int(config, 82), 1);
    EXPECT_EQ(Int(config, 30), 1);
    EXPECT_EQ(Int(config, 24), 2);
    EXPECT_EQ(Int(config, 176), 3);
    EXPECT_EQ(Int(config, 200), 1);
    EXPECT_EQ(Int(config, 58), 1);
    EXPECT_EQ(Int(config, 70), 2);
    EXPECT_EQ(Int(config, 3), 1);
    EXPECT_EQ(Int(config, 6), 1);
    EXPECT_EQ(Int(config, 1), 3);
    EXPECT_EQ(Int(config, 132), 4);
    EXPECT_EQ(Int(config, 133), 30);
    // Fields the old layouts lack: zero, and "0.000E0" for their texts.
    EXPECT_EQ(Int(config, 143), 0);  // 216 Probe Compensation
    for (int id : {37, 189, 213, 39, 191, 215, 141, 68, 130, 104, 147}) EXPECT_EQ(Text(config, id), "0.000E0") << id;
}

INSTANTIATE_TEST_SUITE_P(Layouts, LegacyOldLayouts,
                         ::testing::Values(OldLayoutCase{3812, 128, 416, 968, 1132, 1296, 1952, 2008, 2360, 2460, 2512,
                                                         2588},
                                           OldLayoutCase{2058, 128, 244, 328, 452, 576, 700, 736, 832, 872, 924,
                                                         1000}));

TEST(LegacyOldLayouts3812, LaterBlockWinsWhereBlocksOverlap)
{
    // Block 2 (416, 552 bytes, to 422) reaches into block 3's place (698).
    OldRecord old(3812, "Overlap");
    old.Int(416 + (698 - 422), 9).Int(968, 2);
    LegacyConfigRecord record;
    UpgradeConfigRecord3812(record, old.bytes.data());
    kzb_cfg_68xx config;
    CopyLegacyRecord(config, 5, record);
    EXPECT_EQ(Int(config, 24), 2);
}

TEST(LegacyRecordName, BoundedToWhatASlotReadsBack)
{
    std::string longName(127, 'n');  // fills the name field up to its last byte
    OldRecord old(3092, longName);
    char name[200];
    LegacyRecordName(old.As3092(), name, sizeof name);
    EXPECT_EQ(std::string(name), std::string(kLegacyNameMaxLength, 'n'));
    // Converting an old record never carries a name without its terminator.
    OldRecord full(2058);
    std::memset(full.bytes.data(), 'x', 128);
    LegacyConfigRecord record;
    UpgradeConfigRecord2058(record, full.bytes.data());
    EXPECT_EQ(record.bytes[127], 0);
}

// ---------------------------------------------------------------------------
// Telling a legacy record from an exported stream.

std::string ExportOfSize(size_t size)
{
    std::string text = "1\r\n5\r\n0\r\n0\r\n1\r\n2\r\n";
    while (text.size() + 3 <= size) text += "0\r\n";
    text.append(size - text.size(), ' ');
    return text;
}

TEST(LegacyImportDetection, ByContentNotSizeAlone)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        LegacyLayout expected;
    };
    auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    std::vector<uint8_t> unterminated(3092, 0);
    std::memset(unterminated.data(), 'x', 128);
    Case cases[] = {
        {"3092-byte record", OldRecord(3092, "A").bytes, LegacyLayout::Record3092},
        {"3812-byte record", OldRecord(3812, "A").bytes, LegacyLayout::Record3812},
        {"2058-byte record", OldRecord(2058, "A").bytes, LegacyLayout::Record2058},
        {"empty-named record", OldRecord(3092).bytes, LegacyLayout::Record3092},
        {"export of 3092 bytes", bytes(ExportOfSize(3092)), LegacyLayout::None},
        {"export of 3812 bytes", bytes(ExportOfSize(3812)), LegacyLayout::None},
        {"export of 2058 bytes", bytes(ExportOfSize(2058)), LegacyLayout::None},
        {"name without terminator", unterminated, LegacyLayout::None},
        {"record one byte long", OldRecord(3093, "A").bytes, LegacyLayout::None},
        {"two records", OldRecord(6184, "A").bytes, LegacyLayout::None},
        {"nothing", {}, LegacyLayout::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetectLegacyImport(c.bytes.data(), c.bytes.size()), c.expected) << c.what;
}

TEST(LegacyImportDetection, ImportFileReadsRecordsAndLeavesExports)
{
    std::string folder = MakeTempFolder("legacyimport");
    LegacyConfigRecord record;

    std::string exported = folder + "export.cfg";
    WriteText(exported, ExportOfSize(2058));
    EXPECT_FALSE(ReadLegacyImportFile(exported.c_str(), record));
    WriteText(exported, ExportOfSize(3092));
    EXPECT_FALSE(ReadLegacyImportFile(exported.c_str(), record));

    std::string old = folder + "old.cfg";
    OldRecord r2058(2058, "From 2058");
    r2058.Int(924, 4);  // 1 Mode
    WriteFile(old, {r2058});
    ASSERT_TRUE(ReadLegacyImportFile(old.c_str(), record));
    kzb_cfg_68xx config;
    CopyLegacyRecord(config, 5, record);
    EXPECT_EQ(Int(config, 1), 4);
    char name[128];
    LegacyRecordName(record, name, sizeof name);
    EXPECT_STREQ(name, "From 2058");

    OldRecord r3092(3092, "Latest");
    WriteFile(old, {r3092});
    ASSERT_TRUE(ReadLegacyImportFile(old.c_str(), record));
    EXPECT_EQ(std::memcmp(record.bytes, r3092.bytes.data(), 3092), 0);

    EXPECT_FALSE(ReadLegacyImportFile((folder + "missing.cfg").c_str(), record));
}

// ---------------------------------------------------------------------------
// Reading records of a store.

TEST(LegacyStoreRecords, RecordsBeyondTheEndReadEmpty)
{
    std::string path = MakeTempFolder("legacyread") + "config.dat";
    WriteFile(path, {OldRecord(3812, "One"), OldRecord(3812, "Two"), OldRecord(3812, "Three")});
    LegacyConfigRecord record;
    ASSERT_TRUE(ReadLegacyConfigRecord(path.c_str(), LegacyLayout::Record3812, 2, record));
    char name[128];
    LegacyRecordName(record, name, sizeof name);
    EXPECT_STREQ(name, "Three");
    // The next read must not leave "Three" behind.
    EXPECT_FALSE(ReadLegacyConfigRecord(path.c_str(), LegacyLayout::Record3812, 3, record));
    EXPECT_TRUE(IsLegacyRecordEmpty(record));
    for (uint8_t b : record.bytes) ASSERT_EQ(b, 0);

    // A file cut inside a record: that record is empty too.
    WriteFile(path, {OldRecord(3092, "Whole")}, 1000);
    EXPECT_FALSE(ReadLegacyConfigRecord(path.c_str(), LegacyLayout::Record3092, 1, record));
    EXPECT_TRUE(IsLegacyRecordEmpty(record));

    std::vector<uint8_t> buffer(2058, 0x55);
    EXPECT_FALSE(ReadLegacyConfigRecord2058((path + ".missing").c_str(), buffer.data(), 0));
    EXPECT_EQ(buffer[0], 0);
}

TEST(LegacyStoreRecords, LayoutBySize)
{
    struct Case {
        uint64_t size;
        LegacyLayout layout;
    } cases[] = {
        {0, LegacyLayout::Record3092},           {3092, LegacyLayout::Record3092},
        {30920, LegacyLayout::Record3092},       {3812 * 3, LegacyLayout::Record3812},
        {2058 * 10, LegacyLayout::Record2058},   {3092ull * 3812, LegacyLayout::Record3092},
        {3093, LegacyLayout::None},              {1, LegacyLayout::None},
    };
    for (const Case& c : cases) EXPECT_EQ(LegacyStoreLayout(c.size), c.layout) << c.size;
}

// ---------------------------------------------------------------------------
// Migrating the stores of the data folder.

class LegacyMigration : public ::testing::Test {
protected:
    struct Stored {
        int slot;
        std::string name;
        UpgradedConfig config;
    };
    std::vector<std::string> asked;        // names shown in the dialog
    std::vector<bool> cancelLabels;
    std::vector<Stored> stored;
    int dialogAnswer = 1;                  // 1 Upgrade, 2 Delete, -1 the dialog could not be made
    int modelCode = 5;
    int shuntCode = 0;
    bool writerSucceeds = true;
    LegacySlotFailure writerFailure{"C:\\slots\\config3_0.cfg", ERROR_DISK_FULL};
    std::string store, store2;

    void SetUp() override
    {
        std::string base = MakeTempFolder("legacymigrate");
        base.pop_back();
        SetLocalAppDataOverride(base.c_str());
        ResolveDataFolder();
        CreateFolderPathFromString(std::string(DataFolder) + "\\");
        store = std::string(DataFolder) + "\\config.dat";
        store2 = std::string(DataFolder) + "\\config2.dat";
        SetConfigUpgradeDialogHook([this](HWND, ConfigUpgradeRequest& request) {
            asked.push_back(request.name);
            cancelLabels.push_back(request.cancelLabel);
            request.modelCode = modelCode;
            request.shuntCode = shuntCode;
            return dialogAnswer;
        });
        InstallWriter();
    }
    void InstallWriter()
    {
        SetLegacySlotWriter([this](int slot, const char* name, const UpgradedConfig& config, LegacySlotFailure& failure) {
            stored.push_back({slot, name, config});
            if (!writerSucceeds) failure = writerFailure;
            return writerSucceeds;
        });
    }
    void TearDown() override
    {
        ForgetLegacyStoresKeptThisRun();
        SetFileAttributesA(store.c_str(), FILE_ATTRIBUTE_NORMAL);
        SetFileAttributesA(store2.c_str(), FILE_ATTRIBUTE_NORMAL);
        SetConfigUpgradeDialogHook({});
        SetLegacySlotWriter({});
        SetLocalAppDataOverride(nullptr);
        ResolveDataFolder();
    }
    std::vector<OldRecord> TenRecords(size_t size, std::initializer_list<std::pair<int, std::string>> named)
    {
        std::vector<OldRecord> records(10, OldRecord(size));
        for (auto& [k, name] : named) records[k] = OldRecord(size, name);
        return records;
    }
};

TEST_F(LegacyMigration, NamedRecordsGoToTheirSlotsAndTheStoreIsRemoved)
{
    auto records = TenRecords(3092, {{0, "First"}, {3, "Fourth"}});
    records[3].Int(1776, 2);  // 1 Mode
    WriteFile(store, records);
    ASSERT_EQ(std::ifstream(store, std::ios::binary | std::ios::ate).tellg(), 30920);

    MigrateLegacyConfigs(nullptr, true);

    EXPECT_EQ(asked, (std::vector<std::string>{"First", "Fourth"}));
    EXPECT_EQ(cancelLabels, (std::vector<bool>{false, false}));
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].slot, 0);
    EXPECT_EQ(stored[1].slot, 3);
    EXPECT_EQ(stored[1].name, "Fourth");
    EXPECT_EQ(stored[1].config.modelCode, 5);
    EXPECT_EQ(stored[1].config.shuntCode, 0);
    EXPECT_FALSE(FileExists(store.c_str()));
}

TEST_F(LegacyMigration, ShortStoreOffersOnlyTheRecordsItHolds)
{
    WriteFile(store2, {OldRecord(3812, "A"), OldRecord(3812, "B"), OldRecord(3812, "C")});
    MigrateLegacyConfigs(nullptr, false);
    EXPECT_EQ(asked, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(stored.size(), 3u);
    EXPECT_FALSE(FileExists(store2.c_str()));
}

TEST_F(LegacyMigration, StoreChoiceByRebuildAndSize)
{
    // Without rebuild only config2.dat is migrated.
    WriteFile(store, TenRecords(2058, {{1, "Old one"}}));
    WriteFile(store2, {});  // 0 bytes: no records, removed
    MigrateLegacyConfigs(nullptr, false);
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(FileExists(store.c_str()));
    EXPECT_FALSE(FileExists(store2.c_str()));

    // A size that fits no layout is left alone, every time.
    WriteFile(store2, {OldRecord(3092, "Odd")}, 1);
    MigrateLegacyConfigs(nullptr, true);
    EXPECT_EQ(asked, (std::vector<std::string>{"Old one"}));
    EXPECT_FALSE(FileExists(store.c_str()));
    EXPECT_TRUE(FileExists(store2.c_str()));
    MigrateLegacyConfigs(nullptr, true);
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(LegacyMigration, DeletedRecordsAreNotStored)
{
    WriteFile(store, TenRecords(3092, {{2, "Unwanted"}}));
    dialogAnswer = 2;
    MigrateLegacyConfigs(nullptr, true);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_TRUE(stored.empty());
    EXPECT_FALSE(FileExists(store.c_str()));
}

// A store that was not upgraded whole (a record not written, a dialog that
// could not be made) stays, says why, and is offered again at the next start
// only: the menu that migrates is built at every refresh of the window.
TEST_F(LegacyMigration, AStoreNotUpgradedWholeStaysSaysWhyAndWaitsForTheNextStart)
{
    const struct {
        const char* what;
        bool writerSucceeds;
        int dialogAnswer;
        std::vector<std::string> told;  // parts of the message
        size_t stored;
    } cases[] = {
        {"a record not written", false, 1,
         {"config.dat is kept", "\"Keep me\"", "C:\\slots\\config3_0.cfg", SystemErrorText(ERROR_DISK_FULL),
          "next starts"},
         2},
        {"no dialog", true, -1, {"config.dat is kept", "dialog could not be opened", "next starts"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        asked.clear();
        stored.clear();
        WriteFile(store, TenRecords(3092, {{0, "Keep me"}, {4, "Me too"}}));
        writerSucceeds = c.writerSucceeds;
        dialogAnswer = c.dialogAnswer;
        MessageBoxRecorder boxes;
        MigrateLegacyConfigs(nullptr, true);
        EXPECT_TRUE(FileExists(store.c_str()));
        EXPECT_EQ(stored.size(), c.stored);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, "Configuration Upgrade");
        for (const std::string& part : c.told) EXPECT_NE(boxes.shown[0].text.find(part), std::string::npos) << part;

        // Later menu builds of this run neither ask nor tell again.
        const size_t askedOnce = asked.size();
        MigrateLegacyConfigs(nullptr, true);
        MigrateLegacyConfigs(nullptr, false);
        EXPECT_EQ(asked.size(), askedOnce);
        EXPECT_EQ(boxes.shown.size(), 1u);

        // At the next start it is offered again, and goes once it is stored.
        ForgetLegacyStoresKeptThisRun();
        writerSucceeds = true;
        dialogAnswer = 1;
        MigrateLegacyConfigs(nullptr, true);
        EXPECT_EQ(asked.size(), askedOnce + 2);
        EXPECT_FALSE(FileExists(store.c_str()));
        EXPECT_EQ(boxes.shown.size(), 1u);
    }

    // Without a slot writer nothing can be stored either.
    WriteFile(store, TenRecords(3092, {{0, "Keep me"}}));
    SetLegacySlotWriter({});
    MigrateLegacyConfigs(nullptr, true);
    EXPECT_TRUE(FileExists(store.c_str()));
    InstallWriter();
}

TEST_F(LegacyMigration, ReadOnlyStoreIsUpgradedOnceAndToldOnce)
{
    WriteFile(store, TenRecords(3092, {{5, "Locked"}}));
    ASSERT_TRUE(SetFileAttributesA(store.c_str(), FILE_ATTRIBUTE_READONLY));
    MessageBoxRecorder boxes;

    MigrateLegacyConfigs(nullptr, true);
    EXPECT_EQ(asked.size(), 1u);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].slot, 5);
    ASSERT_TRUE(FileExists(store.c_str()));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Configuration Upgrade");
    EXPECT_NE(boxes.shown[0].text.find("config.dat"), std::string::npos);

    // Later menu builds neither ask, nor write slot 5 again, nor tell again.
    MigrateLegacyConfigs(nullptr, true);
    MigrateLegacyConfigs(nullptr, false);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(stored.size(), 1u);
    EXPECT_EQ(boxes.shown.size(), 1u);

    // Once it can be removed, it goes without asking.
    SetFileAttributesA(store.c_str(), FILE_ATTRIBUTE_NORMAL);
    MigrateLegacyConfigs(nullptr, true);
    EXPECT_FALSE(FileExists(store.c_str()));
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(stored.size(), 1u);

    // Another read-only store with other records is a new one: upgraded and told.
    WriteFile(store, TenRecords(3092, {{5, "Replaced"}}));
    ASSERT_TRUE(SetFileAttributesA(store.c_str(), FILE_ATTRIBUTE_READONLY));
    MigrateLegacyConfigs(nullptr, true);
    EXPECT_EQ(asked.back(), "Replaced");
    EXPECT_EQ(stored.size(), 2u);
    EXPECT_EQ(boxes.shown.size(), 2u);
}

// A read-only store whose upgrade cannot be remembered either (the settings
// file cannot be written) is still offered only once in a run: the menu
// that migrates is built again and again.
TEST_F(LegacyMigration, ReadOnlyStoreIsUpgradedOnceEvenWhenTheSettingsCannotBeWritten)
{
    WriteFile(store, TenRecords(3092, {{5, "Locked"}}));
    ASSERT_TRUE(SetFileAttributesA(store.c_str(), FILE_ATTRIBUTE_READONLY));
    DeleteFileA(IniFilePath);
    ASSERT_TRUE(CreateDirectoryA(IniFilePath, nullptr));  // where the settings file would be
    MessageBoxRecorder boxes;
    MigrateLegacyConfigs(nullptr, true);
    MigrateLegacyConfigs(nullptr, true);
    MigrateLegacyConfigs(nullptr, false);
    RemoveDirectoryA(IniFilePath);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(stored.size(), 1u);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.find("next starts"), std::string::npos) << boxes.shown[0].text;
    EXPECT_TRUE(FileExists(store.c_str()));
}

// Through the slot files themselves: an upgraded record goes into slot k
// when that slot is free, else into the first free slot, so the two stores
// never take one slot from each other or from a saved configuration; only
// with every slot in use is the operator asked before slot k is replaced.
TEST_F(LegacyMigration, UpgradesNeverReplaceASavedConfigurationUnasked)
{
    SetConfigSlotBasePath();
    kzb_cfg_68xx config;
    auto save = [&](int n, const std::string& name) {
        SavedConfig saved;
        saved.configuration = &config;
        CopyBounded(saved.name, name.c_str());
        ASSERT_TRUE(WriteConfigSlot(saved, n));
    };
    auto fileText = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    save(0, "Mine");
    const std::string damaged = "Rig\r\n1\r\n5\r\n";  // a name, then a stream that ends early
    WriteText(ConfigSlotPath(2), damaged);
    WriteFile(store, TenRecords(3092, {{0, "Old A"}, {2, "Old C"}}));
    WriteFile(store2, TenRecords(3092, {{0, "Old B"}}));
    {
        MessageBoxRecorder boxes;
        MigrateLegacyIntoSlots(nullptr, true);
        EXPECT_TRUE(boxes.shown.empty());
    }
    EXPECT_EQ(asked, (std::vector<std::string>{"Old A", "Old C", "Old B"}));
    EXPECT_EQ(ConfigSlotName(0), "Mine");
    EXPECT_EQ(ConfigSlotName(1), "Old A");
    EXPECT_EQ(fileText(ConfigSlotPath(2)), damaged);
    EXPECT_EQ(ConfigSlotName(3), "Old C");
    EXPECT_EQ(ConfigSlotName(4), "Old B");
    EXPECT_FALSE(FileExists(store.c_str()));
    EXPECT_FALSE(FileExists(store2.c_str()));

    // Every slot in use: No keeps the saved configuration, Yes replaces it.
    for (int n = 5; n < 10; ++n) save(n, "Mine " + std::to_string(n));
    struct Case {
        int answer;
        const char* upgraded;
        const char* slotAfter;
    } cases[] = {{IDNO, "Old D", "Mine"}, {IDYES, "Old E", "Old E"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.upgraded);
        WriteFile(store2, TenRecords(3092, {{0, c.upgraded}}));
        MessageBoxRecorder boxes;
        boxes.answers = {c.answer};
        MigrateLegacyIntoSlots(nullptr, false);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, "Configuration Upgrade");
        EXPECT_EQ(boxes.shown[0].type, static_cast<unsigned>(MB_YESNO | MB_ICONQUESTION));
        EXPECT_NE(boxes.shown[0].text.find("\"Mine\""), std::string::npos) << boxes.shown[0].text;
        EXPECT_NE(boxes.shown[0].text.find(std::string("\"") + c.upgraded + "\""), std::string::npos)
            << boxes.shown[0].text;
        EXPECT_EQ(ConfigSlotName(0), c.slotAfter);
        EXPECT_FALSE(FileExists(store2.c_str()));
    }
    EXPECT_EQ(ConfigSlotName(1), "Old A");
    EXPECT_EQ(fileText(ConfigSlotPath(2)), damaged);
    EXPECT_EQ(ConfigSlotName(9), "Mine 9");

    // A question that could not be shown is no answer: nothing is replaced,
    // and the store stays for the next start, as with the upgrade's dialog.
    WriteFile(store2, TenRecords(3092, {{0, "Old F"}}));
    MessageBoxRecorder boxes;
    boxes.answers = {0};
    MigrateLegacyIntoSlots(nullptr, false);
    EXPECT_EQ(ConfigSlotName(0), "Old E");
    EXPECT_TRUE(FileExists(store2.c_str()));
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_NE(boxes.shown[1].text.find("config2.dat is kept"), std::string::npos) << boxes.shown[1].text;
    EXPECT_NE(boxes.shown[1].text.find("next starts"), std::string::npos) << boxes.shown[1].text;
    MigrateLegacyIntoSlots(nullptr, false);
    EXPECT_EQ(boxes.shown.size(), 2u);
}

// The saved configurations' own writer names the file it could not write
// and the system's reason.
TEST_F(LegacyMigration, ASlotFileThatCannotBeWrittenIsNamedWithTheReason)
{
    SetConfigSlotBasePath();
    // A folder where the new slot file would be written first.
    ASSERT_TRUE(CreateDirectoryA((ConfigSlotPath(0) + ".new").c_str(), nullptr));
    WriteFile(store2, TenRecords(3092, {{0, "Old A"}}));
    MessageBoxRecorder boxes;
    MigrateLegacyIntoSlots(nullptr, false);
    RemoveDirectoryA((ConfigSlotPath(0) + ".new").c_str());
    EXPECT_TRUE(FileExists(store2.c_str()));
    ASSERT_EQ(boxes.shown.size(), 1u);
    const std::string& text = boxes.shown[0].text;
    const size_t named = text.find(ConfigSlotPath(0) + "\n\n");
    ASSERT_NE(named, std::string::npos) << text;
    const std::string reason = text.substr(named + ConfigSlotPath(0).size() + 2);
    EXPECT_NE(reason.rfind(SystemErrorText(ERROR_ACCESS_DENIED), 0), std::string::npos) << text;
}

TEST_F(LegacyMigration, UpgradesIntoOneClassShareItsObject)
{
    kzb_cfg_65xx defaults;
    std::vector<OldRecord> records = TenRecords(3092, {{0, "One"}, {1, "Two"}});
    records[0].Int(1776, 1).Int(132, 1);  // 1 Mode and 13 Speed
    records[1].Int(1776, 2);              // 1 Mode only
    WriteFile(store2, records);
    modelCode = 4;
    MigrateLegacyConfigs(nullptr, false);
    ASSERT_EQ(stored.size(), 2u);
    instrument_config* shared = stored[0].config.configuration;
    EXPECT_EQ(shared, stored[1].config.configuration);
    EXPECT_NE(dynamic_cast<kzb_cfg_65xx*>(shared), nullptr);
    EXPECT_EQ(Int(*shared, 1), 2);
    EXPECT_EQ(Int(*shared, 13), 0);  // the second record's field overwrote the first's
    // A parameter that no record feeds keeps the class default.
    ASSERT_NE(defaults.GetParameter(26)->index, 0);
    EXPECT_EQ(shared->GetValueString(26), defaults.GetValueString(26));
}

// ---------------------------------------------------------------------------
// Dialog 192, run modally and driven from a second thread.

struct DialogRun {
    bool upgraded = false;
    UpgradedConfig result;
    std::string name, cancelText;
};

DialogRun RunUpgradeDialog(const char* name, bool cancelLabel, const std::function<void(HWND)>& script)
{
    DialogRun run;
    std::thread driver([&] {
        HWND dialog = nullptr;
        for (int i = 0; i < 1000 && !dialog; ++i) {
            dialog = FindOwnWindow("#32770", "Configuration Upgrade");
            if (dialog && !IsWindowVisible(dialog)) dialog = nullptr;
            if (!dialog) Sleep(20);
        }
        if (!dialog) return;
        char text[256];
        GetDlgItemTextA(dialog, IDC_UPGRADE_NAME, text, sizeof text);
        run.name = text;
        GetDlgItemTextA(dialog, IDCANCEL, text, sizeof text);
        run.cancelText = text;
        script(dialog);
        PostMessageA(dialog, WM_NULL, 0, 0);
    });
    OldRecord old(3092, name);
    old.Int(1776, 1);
    run.upgraded = UpgradeLegacyConfig(nullptr, name, old.As3092(), cancelLabel, run.result) == UpgradeAnswer::Upgraded;
    driver.join();
    return run;
}

std::string ItemText(HWND dialog, int id)
{
    char text[256];
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

void Click(HWND dialog, int id)
{
    SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

TEST(ConfigUpgradeDialog, Kzb61WithHighShunt)
{
    bool lowHidden = false;
    std::string standard, high;
    DialogRun run = RunUpgradeDialog("Rig 61", false, [&](HWND dialog) {
        Click(dialog, IDC_UPGRADE_KZB61);
        lowHidden = !IsWindowVisible(GetDlgItem(dialog, IDC_UPGRADE_SHUNT_LOW));
        standard = ItemText(dialog, IDC_UPGRADE_SHUNT_STANDARD);
        high = ItemText(dialog, IDC_UPGRADE_SHUNT_HIGH);
        Click(dialog, IDC_UPGRADE_SHUNT_HIGH);
        Click(dialog, IDOK);
    });
    EXPECT_EQ(run.name, "Rig 61");
    EXPECT_EQ(run.cancelText, "Delete");
    EXPECT_TRUE(lowHidden);
    EXPECT_EQ(standard, "20 Arms Shunt (Standard Current)");
    EXPECT_EQ(high, "30 Arms Shunt (High Current)");
    ASSERT_TRUE(run.upgraded);
    EXPECT_EQ(run.result.modelCode, 1);
    EXPECT_EQ(run.result.shuntCode, 4);
    ASSERT_NE(dynamic_cast<kzb_cfg_61xx*>(run.result.configuration), nullptr);
    EXPECT_EQ(Int(*run.result.configuration, 1), 1);
}

TEST(ConfigUpgradeDialog, DefaultsLowShuntAndCancel)
{
    // Upgrade untouched: KZB68 with the standard shunt.
    DialogRun run = RunUpgradeDialog("Plain", true, [](HWND dialog) { Click(dialog, IDOK); });
    EXPECT_EQ(run.cancelText, "Cancel");
    ASSERT_TRUE(run.upgraded);
    EXPECT_EQ(run.result.modelCode, 5);
    EXPECT_EQ(run.result.shuntCode, 0);

    std::string low;
    run = RunUpgradeDialog("Rig 65", true, [&](HWND dialog) {
        Click(dialog, IDC_UPGRADE_KZB61);
        Click(dialog, IDC_UPGRADE_KZB65);
        low = IsWindowVisible(GetDlgItem(dialog, IDC_UPGRADE_SHUNT_LOW)) ? ItemText(dialog, IDC_UPGRADE_SHUNT_LOW) : "";
        Click(dialog, IDC_UPGRADE_SHUNT_LOW);
        Click(dialog, IDOK);
    });
    EXPECT_EQ(low, "10 Arms Shunt (Low Current)");
    ASSERT_TRUE(run.upgraded);
    EXPECT_EQ(run.result.modelCode, 4);
    EXPECT_EQ(run.result.shuntCode, 2);

    // A low shunt chosen before switching to the KZB61 does not stay chosen unseen.
    run = RunUpgradeDialog("Switched", true, [](HWND dialog) {
        Click(dialog, IDC_UPGRADE_SHUNT_LOW);
        Click(dialog, IDC_UPGRADE_KZB61);
        Click(dialog, IDOK);
    });
    ASSERT_TRUE(run.upgraded);
    EXPECT_EQ(run.result.shuntCode, 0);

    run = RunUpgradeDialog("Dropped", true, [](HWND dialog) { Click(dialog, IDCANCEL); });
    EXPECT_FALSE(run.upgraded);
    EXPECT_EQ(run.result.configuration, nullptr);
}

}  // namespace

// The store multilog3.dat: its byte layout, its creation and the take-over of
// the two older stores, hostile files, and the store menu built from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/settings.h"
#include "base/strings.h"
#include "logging/multilog.h"
#include "logging/results_file.h"
#include "logging/scheduler.h"
#include "support/test_env.h"

namespace {

// The file is a plain run of these records, so record n starts at n * kRecord. The layout is
// packed and comes to 262977 / 13 = 20229 bytes: counts and flags, the name at 47, 60 items at
// 175, 61 inputs of 156 bytes at 655, 61 outputs of 157 bytes at 10171, function indexes at 19748,
// equation slots at 19988 and the mathsFailed byte at 20228.
constexpr size_t kRecord = sizeof(MultilogRecord);
constexpr size_t kStoreSize = 13 * kRecord;

using Bytes = std::vector<unsigned char>;

// Every byte is cleared, so tests can compare whole records with memcmp. The record lives on the
// heap, about 20 KB each, and belongs to the caller.
std::unique_ptr<MultilogRecord> ZeroRecord()
{
    auto record = std::make_unique<MultilogRecord>();
    std::memset(record.get(), 0, sizeof *record);
    return record;
}

// A record with something distinctive in every field.
std::unique_ptr<MultilogRecord> SampleRecord()
{
    auto r = ZeroRecord();
    r->slot = 2;
    r->itemCount = 4;
    r->equationCount = 1;
    r->thdCount = 1;
    r->peakCount = 1;
    r->vloInputCount = 1;
    r->vloOutputDefCount = 3;
    r->excludedCount = 1;
    r->resend = 1;
    r->seriesThd = 1;
    SetMultilogRecordName(*r, "Motor run");
    // An item is a code and a phase. Codes from 20000 number the analogue inputs and codes from
    // 30000 the analogue outputs, so 20003 goes with inputs[3] and 30002 with outputs[2] below.
    // Only the first item is a parameter and needs a phase; the other three pass with phase 0.
    r->items[0] = {74, 2};
    r->items[1] = {10004, 0};
    r->items[2] = {20003, 0};
    r->items[3] = {30002, 0};
    r->functionIndex[0] = 58;
    std::strcpy(r->inputs[3].name, "Oil temperature");
    // A definition carries its own index as its number, here and in outputs[2].
    r->inputs[3].number = 3;
    r->inputs[3].scale = 10.0;
    std::strcpy(r->inputs[3].unit, "degC");
    r->outputs[2].number = 2;
    r->outputs[2].sourceCode = 20003;
    r->outputs[2].scale = 2.0;
    r->outputs[2].zeroOffset = 0.5;
    r->outputs[2].display = 1;
    // This slot and mathsFailed are run-time fields: writing stores them, reading clears them.
    // They are set here so that the round trip can show both.
    r->equationSlots[1] = 7;
    r->mathsFailed = 1;
    return r;
}

int32_t IntAt(const Bytes& bytes, size_t offset)
{
    int32_t value;
    // Copied rather than cast, because packed fields fall on odd offsets such as 175. The offset
    // is not checked, so callers first assert the size of the store.
    std::memcpy(&value, &bytes[offset], sizeof value);
    return value;
}

double DoubleAt(const Bytes& bytes, size_t offset)
{
    double value;
    std::memcpy(&value, &bytes[offset], sizeof value);
    return value;
}

// A file that cannot be opened gives an empty vector, which the callers' size checks then report.
Bytes ReadWholeFile(const std::string& path)
{
    Bytes bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        unsigned char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(file);
    }
    return bytes;
}

void WriteWholeFile(const std::string& path, const void* data, size_t size)
{
    // Mode "wb" truncates, so a store written back shorter leaves no tail of the old one.
    FILE* file = std::fopen(path.c_str(), "wb");
    // ASSERT_ macros return from the function they stand in, so this has to be a void function,
    // and a failure here ends the helper but not the test that called it.
    ASSERT_NE(file, nullptr) << path;
    ASSERT_EQ(std::fwrite(data, 1, size, file), size);
    std::fclose(file);
}

// What a new store holds: 13 empty records, 0 to 3 named for their instrument.
Bytes EmptyStore()
{
    Bytes bytes(kStoreSize, 0);
    for (int n = 0; n < 4; ++n) {
        std::string name = StringPrintf("Current KZB&%d", n + 1);
        // 47 is the offset of the name. The terminator is not copied, as the zero bytes already
        // there end the text.
        std::memcpy(&bytes[n * kRecord + 47], name.c_str(), name.size());
    }
    return bytes;
}

// An older store: 13 records of a 128-byte name and itemCount items.
Bytes LegacyStore(int itemCount, const char* namePrefix)
{
    // With 8 bytes to an item, 30 items make a record of 368 bytes (multilog.dat) and 60 items one
    // of 608 bytes (multilog2.dat).
    const size_t size = 128 + itemCount * sizeof(MultilogItem);
    Bytes bytes(13 * size, 0);
    for (int n = 0; n < 13; ++n) {
        std::string name = StringPrintf("%s %d", namePrefix, n);
        std::memcpy(&bytes[n * size], name.c_str(), name.size());
        for (int i = 0; i < itemCount; ++i) {
            // Real catalogue rows give codes and phases that pass the range checks of the
            // migration. The step of 7 makes neighbouring records differ, so a record copied into
            // the wrong place shows up. The highest row used is 12 * 7 + 59 = 143.
            CatalogueRow row = GetCatalogueRow(n * 7 + i);
            MultilogItem item{int32_t(row.code), int32_t(row.phase)};
            std::memcpy(&bytes[n * size + 128 + i * sizeof item], &item, sizeof item);
        }
    }
    return bytes;
}

// Gives each test a data folder of its own. The tests that loop over cases call SetUp again for
// each case, since a multilog3.dat left by one case would spoil the next.
class MultilogStore : public testing::Test {
protected:
    void SetUp() override
    {
        // The override has to come before ResolveDataFolder, which works out DataFolder from it;
        // folder_ is copied last for the same reason.
        SetLocalAppDataOverride(MakeTempFolder("multilog").c_str());
        ResolveDataFolder();
        folder_ = DataFolder;
    }
    void TearDown() override
    {
        SetLocalAppDataOverride(nullptr);
        // DataFolder keeps its value until it is resolved again, so dropping the override alone
        // would leave it on the temporary folder.
        ResolveDataFolder();
    }

    std::string Path(const char* name) const { return folder_ + "\\" + name; }
    Bytes Store() const { return ReadWholeFile(Path("multilog3.dat")); }
    void WriteFile(const char* name, const Bytes& bytes)
    {
        // Older stores are put in place before OpenMultilogStore has run, so the folder may not
        // exist yet.
        CreateFolderPathFromString(folder_ + "\\");
        WriteWholeFile(Path(name), bytes.data(), bytes.size());
    }

    // The texts and ids of the Load or Save submenu of the store menu.
    static std::vector<std::pair<std::string, UINT>> Entries(HMENU submenu)
    {
        std::vector<std::pair<std::string, UINT>> entries;
        for (int i = 0; i < GetMenuItemCount(submenu); ++i) {
            char text[256] = "";
            // Windows returns the text with its ampersand, so a name such as "Current KZB&1" can
            // be compared as it is stored.
            GetMenuStringA(submenu, i, text, sizeof text, MF_BYPOSITION);
            entries.push_back({text, GetMenuItemID(submenu, i)});
        }
        return entries;
    }

    std::string folder_;
};

}  // namespace

TEST_F(MultilogStore, FirstOpeningCreatesThirteenEmptyRecordsAndLaterOpeningsKeepThem)
{
    MessageBoxRecorder messages;
    OpenMultilogStore();
    EXPECT_EQ(std::string(MultilogStorePath), Path("multilog3.dat"));
    Bytes store = Store();
    // The size is written out as a number on purpose: kStoreSize follows sizeof(MultilogRecord)
    // and would move along with an accidental change of the layout.
    ASSERT_EQ(store.size(), 262977u);
    EXPECT_TRUE(store == EmptyStore());

    auto record = SampleRecord();
    ASSERT_TRUE(WriteMultilogRecord(9, *record));
    // The second opening must find the existing file and leave it alone. If it created the store
    // again, record 9 would come back without its name.
    OpenMultilogStore();
    auto back = ZeroRecord();
    ASSERT_TRUE(ReadMultilogRecord(9, *back));
    EXPECT_STREQ(back->name, "Motor run");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MultilogStore, RecordRoundTripIsByteExact)
{
    OpenMultilogStore();
    auto record = SampleRecord();
    ASSERT_TRUE(WriteMultilogRecord(7, *record));

    Bytes store = Store();
    ASSERT_EQ(store.size(), kStoreSize);
    // The expected file is built whole, so a write that strays into a neighbouring record or
    // changes the file's length fails as well.
    Bytes expected = EmptyStore();
    std::memcpy(&expected[7 * kRecord], record.get(), kRecord);
    EXPECT_TRUE(store == expected) << "only record 7 changes, and to exactly the record's bytes";

    // Known places of the layout, little-endian and packed.
    const size_t at = 7 * kRecord;
    // The memcmp above would still pass if fields changed places in the struct. These offsets are
    // literal, so they catch a layout that can no longer read stores already on disk.
    EXPECT_EQ(IntAt(store, at + 0), 2);   // slot
    EXPECT_EQ(IntAt(store, at + 4), 4);   // item count
    EXPECT_EQ(IntAt(store, at + 12), 1);  // THD items
    EXPECT_EQ(IntAt(store, at + 36), 3);  // output definitions made
    EXPECT_EQ(store[at + 44], 1);         // resend
    EXPECT_EQ(store[at + 46], 1);         // Series THD
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&store[at + 47])), "Motor run");
    // Items start at 47 + 128 = 175 and take 8 bytes each, the code first and the phase 4 bytes
    // after it.
    EXPECT_EQ(IntAt(store, at + 175), 74);
    EXPECT_EQ(IntAt(store, at + 179), 2);
    EXPECT_EQ(IntAt(store, at + 175 + 8), 10004);
    // Input n is at 655 + n * 156, so input 3 starts at 1123 within the record. Inside it the name
    // takes 128 bytes, then come the number at 128, the scale at 132 and the unit at 140.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&store[at + 655 + 3 * 156])), "Oil temperature");
    EXPECT_EQ(IntAt(store, at + 655 + 3 * 156 + 128), 3);
    EXPECT_EQ(DoubleAt(store, at + 655 + 3 * 156 + 132), 10.0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&store[at + 655 + 3 * 156 + 140])), "degC");
    // Output n is at 10171 + n * 157, so output 2 starts at 10485. After its 128-byte name come
    // the source code at 128, the number at 136, the scale at 140, the zero offset at 148 and the
    // display flag at 156.
    EXPECT_EQ(IntAt(store, at + 10171 + 2 * 157 + 128), 20003);
    EXPECT_EQ(IntAt(store, at + 10171 + 2 * 157 + 136), 2);
    EXPECT_EQ(DoubleAt(store, at + 10171 + 2 * 157 + 140), 2.0);
    EXPECT_EQ(DoubleAt(store, at + 10171 + 2 * 157 + 148), 0.5);
    EXPECT_EQ(store[at + 10171 + 2 * 157 + 156], 1);
    EXPECT_EQ(IntAt(store, at + 19748), 58);
    EXPECT_EQ(IntAt(store, at + 19988 + 4), 7);  // run-time slots are written as they stand
    EXPECT_EQ(store[at + 20228], 1);

    // Read back: the same record, without the run-time fields of the maths engine.
    auto back = ZeroRecord();
    ASSERT_TRUE(ReadMultilogRecord(7, *back));
    // The two fields that reading clears are cleared in the original too; all else must match byte
    // for byte.
    record->equationSlots[1] = 0;
    record->mathsFailed = 0;
    EXPECT_EQ(std::memcmp(back.get(), record.get(), kRecord), 0);
}

TEST_F(MultilogStore, WithoutAStoreNothingIsReadOrWritten)
{
    MessageBoxRecorder messages;
    auto record = SampleRecord();
    auto before = SampleRecord();
    // With no file to read, the caller's record stays untouched and no message appears. A store
    // that exists but holds bad data is treated differently: there the record is emptied and the
    // operator is told.
    EXPECT_FALSE(ReadMultilogRecord(0, *record));
    EXPECT_EQ(std::memcmp(record.get(), before.get(), kRecord), 0);
    EXPECT_FALSE(WriteMultilogRecord(0, *record));
    // A failed write must not leave a new file behind, as creating the store is the work of
    // OpenMultilogStore.
    EXPECT_FALSE(FileExists(Path("multilog3.dat").c_str()));
    OpenMultilogStore();
    // Valid numbers are 0 to 12. Either side of that range is refused, and the size check below
    // shows that a write to 1000 did not stretch the file.
    for (int number : {-1, 13, 1000}) {
        EXPECT_FALSE(WriteMultilogRecord(number, *record));
        EXPECT_FALSE(ReadMultilogRecord(number, *record));
    }
    EXPECT_EQ(Store().size(), kStoreSize);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MultilogStore, OlderStoresAreTakenOverAndDeleted)
{
    struct Case {
        const char* name;
        bool v1, v2;
        int items;           // items per migrated record
        const char* prefix;  // names come from this store
    };
    const Case cases[] = {
        {"multilog.dat only", true, false, 30, "One"},
        {"multilog2.dat only", false, true, 60, "Two"},
        {"both: multilog2.dat wins", true, true, 60, "Two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        MessageBoxRecorder messages;
        if (c.v1) WriteFile("multilog.dat", LegacyStore(30, "One"));
        if (c.v2) WriteFile("multilog2.dat", LegacyStore(60, "Two"));
        OpenMultilogStore();
        // Both old files must be gone, also in the third case, where multilog.dat is deleted
        // although its contents were not used.
        EXPECT_FALSE(FileExists(Path("multilog.dat").c_str()));
        EXPECT_FALSE(FileExists(Path("multilog2.dat").c_str()));
        Bytes store = Store();
        ASSERT_EQ(store.size(), kStoreSize);
        Bytes legacy = LegacyStore(c.items, c.prefix);
        for (int n = 0; n < 13; ++n) {
            // Name and items in place, every other byte zero.
            Bytes expected(kRecord, 0);
            const size_t legacySize = 128 + c.items * sizeof(MultilogItem);
            // One copy places both parts, since name and items lie next to each other in the old
            // and the new layout. 30 items fill bytes 47 to 414, 60 items fill 47 to 654, just
            // short of the inputs. The item count at offset 4 stays zero.
            std::memcpy(&expected[47], &legacy[n * legacySize], legacySize);
            EXPECT_TRUE(Bytes(store.begin() + n * kRecord, store.begin() + (n + 1) * kRecord) == expected)
                << "record " << n;
        }
        auto record = ZeroRecord();
        ASSERT_TRUE(ReadMultilogRecord(12, *record));
        EXPECT_EQ(std::string(record->name), std::string(c.prefix) + " 12");
        // The last item of the last record is the one furthest into the old file, so a wrong
        // record size or item count would show here first. For 60 items it is catalogue row 84 +
        // 59 = 143.
        EXPECT_EQ(record->items[c.items - 1].code, int32_t(GetCatalogueRow(12 * 7 + c.items - 1).code));
        EXPECT_TRUE(messages.shown.empty());
    }
}

// A record that an old store is too short to hold, or whose numbers are out
// of range, arrives empty (not as a copy of the record before it), and the
// operator is told once.
TEST_F(MultilogStore, DamagedOlderStoreMigratesItsUnreadableRecordsAsEmpty)
{
    struct Case {
        const char* name;
        const char* file;
        int items;
        // Changes the bytes of a sound old store before it is written to disk.
        std::function<void(Bytes&)> damage;
        // The records expected to arrive empty. Their number must also appear in the message, so
        // eight entries have to give "8 of its 13".
        std::vector<int> lost;
    };
    // Record sizes of the two old stores, 128 + 60 * 8 and 128 + 30 * 8. The cut at 5 * 608 + 300
    // leaves records 0 to 4 whole and record 5 incomplete, so 5 to 12 are lost.
    const size_t v2 = 608;
    const size_t v1 = 368;
    const std::vector<Case> cases = {
        {"multilog2.dat cut inside record 5", "multilog2.dat", 60, [&](Bytes& b) { b.resize(5 * v2 + 300); },
         {5, 6, 7, 8, 9, 10, 11, 12}},
        {"multilog.dat of 3 records", "multilog.dat", 30, [&](Bytes& b) { b.resize(3 * v1); },
         {3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"phase out of range in record 2", "multilog2.dat", 60,
         [&](Bytes& b) {
             int32_t phase = 42;
             // Aims at the phase of item 10 in record 2: past the 128-byte name, ten items of 8
             // bytes, then the 4 bytes of the code. One bad item costs the whole record but none
             // of its neighbours.
             std::memcpy(&b[2 * v2 + 128 + 8 * 10 + 4], &phase, 4);
         },
         {2}},
        {"analogue output 99 in record 11", "multilog.dat", 30,
         [&](Bytes& b) {
             int32_t code = 30099;
             std::memcpy(&b[11 * v1 + 128], &code, 4);
         },
         {11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        MessageBoxRecorder messages;
        Bytes legacy = LegacyStore(c.items, "Old");
        c.damage(legacy);
        WriteFile(c.file, legacy);
        OpenMultilogStore();
        EXPECT_FALSE(FileExists(Path(c.file).c_str()));
        Bytes store = Store();
        ASSERT_EQ(store.size(), kStoreSize);
        Bytes empty = EmptyStore();
        for (int n = 0; n < 13; ++n) {
            Bytes record(store.begin() + n * kRecord, store.begin() + (n + 1) * kRecord);
            bool lost = std::find(c.lost.begin(), c.lost.end(), n) != c.lost.end();
            if (lost) {
                // An empty record is not all zero for 0 to 3: when record 2 is lost it is named
                // "Current KZB&3", as in a new store.
                EXPECT_TRUE(record == Bytes(empty.begin() + n * kRecord, empty.begin() + (n + 1) * kRecord))
                    << "record " << n << " is the empty record of a new store";
            } else {
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(&record[47])), StringPrintf("Old %d", n));
            }
        }
        // One message covers the whole file, however many records were lost.
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].caption, "Pellucor");
        EXPECT_NE(messages.shown[0].text.find(c.file), std::string::npos) << messages.shown[0].text;
        EXPECT_NE(messages.shown[0].text.find(StringPrintf("%d of its 13", int(c.lost.size()))), std::string::npos)
            << messages.shown[0].text;
    }
}

TEST_F(MultilogStore, HostileStoreLoadsAsEmptyWithAMessage)
{
    struct Case {
        const char* name;
        int record;  // the record read
        std::function<void(Bytes&)> damage;
    };
    // Overwrites one 32-bit field of record n at a byte offset within that record, going round any
    // checks that WriteMultilogRecord makes. The offsets in the cases are those of the round-trip
    // test, so 4 is the item count, 12 the THD count and 175 + 4 the phase of item 0.
    auto field = [](Bytes& b, int n, size_t offset, int32_t value) {
        std::memcpy(&b[n * kRecord + offset], &value, sizeof value);
    };
    const std::vector<Case> cases = {
        {"short file", 0, [](Bytes& b) { b.resize(1000); }},
        {"wrong size, record cut", 5, [](Bytes& b) { b.resize(5 * kRecord + kRecord / 2); }},
        {"wrong size, record missing", 12, [](Bytes& b) { b.resize(5 * kRecord + kRecord / 2); }},
        {"huge item count", 4, [&](Bytes& b) { field(b, 4, 4, 0x7fffffff); }},
        {"61 items", 4, [&](Bytes& b) { field(b, 4, 4, 61); }},
        {"negative THD count", 4, [&](Bytes& b) { field(b, 4, 12, -1); }},
        {"huge excluded count", 4, [&](Bytes& b) { field(b, 4, 40, 1 << 30); }},
        {"negative output definition count", 4, [&](Bytes& b) { field(b, 4, 36, -5); }},
        {"slot 4", 4, [&](Bytes& b) { field(b, 4, 0, 4); }},
        {"phase 12", 4, [&](Bytes& b) { field(b, 4, 175 + 4, 12); }},
        {"phase 0 of a parameter", 4, [&](Bytes& b) { field(b, 4, 175 + 4, 0); }},
        {"analogue input 21", 4, [&](Bytes& b) { field(b, 4, 175 + 8 * 59, 20021); }},
        {"analogue output 0", 4, [&](Bytes& b) { field(b, 4, 175, 30000); }},
        {"code beyond every kind", 4, [&](Bytes& b) { field(b, 4, 175, 2000000); }},
        {"negative code", 4, [&](Bytes& b) { field(b, 4, 175, -1); }},
        {"function index 88", 4, [&](Bytes& b) { field(b, 4, 19748 + 4 * 5, 88); }},
        {"equation slot 61", 4, [&](Bytes& b) { field(b, 4, 19988, 61); }},
        {"input number 99", 4, [&](Bytes& b) { field(b, 4, 655 + 156 * 7 + 128, 99); }},
        {"output number -2", 4, [&](Bytes& b) { field(b, 4, 10171 + 157 * 60 + 136, -2); }},
        {"output driven by analogue input 50", 4,
         [&](Bytes& b) {
             // The entry is given its own number first, as outputs[2] has in the sample, so that
             // the source code is the only thing wrong with it.
             field(b, 4, 10171 + 157 + 136, 1);
             field(b, 4, 10171 + 157 + 128, 20050);
         }},
        {"random bytes", 9,
         [](Bytes& b) {
             // The fixed seed gives the same bytes on every run, so a failure can be repeated.
             std::mt19937 random(20229);
             for (unsigned char& byte : b) byte = static_cast<unsigned char>(random());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        OpenMultilogStore();
        auto sound = SampleRecord();
        // The file holds slot 1 and the caller's record slot 3, so the slot that comes back shows
        // which of the two was kept.
        sound->slot = 1;
        ASSERT_TRUE(WriteMultilogRecord(c.record, *sound));
        Bytes store = Store();
        // Most cases damage record 4, whose sample has only four items. Item 59, input 7 and
        // output 60 lie outside what it uses, so the checks have to cover whole arrays and not
        // just the counted entries. Equation slot 61 is refused too, although reading a sound
        // record clears that field.
        c.damage(store);
        WriteFile("multilog3.dat", store);

        // Recording starts after the store was opened and damaged, so the single message counted
        // below comes from this one read.
        MessageBoxRecorder messages;
        auto record = SampleRecord();
        record->slot = 3;
        EXPECT_FALSE(ReadMultilogRecord(c.record, *record));
        auto expected = ZeroRecord();
        expected->slot = 3;  // still the caller's instrument, with nothing in it
        EXPECT_EQ(std::memcmp(record.get(), expected.get(), kRecord), 0);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].caption, "Pellucor");
        EXPECT_NE(messages.shown[0].text.find("multilog3.dat"), std::string::npos) << messages.shown[0].text;

        // Every other record reads without a crash, and the menu still builds.
        for (int n = 0; n < 13; ++n) ReadMultilogRecord(n, *record);
        HWND window = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                      nullptr, nullptr);
        BuildSelectionMenu(window);
        // Menu bar, then store menu, then its first submenu, Load: it must have 13 entries even
        // when the names cannot be read.
        EXPECT_EQ(GetMenuItemCount(GetSubMenu(GetSubMenu(GetMenu(window), 0), 0)), 13);
        DestroyWindow(window);
    }
}

TEST_F(MultilogStore, TextsThatFillTheirFieldsAreCutOnReading)
{
    OpenMultilogStore();
    auto record = SampleRecord();
    // The whole field is filled, leaving no room for a terminator. Reading has to put a zero in
    // the last byte, which leaves 127 of 128 characters, or 15 of 16 for the unit; otherwise the
    // text would run on into the next field.
    std::memset(record->name, 'N', sizeof record->name);
    std::memset(record->inputs[3].name, 'I', sizeof record->inputs[3].name);
    std::memset(record->inputs[3].unit, 'U', sizeof record->inputs[3].unit);
    std::memset(record->outputs[2].name, 'O', sizeof record->outputs[2].name);
    ASSERT_TRUE(WriteMultilogRecord(5, *record));
    auto back = ZeroRecord();
    ASSERT_TRUE(ReadMultilogRecord(5, *back));
    EXPECT_EQ(std::string(back->name), std::string(127, 'N'));
    EXPECT_EQ(std::string(back->inputs[3].name), std::string(127, 'I'));
    EXPECT_EQ(std::string(back->inputs[3].unit), std::string(15, 'U'));
    EXPECT_EQ(std::string(back->outputs[2].name), std::string(127, 'O'));
    // The number directly follows the name in the layout, so this shows that the terminator went
    // inside the name.
    EXPECT_EQ(back->inputs[3].number, 3);
}

// The reload after a crash gives rows the THD formula and analogue
// definitions of their instrument's Current record, so the rows' own
// selections go there as they begin: a scheduled test begins with its own
// (the Scheduler's dialog stored those confirmed last, maybe another
// test's, with the same items and the other formula). Each live selection
// that logs anything becomes its instrument's Current record, named and
// marked as a confirmed one is; an instrument that logs nothing keeps its
// record. The live records stay as they are: their resend flag decides
// what goes to the instrument.
TEST_F(MultilogStore, TheLiveSelectionsBecomeTheCurrentRecordsAsTheirRowsBegin)
{
    OpenMultilogStore();
    char resultsPath[sizeof ResultsFilePath];
    // ResultsFilePath is global, so it is saved here and put back at the end. It has to point into
    // the test's folder before ResetResults runs.
    CopyBounded(resultsPath, ResultsFilePath);
    CopyBounded(ResultsFilePath, Path("TandrelResults.DAT").c_str());
    ResetResults();  // no rows kept, nor a reload of other tests
    // THD and Watts of phase 1 with "Series THD" on instrument 1.
    auto series = ZeroRecord();
    MultilogItemList list{};
    list.items[0] = {74, 1};
    list.items[1] = {2, 1};
    RebuildMultilogRecord(0, *series, list);
    series->seriesThd = 1;
    // The same items with the other THD formula, stored as the Current record, stand for a
    // selection confirmed for some other test. Beginning the test must replace it.
    auto difference = std::make_unique<MultilogRecord>(*series);
    difference->seriesThd = 0;
    ASSERT_TRUE(WriteCurrentRecord(0, *difference));
    auto second = SampleRecord();
    second->slot = 1;
    ASSERT_TRUE(WriteCurrentRecord(1, *second));
    // Taken after both Current records are written, so the comparison below shows only what
    // beginning the test changes.
    const Bytes before = Store();

    CurrentTest = ScheduledTest{};
    // Only this instrument logs anything. The others stay empty in CurrentTest, so record 1 must
    // keep the sample stored above.
    CurrentTest.records[0] = *series;
    TakeScheduledTestStep(kStepBegin);
    auto expected = std::make_unique<MultilogRecord>(*series);
    // The stored copy differs from the live selection in two ways: resend is set and the record
    // has the name of its instrument's Current record.
    expected->resend = 1;
    SetMultilogRecordName(*expected, "Current KZB&1");
    Bytes wanted = before;
    std::memcpy(&wanted[0], expected.get(), kRecord);
    EXPECT_TRUE(Store() == wanted) << "record 0 is the test's selection, the others are as they were";

    // The live record is now made to differ from the stored one in both flags. After storing,
    // seriesThd must follow the live 0, while resend must be 1 in the file and still 0 in the live
    // record.
    MultilogRecords[0].resend = 0;
    MultilogRecords[0].seriesThd = 0;
    StoreLiveSelections();
    auto back = ZeroRecord();
    ASSERT_TRUE(ReadMultilogRecord(0, *back));
    EXPECT_EQ(back->seriesThd, 0);
    EXPECT_EQ(back->resend, 1);
    EXPECT_EQ(MultilogRecords[0].resend, 0) << "the live record is left as it is";
    EXPECT_STREQ(MultilogRecords[0].name, "");

    // These globals outlive the test, so they are cleared for the tests that follow.
    std::memset(MultilogRecords, 0, sizeof MultilogRecords);
    CurrentTest = ScheduledTest{};
    CopyBounded(ResultsFilePath, resultsPath);
}

TEST_F(MultilogStore, SelectionMenuListsTheThirteenRecords)
{
    HWND window =
        CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    OpenMultilogStore();
    BuildSelectionMenu(window);
    auto record = SampleRecord();
    SetMultilogRecordName(*record, "Motor run");
    ASSERT_TRUE(WriteMultilogRecord(6, *record));
    // The name of record 6 was written after the first build, so it appears only if the menu reads
    // the store again. The count of 1 below shows that the old menu was replaced.
    BuildSelectionMenu(window);  // rebuilt, not added to

    HMENU bar = GetMenu(window);
    ASSERT_EQ(GetMenuItemCount(bar), 1);
    char text[64] = "";
    GetMenuStringA(bar, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "STORE / RECORD SELECTION");
    HMENU popup = GetSubMenu(bar, 0);
    ASSERT_EQ(GetMenuItemCount(popup), 2);
    auto load = Entries(GetSubMenu(popup, 0));
    auto save = Entries(GetSubMenu(popup, 1));
    ASSERT_EQ(load.size(), 13u);
    ASSERT_EQ(save.size(), 13u);
    for (int n = 0; n < 13; ++n) {
        std::string name = n < 4 ? StringPrintf("Current KZB&%d", n + 1) : n == 6 ? "Motor run" : "";
        std::string shown = name.empty() ? "empty" : name;
        // Load entries 0 to 3 show the bare name, the others are wrapped: record 5 gives "Load
        // (empty)" and record 6 "Load (Motor run)". Save entries are wrapped for all 13, so record
        // 0 gives "Save (Current KZB&1)".
        EXPECT_EQ(load[n].first, n < 4 ? name : "Load (" + shown + ")") << n;
        // The ids carry the record number: 33000 + n for Load and 33100 + n for Save.
        EXPECT_EQ(load[n].second, UINT(33000 + n));
        EXPECT_EQ(save[n].first, "Save (" + shown + ")") << n;
        EXPECT_EQ(save[n].second, UINT(33100 + n));
    }
    DestroyWindow(window);
}

TEST_F(MultilogStore, SelectionMenuShowsTheNamesOfAMigratedStore)
{
    WriteFile("multilog2.dat", LegacyStore(60, "Two"));
    OpenMultilogStore();
    HWND window =
        CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    BuildSelectionMenu(window);
    auto load = Entries(GetSubMenu(GetSubMenu(GetMenu(window), 0), 0));
    ASSERT_EQ(load.size(), 13u);
    // Migrated names replace the "Current KZB&" names of a new store, and the rule for wrapping
    // goes by position and not by name: record 0 stays bare, record 4 is wrapped.
    EXPECT_EQ(load[0].first, "Two 0");
    EXPECT_EQ(load[4].first, "Load (Two 4)");
    EXPECT_EQ(load[12].first, "Load (Two 12)");
    DestroyWindow(window);
}

// Reading records of the equation store: whole records or nothing, and texts
// that always end within their fields.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/settings.h"
#include "base/strings.h"
#include "logging/equation_store.h"
#include "support/test_env.h"

namespace {

// Drives the equation store through its file: a test writes chosen bytes to equation.dat, calls
// the store's functions, then compares their results and the bytes left on disk. The fixture
// points the local application data folder at a temporary one, so the override has to be set
// before ResolveDataFolder works out DataFolder, and TearDown undoes it in the same order.
// Equation and StoreBytes build file images in which a record's number is its position in the
// file. Bytes and AllZero serve the comparisons afterwards.
class EquationStore : public testing::Test {
protected:
    void SetUp() override
    {
        SetLocalAppDataOverride(MakeTempFolder("equations").c_str());
        ResolveDataFolder();
        // The folder has to exist before Write can open a file in it, as fopen creates files but
        // no folders.
        CreateFolderPathFromString(std::string(DataFolder) + "\\");
        path_ = std::string(DataFolder) + "\\equation.dat";
    }
    void TearDown() override
    {
        SetLocalAppDataOverride(nullptr);
        ResolveDataFolder();
    }
    void Write(const std::vector<unsigned char>& bytes)
    {
        // Mode "wb" empties an existing file, so a shorter image leaves no tail of an earlier one
        // behind.
        FILE* file = std::fopen(path_.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    std::vector<unsigned char> Bytes(const std::string& path) const
    {
        std::vector<unsigned char> bytes;
        // A missing file gives an empty vector, the same as an empty file.
        if (FILE* file = std::fopen(path.c_str(), "rb")) {
            // c is an int so that a 0xFF byte stays distinct from EOF.
            for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(static_cast<unsigned char>(c));
            std::fclose(file);
        }
        return bytes;
    }
    static EquationRecord Equation(const char* name, const char* text)
    {
        // Zeroing first fixes the bytes behind each terminator, which the whole-file comparisons
        // need. strcpy checks no length, so a name may have at most 30 characters and a text at
        // most 991.
        EquationRecord record{};
        std::strcpy(record.name, name);
        std::strcpy(record.text, text);
        return record;
    }
    std::string path_;
};

// The bytes of a store: the header, then the given records.
std::vector<unsigned char> StoreBytes(std::initializer_list<EquationRecord> records, const char* headerName = "Unknown Eqn")
{
    // The header is record 0: its flags in byte 0 and its text stay zero, and its name starts at
    // byte 1. Equations follow from byte 1024, so the first in the list becomes record 1.
    std::vector<unsigned char> bytes(1024, 0);
    std::strcpy(reinterpret_cast<char*>(&bytes[1]), headerName);
    for (const EquationRecord& record : records) {
        const auto* raw = reinterpret_cast<const unsigned char*>(&record);
        bytes.insert(bytes.end(), raw, raw + sizeof record);
    }
    return bytes;
}

// Comparing raw bytes also catches old data behind a terminator, which a string comparison would
// miss.
bool AllZero(const EquationRecord& record)
{
    static const EquationRecord zero{};
    return std::memcmp(&record, &zero, sizeof record) == 0;
}

TEST_F(EquationStore, RecordsAreReadWholeFromTheirOffsets)
{
    // Record 0 the header, 1 an equation, 2 deleted, 3 with texts that fill
    // their fields to the last byte, then half a record.
    std::vector<unsigned char> bytes(4 * 1024 + 512, 0);
    std::strcpy(reinterpret_cast<char*>(&bytes[1]), "Unknown Eqn");
    std::strcpy(reinterpret_cast<char*>(&bytes[1024 + 1]), "Power sum");
    std::strcpy(reinterpret_cast<char*>(&bytes[1024 + 32]), "WattsPH1KZB1 + WattsPH2KZB1");
    bytes[2048] = kEquationDeleted;
    std::strcpy(reinterpret_cast<char*>(&bytes[2048 + 1]), "Gone");
    // This leaves no terminator in the file, so the reader has to supply both. The name field
    // spans bytes 1 to 31 of the record and yields 30 characters; the text field spans bytes 32 to
    // 1023 and yields 991.
    std::memset(&bytes[3072], 'x', 1024);
    std::memset(&bytes[4096], 'y', 512);
    Write(bytes);

    EquationRecord record;
    ASSERT_EQ(ReadEquation(0, &record), 0);
    EXPECT_STREQ(record.name, "Unknown Eqn");
    EXPECT_STREQ(record.text, "");
    ASSERT_EQ(ReadEquation(1, &record), 0);
    EXPECT_EQ(record.flags, 0);
    EXPECT_STREQ(record.name, "Power sum");
    EXPECT_STREQ(record.text, "WattsPH1KZB1 + WattsPH2KZB1");
    ASSERT_EQ(ReadEquation(2, &record), 0);
    EXPECT_EQ(record.flags, kEquationDeleted);
    EXPECT_STREQ(record.name, "Gone");
    ASSERT_EQ(ReadEquation(3, &record), 0);
    EXPECT_EQ(std::string(record.name), std::string(30, 'x'));
    EXPECT_EQ(std::string(record.text), std::string(991, 'x'));

    // Record 4 exists only as 512 bytes, 5 and 100000 lie past the end, and -1 lies before the
    // start. The 0xAB fill proves that a failed read zeroes the record instead of leaving it as it
    // was.
    for (int number : {4, 5, 100000, -1}) {
        std::memset(&record, 0xAB, sizeof record);
        EXPECT_EQ(ReadEquation(number, &record), -1) << number;
        EXPECT_TRUE(AllZero(record)) << number;
    }
}

TEST_F(EquationStore, WithoutAStoreEveryReadFailsWithZeros)
{
    EquationRecord record;
    std::memset(&record, 0xAB, sizeof record);
    EXPECT_EQ(ReadEquation(0, &record), -1);
    EXPECT_TRUE(AllZero(record));
    EXPECT_EQ(EquationFilePath, path_);
}

// A file of 1023 bytes is one short of a whole record 0 and is replaced by a bare header, while a
// sound store must come back byte for byte.
TEST_F(EquationStore, InitRecreatesOnlyAMissingOrTooShortStore)
{
    const std::vector<unsigned char> header = StoreBytes({});
    const std::vector<unsigned char> sound = StoreBytes({Equation("Sum", "WattsPH1KZB1+1")});
    struct Case {
        const char* what;
        bool exists;
        std::vector<unsigned char> bytes;
        EquationFileInit result;
        std::vector<unsigned char> after;
    } cases[] = {
        {"missing", false, {}, EquationFileInit::Created, header},
        {"empty", true, {}, EquationFileInit::Created, header},
        {"shorter than record 0", true, std::vector<unsigned char>(1023, 'x'), EquationFileInit::Created, header},
        {"sound", true, sound, EquationFileInit::Sound, sound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileA(path_.c_str());
        if (c.exists) Write(c.bytes);
        EXPECT_EQ(InitEquationFile(), c.result);
        EXPECT_EQ(Bytes(path_), c.after);
    }
}

// Failing to open the store must not be taken for a missing store, or a brief lock would cost the
// user the saved equations.
TEST_F(EquationStore, InitLeavesAStoreThatCannotBeOpenedForAMoment)
{
    const std::vector<unsigned char> sound = StoreBytes({Equation("Sum", "WattsPH1KZB1+1")});
    Write(sound);
    // Another program holds the store without sharing it.
    HANDLE held = CreateFileA(path_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(InitEquationFile(), EquationFileInit::Unreadable);
    // Share mode 0 makes other opens fail, so the bytes can be compared only once this handle is
    // closed.
    CloseHandle(held);
    EXPECT_EQ(Bytes(path_), sound);
    EXPECT_EQ(InitEquationFile(), EquationFileInit::Sound);
}

// A header name other than "Unknown Eqn" marks the store as damaged, even though its length and
// its equation are fine.
TEST_F(EquationStore, ADamagedHeaderIsKeptAsideAndTheOperatorTold)
{
    const std::vector<unsigned char> damaged = StoreBytes({Equation("Sum", "WattsPH1KZB1+1")}, "Garbage");
    Write(damaged);
    MessageBoxRecorder boxes;
    InitEquationFileReporting(nullptr);
    EXPECT_EQ(Bytes(path_), StoreBytes({}));
    const std::string kept = path_ + ".1.bak";
    EXPECT_EQ(Bytes(kept), damaged);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.find(kept), std::string::npos) << boxes.shown[0].text;

    // A second damaged store does not overwrite the first one kept.
    Write(damaged);
    char keptPath[300] = "";
    EXPECT_EQ(InitEquationFile(keptPath, sizeof keptPath), EquationFileInit::Replaced);
    EXPECT_EQ(std::string(keptPath), path_ + ".2.bak");
    EXPECT_EQ(Bytes(kept), damaged);
}

TEST_F(EquationStore, SavingPicksTheRecordByEditedIndexThenNameElseAppends)
{
    EquationRecord gone = Equation("Gone", "1");
    gone.flags = kEquationDeleted;
    Write(StoreBytes({Equation("Power", "WattsPH1KZB1"), gone}));

    // The same name in other letters overwrites the live record.
    EXPECT_EQ(StoreEquation(Equation("POWER", "2*WattsPH1KZB1"), -1), 1);
    // A deleted record's name is not matched, nor its number reused.
    EXPECT_EQ(StoreEquation(Equation("Gone", "3"), -1), 3);
    // The loaded record is overwritten even under a new name.
    EXPECT_EQ(StoreEquation(Equation("Renamed", "4"), 3), 3);
    // The count takes in the header, POWER, the deleted Gone and Renamed. CountEquations below
    // leaves out the header and the deleted record, giving 2.
    EXPECT_EQ(CountEquationRecords(), 4);

    EquationRecord record;
    ASSERT_EQ(ReadEquation(1, &record), 0);
    EXPECT_STREQ(record.name, "POWER");
    EXPECT_STREQ(record.text, "2*WattsPH1KZB1");
    ASSERT_EQ(ReadEquation(2, &record), 0);
    EXPECT_EQ(record.flags, kEquationDeleted);
    ASSERT_EQ(ReadEquation(3, &record), 0);
    EXPECT_STREQ(record.name, "Renamed");
    EXPECT_EQ(CountEquations(), 2);

    // Deleting only flags the record, so the ones behind it keep their numbers.
    EXPECT_EQ(DeleteEquation(1), 0);
    EXPECT_EQ(CountEquations(), 1);
    EXPECT_EQ(CountEquationRecords(), 4);

    DeleteFileA(path_.c_str());
    // Saving does not create a store: without a file it fails, and no file appears.
    EXPECT_EQ(StoreEquation(Equation("Any", "1"), -1), -1);
    EXPECT_EQ(GetFileAttributesA(path_.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace

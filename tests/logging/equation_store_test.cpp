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

class EquationStore : public testing::Test {
protected:
    void SetUp() override
    {
        SetLocalAppDataOverride(MakeTempFolder("equations").c_str());
        ResolveDataFolder();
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
        FILE* file = std::fopen(path_.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    std::string path_;
};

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

}  // namespace

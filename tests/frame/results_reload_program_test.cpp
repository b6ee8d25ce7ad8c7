// The real program at start finds the results file that an earlier run left
// behind and offers to reload it; on an orderly close the results end with
// it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/strings.h"
#include "support/program.h"
#include "support/test_env.h"

namespace {

// A results file from the layout: the magic, empty item lists, the saved
// flag 0 and the given number of zero rows plus part of one more.
std::vector<unsigned char> LeftOverResults(int rows, size_t partial)
{
    std::vector<unsigned char> bytes(3008 + 1976 * rows + partial, 0);
    const uint32_t magic = 0x09D2E351;
    std::memcpy(bytes.data(), &magic, sizeof magic);
    return bytes;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class ResultsReloadProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string folder = MakeTempFolder("reload");
        folders_ = std::make_unique<ProgramFolders>(folder);
        results_ = folder + "Results\\";
        CreateFolderPath(results_.c_str());
        ASSERT_TRUE(folders_->MakeDataFolder());
        FILE* ini = std::fopen((folders_->DataFolder() + "Tandrel.ini").c_str(), "w");
        ASSERT_NE(ini, nullptr);
        std::fprintf(ini, "[Init]\nCreated=1\n[Results]\nResultsPath=%s\nResultsFilename=Run.DAT\n", results_.c_str());
        std::fclose(ini);
        file_ = results_ + "Run.DAT";
    }
    void TearDown() override { program_.Stop(); }

    void LeaveFile(const std::vector<unsigned char>& bytes)
    {
        FILE* file = std::fopen(file_.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }

    std::unique_ptr<ProgramFolders> folders_;
    std::string results_;
    std::string file_;
    RunningProgram program_;
};

TEST_F(ResultsReloadProgramTest, NoDeletesTheLeftOverResultsAtOnce)
{
    LeaveFile(LeftOverResults(3, 500));
    ASSERT_TRUE(program_.Start(*folders_));
    EXPECT_EQ(program_.AnswerBox("Pellucor", IDNO),
              "The last Multilog results were not saved.\n\nWould you like to reload the last Multilog session");
    program_.Settle();
    EXPECT_FALSE(Exists(file_));
    EXPECT_TRUE(program_.Close());
}

TEST_F(ResultsReloadProgramTest, YesKeepsThemUntilAnOrderlyClose)
{
    LeaveFile(LeftOverResults(3, 500));
    ASSERT_TRUE(program_.Start(*folders_));
    EXPECT_NE(program_.AnswerBox("Pellucor", IDYES), "");
    program_.Settle();
    EXPECT_TRUE(Exists(file_));
    EXPECT_TRUE(program_.Close());
    EXPECT_FALSE(Exists(file_));
}

TEST_F(ResultsReloadProgramTest, ADamagedFileIsReportedAndNotOffered)
{
    std::vector<unsigned char> damaged = LeftOverResults(3, 0);
    damaged[0] ^= 0xFF;
    LeaveFile(damaged);
    ASSERT_TRUE(program_.Start(*folders_));
    std::string text = program_.AnswerBox("Pellucor", IDOK);
    EXPECT_NE(text.find("damaged"), std::string::npos) << text;
    program_.Settle();
    EXPECT_TRUE(Exists(file_));
    // A question would follow the report at once: once the program has
    // caught up, none shows.
    EXPECT_EQ(program_.Dialog("Pellucor", 0), nullptr) << "no reload question after the report";
    EXPECT_TRUE(program_.Close());
}

}  // namespace

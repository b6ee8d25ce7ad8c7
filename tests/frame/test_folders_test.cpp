// What a test makes on disk goes when it ends: the first test makes a
// folder with a folder and a read-only file inside, the second (which runs
// after it) finds it gone. Else every run would leave its folders in the
// test prefix.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

#include "support/test_env.h"

namespace {

std::string MadeByTheTestBefore;

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

TEST(TestFolders, AreMadeEmptyForTheTest)
{
    const std::string folder = MakeTempFolder("removed");
    ASSERT_TRUE(Exists(folder));
    ASSERT_TRUE(CreateDirectoryA((folder + "inner").c_str(), nullptr));
    const std::string file = folder + "inner\\kept.txt";
    FILE* out = std::fopen(file.c_str(), "w");
    ASSERT_NE(out, nullptr);
    std::fputs("rows", out);
    std::fclose(out);
    ASSERT_TRUE(SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY));
    MadeByTheTestBefore = folder;
}

TEST(TestFolders, AreGoneOnceTheirTestHasEnded)
{
    if (MadeByTheTestBefore.empty()) GTEST_SKIP() << "runs after AreMadeEmptyForTheTest";
    EXPECT_FALSE(Exists(MadeByTheTestBefore)) << MadeByTheTestBefore;
}

}  // namespace

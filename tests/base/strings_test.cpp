/*
 * Checks the string, line-reading and path helpers by comparing their results with fixed expected
 * values. The splitting and buffer tests work on local data, while the file tests share a fixture
 * that makes a temporary folder and writes exact bytes into it. The folder-creation test reads its
 * outcome back from disk through FileExists, which has a test of its own.
 */
#include "base/strings.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstring>
#include <fstream>
#include <stdexcept>

#include "support/test_env.h"

namespace {

struct SplitCase {
    const char* text;
    bool skipEmpty;
    std::vector<std::string> fields;
};

TEST(SplitString, FollowsTheLineReadingRule)
{
    // A delimiter ends a field instead of separating two. "a,,b," therefore gives "a", "" and "b"
    // with nothing after the last comma, and "," gives one empty field, while an unterminated rest
    // such as the "x" in ",,x" still counts.
    const SplitCase cases[] = {
        {"a,,b,", false, {"a", "", "b"}},
        {"a,,b,", true, {"a", "b"}},
        {"", false, {}},
        {"abc", false, {"abc"}},
        {",", false, {""}},
        {",,x", false, {"", "", "x"}},
        {"QUORVANTEN,KZB6831,123456,V1.23,b", false, {"QUORVANTEN", "KZB6831", "123456", "V1.23", "b"}},
    };
    for (const SplitCase& c : cases) {
        std::vector<std::string> out;
        // Comparing addresses proves that the call returns the caller's own list, not a copy.
        EXPECT_EQ(&SplitString(c.text, ',', out, c.skipEmpty), &out);
        EXPECT_EQ(out, c.fields) << '"' << c.text << "\" skip " << c.skipEmpty;
    }
}

TEST(SplitString, AppendsWithoutClearingTheList)
{
    std::vector<std::string> out{"kept"};
    SplitString("x;y", ';', out, false);
    EXPECT_EQ(out, (std::vector<std::string>{"kept", "x", "y"}));
}

TEST(SplitWideString, SplitsLikeTheNarrowForm)
{
    std::vector<std::wstring> out;
    SplitWideString(L"a,,b,", L',', out, false);
    EXPECT_EQ(out, (std::vector<std::wstring>{L"a", L"", L"b"}));
    out.clear();
    SplitWideString(L"a,,b,", L',', out, true);
    EXPECT_EQ(out, (std::vector<std::wstring>{L"a", L"b"}));
}

TEST(StringPrintf, FormatsAnyLength)
{
    EXPECT_EQ(StringPrintf("%s", ""), "");
    EXPECT_EQ(StringPrintf("multilog,%d?\n", 50), "multilog,50?\n");
    std::string big(5000, 'x');
    std::string text = StringPrintf("<%s>", big.c_str());
    EXPECT_EQ(text.size(), 5002u);
    // Agreement with size() shows that the terminator is not counted and that no zero byte sits
    // inside the 5000 characters and two brackets.
    EXPECT_EQ(std::strlen(text.c_str()), 5002u);
}

class TempFileTest : public ::testing::Test {
protected:
    std::string folder = MakeTempFolder("strings");
    std::string Write(const char* name, const std::string& bytes)
    {
        std::string path = folder + name;
        // The temporary stream closes at the end of this statement, so the bytes are written
        // before a test opens the path. Binary mode keeps "\n" from turning into "\r\n".
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

TEST_F(TempFileTest, ReadLineTrimmedDropsLineEnds)
{
    std::string path = Write("lines.txt", "first\r\nsecond\nlast");
    // Binary mode lets the "\r" reach ReadLineTrimmed; text mode would remove it before the
    // trimming under test.
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    char buffer[64];
    const char* expected[] = {"first", "second", "last"};
    for (const char* line : expected) {
        ASSERT_EQ(ReadLineTrimmed(buffer, sizeof buffer, file), buffer);
        EXPECT_STREQ(buffer, line);
    }
    EXPECT_EQ(ReadLineTrimmed(buffer, sizeof buffer, file), nullptr);
    std::fclose(file);
}

TEST_F(TempFileTest, ReadLineTrimmedStopsAtTheBufferSize)
{
    std::string path = Write("long.txt", "abcdefghij\n");
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // Room for four characters and the terminator, so the ten-letter line is cut to "abcd".
    char buffer[5];
    ASSERT_NE(ReadLineTrimmed(buffer, sizeof buffer, file), nullptr);
    EXPECT_STREQ(buffer, "abcd");
    std::fclose(file);
}

TEST(ReplaceCrWithSpace, FlattensLineBreaks)
{
    // A CR LF pair becomes one space, as does a lone CR, and a lone LF stays. "a\r\r\nb\r" thus
    // gets two spaces after the "a": one for the lone CR, one for the pair.
    const std::pair<const char*, const char*> cases[] = {
        {"ab\r\ncd", "ab cd"},
        {"ab\rcd", "ab cd"},
        {"ab\ncd", "ab\ncd"},
        {"\r\n\r\n", "  "},
        {"a\r\r\nb\r", "a  b "},
        {"", ""},
    };
    for (auto [in, out] : cases) {
        // The function edits in place, so the literal is copied to writable memory first. A new
        // case must fit in 32 bytes with its terminator.
        char text[32];
        std::strcpy(text, in);
        ReplaceCrWithSpace(text);
        EXPECT_STREQ(text, out);
    }
}

TEST(NextField, WalksDelimitedFields)
{
    char source[] = "ab,cd,,e";
    char field[8];
    unsigned char end = 0;
    char* at = source;
    std::vector<std::string> fields;
    for (int guard = 0; guard < 10; ++guard) {
        at = NextField(at, ',', field, sizeof field, &end);
        // The last field, "e", still comes back with end at 0; the call after it sets end and has
        // no field to store.
        if (end) break;
        fields.push_back(field);
    }
    EXPECT_EQ(fields, (std::vector<std::string>{"ab", "cd", "", "e"}));
    EXPECT_EQ(end, 1);
    EXPECT_EQ(*at, '\0');
}

TEST(NextField, OverlongFieldLeavesItsRestAsTheNextPosition)
{
    char source[] = "abcdefgh,x";
    char field[4];
    unsigned char end = 0;
    char* at = NextField(source, ',', field, sizeof field, &end);
    EXPECT_STREQ(field, "abc");
    // The cut loses nothing: the returned position is the first character that did not fit.
    EXPECT_STREQ(at, "defgh,x");
    EXPECT_EQ(end, 0);
}

TEST(NextField, EndFlagAlreadySetCopiesNothing)
{
    char source[] = ",abc";
    char field[8] = "junk";
    unsigned char end = 1;
    char* at = NextField(source, ',', field, sizeof field, &end);
    EXPECT_EQ(at, source + 1);
    EXPECT_STREQ(field, "");
}

TEST_F(TempFileTest, FileExistsAndPathMatchExists)
{
    std::string path = Write("present.dat", "x");
    struct _finddata_t found;
    EXPECT_TRUE(FileExists(path.c_str()));
    // A folder counts as existing too; the cut takes off the trailing separator.
    EXPECT_TRUE(FileExists(folder.substr(0, folder.size() - 1).c_str()));
    EXPECT_FALSE(FileExists((folder + "absent.dat").c_str()));
    EXPECT_TRUE(PathMatchExists((folder + "*.dat").c_str(), &found));
    EXPECT_STREQ(found.name, "present.dat");
    EXPECT_FALSE(PathMatchExists((folder + "*.none").c_str(), &found));
}

TEST_F(TempFileTest, CreateFolderPathMakesFoldersBeforeEachBackslash)
{
    // A name of its own: the temporary folder may hold an earlier run's folders.
    std::string top = folder + "one" + std::to_string(GetTickCount64());
    // The part after the last backslash is taken as a file name, so "three" is created and
    // "file.log" is not.
    std::string deep = top + "\\two\\three\\file.log";
    ASSERT_FALSE(FileExists(top.c_str()));
    CreateFolderPath(deep.c_str());
    EXPECT_TRUE(FileExists((top + "\\two\\three").c_str()));
    EXPECT_FALSE(FileExists(deep.c_str()));

    // Existing folders and a name without a backslash change nothing.
    CreateFolderPathFromString(deep);
    EXPECT_TRUE(FileExists((top + "\\two\\three").c_str()));
    CreateFolderPath("pellucor_no_backslash_here");
    EXPECT_FALSE(FileExists("pellucor_no_backslash_here"));
}

TEST(GetShellFolderPath, FindsTheLocalApplicationDataFolder)
{
    char path[MAX_PATH] = "";
    ASSERT_TRUE(GetShellFolderPath(CSIDL_LOCAL_APPDATA, path));
    EXPECT_GT(std::strlen(path), 3u);
    EXPECT_TRUE(FileExists(path));
}

}  // namespace

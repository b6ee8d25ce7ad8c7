// Files named by the settings or a dialog: the names Windows takes as
// devices, opens that refuse anything but a file on a disk, and files moved
// aside under a name that keeps them.
#include "base/disk_file.h"

#include <gtest/gtest.h>
#include <share.h>

#include <cstdio>
#include <string>

#include "base/strings.h"
#include "base/winutil.h"
#include "support/test_env.h"
#include "support/test_pipe.h"

namespace {

TEST(DiskFile, DeviceNamesInEveryFormWindowsTakes)
{
    struct Row {
        const char* path;
        bool device;
    } rows[] = {
        {"NUL", true},
        {"nul.txt", true},
        {"NUL .txt", true},
        {"CON .dat", true},
        {"COM1 .DAT", true},
        {"C:\\results\\NUL                  .txt", true},
        {"D:/logs/aux", true},
        {"PRN.log.txt", true},
        {"CONIN$", true},
        {"conout$.txt", true},
        {"LPT9", true},
        {"COM0.csv", true},
        {"COM\xB9", true},
        {"LPT\xB2.dat", true},
        {"com\xB3 .txt", true},
        {"NUL:", true},
        {"NULL.txt", false},
        {"CONSOLE", false},
        {"COM10", false},
        {"COM", false},
        {"LPT\xB4", false},
        {"C:\\NUL\\run.dat", false},
        {" NUL", false},
        {"results.DAT", false},
        {"", false},
    };
    for (const Row& row : rows) EXPECT_EQ(NamesDevice(row.path), row.device) << '"' << row.path << '"';
}

// A handle that is not of a file on a disk is refused after the open: a
// pipe, and the NUL device where Wine lets it be opened. Nothing is written.
TEST(DiskFile, OpensRefuseWhatIsNotAFileOnADisk)
{
    // An instance for each open below.
    const TestPipe pipe("disk", 3);
    ASSERT_TRUE(pipe.Listening());
    HANDLE client = CreateFileA(pipe.Name().c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(client, INVALID_HANDLE_VALUE) << "the pipe takes a plain open";
    EXPECT_FALSE(IsDiskFile(client));
    CloseHandle(client);

    EXPECT_EQ(CreateDiskFile(pipe.Name().c_str(), GENERIC_WRITE, 0, OPEN_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), kNotADiskFileError);
    EXPECT_EQ(OpenDiskFile(pipe.Name().c_str(), "w", _SH_DENYNO), nullptr);
    EXPECT_EQ(GetLastError(), kNotADiskFileError);
    EXPECT_EQ(pipe.Waiting(), 0u) << "nothing was written to the pipe";

    HANDLE nul = CreateFileA("\\\\.\\NUL", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (nul != INVALID_HANDLE_VALUE) {
        EXPECT_FALSE(IsDiskFile(nul));
        CloseHandle(nul);
    }
    EXPECT_EQ(CreateDiskFile("NUL", GENERIC_WRITE, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), kNotADiskFileError);
    EXPECT_NE(SystemErrorText(kNotADiskFileError).find("not a file on a disk"), std::string::npos);

    // A file on a disk opens as CreateFileA opens it, its "already there"
    // told as CreateFileA tells it.
    const std::string path = MakeTempFolder("disk-file") + "plain.txt";
    HANDLE file = CreateDiskFile(path.c_str(), GENERIC_WRITE, 0, OPEN_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    file = CreateDiskFile(path.c_str(), GENERIC_WRITE, 0, OPEN_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    CloseHandle(file);
    FILE* stream = OpenDiskFile(path.c_str(), "w", _SH_DENYNO);
    ASSERT_NE(stream, nullptr);
    std::fclose(stream);
}

// Whether a file can be written is found without changing what is there:
// a file there keeps its bytes, and one that was not there is not left
// behind, nor is a folder made. Where it says yes, the file can then be
// replaced.
TEST(DiskFile, WhetherAFileCanBeWrittenChangesNothing)
{
    const std::string folder = MakeTempFolder("can-write");
    const std::string held = folder + "held.csv", kept = folder + "kept.csv", absent = folder + "absent.csv";
    const std::string sub = folder + "sub", missing = folder + "none\\results.csv";
    for (const std::string* path : {&held, &kept}) {
        FILE* file = std::fopen(path->c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("earlier", file);
        std::fclose(file);
    }
    ASSERT_TRUE(CreateDirectoryA(sub.c_str(), nullptr));
    // Another program holds it and lets others only read it.
    HANDLE other = CreateFileA(held.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                               nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    const struct {
        const std::string path;
        bool writable;
    } cases[] = {
        {kept, true}, {absent, true}, {held, false}, {sub, false}, {"NUL", false}, {folder + "COM1.csv", false},
        {missing, false},
    };
    for (const auto& c : cases) EXPECT_EQ(CanWriteDiskFile(c.path.c_str()), c.writable) << c.path;
    EXPECT_EQ(ReadFileBytes(kept), "earlier");
    EXPECT_EQ(ReadFileBytes(held), "earlier");
    for (const std::string& gone : {absent, missing, folder + "none"})
        EXPECT_EQ(GetFileAttributesA(gone.c_str()), INVALID_FILE_ATTRIBUTES) << gone;
    EXPECT_EQ(GetFileAttributesA(sub.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    CloseHandle(other);
    for (const std::string& path : {kept, absent}) {
        FILE* file = OpenDiskFile(path.c_str(), "w", _SH_DENYNO);
        EXPECT_NE(file, nullptr) << path;
        if (file) std::fclose(file);
    }
}

TEST(DiskFile, FilesKeptAsideTakeTheFirstFreeName)
{
    const std::string path = MakeTempFolder("kept") + "results.DAT";
    for (const char* bytes : {"first", "second"}) {
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs(bytes, file);
        std::fclose(file);
        std::string kept;
        ASSERT_TRUE(KeepFileAside(path.c_str(), &kept));
        EXPECT_EQ(ReadFileBytes(kept), bytes);
        EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
    }
    EXPECT_EQ(ReadFileBytes(path + ".1.bak"), "first");
    EXPECT_EQ(ReadFileBytes(path + ".2.bak"), "second");
    std::string kept = "unchanged";
    EXPECT_FALSE(KeepFileAside(path.c_str(), &kept)) << "nothing to keep";
    EXPECT_EQ(kept, "unchanged");
}

}  // namespace

/*
 * Checks the communications log from the text of a single line up to the file on disk. The line
 * tests call the formatters directly and compare exact strings, while the file tests drive one
 * shared on/off switch and path through a fixture that resets both before and after each test. A
 * hook catches the debugger output, so a test can tell whether a line went to the file, to the
 * debugger or nowhere.
 */
#include "link/comms_log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "base/seams.h"
#include "base/strings.h"
#include "support/test_env.h"

namespace {

InstrumentSlot SlotWithIdentity(const char* identity)
{
    InstrumentSlot slot{};
    CopyBounded(slot.identity, identity);
    return slot;
}

TEST(CommsLogLines, SerialNumberOrUnknown)
{
    const InstrumentSlot named = SlotWithIdentity("QUORVANTEN,KZB6831,123456,V1.23");
    const InstrumentSlot short2 = SlotWithIdentity("QUORVANTEN,KZB6821");
    const InstrumentSlot empty = SlotWithIdentity("");
    const InstrumentSlot blankSerial = SlotWithIdentity("QUORVANTEN,KZB6821,,V1");
    // The serial number is the third comma-separated field. An identity with fewer fields gives
    // "unknown", while a third field that is present but blank gives "[serial:]". Message numbers
    // are padded to five digits and may grow to the largest 64-bit value. The space after
    // "unknown]" belongs to command, control byte and reply lines, but not to value replies.
    const struct {
        std::string line;
        const char* expected;
    } cases[] = {
        {FormatCommandLogLine(named, 7, "*IDN?\n"), "(00007) [serial:123456]>>\t*IDN?\n"},
        {FormatCommandLogLine(short2, 7, "*IDN?\n"), "(00007) [serial:unknown] >>\t*IDN?\n"},
        {FormatCommandLogLine(empty, 123456, "STOP\n"), "(123456) [serial:unknown] >>\tSTOP\n"},
        {FormatCommandLogLine(blankSerial, 1, "X\n"), "(00001) [serial:]>>\tX\n"},
        {FormatControlByteLogLine(named, 12), "(00012) [serial:123456]>>\t\\024\n"},
        {FormatControlByteLogLine(empty, 12), "(00012) [serial:unknown] >>\t\\024\n"},
        {FormatCommandLogLine(named, 3, "\x14"), "(00003) [serial:123456]>>\t\\024\n"},
        {FormatCommandLogLine(short2, 3, "\x14"), "(00003) [serial:unknown] >>\t\\024\n"},
        {FormatReplyLogLine(named, 8, "QUORVANTEN,KZB6831"), "(00008) [serial:123456]<<\tQUORVANTEN,KZB6831\n"},
        {FormatReplyLogLine(short2, 8, "ok"), "(00008) [serial:unknown] <<\tok\n"},
        {FormatValueReplyLogLine(named, 9, "1.0,2.0"), "(00009) [serial:123456]<<\t1.0,2.0\n"},
        {FormatValueReplyLogLine(short2, 9, "1.0,2.0"), "(00009) [serial:unknown]<<\t1.0,2.0\n"},
        {FormatReplyLogLine(named, 18446744073709551615ull, "%d%s"),
         "(18446744073709551615) [serial:123456]<<\t%d%s\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.line, c.expected);
}

TEST(CommsLogLines, LongValueReplyIsKeptWhole)
{
    const InstrumentSlot named = SlotWithIdentity("QUORVANTEN,KZB6831,123456,V1.23");
    std::string reply(41919, '7');
    std::string line = FormatValueReplyLogLine(named, 1, reply.c_str());
    EXPECT_EQ(line, "(00001) [serial:123456]<<\t" + reply + "\n");
}

TEST(CommsMessageNumber, CountsOncePerCallAcrossThreads)
{
    uint64_t first = NextCommsMessageNumber();
    EXPECT_EQ(NextCommsMessageNumber(), first + 1);

    constexpr int kThreads = 4, kEach = 2000;
    // Sized before the threads start, so each thread appends to its own vector without a lock.
    std::vector<std::vector<uint64_t>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&seen, t] {
            for (int i = 0; i < kEach; ++i) seen[t].push_back(NextCommsMessageNumber());
        });
    for (auto& thread : threads) thread.join();
    std::set<uint64_t> all;
    for (auto& numbers : seen) all.insert(numbers.begin(), numbers.end());
    // The two calls above took first and first + 1, so the 8000 calls in the threads must cover
    // first + 2 to first + 8001. The count of distinct numbers together with both ends rules out
    // gaps as well as repeats.
    EXPECT_EQ(all.size(), size_t{kThreads * kEach});
    EXPECT_EQ(*all.begin(), first + 2);
    EXPECT_EQ(*all.rbegin(), first + 1 + kThreads * kEach);
}

// Every test leaves logging off with no path, as the program starts.
class CommsLogFile : public ::testing::Test {
protected:
    std::string folder = MakeTempFolder("commslog");
    std::vector<std::string> debugLines;
    std::mutex debugLock;

    void SetUp() override
    {
        Reset();
        SetDebugOutputHook([this](const char* text) {
            // Some tests log from several threads at once, and the vector cannot take concurrent
            // appends.
            std::lock_guard<std::mutex> lock(debugLock);
            debugLines.push_back(text);
        });
    }
    void TearDown() override
    {
        // The hook holds a pointer to this fixture, so it must be gone before the fixture is
        // destroyed.
        SetDebugOutputHook(nullptr);
        Reset();
    }
    static void Reset()
    {
        // The switch can only be flipped, so its state is checked first; an unconditional toggle
        // would turn on a log that was off.
        if (IsCommsLogEnabled()) ToggleCommsLog();
        SetCommsLogPath("");
    }
    // The temporary folder may hold the files of an earlier run.
    static void TurnOn(const std::string& path)
    {
        // Without this, lines from an earlier run could spoil the line counts. The toggle that
        // follows relies on logging being off, as Reset leaves it.
        DeleteFileA(path.c_str());
        ToggleCommsLog();
        ASSERT_TRUE(IsCommsLogEnabled());
        SetCommsLogPath(path.c_str());
    }
    static std::vector<std::string> ReadLines(const std::string& path)
    {
        std::ifstream in(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

// Matches exactly 15 characters, such as "[12:34:56.789] ": two brackets, twelve for the time and
// a space. That is where the 15 in the substr calls comes from.
const std::regex kStamp(R"(\[\d\d:\d\d:\d\d\.\d\d\d\] )");

TEST_F(CommsLogFile, OffGoesToTheDebuggerOutput)
{
    WriteCommsLog("hello %d\n");
    SetCommsLogPath((folder + "PELLUCOR_COMMS.log").c_str());
    // A file left by an earlier run would make the final FileExists check fail for the wrong
    // reason.
    DeleteFileA((folder + "PELLUCOR_COMMS.log").c_str());
    WriteCommsLog("still off\n");
    ToggleCommsLog();
    SetCommsLogPath("");
    WriteCommsLog("on without a path\n");

    ASSERT_EQ(debugLines.size(), 3u);
    const char* texts[] = {"hello %d\n", "still off\n", "on without a path\n"};
    for (int i = 0; i < 3; ++i) {
        // substr(15) throws on a shorter string, so the length is asserted before the text is
        // split.
        ASSERT_GE(debugLines[i].size(), 15u);
        EXPECT_TRUE(std::regex_match(debugLines[i].substr(0, 15), kStamp)) << debugLines[i];
        EXPECT_EQ(debugLines[i].substr(15), texts[i]);
    }
    EXPECT_FALSE(FileExists((folder + "PELLUCOR_COMMS.log").c_str()));
}

TEST_F(CommsLogFile, FirstLineCreatesFoldersAndHeader)
{
    std::string path = folder + "logs\\deeper\\PELLUCOR_COMMS.log";
    TurnOn(path);
    EXPECT_STREQ(GetCommsLogPath(), path.c_str());
    // The percent signs must reach the file unchanged, which shows that the text is not treated as
    // a format string.
    WriteCommsLog("(00001) [serial:1]<<\t%d %s 100%\n");
    WriteCommsLog("second\n");

    std::vector<std::string> lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 3u);
    // The header has two spaces after the time stamp where ordinary lines have one, so kStamp
    // alone does not describe it.
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\[\d\d:\d\d:\d\d\.\d\d\d\]  \*\*\*\tLOG FILE OPENED\t\*\*\*\r?)")))
        << lines[0];
    EXPECT_EQ(lines[1].substr(15), "(00001) [serial:1]<<\t%d %s 100%");
    EXPECT_EQ(lines[2].substr(15), "second");
    EXPECT_TRUE(debugLines.empty());
    EXPECT_TRUE(IsCommsLogEnabled());
}

// A log file that cannot be created turns logging off and is reported once,
// by a post to the failure window: lines come from the measurement thread
// too, and a message box there would hold its run until someone answered.
TEST_F(CommsLogFile, UncreatableFileTurnsLoggingOffAndIsPostedOnce)
{
    // An ordinary file with this name makes it impossible to create a folder there, so opening a
    // log beneath it must fail.
    std::ofstream(folder + "plainfile") << "x";
    MessageBoxRecorder boxes;
    struct Post {
        HWND window;
        UINT message;
        WPARAM wParam;
    };
    std::vector<Post> posts;
    std::mutex postLock;
    // Records the post and reports success.
    SetPostMessageHook([&](HWND window, UINT message, WPARAM wParam, LPARAM) {
        std::lock_guard<std::mutex> lock(postLock);
        posts.push_back({window, message, wParam});
        return true;
    });
    ActiveTestWindow window;
    SetCommsLogFailureWindow(window.Handle());
    ASSERT_FALSE(FileExists((folder + "plainfile\\PELLUCOR_COMMS.log").c_str()));
    TurnOn(folder + "plainfile\\PELLUCOR_COMMS.log");

    // Whichever thread meets the failure first loses its line and switches logging off. Of the
    // five lines written, four by the threads and one afterwards, four therefore reach the
    // debugger.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) threads.emplace_back([] { WriteCommsLog("lost\n"); });
    for (auto& thread : threads) thread.join();
    WriteCommsLog("later\n");
    // The hook refers to posts and postLock on this stack frame, so it is removed before they go
    // out of scope.
    SetPostMessageHook(nullptr);
    SetCommsLogFailureWindow(nullptr);

    EXPECT_TRUE(boxes.shown.empty()) << "no thread waited for the operator";
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].window, window.Handle());
    EXPECT_EQ(posts[0].message, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(posts[0].wParam, static_cast<WPARAM>(kCommsLogFailedCommand));
    EXPECT_FALSE(IsCommsLogEnabled());
    // The line that met the failure is dropped; the rest go to the debugger.
    ASSERT_EQ(debugLines.size(), 4u);
    EXPECT_EQ(debugLines.back().substr(15), "later\n");
}

TEST_F(CommsLogFile, OverlongPathIsRefused)
{
    SetCommsLogPath((folder + "x.log").c_str());
    // A refused path also clears the one set before it, so the log does not carry on under the old
    // name.
    SetCommsLogPath(std::string(260, 'a').c_str());
    EXPECT_STREQ(GetCommsLogPath(), "");
    // 3 + 256 = 259 characters is the longest path accepted; the 260 above are one too many.
    std::string longest = "C:\\" + std::string(256, 'a');
    SetCommsLogPath(longest.c_str());
    EXPECT_EQ(GetCommsLogPath(), longest);
}

TEST_F(CommsLogFile, LinesFromSeveralThreadsStayWhole)
{
    std::string path = folder + "PELLUCOR_COMMS.log";
    TurnOn(path);
    constexpr int kThreads = 4, kEach = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            // Each thread repeats a letter of its own, so a mixed line shows up as a wrong length
            // or a second letter.
            std::string payload(3000, static_cast<char>('a' + t));
            for (int i = 0; i < kEach; ++i) WriteCommsLog((payload + "\n").c_str());
        });
    for (auto& thread : threads) thread.join();

    std::vector<std::string> lines = ReadLines(path);
    // The header plus 4 * 50 lines makes 201.
    ASSERT_EQ(lines.size(), size_t{1 + kThreads * kEach});
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string body = lines[i].substr(15);
        // A carriage return may remain at the end of the line, depending on how the stream reads
        // line ends, and is not part of the payload.
        if (!body.empty() && body.back() == '\r') body.pop_back();
        ASSERT_EQ(body.size(), 3000u) << i;
        EXPECT_EQ(body.find_first_not_of(body[0]), std::string::npos) << i;
    }
}

}  // namespace

// Reading and writing single settings, with their retries and thrown codes,
// against the simulated instrument over both transports.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "link/comms_log.h"
#include "link/settings_commands.h"
#include "link_fixture.h"

namespace {

using SettingsTest = LinkTest;

// Answers "config,12?" with the given lines in turn (each followed by CR LF).
void ScriptSetting12(kzbsim::Instrument& sim, std::vector<std::string> replies)
{
    auto queue = std::make_shared<std::deque<std::string>>(replies.begin(), replies.end());
    sim.SetHandler([queue](const std::string& command) -> std::optional<std::string> {
        if (command != "config,12?" || queue->empty()) return std::nullopt;
        std::string reply = queue->front() + "\r\n";
        queue->pop_front();
        return reply;
    });
}

TEST_P(SettingsTest, WritesSendTheSettingAndReadOneStatusLine)
{
    Open();
    WriteConfigInt(135, 1, slot());
    WriteConfigValue(20, "ABC DEF", slot());
    EXPECT_EQ(sim.Commands(), (std::vector<std::string>{"config,135,1", "*esr?", "config,20,ABC DEF", "*esr?"}));
    EXPECT_EQ(sim.Setting(135), "1");
    // Both status lines were read: the next reply is the next command's.
    SendCommand("*IDN?\n", slot());
    char reply[128];
    ReceiveReply(reply, sizeof reply, slot());
    EXPECT_EQ(std::string(reply), sim.Identity());
}

// A text that would start another field or another command, or end the
// line, sends nothing at all.
TEST_P(SettingsTest, WriteOfATextThatWouldChangeTheCommandSendsNothing)
{
    Open();
    for (const char* text : {"1;progra,recall,0", "2,5", "0.5\n*rst", "a\tb", "\x7f"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(FitsSettingCommand(text));
        EXPECT_FALSE(WriteConfigValue(85, text, slot()));
    }
    EXPECT_TRUE(FitsSettingCommand("1.5 V"));
    EXPECT_TRUE(WriteConfigValue(85, "1.5 V", slot()));
    EXPECT_EQ(sim.Commands(), (std::vector<std::string>{"config,85,1.5 V", "*esr?"}));
}

TEST_P(SettingsTest, ReadCopiesTheReplyCutToTheBuffer)
{
    sim.SetText(12, "123456789");
    Open();
    char buffer[8];
    std::memset(buffer, 'z', sizeof buffer);
    ReadConfigValue(12, buffer, 5, slot());
    EXPECT_STREQ(buffer, "1234");
    EXPECT_EQ(buffer[5], 'z');
    EXPECT_EQ(sim.ControlBytesReceived(), 0);
}

TEST_P(SettingsTest, IntegerReadsRetryAndThrowTheLastAttemptsCode)
{
    const struct {
        std::vector<std::string> replies;
        bool lanOnly;  // an empty text with a count above 0 only comes over the LAN
        bool throws;
        int32_t result;  // the value, or the thrown code
        int controlBytes;
    } cases[] = {
        {{"2"}, false, false, 2, 0},
        {{"7", "3"}, false, false, 3, 1},
        {{"7", "7", "7"}, false, true, 458764, 3},  // 7 * 65536 + 12
        {{"-1", "-1", "-1"}, false, true, 12 - 131072, 3},
        {{"7", "7", "x"}, false, true, 12 - 131072, 3},  // the third attempt's kind decides
        {{"x", "7", std::string(1, '\0')}, true, true, 12 - 65536, 3},
        // An empty line is an answer without the setting, told from none.
        {{"", "", ""}, false, true, 12 - 65536, 3},
        // 99999 * 65536 + 12 does not fit 31 bits: the code keeps the bits.
        {{"99999", "99999", "99999"}, false, true, static_cast<int32_t>(2258567180u), 3},
    };
    for (const auto& c : cases) {
        if (c.lanOnly && !Lan()) continue;
        ScriptSetting12(sim, c.replies);
        Open();
        bool threw = false;
        int32_t result = 0;
        try {
            result = ReadConfigInt(12, 0, 4, slot());
        } catch (int code) {
            threw = true;
            result = code;
        }
        EXPECT_EQ(threw, c.throws) << c.replies.front();
        EXPECT_EQ(result, c.result) << c.replies.front();
        EXPECT_EQ(sim.ControlBytesReceived(), c.controlBytes) << c.replies.front();
        EXPECT_EQ(sim.Commands().size(), c.replies.size());
        ControlLink(LinkClose, slot());
    }
}

// Setting 12 read from slot as a text or as a whole number, expected to fail: the
// code it throws.
int FailedReadCode(InstrumentSlot& slot, bool asInteger)
{
    try {
        char buffer[128];
        if (asInteger)
            ReadConfigInt(12, 0, 4, slot);
        else
            ReadConfigValue(12, buffer, sizeof buffer, slot);
        ADD_FAILURE() << "nothing thrown";
    } catch (int code) {
        return code;
    }
    return 0;
}

TEST_P(SettingsTest, NoReplyThrowsTheSettingNumberAfterThreeTries)
{
    Open();
    SetReplyTimeout(200, slot());
    sim.SetFault(kzbsim::Fault::Silent);
    for (bool asInteger : {false, true}) {
        sim.ClearReceived();
        uint64_t before = NextCommsMessageNumber();
        EXPECT_EQ(FailedReadCode(slot(), asInteger), 12);
        // Per try the command, the empty reply and the control byte.
        EXPECT_EQ(NextCommsMessageNumber() - before, 10u);
        EXPECT_EQ(sim.Commands(), (std::vector<std::string>(3, "config,12?")));
        EXPECT_EQ(sim.ControlBytesReceived(), 3);
    }
}

// Where the instrument is given up at its first silence, a read asks once:
// nothing gives the setting number, an empty line (a series without the
// setting) the empty-reply code, so that the caller tells the two apart.
TEST_P(SettingsTest, GivingUpAtFirstSilenceAsksOnceAndTellsEmptyFromNothing)
{
    Open();
    SetReplyTimeout(300, slot());
    const struct {
        const char* what;
        bool silent;
        int32_t code;
    } cases[] = {{"nothing", true, 12}, {"an empty line", false, 12 - 65536}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim.ClearReceived();
        ScriptSetting12(sim, {""});
        sim.SetFault(c.silent ? kzbsim::Fault::Silent : kzbsim::Fault::None);
        GiveUpAtFirstSilence promptly;
        for (bool asInteger : {false, true}) {
            if (asInteger) ScriptSetting12(sim, {""});
            EXPECT_EQ(FailedReadCode(slot(), asInteger), c.code);
        }
        EXPECT_EQ(sim.Commands(), (std::vector<std::string>(2, "config,12?")));
        EXPECT_EQ(sim.ControlBytesReceived(), 0);
    }
    sim.SetFault(kzbsim::Fault::None);
}

// Where the instrument is given up at its first silence, the rest of a
// reply that a pause cut is not waited for: it comes after the read has
// failed, and the next query is still answered by its own reply.
TEST_P(SettingsTest, GivingUpAtFirstSilenceDoesNotWaitForTheRestOfACutReply)
{
    sim.SetText(12, "12.5");
    sim.SetText(13, "3");
    sim.SetFault(kzbsim::Fault::SplitPause, 1600);
    sim.LimitFault("config,12?", 1);
    Open();
    SetReplyTimeout(1000, slot());
    char buffer[128] = "";
    {
        GiveUpAtFirstSilence promptly;
        EXPECT_THROW(ReadConfigValue(12, buffer, sizeof buffer, slot()), int);
    }
    EXPECT_TRUE(WaitFor([&] { return InputWaiting(slot()); })) << "the read waited for the rest and took it";
    ReadConfigValue(13, buffer, sizeof buffer, slot());
    EXPECT_STREQ(buffer, "3");
    sim.SetFault(kzbsim::Fault::None);
}

// A reply cut off by the time-out is no answer, even where the port gave
// part of it: the setting is asked again, and when no try gets a whole
// reply the read fails rather than keep a part, and leaves the caller's
// buffer as it was. Nor is the rest of the cut reply, when it comes while
// the next try waits: that try gets its own.
TEST_P(SettingsTest, ReplyCutOffByTheTimeOutIsNotTaken)
{
    const struct {
        const char* what;
        int pauseMs;
        bool throws;
    } cases[] = {
        {"the rest comes while the next try waits", 1500, false},
        {"the rest comes after the last try", 8000, true},  // last: the instrument stays paused
    };
    sim.SetText(12, "12.5");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim.SetFault(kzbsim::Fault::SplitPause, c.pauseMs);
        sim.LimitFault("config,12?", 1);
        Open();
        SetReplyTimeout(1000, slot());
        char buffer[128] = "held";
        if (c.throws) {
            EXPECT_THROW(ReadConfigValue(12, buffer, sizeof buffer, slot()), int);
            EXPECT_STREQ(buffer, "held");
        } else {
            EXPECT_NO_THROW(ReadConfigValue(12, buffer, sizeof buffer, slot()));
            EXPECT_STREQ(buffer, "12.5");
        }
        ControlLink(LinkClose, slot());
        sim.SetFault(kzbsim::Fault::None);
    }
}

// An answer slower than a try's time-out comes while the next try waits,
// and that try's own answer follows it: each setting still gets its own.
TEST_P(SettingsTest, LateAnswerIsNeverTakenForTheNextSetting)
{
    sim.SetText(12, "7");
    sim.SetText(13, "3");
    sim.SetFault(kzbsim::Fault::Late, 500);
    sim.LimitFault("config,12?", 1);
    Open();
    SetReplyTimeout(300, slot());
    char buffer[128];
    ReadConfigValue(12, buffer, sizeof buffer, slot());
    EXPECT_STREQ(buffer, "7");
    ReadConfigValue(13, buffer, sizeof buffer, slot());
    EXPECT_STREQ(buffer, "3");
    EXPECT_EQ(ReadConfigInt(12, 0, 9, slot()), 7);
}

INSTANTIATE_TEST_SUITE_P(Transports, SettingsTest, ::testing::Values(Transport::Serial, Transport::Lan),
                         TransportName);

TEST(SettingCodes, SecondValueInTheHighHalf)
{
    EXPECT_EQ(ConfigReadErrorCode(0, 12), 12);
    EXPECT_EQ(ConfigReadErrorCode(-1, 12), -65524);
    EXPECT_EQ(ConfigReadErrorCode(-2, 12), -131060);
    EXPECT_EQ(ConfigReadErrorCode(7, 12), 458764);
    EXPECT_EQ(ConfigReadErrorCode(-32768, 65535), static_cast<int32_t>(0x8000FFFFu));
    int32_t code = ConfigReadErrorCode(99999, 12);
    EXPECT_EQ(code & 0xFFFF, 12);
    EXPECT_EQ(static_cast<int16_t>(code >> 16), static_cast<int16_t>(99999));
}

}  // namespace

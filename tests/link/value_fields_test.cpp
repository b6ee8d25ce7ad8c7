// Value replies read by their fields: binary numbers whose bytes equal LF or
// CR neither cut the reply nor shift the next one, over both transports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link_fixture.h"

namespace {

class ValueFieldsTest : public LinkTest {
protected:
    int Ask(const std::string& query, std::vector<double>& values, std::string* text = nullptr)
    {
        SendQuery((query + "\n").c_str(), slot());
        values.assign(8, -99.0);
        char buffer[128] = "unchanged";
        int n = ReceiveValueFields(values.data(), static_cast<int32_t>(values.size()), slot(), buffer, 127);
        if (text) *text = buffer;
        return n;
    }
};

TEST_P(ValueFieldsTest, BinaryValuesWithLineEndBytesArriveWholeAndInStep)
{
    const std::vector<double> sent = {524298.0, 525952.0, -1.5, 0.375};  // the first two hold 0x0A / 0x0D
    ASSERT_FALSE(kzbsim::CanSendPacked(sent[0]));
    ASSERT_FALSE(kzbsim::CanSendPacked(sent[1]));
    sim.SetReply("BIN?", kzbsim::PackedValueList(sent));
    sim.SetReply("TXT?", "1.5,2,-3e2");
    sim.SetReply("NOD?", "NODATA");
    Open();

    std::vector<double> values;
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(Ask("BIN?", values), 4);
        for (size_t i = 0; i < sent.size(); ++i) EXPECT_DOUBLE_EQ(values[i], sent[i]) << i;
        std::string text;
        ASSERT_EQ(Ask("TXT?", values, &text), 3) << "the binary reply left bytes behind";
        EXPECT_EQ(text, "1.5,2,-3e2");
        EXPECT_DOUBLE_EQ(values[2], -300.0);
    }
    std::string text;
    Ask("NOD?", values, &text);
    EXPECT_EQ(text, "NODATA");

    // More fields than the caller holds: counted, not stored.
    std::vector<double> two(2);
    SendCommand("BIN?\n", slot());
    EXPECT_EQ(ReceiveValueFields(two.data(), 2, slot(), nullptr, 0), 4);
    EXPECT_DOUBLE_EQ(two[1], sent[1]);
}

// A reply that the time-out cuts off is no reply, whatever it shows: a text
// one cut inside its last field or after its last comma still has its full
// count, with a wrong last value; a binary one cut before its zero byte has
// every field. The next reply is read whole.
TEST_P(ValueFieldsTest, ReplyCutOffByTheTimeOutIsNoReply)
{
    const std::string packed = kzbsim::PackedValueList({1.0, 2.0, 3.0});  // three fields, then the zero byte
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"text cut inside its last field", "1.5,2,-3"},
        {"text cut after its last comma", "1.5,2,"},
        {"binary cut inside a field", packed.substr(0, 12)},
        {"binary cut before its zero byte", packed.substr(0, 15)},
    };
    sim.SetReply("TXT?", "1.5,2,-3e2");
    Open();
    SetReplyTimeout(300, slot());
    std::vector<double> values;
    std::string text;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = c.bytes;
        sim.SetHandler([bytes](const std::string& command) -> std::optional<std::string> {
            if (command == "CUT?") return bytes;
            return std::nullopt;
        });
        const uint64_t start = GetTickCount64();
        EXPECT_EQ(Ask("CUT?", values, &text), -1);
        EXPECT_LT(GetTickCount64() - start, 10000u);
        EXPECT_EQ(text, "");
        EXPECT_EQ(Ask("TXT?", values, &text), 3);
        EXPECT_EQ(text, "1.5,2,-3e2");
    }
    EXPECT_EQ(Ask("NONE?", values), -1) << "nothing came";
}

// The rest of a reply that a pause longer than the time-out cut in two
// comes after the read gave up, before the next query or while it waits for
// its reply: it must not answer that query, text or binary. A thread that
// gives the instrument up at its first silence does not wait for the rest
// (it comes after the read has returned), and the next query still gets
// its own answer.
TEST_P(ValueFieldsTest, RestOfACutReplyDoesNotAnswerTheNextQuery)
{
    const struct {
        const char* what;
        bool binary;
        int pauseMs;  // a read waits 1000 ms for each byte
        bool restCameFirst;
        bool givingUp;  // read where a GiveUpAtFirstSilence lives
    } cases[] = {
        {"text, the rest in before the next query", false, 3000, true, false},
        {"text, the rest on its way", false, 1500, false, false},
        {"binary, the rest on its way", true, 1500, false, false},
        {"text, given up at once", false, 1600, true, true},
        {"binary, given up at once", true, 1600, true, true},
    };
    sim.SetReply("TXT?", "1.5,2,-3e2");
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string row = c.binary ? kzbsim::PackedValueList({1000.5, 2000.5, 3000.5}) + "\r\n"
                                         : std::string("1000.5,2000.5,3000.5\r\n");
        sim.SetHandler([row](const std::string& command) -> std::optional<std::string> {
            if (command == "ROW?") return row;
            return std::nullopt;
        });
        sim.SetFault(kzbsim::Fault::SplitPause, c.pauseMs);
        sim.LimitFault("ROW?", 1);
        SetReplyTimeout(1000, slot());
        std::vector<double> values;
        if (c.givingUp) {
            GiveUpAtFirstSilence promptly;
            EXPECT_EQ(Ask("ROW?", values), -1);
        } else {
            EXPECT_EQ(Ask("ROW?", values), -1);
        }
        // The instrument has sent the rest of its line (after the read, when
        // given up at once: a read that waited for it has taken it).
        if (c.restCameFirst) ASSERT_TRUE(WaitFor([&] { return InputWaiting(slot()); }));
        std::string text;
        EXPECT_EQ(Ask("TXT?", values, &text), 3);
        EXPECT_EQ(text, "1.5,2,-3e2");
        DrainInput(slot(), 1600);
    }
}

INSTANTIATE_TEST_SUITE_P(Transports, ValueFieldsTest, testing::Values(Transport::Serial, Transport::Lan),
                         TransportName);

}  // namespace

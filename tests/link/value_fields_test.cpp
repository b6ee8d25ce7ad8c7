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
        SendCommand((query + "\n").c_str(), slot());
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

TEST_P(ValueFieldsTest, ReplyCutInsideAFieldCountsWholeFieldsOnlyAndEnds)
{
    std::string cut = kzbsim::PackedValueList({1.0, 2.0, 3.0}).substr(0, 12);  // two fields and two bytes
    sim.SetHandler([cut](const std::string& command) -> std::optional<std::string> {
        if (command == "CUT?") return cut;
        return std::nullopt;
    });
    Open();
    SetReplyTimeout(300, slot());
    std::vector<double> values;
    const uint64_t start = GetTickCount64();
    EXPECT_EQ(Ask("CUT?", values), 2);
    EXPECT_LT(GetTickCount64() - start, 10000u);
    EXPECT_EQ(Ask("NONE?", values), -1) << "nothing came";
}

INSTANTIATE_TEST_SUITE_P(Transports, ValueFieldsTest, testing::Values(Transport::Serial, Transport::Lan),
                         TransportName);

}  // namespace

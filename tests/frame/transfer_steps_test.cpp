// The transfer step of the whole-program tests presses READ KZB or SET UP
// KZB again after a setting that got no reply only where the instrument's
// own record shows that it answered late; a reply that the program lost, or
// an ask never made, fails the step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program.h"

namespace {

using Exchange = kzbsim::Instrument::Exchange;
using Record = std::vector<Exchange>;

const std::string kReadBox = "An error occurred reading the config from the instrument \n(Id:150 [Computation] ret:0)";
const std::string kWriteBox = "An error occurred writing the config to the instrument \n(Id:13 [Speed] ret:0)";
constexpr DWORD kLate = kTransferReplyTimeoutMs + 50;

Exchange Answered(const std::string& command, DWORD at, DWORD after) { return {command, at, at + after}; }
Exchange Taken(const std::string& command, DWORD at) { return {command, at, std::nullopt}; }

// A read of setting 150 whose three tries were answered `after` ms after
// each was taken up, following an answer to the setting before.
Record ReadTries(DWORD after)
{
    Record record = {Answered("config,151?", 1000, 1)};
    DWORD at = 1002;
    for (int i = 0; i < 3; ++i) {
        record.push_back(Answered("config,150?", at, after));
        at += after + kTransferReplyTimeoutMs + 5;
    }
    return record;
}

// A write of setting 13: its read, the value, and the status query
// answered `after` ms after it was taken up.
Record Write(DWORD after)
{
    return {Answered("config,14?", 1000, 1), Answered("config,13?", 1002, 1), Taken("config,13,2", 1004),
            Answered("*esr?", 1004, after)};
}

TEST(TransferSteps, ARetryIsAcceptedOnlyWhereTheInstrumentAnsweredLate)
{
    struct Case {
        const char* name;
        std::string box;
        Record record;
        size_t from;
        bool accepted;
    };
    Record readEarlier = ReadTries(kLate);
    const Record promptAfterLate = ReadTries(1);
    for (Exchange e : promptAfterLate) {
        e.receivedAt += 10000;
        *e.repliedAt += 10000;
        readEarlier.push_back(e);
    }
    const Case cases[] = {
        {"read tries answered late", kReadBox, ReadTries(kLate), 0, true},
        {"read tries answered at once: lost", kReadBox, ReadTries(1), 0, false},
        {"write's status answered late", kWriteBox, Write(kLate), 0, true},
        {"write's status answered at once: lost", kWriteBox, Write(1), 0, false},
        {"setting never asked for", kWriteBox, ReadTries(kLate), 0, false},
        {"ask never answered", kWriteBox,
         {Answered("config,13?", 1000, 1), Taken("config,13,2", 1002), Taken("*esr?", 1002)}, 0, false},
        {"late tries of an earlier press do not count", kReadBox, readEarlier, promptAfterLate.size(), false},
        {"a box other than a missing reply",
         "An error occurred reading the config from the instrument \n(Id:150 [Computation] ret:65534)", ReadTries(kLate),
         0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(static_cast<bool>(InstrumentAnsweredLate(c.box, c.record, c.from)), c.accepted);
    }
}

}  // namespace

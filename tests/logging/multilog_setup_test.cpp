// Loading a selection onto the simulated instrument over the LAN and a COM
// port: the lines on the wire, the list the instrument ends up holding, the
// instrument's status answers, and the ways a set-up must end.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/settings.h"
#include "base/timeutil.h"
#include "kzbsim/kzbsim.h"
#include "link/lan.h"
#include "link/link.h"
#include "logging/multilog.h"
#include "logging/multilog_setup.h"
#include "logging/run_state.h"
#include "logging_fixture.h"
#include "support/test_env.h"

namespace {

using Entry = kzbsim::Instrument::ListEntry;
using Lines = std::vector<std::string>;

enum class Transport { Lan, Com };

// A record of the given items (code, phase), counted as the selection
// dialog counts them where the set-up looks.
MultilogRecord Record(std::initializer_list<MultilogItem> items)
{
    MultilogRecord record;
    std::memset(&record, 0, sizeof record);
    for (const MultilogItem& item : items) record.items[record.itemCount++] = item;
    return record;
}

void DefineInput(MultilogRecord& record, int number, double scale)
{
    record.inputs[number].number = number;
    record.inputs[number].scale = scale;
}

void DefineOutput(MultilogRecord& record, int number, MultilogItem source, double offset, double scale)
{
    VloOutputDef& output = record.outputs[number];
    output.number = number;
    output.sourceCode = source.code;
    output.sourcePhase = source.phase;
    output.zeroOffset = offset;
    output.scale = scale;
    ++record.vloOutputDefCount;
}

// The whole conversation of a set-up whose lines are all accepted at once
// and whose instrument has data at the first "DAV?".
Lines Conversation(const Lines& listLines, int dataAsks = 1)
{
    Lines lines = {"SUSPEN,ON", "*ESR?"};
    for (const std::string& line : listLines) {
        lines.push_back(line);
        lines.push_back("*esr?");
    }
    lines.push_back("SUSPEN,OFF");
    lines.insert(lines.end(), static_cast<size_t>(dataAsks), "DAV?");
    return lines;
}

bool RunStopped() { return RunState == RunIdle || RunState == RunPaused; }

class MultilogSetupTest : public testing::TestWithParam<Transport> {
protected:
    void TearDown() override
    {
        ResetLinksSelectionsAndRunFlags();
        sim_.Stop();
    }

    // The simulated instrument (a KZB68) in slot `slotIndex`, its link open
    // and what the open sent forgotten.
    void Connect(int slotIndex = 0)
    {
        if (GetParam() == Transport::Com && ProgramComPort(TestGroup::Logging).empty())
            GTEST_SKIP() << "no COM port pair";
        slotIndex_ = slotIndex;
        InstrumentSlot& slot = InstrumentSlots[slotIndex];
        MarkConnectedKzb68(slot);
        if (GetParam() == Transport::Lan) {
            static int address = 20;
            std::string ip = TestIpAddress(TestGroup::Logging, ++address);
            ASSERT_TRUE(sim_.ListenTcp(ip));
            slot.interfaceType = InterfaceLan;
            CopyBounded(slot.ipAddress, ip.c_str());
        } else {
            ASSERT_TRUE(sim_.OpenSerial(InstrumentComPort(TestGroup::Logging)));
            slot.interfaceType = InterfaceSerial;
            slot.baudRate = 19200;
            CopyBounded(slot.comPort, ProgramComPort(TestGroup::Logging).c_str());
        }
        ASSERT_EQ(ControlLink(LinkOpen, slot), 0);
        for (int i = 0; i < 500 && sim_.ControlBytesReceived() == 0; ++i) Sleep(10);
        sim_.ClearReceived();
    }

    InstrumentSlot& Slot() { return InstrumentSlots[slotIndex_]; }

    // Runs the set-up of the connected slot on `record`.
    int Setup(const MultilogRecord& record, const SetupStopCheck& stop = {})
    {
        MultilogRecords[slotIndex_] = record;
        MultilogRecords[slotIndex_].slot = slotIndex_;
        return SendMultilogSetup(slotIndex_, stop);
    }

    // The command lines received, once at least `count` have arrived.
    Lines Received(size_t count)
    {
        sim_.WaitForCommands(count);
        return sim_.Commands();
    }

    // The command lines received, once the last one is `last` (the set-up
    // may return before the instrument has read its last line).
    Lines ReceivedThrough(const std::string& last)
    {
        Lines lines = sim_.Commands();
        for (int waited = 0; waited < 10000 && (lines.empty() || lines.back() != last); waited += 20) {
            Sleep(20);
            lines = sim_.Commands();
        }
        return lines;
    }

    // A command line as it crosses this transport.
    std::string Framed(const std::string& line) const
    {
        return GetParam() == Transport::Lan ? line + "\n" + std::string(1, '\0') : line + "\n";
    }

    kzbsim::Instrument sim_{SeriesKzb68};
    int slotIndex_ = 0;
};

// Parameters, per-phase items, an equation, an analogue input and two
// analogue outputs (one also logged): every byte on the wire in order, and
// the instrument's list afterwards at the positions FindReplyPosition gives.
TEST_P(MultilogSetupTest, LoadsTheSelectionAtTheReplyPositions)
{
    Connect();
    if (HasFatalFailure() || IsSkipped()) return;
    MultilogRecord record = Record({{50, PhasePh1},
                                    {10003, 0},
                                    {51, PhasePh2},
                                    {20003, 0},
                                    {2, PhaseSum1},
                                    {30002, 0},
                                    {1, PhaseNeu1},
                                    {74, PhasePh3}});
    DefineInput(record, 3, 10.0);
    DefineOutput(record, 2, {20003, 0}, 0.5, 2.0);
    DefineOutput(record, 5, {51, PhasePh2}, -1.25, 1.5);

    struct Case {
        bool timeStamps;
        Lines listLines;
        int outputTwoAt, outputFiveAt;
    };
    const Case cases[] = {
        {false,
         {"multil,0", "multil,1,1,50", "multil,3,2,51", "multil,4,6,3", "multil,5,4,2", "multil,6,5,1",
          "multil,7,3,74", "vlomap,2,4,0.500,20.000", "vlomap,5,3,-1.250,1.500"},
         4, 3},
        {true,
         {"multil,0", "multil,1,1,0", "multil,2,1,50", "multil,4,2,51", "multil,5,6,3", "multil,6,4,2",
          "multil,7,5,1", "multil,8,3,74", "vlomap,2,5,0.500,20.000", "vlomap,5,4,-1.250,1.500"},
         5, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeStamps ? "with the time item" : "without the time item");
        InstrumentTimeStamps = c.timeStamps;
        sim_.ClearReceived();
        sim_.SetMultilogList({{9, 1, 60}});  // a list from an earlier run
        sim_.ScriptDataAvailable({0, 0}, 2);

        EXPECT_EQ(Setup(record), kSetupAccepted);

        const Lines expected = Conversation(c.listLines, 3);
        EXPECT_EQ(Received(expected.size()), expected);
        std::string bytes;
        for (const std::string& line : expected) bytes += Framed(line);
        EXPECT_EQ(sim_.Received(), bytes);
        EXPECT_FALSE(sim_.Suspended());

        // Each item sent sits where the poll loops will look for its value;
        // the equation's and the logged output's places stay empty.
        const int t = c.timeStamps ? 1 : 0;
        std::vector<Entry> list = sim_.MultilogList();
        std::vector<Entry> expectedList;
        if (t) expectedList.push_back({1, PhasePh1, 0});
        for (int i = 0; i < record.itemCount; ++i) {
            const MultilogItem& item = record.items[i];
            int position = t + FindReplyPosition(record, item.code, item.phase) + 1;
            if (IsParameterCode(item.code)) expectedList.push_back({position, item.phase, item.code});
            if (IsVloInputCode(item.code)) expectedList.push_back({position, PhaseVlo, 3});
        }
        EXPECT_EQ(list, expectedList);
        EXPECT_EQ(list.size(), 6u + t);

        std::vector<kzbsim::Instrument::OutputMap> maps = sim_.OutputMaps();
        ASSERT_EQ(maps.size(), 2u);
        EXPECT_EQ(maps[0].position, c.outputTwoAt);
        EXPECT_EQ(maps[1].position, c.outputFiveAt);
    }
}

// The cases the set-up's rules single out, each as the list lines it sends.
TEST_P(MultilogSetupTest, SendsTheListLinesEachRuleGives)
{
    Connect(1);
    if (HasFatalFailure() || IsSkipped()) return;

    MultilogRecord inputFirst = Record({{20003, 0}, {50, PhasePh1}});
    DefineInput(inputFirst, 3, 1.0);

    MultilogRecord outputFromInput = Record({{50, PhasePh1}, {10001, 0}, {51, PhasePh2}, {20003, 0}});
    DefineInput(outputFromInput, 3, 10.0);
    DefineOutput(outputFromInput, 2, {20003, 0}, 0.5, 2.0);

    MultilogRecord noOutputCount = outputFromInput;
    noOutputCount.vloOutputDefCount = 0;

    // A definition whose source is not among the items maps nothing; one
    // that is maps as usual.
    MultilogRecord lostSource = Record({{50, PhasePh1}});
    DefineOutput(lostSource, 1, {51, PhasePh2}, 0.0, 1.0);
    DefineOutput(lostSource, 3, {50, PhasePh1}, 0.0, 1.0);

    // An input number outside 1 to 20 sends nothing but keeps its place.
    MultilogRecord badInput = Record({{20025, 0}, {50, PhasePh1}});

    MultilogRecord threeItems = Record({{50, PhasePh1}, {10002, 0}, {51, PhasePh2}});
    MultilogRecord equationsOnly = Record({{10001, 0}, {10002, 0}});

    struct Case {
        const char* name;
        const MultilogRecord& record;
        uint32_t firstSeries;  // instrument 1's series
        bool timeStamps;
        bool highSpeed;
        Lines listLines;
    };
    const Case cases[] = {
        {"equation between two phases", threeItems, SeriesKzb68, false, false,
         {"multil,0", "multil,1,1,50", "multil,3,2,51"}},
        {"the same with the time item", threeItems, SeriesKzb68, true, false,
         {"multil,0", "multil,1,1,0", "multil,2,1,50", "multil,4,2,51"}},
        {"high-speed mode brings the time item", threeItems, SeriesKzb65, false, true,
         {"multil,0", "multil,1,1,0", "multil,2,1,50", "multil,4,2,51"}},
        {"instrument 1 a KZB62: no time item here either", threeItems, SeriesKzb62, true, false,
         {"multil,0", "multil,1,1,50", "multil,3,2,51"}},
        {"instrument 1 a KZB63 in high-speed mode", threeItems, SeriesKzb63, false, true,
         {"multil,0", "multil,1,1,50", "multil,3,2,51"}},
        {"analogue input first", inputFirst, SeriesKzb68, false, false,
         {"multil,0", "multil,1,6,3", "multil,2,1,50"}},
        {"output driven by an input of scale 10", outputFromInput, SeriesKzb68, false, false,
         {"multil,0", "multil,1,1,50", "multil,3,2,51", "multil,4,6,3", "vlomap,2,4,0.500,20.000"}},
        {"no output definitions counted", noOutputCount, SeriesKzb68, false, false,
         {"multil,0", "multil,1,1,50", "multil,3,2,51", "multil,4,6,3"}},
        {"output without its source", lostSource, SeriesKzb68, false, false,
         {"multil,0", "multil,1,1,50", "vlomap,3,1,0.000,1.000"}},
        {"input number out of range", badInput, SeriesKzb68, false, false, {"multil,0", "multil,2,1,50"}},
        {"equations only", equationsOnly, SeriesKzb68, true, false, {"multil,0", "multil,1,1,0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentSlots[0].seriesCode = c.firstSeries;
        InstrumentTimeStamps = c.timeStamps;
        HighSpeedMode = c.highSpeed ? 1 : 0;
        sim_.ClearReceived();
        EXPECT_EQ(Setup(c.record), kSetupAccepted);
        const Lines expected = Conversation(c.listLines);
        EXPECT_EQ(Received(expected.size()), expected);
    }
}

// What the instrument answers to "*esr?" decides how a line ends. Each
// script starts with the answer to the clearing "*ESR?", which is not used.
TEST_P(MultilogSetupTest, StatusAnswersDecideEachLine)
{
    Connect();
    if (HasFatalFailure() || IsSkipped()) return;
    MultilogRecord record = Record({{50, PhasePh1}, {51, PhasePh2}});
    DefineOutput(record, 1, {50, PhasePh1}, 0.0, 1.0);
    DefineOutput(record, 2, {51, PhasePh2}, 0.0, 1.0);
    const int none = kzbsim::Instrument::kNoAnswer;

    struct Case {
        const char* name;
        std::vector<int> status;
        const char* statusText;  // a reply other than a number, in place of the script
        int result;
        Lines lines;
        int controlBytes;
    };
    const Case cases[] = {
        {"busy, then accepted", {7, 0, 1, 0, 0, 0}, nullptr, kSetupAccepted,
         {"SUSPEN,ON", "*ESR?", "multil,0", "*esr?", "multil,1,1,50", "*esr?", "*esr?", "multil,2,2,51", "*esr?",
          "vlomap,1,1,0.000,1.000", "*esr?", "vlomap,2,2,0.000,1.000", "*esr?", "SUSPEN,OFF", "DAV?"},
         0},
        {"refused: the set-up stops there", {0, 0, 16}, nullptr, 16,
         {"SUSPEN,ON", "*ESR?", "multil,0", "*esr?", "multil,1,1,50", "*esr?", "SUSPEN,OFF", "DAV?"}, 0},
        {"bit 7 of the status is not looked at", {0, 0, 0, 144}, nullptr, 16,
         {"SUSPEN,ON", "*ESR?", "multil,0", "*esr?", "multil,1,1,50", "*esr?", "multil,2,2,51", "*esr?",
          "SUSPEN,OFF", "DAV?"},
         0},
        {"an output map refused", {0, 0, 0, 0, 1, 1, 9}, nullptr, 9,
         {"SUSPEN,ON", "*ESR?", "multil,0", "*esr?", "multil,1,1,50", "*esr?", "multil,2,2,51", "*esr?",
          "vlomap,1,1,0.000,1.000", "*esr?", "*esr?", "*esr?", "SUSPEN,OFF", "DAV?"},
         0},
        {"an unanswered query: the line again", {0, none, 0, 0, 0, 0, 0}, nullptr, kSetupAccepted,
         {"SUSPEN,ON", "*ESR?", "multil,0", "*esr?", "multil,0", "*esr?", "multil,1,1,50", "*esr?", "multil,2,2,51",
          "*esr?", "vlomap,1,1,0.000,1.000", "*esr?", "vlomap,2,2,0.000,1.000", "*esr?", "SUSPEN,OFF", "DAV?"},
         1},
        {"three unanswered queries", {0, 0, none, none, none}, nullptr, kSetupNoReply,
         {"SUSPEN,ON", "*ESR?", "multil,0", "*esr?", "multil,1,1,50", "*esr?", "multil,1,1,50", "*esr?",
          "multil,1,1,50", "*esr?", "multil,1,1,50", "SUSPEN,OFF", "DAV?"},
         3},
        {"an output map unanswered: no second try", {0, 0, 0, 0, none}, nullptr, kSetupNoReply,
         {"SUSPEN,ON", "*ESR?", "multil,0", "*esr?", "multil,1,1,50", "*esr?", "multil,2,2,51", "*esr?",
          "vlomap,1,1,0.000,1.000", "*esr?", "SUSPEN,OFF", "DAV?"},
         0},
        {"a status that is not a number", {}, "OK", kSetupNoReply,
         {"SUSPEN,ON", "*ESR?", "multil,0", "*esr?", "SUSPEN,OFF", "DAV?"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim_.ClearReceived();
        sim_.ScriptStatus(c.status);
        sim_.SetHandler([&c](const std::string& command) -> std::optional<std::string> {
            if (c.statusText && command == "*esr?") return std::string(c.statusText) + "\r\n";
            return std::nullopt;
        });
        // Unanswered queries wait out the reply time-out; keep it short.
        SetReplyTimeout(300, Slot());
        EXPECT_EQ(Setup(record), c.result);
        EXPECT_EQ(Received(c.lines.size()), c.lines);
        EXPECT_EQ(sim_.ControlBytesReceived(), c.controlBytes);
        EXPECT_FALSE(sim_.Suspended());
        sim_.SetHandler(nullptr);
        SetReplyTimeout(5000, Slot());
    }
}

// A status that comes after its query's time-out is read by the query after
// the line sent again, and that query's own status follows it: each later
// line still gets its own status, so a refusal of the last one is told.
TEST_P(MultilogSetupTest, LateStatusIsNeverTakenForTheNextLine)
{
    Connect();
    if (HasFatalFailure() || IsSkipped()) return;
    auto asked = std::make_shared<int>(0);
    sim_.SetHandler([asked](const std::string& command) -> std::optional<std::string> {
        if (command != "*esr?") return std::nullopt;
        const int n = ++*asked;
        if (n == 1) Sleep(1000);  // "multil,0", beyond the time-out below
        return std::string(n == 4 ? "16\r\n" : "0\r\n");  // "multil,2,2,51" refused
    });
    SetReplyTimeout(300, Slot());
    EXPECT_EQ(Setup(Record({{50, PhasePh1}, {51, PhasePh2}})), 16);
    SetReplyTimeout(5000, Slot());
}

// An instrument that answers "busy" for ever holds the set-up only for the
// bounded patience (shortened here), and the outcome names it.
TEST_P(MultilogSetupTest, AnInstrumentBusyForEverIsGivenUp)
{
    Connect();
    if (HasFatalFailure() || IsSkipped()) return;
    sim_.ScriptStatus({0, 0}, 1);  // the clear is accepted, the first item never settles

    constexpr uint32_t kPatienceMs = 500;
    SetBusyPatience(kPatienceMs);
    uint64_t start = GetTimeMs();
    EXPECT_EQ(Setup(Record({{50, PhasePh1}, {51, PhasePh2}})), kSetupStillBusy);
    uint64_t took = GetTimeMs() - start;
    SetBusyPatience(0);
    EXPECT_GE(took, kPatienceMs);
    EXPECT_LT(took, 30000u);

    Lines lines = Received(7);
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + 5), (Lines{"SUSPEN,ON", "*ESR?", "multil,0", "*esr?", "multil,1,1,50"}));
    EXPECT_EQ(Lines(lines.end() - 2, lines.end()), (Lines{"SUSPEN,OFF", "DAV?"}));
    for (size_t i = 5; i + 2 < lines.size(); ++i) EXPECT_EQ(lines[i], "*esr?") << i;
    EXPECT_GT(lines.size(), 9u);  // it was asked again, more than once
    EXPECT_FALSE(sim_.Suspended());
    EXPECT_EQ(sim_.MultilogList(), (std::vector<Entry>{{1, PhasePh1, 50}}));
}

// A stopped run ends the set-up after the exchange in progress, whether the
// instrument is busy or silent: the front panel is released and nothing
// more is asked.
TEST_P(MultilogSetupTest, StoppingTheRunEndsTheSetup)
{
    Connect();
    if (HasFatalFailure() || IsSkipped()) return;
    const MultilogRecord record = Record({{50, PhasePh1}, {51, PhasePh2}});
    // The silent instrument's query ends at a short reply time-out.
    SetReplyTimeout(1000, Slot());

    for (bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent" : "busy");
        sim_.ClearReceived();
        sim_.ScriptStatus({0, 0}, 1);
        sim_.SetFault(silent ? kzbsim::Fault::Silent : kzbsim::Fault::None);
        // Busy: the run stops as "*esr?" is asked again (the eighth line);
        // silent: as the first query arrives, so that it waits for its
        // reply. The instrument stops it as the line comes, so that the
        // stop is never late for the exchange it is meant for.
        struct Stop {
            size_t atLine;
            size_t lines = 0;
            std::atomic<uint64_t> at{0};
        };
        auto stop = std::make_shared<Stop>();
        stop->atLine = silent ? 2 : 8;
        sim_.SetHandler([stop](const std::string&) -> std::optional<std::string> {
            if (++stop->lines == stop->atLine) {
                stop->at = GetTimeMs();
                RunState = RunPaused;
            }
            return std::nullopt;
        });
        RunState = RunLogging;
        std::atomic<int> result{100};
        std::atomic<uint64_t> ended{0};
        std::thread run([&] {
            result = Setup(record, RunStopped);
            ended = GetTimeMs();
        });
        run.join();
        sim_.SetHandler(nullptr);

        ASSERT_NE(stop->at.load(), 0u) << "the run was not stopped";
        EXPECT_EQ(result, kSetupStopped);
        EXPECT_LT(ended - stop->at, 15000u);  // one reply time-out at most
        Lines lines = ReceivedThrough("SUSPEN,OFF");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "SUSPEN,OFF");
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "DAV?"), 0);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "multil,2,2,51"), 0);
        EXPECT_FALSE(sim_.Suspended());
    }
    SetReplyTimeout(5000, Slot());
}

// An instrument that lets a query go unanswered for its whole reply
// time-out is given up there: silent from the start, it hears no list line
// and no "DAV?" (not four clears and 50 asks); silent from the data wait
// on, it is asked "DAV?" once. Its front panel is released either way.
TEST_P(MultilogSetupTest, AnInstrumentThatDoesNotAnswerIsGivenUpAfterOneReplyTimeOut)
{
    Connect();
    if (HasFatalFailure() || IsSkipped()) return;
    const int none = kzbsim::Instrument::kNoAnswer;
    struct Case {
        const char* name;
        bool silent;          // nothing answered at all
        int result;
        Lines lines;
    } cases[] = {
        {"silent", true, kSetupNoReply, {"SUSPEN,ON", "*ESR?", "SUSPEN,OFF"}},
        {"no data reported", false, kSetupAccepted, Conversation({"multil,0", "multil,1,1,50"}, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim_.ClearReceived();
        sim_.SetFault(c.silent ? kzbsim::Fault::Silent : kzbsim::Fault::None);
        sim_.ScriptDataAvailable({}, none);
        SetReplyTimeout(300, Slot());
        EXPECT_EQ(Setup(Record({{50, PhasePh1}})), c.result);
        EXPECT_EQ(ReceivedThrough(c.lines.back()), c.lines);
        EXPECT_EQ(sim_.ControlBytesReceived(), 0);
        EXPECT_FALSE(sim_.Suspended());
        SetReplyTimeout(5000, Slot());
    }
}

INSTANTIATE_TEST_SUITE_P(Transports, MultilogSetupTest, testing::Values(Transport::Lan, Transport::Com),
                         [](const testing::TestParamInfo<Transport>& info) {
                             return info.param == Transport::Lan ? "Lan" : "Com";
                         });

}  // namespace

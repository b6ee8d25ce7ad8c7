// Single-parameter and whole-configuration transfers against the simulated
// instrument, over the LAN and over a COM port.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "config/instrument_config.h"
#include "config/param_tables.h"
#include "config/value_translation.h"
#include "base/seams.h"
#include "kzbsim/kzbsim.h"
#include "link/link.h"
#include "support/test_env.h"

namespace {

enum class Transport { Lan, Com };

// Lines written to the debugger output (the comms log is off in tests): the
// transfer steps and the read traces.
class DebugLines {
public:
    DebugLines()
    {
        SetDebugOutputHook([this](const char* text) {
            std::lock_guard<std::mutex> guard(lock_);
            lines_.push_back(text ? text : "");
        });
    }
    ~DebugLines() { SetDebugOutputHook(nullptr); }

    // The lines holding `part`, without their time stamp.
    std::vector<std::string> With(const std::string& part) const
    {
        std::lock_guard<std::mutex> guard(lock_);
        std::vector<std::string> found;
        for (const std::string& line : lines_) {
            if (line.find(part) == std::string::npos) continue;
            size_t stamp = line.find("] ");
            found.push_back(line[0] == '[' && stamp != std::string::npos ? line.substr(stamp + 2) : line);
        }
        return found;
    }

private:
    mutable std::mutex lock_;
    std::vector<std::string> lines_;
};

std::unique_ptr<instrument_config> NewConfig(ConfigClass configClass)
{
    switch (configClass) {
    case ConfigKzb61: return std::make_unique<kzb_cfg_61xx>();
    case ConfigKzb62: return std::make_unique<kzb_cfg_62xx>();
    case ConfigKzb65: return std::make_unique<kzb_cfg_65xx>();
    case ConfigKzb64: return std::make_unique<kzb_cfg_64xx>();
    default: return std::make_unique<kzb_cfg_68xx>();
    }
}

bool Named(const char* const* names, int id) { return std::strcmp(names[id], "Unused") != 0; }

// Gives every named parameter a value other than its default, without
// marking it modified: the last option of an integer parameter, the id in
// decimal for a text (inside every text range of the tables).
void FillDistinctValues(instrument_config& config, const char* const* names)
{
    for (int id = 1; id <= 255; ++id) {
        ConfigParameter& record = *config.GetParameter(id);
        if (!Named(names, id)) continue;
        if (record.kind == ParamInteger) {
            record.value = static_cast<int32_t>(record.options.size()) - 1;
        } else {
            std::string text = std::to_string(id);
            std::memset(record.text, 0, sizeof record.text);
            std::memcpy(record.text, text.c_str(), text.size());
        }
    }
}

// Loads the instrument's store with what the object holds, in the codes
// the instrument uses.
void LoadInstrument(kzbsim::Instrument& sim, instrument_config& config, ConfigClass configClass,
                    const char* const* names, int phaseCount)
{
    for (int id = 1; id <= 255; ++id) {
        const ConfigParameter& record = *config.GetParameter(id);
        if (!Named(names, id)) continue;
        if (record.kind == ParamInteger)
            sim.SetInt(id, PositionToInstrumentCode(configClass, id, record.value, phaseCount, record.options.size()));
        else
            sim.SetText(id, record.text);
    }
}

// Every setting query, in order: one asked twice is there twice (the
// transfers here wait long enough for every reply that comes).
std::vector<std::string> QueriesAsked(const std::vector<std::string>& commands)
{
    std::vector<std::string> queries;
    for (const std::string& command : commands)
        if (command.rfind("config,", 0) == 0 && command.ends_with('?')) queries.push_back(command);
    return queries;
}

std::vector<std::string> WritesSent(const std::vector<std::string>& commands)
{
    std::vector<std::string> writes;
    for (const std::string& command : commands) {
        if (command.rfind("config,", 0) == 0 && !command.ends_with('?')) writes.push_back(command);
    }
    return writes;
}

// Silences the instrument for the given commands (no reply at all) and
// answers others with a fixed text.
void ScriptReplies(kzbsim::Instrument& sim, std::vector<std::string> silent,
                   std::vector<std::pair<std::string, std::string>> answers = {})
{
    sim.SetHandler([silent, answers](const std::string& command) -> std::optional<std::string> {
        if (std::find(silent.begin(), silent.end(), command) != silent.end()) return std::string();
        for (const auto& [asked, reply] : answers) {
            if (asked == command) return reply + "\r\n";
        }
        return std::nullopt;
    });
}

std::vector<std::string> Last(const std::vector<std::string>& all, size_t n)
{
    return {all.end() - static_cast<std::ptrdiff_t>(std::min(n, all.size())), all.end()};
}

const std::vector<std::string> kFiveResumes(5, "SUSPEN,OFF");

class TransferTest : public testing::TestWithParam<Transport> {
protected:
    void SetUp() override { SetTransferReplyTimeout(kTestTransferReplyMs); }

    // What the instrument received, once the closing "SUSPEN,OFF" lines of
    // a whole transfer (sent just before the link closed) have arrived.
    std::vector<std::string> Commands() const
    {
        std::vector<std::string> commands = sim_->Commands();
        for (int waited = 0; waited < 10000 && Last(commands, 5) != kFiveResumes; waited += 20) {
            Sleep(20);
            commands = sim_->Commands();
        }
        return commands;
    }

    // A simulated instrument of the series, reached over the test's transport.
    void Connect(int seriesCode, int phaseCount = 3)
    {
        sim_ = std::make_unique<kzbsim::Instrument>(seriesCode);
        std::memset(&slot_, 0, sizeof slot_);
        slot_.seriesCode = static_cast<uint32_t>(seriesCode);
        slot_.phaseCount = phaseCount;
        CopyBounded(slot_.identity, kzbsim::IdentityFor(seriesCode).c_str());
        slot_.tcpSocket = static_cast<uint32_t>(-1);
        slot_.serialPort = INVALID_HANDLE_VALUE;
        if (GetParam() == Transport::Lan) {
            static int address = 10;
            std::string ip = TestIpAddress(TestGroup::Config, ++address);
            ASSERT_TRUE(sim_->ListenTcp(ip));
            slot_.interfaceType = InterfaceLan;
            CopyBounded(slot_.ipAddress, ip.c_str());
        } else {
            ASSERT_TRUE(sim_->OpenSerial(InstrumentComPort(TestGroup::Config)));
            slot_.interfaceType = InterfaceSerial;
            slot_.baudRate = 19200;
            CopyBounded(slot_.comPort, ProgramComPort(TestGroup::Config).c_str());
        }
    }

    // The sim's store filled from an object of distinct values, and that
    // object's class, names and values.
    std::unique_ptr<instrument_config> ConnectLoaded(int seriesCode, ConfigClass configClass)
    {
        Connect(seriesCode);
        names_ = ParamNameBlockForSeries(static_cast<uint32_t>(seriesCode));
        auto source = NewConfig(configClass);
        FillDistinctValues(*source, names_);
        LoadInstrument(*sim_, *source, configClass, names_, slot_.phaseCount);
        return source;
    }

    void TearDown() override
    {
        if (slot_.linkOpen) ControlLink(LinkClose, slot_);
        sim_.reset();
        SetTransferReplyTimeout(0);
    }

    // The slot with an address or a port where no instrument is.
    InstrumentSlot Unreachable() const
    {
        InstrumentSlot unreachable = slot_;
        if (GetParam() == Transport::Lan) {
            CopyBounded(unreachable.ipAddress, TestIpAddress(TestGroup::Config, 9).c_str());
            EXPECT_NE(std::string(unreachable.ipAddress), std::string(slot_.ipAddress));
        } else {
            CopyBounded(unreachable.comPort, "COM99");
        }
        return unreachable;
    }
    std::string LinkFailure(const InstrumentSlot& unreachable) const
    {
        return GetParam() == Transport::Lan ? "Failed to connect to IP address " + std::string(unreachable.ipAddress)
                                            : std::string("Unable to open port COM99");
    }

    // One message of a whole transfer, with its text.
    void ExpectOneTransferBox(const std::string& text)
    {
        ASSERT_EQ(boxes_.shown.size(), 1u);
        EXPECT_EQ(boxes_.shown[0].text, text);
        EXPECT_EQ(boxes_.shown[0].caption, "Read Instrument Setup");
        EXPECT_EQ(boxes_.shown[0].type, static_cast<unsigned>(MB_OK | MB_ICONEXCLAMATION));
    }

    std::unique_ptr<kzbsim::Instrument> sim_;
    InstrumentSlot slot_{};
    const char* const* names_ = nullptr;
    MessageBoxRecorder boxes_;
};


TEST_P(TransferTest, WholeReadAsksEveryNamedSettingAndFillsTheObject)
{
    auto source = ConnectLoaded(SeriesKzb68, ConfigKzb68);
    const std::string longText = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
    sim_->SetText(12, longText);
    DebugLines debug;

    kzb_cfg_68xx target;
    EXPECT_TRUE(target.ReadFromInstrument(slot_, true));
    EXPECT_TRUE(boxes_.shown.empty());
    EXPECT_FALSE(slot_.linkOpen);

    std::vector<std::string> commands = Commands();
    ASSERT_GE(commands.size(), 2u + 157u + 5u);
    EXPECT_EQ(commands[0], "SUSPEN,ON");
    EXPECT_EQ(commands[1], "*ESR?");
    EXPECT_EQ(Last(commands, 5), kFiveResumes);
    EXPECT_GE(sim_->ControlBytesReceived(), 2);  // after the open, and before suspending

    std::vector<std::string> expected;
    for (int id = 255; id >= 1; --id) {
        if (Named(names_, id)) expected.push_back("config," + std::to_string(id) + "?");
    }
    EXPECT_EQ(expected.size(), 157u);
    EXPECT_EQ(QueriesAsked(Commands()), expected);

    for (int id = 1; id <= 255; ++id) {
        if (!Named(names_, id) || id == 12) continue;
        SCOPED_TRACE(id);
        EXPECT_EQ(target.GetValueString(id), source->GetValueString(id));
        EXPECT_FALSE(target.IsModified(id));
    }
    EXPECT_EQ(target.GetValueString(12), longText.substr(0, 19));

    std::vector<std::string> steps = debug.With("Read::");
    ASSERT_EQ(steps.size(), 157u);
    EXPECT_EQ(steps.front(), "Read::VLO Adjust (219)\n");
    EXPECT_EQ(steps.back(), "Read::Mode (1)\n");
}

// A suspension status that comes after its try's time-out is read by the
// next try, and that try's own status follows it: neither may answer the
// first setting of the read, which would keep a status as its value.
TEST_P(TransferTest, LateSuspensionStatusIsNeverTakenForASetting)
{
    auto source = ConnectLoaded(SeriesKzb68, ConfigKzb68);
    auto asked = std::make_shared<int>(0);
    sim_->SetHandler([asked](const std::string& command) -> std::optional<std::string> {
        if (command != "*ESR?") return std::nullopt;
        // The first beyond the time-out below; the later tries' statuses
        // follow it at once, not a few milliseconds apart that a loaded
        // machine could stretch beyond the drain after the suspension.
        if (++*asked == 1) Sleep(1000);
        return std::string("0\r\n");
    });
    ASSERT_EQ(ControlLink(LinkOpen, slot_), 0);
    SetReplyTimeout(300, slot_);
    kzb_cfg_68xx target;
    EXPECT_TRUE(target.ReadFromInstrument(slot_, false));
    ControlLink(LinkClose, slot_);
    EXPECT_TRUE(boxes_.shown.empty());
    for (int id = 1; id <= 255; ++id) {
        if (!Named(names_, id)) continue;
        SCOPED_TRACE(id);
        EXPECT_EQ(target.GetValueString(id), source->GetValueString(id));
    }
}

TEST_P(TransferTest, ThirdFailedReadStopsTheWholeRead)
{
    auto source = ConnectLoaded(SeriesKzb68, ConfigKzb68);
    ScriptReplies(*sim_, {"config,200?"}, {{"config,150?", "abc"}, {"config,90?", "99"}});

    kzb_cfg_68xx target;
    EXPECT_FALSE(target.ReadFromInstrument(slot_, true));

    ASSERT_EQ(boxes_.shown.size(), 3u);
    const char* reading = "An error occurred reading the config from the instrument \n";
    EXPECT_EQ(boxes_.shown[0].text, std::string(reading) + "(Id:200 [Voltage Input] ret:0)");
    EXPECT_EQ(boxes_.shown[1].text, std::string(reading) + "(Id:150 [Computation] ret:65534)");
    EXPECT_EQ(boxes_.shown[2].text, std::string(reading) +
                                        "(Id:90 [Input Compensation] ret:99)\n"
                                        "Too many read errors, stopping instrument config read");
    for (const auto& box : boxes_.shown) {
        EXPECT_EQ(box.caption, "Read Instrument Setup");
        EXPECT_EQ(box.type, static_cast<unsigned>(MB_OK | MB_ICONEXCLAMATION));
    }

    std::vector<std::string> commands = Commands();
    EXPECT_EQ(Last(QueriesAsked(commands), 1), std::vector<std::string>{"config,90?"});
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "config,200?"), 3);
    EXPECT_EQ(Last(commands, 5), kFiveResumes);
    EXPECT_EQ(target.GetValueString(91), source->GetValueString(91));  // read before the stop
    EXPECT_EQ(target.GetValueString(89), "0");                       // never read
}

TEST_P(TransferTest, WholeWriteSendsOnlyWhatDiffers)
{
    auto config = ConnectLoaded(SeriesKzb68, ConfigKzb68);
    DebugLines debug;

    // Nothing modified and the instrument agrees: every named setting is
    // read and none written.
    config->WriteToInstrument(slot_, true);
    EXPECT_TRUE(boxes_.shown.empty());
    EXPECT_TRUE(WritesSent(Commands()).empty());
    EXPECT_EQ(QueriesAsked(Commands()).size(), 157u);
    EXPECT_EQ(debug.With("Read::").size(), 157u);
    EXPECT_TRUE(debug.With("Write::").empty());
    EXPECT_EQ(Last(Commands(), 5), kFiveResumes);

    // The instrument changed 13 behind our back; 3 and 126 were changed
    // here; 24 and 100 were changed to values outside their ranges.
    sim_->ClearReceived();
    sim_->SetInt(13, 0);
    int32_t one = 1, four = 4;
    config->SetValueFromInt(3, &one);
    config->SetValueFromText(126, "10.7");
    config->SetValueFromInt(24, &four);
    config->SetValueFromText(100, "1");
    config->WriteToInstrument(slot_, true);

    EXPECT_TRUE(boxes_.shown.empty());
    std::vector<std::string> writes = {"config,126,92", "config,13,5", "config,3,1"};
    EXPECT_EQ(WritesSent(Commands()), writes);
    EXPECT_EQ(sim_->Setting(13), "5");
    EXPECT_EQ(QueriesAsked(Commands()).size(), 157u - 4u);
    EXPECT_FALSE(config->IsModified(3));
    EXPECT_FALSE(config->IsModified(126));
    EXPECT_TRUE(config->IsModified(24));
    EXPECT_TRUE(config->IsModified(100));

    std::vector<std::string> steps = debug.With("Write::");
    std::vector<std::string> expectedSteps = {"Write::T Short (126)\n", "Write::Harmonic (100)\n",
                                              "Write::Voltage Input (24)\n", "Write::Speed (13)\n",
                                              "Write::Master/Slave (3)\n"};
    EXPECT_EQ(steps, expectedSteps);
    std::vector<std::string> refusals = debug.With("can only be set");
    std::vector<std::string> expectedRefusals = {
        "Harmonic (id:100 val:1) can only be set between 2 and 7.5e+03\n",
        "Voltage Input (id:24 val:4) can only be set between 0 and 3\n"};
    EXPECT_EQ(refusals, expectedRefusals);

    // A setting the instrument does not answer ends the write there: one
    // message, nothing below it read or written, the instrument resumed.
    sim_->ClearReceived();
    ScriptReplies(*sim_, {"config,200?"});
    config->WriteToInstrument(slot_, true);
    ExpectOneTransferBox("An error occurred writing the config to the instrument \n(Id:200 [Voltage Input] ret:0)");
    std::vector<std::string> commands = Commands();
    EXPECT_EQ(Last(QueriesAsked(commands), 1), std::vector<std::string>{"config,200?"});
    EXPECT_TRUE(WritesSent(commands).empty());
    EXPECT_EQ(Last(commands, 5), kFiveResumes);
    EXPECT_TRUE(config->IsModified(24));
}

// A whole write that reaches nothing says so once and leaves what it could
// not write marked modified, so that the next write sends it.
TEST_P(TransferTest, WholeWriteThatReachesNothingSaysSoOnceAndKeepsTheChanges)
{
    auto config = ConnectLoaded(SeriesKzb68, ConfigKzb68);
    auto modifiedCount = [&] {
        int count = 0;
        for (int id = 1; id <= 255; ++id) count += Named(names_, id) && config->IsModified(id) ? 1 : 0;
        return count;
    };
    // Every setting changed here, as a loaded configuration leaves them.
    for (int id = 1; id <= 255; ++id) config->GetParameter(id)->modified = 1;
    const int changed = modifiedCount();

    // The status query after a write gets no reply.
    ScriptReplies(*sim_, {"*esr?"});
    config->WriteToInstrument(slot_, true);
    ExpectOneTransferBox("An error occurred writing the config to the instrument \n(Id:219 [VLO Adjust] ret:0)");
    EXPECT_EQ(WritesSent(Commands()).size(), 1u);
    EXPECT_EQ(Last(Commands(), 5), kFiveResumes);
    EXPECT_EQ(modifiedCount(), changed);

    // The link cannot be opened: one message, nothing sent, nothing cleared.
    boxes_.shown.clear();
    sim_->ClearReceived();
    InstrumentSlot unreachable = Unreachable();
    config->WriteToInstrument(unreachable, true);
    ExpectOneTransferBox(LinkFailure(unreachable));
    EXPECT_EQ(modifiedCount(), changed);
    EXPECT_TRUE(sim_->Commands().empty());

    // Answered again, the next write sends them all.
    boxes_.shown.clear();
    ScriptReplies(*sim_, {});
    config->WriteToInstrument(slot_, true);
    EXPECT_TRUE(boxes_.shown.empty());
    EXPECT_EQ(modifiedCount(), 0);
}

// A saved configuration may hold a text that would change the command it
// goes out in: the load keeps it, and the write sends nothing of it, says
// which settings and why, and sends the rest.
TEST_P(TransferTest, WholeWriteRefusesATextThatWouldChangeTheCommand)
{
    auto source = ConnectLoaded(SeriesKzb68, ConfigKzb68);
    source->SetValueFromText(85, "1;progra,recall,0");
    source->SetValueFromText(95, "0.5\t2");
    std::stringstream saved;
    int32_t model = SeriesKzb68, shunt = 0;
    source->SaveToStream(saved, &model, &shunt);
    kzb_cfg_68xx config;
    ASSERT_TRUE(config.LoadFromStream(saved, nullptr, &model, &shunt, true));
    EXPECT_EQ(config.GetValueString(85), "1;progra,recall,0");
    EXPECT_EQ(config.GetValueString(95), "0.5\t2");

    EXPECT_TRUE(config.WriteToInstrument(slot_, true));
    ExpectOneTransferBox(
        "These settings were not sent to the instrument: their texts hold a ',', a ';' or a control character, "
        "which would change the command.\n\n" +
        std::string(names_[95]) + " (95): \"0.5?2\"\n" + names_[85] +
        " (85): \"1;progra,recall,0\"\n\nType other values into them on their pages of the configuration panel.");
    const std::vector<std::string> commands = Commands();
    for (const std::string& command : commands) {
        EXPECT_EQ(command.rfind("config,85,", 0), std::string::npos) << command;
        EXPECT_EQ(command.rfind("config,95,", 0), std::string::npos) << command;
        EXPECT_EQ(command.find("progra"), std::string::npos) << command;
    }
    EXPECT_EQ(Last(commands, 5), kFiveResumes);
    // Every other setting went out and is written.
    const std::vector<std::string> writes = WritesSent(commands);
    for (int id = 1; id <= 255; ++id) {
        if (!Named(names_, id)) continue;
        const bool refused = id == 85 || id == 95;
        const std::string prefix = "config," + std::to_string(id) + ",";
        EXPECT_NE(std::any_of(writes.begin(), writes.end(), [&](const std::string& w) { return w.rfind(prefix, 0) == 0; }),
                  refused)
            << id;
        EXPECT_EQ(config.IsModified(id), refused) << id;
    }
}

// A setting the dual-screen series does not answer is a failure as for
// every other series: told, counted, and the value it had kept.
TEST_P(TransferTest, DualScreenReadsThatFailAreFailures)
{
    auto source = ConnectLoaded(SeriesKzb64, ConfigKzb64);
    ScriptReplies(*sim_, {"config,82?", "config,12?"});

    kzb_cfg_64xx target;
    int32_t two = 2;
    target.SetValueFromInt(82, &two);
    EXPECT_TRUE(target.ReadFromInstrument(slot_, true));

    ASSERT_EQ(boxes_.shown.size(), 2u);
    EXPECT_NE(boxes_.shown[0].text.find("(Id:82 [Wiring] ret:0)"), std::string::npos) << boxes_.shown[0].text;
    EXPECT_NE(boxes_.shown[1].text.find("(Id:12 [Window] ret:0)"), std::string::npos) << boxes_.shown[1].text;
    EXPECT_EQ(target.GetValueString(82), "2");
    EXPECT_EQ(target.GetValueString(1), source->GetValueString(1));
    EXPECT_EQ(Last(QueriesAsked(Commands()), 1), std::vector<std::string>{"config,1?"});

    // A parameter the series defines under the name "Unused" takes no part
    // in a whole write, modified or not.
    ScriptReplies(*sim_, {});
    sim_->ClearReceived();
    boxes_.shown.clear();
    int32_t one = 1;
    target.SetValueFromInt(98, &one);
    target.WriteToInstrument(slot_, true);
    EXPECT_TRUE(boxes_.shown.empty());
    for (const std::string& command : Commands()) EXPECT_EQ(command.rfind("config,98", 0), std::string::npos);
    EXPECT_TRUE(target.IsModified(98));
}

// A setting whose read fails keeps the value held before, text or number.
// What the instrument holds is then not known, so a whole write does not
// send it until the operator changes it: showing it again (a page stores a
// field's text back) changes nothing.
TEST_P(TransferTest, AFailedReadNeverBecomesAValue)
{
    auto source = ConnectLoaded(SeriesKzb68, ConfigKzb68);
    kzb_cfg_68xx target;
    target.SetValueFromText(126, "10");   // T Short
    target.SetValueFromText(12, "7.5");   // Window
    const int32_t one = 1;
    target.SetValueFromInt(13, &one);     // Speed
    for (int id : {126, 13, 12}) target.GetParameter(id)->modified = 0;
    ScriptReplies(*sim_, {"config,126?", "config,13?", "config,12?"});
    EXPECT_FALSE(target.ReadFromInstrument(slot_, true));
    EXPECT_EQ(boxes_.shown.size(), 3u);
    EXPECT_EQ(target.GetValueString(126), "10");
    EXPECT_EQ(target.GetValueString(12), "7.5");
    EXPECT_EQ(target.GetValueString(13), "1");
    EXPECT_EQ(target.GetValueString(14), source->GetValueString(14));  // read before the stop

    const auto sentFor = [](const std::vector<std::string>& commands, int id) {
        std::vector<std::string> sent;
        for (const std::string& write : WritesSent(commands))
            if (write.rfind("config," + std::to_string(id) + ",", 0) == 0) sent.push_back(write);
        return sent;
    };
    ScriptReplies(*sim_, {});
    boxes_.shown.clear();
    sim_->ClearReceived();
    target.SetValueFromText(12, "7.5");
    target.WriteToInstrument(slot_, true);
    EXPECT_TRUE(boxes_.shown.empty()) << boxes_.shown[0].text;
    for (int id : {126, 13, 12}) EXPECT_TRUE(sentFor(Commands(), id).empty()) << id;
    EXPECT_EQ(sim_->Setting(12), source->GetValueString(12));

    // Changed by the operator, they go out.
    sim_->ClearReceived();
    target.SetValueFromText(12, "250");
    target.SetValueFromText(126, "10.7");
    const int32_t two = 2;
    target.SetValueFromInt(13, &two);
    target.WriteToInstrument(slot_, true);
    const std::vector<std::string> commands = Commands();
    EXPECT_EQ(sentFor(commands, 126), std::vector<std::string>{"config,126,92"});
    EXPECT_EQ(sentFor(commands, 13), std::vector<std::string>{"config,13,2"});
    EXPECT_EQ(sentFor(commands, 12), std::vector<std::string>{"config,12,250"});
}

// The Frequency Lock takes the Frequency with it, but not one whose read
// failed: the lock goes out, and the instrument keeps its own Frequency.
TEST_P(TransferTest, TheFrequencyLockTakesNoFrequencyWhoseReadFailed)
{
    auto source = ConnectLoaded(SeriesKzb68, ConfigKzb68);
    kzb_cfg_68xx target;
    ScriptReplies(*sim_, {"config,48?"});
    EXPECT_TRUE(target.ReadFromInstrument(slot_, true));
    ASSERT_EQ(boxes_.shown.size(), 1u);

    ScriptReplies(*sim_, {});
    boxes_.shown.clear();
    sim_->ClearReceived();
    const int32_t dynamic = 2;
    target.SetValueFromInt(7, &dynamic);
    target.WriteToInstrument(slot_, true);
    EXPECT_TRUE(boxes_.shown.empty()) << boxes_.shown[0].text;
    EXPECT_EQ(WritesSent(Commands()), std::vector<std::string>{"config,7,2"});
    EXPECT_EQ(sim_->Setting(48), source->GetValueString(48));
}

// A whole read whose link cannot be opened says so once and sends nothing.
TEST_P(TransferTest, WholeReadThatReachesNothingSaysSoOnce)
{
    ConnectLoaded(SeriesKzb68, ConfigKzb68);
    InstrumentSlot unreachable = Unreachable();
    kzb_cfg_68xx target;
    EXPECT_FALSE(target.ReadFromInstrument(unreachable, true));
    ExpectOneTransferBox(LinkFailure(unreachable));
    EXPECT_FALSE(unreachable.linkOpen);
    EXPECT_TRUE(sim_->Commands().empty());
}

INSTANTIATE_TEST_SUITE_P(Transports, TransferTest, testing::Values(Transport::Lan, Transport::Com),
                         [](const testing::TestParamInfo<Transport>& info) {
                             return info.param == Transport::Lan ? "Lan" : "Com";
                         });

// Single transfers: the link state they leave and the codes on the wire.
using SingleTransferTest = TransferTest;

TEST_P(SingleTransferTest, WriteTranslatesAndLeavesTheLinkAsItFoundIt)
{
    Connect(SeriesKzb68);
    kzb_cfg_68xx config;
    int32_t seven = 7, one = 1, four = 4;
    config.SetValueFromInt(1, &seven);
    EXPECT_TRUE(config.WriteParameter(1, slot_, false));
    EXPECT_FALSE(slot_.linkOpen);
    EXPECT_FALSE(config.IsModified(1));

    config.SetValueFromText(48, "50.5");
    config.SetValueFromInt(7, &one);
    ASSERT_EQ(ControlLink(LinkOpen, slot_), 0);
    EXPECT_TRUE(config.WriteParameter(7, slot_, true));
    EXPECT_TRUE(slot_.linkOpen);
    EXPECT_FALSE(config.IsModified(48));
    ControlLink(LinkClose, slot_);

    config.SetValueFromInt(24, &four);  // above the maximum 3
    EXPECT_FALSE(config.WriteParameter(24, slot_, false));
    EXPECT_FALSE(slot_.linkOpen);
    EXPECT_TRUE(config.IsModified(24));
    EXPECT_FALSE(config.WriteParameter(256, slot_, false));
    EXPECT_FALSE(config.WriteParameter(600, slot_, false));

    std::vector<std::string> expected = {"config,1,8", "*esr?",         "config,7,1", "*esr?",
                                         "config,48,50.5", "*esr?"};
    EXPECT_EQ(sim_->Commands(), expected);
    EXPECT_EQ(sim_->Setting(1), "8");
}

// A write that gets no status reply, or whose link cannot be opened, throws
// its setting's number (as a read that gets no reply does) and stays
// modified.
TEST_P(SingleTransferTest, WriteThatReachesNothingThrowsAndStaysModified)
{
    Connect(SeriesKzb68);
    kzb_cfg_68xx config;
    int32_t two = 2;
    config.SetValueFromInt(1, &two);
    ScriptReplies(*sim_, {"*esr?"});
    struct Way {
        const char* name;
        bool linkOpen;  // opened by the caller, else by the write
        bool gone;      // no instrument at all
    };
    for (const Way& way : {Way{"silent", false, false}, Way{"silent, link open", true, false}, Way{"gone", false, true}}) {
        SCOPED_TRACE(way.name);
        if (way.gone) sim_.reset();
        if (way.linkOpen) {
            ASSERT_EQ(ControlLink(LinkOpen, slot_), 0);
        }
        try {
            config.WriteParameter(1, slot_, way.linkOpen);
            ADD_FAILURE() << "no code thrown";
        } catch (int code) {
            EXPECT_EQ(code, 1);
        }
        EXPECT_TRUE(config.IsModified(1));
        EXPECT_EQ(slot_.linkOpen != 0, way.linkOpen);
        ControlLink(LinkClose, slot_);
    }
}

TEST_P(SingleTransferTest, ReadTranslatesIntoTheTarget)
{
    Connect(SeriesKzb68);
    sim_->SetInt(1, 8);
    sim_->SetInt(24, 3);
    sim_->SetText(126, "92");
    DebugLines debug;
    kzb_cfg_68xx config;

    config.ReadParameter(1, slot_, false, nullptr);
    EXPECT_EQ(config.GetValueString(1), "7");
    EXPECT_FALSE(config.IsModified(1));
    EXPECT_FALSE(slot_.linkOpen);

    ConfigParameter copy = *config.GetParameter(24);
    config.ReadParameter(24, slot_, false, &copy);
    EXPECT_EQ(copy.value, 1);
    EXPECT_EQ(config.GetValueString(24), "0");

    config.ReadParameter(126, slot_, false, nullptr);  // texts are taken as they come
    EXPECT_EQ(config.GetValueString(126), "92");
    std::vector<std::string> traces = {"Fluctuating Harmonics\n", "External Attenuator\n", "92\n"};
    EXPECT_EQ(debug.With("\n"), traces);

    // A failed read passes its code on and closes the link it opened.
    ScriptReplies(*sim_, {}, {{"config,3?", "abc"}});
    try {
        config.ReadParameter(3, slot_, false, nullptr);
        ADD_FAILURE() << "no code thrown";
    } catch (int code) {
        EXPECT_EQ(code, 3 - 2 * 65536);
    }
    EXPECT_FALSE(slot_.linkOpen);
}

TEST_P(SingleTransferTest, SuspensionRetriesAndSeriesWithoutNames)
{
    auto config = ConnectLoaded(SeriesKzb68, ConfigKzb68);
    ScriptReplies(*sim_, {}, {{"*ESR?", "1"}});
    EXPECT_TRUE(config->ReadFromInstrument(slot_, true));
    std::vector<std::string> commands = Commands();
    ASSERT_GE(commands.size(), 10u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(commands[2 * i], "SUSPEN,ON");
        EXPECT_EQ(commands[2 * i + 1], "*ESR?");
    }
    EXPECT_EQ(commands[10], "config,219?");

    // No name block: nothing is sent, not even the link opened.
    sim_->ClearReceived();
    int connections = sim_->ConnectionsAccepted();
    slot_.seriesCode = SeriesUnknown;
    EXPECT_FALSE(config->ReadFromInstrument(slot_, true));
    config->WriteToInstrument(slot_, true);
    EXPECT_EQ(sim_->ConnectionsAccepted(), connections);
    EXPECT_TRUE(sim_->Commands().empty());
}

INSTANTIATE_TEST_SUITE_P(Lan, SingleTransferTest, testing::Values(Transport::Lan),
                         [](const testing::TestParamInfo<Transport>&) { return std::string("Lan"); });

// A whole transfer's error box stands over the window the transfer was
// started from, so that window takes no second command while the box waits.
using TransferBoxOwnerTest = TransferTest;

TEST_P(TransferBoxOwnerTest, ErrorBoxesBelongToTheCallingThreadsActiveWindow)
{
    auto config = ConnectLoaded(SeriesKzb68, ConfigKzb68);
    ScriptReplies(*sim_, {"config,200?"});
    {
        ActiveTestWindow window;
        ASSERT_EQ(GetActiveWindow(), window.Handle());
        EXPECT_TRUE(config->ReadFromInstrument(slot_, true));
        // The write does not send what the read could not read: a setting
        // read well fails it.
        ScriptReplies(*sim_, {"config,201?"});
        config->WriteToInstrument(slot_, true);
        ASSERT_EQ(boxes_.shown.size(), 2u);
        EXPECT_NE(boxes_.shown[1].text.find("writing"), std::string::npos);
        for (const auto& box : boxes_.shown) EXPECT_EQ(box.owner, window.Handle()) << box.text;
    }
    // A thread without windows has nothing to put its box over.
    std::thread([&] { config->ReadFromInstrument(slot_, true); }).join();
    ASSERT_EQ(boxes_.shown.size(), 3u);
    EXPECT_EQ(boxes_.shown[2].owner, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Lan, TransferBoxOwnerTest, testing::Values(Transport::Lan),
                         [](const testing::TestParamInfo<Transport>&) { return std::string("Lan"); });

}  // namespace

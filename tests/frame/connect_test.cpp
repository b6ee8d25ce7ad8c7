// Identifying and connecting instruments, and the screen-group switch.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "connect_fixture.h"
#include "link/connection.h"

namespace {

using Texts = std::vector<std::string>;

// The number after the comma is not passed through as it stands: 6 gives 2, while 4 gives 4 and 1
// gives 0. A reply with no comma, nothing after it, or text that is no number gives 0, the same as
// an explicit "V1.23,0".
TEST(Identification, CurrentOptionFromVersionReply)
{
    struct Case {
        const char* reply;
        uint32_t option;
    };
    for (const Case& c : {Case{"1,6", 2}, Case{"1,4", 4}, Case{"1,1", 0}, Case{"1,2", 2}, Case{"V1.23,0", 0},
                          Case{"no comma", 0}, Case{"1,", 0}, Case{"1,junk", 0}})
        EXPECT_EQ(CurrentOptionFromVersion(c.reply), c.option) << c.reply;
}

// The match needs the maker's name with its comma, 11 characters in all, and the message carries
// whatever follows them. "QUORVANTEN," therefore still counts and leaves nothing after the dash,
// while "QUORVANTE" and an empty reply get the general text.
TEST(Identification, FailureTextNamesAnInstrumentOfTheMaker)
{
    EXPECT_EQ(ConnectionFailureText("QUORVANTEN,WQS5135,1,2"), "Incorrect Instrument Connected - WQS5135,1,2");
    EXPECT_EQ(ConnectionFailureText("QUORVANTEN,"), "Incorrect Instrument Connected - ");
    EXPECT_EQ(ConnectionFailureText("QUORVANTE"), "The connection failed");
    EXPECT_EQ(ConnectionFailureText(""), "The connection failed");
}

class ConnectTest : public ConnectFixture {
protected:
    // A test-mode slot (a copy, as the connection dialog's Test uses).
    std::unique_ptr<InstrumentSlot> test_ = std::make_unique<InstrumentSlot>();
};

// A test-mode connect identifies the instrument, fills the slot it was given, reports in one box
// and closes the link before it returns.
TEST_F(ConnectTest, TestModeReportsTheReplyAndFillsTheIdentityFields)
{
    kzbsim::Instrument& sim = AddInstrument(-1, 5, false);
    sim.SetVersionReply("1,6");
    PointSlotAtLan(*test_, ips_[0]);
    ScriptedBoxes boxes;
    EXPECT_TRUE(ConnectInstrument(nullptr, 0, true, *test_));

    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "The connection was successful\n" + sim.Identity());
    EXPECT_EQ(boxes.shown[0].caption, "Test Connection");
    EXPECT_EQ(boxes.shown[0].type, static_cast<UINT>(MB_ICONINFORMATION));
    EXPECT_EQ(test_->seriesCode, static_cast<uint32_t>(SeriesKzb68));
    EXPECT_EQ(std::string(test_->identity), sim.Identity());
    // The reply "1,6" set above yields 2, by the same rule as in the table of version replies.
    EXPECT_EQ(test_->currentOption, 2u);
    EXPECT_EQ(test_->phaseCount, 3);  // KZB6831
    EXPECT_EQ(test_->linkOpen, 0);
    // Test mode ends after "version?". The "STOP" and the reading of settings that follow in
    // connect mode must not reach the instrument here.
    EXPECT_EQ(sim.Commands(), (Texts{"*IDN?", "version?"}));
    EXPECT_EQ(SlotConfigs[0], &Kzb68xxConfigs[0]) << "a test changes no configuration object";
}

TEST_F(ConnectTest, AnInstrumentThatNeedsTwoTriesAnswersTheSecond)
{
    kzbsim::Instrument& sim = AddInstrument(-1, 4, false);
    int asked = 0;
    sim.SetHandler([&](const std::string& command) -> std::optional<std::string> {
        // The counter moves only on "*IDN?", because the comparison comes first. Only the first
        // identification gets an empty line; returning nullopt leaves the command to the
        // simulator's own answer.
        if (command == "*IDN?" && asked++ == 0) return std::string("\r\n");
        return std::nullopt;
    });
    PointSlotAtLan(*test_, ips_[0]);
    ScriptedBoxes boxes;
    EXPECT_TRUE(ConnectInstrument(nullptr, 0, true, *test_));
    // One control byte goes out before the first try and one after the failed try, so each "*IDN?"
    // here has one in front. After the good reply "version?" follows without another.
    EXPECT_EQ(WithoutNuls(sim.Received()), "\x14*IDN?\n\x14*IDN?\nversion?\n");
}

// An identity that comes slower than a try (once, or every time, so that
// the answer of a later try is still on its way when "version?" is asked),
// or is longer than the reply buffer, never answers "version?": over either
// link the current option is the instrument's own.
class IdentifyOverEitherLink : public ConnectTest, public ::testing::WithParamInterface<bool> {
protected:
    bool Lan() const { return GetParam(); }
};

TEST_P(IdentifyOverEitherLink, SlowOrLongIdentityLeavesVersionItsOwnAnswer)
{
    if (!Lan() && ProgramComPort(TestGroup::Frame).empty()) GTEST_SKIP() << "no COM port pair";
    // The late cases differ in how many "*IDN?" replies are delayed. The long case delays none,
    // but its 150 extra characters overrun the identity buffer, and that remainder must not be
    // taken for the version reply.
    const struct {
        const char* what;
        std::string identity;
        int lateTimes;  // -1: never late; 0: every time
    } cases[] = {
        {"slower than a try", kzbsim::IdentityFor(SeriesKzb68), 1},
        {"slower than every try", kzbsim::IdentityFor(SeriesKzb68), 0},
        {"longer than the buffer", kzbsim::IdentityFor(SeriesKzb68) + "," + std::string(150, 'V'), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kzbsim::Instrument sim(SeriesKzb68);
        sim.SetIdentity(c.identity);
        // The option is 2 because text without a number after its comma gives 0, so a leftover
        // piece of identity read in place of this reply would show up as a wrong option.
        sim.SetVersionReply("V1.23,2");
        if (c.lateTimes >= 0) {
            // At 700 ms the reply to the first try arrives about 200 ms into the second. The limit
            // below ties the delay to "*IDN?", so "version?" itself is answered on time.
            sim.SetFault(kzbsim::Fault::Late, 700);  // a try waits 500 ms
            sim.LimitFault("*IDN?", c.lateTimes);
        }
        if (Lan()) {
            const std::string ip = NextFrameAddress();
            ASSERT_TRUE(sim.ListenTcp(ip));
            PointSlotAtLan(*test_, ip);
        } else {
            ASSERT_TRUE(sim.OpenSerial(InstrumentComPort(TestGroup::Frame)));
            // The slot is shared by the cases of the loop, so what the previous connect left in it
            // is cleared before the serial fields are set.
            ResetSlot(*test_);
            test_->interfaceType = InterfaceUsb;
            test_->baudRate = 19200;
            CopyBounded(test_->comPort, ProgramComPort(TestGroup::Frame).c_str());
        }
        ScriptedBoxes boxes;
        EXPECT_TRUE(ConnectInstrument(nullptr, 0, true, *test_));
        // The slot keeps at most kIdentitySize - 1 characters, leaving room for the terminating
        // NUL. For an identity that fits, substr returns the whole text.
        EXPECT_EQ(std::string(test_->identity), c.identity.substr(0, kIdentitySize - 1));
        EXPECT_EQ(test_->currentOption, 2u);
    }
}

INSTANTIATE_TEST_SUITE_P(Links, IdentifyOverEitherLink, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Lan" : "Com"; });

TEST_F(ConnectTest, EachFailureIsReportedWithItsText)
{
    // Test mode and connect mode report differently: with the wrong family, another maker or
    // silence, connect mode fails without a box, and only the unknown model is reported in both.
    struct Case {
        const char* name;
        std::string identity;  // empty: the instrument stays silent
        Texts testBoxes;
        Texts connectBoxes;
    };
    // This identity has the right family but no known series, so test mode shows two boxes. The
    // second holds the identity from position 11 on, just past "QUORVANTEN,".
    const std::string unknown = kzbsim::IdentityFor(99);  // "QUORVANTEN,KZB9931,..."
    const Case cases[] = {
        {"other family", "QUORVANTEN,WQS5135,1,2", {"Incorrect Instrument Connected - WQS5135,1,2"}, {}},
        {"unknown series",
         unknown,
         {"Error: The connected KZB Model is unknown", "Incorrect Instrument Connected - " + unknown.substr(11)},
         {"Error: The connected KZB Model is unknown"}},
        {"other maker", "ACME,METER,1", {"The connection failed"}, {}},
        {"silent", "", {"The connection failed"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kzbsim::Instrument& sim = AddInstrument(-1, 5, false);
        if (c.identity.empty())
            sim.SetFault(kzbsim::Fault::Silent);
        else
            sim.SetIdentity(c.identity);
        // Both modes run against the same simulator, so the command and byte counts checked after
        // this loop are sums over two connects.
        for (bool test : {true, false}) {
            PointSlotAtLan(*test_, ips_.back());
            ScriptedBoxes boxes;
            EXPECT_FALSE(ConnectInstrument(nullptr, 0, test, *test_));
            EXPECT_EQ(boxes.Texts("Test Connection"), test ? c.testBoxes : c.connectBoxes) << test;
            EXPECT_EQ(test_->identity[0], '\0');
            EXPECT_EQ(test_->linkOpen, 0);
        }
        // Five tries, each followed by the control byte, unless the reply
        // named the family.
        const int tries = c.identity.rfind("QUORVANTEN,KZB", 0) == 0 ? 1 : 5;
        // Only "*IDN?" is sent when identification fails, so five tries make 10 commands over the
        // two connects, and a single try makes 2. Asking "version?" as well would break the count.
        EXPECT_EQ(sim.Commands().size(), static_cast<size_t>(2 * tries));
        // Each connect sends one byte at the start and one after each failed try: 2 * (1 + 5) =
        // 12. When the first reply names the family there is only the starting byte, 2 in all.
        const int controlBytes = tries == 1 ? 2 : 2 * (1 + tries);
        // The last control byte has no reply to wait for, so it may still be on its way when
        // ConnectInstrument returns. The loop allows up to 100 * 20 ms, about two seconds, before
        // the count is compared.
        for (int i = 0; i < 100 && sim.ControlBytesReceived() < controlBytes; ++i) Sleep(20);
        EXPECT_EQ(sim.ControlBytesReceived(), controlBytes);
    }
}

// An open failure is reported in connect mode too, as the first call shows, and under the same
// "Test Connection" caption.
TEST_F(ConnectTest, APortThatCannotBeOpenedIsNamed)
{
    ScriptedBoxes boxes;
    const std::string nobody = NextFrameAddress();  // nothing listens there
    PointSlotAtLan(*test_, nobody);
    EXPECT_FALSE(ConnectInstrument(nullptr, 0, false, *test_));
    ResetSlot(*test_);
    test_->interfaceType = InterfaceUsb;
    test_->baudRate = 19200;
    CopyBounded(test_->comPort, "COM99");
    EXPECT_FALSE(ConnectInstrument(nullptr, 0, true, *test_));
    ResetSlot(*test_);
    EXPECT_FALSE(ConnectInstrument(nullptr, 0, true, *test_)) << "no interface";

    // Three connects fail but only two boxes appear: a slot without an interface type is refused
    // without a message.
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text, "Failed to connect to IP address " + nobody);
    EXPECT_EQ(boxes.shown[1].text, "Unable to open port COM99");
    for (const auto& shown : boxes.shown) {
        EXPECT_EQ(shown.caption, "Test Connection");
        EXPECT_EQ(shown.type, static_cast<UINT>(MB_ICONINFORMATION));
    }
}

// Connect mode: the series chooses the slot's object, which then holds what
// the instrument holds.
TEST_F(ConnectTest, EachSeriesGetsItsObjectFilledFromTheInstrument)
{
    struct Case {
        int series;
        int slot;
        instrument_config* object;
    };
    // The index into each array is the slot number. Series 62 and 63 share one array, and so do 61
    // and 8, so two instruments of such a pair are kept apart by their slots alone.
    const Case cases[] = {
        {SeriesKzb68, 0, &Kzb68xxConfigs[0]}, {SeriesKzb65, 1, &Kzb65xxConfigs[1]},
        {SeriesKzb62, 2, &Kzb62xxConfigs[2]}, {SeriesKzb63, 3, &Kzb62xxConfigs[3]},
        {SeriesKzb61, 0, &Kzb61xxConfigs[0]}, {SeriesKzb8, 1, &Kzb61xxConfigs[1]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.series);
        kzbsim::Instrument& sim = AddInstrument(c.slot, c.series, false);
        // The instrument holds something other than the object's defaults.
        const std::string window = c.object->GetValueString(12) == "2.5" ? "1.5" : "2.5";
        sim.LoadCompleteConfiguration();
        // The change comes after the load and before the state is kept as the default, so the
        // default program carries the new value as well.
        sim.SetGroupSetting(1, 12, window);
        sim.KeepAsDefaultConfiguration();

        ScriptedBoxes boxes;
        EXPECT_TRUE(ConnectInstrument(nullptr, c.slot, false, InstrumentSlots[c.slot]));
        // The message after << is evaluated only when the expectation fails, so shown[0] is not
        // touched while the list is empty.
        EXPECT_TRUE(boxes.shown.empty()) << boxes.shown[0].text;
        EXPECT_EQ(SlotConfigs[c.slot], c.object);
        EXPECT_EQ(c.object->GetValueString(12), window);
        const Texts commands = sim.Commands();
        // This guards the begin() + 3 range below and also demands at least one command after
        // "STOP", since the settings still have to be read.
        ASSERT_GE(commands.size(), 4u);
        EXPECT_EQ(Texts(commands.begin(), commands.begin() + 3), (Texts{"*IDN?", "version?", "STOP"}));
        // rfind with position 0 is a prefix test. It fixes where the control bytes go: before
        // "*IDN?" and before "STOP", but not before "version?".
        EXPECT_EQ(WithoutNuls(sim.Received()).rfind("\x14*IDN?\nversion?\n\x14STOP\n", 0), 0u);
        EXPECT_EQ(InstrumentSlots[c.slot].linkOpen, 0);
    }
}

// A dual-screen slot owns two neighbouring objects, at 2 * slot and 2 * slot + 1, so slot 2 uses 4
// and 5. The groups are read in order, which leaves the slot pointing at the second.
TEST_F(ConnectTest, DualScreenInstrumentFillsOneObjectPerScreenGroup)
{
    kzbsim::Instrument& sim = AddInstrument(2, SeriesKzb64, false);
    sim.LoadCompleteConfiguration();
    sim.SetGroupSetting(1, 12, "1.5");
    sim.SetGroupSetting(2, 12, "3.5");
    sim.KeepAsDefaultConfiguration();
    // The current slot deliberately differs from the one being connected: a connect that went by
    // CurrentSlotIndex would fill objects 0 and 1 instead of 4 and 5.
    CurrentSlotIndex = 0;

    ScriptedBoxes boxes;
    EXPECT_TRUE(ConnectInstrument(nullptr, 2, false, InstrumentSlots[2]));
    EXPECT_EQ(Kzb64xxConfigs[4].GetValueString(12), "1.5");
    EXPECT_EQ(Kzb64xxConfigs[5].GetValueString(12), "3.5");
    EXPECT_EQ(SlotConfigs[2], &Kzb64xxConfigs[5]);

    const Texts commands = sim.Commands();
    std::vector<size_t> at;
    for (const char* marker : {"GROUP,1", "GROUP,2"})
        at.push_back(static_cast<size_t>(std::find(commands.begin(), commands.end(), marker) - commands.begin()));
    // Index 3 puts "GROUP,1" directly after "*IDN?", "version?" and "STOP". A marker that was not
    // found would have the index commands.size(), which the next check rules out for "GROUP,2".
    ASSERT_EQ(at[0], 3u);
    ASSERT_LT(at[1], commands.size());
    EXPECT_EQ(commands[at[1] + 1], "STOP");
    // One "STOP" comes before the first group is chosen and one after the switch to the second.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "STOP"), 2);
}

TEST_F(ConnectTest, FailedReadOffersTheDefaultProgramUntilDeclined)
{
    // Each answer gets a new simulator on slot 1. No makes the connect fail with nothing recalled;
    // Yes recalls the default program once, and the repeated read then succeeds without a second
    // question.
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
        kzbsim::Instrument& sim = AddInstrument(1, SeriesKzb68);
        sim.ClearSettings();  // every read fails until the default program is back
        ScriptedBoxes boxes;
        boxes.answers = {{"Connection Diagnosis", answer}};
        EXPECT_EQ(ConnectInstrument(nullptr, 1, false, InstrumentSlots[1]), answer == IDYES);
        ASSERT_EQ(boxes.Texts("Connection Diagnosis"),
                  Texts{"Would you like to reset the instrument configuration to default?\n"
                        "(This may fix connection issues)"});
        const Texts commands = sim.Commands();
        EXPECT_EQ(std::count(commands.begin(), commands.end(), "progra,recall,0"), answer == IDYES ? 1 : 0);
        EXPECT_EQ(InstrumentSlots[1].linkOpen, 0);
    }
}

// Group 1 reads well, group 2 fails, and the user accepts the reset. The retry has to send
// "GROUP,2" again before reading, or group 1's settings could end up in the second group's object.
TEST_F(ConnectTest, ResetAfterAFailedSecondGroupReadChoosesTheGroupAgain)
{
    kzbsim::Instrument& sim = AddInstrument(1, SeriesKzb64);
    // Group 2's settings cannot be read until the default program is back.
    struct State {
        bool inGroup2 = false;
        bool recalled = false;
    };
    // The handler holds its own share of the state, so the flags live as long as the simulator can
    // call it, even after this function's locals are gone.
    auto state = std::make_shared<State>();
    sim.SetHandler([state](const std::string& command) -> std::optional<std::string> {
        if (command == "GROUP,1") state->inGroup2 = false;
        if (command == "GROUP,2") state->inGroup2 = true;
        if (command == "progra,recall,0") state->recalled = true;
        // Only setting queries are spoiled, and only in group 2 before the recall. The prefix is
        // tested before back(), so back() is not called on an empty command.
        if (state->inGroup2 && !state->recalled && command.rfind("config,", 0) == 0 && command.back() == '?')
            return std::string("\r\n");
        return std::nullopt;
    });
    ScriptedBoxes boxes;
    boxes.answers = {{"Connection Diagnosis", IDYES}};
    EXPECT_TRUE(ConnectInstrument(nullptr, 1, false, InstrumentSlots[1]));
    EXPECT_EQ(boxes.Texts("Connection Diagnosis").size(), 1u);
    EXPECT_EQ(SlotConfigs[1], &Kzb64xxConfigs[3]);

    const Texts commands = sim.Commands();
    auto recall = std::find(commands.begin(), commands.end(), "progra,recall,0");
    ASSERT_NE(recall, commands.end());
    // The search starts at the recall, because the failed first attempt already sent a "GROUP,2"
    // that would otherwise satisfy it.
    auto group2 = std::find(recall, commands.end(), "GROUP,2");
    ASSERT_NE(group2, commands.end()) << "the reset may leave the instrument on group 1";
    ASSERT_NE(group2 + 1, commands.end());
    EXPECT_EQ(*(group2 + 1), "STOP");
    // At least one "config," command must follow the repeated group choice, which shows that the
    // group's settings were really read again.
    EXPECT_GT(std::count_if(group2, commands.end(), [](const std::string& c) { return c.rfind("config,", 0) == 0; }), 0);
}

TEST_F(ConnectTest, ScreenGroupSwitchTellsOnlyAConnectedInstrument)
{
    kzbsim::Instrument& sim = AddInstrument(1, SeriesKzb64, false);
    // No connect runs in this test, so the series that decides whether groups apply is set by
    // hand.
    InstrumentSlots[1].seriesCode = SeriesKzb64;
    // The group argument counts from 0, so slot 1 with group 1 selects object 2 * 1 + 1 = 3. With
    // connected still unset, the switch changes the pointer and sends nothing.
    SelectScreenGroup(1, 1, false, false);
    EXPECT_EQ(SlotConfigs[1], &Kzb64xxConfigs[3]);
    EXPECT_TRUE(sim.Commands().empty());

    InstrumentSlots[1].connected = 1;
    SelectScreenGroup(1, 0, false, false);
    EXPECT_EQ(SlotConfigs[1], &Kzb64xxConfigs[2]);
    // On the wire groups count from 1, so argument 0 becomes "GROUP,1". The "*ESR?" query follows
    // it, and the link is closed again afterwards.
    EXPECT_EQ(sim.Commands(), (Texts{"GROUP,1", "*ESR?"}));
    EXPECT_EQ(sim.CurrentGroup(), 1);
    EXPECT_EQ(InstrumentSlots[1].linkOpen, 0);
    // The lookup takes the group as an argument and does not depend on the selection: it gives
    // object 3 while the slot points at object 2.
    EXPECT_EQ(GetScreenGroupConfigOf(1, 1), &Kzb64xxConfigs[3]);

    // The slot stays connected, so it is the series alone that makes this last switch leave the
    // object unchanged.
    InstrumentSlots[1].seriesCode = SeriesKzb68;
    SlotConfigs[1] = &Kzb68xxConfigs[1];
    SelectScreenGroup(1, 1, false, false);
    EXPECT_EQ(SlotConfigs[1], &Kzb68xxConfigs[1]) << "only the dual-screen series has groups";
}

}  // namespace

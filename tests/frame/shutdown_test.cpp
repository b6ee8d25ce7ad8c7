// What the connected instruments receive when the program closes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frame/shutdown.h"
#include "kzbsim/kzbsim.h"
#include "link/comms_log.h"
#include "link/lan.h"
#include "link/link.h"
#include "support/test_env.h"

namespace {

using Commands = std::vector<std::string>;

class ShutdownTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int nextAddress = 10;
        for (int k = 0; k < kSlotCount; ++k) {
            InstrumentSlot& slot = InstrumentSlots[k];
            slot = InstrumentSlot{};
            slot.tcpSocket = kClosedSocket;
            slot.serialPort = INVALID_HANDLE_VALUE;
            slot.interfaceType = InterfaceLan;
            std::string ip = TestIpAddress(TestGroup::Frame, nextAddress++);
            CopyBounded(slot.ipAddress, ip.c_str());
            instruments_[k] = std::make_unique<kzbsim::Instrument>();
            ASSERT_TRUE(instruments_[k]->ListenTcp(ip)) << ip;
        }
    }
    void TearDown() override
    {
        if (IsCommsLogEnabled()) ToggleCommsLog();
        for (InstrumentSlot& slot : InstrumentSlots) {
            ControlLink(LinkClose, slot);
            slot = InstrumentSlot{};
            slot.tcpSocket = kClosedSocket;
            slot.serialPort = INVALID_HANDLE_VALUE;
        }
    }

    // The command lines an instrument received once count lines are in (or
    // the wait has given up).
    Commands ReceivedBy(int k, size_t count)
    {
        instruments_[k]->WaitForCommands(count, 10000);
        return instruments_[k]->Commands();
    }

    std::unique_ptr<kzbsim::Instrument> instruments_[kSlotCount];
};

// No link is opened for the shut-down: only an instrument whose link is
// open is stopped, once, and every link is closed afterwards.
TEST_F(ShutdownTest, OnlyOpenLinksAreStoppedAndNoneIsOpened)
{
    InstrumentSlots[0].connected = 1;
    InstrumentSlots[2].connected = 1;
    InstrumentSlots[3].connected = 1;
    ASSERT_EQ(ControlLink(LinkOpen, InstrumentSlots[2]), 0);
    ASSERT_EQ(ControlLink(LinkOpen, InstrumentSlots[3]), 0);

    SendShutdownCommands();

    EXPECT_EQ(ReceivedBy(2, 1), Commands{"STOP"});
    EXPECT_EQ(ReceivedBy(3, 1), Commands{"STOP"});
    // Instrument 1 is connected with its link closed, instrument 2 not connected.
    for (int k : {0, 1}) {
        EXPECT_TRUE(instruments_[k]->Commands().empty()) << k;
        EXPECT_EQ(instruments_[k]->ConnectionsAccepted(), 0) << k;
    }
    for (const InstrumentSlot& slot : InstrumentSlots) EXPECT_FALSE(slot.linkOpen);
    EXPECT_EQ(instruments_[2]->ConnectionsAccepted(), 1);
}

TEST_F(ShutdownTest, WithCommsLoggingTheKeyboardIsGivenBackFirst)
{
    std::string folder = MakeTempFolder("frame-shutdown");
    SetCommsLogPath((folder + "comms.log").c_str());
    ToggleCommsLog();
    ASSERT_TRUE(IsCommsLogEnabled());
    InstrumentSlots[1].connected = 1;
    InstrumentSlots[2].connected = 1;
    ASSERT_EQ(ControlLink(LinkOpen, InstrumentSlots[1]), 0);

    SendShutdownCommands();
    EXPECT_EQ(ReceivedBy(1, 2), (Commands{"keyboa,enable", "STOP"}));

    // The window's destruction gives the keyboard back once more, on a link
    // that is still open: the shut-down closed them all, so nothing goes.
    SendKeyboardEnable();
    Sleep(200);
    EXPECT_EQ(instruments_[1]->Commands(), (Commands{"keyboa,enable", "STOP"}));
    EXPECT_FALSE(InstrumentSlots[1].linkOpen);
    for (int k : {1, 2}) EXPECT_EQ(instruments_[k]->ConnectionsAccepted(), k == 1 ? 1 : 0) << k;

    // With a link open it goes there, and the link stays as it was.
    ASSERT_EQ(ControlLink(LinkOpen, InstrumentSlots[1]), 0);
    SendKeyboardEnable();
    EXPECT_EQ(ReceivedBy(1, 3), (Commands{"keyboa,enable", "STOP", "keyboa,enable"}));
    EXPECT_TRUE(InstrumentSlots[1].linkOpen);
    EXPECT_TRUE(instruments_[2]->Commands().empty());
}

TEST_F(ShutdownTest, NothingIsSentWithoutConnectedInstruments)
{
    SendShutdownCommands();
    SendKeyboardEnable();
    Sleep(200);
    for (auto& instrument : instruments_) EXPECT_EQ(instrument->ConnectionsAccepted(), 0);
}

}  // namespace

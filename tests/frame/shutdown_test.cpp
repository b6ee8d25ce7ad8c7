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

TEST_F(ShutdownTest, EachConnectedInstrumentIsStoppedOnceAndItsLinkClosed)
{
    InstrumentSlots[0].connected = 1;
    InstrumentSlots[2].connected = 1;
    // Instrument 3's link is already open; instrument 1's is opened for the commands.
    ASSERT_EQ(ControlLink(LinkOpen, InstrumentSlots[2]), 0);

    SendShutdownCommands();

    EXPECT_EQ(ReceivedBy(0, 1), Commands{"STOP"});
    EXPECT_EQ(ReceivedBy(2, 1), Commands{"STOP"});
    EXPECT_TRUE(instruments_[1]->Commands().empty());
    EXPECT_TRUE(instruments_[3]->Commands().empty());
    EXPECT_EQ(instruments_[1]->ConnectionsAccepted(), 0);
    for (const InstrumentSlot& slot : InstrumentSlots) EXPECT_FALSE(slot.linkOpen);
}

TEST_F(ShutdownTest, WithCommsLoggingTheKeyboardIsGivenBackFirst)
{
    std::string folder = MakeTempFolder("frame-shutdown");
    SetCommsLogPath((folder + "comms.log").c_str());
    ToggleCommsLog();
    ASSERT_TRUE(IsCommsLogEnabled());
    InstrumentSlots[1].connected = 1;

    SendShutdownCommands();
    EXPECT_EQ(ReceivedBy(1, 2), (Commands{"keyboa,enable", "STOP"}));

    // The window's destruction gives the keyboard back once more.
    SendKeyboardEnable();
    EXPECT_EQ(ReceivedBy(1, 3), (Commands{"keyboa,enable", "STOP", "keyboa,enable"}));
    EXPECT_FALSE(InstrumentSlots[1].linkOpen);
}

TEST_F(ShutdownTest, NothingIsSentWithoutConnectedInstruments)
{
    SendShutdownCommands();
    SendKeyboardEnable();
    Sleep(200);
    for (auto& instrument : instruments_) EXPECT_EQ(instrument->ConnectionsAccepted(), 0);
}

}  // namespace

#pragma once
// A link to a simulated instrument over either transport: the COM port pair
// of the link tests or TCP on a fresh loopback address.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "kzbsim/kzbsim.h"
#include "link/lan.h"
#include "link/link.h"
#include "support/test_env.h"

// The socket layer for a test's own sockets, apart from the link's users.
struct WinsockSession {
    WinsockSession()
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~WinsockSession() { WSACleanup(); }
};

enum class Transport { Serial, Lan };

inline std::string TransportName(const ::testing::TestParamInfo<Transport>& info)
{
    return info.param == Transport::Serial ? "Serial" : "Lan";
}

// Each TCP instrument listens on an address of its own, so that no test
// meets a connection left over from the one before.
inline std::string NextInstrumentAddress()
{
    static int n = 100;
    return TestIpAddress(TestGroup::Link, n++);
}

// Points a zero-filled slot at the instrument's transport.
inline void PointSlotAt(InstrumentSlot& slot, Transport transport, const std::string& ip)
{
    slot = InstrumentSlot{};
    slot.tcpSocket = kClosedSocket;
    slot.serialPort = INVALID_HANDLE_VALUE;
    if (transport == Transport::Serial) {
        slot.interfaceType = InterfaceSerial;
        CopyBounded(slot.comPort, ProgramComPort(TestGroup::Link).c_str());
        slot.baudRate = 19200;
    } else {
        slot.interfaceType = InterfaceLan;
        CopyBounded(slot.ipAddress, ip.c_str());
    }
}

class LinkTest : public ::testing::TestWithParam<Transport> {
protected:
    void SetUp() override
    {
        if (GetParam() == Transport::Serial && ProgramComPort(TestGroup::Link).empty())
            GTEST_SKIP() << "no COM port pair";
        ip_ = NextInstrumentAddress();
        if (GetParam() == Transport::Serial)
            ASSERT_TRUE(sim.OpenSerial(InstrumentComPort(TestGroup::Link)));
        else
            ASSERT_TRUE(sim.ListenTcp(ip_));
        slot_ = std::make_unique<InstrumentSlot>();
        PointSlotAt(*slot_, GetParam(), ip_);
    }

    void TearDown() override
    {
        if (slot_) ControlLink(LinkClose, *slot_);
        sim.Stop();
        SetLanTimeout(5000);
    }

    bool Lan() const { return GetParam() == Transport::Lan; }
    InstrumentSlot& slot() { return *slot_; }

    // Opens the link and forgets what the open itself sent.
    void Open()
    {
        ASSERT_EQ(ControlLink(LinkOpen, slot()), 0);
        ASSERT_EQ(slot().linkOpen, 1);
        WaitForReceived(Framed("\x14").size());
        sim.ClearReceived();
    }

    // Waits (up to 5 s) until the instrument has received this many bytes.
    void WaitForReceived(size_t bytes)
    {
        for (int i = 0; i < 500 && sim.Received().size() < bytes; ++i) Sleep(10);
    }

    // Polls until done() holds, 10 s at most; its last answer.
    static bool WaitFor(const std::function<bool()>& done)
    {
        for (int i = 0; i < 1000; ++i) {
            if (done()) return true;
            Sleep(10);
        }
        return done();
    }

    // A command as it goes over this transport.
    std::string Framed(const std::string& command) const
    {
        return Lan() ? command + std::string(1, '\0') : command;
    }

    kzbsim::Instrument sim{5};
    std::string ip_;
    std::unique_ptr<InstrumentSlot> slot_;
};

// The link against the simulated instrument over both transports: framing,
// reply lines, binary and value replies, time-outs and hang-ups.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "link/serial.h"
#include "link_fixture.h"

namespace {

// Replies given as raw bytes, by command.
void ReplyRaw(kzbsim::Instrument& sim, std::map<std::string, std::string> replies)
{
    sim.SetHandler([replies](const std::string& command) -> std::optional<std::string> {
        auto found = replies.find(command);
        if (found == replies.end()) return std::nullopt;
        return found->second;
    });
}

std::string Bytes(std::initializer_list<unsigned char> bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

DWORD Since(DWORD start)
{
    return GetTickCount() - start;
}

const DWORD kGenerousBoundMs = 4000;

TEST_P(LinkTest, OpenSendsTheControlByteOnceAndDrainsLeftovers)
{
    if (Lan()) {
        // Bytes left in the ring by an earlier connection.
        const char stale[] = "stale reply\r\n";
        std::memcpy(slot().ring.bytes, stale, sizeof stale - 1);
        slot().ring.count = slot().ring.writeIndex = sizeof stale - 1;
    }

    ASSERT_EQ(ControlLink(LinkOpen, slot()), 0);
    EXPECT_EQ(slot().linkOpen, 1);
    EXPECT_EQ(slot().ring.count, 0);
    WaitForReceived(Framed("\x14").size());
    ASSERT_EQ(ControlLink(LinkOpen, slot()), 0);  // open already: nothing sent
    Sleep(200);
    EXPECT_EQ(sim.Received(), Framed("\x14"));

    SendCommand("*IDN?\n", slot());
    char reply[128];
    EXPECT_GT(ReceiveReply(reply, sizeof reply, slot()), 0);
    EXPECT_EQ(std::string(reply), sim.Identity());
}

TEST_P(LinkTest, CommandsAreFramedForTheTransport)
{
    Open();
    EXPECT_EQ(SendCommand("config,1,2\n", slot()), Lan() ? 0 : 11);
    SendCommand(kControlByteText, slot());
    SendCommand("STOP\n", slot());
    ASSERT_TRUE(sim.WaitForCommands(2));
    const std::string expected = Framed("config,1,2\n") + Framed("\x14") + Framed("STOP\n");
    WaitForReceived(expected.size());
    EXPECT_EQ(sim.Received(), expected);
    EXPECT_EQ(sim.Commands(), (std::vector<std::string>{"config,1,2", "STOP"}));
}

TEST_P(LinkTest, ReplyLinesAreCutAsTheTransportDoes)
{
    const std::string longLine(300, 'A');
    ReplyRaw(sim, {{"crlf?", "4.5\r\n"},
                   {"lf?", "4.5\n"},
                   {"cr?", "4.\r5\r\n"},
                   {"long?", longLine + "\r\nNEXT\r\n"}});
    Open();
    const struct {
        const char* command;
        std::string serialText;
        std::string lanText;
    } cases[] = {
        {"crlf?\n", "4.5", "4.5"},
        {"lf?\n", "4.5\n", "4.5"},
        {"cr?\n", "4.", "4.5"},
        {"long?\n", std::string(127, 'A'), std::string(127, 'A')},
    };
    for (const auto& c : cases) {
        SendCommand(c.command, slot());
        char buffer[200];
        std::memset(buffer, 'z', sizeof buffer);
        int count = ReceiveReply(buffer, 128, slot());
        const std::string& expected = Lan() ? c.lanText : c.serialText;
        EXPECT_EQ(std::string(buffer), expected) << c.command;
        // Serial counts the text left, the LAN the bytes stored.
        EXPECT_EQ(count, static_cast<int>(Lan() ? c.lanText.size() : c.serialText.size())) << c.command;
        EXPECT_EQ(buffer[128], 'z') << "wrote beyond the buffer";
    }
    // Both dropped the rest of the long line: the next read is the next line.
    char next[200];
    ReceiveReply(next, sizeof next, slot());
    EXPECT_EQ(std::string(next), "NEXT");
}

// A line that the time-out cuts off before its line feed is no reply on
// either transport, however much of it came: the buffer is left empty.
TEST_P(LinkTest, LineWithoutItsLineFeedIsNoReply)
{
    ReplyRaw(sim, {{"cut?", "4.5"}});
    Open();
    SetReplyTimeout(300, slot());
    SendCommand("cut?\n", slot());
    char reply[128];
    std::memset(reply, 'z', sizeof reply);
    EXPECT_EQ(ReceiveReply(reply, sizeof reply, slot()), Lan() ? -1 : 0);
    EXPECT_STREQ(reply, "");
    SendCommand("*IDN?\n", slot());
    EXPECT_GT(ReceiveReply(reply, sizeof reply, slot()), 0);
    EXPECT_EQ(std::string(reply), sim.Identity());
}

TEST_P(LinkTest, BinaryRepliesAreDecoded)
{
    // 1000, -0.75 and 0.125, then the zero byte that ends the fields.
    const std::string fields = Bytes({0x8A, 0x3E, 0x40, 0x00, 0x00}) + Bytes({0x80, 0x70, 0x00, 0x00, 0x00}) +
                               Bytes({0xFE, 0x20, 0x00, 0x00, 0x00}) + std::string(1, '\0') + "\r\n";
    ReplyRaw(sim, {{"bin?", fields}});
    Open();

    SendCommand("bin?\n", slot());
    double values[8] = {};
    ASSERT_EQ(ReceiveValues(values, 8, slot()), 3);
    EXPECT_EQ(values[0], 1000.0);
    EXPECT_EQ(values[1], -0.75);
    EXPECT_EQ(values[2], 0.125);

    SendCommand("bin?\n", slot());
    char text[128];
    EXPECT_GT(ReceiveReply(text, sizeof text, slot()), 0);
    EXPECT_STREQ(text, "1.00000E3");  // the first value only

    // A buffer too small for the printed number gets as much as fits.
    SendCommand("bin?\n", slot());
    char small[8];
    std::memset(small, 'z', sizeof small);
    ReceiveReply(small, 6, slot());
    EXPECT_STREQ(small, "1.000");
    EXPECT_EQ(small[6], 'z');
    DrainInput(slot(), 200);
}

TEST_P(LinkTest, ValueListsInAscii)
{
    sim.SetReply("v?", "1.5,2,-3e2");
    sim.SetReply("gaps?", "1.5,,2,");
    Open();
    const struct {
        const char* command;
        int capacity;
        std::vector<double> expected;
    } cases[] = {
        {"v?\n", 8, {1.5, 2.0, -300.0}},
        {"v?\n", 2, {1.5, 2.0}},
        {"gaps?\n", 8, {1.5, 0.0, 2.0, 0.0}},
    };
    for (const auto& c : cases) {
        SendCommand(c.command, slot());
        double values[8] = {};
        ASSERT_EQ(ReceiveValues(values, c.capacity, slot()), static_cast<int>(c.expected.size())) << c.command;
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(values[i], c.expected[i]) << c.command << i;
    }

    SendCommand("v?\n", slot());
    double values[8] = {};
    char text[6];
    std::memset(text, 'z', sizeof text);
    EXPECT_EQ(ReceiveValuesWithText(values, 8, slot(), text, 5), 3);
    EXPECT_STREQ(text, "1.5,2");
}

// Bytes the transport holds for the slot, looked at without taking them.
size_t HeldByTransport(const InstrumentSlot& slot)
{
    if (slot.interfaceType == InterfaceLan) {
        u_long bytes = 0;
        return ioctlsocket(static_cast<SOCKET>(slot.tcpSocket), FIONREAD, &bytes) == 0 ? bytes : 0;
    }
    DWORD errors = 0;
    COMSTAT status = {};
    return ClearCommError(slot.serialPort, &errors, &status) ? status.cbInQue : 0;
}

TEST_P(LinkTest, WaitingInputIsTakenInOneLookAndReadLineByLine)
{
    const std::string reply = "one\r\ntwo\r\nthree\r\n";
    ReplyRaw(sim, {{"lines?", reply}});
    Open();
    EXPECT_FALSE(InputWaiting(slot()));

    SendCommand("lines?\n", slot());
    for (int i = 0; i < 500 && HeldByTransport(slot()) < reply.size(); ++i) Sleep(10);
    ASSERT_EQ(HeldByTransport(slot()), reply.size());
    EXPECT_TRUE(InputWaiting(slot()));
    EXPECT_EQ(slot().ring.count, static_cast<int>(reply.size())) << "not all of it was taken in one look";
    EXPECT_EQ(HeldByTransport(slot()), 0u);

    for (const char* line : {"one", "two", "three"}) {
        EXPECT_TRUE(InputWaiting(slot())) << line;
        char buffer[32];
        ReceiveReply(buffer, sizeof buffer, slot());
        EXPECT_STREQ(buffer, line);
    }
    EXPECT_FALSE(InputWaiting(slot()));

    // A closed link has nothing waiting, whatever its instrument sends.
    SendCommand("lines?\n", slot());
    ControlLink(LinkClose, slot());
    EXPECT_FALSE(InputWaiting(slot()));
}

TEST_P(LinkTest, SilentInstrumentTimesOut)
{
    Open();
    SetReplyTimeout(300, slot());
    sim.SetFault(kzbsim::Fault::Silent);
    const int nothing = Lan() ? -1 : 0;

    SendCommand("*IDN?\n", slot());
    char reply[128];
    DWORD start = GetTickCount();
    EXPECT_EQ(ReceiveReply(reply, sizeof reply, slot()), nothing);
    EXPECT_STREQ(reply, "");
    double values[4];
    EXPECT_EQ(ReceiveValues(values, 4, slot()), nothing);
    EXPECT_LT(Since(start), kGenerousBoundMs);
}

TEST_P(LinkTest, TimeOutCountsForEachByte)
{
    Open();
    SetReplyTimeout(1500, slot());
    sim.SetReply("slow?", "0123456789");
    sim.SetFault(kzbsim::Fault::SplitPause, 400);
    SendCommand("slow?\n", slot());
    char reply[128];
    EXPECT_EQ(ReceiveReply(reply, sizeof reply, slot()), 10);
    EXPECT_STREQ(reply, "0123456789");
}

TEST_P(LinkTest, HangUpNeitherHangsNorCrashes)
{
    Open();
    SetReplyTimeout(300, slot());
    sim.SetFault(kzbsim::Fault::HangUp);
    DWORD start = GetTickCount();
    SendCommand("*IDN?\n", slot());
    char reply[128];
    EXPECT_LE(ReceiveReply(reply, sizeof reply, slot()), 0);
    SendCommand("*IDN?\n", slot());
    double values[4];
    EXPECT_LE(ReceiveValues(values, 4, slot()), 0);
    DrainInput(slot(), 100);
    ControlLink(LinkClose, slot());
    EXPECT_EQ(slot().linkOpen, 0);
    EXPECT_LT(Since(start), kGenerousBoundMs);

    // The instrument is back: the link opens and talks again.
    sim.SetFault(kzbsim::Fault::None);
    Open();
    SendCommand("*IDN?\n", slot());
    EXPECT_GT(ReceiveReply(reply, sizeof reply, slot()), 0);
    EXPECT_EQ(std::string(reply), sim.Identity());
}

TEST_P(LinkTest, DrainDiscardsPendingReplies)
{
    Open();
    SendCommand("*IDN?\n", slot());
    SendCommand("*IDN?\n", slot());
    ASSERT_TRUE(sim.WaitForCommands(2));
    Sleep(300);
    DrainInput(slot(), 100);
    SetReplyTimeout(300, slot());
    char reply[128];
    EXPECT_LE(ReceiveReply(reply, sizeof reply, slot()), 0);
    EXPECT_STREQ(reply, "");
}

TEST_P(LinkTest, CloseDeliversTheLastCommand)
{
    Open();
    SendCommand("STOP\n", slot());
    ControlLink(LinkClose, slot());
    EXPECT_EQ(slot().linkOpen, 0);
    ASSERT_TRUE(sim.WaitForCommands(1));
    EXPECT_EQ(sim.Commands().front(), "STOP");
}

INSTANTIATE_TEST_SUITE_P(Transports, LinkTest, ::testing::Values(Transport::Serial, Transport::Lan), TransportName);

// How long a read may go on: its wait plus the longest reply of its buffer
// (size - 1 characters and CR LF) at ten bits per byte, rounded up.
TEST(ReadLimit, WaitPlusTheLongestReplyAtTheLinkSpeed)
{
    const struct {
        uint32_t waitMs;
        int32_t bufferSize;
        uint32_t bitsPerSecond;
        uint32_t expected;
    } cases[] = {
        {5000, 128, 19200, 5068},                         // a reply line on COM: 1290 bits, 67.2 ms
        {5000, kValueReplySize, 19200, 26834},            // a value reply on COM: 21,833.9 ms
        {5000, 128, kLanTimingBitsPerSecond, 5012},       // on the LAN
        {5000, kValueReplySize, kLanTimingBitsPerSecond, 8639},
        {100, kValueReplySize, 38400, 11017},             // a drain's 100 ms on the fastest COM port
        {0, 1, 1200, 17},                                 // CR LF alone: 20 bits, 16.7 ms
        {300, 0, 19200, 300},                             // no buffer, no reply time
        {300, 128, 0, 300},                               // no transport, no speed
        {UINT32_MAX - 10, kValueReplySize, 1200, UINT32_MAX},  // stops at the largest value
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadLimitMs(c.waitMs, c.bufferSize, c.bitsPerSecond), c.expected)
            << c.waitMs << " " << c.bufferSize << " " << c.bitsPerSecond;
}

// An instrument that keeps sending "1.234\r" and never ends its line. Each
// byte comes well inside the reply time-out, so only a bound on the whole
// read ends it: within the reply time-out plus the time of the longest reply
// the read may take (under 4 s here), long before the chatter stops after
// 12 s.
class ChatterTest : public LinkTest {
protected:
    static constexpr DWORD kChatterMs = 12000;
    static constexpr DWORD kWellBeforeTheEndMs = 8000;

    void StartChatter(const std::string& text = "1.234\r", int everyMs = 50)
    {
        // A pseudo-terminal runs at any speed; at this one a full value reply
        // counts 3.6 s, as on the LAN.
        slot().baudRate = 115200;
        Open();
        SetReplyTimeout(300, slot());
        sim.SetFault(kzbsim::Fault::Chatter, everyMs, text, static_cast<int>(kChatterMs));
        SendCommand("*IDN?\n", slot());
        ASSERT_TRUE(sim.WaitForCommands(1));
        start_ = GetTickCount();
    }

    // Also: a serial port cut short near the limit has its own time-out back.
    void ExpectEndedWellBeforeTheChatter()
    {
        EXPECT_LT(Since(start_), kWellBeforeTheEndMs) << "read on while the instrument chattered";
        if (!Lan()) EXPECT_EQ(SerialReplyTimeout(slot().serialPort), 300u);
    }

    DWORD start_ = 0;
};

TEST_P(ChatterTest, ReplyLineEndsInTime)
{
    StartChatter();
    char reply[4096];
    int count = ReceiveReply(reply, sizeof reply, slot());
    ExpectEndedWellBeforeTheChatter();
    // A line that never ended is no reply.
    EXPECT_EQ(count, Lan() ? -1 : 0);
    EXPECT_STREQ(reply, "");
}

TEST_P(ChatterTest, ValueReplyEndsInTime)
{
    StartChatter();
    double values[4] = {};
    int count = ReceiveValues(values, 4, slot());
    ExpectEndedWellBeforeTheChatter();
    EXPECT_EQ(count, Lan() ? -1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Transports, ChatterTest, ::testing::Values(Transport::Serial, Transport::Lan),
                         TransportName);

// A drain looks at the time only when it finds no byte waiting, so only a
// stream that never pauses holds it. On the LAN the instrument can keep the
// socket full; a COM port delivers more slowly than the drain reads (the
// test pair with gaps every few ms, a real line at its baud rate), so there
// the drain always finds the input empty soon.
class ChatterDrainTest : public ChatterTest {};

TEST_P(ChatterDrainTest, StreamWithoutAPauseEndsTheDrainInTime)
{
    std::string stream;
    for (int i = 0; i < 2000; ++i) stream += "1.234\r";
    StartChatter(stream, 0);
    DrainInput(slot(), 100);
    ExpectEndedWellBeforeTheChatter();
}

INSTANTIATE_TEST_SUITE_P(Lan, ChatterDrainTest, ::testing::Values(Transport::Lan), TransportName);

// A serial slot on the port that cannot be opened: the open fails and
// keeps nothing.
void ExpectSerialOpenFails(InstrumentSlot& slot, const char* port)
{
    PointSlotAt(slot, Transport::Serial, "");
    CopyBounded(slot.comPort, port);
    EXPECT_EQ(ControlLink(LinkOpen, slot), -1);
    EXPECT_EQ(slot.linkOpen, 0);
    EXPECT_EQ(slot.serialPort, INVALID_HANDLE_VALUE);
}

TEST(LinkOpen, FailsWithoutSendingOrKeepingAnything)
{
    auto slot = std::make_unique<InstrumentSlot>();
    ExpectSerialOpenFails(*slot, "COM99");

    // Nothing listens at this address: refused, or given up after 2 s.
    PointSlotAt(*slot, Transport::Lan, NextInstrumentAddress());
    DWORD start = GetTickCount();
    EXPECT_EQ(ControlLink(LinkOpen, *slot), -1);
    EXPECT_LT(Since(start), kGenerousBoundMs);
    EXPECT_EQ(slot->linkOpen, 0);
    EXPECT_EQ(slot->tcpSocket, kClosedSocket);
    EXPECT_EQ(WinsockUsers(), 0);

    slot->interfaceType = InterfaceNone;
    EXPECT_EQ(ControlLink(LinkOpen, *slot), -1);
}

// The port name comes from the settings file: a name that is no COM port is
// never opened, so it cannot reach another device (here a named pipe, whose
// server would see the connection).
TEST(LinkOpen, OpensNothingButACOMPort)
{
    HANDLE pipe = CreateNamedPipeA("\\\\.\\pipe\\q", PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED, PIPE_TYPE_BYTE, 1,
                                   512, 512, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    OVERLAPPED connect{};
    connect.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_FALSE(ConnectNamedPipe(pipe, &connect));
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));

    auto slot = std::make_unique<InstrumentSlot>();
    ExpectSerialOpenFails(*slot, "pipe\\q");
    EXPECT_EQ(WaitForSingleObject(connect.hEvent, 1000), static_cast<DWORD>(WAIT_TIMEOUT)) << "the pipe was opened";

    CancelIo(pipe);
    CloseHandle(connect.hEvent);
    CloseHandle(pipe);
}

TEST(LanLink, ClosingOneLinkLeavesTheOthersWorking)
{
    kzbsim::Instrument first(5), second(16);
    const std::string firstIp = NextInstrumentAddress(), secondIp = NextInstrumentAddress();
    ASSERT_TRUE(first.ListenTcp(firstIp));
    ASSERT_TRUE(second.ListenTcp(secondIp));
    auto a = std::make_unique<InstrumentSlot>();
    auto b = std::make_unique<InstrumentSlot>();
    PointSlotAt(*a, Transport::Lan, firstIp);
    PointSlotAt(*b, Transport::Lan, secondIp);
    ASSERT_EQ(ControlLink(LinkOpen, *a), 0);
    ASSERT_EQ(ControlLink(LinkOpen, *b), 0);
    EXPECT_EQ(WinsockUsers(), 2);

    ControlLink(LinkClose, *a);
    EXPECT_EQ(WinsockUsers(), 1);
    SendCommand("*IDN?\n", *b);
    char reply[128];
    EXPECT_GT(ReceiveReply(reply, sizeof reply, *b), 0);
    EXPECT_EQ(std::string(reply), second.Identity());

    ControlLink(LinkClose, *b);
    ControlLink(LinkClose, *b);  // a second close releases nothing more
    EXPECT_EQ(WinsockUsers(), 0);
}

// Instrument sockets send each command at once: a command followed by a
// query would otherwise wait for the acknowledgement of the first.
TEST(LanLink, SocketsSendWithoutDelay)
{
    kzbsim::Instrument sim(5);
    const std::string ip = NextInstrumentAddress();
    ASSERT_TRUE(sim.ListenTcp(ip));
    auto slot = std::make_unique<InstrumentSlot>();
    PointSlotAt(*slot, Transport::Lan, ip);
    ASSERT_EQ(ControlLink(LinkOpen, *slot), 0);

    int noDelay = 0;
    int length = sizeof noDelay;
    ASSERT_EQ(getsockopt(static_cast<SOCKET>(slot->tcpSocket), IPPROTO_TCP, TCP_NODELAY,
                         reinterpret_cast<char*>(&noDelay), &length),
              0);
    EXPECT_NE(noDelay, 0);

    // The bytes on the wire are as before.
    SendCommand("config,1,2\n", *slot);
    SendCommand("*IDN?\n", *slot);
    char reply[128];
    EXPECT_GT(ReceiveReply(reply, sizeof reply, *slot), 0);
    EXPECT_EQ(std::string(reply), sim.Identity());
    EXPECT_EQ(sim.Received(), std::string("\x14\0config,1,2\n\0*IDN?\n\0", 21));
    ControlLink(LinkClose, *slot);
}

// A value reply far longer than the receive ring, all of it waiting before
// the first byte is read, arrives whole and in order.
TEST(LanLink, LongReplyIsNotLostInTheRing)
{
    std::string list;
    const int count = 6000;
    for (int i = 0; i < count; ++i) list += (i ? "," : "") + std::to_string(i);
    ASSERT_GT(list.size(), 3u * kLanRingSize);
    kzbsim::Instrument sim(5);
    const std::string ip = NextInstrumentAddress();
    ASSERT_TRUE(sim.ListenTcp(ip));
    sim.SetReply("multilog,6000?", list);
    auto slot = std::make_unique<InstrumentSlot>();
    PointSlotAt(*slot, Transport::Lan, ip);
    ASSERT_EQ(ControlLink(LinkOpen, *slot), 0);

    SendCommand("multilog,6000?\n", *slot);
    ASSERT_TRUE(sim.WaitForCommands(1));
    Sleep(500);
    std::vector<double> values(count + 10);
    std::vector<char> text(kValueReplySize + 1);
    ASSERT_EQ(ReceiveValuesWithText(values.data(), static_cast<int>(values.size()), *slot, text.data(),
                                    kValueReplySize),
              count);
    EXPECT_EQ(std::string(text.data()), list);
    for (int i = 0; i < count; ++i) ASSERT_EQ(values[static_cast<size_t>(i)], i);
    ControlLink(LinkClose, *slot);
}

// An instrument that sends nothing but a byte of urgent data: the socket
// reports an exception and no data, so nothing may be received from it as if
// data were waiting (a blocking receive would never return). Open, read and
// drain all end within their time-outs.
TEST(LanLink, UrgentDataAloneDoesNotBlockTheReader)
{
    const std::string ip = NextInstrumentAddress();
    WinsockSession winsock;
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_port = htons(kInstrumentTcpPort);
    local.sin_addr.s_addr = inet_addr(ip.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    std::atomic<SOCKET> peer{INVALID_SOCKET};
    std::thread server([&] {
        SOCKET s = accept(listener, nullptr, nullptr);
        send(s, "!", 1, MSG_OOB);
        peer = s;
    });

    auto slot = std::make_unique<InstrumentSlot>();
    PointSlotAt(*slot, Transport::Lan, ip);
    SetLanTimeout(300);
    std::atomic<bool> done{false};
    int opened = 1, count = 1;
    std::thread reader([&] {
        opened = ControlLink(LinkOpen, *slot);
        Sleep(200);  // the urgent byte has arrived
        DrainInput(*slot, 100);
        char reply[64];
        count = ReceiveReply(reply, sizeof reply, *slot);
        done = true;
    });
    DWORD start = GetTickCount();
    while (!done && Since(start) < kGenerousBoundMs) Sleep(10);
    EXPECT_TRUE(done) << "the reader blocked";
    closesocket(listener);  // ends a waiting accept
    server.join();
    closesocket(peer);  // ends a blocked receive, so that the test can end
    reader.join();
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(count, -1);
    ControlLink(LinkClose, *slot);
    SetLanTimeout(5000);
}

}  // namespace

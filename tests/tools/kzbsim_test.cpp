// The simulated instrument, driven over raw Winsock on loopback addresses:
// the tests of the link layer and above trust what it says on the wire.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "kzbsim/kzbsim.h"
#include "kzbsim/scope_screen.h"
#include "support/test_env.h"

namespace {

using kzbsim::Fault;
using kzbsim::Instrument;

// Pairs WSAStartup with WSACleanup for as long as the object lives. KzbsimTest holds one as a
// member, so Winsock is up before a test's body runs and goes down only after the sockets the
// body's locals hold have been closed.
struct WinsockUser {
    WinsockUser()
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~WinsockUser() { WSACleanup(); }
};

// A bare TCP client that talks as the program's LAN transport does.
class Client {
public:
    ~Client() { Close(); }

    // Makes a blocking connection and tells whether it was accepted. Use one Client for each
    // connection: neither Connect nor Close resets closed_ or pending_, so a test that reconnects
    // makes a new Client.
    bool Connect(const std::string& ip, int port = 10001)
    {
        s_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<u_short>(port));
        address.sin_addr.s_addr = inet_addr(ip.c_str());
        return connect(s_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    void Close()
    {
        // Forgetting the handle lets Close be called twice, as happens when a test closes the
        // client itself and the destructor follows.
        if (s_ != INVALID_SOCKET) closesocket(s_);
        s_ = INVALID_SOCKET;
    }
    // A LAN command: its text and the terminating NUL.
    void Send(const std::string& text)
    {
        // The NUL becomes part of the string, so size() counts it and it goes out: "*IDN?\n" is
        // sent as seven bytes.
        std::string bytes = text + '\0';
        send(s_, bytes.data(), static_cast<int>(bytes.size()), 0);
    }
    // The next line with its line feed, or what came when `ms` pass without one.
    std::string ReadLine(DWORD ms = 10000)
    {
        // The unsigned difference from start stays right when the tick count wraps to zero during
        // the wait.
        DWORD start = GetTickCount();
        while (pending_.find('\n') == std::string::npos && !closed_ && GetTickCount() - start < ms) Pump(20);
        size_t end = pending_.find('\n');
        // Without a line feed the whole buffer is taken, so a time-out or a closed connection
        // shows as text not ending in "\n", or as an empty string when nothing came.
        end = (end == std::string::npos) ? pending_.size() : end + 1;
        std::string line = pending_.substr(0, end);
        // What follows the line feed stays buffered. When two replies arrive in one piece, the
        // second is returned by the next call without waiting.
        pending_.erase(0, end);
        return line;
    }
    // What has come once at least `count` bytes have, or after `ms`.
    std::string ReadAtLeast(size_t count, DWORD ms = 10000)
    {
        // A count of zero returns at once with what is already buffered. The result may be longer
        // than count, since it takes the whole buffer and not just the part asked for.
        DWORD start = GetTickCount();
        while (pending_.size() < count && !closed_ && GetTickCount() - start < ms) Pump(20);
        std::string text;
        text.swap(pending_);
        return text;
    }
    // Everything that arrives within `ms`.
    std::string ReadFor(DWORD ms)
    {
        // Runs for the full time unless the peer closes. Bytes left over from an earlier read are
        // returned too, so a test that expects silence must have read the replies before it.
        DWORD start = GetTickCount();
        while (!closed_ && GetTickCount() - start < ms) Pump(20);
        std::string text;
        text.swap(pending_);
        return text;
    }
    // True when the peer closed the connection within `ms`.
    bool ClosedWithin(DWORD ms)
    {
        // Reads only to notice the close, and throws away what arrives meanwhile. It returns as
        // soon as the close is seen, not after the full time.
        ReadFor(ms);
        return closed_;
    }

private:
    // Waits up to ms for input and does at most one recv, so the reading loops above can check
    // their own conditions and the clock between slices of 20 ms.
    void Pump(long ms)
    {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(s_, &readable);
        timeval slice = {0, ms * 1000};
        // A slice without input is no failure: the state stays as it was and the caller's loop
        // decides whether time is left.
        if (select(0, &readable, nullptr, nullptr, &slice) <= 0) return;
        char buffer[4096];
        int n = recv(s_, buffer, sizeof buffer, 0);
        // Zero is an orderly close by the peer and a negative result an error such as a reset.
        // Both end the reading loops early through closed_.
        if (n <= 0) {
            closed_ = true;
            return;
        }
        // Appending by length keeps the NUL bytes that packed binary replies contain.
        pending_.append(buffer, static_cast<size_t>(n));
    }

    SOCKET s_ = INVALID_SOCKET;
    bool closed_ = false;
    std::string pending_;
};

// Each test listens on numbers of its own, here 1 to 13 and 20 to 23. A new test needs an unused
// one, because a second listener on an address in use is refused.
std::string Ip(int n) { return TestIpAddress(TestGroup::Tools, n); }

std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int v : values) bytes += static_cast<char>(v);
    return bytes;
}

// Decodes one binary field as the program must: sign x mantissa x 2^(exponent - 20).
double DecodeField(const std::string& f)
{
    // Reads the byte as unsigned, since a plain char may be negative for values such as 0x81.
    auto b = [&](int i) { return static_cast<unsigned char>(f[static_cast<size_t>(i)]); };
    // Bit 0x20 is also the top bit of the mantissa, so a normalised number has it set. A clear bit
    // therefore means zero, whatever the other bits say.
    if (!(b(1) & 0x20)) return 0.0;
    // The exponent is seven bits in two's complement: 0xFE gives 62, and with bit 0x40 set 62 - 64
    // = -2. With the mantissa 0x20 << 14 = 2^19 the value is 2^(19 - 2 - 20) = 0.125.
    int exponent = b(0) & 0x3F;
    if (b(0) & 0x40) exponent -= 64;
    // Six, seven and seven bits make a 20-bit mantissa. For 1000.0 the bytes 0x3E, 0x40, 0x00 give
    // 1015808 + 8192 = 1024000, and the exponent 10 scales that by 2^-10.
    long mantissa = (static_cast<long>(b(1) & 0x3F) << 14) | ((b(2) & 0x7F) << 7) | (b(3) & 0x7F);
    double value = std::ldexp(static_cast<double>(mantissa), exponent - 20);
    return (b(1) & 0x40) ? -value : value;
}

// Base of the tests that use sockets. The KzbsimFormats tests call only formatting functions, so
// they do without it.
class KzbsimTest : public ::testing::Test {
protected:
    WinsockUser winsock_;
};

TEST(KzbsimFormats, PackedNumbersMatchTheWorkedExamples)
{
    const struct {
        double value;
        std::string bytes;
    } cases[] = {
        {1.0, Bytes({0x81, 0x20, 0x00, 0x00})},
        {-0.75, Bytes({0x80, 0x70, 0x00, 0x00})},
        {0.125, Bytes({0xFE, 0x20, 0x00, 0x00})},
        {1000.0, Bytes({0x8A, 0x3E, 0x40, 0x00})},
    };
    for (const auto& c : cases) {
        std::string field = kzbsim::EncodePacked(c.value);
        // A field is five bytes long, of which the first four carry the number. The size is
        // asserted first because substr and the comparison rely on it.
        ASSERT_EQ(field.size(), 5u);
        EXPECT_EQ(field.substr(0, 4), c.bytes) << c.value;
    }
    // Zero: the non-zero bit of byte 1 clear, byte 0 still marks a binary field.
    std::string zero = kzbsim::EncodePacked(0.0);
    EXPECT_EQ(static_cast<unsigned char>(zero[0]) & 0x80, 0x80);
    EXPECT_EQ(zero[1] & 0x20, 0);
}

TEST(KzbsimFormats, PackedNumbersRoundTripWithinTheirPrecision)
{
    for (double magnitude : {1e-12, 3.3e-7, 0.1, 0.999999, 1.5, 230.0, 49.97, 12345.678, 6.02e9, 1e15}) {
        for (double value : {magnitude, -magnitude}) {
            // With the top mantissa bit set, rounding to 20 bits is off by at most half a unit in
            // 2^19, a relative error of about 9.5e-7. That is just inside the tolerance of 1e-6,
            // so a bit less of precision would fail.
            double decoded = DecodeField(kzbsim::EncodePacked(value));
            EXPECT_NEAR(decoded, value, std::fabs(value) * 1e-6) << value;
        }
    }
    // The rounding carry (a mantissa of all ones rounding up) moves to the next exponent.
    EXPECT_DOUBLE_EQ(DecodeField(kzbsim::EncodePacked(std::nextafter(2.0, 0.0))), 2.0);

    // Three fields of five bytes and one closing NUL make 16 bytes. The text form below has no
    // terminator and writes 2.0 as "2".
    std::string list = kzbsim::PackedValueList({1.0, -0.75, 1000.0});
    ASSERT_EQ(list.size(), 16u);
    EXPECT_EQ(list.back(), '\0');
    EXPECT_EQ(kzbsim::AsciiValueList({1.5, 2.0, -300.0}), "1.5,2,-300");
}

TEST(KzbsimFormats, IdentityNamesTheSeriesAndPhaseCount)
{
    const struct {
        int code;
        const char* seriesText;
    } cases[] = {{1, "61"}, {2, "62"}, {3, "63"}, {4, "65"}, {5, "68"}, {6, "8"}, {16, "64"}};
    for (const auto& c : cases) {
        std::string identity = kzbsim::IdentityFor(c.code, "777");
        std::string prefix = std::string("QUORVANTEN,KZB") + c.seriesText;
        EXPECT_EQ(identity.compare(0, prefix.size(), prefix), 0) << identity;
        // The search starts at 11, just past the comma that ends the ten-letter maker's name, so
        // it finds the comma after the model. In "KZB6831" the character two before that comma is
        // the 3.
        size_t modelEnd = identity.find(',', 11);
        ASSERT_NE(modelEnd, std::string::npos);
        EXPECT_EQ(identity[modelEnd - 2], '3') << identity;  // the phase digit
        EXPECT_EQ(identity.substr(modelEnd), ",777,V1.23");
    }
    EXPECT_EQ(kzbsim::IdentityFor(5), "QUORVANTEN,KZB6831,123456,V1.23");
}

TEST_F(KzbsimTest, AnswersTheBuiltInCommandsAndRecordsEveryByte)
{
    Instrument sim(5);
    ASSERT_TRUE(sim.ListenTcp(Ip(1)));
    sim.SetInt(13, 2);
    // The setting is kept as text and comes back exactly as set, "0.500" and not "0.5".
    sim.SetText(12, "0.500");
    sim.SetVersionReply("V1.23,6");

    Client client;
    ASSERT_TRUE(client.Connect(Ip(1)));
    client.Send("\x14");

    const struct {
        const char* command;
        const char* reply;  // nullptr: no reply expected
    } exchanges[] = {
        {"*IDN?\n", "QUORVANTEN,KZB6831,123456,V1.23\r\n"},
        {"version?\n", "V1.23,6\r\n"},
        {"*ESR?\n", "0\r\n"},
        {"config,13?\n", "2\r\n"},
        {"config,12?\n", "0.500\r\n"},
        {"config,13,4\n", nullptr},
        {"*esr?\n", "0\r\n"},
        {"config,13?\n", "4\r\n"},
        {"config,40,Line 1\n", nullptr},
        {"config,40?\n", "Line 1\r\n"},
        {"config,99?\n", "\r\n"},  // unknown setting: empty line
        {"SUSPEN,ON\n", nullptr},
        {"STOP\n", nullptr},
        {"*IDN?\n", "QUORVANTEN,KZB6831,123456,V1.23\r\n"},
    };
    // Builds the expected byte record next to the sending, with the line feeds and the NUL after
    // each command, and the control byte with its own NUL in front.
    std::string sent = std::string("\x14") + '\0';
    for (const auto& e : exchanges) {
        client.Send(e.command);
        sent += std::string(e.command) + '\0';
        if (e.reply) {
            EXPECT_EQ(client.ReadLine(), e.reply) << e.command;
        }
    }
    // Counts complete commands only. The control byte is not one of them, so the number equals
    // that of the exchanges, and the first recorded command is "*IDN?".
    EXPECT_TRUE(sim.WaitForCommands(std::size(exchanges)));
    EXPECT_EQ(sim.Received(), sent);
    EXPECT_EQ(sim.ControlBytesReceived(), 1);
    std::vector<std::string> commands = sim.Commands();
    ASSERT_EQ(commands.size(), std::size(exchanges));
    EXPECT_EQ(commands[0], "*IDN?");
    EXPECT_EQ(commands[8], "config,40,Line 1");
    EXPECT_EQ(sim.Setting(13), "4");
    EXPECT_TRUE(sim.Suspended());
    // Asking for setting 99 was answered with an empty line but must not have created the setting.
    EXPECT_FALSE(sim.HasSetting(99));
    EXPECT_EQ(sim.ConnectionsAccepted(), 1);
}

TEST_F(KzbsimTest, ControlByteAbandonsAPartCommandAndRepliesAndHandlersApply)
{
    Instrument sim(4);
    ASSERT_TRUE(sim.ListenTcp(Ip(2)));
    // A fixed reply is given without its line end, which the simulator adds. A reply made by the
    // handler below goes out as it is, so the handler appends "\r\n" itself.
    sim.SetReply("DAV?", "1");
    sim.SetHandler([](const std::string& command) -> std::optional<std::string> {
        if (command == "multilog,2?") return kzbsim::PackedValueList({1.0, -0.75}) + "\r\n";
        return std::nullopt;
    });

    Client client;
    ASSERT_TRUE(client.Connect(Ip(2)));
    client.Send("conf");  // cut short by the control byte
    client.Send("\x14");
    client.Send("DAV?\n");
    EXPECT_EQ(client.ReadLine(), "1\r\n");
    client.Send("multilog,2?\n");
    // Reading a binary reply by line works here because neither number has a 0x0A among its packed
    // bytes. Where one might, read by length with ReadAtLeast, as the harmonic sweep test does.
    EXPECT_EQ(client.ReadLine(), kzbsim::PackedValueList({1.0, -0.75}) + "\r\n");
    client.Send("*IDN?\n");  // the handler falls back to the rules
    EXPECT_EQ(client.ReadLine(), kzbsim::IdentityFor(4) + "\r\n");
    // "conf" is missing from the list, and "DAV?" stands there whole: the control byte dropped the
    // unfinished text instead of letting the next command join it.
    EXPECT_EQ(sim.Commands(), (std::vector<std::string>{"DAV?", "multilog,2?", "*IDN?"}));
}

TEST_F(KzbsimTest, StoresRecallsAndDeletesPrograms)
{
    Instrument sim(5);
    sim.LoadDefaultConfiguration();
    ASSERT_TRUE(sim.ListenTcp(Ip(3)));
    sim.SetStoredProgram(2, "RUN A", "01/02/16");
    // Remembered before the client changes setting 13, to be compared after program 0 is recalled.
    // An empty value would let that comparison pass on a bare line end.
    std::string defaultSpeed = sim.Setting(13);
    ASSERT_FALSE(defaultSpeed.empty());

    Client client;
    ASSERT_TRUE(client.Connect(Ip(3)));
    // Collects the listing up to the empty line that closes it. ReadLine's empty result after a
    // time-out ends the loop as well, so a listing without its end fails the test instead of
    // hanging it.
    auto listing = [&] {
        client.Send("progra,files?\n");
        std::string text, line;
        do {
            line = client.ReadLine();
            text += line;
        } while (line != "\r\n" && !line.empty());
        return text;
    };
    EXPECT_EQ(listing(), "2,RUN A,01/02/16\r\n\r\n");

    client.Send("config,13,5\n");
    client.Send("progra,store,5\n");
    // Changing the setting after the store makes the recall visible: only the stored 5, not the
    // current 0, may come back.
    client.Send("config,13,0\n");
    client.Send("progra,recall,5\n");
    client.Send("config,13?\n");
    EXPECT_EQ(client.ReadLine(), "5\r\n");
    std::string list = listing();
    // A prefix test: rfind from position 0 matches only at the start. The text after the name of
    // program 5 is left out of the comparison, while the order by program number is checked.
    EXPECT_EQ(list.rfind("2,RUN A,01/02/16\r\n5,PROGRAM 5,", 0), 0u) << list;

    client.Send("progra,delete,2\n");
    client.Send("progra,recall,0\n");  // the default program
    client.Send("config,13?\n");
    EXPECT_EQ(client.ReadLine(), defaultSpeed + "\r\n");
    // Program 2 is gone, and recalling the default program 0 has not added it to the stored ones.
    EXPECT_EQ(sim.StoredProgramIds(), std::vector<int>{5});
}

TEST_F(KzbsimTest, DualScreenSeriesKeepsOneStorePerGroup)
{
    Instrument sim(16);
    // Set before a GROUP command is sent, this lands in group 1, as the answer 2 after "GROUP,1"
    // shows. The 5 written under group 2 must leave it alone.
    sim.SetInt(1, 2);
    ASSERT_TRUE(sim.ListenTcp(Ip(4)));
    Client client;
    ASSERT_TRUE(client.Connect(Ip(4)));
    client.Send("GROUP,2\n");
    client.Send("config,1,5\n");
    client.Send("config,1?\n");
    EXPECT_EQ(client.ReadLine(), "5\r\n");
    client.Send("GROUP,1\n");
    client.Send("config,1?\n");
    EXPECT_EQ(client.ReadLine(), "2\r\n");
    EXPECT_EQ(sim.GroupSetting(2, 1), "5");
    EXPECT_EQ(sim.CurrentGroup(), 1);
}

TEST_F(KzbsimTest, KeepsTheMultilogListAndAnswersStatusAndDataAsScripted)
{
    using Entry = Instrument::ListEntry;
    Instrument sim(5);
    ASSERT_TRUE(sim.ListenTcp(Ip(8)));
    sim.SetMultilogList({{7, 1, 50}});  // left from an earlier run
    // The answers are used in turn and the second argument is given from then on: "1", silence,
    // "16", then "1" each time. ScriptDataAvailable works the same way, with two zeros and then 3.
    sim.ScriptStatus({1, Instrument::kNoAnswer, 16}, 1);
    sim.ScriptDataAvailable({0, 0}, 3);

    Client client;
    ASSERT_TRUE(client.Connect(Ip(8)));
    // Action lines produce no output: the first line to come back answers
    // the first query.
    for (const char* action : {"SUSPEN,ON\n", "multil,0\n", "multil,1,1,0\n", "MULTIL,3,2,51\n",
                               "multil,2,6,3\n", "multil,2,1,50\n", "vlomap,2,4,0.500,20.000\n",
                               "vlomap,2,3,-1.250,1.000\n", "vlomap,5,1,0.000,2.500\n", "multil,9\n"}) {
        client.Send(action);
    }
    const char* statusQueries[] = {"*ESR?\n", "*esr?\n", "*esr?\n", "*esr?\n", "*ESR?\n"};
    const char* statusAnswers[] = {"1\r\n", "", "16\r\n", "1\r\n", "1\r\n"};
    for (size_t i = 0; i < std::size(statusQueries); ++i) {
        client.Send(statusQueries[i]);
        // The scripted silence is awaited for 1 s only and reads as an empty string, where a real
        // answer gets 10 s. The next query then shows that the unanswered one left nothing behind.
        EXPECT_EQ(client.ReadLine(statusAnswers[i][0] ? 10000 : 1000), statusAnswers[i]) << i;
    }
    EXPECT_TRUE(sim.Suspended());
    for (const char* answer : {"0\r\n", "0\r\n", "3\r\n", "3\r\n"}) {
        client.Send("DAV?\n");
        EXPECT_EQ(client.ReadLine(), answer);
    }
    client.Send("SUSPEN,OFF\n");
    // "SUSPEN,OFF" sends nothing back, so the test cannot tell when it has been handled. Commands
    // are answered in order, so once the identity has come the state may be checked.
    client.Send("*IDN?\n");
    EXPECT_EQ(client.ReadLine(), kzbsim::IdentityFor(5) + "\r\n");
    EXPECT_FALSE(sim.Suspended());

    EXPECT_EQ(sim.MultilogList(), (std::vector<Entry>{{1, 1, 0}, {2, 1, 50}, {3, 2, 51}}));
    std::vector<Instrument::OutputMap> maps = sim.OutputMaps();
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_EQ(maps[0].output, 2);
    EXPECT_EQ(maps[0].position, 3);
    EXPECT_DOUBLE_EQ(maps[0].offset, -1.25);
    EXPECT_DOUBLE_EQ(maps[0].scale, 1.0);
    EXPECT_EQ(maps[1].output, 5);
    EXPECT_DOUBLE_EQ(maps[1].scale, 2.5);

    // The list outlives the connection; a new script replaces the old one.
    client.Close();
    // An empty script brings back the plain answer 0, though the old one would have gone on
    // answering 1.
    sim.ScriptStatus({});
    Client again;
    ASSERT_TRUE(again.Connect(Ip(8)));
    again.Send("*esr?\n");
    EXPECT_EQ(again.ReadLine(), "0\r\n");
    EXPECT_EQ(sim.MultilogList().size(), 3u);
    again.Send("multil,0\n");
    again.Send("*IDN?\n");
    // The reply itself does not matter. Reading it ensures that "multil,0" has been carried out
    // before the list is looked at.
    again.ReadLine();
    EXPECT_TRUE(sim.MultilogList().empty());
    // Clearing the multilog list leaves the output maps as they were.
    EXPECT_EQ(sim.OutputMaps().size(), 2u);
}

TEST_F(KzbsimTest, MisbehavesOnRequest)
{
    const std::string idn = kzbsim::IdentityFor(5) + "\r\n";
    std::string overlong;
    // Thirty times ten digits make the 300 characters that the Overlong case asks for in its
    // param.
    for (int i = 0; i < 30; ++i) overlong += "1234567890";
    Instrument sim(5);
    ASSERT_TRUE(sim.ListenTcp(Ip(5)));

    struct Case {
        Fault fault;
        // The meaning depends on the fault: a length in characters for Overlong, a pause in
        // milliseconds for Late and SplitPause, and 0 where it is not needed.
        int param;
        std::string text;
        std::string expected;  // everything that arrives for the query
    };
    const Case cases[] = {
        {Fault::Silent, 0, "", ""},
        {Fault::Garbage, 0, "12,oops", "12,oops\r\n"},
        {Fault::CutLine, 0, "", idn.substr(0, idn.size() - 2)},
        {Fault::Overlong, 300, "", overlong + "\r\n"},
        {Fault::Late, 2500, "", idn},
        {Fault::SplitPause, 2500, "", idn},
    };
    // The identity line has 33 bytes with its line end, so the part sent before the pause is 16
    // bytes long.
    const size_t half = idn.size() / 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault));
        // One instrument serves the whole loop, and only its fault changes. Its command count
        // therefore runs on from case to case.
        sim.SetFault(c.fault, c.param, c.text);
        Client client;
        ASSERT_TRUE(client.Connect(Ip(5)));
        client.Send("*IDN?\n");
        std::string text;
        // The reply is due after 2500 ms, so 500 ms of silence shows that it is held back, with
        // ample margin on a slow machine.
        if (c.fault == Fault::Late) {
            EXPECT_EQ(client.ReadFor(500), "");
        }
        if (c.fault == Fault::SplitPause) {
            // Returns as soon as the first half is in, well before the pause of 2500 ms ends, so
            // the second half cannot be mixed into it.
            text = client.ReadAtLeast(half);
            EXPECT_EQ(text, idn.substr(0, half));
        }
        // Waits only for what is still due. For Silent that is zero bytes, which returns at once
        // and leaves the waiting to the next line.
        text += client.ReadAtLeast(c.expected.size() - text.size());
        // Silence has no other sign than time, so it gets 1500 ms. The other cases have their
        // reply by now, and 300 ms is enough to catch surplus bytes.
        text += client.ReadFor(c.expected.empty() ? 1500 : 300);  // and nothing more
        EXPECT_EQ(text, c.expected);
    }

    sim.SetFault(Fault::HangUp);
    Client client;
    ASSERT_TRUE(client.Connect(Ip(5)));
    client.Send("\x14");
    client.Send("*IDN?\n");
    EXPECT_TRUE(client.ClosedWithin(5000));
    // Six cases and this query make seven commands. The control byte sent before the query is not
    // counted.
    EXPECT_TRUE(sim.WaitForCommands(std::size(cases) + 1));
    EXPECT_EQ(sim.Commands().back(), "*IDN?");

    sim.SetFault(Fault::None);  // the instrument comes back
    Client again;
    ASSERT_TRUE(again.Connect(Ip(5)));
    again.Send("*IDN?\n");
    EXPECT_EQ(again.ReadLine(), idn);
}

// A fault kept to one command answers that command's replies only, and
// only as often as asked; then the instrument behaves again.
TEST_F(KzbsimTest, FaultKeptToOneCommandEndsAfterItsReplies)
{
    Instrument sim(5);
    ASSERT_TRUE(sim.ListenTcp(Ip(12)));
    sim.SetFault(Fault::Garbage, 0, "junk");
    sim.LimitFault("*IDN?", 1);
    Client client;
    ASSERT_TRUE(client.Connect(Ip(12)));
    // The fault is already set, yet this command gets its normal answer and does not use up the
    // single faulty reply, which the first "*IDN?" below still receives.
    client.Send("version?\n");
    EXPECT_EQ(client.ReadLine(), "V1.23,0\r\n");
    for (const std::string& expected : {std::string("junk\r\n"), kzbsim::IdentityFor(5) + "\r\n"}) {
        client.Send("*IDN?\n");
        EXPECT_EQ(client.ReadLine(), expected);
    }
}

// Each command's record says when it was taken up and when its reply went
// out whole: at once, after a late answer's pause, or never (no reply, or
// silence); the listener hears of each as it completes. Tests tell a late
// reply from a lost one by it.
TEST_F(KzbsimTest, RecordsWhenEachCommandCameAndItsReplyWentOut)
{
    constexpr int kLateMs = 400;
    Instrument sim(5);
    ASSERT_TRUE(sim.ListenTcp(Ip(13)));
    std::vector<Instrument::Exchange> heard;
    std::mutex heardLock;
    sim.SetExchangeListener([&](const Instrument::Exchange& e) {
        // The listener and the polling loop below both touch heard, so each takes the lock first.
        std::lock_guard<std::mutex> guard(heardLock);
        heard.push_back(e);
    });
    Client client;
    ASSERT_TRUE(client.Connect(Ip(13)));
    client.Send("*IDN?\n");
    EXPECT_EQ(client.ReadLine(), kzbsim::IdentityFor(5) + "\r\n");
    client.Send("config,13,4\n");
    // Set only after the identity has been read, so that the first exchange stays prompt. Likewise
    // Silent is set below only when the late version line has arrived.
    sim.SetFault(Fault::Late, kLateMs);
    client.Send("version?\n");
    EXPECT_EQ(client.ReadLine(), "V1.23,0\r\n");
    sim.SetFault(Fault::Silent);
    client.Send("*esr?\n");
    ASSERT_TRUE(sim.WaitForCommands(4));
    // The command count may be reached before the listener has heard of the last exchange, so the
    // test waits for the listener separately, up to 10 s.
    ASSERT_TRUE(PumpMessagesUntil(
        [&] {
            std::lock_guard<std::mutex> guard(heardLock);
            return heard.size() == 4;
        },
        10000));

    const std::vector<Instrument::Exchange> record = sim.Exchanges();
    ASSERT_EQ(record.size(), 4u);
    EXPECT_EQ(record[0].command, "*IDN?");
    // A missing time means that no reply went out. It is asserted before it is dereferenced.
    ASSERT_TRUE(record[0].repliedAt);
    // The same limit divides the two cases: a prompt reply must take less than 400 ms, and the
    // late one further down at least that.
    EXPECT_LT(*record[0].repliedAt - record[0].receivedAt, static_cast<DWORD>(kLateMs));
    EXPECT_EQ(record[1].command, "config,13,4");
    EXPECT_FALSE(record[1].repliedAt) << "a setting is taken silently";
    EXPECT_EQ(record[2].command, "version?");
    ASSERT_TRUE(record[2].repliedAt);
    EXPECT_GE(*record[2].repliedAt - record[2].receivedAt, static_cast<DWORD>(kLateMs));
    EXPECT_EQ(record[3].command, "*esr?");
    EXPECT_FALSE(record[3].repliedAt) << "silence sends nothing";
    for (size_t i = 1; i < record.size(); ++i) EXPECT_GE(record[i].receivedAt, record[i - 1].receivedAt);
    {
        std::lock_guard<std::mutex> guard(heardLock);
        for (size_t i = 0; i < record.size(); ++i) {
            EXPECT_EQ(heard[i].command, record[i].command);
            EXPECT_EQ(heard[i].receivedAt, record[i].receivedAt);
            EXPECT_EQ(heard[i].repliedAt, record[i].repliedAt);
        }
    }
    // Clearing what was received empties the exchange record too.
    sim.ClearReceived();
    EXPECT_TRUE(sim.Exchanges().empty());
}

// "DAV?" as an instrument answers it: 4 while a reading has been made since
// the last one sent (one has been before any was sent), 2 or less until the
// next period of its speed and window ends; 1 besides once "*TRG" has
// captured a trace. Scripted answers take over.
TEST_F(KzbsimTest, ReportsDataAvailableAsItsReadingsAreMade)
{
    Instrument sim(5);
    sim.LoadDefaultConfiguration();
    sim.SetInt(13, 5);           // the KZB68's "Window" speed: setting 12 in seconds
    sim.SetText(12, "100000");   // no period ends while the test runs
    sim.SetMultilogList({{1, 1, 50}});
    ASSERT_TRUE(sim.ListenTcp(Ip(11)));
    Client client;
    ASSERT_TRUE(client.Connect(Ip(11)));
    auto dataAvailable = [&] {
        client.Send("DAV?\n");
        return client.ReadLine();
    };
    EXPECT_EQ(dataAvailable(), "4\r\n");
    EXPECT_EQ(dataAvailable(), "4\r\n") << "asking takes no reading";
    // Fetching the reading is what uses it up. With the window at 100000 s no new one follows, so
    // the next answer drops from 4 to 0.
    client.Send("MULTI#?\n");
    EXPECT_EQ(client.ReadLine(), "1000\r\n");
    EXPECT_EQ(dataAvailable(), "0\r\n");
    client.Send("*TRG\n");
    EXPECT_EQ(dataAvailable(), "1\r\n");

    // A window of 0.2 s: the next reading is made within it.
    client.Send("config,12,0.2\n");
    std::string answer;
    // Polls until a new reading (4) joins the captured trace (1), which is still reported, to make
    // 5. The 10 s limit keeps a reading that never comes from hanging the test.
    for (DWORD start = GetTickCount(); answer != "5\r\n" && GetTickCount() - start < 10000;) answer = dataAvailable();
    EXPECT_EQ(answer, "5\r\n");

    sim.ScriptDataAvailable({0}, 3);
    EXPECT_EQ(dataAvailable(), "0\r\n");
    EXPECT_EQ(dataAvailable(), "3\r\n");
}

TEST_F(KzbsimTest, StopFreesTheAddressAndATakenAddressIsRefused)
{
    // The second round listens on the same address again, which succeeds only if Stop in the first
    // round has really released it.
    for (int round = 0; round < 2; ++round) {
        Instrument sim(5);
        ASSERT_TRUE(sim.ListenTcp(Ip(6))) << round;
        Instrument second(5);
        EXPECT_FALSE(second.ListenTcp(Ip(6)));
        sim.SetFault(Fault::Late, 60000);
        Client client;
        ASSERT_TRUE(client.Connect(Ip(6)));
        client.Send("*IDN?\n");
        // Makes sure that the command has been taken up, so that its reply is pending when Stop is
        // called.
        ASSERT_TRUE(sim.WaitForCommands(1));
        DWORD start = GetTickCount();
        sim.Stop();  // with a client connected and a reply pending
        // The reply is held back for 60 s, so finishing within 10 s shows that Stop breaks off the
        // pause instead of waiting it out.
        EXPECT_LT(GetTickCount() - start, 10000u);
        EXPECT_TRUE(client.ClosedWithin(5000));
    }
}

TEST_F(KzbsimTest, AnswersTheLanSearchQueryOnly)
{
    const std::string ip = Ip(7);
    const std::string identity = kzbsim::IdentityFor(2);
    // On loopback a free port stands in for the search port, which Wine would
    // take on the whole loopback interface (and so from other checkouts).
    kzbsim::SearchResponder responder(ip, identity, 0);
    ASSERT_TRUE(responder.Start());
    // Port 0 lets the system choose, so the real number is known only after Start, and the query
    // must be sent to that one.
    ASSERT_NE(responder.Port(), 0);

    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<u_short>(responder.Port()));
    to.sin_addr.s_addr = inet_addr(ip.c_str());
    // The answer's sender is not compared: under Wine a datagram socket bound to
    // a loopback address answers from 127.0.0.1.
    auto ask = [&](const std::string& query) {
        sendto(s, query.data(), static_cast<int>(query.size()), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(s, &readable);
        // Only "X" is expected to be answered and gets 10 s. For the others silence is the right
        // result, and each costs the full second.
        timeval wait = {query == "X" ? 10 : 1, 0};
        if (select(0, &readable, nullptr, nullptr, &wait) <= 0) return std::string();
        char buffer[1500];
        int n = recv(s, buffer, sizeof buffer, 0);
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    };

    EXPECT_EQ(ask("Y"), "");
    EXPECT_EQ(ask("XX"), "");
    std::string answer = ask("X");
    ASSERT_GE(answer.size(), 26u);
    EXPECT_EQ(answer[0], 'A');
    // The text from the slash to the end must be exactly the port, the same 10001 that
    // Client::Connect uses by default.
    EXPECT_EQ(answer.substr(answer.find('/')), "/10001");
    EXPECT_NE(answer.find(identity), std::string::npos);
    // The two refused queries are not counted.
    EXPECT_EQ(responder.QueriesAnswered(), 1);
    closesocket(s);
}

}  // namespace

TEST_F(KzbsimTest, AnswersTheHarmonicAnalysis)
{
    Instrument sim(5);
    ASSERT_TRUE(sim.ListenTcp(Ip(9)));
    // Value 5 of setting 1 puts the instrument in harmonic mode, and setting 101 makes each block
    // three harmonics long, hence the loops to 3 below.
    sim.SetInt(1, 5);
    sim.SetInt(101, 3);
    Client client;
    ASSERT_TRUE(client.Connect(Ip(9)));

    // A pass: the frequency, then seven lines of value and ratio pairs.
    client.Send("newlock;freq?harmon?phases,series\n");
    EXPECT_EQ(client.ReadLine(), "50\r\n");
    for (int block = 0; block < 7; ++block) {
        std::string expected;
        for (int h = 1; h <= 3; ++h) {
            char pair[64];
            // Joins the pairs with commas, so a block reads
            // value1,ratio1,value2,ratio2,value3,ratio3. Fifteen significant digits match the
            // reply's text exactly.
            std::snprintf(pair, sizeof pair, "%s%.15g,%.15g", h > 1 ? "," : "", kzbsim::HarmonicValue(block, h, 0),
                          kzbsim::HarmonicRatio(block, h, 0));
            expected += pair;
        }
        EXPECT_EQ(client.ReadLine(), expected + "\r\n") << "block " << block;
    }
    // The eight lines that one query returned count as a single pass.
    EXPECT_EQ(sim.HarmonicsPasses(), 1);

    client.Send("harmon,phase2?\n");
    std::string phase = client.ReadLine();
    // Eleven commas separate twelve values.
    EXPECT_EQ(std::count(phase.begin(), phase.end(), ','), 11);
    client.Send("harmon,neutral?\n");
    EXPECT_NE(client.ReadLine().find(",0,10,"), std::string::npos) << "the neutral's figure is the 9th value";

    // A sweep: "dav?" reports it complete after two polls; the blocks come
    // as binary numbers once "resolu,binary" is in force.
    sim.SetSweepPolls(2);
    client.Send("dav?\n");
    EXPECT_EQ(client.ReadLine(), "4\r\n") << "no sweep yet: the readings' answer";
    client.Send("resolu,binary\n");
    client.Send("start\n");
    for (const char* expected : {"0\r\n", "0\r\n", "4\r\n"}) {
        client.Send("dav?\n");
        EXPECT_EQ(client.ReadLine(), expected);
    }
    client.Send("harmon,phases,series?\n");
    // Each line has three numbers of five bytes, a NUL and the line end, 18 bytes in all, so seven
    // make 126. Reading by length is needed because a packed number may contain a line feed byte.
    const std::string blocks = client.ReadAtLeast(7 * (3 * 5 + 1 + 2));
    ASSERT_EQ(blocks.size(), 7u * 18);
    for (int block = 0; block < 7; ++block) {
        const std::string line = blocks.substr(static_cast<size_t>(block) * 18, 18);
        for (int n = 1; n <= 3; ++n) {
            const double value = DecodeField(line.substr(static_cast<size_t>(n - 1) * 5, 5));
            EXPECT_NEAR(value, kzbsim::InterHarmonicValue(block, n), 1e-5) << block << "/" << n;
        }
        EXPECT_EQ(line.substr(15), std::string(1, '\0') + "\r\n");
    }
    EXPECT_EQ(sim.SweepsRead(), 1);
    client.Send("dav?\n");
    EXPECT_EQ(client.ReadLine(), "4\r\n") << "the sweep is over: the readings' answer";
}

TEST_F(KzbsimTest, StartOutsideHarmonicModeStartsNoSweep)
{
    Instrument sim(5);
    ASSERT_TRUE(sim.ListenTcp(Ip(10)));
    sim.SetInt(1, 2);
    Client client;
    ASSERT_TRUE(client.Connect(Ip(10)));
    client.Send("start\n");
    client.Send("dav?\n");
    // "start" itself sends nothing, so the first line to arrive belongs to "dav?".
    EXPECT_EQ(client.ReadLine(), "4\r\n") << "the readings' answer";
}

// Reads `lines` lines (up to 10 s for all of them).
std::vector<std::string> ReadLines(Client& client, int lines)
{
    // The vector has an entry for each line asked for, even when ReadLine ran out of time and gave
    // an empty string, so callers may index it. The 10 s limit applies to each line separately.
    std::vector<std::string> read;
    for (int n = 0; n < lines; ++n) read.push_back(client.ReadLine());
    return read;
}

TEST_F(KzbsimTest, AnswersScopeTracesWithTwoHundredFiftyTwoIntegers)
{
    Instrument sim(16);
    ASSERT_TRUE(sim.ListenTcp(Ip(20)));
    kzbsim::ScopeScreen::Trace second = kzbsim::ScopeScreen::DefaultTrace(2, 6);
    // Differing from the default trace shows that the reply comes from the trace that was set, in
    // group 2. On the wire the code is decimal, so 0x45 arrives as 69.
    second.rangeCode = 0x45;
    second.info = 9;
    sim.Screens().SetTrace(2, 6, second);
    Client client;
    ASSERT_TRUE(client.Connect(Ip(20)));

    const struct {
        const char* command;
        // Where the simulator keeps the trace that the command asks for. The suffix "g2" selects
        // group 2, and the case of the letters does not matter.
        int group, index;
    } cases[] = {{"SCOPE#,PHASE1,VOLT?\n", 1, 0}, {"SCOPE#,NEUTR,CURR?\n", 1, 7}, {"scope#,phase3,currg2?\n", 2, 6}};
    for (const auto& c : cases) {
        client.Send(c.command);
        const std::string line = client.ReadLine();
        ASSERT_GE(line.size(), 2u);
        EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
        std::vector<long> numbers;
        for (const char* at = line.c_str(); *at && *at != '\r';) {
            char* end = nullptr;
            numbers.push_back(std::strtol(at, &end, 10));
            // Steps over the comma, or stays on the carriage return that ends the loop.
            at = *end == ',' ? end + 1 : end;
        }
        const kzbsim::ScopeScreen::Trace trace = sim.Screens().GetTrace(c.group, c.index);
        // Two header numbers and 250 samples. The count must hold before the checks below index
        // into the vector.
        ASSERT_EQ(numbers.size(), 252u) << c.command;
        EXPECT_EQ(numbers[0], trace.rangeCode);
        EXPECT_EQ(numbers[1], trace.info);
        for (int i = 0; i < 250; ++i) ASSERT_EQ(numbers[2 + i], trace.samples[i]) << i;
    }
    // The hold and trigger commands are taken silently.
    for (const char* command : {"HOLD#,ON\n", "*TRG\n", "hold,off\n", "SUSPEND,ON\n"}) client.Send(command);
    EXPECT_EQ(client.ReadFor(300), "");
}

TEST_F(KzbsimTest, SendsScreensLineByLineForEachSeriesAndGroup)
{
    const struct {
        int series;
        const char* mono;
        const char* colour;
        size_t width, height;
        int group;
    } cases[] = {{5, "SCREEN?\n", "SCREEN,COLOUR?\n", 320, 240, 1},
                 {1, "SCREEN?\n", "SCREEN,COLOUR?\n", 512, 272, 1},
                 {16, "SCREEN,GROUP2?\n", "SCREEN,COLOUR,GROUP2?\n", 512, 272, 2}};
    // Each series gets an address of its own, 21 to 23, so no case depends on the one before it
    // having released its address.
    int address = 21;
    for (const auto& c : cases) {
        Instrument sim(c.series);
        ASSERT_TRUE(sim.ListenTcp(Ip(address++)));
        Client client;
        ASSERT_TRUE(client.Connect(Ip(address - 1)));

        client.Send(c.mono);
        const std::vector<std::string> mono = ReadLines(client, static_cast<int>(c.height));
        ASSERT_EQ(mono.back().size(), 2 + c.width / 4 + 2) << c.series;  // prefix, hex digits, CR LF
        // Row 5, pixels 0-7: bit k dark for pixel k.
        unsigned expected = 0;
        // The lowest bit stands for the leftmost pixel: if only pixels 0 and 1 are dark, the byte
        // is 03.
        for (int bit = 0; bit < 8; ++bit)
            if (kzbsim::ScopeScreen::IsDark(kzbsim::ScopeScreen::DefaultPixel(c.group, bit, 5))) expected |= 1u << bit;
        EXPECT_EQ(std::stoul(mono[5].substr(2, 2), nullptr, 16), expected);

        client.Send(c.colour);
        // A colour row comes as four lines, each with a quarter of its pixels at one character per
        // pixel. For 240 rows that makes 960 lines.
        const std::vector<std::string> colour = ReadLines(client, static_cast<int>(4 * c.height));
        ASSERT_EQ(colour.back().size(), 2 + c.width / 4 + 2) << c.series;
        // Row 3's second quarter starts at pixel width / 4.
        const int code = kzbsim::ScopeScreen::DefaultPixel(c.group, static_cast<int>(c.width / 4), 3);
        EXPECT_EQ(colour[3 * 4 + 1][2], static_cast<char>(0x40 + code));
        EXPECT_EQ(client.ReadFor(200), "") << "nothing more";
    }
}

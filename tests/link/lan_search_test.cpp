// The LAN search, pointed at loopback addresses: the broadcast itself is never
// sent from these tests.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "kzbsim/kzbsim.h"
#include "link/lan.h"
#include "link/lan_search.h"
#include "link_fixture.h"
#include "support/test_env.h"

namespace {

in_addr Address(const char* text)
{
    in_addr a = {};
    a.s_addr = inet_addr(text);
    return a;
}

SOCKET BoundUdpSocket(const std::string& ip, uint16_t port)
{
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = inet_addr(ip.c_str());
    if (bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        closesocket(s);
        return INVALID_SOCKET;
    }
    return s;
}

// Under Wine a UDP socket bound to a loopback address listens on every
// loopback address, so the search ports would be shared with other test
// runs on this machine: loopback searches use ports of the system's choosing.
LanSearchTarget LoopbackTarget(const std::string& ip, uint16_t instrumentPort)
{
    return {ip, 0, instrumentPort};
}

uint16_t PortOf(SOCKET s)
{
    sockaddr_in bound = {};
    int length = sizeof bound;
    getsockname(s, reinterpret_cast<sockaddr*>(&bound), &length);
    return ntohs(bound.sin_port);
}

TEST(LanSearch, AcceptsOnlyInstrumentAnswers)
{
    const std::string padding(24, 'x');
    const struct {
        std::string reply;
        bool accepted;
    } cases[] = {
        {"A" + padding + "/10001", true},
        {"A0-1E-C0-12-34-56 KZB68/10001 extra", true},
        {"A" + padding.substr(5) + "/10001", true},   // exactly 26 bytes
        {"A" + padding.substr(6) + "/10001", false},  // 25 bytes
        {"B" + padding + "/10001", false},
        {"A" + padding + "/10002", false},
        {"A" + padding + " 10001", false},
        {"A" + padding + "/x10001", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsSearchReplyAccepted(c.reply.c_str(), static_cast<int>(c.reply.size())), c.accepted)
            << c.reply << " (" << c.reply.size() << " bytes)";
    }
}

TEST(LanSearch, ListKeepsFirstAnswersInOrderAndRespectsCapacity)
{
    LanAddressEntry list[2] = {};
    EXPECT_EQ(AddDiscoveredAddress(Address("10.0.0.7"), list, 2), 1);
    EXPECT_EQ(AddDiscoveredAddress(Address("10.0.0.3"), list, 2), 2);
    EXPECT_EQ(AddDiscoveredAddress(Address("10.0.0.7"), list, 2), -1);  // listed already
    EXPECT_EQ(AddDiscoveredAddress(Address("10.0.0.9"), list, 2), -1);  // full
    EXPECT_STREQ(list[0].address, "10.0.0.7");
    EXPECT_STREQ(list[1].address, "10.0.0.3");
}

// Answers each query "X" at a loopback address with the given datagrams.
// (Under Wine every loopback sender shows as one address, so several
// instruments are told apart only by the list test above.)
class LoopbackResponder {
public:
    LoopbackResponder(const std::string& ip, std::vector<std::string> answers)
        : socket_(BoundUdpSocket(ip, 0)), answers_(std::move(answers))
    {
        if (socket_ != INVALID_SOCKET) thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackResponder()
    {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (socket_ != INVALID_SOCKET) closesocket(socket_);
    }
    bool Listening() const { return socket_ != INVALID_SOCKET; }
    uint16_t Port() const { return PortOf(socket_); }
    int Queries() const { return queries_; }

private:
    void Serve()
    {
        while (!stop_) {
            fd_set readSet;
            FD_ZERO(&readSet);
            FD_SET(socket_, &readSet);
            timeval wait = {0, 20000};
            if (select(0, &readSet, nullptr, nullptr, &wait) <= 0) continue;
            char query[64];
            sockaddr_in from = {};
            int fromLength = sizeof from;
            int n = recvfrom(socket_, query, sizeof query, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (n != 1 || query[0] != 'X') continue;
            ++queries_;
            for (const std::string& answer : answers_)
                sendto(socket_, answer.data(), static_cast<int>(answer.size()), 0,
                       reinterpret_cast<sockaddr*>(&from), fromLength);
        }
    }

    SOCKET socket_;
    std::vector<std::string> answers_;
    std::atomic<int> queries_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(LanSearch, ListsAnInstrumentOnceAndIgnoresOtherDevices)
{
    WinsockSession winsock;
    const std::string answer = "A0-1E-C0-12-34-56 KZB6831/10001";
    const struct {
        std::vector<std::string> answers;
        int found;
    } cases[] = {
        {{"A printer that answers anything", "A short/10001"}, 0},
        {{"A printer that answers anything", answer, answer}, 1},
    };
    int n = 44;
    for (const auto& c : cases) {
        const std::string ip = TestIpAddress(TestGroup::Link, n++);
        LoopbackResponder responder(ip, c.answers);
        ASSERT_TRUE(responder.Listening());
        std::vector<LanAddressEntry> list(kLanSearchListSize);
        EXPECT_EQ(SearchLanInstruments(LoopbackTarget(ip, responder.Port()), list.data(), kLanSearchListSize),
                  c.found);
        EXPECT_EQ(responder.Queries(), 3);
        EXPECT_EQ(list[0].address[0] != '\0', c.found > 0);
        EXPECT_STREQ(list[1].address, "");
    }
}

TEST(LanSearch, NothingAnsweringGivesAnEmptyList)
{
    WinsockSession winsock;
    const std::string ip = TestIpAddress(TestGroup::Link, 43);
    SOCKET mute = BoundUdpSocket(ip, 0);  // holds the port; answers nothing
    ASSERT_NE(mute, INVALID_SOCKET);
    std::vector<LanAddressEntry> list(4);
    std::memset(list.data(), 'z', list.size() * sizeof(LanAddressEntry));
    EXPECT_EQ(SearchLanInstruments(LoopbackTarget(ip, PortOf(mute)), list.data(), 4), 0);
    closesocket(mute);
    for (const LanAddressEntry& entry : list) {
        EXPECT_STREQ(entry.address, "");
        EXPECT_STREQ(entry.identity, "");
    }
}

TEST(LanSearch, FindsTheSimulatedInstrument)
{
    const std::string ip = TestIpAddress(TestGroup::Link, 46);
    kzbsim::SearchResponder responder(ip, kzbsim::IdentityFor(5), 0);
    ASSERT_TRUE(responder.Start());
    std::vector<LanAddressEntry> list(kLanSearchListSize);
    EXPECT_EQ(SearchLanInstruments(LoopbackTarget(ip, static_cast<uint16_t>(responder.Port())), list.data(),
                                   kLanSearchListSize),
              1);
    EXPECT_EQ(responder.QueriesAnswered(), 3);
}

// The found addresses are identified one by one: an instrument gives its
// identity, an address without a listener and a silent device say so, and a
// device of another maker is left out.
TEST(LanSearch, IdentifiesTheInstrumentsFound)
{
    kzbsim::Instrument instrument(5), silent(5), foreign(5);
    const std::string instrumentIp = NextInstrumentAddress(), nobodyIp = NextInstrumentAddress(),
                      silentIp = NextInstrumentAddress(), foreignIp = NextInstrumentAddress();
    ASSERT_TRUE(instrument.ListenTcp(instrumentIp));
    ASSERT_TRUE(silent.ListenTcp(silentIp));
    ASSERT_TRUE(foreign.ListenTcp(foreignIp));
    silent.SetFault(kzbsim::Fault::Silent);
    foreign.SetIdentity("OTHERCO,METER 9,1,2");

    std::vector<LanAddressEntry> list(kLanSearchListSize);
    for (const std::string& ip : {foreignIp, instrumentIp, nobodyIp, silentIp}) {
        in_addr address = {};
        address.s_addr = inet_addr(ip.c_str());
        AddDiscoveredAddress(address, list.data(), kLanSearchListSize);
    }
    DWORD start = GetTickCount();
    std::vector<LanInstrumentRow> rows = IdentifyLanInstruments(list.data(), kLanSearchListSize);
    EXPECT_LT(GetTickCount() - start, 8000u);

    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].position, 1);
    EXPECT_EQ(rows[0].address, instrumentIp);
    EXPECT_EQ(rows[0].description, instrument.Identity());
    EXPECT_EQ(list[1].identity, instrument.Identity());
    EXPECT_EQ(rows[1].position, 2);
    EXPECT_EQ(rows[1].description, "Connection Failed 1");
    EXPECT_EQ(rows[2].position, 3);
    EXPECT_EQ(rows[2].description, "Connection Failed 2");
    EXPECT_STREQ(list[0].identity, "");
    EXPECT_EQ(LanReplyTimeout.load(), 5000u);
    EXPECT_EQ(WinsockUsers(), 0);
}

// The real broadcast. It runs only when tools/netns_run.sh has put this
// process (and its wineserver) into a network namespace of its own.
// There the broadcast leaves through 10.250.0.1, whose own copy of it is
// what an instrument at that address hears (the copy arriving at the veth's
// far end carries a local sender address and is dropped).
TEST(LanBroadcast, FindsAnInstrumentInsideTheTestNamespace)
{
    const char* inside = std::getenv("PELLUCOR_NETNS");
    if (inside == nullptr || std::strcmp(inside, "1") != 0)
        GTEST_SKIP() << "only inside the broadcast test's network namespace";
    kzbsim::SearchResponder responder("10.250.0.1", kzbsim::IdentityFor(5));
    ASSERT_TRUE(responder.Start());
    std::vector<LanAddressEntry> list(kLanSearchListSize);
    EXPECT_EQ(DiscoverLanInstruments(list.data(), kLanSearchListSize), 1);
    EXPECT_STREQ(list[0].address, "10.250.0.1");
    EXPECT_EQ(responder.QueriesAnswered(), 3);
}

}  // namespace

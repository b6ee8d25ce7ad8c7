// The LAN search, pointed at loopback addresses: the broadcast itself is never
// sent from these tests.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "link/lan.h"
#include "link/lan_search.h"
#include "support/test_env.h"

namespace {

struct WinsockSession {
    WinsockSession()
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~WinsockSession() { WSACleanup(); }
};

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

// A search target that sends to one loopback address from a port of the
// system's choosing (so that parallel checkouts do not share a port).
LanSearchTarget LoopbackTarget(const std::string& ip)
{
    return {ip, 0, kSearchInstrumentPort};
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
        : socket_(BoundUdpSocket(ip, kSearchInstrumentPort)), answers_(std::move(answers))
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
        EXPECT_EQ(SearchLanInstruments(LoopbackTarget(ip), list.data(), kLanSearchListSize), c.found);
        EXPECT_EQ(responder.Queries(), 3);
        EXPECT_EQ(list[0].address[0] != '\0', c.found > 0);
        EXPECT_STREQ(list[1].address, "");
    }
}

TEST(LanSearch, NothingAnsweringGivesAnEmptyList)
{
    std::vector<LanAddressEntry> list(4);
    std::memset(list.data(), 'z', list.size() * sizeof(LanAddressEntry));
    EXPECT_EQ(SearchLanInstruments(LoopbackTarget(TestIpAddress(TestGroup::Link, 43)), list.data(), 4), 0);
    for (const LanAddressEntry& entry : list) {
        EXPECT_STREQ(entry.address, "");
        EXPECT_STREQ(entry.identity, "");
    }
}

}  // namespace

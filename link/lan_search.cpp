/*
 * Finds instruments by UDP datagram and then asks each one over TCP who it is. A search sends a
 * probe in several rounds and gathers the distinct sender addresses of acceptable replies into the
 * caller's list. Identification walks that same list, opens a temporary link to each address and
 * returns rows for a chooser. The list is packed from the front and its first empty address marks
 * the end, so the search, which clears it, has to run before identification.
 */
#include "link/lan_search.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "link/lan.h"
#include "link/link.h"

namespace {

constexpr int kSearchRounds = 3;
constexpr DWORD kListenAfterSendMs = 250;
constexpr DWORD kListenPauseMs = 100;
constexpr int kReplyBufferSize = 1024;
constexpr int kMinimumReplyLength = 26;
constexpr char kIdentityPrefix[] = "QUORVANTEN,KZB";
constexpr uint32_t kIdentifyTimeoutMs = 500;
constexpr uint32_t kNormalTimeoutMs = 5000;

// Reading SO_ERROR also clears it, so the value fetched here is dropped on purpose.
void DiscardPendingError(SOCKET socket)
{
    int error = 0;
    int length = sizeof error;
    getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length);
}

// The search's own UDP socket, bound to the local port on every address.
SOCKET OpenSearchSocket(uint16_t localPort)
{
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET) return INVALID_SOCKET;
    BOOL on = TRUE;
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_port = htons(localPort);
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    char hostName[66] = {};
    // Without SO_BROADCAST, Windows refuses a send to 255.255.255.255. The chain stops at the
    // first failure, which leaves host null below, so one exit closes the socket for every case.
    bool ok = setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<char*>(&on), sizeof on) == 0 &&
              setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<char*>(&on), sizeof on) == 0 &&
              bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
              gethostname(hostName, sizeof hostName - 1) == 0;
    // The host must resolve to an address of its own, or it has no network.
    const hostent* host = ok ? gethostbyname(hostName) : nullptr;
    if (host == nullptr || host->h_addr_list == nullptr || host->h_addr_list[0] == nullptr) {
        closesocket(s);
        return INVALID_SOCKET;
    }
    return s;
}

}  // namespace

LanSearchTarget BroadcastSearchTarget()
{
    return {"255.255.255.255", kSearchLocalPort, kSearchInstrumentPort};
}

int DiscoverLanInstruments(LanAddressEntry* list, uint32_t capacity)
{
    return SearchLanInstruments(BroadcastSearchTarget(), list, capacity);
}

// Returns the number of distinct addresses stored, or 0 when the socket layer or the socket cannot
// be set up. The list must hold capacity entries, because all of them are zeroed first.
int SearchLanInstruments(const LanSearchTarget& target, LanAddressEntry* list, uint32_t capacity)
{
    std::memset(list, 0, capacity * sizeof(LanAddressEntry));
    WSADATA data;
    // Windows counts startups per process, so this pair with WSACleanup leaves links opened
    // through ControlWinsock working.
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return 0;
    SOCKET s = OpenSearchSocket(target.localPort);
    if (s == INVALID_SOCKET) {
        WSACleanup();
        return 0;
    }
    sockaddr_in destination = {};
    destination.sin_family = AF_INET;
    destination.sin_port = htons(target.instrumentPort);
    destination.sin_addr.s_addr = inet_addr(target.destination.c_str());

    int found = 0;
    for (int round = 0; round < kSearchRounds; ++round) {
        SendDiscoveryDatagram(s, destination, "X", 1);
        DWORD sent = GetTickCount();
        // With a 100 ms pause after each look, a round looks at about 0, 100 and 200 ms and ends
        // near 300 ms. Each look takes at most one reply.
        while (GetTickCount() - sent < kListenAfterSendMs) {
            char reply[kReplyBufferSize] = {};
            in_addr sender = {};
            int length = ReceiveDiscoveryReply(s, reply, &sender, kReplyBufferSize - 1);
            if (length > 0 && IsSearchReplyAccepted(reply, length)) {
                int count = AddDiscoveredAddress(sender, list, capacity);
                // A repeated sender yields -1, which must not overwrite the count reached so far.
                if (count > 0) found = count;
            }
            Sleep(kListenPauseMs);
        }
    }
    closesocket(s);
    WSACleanup();
    return found;
}

bool IsSearchReplyAccepted(const char* reply, int length)
{
    if (length < kMinimumReplyLength || reply[0] != 'A') return false;
    const char* slash = static_cast<const char*>(std::memchr(reply, '/', static_cast<size_t>(length)));
    // atoi stops at the first non-digit, so "/10001" followed by other text still matches. It
    // relies on a NUL after the data, which the caller provides by zeroing the buffer and keeping
    // its last byte free.
    return slash != nullptr && std::atoi(slash + 1) == kInstrumentTcpPort;
}

// Returns the new number of entries, or -1 for a duplicate or a full list. With two entries
// stored, a third sender goes to position 2 and 3 is returned.
int AddDiscoveredAddress(const in_addr& sender, LanAddressEntry* list, uint32_t capacity)
{
    const char* text = inet_ntoa(sender);
    if (text == nullptr) return -1;
    for (uint32_t i = 0; i < capacity; ++i) {
        if (list[i].address[0] == '\0') {
            CopyBounded(list[i].address, text);
            return static_cast<int>(i) + 1;
        }
        if (std::strcmp(list[i].address, text) == 0) return -1;
    }
    return -1;
}

// Returns 0 when sent, -1 on an error or excess length, 1 when the socket did not become writable
// in time.
int SendDiscoveryDatagram(SOCKET socket, const sockaddr_in& destination, const char* data, int length)
{
    if (length > kSearchDatagramLimit) return -1;
    time_t started = std::time(nullptr);
    for (;;) {
        // The wait ends when the clock's second changes, so it lasts at most about one second and
        // can be much shorter.
        if (std::time(nullptr) != started) return 1;
        bool readable, writable, failed;
        PollSocket(socket, 0, &readable, &writable, &failed);
        if (failed) DiscardPendingError(socket);
        if (writable) {
            int result = sendto(socket, data, length, 0, reinterpret_cast<const sockaddr*>(&destination),
                                sizeof destination);
            return result == SOCKET_ERROR ? -1 : 0;
        }
    }
}

// Never waits: returns the datagram's length, 0 when nothing is there or a pending error was
// cleared, -1 on a socket error.
int ReceiveDiscoveryReply(SOCKET socket, char* buffer, in_addr* sender, int maximum)
{
    for (;;) {
        bool readable, writable, failed;
        if (PollSocket(socket, 0, &readable, &writable, &failed) == SOCKET_ERROR) return -1;
        if (failed) {
            DiscardPendingError(socket);
            return 0;
        }
        if (!readable) return 0;
        char datagram[kSearchDatagramLimit];
        sockaddr_in from = {};
        int fromLength = sizeof from;
        int length = recvfrom(socket, datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (length == SOCKET_ERROR) return -1;
        *sender = from.sin_addr;
        if (length == 0 || length > maximum) continue;  // dropped; look for the next one
        std::memcpy(buffer, datagram, static_cast<size_t>(length));
        return length;
    }
}

// An instrument that answers with another identity gets no row, so rows can be fewer than entries.
// Each row therefore carries its position in the list: if entry 1 of three is foreign, the rows
// hold 0 and 2.
std::vector<LanInstrumentRow> IdentifyLanInstruments(LanAddressEntry* list, uint32_t capacity)
{
    std::vector<LanInstrumentRow> rows;
    auto slot = std::make_unique<InstrumentSlot>();  // zero-filled
    slot->interfaceType = InterfaceLan;
    SetReplyTimeout(kIdentifyTimeoutMs, *slot);
    for (uint32_t i = 0; i < capacity && list[i].address[0] != '\0'; ++i) {
        LanAddressEntry& entry = list[i];
        CopyBounded(slot->ipAddress, entry.address);
        if (ControlLink(LinkOpen, *slot) != 0) {
            rows.push_back({static_cast<int>(i), entry.address, "Connection Failed 1"});
            continue;
        }
        SendCommand("*IDN?\n", *slot);
        char reply[kIdentitySize];
        if (ReceiveReply(reply, sizeof reply, *slot) <= 0) {
            rows.push_back({static_cast<int>(i), entry.address, "Connection Failed 2"});
        } else if (std::strncmp(reply, kIdentityPrefix, sizeof kIdentityPrefix - 1) == 0) {
            CopyBounded(entry.identity, reply);
            rows.push_back({static_cast<int>(i), entry.address, reply});
        }
        // Also reached after a missing or foreign reply, so that the one slot can be reused for
        // the next address.
        ControlLink(LinkClose, *slot);
    }
    SetReplyTimeout(kNormalTimeoutMs, *slot);
    return rows;
}

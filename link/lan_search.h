#pragma once
// The LAN search: a UDP broadcast of the query "X" from port 65534 to port
// 65535, collecting the addresses of the instruments that answer, and the
// identification of the instruments found (for the list the operator picks
// from).
#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// One search result: the dotted address (empty marks a free entry) and the
// identity reply, filled in when the instrument is identified.
struct LanAddressEntry {
    char address[16];
    char identity[128];
};
static_assert(sizeof(LanAddressEntry) == 144, "search results are 144-byte records");

constexpr int kLanSearchListSize = 256;
constexpr uint16_t kSearchLocalPort = 65534;
constexpr uint16_t kSearchInstrumentPort = 65535;
constexpr int kSearchDatagramLimit = 1500;

// Where a search sends its query and which local port it answers from.
struct LanSearchTarget {
    std::string destination;   // "255.255.255.255" for the broadcast
    uint16_t localPort;
    uint16_t instrumentPort;
};

// The broadcast that DiscoverLanInstruments makes.
LanSearchTarget BroadcastSearchTarget();

// Searches with the broadcast: fills list (capacity entries, cleared first)
// with the addresses that answered, in the order of their first answers.
// Returns the number of entries filled; 0 when the search cannot start.
int DiscoverLanInstruments(LanAddressEntry* list, uint32_t capacity);

// The same search sent to a given destination and ports.
int SearchLanInstruments(const LanSearchTarget& target, LanAddressEntry* list, uint32_t capacity);

// Whether a datagram is an instrument's answer: at least 26 bytes, starting
// with "A", and the text after its first "/" reads as 10001.
bool IsSearchReplyAccepted(const char* reply, int length);

// Adds a sender's address to the list unless it is there already. Returns
// the new count, or -1 when the address is listed or the list is full.
int AddDiscoveredAddress(const in_addr& sender, LanAddressEntry* list, uint32_t capacity);

// Sends data (at most 1500 bytes) to destination:port once the socket is
// writable, giving up when the clock's second changes first. 0 sent, 1 gave
// up, -1 on a socket error or oversized data.
int SendDiscoveryDatagram(SOCKET socket, const sockaddr_in& destination, const char* data, int length);

// Takes one waiting datagram of 1 to maximum bytes into buffer without
// waiting (others are dropped). The length, 0 when none is waiting, -1 on a
// socket error.
int ReceiveDiscoveryReply(SOCKET socket, char* buffer, in_addr* sender, int maximum);

// One row of the list that the operator picks an instrument from: the
// entry's position, its address and what the instrument said (its identity,
// or "Connection Failed 1" when no connection was made, "Connection Failed 2"
// when it did not answer).
struct LanInstrumentRow {
    int position;
    std::string address;
    std::string description;
};

// Connects to each found address in turn (500 ms reply time-out), asks
// "*IDN?\n" and keeps the identity of instruments of this maker in their
// entries. Answers of other devices give no row. The LAN reply time-out is
// 5000 ms afterwards.
std::vector<LanInstrumentRow> IdentifyLanInstruments(LanAddressEntry* list, uint32_t capacity);

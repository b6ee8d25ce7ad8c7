#include "link/lan.h"

#include <cstring>
#include <mutex>

#include "link/receive_ring.h"

std::atomic<uint32_t> LanReplyTimeout{5000};

namespace {

constexpr long kConnectWaitUs = 2000000;

std::mutex WinsockMutex;
int WinsockUserCount = 0;

SOCKET AsSocket(uint32_t socket)
{
    return socket == kClosedSocket ? INVALID_SOCKET : static_cast<SOCKET>(socket);
}

// Whether a receive would return at once, waiting up to the given time for
// it. Only the readable state counts: urgent data alone signal an exception
// and no data, and a receive would then block until data come.
bool Readable(SOCKET socket, long microseconds)
{
    bool readable = false;
    return PollSocket(socket, microseconds, &readable, nullptr, nullptr) > 0 && readable;
}

// Moves what the socket holds into the ring in one receive, never more than
// the ring has room for; recv's result (0 when the peer has hung up).
int ReceiveIntoRing(LanReceiveRing& ring, SOCKET socket)
{
    int room = 0;
    uint8_t* space = RingSpace(ring, &room);
    if (room <= 0) return SOCKET_ERROR;
    const int got = recv(socket, reinterpret_cast<char*>(space), room, 0);
    RingFilled(ring, got);
    return got;
}

}  // namespace

void WaitForLanInput(InstrumentSlot& slot)
{
    LanReceiveRing& ring = slot.ring;
    if (ring.count >= kLanRingSize) return;  // nothing could be taken in
    SOCKET s = AsSocket(slot.tcpSocket);
    bool readable = false;
    if (s == INVALID_SOCKET || PollSocket(s, 10000, &readable, nullptr, nullptr) == SOCKET_ERROR) {
        Sleep(10);
        return;
    }
    if (!readable) return;  // the 10 ms have passed
    // What woke the wait is taken at once: under Wine every further look at
    // the socket (a peek, another select) costs a round trip to the server.
    // A socket that reports itself readable but has nothing to give (the
    // peer hung up) would wake the reader at once, every time; then the wait
    // still lasts its 10 ms.
    if (ReceiveIntoRing(ring, s) <= 0) Sleep(10);
}

int PollSocket(SOCKET socket, long microseconds, bool* readable, bool* writable, bool* failed)
{
    fd_set sets[3];
    bool* states[3] = {readable, writable, failed};
    for (int i = 0; i < 3; ++i) {
        FD_ZERO(&sets[i]);
        if (states[i]) FD_SET(socket, &sets[i]);
    }
    timeval wait = {microseconds / 1000000, microseconds % 1000000};
    int result = select(0, readable ? &sets[0] : nullptr, writable ? &sets[1] : nullptr,
                        failed ? &sets[2] : nullptr, &wait);
    for (int i = 0; i < 3; ++i) {
        if (states[i]) *states[i] = result > 0 && FD_ISSET(socket, &sets[i]);
    }
    return result;
}

int ControlWinsock(int32_t op)
{
    std::lock_guard<std::mutex> lock(WinsockMutex);
    if (op == WinsockStart) {
        if (WinsockUserCount == 0) {
            WSADATA data;
            if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return -1;
        }
        ++WinsockUserCount;
        return 0;
    }
    if (op == WinsockStop && WinsockUserCount > 0) {
        if (--WinsockUserCount == 0) WSACleanup();
    }
    return 0;
}

int WinsockUsers()
{
    std::lock_guard<std::mutex> lock(WinsockMutex);
    return WinsockUserCount;
}

int ConnectLanSocket(const char* address, uint32_t* socketOut)
{
    *socketOut = kClosedSocket;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return -1;

    sockaddr_in target = {};
    target.sin_family = AF_INET;
    target.sin_port = htons(kInstrumentTcpPort);
    target.sin_addr.s_addr = inet_addr(address);

    u_long nonBlocking = 1;
    ioctlsocket(s, FIONBIO, &nonBlocking);
    bool connected = connect(s, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0;
    if (!connected && WSAGetLastError() == WSAEWOULDBLOCK) {
        bool writable = false, failed = false;
        connected = PollSocket(s, kConnectWaitUs, nullptr, &writable, &failed) > 0 && writable;
    }
    if (!connected) {
        closesocket(s);
        return -1;
    }
    u_long blocking = 0;
    ioctlsocket(s, FIONBIO, &blocking);
    // A command followed at once by another (a setting and its "*esr?") must
    // not wait for the instrument to acknowledge the first.
    BOOL noDelay = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
    *socketOut = static_cast<uint32_t>(s);
    return 0;
}

void CloseLanSocket(uint32_t* socket)
{
    if (*socket == kClosedSocket) return;
    SOCKET s = AsSocket(*socket);
    shutdown(s, SD_SEND);
    closesocket(s);
    *socket = kClosedSocket;
}

int SendLanText(InstrumentSlot& slot, const char* text)
{
    int length = static_cast<int>(std::strlen(text)) + 1;  // the NUL goes too
    return send(AsSocket(slot.tcpSocket), text, length, 0) == SOCKET_ERROR ? -1 : 0;
}

void SetLanTimeout(uint32_t milliseconds)
{
    LanReplyTimeout.store(milliseconds);
}

void PumpLanReceive(InstrumentSlot& slot)
{
    SOCKET s = AsSocket(slot.tcpSocket);
    if (slot.ring.count >= kLanRingSize || s == INVALID_SOCKET || !Readable(s, 0)) return;
    ReceiveIntoRing(slot.ring, s);
}

int ReadLanChar(InstrumentSlot& slot)
{
    // Bytes already in the ring need no look at the socket: a select per
    // byte would cost more than the byte itself.
    if (slot.ring.count <= 0) PumpLanReceive(slot);
    return TakeRingByte(slot.ring);
}

int ReadLanLine(InstrumentSlot& slot, char* buffer, int32_t size, uint32_t limitMs, LineReadEnd* end)
{
    if (size > 0) std::memset(buffer, 0, static_cast<size_t>(size));
    int stored = 0;
    bool waiting = false;
    DWORD waitStart = 0;
    const DWORD start = GetTickCount();
    for (;;) {
        // An empty ring is filled by the wait below, which returns as soon as
        // bytes come: a look at the socket before it would only cost another
        // round trip to the Wine server.
        int byte = TakeRingByte(slot.ring);
        if (byte < 0) {
            // The reply time-out bounds the wait for each byte...
            if (!waiting) {
                waiting = true;
                waitStart = GetTickCount();
            } else if (GetTickCount() - waitStart >= LanReplyTimeout.load()) {
                return -1;
            }
        } else {
            waiting = false;
            if (end) *end = {true, GetTickCount()};
            if (byte == '\n') return stored;
            if (byte != '\r' && stored < size - 1) buffer[stored++] = static_cast<char>(byte);
        }
        // ...and the limit the whole line, which a peer that never sends its
        // line feed would otherwise hold open for as long as it keeps sending.
        if (GetTickCount() - start >= limitMs) return -1;
        if (byte < 0) WaitForLanInput(slot);
    }
}

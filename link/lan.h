#pragma once
// The TCP transport of LAN slots: a connection to port 10001 of the
// instrument, commands sent with a terminating NUL, and replies gathered
// through the slot's receive ring into lines.
#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <cstdint>

#include "link/slots.h"

struct LineReadEnd;

constexpr uint16_t kInstrumentTcpPort = 10001;
constexpr uint32_t kClosedSocket = static_cast<uint32_t>(-1);

// Reply time-out of every LAN link in ms (default 5000): how long a reader
// waits for each byte.
extern std::atomic<uint32_t> LanReplyTimeout;

// The speed a LAN link is counted at when the whole of a read is bounded
// (ten bits per byte, as on a serial line): three times the instruments'
// fastest COM port speed (38,400) and about a ninetieth of the slowest
// Ethernet (10 Mbit/s), so that an instrument that is answering at all is
// always well inside it. A full value reply then counts 3.64 s.
constexpr uint32_t kLanTimingBitsPerSecond = 115200;

enum WinsockOp : int32_t {
    WinsockStart = 1,
    WinsockStop = 2,
};

// Starts (WinsockStart) or releases (WinsockStop) the socket layer for one
// user. The layer is started by the first user and cleaned up when the last
// one releases it, so closing one LAN link leaves the others working.
// Returns 0, or -1 when the start fails (the caller is then no user).
int ControlWinsock(int32_t op);

// Number of current users of the socket layer (for tests).
int WinsockUsers();

// Connects a TCP socket to port 10001 of the dotted address, giving up after
// 2 s. 0 with *socket set, or -1 with *socket kClosedSocket. The socket sends
// each command at once (TCP_NODELAY).
int ConnectLanSocket(const char* address, uint32_t* socket);

// Shuts down the sending side and closes the socket; *socket becomes
// kClosedSocket. Nothing happens to a closed socket.
void CloseLanSocket(uint32_t* socket);

// Sends the text's bytes and its terminating NUL. 0, or -1 on a socket error.
int SendLanText(InstrumentSlot& slot, const char* text);

void SetLanTimeout(uint32_t milliseconds);

// Waits up to the given time until the socket is readable, writable or has
// an exception, each only when its flag pointer is given; the flags tell
// which. Returns select's result (0 when nothing came, SOCKET_ERROR).
int PollSocket(SOCKET socket, long microseconds, bool* readable, bool* writable, bool* failed);

// Moves bytes waiting on the socket into the slot's ring in one receive
// without waiting, never more than the ring has room for; the rest waits in
// the socket.
void PumpLanReceive(InstrumentSlot& slot);

// Waits up to 10 ms for input on the slot's socket and moves what came into
// its ring, as PumpLanReceive does (the whole 10 ms pass when the peer has
// hung up or the socket cannot be polled). Returns at once when the ring is
// full.
void WaitForLanInput(InstrumentSlot& slot);

// The next received byte (0 to 255), -2 when none is waiting.
int ReadLanChar(InstrumentSlot& slot);

// Reads one line: a line feed ends it (not stored), carriage returns are
// dropped, bytes beyond size - 1 are dropped up to the line feed. Each byte
// may take up to LanReplyTimeout ms, and the whole read ends after limitMs
// even while bytes keep coming. Returns the bytes stored, or -1 on either
// time-out (what arrived stays in the buffer); a non-null end then tells
// when the last byte came.
int ReadLanLine(InstrumentSlot& slot, char* buffer, int32_t size, uint32_t limitMs, LineReadEnd* end = nullptr);

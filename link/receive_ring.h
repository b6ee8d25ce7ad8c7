#pragma once
// A slot's receive ring as both transports use it: a fill takes what the
// socket or the port holds in one call, into free bytes that follow one
// another; the readers take the bytes one at a time.
#include <cstdint>

#include "link/slots.h"

// How a line read that found no line end ended: whether any byte of the line
// came, and when the last one did. A reply cut by a pause is told by it from
// one that the bound on a whole read ended while bytes kept coming.
struct LineReadEnd {
    bool byteCame = false;
    uint32_t lastByteAt = 0;  // tick count (GetTickCount)
};

// The next byte of the ring (0 to 255), -2 when it is empty.
inline int TakeRingByte(LanReceiveRing& ring)
{
    if (ring.count <= 0) return -2;
    const int byte = ring.bytes[ring.readIndex];
    ring.readIndex = (ring.readIndex + 1) % kLanRingSize;
    --ring.count;
    return byte;
}

// Where the next bytes go, and in *room how many fit there without wrapping
// (0 when the ring is full). An empty ring starts again at its beginning, so
// that one fill can take all of it.
inline uint8_t* RingSpace(LanReceiveRing& ring, int* room)
{
    if (ring.count <= 0) ring.count = ring.readIndex = ring.writeIndex = 0;
    if (ring.count >= kLanRingSize) {
        *room = 0;
    } else {
        // The free bytes run to the end of the ring, or, once the written
        // bytes have wrapped, up to the first unread one.
        *room = (ring.writeIndex >= ring.readIndex ? kLanRingSize : ring.readIndex) - ring.writeIndex;
    }
    return ring.bytes + ring.writeIndex;
}

// Counts the bytes that a fill wrote at RingSpace.
inline void RingFilled(LanReceiveRing& ring, int bytes)
{
    if (bytes <= 0) return;
    ring.writeIndex = (ring.writeIndex + bytes) % kLanRingSize;
    ring.count += bytes;
}

inline void ClearRing(LanReceiveRing& ring)
{
    ring.count = ring.readIndex = ring.writeIndex = 0;
}

#pragma once
// The COM port transport of USB (virtual COM port) and RS-232 slots. Reads
// wait for each byte up to the port's reply time-out, so a reply that stops
// coming ends the read without a line. What the port holds is taken in
// one read into the slot's receive ring, and lines and bytes are served from
// there; bytes beyond a line stay in the ring for the next read.
#include <windows.h>

#include <cstdint>

#include "link/slots.h"

struct LineReadEnd;

// Reply time-out that every open sets, in ms.
constexpr uint32_t kSerialDefaultTimeout = 5000;

// True when name names a COM port, "COM1" to "COM256" (the letters in any
// case, the number without leading zeros), and nothing else: a port name
// from the settings file is opened as "\\.\<name>", which would reach any
// device the text named.
bool IsComPortName(const char* name);

// Opens a device such as "\\.\COM3" at 8N1 and the given speed. Returns the
// handle, or INVALID_HANDLE_VALUE.
HANDLE OpenSerialPort(const char* deviceName, uint32_t baudRate);

// Sends what was written, discards pending input, closes the port and sets
// the handle to INVALID_HANDLE_VALUE. Nothing happens to a closed handle.
void CloseSerialPort(HANDLE* handle);

// Writes the text's bytes (without its NUL). Returns the count written, 0 on
// failure.
uint32_t WriteSerialText(HANDLE handle, const char* text);

// Takes what the port holds into the ring in one read, without waiting for
// anything to come, never more than the ring has room for. Returns the bytes
// taken (0 when none were waiting), or -1 on a read error (cleared).
int PumpSerialReceive(HANDLE handle, LanReceiveRing& ring);

// Takes what the port holds as PumpSerialReceive does; when nothing is
// waiting, waits for a byte up to the port's reply time-out, or only up to
// waitMs when that is less, and takes it with whatever came beside it.
// Returns the bytes taken (0 when none came in time), or -1 on a read error
// (cleared).
int WaitForSerialInput(HANDLE handle, LanReceiveRing& ring, uint32_t waitMs);

// The next received byte (0 to 255) without waiting for one: from the ring,
// or else from what the port holds; -2 when none is waiting, -1 on a read
// error.
int ReadSerialChar(HANDLE handle, LanReceiveRing& ring);

// Reads one line up to and including its line feed, storing at most
// size - 1 bytes: the rest of a longer line is read and dropped. The text is
// then cut at its first carriage return. Returns the length of the text left
// in the buffer; -1 when the line did not end, because a byte did not come
// within the port's reply time-out or limitMs passed since the read began
// (bytes that keep coming do not hold it open): what came then stays in the
// buffer, but it is no reply; a non-null end then tells when the last byte
// came.
int ReadSerialLine(HANDLE handle, LanReceiveRing& ring, char* buffer, uint32_t size, uint32_t limitMs,
                   LineReadEnd* end = nullptr);

// Sets the per-byte read time-out in ms. True when the port took it.
bool SetSerialTimeouts(HANDLE handle, uint32_t milliseconds);

// The open port's per-byte read time-out in ms, as the port reports it; 0
// when it cannot tell.
uint32_t SerialReplyTimeout(HANDLE handle);

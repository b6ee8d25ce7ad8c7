#include "link/serial.h"

#include <algorithm>
#include <cstring>

#include "link/receive_ring.h"

bool IsComPortName(const char* name)
{
    if (!name || _strnicmp(name, "COM", 3) != 0) return false;
    const char* digits = name + 3;
    if (digits[0] < '1' || digits[0] > '9') return false;
    int number = 0;
    for (const char* p = digits; *p; ++p) {
        if (*p < '0' || *p > '9' || p - digits >= 3) return false;
        number = number * 10 + (*p - '0');
    }
    return number <= 256;
}

HANDLE OpenSerialPort(const char* deviceName, uint32_t baudRate)
{
    HANDLE handle = CreateFileA(deviceName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;

    DCB dcb = {};
    dcb.DCBlength = sizeof dcb;
    bool ok = GetCommState(handle, &dcb) != 0;
    if (ok) {
        dcb.BaudRate = baudRate;
        dcb.ByteSize = 8;
        dcb.Parity = NOPARITY;
        dcb.StopBits = ONESTOPBIT;
        dcb.fOutxCtsFlow = FALSE;
        dcb.fOutxDsrFlow = FALSE;
        dcb.fDtrControl = DTR_CONTROL_ENABLE;
        dcb.fRtsControl = RTS_CONTROL_ENABLE;
        ok = SetCommState(handle, &dcb) != 0;
    }
    ok = ok && SetupComm(handle, 4096, 4096) && SetSerialTimeouts(handle, kSerialDefaultTimeout);
    if (!ok) {
        CloseHandle(handle);
        return INVALID_HANDLE_VALUE;
    }
    return handle;
}

bool SetSerialTimeouts(HANDLE handle, uint32_t milliseconds)
{
    // With interval and multiplier at MAXDWORD a read returns at once when a
    // byte is waiting and otherwise waits up to the constant for one.
    COMMTIMEOUTS timeouts = {};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
    timeouts.ReadTotalTimeoutConstant = milliseconds;
    timeouts.WriteTotalTimeoutMultiplier = 10;
    timeouts.WriteTotalTimeoutConstant = 1;
    return SetCommTimeouts(handle, &timeouts) != 0;
}

void CloseSerialPort(HANDLE* handle)
{
    if (*handle == INVALID_HANDLE_VALUE) return;
    // A command written just before the close (such as "STOP\n") must still
    // reach the instrument: let the output go out and discard input only.
    FlushFileBuffers(*handle);
    PurgeComm(*handle, PURGE_RXABORT | PURGE_RXCLEAR);
    CloseHandle(*handle);
    *handle = INVALID_HANDLE_VALUE;
}

uint32_t WriteSerialText(HANDLE handle, const char* text)
{
    DWORD written = 0;
    if (!WriteFile(handle, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr)) return 0;
    return written;
}

namespace {

// One read of count bytes (never more than the ring has room for) into the
// ring. The bytes read, or -1 on a read error (cleared).
int ReadIntoRing(HANDLE handle, LanReceiveRing& ring, DWORD count)
{
    int room = 0;
    uint8_t* space = RingSpace(ring, &room);
    if (room <= 0) return 0;
    DWORD got = 0;
    if (!ReadFile(handle, space, std::min(count, static_cast<DWORD>(room)), &got, nullptr)) {
        DWORD errors = 0;
        COMSTAT status = {};
        ClearCommError(handle, &errors, &status);
        return -1;
    }
    RingFilled(ring, static_cast<int>(got));
    return static_cast<int>(got);
}

}  // namespace

int PumpSerialReceive(HANDLE handle, LanReceiveRing& ring)
{
    DWORD errors = 0;
    COMSTAT status = {};
    if (!ClearCommError(handle, &errors, &status) || status.cbInQue == 0) return 0;
    // Exactly what is waiting: a read of more would wait for the rest (under
    // Wine for the whole time-out, even with bytes in hand).
    return ReadIntoRing(handle, ring, status.cbInQue);
}

int WaitForSerialInput(HANDLE handle, LanReceiveRing& ring, uint32_t waitMs)
{
    const int waiting = PumpSerialReceive(handle, ring);
    if (waiting != 0) return waiting;
    // Nothing yet: one byte is waited for, then what came with it is taken.
    // Near the end of a read the port is given only what is left, and its
    // own time-out back afterwards.
    COMMTIMEOUTS port = {};
    const bool shorten = GetCommTimeouts(handle, &port) && waitMs < port.ReadTotalTimeoutConstant;
    COMMTIMEOUTS last = port;
    last.ReadTotalTimeoutConstant = waitMs;
    const bool shortened = shorten && SetCommTimeouts(handle, &last);
    const int first = ReadIntoRing(handle, ring, 1);
    if (shortened) SetCommTimeouts(handle, &port);
    if (first <= 0) return first;
    return first + std::max(PumpSerialReceive(handle, ring), 0);
}

int ReadSerialChar(HANDLE handle, LanReceiveRing& ring)
{
    if (ring.count <= 0) {
        const int got = PumpSerialReceive(handle, ring);
        if (got < 0) return -1;
        if (got == 0) return -2;
    }
    return TakeRingByte(ring);
}

uint32_t SerialReplyTimeout(HANDLE handle)
{
    COMMTIMEOUTS timeouts = {};
    return GetCommTimeouts(handle, &timeouts) ? timeouts.ReadTotalTimeoutConstant : 0;
}

int ReadSerialLine(HANDLE handle, LanReceiveRing& ring, char* buffer, uint32_t size, uint32_t limitMs,
                   LineReadEnd* end)
{
    if (size == 0) return -1;
    std::memset(buffer, 0, size);
    const DWORD start = GetTickCount();
    uint32_t stored = 0;
    bool ended = false;
    for (;;) {
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= limitMs) break;
        // Each byte waits up to the port's time-out, and never past the limit.
        if (ring.count <= 0 && WaitForSerialInput(handle, ring, limitMs - elapsed) <= 0) break;
        const int byte = TakeRingByte(ring);
        if (end) *end = {true, GetTickCount()};
        // The rest of a line longer than the buffer is read and dropped: left
        // in the input it would answer the next query.
        if (stored < size - 1) buffer[stored++] = static_cast<char>(byte);
        if (byte == '\n') {
            ended = true;
            break;
        }
    }
    buffer[stored] = '\0';
    // The first carriage return ends the text, also one behind the zero bytes
    // of a binary reply.
    if (void* cr = std::memchr(buffer, '\r', stored)) *static_cast<char*>(cr) = '\0';
    return ended ? static_cast<int>(std::strlen(buffer)) : -1;
}

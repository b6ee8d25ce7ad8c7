#include "link/serial.h"

#include <cstring>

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

int ReadSerialChar(HANDLE handle)
{
    DWORD errors = 0;
    COMSTAT status = {};
    if (!ClearCommError(handle, &errors, &status) || status.cbInQue == 0) return -2;
    unsigned char byte = 0;
    DWORD got = 0;
    if (!ReadFile(handle, &byte, 1, &got, nullptr)) {
        ClearCommError(handle, &errors, &status);
        return -1;
    }
    return got == 1 ? byte : -1;
}

uint32_t SerialReplyTimeout(HANDLE handle)
{
    COMMTIMEOUTS timeouts = {};
    return GetCommTimeouts(handle, &timeouts) ? timeouts.ReadTotalTimeoutConstant : 0;
}

int ReadSerialLine(HANDLE handle, char* buffer, uint32_t size, uint32_t limitMs)
{
    if (size == 0) return 0;
    std::memset(buffer, 0, size);
    // Each read waits for its byte up to the port's time-out; near the limit
    // the port is given only what is left, and its own time-out back at the end.
    COMMTIMEOUTS port = {};
    const bool portKnown = GetCommTimeouts(handle, &port) != 0;
    DWORD shortenedTo = 0;
    const DWORD start = GetTickCount();
    uint32_t stored = 0;
    while (stored < size - 1) {
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= limitMs) break;
        const DWORD left = limitMs - elapsed;
        if (portKnown && left < port.ReadTotalTimeoutConstant && left != shortenedTo) {
            COMMTIMEOUTS last = port;
            last.ReadTotalTimeoutConstant = left;
            if (SetCommTimeouts(handle, &last)) shortenedTo = left;
        }
        DWORD got = 0;
        if (!ReadFile(handle, buffer + stored, 1, &got, nullptr) || got == 0) break;
        if (buffer[stored++] == '\n') break;
    }
    if (shortenedTo != 0) SetCommTimeouts(handle, &port);
    buffer[stored] = '\0';
    // The first carriage return ends the text, also one behind the zero bytes
    // of a binary reply.
    if (void* cr = std::memchr(buffer, '\r', stored)) *static_cast<char*>(cr) = '\0';
    return static_cast<int>(std::strlen(buffer));
}

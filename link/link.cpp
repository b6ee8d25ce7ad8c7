#include "link/link.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frame/numbers.h"
#include "link/comms_log.h"
#include "link/lan.h"
#include "link/serial.h"
#include "frame/strings.h"

namespace {

bool IsSerialInterface(const InstrumentSlot& slot)
{
    return slot.interfaceType == InterfaceUsb || slot.interfaceType == InterfaceSerial;
}

bool IsLanInterface(const InstrumentSlot& slot)
{
    return slot.interfaceType == InterfaceLan;
}

// One line from the slot's transport; the count as the transport gives it.
int ReadLine(InstrumentSlot& slot, char* buffer, int32_t size)
{
    if (IsLanInterface(slot)) return ReadLanLine(slot, buffer, size);
    if (IsSerialInterface(slot)) return ReadSerialLine(slot.serialPort, buffer, static_cast<uint32_t>(size));
    if (size > 0) std::memset(buffer, 0, static_cast<size_t>(size));
    return 0;
}

// One waiting byte without waiting, -2 when none is.
int ReadChar(InstrumentSlot& slot)
{
    if (IsLanInterface(slot)) return ReadLanChar(slot);
    if (IsSerialInterface(slot)) return ReadSerialChar(slot.serialPort);
    return -2;
}

// The comms-log lines of the link. An instrument is named by its serial
// number, the third field of its identity; without one it is "unknown".
enum class LogKind { Command, ControlByte, Reply, ValueReply };

void LogLinkLine(LogKind kind, uint64_t number, const InstrumentSlot& slot, const char* text)
{
    std::vector<std::string> fields;
    SplitString(slot.identity, ',', fields, false);
    bool named = fields.size() >= 3;
    std::string serial = named ? fields[2] : std::string("unknown");
    const char* gap = named ? "" : " ";
    std::string line;
    switch (kind) {
    case LogKind::Command: line = StringPrintf("(%05llu) [serial:%s]%s>>\t%s", static_cast<unsigned long long>(number), serial.c_str(), gap, text); break;
    case LogKind::ControlByte: line = StringPrintf("(%05llu) [serial:%s]%s>>\t\\024\n", static_cast<unsigned long long>(number), serial.c_str(), gap); break;
    case LogKind::Reply: line = StringPrintf("(%05llu) [serial:%s]%s<<\t", static_cast<unsigned long long>(number), serial.c_str(), gap) + text + "\n"; break;
    case LogKind::ValueReply: line = StringPrintf("(%05llu) [serial:%s]<<\t", static_cast<unsigned long long>(number), serial.c_str()) + text + "\n"; break;
    }
    WriteCommsLog(line.c_str());
}

int OpenLink(InstrumentSlot& slot)
{
    if (IsSerialInterface(slot)) {
        char device[32];
        std::snprintf(device, sizeof device, "\\\\.\\%s", slot.comPort);
        slot.serialPort = OpenSerialPort(device, slot.baudRate);
        return slot.serialPort == INVALID_HANDLE_VALUE ? -1 : 0;
    }
    if (IsLanInterface(slot)) {
        if (ControlWinsock(WinsockStart) != 0) {
            slot.tcpSocket = kClosedSocket;
            return -1;
        }
        if (ConnectLanSocket(slot.ipAddress, &slot.tcpSocket) != 0) {
            ControlWinsock(WinsockStop);  // this slot holds no socket, so no share of the layer
            return -1;
        }
        return 0;
    }
    return -1;
}

int CloseLink(InstrumentSlot& slot)
{
    int result = -1;
    if (IsSerialInterface(slot)) {
        CloseSerialPort(&slot.serialPort);
    } else if (IsLanInterface(slot)) {
        // Only an open link holds a socket and a share of the socket layer; a
        // slot never opened (still zero-filled) must release neither.
        if (slot.linkOpen) {
            CloseLanSocket(&slot.tcpSocket);
            ControlWinsock(WinsockStop);
        }
        result = 0;
    }
    slot.linkOpen = 0;
    return result;
}

}  // namespace

int ControlLink(int32_t op, InstrumentSlot& slot)
{
    if (op == LinkOpen) {
        if (slot.linkOpen) return 0;
        if (OpenLink(slot) != 0) return -1;
        slot.linkOpen = 1;
        SendCommand(kControlByteText, slot);
        DrainInput(slot, 100);
        return 0;
    }
    if (op == LinkClose) return CloseLink(slot);
    return -1;
}

int SendCommand(const char* text, InstrumentSlot& slot)
{
    int result = 0;
    if (IsLanInterface(slot)) {
        result = SendLanText(slot, text);
    } else if (IsSerialInterface(slot)) {
        result = static_cast<int>(WriteSerialText(slot.serialPort, text));
    }
    uint64_t number = NextCommsMessageNumber();
    if (IsCommsLogEnabled()) {
        if (std::strcmp(text, kControlByteText) == 0)
            LogLinkLine(LogKind::ControlByte, number, slot, text);
        else
            LogLinkLine(LogKind::Command, number, slot, text);
    }
    return result;
}

int ReceiveReply(char* buffer, int32_t size, InstrumentSlot& slot)
{
    int count = ReadLine(slot, buffer, size);
    uint64_t number = NextCommsMessageNumber();
    if (IsCommsLogEnabled()) LogLinkLine(LogKind::Reply, number, slot, buffer);
    if (size > 0 && static_cast<unsigned char>(buffer[0]) >= 0x80) {
        // Callers always get text: the binary number becomes its printed form,
        // cut to the caller's buffer.
        unsigned char field[4] = {};
        std::memcpy(field, buffer, static_cast<size_t>(size < 4 ? size : 4));
        char printed[32];
        DecodePackedNumber(field, printed);
        CopyBounded(buffer, static_cast<size_t>(size), printed);
    }
    return count;
}

int ReceiveValues(double* values, int32_t capacity, InstrumentSlot& slot)
{
    return ReceiveValuesWithText(values, capacity, slot, nullptr, 0);
}

int ReceiveValuesWithText(double* values, int32_t capacity, InstrumentSlot& slot, char* text,
                          int32_t textLength)
{
    // A few zero bytes beyond the reader's size end any binary field that the
    // parser starts at the very end of a full buffer.
    std::vector<char> reply(kValueReplySize + 8, 0);
    int count = ReadLine(slot, reply.data(), kValueReplySize);
    uint64_t number = NextCommsMessageNumber();
    if (IsCommsLogEnabled()) LogLinkLine(LogKind::ValueReply, number, slot, reply.data());
    if (text != nullptr && textLength >= 0) CopyBounded(text, static_cast<size_t>(textLength) + 1, reply.data());
    if (count > 0) return ParseValueList(reply.data(), values, capacity);
    return count;
}

void SetReplyTimeout(uint32_t milliseconds, InstrumentSlot& slot)
{
    if (IsLanInterface(slot)) {
        SetLanTimeout(milliseconds);
    } else if (IsSerialInterface(slot)) {
        SetSerialTimeouts(slot.serialPort, milliseconds);
    }
}

void DrainInput(InstrumentSlot& slot, uint32_t milliseconds)
{
    DWORD start = GetTickCount();
    for (;;) {
        if (ReadChar(slot) >= 0) continue;
        if (milliseconds == 0 || GetTickCount() - start > milliseconds) return;
        Sleep(10);
    }
}

int ParseValueList(const char* text, double* values, int32_t capacity)
{
    if (capacity < 1) return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    int stored = 0;
    if (bytes[0] < 0x80) {
        const char* field = text;
        for (;;) {
            values[stored++] = std::atof(field);
            if (stored >= capacity) break;
            const char* comma = std::strchr(field, ',');
            if (comma == nullptr) break;
            field = comma + 1;
        }
        return stored;
    }
    for (const unsigned char* field = bytes; stored < capacity && field[0] != 0x00; field += 5)
        values[stored++] = DecodePackedNumber(field, nullptr);
    return stored;
}

double DecodePackedNumber(const unsigned char* bytes, char* text)
{
    double value = 0.0;
    if (bytes[1] & 0x20) {
        int exponent = bytes[0] & 0x7F;
        if (exponent & 0x40) exponent -= 128;
        uint32_t mantissa = (static_cast<uint32_t>(bytes[1] & 0x3F) << 14) |
                            (static_cast<uint32_t>(bytes[2] & 0x7F) << 7) | (bytes[3] & 0x7Fu);
        value = std::ldexp(static_cast<double>(mantissa), exponent - 20);
        if (bytes[1] & 0x40) value = -value;
    }
    if (text != nullptr) FormatScientific(text, value, 5);
    return value;
}

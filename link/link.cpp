#include "link/link.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "link/comms_log.h"
#include "link/lan.h"
#include "link/receive_ring.h"
#include "link/serial.h"

namespace {

constexpr uint32_t kLateAnswerDrainMs = 100;

// Set on a thread while a GiveUpAtFirstSilence lives there.
thread_local bool GiveUpPromptly = false;

bool IsSerialInterface(const InstrumentSlot& slot)
{
    return slot.interfaceType == InterfaceUsb || slot.interfaceType == InterfaceSerial;
}

bool IsLanInterface(const InstrumentSlot& slot)
{
    return slot.interfaceType == InterfaceLan;
}

// The speed at which the longest reply of a read is timed: the port's baud
// rate, or the floor that a LAN link is counted at.
uint32_t TimingBitsPerSecond(const InstrumentSlot& slot)
{
    if (IsLanInterface(slot)) return kLanTimingBitsPerSecond;
    if (IsSerialInterface(slot)) return slot.baudRate;
    return 0;
}

uint32_t ReplyTimeoutMs(const InstrumentSlot& slot)
{
    if (IsLanInterface(slot)) return LanReplyTimeout.load();
    if (IsSerialInterface(slot)) return SerialReplyTimeout(slot.serialPort);
    return 0;
}

// What a read gives when no reply came: 0 on a COM port, -1 on the LAN.
int NoReplyCount(const InstrumentSlot& slot)
{
    return IsLanInterface(slot) ? -1 : 0;
}

// One waiting byte without waiting, -2 when none is.
int ReadChar(InstrumentSlot& slot)
{
    if (IsLanInterface(slot)) return ReadLanChar(slot);
    if (IsSerialInterface(slot)) return ReadSerialChar(slot.serialPort, slot.ring);
    return -2;
}

// One byte: waits up to the reply time-out for it, and never past limitMs
// from start. -1 when none came; a non-null waitedMs then receives how long
// it waited.
int ReadByteBefore(InstrumentSlot& slot, DWORD start, uint32_t limitMs, uint32_t perByteMs,
                   DWORD* waitedMs = nullptr)
{
    const DWORD waitStart = GetTickCount();
    for (;;) {
        int byte = ReadChar(slot);
        if (byte >= 0) return byte;
        const DWORD waited = GetTickCount() - waitStart;
        const DWORD elapsed = GetTickCount() - start;
        if (waited >= perByteMs || elapsed >= limitMs) {
            if (waitedMs) *waitedMs = waited;
            return -1;
        }
        if (IsLanInterface(slot)) {
            WaitForLanInput(slot);
        } else if (!IsSerialInterface(slot) ||
                   WaitForSerialInput(slot.serialPort, slot.ring, std::min(perByteMs - waited, limitMs - elapsed)) < 0) {
            Sleep(1);  // no transport, or a port whose read failed: not asked again at once
        }
    }
}

// After a read that ended before the reply's end with part of it in, and
// nothing more for idleMs: whether a pause longer than the reply time-out cut
// the reply, rather than the bound on a whole read while the instrument kept
// sending. A bound that came during a shorter gap waits the gap out: a byte
// within it means that the instrument is still sending (the byte goes with
// the reply).
bool CutByAPause(InstrumentSlot& slot, DWORD idleMs, uint32_t perByteMs)
{
    if (idleMs >= perByteMs) return true;
    const DWORD rest = perByteMs - idleMs;
    return ReadByteBefore(slot, GetTickCount(), rest, rest) < 0;
}

// One line from the slot's transport: the count as the transport gives it,
// or -1 when no line ended within the time-out (what came is in the buffer).
// The rest of a line that a pause cut may still come, and would then answer
// the next query: it is waited for as a reply is, and read and dropped up to
// its line feed (a thread giving the instrument up at its first silence
// drops only what waits). A line that the bound on the whole read ended
// while the instrument kept sending is not waited for again.
int ReadLine(InstrumentSlot& slot, char* buffer, int32_t size)
{
    const uint32_t perByteMs = ReplyTimeoutMs(slot);
    const uint32_t limitMs = ReadLimitMs(perByteMs, size, TimingBitsPerSecond(slot));
    LineReadEnd end;
    int count = -1;
    if (IsLanInterface(slot)) {
        count = ReadLanLine(slot, buffer, size, limitMs, &end);
    } else if (IsSerialInterface(slot)) {
        count = ReadSerialLine(slot.serialPort, slot.ring, buffer, static_cast<uint32_t>(size), limitMs, &end);
    } else if (size > 0) {
        std::memset(buffer, 0, static_cast<size_t>(size));
    }
    if (count < 0 && end.byteCame && GiveUpPromptly) {
        DrainInput(slot, 0);
    } else if (count < 0 && end.byteCame && CutByAPause(slot, GetTickCount() - end.lastByteAt, perByteMs)) {
        const DWORD start = GetTickCount();
        for (int byte = 0; byte != '\n';)
            if ((byte = ReadByteBefore(slot, start, limitMs, perByteMs)) < 0) break;
    }
    return count;
}

// Powers of ten from 10^0 to 10^22: every one a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxExactPower = 22;
constexpr uint64_t kMaxExactDigits = uint64_t{1} << 53;  // every whole number up to here is a double
constexpr int kMaxDigits = 19;                           // what a 64-bit whole number always holds

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number that starts a value field, when it is a plain decimal whose
// digits and power of ten a double both holds exactly: an optional sign,
// digits with an optional point, an optional exponent ("e" or "E", an
// optional sign, digits), ended by a comma or the end of the text. The
// product or quotient of two exact numbers is rounded once, so the value is
// the correctly rounded one that the C runtime's conversion gives too. *end
// receives where the number ends. Anything else (other texts, more digits,
// larger powers, a negative zero) is left to the runtime: false.
bool ParseExactDecimal(const char* text, double* value, const char** end)
{
    const char* p = text;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    uint64_t digits = 0;
    int taken = 0;  // significant digits in `digits`
    int power = 0;  // the power of ten of the last digit
    bool any = false;
    auto take = [&](char c) {
        any = true;
        if (digits == 0 && c == '0') return true;
        digits = digits * 10 + static_cast<uint64_t>(c - '0');
        return ++taken <= kMaxDigits;
    };
    for (; IsDigit(*p); ++p) {
        if (!take(*p)) return false;
    }
    if (*p == '.') {
        for (++p; IsDigit(*p); ++p, --power) {
            if (!take(*p)) return false;
        }
    }
    if (!any) return false;
    if (*p == 'e' || *p == 'E') {
        ++p;
        const bool negativeExponent = *p == '-';
        if (*p == '-' || *p == '+') ++p;
        if (!IsDigit(*p)) return false;
        int exponent = 0;
        for (; IsDigit(*p); ++p) {
            if (exponent <= 2 * kMaxExactPower) exponent = exponent * 10 + (*p - '0');
        }
        power += negativeExponent ? -exponent : exponent;
    }
    if ((*p != ',' && *p != '\0') || digits > kMaxExactDigits || (digits == 0 && negative)) return false;
    if (digits != 0 && (power < -kMaxExactPower || power > kMaxExactPower)) return false;
    double magnitude = static_cast<double>(digits);
    if (digits != 0) magnitude = power < 0 ? magnitude / kExactPowersOfTen[-power] : magnitude * kExactPowersOfTen[power];
    *value = negative ? -magnitude : magnitude;
    *end = p;
    return true;
}

// 2^(e - 20) for the exponent e of a binary field, by the field's seven
// exponent bits (bit 6 the sign).
constexpr std::array<double, 128> kPackedScales = [] {
    std::array<double, 128> scales{};
    for (int bits = 0; bits < 128; ++bits) {
        const int power = (bits & 0x40 ? bits - 128 : bits) - 20;
        double scale = 1.0;
        for (int i = 0; i < power; ++i) scale *= 2.0;
        for (int i = 0; i > power; --i) scale /= 2.0;
        scales[static_cast<size_t>(bits)] = scale;
    }
    return scales;
}();

// The value of one binary field from its first four bytes.
double PackedValue(const unsigned char* bytes)
{
    if (!(bytes[1] & 0x20)) return 0.0;
    const uint32_t mantissa = (static_cast<uint32_t>(bytes[1] & 0x3F) << 14) |
                              (static_cast<uint32_t>(bytes[2] & 0x7F) << 7) | (bytes[3] & 0x7Fu);
    const double value = static_cast<double>(mantissa) * kPackedScales[bytes[0] & 0x7F];
    return (bytes[1] & 0x40) ? -value : value;
}

int OpenLink(InstrumentSlot& slot)
{
    if (IsSerialInterface(slot)) {
        if (!IsComPortName(slot.comPort)) return -1;
        ClearRing(slot.ring);  // what a port received belongs to its session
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
        ClearRing(slot.ring);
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
    if (IsCommsLogEnabled()) WriteCommsLog(FormatCommandLogLine(slot, number, text).c_str());
    return result;
}

int SendQuery(const char* text, InstrumentSlot& slot)
{
    DrainInput(slot, 0);
    return SendCommand(text, slot);
}

int ReceiveReply(char* buffer, int32_t size, InstrumentSlot& slot)
{
    const int count = ReceiveReplyLine(buffer, size, slot);
    return count < 0 ? NoReplyCount(slot) : count;
}

int ReceiveReplyLine(char* buffer, int32_t size, InstrumentSlot& slot)
{
    int count = ReadLine(slot, buffer, size);
    uint64_t number = NextCommsMessageNumber();
    if (IsCommsLogEnabled()) WriteCommsLog(FormatReplyLogLine(slot, number, buffer).c_str());
    if (count < 0) {
        // A line without its line feed was cut off by the time-out: logged
        // as it came, but no reply.
        if (size > 0) std::memset(buffer, 0, static_cast<size_t>(size));
        return -1;
    }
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
    if (IsCommsLogEnabled()) WriteCommsLog(FormatValueReplyLogLine(slot, number, reply.data()).c_str());
    if (count < 0) {
        if (text != nullptr && textLength >= 0) text[0] = '\0';
        return NoReplyCount(slot);
    }
    if (text != nullptr && textLength >= 0) CopyBounded(text, static_cast<size_t>(textLength) + 1, reply.data());
    if (count > 0) return ParseValueList(reply.data(), values, capacity);
    return count;
}

int ReceiveValueFields(double* values, int32_t capacity, InstrumentSlot& slot, char* text, int32_t textLength)
{
    if (text != nullptr && textLength >= 0) text[0] = '\0';
    std::vector<char> reply(kValueReplySize + 8, 0);
    const size_t room = kValueReplySize - 1;
    const uint32_t perByteMs = ReplyTimeoutMs(slot);
    const uint32_t limitMs = ReadLimitMs(perByteMs, kValueReplySize, TimingBitsPerSecond(slot));
    DWORD start = GetTickCount();
    bool came = false;    // a byte of the reply came
    bool paused = false;  // a pause longer than the reply time-out cut the reply
    auto next = [&] {
        DWORD idle = 0;
        int byte = ReadByteBefore(slot, start, limitMs, perByteMs, &idle);
        if (byte < 0 && came && !paused && !GiveUpPromptly && CutByAPause(slot, idle, perByteMs)) {
            // The rest of a reply cut by a pause may still come, and would
            // then answer the next query: it is waited for once more and read
            // to the reply's end, but the reply counts as none.
            paused = true;
            start = GetTickCount();
            byte = ReadByteBefore(slot, start, limitMs, perByteMs);
        }
        if (byte >= 0) came = true;
        return byte;
    };

    // A reply counts only when it reached its end in time: a binary one its
    // zero byte, a text one its line feed. One that the time-out cut off,
    // inside a field or after its last comma, could otherwise show the
    // expected number of values with a wrong last one.
    int count = -1;
    int byte = next();
    if (byte >= 0x80) {
        // Binary: whole fields, whatever their bytes, until the end marker.
        size_t stored = 0;
        int fields = 0;
        while (byte > 0) {
            unsigned char field[5] = {static_cast<unsigned char>(byte)};
            int got = 1;
            while (got < 5 && (byte = next()) >= 0) field[got++] = static_cast<unsigned char>(byte);
            if (got < 5) break;  // cut inside a field
            if (fields < capacity) values[fields] = DecodePackedNumber(field, nullptr);
            ++fields;
            if (stored + 5 <= room) {
                std::memcpy(reply.data() + stored, field, 5);
                stored += 5;
            }
            byte = next();
        }
        if (byte == 0) {
            count = paused ? -1 : fields;
            while ((byte = next()) >= 0 && byte != '\n') {
            }
        }
    } else if (byte >= 0) {
        size_t stored = 0;
        for (; byte >= 0 && byte != '\n'; byte = next()) {
            if (byte != '\r' && stored < room) reply[stored++] = static_cast<char>(byte);
        }
        if (byte == '\n' && !paused) {
            if (text != nullptr && textLength >= 0)
                CopyBounded(text, static_cast<size_t>(textLength) + 1, reply.data());
            count = 0;
            if (stored > 0) {
                std::vector<double> parsed(static_cast<size_t>(capacity > 0 ? capacity : 0) + 1);
                count = ParseValueList(reply.data(), parsed.data(), capacity + 1);
                std::copy(parsed.begin(), parsed.begin() + std::min(count, capacity), values);
            }
        }
    }
    uint64_t number = NextCommsMessageNumber();
    if (IsCommsLogEnabled()) WriteCommsLog(FormatValueReplyLogLine(slot, number, reply.data()).c_str());
    // What is left of a cut reply must not begin the next one.
    if (count < 0) DrainInput(slot, 0);
    return count;
}

bool InputWaiting(InstrumentSlot& slot)
{
    if (!slot.linkOpen) return false;
    if (slot.ring.count <= 0) {
        if (IsLanInterface(slot))
            PumpLanReceive(slot);
        else if (IsSerialInterface(slot))
            PumpSerialReceive(slot.serialPort, slot.ring);
    }
    return slot.ring.count > 0;
}

void SetReplyTimeout(uint32_t milliseconds, InstrumentSlot& slot)
{
    if (IsLanInterface(slot)) {
        SetLanTimeout(milliseconds);
    } else if (IsSerialInterface(slot)) {
        SetSerialTimeouts(slot.serialPort, milliseconds);
    }
}

uint32_t GetReplyTimeout(const InstrumentSlot& slot) { return ReplyTimeoutMs(slot); }

ReplyTimeoutScope::ReplyTimeoutScope(InstrumentSlot& slot, uint32_t milliseconds)
    : slot_(slot), previous_(ReplyTimeoutMs(slot))
{
    SetReplyTimeout(milliseconds, slot);
}

ReplyTimeoutScope::~ReplyTimeoutScope()
{
    // A port closed meanwhile takes its time-out with it.
    if (previous_ != 0) SetReplyTimeout(previous_, slot_);
}

GiveUpAtFirstSilence::GiveUpAtFirstSilence() : previous_(GiveUpPromptly) { GiveUpPromptly = true; }

GiveUpAtFirstSilence::~GiveUpAtFirstSilence() { GiveUpPromptly = previous_; }

bool GivingUpAtFirstSilence() { return GiveUpPromptly; }

void DrainInput(InstrumentSlot& slot, uint32_t milliseconds)
{
    const DWORD start = GetTickCount();
    const uint32_t limitMs = ReadLimitMs(milliseconds, kValueReplySize, TimingBitsPerSecond(slot));
    for (;;) {
        if (ReadChar(slot) >= 0) {
            if (GetTickCount() - start < limitMs) continue;
            return;
        }
        if (milliseconds == 0 || GetTickCount() - start > milliseconds) return;
        Sleep(10);
    }
}

void DrainLateAnswers(InstrumentSlot& slot) { DrainInput(slot, kLateAnswerDrainMs); }

uint32_t ReadLimitMs(uint32_t waitMs, int32_t bufferSize, uint32_t bitsPerSecond)
{
    const uint64_t longestReplyBytes = bufferSize > 0 ? static_cast<uint64_t>(bufferSize) + 1 : 0;
    uint64_t replyMs = 0;
    if (bitsPerSecond > 0) replyMs = (longestReplyBytes * 10 * 1000 + bitsPerSecond - 1) / bitsPerSecond;
    const uint64_t limit = waitMs + replyMs;
    return limit > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(limit);
}

int ParseValueList(const char* text, double* values, int32_t capacity)
{
    if (capacity < 1) return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    int stored = 0;
    if (bytes[0] < 0x80) {
        const char* field = text;
        for (;;) {
            const char* end = nullptr;
            if (!ParseExactDecimal(field, &values[stored], &end)) {
                values[stored] = std::atof(field);
                end = std::strchr(field, ',');
            }
            if (++stored >= capacity || end == nullptr || *end != ',') break;
            field = end + 1;
        }
        return stored;
    }
    for (const unsigned char* field = bytes; stored < capacity && field[0] != 0x00; field += 5)
        values[stored++] = PackedValue(field);
    return stored;
}

double DecodePackedNumber(const unsigned char* bytes, char* text)
{
    const double value = PackedValue(bytes);
    if (text != nullptr) FormatScientific(text, value, 5);
    return value;
}

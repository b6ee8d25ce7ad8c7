#pragma once
// One instrument connection per slot: how it is reached, what answered, and
// the state of its link. The four slots are plain data, copied by value where
// a job needs a snapshot.
#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <exception>

#include "base/strings.h"

enum InterfaceType : uint32_t {
    InterfaceNone = 0,
    InterfaceUsb = 1,     // virtual COM port, baud rate forced to 19200
    InterfaceLan = 2,     // TCP port 10001
    InterfaceSerial = 3,  // RS-232
};

enum SeriesCode : uint32_t {
    SeriesUnknown = 0,
    SeriesKzb61 = 1,
    SeriesKzb62 = 2,
    SeriesKzb63 = 3,
    SeriesKzb65 = 4,
    SeriesKzb68 = 5,
    SeriesKzb8 = 6,    // the KZB800 series
    SeriesKzb64 = 16,  // dual-screen, two screen groups
};

constexpr int kSlotCount = 4;
constexpr int kIdentitySize = 128;
constexpr int kComPortSize = 7;
constexpr int kIpAddressSize = 16;
constexpr int kLanRingSize = 8192;

// Bytes received on the slot's link (LAN or COM port) and not yet read.
struct LanReceiveRing {
    uint8_t bytes[kLanRingSize];
    int32_t count;       // unread bytes, 0 to 8192
    int32_t writeIndex;  // 0 to 8191
    int32_t readIndex;   // 0 to 8191
};

struct InstrumentSlot {
    uint32_t interfaceType;  // InterfaceType
    uint32_t seriesCode;     // SeriesCode
    int32_t phaseCount;
    char identity[kIdentitySize];  // "*IDN?" reply, NUL-terminated
    uint32_t currentOption;        // 0 standard, 2 low-current, 4 high-current shunt
    char comPort[kComPortSize];
    char ipAddress[kIpAddressSize];
    uint32_t baudRate;
    uint8_t connected;
    uint8_t linkOpen;
    uint32_t tcpSocket;  // (u32)-1 when closed
    HANDLE serialPort;   // INVALID_HANDLE_VALUE when closed
    LanReceiveRing ring;
};

extern InstrumentSlot InstrumentSlots[kSlotCount];

// Thrown when an identity field is asked of a slot with no identity text.
class NoConStrException : public std::exception {
public:
    const char* what() const noexcept override { return "No Connection String\n"; }
};

// Marks one slot (0 to 3) busy while a job talks to it. A job that waits in
// a message box (a whole-configuration transfer, a connection) lets the
// thread's message loop run, and through it another command for the same
// slot could start and close the link under the job; so the commands that
// talk to a slot take the mark too, and one that finds it taken does nothing.
// The mark is not a lock: these jobs run on the user-interface thread, one
// after another or one inside another. A download or capture that goes on
// on a worker thread is handed its mark, and the worker lets go of it once
// it has closed the link, however long after its STOP that is.
class SlotJob {
public:
    // Takes the mark unless the slot is busy already. An index outside 0 to 3
    // marks nothing and runs.
    explicit SlotJob(int index);
    ~SlotJob();
    SlotJob(const SlotJob&) = delete;
    SlotJob& operator=(const SlotJob&) = delete;

    // False when another job holds the slot: this one must not run.
    bool Runs() const { return runs_; }

private:
    int marked_;  // the slot index marked here, -1 when none
    bool runs_;
};

bool IsSlotBusy(int index);
bool IsAnySlotBusy();

// Series code of an identity text; 0 when it is not "QUORVANTEN,KZB" followed
// by a known series.
uint32_t SeriesFromIdentity(const char* identity);

// Writes one identity-derived field of the slot into buffer (at least 8
// bytes). Item 5 is the phase digit. Throws NoConStrException when the
// slot's identity is empty; leaves the buffer empty for an unknown series.
void GetSlotField(char* buffer, int item, const InstrumentSlot& slot);


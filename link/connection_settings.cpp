#include "link/connection_settings.h"

#include <cstdio>
#include <cstring>

#include "base/settings.h"
#include "base/strings.h"
#include "link/serial.h"
#include "link/slots.h"

int32_t HighestSlotIndex;

namespace {
const char kConnect[] = "Connect";

// The baud rates the serial transport offers; anything else in the file
// counts as no choice, so the connection dialog asks for one.
const int kBaudRates[] = {1200, 2400, 4800, 9600, 19200, 38400};

int ClampInt(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

uint32_t SanitiseInterface(int value)
{
    return (value >= 0 && value <= static_cast<int>(InterfaceSerial)) ? static_cast<uint32_t>(value) : InterfaceNone;
}

uint32_t SanitiseBaudRate(int value)
{
    for (int rate : kBaudRates)
        if (value == rate) return static_cast<uint32_t>(rate);
    return 0;
}
}  // namespace

void LoadConnectionSettings()
{
    char key[32];
    for (int k = 1; k <= kSlotCount; ++k) {
        InstrumentSlot& slot = InstrumentSlots[k - 1];
        std::snprintf(key, sizeof key, "KZB%dInterface", k);
        slot.interfaceType = SanitiseInterface(ReadSettingInt(kConnect, key, 0));
        std::snprintf(key, sizeof key, "KZB%dComPort", k);
        // Read whole, so that a longer text is refused rather than cut down
        // to a port it does not name.
        char comPort[64];
        ReadSettingText(kConnect, key, "", comPort, sizeof comPort);
        CopyBounded(slot.comPort, IsComPortName(comPort) ? comPort : "");
        std::snprintf(key, sizeof key, "KZB%dBaudRate", k);
        slot.baudRate = SanitiseBaudRate(ReadSettingInt(kConnect, key, 0));
        std::snprintf(key, sizeof key, "KZB%dIPAddr", k);
        // Read whole as well: an address too long for the slot, cut short,
        // could name another instrument that answers.
        char ipAddress[64];
        ReadSettingText(kConnect, key, "", ipAddress, sizeof ipAddress);
        CopyBounded(slot.ipAddress, std::strlen(ipAddress) < sizeof slot.ipAddress ? ipAddress : "");
    }
    // The instrument count indexes the slots and the count buttons.
    HighestSlotIndex = ClampInt(ReadSettingInt(kConnect, "TotalPhases", 0), 0, kSlotCount - 1);
}

void SaveConnectionSettings(const InstrumentSlot (&slots)[kSlotCount])
{
    char key[32];
    for (int k = 1; k <= kSlotCount; ++k) {
        const InstrumentSlot& slot = slots[k - 1];
        char comPort[kComPortSize];
        char ipAddress[kIpAddressSize];
        CopyBounded(comPort, slot.comPort);
        CopyBounded(ipAddress, slot.ipAddress);
        std::snprintf(key, sizeof key, "KZB%dInterface", k);
        WriteSettingInt(kConnect, key, static_cast<int>(slot.interfaceType));
        std::snprintf(key, sizeof key, "KZB%dComPort", k);
        WriteSettingText(kConnect, key, comPort);
        std::snprintf(key, sizeof key, "KZB%dBaudRate", k);
        WriteSettingInt(kConnect, key, static_cast<int>(slot.baudRate));
        std::snprintf(key, sizeof key, "KZB%dIPAddr", k);
        WriteSettingText(kConnect, key, ipAddress);
    }
    WriteSettingInt(kConnect, "TotalPhases", HighestSlotIndex);
}

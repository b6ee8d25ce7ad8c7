#pragma once
// The [Connect] section of the settings file: how each instrument slot is
// reached and how many instruments are in use.
#include <cstdint>

#include "link/slots.h"

// Instruments in use minus one, 0 to 3 ([Connect] "TotalPhases").
extern int32_t HighestSlotIndex;

// Reads each slot's interface, COM port, baud rate and IP address and the
// instrument count into InstrumentSlots and HighestSlotIndex. Values that
// index something are checked: an interface outside 0-3 loads as none, a
// baud rate the transport does not offer as 0, a COM port text that names
// no COM port (COM1 to COM256) as none, an IP address longer than the slot
// holds (15 characters) as none, the count is clamped.
void LoadConnectionSettings();

// Writes the four slots' interface, COM port, baud rate and IP address, then
// "TotalPhases" from HighestSlotIndex ("Save as Default").
void SaveConnectionSettings(const InstrumentSlot (&slots)[kSlotCount]);

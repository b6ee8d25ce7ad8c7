#pragma once
// The connection dialog "Communications" (template 137): how many
// instruments are used and how each is reached; Test, LAN search, Save as
// Default and Connect. And the chooser of an instrument found by the LAN
// search (template 139).
#include <windows.h>

#include "link/slots.h"

// Ends with 1328 after Connect, 2 on Cancel.
INT_PTR CALLBACK ConnectionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The dialog parameter is the LanAddressEntry list (256 entries). Ends with
// the chosen entry's position, -1 for none or Cancel.
INT_PTR CALLBACK ChooseLanInstrumentDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Copies the controls of all four instruments into InstrumentSlots.
void ReadConnectionFields(HWND dialog);
// The same into any four slots (a test works on copies).
void ReadConnectionFieldsInto(HWND dialog, InstrumentSlot (&slots)[kSlotCount]);
// True when the slot's settings are complete; otherwise says what is missing
// in a message box over window.
bool ValidateSlotSettings(int index, HWND window);
bool ValidateSlot(const InstrumentSlot& slot, HWND window);
// Refills a drop-down list with the COM ports present (COM1 to COM254).
void FillComPortList(HWND list);

// Whether a CreateFileA error on "\\.\COMn" still means the port exists
// (in use: access denied, general failure, sharing violation).
bool ComPortErrorMeansPresent(DWORD error);

// Whether instrument index (0 to 3) is within the chosen count.
inline bool WithinCount(int index, int highestSlotIndex) { return index <= highestSlotIndex; }

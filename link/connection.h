#pragma once
// Identifying and connecting an instrument: open its link, make sure a KZB
// instrument answers, learn its series, phase count and current option, stop
// it, give the slot the configuration object of its series and read the
// whole configuration into it. Also the screen-group switch of the
// dual-screen series.
#include <windows.h>

#include <cstdint>
#include <string>

#include "link/slots.h"

// The instrument and screen group that the panel, the views and the commands
// act on (0 to 3, 0 or 1).
extern int32_t CurrentSlotIndex;
extern int32_t CurrentScreenGroup;

// Test mode: identify, report in a message box, close; true when a KZB
// instrument of a known series answered. Connect mode: the full sequence;
// true when the configuration was read. Failures are reported in message
// boxes over window. The slot's series, identity, current option and phase
// count are set as soon as the identification succeeds. While another job
// holds slot index (SlotJob) nothing is done and the result is false.
bool ConnectInstrument(HWND window, int index, bool test, InstrumentSlot& slot);

// Switches a dual-screen slot (series 16) to the configuration object of the
// screen group and, when the slot is connected, tells the instrument
// ("GROUP,%d"). Does not change CurrentScreenGroup. The screen-group listener
// hears of the switch before anything is sent (rebuild false) and, with
// rebuildPanel, once more at the end (rebuild true).
void SelectScreenGroup(int index, int group, bool rebuildPanel, bool linkOpen);

// Who shows a screen-group switch (the main window highlights the group's
// button and rebuilds the configuration panel). Called on the thread that
// switched; none by default.
using ScreenGroupListener = void (*)(int group, bool rebuild);
void SetScreenGroupListener(ScreenGroupListener listener);

// What a connection and a screen-group switch do with the slot's
// configuration, handed in by the layer that keeps it: point slot index at
// the object of its series and screen group, and read that object whole from
// the instrument on the open link (true when it was read). Called on the
// thread that connects or switches; without them nothing is pointed or read,
// and a connection fails.
struct SlotConfigurationServices {
    void (*useObject)(int index, uint32_t seriesCode, int screenGroup) = nullptr;
    bool (*readWhole)(int index, InstrumentSlot& slot) = nullptr;
};
void SetSlotConfigurationServices(const SlotConfigurationServices& services);

// The current option that a "version?" reply gives: the number after its
// first comma (0 without one); bit value 2 gives 2, else bit value 4 gives
// 4, else 0.
uint32_t CurrentOptionFromVersion(const char* reply);

// Whether an identity reply comes from the KZB family ("QUORVANTEN,KZB"),
// and whether it comes from the maker at all ("QUORVANTEN,").
bool IsKzbIdentity(const char* reply);
bool IsMakerIdentity(const char* reply);

// What a link that cannot be opened says: "Failed to connect to IP address
// %s" on the LAN, else "Unable to open port %s".
std::string LinkOpenFailureText(const InstrumentSlot& slot);

// The failure text of a test: "Incorrect Instrument Connected - " with the
// reply from its twelfth character on when it names the maker, else "The
// connection failed".
std::string ConnectionFailureText(const char* reply);

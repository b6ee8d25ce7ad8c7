#pragma once
// What every logging test that talks to simulated instruments leaves behind
// it: links closed, slots and live selections empty, the time-item and run
// flags off, the LAN reply time-out, the run's and the set-up's patience at
// their defaults. Also what the schedule tests share: an instrument that a
// timed test reads, and times some seconds on.
#include <windows.h>

#include <cstring>
#include <string>

#include "base/settings.h"
#include "base/strings.h"
#include "config/instrument_config.h"
#include "kzbsim/kzbsim.h"
#include "link/lan.h"
#include "link/link.h"
#include "logging/multilog.h"
#include "logging/multilog_setup.h"
#include "logging/run_control.h"
#include "logging/run_state.h"

inline void ResetLinksSelectionsAndRunFlags()
{
    for (InstrumentSlot& slot : InstrumentSlots) {
        if (slot.linkOpen) ControlLink(LinkClose, slot);
        std::memset(&slot, 0, sizeof slot);
    }
    std::memset(MultilogRecords, 0, sizeof MultilogRecords);
    InstrumentTimeStamps = false;
    HighSpeedMode = 0;
    RunState = RunIdle;
    SetLanTimeout(5000);
    SetRunReplyTimeout(0);
    SetBusyPatience(0);
}

// The slot as a connected three-phase KZB68 with no link open yet; the
// caller says how it is reached.
inline void MarkConnectedKzb68(InstrumentSlot& slot)
{
    std::memset(&slot, 0, sizeof slot);
    slot.seriesCode = SeriesKzb68;
    slot.phaseCount = 3;
    slot.connected = 1;
    CopyBounded(slot.identity, kzbsim::IdentityFor(SeriesKzb68).c_str());
    slot.tcpSocket = kClosedSocket;
    slot.serialPort = INVALID_HANDLE_VALUE;
}

// Slot 0 as a connected KZB68 over the LAN, answered by sim listening at ip:
// speed "Medium" and an application mode whose readings need no data wait,
// so that a timed loop asks for a reading at every tick. False when sim
// cannot listen there.
inline bool ConnectTimedKzb68(kzbsim::Instrument& sim, const std::string& ip)
{
    sim.LoadDefaultConfiguration();
    InstrumentSlot& slot = InstrumentSlots[0];
    MarkConnectedKzb68(slot);
    slot.interfaceType = InterfaceLan;
    if (!sim.ListenTcp(ip)) return false;
    CopyBounded(slot.ipAddress, ip.c_str());
    SlotConfigs[0] = &Kzb68xxConfigs[0];
    const int32_t medium = 2, mode = 2;
    SlotConfigs[0]->SetValueFromInt(13, &medium);
    SlotConfigs[0]->SetValueFromInt(70, &mode);
    return true;
}

// A local time plus whole seconds, carried through the calendar.
inline SYSTEMTIME PlusSeconds(const SYSTEMTIME& time, int seconds)
{
    FILETIME file{};
    SystemTimeToFileTime(&time, &file);
    ULARGE_INTEGER value{{file.dwLowDateTime, file.dwHighDateTime}};
    value.QuadPart += static_cast<ULONGLONG>(seconds) * 10000000ull;
    file = {value.LowPart, value.HighPart};
    SYSTEMTIME later{};
    FileTimeToSystemTime(&file, &later);
    return later;
}

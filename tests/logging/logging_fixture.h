#pragma once
// What every logging test that talks to simulated instruments leaves behind
// it: links closed, slots and live selections empty, the time-item and run
// flags off, the LAN reply time-out, the run's and the set-up's patience at
// their defaults.
#include <cstring>

#include "base/settings.h"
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

#pragma once
// A simulated instrument of a series on slot 0 over the LAN or a COM port,
// with the program's configuration object of that series in the state the
// harmonics download reads, and the reset that every such test leaves behind
// it.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/strings.h"
#include "config/instrument_config.h"
#include "kzbsim/kzbsim.h"
#include "link/connection.h"
#include "link/lan.h"
#include "link/link.h"
#include "logging/run_state.h"
#include "support/test_env.h"
#include "views/harmonics_download.h"

// How a test reaches its instrument.
enum class HarmonicsLink { Lan, Com };

inline const char* LinkName(HarmonicsLink link) { return link == HarmonicsLink::Lan ? "Lan" : "Com"; }

// The instrument at test address n (or on the views' COM port pair), its
// Mode (setting 1), harmonic count (101) and computation (99) set; the
// program's object has the same computation and application mode 0. Null
// when it cannot listen.
inline std::unique_ptr<kzbsim::Instrument> StartHarmonicsInstrument(uint32_t series, int address, int mode,
                                                                    int harmonics, int computation,
                                                                    HarmonicsLink link = HarmonicsLink::Lan)
{
    auto sim = std::make_unique<kzbsim::Instrument>(static_cast<int>(series));
    sim->LoadCompleteConfiguration();
    sim->SetInt(1, mode);
    sim->SetInt(101, harmonics);
    sim->SetInt(99, computation);
    InstrumentSlot& slot = InstrumentSlots[0];
    std::memset(&slot, 0, sizeof slot);
    if (link == HarmonicsLink::Lan) {
        const std::string ip = TestIpAddress(TestGroup::Views, address);
        if (!sim->ListenTcp(ip)) return nullptr;
        slot.interfaceType = InterfaceLan;
        CopyBounded(slot.ipAddress, ip.c_str());
    } else {
        const std::string port = InstrumentComPort(TestGroup::Views);
        if (port.empty() || !sim->OpenSerial(port)) return nullptr;
        slot.interfaceType = InterfaceSerial;
        slot.baudRate = 19200;
        CopyBounded(slot.comPort, ProgramComPort(TestGroup::Views).c_str());
    }
    slot.seriesCode = series;
    slot.phaseCount = 3;
    slot.connected = 1;
    slot.tcpSocket = kClosedSocket;
    slot.serialPort = INVALID_HANDLE_VALUE;
    CopyBounded(slot.identity, kzbsim::IdentityFor(static_cast<int>(series)).c_str());
    CurrentSlotIndex = 0;
    SlotConfigs[0] = PoolConfigFor(0, series, 0);
    const int32_t application = 0;
    SlotConfigs[0]->SetValueFromInt(99, &computation);
    SlotConfigs[0]->SetValueFromInt(70, &application);
    return sim;
}

// The command of a harmonics pass.
inline constexpr const char* kHarmonicsPassCommandText = "newlock;freq?harmon?phases,series";

// A pass as an instrument sends it for `harmonics` harmonics: the frequency,
// then seven blocks of value and ratio pairs, of which block 3 holds
// `block3Values` values; a cut block 3 comes without its line end, and
// nothing follows it.
inline std::string HarmonicsPassReply(int harmonics, int block3Values, bool cutBlock3 = false)
{
    std::string reply = "50\r\n";
    for (int k = 0; k < 7; ++k) {
        const int values = k == 3 ? block3Values : 2 * harmonics;
        std::string line;
        for (int i = 0; i < values; ++i) line += (i ? "," : "") + std::to_string(i + 1);
        if (k == 3 && cutBlock3) return reply + line;
        reply += line + "\r\n";
    }
    return reply;
}

inline void ResetHarmonicsSlots()
{
    RunState = RunIdle;
    for (InstrumentSlot& slot : InstrumentSlots) {
        if (slot.linkOpen) ControlLink(LinkClose, slot);
        std::memset(&slot, 0, sizeof slot);
    }
    SetLanTimeout(5000);
    SetHarmonicsReplyTimeout(0);
}

// The worker's last words reach the instrument after the worker has ended:
// true once the instrument's last command is `command` (within 10 s).
inline bool LastCommandBecomes(const kzbsim::Instrument& sim, const std::string& command)
{
    const DWORD start = GetTickCount();
    for (;;) {
        const std::vector<std::string> commands = sim.Commands();
        if (!commands.empty() && commands.back() == command) return true;
        if (GetTickCount() - start > 10000) return false;
        Sleep(20);
    }
}

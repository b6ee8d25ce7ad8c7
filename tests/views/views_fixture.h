#pragma once
// The oscilloscope and capture views under a stand-in main window, with
// instrument 1 connected to a simulated instrument of a chosen series.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/instrument_config.h"
#include "config/slot_connection.h"
#include "frame/controls.h"
#include "frame/layout.h"
#include "frame/main_window.h"
#include "kzbsim/kzbsim.h"
#include "kzbsim/scope_screen.h"
#include "link/connection.h"
#include "link/lan.h"
#include "link/link.h"
#include "link/slots.h"
#include "logging/run_state.h"
#include "panel/phase_range.h"
#include "support/drawing.h"
#include "support/test_env.h"
#include "views/capture_view.h"
#include "views/scope_view.h"

inline void PumpViewMessages() { PumpMessages(); }

// Pumps messages until the condition holds or the time is up.
inline bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = 20000)
{
    return PumpMessagesUntil(condition, timeoutMs);
}

inline const char* SeriesName(int series)
{
    switch (series) {
    case 1: return "kzb61";
    case 2: return "kzb62";
    case 3: return "kzb63";
    case 4: return "kzb65";
    case 5: return "kzb68";
    case 6: return "kzb800";
    case 16: return "kzb64";
    default: return "unknown";
    }
}

// A simulated instrument on a fresh loopback address of the views' tests,
// above those the harmonics tests take (20 onwards, 60 onwards).
inline std::string NextViewsAddress()
{
    static int n = 200;
    return TestIpAddress(TestGroup::Views, n++);
}

// The ways a slot's link cannot open (nothing listens at its LAN address;
// its COM port does not exist), each with what the operator is told.
struct UnopenableLink {
    const char* what;
    std::function<void()> breakIt;  // changes the slot so
    std::string message;
};
inline std::vector<UnopenableLink> UnopenableLinks(InstrumentSlot& slot)
{
    const std::string nobody = NextViewsAddress();
    return {
        {"no LAN connection", [&slot, nobody] { CopyBounded(slot.ipAddress, nobody.c_str()); },
         "Failed to connect to IP address " + nobody},
        {"no COM port",
         [&slot] {
             slot.interfaceType = InterfaceSerial;
             slot.baudRate = 19200;
             CopyBounded(slot.comPort, "COM99");
         },
         "Unable to open port COM99"},
    };
}

class ViewsWindow {
public:
    ViewsWindow()
    {
        InstanceHandle = GetModuleHandleA(nullptr);
        Register("QvTandrelScopeWClass", ScopeViewWndProc);
        Register("QvTandrelCaptureWClass", CaptureViewWndProc);
        PrepareControlTables();
        main_ = CreateWindowExA(0, "Static", "views", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 1024, 600,
                                nullptr, nullptr, InstanceHandle, nullptr);
        CreateUiFonts();
        for (int record : {MainScopeView, MainCaptureView}) {
            MainControls[record].parent = main_;
            CreateControlWindow(MainControls[record]);
        }
        CreateControlTable(GetScopeWindow(), ScopeViewControls, kScopeViewControlCount);
        CreateControlTable(GetCaptureWindow(), CaptureViewControls, kCaptureViewControlCount);
        ShowControlTable(ScopeViewControls, kScopeViewControlCount);
        ShowControlTable(CaptureViewControls, kCaptureViewControlCount);
        SetScopePhaseRange(GetPhaseRange);
    }
    ~ViewsWindow()
    {
        DestroyWindow(main_);
        for (int record : {MainScopeView, MainCaptureView}) MainControls[record].window = nullptr;
    }
    ViewsWindow(const ViewsWindow&) = delete;
    ViewsWindow& operator=(const ViewsWindow&) = delete;

    HWND Main() const { return main_; }
    // Shows one view over the other.
    void Show(HWND view)
    {
        ShowWindow(GetScopeWindow(), view == GetScopeWindow() ? SW_SHOW : SW_HIDE);
        ShowWindow(GetCaptureWindow(), view == GetCaptureWindow() ? SW_SHOW : SW_HIDE);
        UpdateWindow(view);
        PumpViewMessages();
    }

private:
    static void Register(const char* name, WNDPROC procedure)
    {
        WNDCLASSA cls{};
        cls.lpfnWndProc = procedure;
        cls.hInstance = InstanceHandle;
        cls.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        cls.lpszClassName = name;
        RegisterClassA(&cls);  // already registered by an earlier test: fine
    }
    HWND main_;
};

// Connects slot index to a new simulated instrument of the series in
// Oscilloscope mode with its complete configuration, on the LAN or on the
// views' COM port pair.
class ConnectedInstrument {
public:
    ConnectedInstrument(int series, int index, HWND window, bool overCom = false) : sim(series), index_(index)
    {
        sim.LoadCompleteConfiguration();
        sim.SetInt(1, 6);
        sim.SetText(106, "0.005");  // Timebase, seconds per division
        InstrumentSlot& slot = InstrumentSlots[index];
        slot = InstrumentSlot{};
        slot.tcpSocket = kClosedSocket;
        slot.serialPort = INVALID_HANDLE_VALUE;
        if (overCom) {
            listening_ = sim.OpenSerial(InstrumentComPort(TestGroup::Views));
            slot.interfaceType = InterfaceSerial;
            slot.baudRate = 19200;
            CopyBounded(slot.comPort, ProgramComPort(TestGroup::Views).c_str());
        } else {
            ip_ = NextViewsAddress();
            listening_ = sim.ListenTcp(ip_);
            slot.interfaceType = InterfaceLan;
            CopyBounded(slot.ipAddress, ip_.c_str());
        }
        InstallSlotConfigurationServices();
        // The connection's whole read waits for every reply that comes.
        SetTransferReplyTimeout(kTestTransferReplyMs);
        connected_ = listening_ && ConnectInstrument(window, index, false, slot);
        SetTransferReplyTimeout(0);
        slot.connected = connected_ ? 1 : 0;  // as the connection dialog marks it
        SelectScreenGroup(index, 0, false, false);
        sim.ClearReceived();
    }
    ~ConnectedInstrument()
    {
        ControlLink(LinkClose, InstrumentSlots[index_]);
        sim.Stop();
        InstrumentSlots[index_] = InstrumentSlot{};
        InstrumentSlots[index_].tcpSocket = kClosedSocket;
        InstrumentSlots[index_].serialPort = INVALID_HANDLE_VALUE;
    }
    bool Connected() const { return connected_; }
    bool HasCommand(const std::string& command) const
    {
        for (const std::string& c : sim.Commands())
            if (c == command) return true;
        return false;
    }
    // Waits (bounded) for a command that the program has sent by now, which
    // the instrument may not have read yet.
    bool Received(const std::string& command) const
    {
        const DWORD start = GetTickCount();
        while (!HasCommand(command)) {
            if (GetTickCount() - start > 10000) return false;
            Sleep(10);
        }
        return true;
    }
    int CountCommand(const std::string& command) const
    {
        int n = 0;
        for (const std::string& c : sim.Commands()) n += c == command;
        return n;
    }

    kzbsim::Instrument sim;

private:
    int index_;
    std::string ip_;
    bool listening_ = false;
    bool connected_ = false;
};

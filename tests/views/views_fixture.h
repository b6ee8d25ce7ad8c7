#pragma once
// The oscilloscope and capture views under a stand-in main window, with
// instrument 1 connected to a simulated instrument of a chosen series.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "config/instrument_config.h"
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
// Oscilloscope mode with its complete configuration.
class ConnectedInstrument {
public:
    ConnectedInstrument(int series, int index, HWND window) : sim(series), index_(index)
    {
        sim.LoadCompleteConfiguration();
        sim.SetInt(1, 6);
        sim.SetText(106, "0.005");  // Timebase, seconds per division
        ip_ = NextViewsAddress();
        listening_ = sim.ListenTcp(ip_);
        InstrumentSlot& slot = InstrumentSlots[index];
        slot = InstrumentSlot{};
        slot.tcpSocket = kClosedSocket;
        slot.serialPort = INVALID_HANDLE_VALUE;
        slot.interfaceType = InterfaceLan;
        CopyBounded(slot.ipAddress, ip_.c_str());
        connected_ = listening_ && ConnectInstrument(window, index, false, slot);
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

// The pixels of a drawing, read back from a 32-bit bitmap.
struct Drawing {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first
    COLORREF At(int x, int y) const
    {
        const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    int Count(COLORREF colour) const { return CountIn({0, 0, width, height}, colour); }
    int CountIn(const RECT& rect, COLORREF colour) const
    {
        int n = 0;
        for (int y = std::max(0, static_cast<int>(rect.top)); y < std::min(height, static_cast<int>(rect.bottom)); ++y)
            for (int x = std::max(0, static_cast<int>(rect.left)); x < std::min(width, static_cast<int>(rect.right)); ++x)
                n += At(x, y) == colour;
        return n;
    }
};

// Runs a drawing function into a memory bitmap of the rectangle's size, as
// WM_PAINT and the view export do, and reads the pixels back.
template <typename Draw>
Drawing DrawInto(HWND view, const RECT& rect, Draw draw, HBITMAP* keep = nullptr)
{
    Drawing drawing;
    drawing.width = rect.right - rect.left;
    drawing.height = rect.bottom - rect.top;
    HDC windowDc = GetDC(view);
    HDC memory = CreateCompatibleDC(windowDc);
    HBITMAP bitmap = CreateCompatibleBitmap(windowDc, drawing.width, drawing.height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    draw(memory);
    SelectObject(memory, old);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = drawing.width;
    info.bmiHeader.biHeight = -drawing.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    drawing.pixels.resize(static_cast<size_t>(drawing.width) * drawing.height);
    GetDIBits(memory, bitmap, 0, drawing.height, drawing.pixels.data(), &info, DIB_RGB_COLORS);
    DeleteDC(memory);
    ReleaseDC(view, windowDc);
    if (keep)
        *keep = bitmap;
    else
        DeleteObject(bitmap);
    return drawing;
}

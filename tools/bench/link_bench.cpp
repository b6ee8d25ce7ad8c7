// (2) Setting reads over loopback TCP against the simulated instrument,
// beside bare Winsock round trips, and where the time of a setting read goes.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "base/seams.h"
#include "base/strings.h"
#include "bench/bench.h"
#include "config/instrument_config.h"
#include "config/param_tables.h"
#include "config/value_translation.h"
#include "kzbsim/kzbsim.h"
#include "link/comms_log.h"
#include "link/lan.h"
#include "link/link.h"
#include "link/settings_commands.h"

namespace bench {

namespace {

// Loopback addresses no test and no demonstration uses: tests take
// 127.<net>.<group 1 to 7>.n and the demonstration 127.0.0.n.
constexpr char kInstrumentIp[] = "127.250.0.1";
constexpr char kEchoIp[] = "127.250.0.2";
constexpr uint16_t kPort = kInstrumentTcpPort;

constexpr int kIntSetting = 1;  // "Mode": an integer setting every series has
constexpr char kQuery[] = "config,1?\n";

sockaddr_in LoopbackAddress(const char* ip)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(kPort);
    address.sin_addr.s_addr = inet_addr(ip);
    return address;
}

SOCKET Listen(const char* ip)
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = LoopbackAddress(ip);
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(s, 1) != 0) {
        closesocket(s);
        return INVALID_SOCKET;
    }
    return s;
}

void NoDelay(SOCKET s)
{
    BOOL on = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
}

SOCKET Connect(const char* ip)
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = LoopbackAddress(ip);
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        closesocket(s);
        return INVALID_SOCKET;
    }
    NoDelay(s);
    return s;
}

// Echoes every byte back at once: the least a peer can do for a round trip.
class EchoServer {
public:
    bool Start()
    {
        listener_ = Listen(kEchoIp);
        if (listener_ == INVALID_SOCKET) return false;
        thread_ = std::thread([this] {
            SOCKET client = accept(listener_, nullptr, nullptr);
            if (client == INVALID_SOCKET) return;
            NoDelay(client);
            char buffer[4096];
            for (;;) {
                int n = recv(client, buffer, sizeof buffer, 0);
                if (n <= 0 || send(client, buffer, n, 0) != n) break;
            }
            closesocket(client);
        });
        return true;
    }
    ~EchoServer()
    {
        if (listener_ != INVALID_SOCKET) closesocket(listener_);
        if (thread_.joinable()) thread_.join();
    }

private:
    SOCKET listener_ = INVALID_SOCKET;
    std::thread thread_;
};

// A bare client's exchange: the command and its NUL, then blocking
// receives up to the line feed.
bool BareExchange(SOCKET s, const char* command)
{
    if (send(s, command, static_cast<int>(std::strlen(command)) + 1, 0) == SOCKET_ERROR) return false;
    char buffer[256];
    for (;;) {
        int n = recv(s, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        if (std::memchr(buffer, '\n', static_cast<size_t>(n))) return true;
    }
}

// The same with a 10 ms select before each receive, the way the link's
// reader waits for input.
bool PolledExchange(SOCKET s, const char* command)
{
    if (send(s, command, static_cast<int>(std::strlen(command)) + 1, 0) == SOCKET_ERROR) return false;
    char buffer[256];
    for (;;) {
        bool readable = false;
        while (!readable) PollSocket(s, 10000, &readable, nullptr, nullptr);
        int n = recv(s, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        if (std::memchr(buffer, '\n', static_cast<size_t>(n))) return true;
    }
}

std::string PerSecondAndMicros(const Measurement& m, const char* unit)
{
    char text[128];
    std::snprintf(text, sizeof text, "%s%s/s (%.1f us each, %.1f us CPU)", Rate(m.PerSecond()).c_str(), unit,
                  m.MicrosPerUnit(), m.CpuMicrosPerUnit());
    return text;
}

std::string Micros(double us)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f us", us);
    return text;
}

// Every named setting of the series in the simulated instrument's store,
// at the values of a fresh configuration object; an empty text (which the
// instrument would answer with an empty line, a failed read) as its id.
int LoadWholeConfiguration(kzbsim::Instrument& sim, instrument_config& config, ConfigClass configClass,
                           const char* const* names, int phaseCount)
{
    int named = 0;
    for (int id = 1; id < kParamArraySize; ++id) {
        if (std::strcmp(names[id], kUnusedName) == 0) continue;
        const ConfigParameter& record = *config.GetParameter(id);
        if (record.kind == ParamInteger)
            sim.SetInt(id, PositionToInstrumentCode(configClass, id, record.value, phaseCount, record.options.size()));
        else
            sim.SetText(id, record.text[0] ? std::string(record.text) : std::to_string(id));
        ++named;
    }
    return named;
}

InstrumentSlot LanSlot()
{
    InstrumentSlot slot;
    std::memset(&slot, 0, sizeof slot);
    slot.interfaceType = InterfaceLan;
    slot.seriesCode = SeriesKzb68;
    slot.phaseCount = 3;
    CopyBounded(slot.identity, kzbsim::IdentityFor(SeriesKzb68).c_str());
    CopyBounded(slot.ipAddress, kInstrumentIp);
    slot.tcpSocket = kClosedSocket;
    slot.serialPort = INVALID_HANDLE_VALUE;
    return slot;
}

// Wall time of one whole configuration read in seconds, the median of three.
double WholeRead(InstrumentSlot& slot)
{
    // A failed setting would show a message box: say it instead.
    SetMessageBoxHook([](HWND, const char* text, const char*, UINT) {
        std::printf("  !! %s\n", text);
        return IDOK;
    });
    double seconds[3];
    for (double& each : seconds) {
        kzb_cfg_68xx target;
        const double start = WallSeconds();
        target.ReadFromInstrument(slot, false);
        each = WallSeconds() - start;
    }
    SetMessageBoxHook(nullptr);
    std::sort(std::begin(seconds), std::end(seconds));
    return seconds[1];
}

// What every whole read begins with, by design: the control byte, 100 ms of
// draining and a 100 ms pause. Measured here, so that the figure per setting
// holds only the settings' own time.
double SettleSeconds = 0.2;

void MeasureSettle(InstrumentSlot& slot)
{
    double seconds[3];
    for (double& each : seconds) {
        const double start = WallSeconds();
        SendCommand(kControlByteText, slot);
        DrainInput(slot, 100);
        Sleep(100);
        each = WallSeconds() - start;
    }
    std::sort(std::begin(seconds), std::end(seconds));
    SettleSeconds = seconds[1];
}

std::string WholeReadFigure(double seconds, int settings)
{
    char text[128];
    std::snprintf(text, sizeof text, "%.0f ms: %.3f ms per setting", seconds * 1e3,
                  (seconds - SettleSeconds) * 1e3 / settings);
    return text;
}

// Where the time of the link's setting read goes: the send, the reply, and
// the calls around them.
void Breakdown(InstrumentSlot& slot, SOCKET idle, int settings)
{
    Heading("(2b) Where a setting read's time goes");
    const int rounds = 2000;
    double sendSeconds = 0, receiveSeconds = 0;
    char reply[128];
    for (int i = 0; i < rounds; ++i) {
        const double t0 = WallSeconds();
        SendCommand(kQuery, slot);
        const double t1 = WallSeconds();
        ReceiveReply(reply, sizeof reply, slot);
        const double t2 = WallSeconds();
        sendSeconds += t1 - t0;
        receiveSeconds += t2 - t1;
    }
    Line("SendCommand (the command and its NUL)", Micros(sendSeconds * 1e6 / rounds));
    Line("ReceiveReply (waiting for the reply, reading the line)", Micros(receiveSeconds * 1e6 / rounds));

    HANDLE event = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    Line("one request to the Wine server (a wait on a set event)",
         Micros(Repeat([&] { WaitForSingleObject(event, 0); }, 1, 0.2, 3).MicrosPerUnit()));
    CloseHandle(event);
    bool readable;
    Line("select without waiting on an idle socket",
         Micros(Repeat([&] { PollSocket(idle, 0, &readable, nullptr, nullptr); }, 1, 0.2, 3).MicrosPerUnit()));
    Line("GetTickCount", Micros(Repeat([] { GetTickCount(); }, 1, 0.1, 3).MicrosPerUnit()));
    Line("comms log off: message number and the log's switch",
         Micros(Repeat([] { NextCommsMessageNumber(), IsCommsLogEnabled(); }, 1, 0.1, 3).MicrosPerUnit()));
    Line("one trace line to the debugger output (no debugger)",
         Micros(Repeat([] { WriteCommsLog("Read::Mode (1)\n"); }, 1, 0.2, 3).MicrosPerUnit()));

    // Each setting of a whole read writes two trace lines to the debugger
    // output: "Read::<name> (<id>)" before it is asked, and the value read.
    // Taken here instead, they also tell when each setting began.
    std::vector<double> begun;
    SetDebugOutputHook([&](const char* text) {
        if (std::strstr(text, "Read::")) begun.push_back(WallSeconds());
    });
    Line("whole read with the trace lines going nowhere", WholeReadFigure(WholeRead(slot), settings));
    SetDebugOutputHook(nullptr);
    std::vector<double> steps;
    for (size_t i = 1; i < begun.size(); ++i) {
        if (i % settings != 0) steps.push_back((begun[i] - begun[i - 1]) * 1e6);  // not across two reads
    }
    if (!steps.empty()) {
        std::sort(steps.begin(), steps.end());
        char figure[128];
        std::snprintf(figure, sizeof figure, "median %.0f us, 90th percentile %.0f us, slowest %.0f us",
                      steps[steps.size() / 2], steps[steps.size() * 9 / 10], steps.back());
        Line("  one setting of it, from its trace line to the next", figure);
    }

    // With the operator's comms log on, every line sent and received is
    // appended to the log file as well.
    const std::string folder = MakeWorkFolder("comms");
    const std::string previousPath = GetCommsLogPath();
    SetCommsLogPath((folder + "PELLUCOR_COMMS.log").c_str());
    ToggleCommsLog();
    Line("whole read with the comms log on", WholeReadFigure(WholeRead(slot), settings));
    ToggleCommsLog();
    SetCommsLogPath(previousPath.c_str());
    RemoveWorkFolder(folder);
}

}  // namespace

void LinkSection()
{
    Heading("(2) Setting reads over loopback TCP (a simulated KZB68 at 127.250.0.1:10001, in this process)");
    ControlWinsock(WinsockStart);

    EchoServer echo;
    kzbsim::Instrument sim(SeriesKzb68);
    kzb_cfg_68xx defaults;
    const int settings = LoadWholeConfiguration(sim, defaults, ConfigKzb68, ParamNameBlockForSeries(SeriesKzb68), 3);
    if (!echo.Start() || !sim.ListenTcp(kInstrumentIp)) {
        Note("!! cannot listen on 127.250.0.x:10001; section skipped");
        ControlWinsock(WinsockStop);
        return;
    }

    SOCKET echoClient = Connect(kEchoIp);
    Measurement echoTrip = Repeat([&] { BareExchange(echoClient, kQuery); }, 1, 0.5);
    Line("baseline: bare Winsock echo round trip (echo thread)", PerSecondAndMicros(echoTrip, "round trips"));

    SOCKET bare = Connect(kInstrumentIp);
    Measurement bareTrip = Repeat([&] { BareExchange(bare, kQuery); }, 1, 0.5);
    Line("a bare Winsock client asks the instrument \"config,1?\"", PerSecondAndMicros(bareTrip, "round trips"));
    Measurement polledTrip = Repeat([&] { PolledExchange(bare, kQuery); }, 1, 0.5);
    Line("  the same, with a select of up to 10 ms before each recv", PerSecondAndMicros(polledTrip, "round trips"));
    closesocket(bare);

    InstrumentSlot slot = LanSlot();
    if (ControlLink(LinkOpen, slot) != 0) {
        Note("!! the link cannot open; section skipped");
        closesocket(echoClient);
        ControlWinsock(WinsockStop);
        return;
    }
    char text[64];
    Measurement value = Repeat([&] { ReadConfigValue(kIntSetting, text, sizeof text, slot); }, 1, 0.5);
    Line("ReadConfigValue", PerSecondAndMicros(value, "reads"));
    Measurement integer = Repeat([&] { ReadConfigInt(kIntSetting, 0, 1000, slot); }, 1, 0.5);
    Line("ReadConfigInt", PerSecondAndMicros(integer, "reads"));
    MeasureSettle(slot);
    char what[96];
    std::snprintf(what, sizeof what, "whole configuration read, %d settings (ReadFromInstrument)", settings);
    Line(what, WholeReadFigure(WholeRead(slot), settings));
    std::snprintf(what, sizeof what, "  (per setting: after the %.0f ms of settling every whole read begins with)",
                  SettleSeconds * 1e3);
    Note(what);

    Breakdown(slot, echoClient, settings);

    ControlLink(LinkClose, slot);
    shutdown(echoClient, SD_BOTH);
    closesocket(echoClient);
    sim.Stop();
    ControlWinsock(WinsockStop);
}

}  // namespace bench

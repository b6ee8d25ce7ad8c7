// kzbsim.exe: simulated KZB instruments for trying Pellucor without hardware.
//   kzbsim --demo                          four LAN instruments on 127.0.0.1-4
//                                          and one on COM15 (program side COM5)
//   kzbsim --demo --net 127.a.b --com COMx the same bench on 127.a.b.1-4 and at
//                                          the instrument end COMx of a pair
//   kzbsim --ip A --series N [--com COMx]  one instrument (--ip or --com or both)
// Runs until killed or interrupted.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kzbsim/kzbsim.h"

namespace {

struct Served {
    std::string ip;   // empty: no LAN
    std::string com;  // empty: no COM port
    int series;
    std::string serial;
};

// The demonstration bench: one instrument of several series.
const Served kDemo[] = {
    {"127.0.0.1", "", 5, "100001"},  {"127.0.0.2", "", 4, "100002"},  {"127.0.0.3", "", 2, "100003"},
    {"127.0.0.4", "", 16, "100004"}, {"", "COM15", 1, "100005"},
};

HANDLE g_quit = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD)
{
    SetEvent(g_quit);
    return TRUE;
}

void Usage()
{
    std::fprintf(stderr,
                 "usage: kzbsim --demo [--net 127.a.b] [--com COMx]\n"
                 "       kzbsim [--ip A] [--com COMx] [--series N] [--serial S]\n"
                 "series codes: 1 KZB61, 2 KZB62, 3 KZB63, 4 KZB65, 5 KZB68, 6 KZB8, 16 KZB64\n");
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<Served> wanted;
    Served one{"", "", 5, "123456"};
    bool demo = false;
    std::string net;  // the demo's first three address bytes, when not 127.0.0
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--demo") {
            demo = true;
        } else if (arg == "--ip" && hasValue) {
            one.ip = argv[++i];
        } else if (arg == "--net" && hasValue) {
            net = argv[++i];
        } else if (arg == "--com" && hasValue) {
            one.com = argv[++i];
        } else if (arg == "--series" && hasValue) {
            one.series = std::atoi(argv[++i]);
        } else if (arg == "--serial" && hasValue) {
            one.serial = argv[++i];
        } else {
            Usage();
            return 2;
        }
    }
    if (demo) {
        // A bench of its own beside another (a test's, say) keeps its series
        // and serial numbers and moves only where it is reached.
        wanted.assign(std::begin(kDemo), std::end(kDemo));
        for (Served& s : wanted) {
            if (!s.ip.empty() && !net.empty()) s.ip = net + s.ip.substr(s.ip.rfind('.'));
            if (!s.com.empty() && !one.com.empty()) s.com = one.com;
        }
    } else if (!one.ip.empty() || !one.com.empty()) {
        wanted.push_back(one);
    } else {
        Usage();
        return 2;
    }

    g_quit = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);

    std::vector<std::unique_ptr<kzbsim::Instrument>> instruments;
    std::vector<std::unique_ptr<kzbsim::SearchResponder>> responders;
    int serving = 0;
    for (const Served& s : wanted) {
        auto instrument = std::make_unique<kzbsim::Instrument>(s.series);
        instrument->SetIdentity(kzbsim::IdentityFor(s.series, s.serial));
        // A complete configuration of the series, so that the program reads
        // it without errors.
        if (kzbsim::CompleteSettingsFor(s.series).empty()) {
            std::printf("(series %d: only a small default configuration)\n", s.series);
            instrument->LoadDefaultConfiguration();
        } else {
            instrument->LoadCompleteConfiguration();
        }
        std::string identity = instrument->Identity();
        if (!s.ip.empty()) {
            bool ok = instrument->ListenTcp(s.ip);
            std::printf("%s on %s:10001%s\n", identity.c_str(), s.ip.c_str(), ok ? "" : " FAILED (address in use?)");
            if (ok) {
                ++serving;
                auto responder = std::make_unique<kzbsim::SearchResponder>(s.ip, identity);
                // On loopback only the first responder gets the search port.
                if (responder->Start()) {
                    std::printf("  and answers the LAN search on %s\n", s.ip.c_str());
                    responders.push_back(std::move(responder));
                }
            }
        }
        if (!s.com.empty()) {
            bool ok = instrument->OpenSerial(s.com);
            std::printf("%s on %s%s\n", identity.c_str(), s.com.c_str(), ok ? "" : " FAILED (no such port?)");
            if (ok) ++serving;
        }
        instruments.push_back(std::move(instrument));
    }
    std::fflush(stdout);
    if (serving == 0) return 1;

    WaitForSingleObject(g_quit, INFINITE);
    responders.clear();
    instruments.clear();
    CloseHandle(g_quit);
    return 0;
}

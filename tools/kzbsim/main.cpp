// kzbsim.exe: simulated KZB instruments for trying Pellucor without hardware.
//   kzbsim --demo                          four LAN instruments on 127.0.0.1-4
//                                          and one on COM15 (program side COM5)
//   kzbsim --demo --net 127.a.b --com COMx the same bench on 127.a.b.1-4 and at
//                                          the instrument end COMx of a pair
//   kzbsim --ip A --series N [--com COMx]  one instrument (--ip or --com or both)
//   ... --record FOLDER                    also writes each instrument's
//                                          exchanges to FOLDER\<serial>.txt, a
//                                          line each: when the command was taken
//                                          up, when its reply went out ("-" for
//                                          none), both GetTickCount, and the
//                                          command (for tests, which cannot see
//                                          into this process)
// The demo's instruments measure at "Medium", a reading a second, so that a
// run at 1 s shows a row every second. Runs until killed or interrupted.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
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

// Setting 13 ("Speed") at "Medium" (a reading a second) on every series.
constexpr int kSpeedSetting = 13;
constexpr int kMedium = 2;

HANDLE g_quit = nullptr;

// Writes an instrument's exchanges to its file as they complete; each line
// goes out whole at once, so that a reader never finds half of one.
class ExchangeFile {
public:
    explicit ExchangeFile(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {}
    ~ExchangeFile()
    {
        if (file_) std::fclose(file_);
    }
    ExchangeFile(const ExchangeFile&) = delete;
    ExchangeFile& operator=(const ExchangeFile&) = delete;
    bool Open() const { return file_ != nullptr; }
    void Write(const kzbsim::Instrument::Exchange& exchange)
    {
        std::string line = std::to_string(exchange.receivedAt) + " " +
                           (exchange.repliedAt ? std::to_string(*exchange.repliedAt) : std::string("-")) + " " +
                           exchange.command + "\n";
        std::lock_guard<std::mutex> guard(lock_);
        std::fputs(line.c_str(), file_);
        std::fflush(file_);
    }

private:
    std::mutex lock_;
    FILE* file_;
};

BOOL WINAPI OnConsoleEvent(DWORD)
{
    SetEvent(g_quit);
    return TRUE;
}

void Usage()
{
    std::fprintf(stderr,
                 "usage: kzbsim --demo [--net 127.a.b] [--com COMx] [--record FOLDER]\n"
                 "       kzbsim [--ip A] [--com COMx] [--series N] [--serial S] [--record FOLDER]\n"
                 "series codes: 1 KZB61, 2 KZB62, 3 KZB63, 4 KZB65, 5 KZB68, 6 KZB8, 16 KZB64\n");
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<Served> wanted;
    Served one{"", "", 5, "123456"};
    bool demo = false;
    std::string net;  // the demo's first three address bytes, when not 127.0.0
    std::string record;  // the folder of the exchange files, when asked for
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
        } else if (arg == "--record" && hasValue) {
            record = argv[++i];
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

    // Declared first, so that they outlive the instruments that write to them.
    std::vector<std::unique_ptr<ExchangeFile>> records;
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
        if (demo) {
            instrument->SetInt(kSpeedSetting, kMedium);
            instrument->KeepAsDefaultConfiguration();
        }
        if (!record.empty()) {
            records.push_back(std::make_unique<ExchangeFile>(record + "\\" + s.serial + ".txt"));
            ExchangeFile* file = records.back().get();
            if (!file->Open()) {
                std::printf("cannot write the exchanges to %s\\%s.txt\n", record.c_str(), s.serial.c_str());
                return 1;
            }
            instrument->SetExchangeListener([file](const kzbsim::Instrument::Exchange& e) { file->Write(e); });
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

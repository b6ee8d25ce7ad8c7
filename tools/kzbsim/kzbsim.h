#pragma once
// The simulated instrument: behaves as a KZB power analyser on the wire, over
// TCP port 10001 on a loopback address and/or over one end of a COM port pair.
// A fixture for tests and for trying the program without hardware; nothing in
// pellucor.exe depends on it.
//
// One Instrument serves one simulated device (one TCP listener and/or one COM
// port; a client at a time). Every byte received is recorded so a test can
// assert the exact conversation. Lines it sends end with CR LF.
#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kzbsim {

class ScopeScreen;

// Identity replies of each series, as a real instrument of that series would
// answer "*IDN?" (serial number "123456" unless given). A code of no series
// gives the model KZB9931, which the program does not know.
std::string IdentityFor(int seriesCode, const std::string& serial = "123456");

// Encodes one value as the instruments' 5-byte binary number (the inverse of
// the program's decoder); byte 0 has bit 7 set.
std::string EncodePacked(double value);

// Value-list replies without their line end: comma-separated ASCII numbers
// ("%.15g", so that a time counter keeps every digit), or 5-byte binary
// numbers followed by the zero byte that ends the list. About 3% of binary
// numbers hold a byte 0x0A or 0x0D; a reader that takes the reply as a text
// line cuts them (CanSendPacked tells which values are safe for such a
// reader), the field reader of the poll loops does not.
std::string AsciiValueList(const std::vector<double>& values);
std::string PackedValueList(const std::vector<double>& values);
bool CanSendPacked(double value);

// A small default configuration of each series (setting number, reply text).
std::vector<std::pair<int, std::string>> DefaultSettingsFor(int seriesCode);

// The complete configuration of an instrument of the series (setting number,
// reply text) in screen group 1 or 2 (2 only for the dual-screen series):
// every setting that the program reads from it, as a freshly set-up
// instrument answers. Fixture data of the simulator's own, so that a fault in
// the program's parameter tables shows against it. Empty for no series.
std::vector<std::pair<int, std::string>> CompleteSettingsFor(int seriesCode, int group = 1);

// The LAN search answer of an instrument: "A", its identity and address,
// then "/10001", at least 26 bytes.
std::string SearchAnswerFor(const std::string& ip, const std::string& identity);

// Harmonic analysis (Mode 5). A pass ("newlock;freq?harmon?phases,series")
// answers the fundamental frequency, then seven lines (phase 1 V, phase 1 A,
// ..., phase 3 A, neutral A) of setting 101 pairs of value and ratio; pass p
// (counted from 0) gives harmonic h of block k HarmonicValue(k, h, p) and
// HarmonicRatio(k, h, p), which alternate between two values. "harmon,phase%d?" answers twelve values whose 8th
// and 9th are the phase's voltage and current distortion (DistortionFigure of
// its two blocks), "harmon,neutral?" the neutral's as its 9th. After "start"
// in Mode 5 an inter-harmonics sweep runs: "dav?" answers 0 for the number of
// polls SetSweepPolls gives (2 unless set), then 4; "harmon,phases,series?"
// answers seven lines of setting 101 values, InterHarmonicValue(k, n) for
// line n, and ends the sweep. Value lines follow "resolu" as readings do.
double HarmonicsFrequency();
double HarmonicValue(int block, int harmonic, int pass);
double HarmonicRatio(int block, int harmonic, int pass);
double DistortionFigure(int block);
double InterHarmonicValue(int block, int line);

enum class Fault {
    None,
    Silent,        // read everything, answer nothing
    Late,          // answer each reply after `faultParam` ms
    SplitPause,    // send the first half of each reply, pause `faultParam` ms, send the rest
    Garbage,       // answer each query with `faultText` (or non-numeric junk when empty)
    CutLine,       // send each reply without its line end
    Overlong,      // answer each query with a line of `faultParam` bytes (no line end until then)
    HangUp,        // close the connection when the next command arrives (TCP) / stop answering (COM)
    Chatter,       // answer each query by sending `faultText` as it stands (no line end added) every
                   // `faultParam` ms for `faultSpanMs` ms, or with a span of 0 until a send fails
                   // (the program hung up or stopped reading) or Stop; nothing else is answered meanwhile
};

class Instrument {
public:
    // An instrument of the given series code (5 = KZB68, 16 = KZB64, ...).
    explicit Instrument(int seriesCode = 5);
    ~Instrument();
    Instrument(const Instrument&) = delete;
    Instrument& operator=(const Instrument&) = delete;

    // Starts serving TCP on ip:port (a loopback address). False when the
    // address cannot be bound.
    bool ListenTcp(const std::string& ip, int port = 10001);
    // Starts serving the COM port (the instrument's end of a pair, e.g. "COM15").
    bool OpenSerial(const std::string& comPort);
    // Stops serving; closes connections and ports. Called by the destructor.
    void Stop();

    // Identity and option replies.
    void SetIdentity(const std::string& identity);
    std::string Identity() const;
    void SetVersionReply(const std::string& reply);  // reply to "version?"

    // The settings store answering "config,%d?" and taking "config,%d,%s".
    // An unknown setting is answered with an empty line. The dual-screen
    // series (16) keeps one store per screen group, chosen by "GROUP,%d";
    // SetInt and SetText then set both groups, Setting and HasSetting read
    // the current group.
    void SetInt(int id, int value);
    void SetText(int id, const std::string& text);
    bool HasSetting(int id) const;
    std::string Setting(int id) const;  // as the instrument would reply; empty when unknown
    void ClearSettings();
    // Loads DefaultSettingsFor(series) into every group (also what
    // "progra,recall,0" does). A new Instrument starts with an empty store.
    void LoadDefaultConfiguration();
    // The present settings of every group become the default configuration
    // (what LoadDefaultConfiguration and "progra,recall,0" bring back).
    void KeepAsDefaultConfiguration();
    // Replaces every group's settings with CompleteSettingsFor(series, group)
    // and keeps them as the default configuration.
    void LoadCompleteConfiguration();
    // Screen groups 1 and 2 of the dual-screen series (others have group 1).
    void SetGroupSetting(int group, int id, const std::string& text);
    std::string GroupSetting(int group, int id) const;
    int CurrentGroup() const;  // 1 or 2
    bool Suspended() const;    // between "SUSPEN,ON" and "SUSPEN,OFF"

    // The multilog list, kept across connections as an instrument keeps it:
    // "multil,0" empties it, "multil,P,PH,CODE" sets position P to
    // parameter CODE on phase PH; "vlomap,OUT,POS,OFFSET,SCALE" maps
    // analogue output OUT (kept per output number; "multil,0" leaves the
    // maps). Every line is stored, whatever "*esr?" is scripted to answer.
    struct ListEntry {
        int position;
        int phase;
        int code;
        bool operator==(const ListEntry&) const = default;
    };
    struct OutputMap {
        int output;
        int position;
        double offset;
        double scale;
    };
    std::vector<ListEntry> MultilogList() const;  // by position
    std::vector<OutputMap> OutputMaps() const;    // by output number
    void SetMultilogList(const std::vector<ListEntry>& entries);

    // Answers to "*ESR?" / "*esr?" (either case): each query takes the next
    // answer of the queue, then `thereafter` for ever. kNoAnswer leaves that
    // one query unanswered. The default is 0 (accepted) for every query;
    // 1 means busy, anything else refused.
    static constexpr int kNoAnswer = -1;
    void ScriptStatus(const std::vector<int>& queue, int thereafter = 0);
    // Answers to "DAV?", as an instrument gives them: bit value 4 while a
    // reading has been made since the last one sent ("MULTI#?" or a stream;
    // readings are made one per period of settings 13 and 12, as a stream
    // sends them, and one counts as made before any was sent), bit value 1
    // once "*TRG" has captured an oscilloscope trace; a harmonics sweep
    // answers for itself (see HarmonicValue). Scripted answers instead take
    // the queue, then `thereafter`, as the status answers do.
    void ScriptDataAvailable(const std::vector<int>& queue, int thereafter = 1);

    // Stored programs ("progra,..."): "progra,store,%d" keeps a copy of the
    // current group's settings, "progra,recall,%d" brings it back.
    void SetStoredProgram(int id, const std::string& name, const std::string& date);
    std::vector<int> StoredProgramIds() const;

    // Replies for commands the simulator has no built-in rule for (the command
    // line without its "\n"); the reply is sent followed by CR LF. A reply set
    // here also takes the place of a built-in rule for exactly that command. A handler,
    // when set, is asked first and may return raw bytes to send (no line end
    // added) or nothing to fall back to the rules.
    void SetReply(const std::string& command, const std::string& reply);
    void SetHandler(std::function<std::optional<std::string>(const std::string& command)> handler);

    // Logging runs. The list's values come from the reading source: reading
    // r (counted from 0 over the instrument's life) gives one value per list
    // entry other than the time item, in position order; a source that gives
    // fewer sends a short line. The default gives 1000 x (j + 1) + r for entry
    // j, so that every reading differs. A list that starts with the time item
    // (code 0 at position 1) sends the running time counter first: the
    // milliseconds since SetTimeCounter (or since the instrument was made)
    // plus its value, modulo 2^20.
    // "MULTI#?" answers one reading, or "NODATA" (see ScriptNoData).
    // "multilog,N?" streams N readings, one per window period (configuration
    // settings 13 "Speed" and 12 "Window": 15 s, 3 s, 1 s, 0.1 s, 0.05 s, or
    // setting 12 in seconds for speed 4 on KZB62/63 and 5 on the others); a
    // new request replaces what is left of the old one, and the stream ends
    // with the connection. After "resolu,binary" every reading goes as 5-byte
    // binary numbers, whatever bytes they hold, ended by a zero byte and
    // CR LF; "resolu,normal" goes back to ASCII. Faults apply to stream lines
    // as to replies: Silent sends nothing (the readings are skipped), Garbage
    // sends the junk line, CutLine drops the line end, HangUp hangs up.
    // "fast,on/off", "primary,on/off", "START", "stop", "ZERO",
    // "HARMON,THDS/THDD", "MODE,INTEGR", "APPLIC,POWERT" and "LCR,IMPEDANCE"
    // are taken silently.
    using ReadingSource = std::function<std::vector<double>(int reading)>;
    void SetReadingSource(ReadingSource source);
    void SetTimeCounter(uint32_t value);
    // Moves the time counter on by ms at once, as that much time passing
    // would (a span longer than its wrap, without waiting for it).
    void AdvanceTimeCounter(uint32_t ms);
    // The next `count` "MULTI#?" are answered "NODATA" (no reading is used).
    void ScriptNoData(int count);
    // Every reading sent, as sent (the time counter first when listed).
    std::vector<std::vector<double>> SentReadings() const;
    bool BinaryResolution() const;
    int StreamRemaining() const;  // readings left of the present stream
    // The period a stream sends at, from settings 13 and 12 (ms).
    int StreamPeriodMs() const;
    // Streams send this many readings a second instead (0: one per period
    // again), counted from the request: whatever is due goes at once, so a
    // reader that falls behind finds every reading waiting for it.
    void SetStreamRate(int readingsPerSecond);

    // Harmonic analysis (see HarmonicValue above): "dav?" polls of a sweep
    // before it reports complete (-1: never), passes answered, sweeps read.
    void SetSweepPolls(int polls);
    int HarmonicsPasses() const;
    int SweepsRead() const;

    // Misbehaviour: the fault answers every command and every stream line.
    void SetFault(Fault fault, int faultParam = 0, const std::string& faultText = std::string(),
                  int faultSpanMs = 0);
    // Keeps the fault that SetFault set to the replies to one command (in
    // either case; streams then behave) and, with `times` above 0, to its
    // next `times` replies, after which the instrument behaves again.
    void LimitFault(const std::string& command, int times = 0);

    // What was received: every byte as it came (0x14 bytes and the NUL after
    // each LAN command included), and the command lines (without "\n", NUL
    // and control bytes).
    std::string Received() const;
    std::vector<std::string> Commands() const;
    // The command lines with their times (GetTickCount): when each was taken
    // up, and when its reply went out whole (none for a command that got no
    // reply, or whose reply is still to go), so that a test can tell a reply
    // that came late from one that the program lost. The listener, when set,
    // hears of each exchange once it is complete, on the serving thread.
    struct Exchange {
        std::string command;
        DWORD receivedAt = 0;
        std::optional<DWORD> repliedAt;
    };
    std::vector<Exchange> Exchanges() const;
    void SetExchangeListener(std::function<void(const Exchange&)> listener);
    int ControlBytesReceived() const;
    void ClearReceived();
    // Waits until at least `count` command lines have been received.
    bool WaitForCommands(size_t count, DWORD timeoutMs = 10000) const;
    // Number of TCP connections accepted so far.
    int ConnectionsAccepted() const;

    // The oscilloscope traces and screen pictures it shows, and the
    // commands that fetch them (kzbsim/scope_screen.h).
    ScopeScreen& Screens();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Answers the LAN search: listens on UDP port 65535 on `ip` and replies to
// the one-byte "X" query as an instrument with the given identity does.
// Under Wine a datagram socket bound to a loopback address takes the port on
// the whole loopback interface and answers from 127.0.0.1: on loopback only
// one responder per network namespace can run. On an interface address (a
// veth end in a test namespace) it answers from that address.
class SearchResponder {
public:
    SearchResponder(const std::string& ip, const std::string& identity);
    // Listens on another port instead (0: any free one, see Port), so that a
    // test on loopback does not take the search port from other checkouts.
    SearchResponder(const std::string& ip, const std::string& identity, int port);
    ~SearchResponder();
    bool Start();
    void Stop();
    int QueriesAnswered() const;
    int Port() const;  // the port listened on, once started

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kzbsim

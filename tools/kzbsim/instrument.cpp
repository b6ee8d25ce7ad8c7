// The simulated instrument: one device served over TCP and/or a COM port.
// Each transport has one thread that waits in short slices (select or a timed
// ReadFile) and looks at the stop flag between them, so Stop always returns
// promptly; replies are produced on that thread.
#include "kzbsim/kzbsim.h"
#include "kzbsim/harmonics.h"

#include "kzbsim/scope_screen.h"

#include "link/serial.h"

#include <atomic>
#include <cctype>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace kzbsim {

namespace {

// Serves the simulated instrument: ServeTcp and ServeSerial read bytes and hand them to Receive,
// which cuts them into command lines. HandleCommand records each line and has Answer find the
// reply, from the test's handler, the fixed replies or BuiltInReply in that order, and apply the
// fault in force. The reply goes back through a ReplyChannel, which hides the transport. Between
// reads the same thread calls Stream to send the readings of a running "multilog" that are due.
// The public methods at the end set up and inspect the state in Impl, sharing one mutex with the
// serving threads; it is released for sending, pausing and the test's handler.
const DWORD kSliceMs = 50;              // longest wait before the stop flag is looked at
// Under Wine a serial read waits out its whole time-out even when bytes
// arrive meanwhile, so each command would wait this long to be answered.
const DWORD kSerialReadMs = 5;
const size_t kMaxCommandLength = 65536;  // a runaway line is cut here
const char kControlByte = 0x14;
const char* const kLineEnd = "\r\n";
// "DAV?" bits: an oscilloscope trace captured, a new reading made.
constexpr int kTraceCaptured = 1;
constexpr int kReadingMade = 4;

std::string Lower(const std::string& text)
{
    std::string lower = text;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// The number of a command such as "progra,store,12" after the given prefix;
// -1 when the rest is not a plain decimal number.
int NumberAfter(const std::string& command, const std::string& prefix, const std::string& suffix = "")
{
    // At least one digit must remain between prefix and suffix, so "config,?" gives -1. The check
    // also keeps the subtractions below from wrapping.
    if (command.size() <= prefix.size() + suffix.size()) return -1;
    if (command.compare(0, prefix.size(), prefix) != 0) return -1;
    if (command.compare(command.size() - suffix.size(), suffix.size(), suffix) != 0) return -1;
    std::string digits = command.substr(prefix.size(), command.size() - prefix.size() - suffix.size());
    // Nine digits always fit an int (at most 999999999), so atoi cannot overflow.
    if (digits.size() > 9) return -1;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
    }
    return std::atoi(digits.c_str());
}

std::string TodayText()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[16];
    std::snprintf(text, sizeof text, "%02u/%02u/%02u", now.wDay, now.wMonth, now.wYear % 100u);
    return text;
}

// One connection's way back to the program.
class ReplyChannel {
public:
    virtual ~ReplyChannel() = default;
    // False when not every byte could be sent.
    virtual bool Send(const std::string& bytes) = 0;
    // TCP closes the connection; a COM port cannot hang up and just goes quiet.
    virtual void HangUp() = 0;
    virtual bool Open() const = 0;
};

// Holds a reference to the serving loop's socket variable, not a copy. One channel therefore
// serves one client after another, and a HangUp here is seen by the loop as INVALID_SOCKET.
class TcpChannel : public ReplyChannel {
public:
    TcpChannel(SOCKET& socket, const std::atomic<bool>& stopping) : socket_(socket), stopping_(stopping) {}
    bool Send(const std::string& bytes) override
    {
        size_t sent = 0;
        while (socket_ != INVALID_SOCKET && sent < bytes.size()) {
            // A client that reads nothing fills the socket's buffer: wait in
            // slices, so that Stop still returns.
            if (stopping_) return false;
            fd_set writable;
            FD_ZERO(&writable);
            FD_SET(socket_, &writable);
            timeval slice = {0, static_cast<long>(kSliceMs * 1000)};
            // Zero means the slice ran out, so the stop flag is looked at again. An error falls
            // through to send, which then fails and ends the loop.
            if (select(0, nullptr, &writable, nullptr, &slice) == 0) continue;
            int n = send(socket_, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
            if (n <= 0) return false;
            // send may take only part of the bytes; the next round goes on from there.
            sent += static_cast<size_t>(n);
        }
        return sent == bytes.size();
    }
    void HangUp() override
    {
        if (socket_ == INVALID_SOCKET) return;
        closesocket(socket_);
        // Marking the socket invalid makes Open false, which stops Receive and Stream from using
        // it and keeps the serving loop from closing it twice.
        socket_ = INVALID_SOCKET;
    }
    bool Open() const override { return socket_ != INVALID_SOCKET; }

private:
    SOCKET& socket_;
    const std::atomic<bool>& stopping_;
};

class SerialChannel : public ReplyChannel {
public:
    explicit SerialChannel(HANDLE port) : port_(port) {}
    bool Send(const std::string& bytes) override
    {
        DWORD written = 0;
        return WriteFile(port_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
               written == bytes.size();
    }
    void HangUp() override {}
    bool Open() const override { return true; }

private:
    HANDLE port_;
};

// Answers a test scripted for one kind of query: a queue, then a standing answer.
struct ScriptedAnswers {
    std::deque<int> queue;
    int thereafter;

    // With the queue {1, 0} and a standing answer of 4, successive calls give 1, 0, 4, 4 and so
    // on.
    int Next()
    {
        if (queue.empty()) return thereafter;
        int answer = queue.front();
        queue.pop_front();
        return answer;
    }
};

// The comma-separated fields after a keyword ("multil,1,2,3" gives 1, 2, 3);
// false when there are not exactly `count` of them or one is not a number.
bool NumbersAfter(const std::string& command, const std::string& prefix, size_t count, double* out)
{
    if (command.compare(0, prefix.size(), prefix) != 0) return false;
    size_t start = prefix.size();
    for (size_t i = 0; i < count; ++i) {
        size_t end = command.find(',', start);
        // A comma must follow every field but the last. With a count of 3, "multil,1,2" fails at
        // its second field and "multil,1,2,3,4" at its third. Fields read before a failure have
        // already been written to out.
        if ((end == std::string::npos) != (i + 1 == count)) return false;
        std::string field = command.substr(start, end == std::string::npos ? std::string::npos : end - start);
        char* rest = nullptr;
        out[i] = std::strtod(field.c_str(), &rest);
        // strtod stops at the first character it cannot use, so anything left over, as in "12x",
        // rejects the field.
        if (field.empty() || *rest != '\0') return false;
        // After the last field end is npos and this wraps to 0, but the loop is over by then.
        start = end + 1;
    }
    return true;
}

struct StoredProgram {
    std::string name;
    std::string date;
    std::map<int, std::string> settings;
};

}  // namespace

struct Instrument::Impl {
    int series;

    // Not recursive: code that holds it must not call a public method that locks it again.
    mutable std::mutex lock;
    mutable std::condition_variable commandArrived;
    std::string identity;
    std::string versionReply = "V1.23,0";
    // Indexes count from 0, while commands and public methods number the groups from 1.
    std::map<int, std::string> settings[2];  // per screen group
    std::map<int, std::string> keptDefaults[2];  // set by KeepAsDefaultConfiguration
    bool defaultsKept = false;
    int group = 0;
    bool suspended = false;
    std::map<int, StoredProgram> programs;
    std::map<int, Instrument::ListEntry> multilogList;  // by position
    std::map<int, Instrument::OutputMap> outputMaps;    // by output number
    ScriptedAnswers status{{}, 0};
    std::optional<ScriptedAnswers> dataAvailable;  // scripted by a test; else the readings decide
    bool triggered = false;                        // "*TRG" has captured an oscilloscope trace
    DWORD measuringSince = GetTickCount();         // readings are made every period from here
    std::optional<DWORD> lastReadAt;               // when the last reading's values were sent
    std::map<std::string, std::string> replies;
    std::function<std::optional<std::string>(const std::string&)> handler;
    ScopeScreen scopeScreen;
    Fault fault = Fault::None;
    int faultParam = 0;
    std::string faultText;
    int faultSpanMs = 0;
    std::string faultCommand;  // empty: the fault answers every command
    int faultTimes = 0;        // replies left to the fault; 0: no end
    std::string received;
    std::vector<std::string> commands;
    std::vector<Instrument::Exchange> exchanges;  // the commands, timed
    // Lets HandleCommand notice that its entry in exchanges was removed while it was answering.
    uint64_t recordsCleared = 0;                  // ClearReceived calls so far
    std::function<void(const Instrument::Exchange&)> exchangeListener;
    int controlBytes = 0;
    int connections = 0;

    HarmonicsState harmonics;

    // Logging runs.
    Instrument::ReadingSource source;
    int readingCount = 0;
    std::vector<std::vector<double>> sentReadings;
    uint32_t counterBase = 0;
    DWORD counterSetAt = GetTickCount();
    int noData = 0;
    bool binary = false;
    int streamLeft = 0;
    DWORD streamNext = 0;
    int streamRate = 0;       // readings a second; 0: one per period
    DWORD streamStart = 0;    // when the present stream was asked for
    uint64_t streamSent = 0;  // readings of the present stream gone (or skipped)

    // Serving.
    HANDLE stopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // The flag ends the serving loops and a waiting TCP send, and the event before it cuts a Pause
    // short. Stop has to set both, and clears both when the threads are gone.
    std::atomic<bool> stopping{false};
    bool winsockStarted = false;
    SOCKET listenSocket = INVALID_SOCKET;
    std::thread tcpThread;
    HANDLE port = INVALID_HANDLE_VALUE;
    std::thread serialThread;

    explicit Impl(int code) : series(code), identity(IdentityFor(code)) {}
    ~Impl() { CloseHandle(stopEvent); }

    // Only series 16 has a second screen group; with the others settings[1] stays unused.
    int GroupCount() const { return series == 16 ? 2 : 1; }

    // Replaces the whole group, so settings absent from the defaults disappear. Defaults kept by a
    // test take precedence over those of the series.
    void LoadDefaults(int g)  // with the lock held
    {
        settings[g].clear();
        if (defaultsKept) {
            settings[g] = keptDefaults[g];
            return;
        }
        for (const auto& [id, value] : DefaultSettingsFor(series)) settings[g][id] = value;
    }

    // Waits the given time unless Stop comes first; false when stopping.
    bool Pause(DWORD ms) const { return WaitForSingleObject(stopEvent, ms) == WAIT_TIMEOUT; }

    void ServeTcp();
    void ServeSerial();
    void Receive(const char* data, size_t count, std::string& partial, ReplyChannel& channel);
    void HandleCommand(const std::string& command, ReplyChannel& channel);
    // Answers the command; when its reply went out whole (none when it got none).
    std::optional<DWORD> Answer(const std::string& command, ReplyChannel& channel);
    void Chatter(const std::string& text, int everyMs, int forMs, ReplyChannel& channel);
    std::optional<std::string> BuiltInReply(const std::string& command);

    // With the lock held: the next reading and its line.
    std::vector<double> NextReading();
    std::string ReadingLine(const std::vector<double>& values) const;
    int PeriodMs() const;
    // With the lock held: the "DAV?" bits, 1 for a captured trace, 4 for a
    // reading made since the last one was sent.
    int DataAvailable() const;
    // With the lock held: the fault that answers this command, counted as used.
    Fault FaultFor(const std::string& command);
    // Sends the stream's readings that are due.
    void Stream(ReplyChannel& channel);
    // With the lock held: how many readings are due now, counted as gone.
    int TakeDueReadings(DWORD now);
    void EndStream()
    {
        std::lock_guard<std::mutex> guard(lock);
        streamLeft = 0;
    }
    DWORD StreamWaitMs() const;
};

// Builds one reading from the multilog list: the time counter first if it is listed, then one
// value per other entry. It also records the reading and the moment it was made, which is what
// SentReadings and DataAvailable go by, so each call counts as a reading sent.
std::vector<double> Instrument::Impl::NextReading()
{
    std::vector<double> values;
    bool timeItem = false;
    size_t entries = 0;
    for (const auto& [position, entry] : multilogList) {
        // Code 0 stands for the time counter only in position 1; elsewhere it counts as an
        // ordinary entry.
        if (position == 1 && entry.code == 0)
            timeItem = true;
        else
            ++entries;
    }
    // The counter runs in milliseconds and keeps 20 bits, so after 1048575 it starts again at 0.
    if (timeItem) values.push_back(static_cast<double>((counterBase + (GetTickCount() - counterSetAt)) & 0xFFFFFu));
    std::vector<double> listed;
    if (source) {
        listed = source(readingCount);
    } else {
        // Without a source the values tell entry and reading apart: the second entry of reading 3
        // is 2003.
        for (size_t j = 0; j < entries; ++j) listed.push_back(1000.0 * static_cast<double>(j + 1) + readingCount);
    }
    // Surplus values from the source are dropped, but a short list is not filled up, so the line
    // then has fewer values than the list has entries.
    if (listed.size() > entries) listed.resize(entries);
    values.insert(values.end(), listed.begin(), listed.end());
    ++readingCount;
    sentReadings.push_back(values);
    lastReadAt = GetTickCount();
    return values;
}

int Instrument::Impl::DataAvailable() const
{
    int bits = triggered ? kTraceCaptured : 0;
    // Readings complete at the end of each period since the instrument began
    // measuring; one is new when its period ended after the last one sent.
    const DWORD period = static_cast<DWORD>(PeriodMs());
    // Compares period numbers, not times. With a period of 1000 ms and the last reading sent at
    // 1500 ms, a query at 1900 finds period 1 both times and nothing new; at 2000 it finds period
    // 2. Before any reading has been sent the bit is set at once.
    if (!lastReadAt || (GetTickCount() - measuringSince) / period > (*lastReadAt - measuringSince) / period)
        bits |= kReadingMade;
    return bits;
}

Fault Instrument::Impl::FaultFor(const std::string& command)
{
    if (fault == Fault::None || (!faultCommand.empty() && Lower(command) != Lower(faultCommand))) return Fault::None;
    // Taken before the count runs out, so the last permitted use still gets the fault. With a
    // limit of 2, the second command clears the fault and the third is answered normally.
    const Fault answering = fault;
    if (faultTimes > 0 && --faultTimes == 0) fault = Fault::None;
    return answering;
}

std::string Instrument::Impl::ReadingLine(const std::vector<double>& values) const
{
    return (binary ? PackedValueList(values) : AsciiValueList(values)) + kLineEnd;
}

// Works out the time between readings from settings 13 and 12 of the current group. The result is
// at least 1, which DataAvailable needs because it divides by it.
int Instrument::Impl::PeriodMs() const
{
    auto setting = [&](int id) {
        auto found = settings[group].find(id);
        return found == settings[group].end() ? std::string() : found->second;
    };
    // A missing setting 13 reads as 0 and so gives the first table entry, 15000 ms.
    const int speed = std::atoi(setting(13).c_str());
    // The value that hands the period over to setting 12 is 4 for series 2 and 3, and 5 for the
    // rest. The table's last entry, 50 ms, is therefore never used by series 2 and 3.
    const int windowValue = (series == 2 || series == 3) ? 4 : 5;
    if (speed == windowValue) {
        // Setting 12 is in seconds; adding 0.5 rounds to the nearest millisecond, so "0.2" gives
        // 200. Zero or less is raised to 1.
        int ms = static_cast<int>(std::atof(setting(12).c_str()) * 1000.0 + 0.5);
        return ms > 0 ? ms : 1;
    }
    static const int kSpeedMs[] = {15000, 3000, 1000, 100, 50};
    return speed >= 0 && speed < 5 ? kSpeedMs[speed] : 1000;
}

// Tells how many readings to send now. With a stream rate it counts from the start of the stream,
// so late calls catch up; without one it gives at most one reading per call.
int Instrument::Impl::TakeDueReadings(DWORD now)
{
    if (streamRate > 0) {
        // The added 1 makes the first reading due at once. At 10 readings a second, 250 ms after
        // the start, 3 are due in all, and those already gone are subtracted below.
        const uint64_t due = static_cast<uint64_t>(now - streamStart) * static_cast<uint64_t>(streamRate) / 1000 + 1;
        const int count = static_cast<int>((std::min)(due - streamSent, static_cast<uint64_t>(streamLeft)));
        streamSent += static_cast<uint64_t>(count);
        return count;
    }
    // The signed difference keeps the comparison right when the tick count wraps round to 0.
    if (static_cast<LONG>(now - streamNext) < 0) return 0;
    const DWORD period = static_cast<DWORD>(PeriodMs());
    streamNext += period;
    // More than one period behind, the schedule starts afresh from now instead of sending a burst.
    // With a period of 100, a reading due at 1000 but looked at in 1350 moves the next one to
    // 1450.
    if (static_cast<LONG>(now - streamNext) > static_cast<LONG>(period)) streamNext = now + period;
    return 1;
}

// Builds the lines with the lock held but sends them after letting go, since a send can wait for a
// slow client. The fault is read directly, not through FaultFor, so streamed readings do not use
// up its count.
void Instrument::Impl::Stream(ReplyChannel& channel)
{
    std::string bytes;
    bool hangUp = false;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (streamLeft <= 0 || !channel.Open()) return;
        // A fault kept for one command's replies leaves the stream alone.
        const Fault streaming = faultCommand.empty() ? fault : Fault::None;
        for (int due = TakeDueReadings(GetTickCount()); due > 0 && streamLeft > 0; --due) {
            // Counted before the fault is looked at, so a silent stream runs down too.
            --streamLeft;
            if (streaming == Fault::Silent) continue;
            // Only noted here; the channel is closed once the lock is free. Setting streamLeft to
            // 0 ends the loop.
            if (streaming == Fault::HangUp) {
                streamLeft = 0;
                hangUp = true;
            } else if (streaming == Fault::Garbage) {
                // No reading is made for a garbage line, so it does not appear in SentReadings.
                bytes += (faultText.empty() ? std::string("#%!?@&*") : faultText) + kLineEnd;
            } else {
                std::string line = ReadingLine(NextReading());
                // Takes off the two line end characters that ReadingLine added, so this reading
                // runs into the next one.
                if (streaming == Fault::CutLine) line.resize(line.size() - 2);
                bytes += line;
            }
        }
    }
    if (hangUp) {
        channel.HangUp();
        return;
    }
    if (!bytes.empty()) channel.Send(bytes);
}

// Tells ServeTcp how long it may sleep before the next reading. The share of a second is rounded
// up because TakeDueReadings rounds down: at 3 a second the second reading is due at 334 ms, and
// waking at 333 would find nothing to send.
DWORD Instrument::Impl::StreamWaitMs() const
{
    std::lock_guard<std::mutex> guard(lock);
    // No stream means no deadline; the caller takes the smaller of this and its own slice.
    if (streamLeft <= 0) return INFINITE;
    // The next reading is due at its share of the second (rounded up), or
    // at the next period.
    const DWORD next = streamRate > 0 ? streamStart + static_cast<DWORD>((streamSent * 1000 + streamRate - 1) /
                                                                        static_cast<uint64_t>(streamRate))
                                      : streamNext;
    // Signed, so that a reading already overdue gives a negative wait, which becomes 0.
    const LONG wait = static_cast<LONG>(next - GetTickCount());
    return wait > 0 ? static_cast<DWORD>(wait) : 0;
}

// Cuts incoming bytes into command lines. The caller keeps partial between calls, so a command may
// arrive in pieces, and one block may hold several commands, which are answered in order before
// the next read.
void Instrument::Impl::Receive(const char* data, size_t count, std::string& partial, ReplyChannel& channel)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        received.append(data, count);
    }
    // A HangUp while answering closes the channel, and the rest of the block is then dropped.
    for (size_t i = 0; i < count && channel.Open(); ++i) {
        char c = data[i];
        if (c == kControlByte) {
            // The control byte abandons a partly received command.
            std::lock_guard<std::mutex> guard(lock);
            ++controlBytes;
            partial.clear();
        } else if (c == '\n') {
            std::string command;
            // Swapping empties partial before the command is answered, ready for the next line. An
            // empty line is handled as an empty command.
            command.swap(partial);
            HandleCommand(command, channel);
        } else if (c != '\0' && c != '\r' && partial.size() < kMaxCommandLength) {
            partial += c;
        }
    }
}

// Takes the command up, answers it, and records when its reply went out.
void Instrument::Impl::HandleCommand(const std::string& command, ReplyChannel& channel)
{
    size_t index;
    uint64_t record;
    {
        std::lock_guard<std::mutex> guard(lock);
        commands.push_back(command);
        // The position stays valid only while exchanges is not cleared, which the count saved next
        // guards against.
        index = exchanges.size();
        record = recordsCleared;
        exchanges.push_back({command, GetTickCount(), std::nullopt});
        // Signalled before the command is answered, so a test woken by WaitForCommands may find
        // its reply still on the way.
        commandArrived.notify_all();
    }
    const std::optional<DWORD> repliedAt = Answer(command, channel);
    Instrument::Exchange done;
    std::function<void(const Instrument::Exchange&)> listener;
    {
        std::lock_guard<std::mutex> guard(lock);
        // Cleared meanwhile (ClearReceived): nothing of it is kept.
        if (record != recordsCleared) return;
        exchanges[index].repliedAt = repliedAt;
        done = exchanges[index];
        // Copied so that it can be called without the lock, which lets the listener call the
        // instrument's own methods.
        listener = exchangeListener;
    }
    if (listener) listener(done);
}

// Finds the reply first and then applies the fault to it, so a silent or garbled command still has
// its effect on the settings. The time returned is taken after the last byte was handed over.
std::optional<DWORD> Instrument::Impl::Answer(const std::string& command, ReplyChannel& channel)
{
    Fault currentFault;
    int param;
    int span;
    std::string text;
    std::function<std::optional<std::string>(const std::string&)> currentHandler;
    {
        std::lock_guard<std::mutex> guard(lock);
        // Counts the fault as used even if the command turns out to need no reply. The values are
        // copied here because the rest runs largely without the lock.
        currentFault = FaultFor(command);
        param = faultParam;
        span = faultSpanMs;
        text = faultText;
        currentHandler = handler;
    }
    // Comes before the reply is looked up, so a command met by a hang-up changes nothing.
    if (currentFault == Fault::HangUp) {
        channel.HangUp();
        return std::nullopt;
    }

    std::optional<std::string> reply;
    // Called without the lock, so a handler may use the instrument's methods. What it returns is
    // sent as it stands, without an added line end; returning nothing passes the command on.
    if (currentHandler) reply = currentHandler(command);
    if (!reply) {
        std::lock_guard<std::mutex> guard(lock);
        // The fixed replies match the exact text, upper and lower case included, unlike the
        // built-in commands.
        auto fixed = replies.find(command);
        if (fixed != replies.end()) {
            reply = fixed->second + kLineEnd;
        } else {
            reply = BuiltInReply(command);
        }
    }

    // Chatter, garbage and overlong lines answer queries only. A command that sets something gets
    // no reply, and with these faults it stays that way.
    bool query = reply.has_value() || (!command.empty() && command.back() == '?');
    switch (currentFault) {
    case Fault::Silent: return std::nullopt;
    case Fault::Chatter:
        if (query) Chatter(text, param, span, channel);
        return std::nullopt;
    case Fault::Garbage:
        if (query) reply = (text.empty() ? std::string("#%!?@&*") : text) + kLineEnd;
        break;
    case Fault::Overlong:
        if (query) {
            std::string line;
            const std::string pattern = text.empty() ? std::string("1234567890") : text;
            while (line.size() < static_cast<size_t>(param > 0 ? param : 0)) line += pattern;
            // The pattern is repeated until it is long enough, then cut: a length of 25 with the
            // ten digits gives 30 characters, shortened to 25. The line end comes on top.
            line.resize(param > 0 ? static_cast<size_t>(param) : 0);
            reply = line + kLineEnd;
        }
        break;
    case Fault::CutLine:
        if (reply) {
            while (!reply->empty() && (reply->back() == '\n' || reply->back() == '\r')) reply->pop_back();
        }
        break;
    default: break;
    }
    // A reply without characters is treated as none, which is how the scripted "no answer" stays
    // silent.
    if (!reply || reply->empty()) return std::nullopt;

    if (currentFault == Fault::Late && !Pause(static_cast<DWORD>(param > 0 ? param : 0))) return std::nullopt;
    if (currentFault == Fault::SplitPause) {
        // Rounded down: a reply of 7 bytes goes out as 3, a pause, then 4.
        size_t half = reply->size() / 2;
        channel.Send(reply->substr(0, half));
        if (!Pause(static_cast<DWORD>(param > 0 ? param : 0))) return std::nullopt;
        reply->erase(0, half);
    }
    // A reply that could not be sent whole gets no time, so its exchange looks unanswered.
    if (!channel.Send(*reply)) return std::nullopt;
    return GetTickCount();
}

// Sends the text over and over, for forMs or (with 0) until a send fails. It
// runs on the serving thread, so commands wait until it stops; Stop ends it
// at once.
void Instrument::Impl::Chatter(const std::string& text, int everyMs, int forMs, ReplyChannel& channel)
{
    const DWORD start = GetTickCount();
    // The unsigned difference stays right across a wrap of the tick count.
    while (channel.Open() && (forMs <= 0 || GetTickCount() - start < static_cast<DWORD>(forMs))) {
        if (!channel.Send(text)) return;
        if (!Pause(static_cast<DWORD>(everyMs > 0 ? everyMs : 0))) return;
    }
}

// The instrument's own rules; called with the lock held. Keywords are matched
// in either case, values keep theirs.
std::optional<std::string> Instrument::Impl::BuiltInReply(const std::string& command)
{
    const std::string lower = Lower(command);
    auto line = [](const std::string& text) { return std::optional<std::string>(text + kLineEnd); };
    auto setting = [&](int id) {
        auto found = settings[group].find(id);
        return found == settings[group].end() ? 0 : std::atoi(found->second.c_str());
    };
    // Asked first, so that a running sweep answers "dav?" ahead of the scripted answers and the
    // readings. Outside a sweep it leaves that command to the lines below.
    if (auto reply = HarmonicsReply(harmonics, lower, {setting(1), setting(101), binary})) return reply;

    if (lower == "*idn?") return line(identity);
    if (auto shown = scopeScreen.Reply(lower, series)) return shown;
    if (lower == "version?") return line(versionReply);
    // Without a script for it, "dav?" skips this block and is answered from the readings further
    // down.
    if (lower == "*esr?" || (lower == "dav?" && dataAvailable)) {
        int answer = (lower == "dav?" ? *dataAvailable : status).Next();
        if (answer == Instrument::kNoAnswer) return std::string();  // nothing at all
        return line(std::to_string(answer));
    }
    if (lower == "dav?") return line(std::to_string(DataAvailable()));
    if (lower == "*trg") {
        triggered = true;
        return std::nullopt;
    }
    double fields[4];
    if (lower == "multil,0") {
        multilogList.clear();
        return std::nullopt;
    }
    if (NumbersAfter(lower, "multil,", 3, fields)) {
        int position = static_cast<int>(fields[0]);
        // Keyed by position, so sending a position again replaces its entry and the list stays in
        // order however the entries arrive.
        multilogList[position] = {position, static_cast<int>(fields[1]), static_cast<int>(fields[2])};
        return std::nullopt;
    }
    if (NumbersAfter(lower, "vlomap,", 4, fields)) {
        int output = static_cast<int>(fields[0]);
        outputMaps[output] = {output, static_cast<int>(fields[1]), fields[2], fields[3]};
        return std::nullopt;
    }
    if (lower == "suspen,on" || lower == "suspen,off") {
        suspended = lower == "suspen,on";
        return std::nullopt;
    }
    if (lower == "stop") return std::nullopt;
    if (lower == "multi#?") {
        // Each "NODATA" uses up one of the scripted count and makes no reading, so reading numbers
        // do not advance.
        if (noData > 0) {
            --noData;
            return line("NODATA");
        }
        return ReadingLine(NextReading());
    }
    if (lower == "resolu,binary" || lower == "resolu,normal") {
        binary = lower == "resolu,binary";
        return std::nullopt;
    }
    int readings = NumberAfter(lower, "multilog,", "?");
    // Only starts the stream; the readings follow from Stream on the serving thread. A new request
    // replaces a running one, and a count of 0 leaves nothing to send.
    if (readings >= 0) {
        streamLeft = readings;
        // With the next reading due now, the first one goes out without waiting a period.
        streamNext = streamStart = GetTickCount();
        streamSent = 0;
        return std::nullopt;
    }

    int id = NumberAfter(lower, "config,", "?");
    if (id >= 0) {
        auto found = settings[group].find(id);
        // An unknown setting is answered with an empty line, not with silence.
        return line(found == settings[group].end() ? std::string() : found->second);
    }
    // The search starts after the 7 characters of "config,". In "config,12,Abc" it finds the comma
    // at index 9, giving the number 12 and the value "Abc".
    size_t valueComma = command.find(',', 7);
    if (valueComma != std::string::npos && (id = NumberAfter(lower.substr(0, valueComma), "config,")) >= 0) {
        // Cut from the original command so that the value keeps its case; further commas belong to
        // the value.
        settings[group][id] = command.substr(valueComma + 1);
        return std::nullopt;
    }
    int n = NumberAfter(lower, "group,");
    // A number outside the instrument's groups leaves the current group as it is.
    if (n >= 1 && n <= GroupCount()) {
        group = n - 1;
        return std::nullopt;
    }

    if (lower == "progra,files?") {
        std::string list;
        for (const auto& [number, program] : programs) {
            list += std::to_string(number) + "," + program.name + "," + program.date + kLineEnd;
        }
        return list + kLineEnd;  // the empty line ends the list
    }
    // NumberAfter gives -1 for another command, so each test falls through to the next. Recall 0
    // loads the defaults, a higher number loads that program, and a number never stored changes
    // nothing.
    if ((n = NumberAfter(lower, "progra,store,")) >= 1) {
        // Keeps a copy of the current group's settings and replaces a program of the same number.
        programs[n] = {"PROGRAM " + std::to_string(n), TodayText(), settings[group]};
    } else if ((n = NumberAfter(lower, "progra,recall,")) == 0) {
        LoadDefaults(group);
    } else if (n > 0) {
        auto found = programs.find(n);
        if (found != programs.end()) settings[group] = found->second.settings;
    } else if ((n = NumberAfter(lower, "progra,delete,")) >= 1) {
        programs.erase(n);
    }
    return std::nullopt;
}

// Serves the listening socket and one client from a single loop. Each round waits for input or the
// next due reading, sends what the stream owes, then takes a new connection or reads from the
// client.
void Instrument::Impl::ServeTcp()
{
    SOCKET client = INVALID_SOCKET;
    std::string partial;
    TcpChannel channel(client, stopping);
    char buffer[4096];
    while (!stopping) {
        // Rebuilt in every round, because select leaves only the ready sockets in the set.
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(listenSocket, &readable);
        if (client != INVALID_SOCKET) FD_SET(client, &readable);
        DWORD sliceMs = kSliceMs;
        // Shortens the wait so that a reading goes out when it is due and not at the end of the
        // slice.
        if (client != INVALID_SOCKET) sliceMs = (std::min)(sliceMs, StreamWaitMs());
        timeval slice = {0, static_cast<long>(sliceMs * 1000)};
        int ready = select(0, &readable, nullptr, nullptr, &slice);
        // A fault may hang up here, so the client is checked again before it is read.
        if (client != INVALID_SOCKET) Stream(channel);
        if (ready < 0) {
            // Keeps a failing select from turning the loop into a busy one.
            Pause(kSliceMs);
            continue;
        }
        if (FD_ISSET(listenSocket, &readable)) {
            SOCKET accepted = accept(listenSocket, nullptr, nullptr);
            if (accepted != INVALID_SOCKET) {
                // One client at a time: a new connection replaces a forgotten
                // one. A client that sent a command and closed at once may
                // still have it waiting here: take that first, as an
                // instrument finishes what it was sent before it answers anew.
                if (client != INVALID_SOCKET) {
                    for (;;) {
                        fd_set pending;
                        FD_ZERO(&pending);
                        FD_SET(client, &pending);
                        // A zero time-out only asks whether something is waiting, so an idle old
                        // client does not hold up the new one.
                        timeval now = {0, 0};
                        if (select(0, &pending, nullptr, nullptr, &now) <= 0) break;
                        int n = recv(client, buffer, sizeof buffer, 0);
                        if (n <= 0) break;
                        Receive(buffer, static_cast<size_t>(n), partial, channel);
                    }
                    closesocket(client);
                }
                client = accepted;
                // The stream belonged to the previous client; without this the new one would
                // receive its readings.
                EndStream();
                BOOL noDelay = TRUE;
                setsockopt(client, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
                // Half a command from the old connection must not become the start of the new
                // client's first one.
                partial.clear();
                std::lock_guard<std::mutex> guard(lock);
                ++connections;
            }
            continue;  // the new client's readiness is looked at in the next round
        }
        if (client != INVALID_SOCKET && FD_ISSET(client, &readable)) {
            int n = recv(client, buffer, sizeof buffer, 0);
            // Zero means the client closed the connection, a negative value an error; either way
            // the loop goes on listening for the next client.
            if (n <= 0) {
                closesocket(client);
                client = INVALID_SOCKET;
                EndStream();
                continue;
            }
            Receive(buffer, static_cast<size_t>(n), partial, channel);
        }
    }
    if (client != INVALID_SOCKET) closesocket(client);
}

// The COM port's loop. The short read time-out set in OpenSerial brings it round often enough to
// look at the stream and the stop flag without working out a wait.
void Instrument::Impl::ServeSerial()
{
    std::string partial;
    SerialChannel channel(port);
    char buffer[4096];
    while (!stopping) {
        DWORD got = 0;
        if (!ReadFile(port, buffer, sizeof buffer, &got, nullptr)) {
            DWORD errors = 0;
            // After a line error the port can refuse further reads until the error is cleared.
            ClearCommError(port, &errors, nullptr);
            Pause(kSliceMs);
            continue;
        }
        if (got > 0) Receive(buffer, got, partial, channel);
        Stream(channel);
    }
}

Instrument::Instrument(int seriesCode) : impl_(std::make_unique<Impl>(seriesCode)) {}

// Joins the threads before the state they use is destroyed.
Instrument::~Instrument() { Stop(); }

// Starts one TCP listener; while it runs, a second call returns false until Stop. If a later step
// fails, Winsock stays started and the next attempt or Stop makes use of that.
bool Instrument::ListenTcp(const std::string& ip, int port)
{
    if (impl_->tcpThread.joinable()) return false;
    if (!impl_->winsockStarted) {
        WSADATA data;
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return false;
        impl_->winsockStarted = true;
    }
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return false;
    // Two simulators must never share an address unnoticed.
    BOOL exclusive = TRUE;
    setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = inet_addr(ip.c_str());
    // inet_addr takes dotted numbers only and gives INADDR_NONE for other text, so a host name
    // fails here.
    if (address.sin_addr.s_addr == INADDR_NONE || bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(s, 4) != 0) {
        closesocket(s);
        return false;
    }
    // Must be set before the thread starts, since ServeTcp reads it without the lock.
    impl_->listenSocket = s;
    impl_->tcpThread = std::thread([this] { impl_->ServeTcp(); });
    return true;
}

bool Instrument::OpenSerial(const std::string& comPort)
{
    if (impl_->serialThread.joinable()) return false;
    // The "\\.\" prefix is what lets Windows open ports from COM10 upwards by name.
    std::string device = "\\\\.\\" + comPort;
    // The same 19200 8N1 port set-up as the program's side of the pair.
    HANDLE port = OpenSerialPort(device.c_str(), 19200);
    if (port == INVALID_HANDLE_VALUE) return false;
    // A read returns what is waiting, or nothing after a short wait.
    COMMTIMEOUTS timeouts = {MAXDWORD, MAXDWORD, kSerialReadMs, 10, 1000};
    // The last two values bound a write to 10 ms a byte plus one second, so 100 bytes fail after 2
    // seconds at most and a stuck port cannot hold up Stop for good.
    if (!SetCommTimeouts(port, &timeouts)) {
        CloseHandle(port);
        return false;
    }
    PurgeComm(port, PURGE_RXCLEAR | PURGE_TXCLEAR);  // nothing left from an earlier user
    impl_->port = port;
    impl_->serialThread = std::thread([this] { impl_->ServeSerial(); });
    return true;
}

// Ends both transports but keeps settings and records, so ListenTcp or OpenSerial can be called
// again. It joins the serving threads and so must not be called from a handler, listener or
// reading source, which run on them.
void Instrument::Stop()
{
    impl_->stopping = true;
    SetEvent(impl_->stopEvent);
    // The handles are closed only after the joins, because the threads use them up to their last
    // round.
    if (impl_->tcpThread.joinable()) impl_->tcpThread.join();
    if (impl_->serialThread.joinable()) impl_->serialThread.join();
    if (impl_->listenSocket != INVALID_SOCKET) {
        closesocket(impl_->listenSocket);
        impl_->listenSocket = INVALID_SOCKET;
    }
    if (impl_->port != INVALID_HANDLE_VALUE) {
        PurgeComm(impl_->port, PURGE_RXCLEAR | PURGE_TXCLEAR | PURGE_RXABORT | PURGE_TXABORT);
        CloseHandle(impl_->port);
        impl_->port = INVALID_HANDLE_VALUE;
    }
    // Comes after the last socket is closed and balances the single WSAStartup in ListenTcp.
    if (impl_->winsockStarted) {
        WSACleanup();
        impl_->winsockStarted = false;
    }
    // The event stays set until it is reset; left that way, every later Pause would return at once
    // and look like a stop.
    ResetEvent(impl_->stopEvent);
    impl_->stopping = false;
}

void Instrument::SetIdentity(const std::string& identity)
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->identity = identity;
}

std::string Instrument::Identity() const
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    return impl_->identity;
}

void Instrument::SetVersionReply(const std::string& reply)
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->versionReply = reply;
}

void Instrument::SetInt(int id, int value) { SetText(id, std::to_string(value)); }

// Writes to every group the instrument has; SetGroupSetting changes a single one.
void Instrument::SetText(int id, const std::string& text)
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    for (int g = 0; g < impl_->GroupCount(); ++g) impl_->settings[g][id] = text;
}

bool Instrument::HasSetting(int id) const
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    return impl_->settings[impl_->group].count(id) != 0;
}

// Takes no lock itself, as both calls lock in turn. The group may change between them if a command
// arrives.
std::string Instrument::Setting(int id) const { return GroupSetting(CurrentGroup(), id); }

// Stored programs and kept defaults stay, so "progra,recall,0" can bring settings back.
void Instrument::ClearSettings()
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    for (auto& store : impl_->settings) store.clear();
}

void Instrument::LoadDefaultConfiguration()
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    for (int g = 0; g < impl_->GroupCount(); ++g) impl_->LoadDefaults(g);
}

// Takes a copy, so later changes to the settings leave the defaults alone. "progra,recall,0" uses
// it from now on.
void Instrument::KeepAsDefaultConfiguration()
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    for (int g = 0; g < impl_->GroupCount(); ++g) impl_->keptDefaults[g] = impl_->settings[g];
    impl_->defaultsKept = true;
}

// Also makes the complete set the default, so a recall of program 0 returns to it.
void Instrument::LoadCompleteConfiguration()
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    for (int g = 0; g < impl_->GroupCount(); ++g) {
        impl_->settings[g].clear();
        for (const auto& [id, value] : CompleteSettingsFor(impl_->series, g + 1)) impl_->settings[g][id] = value;
        impl_->keptDefaults[g] = impl_->settings[g];
    }
    impl_->defaultsKept = true;
}

void Instrument::SetGroupSetting(int group, int id, const std::string& text)
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    if (group >= 1 && group <= impl_->GroupCount()) impl_->settings[group - 1][id] = text;
}

// Gives an empty string for an unknown group or setting, which cannot be told from a setting that
// is empty; HasSetting can tell them apart for the current group.
std::string Instrument::GroupSetting(int group, int id) const
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    if (group < 1 || group > impl_->GroupCount()) return std::string();
    auto found = impl_->settings[group - 1].find(id);
    return found == impl_->settings[group - 1].end() ? std::string() : found->second;
}

int Instrument::CurrentGroup() const
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    return impl_->group + 1;
}

bool Instrument::Suspended() const
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    return impl_->suspended;
}

std::vector<Instrument::ListEntry> Instrument::MultilogList() const
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    std::vector<ListEntry> list;
    for (const auto& entry : impl_->multilogList) list.push_back(entry.second);
    return list;
}

std::vector<Instrument::OutputMap> Instrument::OutputMaps() const
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    std::vector<OutputMap> maps;
    for (const auto& entry : impl_->outputMaps) maps.push_back(entry.second);
    return maps;
}

// If two entries share a position the later one wins.
void Instrument::SetMultilogList(const std::vector<ListEntry>& entries)
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->multilogList.clear();
    for (const ListEntry& entry : entries) impl_->multilogList[entry.position] = entry;
}

void Instrument::ScriptStatus(const std::vector<int>& queue, int thereafter)
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->status = {{queue.begin(), queue.end()}, thereafter};
}

// Once called, the script decides every "dav?" outside a sweep, even with an empty queue; the
// readings no longer count.
void Instrument::ScriptDataAvailable(const std::vector<int>& queue, int thereafter)
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->dataAvailable = ScriptedAnswers{{queue.begin(), queue.end()}, thereafter};
}

// The program gets a copy of the current group's settings as they are now, so set those first.
void Instrument::SetStoredProgram(int id, const std::string& name, const std::string& date)
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->programs[id] = {name, date, impl_->settings[impl_->group]};
}

std::vector<int> Instrument::StoredProgramIds() const
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    std::vector<int> ids;
    for (const auto& entry : impl_->programs) ids.push_back(entry.first);
    return ids;
}

// Give the reply without its line end, which Answer adds. A handler that answers the same command
// comes first.
void Instrument::SetReply(const std::string& command, const std::string& reply)
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->replies[command] = reply;
}

// Copied when a sweep starts, so a sweep already running keeps its old count.
void Instrument::SetSweepPolls(int polls)
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->harmonics.sweepPolls = polls;
}

int Instrument::HarmonicsPasses() const
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    return impl_->harmonics.passes;
}

int Instrument::SweepsRead() const
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    return impl_->harmonics.sweepsRead;
}

void Instrument::SetHandler(std::function<std::optional<std::string>(const std::string& command)> handler)
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->handler = std::move(handler);
}

// Removes any limit set before, so LimitFault has to be called after this.
void Instrument::SetFault(Fault fault, int faultParam, const std::string& faultText, int faultSpanMs)
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->fault = fault;
    impl_->faultParam = faultParam;
    impl_->faultText = faultText;
    impl_->faultSpanMs = faultSpanMs;
    impl_->faultCommand.clear();
    impl_->faultTimes = 0;
}

// An empty command means every command, and a count of 0 or less means no end. Limiting to a
// command also takes the fault off streamed readings.
void Instrument::LimitFault(const std::string& command, int times)
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->faultCommand = command;
    impl_->faultTimes = times > 0 ? times : 0;
}

std::string Instrument::Received() const
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    return impl_->received;
}

std::vector<std::string> Instrument::Commands() const
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    return impl_->commands;
}

std::vector<Instrument::Exchange> Instrument::Exchanges() const
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    return impl_->exchanges;
}

void Instrument::SetExchangeListener(std::function<void(const Exchange&)> listener)
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->exchangeListener = std::move(listener);
}

int Instrument::ControlBytesReceived() const
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    return impl_->controlBytes;
}

// A command still being answered is dropped as well: raising recordsCleared tells HandleCommand
// not to record its reply or call the listener.
void Instrument::ClearReceived()
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->received.clear();
    impl_->commands.clear();
    impl_->exchanges.clear();
    ++impl_->recordsCleared;
    impl_->controlBytes = 0;
}

// Counts the commands since the last ClearReceived and returns true at once if enough are there.
// The lock is released while waiting, so the serving threads can go on.
bool Instrument::WaitForCommands(size_t count, DWORD timeoutMs) const
{
    std::unique_lock<std::mutex> guard(impl_->lock);
    return impl_->commandArrived.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                          [&] { return impl_->commands.size() >= count; });
}

ScopeScreen& Instrument::Screens() { return impl_->scopeScreen; }

int Instrument::ConnectionsAccepted() const
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    return impl_->connections;
}

// The source is called with the lock held, so it must not call back into the instrument's locking
// methods. It gets the number of the reading, counted from 0.
void Instrument::SetReadingSource(ReadingSource source)
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->source = std::move(source);
}

void Instrument::SetTimeCounter(uint32_t value)
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->counterBase = value;
    impl_->counterSetAt = GetTickCount();
}

// Moves the counter on without waiting, for instance to bring it close to its wrap at 1048576.
void Instrument::AdvanceTimeCounter(uint32_t ms)
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->counterBase += ms;
}

// Concerns "multi#?" only; streamed readings take no notice of it.
void Instrument::ScriptNoData(int count)
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->noData = count;
}

// Readings are recorded when made, before they are sent, so one whose send failed is listed too.
std::vector<std::vector<double>> Instrument::SentReadings() const
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    return impl_->sentReadings;
}

bool Instrument::BinaryResolution() const
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    return impl_->binary;
}

int Instrument::StreamRemaining() const
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    return impl_->streamLeft;
}

// Follows the settings of the current group, whatever rate SetStreamRate has set.
int Instrument::StreamPeriodMs() const
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    return impl_->PeriodMs();
}

void Instrument::SetStreamRate(int readingsPerSecond)
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->streamRate = readingsPerSecond > 0 ? readingsPerSecond : 0;
}

}  // namespace kzbsim

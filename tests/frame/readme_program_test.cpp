// The README's road, as a new user takes it: the simulated instruments of
// "kzbsim --demo", the connection dialog filled as the README says, one
// value per instrument chosen with MULTILOG and a run timed at 1 s, which
// lists a row every second; then READ KZB and SET UP KZB on each
// instrument. The demo serves this test entry's own addresses and COM port
// pair (the suites run side by side), as its options allow, and writes what
// each instrument exchanged to a file for the test to read; everything else
// is the README's.
#include <winsock2.h>
#include <windows.h>

#include <string>
#include <vector>

#include "base/control_ids.h"
#include "link/slots.h"
#include "logging/results_file.h"
#include "person_steps.h"

namespace {

constexpr int kWatts = 2;
// The demo's readings: 1000 (j + 1) + r for list entry j of reading r.
constexpr double kFirstReadingValue = 1000.0;
// The demo's instruments read every second ("Medium"), so a run at 1 s
// lists a row about every second: far sooner than the 15 s of an instrument
// at "Very Slow", with room for a loaded machine.
constexpr uint64_t kLongestRowStepMs = 5000;
// The serial numbers of the demo's instruments: those on the LAN at
// addresses 1 to 4, then the KZB61 on the COM port.
const char* const kDemoSerials[] = {"100001", "100002", "100003", "100004", "100005"};
constexpr int kDemoComInstrument = 5;

// kzbsim.exe --demo, as its own process, on the test's addresses and COM
// port; it is ended with the test.
class DemoInstruments {
public:
    ~DemoInstruments()
    {
        if (process_.hProcess) {
            TerminateProcess(process_.hProcess, 0);
            WaitForSingleObject(process_.hProcess, 30000);
            CloseHandle(process_.hProcess);
            CloseHandle(process_.hThread);
        }
        if (output_) CloseHandle(output_);
    }

    // Starts the demo, writing each instrument's exchanges into the folder
    // (ending in a backslash), and waits until it says that it serves all
    // five instruments; what it said otherwise.
    ::testing::AssertionResult Start(const std::string& net, const std::string& comPort, const std::string& records)
    {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE write = nullptr;
        if (!CreatePipe(&output_, &write, &inherit, 0)) return ::testing::AssertionFailure() << "no pipe";
        SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = startup.hStdError = write;
        std::string command = "\"" + TestExecutableFolder() + "..\\bin\\kzbsim.exe\" --demo --net " + net + " --com " +
                              comPort + " --record \"" + records.substr(0, records.size() - 1) + "\"";
        const BOOL started =
            CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process_);
        CloseHandle(write);
        if (!started) return ::testing::AssertionFailure() << "cannot start " << command;
        // Each instrument says where it is served (60 s at most).
        std::string said;
        const bool ready = WaitUntil(
            [&] {
                DWORD waiting = 0;
                char chunk[512];
                DWORD got = 0;
                while (PeekNamedPipe(output_, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0 &&
                       ReadFile(output_, chunk, sizeof chunk, &got, nullptr) && got > 0)
                    said.append(chunk, got);
                return Served(said) == 5 || said.find("FAILED") != std::string::npos ||
                       WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0;
            },
            60000);
        if (!ready || Served(said) < 5) return ::testing::AssertionFailure() << "the demo said: " << said;
        return ::testing::AssertionSuccess();
    }

private:
    // The whole lines of the demo that name an instrument it serves.
    static int Served(const std::string& said)
    {
        int lines = 0;
        for (size_t start = 0, end; (end = said.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string line = said.substr(start, end - start);
            if (line.rfind("QUORVANTEN,", 0) == 0 && line.find("FAILED") == std::string::npos) ++lines;
        }
        return lines;
    }

    PROCESS_INFORMATION process_{};
    HANDLE output_ = nullptr;
};

class ReadmeProgramTest : public ProgramBench {
protected:
    void SetUp() override
    {
        if (ProgramComPort(TestGroup::Frame).empty()) GTEST_SKIP() << "no COM port pair";
        SetUpBench("readme", {});
        if (HasFatalFailure()) return;
        std::string net = TestIpAddress(TestGroup::Frame, 1);
        net.erase(net.rfind('.'));
        ASSERT_TRUE(demo_.Start(net, InstrumentComPort(TestGroup::Frame), folder_));
        StartProgram();
    }

    // The demo's LAN instrument n (1 to 4).
    static DialogInstrument Lan(int n) { return {true, TestIpAddress(TestGroup::Frame, n)}; }

    // MULTILOG: one value (watts on phase 1) for each connected instrument.
    void ChooseOneValueEach(size_t instruments)
    {
        ASSERT_TRUE(PressControl(kMultilogButton));
        ASSERT_TRUE(ChooseInSelectionDialog(program_, std::vector<SelectionItems>(instruments, {{kWatts, PhasePh1}})));
    }

    // The rows of the results file, read as the program reads them.
    std::vector<ResultRow> FileRows() const
    {
        std::vector<ResultRow> rows;
        ResultRowReader reader(results_.c_str());
        while (const ResultRow* row = reader.Row(static_cast<int64_t>(rows.size()))) rows.push_back(*row);
        return rows;
    }

    // START at 1 s until the results file holds three rows, then STOP: each
    // row holds a reading of every instrument, and each follows the one
    // before by about the interval, as the README says.
    void RunUntilThreeRows(int instruments)
    {
        ASSERT_TRUE(TypeInto(kIntervalField, "1"));  // "Software" is ticked from the start
        ASSERT_TRUE(PressRunButton("STOP"));
        EXPECT_TRUE(WaitUntil([&] { return FileRows().size() >= 3; }, 60000)) << FileRows().size() << " rows";
        ASSERT_TRUE(PressRunButton("START"));
        const std::vector<ResultRow> rows = FileRows();
        ASSERT_GE(rows.size(), 3u);
        for (size_t r = 0; r < rows.size(); ++r) {
            for (int k = 0; k < instruments; ++k)
                EXPECT_GE(rows[r].values[k][0], kFirstReadingValue) << "row " << r << ", instrument " << k + 1;
            if (r > 0) {
                EXPECT_LT(rows[r].elapsedMs - rows[r - 1].elapsedMs, kLongestRowStepMs) << "row " << r;
            }
        }
    }

    // READ KZB, then SET UP KZB, on instrument n (1 to 4), the demo's
    // instrument `demo` (1 to 5), each waited for to its end: neither says a
    // word of failure but of a setting whose reply the instrument sent too
    // late, after which it is pressed again.
    void ReadAndSetUp(int n, int demo)
    {
        SCOPED_TRACE("instrument " + std::to_string(n));
        const ExchangeRecord record = RecordInFile(folder_ + kDemoSerials[demo - 1] + ".txt");
        for (int button : {kInstrument1Button + n - 1, kReadKzbButton, kSetUpKzbButton}) {
            const ::testing::AssertionResult pressed =
                !WhenUsable(button)                    ? CanUse(Control(button))
                : button == kInstrument1Button + n - 1 ? PressAndWait(Control(button))
                                                       : PressTransferToItsEnd(program_, Control(button), record);
            std::string boxes;
            for (const char* caption : {"Read Instrument Setup", "Pellucor", "Error"})
                boxes += program_.AnswerBox(caption, IDOK, 0);
            EXPECT_TRUE(pressed) << boxes;
            EXPECT_EQ(boxes, "") << "pressing " << button;
        }
    }

    DemoInstruments demo_;
};

TEST_F(ReadmeProgramTest, DemoInstrumentsConnectLogAndTransferTheirConfigurations)
{
    {
        SCOPED_TRACE("four on the LAN");
        ASSERT_TRUE(ConnectThroughDialog(program_, {Lan(1), Lan(2), Lan(3), Lan(4)}));
        ChooseOneValueEach(4);
        RunUntilThreeRows(4);
        for (int n = 1; n <= 4; ++n) ReadAndSetUp(n, n);
        ASSERT_TRUE(ClearLog());
    }
    {
        SCOPED_TRACE("the KZB61 on USB in place of the fourth");
        ASSERT_TRUE(ConnectThroughDialog(program_, {Lan(1), Lan(2), Lan(3), {false, ProgramComPort(TestGroup::Frame)}}));
        EXPECT_NE(TextOf(program_.main).find("KZB4: USB,KZB61"), std::string::npos) << TextOf(program_.main);
        ChooseOneValueEach(4);
        RunUntilThreeRows(4);
        ReadAndSetUp(4, kDemoComInstrument);
    }
}

}  // namespace

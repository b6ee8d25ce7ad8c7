/*
 * Drives a running copy of the program from another process and checks what it does against
 * simulated instruments and the results file. A test first calls SetUpBench, then starts the
 * program, connects the first instruments of the bench, and presses controls by their ids. Presses
 * go through WhenUsable, and their outcomes travel back as AssertionResults, so a failed step
 * returns its reason to the test. ReadyInstruments must run before a run whose readings are to be
 * compared, since RunReadings subtracts the counts it stores. The file readers work on plain bytes
 * and can be used without the fixture.
 */
#include "program_bench.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>

#include "support/press.h"
#include "support/test_env.h"

HWND MeasureViewOf(const RunningProgram& program)
{
    return FindWindowExA(program.main, nullptr, "QvTandrelMeasureWClass", nullptr);
}

// The message carries no pointers, which is why it can be sent to a list in another process. The
// timeout keeps a program that has stopped answering from hanging the test for good.
int ListLines(HWND list)
{
    DWORD_PTR lines = 0;
    SendMessageTimeoutA(list, LVM_GETITEMCOUNT, 0, 0, SMTO_NORMAL, 10000, &lines);
    return static_cast<int>(lines);
}

ResultsFileHeader ReadResultsHeader(const std::string& path)
{
    const std::string bytes = ReadFileBytes(path);
    ResultsFileHeader header{};
    // A file shorter than the header leaves the zeros in place, so a missing file and a cut one
    // look the same to the caller.
    if (bytes.size() >= sizeof header) std::memcpy(&header, bytes.data(), sizeof header);
    return header;
}

std::unique_ptr<MultilogRecord> ReadStoredRecord(const std::string& path, int number)
{
    const std::string bytes = ReadFileBytes(path);
    auto record = std::make_unique<MultilogRecord>();
    std::memset(record.get(), 0, sizeof *record);
    // Records count from 0 and lie end to end: record 2 starts after two whole records, and the
    // file must hold at least three for it to be copied.
    const size_t at = static_cast<size_t>(number) * sizeof(MultilogRecord);
    if (bytes.size() >= at + sizeof *record) std::memcpy(record.get(), bytes.data() + at, sizeof *record);
    return record;
}

std::vector<ResultRow> ReadResultRows(const std::string& path)
{
    const std::string bytes = ReadFileBytes(path);
    std::vector<ResultRow> rows;
    // The bound tests the end of the row, not its start: with two and a half rows after the
    // header, the loop copies two and stops.
    for (size_t at = kResultsHeaderSize; at + sizeof(ResultRow) <= bytes.size(); at += sizeof(ResultRow)) {
        rows.emplace_back();
        std::memcpy(&rows.back(), bytes.data() + at, sizeof(ResultRow));
    }
    return rows;
}

bool WriteResultsHeaderOnly(const std::string& path, const std::vector<SelectionItems>& lists)
{
    ResultsFileHeader header{};
    header.magic = kResultsFileMagic;
    // Lists past the instrument count and items past the table's width are dropped, and entries
    // without an item keep the zeros of the header.
    for (size_t k = 0; k < lists.size() && k < kResultInstrumentCount; ++k)
        for (size_t i = 0; i < lists[k].size() && i < kMaxMultilogItems; ++i)
            header.items[k][i] = {lists[k][i].first, lists[k][i].second};
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(&header, sizeof header, 1, file) == 1;
    // fclose stands first so that the file is closed even after a failed write, and because
    // buffered bytes may only fail to reach the disk then.
    return std::fclose(file) == 0 && written;
}

void ProgramBench::SetUpBench(const char* tag, const std::vector<BenchInstrument>& instruments,
                              const std::string& serialBase,
                              const std::function<void(kzbsim::Instrument&, size_t)>& prepare)
{
    // The folder's closing backslash lets the file name be appended directly.
    folder_ = MakeTempFolder(tag);
    folders_ = std::make_unique<ProgramFolders>(folder_);
    results_ = folder_ + "TandrelResults.DAT";
    // A failed ASSERT only leaves this function, so a fixture calling it must look at
    // HasFatalFailure before going on.
    ASSERT_TRUE(folders_->WriteSettingsWithResultsIn(folder_));
    bench_ = instruments;
    for (size_t k = 0; k < bench_.size(); ++k) {
        const BenchInstrument& b = bench_[k];
        sims_.push_back(std::make_unique<kzbsim::Instrument>(b.series));
        kzbsim::Instrument& sim = *sims_.back();
        // The number is appended as text: base "7000" gives the first instrument serial "70001".
        sim.SetIdentity(kzbsim::IdentityFor(b.series, serialBase + std::to_string(k + 1)));
        sim.LoadCompleteConfiguration();
        sim.SetInt(13, 3);  // "Fast"
        // Runs after the defaults above, so a suite can override any of them, and before the
        // instrument can be reached by the program.
        if (prepare) prepare(sim, k);
        ASSERT_TRUE(PlaceInstrument(sim, b.lan, b.address));
    }
    firstReading_.assign(bench_.size(), 0);
}

void ProgramBench::TearDown()
{
    // The program goes first, while the instruments it is connected to are still running.
    program_.Stop();
    for (auto& sim : sims_) sim->Stop();
}

void ProgramBench::StartProgram()
{
    ASSERT_TRUE(program_.Start(*folders_));
    view_ = MeasureViewOf(program_);
    ASSERT_NE(view_, nullptr);
}

void ProgramBench::StartOnTheLastRunsSelections(const std::vector<SelectionItems>& lists)
{
    // The header has to be on disk before the program starts, because the offer answered below
    // comes from finding it.
    ASSERT_TRUE(WriteResultsHeaderOnly(results_, lists));
    StartProgram();
    // StartProgram's ASSERTs end only StartProgram; without this check the box would be awaited
    // from a program that is not there.
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_NE(program_.AnswerBox("Pellucor", IDYES), "") << "the reload offer";
    program_.Settle();
}

void ProgramBench::Connect(size_t count)
{
    std::vector<DialogInstrument> instruments;
    // count must not exceed the size of the bench. A LAN instrument is named by its address, the
    // other kind by the program's end of the port pair.
    for (size_t k = 0; k < count; ++k)
        instruments.push_back({bench_[k].lan, bench_[k].lan ? TestIpAddress(TestGroup::Frame, bench_[k].address)
                                                            : ProgramComPort(TestGroup::Frame)});
    ASSERT_TRUE(ConnectThroughDialog(program_, instruments));
    WaitForQuiet();
}

void ProgramBench::WaitForQuiet() const
{
    std::vector<const kzbsim::Instrument*> all;
    for (const auto& sim : sims_) all.push_back(sim.get());
    ::WaitForQuiet(all);
}

bool ProgramBench::WhenUsable(int id) const
{
    // The control is looked up anew at each try. When the 30 s run out, the callers return
    // CanUse's own result, whose message tells the test why.
    return WaitUntil([&] { return static_cast<bool>(CanUse(Control(id))); }, 30000);
}

::testing::AssertionResult ProgramBench::PressControl(int id) const
{
    return WhenUsable(id) ? Press(Control(id)) : CanUse(Control(id));
}

::testing::AssertionResult ProgramBench::TickControl(int id, bool checked) const
{
    return WhenUsable(id) ? Tick(Control(id), checked) : CanUse(Control(id));
}

::testing::AssertionResult ProgramBench::TypeInto(int id, const std::string& text) const
{
    return WhenUsable(id) ? Type(Control(id), text) : CanUse(Control(id));
}

::testing::AssertionResult ProgramBench::PressToEnd(int id) const
{
    return WhenUsable(id) ? PressAndWait(Control(id)) : CanUse(Control(id));
}

::testing::AssertionResult ProgramBench::PressAnswering(int id, const BoxAnswer& answer,
                                                        std::vector<std::string>* shown) const
{
    return WhenUsable(id) ? PressAnsweringBoxes(program_, Control(id), answer, shown) : CanUse(Control(id));
}

::testing::AssertionResult ProgramBench::ChooseCommand(UINT command) const
{
    // The outcome of the wait is not used: Choose gives the verdict either way. A negative state
    // is ruled out before its bits are read as menu flags.
    WaitUntil(
        [&] {
            const int state = MenuCommandState(program_.main, command);
            return state >= 0 && !(state & (MF_GRAYED | MF_DISABLED));
        },
        30000);
    return program_.Choose(command);
}

void ProgramBench::ReadyInstruments()
{
    for (size_t k = 0; k < sims_.size(); ++k) {
        // Waiting comes before clearing and counting; otherwise late readings of the previous run
        // would be counted into the new one.
        WaitUntil([&] { return sims_[k]->StreamRemaining() == 0; }, 30000);
        sims_[k]->ClearReceived();
        // Counted over the instrument's life: this run's readings begin here.
        firstReading_[k] = sims_[k]->SentReadings().size();
    }
}

std::vector<std::vector<double>> ProgramBench::RunReadings(size_t k) const
{
    std::vector<std::vector<double>> sent = sims_[k]->SentReadings();
    // With 120 readings stored by ReadyInstruments and 150 sent by now, the first 120 are dropped
    // and 30 are returned.
    sent.erase(sent.begin(), sent.begin() + static_cast<long>(firstReading_[k]));
    return sent;
}

::testing::AssertionResult ProgramBench::PressRunButton(const char* after, DWORD timeoutMs)
{
    ::testing::AssertionResult pressed = PressControl(kRunButton);
    if (!pressed) return pressed;
    // The text is read again at each try, so a caption that changes in between does no harm as
    // long as it ends at the expected one.
    if (WaitUntil([&] { return Text(kRunButton) == after; }, timeoutMs)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the run button reads \"" << Text(kRunButton) << "\", not \"" << after
                                         << "\"; box: \"" << program_.AnswerBox("Pellucor", IDOK, 100) << "\"";
}

namespace {
// Fails naming the first box answered that is not one of those expected.
::testing::AssertionResult OnlyExpectedBoxes(const char* step, const std::vector<std::string>& shown,
                                             bool (*expected)(const std::string& text))
{
    for (const std::string& text : shown)
        if (!expected(text)) return ::testing::AssertionFailure() << step << " showed \"" << text << "\"";
    return ::testing::AssertionSuccess();
}

bool IsHighSpeedWarningOrSaveOffer(const std::string& text)
{
    // rfind with position 0 can match only at the very start, which makes it a prefix test; the
    // rest of the warning may vary.
    return text.rfind("In high speed mode you cannot:", 0) == 0 || IsSaveOffer(text);
}
}  // namespace

::testing::AssertionResult ProgramBench::ClearLog() const
{
    // Boxes are answered first and judged afterwards, so an unexpected one does not leave the
    // program waiting in it.
    std::vector<std::string> asked;
    ::testing::AssertionResult pressed = PressAnswering(kClearLogButton, DeclineTheSave, &asked);
    if (!pressed) return pressed;
    ::testing::AssertionResult boxes = OnlyExpectedBoxes("CLEAR LOG", asked, IsSaveOffer);
    if (!boxes) return boxes;
    if (ListedRows() == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "CLEAR LOG left " << ListedRows() << " rows";
}

::testing::AssertionResult ProgramBench::MarkListsForSending(std::vector<std::string>* shown) const
{
    // The button names what the next press would do, so "Exit" shows that the mode is on.
    // High-speed mode must be off at the start, or the first comparison fails.
    for (const char* after : {"Exit Highspeed\r\nMode", "Enter Highspeed\r\nMode"}) {
        std::vector<std::string> asked;
        ::testing::AssertionResult pressed = PressAnswering(kHighSpeedButton, DeclineTheSave, &asked);
        // Copied before the press is judged, so the caller sees the boxes of a failed press too.
        if (shown) shown->insert(shown->end(), asked.begin(), asked.end());
        if (!pressed) return pressed;
        ::testing::AssertionResult boxes = OnlyExpectedBoxes("the high-speed button", asked, IsHighSpeedWarningOrSaveOffer);
        if (!boxes) return boxes;
        if (Text(kHighSpeedButton) != after)
            return ::testing::AssertionFailure() << "the high-speed button reads \"" << Text(kHighSpeedButton) << "\"";
    }
    return TickControl(kSoftwareRadio);
}

std::vector<std::string> ProgramBench::CloseAsked(DWORD* tookMs)
{
    std::vector<std::string> asked;
    // Taken before the close begins, so the time spent answering boxes counts. The unsigned
    // difference stays right when the tick counter wraps.
    const DWORD start = GetTickCount();
    EXPECT_TRUE(CloseAnsweringBoxes(program_, [&asked](const std::string& text) {
        asked.push_back(text);
        return DeclineTheSave(text);
    }));
    if (tookMs) *tookMs = GetTickCount() - start;
    return asked;
}

::testing::AssertionResult ProgramBench::CloseDecliningTheSave(const std::vector<std::string>& expected, DWORD withinMs)
{
    DWORD took = 0;
    const std::vector<std::string> asked = CloseAsked(&took);
    if (!program_.Ended(0)) return ::testing::AssertionFailure() << "the program did not end";
    // The whole vectors are compared, so the order and repeats of the boxes matter as well as
    // their texts.
    if (asked != expected) {
        ::testing::AssertionResult failure = ::testing::AssertionFailure() << "closing asked";
        for (const std::string& text : asked) failure << " \"" << text << "\"";
        return failure << " (" << asked.size() << " boxes, " << expected.size() << " expected)";
    }
    if (took > withinMs) return ::testing::AssertionFailure() << "closing took " << took << " ms";
    return ::testing::AssertionSuccess();
}

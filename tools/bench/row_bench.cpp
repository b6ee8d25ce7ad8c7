// (3) The row pipeline of a logging run: four instruments' value replies
// parsed, the row assembled and stamped, ten equations evaluated and the row
// appended to the results file the run keeps open (FormRow), beside parsing
// and appending alone, and each part's share of the pipeline.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/settings.h"
#include "base/strings.h"
#include "bench/bench.h"
#include "link/link.h"
#include "link/slots.h"
#include "logging/equation_store.h"
#include "logging/maths_engine.h"
#include "logging/multilog.h"
#include "logging/results_file.h"
#include "logging/row_pipeline.h"
#include "logging/run_control.h"

namespace bench {

namespace {

constexpr int kEquationsPerInstrument[kRunInstruments] = {5, 5, 0, 0};
constexpr int kFrequencyCode = 1;

struct Item {
    int code;
    int phase;
    std::string variable;  // without the instrument's "KZBn"
};

// Ordinary measurements that an equation can name, one per catalogue row
// that is its function's own code: the items every selection takes in turn.
std::vector<Item> PlainItems()
{
    std::vector<Item> items;
    for (int n = 0; n < kCatalogueRowCount && items.size() < kMaxMultilogItems; ++n) {
        CatalogueRow row = GetCatalogueRow(n);
        const int function = static_cast<int>(row.functionIndex);
        if (row.group != GroupOrdinary || row.phase < PhasePh1 || row.phase > PhaseNeu1) continue;
        if (static_cast<int>(row.code) != GetFunctionCode(function) || !FunctionVariableName(function)[0]) continue;
        items.push_back({static_cast<int>(row.code), static_cast<int>(row.phase),
                         std::string(FunctionVariableName(function)) + PhaseName(static_cast<int>(row.phase))});
    }
    return items;
}

// The four selections (60 items each, the equations last) and equation.dat
// with ten equations over values of all four instruments.
bool PrepareSelections(const std::vector<Item>& items)
{
    std::memset(MultilogRecords, 0, sizeof MultilogRecords);
    std::vector<EquationRecord> store(1);
    std::memset(store.data(), 0, sizeof(EquationRecord));
    CopyBounded(store[0].name, "Unknown Eqn");
    for (int k = 0; k < kRunInstruments; ++k) {
        MultilogRecord& record = MultilogRecords[k];
        record.slot = k;
        const int plain = kMaxMultilogItems - kEquationsPerInstrument[k];
        for (int i = 0; i < plain; ++i) record.items[i] = {items[i].code, items[i].phase};
        for (int e = 0; e < kEquationsPerInstrument[k]; ++e) {
            EquationRecord equation;
            std::memset(&equation, 0, sizeof equation);
            const int j = static_cast<int>(store.size());
            std::snprintf(equation.name, sizeof equation.name, "Equation %d", j);
            std::snprintf(equation.text, sizeof equation.text, "%sKZB%d * %sKZB3 + %sKZB4 / 2 - ElapsedTime / 1000",
                          items[j].variable.c_str(), k + 1, items[j + 10].variable.c_str(),
                          items[j + 20].variable.c_str());
            store.push_back(equation);
            record.items[plain + e] = {kEquationCodeBase + j, 0};
            ++record.equationCount;
        }
        record.itemCount = kMaxMultilogItems;
    }
    FILE* file = std::fopen((std::string(DataFolder) + "\\equation.dat").c_str(), "wb");
    if (!file) return false;
    std::fwrite(store.data(), sizeof(EquationRecord), store.size(), file);
    std::fclose(file);
    return !BuildMathsEngine();
}

// Each instrument's reply: the time counter, then one value per measured item.
std::vector<std::string> Replies(const std::vector<Item>& items)
{
    std::vector<std::string> replies;
    for (int k = 0; k < kRunInstruments; ++k) {
        std::vector<double> values = {static_cast<double>(1000 * (k + 1))};
        for (int i = 0; i < kMaxMultilogItems - kEquationsPerInstrument[k]; ++i)
            values.push_back(items[i].code == kFrequencyCode ? 50.0 + 0.01 * i : 1.0 + 12.3456 * (i + 7 * k));
        replies.push_back(AsciiValues(values));
    }
    return replies;
}

// What the link's value reader does once a reply's text is in: parse it.
int ParseReplies(const std::vector<std::string>& replies, double (&values)[kRunInstruments][kMaxMultilogItems + 1])
{
    int parsed = 0;
    for (int k = 0; k < kRunInstruments; ++k) parsed += ParseValueList(replies[k].c_str(), values[k], kMaxMultilogItems + 1);
    return parsed;
}

// The rows' announcements (command 111) are posted to this thread, as no
// measure view is here; they are taken off the queue between the rounds.
void DropAnnouncements()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
}

std::string CpuAndWall(const Measurement& m)
{
    char text[128];
    std::snprintf(text, sizeof text, "%.1f us CPU per row (%.1f us wall, %s rows/s)", m.CpuMicrosPerUnit(),
                  m.MicrosPerUnit(), Rate(m.PerSecond()).c_str());
    return text;
}

}  // namespace

void RowSection()
{
    Heading("(3) The row pipeline: 4 instruments x 60 items, 10 equations, one row appended");
    const std::string folder = MakeWorkFolder("row");
    SetLocalAppDataOverride(folder.c_str());
    ResolveDataFolder();
    CreateFolderPathFromString(std::string(DataFolder) + "\\");
    CopyBounded(MathsLogPath, (folder + "maths.log").c_str());
    CopyBounded(ResultsFilePath, (folder + "TandrelResults.DAT").c_str());
    for (int k = 0; k < kRunInstruments; ++k) InstrumentSlots[k].seriesCode = SeriesKzb68;

    const std::vector<Item> items = PlainItems();
    if (items.size() < kMaxMultilogItems || !PrepareSelections(items)) {
        Note("!! the selections or the equations could not be prepared; section skipped");
        std::printf("%s", ReadMathsLog().c_str());
        SetLocalAppDataOverride(nullptr);
        RemoveWorkFolder(folder);
        return;
    }
    const std::vector<std::string> replies = Replies(items);
    static double values[kRunInstruments][kMaxMultilogItems + 1];
    const int parsed = ParseReplies(replies, values);
    std::printf("  each row: %d values parsed from 4 ASCII replies (time counter first), 230 measured cells,\n"
                "  10 equations (5 each on instruments 1 and 2), one %d-byte row appended\n",
                parsed, static_cast<int>(sizeof(ResultRow)));

    LoggingRunParams run;
    run.resultsWindow = nullptr;
    run.equationCount = 10;
    PollLoopState state;
    ResetRowPipeline();
    DiscardResultsFile();
    Measurement pipeline = Repeat(
        [&] {
            ParseReplies(replies, values);
            FormRow(values, 1, -1, state, RowDestination::ResultsFile, run);
        },
        1, 0.5, 5, DropAnnouncements);
    Line("ParseValueList x 4 + FormRow (the whole pipeline)", CpuAndWall(pipeline));
    int evaluated = 0;
    for (int k = 0; k < kRunInstruments; ++k) {
        for (int e = 0; e < kEquationsPerInstrument[k]; ++e)
            evaluated += AcquiredRow.values[k][kMaxMultilogItems - 1 - e] != 0.0 ? 1 : 0;
    }
    if (run.mathsError || evaluated != 10) Note("!! not every equation gave a value");

    // The run's file is let go as a run's stop does it.
    CloseRunResultsFile();
    DiscardResultsFile();
    Measurement bare = Repeat(
        [&] {
            ParseReplies(replies, values);
            for (int k = 0; k < kRunInstruments; ++k) std::memcpy(AcquiredRow.values[k], values[k] + 1, 60 * sizeof(double));
            AppendRunResultRow(ResultsFilePath, AcquiredRow);
        },
        1, 0.5);
    Line("baseline: ParseValueList x 4 + AppendRunResultRow alone", CpuAndWall(bare));

    // Each part with its share of the whole pipeline's CPU per row.
    auto part = [&pipeline](const char* what, const Measurement& m) {
        char figure[192];
        std::snprintf(figure, sizeof figure, "%s, %.0f%% of the pipeline", CpuAndWall(m).c_str(),
                      pipeline.CpuMicrosPerUnit() > 0 ? 100.0 * m.CpuMicrosPerUnit() / pipeline.CpuMicrosPerUnit()
                                                      : 0.0);
        Line(what, figure);
    };
    part("  part alone: EvaluateEquations (10 equations)",
         Repeat([] { EvaluateEquations(AcquiredRow, kRunInstruments); }, 1, 0.3));
    part("  part alone: AppendRunResultRow (the run's file kept open)",
         Repeat([] { AppendRunResultRow(ResultsFilePath, AcquiredRow); }, 1, 0.3));
    part("  part alone: ParseValueList x 4", Repeat([&] { ParseReplies(replies, values); }, 1, 0.3));
    part("  part alone: announcing the row (PostMessage of command 111)",
         Repeat([] { PostMessageA(nullptr, WM_COMMAND, kNewRowCommand, 0); }, 1, 0.3, 5, DropAnnouncements));
    part("  part alone: is the results file there (RunResultsFileExists)",
         Repeat([] { RunResultsFileExists(ResultsFilePath); }, 1, 0.3));
    CloseRunResultsFile();
    part("  for scale: AppendResultRow (open, append, close per row)",
         Repeat([] { AppendResultRow(ResultsFilePath, AcquiredRow); }, 1, 0.3));

    DiscardResultsFile();
    ReleaseEquationParsers();
    SetLocalAppDataOverride(nullptr);
    RemoveWorkFolder(folder);
}

}  // namespace bench

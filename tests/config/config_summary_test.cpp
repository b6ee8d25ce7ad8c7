// The configuration summary: the lines of each class against the fixture,
// the exact bytes of a line, the heading with an identity that still ends in
// CR LF, the dual-screen file and the export through the file dialog.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/seams.h"
#include "config/config_summary.h"
#include "config/instrument_config.h"
#include "config/param_tables.h"
#include "link/connection.h"
#include "summary_fixture.h"
#include "support/test_env.h"

namespace {

// Builds configuration summaries from objects with known values and compares them line by line
// with texts the tests assemble themselves. FillDistinctValues sets up an object, ExpectedLines
// turns a fixture into the lines that object should give, and SplitLines cuts the real output into
// lines for the comparison. The export tests go through the global slot tables and a hook that
// stands in for the save dialog, then read the written file back. Those globals are shared by the
// whole process, so the export fixture saves or resets what its tests change.
constexpr char kIdentity[] = "QUORVANTEN,KZB6855,12345,2.01";

// Returns the lines without their terminators. Text after the last terminator is not returned but
// fails the check at the end: "a\nb" gives one line and leaves start at 2 against a size of 3. An
// empty text gives no lines and passes.
std::vector<std::string> SplitLines(const std::string& text, const std::string& end = "\n")
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = text.find(end, start)) != std::string::npos; start = at + end.size())
        lines.push_back(text.substr(start, at - start));
    EXPECT_EQ(start, text.size()) << "text does not end with a line end";
    return lines;
}

// Every parameter a value of its own where the record allows one: texts
// "v<id>", option lists a position that differs from id to id.
void FillDistinctValues(instrument_config& config)
{
    // Id 0 is left out. A record that is neither text nor integer keeps what it has.
    for (int id = 1; id < kParamArraySize; ++id) {
        ConfigParameter* record = config.GetParameter(id);
        if (record->kind == ParamText) {
            config.SetValueFromText(id, ("v" + std::to_string(id)).c_str());
        } else if (record->kind == ParamInteger) {
            // The remainder keeps the position inside the option list: id 13 with six options gets
            // 1. Without options the value is id * 7, so id 10 gets 70.
            const int32_t value = record->options.empty() ? id * 7 : static_cast<int32_t>(id % record->options.size());
            config.SetValueFromInt(id, &value);
        }
    }
}

// The lines the fixture names for a class, with the object's display texts.
std::vector<std::string> ExpectedLines(const char* fixture, ConfigClass configClass, instrument_config& config,
                                       bool withoutOscilloscope)
{
    std::vector<std::string> lines;
    std::istringstream sections(fixture);
    for (std::string section; std::getline(sections, section);) {
        // Each fixture line is a title, a colon and ids separated by blanks. The order of the
        // sections and ids is the order the summary must have.
        const size_t colon = section.find(':');
        const std::string title = section.substr(0, colon);
        // Drops the title together with its ids, as the whole section must be missing.
        if (withoutOscilloscope && title == "Oscilloscope") continue;
        lines.push_back(title);
        std::istringstream ids(section.substr(colon + 1));
        for (int id; ids >> id;) {
            std::string name = ParamNameBlock(configClass)[id];
            // Pads a short name and cuts a long one to 30 characters, which puts the second TAB at
            // index 31.
            name.resize(30, ' ');
            lines.push_back("\t" + name + "\t" + config.GetDisplayString(id));
        }
    }
    return lines;
}

// One series to summarise. The series code is kept apart from the class because two series can
// share one: KZB63 is summarised from a KZB62 object, and KZB800 from a KZB61 one.
struct ClassCase {
    const char* label;
    ConfigClass configClass;
    uint32_t seriesCode;
    const char* fixture;
    // Heading, titles and parameter lines together. It is written down rather than derived from
    // the fixture, so a section lost from the fixture is noticed too.
    size_t lineCount;
    std::function<std::unique_ptr<instrument_config>()> make;
};

// Gives the table one function type for all classes. Each call makes a new object, so no case sees
// values left by another.
template <typename T>
std::unique_ptr<instrument_config> Make()
{
    return std::make_unique<T>();
}

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. KZB61 and KZB800 use the same fixture; their counts of 143 and 133 differ by the
// ten lines of the Oscilloscope section.
const std::vector<ClassCase>& ClassCases()
{
    using namespace summary_fixture;
    static const std::vector<ClassCase> cases = {
        {"KZB68", ConfigKzb68, SeriesKzb68, kKzb68, 169, Make<kzb_cfg_68xx>},
        {"KZB65", ConfigKzb65, SeriesKzb65, kKzb65, 159, Make<kzb_cfg_65xx>},
        {"KZB62", ConfigKzb62, SeriesKzb62, kKzb62, 128, Make<kzb_cfg_62xx>},
        {"KZB63", ConfigKzb62, SeriesKzb63, kKzb62, 128, Make<kzb_cfg_62xx>},
        {"KZB61", ConfigKzb61, SeriesKzb61, kKzb61, 143, Make<kzb_cfg_61xx>},
        {"KZB800", ConfigKzb61, SeriesKzb8, kKzb61, 133, Make<kzb_cfg_61xx>},
        {"KZB64", ConfigKzb64, SeriesKzb64, kKzb64, 148, Make<kzb_cfg_64xx>},
    };
    return cases;
}

TEST(ConfigSummary, EachClassListsTheFixtureSectionsWithTheObjectsValues)
{
    for (const ClassCase& c : ClassCases()) {
        SCOPED_TRACE(c.label);
        std::unique_ptr<instrument_config> config = c.make();
        // Must come before the mode is set below, because it also writes parameter 1.
        FillDistinctValues(*config);
        // The mode the instrument is in hides no section.
        const int32_t powerAnalyser = 2;
        config->SetValueFromInt(1, &powerAnalyser);

        const std::vector<std::string> lines = SplitLines(BuildConfigSummary(*config, kIdentity, c.seriesCode));
        EXPECT_EQ(lines.size(), c.lineCount);
        std::vector<std::string> expected =
            ExpectedLines(c.fixture, c.configClass, *config, c.seriesCode == SeriesKzb8);
        // Only the KZB64 heading carries a group, joined to the identity with no separator.
        expected.insert(expected.begin(), std::string(kIdentity) + (c.configClass == ConfigKzb64 ? "Group 1" : ""));
        // Ends the test on a mismatch, since the loop below indexes both lists with one counter.
        ASSERT_EQ(lines.size(), expected.size());
        for (size_t n = 0; n < lines.size(); ++n) {
            EXPECT_EQ(lines[n], expected[n]) << "line " << n + 1;
            // A parameter line's second TAB is its 32nd character.
            if (lines[n].starts_with('\t')) {
                EXPECT_EQ(lines[n].find('\t', 1), 31u) << "line " << n + 1;
            }
        }
    }
}

TEST(ConfigSummary, LinesAreByteExact)
{
    kzb_cfg_68xx config;
    const int32_t zero = 0;
    // Position 0 selects the first option text of each, which the lines below spell out.
    for (int id : {82, 13, 1}) config.SetValueFromInt(id, &zero);
    config.SetValueFromText(12, "");
    // A value that is no position of the option list shows nothing.
    config.GetParameter(14)->value = 99;

    const std::vector<std::string> lines = SplitLines(BuildConfigSummary(config, kIdentity, SeriesKzb68));
    ASSERT_EQ(lines.size(), 169u);
    EXPECT_EQ(lines[0], kIdentity);
    EXPECT_EQ(lines[1], "Acquisition");
    // Name and blanks make up 30 characters: 6 + 24 here, 5 + 25 for "Speed" and 4 + 26 for
    // "Mode".
    EXPECT_EQ(lines[2], "\tWiring" + std::string(24, ' ') + "\tSingle Phase 1");
    EXPECT_EQ(lines[3], "\tSpeed" + std::string(25, ' ') + "\tVery Slow");
    // An empty value still leaves the second TAB in place, so the line ends with it.
    EXPECT_EQ(lines[4], "\tWindow" + std::string(24, ' ') + "\t");
    // TAB, 30 characters and TAB make 32, so nothing was written for the value.
    EXPECT_EQ(lines[5].size(), 32u) << lines[5];
    // The per-mode part follows the 121 entries of the main layout.
    EXPECT_EQ(lines[122], "Mode");
    EXPECT_EQ(lines[123], "\tMode" + std::string(26, ' ') + "\tRMS Voltmeter");
}

TEST(ConfigSummary, HeadingDropsTheLineEndOfTheIdentity)
{
    // A trailing CR LF or a lone LF is dropped from the identity. On a dual-screen series an empty
    // identity gives the heading of the second group, not of the first.
    struct Case {
        const char* identity;
        bool dualScreen;
        const char* heading;
    };
    const Case cases[] = {
        {"QUORVANTEN,KZB6855,1,2.01\r\n", false, "QUORVANTEN,KZB6855,1,2.01"},
        {"QUORVANTEN,KZB6855,1,2.01\n", false, "QUORVANTEN,KZB6855,1,2.01"},
        {"QUORVANTEN,KZB6855,1,2.01", false, "QUORVANTEN,KZB6855,1,2.01"},
        {"", false, ""},
        {"QUORVANTEN,KZB6455,1,2.01\r\n", true, "QUORVANTEN,KZB6455,1,2.01Group 1"},
        {"", true, "Group 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identity);
        std::unique_ptr<instrument_config> config =
            c.dualScreen ? Make<kzb_cfg_64xx>() : Make<kzb_cfg_68xx>();
        const std::vector<std::string> lines =
            SplitLines(BuildConfigSummary(*config, c.identity, c.dualScreen ? SeriesKzb64 : SeriesKzb68));
        // The heading takes up a line even when it is empty, so the count does not depend on the
        // identity.
        EXPECT_EQ(lines.size(), c.dualScreen ? 148u : 169u);
        EXPECT_EQ(lines[0], c.heading);
        EXPECT_EQ(lines[1], "Acquisition");
    }
}

// Everything but the series code and the identity is zero. The identity must fit the slot's field
// together with its terminator.
InstrumentSlot SlotOf(uint32_t seriesCode, const char* identity)
{
    InstrumentSlot slot{};
    slot.seriesCode = seriesCode;
    strcpy(slot.identity, identity);
    return slot;
}

// Both screen groups of a KZB64 pair in one file, each with its own values;
// every line ends in CR LF.
TEST(ConfigSummaryFile, DualScreenFileHoldsBothGroups)
{
    kzb_cfg_64xx first;
    kzb_cfg_64xx second;
    FillDistinctValues(first);
    const int32_t harmonics = 5;
    second.SetValueFromInt(1, &harmonics);
    // Parameter 23 holds an option position, so a text that starts with no number stores 0. The
    // first object has 23 % 4 = 3 there, which keeps the two groups apart.
    second.SetValueFromText(23, "second");
    const InstrumentSlot slot = SlotOf(SeriesKzb64, "QUORVANTEN,KZB6455,77,1.10\r\n");

    const std::string text = SlotSummaryFileText(slot, first, second);
    // The two loops check both directions: no LF without a CR before it, and no CR without an LF
    // after it. A CR at the very end meets the '\0' that std::string yields at size() and fails.
    for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; ++at) ASSERT_EQ(text[at - 1], '\r') << at;
    for (size_t at = 0; (at = text.find('\r', at)) != std::string::npos; ++at) ASSERT_EQ(text[at + 1], '\n') << at;

    const std::vector<std::string> lines = SplitLines(text, "\r\n");
    // Two summaries of 148 lines each.
    ASSERT_EQ(lines.size(), 296u);
    std::vector<std::string> expected = ExpectedLines(summary_fixture::kKzb64, ConfigKzb64, first, false);
    expected.insert(expected.begin(), "QUORVANTEN,KZB6455,77,1.10Group 1");
    expected.push_back("Group 2");
    for (const std::string& line : ExpectedLines(summary_fixture::kKzb64, ConfigKzb64, second, false))
        expected.push_back(line);
    EXPECT_EQ(lines, expected);
}

TEST(ConfigSummaryFile, SingleScreenFileIsOneSummary)
{
    // A KZB63 slot is served by the KZB62 class. The second object has to be passed but must leave
    // no trace in the file.
    kzb_cfg_62xx config;
    kzb_cfg_64xx unused;
    const std::string text = SlotSummaryFileText(SlotOf(SeriesKzb63, kIdentity), config, unused);
    const std::vector<std::string> lines = SplitLines(text, "\r\n");
    ASSERT_EQ(lines.size(), 128u);
    EXPECT_EQ(lines[0], kIdentity);
    EXPECT_EQ(text.find("Group"), std::string::npos);
    // No section for a mode these instruments lack.
    EXPECT_EQ(text.find("\r\nRMS Voltmeter\r\n"), std::string::npos);
}

// Binary mode keeps the CR LF pairs as they are on disk. A file that cannot be opened reads as an
// empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Command 193 on a dual-screen instrument whose second group is current:
// the save dialog as described, then the file replaced by both summaries.
class ExportConfigSummaryTest : public testing::Test {
protected:
    void SetUp() override
    {
        char folder[MAX_PATH];
        GetTempPathA(sizeof folder, folder);
        // GetTempPathA returns a path that ends in a backslash. The process id keeps test runs
        // side by side from sharing a file.
        path_ = std::string(folder) + "pellucor_summary_" + std::to_string(GetCurrentProcessId()) + ".txt";
        // A file left by an earlier run would make the cancel test fail.
        DeleteFileA(path_.c_str());
        savedSlot_ = InstrumentSlots[2];
        savedConfig_ = SlotConfigs[2];
    }
    void TearDown() override
    {
        // The hooks capture local variables of the tests by reference, so none may outlive its
        // test.
        SetFileDialogHook({});
        DeleteFileA(path_.c_str());
        InstrumentSlots[2] = savedSlot_;
        SlotConfigs[2] = savedConfig_;
        CurrentSlotIndex = 0;
        CurrentScreenGroup = 0;
        // Objects 4 and 5 are the two screen groups of slot 2 (2 * 2 + group). New objects bring
        // back the defaults.
        Kzb64xxConfigs[4] = kzb_cfg_64xx();
        Kzb64xxConfigs[5] = kzb_cfg_64xx();
    }

    std::string path_;
    InstrumentSlot savedSlot_{};
    instrument_config* savedConfig_ = nullptr;
};

TEST_F(ExportConfigSummaryTest, WritesBothGroupsOverAnExistingFile)
{
    InstrumentSlots[2].seriesCode = SeriesKzb64;
    strcpy(InstrumentSlots[2].identity, "QUORVANTEN,KZB6455,9,1.0\r\n");
    CurrentSlotIndex = 2;
    CurrentScreenGroup = 1;
    // The slot points at the second group, yet the file must begin with the first one, object 4.
    SlotConfigs[2] = &Kzb64xxConfigs[5];
    // Grouping (23), the first parameter line, differs from group to group.
    const int32_t one = 1, three = 3;
    Kzb64xxConfigs[4].SetValueFromInt(23, &one);
    Kzb64xxConfigs[5].SetValueFromInt(23, &three);
    const std::string groupOne = Kzb64xxConfigs[4].GetDisplayString(23);
    const std::string groupTwo = Kzb64xxConfigs[5].GetDisplayString(23);
    // With equal texts, swapped groups would go unnoticed below.
    ASSERT_NE(groupOne, groupTwo);
    {
        // The inner block closes the file before the export opens it. Any x left behind the new
        // text would fail the line end check in SplitLines.
        std::ofstream old(path_, std::ios::binary);
        old << std::string(40000, 'x');
    }

    int dialogs = 0;
    SetFileDialogHook([&](OPENFILENAMEA& ofn, bool save) {
        ++dialogs;
        EXPECT_TRUE(save);
        EXPECT_EQ(ofn.lStructSize, sizeof ofn);
        // The filter has NULs inside, where EXPECT_STREQ would stop, so all 23 bytes are compared,
        // including the double NUL that ends the list.
        EXPECT_EQ(std::string(ofn.lpstrFilter, sizeof "Text File *.txt\0*.txt\0"),
                  std::string("Text File *.txt\0*.txt\0", sizeof "Text File *.txt\0*.txt\0"));
        EXPECT_EQ(ofn.nFilterIndex, 1u);
        EXPECT_STREQ(ofn.lpstrDefExt, "txt");
        EXPECT_STREQ(ofn.lpstrFile, "");
        EXPECT_EQ(ofn.nMaxFile, 260u);
        // Only these two flags are checked; others may be set as well.
        EXPECT_EQ(ofn.Flags & (OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY), DWORD(OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY));
        EXPECT_EQ(ofn.lpstrTitle, nullptr);
        EXPECT_EQ(ofn.lpstrInitialDir, nullptr);
        // Plays the operator: enters a name and returns true for OK.
        strcpy(ofn.lpstrFile, path_.c_str());
        return true;
    });
    ExportConfigSummary(nullptr);
    EXPECT_EQ(dialogs, 1);

    const std::vector<std::string> lines = SplitLines(ReadFile(path_), "\r\n");
    ASSERT_EQ(lines.size(), 296u);
    EXPECT_EQ(lines[0], "QUORVANTEN,KZB6455,9,1.0Group 1");
    EXPECT_EQ(lines[1], "Acquisition");
    EXPECT_EQ(lines[2], "\tGrouping                      \t" + groupOne);
    EXPECT_EQ(lines[148], "Group 2");
    EXPECT_EQ(lines[150], "\tGrouping                      \t" + groupTwo);
}

// A file that cannot be opened is reported, not passed over as written.
TEST_F(ExportConfigSummaryTest, AFileThatCannotBeWrittenIsReported)
{
    CurrentSlotIndex = 2;
    InstrumentSlots[2].seriesCode = SeriesKzb68;
    SlotConfigs[2] = &Kzb68xxConfigs[2];
    // A name in a folder that does not exist, and a name that is a folder.
    const std::string folder = path_ + ".folder";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    for (const std::string& target : {path_ + ".missing\\summary.txt", folder}) {
        SCOPED_TRACE(target);
        SetFileDialogHook([&](OPENFILENAMEA& ofn, bool) {
            strcpy(ofn.lpstrFile, target.c_str());
            return true;
        });
        // A new recorder for each target, so that one box is expected each time.
        MessageBoxRecorder boxes;
        ExportConfigSummary(nullptr);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "Unable to export config to that file");
        EXPECT_EQ(boxes.shown[0].caption, "Error");
    }
    // TearDown deletes only the file at path_, so the folder is removed here.
    RemoveDirectoryA(folder.c_str());
}

TEST_F(ExportConfigSummaryTest, CancelWritesNothing)
{
    // False stands for a dialog closed with Cancel.
    SetFileDialogHook([](OPENFILENAMEA&, bool) { return false; });
    ExportConfigSummary(nullptr);
    EXPECT_EQ(GetFileAttributesA(path_.c_str()), INVALID_FILE_ATTRIBUTES);
}
}  // namespace

// The harmonics view's texts: list headings and cells, the harmonics CSV
// file, the inter-harmonics files, the computation of each series and the
// enabling of the view's controls.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "base/control_ids.h"
#include "config/instrument_config.h"
#include "base/strings.h"
#include "logging/run_state.h"
#include "support/test_env.h"
#include "views/harmonics_download.h"
#include "views/harmonics_view.h"

namespace {

using C = HarmonicsComputation;

// A record of three harmonics at 50 Hz whose block k, harmonic h holds
// value 100 k + h, ratio 10 h + k / 10, and the given distortion figures.
HarmonicsRecord SmallRecord()
{
    // Cleared and refilled on every call and returned by value, so a test may change its copy. In
    // block 6, harmonic 3 has value 603, ratio 30.6, ratioMax 31.6 and valuePeak -1206.
    static HarmonicsRecord record;
    std::memset(&record, 0, sizeof record);
    record.harmonicCount = 3;
    record.frequency = 50.0;
    for (int k = 0; k < kFilledHarmonicBlocks; ++k) {
        for (int h = 1; h <= 3; ++h) {
            HarmonicEntry& e = record.blocks[k].entries[h - 1];
            e.value = static_cast<float>(100 * k + h);
            e.ratio = static_cast<float>(10 * h + k / 10.0);
            // The held figures differ from the current ones, and the peak also in sign, so a cell
            // that reads the wrong field shows a different text.
            e.ratioMax = e.ratio + 1;
            e.valuePeak = -e.value * 2;
        }
        // Differs from block to block, while thdMax is the same in all, so a distortion figure
        // taken from the wrong block shows up only outside the peak mode.
        record.blocks[k].thd = 1.5 + k;
        record.blocks[k].thdMax = 9.25;
    }
    return record;
}

// Only the time of day is filled in and the date stays zero, which suffices because the expected
// rows show just the time: 12:00:01.250 by default.
SYSTEMTIME Noon(int second = 1, int ms = 250)
{
    SYSTEMTIME t{};
    t.wHour = 12;
    t.wSecond = static_cast<WORD>(second);
    t.wMilliseconds = static_cast<WORD>(ms);
    return t;
}

// Only text ended by a line feed counts: "a\nb" gives just "a". Empty lines are kept, so the blank
// line that closes a pass can be checked.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// Each field must be closed by the separator: "a;b;" gives two fields and leaves start at 4, the
// line's size, whereas "a;b" leaves it at 2 and fails the expectation.
std::vector<std::string> Fields(const std::string& line, char separator)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t end; (end = line.find(separator, start)) != std::string::npos; start = end + 1)
        fields.push_back(line.substr(start, end - start));
    EXPECT_EQ(start, line.size()) << "every field, the last included, ends with the separator: " << line;
    return fields;
}

}  // namespace

// Two leading columns and seven blocks of value and ratio make 2 + 7 * 2 = 16; a distortion column
// for each block makes 2 + 7 * 3 = 23. Column 4 is therefore either the next block's value or the
// first block's distortion.
TEST(HarmonicsList, HeadingsFollowTheComputation)
{
    struct Case {
        C computation;
        size_t count;
        const char* third;    // heading of column 3 (phase 1 voltage ratio)
        const char* fourth;   // column 4
        const char* last;
    } cases[] = {
        {C::Other, 16, "PH1 V %", "PH1 A", "NEU A %"},
        {C::DifferenceThd, 23, "PH1 V %", "THD 1 V %", "THD NEU A %"},
        {C::HarmonicFactor, 23, "PH1 V %", "HVF 1 V %", "HVF NEU A %"},
        {C::PhaseAngle, 16, "PH1 V \xB0", "PH1 A", "NEU A \xB0"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> headings = HarmonicListHeadings(c.computation);
        ASSERT_EQ(headings.size(), c.count);
        EXPECT_EQ(headings[0], "Harmonic");
        EXPECT_EQ(headings[1], "Frequency");
        EXPECT_EQ(headings[2], "PH1 V");
        EXPECT_EQ(headings[3], c.third);
        EXPECT_EQ(headings[4], c.fourth);
        EXPECT_EQ(headings.back(), c.last);
    }
}

// Without distortion, block k has its value in column 2 + 2k and its ratio in 3 + 2k, so the
// neutral, k = 6, is in 14 and 15. With distortion the step is 3 and the figure is in 4 + 3k,
// which puts the neutral's in column 22. Rows count from 0: row 1 is harmonic 2, at 2 * 50 = 100
// Hz.
TEST(HarmonicsList, CellsOfBothLayoutsAndOfThePeakMode)
{
    const HarmonicsRecord record = SmallRecord();
    struct Case {
        C computation;
        bool peak;
        int row, column;
        const char* text;
    } cases[] = {
        {C::Other, false, 1, 0, "2"},
        {C::Other, false, 1, 1, "100.00 Hz"},
        {C::Other, false, 0, 2, "1.0000 V"},          // phase 1 voltage
        {C::Other, false, 0, 3, "10.0%"},
        {C::Other, false, 2, 15, "30.6%"},            // neutral ratio, harmonic 3
        {C::Other, false, 2, 14, "603.00 A"},       // neutral value
        {C::Other, true, 0, 2, "-2.0000 V"},          // held peak keeps its sign
        {C::Other, true, 0, 3, "11.0%"},
        {C::PhaseAngle, false, 0, 5, "10.100\xB0"},   // phase 1 current ratio as an angle
        {C::DifferenceThd, false, 0, 2, "1.0000 V"},
        {C::DifferenceThd, false, 0, 3, "10.0%"},
        {C::DifferenceThd, false, 0, 4, "1.500%"},    // distortion only in row 0
        {C::DifferenceThd, false, 1, 4, " - "},
        {C::DifferenceThd, true, 0, 22, "9.250%"},
        {C::DifferenceThd, false, 0, 5, "101.00 A"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HarmonicCellText(record, c.row, c.column, c.peak, c.computation), c.text)
            << "row " << c.row << " column " << c.column;
    }
    // Column 22 is the last of this layout, so 23 is the first index outside it and yields an
    // empty text.
    EXPECT_EQ(HarmonicCellText(record, 0, 23, false, C::DifferenceThd), "") << "no column past the neutral";
}

TEST(HarmonicsCsv, StandardRowsInBothNumberFormats)
{
    HarmonicsRecord record = SmallRecord();
    // The nearest float to this number prints as 230.123459 with six decimals, hence the different
    // digits expected below.
    record.blocks[0].entries[0].value = 230.123456f;
    record.blocks[0].entries[0].ratio = 100.0f;

    // The flag after the computation selects semicolons with decimal commas, the last argument the
    // time-based layout. rfind from position 0 tests that the text starts with the expected row.
    const std::string european = HarmonicsCsvRows(record, {C::Other, true}, Noon(), false);
    EXPECT_EQ(european.rfind("12:00:01.250;1;50,00000;230,123459;100,0;", 0), 0u) << european;

    const std::string plain = HarmonicsCsvRows(record, {C::DifferenceThd, false}, Noon(), false);
    const std::vector<std::string> lines = Lines(plain);
    ASSERT_EQ(lines.size(), 4u) << "three harmonics and the empty line that ends the pass";
    EXPECT_EQ(lines[3], "");
    const std::vector<std::string> first = Fields(lines[0], ',');
    // Time, harmonic and frequency, then value, ratio and distortion for each of seven blocks: 24
    // fields. Index 5 is thus the first block's distortion, a figure in harmonic 1's row and a
    // dash in the later ones.
    ASSERT_EQ(first.size(), 3u + 7 * 3);
    EXPECT_EQ(first[5], "1.500") << "harmonic 1 carries the distortion";
    const std::vector<std::string> second = Fields(lines[1], ',');
    EXPECT_EQ(second[1], "2");
    EXPECT_EQ(second[2], "100.00000");
    EXPECT_EQ(second[5], "-");

    const std::string angles = HarmonicsCsvRows(record, {C::PhaseAngle, false}, Noon(), false);
    EXPECT_EQ(Fields(Lines(angles)[0], ',')[4], "100.00") << "ratios of phase angles keep two decimals";

    // With no harmonics there are no rows, but the line that ends the pass is still written.
    HarmonicsRecord empty{};
    EXPECT_EQ(HarmonicsCsvRows(empty, {C::Other, false}, Noon(), false), "\n");
}

TEST(HarmonicsCsv, HeadingsOfTheStandardAndTimeBasedLayouts)
{
    // The second argument picks the layout: 0 gives the standard headings, 3 the time-based ones
    // for three harmonics.
    const std::vector<std::string> standard =
        Fields(Lines(HarmonicsCsvHeading({C::DifferenceThd, false}, 0))[0], ',');
    ASSERT_EQ(standard.size(), 3u + 21);
    EXPECT_EQ(standard[0], "Time");
    EXPECT_EQ(standard[1], "Harmonic");
    EXPECT_EQ(standard[5], "THD 1 V %");

    const std::vector<std::string> timed = Fields(Lines(HarmonicsCsvHeading({C::DifferenceThd, true}, 3))[0], ';');
    // Each harmonic takes a frequency and seven value and ratio pairs, 15 fields; three harmonics
    // and the time make 1 + 3 * 15 = 46.
    ASSERT_EQ(timed.size(), 1u + 45) << "no distortion headings in the time-based layout";
    EXPECT_EQ(timed[0], "Time");
    EXPECT_EQ(timed[1], "H1 Frequency");
    EXPECT_EQ(timed[2], "H1 PH1 V");
    EXPECT_EQ(timed.back(), "H3 NEU A %");

    HarmonicsRecord record = SmallRecord();
    // A time-based pass is a single row with all its harmonics side by side. Separators differ
    // between this row and the heading above, but the field counts must agree, or figures would
    // stand under the wrong headings.
    const std::vector<std::string> row = Fields(Lines(HarmonicsCsvRows(record, {C::DifferenceThd, false}, Noon(), true))[0], ',');
    EXPECT_EQ(row.size(), timed.size()) << "a time-based row has a field under every heading";
}

// printf's %E guarantees only two exponent digits, so 50.0 could come out as 5.00000000E+01. The
// text needs three for small exponents and must not gain a fourth at 1e-300.
TEST(InterHarmonicsFiles, NumbersCarryThreeExponentDigits)
{
    EXPECT_EQ(FormatInterHarmonicNumber(50.0), "5.00000000E+001");
    EXPECT_EQ(FormatInterHarmonicNumber(-0.00125), "-1.25000000E-003");
    EXPECT_EQ(FormatInterHarmonicNumber(0.0), "0.00000000E+000");
    EXPECT_EQ(FormatInterHarmonicNumber(1e-300), "1.00000000E-300");
}

TEST(InterHarmonicsFiles, SevenThousandFiveHundredLinesWhateverTheSweepLength)
{
    // The blocks are global and may hold another test's figures, so they are zeroed before the
    // three known values go in.
    std::memset(InterHarmonicsBlocks, 0, sizeof InterHarmonicsBlocks);
    InterHarmonicsBlocks[0][0] = 1.5;
    InterHarmonicsBlocks[5][1] = 2.0;
    InterHarmonicsBlocks[6][0] = 7.0;  // the neutral is not written
    const std::string folder = MakeTempFolder("interharm");
    const std::string temp = folder + "TandrelInterHarmonics.DAT";
    const std::string csv = folder + "sweep.csv";
    WriteInterHarmonicsFiles(temp.c_str(), csv.c_str(), 0.5);

    std::ifstream dat(temp);
    std::vector<std::string> lines;
    for (std::string line; std::getline(dat, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 7500u);
    EXPECT_EQ(lines[0], "1,5.00000000E-001,1.50000000E+000,0.00000000E+000,0.00000000E+000,0.00000000E+000,"
                        "0.00000000E+000,0.00000000E+000,0.00000000E+000");
    EXPECT_EQ(lines[1].substr(lines[1].size() - 31), "2.00000000E+000,0.00000000E+000");
    // A line's frequency is its number times the given step: 7500 * 0.5 = 3750. The lines run to
    // 7500 even where the blocks hold only zeros.
    EXPECT_EQ(lines[7499].substr(0, 21), "7500,3.75000000E+003,");

    std::ifstream sweep(csv);
    std::string heading, first;
    std::getline(sweep, heading);
    std::getline(sweep, first);
    EXPECT_EQ(heading, "Harmonic, Frequency, Inter Harmonic Voltage Ph1, Inter Harmonic Current Ph1, Inter Harmonic "
                       "Voltage Ph2, Inter Harmonic Current Ph2, Inter Harmonic Voltage Ph3, Inter Harmonic Current Ph3");
    // The CSV row ends after six figures, matching its six voltage and current headings; the
    // seventh figure of the DAT line is left out.
    EXPECT_EQ(first, "1,5.00000000E-001,1.50000000E+000,0.00000000E+000,0.00000000E+000,0.00000000E+000,"
                     "0.00000000E+000,0.00000000E+000");
}

TEST(InterHarmonicsFiles, AFailedSweepWritesNothing)
{
    const std::string folder = MakeTempFolder("interharmfail");
    const std::string temp = folder + "TandrelInterHarmonics.DAT";
    CopyBounded(InterHarmonicsTempPath, temp.c_str());
    HarmonicsCsvPath[0] = '\0';
    HWND window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
    // The last argument is the outcome the worker posts: 0 for a failed sweep, 1 for one that was
    // read. The failure has to come first, since the file's absence proves nothing once the second
    // call has written it.
    HandleHarmonicsViewCommand(kInterHarmonicsEndCommand, window, WM_COMMAND, kInterHarmonicsEndCommand, 0);
    EXPECT_EQ(GetFileAttributesA(temp.c_str()), INVALID_FILE_ATTRIBUTES);
    HandleHarmonicsViewCommand(kInterHarmonicsEndCommand, window, WM_COMMAND, kInterHarmonicsEndCommand, 1);
    EXPECT_NE(GetFileAttributesA(temp.c_str()), INVALID_FILE_ATTRIBUTES);
    DestroyWindow(window);
    InterHarmonicsTempPath[0] = '\0';
}

// The same number means different things by series: the harmonic factor is 9 on a KZB68 but 8 on a
// KZB64. Sweep and kind are also decided separately: with application 8 a KZB68 sweeps at
// computation 0 and is still classified as DifferenceThd, while a KZB65 with the same settings
// does not sweep.
TEST(HarmonicsComputationOfEachSeries, SweepPassOrDistortionByWhatTheSeriesCallsTheValue)
{
    static kzb_cfg_68xx kzb68;
    static kzb_cfg_65xx kzb65;
    static kzb_cfg_64xx kzb64;
    static kzb_cfg_62xx kzb62;
    static kzb_cfg_61xx kzb61;
    struct Case {
        instrument_config* config;
        const char* name;
        int computation;
        int application;
        bool sweep;
        C kind;
    } cases[] = {
        {&kzb68, "KZB68", 7, 0, true, C::InterharmonicSweep},
        {&kzb65, "KZB65", 7, 0, true, C::InterharmonicSweep},
        {&kzb64, "KZB64", 7, 0, false, C::Other},  // "Harmonic RMS"
        {&kzb62, "KZB62", 7, 0, false, C::Other},  // no such computation
        {&kzb68, "KZB68", 0, 8, true, C::DifferenceThd},   // "Aircraft GNE729"
        {&kzb65, "KZB65", 0, 8, false, C::DifferenceThd},
        {&kzb61, "KZB61", 6, 8, false, C::PhaseAngle},
        {&kzb68, "KZB68", 9, 0, false, C::HarmonicFactor},
        {&kzb64, "KZB64", 8, 0, false, C::HarmonicFactor},
        {&kzb64, "KZB64", 9, 0, false, C::Other},
        {&kzb68, "KZB68", 8, 0, false, C::Other},
    };
    for (const Case& c : cases) {
        // The configuration objects are reused from case to case, so both settings are written
        // every time; otherwise application 8 would linger and turn a later KZB68 case into a
        // sweep.
        c.config->SetValueFromInt(99, &c.computation);
        c.config->SetValueFromInt(70, &c.application);
        EXPECT_EQ(IsInterHarmonicsDownload(*c.config), c.sweep) << c.name << " computation " << c.computation;
        EXPECT_EQ(ClassifyComputation(*c.config), c.kind) << c.name << " computation " << c.computation;
    }
}

// The mode alone picks the bold button: 0 table, 1 peak, 2 graph. A running download keeps start
// and modes usable, so that it can be stopped, but withholds the file controls. Without a
// connection all of these groups are off, though `enabled` stays true.
TEST(HarmonicsControls, EnablingByConnectionAndRun)
{
    struct Case {
        bool enable;
        int runState;
        bool connected;
        int mode;
        bool chart, startAndModes, files, chartControls;
        int bold;
    } cases[] = {
        {true, RunIdle, true, 2, true, true, true, true, kHarmonicsGraphButton},
        {true, RunHarmonicsDownload, true, 0, false, true, false, true, kHarmonicsTableButton},
        {true, RunIdle, false, 1, false, false, false, false, kHarmonicsPeakButton},
    };
    for (const Case& c : cases) {
        const HarmonicsControlDecision d = DecideHarmonicsControls(c.enable, c.runState, c.connected, c.mode);
        EXPECT_TRUE(d.enabled);
        EXPECT_EQ(d.chartShown, c.chart);
        EXPECT_EQ(d.startAndModes, c.startAndModes);
        EXPECT_EQ(d.fileControls, c.files);
        EXPECT_EQ(d.chartControls, c.chartControls);
        EXPECT_EQ(d.boldButton, c.bold);
    }
    // Idle and connected, the state that would otherwise allow everything, so the false result can
    // only come from the first argument.
    const HarmonicsControlDecision off = DecideHarmonicsControls(false, RunIdle, true, 1);
    EXPECT_FALSE(off.enabled);
    EXPECT_FALSE(off.chartShown);
}

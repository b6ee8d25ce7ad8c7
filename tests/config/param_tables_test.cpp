// The five series tables: what each class defines, with which kind, range
// and option texts, and the display names of the five blocks.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "config/instrument_config.h"
#include "config/param_tables.h"

namespace {

// Builds one configuration of the class asked for and hands it back through the base type, so the
// tests can run the same checks on all five series. Each call constructs a new object owned by the
// caller, so changes made to one cannot leak into the next check.
std::unique_ptr<instrument_config> MakeConfig(ConfigClass configClass)
{
    switch (configClass) {
    case ConfigKzb61: return std::make_unique<kzb_cfg_61xx>();
    case ConfigKzb62: return std::make_unique<kzb_cfg_62xx>();
    case ConfigKzb65: return std::make_unique<kzb_cfg_65xx>();
    case ConfigKzb68: return std::make_unique<kzb_cfg_68xx>();
    case ConfigKzb64: return std::make_unique<kzb_cfg_64xx>();
    }
    // Reached only when the value matches none of the five enumerators. The callers dereference
    // the result without a test, so a new class needs its own case above before it is used in a
    // table here.
    return nullptr;
}

// Supplies the class name for the trace messages, so that a failure inside a loop over several
// classes says which one it came from.
const char* ClassName(ConfigClass configClass)
{
    // Indexed directly by the enumerator, so the order must follow the numeric values of
    // ConfigClass: 61, 62, 65, 68 and then 64, not ascending by series. There is no bounds check;
    // a sixth class needs a sixth entry.
    static const char* const names[] = {"kzb_cfg_61xx", "kzb_cfg_62xx", "kzb_cfg_65xx", "kzb_cfg_68xx",
                                        "kzb_cfg_64xx"};
    return names[configClass];
}

// Expands pairs of first and last id, both inclusive, into a set. A last of 0 means a single id:
// {32, 35} gives 32, 33, 34 and 35, while {12, 0} gives just 12. Overlapping pairs do no harm,
// because the set keeps one copy of each id.
std::set<int> Ids(std::initializer_list<std::pair<int, int>> ranges)
{
    std::set<int> ids;
    for (auto [first, last] : ranges)
        for (int id = first; id <= (last ? last : first); ++id) ids.insert(id);
    return ids;
}

// Expected totals for one class. The figures depend on each other: defined is integers plus texts,
// and texts is the size of textIds. For KZB68 that is 110 + 47 = 157, with 47 ids listed. Adding
// or dropping a parameter therefore means changing several fields of its row together.
struct ClassCounts {
    ConfigClass configClass;
    int defined;
    int integers;
    int texts;
    // The exact ids of the text parameters. The count alone would not notice one id turning to
    // text while another turned to integer.
    std::set<int> textIds;
    // Ids that have a full record although their display name is "Unused". They are listed so that
    // the mismatch between the two tables is pinned down and a further one makes the test fail.
    std::set<int> definedUnused;
};

// Built on the first call and kept for the rest of the run, so the returned reference stays valid.
// Each row carries its own class, so the row order is free and need not follow the enumerator
// order.
const std::vector<ClassCounts>& CountTable()
{
    static const std::vector<ClassCounts> table = {
        {ConfigKzb68, 157, 110, 47,
         Ids({{12, 0},   {32, 35},   {37, 0},   {39, 0},   {48, 0},   {59, 0},   {68, 0},   {69, 0},
              {85, 87},  {95, 97},   {100, 104}, {106, 0}, {107, 0},  {126, 0},  {127, 0},  {130, 0},
              {132, 0},  {133, 0},   {139, 0},  {141, 0},  {147, 0},  {148, 0},  {166, 0},  {175, 0},
              {184, 187}, {189, 0},  {191, 0},  {208, 211}, {213, 0}, {215, 0}}),
         {}},
        {ConfigKzb65, 143, 101, 42,
         Ids({{12, 0},   {32, 35},   {37, 0},   {39, 0},   {48, 0},   {59, 0},   {68, 0},   {69, 0},
              {85, 87},  {95, 97},   {100, 104}, {106, 0}, {107, 0},  {130, 0},  {132, 0},  {133, 0},
              {139, 0},  {147, 0},   {148, 0},  {184, 187}, {189, 0}, {191, 0},  {208, 211}, {213, 0},
              {215, 0}}),
         {}},
        {ConfigKzb62, 114, 82, 32,
         Ids({{12, 0}, {32, 35}, {48, 0}, {59, 0}, {69, 0}, {85, 87}, {95, 0}, {96, 0}, {100, 103}, {106, 0},
              {107, 0}, {130, 0}, {132, 0}, {133, 0}, {139, 0}, {148, 0}, {184, 187}, {208, 211}}),
         {190, 214}},
        {ConfigKzb61, 127, 93, 34,
         Ids({{12, 0}, {32, 35}, {37, 0}, {48, 0}, {59, 0}, {69, 0}, {85, 0}, {86, 0}, {95, 0}, {96, 0},
              {100, 104}, {106, 0}, {107, 0}, {130, 0}, {132, 0}, {133, 0}, {139, 0}, {184, 187}, {189, 0},
              {208, 211}, {213, 0}}),
         {84, 98}},
        {ConfigKzb64, 136, 101, 35,
         Ids({{12, 0}, {32, 35}, {37, 0}, {48, 0}, {59, 0}, {69, 0}, {85, 87}, {95, 0}, {96, 0}, {100, 104},
              {106, 0}, {107, 0}, {130, 0}, {132, 0}, {133, 0}, {139, 0}, {184, 187}, {189, 0}, {208, 211},
              {213, 0}}),
         {98, 112}},
    };
    return table;
}

// Walks every id of each class, tallies what it finds, and compares the tallies with the expected
// row after the scan. Checks on a single record report their id; the totals then catch parameters
// that are missing or surplus.
TEST(ParamTables, EachClassDefinesItsParametersWithTheirKinds)
{
    for (const ClassCounts& expected : CountTable()) {
        SCOPED_TRACE(ClassName(expected.configClass));
        auto config = MakeConfig(expected.configClass);
        const char* const* names = ParamNameBlock(expected.configClass);
        int defined = 0, integers = 0, texts = 0;
        std::set<int> textIds, definedUnused;
        // Covers the 256 ids that a name block has entries for, so names[id] stays inside the
        // block of this class.
        for (int id = 0; id < 256; ++id) {
            const ConfigParameter& record = *config->GetParameter(id);
            // An index of 0 is the mark of an undefined number. Such a number must read "Unused",
            // but the reverse does not hold: a defined record may carry that name too, which is
            // what definedUnused collects.
            if (record.index == 0) {
                EXPECT_STREQ(names[id], "Unused") << "id " << id;
                continue;
            }
            // A defined record repeats its own id, so an entry stored in the wrong slot shows up
            // here.
            EXPECT_EQ(record.index, id);
            EXPECT_GE(id, 1);
            EXPECT_LE(id, 219);
            ++defined;
            // Integer parameters are choices from a list: they must have at least one option, a
            // minimum of 0 and a starting value of 0. Text parameters are the opposite, with no
            // options and an empty starting text.
            if (record.kind == ParamInteger) {
                ++integers;
                EXPECT_FALSE(record.options.empty()) << "id " << id;
                EXPECT_EQ(record.minimum, 0) << "id " << id;
                EXPECT_EQ(record.value, 0) << "id " << id;
            } else {
                // There are just two kinds allowed for a defined record. A third one ends the
                // whole test at this point, so the classes later in the table are not checked in
                // that run.
                ASSERT_EQ(record.kind, ParamText) << "id " << id;
                ++texts;
                textIds.insert(id);
                EXPECT_TRUE(record.options.empty());
                EXPECT_STREQ(record.text, "");
            }
            // Compares the characters, not the pointers, since equal literals need not share an
            // address.
            if (std::string(names[id]) == "Unused") definedUnused.insert(id);
        }
        EXPECT_EQ(defined, expected.defined);
        EXPECT_EQ(integers, expected.integers);
        EXPECT_EQ(texts, expected.texts);
        EXPECT_EQ(textIds, expected.textIds);
        EXPECT_EQ(definedUnused, expected.definedUnused);
        // The upper range of ids, 500 to 755, must hold no defined parameter in a newly built
        // configuration. It has no part in the totals above.
        for (int id = 500; id < 756; ++id) EXPECT_EQ(config->GetParameter(id)->index, 0) << "id " << id;
    }
}

// One expected record, written out in full. The kind, the limits and the option list are stated
// separately because none can be derived from the others.
struct SpotCheck {
    ConfigClass configClass;
    int id;
    const char* name;
    // Selects the expected kind: true for ParamText, false for ParamInteger.
    bool text;
    int minimum;
    // Not the option count less one. KZB68 id 122 has a maximum of 12 but only 5 options, whereas
    // id 23 has a maximum of 2 and 3 options, so both numbers must be given for each row.
    int maximum;
    int optionCount;
    // Null in text rows, along with lastOption. An optionCount of 0 keeps the test from comparing
    // against either pointer.
    const char* firstOption;
    const char* lastOption;
};

// Straight from the series' descriptions; text rows have no options.
const SpotCheck kSpotChecks[] = {
    {ConfigKzb68, 1, "Mode", false, 0, 9, 9, "RMS Voltmeter", "Flickermeter"},
    {ConfigKzb68, 6, "Phase Convention", false, 0, 2, 3, "-180\xB0 to +180\xB0", "0\xB0 to +360\xB0"},
    {ConfigKzb68, 12, "Window", true, -99, -99, 0, nullptr, nullptr},
    {ConfigKzb68, 23, "Time Reference", false, 0, 2, 3, "Phase 1", "Phase 3"},
    {ConfigKzb68, 38, "Frequency Reference", false, 0, 3, 4, "Voltage", "AC Line"},
    {ConfigKzb68, 80, "Temperature", false, 0, 2, 3, "Disabled", "\xB0" "F"},
    {ConfigKzb68, 100, "Harmonic", true, 2, 7500, 0, nullptr, nullptr},
    {ConfigKzb68, 122, "Device", false, 0, 12, 5, "None", "VLO20-12 Analogue I/O"},
    {ConfigKzb68, 126, "T Short", true, 0, 255, 0, nullptr, nullptr},
    {ConfigKzb68, 127, "T Long", true, 0, 1008, 0, nullptr, nullptr},
    {ConfigKzb68, 128, "Switch Phase Offset", false, 0, 7, 8, "0\xB0", "315\xB0"},
    {ConfigKzb68, 172, "Mode", false, 0, 1, 2, "IEC61000-3-2 (harmonics)", "IEC61000-3-3 (flicker)"},
    {ConfigKzb68, 181, "Current Autoranging", false, 0, 2, 3, "Full Autorange", "Manual"},
    {ConfigKzb68, 184, "Voltage Scale Factor", true, -99, -99, 0, nullptr, nullptr},
    {ConfigKzb68, 190, "Phase 2 Reference", false, 0, 1, 2, "Voltage", "Current"},
    {ConfigKzb68, 203, "Current Minimum Range", false, 0, 9, 8, "100mA", "300A"},
    {ConfigKzb68, 208, "Voltage Scale factor", true, -99, -99, 0, nullptr, nullptr},
    {ConfigKzb68, 214, "Phase 3 Reference", false, 0, 1, 2, "Voltage", "Current"},
    {ConfigKzb68, 215, "DC Offset", true, -99, -99, 0, nullptr, nullptr},
    {ConfigKzb68, 219, "VLO Adjust", false, 0, 3, 4, "None", "-8v"},

    {ConfigKzb65, 1, "Mode", false, 0, 7, 7, "RMS Voltmeter", "Oscilloscope"},
    {ConfigKzb65, 23, "Time Reference", false, 0, 2, 3, "Phase 1", "Phase 3"},
    {ConfigKzb65, 52, "Frequency Filtering", false, 0, 1, 2, "Off", "On"},
    {ConfigKzb65, 70, "Mode", false, 0, 7, 7, "Normal", "Calibration"},
    {ConfigKzb65, 84, "Torque Speed", false, 0, 4, 5, "Disabled", "Pulsed"},
    {ConfigKzb65, 97, "Voltage Rating", true, -99, -99, 0, nullptr, nullptr},
    {ConfigKzb65, 143, "Probe Compensation", false, 0, 5, 3, "Normal", "-3.857us"},
    {ConfigKzb65, 185, "Current Scale Factor", true, -99, -99, 0, nullptr, nullptr},
    {ConfigKzb65, 202, "Voltage Minimum Range", false, 0, 9, 9, "300mV", "3kV"},
    {ConfigKzb65, 209, "Scale factor", true, -99, -99, 0, nullptr, nullptr},
    {ConfigKzb65, 218, "Crest Factor", false, 0, 2, 3, "Auto", "Including DC"},

    {ConfigKzb62, 3, "Master/Slave", false, 0, 4, 4, "Disabled", "sSlave"},
    {ConfigKzb62, 13, "Speed", false, 0, 4, 5, "Very Slow", "Window"},
    {ConfigKzb62, 39, "Frequency Reference", false, 0, 2, 3, "Phase 1", "Phase 3"},
    {ConfigKzb62, 40, "Frequency Reference", false, 0, 3, 4, "Voltage", "AC Line"},
    {ConfigKzb62, 60, "Highspeed", false, 0, 1, 2, "Disabled", "Enabled"},
    {ConfigKzb62, 82, "Wiring", false, 0, 6, 7, "Single Phase 1", "3 Phase 2 Wattmeter + Phase 3"},
    {ConfigKzb62, 94, "Range Lock across phases", false, 0, 1, 2, "Disabled", "Enabled"},
    {ConfigKzb62, 122, "Device", false, 0, 8, 2, "None", "HWNX Inrush Switch"},
    {ConfigKzb62, 138, "Model", false, 0, 1, 2, "Series", "Parallel"},
    {ConfigKzb62, 179, "Current Minimum Range", false, 0, 8, 7, "300mA", "300A"},
    {ConfigKzb62, 190, "Unused", false, 0, 1, 2, "Voltage", "Current"},
    {ConfigKzb62, 211, "Current Shunt", true, -99, -99, 0, nullptr, nullptr},

    {ConfigKzb61, 24, "Voltage Input", false, 0, 4, 3, "Internal", "Internal x10"},
    {ConfigKzb61, 38, "Frequency Reference", false, 0, 1, 2, "Voltage", "Current"},
    {ConfigKzb61, 50, "Prog 1-4 Direct Download", false, 0, 1, 2, "Disabled", "Enabled"},
    {ConfigKzb61, 70, "Mode", false, 0, 9, 5, "Normal", "Calibration"},
    {ConfigKzb61, 82, "Wiring", false, 0, 7, 8, "Single Phase 1", "Single Phase 1 + Phase 2"},
    {ConfigKzb61, 84, "Unused", false, 0, 4, 5, "Disabled", "Pulsed"},
    {ConfigKzb61, 93, "Efficiency", false, 0, 8, 5, "Disabled", "Sum / Phase 3"},
    {ConfigKzb61, 98, "Unused", false, 0, 1, 2, "Harmonic Analyzer", "Fluctuating Harmonics"},
    {ConfigKzb61, 130, "AC Line", true, -99, -99, 0, nullptr, nullptr},
    {ConfigKzb61, 141, "Penultimate Line", false, 0, 8, 9, "Disabled", "\xF0" "W"},
    {ConfigKzb61, 143, "Last Line", false, 0, 3, 4, "Disabled", "Maths Functions"},
    {ConfigKzb61, 190, "Phase 2 Reference", false, 0, 1, 2, "Voltage", "Current"},
    {ConfigKzb61, 201, "Current Input", false, 0, 4, 3, "Internal", "Internal x10"},
    {ConfigKzb61, 213, "Bandwidth", true, -99, -99, 0, nullptr, nullptr},

    {ConfigKzb64, 22, "Independent Range", false, 0, 1, 2, "Disabled", "Enabled"},
    {ConfigKzb64, 23, "Grouping", false, 0, 5, 4, "1+2+3 : 4+5+6", "1+2+3+4+5+6"},
    {ConfigKzb64, 26, "Voltage Minimum Range", false, 0, 10, 10, "100mV", "3kV"},
    {ConfigKzb64, 71, "Frequency Filter", false, 0, 8, 7, "4kHz", "16kHz"},
    {ConfigKzb64, 86, "Scale Factor 2", true, -99, -99, 0, nullptr, nullptr},
    {ConfigKzb64, 87, "Scale Factor 2", true, -99, -99, 0, nullptr, nullptr},
    {ConfigKzb64, 99, "Computation", false, 0, 9, 9, "Difference THD", "Harmonic Factor"},
    {ConfigKzb64, 112, "Unused", false, 0, 2, 3, "Phase 1", "Phase 3"},
    {ConfigKzb64, 122, "Device", false, 0, 13, 6, "None", "VLO20-16 Analogue I/O"},
    {ConfigKzb64, 142, "Last Line", false, 0, 9, 10, "Disabled", "Mechanical"},
    {ConfigKzb64, 177, "Current Input", false, 0, 3, 2, "Internal", "External Shunt"},
    {ConfigKzb64, 179, "Current Minimum Range", false, 0, 10, 9, "30mA", "300A"},
    {ConfigKzb64, 207, "Bandwidth", false, 0, 1, 2, "Wide (dc - 1MHz)", "Low (dc - 200kHz)"},
    {ConfigKzb64, 214, "Phase 3 Reference", false, 0, 1, 2, "Voltage", "Current"},
};

// Looks up each row in a configuration of its own and compares the display name, kind, limits,
// option count and the two end options. Options in the middle of a list are not compared, so a
// change there passes as long as the count stays the same.
TEST(ParamTables, SpotChecksAcrossTheIdRange)
{
    for (const SpotCheck& check : kSpotChecks) {
        SCOPED_TRACE(std::string(ClassName(check.configClass)) + " id " + std::to_string(check.id));
        auto config = MakeConfig(check.configClass);
        // The reference points at a record reached through config, so config has to outlive it;
        // both last for one pass of the loop.
        const ConfigParameter& record = *config->GetParameter(check.id);
        EXPECT_STREQ(ParamNameBlock(check.configClass)[check.id], check.name);
        EXPECT_EQ(record.index, check.id);
        EXPECT_EQ(record.kind, check.text ? ParamText : ParamInteger);
        EXPECT_EQ(record.minimum, check.minimum);
        EXPECT_EQ(record.maximum, check.maximum);
        // Must stop the test on a mismatch, not just report it: front() and back() below are
        // undefined on an empty list, which is what a missing parameter would give.
        ASSERT_EQ(static_cast<int>(record.options.size()), check.optionCount);
        if (check.optionCount) {
            EXPECT_STREQ(record.options.front(), check.firstOption);
            EXPECT_STREQ(record.options.back(), check.lastOption);
        }
    }
}

// A class and an id that must have no definition there. The same id may well be defined in another
// class: 98 is undefined for KZB65 but defined for KZB61.
struct UndefinedCheck {
    ConfigClass configClass;
    int id;
};

// Numbers of the KZB68 table that a series drops, and the KZB68 table's own gaps.
const UndefinedCheck kUndefined[] = {
    {ConfigKzb68, 0},   {ConfigKzb68, 2},   {ConfigKzb68, 94},  {ConfigKzb68, 220}, {ConfigKzb65, 98},
    {ConfigKzb65, 141}, {ConfigKzb65, 175}, {ConfigKzb62, 23},  {ConfigKzb62, 38},  {ConfigKzb62, 191},
    {ConfigKzb62, 215}, {ConfigKzb62, 219}, {ConfigKzb61, 3},   {ConfigKzb61, 87},  {ConfigKzb61, 183},
    {ConfigKzb61, 207}, {ConfigKzb64, 3},   {ConfigKzb64, 39},  {ConfigKzb64, 191}, {ConfigKzb64, 197},
};

// An undefined number looks different depending on the class, so both empty states are fixed here.
// The features they share are an index of 0, no options, a modified mark of 0 and the name
// "Unused".
TEST(ParamTables, UndefinedNumbersKeepTheirClassEmptyStateAndReadUnused)
{
    for (const UndefinedCheck& check : kUndefined) {
        SCOPED_TRACE(std::string(ClassName(check.configClass)) + " id " + std::to_string(check.id));
        auto config = MakeConfig(check.configClass);
        const ConfigParameter& record = *config->GetParameter(check.id);
        EXPECT_STREQ(ParamNameBlock(check.configClass)[check.id], "Unused");
        EXPECT_EQ(record.index, 0);
        EXPECT_TRUE(record.options.empty());
        EXPECT_EQ(record.modified, 0);
        if (check.configClass == ConfigKzb68) {  // cleared before the table
            EXPECT_EQ(record.kind, ParamNone);
            EXPECT_EQ(record.value, -1);
            EXPECT_EQ(record.minimum, -1.0);
            EXPECT_EQ(record.maximum, -1.0);
        } else {  // as newly constructed
            // The kind is ParamInteger even though nothing is defined, with value and limits all
            // 0. Code that wants to know whether a parameter exists must therefore look at the
            // index, not at the kind.
            EXPECT_EQ(record.kind, ParamInteger);
            EXPECT_EQ(record.value, 0);
            EXPECT_EQ(record.minimum, 0.0);
            EXPECT_EQ(record.maximum, 0.0);
        }
    }
    // The same difference holds at 755, the top of the upper range, so the clearing in KZB68
    // reaches beyond the ids of its table.
    kzb_cfg_68xx kzb68;
    kzb_cfg_65xx kzb65;
    EXPECT_EQ(kzb68.GetParameter(755)->kind, ParamNone);
    EXPECT_EQ(kzb65.GetParameter(755)->kind, ParamInteger);
}

// Compares option texts byte for byte, including the bytes outside ASCII. The degree sign is the
// single byte 0xB0, as in Latin-1; storing these texts as UTF-8 would make it two bytes and fail
// here.
TEST(ParamTables, TextsAreByteExact)
{
    kzb_cfg_68xx kzb68;
    // The option contains a tab between "u" and "p", and the table must keep it. Tidying the text
    // to "up" would break this check.
    EXPECT_STREQ(kzb68.GetParameter(29)->options[1], "Autorange u\x09p");
    // The literal is split because a hex escape takes in every hex digit that follows, and C is
    // one. Written as one piece, "\xB0C" would be a single out-of-range escape. In "\xF0W" below
    // no split is needed, as W is not a hex digit.
    EXPECT_STREQ(kzb68.GetParameter(80)->options[1], "\xB0" "C");
    EXPECT_EQ(std::string(kzb68.GetParameter(6)->options[1]), std::string("0\xB0 to -360\xB0"));
    kzb_cfg_64xx kzb64;
    EXPECT_EQ(std::string(kzb64.GetParameter(141)->options[8]), std::string("\xF0W"));
    // Byte 0 is 0xF0, byte 1 is W and byte 2 ends the string, so the option is exactly two bytes
    // long.
    EXPECT_EQ(kzb64.GetParameter(141)->options[8][2], '\0');
}

// Checks the flat name array by position first, then the lookup from series code to block.
TEST(ParamTables, NameBlocksRunInClassOrderAndFollowTheSeriesCode)
{
    // Five blocks of 256 names each. A name sits at block start plus id, so id 97 of KZB65 is
    // entry 512 + 97 = 609.
    EXPECT_EQ(ParamDisplayNames.size(), 1280u);
    EXPECT_STREQ(ParamDisplayNames[0 + 141], "Penultimate Line");  // KZB61
    EXPECT_STREQ(ParamDisplayNames[256 + 138], "Model");            // KZB62
    EXPECT_STREQ(ParamDisplayNames[512 + 97], "Voltage Rating");    // KZB65
    // The same id as in the line above but with another name, so swapping the KZB65 and KZB68
    // blocks would be noticed.
    EXPECT_STREQ(ParamDisplayNames[768 + 97], "Voltage");           // KZB68
    EXPECT_STREQ(ParamDisplayNames[1024 + 23], "Grouping");         // KZB64
    EXPECT_STREQ(ParamDisplayNames[1024 + 255], "Unused");

    // Several codes may share a block: 1 and 6 both lead to KZB61, 2 and 3 both to KZB62. Codes
    // without a block, such as 0 and 7, must give null.
    const struct {
        uint32_t series;
        // The offset of the block's first entry in the name array, not a block number from 0 to 4.
        int block;  // -1: none
    } cases[] = {{0, -1}, {1, 0}, {2, 256}, {3, 256}, {4, 512}, {5, 768}, {6, 0}, {7, -1}, {16, 1024}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.series);
        // The result is compared by address, so the lookup has to return a pointer into
        // ParamDisplayNames itself; a copy with equal names would not pass.
        const char* const* block = ParamNameBlockForSeries(c.series);
        if (c.block < 0)
            EXPECT_EQ(block, nullptr);
        else
            EXPECT_EQ(block, ParamDisplayNames.data() + c.block);
    }
}

// Ids 26, 178 and 202 start out with nine options each. Replacing the list of one must leave the
// other two alone, which would fail if the group shared a single list.
TEST(ParamTables, MembersOfAPhaseGroupHoldSeparateOptionLists)
{
    kzb_cfg_68xx config;
    config.SetOptions(26, {"only"});
    EXPECT_EQ(config.GetParameter(26)->options.size(), 1u);
    EXPECT_EQ(config.GetParameter(178)->options.size(), 9u);
    EXPECT_EQ(config.GetParameter(202)->options.size(), 9u);
    // Built after the change on purpose: it still gets nine options for id 26, so SetOptions
    // altered that one object and not the source that new configurations are filled from.
    kzb_cfg_68xx other;
    EXPECT_EQ(other.GetParameter(26)->options.size(), 9u);
}

}  // namespace

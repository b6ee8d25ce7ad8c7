// Option positions against the codes the instruments use for them, per
// series class, both ways.
#include <gtest/gtest.h>

#include "config/value_translation.h"

namespace {

// Checks the translation between an option's position in a list and the code an instrument holds
// for it, then two special rules for single settings. Each table row feeds one test, which takes
// the position to the code, the code back to the position, or both, as the row's Way says. One-way
// rows exist because the mapping is not always reversible: two codes can read as one position, or
// two positions write one code. The later tests call their functions directly and share nothing
// with the table.
enum Way { Both, WriteOnly, ReadOnly };

// Position and code swap roles with the direction: one is the input and the other the expected
// result. The other numbers go unchanged into both calls.
struct Case {
    ConfigClass configClass;
    int id;
    // Can change the code by itself: for id 23 on K64, position 1 is code 3 with three phases but
    // code 1 with four.
    int phaseCount;
    // Length of the option list, which can also decide the code: for id 82 on K64, position 1 is
    // code 7 in a list of 2 but code 1 in a list of 8. The harmonic rows pass 0, and there the
    // code is the position plus 2.
    int optionCount;
    int position;
    int code;
    Way way;
};

constexpr ConfigClass K61 = ConfigKzb61, K62 = ConfigKzb62, K65 = ConfigKzb65, K68 = ConfigKzb68,
                      K64 = ConfigKzb64;

// Skipped codes are pinned by the rows on either side, as with K68 id 1, where position 5 gives 5
// and position 6 gives 7. When adding a row marked Both, make sure the code reads back to that
// same position: K68 id 125 reads codes 1 and 2 both as position 1, but writes only 2.
const Case kCases[] = {
    // Mode: code 6 is skipped by every series.
    {K68, 1, 3, 9, 5, 5, Both},
    {K68, 1, 3, 9, 6, 7, Both},
    {K68, 1, 3, 9, 7, 8, Both},
    {K65, 1, 3, 9, 8, 9, Both},
    {K62, 1, 3, 9, 6, 7, Both},
    {K61, 1, 3, 9, 7, 8, Both},
    {K64, 1, 3, 9, 6, 7, Both},
    // Time Reference: dual-screen series only, not on four-phase instruments.
    {K64, 23, 3, 3, 1, 3, Both},
    {K64, 23, 4, 3, 1, 1, Both},
    {K68, 23, 3, 3, 1, 1, Both},
    // Voltage Input of the three phases.
    {K68, 24, 3, 2, 0, 1, Both},
    {K68, 24, 3, 2, 1, 3, Both},
    {K65, 176, 3, 2, 0, 1, Both},
    {K61, 200, 3, 2, 1, 3, Both},
    {K64, 24, 3, 2, 0, 1, Both},
    {K62, 24, 3, 2, 0, 0, Both},
    {K62, 200, 3, 2, 1, 3, Both},
    {K62, 176, 3, 2, 0, 1, ReadOnly},
    // Current Input.
    {K68, 25, 3, 2, 0, 1, Both},
    {K65, 177, 3, 2, 1, 2, Both},
    {K62, 25, 3, 2, 0, 0, Both},
    {K62, 201, 3, 2, 1, 2, Both},
    {K61, 25, 3, 2, 0, 1, Both},
    {K61, 25, 3, 2, 2, 4, Both},
    {K61, 177, 3, 2, 2, 3, ReadOnly},
    {K64, 201, 3, 2, 2, 4, Both},
    {K64, 25, 3, 2, 0, 0, ReadOnly},
    // Minimum ranges: KZB65 only.
    {K65, 26, 3, 9, 0, 1, Both},
    {K65, 179, 3, 8, 2, 3, Both},
    {K65, 203, 3, 8, 7, 8, Both},
    {K68, 26, 3, 9, 3, 3, Both},
    // Datalog.
    {K62, 58, 3, 4, 3, 4, Both},
    {K62, 58, 3, 4, 2, 2, Both},
    {K61, 58, 3, 4, 2, 3, Both},
    {K64, 58, 3, 4, 2, 3, Both},
    {K68, 58, 3, 4, 3, 3, Both},
    // Application mode of the KZB61: code 4 is skipped.
    {K61, 70, 3, 9, 0, 0, Both},
    {K61, 70, 3, 9, 2, 3, Both},
    {K61, 70, 3, 9, 3, 5, Both},
    {K61, 70, 3, 9, 8, 10, Both},
    {K61, 70, 3, 9, 3, 4, ReadOnly},
    {K68, 70, 3, 9, 3, 3, Both},
    // Wiring by phase count, and by the length of the list on the KZB64.
    {K68, 82, 2, 8, 3, 4, Both},
    {K68, 82, 2, 8, 4, 7, Both},
    {K68, 82, 2, 8, 2, 2, Both},
    {K68, 82, 3, 8, 4, 4, Both},
    {K68, 82, 1, 8, 3, 3, WriteOnly},
    {K68, 82, 1, 8, 0, 3, ReadOnly},
    {K65, 82, 2, 8, 4, 7, Both},
    {K65, 82, 1, 8, 0, 7, ReadOnly},
    {K61, 82, 2, 8, 4, 7, Both},
    {K62, 82, 2, 8, 3, 4, Both},
    {K62, 82, 2, 8, 4, 4, WriteOnly},
    {K62, 82, 2, 8, 7, 7, ReadOnly},
    {K62, 82, 1, 8, 0, 2, ReadOnly},
    {K64, 82, 3, 2, 1, 7, Both},
    {K64, 82, 3, 2, 0, 0, Both},
    {K64, 82, 3, 8, 1, 1, Both},
    // Efficiency of the KZB61.
    {K61, 93, 3, 9, 2, 2, Both},
    {K61, 93, 3, 9, 3, 7, Both},
    {K61, 93, 3, 9, 8, 12, Both},
    {K68, 93, 3, 9, 3, 3, Both},
    // Computation of the KZB64.
    {K64, 99, 3, 10, 6, 6, Both},
    {K64, 99, 3, 10, 7, 8, Both},
    {K68, 99, 3, 10, 7, 7, Both},
    // Harmonic numbers.
    {K68, 100, 3, 0, 0, 2, Both},
    {K61, 101, 3, 0, 5, 7, Both},
    {K64, 100, 3, 0, 3, 5, Both},
    // Device.
    {K68, 122, 3, 5, 0, 0, Both},
    {K68, 122, 3, 5, 1, 6, Both},
    {K68, 122, 3, 5, 2, 10, Both},
    {K68, 122, 3, 5, 4, 12, Both},
    {K65, 122, 3, 5, 2, 10, Both},
    {K62, 122, 3, 5, 3, 11, Both},
    {K61, 122, 3, 5, 1, 6, Both},
    {K61, 122, 3, 5, 2, 8, Both},
    {K64, 122, 3, 5, 0, 0, Both},
    {K64, 122, 3, 5, 1, 6, Both},
    {K64, 122, 3, 5, 2, 10, Both},
    {K64, 122, 3, 5, 4, 12, Both},
    // Measurement of the KZB68.
    {K68, 125, 3, 2, 0, 0, Both},
    {K68, 125, 3, 2, 1, 2, Both},
    {K68, 125, 3, 2, 1, 1, ReadOnly},
    {K65, 125, 3, 2, 1, 1, Both},
    // Probe Compensation.
    {K68, 143, 3, 3, 0, 0, Both},
    {K68, 143, 3, 3, 2, 5, Both},
    {K65, 143, 3, 3, 1, 4, Both},
    {K62, 143, 3, 3, 2, 2, Both},
    // Ids without a rule.
    {K68, 3, 3, 3, 2, 2, Both},
    {K64, 219, 3, 4, 3, 3, Both},
};

TEST(ValueTranslation, PositionsAndCodesOfEverySeries)
{
    for (const Case& c : kCases) {
        // All rows share the same two expectations, so this trace is what tells which row failed.
        SCOPED_TRACE(testing::Message() << "class " << c.configClass << " id " << c.id << " phases "
                                        << c.phaseCount << " position " << c.position << " code " << c.code);
        if (c.way != ReadOnly) {
            EXPECT_EQ(PositionToInstrumentCode(c.configClass, c.id, c.position, c.phaseCount, c.optionCount),
                      c.code);
        }
        if (c.way != WriteOnly) {
            EXPECT_EQ(InstrumentCodeToPosition(c.configClass, c.id, c.code, c.phaseCount, c.optionCount),
                      c.position);
        }
    }
}

TEST(ValueTranslation, FrequencyLockAlsoWritesFrequency)
{
    EXPECT_TRUE(FrequencyLockWritesFrequency(ConfigKzb68, 1));
    EXPECT_TRUE(FrequencyLockWritesFrequency(ConfigKzb68, 2));
    EXPECT_FALSE(FrequencyLockWritesFrequency(ConfigKzb68, 0));
    EXPECT_TRUE(FrequencyLockWritesFrequency(ConfigKzb61, 1));
    // Value 2 separates the series: it counts on the KZB68 and KZB64 but not here.
    EXPECT_FALSE(FrequencyLockWritesFrequency(ConfigKzb61, 2));
    EXPECT_TRUE(FrequencyLockWritesFrequency(ConfigKzb64, 2));
}

TEST(ValueTranslation, TShortOfTheKzb68GoesAsTicks)
{
    // The fraction is dropped before scaling: 10 * 6 + 32 = 92, whereas rounding to 11 would give
    // 98.
    EXPECT_EQ(TextToInstrument(ConfigKzb68, 126, "10.7"), "92");
    EXPECT_EQ(TextToInstrument(ConfigKzb68, 126, "0"), "32");
    EXPECT_EQ(TextToInstrument(ConfigKzb68, 126, "255"), "1562");
    // Text with no number in it gives the same result as zero.
    EXPECT_EQ(TextToInstrument(ConfigKzb68, 126, "abc"), "32");
    // Both the class and the id must match; otherwise the text passes unchanged, fraction
    // included.
    EXPECT_EQ(TextToInstrument(ConfigKzb65, 126, "10.7"), "10.7");
    EXPECT_EQ(TextToInstrument(ConfigKzb68, 127, "10.7"), "10.7");
}

}  // namespace

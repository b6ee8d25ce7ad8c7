// Option positions against instrument codes, per series class.
#include <gtest/gtest.h>

#include <string>

#include "config/value_translation.h"

namespace {

enum Direction { Both, WriteOnly, ReadOnly };

struct Case {
    ConfigClass cls;
    int id;
    int phases;
    int options;
    int32_t position;
    int32_t code;
    Direction direction;
};

constexpr ConfigClass k68 = ConfigKzb68, k65 = ConfigKzb65, k62 = ConfigKzb62, k61 = ConfigKzb61,
                      k64 = ConfigKzb64;

const Case kCases[] = {
    // Mode: codes skip 6.
    {k68, 1, 3, 9, 5, 5, Both},
    {k68, 1, 3, 9, 6, 7, Both},
    {k68, 1, 3, 9, 7, 8, Both},
    {k61, 1, 3, 7, 6, 7, Both},
    // Grouping of the dual-screen series, unless four phases.
    {k64, 23, 3, 4, 1, 3, Both},
    {k64, 23, 4, 4, 1, 1, Both},
    {k68, 23, 3, 3, 2, 2, Both},
    // Voltage input.
    {k68, 24, 3, 2, 0, 1, Both},
    {k68, 24, 3, 2, 1, 3, Both},
    {k65, 200, 3, 2, 1, 3, Both},
    {k62, 176, 3, 2, 0, 0, WriteOnly},
    {k62, 176, 3, 2, 0, 1, ReadOnly},
    {k62, 176, 3, 2, -2, 0, ReadOnly},
    {k61, 24, 3, 3, 2, 4, Both},
    // Current input.
    {k68, 25, 3, 2, 0, 1, Both},
    {k65, 25, 3, 2, 1, 2, Both},
    {k68, 177, 3, 2, -1, 0, ReadOnly},
    {k62, 25, 3, 2, 0, 0, Both},
    {k62, 201, 3, 2, 1, 2, Both},
    {k61, 25, 3, 3, 1, 2, Both},
    {k61, 25, 3, 3, 2, 4, Both},
    {k61, 177, 3, 3, 0, 0, ReadOnly},
    {k64, 201, 3, 2, 2, 4, Both},
    {k64, 201, 3, 2, 0, 1, Both},
    // Minimum ranges of the KZB65 only.
    {k65, 26, 3, 9, 0, 1, Both},
    {k65, 203, 3, 8, 7, 8, Both},
    {k68, 26, 3, 9, 4, 4, Both},
    // Datalog.
    {k62, 58, 3, 3, 3, 4, Both},
    {k62, 58, 3, 3, 2, 2, Both},
    {k61, 58, 3, 3, 2, 3, Both},
    {k64, 58, 3, 3, 2, 3, Both},
    {k68, 58, 3, 4, 3, 3, Both},
    // Application mode of the KZB61.
    {k61, 70, 3, 5, 0, 0, Both},
    {k61, 70, 3, 5, 2, 3, Both},
    {k61, 70, 3, 5, 3, 5, Both},
    {k61, 70, 3, 5, 4, 6, Both},
    {k68, 70, 3, 9, 4, 4, Both},
    // Wiring.
    {k68, 82, 2, 8, 3, 4, Both},
    {k68, 82, 2, 8, 4, 7, Both},
    {k68, 82, 3, 8, 4, 4, Both},
    {k68, 82, 1, 8, 0, 5, ReadOnly},
    {k65, 82, 2, 8, 4, 7, Both},
    {k61, 82, 2, 8, 4, 7, Both},
    {k62, 82, 2, 7, 3, 4, Both},
    {k62, 82, 2, 7, 4, 4, WriteOnly},
    {k62, 82, 1, 7, 0, 3, ReadOnly},
    {k64, 82, 3, 2, 1, 7, Both},
    {k64, 82, 3, 2, 0, 0, Both},
    {k64, 82, 3, 7, 1, 1, Both},
    // Efficiency of the KZB61.
    {k61, 93, 3, 5, 2, 2, Both},
    {k61, 93, 3, 5, 3, 7, Both},
    {k68, 93, 3, 9, 3, 3, Both},
    // Computation of the dual-screen series.
    {k64, 99, 3, 9, 6, 6, Both},
    {k64, 99, 3, 9, 7, 8, Both},
    {k68, 99, 3, 10, 7, 7, Both},
    // Harmonic numbers.
    {k62, 100, 3, 0, 0, 2, Both},
    {k64, 101, 3, 0, 5, 7, Both},
    // Device.
    {k68, 122, 3, 5, 0, 0, Both},
    {k68, 122, 3, 5, 1, 6, Both},
    {k68, 122, 3, 5, 2, 10, Both},
    {k62, 122, 3, 2, 4, 12, Both},
    {k61, 122, 3, 3, 2, 8, Both},
    {k61, 122, 3, 3, 1, 6, Both},
    {k64, 122, 3, 6, 0, 0, Both},
    {k64, 122, 3, 6, 1, 6, Both},
    {k64, 122, 3, 6, 2, 10, Both},
    {k64, 122, 3, 6, 5, 13, Both},
    // Measurement of the KZB68.
    {k68, 125, 3, 2, 1, 2, Both},
    {k68, 125, 3, 2, 0, 0, Both},
    {k65, 125, 3, 0, 1, 1, Both},
    // Probe compensation.
    {k68, 143, 3, 3, 2, 5, Both},
    {k65, 143, 3, 3, 1, 4, Both},
    {k68, 143, 3, 3, 0, 0, Both},
    {k61, 143, 3, 4, 2, 2, Both},
    // Untranslated ids pass unchanged.
    {k68, 3, 3, 3, 2, 2, Both},
    {k64, 215, 3, 0, 9, 9, Both},
};

TEST(ValueTranslation, PositionsAndCodesPerClass)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE("class " + std::to_string(c.cls) + " id " + std::to_string(c.id) + " phases " +
                     std::to_string(c.phases) + " position " + std::to_string(c.position) + " code " +
                     std::to_string(c.code));
        TranslationContext context{c.phases, c.options};
        if (c.direction != ReadOnly) {
            EXPECT_EQ(PositionToInstrumentCode(c.cls, c.id, c.position, context), c.code);
        }
        if (c.direction != WriteOnly) {
            EXPECT_EQ(InstrumentCodeToPosition(c.cls, c.id, c.code, context), c.position);
        }
    }
}

TEST(ValueTranslation, TShortIsSentAsSixthsFrom32)
{
    EXPECT_EQ(TextToInstrumentText(ConfigKzb68, 126, "10.7"), "92");
    EXPECT_EQ(TextToInstrumentText(ConfigKzb68, 126, "0"), "32");
    EXPECT_EQ(TextToInstrumentText(ConfigKzb68, 126, "255"), "1562");
    EXPECT_EQ(TextToInstrumentText(ConfigKzb68, 126, "abc"), "32");
    EXPECT_EQ(TextToInstrumentText(ConfigKzb68, 127, "10.7"), "10.7");
    EXPECT_EQ(TextToInstrumentText(ConfigKzb65, 126, "10.7"), "10.7");
}

}  // namespace

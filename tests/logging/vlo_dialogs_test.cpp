// What the analogue I/O accessory's input and output dialogs decide, as
// plain functions: new and edited inputs (thermocouple inputs share the
// instrument's type), output definitions with their refusals, the free
// output numbers and the sample line.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "config/instrument_config.h"
#include "kzbsim/program_settings.h"
#include "link/slots.h"
#include "logging/multilog.h"
#include "logging/vlo_dialogs.h"

namespace {

constexpr int kWatts = 2;

std::unique_ptr<MultilogRecord> EmptyRecord()
{
    auto record = std::make_unique<MultilogRecord>();
    std::memset(record.get(), 0, sizeof *record);
    return record;
}

VloInputChoice Input(int number, const char* scale = "1.000E0", const char* unit = "mV", int type = 0)
{
    VloInputChoice choice;
    choice.number = number;
    choice.name = "In" + std::to_string(number);
    choice.scaleText = scale;
    choice.unitText = unit;
    choice.thermocoupleType = type;
    return choice;
}

TEST(VloInput, NewAndEditedInputsAndTheSharedThermocoupleType)
{
    auto config = kzbsim::NewProgramConfig(SeriesKzb68);
    const int32_t k = 1;
    config->SetValueFromInt(kThermocoupleParameter, &k);
    auto record = EmptyRecord();

    EXPECT_EQ(ApplyVloInput(*record, config.get(), Input(3, "2.5", "Amps")), 3);
    EXPECT_EQ(record->inputs[3].number, 3);
    EXPECT_STREQ(record->inputs[3].name, "In3");
    EXPECT_DOUBLE_EQ(record->inputs[3].scale, 2.5);
    EXPECT_STREQ(record->inputs[3].unit, "Amps");  // cut to 15 characters at most

    // A new thermocouple input takes the instrument's type (the list shows
    // it) in degrees, whatever the fields held.
    EXPECT_EQ(ApplyVloInput(*record, config.get(), Input(18, "7", "V", 1)), 18);
    EXPECT_STREQ(record->inputs[18].unit, "\xB0" "C");
    EXPECT_DOUBLE_EQ(record->inputs[18].scale, 1.0);
    EXPECT_EQ(config->GetParameterInfo(kThermocoupleParameter).value, 1);
    EXPECT_EQ(ApplyVloInput(*record, config.get(), Input(20, "7", "V", 1)), 20);
    EXPECT_EQ(record->vloInputCount, 3);

    // Editing one thermocouple input relabels all of them with the type.
    EXPECT_EQ(ApplyVloInput(*record, config.get(), Input(18, "7", "V", 1)), -18);
    EXPECT_STREQ(record->inputs[18].unit, "K");
    EXPECT_STREQ(record->inputs[20].unit, "K");
    EXPECT_STREQ(record->inputs[3].unit, "Amps");
    EXPECT_EQ(config->GetParameterInfo(kThermocoupleParameter).value, 1);

    EXPECT_EQ(ApplyVloInput(*record, config.get(), Input(3, "4", "Nm")), -3);
    EXPECT_DOUBLE_EQ(record->inputs[3].scale, 4.0);
    EXPECT_STREQ(record->inputs[3].unit, "Nm");
    EXPECT_EQ(record->vloInputCount, 3);
}

// "_" parts an input's CSV heading, so a unit may not hold one; the name
// may, as it comes back whole.
TEST(VloInput, UnitsHoldingAnUnderscoreAreRefused)
{
    const struct {
        VloInputChoice choice;
        bool refused;
    } cases[] = {
        {Input(3, "1", "m_s"), true},
        {Input(3, "1", "m/s"), false},
        {Input(18, "1", "m_s"), false},  // a thermocouple input's unit is the program's own
    };
    for (const auto& c : cases) {
        const char* refusal = VloInputRefusal(c.choice);
        if (c.refused)
            EXPECT_STREQ(refusal, "Unit cannot contain any of the following characters: _") << c.choice.unitText;
        else
            EXPECT_EQ(refusal, nullptr) << c.choice.number;
    }
    EXPECT_STREQ(kVloInvalidUnitCaption, "Invalid Unit");
}

TEST(VloOutput, DefinitionsRefusalsAndMoves)
{
    auto record = EmptyRecord();
    auto choose = [&](const char* number, const char* offset, const char* name = "", bool display = false) {
        VloOutputChoice choice;
        choice.numberText = number;
        choice.name = name;
        choice.scaleText = "2";
        choice.offsetText = offset;
        choice.display = display;
        return ApplyVloOutput(*record, kWatts, PhasePh1, choice);
    };
    const struct {
        const char* offset;
        const char* name;
        const char* refusal;
        const char* caption;
    } refused[] = {
        {"-10.001", "", "Offset must be between +/- 10V", "Invalid Offset"},
        {"10.5", "", "Offset must be between +/- 10V", "Invalid Offset"},
        {"1", "a\\b", "Output name cannot contain any of the following characters: \\", "Invalid Name"},
    };
    for (const auto& c : refused) {
        const VloOutputOutcome outcome = choose("3", c.offset, c.name);
        EXPECT_EQ(outcome.result, 0) << c.offset;
        EXPECT_STREQ(outcome.refusal, c.refusal);
        EXPECT_STREQ(outcome.caption, c.caption);
    }
    EXPECT_EQ(record->vloOutputDefCount, 0);
    EXPECT_EQ(record->outputs[3].number, 0);

    EXPECT_EQ(choose("3", "-10", "Drive", true).result, 30003);
    const VloOutputDef& three = record->outputs[3];
    EXPECT_EQ(three.number, 3);
    EXPECT_EQ(three.sourceCode, kWatts);
    EXPECT_EQ(three.sourcePhase, PhasePh1);
    EXPECT_DOUBLE_EQ(three.zeroOffset, -10.0);
    EXPECT_DOUBLE_EQ(three.scale, 2.0);
    EXPECT_EQ(three.display, 1);
    EXPECT_STREQ(three.name, "Drive");
    EXPECT_EQ(FindDrivenOutput(*record, kWatts, PhasePh1), 3);
    EXPECT_EQ(FreeVloOutputNumbers(*record, 0).size(), 19u);
    EXPECT_EQ(FreeVloOutputNumbers(*record, 3).size(), 20u);

    // The same value now driving output 5 frees output 3.
    EXPECT_EQ(choose("5", "0").result, -30005);
    EXPECT_EQ(record->outputs[3].number, 0);
    EXPECT_EQ(record->outputs[5].number, 5);
    EXPECT_EQ(FindDrivenOutput(*record, kWatts, PhasePh1), 5);
    EXPECT_EQ(record->vloOutputDefCount, 1);
}

TEST(VloOutput, SampleLineFollowsScaleAndOffset)
{
    EXPECT_EQ(VloSampleText("2", "2.5"), "Sample Input:\t5.000V\r\n\r\nExpected Output:\t5.0000V");
    EXPECT_EQ(VloSampleText("", ""), "Sample Input:\t5.000V\r\n\r\nExpected Output:\t5.0000V");
    EXPECT_EQ(VloSampleText("-1", "1"), "Sample Input:\t5.000V\r\n\r\nExpected Output:\t-4.0000V");
}

}  // namespace

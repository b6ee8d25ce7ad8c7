#include "config/value_translation.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// One way of numbering an option list differently on the instrument. Each
// rule has its write form (position -> code) and its read form (code ->
// position) side by side in Apply below.
enum class Rule : uint8_t {
    None,
    Mode,            // the instrument skips code 6
    TimeReference,   // + 2, except on four-phase instruments
    VoltageInput,    // 0 <-> 1, others + 2
    VoltageInput62,  // 0 is sent as 0; 0 and 1 both read back as 0
    Shift1,          // + 1
    Shift2,          // + 2
    ZeroThenShift1,  // 0 stays, others + 1
    ZeroThenShift3,  // 0 stays, others + 3
    CurrentInput,    // + 1, and code 3 is skipped
    Datalog62,       // position 3 is code 4
    Datalog61,       // position 2 is code 3
    Mode70,          // 0 stays, others + 1, and code 4 is skipped
    Wiring,          // two-phase: 3 <-> 4, 4 <-> 7; single-phase reads 0
    Wiring62,        // two-phase: 3 <-> 4; single-phase reads 0
    Wiring64,        // short lists: + 6
    Efficiency61,    // above 2: + 4
    Computation64,   // above 6: + 1
    Device,          // 1 <-> 6, from 2: + 8
    Device61,        // 1 <-> 6, from 2: + 6
    Device64,        // 0 stays, others + 5, and codes 7 to 9 are skipped
    Measurement68,   // 0 stays, 1 <-> 2
};

constexpr int kMaxRowIds = 6;

// The ids of a row share its rules; rules are in the order of ConfigClass
// (KZB61, KZB62, KZB65, KZB68, KZB64).
struct TranslationRow {
    int16_t ids[kMaxRowIds];
    Rule rules[kConfigClassCount];
};

using R = Rule;
constexpr TranslationRow kTranslations[] = {
    {{1}, {R::Mode, R::Mode, R::Mode, R::Mode, R::Mode}},
    {{23}, {R::None, R::None, R::None, R::None, R::TimeReference}},
    {{24, 176, 200}, {R::VoltageInput, R::VoltageInput62, R::VoltageInput, R::VoltageInput, R::VoltageInput}},
    {{25, 177, 201}, {R::CurrentInput, R::ZeroThenShift1, R::Shift1, R::Shift1, R::CurrentInput}},
    {{26, 27, 178, 179, 202, 203}, {R::None, R::None, R::Shift1, R::None, R::None}},
    {{58}, {R::Datalog61, R::Datalog62, R::None, R::None, R::Datalog61}},
    {{70}, {R::Mode70, R::None, R::None, R::None, R::None}},
    {{82}, {R::Wiring, R::Wiring62, R::Wiring, R::Wiring, R::Wiring64}},
    {{93}, {R::Efficiency61, R::None, R::None, R::None, R::None}},
    {{99}, {R::None, R::None, R::None, R::None, R::Computation64}},
    {{100, 101}, {R::Shift2, R::Shift2, R::Shift2, R::Shift2, R::Shift2}},
    {{122}, {R::Device61, R::Device, R::Device, R::Device, R::Device64}},
    {{125}, {R::None, R::None, R::None, R::Measurement68, R::None}},
    {{143}, {R::None, R::None, R::ZeroThenShift3, R::ZeroThenShift3, R::None}},
};

Rule RuleFor(ConfigClass configClass, int id)
{
    if (configClass < 0 || configClass >= kConfigClassCount || id <= 0) return Rule::None;
    for (const TranslationRow& row : kTranslations) {
        for (int16_t rowId : row.ids) {
            if (rowId == id) return row.rules[configClass];
        }
    }
    return Rule::None;
}

// Maps a onto b when writing and b onto a when reading.
int32_t Swap(bool write, int32_t x, int32_t a, int32_t b)
{
    if (write) return x == a ? b : x;
    return x == b ? a : x;
}

// x is a position when writing, an instrument code when reading.
int32_t Apply(Rule rule, bool write, int32_t x, int32_t phaseCount, size_t optionCount)
{
    switch (rule) {
    case Rule::None: return x;
    case Rule::Mode:
        if (write) return x >= 6 ? x + 1 : x;
        return x > 6 ? x - 1 : x;
    case Rule::TimeReference:
        if (phaseCount == 4) return x;
        return write ? x + 2 : x - 2;
    case Rule::VoltageInput:
        if (write) return x == 0 ? 1 : x + 2;
        return x == 1 ? 0 : x - 2;
    case Rule::VoltageInput62:
        if (write) return x == 0 ? 0 : x + 2;
        return (x == 0 || x == 1) ? 0 : x - 2;
    case Rule::Shift1: return write ? x + 1 : x - 1;
    case Rule::Shift2: return write ? x + 2 : x - 2;
    case Rule::ZeroThenShift1:
        if (x == 0) return 0;
        return write ? x + 1 : x - 1;
    case Rule::ZeroThenShift3:
        if (x == 0) return 0;
        return write ? x + 3 : x - 3;
    case Rule::CurrentInput:
        if (write) return Swap(true, x + 1, 3, 4);
        return x == 0 ? 0 : Swap(true, x - 1, 3, 2);
    case Rule::Datalog62: return Swap(write, x, 3, 4);
    case Rule::Datalog61: return Swap(write, x, 2, 3);
    case Rule::Mode70: {
        if (x == 0) return 0;
        int32_t y = write ? x + 1 : x - 1;
        if (y > 3) y += write ? 1 : -1;
        return y;
    }
    case Rule::Wiring:
    case Rule::Wiring62:
        if (phaseCount == 2) {
            int32_t y = Swap(write, x, 3, 4);
            return rule == Rule::Wiring && y == x ? Swap(write, x, 4, 7) : y;
        }
        if (phaseCount == 1 && !write) return 0;
        return x;
    case Rule::Wiring64:
        if (x == 0 || optionCount > 2) return x;
        return write ? x + 6 : x - 6;
    case Rule::Efficiency61:
        if (x <= 2) return x;
        return write ? x + 4 : x - 4;
    case Rule::Computation64:
        if (x <= 6) return x;
        return write ? x + 1 : x - 1;
    case Rule::Device:
    case Rule::Device61: {
        int32_t shift = rule == Rule::Device ? 8 : 6;
        if (write) return x == 1 ? 6 : x >= 2 ? x + shift : x;
        return x == 6 ? 1 : x >= 2 + shift ? x - shift : x;
    }
    case Rule::Device64:
        if (x == 0) return 0;
        if (write) return x + 5 > 6 ? x + 8 : x + 5;
        return x - 5 >= 2 ? x - 8 : x - 5;
    case Rule::Measurement68:
        if (write) return x == 0 ? 0 : x + 1;
        return x == 2 ? 1 : x;
    }
    return x;
}

}  // namespace

int32_t PositionToInstrumentCode(ConfigClass configClass, int id, int32_t position, int32_t phaseCount,
                                 size_t optionCount)
{
    return Apply(RuleFor(configClass, id), true, position, phaseCount, optionCount);
}

int32_t InstrumentCodeToPosition(ConfigClass configClass, int id, int32_t code, int32_t phaseCount,
                                 size_t optionCount)
{
    return Apply(RuleFor(configClass, id), false, code, phaseCount, optionCount);
}

bool FrequencyLockWritesFrequency(ConfigClass configClass, int32_t code)
{
    return configClass == ConfigKzb61 ? code == 1 : code != 0;
}

std::string TextToInstrument(ConfigClass configClass, int id, const char* text)
{
    if (configClass != ConfigKzb68 || id != kTShortId) return text;
    // Whole seconds first: 10.7 s are sent as 32 + 6 x 10.
    char code[64];
    std::snprintf(code, sizeof code, "%.0f", 32 + 6 * std::trunc(std::atof(text)));
    return code;
}

#pragma once
// The model holds an integer parameter as the position of its option text;
// the instruments know some parameters under other numbers. These two
// functions translate between the two for a series class. Ids without a
// translation pass unchanged.
#include <cstdint>
#include <string>

#include "config/param_tables.h"

// What a translation may depend on besides the value: the instrument's
// phase count (from its slot) and the number of option texts of the record.
struct TranslationContext {
    int phaseCount = 3;
    int optionCount = 0;
};

// Option position -> the code sent in "config" commands.
int32_t PositionToInstrumentCode(ConfigClass configClass, int id, int32_t position,
                                 const TranslationContext& context);

// Code read from the instrument -> option position.
int32_t InstrumentCodeToPosition(ConfigClass configClass, int id, int32_t code, const TranslationContext& context);

// The text sent for a text parameter: unchanged, except the KZB68's
// "T Short" (126), which the instrument takes as 32 + 6 x its whole number.
std::string TextToInstrumentText(ConfigClass configClass, int id, const char* text);

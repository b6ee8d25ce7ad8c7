#pragma once
// The instruments know some integer settings under other numbers than the
// option positions the configuration holds; each series class translates
// between the two on the way out (write) and back (read). Plain functions of
// plain data, so that the whole table can be checked without an instrument.
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/param_tables.h"

// The instrument code that a write sends for option position `position` of
// parameter `id`. `phaseCount` is the slot's, `optionCount` the number of
// option texts of the record. Ids without a rule are sent unchanged.
int32_t PositionToInstrumentCode(ConfigClass configClass, int id, int32_t position, int32_t phaseCount,
                                 size_t optionCount);

// The option position that a read takes for instrument code `code`.
int32_t InstrumentCodeToPosition(ConfigClass configClass, int id, int32_t code, int32_t phaseCount,
                                 size_t optionCount);

// "Frequency Lock" (7): writing it with this instrument code also writes
// "Frequency" (48).
constexpr int kFrequencyLockId = 7;
constexpr int kFrequencyId = 48;
bool FrequencyLockWritesFrequency(ConfigClass configClass, int32_t code);

// "T Short" (126) of the KZB68 class goes to the instrument as a count of
// ticks: 32 + 6 x the whole seconds of the text (as atof reads it). Every
// other text is sent as it stands. Returns the text to send.
constexpr int kTShortId = 126;
std::string TextToInstrument(ConfigClass configClass, int id, const char* text);

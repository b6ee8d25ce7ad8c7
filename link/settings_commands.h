#pragma once
// Reading and writing single numbered instrument settings ("config,%d?" and
// "config,%d,%s") on a link the caller has opened.
//
// A failed read throws a plain int (no exception class): the setting number
// in the low 16 bits and a second value in the high 16 bits (0 no reply,
// -1 empty reply, -2 not a number, else the out-of-range value), formed as
// second value * 65536 + number with the bits of unsigned 32-bit arithmetic.
#include <cstdint>
#include <string_view>

#include "link/slots.h"

// The thrown code of a setting number and a second value.
int32_t ConfigReadErrorCode(int32_t second, int32_t number);

// Whether a text can go out as a setting's value: a ',' would start another
// field of the command, a ';' another command, and a control character would
// end the line or stand for something else to the instrument.
bool FitsSettingCommand(std::string_view text);

// Sends "config,<number>,<text>\n", then "*esr?\n", and reads one status line.
// True when a status line came, whatever it holds (its value is not acted
// on); false when none came within the reply time-out. A text that does not
// fit the command sends nothing at all and gives false (the caller checks it
// first and tells the operator). Never throws.
bool WriteConfigValue(uint32_t number, const char* text, InstrumentSlot& slot);
bool WriteConfigInt(uint32_t number, int32_t value, InstrumentSlot& slot);

// Asks "config,<number>?\n" up to three times (control byte and a 100 ms
// drain after each try without reply), once on a thread where a
// GiveUpAtFirstSilence (link/link.h) lives, and copies the reply into
// buffer (at most size - 1 characters). Throws when no try got a reply, and
// leaves buffer as it was, so that a failed read never becomes a value: the
// setting number when nothing came to the last try, the empty-reply code
// when an empty line did. Input left from earlier exchanges is dropped
// before each try, and after a reply to a later try input is drained for
// 100 ms, so that the late answer of an earlier try is never taken for the
// next setting.
void ReadConfigValue(int32_t number, char* buffer, uint32_t size, InstrumentSlot& slot);

// Reads an integer setting in [minimum, maximum] in up to three attempts.
// Throws the code of the third failed attempt's kind, or what
// ReadConfigValue throws.
int32_t ReadConfigInt(int32_t number, int32_t minimum, int32_t maximum, InstrumentSlot& slot);

#pragma once
// What the drawings of the results panels, the harmonics chart and the
// oscilloscope share: the colours of their four traces, the instruments'
// measuring ranges with the names their legends give them, and the names of
// an input's coupling and bandwidth.
#include <windows.h>

#include <cstdint>

// Traces 1 to 4 of a results panel, the harmonics chart and the
// oscilloscope; each trace selector carries its colour as its user data.
inline constexpr COLORREF TraceColours[4] = {RGB(245, 207, 73), RGB(0, 0, 255), RGB(0, 255, 0),
                                             RGB(255, 128, 64)};

// The measuring ranges: volts 0.3 to 3000 (index 0 to 8), amps 0.003 to 1000
// (index 0 to 11).
constexpr int32_t kVoltageRangeCount = 9;
constexpr int32_t kCurrentRangeCount = 12;
// The volts or amps of a range index; 0 outside the table.
double RangeValue(bool current, int32_t index);
// "300mV" to "3kV", "3mA" to "1kA"; "" outside the table.
const char* RangeName(bool current, int32_t index);
// The table index of an instrument's range code 0: the KZB68 counts its
// ranges from the table's first entry, the other series one (voltage) or
// three (current) entries further on, and a low-current shunt (current
// option 1 or 2) two entries lower.
int32_t FirstRangeIndex(bool current, uint32_t seriesCode, uint32_t currentOption);

// "ac + dc", "ac", "dc" and "Wide", "Low", "dc" by the setting's value;
// "Mixed" for -1 (the phases differ); "" for anything else (not read, none
// shown).
const char* CouplingName(int32_t coupling);
const char* BandwidthName(int32_t bandwidth);

#pragma once
// The first and last phase (channel) that a wiring covers on an instrument.
#include <cstdint>

#include "config/instrument_config.h"

struct InstrumentSlot;

// Sets first and last to the phases (1-6) that wiring covers, or both to -1
// when it covers none (only the dual-screen series). screenGroup and grouping
// matter only for the dual-screen series.
void GetPhaseRange(const InstrumentSlot& slot, int wiring, int screenGroup, int grouping, int* first, int* last);

// Whether the dual-screen series' Range page offers Independent Range, from
// the channel count, Wiring, Grouping and the screen group on show.
bool HasIndependentRangeKzb64(int channels, int wiring, int grouping, int screenGroup);

// The dual-screen series' wirings of a screen group (0 or 1) under a grouping
// of its four (or six) channels: the Wiring options whose positions the
// object of that screen group holds and writes.
OptionList WiringOptions64(bool fourChannels, int grouping, int screenGroup);

#pragma once
// The first and last phase (channel) that a wiring covers on an instrument.
#include <cstdint>

struct InstrumentSlot;

// Sets first and last to the phases (1-6) that wiring covers, or both to -1
// when it covers none (only the dual-screen series). screenGroup and grouping
// matter only for the dual-screen series.
void GetPhaseRange(const InstrumentSlot& slot, int wiring, int screenGroup, int grouping, int* first, int* last);

// Whether the dual-screen series' Range page offers Independent Range, from
// the channel count, Wiring, Grouping and the screen group on show.
bool HasIndependentRangeKzb64(int channels, int wiring, int grouping, int screenGroup);

#pragma once
// Setting reads that the harmonics download and the oscilloscope capture
// both make before fetching results, on a link the caller has opened.
#include <cstdint>

#include "link/slots.h"

// The coupling (setting 30, 182 or 206) and bandwidth (31, 183 or 207) of one
// phase (1 to 3), each an integer in [0, 2]. Both are always asked, but not
// every series has a bandwidth setting: a bandwidth that cannot be read
// leaves *bandwidth at kNotRead (views/harmonics_data.h) and is no failure,
// unless nothing at all came back to it. False when the coupling cannot be
// read or the bandwidth read got nothing back; then a non-null silent tells
// whether nothing at all came back.
bool ReadPhaseCouplingBandwidth(int phase, InstrumentSlot& slot, int32_t* coupling, int32_t* bandwidth,
                                bool* silent = nullptr);

// Whether a code thrown by a failed read of setting number says that nothing
// at all came back (rather than an empty or unusable answer).
bool NothingCameBack(int code, int32_t number);

// The coupling and bandwidth common to phases 1 to 3: the first phase's
// value, or kMixedPhases as soon as a later phase differs; the bandwidth
// stays kNotRead when no phase gave one. False when a coupling read failed
// or a bandwidth read got nothing back.
bool ReadCommonCouplingBandwidth(InstrumentSlot& slot, int32_t* coupling, int32_t* bandwidth);

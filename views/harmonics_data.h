#pragma once
// The harmonics of the instruments as the harmonics view, its chart and the
// exports read them: one record per instrument slot holding the last pass
// downloaded, and the blocks of the last inter-harmonics sweep.
#include <cstdint>

#include "link/slots.h"

class instrument_config;

constexpr int kMaxHarmonics = 417;          // entries per channel block of a pass
constexpr int kHarmonicBlockCount = 13;     // blocks of a record (room for six phases and the neutral)
constexpr int kFilledHarmonicBlocks = 7;    // blocks a download fills (three phases V, A and the neutral A)
constexpr int kMaxInterHarmonicLines = 7500;
constexpr int kMaxHarmonicCount = 7500;     // setting 101 "Harmonic series up to"

// Coupling and Bandwidth of a record: the value common to the three phases,
// kMixedPhases when they differ, kNotRead when the instrument gave none.
constexpr int32_t kMixedPhases = -1;
constexpr int32_t kNotRead = -2;

// How the instrument's "Computation" (setting 99) shapes the harmonics: the
// same number means different things on different series, so the choice is
// made from the option the series gives that number.
enum class HarmonicsComputation {
    DifferenceThd,   // distortion columns "THD ..."
    HarmonicFactor,  // distortion columns "HVF ..."
    PhaseAngle,      // "Series Harmonic Phase": ratios are angles in degrees
    InterharmonicSweep,
    Other,
};

// One harmonic of one channel.
struct HarmonicEntry {
    float value;      // latest magnitude
    float ratio;      // latest relative value: percent, or degrees with the phase computation
    float ratioMax;   // largest ratio since the download started (starts at 0)
    float valuePeak;  // the value of largest magnitude received, its sign kept
};

// One channel: 0 phase 1 V, 1 phase 1 A, 2 phase 2 V, 3 phase 2 A, 4 phase 3
// V, 5 phase 3 A, 6 neutral A.
struct HarmonicBlock {
    uint32_t rangeIndex;  // written by the chart at its last drawing
    float peak;           // largest magnitude of any value received for the channel
    HarmonicEntry entries[kMaxHarmonics];  // entry h - 1 holds harmonic h
    double thd;           // latest distortion figure, percent
    double thdMax;
};

struct HarmonicsRecord {
    int32_t harmonicCount;  // setting 101
    int32_t computation;    // setting 99 at the start of the download
    // What that computation means on the instrument's series, taken with the
    // pass: the pass is shown and exported in its own layout, whatever the
    // configuration says later or the slot holds then.
    HarmonicsComputation layout;
    int32_t coupling;       // settings 30, 182, 206
    int32_t bandwidth;      // settings 31, 183, 207
    double frequency;       // passes: the fundamental in Hz; a sweep: the frequency step
    HarmonicBlock blocks[kHarmonicBlockCount];
};

// The pass each slot's view shows and exports (user-interface thread only).
extern HarmonicsRecord HarmonicsData[kSlotCount];

// Whether two records hold the same pass: every field but the blocks'
// rangeIndex, which only the chart writes (into the record on show).
bool SameHarmonicsPass(const HarmonicsRecord& a, const HarmonicsRecord& b);

// The last inter-harmonics sweep: block k (channel order as above, 0 to 6)
// holds line n at index n - 1.
extern double InterHarmonicsBlocks[kFilledHarmonicBlocks][kMaxInterHarmonicLines];

HarmonicsComputation ClassifyComputation(const instrument_config& config, int32_t computation);
HarmonicsComputation ClassifyComputation(const instrument_config& config);  // its present value

// True when the download is one inter-harmonics sweep rather than passes:
// the computation is the sweep, or the application mode (setting 70) is the
// one whose harmonics are swept ("Aircraft GNE729").
bool IsInterHarmonicsDownload(const instrument_config& config);

// The list and CSV have a distortion column per channel with these two.
inline bool HasDistortionColumn(HarmonicsComputation c)
{
    return c == HarmonicsComputation::DifferenceThd || c == HarmonicsComputation::HarmonicFactor;
}

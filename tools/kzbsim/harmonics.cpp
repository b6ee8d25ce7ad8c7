// The harmonic analysis of the simulated instrument.
#include "kzbsim/harmonics.h"

#include <vector>

#include "kzbsim/kzbsim.h"

namespace kzbsim {

namespace {
// Answers the commands of the harmonic analysis with computed values, so a test can work out every
// figure it should receive. HarmonicsReply matches the lower-case line and builds the reply from
// the small formulas above it. What must last between commands is kept in the caller's
// HarmonicsState: the pass count, which varies the values, and the progress of a sweep from
// "start" through the "dav?" polls to the reading of its series.
const char* const kLineEnd = "\r\n";
constexpr int kHarmonicAnalyzerMode = 5;
constexpr int kBlocks = 7;
constexpr int kDistortionValues = 12;

std::string ValueLine(const std::vector<double>& values, bool binary)
{
    return (binary ? PackedValueList(values) : AsciiValueList(values)) + kLineEnd;
}
}  // namespace

double HarmonicsFrequency() { return 50.0; }

// Passes alternate between two sets of values, so that the held peaks stay
// put however many passes a test lets run.
double HarmonicValue(int block, int harmonic, int pass)
{
    // Block 0 gives 200, block 1 gives 6, block 2 gives 220 and block 6 gives 0.5.
    const double fundamental = block == 6 ? 0.5 : (block % 2 == 0 ? 200.0 + 10.0 * block : 5.0 + block);
    // Harmonics count from 1, as zero would divide by zero. Block 0, harmonic 2 is 100 on even
    // passes and 112.5 on odd ones.
    return fundamental / harmonic * (1.0 + 0.125 * (pass % 2));
}

double HarmonicRatio(int block, int harmonic, int pass)
{
    if (harmonic == 1) return 100.0;
    return 100.0 / harmonic + 0.25 * block + 0.5 * (pass % 2);
}

double DistortionFigure(int block) { return 2.5 + 1.25 * block; }

double InterHarmonicValue(int block, int line) { return 0.5 * (block + 1) + line / 64.0; }

std::optional<std::string> HarmonicsReply(HarmonicsState& state, const std::string& lower,
                                          const HarmonicsSettings& settings)
{
    const int count = settings.harmonicCount;
    if (lower == "newlock;freq?harmon?phases,series") {
        std::string reply = ValueLine({HarmonicsFrequency()}, settings.binary);
        for (int block = 0; block < kBlocks; ++block) {
            std::vector<double> values;
            for (int h = 1; h <= count; ++h) {
                values.push_back(HarmonicValue(block, h, state.passes));
                values.push_back(HarmonicRatio(block, h, state.passes));
            }
            reply += ValueLine(values, settings.binary);
        }
        ++state.passes;
        return reply;
    }
    // Distortion figures: the 8th value is the phase's voltage figure, the
    // 9th its current's (the neutral's for "harmon,neutral?").
    if (lower == "harmon,phase1?" || lower == "harmon,phase2?" || lower == "harmon,phase3?" ||
        lower == "harmon,neutral?") {
        const bool neutral = lower == "harmon,neutral?";
        // The digit stands at index 12, after "harmon,phase"; "harmon,phase2?" gives phase 1,
        // whose figures are those of blocks 2 and 3: 5.0 and 6.25.
        const int phase = neutral ? 0 : lower[12] - '1';
        std::vector<double> values(kDistortionValues, 1.0);
        values[7] = neutral ? 0.0 : DistortionFigure(2 * phase);
        values[8] = neutral ? DistortionFigure(6) : DistortionFigure(2 * phase + 1);
        return ValueLine(values, settings.binary);
    }
    if (lower == "start" && settings.mode == kHarmonicAnalyzerMode) {
        state.sweepRunning = true;
        state.pollsLeft = state.sweepPolls;
        return std::nullopt;
    }
    // Without a running sweep the command is left to the caller, which has its own answer.
    if (lower == "dav?" && state.sweepRunning) {
        if (state.pollsLeft != 0) {
            // A negative count never runs down, so the sweep never completes; a count of 2 gives
            // "0" twice, then "4".
            if (state.pollsLeft > 0) --state.pollsLeft;
            return std::string("0") + kLineEnd;
        }
        return std::string("4") + kLineEnd;
    }
    if (lower == "harmon,phases,series?") {
        std::string reply;
        for (int block = 0; block < kBlocks; ++block) {
            std::vector<double> values;
            for (int line = 1; line <= count; ++line) values.push_back(InterHarmonicValue(block, line));
            reply += ValueLine(values, settings.binary);
        }
        // Reading the series ends the sweep, so later "dav?" polls go back to the caller.
        state.sweepRunning = false;
        ++state.sweepsRead;
        return reply;
    }
    return std::nullopt;
}

}  // namespace kzbsim

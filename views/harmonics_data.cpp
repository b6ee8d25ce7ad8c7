// The harmonics records and the reading of the computation setting.
#include "views/harmonics_data.h"

#include <cstddef>
#include <cstring>

#include "config/instrument_config.h"

// Provides the storage that the harmonics view and the sweep worker share, compares two records,
// and turns a computation number into its meaning. Classification takes a setting's integer, looks
// up its option text in the series' own table and matches that text exactly. A failed lookup gives
// "", which matches no name, so it ends as Other or false rather than as an error. The arrays
// carry no lock of their own.
HarmonicsRecord HarmonicsData[kSlotCount];
double InterHarmonicsBlocks[kFilledHarmonicBlocks][kMaxInterHarmonicLines];

namespace {

constexpr int kComputationSetting = 99;
constexpr int kApplicationModeSetting = 70;

// The option text of an integer setting's value, or "" when the series does
// not define the value.
const char* OptionOf(const instrument_config& config, int id, int32_t value)
{
    const ConfigParameter* parameter = config.GetParameter(id);
    if (!parameter || parameter->index == 0 || parameter->kind != ParamInteger) return "";
    // The sign is tested before the cast, which would turn -1 into a huge index. With three
    // options, values 0 to 2 pass.
    if (value < 0 || static_cast<size_t>(value) >= parameter->options.size()) return "";
    const char* text = parameter->options[static_cast<size_t>(value)];
    return text ? text : "";
}

int32_t ValueOf(const instrument_config& config, int id)
{
    const ConfigParameter* parameter = config.GetParameter(id);
    // -1 stands for "no usable value"; OptionOf turns it into "".
    return parameter && parameter->kind == ParamInteger ? parameter->value : -1;
}

}  // namespace

bool SameHarmonicsPass(const HarmonicsRecord& a, const HarmonicsRecord& b)
{
    // Field by field: the bytes between them are padding, which no copy
    // need keep. The frequency by its bytes, so that a NaN is the same NaN.
    if (a.harmonicCount != b.harmonicCount || a.computation != b.computation || a.layout != b.layout ||
        a.coupling != b.coupling || a.bandwidth != b.bandwidth ||
        std::memcmp(&a.frequency, &b.frequency, sizeof a.frequency) != 0)
        return false;
    constexpr size_t kFrom = offsetof(HarmonicBlock, peak);
    // Guards the skip: any field or padding put between rangeIndex and peak would otherwise go
    // uncompared.
    static_assert(kFrom == sizeof(HarmonicBlock::rangeIndex), "rangeIndex leads the block");
    for (int k = 0; k < kHarmonicBlockCount; ++k) {
        const char* x = reinterpret_cast<const char*>(&a.blocks[k]);
        const char* y = reinterpret_cast<const char*>(&b.blocks[k]);
        // The bytes compared hold no padding: 4 + 4 + 417 x 16 = 6680 puts thd on an 8-byte
        // boundary.
        if (std::memcmp(x + kFrom, y + kFrom, sizeof(HarmonicBlock) - kFrom) != 0) return false;
    }
    return true;
}

HarmonicsComputation ClassifyComputation(const instrument_config& config, int32_t computation)
{
    const char* option = OptionOf(config, kComputationSetting, computation);
    if (std::strcmp(option, "Difference THD") == 0) return HarmonicsComputation::DifferenceThd;
    if (std::strcmp(option, "Harmonic Factor") == 0) return HarmonicsComputation::HarmonicFactor;
    if (std::strcmp(option, "Series Harmonic Phase") == 0) return HarmonicsComputation::PhaseAngle;
    if (std::strcmp(option, "Interharmonic Sweep") == 0) return HarmonicsComputation::InterharmonicSweep;
    // Unknown text lands here too, and MakePass then sends no distortion queries.
    return HarmonicsComputation::Other;
}

HarmonicsComputation ClassifyComputation(const instrument_config& config)
{
    return ClassifyComputation(config, ValueOf(config, kComputationSetting));
}

bool IsInterHarmonicsDownload(const instrument_config& config)
{
    if (ClassifyComputation(config) == HarmonicsComputation::InterharmonicSweep) return true;
    const char* application = OptionOf(config, kApplicationModeSetting, ValueOf(config, kApplicationModeSetting));
    return std::strcmp(application, "Aircraft GNE729") == 0;
}

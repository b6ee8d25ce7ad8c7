// Coupling and bandwidth reads shared by the harmonics and scope downloads.
#include "views/instrument_reads.h"

#include "link/settings_commands.h"
#include "views/harmonics_data.h"

namespace {
constexpr int32_t kPhaseSettingStep[3] = {0, 152, 176};  // phase 2 and 3 twins of a phase-1 setting
constexpr int32_t kCouplingSetting = 30;
constexpr int32_t kBandwidthSetting = 31;

// A later phase's value folded into the common one.
void Fold(int32_t& common, int32_t value, bool first)
{
    if (first || common == kNotRead) {
        common = value;
    } else if (value != common) {
        common = kMixedPhases;
    }
}
}  // namespace

bool NothingCameBack(int code, int32_t number) { return code == ConfigReadErrorCode(0, number); }

bool ReadPhaseCouplingBandwidth(int phase, InstrumentSlot& slot, int32_t* coupling, int32_t* bandwidth, bool* silent)
{
    if (silent) *silent = false;
    if (phase < 1 || phase > 3) return false;
    const int32_t step = kPhaseSettingStep[phase - 1];
    *bandwidth = kNotRead;
    try {
        *coupling = ReadConfigInt(kCouplingSetting + step, 0, 2, slot);
    } catch (int code) {
        if (silent) *silent = NothingCameBack(code, kCouplingSetting + step);
        return false;
    }
    try {
        *bandwidth = ReadConfigInt(kBandwidthSetting + step, 0, 2, slot);
    } catch (int code) {
        // A series without the setting answers it with an empty line; an
        // instrument that answers nothing has fallen silent.
        *bandwidth = kNotRead;
        if (NothingCameBack(code, kBandwidthSetting + step)) {
            if (silent) *silent = true;
            return false;
        }
    }
    return true;
}

bool ReadCommonCouplingBandwidth(InstrumentSlot& slot, int32_t* coupling, int32_t* bandwidth)
{
    *coupling = kNotRead;
    *bandwidth = kNotRead;
    for (int phase = 1; phase <= 3; ++phase) {
        int32_t phaseCoupling = 0;
        int32_t phaseBandwidth = kNotRead;
        if (!ReadPhaseCouplingBandwidth(phase, slot, &phaseCoupling, &phaseBandwidth)) return false;
        Fold(*coupling, phaseCoupling, phase == 1);
        if (phaseBandwidth != kNotRead) Fold(*bandwidth, phaseBandwidth, *bandwidth == kNotRead);
    }
    return true;
}

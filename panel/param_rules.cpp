/*
 * Picks the parameter number a control stands for under the present settings. The first three
 * rules may read those through context.config, which must then not be null, and a kept result goes
 * stale once the settings change.
 */
#include "panel/param_rules.h"

#include "config/instrument_config.h"

namespace {
int Value(const PanelContext& context, int param) { return context.config->GetParameterInfo(param).value; }
}  // namespace

int LowFrequencyParam(const PanelContext& context) { return Value(context, 70) == 1 ? 73 : 11; }

int ScaleFactorParam(const PanelContext& context)
{
    if (context.group == SeriesGroup::Kzb61) return 86;
    const int torque = Value(context, 84);
    return torque == 2 || torque == 4 ? 87 : 86;
}

int AdvancedFrequencyParam(const PanelContext& context)
{
    const bool ownMinimum = context.group == SeriesGroup::Kzb61 || context.group == SeriesGroup::Kzb64;
    return Value(context, 7) == 2 && !ownMinimum ? 69 : 48;
}

// A phase 1 number of 20 gives 172 on sub-page 1 and 196 on any sub-page other than 0 and 1.
int RangePhaseParam(int phase1, int subpage) { return phase1 + (subpage == 0 ? 0 : subpage == 1 ? 152 : 176); }

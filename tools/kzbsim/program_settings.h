#pragma once
// A complete configuration for a simulated instrument: every setting that the
// program reads from an instrument of the series, with the values that the
// program's own single writes send for a configuration object. Built by
// writing the object through the program's link to a scratch instrument, so
// the values are exactly what a real instrument would have been given.
#include <memory>
#include <string>

#include "kzbsim/kzbsim.h"

class instrument_config;

namespace kzbsim {

// A new configuration object of the class that serves the series.
std::unique_ptr<instrument_config> NewProgramConfig(int seriesCode);

// Loads the settings of the objects (group 1 and, for the dual-screen
// series, group 2; null: the object's class defaults) into target and keeps
// them as its default configuration. scratchIp is a free loopback address
// for the scratch instrument. False when the scratch link failed.
bool LoadProgramSettings(Instrument& target, int seriesCode, const std::string& scratchIp,
                         instrument_config* group1 = nullptr, instrument_config* group2 = nullptr);

}  // namespace kzbsim

#pragma once
// The program's side of a test bench: a configuration object of the class
// that the program uses for a series, to read an instrument into. The
// simulated instrument's own configuration comes from CompleteSettingsFor,
// never from these classes.
#include <memory>

class instrument_config;

namespace kzbsim {

// A new configuration object of the class that serves the series.
std::unique_ptr<instrument_config> NewProgramConfig(int seriesCode);

}  // namespace kzbsim

/*
 * Maps a series code to a newly made configuration object through ConfigClassForSeries, and gives
 * ownership of it to the caller.
 */
#include "kzbsim/program_settings.h"

#include <memory>

#include "config/instrument_config.h"
#include "config/param_tables.h"

namespace kzbsim {

std::unique_ptr<instrument_config> NewProgramConfig(int seriesCode)
{
    switch (ConfigClassForSeries(static_cast<uint32_t>(seriesCode))) {
    case ConfigKzb61: return std::make_unique<kzb_cfg_61xx>();
    case ConfigKzb62: return std::make_unique<kzb_cfg_62xx>();
    case ConfigKzb65: return std::make_unique<kzb_cfg_65xx>();
    case ConfigKzb64: return std::make_unique<kzb_cfg_64xx>();
    // Every class without a case above ends here, so no code yields a null pointer.
    default: return std::make_unique<kzb_cfg_68xx>();
    }
}

}  // namespace kzbsim

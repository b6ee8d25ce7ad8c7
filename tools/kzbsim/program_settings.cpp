#include "kzbsim/program_settings.h"

#include <memory>

#include "config/instrument_config.h"
#include "config/param_tables.h"
#include "link/lan.h"
#include "link/link.h"

namespace kzbsim {

namespace {
constexpr int kHighestSetting = 255;
}  // namespace

std::unique_ptr<instrument_config> NewProgramConfig(int seriesCode)
{
    switch (ConfigClassForSeries(static_cast<uint32_t>(seriesCode))) {
    case ConfigKzb61: return std::make_unique<kzb_cfg_61xx>();
    case ConfigKzb62: return std::make_unique<kzb_cfg_62xx>();
    case ConfigKzb65: return std::make_unique<kzb_cfg_65xx>();
    case ConfigKzb64: return std::make_unique<kzb_cfg_64xx>();
    default: return std::make_unique<kzb_cfg_68xx>();
    }
}

namespace {

// Writes every setting that the program reads of the series. An instrument
// never holds an empty setting: a text left empty goes as its lowest allowed
// value, or "0".
void WriteAll(instrument_config& config, const char* const* names, InstrumentSlot& slot)
{
    for (int id = 1; id <= kHighestSetting; ++id) {
        if (std::string(names[id]) == kUnusedName) continue;
        const ConfigParameter* record = config.GetParameter(id);
        if (record && record->kind == ParamText && !record->text[0]) {
            const std::string lowest = record->minimum == kNoLimit ? std::string("0") : FormatDouble(record->minimum);
            config.SetValueFromText(id, lowest.c_str());
        }
        config.WriteParameter(id, slot, true);
    }
}
}  // namespace

bool LoadProgramSettings(Instrument& target, int seriesCode, const std::string& scratchIp,
                         instrument_config* group1, instrument_config* group2)
{
    const char* const* names = ParamNameBlockForSeries(static_cast<uint32_t>(seriesCode));
    if (!names) return false;
    Instrument scratch(seriesCode);
    if (!scratch.ListenTcp(scratchIp)) return false;

    auto slot = std::make_unique<InstrumentSlot>();
    slot->interfaceType = InterfaceLan;
    slot->seriesCode = static_cast<uint32_t>(seriesCode);
    slot->phaseCount = 3;
    slot->tcpSocket = kClosedSocket;
    slot->serialPort = INVALID_HANDLE_VALUE;
    CopyBounded(slot->ipAddress, scratchIp.c_str());
    if (ControlLink(LinkOpen, *slot) != 0) return false;

    const bool dual = seriesCode == SeriesKzb64;
    std::unique_ptr<instrument_config> defaults[2] = {group1 ? nullptr : NewProgramConfig(seriesCode),
                                                      group2 || !dual ? nullptr : NewProgramConfig(seriesCode)};
    instrument_config* objects[2] = {group1 ? group1 : defaults[0].get(), group2 ? group2 : defaults[1].get()};
    for (int g = 0; g < (dual ? 2 : 1); ++g) {
        if (dual) SendCommand(g == 0 ? "GROUP,1\n" : "GROUP,2\n", *slot);
        WriteAll(*objects[g], names, *slot);
    }
    SendCommand("*ESR?\n", *slot);
    char reply[32];
    ReceiveReply(reply, sizeof reply, *slot);  // every write has arrived
    ControlLink(LinkClose, *slot);

    target.ClearSettings();
    for (int g = 1; g <= (dual ? 2 : 1); ++g)
        for (int id = 0; id <= kHighestSetting; ++id) {
            std::string value = scratch.GroupSetting(g, id);
            if (!value.empty()) target.SetGroupSetting(g, id, value);
        }
    target.KeepAsDefaultConfiguration();
    return true;
}

}  // namespace kzbsim

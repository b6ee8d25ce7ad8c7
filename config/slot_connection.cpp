/*
 * Gives the link two callbacks: one points a slot at a configuration object, the other reads the
 * instrument into it.
 */
#include "config/slot_connection.h"

#include "config/instrument_config.h"
#include "link/connection.h"

namespace {

void UseObject(int index, uint32_t seriesCode, int screenGroup)
{
    if (instrument_config* object = PoolConfigFor(index, seriesCode, screenGroup)) SlotConfigs[index] = object;
}

bool ReadWhole(int index, InstrumentSlot& slot)
{
    // The false leaves opening and closing the link to the caller.
    return index >= 0 && index < kSlotCount && SlotConfigs[index]->ReadFromInstrument(slot, false);
}

}  // namespace

instrument_config* GetScreenGroupConfig(int group) { return GetScreenGroupConfigOf(group, CurrentSlotIndex); }

// Two neighbouring objects per slot: slot 3, group 1 gives index 7.
instrument_config* GetScreenGroupConfigOf(int group, int index) { return &Kzb64xxConfigs[2 * index + group]; }

void InstallSlotConfigurationServices()
{
    SlotConfigurationServices services;
    services.useObject = UseObject;
    services.readWhole = ReadWhole;
    SetSlotConfigurationServices(services);
}

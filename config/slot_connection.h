#pragma once
// The configuration's part of connecting an instrument and of switching the
// screen group of the dual-screen series. The link hands the slot over to
// these, so that it needs nothing of the configuration classes.
#include "link/slots.h"

class instrument_config;

// The dual-screen object of a screen group, of the current or a given slot.
instrument_config* GetScreenGroupConfig(int group);
instrument_config* GetScreenGroupConfigOf(int group, int index);

// Gives the link what a connection and a screen-group switch do with the
// configuration: the slot is pointed at the object of its series and screen
// group (PoolConfigFor), and the whole configuration is read into it.
void InstallSlotConfigurationServices();

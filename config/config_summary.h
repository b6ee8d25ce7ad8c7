#pragma once
// The configuration summary: a plain-text listing of one instrument's whole
// configuration as held in memory, written by "Export as .txt..." and never
// read back. A heading line with the instrument's identity, then every
// parameter of the class's layouts under its section titles, one line each:
// TAB, the display name filled out to 30 characters, TAB, the display text.
#include <windows.h>

#include <cstdint>
#include <string>

#include "config/instrument_config.h"
#include "link/slots.h"

// The summary of one configuration object, lines ending in LF. The object's
// class chooses the layouts; of the instrument only its identity text and,
// for the KZB61 class, its series code matter (the KZB800 series has no
// oscilloscope section). The dual-screen class heads a summary with the
// identity and "Group 1", or "Group 2" alone when the identity is empty.
// Reads the object only through GetDisplayString; talks to no instrument.
std::string BuildConfigSummary(instrument_config& config, const char* identity, uint32_t seriesCode);

// The content of the summary file for an instrument: its object's summary,
// or for the dual-screen series the first screen group's (headed by the
// identity) then the second's (headed "Group 2"), whichever group is
// current. Lines end in CR LF.
std::string SlotSummaryFileText(const InstrumentSlot& slot, instrument_config& config,
                                instrument_config& secondGroup);

// Command 193: asks for a text file and writes the current instrument's
// summary to it, replacing what the file held. Shows nothing on cancel; a
// file that cannot be created or written is reported ("Unable to export
// config to that file", caption "Error").
void ExportConfigSummary(HWND owner);

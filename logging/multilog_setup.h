#pragma once
// Loading one instrument's multilog selection onto the instrument before a
// logging run, on a link the caller has opened: front panel suspended, list
// cleared, one "multil" line per value the instrument is to return (an
// optional time item first), one "vlomap" line per analogue output, front
// panel released, then a short wait until the instrument has a reading.
// Each list line is confirmed with "*esr?".
//
// List positions are 1-based: the time item (when present) takes position 1,
// then every item with a code below 30000 takes the next one in record order
// (equations too, though nothing is sent for them), so an item's position is
// time item (0 or 1) + FindReplyPosition + 1.
//
// Every exchange ends: a reply time-out, three tries of an unanswered line,
// a bounded patience with an instrument that keeps saying it is busy, and
// the caller's stop check, asked between exchanges. An instrument that does
// not answer the first query within its reply time-out is given up at once.
#include <cstdint>
#include <functional>

// Results of the set-up and of its single lines. Any other positive value
// is the status the instrument gave for a line it refused.
constexpr int kSetupAccepted = 0;
constexpr int kSetupNoReply = -1;    // a status query got no usable reply
constexpr int kSetupStopped = -2;    // the caller's stop check said stop
constexpr int kSetupStillBusy = 1;   // the instrument stayed busy past kBusyPatienceMs

// How long an instrument may keep answering "busy" (status 1) to one line.
// The link waits as long for any single reply; an instrument that has not
// settled by then is no more use to the run than one that does not answer.
constexpr uint32_t kBusyPatienceMs = 5000;
// Tests only: the patience in use (kBusyPatienceMs; 0 puts that back), so
// that a test of an instrument busy for ever need not wait the whole of it.
void SetBusyPatience(uint32_t milliseconds);
// The pause before asking a busy instrument again.
constexpr uint32_t kBusyPollMs = 10;

// Asked between exchanges; true ends the set-up as soon as the exchange in
// progress is over (the front panel is still released). A run passes a check
// of its run state; an empty function never stops.
using SetupStopCheck = std::function<bool()>;

// Whether the instrument's list starts with the time item: decided from
// instrument 1 for every instrument (its series is neither KZB62 nor KZB63,
// and InstrumentTimeStamps or HighSpeedMode is set). The poll loops decide
// the same way.
bool UsesInstrumentTimeItem();

// Whether the instrument of InstrumentSlots[slotIndex] (its link open)
// answers at all: "*ESR?" (which clears its event status and changes nothing
// else), its answer read within the link's reply time-out. The set-up's
// first query; a run whose list is already on the instrument asks it alone.
bool InstrumentAnswers(int slotIndex);

// Loads MultilogRecords[slotIndex] onto the instrument of InstrumentSlots
// [slotIndex] (its link open). Returns kSetupAccepted when every line was
// accepted, kSetupNoReply, kSetupStopped, kSetupStillBusy, or the status of
// the first refused line. "SUSPEN,OFF" is sent whatever happened; the data
// wait follows (up to 50 "DAV?", ending at one left unanswered), unless the
// stop check says stop or the instrument did not answer the first query
// (kSetupNoReply after "SUSPEN,ON", "*ESR?" and "SUSPEN,OFF").
int SendMultilogSetup(int slotIndex, const SetupStopCheck& stopRequested = {});

// Sends one list line, "multil,<position>,<phase>,<code>" (position 0:
// "multil,0", which empties the list), and confirms it with "*esr?". An
// unanswered query sends the control byte, drains 100 ms and sends the line
// again, three times at most. Returns kSetupAccepted, kSetupNoReply,
// kSetupStopped, kSetupStillBusy or the refusing status.
int SendMultilogItem(int32_t code, int32_t phase, int32_t position, int slotIndex,
                     const SetupStopCheck& stopRequested = {});

// Sends "vlomap,<output>,<position>,<offset>,<scale>" (three decimals) and
// confirms it with "*esr?" (no second try). Results as SendMultilogItem.
int SendVloOutputMap(int32_t output, int slotIndex, int32_t position, double offset, double scale,
                     const SetupStopCheck& stopRequested = {});

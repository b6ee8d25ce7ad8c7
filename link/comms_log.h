#pragma once
// The time-stamped trace of the conversation with the instruments. Lines go
// to PELLUCOR_COMMS.log while logging is on, else to the debugger output.
// Safe to call from several threads at once.
#include <cstdint>
#include <string>

#include "link/slots.h"

bool IsCommsLogEnabled();
void ToggleCommsLog();
// A path of MAX_PATH (260) characters or more is refused and leaves the path empty.
void SetCommsLogPath(const char* path);
const char* GetCommsLogPath();
// Writes "[hh:mm:ss.mmm] " and the text (which carries its own line end).
// When the log file cannot be created, logging is turned off and the
// failure window is told (below).
void WriteCommsLog(const char* text);

// Lines come from every thread that talks to an instrument, and a message
// box shown on the measurement thread would hold its run until someone
// answered it. So a log file that cannot be created is reported by posting
// WM_COMMAND kCommsLogFailedCommand to this window (the main window), whose
// thread tells the operator kCommsLogFailedText; null: nobody is told. It
// is posted once each time the failure turns logging off.
constexpr int kCommsLogFailedCommand = 189;
inline constexpr char kCommsLogFailedText[] = "Error opening comms log for writing\nComms Logging disabled";
void SetCommsLogFailureWindow(HWND window);

// The running message number: every send and receive of the link advances it
// by one, whether logging is on or not; returns the new value.
uint64_t NextCommsMessageNumber();

// The link's lines, numbered n and naming the instrument by the serial number
// (third field of its identity), or "unknown" when the identity has fewer than
// three fields. Each ends in a line feed as long as the command does.

// "(n) [serial:S]>>\tcommand"; the command that is the single byte 0x14 gets
// the control-byte line instead.
std::string FormatCommandLogLine(const InstrumentSlot& slot, uint64_t n, const char* command);
// "(n) [serial:S]>>\t\\024\n": the control byte 0x14 sent alone.
std::string FormatControlByteLogLine(const InstrumentSlot& slot, uint64_t n);
// "(n) [serial:S]<<\treply\n": a reply line as received.
std::string FormatReplyLogLine(const InstrumentSlot& slot, uint64_t n, const char* reply);
// The same for a value reply; without a serial number it reads
// "(n) [serial:unknown]<<\t" with no blank before the angle brackets. A binary
// reply is logged up to its first zero byte.
std::string FormatValueReplyLogLine(const InstrumentSlot& slot, uint64_t n, const char* reply);

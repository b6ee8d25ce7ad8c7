#pragma once
// The time-stamped trace of the conversation with the instruments. Lines go
// to PELLUCOR_COMMS.log while logging is on, else to the debugger output.
// Safe to call from several threads at once.
#include <cstdint>

bool IsCommsLogEnabled();
void ToggleCommsLog();
void SetCommsLogPath(const char* path);
const char* GetCommsLogPath();
void WriteCommsLog(const char* text);

// The running message number: every send and receive of the link advances it
// by one, whether logging is on or not; returns the new value.
uint64_t NextCommsMessageNumber();

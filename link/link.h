#pragma once
// The one interface through which the program talks to an instrument: open
// and close a slot's link, send command lines, read reply lines or value
// lists, set the reply time-out and drain pending input. Each call dispatches
// on the slot's interface type to the serial (USB, RS-232) or LAN transport.
//
// Framing: commands are ASCII lines ending in "\n" (on the LAN each is
// followed by a NUL byte); replies are lines, or value lists of comma-separated
// ASCII numbers, or of 5-byte binary numbers when the first byte is 0x80 or
// more. The control byte 0x14 follows every open and precedes retries.
//
// A slot's link is used by one job at a time; nothing here locks.
#include <cstdint>

#include "link/slots.h"

enum LinkOp : int32_t {
    LinkOpen = 1,
    LinkClose = 2,
};

// The control byte as a command text.
inline constexpr char kControlByteText[] = "\x14";

// Bytes of the line buffer that value replies are read into.
constexpr int kValueReplySize = 41920;

// Opens (LinkOpen) or closes (LinkClose) the slot's link. Open: 0 when the
// link is (or already was) open, -1 when the port or connection failed or
// the slot's port name names no COM port (IsComPortName, nothing is opened); a
// fresh open sends the control byte and drains input for 100 ms. Close
// returns 0 on the LAN and -1 otherwise; callers ignore it.
int ControlLink(int32_t op, InstrumentSlot& slot);

// Sends one command text (its own "\n" included). LAN: 0 or -1; serial: the
// bytes written, 0 on failure.
int SendCommand(const char* text, InstrumentSlot& slot);

// Sends a query whose reply is read next. Input still waiting from an
// earlier exchange (the rest of a reply that the time-out cut off, a reply
// that came too late for its own query) is discarded first, without waiting
// for more, so that it cannot answer this query.
int SendQuery(const char* text, InstrumentSlot& slot);

// Reads one reply line into buffer (size bytes including the NUL); the rest
// of a longer line is dropped on both transports. A binary reply comes back
// as the text of its first number. Returns the transport's count: serial the
// text length, LAN the bytes stored. A line that did not end with its line
// feed within the time-out is no reply, however much of it came: the buffer
// is then empty and the count 0 on serial, -1 on the LAN. When a pause cut
// it, its rest is waited for once more as a reply is and dropped, so that
// it cannot answer the next query. Each byte may take
// up to the reply time-out, and the whole read ends by ReadLimitMs(reply
// time-out, size, the link's speed) as on a time-out, however long the
// instrument keeps sending.
int ReceiveReply(char* buffer, int32_t size, InstrumentSlot& slot);

// As ReceiveReply, but -1 on both links when no line came, so that an empty
// line (0) that came is told from none.
int ReceiveReplyLine(char* buffer, int32_t size, InstrumentSlot& slot);

// Reads one value reply and parses it into at most capacity values. Returns
// the number of values, or 0 (serial) / -1 (LAN) when no reply came, as
// ReceiveReply. Bounded as ReceiveReply with a buffer of kValueReplySize
// bytes.
int ReceiveValues(double* values, int32_t capacity, InstrumentSlot& slot);

// As ReceiveValues; a non-null text also receives the reply's text, at most
// textLength characters and a NUL (textLength + 1 bytes), empty when none
// came.
int ReceiveValuesWithText(double* values, int32_t capacity, InstrumentSlot& slot, char* text,
                          int32_t textLength);

// Reads one value reply by its fields rather than as a line: a binary reply
// (first byte 0x80 or more) 5 bytes at a time up to the zero byte that ends
// its list, then its line end, so that a data byte equal to LF or CR can
// neither cut the reply nor shift its values; a text reply up to its line
// feed (carriage returns dropped). Stores at most capacity values and
// returns how many the reply held (a text reply holding more counts
// capacity + 1), 0 for an empty line, or -1 when the reply did not reach its
// end (the zero byte, the line feed) within the reply time-out: nothing
// came, or what came was cut off, and what waits of it then is drained (the
// rest of a reply that a pause cut is waited for once more, and dropped). A
// non-null text receives a text reply (textLength characters and a NUL;
// empty for a binary one or none). Bounded as ReceiveValues.
int ReceiveValueFields(double* values, int32_t capacity, InstrumentSlot& slot, char* text, int32_t textLength);

// Whether input waits on the slot's open link, without waiting for any:
// bytes received and not yet read, or bytes the transport holds, which this
// look takes into the slot's ring in one call (as many as it has room for).
// False for a closed link.
bool InputWaiting(InstrumentSlot& slot);

// LAN: sets the reply time-out of every LAN link. Serial: sets the open
// port's per-byte read time-out until it is closed.
void SetReplyTimeout(uint32_t milliseconds, InstrumentSlot& slot);
// The reply time-out in force for the slot: the LAN links' one, or the open
// port's; 0 for a port that is not open.
uint32_t GetReplyTimeout(const InstrumentSlot& slot);

// Sets the slot's reply time-out while it lives and puts the one before it
// back when it goes, however the job leaves. Made once the link is open:
// opening a COM port gives the port a time-out of its own.
class ReplyTimeoutScope {
public:
    ReplyTimeoutScope(InstrumentSlot& slot, uint32_t milliseconds);
    ~ReplyTimeoutScope();
    ReplyTimeoutScope(const ReplyTimeoutScope&) = delete;
    ReplyTimeoutScope& operator=(const ReplyTimeoutScope&) = delete;

private:
    InstrumentSlot& slot_;
    uint32_t previous_;
};

// While one lives on a thread, the reads on that thread give a silent
// instrument up at its first unanswered read, for a caller that then gives
// the instrument up (a view's download, capture or screenshot): a setting
// read asks once (settings_commands.h), and a reply that a pause cut off is
// no reply at once, its rest not waited for but dropped with what waits;
// what comes of it later is dropped with the link or before the next query.
// They nest.
class GiveUpAtFirstSilence {
public:
    GiveUpAtFirstSilence();
    ~GiveUpAtFirstSilence();
    GiveUpAtFirstSilence(const GiveUpAtFirstSilence&) = delete;
    GiveUpAtFirstSilence& operator=(const GiveUpAtFirstSilence&) = delete;

private:
    bool previous_;
};

// Whether a GiveUpAtFirstSilence lives on the calling thread.
bool GivingUpAtFirstSilence();

// Reads and discards pending input; with milliseconds above 0 it lasts at
// least that long and keeps reading while bytes keep coming, but never past
// ReadLimitMs(milliseconds, kValueReplySize, the link's speed): a stream that
// never pauses cannot hold it longer than a full value reply would.
void DrainInput(InstrumentSlot& slot, uint32_t milliseconds);

// After an exchange that was asked again because an ask went unanswered:
// the answer just read may be the late one of that ask, with the answer to
// the last ask still to come. Drains input for 100 ms, so that neither
// answers the next query.
void DrainLateAnswers(InstrumentSlot& slot);

// The longest a read may go on: waitMs (the reply time-out, or a drain's
// milliseconds) plus the time that the longest reply a buffer of bufferSize
// bytes can take (bufferSize - 1 characters and CR LF) needs at
// bitsPerSecond, ten bits per byte, rounded up to whole milliseconds. A speed
// of 0 (no transport) adds nothing; the sum stops at the largest u32.
uint32_t ReadLimitMs(uint32_t waitMs, int32_t bufferSize, uint32_t bitsPerSecond);

// Parses a value reply: comma-separated ASCII numbers (an empty field is
// 0.0), or 5-byte binary fields up to the first field starting with 0x00.
// Returns the number of values stored (at most capacity). A binary text must
// be followed by a zero byte (the value readers leave zeros behind it).
int ParseValueList(const char* text, double* values, int32_t capacity);

// Value of one binary field from its first four bytes. A non-null text
// receives the value in the compact scientific form with 5 decimals (at
// least 16 bytes).
double DecodePackedNumber(const unsigned char* bytes, char* text);

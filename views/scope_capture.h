#pragma once
// Fetching oscilloscope traces from an instrument on a link the caller has
// opened, and the thread of continuous capture.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "link/slots.h"
#include "views/scope_data.h"

// Fetches trace t (quantity x 4 + phase) into trace: the phase's coupling
// and bandwidth (voltage traces of phases 1 to 3), the wiring's phases, then
// "SCOPE#,<phase>,<quantity>?" ("...G2?" for the second screen group of the
// dual-screen series). Returns kScopeReplyNumbers; kScopeNoReply when a
// read got nothing at all back within the reply time-out; or -1 when a read
// failed otherwise or the reply did not hold exactly that many numbers.
constexpr int kScopeNoReply = -2;
int FetchScopeTrace(int t, ScopeTrace& trace, InstrumentSlot& slot, bool secondScreenGroup);

// NoReply: a trace's read got nothing back (the instrument is silent).
enum class ScopeFetch { Ok = 0, NoTimebase = 1, TraceFailed = 2, NoReply = 3 };
// Fills record with the timebase (setting 106) and every trace of presence
// (never the neutral voltage, which does not exist), and notes them as the
// traces it fetched; the record is cleared first and valid only on success.
ScopeFetch FetchScopePlot(InstrumentSlot& slot, bool secondScreenGroup, const ScopeTracePresence& presence,
                          ScopeDataRecord& record);
// The operator's message of a failed fetch and its icon.
const char* ScopeFetchMessage(ScopeFetch result);
UINT ScopeFetchIcon(ScopeFetch result);

// Continuous capture. The thread triggers ("*TRG"), polls "DAV?" every 50 ms
// until data are ready, fetches between "hold,on" and "hold,off", and posts
// kScopeCaptured to view with the capture in record; it takes the next only
// once the view has re-armed it. An empty "DAV?" answer triggers again after
// the same pause. It runs while RunState is 5; when it cannot start (slot
// not connected, link not opened) or the instrument stops answering (a read
// gets nothing back), it posts kScopeCaptureEnded and ends. It closes the
// link it opened however it ends, and then lets go of the slot's mark that
// it was handed.
constexpr int kScopeCaptured = 111;
constexpr int kScopeRefresh = 112;
constexpr int kScopeCaptureEnded = 113;

struct ScopeCaptureJob {
    HWND owner;
    HWND view;
    HANDLE thread;
    uint32_t slot;
    bool secondScreenGroup;
    std::atomic<uint8_t> armed;
    ScopeTracePresence presence;  // written by the view only while not armed
    ScopeDataRecord record;       // written by the thread only while armed
    std::unique_ptr<SlotJob> slotMark;  // set before the thread starts; the thread ends it
};
DWORD WINAPI ScopeCaptureThread(LPVOID job);

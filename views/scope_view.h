#pragma once
// The oscilloscope view: the child window of the main window that fetches the
// current instrument's waveforms in Oscilloscope mode, once ("Single") or
// again and again on a thread ("Continuous" / "STOP"), and draws them on a
// 10 x 8 grid with a legend of time base, ranges, coupling and bandwidth.
#include <windows.h>

#include <cstdint>

#include "base/control_ids.h"
#include "views/scope_data.h"

struct InstrumentSlot;

// The phases a wiring covers (the configuration panel's rule), given by the
// frame at start: the view lists them in its trace selectors.
using ScopePhaseRange = void (*)(const InstrumentSlot& slot, int wiring, int screenGroup, int grouping, int* first,
                                 int* last);
void SetScopePhaseRange(ScopePhaseRange rule);

LRESULT CALLBACK ScopeViewWndProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam);
// The view's WM_COMMAND; false for a command it does not handle.
bool HandleScopeViewCommand(HWND view, WPARAM wParam, LPARAM lParam);

// "KZB%d Oscilloscope" for the slot; then a refresh of the view.
void SetScopeTitle(HWND view, int slot);
// Refills the trace and quantity selectors for the current instrument (and
// screen group) and summarises its capture.
void InitScopeView(HWND view);

// The client rectangle and, unless whole, the drawing area: the client less
// 6 pixels at the left and bottom, 280 at the right and the title's height
// at the top.
void GetScopePlotRect(HWND view, RECT* area, bool whole, RECT* client);
// Fills area (moved to the origin) with the view's background and draws the
// slot's capture in it, as WM_PAINT and the bitmap export do.
void DrawScopeView(HWND view, int slot, HDC dc, const RECT& area);

// What the selectors show, read from the view.
ScopeSelection ReadScopeSelection(HWND view);

// One capture of the current instrument, or the start and stop of
// continuous capture. The instrument is talked to on a thread of its own
// while the view stays answering; a press that cannot capture says why and
// leaves the empty grid, and none starts while the last capture thread has
// not ended.
void CaptureScopeSingle(HWND view);
void ToggleScopeContinuous(HWND view);
// Stopping continuous capture waits this long for the capture thread (the
// window stays alive meanwhile): each of its reads is bounded, so it ends
// well within it; one that does not is left to end on its own, and no new
// capture starts until it has. Tests shorten it.
constexpr DWORD kScopeStopWaitMs = 20000;
extern DWORD ScopeStopWaitMs;

// Ends a continuous capture that still runs (closing the program); waits
// for its thread at most timeoutMs (the window's messages handled meanwhile
// when window is given). False, the thread's handle kept, while it runs.
bool EndScopeCapture(uint32_t timeoutMs, HWND window = nullptr);

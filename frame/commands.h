#pragma once
// The main window's commands that act on instruments and runs: instrument
// and screen-group selection, view switching with the instrument's mode, the
// whole configuration read and write, the connection dialog with the title it
// leaves, the stored programs dialog, and the settings panel, settings
// dialog, CSV import and Enter commands.
#include <windows.h>

#include <string>

#include "link/slots.h"

// Runs the command when it is one of these; false for any other id.
bool HandleInstrumentCommand(WPARAM wParam, HWND window, LPARAM lParam);

// The main window's title: the product title, then for each connected slot
// "     KZB<n>: <interface>" and its identity from the first comma on
// (",Unknown Connection" when it has none).
std::string BuildMainTitle(const char* productTitle, const InstrumentSlot (&slots)[kSlotCount]);

// The view command that follows an instrument mode (5 harmonics 32786, 6
// oscilloscope 32785, any other the measure view 32784), and the mode that a
// view command sets (the capture view 32787 keeps the current one).
int ViewCommandForMode(int mode);
int ModeForViewCommand(int viewCommand, int currentMode);

// Shows a screen-group switch of the link: highlights the group's button
// and, with rebuild, rebuilds the configuration panel's pages. The main
// window installs it as the link's screen-group listener.
void ShowScreenGroupSwitch(int group, bool rebuild);

// Reloads the results file into the measure view, as the rows of an earlier
// run or of an imported CSV file: the equations of the live selections are
// prepared, the results list takes their columns and the results panels
// their traces, then the view reads the rows back (command 117).
void ReloadResultsIntoViews(HWND window);

// The parameter id of the instrument's mode.
constexpr int kModeParameter = 1;

#pragma once
// The multilog selection dialog (template 130) in which the operator picks,
// instrument by instrument, the values to log; the panel window class that
// draws its check boxes' labels; the name prompt (template 136) and the THD
// formula prompt (template 169).
#include <windows.h>

#include "logging/multilog.h"

// The instrument (0 to 3) the selection dialog shows; kept from one opening
// to the next.
extern int SelectionSlotIndex;

// The dialog procedure. DialogBoxParam's parameter is the caller's array of
// four MultilogRecord, whose slot fields the caller has set to 0 to 3. Ends
// with 1 (OK: the shown instrument's record committed, marked for sending and
// written to multilog3.dat) or 2 (Cancel).
INT_PTR CALLBACK MultilogSelectionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The fonts of the instrument caption and of the panels' labels; the frame
// hands over its shared fonts once they exist (until then the dialog's own
// font serves).
void SetSelectionDialogFonts(HFONT captionFont, HFONT labelFont);

// The name prompt; its parameter is a name buffer of kMultilogNameSize
// characters, offered (cut to 100 characters) and replaced on OK. Ends with
// IDOK or IDCANCEL.
INT_PTR CALLBACK SelectionNameDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
constexpr int kSelectionNameMaxChars = 100;

// The THD formula prompt: ends with 1 for "Series THD", 0 for "Difference
// THD" or when closed.
INT_PTR CALLBACK ThdSelectDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// ---------------------------------------------------------------------------
// The panel window class "QvTandrelPanelWClass"

// Messages of the panel (as WM_COMMAND ids): set the background colour
// (lParam a COLORREF); add a child whose text the panel draws (lParam its
// window).
constexpr int kPanelSetBackground = 30001;
constexpr int kPanelAddChild = 30002;
constexpr int kPanelChildCount = 60;

// A panel's data block, allocated when the window is created and stored in
// its window data at pointer size.
struct PanelData {
    COLORREF background;
    HFONT font;
    HWND window;
    HWND children[kPanelChildCount];  // the first null entry ends them
};

// Registers the class for the instance (once, at start-up).
void RegisterPanelClass(HINSTANCE instance);
LRESULT CALLBACK PanelWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The panel's data block; null for a window of another class.
const PanelData* GetPanelData(HWND panel);

#pragma once
// The configuration panel: the window of class "QvTandrelConfigWClass" in
// which the current instrument's configuration is edited page by page.
#include <windows.h>

#include <string>
#include <vector>

#include "config/instrument_config.h"
#include "panel/config_grid.h"

LRESULT CALLBACK ConfigWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Builds the page of ConfigPageIndex for the current instrument's group
// inside the panel (null: reload values and lay out without creating
// windows). From another thread it asks the panel's thread by a posted
// message.
void ShowConfigPage(HWND panel);
// Marks every page for re-creation, then shows the current page.
void InvalidateConfigPages(HWND panel);
// The page of the instrument's current Mode, after writing a Mode that
// differs from the last one written for the group: connected slots only, and
// only while no run, capture or download has the link (RunState 0, or 3 for
// a paused run, which holds none) and no other job holds the slot. A write
// that does not go through is told (with why), each time, and tried again at
// the next show. A Mode chosen in the Mode box is written at once; when it
// cannot be (the link is held elsewhere, or the write does not go through)
// the operator is told and the page shows the Mode the instrument kept.
void ShowModePage(HWND panel);
// Writes the current instrument's Mode at once, as a view switch does; the
// group's last written Mode stays as it is. A write that does not go through
// leaves the instrument in its Mode: the configuration takes back before
// (the Mode it held until the switch), as after a Mode chosen in the Mode
// box, and the failure is told over owner as the Mode page tells it. False
// when nothing was written, also while another job holds the slot.
bool WriteCurrentMode(HWND owner, const ConfigParameter& before);
// The Mode last written for each series group (-1 until a first write).
extern int32_t LastModeSeen[kSeriesGroupCount];
// Every group's Mode as never written, as at start.
void ForgetModeWrites();

// What the panel tells the operator in a box of its own: a Mode write that
// did not go through (under "Error") or a value refused (under "Incorrect
// Value").
struct PanelMessage {
    enum class Kind { ModeWriteFailed, IncorrectValue };
    Kind kind;
    std::string text;
};
using PanelMessages = std::vector<PanelMessage>;

// Tells messages over owner (the panel when null), one box each. While one
// is told, another is not: an unattended schedule's next steps run in the
// box's own message loop. While a caller holds the panel's messages they
// are kept for that caller instead.
void TellPanelMessages(HWND owner, const PanelMessages& messages);

// While one lives on the panel's thread, the panel tells nothing at once:
// its messages are kept here for the caller to tell once the command is
// done, or once it has let go of whoever waits for the page (a scheduled
// test's panel step). A command that tries a Mode more than once keeps its
// first failure only; a value refused is kept once.
class HeldPanelMessages {
public:
    HeldPanelMessages();
    ~HeldPanelMessages();
    HeldPanelMessages(const HeldPanelMessages&) = delete;
    HeldPanelMessages& operator=(const HeldPanelMessages&) = delete;
    const PanelMessages& Messages() const { return messages_; }

private:
    PanelMessages messages_;
    PanelMessages* previous_;
};

// Runs steps with the panel's messages held, and gives them: the caller
// tells them (TellPanelMessages), a failed Mode write once however many
// writes the steps tried.
template <typename Steps>
PanelMessages PanelMessagesOf(Steps steps)
{
    HeldPanelMessages held;
    steps();
    return held.Messages();
}

// The command handler of the current group (what the window procedure calls
// for WM_COMMAND).
LRESULT HandleConfigCommand(HWND panel, UINT message, WPARAM wParam, LPARAM lParam);

// A field of the panel is checked when the operator leaves it within the
// program. When another program or a message box took the focus from it
// instead, it was not checked; when the main window is active again it
// takes the focus back (true), so that the operator goes on where they
// were. The main window calls this as it is activated.
bool RefocusFieldLeftUnchecked();

// Sets the panel header kPanelHeader to "CONTROL:", a blank and the slot's
// instrument button label.
void SetConfigPanelHeader(int slot);
// Appends the windows of the grid's control cells that exist, row by row, to
// windows and advances count, never beyond max.
void CollectGridControls(HWND* windows, int* count, int max);
// Gives the grid cell windows the enabled state of their parent.
void SyncConfigGridEnabled();

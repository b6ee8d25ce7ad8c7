#pragma once
// Presses, ticks, types, picks and chooses as a person does: only where a
// person could. A control must be visible and enabled, and so must every
// window it lies in (a modal dialog disables the window beneath it); a menu
// command's item and the popups that hold it must not be greyed. Wine
// delivers a click, a text or a posted command to a disabled or hidden
// control as readily as to a usable one, so a test that pressed without
// these checks could pass where a person is stuck. When the check fails,
// nothing is pressed and the result names the control and its state.
//
// The windows may belong to this process or to the program started by the
// test; the menus of another process are read inside that process.
//
// Use as ASSERT_TRUE(Press(button)) or EXPECT_TRUE(...).
#include <gtest/gtest.h>

#include <windows.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// Whether a person could act on the control now; the failure says why.
::testing::AssertionResult CanUse(HWND control);

// Clicks a push button, check box or radio button. The click is posted: a
// press that opens a modal dialog returns at once, and the test then
// answers the dialog.
::testing::AssertionResult Press(HWND button);

// Clicks as Press does and waits until the press has been handled to its
// end. The click is sent, not posted: a window handles a message sent from
// another thread before the messages posted to it, so waiting for a later
// message could return before a posted click had run. A press that opens a
// modal dialog takes Press instead, and the test then answers the dialog.
::testing::AssertionResult PressAndWait(HWND button, DWORD timeoutMs = 120000);

// The control, once a person could use it or the time is up: the program
// refreshes its controls by a message it posts to itself, so a control
// follows a change a moment later, and a person waits for it. Press and the
// others then say why, if it never became usable.
HWND WhenUsable(HWND control, DWORD timeoutMs = 30000);

// Keys pressed (down and up) on a visible, enabled control, as a person
// moves through a list with the keyboard; each is handled before the next.
::testing::AssertionResult PressKeys(HWND control, std::initializer_list<UINT> keys);

// Clicks into any other control (an edit whose focus opens a file dialog,
// say), at its middle. Posted, as Press.
::testing::AssertionResult ClickInto(HWND control);

// Ticks (or clears) a check box, or chooses a radio button, by clicking it
// when it is not yet as asked; then the box must show the state asked.
::testing::AssertionResult Tick(HWND box, bool checked = true);

// Replaces the text of an edit field as typing would (the field's owner
// learns of the change); a read-only field refuses it. Typing stops at the
// field's text limit (EM_LIMITTEXT): what lies beyond it never reaches the
// field.
::testing::AssertionResult Type(HWND edit, const std::string& text);

// Types into an edit field key by key, as a person does: a click gives the
// field the focus, the characters first to last are selected (the whole text
// by default; first == last puts the caret there), and each character is one
// key (WM_CHAR) that the field takes before the next, so that its owner sees
// every step ("1", then "15"). '\b' is Backspace. A read-only field refuses
// it, and typing stops when the field stops being usable.
::testing::AssertionResult TypeKeys(HWND edit, const std::string& keys, int first = 0, int last = -1);

// Types an address into an IP address control.
::testing::AssertionResult TypeAddress(HWND control, const std::string& dotted);

// Picks the entry of a combo box with exactly this text, or at this index,
// and tells the owner as a selection with the mouse does.
::testing::AssertionResult Pick(HWND combo, const std::string& entry);
::testing::AssertionResult PickIndex(HWND combo, int index);

// Picks the entry of a list box with exactly this text and tells the owner,
// as a selection with the mouse does.
::testing::AssertionResult PickFromList(HWND list, const std::string& entry);

// Chooses the menu command of a window's menu bar: the window must be
// visible and enabled, and the item and each popup on the way to it must be
// neither greyed nor disabled. The command is posted.
::testing::AssertionResult ChooseMenu(HWND window, UINT command);
// The same, sent and waited for to its end (for the reason PressAndWait
// gives); a command that opens a modal dialog takes ChooseMenu.
::testing::AssertionResult ChooseMenuAndWait(HWND window, UINT command, DWORD timeoutMs = 120000);

// The state of a menu command as GetMenuState gives it (MF_GRAYED,
// MF_DISABLED, MF_CHECKED, ...) for the item and the popups on its way
// together; -1 when the menu bar holds no such command.
int MenuCommandState(HWND window, UINT command);

// A window's whole menu bar as it stood when read: read at once, so that a
// test that looks at many commands reads the menus of another process once
// (a few calls inside that process) rather than once per command.
class MenuBar {
public:
    // As MenuCommandState gives it.
    int State(UINT command) const;

    struct Item {
        UINT state;  // GetMenuState by position, low byte
        UINT command;
        HMENU popup;  // the popup it opens, or null
    };
    HMENU bar = nullptr;
    std::vector<std::pair<HMENU, std::vector<Item>>> menus;  // each menu read, with its items in order
};
MenuBar ReadMenuBar(HWND window);

// Closes a top-level window as its close box does: only while a person
// could reach it (a modal dialog disables the window beneath it). Posted.
::testing::AssertionResult PressClose(HWND window);

// Sends a message that carries no pointer to a window, from inside the
// process that owns it, and gives the low 32 bits of the answer: Wine does
// not answer some messages across processes (WM_GETFONT fails there with
// ERROR_INVALID_WINDOW_HANDLE).
DWORD SendInsideProcess(HWND window, UINT message, WPARAM wParam = 0);

// A short description of a control for failure messages: its id, class,
// text and state.
std::string DescribeControl(HWND control);

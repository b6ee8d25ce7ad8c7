#pragma once
// What the connected instruments are told when the program closes. No link
// is opened for it: the commands go only to links that are open.

// For each connected instrument, in slot order, whose link is open:
// "keyboa,enable\n" while comms logging is on, then "STOP\n", each
// instrument once. Every connected instrument's link is closed afterwards,
// unless closeLinks is false (a thread still reading them closes its own).
void SendShutdownCommands(bool closeLinks = true);

// "keyboa,enable\n" once more to each connected instrument whose link is
// still open, while comms logging is on; the links stay as they are.
void SendKeyboardEnable();

#pragma once
// What the connected instruments are told when the program closes.

// For each connected instrument, in slot order: "keyboa,enable\n" while comms
// logging is on, then "STOP\n", each instrument once. A link that is not open
// is opened for them; every link is closed afterwards.
void SendShutdownCommands();

// "keyboa,enable\n" once more to each connected instrument while comms
// logging is on (opening and closing its link).
void SendKeyboardEnable();

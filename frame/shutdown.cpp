#include "frame/shutdown.h"

#include <initializer_list>

#include "link/comms_log.h"
#include "link/link.h"
#include "link/slots.h"

namespace {

constexpr char kKeyboardEnable[] = "keyboa,enable\n";
constexpr char kStop[] = "STOP\n";

// The commands must reach the instrument, so a closed link is opened for
// them; one that cannot be opened is passed over.
void SendOnOwnLink(InstrumentSlot& slot, std::initializer_list<const char*> commands)
{
    if (ControlLink(LinkOpen, slot) == 0) {
        for (const char* command : commands) {
            if (command) SendCommand(command, slot);
        }
    }
    ControlLink(LinkClose, slot);
}

}  // namespace

void SendShutdownCommands()
{
    for (InstrumentSlot& slot : InstrumentSlots) {
        if (!slot.connected) continue;
        SendOnOwnLink(slot, {IsCommsLogEnabled() ? kKeyboardEnable : nullptr, kStop});
    }
}

void SendKeyboardEnable()
{
    if (!IsCommsLogEnabled()) return;
    for (InstrumentSlot& slot : InstrumentSlots) {
        if (slot.connected) SendOnOwnLink(slot, {kKeyboardEnable});
    }
}

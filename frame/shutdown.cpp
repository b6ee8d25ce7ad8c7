#include "frame/shutdown.h"

#include <initializer_list>

#include "link/comms_log.h"
#include "link/link.h"
#include "link/slots.h"

namespace {

constexpr char kKeyboardEnable[] = "keyboa,enable\n";
constexpr char kStop[] = "STOP\n";

// No link is opened for the shut-down: the commands go only to a link that
// is open already.
void SendOnOpenLink(InstrumentSlot& slot, std::initializer_list<const char*> commands)
{
    if (!slot.linkOpen) return;
    for (const char* command : commands) {
        if (command) SendCommand(command, slot);
    }
}

}  // namespace

void SendShutdownCommands(bool closeLinks)
{
    for (InstrumentSlot& slot : InstrumentSlots) {
        if (!slot.connected) continue;
        SendOnOpenLink(slot, {IsCommsLogEnabled() ? kKeyboardEnable : nullptr, kStop});
        if (closeLinks) ControlLink(LinkClose, slot);
    }
}

void SendKeyboardEnable()
{
    if (!IsCommsLogEnabled()) return;
    for (InstrumentSlot& slot : InstrumentSlots) {
        if (slot.connected) SendOnOpenLink(slot, {kKeyboardEnable});
    }
}

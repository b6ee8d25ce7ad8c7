#include "link/connection.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/seams.h"
#include "base/strings.h"
#include "base/wait_cursor.h"
#include "link/link.h"

int32_t CurrentSlotIndex = 0;
int32_t CurrentScreenGroup = 0;

namespace {
ScreenGroupListener g_screenGroupListener;
SlotConfigurationServices g_configuration;
}  // namespace

void SetScreenGroupListener(ScreenGroupListener listener) { g_screenGroupListener = listener; }

void SetSlotConfigurationServices(const SlotConfigurationServices& services) { g_configuration = services; }

namespace {
const char kKzbPrefix[] = "QUORVANTEN,KZB";
const char kMakerPrefix[] = "QUORVANTEN,";
const char kTestCaption[] = "Test Connection";
constexpr int kIdentifyTries = 5;

// Asks "*IDN?" up to five times (500 ms each) and leaves the reply, or the
// last thing read, in reply.
void Identify(InstrumentSlot& slot, char (&reply)[kIdentitySize])
{
    WaitCursor wait;
    SetReplyTimeout(500, slot);
    for (int attempt = 0; attempt < kIdentifyTries; ++attempt) {
        SendQuery("*IDN?\n", slot);
        std::memset(reply, 0, sizeof reply);
        ReceiveReply(reply, sizeof reply, slot);
        if (reply[0] && IsKzbIdentity(reply)) {
            // What a later try still brings must not answer "version?".
            if (attempt > 0) DrainLateAnswers(slot);
            break;
        }
        SendCommand(kControlByteText, slot);
    }
    wait.Restore();
    SetReplyTimeout(5000, slot);
}

void ReadOptionAndPhases(InstrumentSlot& slot)
{
    WaitCursor wait;
    slot.currentOption = 0;
    SendQuery("version?\n", slot);
    // An instrument slower than the identity's tries may still be answering
    // the later ones: an identity that comes now is no version.
    char reply[kIdentitySize] = {};
    for (int read = 0; read < kIdentifyTries; ++read) {
        ReceiveReply(reply, sizeof reply, slot);
        if (!IsMakerIdentity(reply)) break;
        reply[0] = '\0';
    }
    if (reply[0]) slot.currentOption = CurrentOptionFromVersion(reply);
    char phase[8] = {};
    GetSlotField(phase, 5, slot);
    slot.phaseCount = std::atoi(phase);
}

// The stop that precedes every whole read of a connection.
void StopInstrument(InstrumentSlot& slot, DWORD pauseMs)
{
    Sleep(pauseMs);
    SendCommand(kControlByteText, slot);
    SendCommand("STOP\n", slot);
    DrainInput(slot, 100);
}

// After a failed read: asks whether to reset the instrument to its default
// program and, on Yes, sends the reset. False when the operator declines.
bool OfferReset(HWND window, InstrumentSlot& slot)
{
    int answer = ShowMessageBox(window,
                                "Would you like to reset the instrument configuration to default?\n"
                                "(This may fix connection issues)",
                                "Connection Diagnosis", MB_YESNO | MB_ICONQUESTION);
    if (answer != IDYES) return false;
    SendCommand("progra,recall,0\n", slot);
    return true;
}

bool ReadWhole(int index, InstrumentSlot& slot)
{
    return g_configuration.readWhole && g_configuration.readWhole(index, slot);
}

// Reads the slot's current object; after a failure offers the reset to the
// default program and tries again as long as the operator agrees.
bool ReadWithResetOffer(HWND window, int index, InstrumentSlot& slot)
{
    while (!ReadWhole(index, slot))
        if (!OfferReset(window, slot)) return false;
    return true;
}

bool ConnectSeries(HWND window, int index, InstrumentSlot& slot)
{
    StopInstrument(slot, 200);
    if (g_configuration.useObject) g_configuration.useObject(index, slot.seriesCode, 0);
    if (slot.seriesCode == SeriesKzb64) {
        SendCommand("GROUP,1\n", slot);
        SelectScreenGroup(index, 0, false, true);
        Sleep(100);
    }
    for (;;) {
        if (!ReadWithResetOffer(window, index, slot)) return false;
        if (slot.seriesCode != SeriesKzb64) return true;

        // The second screen group. A reset to the default program may have
        // taken the instrument back to group 1, so after one the group is
        // chosen again before this read is repeated.
        SendCommand("GROUP,2\n", slot);
        SelectScreenGroup(index, 1, false, true);
        StopInstrument(slot, 200);
        if (ReadWhole(index, slot)) return true;
        if (!OfferReset(window, slot)) return false;
    }
}
}  // namespace

bool IsKzbIdentity(const char* reply) { return std::strncmp(reply, kKzbPrefix, sizeof kKzbPrefix - 1) == 0; }

bool IsMakerIdentity(const char* reply) { return std::strncmp(reply, kMakerPrefix, sizeof kMakerPrefix - 1) == 0; }

std::string ConnectionFailureText(const char* reply)
{
    if (!IsMakerIdentity(reply)) return "The connection failed";
    return std::string("Incorrect Instrument Connected - ") + (reply + sizeof kMakerPrefix - 1);
}

std::string LinkOpenFailureText(const InstrumentSlot& slot)
{
    char text[64];
    if (slot.interfaceType == InterfaceLan)
        std::snprintf(text, sizeof text, "Failed to connect to IP address %s", slot.ipAddress);
    else
        std::snprintf(text, sizeof text, "Unable to open port %s", slot.comPort);
    return text;
}

uint32_t CurrentOptionFromVersion(const char* reply)
{
    const char* comma = std::strchr(reply, ',');
    const int bits = comma ? std::atoi(comma + 1) : 0;
    if (bits & 2) return 2;
    if (bits & 4) return 4;
    return 0;
}

bool ConnectInstrument(HWND window, int index, bool test, InstrumentSlot& slot)
{
    if (slot.interfaceType == InterfaceNone) return false;
    // A job on the slot waiting in its message box: a test would take the
    // instrument's connection from it, a connection would close its link.
    SlotJob job(index);
    if (!job.Runs()) return false;

    if (ControlLink(LinkOpen, slot) != 0) {
        ShowMessageBox(window, LinkOpenFailureText(slot).c_str(), kTestCaption, MB_ICONINFORMATION);
        ControlLink(LinkClose, slot);
        return false;
    }

    char reply[kIdentitySize] = {};
    Identify(slot, reply);

    bool identified = false;
    if (reply[0] && IsKzbIdentity(reply)) {
        slot.seriesCode = SeriesFromIdentity(reply);
        if (slot.seriesCode == SeriesUnknown)
            ShowMessageBox(window, "Error: The connected KZB Model is unknown", kTestCaption, MB_ICONEXCLAMATION);
        else
            identified = true;
    }

    if (identified) {
        std::memset(slot.identity, 0, sizeof slot.identity);
        CopyBounded(slot.identity, reply);
        ReadOptionAndPhases(slot);

        if (test) {
            std::string text = std::string("The connection was successful\n") + reply;
            ShowMessageBox(window, text.c_str(), kTestCaption, MB_ICONINFORMATION);
            ControlLink(LinkClose, slot);
            return true;
        }
        bool connected = ConnectSeries(window, index, slot);
        ControlLink(LinkClose, slot);
        return connected;
    }

    if (test) ShowMessageBox(window, ConnectionFailureText(reply).c_str(), kTestCaption, MB_ICONEXCLAMATION);
    ControlLink(LinkClose, slot);
    return false;
}

void SelectScreenGroup(int index, int group, bool rebuildPanel, bool linkOpen)
{
    if (index < 0 || index >= kSlotCount || group < 0 || group > 1) return;
    InstrumentSlot& slot = InstrumentSlots[index];
    if (slot.seriesCode != SeriesKzb64) return;

    if (g_screenGroupListener) g_screenGroupListener(group, false);
    if (g_configuration.useObject) g_configuration.useObject(index, slot.seriesCode, group);

    if (slot.connected) {
        if (!linkOpen) ControlLink(LinkOpen, slot);
        SetReplyTimeout(200, slot);
        char command[16];
        std::snprintf(command, sizeof command, "GROUP,%d\n", group + 1);
        SendCommand(command, slot);
        Sleep(200);
        SendQuery("*ESR?\n", slot);
        char reply[31];
        ReceiveReply(reply, sizeof reply, slot);
        SetReplyTimeout(1000, slot);
        if (!linkOpen) ControlLink(LinkClose, slot);
    }
    if (rebuildPanel && g_screenGroupListener) g_screenGroupListener(group, true);
}

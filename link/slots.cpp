/*
 * Holds the shared table of instrument slots, tracks which of them have a job running, and
 * interprets the identity text stored in a slot. Busy flags are atomics kept beside the table; a
 * SlotJob claims one for its lifetime, and the query functions only look at them.
 */
#include "link/slots.h"

#include <atomic>
#include <cstring>
#include <string>

InstrumentSlot InstrumentSlots[kSlotCount];

namespace {
std::atomic<bool> g_slotBusy[kSlotCount];

bool IsSlotIndex(int index) { return index >= 0 && index < kSlotCount; }

const char kIdentityPrefix[] = "QUORVANTEN,KZB";
// The NUL is left out, so that the comparison accepts identities that go on after the prefix.
constexpr size_t kIdentityPrefixLength = sizeof kIdentityPrefix - 1;

// Series digits after the prefix, tested in this order.
struct SeriesDigits {
    const char* digits;
    uint32_t code;
};
// The first row whose digits begin the text wins, so an entry that starts with another entry's
// digits has to stand before it.
const SeriesDigits kSeriesTable[] = {
    {"62", SeriesKzb62}, {"63", SeriesKzb63}, {"61", SeriesKzb61}, {"64", SeriesKzb64},
    {"65", SeriesKzb65}, {"68", SeriesKzb68}, {"8", SeriesKzb8},
};

bool IsKnownSeries(uint32_t code)
{
    for (const SeriesDigits& row : kSeriesTable)
        if (row.code == code) return true;
    return false;
}

// The length is bounded by the array, so an identity that fills it without a NUL is still measured
// correctly.
size_t IdentityLength(const InstrumentSlot& slot) { return strnlen(slot.identity, sizeof slot.identity); }
}  // namespace

// The exchange sets the flag and reads its old value in one step, so of two jobs racing for a slot
// just one runs. The loser keeps marked_ at -1, and its destructor leaves the winner's flag alone.
// An index outside the table marks nothing, but its job runs.
SlotJob::SlotJob(int index) : marked_(-1), runs_(true)
{
    if (!IsSlotIndex(index)) return;
    runs_ = !g_slotBusy[index].exchange(true);
    if (runs_) marked_ = index;
}

SlotJob::~SlotJob()
{
    if (marked_ >= 0) g_slotBusy[marked_] = false;
}

bool IsSlotBusy(int index) { return IsSlotIndex(index) && g_slotBusy[index]; }

// The flags are read one after another, so the answer can be outdated as soon as it is returned.
bool IsAnySlotBusy()
{
    for (int index = 0; index < kSlotCount; ++index)
        if (g_slotBusy[index]) return true;
    return false;
}

uint32_t SeriesFromIdentity(const char* identity)
{
    if (!identity || std::strncmp(identity, kIdentityPrefix, kIdentityPrefixLength) != 0) return SeriesUnknown;
    const char* digits = identity + kIdentityPrefixLength;
    for (const SeriesDigits& row : kSeriesTable)
        if (std::strncmp(digits, row.digits, std::strlen(row.digits)) == 0) return row.code;
    return SeriesUnknown;
}

void GetSlotField(char* buffer, int item, const InstrumentSlot& slot)
{
    // Cleared before anything can throw or return, so the caller finds an empty string in each of
    // those cases. The buffer must hold at least 4 bytes.
    std::memset(buffer, 0, 4);
    size_t length = IdentityLength(slot);
    if (length == 0) throw NoConStrException();
    if (!IsKnownSeries(slot.seriesCode) || item != 5) return;

    // The model is the second comma-separated field of the identity.
    const char* end = slot.identity + length;
    const char* model = static_cast<const char*>(std::memchr(slot.identity, ',', length));
    if (!model) return;
    ++model;
    const char* modelEnd = static_cast<const char*>(std::memchr(model, ',', static_cast<size_t>(end - model)));
    size_t modelLength = static_cast<size_t>((modelEnd ? modelEnd : end) - model);

    // A KZB68 model with the "-F2" suffix carries its phase digit in front of it.
    std::string identity(slot.identity, length);
    // The suffix is 3 characters long, so 2 from the end becomes 5: "KZB621X" and "KZB681X-F2"
    // both give '1'.
    size_t fromEnd = slot.seriesCode == SeriesKzb68 && identity.find("-F2") != std::string::npos ? 5 : 2;
    // Without this check the unsigned subtraction below would wrap for a model that is too short.
    if (modelLength < fromEnd) return;
    buffer[0] = model[modelLength - fromEnd];
    buffer[1] = '\0';
}


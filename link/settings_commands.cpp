/*
 * Writes single numbered settings and reads them back as text exchanges on a slot's link, with
 * failed reads reported as one thrown integer. The integer functions build on the text functions:
 * ReadConfigValue repeats a query that got no usable reply, and ReadConfigInt repeats the read
 * when the reply is not a number in range.
 */
#include "link/settings_commands.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/strings.h"
#include "link/link.h"

namespace {

// Both retry loops use this count and they nest, so one ReadConfigInt can send up to 3 * 3 = 9
// queries.
constexpr int kTries = 3;
constexpr int kReplySize = 128;
constexpr uint32_t kRetryDrainMs = 100;

constexpr int32_t kNoReply = 0;
constexpr int32_t kEmptyReply = -1;
constexpr int32_t kNotANumber = -2;

// The instrument is told to drop what it was doing before the next try.
void ResetExchange(InstrumentSlot& slot)
{
    SendCommand(kControlByteText, slot);
    DrainInput(slot, kRetryDrainMs);
}

}  // namespace

int32_t ConfigReadErrorCode(int32_t second, int32_t number)
{
    // Unsigned arithmetic wraps where a signed product could overflow. Second value -1 with number
    // 5 gives 0xFFFF0005; second value 0 gives just the number.
    return static_cast<int32_t>(static_cast<uint32_t>(second) * 65536u + static_cast<uint32_t>(number));
}

bool FitsSettingCommand(std::string_view text)
{
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up would be negative and fail the control
        // character test without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (c == ',' || c == ';' || byte < 0x20 || byte == 0x7F) return false;
    }
    return true;
}

bool WriteConfigValue(uint32_t number, const char* text, InstrumentSlot& slot)
{
    if (!text || !FitsSettingCommand(text)) return false;
    SendCommand(StringPrintf("config,%d,%s\n", static_cast<int>(number), text).c_str(), slot);
    // The status query makes the instrument answer, which is how the caller learns that it is
    // still responding after the write.
    SendQuery("*esr?\n", slot);
    char status[kReplySize];
    return ReceiveReply(status, sizeof status, slot) > 0;
}

bool WriteConfigInt(uint32_t number, int32_t value, InstrumentSlot& slot)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return WriteConfigValue(number, text, slot);
}

void ReadConfigValue(int32_t number, char* buffer, uint32_t size, InstrumentSlot& slot)
{
    char query[32];
    std::snprintf(query, sizeof query, "config,%d?\n", number);
    // On such a thread there is one try and no reset after it, so a silent instrument costs a
    // single wait.
    const bool once = GivingUpAtFirstSilence();
    const int tries = once ? 1 : kTries;
    // Each try overwrites this, so the thrown code tells how the last one failed.
    int32_t failure = kNoReply;
    for (int attempt = 0; attempt < tries; ++attempt) {
        SendQuery(query, slot);
        char reply[kReplySize];
        const int count = ReceiveReplyLine(reply, sizeof reply, slot);
        if (count > 0) {
            // What an earlier try still brings must not answer the next setting.
            if (attempt > 0) DrainLateAnswers(slot);
            if (size > 0) CopyBounded(buffer, size, reply);
            return;
        }
        // An empty line came: the instrument answers, but not with this
        // setting (a series without it).
        failure = count == 0 ? kEmptyReply : kNoReply;
        if (!once) ResetExchange(slot);
    }
    throw ConfigReadErrorCode(failure, number);
}

int32_t ReadConfigInt(int32_t number, int32_t minimum, int32_t maximum, InstrumentSlot& slot)
{
    // Only replies that came but were unusable are counted here; an exception from ReadConfigValue
    // leaves the loop at once.
    for (int failed = 0;;) {
        char text[kReplySize];
        ReadConfigValue(number, text, sizeof text, slot);
        int32_t second;
        if (text[0] == '\0') {
            second = kEmptyReply;
        } else if (text[0] < '0' || text[0] > '9') {
            // The first character must be a digit, so a reply with a leading minus sign or blank
            // ends up here too.
            second = kNotANumber;
        } else {
            int32_t value = std::atoi(text);
            if (value >= minimum && value <= maximum) return value;
            second = value;
        }
        ResetExchange(slot);
        // The link is reset before the throw as well, so the third failure also leaves its input
        // drained.
        if (++failed == kTries) throw ConfigReadErrorCode(second, number);
    }
}

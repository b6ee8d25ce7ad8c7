// Moving parameter values between a configuration object and its instrument:
// single parameters with the series' value translation, and the whole
// configuration with the instrument suspended for the duration.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "config/instrument_config.h"
#include "config/param_tables.h"
#include "config/value_translation.h"
#include "base/seams.h"
#include "link/comms_log.h"
#include "link/connection.h"
#include "link/link.h"
#include "link/settings_commands.h"
#include "base/wait_cursor.h"

namespace {

constexpr int kHighestTransferId = 255;
std::atomic<uint32_t> TransferReplyTimeoutMs{kTransferReplyTimeoutMs};
constexpr uint32_t kNormalReplyTimeoutMs = 5000;
constexpr uint32_t kSettleMs = 100;
constexpr int kSuspendTries = 5;
constexpr int kResumeSends = 5;
constexpr int kReadErrorsToStop = 3;
constexpr char kTransferCaption[] = "Read Instrument Setup";

// A setting whose text was refused: its id and the text as it stands.
using RefusedText = OneRefusedTextsMessage::Refused;

// Set on a thread while a whole write runs there: the single writes it makes
// hand it the texts they refuse, and it tells the operator of them together.
thread_local std::vector<RefusedText>* RefusedTexts = nullptr;

class GatherRefusedTexts {
public:
    explicit GatherRefusedTexts(std::vector<RefusedText>& into) : previous_(RefusedTexts) { RefusedTexts = &into; }
    ~GatherRefusedTexts() { RefusedTexts = previous_; }
    GatherRefusedTexts(const GatherRefusedTexts&) = delete;
    GatherRefusedTexts& operator=(const GatherRefusedTexts&) = delete;

private:
    std::vector<RefusedText>* previous_;
};

// The message that names each refused setting and says why.
std::string RefusedTextsMessage(const std::vector<RefusedText>& refused, const char* const* names)
{
    std::string text = refused.size() == 1
                           ? "This setting was not sent to the instrument: its text holds a ',', a ';' or a "
                             "control character, which would change the command."
                           : "These settings were not sent to the instrument: their texts hold a ',', a ';' or a "
                             "control character, which would change the command.";
    text += "\n";
    for (const RefusedText& r : refused) {
        const char* name = names && r.id >= 0 && r.id < kNameBlockSize ? names[r.id] : "Setting";
        std::string shown = r.text;
        // The text stays on its line of the message.
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
        text += "\n" + std::string(name) + " (" + std::to_string(r.id) + "): \"" + shown + "\"";
    }
    text += refused.size() == 1 ? "\n\nType another value into it on its page of the configuration panel."
                                : "\n\nType other values into them on their pages of the configuration panel.";
    return text;
}

// Each setting and text once, though both screen groups (or the Frequency
// Lock's own write of the Frequency) refused it.
void TellRefusedTexts(const std::vector<RefusedText>& refused, const char* const* names)
{
    std::vector<RefusedText> once;
    for (const RefusedText& r : refused)
        if (std::none_of(once.begin(), once.end(), [&](const RefusedText& o) { return o.id == r.id && o.text == r.text; }))
            once.push_back(r);
    if (once.empty()) return;
    ShowMessageBox(ActiveWindowOfCallingThread(), RefusedTextsMessage(once, names).c_str(), kTransferCaption,
                   MB_OK | MB_ICONEXCLAMATION);
}

// The text of a record, bounded by its field even without a terminator.
std::string FieldText(const char* field)
{
    return std::string(field, strnlen(field, kParamTextSize - 1));
}

bool OutsideRange(double value, const ConfigParameter& record)
{
    return (record.maximum != kNoLimit && value > record.maximum) ||
           (record.minimum != kNoLimit && value < record.minimum);
}

// The series' single write; a null class sends every value as it stands.
// A write that reaches no instrument (the link does not open, or the status
// query after it gets no reply) throws the setting's number, as a read that
// gets no reply does, and leaves the parameter marked modified.
bool WriteOne(instrument_config& config, const ConfigClass* configClass, int id, InstrumentSlot& slot,
              bool linkOpen)
{
    if (id > 256) return false;
    ConfigParameter* record = config.GetParameter(id);
    if (!record) return false;
    const int32_t unanswered = ConfigReadErrorCode(0, record->index);
    if (!linkOpen && ControlLink(LinkOpen, slot) != 0) {
        ControlLink(LinkClose, slot);
        throw unanswered;
    }

    int32_t code = 0;
    std::string text;
    bool inRange;
    if (record->kind == ParamInteger) {
        code = configClass ? PositionToInstrumentCode(*configClass, id, record->value, slot.phaseCount,
                                                      record->options.size())
                           : record->value;
        inRange = !OutsideRange(record->value, *record);
    } else {
        text = FieldText(record->text);
        inRange = !OutsideRange(std::atof(text.c_str()), *record);
    }
    if (!inRange) {
        if (!linkOpen) ControlLink(LinkClose, slot);
        return false;
    }

    bool answered;
    if (record->kind == ParamInteger) {
        answered = WriteConfigInt(record->index, code, slot);
    } else {
        std::string sent = configClass ? TextToInstrument(*configClass, id, text.c_str()) : text;
        // A text that would change the command goes nowhere, whatever file
        // or instrument it came from; it stays modified, so that the next
        // write tries what the operator types instead.
        if (!FitsSettingCommand(sent)) {
            if (!linkOpen) ControlLink(LinkClose, slot);
            if (RefusedTexts) RefusedTexts->push_back({id, text});
            else TellRefusedTexts({{id, text}}, ParamNameBlockForSeries(slot.seriesCode));
            return false;
        }
        answered = WriteConfigValue(record->index, sent.c_str(), slot);
    }
    if (!answered) {
        if (!linkOpen) ControlLink(LinkClose, slot);
        throw unanswered;
    }
    if (record->kind == ParamInteger) {
        bool lockNeedsFrequency = configClass ? FrequencyLockWritesFrequency(*configClass, code) : code != 0;
        // A Frequency whose last read failed is not known: the instrument
        // keeps its own.
        const ConfigParameter* frequency = config.GetParameter(kFrequencyId);
        if (id == kFrequencyLockId && lockNeedsFrequency && frequency && !frequency->readFailed) {
            try {
                config.WriteParameter(kFrequencyId, slot, true);
            } catch (int) {
                if (!linkOpen) ControlLink(LinkClose, slot);
                throw;
            }
        }
    }
    // The instrument now holds the value.
    record->modified = 0;
    record->readFailed = 0;
    if (!linkOpen) ControlLink(LinkClose, slot);
    return true;
}

// Reads the setting into target and returns the trace text: the text of a
// text parameter, else the option text of the position read.
std::string ReadInto(ConfigParameter& own, ConfigParameter& target, const ConfigClass* configClass, int id,
                     InstrumentSlot& slot)
{
    if (own.kind != ParamInteger) {
        // A read that fails leaves the target's text as it was.
        char reply[kParamTextSize] = {};
        ReadConfigValue(target.index, reply, sizeof reply, slot);
        std::memcpy(target.text, reply, sizeof reply);
        return FieldText(target.text);
    }
    // A setting that cannot be read is a failure for every series: the
    // caller hears of it and the target keeps the value it had.
    int32_t code = ReadConfigInt(target.index, static_cast<int32_t>(target.minimum),
                                 static_cast<int32_t>(target.maximum), slot);
    target.value = configClass ? InstrumentCodeToPosition(*configClass, id, code, slot.phaseCount,
                                                          target.options.size())
                               : code;
    return GetOptionString(target.options, target.value);
}

// The series' single read into target (the object's own record when null).
// A read into the object's own record marks whether it failed: the value
// held then is not known to be the instrument's.
void ReadOne(instrument_config& config, const ConfigClass* configClass, int id, InstrumentSlot& slot,
             bool linkOpen, ConfigParameter* target)
{
    ConfigParameter* own = (id >= 0 && id < kParamArraySize) ? config.GetParameter(id) : nullptr;
    if (!own) return;
    if (!linkOpen) ControlLink(LinkOpen, slot);
    std::string trace;
    try {
        trace = ReadInto(*own, target ? *target : *own, configClass, id, slot);
    } catch (int) {
        if (!target) own->readFailed = 1;
        // A link opened here is not left open for the caller to find.
        if (!linkOpen) ControlLink(LinkClose, slot);
        throw;
    }
    if (!target) own->readFailed = 0;
    std::string line = trace.empty() ? std::string("--\n") : trace + "\n";
    if (configClass)
        DebugOutput(line.c_str());
    else
        WriteCommsLog(line.c_str());
    if (!linkOpen) ControlLink(LinkClose, slot);
}

void LogStep(const char* step, const char* name, int id)
{
    std::string line = std::string(step) + name + " (" + std::to_string(id) + ")\n";
    WriteCommsLog(line.c_str());
}

// Holds the instrument's own processing while the settings go back and
// forth: a few tries until its status reads 0 or less.
void SuspendInstrument(InstrumentSlot& slot)
{
    bool unanswered = false;
    for (int i = 0; i < kSuspendTries; ++i) {
        SendCommand("SUSPEN,ON\n", slot);
        SendQuery("*ESR?\n", slot);
        char reply[16] = {};
        ReceiveReply(reply, sizeof reply, slot);
        if (reply[0] == '\0') {
            unanswered = true;
        } else if (std::atoi(reply) <= 0) {
            break;
        }
    }
    // A late status must not answer the first setting read or written.
    if (unanswered) DrainLateAnswers(slot);
}

void ResumeInstrument(InstrumentSlot& slot)
{
    SetReplyTimeout(kNormalReplyTimeoutMs, slot);
    for (int i = 0; i < kResumeSends; ++i) SendCommand("SUSPEN,OFF\n", slot);
}

// The message of a failed setting read: setting number, its name and the
// second value of the thrown code as an unsigned 16-bit number.
std::string TransferErrorText(const char* format, const char* const* names, int code)
{
    int id = code & 0xFFFF;
    uint16_t second = static_cast<uint16_t>(static_cast<uint32_t>(code) >> 16);
    const char* name = id < kNameBlockSize ? names[id] : "";
    char text[512];
    std::snprintf(text, sizeof text, format, id, name, static_cast<int>(second));
    return text;
}

bool IsUnused(const char* name) { return std::strcmp(name, kUnusedName) == 0; }

bool DiffersFromInstrument(const ConfigParameter& read, const ConfigParameter& held)
{
    if (read.kind != held.kind) return true;
    if (read.kind == ParamInteger) return read.value != held.value;
    if (read.kind == ParamText) return FieldText(read.text) != FieldText(held.text);
    return true;
}

// A limit as the range line prints it: two significant digits.
std::string LimitText(double limit)
{
    std::ostringstream out;
    out << std::setprecision(2) << limit;
    return out.str();
}

void LogRangeRefusal(const char* name, int id, const ConfigParameter& record)
{
    std::string value = record.kind == ParamInteger ? FormatDouble(record.value) : FieldText(record.text);
    std::string line = std::string(name) + " (id:" + std::to_string(id) + " val:" + value +
                       ") can only be set between " + LimitText(record.minimum) + " and " +
                       LimitText(record.maximum) + "\n";
    WriteCommsLog(line.c_str());
}

// A whole transfer's link: false, once the operator has been told and a link
// opened here closed again, when it is not open.
bool ReachesInstrument(InstrumentSlot& slot, bool openedHere)
{
    if (slot.linkOpen) return true;
    ShowMessageBox(ActiveWindowOfCallingThread(), LinkOpenFailureText(slot).c_str(), kTransferCaption,
                   MB_OK | MB_ICONEXCLAMATION);
    if (openedHere) ControlLink(LinkClose, slot);
    return false;
}

}  // namespace

bool instrument_config::WriteParameter(int id, InstrumentSlot& slot, bool linkOpen)
{
    return WriteOne(*this, nullptr, id, slot, linkOpen);
}

void instrument_config::ReadParameter(int id, InstrumentSlot& slot, bool linkOpen, ConfigParameter* target)
{
    ReadOne(*this, nullptr, id, slot, linkOpen, target);
}

#define SERIES_TRANSFER(Class, configClass)                                                              \
    bool Class::WriteParameter(int id, InstrumentSlot& slot, bool linkOpen)                              \
    {                                                                                                    \
        ConfigClass series = configClass;                                                                \
        return WriteOne(*this, &series, id, slot, linkOpen);                                             \
    }                                                                                                    \
    void Class::ReadParameter(int id, InstrumentSlot& slot, bool linkOpen, ConfigParameter* target)     \
    {                                                                                                    \
        ConfigClass series = configClass;                                                                \
        ReadOne(*this, &series, id, slot, linkOpen, target);                                             \
    }

SERIES_TRANSFER(kzb_cfg_68xx, ConfigKzb68)
SERIES_TRANSFER(kzb_cfg_65xx, ConfigKzb65)
SERIES_TRANSFER(kzb_cfg_64xx, ConfigKzb64)
SERIES_TRANSFER(kzb_cfg_62xx, ConfigKzb62)
SERIES_TRANSFER(kzb_cfg_61xx, ConfigKzb61)

bool instrument_config::ReadFromInstrument(InstrumentSlot& slot, bool openAndClose)
{
    WaitCursor cursor;
    const char* const* names = ParamNameBlockForSeries(slot.seriesCode);
    if (!names) return false;
    if (openAndClose) ControlLink(LinkOpen, slot);
    // Nothing can be read: said once, rather than once for each setting.
    if (!ReachesInstrument(slot, openAndClose)) return false;

    SendCommand(kControlByteText, slot);
    DrainInput(slot, kSettleMs);
    Sleep(kSettleMs);
    SuspendInstrument(slot);
    SetReplyTimeout(TransferReplyTimeoutMs.load(), slot);

    int errors = 0;
    for (int id = kHighestTransferId; id >= 1; --id) {
        if (IsUnused(names[id])) continue;
        LogStep("Read::", names[id], id);
        try {
            ReadParameter(id, slot, true, nullptr);
        } catch (int code) {
            ++errors;
            bool stop = errors >= kReadErrorsToStop;
            std::string text = TransferErrorText(
                stop ? "An error occurred reading the config from the instrument \n(Id:%d [%s] ret:%d)\n"
                       "Too many read errors, stopping instrument config read"
                     : "An error occurred reading the config from the instrument \n(Id:%d [%s] ret:%d)",
                names, code);
            ShowMessageBox(ActiveWindowOfCallingThread(), text.c_str(), kTransferCaption, MB_OK | MB_ICONEXCLAMATION);
            if (stop) break;
        }
    }

    ResumeInstrument(slot);
    if (openAndClose) ControlLink(LinkClose, slot);
    return errors < kReadErrorsToStop;
}

bool instrument_config::WriteToInstrument(InstrumentSlot& slot, bool openAndClose)
{
    WaitCursor cursor;
    const char* const* names = ParamNameBlockForSeries(slot.seriesCode);
    if (!names) return true;
    if (openAndClose) ControlLink(LinkOpen, slot);
    // Nothing can reach an instrument: said once, and every change stays
    // marked for the next write.
    if (!ReachesInstrument(slot, openAndClose)) return false;

    DrainInput(slot, kSettleMs);
    Sleep(kSettleMs);
    SuspendInstrument(slot);
    SetReplyTimeout(TransferReplyTimeoutMs.load(), slot);

    // The caller's one message names what this write refuses, else this
    // write does at its end.
    const bool callerTells = RefusedTexts != nullptr;
    std::vector<RefusedText> own;
    std::vector<RefusedText>& refused = callerTells ? *RefusedTexts : own;
    GatherRefusedTexts gather(refused);
    bool reached = true;
    for (int id = kHighestTransferId; id >= 1 && reached; --id) {
        const ConfigParameter& record = *GetParameter(id);
        const char* name = names[id];
        if (IsUnused(name)) continue;
        // A setting whose last read failed holds a value the instrument may
        // never have had (a default, or what it held before): it is not
        // sent until the operator changes it.
        if (record.readFailed) continue;
        try {
            // Only what the instrument holds differently is written, and
            // whatever was changed here.
            bool differs = false;
            if (!record.modified) {
                ConfigParameter held = record;
                LogStep("Read::", name, id);
                ReadParameter(id, slot, true, &held);
                differs = DiffersFromInstrument(held, record);
            }
            if (!record.modified && !differs) continue;
            LogStep("Write::", name, id);
            const size_t refusedBefore = refused.size();
            if (!WriteParameter(id, slot, true) && refused.size() == refusedBefore && record.minimum != kNoLimit &&
                record.maximum != kNoLimit)
                LogRangeRefusal(name, id, record);
        } catch (int code) {
            std::string text = TransferErrorText(
                "An error occurred writing the config to the instrument \n(Id:%d [%s] ret:%d)", names, code);
            ShowMessageBox(ActiveWindowOfCallingThread(), text.c_str(), kTransferCaption, MB_OK | MB_ICONEXCLAMATION);
            reached = false;
        }
    }

    ResumeInstrument(slot);
    if (openAndClose) ControlLink(LinkClose, slot);
    if (!callerTells) TellRefusedTexts(refused, names);
    return reached;
}

OneRefusedTextsMessage::OneRefusedTextsMessage(uint32_t seriesCode)
    : seriesCode_(seriesCode), previous_(RefusedTexts)
{
    RefusedTexts = &refused_;
}

OneRefusedTextsMessage::~OneRefusedTextsMessage()
{
    RefusedTexts = previous_;
    if (previous_) previous_->insert(previous_->end(), refused_.begin(), refused_.end());
    else TellRefusedTexts(refused_, ParamNameBlockForSeries(seriesCode_));
}

void SetTransferReplyTimeout(uint32_t milliseconds)
{
    TransferReplyTimeoutMs = milliseconds ? milliseconds : kTransferReplyTimeoutMs;
}

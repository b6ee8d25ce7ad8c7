/*
 * Keeps an instrument's settings in two arrays of records and converts their values between stored
 * form, plain text, number and display text. GetParameter maps an id to its record; readers fall
 * back to an undefined record when it refuses the id, while setters do nothing. The value setters
 * share a guard object that marks the record modified and decides whether an earlier read failure
 * still counts. The series constructors fill the records from class tables, and static pools hold
 * the objects for each slot.
 */
#include "config/instrument_config.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config/param_tables.h"

namespace {

// What a refused id reads as: a newly constructed, undefined record.
constinit const ConfigParameter kNoRecord;

// The text of a record, never longer than its field allows even when the
// field lost its terminator.
std::string RecordText(const ConfigParameter& record)
{
    return std::string(record.text, strnlen(record.text, kParamTextSize - 1));
}

void SetRecordText(ConfigParameter& record, const char* text)
{
    // The text is built in a local field first, so the caller may pass a pointer into record.text
    // itself.
    char field[kParamTextSize] = {};
    CopyBounded(field, text ? text : "");
    memcpy(record.text, field, sizeof field);
}

std::string Decimal(int32_t value)
{
    // The longest result, "-2147483648", takes 12 bytes with its terminator.
    char buffer[16];
    snprintf(buffer, sizeof buffer, "%d", value);
    return buffer;
}

// What the setters store on this thread (StoringValues), when said.
thread_local const StoredValues* Storing = nullptr;

// A record's value stored by the setters: an entered or changed value is the
// one the instrument is to have, whatever its last read gave; the same value
// stored again, or a value shown back, changes nothing of that.
class StoredValue {
public:
    // Remembers the value before the change, so a setter must create this object ahead of its
    // assignment. The destructor then compares when the setter returns.
    explicit StoredValue(ConfigParameter& record) : record_(record), before_(Value(record)) {}
    ~StoredValue()
    {
        // Set even when the same value is stored again: 5 over 5 marks the record modified but
        // leaves readFailed as it was.
        record_.modified = 1;
        // With a StoringValues object in force its kind decides alone: Entered counts as a change
        // even for an equal value, and another kind does not count even for a different one.
        // Without one, the old and new values are compared.
        const bool changed = Storing ? *Storing == StoredValues::Entered : Value(record_) != before_;
        if (changed) record_.readFailed = 0;
    }
    StoredValue(const StoredValue&) = delete;
    StoredValue& operator=(const StoredValue&) = delete;

private:
    static std::string Value(const ConfigParameter& record)
    {
        return record.kind != ParamInteger ? RecordText(record) : Decimal(record.value);
    }
    ConfigParameter& record_;
    std::string before_;
};

}  // namespace

// Storing points into this object, so nested objects must end in reverse order on the thread that
// made them; each one puts back the setting it found.
StoringValues::StoringValues(StoredValues kind) : kind_(kind), previous_(Storing) { Storing = &kind_; }

StoringValues::~StoringValues() { Storing = previous_; }

// Both arrays count their command indexes from 0, so record 5 of the second array has index 5,
// like record 5 of the first. An index alone therefore does not tell the array.
int CommandIndexOf(int id)
{
    return id > 256 ? id - kSecondArrayFirstId : id;
}

void CopyOptionText(const OptionList& options, int position, char* buffer, size_t size)
{
    // A position outside the list leaves the buffer untouched, so the caller must fill it
    // beforehand if it reads it afterwards.
    if (!buffer || position < 0 || static_cast<size_t>(position) >= options.size()) return;
    CopyBounded(buffer, size, options[position]);
}

std::string GetOptionString(const OptionList& options, int position)
{
    if (position < 0 || static_cast<size_t>(position) >= options.size()) return {};
    return options[position];
}

std::string FormatDouble(double value)
{
    char buffer[64];
    // %g keeps six significant digits: 0.5 gives "0.5", 1234567 gives "1.23457e+06".
    snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// ---------------------------------------------------------------- records

ConfigParameter* instrument_config::GetParameter(int id)
{
    if (id >= 0 && id < kParamArraySize) return &firstParams_[id];
    if (id >= kSecondArrayFirstId && id < kSecondArrayFirstId + kParamArraySize)
        return &secondParams_[id - kSecondArrayFirstId];
    // Negative ids, ids between the two ranges and ids past the second array end here, so callers
    // must check for null.
    return nullptr;
}

const ConfigParameter* instrument_config::GetParameter(int id) const
{
    // Casting const away is harmless here because the other overload only works out an address.
    return const_cast<instrument_config*>(this)->GetParameter(id);
}

// Replaces the records but not the object's class. Code that picks layouts by dynamic type still
// sees the old class after a copy from another series.
instrument_config& instrument_config::operator=(const instrument_config& other)
{
    if (this == &other) return *this;
    for (int n = 0; n < kParamArraySize; ++n) {
        firstParams_[n] = other.firstParams_[n];
        secondParams_[n] = other.secondParams_[n];
    }
    return *this;
}

instrument_config::~instrument_config() = default;

void instrument_config::InitTextParameter(ConfigParameter& record, int id, int minimum, int maximum,
                                          const char* text)
{
    record.index = CommandIndexOf(id);
    record.kind = ParamText;
    record.minimum = minimum;
    record.maximum = maximum;
    // Drops the choices of an earlier integer definition of the same record.
    record.options.clear();
    SetRecordText(record, text);
}

void instrument_config::InitIntParameter(ConfigParameter& record, int id, int minimum, int maximum, int value,
                                         const OptionList& options)
{
    record.index = CommandIndexOf(id);
    record.kind = ParamInteger;
    record.minimum = minimum;
    record.maximum = maximum;
    // The start value is stored as given, without a check against minimum and maximum.
    record.value = value;
    // The caller may pass the record's own list, which then stays as it is.
    if (&options != &record.options) record.options = options;
}

void instrument_config::ClearParameters()
{
    for (ConfigParameter* array : {firstParams_, secondParams_}) {
        for (int n = 0; n < kParamArraySize; ++n) {
            ConfigParameter& record = array[n];
            memset(record.text, 0, sizeof record.text);
            record.value = -1;
            // Readers treat any kind but ParamInteger as text, so a cleared record reads as an
            // empty string and not as -1.
            record.kind = ParamNone;
            record.index = 0;
            record.minimum = -1.0;
            record.maximum = -1.0;
            record.modified = 0;
            record.readFailed = 0;
            record.options.clear();
        }
    }
}

// ---------------------------------------------------------------- reading

std::string instrument_config::GetValueString(int id)
{
    const ConfigParameter* record = GetParameter(id);
    if (!record) record = &kNoRecord;
    return record->kind != ParamInteger ? RecordText(*record) : Decimal(record->value);
}

void instrument_config::GetValueText(int id, char* buffer)
{
    if (!buffer) return;
    // The caller's buffer must hold kParamTextSize bytes.
    CopyBounded(buffer, kParamTextSize, GetValueString(id).c_str());
}

void instrument_config::GetValueDouble(int id, double* out)
{
    const ConfigParameter* record = GetParameter(id);
    if (!record) record = &kNoRecord;
    double value = record->kind != ParamInteger ? atof(RecordText(*record).c_str()) : record->value;
    if (out) *out = value;
}

int32_t instrument_config::GetValueInt(int id, int32_t* out)
{
    const ConfigParameter* record = GetParameter(id);
    if (!record) record = &kNoRecord;
    // atoi takes the number the text begins with: "12 V" gives 12, and a text without a leading
    // number gives 0.
    int32_t value = record->kind != ParamInteger ? atoi(RecordText(*record).c_str()) : record->value;
    if (out) *out = value;
    return value;
}

ParameterInfo& instrument_config::MakeParameterInfo(ParameterInfo& info, int id)
{
    memset(&info, 0, sizeof info);
    const ConfigParameter* record = GetParameter(id);
    if (!record) record = &kNoRecord;
    info.numeric = record->kind == ParamInteger ? 1 : 0;
    // Only one of text and value is filled; the other stays zero from the memset. An undefined
    // record takes the value branch although numeric is 0, so numeric 0 alone does not prove a
    // text.
    if (record->kind == ParamText)
        CopyBounded(info.text, RecordText(*record).c_str());
    else
        info.value = record->value;
    // The limits are kept as floating point and lose their fraction here: 0.5 becomes 0.
    info.minimum = static_cast<int32_t>(record->minimum);
    info.maximum = static_cast<int32_t>(record->maximum);
    return info;
}

ParameterInfo instrument_config::GetParameterInfo(int id)
{
    ParameterInfo info;
    return MakeParameterInfo(info, id);
}

std::string instrument_config::GetDisplayString(int id)
{
    const ConfigParameter* record = GetParameter(id);
    if (!record) record = &kNoRecord;
    if (record->kind != ParamInteger) return RecordText(*record);
    if (record->options.empty()) return Decimal(record->value);
    // With choices, the value is a position counted from 0. One outside the list, such as -1,
    // shows as an empty string.
    return GetOptionString(record->options, record->value);
}

void instrument_config::GetDisplayText(int id, char* buffer)
{
    if (!buffer) return;
    const ConfigParameter* record = GetParameter(id);
    if (!record) record = &kNoRecord;
    // Unlike GetDisplayString, an integer record without choices gives an empty text here, not its
    // number.
    std::string text = record->kind != ParamInteger ? RecordText(*record)
                                                    : GetOptionString(record->options, record->value);
    CopyBounded(buffer, kDisplayTextSize, text.c_str());
}

bool instrument_config::IsModified(int id) const
{
    const ConfigParameter* record = GetParameter(id);
    return record && record->modified;
}

// ---------------------------------------------------------------- changing

void instrument_config::SetValueFromText(int id, const char* text)
{
    ConfigParameter* record = GetParameter(id);
    if (!record) return;
    // Null acts as an empty text, which an integer record stores as 0.
    if (!text) text = "";
    StoredValue stored(*record);
    if (record->kind != ParamInteger)
        SetRecordText(*record, text);
    else
        record->value = atoi(text);
}

void instrument_config::SetValueFromInt(int id, const int32_t* value)
{
    ConfigParameter* record = GetParameter(id);
    if (!record || !value) return;
    StoredValue stored(*record);
    if (record->kind != ParamInteger)
        SetRecordText(*record, Decimal(*value).c_str());
    else
        record->value = *value;
}

void instrument_config::SetParameterInfo(int id, const ParameterInfo* info)
{
    ConfigParameter* record = GetParameter(id);
    if (!record || !info) return;
    StoredValue stored(*record);
    // The record's own kind decides which field is taken; the descriptor's numeric flag is not
    // looked at.
    if (record->kind == ParamText) {
        // The descriptor's text may fill its field without a terminator.
        std::string text(info->text, strnlen(info->text, kParamTextSize - 1));
        SetRecordText(*record, text.c_str());
    } else if (record->kind == ParamInteger) {
        record->value = info->value;
    }
}

void instrument_config::SetOptions(int id, const OptionList& options)
{
    // Only ids of the first array are accepted; others are ignored.
    if (id < 0 || id >= kParamArraySize) return;
    ConfigParameter& record = firstParams_[id];
    if (&options != &record.options) record.options = options;
}

void instrument_config::FillOptionCombo(HWND combo, int id)
{
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    const ConfigParameter* record = GetParameter(id);
    if (!record) record = &kNoRecord;
    // The record's value is used as the list position below, so the combo box must not sort its
    // entries.
    for (const char* text : record->options) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    WPARAM selection = record->kind != ParamInteger ? 0 : static_cast<WPARAM>(record->value);
    // A value of -1 clears the selection.
    SendMessageA(combo, CB_SETCURSEL, selection, 0);
}

// ---------------------------------------------------------------- series

kzb_cfg_68xx::kzb_cfg_68xx()
{
    // Clearing must come before the definitions, or it would wipe them. Records the class table
    // does not define stay undefined.
    ClearParameters();
    DefineClassParameters(*this, ConfigKzb68);
}
kzb_cfg_68xx::~kzb_cfg_68xx() = default;

kzb_cfg_65xx::kzb_cfg_65xx()
{
    DefineClassParameters(*this, ConfigKzb65);
}
kzb_cfg_65xx::~kzb_cfg_65xx() = default;

kzb_cfg_64xx::kzb_cfg_64xx()
{
    DefineClassParameters(*this, ConfigKzb64);
}
kzb_cfg_64xx::~kzb_cfg_64xx() = default;

kzb_cfg_62xx::kzb_cfg_62xx()
{
    DefineClassParameters(*this, ConfigKzb62);
}
kzb_cfg_62xx::~kzb_cfg_62xx() = default;

kzb_cfg_61xx::kzb_cfg_61xx()
{
    DefineClassParameters(*this, ConfigKzb61);
}
kzb_cfg_61xx::~kzb_cfg_61xx() = default;

// ---------------------------------------------------------------- pools

kzb_cfg_68xx Kzb68xxConfigs[kSlotCount];
kzb_cfg_65xx Kzb65xxConfigs[kSlotCount];
kzb_cfg_62xx Kzb62xxConfigs[kSlotCount];
kzb_cfg_61xx Kzb61xxConfigs[kSlotCount];
kzb_cfg_64xx Kzb64xxConfigs[2 * kSlotCount];

// Each slot starts on its own KZB68 object. The pointers own nothing: the pool objects are static
// and must not be deleted.
instrument_config* SlotConfigs[kSlotCount] = {&Kzb68xxConfigs[0], &Kzb68xxConfigs[1], &Kzb68xxConfigs[2],
                                              &Kzb68xxConfigs[3]};

// Only looks the object up and does not make it the slot's current one. Returns null for a slot
// out of range.
instrument_config* PoolConfigFor(int slot, uint32_t seriesCode, int screenGroup)
{
    if (slot < 0 || slot >= kSlotCount) return nullptr;
    switch (ConfigClassForSeries(seriesCode)) {
    case ConfigKzb65: return &Kzb65xxConfigs[slot];
    case ConfigKzb62: return &Kzb62xxConfigs[slot];
    case ConfigKzb61: return &Kzb61xxConfigs[slot];
    // Slot 2 has objects 4 and 5: screenGroup 1 picks 5, any other value picks 4.
    case ConfigKzb64: return &Kzb64xxConfigs[2 * slot + (screenGroup == 1 ? 1 : 0)];
    case ConfigKzb68: break;
    }
    return &Kzb68xxConfigs[slot];
}

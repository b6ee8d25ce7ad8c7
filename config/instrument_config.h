#pragma once
// The in-memory configuration of one instrument: two arrays of numbered
// parameter records, one class per analyser series. Every subsystem reads a
// parameter through instrument_config::GetParameterInfo and changes it in
// memory through SetValueFromInt / SetValueFromText.
#include <windows.h>

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "link/slots.h"

// The option texts of an integer parameter, in order; the texts are static
// and shared, each record owns its own list of pointers.
using OptionList = std::vector<const char*>;

constexpr int kParamTextSize = 20;     // 19 characters and the terminator
constexpr int kDisplayTextSize = 19;   // caller's buffer of GetDisplayText
constexpr int kParamArraySize = 256;
constexpr int kSecondArrayFirstId = 500;
constexpr double kNoLimit = -99.0;

enum ParamKindCode : int32_t {
    ParamNone = -1,  // a cleared record
    ParamInteger = 0,
    ParamText = 1,
};

struct ConfigParameter {
    union {
        int32_t value;
        char text[kParamTextSize];
    };
    int32_t kind = ParamInteger;
    int32_t index = 0;  // setting number of the "config" commands; 0 = not defined
    double minimum = 0;
    double maximum = 0;
    uint8_t modified = 0;
    // The last read of the setting from the instrument failed, and the value
    // has not been changed since: what the instrument holds is not known.
    uint8_t readFailed = 0;
    OptionList options;

    constexpr ConfigParameter() : text{} {}
    ConfigParameter(const ConfigParameter&) = default;
    ConfigParameter& operator=(const ConfigParameter&) = default;
};

struct ParameterInfo {
    uint8_t numeric;
    union {
        int32_t value;
        char text[kParamTextSize];
    };
    int32_t minimum;
    int32_t maximum;
};

class instrument_config {
public:
    instrument_config() = default;
    instrument_config(const instrument_config&) = delete;
    instrument_config& operator=(const instrument_config& other);

    virtual void InitTextParameter(ConfigParameter& record, int id, int minimum, int maximum,
                                   const char* text);
    virtual void InitIntParameter(ConfigParameter& record, int id, int minimum, int maximum, int value,
                                  const OptionList& options);
    virtual ~instrument_config();
    virtual std::string GetValueString(int id);
    // buffer: at least kParamTextSize bytes.
    virtual void GetValueText(int id, char* buffer);
    virtual void GetValueDouble(int id, double* out);
    virtual int32_t GetValueInt(int id, int32_t* out);
    virtual ParameterInfo& MakeParameterInfo(ParameterInfo& info, int id);
    virtual std::string GetDisplayString(int id);
    // buffer: kDisplayTextSize bytes.
    virtual void GetDisplayText(int id, char* buffer);
    virtual void SetValueFromText(int id, const char* text);
    virtual void SetValueFromInt(int id, const int32_t* value);
    virtual void SetParameterInfo(int id, const ParameterInfo* info);
    virtual void SetOptions(int id, const OptionList& options);
    // The instrument transfers, summaries and stream operations take their
    // places here, before GetParameterInfo, which stays last.
    // Transfers to and from the instrument (config/transfer.cpp).
    virtual bool WriteParameter(int id, InstrumentSlot& slot, bool linkOpen);
    virtual void ReadParameter(int id, InstrumentSlot& slot, bool linkOpen, ConfigParameter* target);
    // False when the write reached no instrument or stopped at a failure
    // (said in a message box); what it did not write stays modified.
    virtual bool WriteToInstrument(InstrumentSlot& slot, bool openAndClose);
    virtual bool ReadFromInstrument(InstrumentSlot& slot, bool openAndClose);
    // The configuration stream (config/config_stream.h), with the model and
    // shunt codes it is written for (-1 any). LoadFromStream refuses a
    // damaged stream whole; unless silent it asks before loading a stream
    // made for another instrument. True when the stream was loaded.
    virtual void SaveToStream(std::ostream& stream, const int32_t* model, const int32_t* shunt);
    virtual bool LoadFromStream(std::istream& stream, HWND owner, const int32_t* model, const int32_t* shunt,
                                bool silent);
    virtual ParameterInfo GetParameterInfo(int id);

    bool IsModified(int id) const;
    void ClearParameters();
    void FillOptionCombo(HWND combo, int id);

    // The record of an id: 0 to 255 in the first array, 500 to 755 in the
    // second. Any other id has no record (null): the operations above change
    // nothing for it and read it as a newly constructed, undefined record.
    ConfigParameter* GetParameter(int id);
    const ConfigParameter* GetParameter(int id) const;

protected:
    ConfigParameter firstParams_[kParamArraySize];
    ConfigParameter secondParams_[kParamArraySize];
};

// How long a whole configuration transfer waits for each reply.
constexpr uint32_t kTransferReplyTimeoutMs = 100;
// Tests only: how long a whole transfer waits for each reply (0 puts
// kTransferReplyTimeoutMs back), so that a simulated instrument on a loaded
// machine, whose reply comes late but comes, is not taken for one that did
// not answer.
void SetTransferReplyTimeout(uint32_t milliseconds);

// The setting number of an id: the id itself in the first array, id - 500 in
// the second.
int CommandIndexOf(int id);

// What the setters store on a thread while a StoringValues lives there:
// values shown back as they are held (a page loading its fields stores each
// field's text, T Short as a number, the run time as hours:minutes), which
// are no change of a setting whose read failed; or values the operator
// entered, which are what the instrument is to have, even where the same
// value was held. Elsewhere a changed value counts as one.
enum class StoredValues { Shown, Entered };
class StoringValues {
public:
    explicit StoringValues(StoredValues kind);
    ~StoringValues();
    StoringValues(const StoringValues&) = delete;
    StoringValues& operator=(const StoringValues&) = delete;

private:
    StoredValues kind_;
    const StoredValues* previous_;
};

// While one lives on a thread, the whole writes made there leave the
// settings whose texts they refuse to it, and it names them all in one
// message when it ends: a dual-screen instrument is written screen group by
// screen group, and the operator hears once of a text refused in both.
class OneRefusedTextsMessage {
public:
    explicit OneRefusedTextsMessage(uint32_t seriesCode);
    ~OneRefusedTextsMessage();
    OneRefusedTextsMessage(const OneRefusedTextsMessage&) = delete;
    OneRefusedTextsMessage& operator=(const OneRefusedTextsMessage&) = delete;

    struct Refused {
        int id;
        std::string text;
    };

private:
    uint32_t seriesCode_;
    std::vector<Refused> refused_;
    std::vector<Refused>* previous_;
};

// The option text at a position; nothing is written (or "" returned) when the
// position lies outside the list. The copy is bounded by size.
void CopyOptionText(const OptionList& options, int position, char* buffer, size_t size);
std::string GetOptionString(const OptionList& options, int position);

// A number as "%g" shows it (six significant digits).
std::string FormatDouble(double value);

// The five series classes. They hold no data of their own: the constructor
// defines the series' parameters from its table (config/param_tables.h).
class kzb_cfg_68xx : public instrument_config {
public:
    kzb_cfg_68xx();
    ~kzb_cfg_68xx() override;
    using instrument_config::operator=;
    bool WriteParameter(int id, InstrumentSlot& slot, bool linkOpen) override;
    void ReadParameter(int id, InstrumentSlot& slot, bool linkOpen, ConfigParameter* target) override;
};

class kzb_cfg_65xx : public instrument_config {
public:
    kzb_cfg_65xx();
    ~kzb_cfg_65xx() override;
    using instrument_config::operator=;
    bool WriteParameter(int id, InstrumentSlot& slot, bool linkOpen) override;
    void ReadParameter(int id, InstrumentSlot& slot, bool linkOpen, ConfigParameter* target) override;
};

class kzb_cfg_64xx : public instrument_config {
public:
    kzb_cfg_64xx();
    ~kzb_cfg_64xx() override;
    using instrument_config::operator=;
    bool WriteParameter(int id, InstrumentSlot& slot, bool linkOpen) override;
    void ReadParameter(int id, InstrumentSlot& slot, bool linkOpen, ConfigParameter* target) override;
};

class kzb_cfg_62xx : public instrument_config {
public:
    kzb_cfg_62xx();
    ~kzb_cfg_62xx() override;
    using instrument_config::operator=;
    bool WriteParameter(int id, InstrumentSlot& slot, bool linkOpen) override;
    void ReadParameter(int id, InstrumentSlot& slot, bool linkOpen, ConfigParameter* target) override;
};

class kzb_cfg_61xx : public instrument_config {
public:
    kzb_cfg_61xx();
    ~kzb_cfg_61xx() override;
    using instrument_config::operator=;
    bool WriteParameter(int id, InstrumentSlot& slot, bool linkOpen) override;
    void ReadParameter(int id, InstrumentSlot& slot, bool linkOpen, ConfigParameter* target) override;
};

// The objects that serve the instruments, alive for the whole run.
extern kzb_cfg_68xx Kzb68xxConfigs[kSlotCount];
extern kzb_cfg_65xx Kzb65xxConfigs[kSlotCount];
extern kzb_cfg_62xx Kzb62xxConfigs[kSlotCount];
extern kzb_cfg_61xx Kzb61xxConfigs[kSlotCount];
extern kzb_cfg_64xx Kzb64xxConfigs[2 * kSlotCount];  // 2 x slot + screen group

// The configuration object in use for each instrument slot; until the
// instruments connect, each slot's KZB68 object.
extern instrument_config* SlotConfigs[kSlotCount];

// The pool object that serves a slot whose instrument has the given series
// code; for the dual-screen series the object of the screen group (0 or 1).
instrument_config* PoolConfigFor(int slot, uint32_t seriesCode, int screenGroup);

#include "config/config_stream.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <memory>

#include "base/seams.h"
#include "base/strings.h"

namespace {

constexpr int32_t kStreamVersion = 1;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The number a value line begins with, as atoi reads it (0 when it begins
// with none); false when its digits go beyond 32 bits.
bool ParseLeadingInt(const std::string& line, int32_t& out)
{
    size_t n = 0;
    while (n < line.size() && IsBlank(line[n])) ++n;
    bool negative = false;
    if (n < line.size() && (line[n] == '-' || line[n] == '+')) negative = line[n++] == '-';
    int64_t value = 0;
    for (; n < line.size() && isdigit(static_cast<unsigned char>(line[n])); ++n) {
        value = value * 10 + (line[n] - '0');
        if (value > static_cast<int64_t>(INT32_MAX) + 1) return false;
    }
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return false;
    out = static_cast<int32_t>(value);
    return true;
}

// A line that must be a whole integer: blanks around it allowed, nothing else.
bool ParseWholeInt(const std::string& line, int32_t& out)
{
    size_t begin = 0, end = line.size();
    while (begin < end && IsBlank(line[begin])) ++begin;
    while (end > begin && IsBlank(line[end - 1])) --end;
    size_t digits = begin < end && (line[begin] == '-' || line[begin] == '+') ? begin + 1 : begin;
    if (digits == end) return false;
    for (size_t n = digits; n < end; ++n)
        if (!isdigit(static_cast<unsigned char>(line[n]))) return false;
    return ParseLeadingInt(line.substr(begin, end - begin), out);
}

bool HasControlCharacters(const std::string& line)
{
    for (char c : line)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return true;
    return false;
}

StreamResult Fail(StreamStatus status, int line) { return StreamResult{status, line}; }

StreamResult ReadNumberLine(StreamLineReader& reader, int32_t& out)
{
    std::string line;
    StreamResult result = reader.Next(line);
    if (!result.Ok()) return result;
    if (!ParseWholeInt(line, out)) return Fail(StreamStatus::BadNumber, reader.Line());
    return result;
}

std::string RecordValue(const ConfigParameter& record)
{
    if (record.kind == ParamInteger) return std::to_string(record.value);
    return std::string(record.text, strnlen(record.text, kParamTextSize - 1));
}

const ConfigParameter& RecordAt(const instrument_config& config, int k)
{
    const int id = k < kParamArraySize ? k : kSecondArrayFirstId + (k - kParamArraySize);
    return *config.GetParameter(id);
}

}  // namespace

// ---------------------------------------------------------------- lines

StreamResult StreamLineReader::Next(std::string& line)
{
    line.clear();
    ++line_;
    std::streambuf* buffer = stream_.rdbuf();
    bool any = false;
    for (;;) {
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            if (!any) return Fail(StreamStatus::Truncated, line_);
            break;
        }
        any = true;
        if (c == '\n') break;
        if (line.size() > kStreamMaxLine) return Fail(StreamStatus::LineTooLong, line_);
        line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kStreamMaxLine) return Fail(StreamStatus::LineTooLong, line_);
    return {};
}

bool StreamLineReader::AtEnd()
{
    std::streambuf* buffer = stream_.rdbuf();
    for (;;) {
        const int c = buffer->sgetc();
        if (c == std::char_traits<char>::eof()) return true;
        if (!IsBlank(static_cast<char>(c))) return false;
        if (c == '\n') ++line_;
        buffer->sbumpc();
    }
}

std::string DescribeStreamResult(const StreamResult& result)
{
    switch (result.status) {
    case StreamStatus::Ok: return "The configuration was read.";
    case StreamStatus::NotAStream: return "The file is not a configuration file of this program.";
    case StreamStatus::Truncated:
        return StringPrintf("The configuration ends early: line %d is missing.", result.line);
    case StreamStatus::BadNumber:
        return StringPrintf("Line %d of the configuration holds no valid number.", result.line);
    case StreamStatus::LineTooLong: return StringPrintf("Line %d of the configuration is too long.", result.line);
    case StreamStatus::BadCharacters:
        return StringPrintf("Line %d of the configuration holds characters that are not text.", result.line);
    }
    return {};
}

// ---------------------------------------------------------------- reading

StreamResult ReadConfigStream(StreamLineReader& reader, ConfigStreamImage& image)
{
    std::string line;
    StreamResult result = reader.Next(line);
    int32_t version = 0;
    if (!result.Ok() || !ParseWholeInt(line, version) || version != kStreamVersion)
        return Fail(StreamStatus::NotAStream, reader.Line());
    if (!(result = ReadNumberLine(reader, image.codes.model)).Ok()) return result;
    if (!(result = ReadNumberLine(reader, image.codes.shunt)).Ok()) return result;
    for (StreamEntry& entry : image.entries) {
        if (!(result = ReadNumberLine(reader, entry.index)).Ok()) return result;
        entry.value.clear();
        if (entry.index == 0) continue;
        if (!(result = reader.Next(entry.value)).Ok()) return result;
        if (HasControlCharacters(entry.value)) return Fail(StreamStatus::BadCharacters, reader.Line());
        // Whatever record kind the value meets later, a number it begins
        // with must fit 32 bits.
        int32_t number;
        if (!ParseLeadingInt(entry.value, number)) return Fail(StreamStatus::BadNumber, reader.Line());
    }
    return {};
}

// ---------------------------------------------------------------- writing

void WriteConfigStream(std::ostream& stream, const ConfigStreamImage& image)
{
    stream << kStreamVersion << "\r\n" << image.codes.model << "\r\n" << image.codes.shunt << "\r\n";
    for (const StreamEntry& entry : image.entries) {
        if (!stream) return;
        stream << entry.index << "\r\n";
        if (entry.index == 0) continue;
        std::string value = entry.value;
        for (char& c : value)
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t') c = ' ';
        stream << value << "\r\n";
    }
}

void ImageFromConfig(const instrument_config& config, const StreamCodes& codes, ConfigStreamImage& image)
{
    image.codes = codes;
    for (int k = 0; k < kStreamEntries; ++k) {
        const ConfigParameter& record = RecordAt(config, k);
        image.entries[k].index = record.index;
        image.entries[k].value = record.index != 0 ? RecordValue(record) : std::string();
    }
}

// ---------------------------------------------------------------- applying

void ApplyConfigImage(const ConfigStreamImage& image, instrument_config& config)
{
    for (int k = 0; k < kStreamEntries; ++k) {
        const StreamEntry& entry = image.entries[k];
        ConfigParameter& record = const_cast<ConfigParameter&>(RecordAt(config, k));
        if (entry.index == 0 || entry.index != record.index) continue;
        if (record.kind == ParamInteger) {
            int32_t number = 0;
            ParseLeadingInt(entry.value, number);
            record.value = number;
        } else {
            char field[kParamTextSize] = {};
            CopyBounded(field, entry.value.c_str());
            memcpy(record.text, field, sizeof field);
        }
        record.modified = 1;
    }
}

// ---------------------------------------------------------------- targets

bool IsSameModelFamily(int32_t fileModel, int32_t targetModel)
{
    auto family = [](int32_t model) { return model == 6 ? 1 : model == 3 ? 2 : model; };
    return family(fileModel) == family(targetModel);
}

const char* ModelName(int32_t model)
{
    static const char* const kNames[] = {"Unknown", "KZB61", "KZB62",  "KZB63",  "KZB65", "KZB68",
                                         "KZB8",    "WQS51", "WQS52",  "WQS53",  "ZOLT31", "ZOLT32",
                                         "DXM",     "QVA12/QVA13/QVA16", "ZEPHRA ACX", "QVA28/QVA40/QVA77"};
    if (model == -1) return "Unknown";
    if (model < 0 || model >= static_cast<int32_t>(sizeof kNames / sizeof kNames[0])) return "";
    return kNames[model];
}

const char* ShuntName(int32_t shunt)
{
    switch (shunt) {
    case -1: return "Unknown";
    case 0: return "Standard Current";
    case 2: return "Low Current";
    case 4: return "High Current";
    default: return "";
    }
}

bool IsTargetMismatch(const StreamCodes& file, const StreamCodes& target)
{
    if (file.model != -1 && !IsSameModelFamily(file.model, target.model)) return true;
    return file.shunt != -1 && file.shunt != target.shunt;
}

std::string TargetMismatchText(const StreamCodes& file, const StreamCodes& target)
{
    return StringPrintf("The selected configuration file is for a %s %s, and you are importing to a %s %s.\n\n"
                        "Loading a config from the wrong instrument may cause some settings to be wrong\n"
                        "Continue anyway?",
                        ModelName(file.model), ShuntName(file.shunt), ModelName(target.model),
                        ShuntName(target.shunt));
}

bool ConfirmTarget(HWND owner, const StreamCodes& file, const StreamCodes& target)
{
    if (!IsTargetMismatch(file, target)) return true;
    return ShowMessageBox(owner, TargetMismatchText(file, target).c_str(), "Target Mismatch",
                          MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK;
}

// ---------------------------------------------------------------- members

void instrument_config::SaveToStream(std::ostream& stream, const int32_t* model, const int32_t* shunt)
{
    auto image = std::make_unique<ConfigStreamImage>();
    ImageFromConfig(*this, StreamCodes{model ? *model : -1, shunt ? *shunt : -1}, *image);
    WriteConfigStream(stream, *image);
}

bool instrument_config::LoadFromStream(std::istream& stream, HWND owner, const int32_t* model, const int32_t* shunt,
                                       bool silent)
{
    auto image = std::make_unique<ConfigStreamImage>();
    StreamLineReader reader(stream);
    if (!ReadConfigStream(reader, *image).Ok()) return false;
    const StreamCodes target{model ? *model : -1, shunt ? *shunt : -1};
    if (!silent && !ConfirmTarget(owner, image->codes, target)) return false;
    ApplyConfigImage(*image, *this);
    return true;
}

/*
 * Saves an instrument configuration as lines of text and loads it back, by way of a
 * ConfigStreamImage that stands between the stream and the live records. The lines are a version,
 * a model code, a shunt code, then for each record its index and, unless that is 0, its value.
 * Loading runs in strict order: read and check the whole image, confirm the target, then apply, so
 * a damaged file or a refusal leaves the configuration untouched. Reader and writer must agree on
 * this layout, since nothing but position tells which record a line belongs to.
 */
#include "config/config_stream.h"

#include <cstring>
#include <memory>

#include "base/numbers.h"
#include "base/seams.h"
#include "base/strings.h"
#include "config/param_tables.h"

namespace {

// The reader accepts this number alone, so raising it turns every file written before into
// NotAStream.
constexpr int32_t kStreamVersion = 1;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A line that must be a whole integer: blanks around it allowed, nothing
// else, and within 32 bits.
bool ParseWholeInt(const std::string& line, int32_t& out)
{
    return IsWholeNumber(line) && LeadingInt32(line, out);
}

// Whether some class keeps record k as a text. Such a value line is a text
// wherever it is taken as one, so a number beyond 32 bits that it begins
// with is no fault; a record that every class keeps as an integer is
// written as a 32-bit number and must read as one.
bool TextInSomeClass(int k)
{
    // Records of the second array are not looked up in the class tables; their values must always
    // begin with a number.
    if (k >= kParamArraySize) return false;
    for (int c = 0; c < kConfigClassCount; ++c) {
        const ParamRow* row = ClassParameters(static_cast<ConfigClass>(c))[k].row;
        if (row && row->kind == ParamKind::Text) return true;
    }
    return false;
}

bool HasControlCharacters(const std::string& line)
{
    // The cast matters where char is signed: without it, bytes from 0x80 up would be negative and
    // count as control characters.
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
    // The length is capped one short of the field, so a text that fills it without a terminator is
    // not read past its end.
    return std::string(record.text, strnlen(record.text, kParamTextSize - 1));
}

const ConfigParameter& RecordAt(const instrument_config& config, int k)
{
    // Stream positions run on through both arrays: position kParamArraySize + 2 becomes id
    // kSecondArrayFirstId + 2. The pointer is dereferenced unchecked, so GetParameter must know
    // every id formed here.
    const int id = k < kParamArraySize ? k : kSecondArrayFirstId + (k - kParamArraySize);
    return *config.GetParameter(id);
}

}  // namespace

// ---------------------------------------------------------------- lines

StreamResult StreamLineReader::Next(std::string& line)
{
    line.clear();
    ++line_;
    // Reading the buffer directly leaves the stream's own state flags alone; the result is the
    // only sign of an early end.
    std::streambuf* buffer = stream_.rdbuf();
    bool any = false;
    for (;;) {
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            // The end counts as a missing line only if no character came before it, so a last line
            // without a line end is still accepted.
            if (!any) return Fail(StreamStatus::Truncated, line_);
            break;
        }
        any = true;
        if (c == '\n') break;
        // One character beyond the limit is let through here because it may be the carriage return
        // that is removed below; the second check then applies the exact limit.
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
        // sgetc only looks, so the first character that is not blank stays in the stream for the
        // next read. Line ends passed over are counted, which keeps later line numbers right.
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
    // Whatever is wrong with the first line, even an empty file, is reported as NotAStream rather
    // than as a fault in a line.
    if (!result.Ok() || !ParseWholeInt(line, version) || version != kStreamVersion)
        return Fail(StreamStatus::NotAStream, reader.Line());
    if (!(result = ReadNumberLine(reader, image.codes.model)).Ok()) return result;
    if (!(result = ReadNumberLine(reader, image.codes.shunt)).Ok()) return result;
    for (int k = 0; k < kStreamEntries; ++k) {
        StreamEntry& entry = image.entries[k];
        if (!(result = ReadNumberLine(reader, entry.index)).Ok()) return result;
        entry.value.clear();
        if (entry.index == 0) continue;
        if (!(result = reader.Next(entry.value)).Ok()) return result;
        if (HasControlCharacters(entry.value)) return Fail(StreamStatus::BadCharacters, reader.Line());
        int32_t number;
        // The number is only checked here and then dropped; ApplyConfigImage converts the text
        // again.
        if (!TextInSomeClass(k) && !LeadingInt32(entry.value, number))
            return Fail(StreamStatus::BadNumber, reader.Line());
    }
    return {};
}

// ---------------------------------------------------------------- writing

void WriteConfigStream(std::ostream& stream, const ConfigStreamImage& image)
{
    stream << kStreamVersion << "\r\n" << image.codes.model << "\r\n" << image.codes.shunt << "\r\n";
    for (const StreamEntry& entry : image.entries) {
        // Stops once the stream has failed. Nothing is returned, so the caller has to look at the
        // stream's state.
        if (!stream) return;
        stream << entry.index << "\r\n";
        if (entry.index == 0) continue;
        std::string value = entry.value;
        // A line end inside a value would split it in two and shift every later record, and the
        // reader refuses other control characters, so they become blanks.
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
        // A value is taken only where the file and this configuration have the same index at the
        // same position; other records keep their value and flags, and no error is raised.
        if (entry.index == 0 || entry.index != record.index) continue;
        if (record.kind == ParamInteger) {
            // A text of another class read into this one's integer.
            record.value = LeadingInt32(entry.value);
        } else {
            // The text is built in a zeroed field and copied whole, so nothing of a longer earlier
            // text remains behind a shorter one.
            char field[kParamTextSize] = {};
            CopyBounded(field, entry.value.c_str());
            memcpy(record.text, field, sizeof field);
        }
        // A loaded configuration is what the instrument is to have.
        record.modified = 1;
        record.readFailed = 0;
    }
}

// ---------------------------------------------------------------- targets

bool IsSameModelFamily(int32_t fileModel, int32_t targetModel)
{
    // Codes 1 and 6 count as one family, as do 2 and 3; any other code matches only itself. A file
    // for 6 thus fits a target of 1, while one for 3 does not.
    auto family = [](int32_t model) { return model == 6 ? 1 : model == 3 ? 2 : model; };
    return family(fileModel) == family(targetModel);
}

const char* ModelName(int32_t model)
{
    // The position is the model code, so new names belong at the end.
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
    // An unknown code (-1) in the file matches any target, but an unknown target does not match a
    // known file code. Shunt codes have no families and must be equal.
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
    // A null pointer is saved as -1, which raises no mismatch when the file is loaded later.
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
    // silent skips the comparison as well as the question. A refusal returns false just as a read
    // error does, so the caller cannot tell them apart.
    if (!silent && !ConfirmTarget(owner, image->codes, target)) return false;
    ApplyConfigImage(*image, *this);
    return true;
}

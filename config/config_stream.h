#pragma once
// The text form of a configuration object, used by the saved-configuration
// slot files and by exported configuration files. One item per line, lines
// ending in CR LF:
//   "1" (the format version), the model code, the current-shunt code, then
//   for each record of the first array and then of the second: its command
//   index, and when that is not 0 a second line with the value (the integer
//   in decimal, or the text as it stands).
//
// A stream is read whole into a ConfigStreamImage before anything uses it, so
// a damaged or hostile file is refused with a reason and changes nothing.
// Every value is one whole line (an empty or spaced text keeps its place) and
// is converted by the kind of the record it lands in, so a record that is
// text in one series and a number in another reads in both.
#include <windows.h>

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

#include "config/instrument_config.h"

// The model (series) code and current-shunt code a stream is written for;
// -1 means any.
struct StreamCodes {
    int32_t model = -1;
    int32_t shunt = -1;
};

// One record entry of a stream: index 0 is an entry without a value.
struct StreamEntry {
    int32_t index = 0;
    std::string value;
};

constexpr int kStreamEntries = 2 * kParamArraySize;

// A stream as read (or about to be written): its codes and 512 record entries,
// the first array's records first.
struct ConfigStreamImage {
    StreamCodes codes;
    StreamEntry entries[kStreamEntries];
};

enum class StreamStatus {
    Ok,
    NotAStream,     // the first line is not the version 1
    Truncated,      // the file ends before the stream does
    BadNumber,      // a line that must be a number is not one, or is out of range
    LineTooLong,    // a line longer than any item of the format
    BadCharacters,  // control characters or NULs where text belongs
};

struct StreamResult {
    StreamStatus status = StreamStatus::Ok;
    int line = 0;  // the file's line (1 first) where reading stopped
    bool Ok() const { return status == StreamStatus::Ok; }
};

// A sentence that tells the operator why a file could not be read.
std::string DescribeStreamResult(const StreamResult& result);

// The longest line the reader accepts. Longer texts than a record holds are
// cut to the record on the way in.
constexpr size_t kStreamMaxLine = 255;

// Reads a file line by line, bounded, counting lines; a CR before the LF is
// dropped, so LF-only files read too.
class StreamLineReader {
public:
    explicit StreamLineReader(std::istream& stream) : stream_(stream) {}
    // The next line; Truncated at the end of the stream, LineTooLong past
    // kStreamMaxLine characters.
    StreamResult Next(std::string& line);
    // True when nothing but white space is left.
    bool AtEnd();
    int Line() const { return line_; }

private:
    std::istream& stream_;
    int line_ = 0;
};

// Reads one stream. Refused: a first line that is not the version 1, a file
// that ends early, index and code lines that are not 32-bit numbers, values
// with control characters, and values beginning with a number beyond 32 bits
// for a record that every class keeps as an integer (a text record takes
// any text the writer wrote). On anything but Ok the image is left partly
// filled and must not be used.
StreamResult ReadConfigStream(StreamLineReader& reader, ConfigStreamImage& image);

// Writes one stream ("\r\n" line ends). Control characters of a text are
// written as blanks so that the text stays on its line.
void WriteConfigStream(std::ostream& stream, const ConfigStreamImage& image);

// The image of an object: every record's index and value, the given codes.
void ImageFromConfig(const instrument_config& config, const StreamCodes& codes, ConfigStreamImage& image);

// Puts the image into the object: entry k goes to record k. A value is taken
// only when the entry's index equals the record's own command index, so a
// stream cannot redirect which setting number a record is sent as; each taken
// record is marked modified. An integer record takes the number the value
// begins with, as atoi reads it, held to the 32-bit range (a record that is
// a text in another class may hold a bigger one).
void ApplyConfigImage(const ConfigStreamImage& image, instrument_config& config);

// True when a file of model code fileModel may be loaded into an instrument
// of targetModel without asking: both 1 or 6, both 2 or 3, or equal.
bool IsSameModelFamily(int32_t fileModel, int32_t targetModel);
// The names that the mismatch question uses ("" for codes without a name).
const char* ModelName(int32_t model);
const char* ShuntName(int32_t shunt);
// True when the stream's codes do not suit the target.
bool IsTargetMismatch(const StreamCodes& file, const StreamCodes& target);
// The question asked on a mismatch.
std::string TargetMismatchText(const StreamCodes& file, const StreamCodes& target);
// Asks the mismatch question (caption "Target Mismatch") when the codes do
// not suit; true when they suit or the operator chose OK.
bool ConfirmTarget(HWND owner, const StreamCodes& file, const StreamCodes& target);

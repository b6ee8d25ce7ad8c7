// (1) Decoding one full value reply (the 41,920-byte line buffer filled), in
// ASCII and in 5-byte binary fields, with the link's parser and with the
// least a decoder must do over the same bytes.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <windows.h>

#include "bench/bench.h"
#include "kzbsim/kzbsim.h"
#include "link/link.h"

namespace bench {

namespace {

// A spread of magnitudes and signs, as a power analyser's values are.
double SampleValue(int i)
{
    const double mantissa = 1.0 + (i * 7919 % 99991) / 99991.0 * 8.99;
    const double value = mantissa * std::pow(10.0, (i % 11) - 5);
    return (i % 3 == 0) ? -value : value;
}

// The reply as it sits in the line buffer: its text, then zeros.
std::vector<char> InBuffer(const std::string& reply)
{
    std::vector<char> buffer(kValueReplySize + 8, 0);
    std::memcpy(buffer.data(), reply.data(), reply.size());
    return buffer;
}

// As many ASCII values as fit the buffer with its terminator.
std::string FullAsciiReply(int* count)
{
    std::string text;
    for (int i = 0;; ++i) {
        std::string next = AsciiValues({SampleValue(i)});
        if (text.size() + 1 + next.size() > static_cast<size_t>(kValueReplySize - 1)) {
            *count = i;
            return text;
        }
        if (i) text += ',';
        text += next;
    }
}

std::string FullBinaryReply(int* count)
{
    std::vector<double> values;
    *count = (kValueReplySize - 1) / 5;
    for (int i = 0; i < *count; ++i) values.push_back(SampleValue(i));
    return kzbsim::PackedValueList(values);
}

// The C runtime's strtod (msvcrt.dll), the conversion that the program's
// atof runs; the MinGW runtime links a slower strtod of its own in place of
// std::strtod.
using StrtodFunction = double(__cdecl*)(const char*, char**);
StrtodFunction RuntimeStrtod()
{
    static const StrtodFunction function =
        reinterpret_cast<StrtodFunction>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("msvcrt.dll"), "strtod")));
    return function ? function : [](const char* text, char** end) { return std::strtod(text, end); };
}

int StrtodLoop(const char* text, double* values, int capacity)
{
    const StrtodFunction convert = RuntimeStrtod();
    int n = 0;
    const char* p = text;
    while (n < capacity) {
        char* end;
        values[n++] = convert(p, &end);
        if (*end != ',') break;
        p = end + 1;
    }
    return n;
}

int MemcpyLoop(const char* bytes, double* values, int capacity)
{
    int n = 0;
    for (const char* field = bytes; n < capacity && *field != 0; field += 5) {
        uint64_t raw = 0;
        std::memcpy(&raw, field, 5);
        values[n++] = static_cast<double>(raw);
    }
    return n;
}

void Compare(const char* kind, int count, size_t bytes, const std::vector<char>& buffer,
             int (*baseline)(const char*, double*, int), const char* baselineName)
{
    std::vector<double> values(count + 16);
    const int parsed = ParseValueList(buffer.data(), values.data(), static_cast<int>(values.size()));
    const int bare = baseline(buffer.data(), values.data(), static_cast<int>(values.size()));
    std::printf("  %s reply of %s bytes: %s values (ParseValueList reads %d, the baseline %d)\n", kind,
                Grouped(static_cast<double>(bytes)).c_str(), Grouped(count).c_str(), parsed, bare);

    auto perReply = [](const Measurement& m, int values) {
        char figure[160];
        std::snprintf(figure, sizeof figure, "%svalues/s (%.1f us per reply)", Rate(m.PerSecond()).c_str(),
                      m.MicrosPerUnit() * values);
        return std::string(figure);
    };
    const int capacity = static_cast<int>(values.size());
    Line("ParseValueList",
         perReply(Repeat([&] { ParseValueList(buffer.data(), values.data(), capacity); }, parsed, 0.3), parsed));
    Line(baselineName, perReply(Repeat([&] { baseline(buffer.data(), values.data(), capacity); }, bare, 0.3), bare));
}

}  // namespace

void DecodeSection()
{
    Heading("(1) Decoding one full value reply (41,920-byte line buffer)");
    int asciiCount = 0, binaryCount = 0;
    const std::string asciiReply = FullAsciiReply(&asciiCount);
    const std::string binaryReply = FullBinaryReply(&binaryCount);
    Compare("ASCII", asciiCount, asciiReply.size(), InBuffer(asciiReply), StrtodLoop,
            "baseline: bare strtod loop (the C runtime's strtod)");
    Compare("Binary", binaryCount, binaryReply.size(), InBuffer(binaryReply), MemcpyLoop,
            "baseline: bare memcpy of each 5-byte field");
}

}  // namespace bench

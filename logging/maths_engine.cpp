// The maths engine: preparing, binding, evaluating and releasing the
// parsers of the user equations, and maths.log.
//
// A multilog record has only four bytes per item for its equation slot, too
// small for a pointer, so the record holds a slot number (1 to 60) and the
// slots themselves live in this file's table, one row per live record.
#include "logging/maths_engine.h"

#include <io.h>
#include <share.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "logging/muparser_library.h"

char MathsLogPath[kMathsLogPathSize];

namespace {

constexpr double kLargestResult = 1e15;
constexpr size_t kLogLineSize = 512;  // a logged equation error: at most 511 characters
constexpr char kElapsedTimeName[] = "ElapsedTime";
constexpr char kVloInputPrefix[] = "VLOIn";

EquationSlot* Slots[kMultilogSlotCount][kMaxMultilogItems];

const char* FormMathsLogPath()
{
    if (!MathsLogPath[0]) {
        char folder[MAX_PATH + 1] = "";
        DWORD n = GetTempPathA(sizeof folder, folder);
        if (n == 0 || n >= sizeof folder ||
            std::snprintf(MathsLogPath, sizeof MathsLogPath, "%smaths.log", folder) >= int(sizeof MathsLogPath)) {
            MathsLogPath[0] = '\0';
        }
    }
    return MathsLogPath;
}

// One message per line; nothing for an empty message or a log that cannot
// be opened.
void WriteMathsLog(const char* message)
{
    if (!message || !message[0] || !FormMathsLogPath()[0]) return;
    FILE* file = _fsopen(MathsLogPath, "a", _SH_DENYNO);
    if (!file) return;
    std::fputs(message, file);
    std::fputs("\n", file);
    std::fclose(file);
}

void WriteVariableError(const char* format, const std::string& name)
{
    char line[kLogLineSize];
    std::snprintf(line, sizeof line, format, name.c_str());
    WriteMathsLog(line);
}

// The message is taken at once: muParser keeps it in a buffer that the next
// call on this thread overwrites.
void WriteEquationError(const MuParserApi& api, MuParserHandle parser, const EquationRecord& equation)
{
    char line[kLogLineSize];
    std::snprintf(line, sizeof line, "Error in equation %s -> %s\n", equation.name, api.getErrorMsg(parser));
    WriteMathsLog(line);
}

EquationSlot* SlotOf(int instrument, int item)
{
    int number = MultilogRecords[instrument].equationSlots[item];
    if (number < 1 || number > kMaxEquationSlot) return nullptr;
    return Slots[instrument][number - 1];
}

int ItemCount(const MultilogRecord& record)
{
    if (record.itemCount < 0) return 0;
    return record.itemCount < kMaxMultilogItems ? record.itemCount : kMaxMultilogItems;
}

// Fetches the equation of every equation item into a new slot; false after
// the first failure, which ends the fetching.
bool FetchEquations()
{
    for (int k = 0; k < kMultilogSlotCount; ++k) {
        MultilogRecord& record = MultilogRecords[k];
        for (int i = 0; i < kMaxMultilogItems; ++i) {
            int32_t code = record.items[i].code;
            if (!IsEquationCode(code)) continue;
            EquationSlot* slot = new (std::nothrow) EquationSlot{};
            if (!slot) {
                WriteMathsLog("Failed to initialise the maths engine");
                return false;
            }
            Slots[k][i] = slot;
            record.equationSlots[i] = i + 1;
            if (ReadEquation(code - kEquationCodeBase, &slot->equation) != 0 ||
                (slot->equation.flags & kEquationDeleted)) {
                ReadEquation(0, &slot->equation);
                WriteMathsLog("Failed to fetch the equation !");
                return false;
            }
        }
    }
    return true;
}

// Gives the slot its parser, sets the expression and binds its variables;
// false (logged) on the first problem. An equation without a name gets a
// parser but no expression.
bool PrepareParser(const MuParserApi& api, EquationSlot& slot)
{
    slot.parser = api.create(kMuParserFloat);
    if (!slot.parser) {
        WriteMathsLog("Failed to initialise the maths engine");
        return false;
    }
    if (!slot.equation.name[0]) return true;
    api.setExpr(slot.parser, slot.equation.text);
    // Counting the variables parses the expression, so a syntax error shows here.
    int count = api.getExprVarNum(slot.parser);
    if (api.error(slot.parser)) {
        WriteEquationError(api, slot.parser, slot.equation);
        return false;
    }
    for (int v = 0; v < count; ++v) {
        const char* text = nullptr;
        double* address = nullptr;
        api.getExprVar(slot.parser, static_cast<unsigned>(v), &text, &address);
        std::string name = text ? text : "";  // a buffer muParser reuses
        switch (BindEquationVariable(slot.parser, name.c_str())) {
        case 0:
            break;
        case 1:
            WriteVariableError("The variable <%s> is not recognised", name);
            return false;
        default:
            WriteVariableError("The variable <%s> is not in your multilog selection", name);
            return false;
        }
    }
    return true;
}

bool PrepareParsers(const MuParserApi& api)
{
    for (int k = 0; k < kMultilogSlotCount; ++k) {
        for (int i = 0; i < kMaxMultilogItems; ++i) {
            EquationSlot* slot = SlotOf(k, i);
            if (!slot || !IsEquationCode(MultilogRecords[k].items[i].code)) continue;
            if (!PrepareParser(api, *slot)) return false;
        }
    }
    return true;
}

// The phase code whose text stands right in front of end, or 0; its length
// into length.
int PhaseBefore(const char* name, const char* end, size_t* length)
{
    for (int phase = PhasePh1; phase <= PhaseNeu2; ++phase) {
        const char* text = PhaseName(phase);
        size_t n = std::strlen(text);
        if (n == 0 || static_cast<size_t>(end - name) < n) continue;
        if (std::memcmp(end - n, text, n) == 0) {
            *length = n;
            return phase;
        }
    }
    return 0;
}

// The item code a variable prefix names, or -1. The function's variable name
// must match whole: a shortened name ("Power" for "PowerFactor") is refused
// rather than bound to whatever function happens to begin with it.
int32_t PrefixCode(const std::string& prefix)
{
    if (prefix.compare(0, sizeof kVloInputPrefix - 1, kVloInputPrefix) == 0) {
        std::string digits = prefix.substr(sizeof kVloInputPrefix - 1);
        if (digits.empty() || digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string::npos) {
            return -1;
        }
        return kVloInputCodeBase + std::stoi(digits);
    }
    for (int f = 0; f < kFunctionNameCount && FunctionVariableNames[f][0]; ++f) {
        if (prefix == FunctionVariableNames[f]) return GetFunctionCode(f);
    }
    return -1;
}

double BoundResult(double value)
{
    if (std::isnan(value)) return 0.0;
    if (value > kLargestResult) return kLargestResult;
    if (std::isinf(value)) return -kLargestResult;
    return value;
}

}  // namespace

int ResolveEquationVariable(const char* name, double** cell)
{
    if (!name) return 1;
    if (std::strcmp(name, kElapsedTimeName) == 0) {
        *cell = &AcquiredRow.elapsedMsFull;
        return 0;
    }
    size_t length = std::strlen(name);
    if (length <= 7) return 1;
    // The instrument: "KZB" and a digit 1 to 4 at the end.
    const char* instrumentPart = name + length - 4;
    if (std::strncmp(instrumentPart, "KZB", 3) != 0 || instrumentPart[3] < '1' || instrumentPart[3] > '4') return 1;
    int k = instrumentPart[3] - '1';
    size_t phaseLength = 0;
    int phase = PhaseBefore(name, instrumentPart, &phaseLength);
    if (phase == 0) return 1;
    int32_t code = PrefixCode(std::string(name, instrumentPart - phaseLength));
    if (code < 0) return 1;
    const MultilogRecord& record = MultilogRecords[k];
    int item = -1;
    if (FindReplyPosition(record, code, phase, &item) < 0 || item < 0 || item >= ItemCount(record)) return 2;
    *cell = &AcquiredRow.values[k][item];
    return 0;
}

int BindEquationVariable(void* parser, const char* name)
{
    double* cell = nullptr;
    int result = ResolveEquationVariable(name, &cell);
    const MuParserApi* api = LoadedMuParser();
    if (result == 0 && api && parser) api->defineVar(parser, name, cell);
    return result;
}

bool BuildMathsEngine()
{
    // Released before the library is (re)loaded, so no parser outlives the
    // library that made it.
    ReleaseEquationParsers();
    const MuParserApi* api = LoadMuParser();
    if (FormMathsLogPath()[0]) DeleteFileA(MathsLogPath);
    if (!api) WriteMathsLog("muparser.dll missing! Please contact your distributor.");

    bool failed = !FetchEquations();
    if (!failed && api) failed = !PrepareParsers(*api);

    for (MultilogRecord& record : MultilogRecords) record.mathsFailed = (failed || !api) ? 1 : 0;
    return failed;
}

void ReleaseEquationParsers()
{
    const MuParserApi* api = LoadedMuParser();
    for (int k = 0; k < kMultilogSlotCount; ++k) {
        for (EquationSlot*& slot : Slots[k]) {
            if (!slot) continue;
            if (slot->parser && api) api->release(slot->parser);
            delete slot;
            slot = nullptr;
        }
        std::memset(MultilogRecords[k].equationSlots, 0, sizeof MultilogRecords[k].equationSlots);
    }
}

const EquationSlot* GetEquationSlot(int instrument, int item)
{
    if (instrument < 0 || instrument >= kMultilogSlotCount || item < 0 || item >= kMaxMultilogItems) return nullptr;
    return SlotOf(instrument, item);
}

bool EvaluateEquations(ResultRow& row, int instrumentCount)
{
    const MuParserApi* api = LoadedMuParser();
    if (!api) return false;
    if (instrumentCount > kMultilogSlotCount) instrumentCount = kMultilogSlotCount;
    const bool staged = &row != &AcquiredRow;
    if (staged) std::memcpy(&AcquiredRow, &row, sizeof row);
    bool failed = false;
    for (int k = 0; k < instrumentCount; ++k) {
        const MultilogRecord& record = MultilogRecords[k];
        for (int i = 0; i < ItemCount(record); ++i) {
            EquationSlot* slot = SlotOf(k, i);
            if (!slot || !slot->parser || !IsEquationCode(record.items[i].code)) continue;
            double value = api->eval(slot->parser);
            if (api->error(slot->parser)) {
                WriteEquationError(*api, slot->parser, slot->equation);
                api->release(slot->parser);
                slot->parser = nullptr;
                failed = true;
                value = 0.0;
            }
            AcquiredRow.values[k][i] = BoundResult(value);
        }
    }
    if (staged) std::memcpy(&row, &AcquiredRow, sizeof row);
    return failed;
}

std::string ReadMathsLog()
{
    if (!FormMathsLogPath()[0]) return {};
    FILE* file = _fsopen(MathsLogPath, "rb", _SH_DENYNO);
    if (!file) return {};
    std::string text;
    long long size = _filelengthi64(_fileno(file));
    // The log holds a line per failed equation; anything near this size is
    // not a log worth showing whole.
    constexpr long long kLargestLog = 16 * 1024 * 1024;
    if (size > 0) {
        text.resize(static_cast<size_t>(size < kLargestLog ? size : kLargestLog));
        text.resize(std::fread(text.data(), 1, text.size(), file));
    }
    std::fclose(file);
    return text;
}

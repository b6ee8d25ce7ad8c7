// Look-ups in the parameter catalogue and the name tables. Every look-up
// walks the catalogue from its first row to the terminating zero row, and
// every index from outside is checked before it reaches a table.
#include "config/instrument_config.h"
#include "link/slots.h"
#include "logging/multilog.h"

namespace {

// What each integrated or averaged value (group 6) is computed from.
struct IntegralSource {
    int code;
    // Parameter code of the measured value behind it: code 22 (Integrated RMS Current) maps to 51
    // (RMS Current). Several codes can share one source, as 19 and 29 both do with 2.
    int source;
};
constexpr IntegralSource kIntegralSources[] = {
    {19, 2}, {20, 3}, {21, 4}, {22, 51}, {23, 5}, {24, 6}, {25, 7}, {26, 8},  {27, 53}, {28, 9},
    {29, 2}, {30, 3}, {31, 4}, {32, 6},  {33, 7}, {34, 8}, {35, 50}, {36, 52}, {39, 51}, {40, 53},
};

// The highest frequency (parameter code 1) each series reports.
struct FrequencyLimit {
    uint32_t series;
    double hertz;
};
constexpr FrequencyLimit kFrequencyLimits[] = {
    {SeriesKzb8, 500000.0},   {SeriesKzb61, 1000000.0}, {SeriesKzb62, 2000000.0},
    {SeriesKzb63, 2000000.0}, {SeriesKzb65, 2000000.0}, {SeriesKzb68, 2000000.0},
};
constexpr int kFrequencyCode = 1;
constexpr int kConversionParameter = 134;

const char* TableText(const char* const* table, int index)
{
    // Out of range gives empty text rather than null, because FunctionLabel builds a std::string
    // straight from the result.
    return index >= 0 && index < kFunctionNameCount ? table[index] : "";
}

// The rows up to (not including) the terminating zero row.
template <typename Match>
const CatalogueRow* FindRow(Match match)
{
    // Only an id of 0 ends the walk, so no real row may use it, and the zero row must stay last in
    // the table.
    for (const CatalogueRow* row = ParameterCatalogue; row->id != 0; ++row) {
        if (match(*row)) return row;
    }
    return nullptr;
}

// A code alone is ambiguous: 50 is RMS Voltage on PH1 but Torque on NEU1. Both values are needed
// to pick one row.
const CatalogueRow* FindRowByCodeAndPhase(int code, int phase)
{
    if (code <= 0 || phase <= 0) return nullptr;
    return FindRow([&](const CatalogueRow& row) {
        return row.code == static_cast<uint32_t>(code) && row.phase == static_cast<uint32_t>(phase);
    });
}

}  // namespace

const char* PhaseName(int phase)
{
    return phase >= 0 && phase < kPhaseCodeCount ? PhaseNames[phase] : "";
}

const char* FunctionName(int functionIndex) { return TableText(FunctionNames, functionIndex); }
const char* FunctionShortName(int functionIndex) { return TableText(FunctionShortNames, functionIndex); }
const char* FunctionVariableName(int functionIndex) { return TableText(FunctionVariableNames, functionIndex); }
const char* FunctionUnit(int functionIndex) { return TableText(FunctionUnits, functionIndex); }

// Null means the function takes no prefix. Function 48 with conversion 2 reads row 2, column 2:
// "Star-Delta ph-ph".
const char* PhPhPrefix(int functionIndex, int conversion)
{
    if (functionIndex < kFirstPhPhFunction || functionIndex > kLastPhPhFunction) return nullptr;
    if (conversion < 0 || conversion >= kPhPhConversionCount) conversion = 0;
    return PhPhPrefixes[conversion][functionIndex - kFirstPhPhFunction];
}

// Conversion 0, the plain ph-ph wording, is the answer for a bad slot, another series, a missing
// configuration or an out-of-range setting.
int PhPhConversion(int slotIndex)
{
    if (slotIndex < 0 || slotIndex >= kSlotCount) return 0;
    uint32_t series = InstrumentSlots[slotIndex].seriesCode;
    if (series != SeriesKzb65 && series != SeriesKzb68) return 0;
    instrument_config* config = SlotConfigs[slotIndex];
    if (!config) return 0;
    int value = config->GetParameterInfo(kConversionParameter).value;
    return value >= 0 && value < kPhPhConversionCount ? value : 0;
}

// Function 46 with conversion 1 gives "ph-ph Mean Voltage".
std::string FunctionLabel(int functionIndex, int conversion, bool shortName)
{
    std::string name = shortName ? FunctionShortName(functionIndex) : FunctionName(functionIndex);
    const char* prefix = PhPhPrefix(functionIndex, conversion);
    return prefix ? std::string(prefix) + " " + name : name;
}

// Here n is a position in the table, not an id: 0 yields the row with id 1004. Out of range yields
// an all-zero row, recognisable by its id of 0.
CatalogueRow GetCatalogueRow(int n)
{
    if (n < 0 || n >= kCatalogueRowCount) return {};
    return ParameterCatalogue[n];
}

// The first matching row is enough, since a function has the same code on every channel that lists
// it. Functions 56 and 57 have names but no row, so they give -1.
int GetFunctionCode(int functionIndex)
{
    if (functionIndex < 0) return -1;
    const CatalogueRow* row =
        FindRow([&](const CatalogueRow& r) { return r.functionIndex == static_cast<uint32_t>(functionIndex); });
    return row ? static_cast<int>(row->code) : -1;
}

int FindCatalogueId(int code, int phase)
{
    const CatalogueRow* row = FindRowByCodeAndPhase(code, phase);
    return row ? static_cast<int>(row->id) : -1;
}

// Function 0 is Frequency, so failure must be tested as -1, not as zero. On failure neither output
// is written.
int GetFunctionAndGroup(int code, int phase, int* functionIndex, int* group)
{
    const CatalogueRow* row = FindRowByCodeAndPhase(code, phase);
    if (!row) return -1;
    if (functionIndex) *functionIndex = static_cast<int>(row->functionIndex);
    if (group) *group = static_cast<int>(row->group);
    return static_cast<int>(row->functionIndex);
}

void GetCatalogueEntry(int id, int* code, int* phase, int* functionIndex, int* group)
{
    int rowCode = 0, rowPhase = 0, rowFunction = 0;
    // Ids from this base upwards are equations: the id serves as its own code, with phase,
    // function and group 0.
    if (id >= kEquationCodeBase) {
        rowCode = id;
        if (group) *group = 0;
    } else if (id > 0) {
        const CatalogueRow* row = FindRow([&](const CatalogueRow& r) { return r.id == static_cast<uint32_t>(id); });
        if (row) {
            rowCode = static_cast<int>(row->code);
            rowPhase = static_cast<int>(row->phase);
            rowFunction = static_cast<int>(row->functionIndex);
            // An id without a row leaves group as the caller set it, while the other outputs
            // become 0. Code 0 tells this case from Frequency, whose function index is also 0.
            if (group) *group = static_cast<int>(row->group);
        }
    }
    if (code) *code = rowCode;
    if (phase) *phase = rowPhase;
    if (functionIndex) *functionIndex = rowFunction;
}

int GetIntegralSourceCode(int code)
{
    for (const IntegralSource& entry : kIntegralSources) {
        if (entry.code == code) return entry.source;
    }
    return -1;
}

bool SeriesHasPhase(uint32_t seriesCode, int phase)
{
    if (phase < PhasePh1 || phase > PhaseNeu2) return false;
    // Relies on the order of the phase codes: PhasePh4 up to PhaseNeu2 form the second screen
    // group, which only the KZB64 has.
    return phase < PhasePh4 || seriesCode == SeriesKzb64;
}

double GetFrequencyLimit(uint32_t seriesCode, int code)
{
    if (code != kFrequencyCode) return -1.0;
    for (const FrequencyLimit& limit : kFrequencyLimits) {
        if (limit.series == seriesCode) return limit.hertz;
    }
    // Also reached for the frequency of a series without an entry, such as SeriesKzb64, so -1.0
    // means no limit is known.
    return -1.0;
}

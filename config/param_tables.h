#pragma once
// The parameter tables of the five series and the display names built from
// them. The KZB68 table is complete; every other series is that table with
// its own changes (config/param_table_kzb*.h), resolved once at compile time.
#include <array>
#include <cstdint>
#include <span>

class instrument_config;

enum class ParamKind : int8_t { Integer, Text };

struct OptionTexts {
    const char* const* texts = nullptr;
    int count = 0;
};

template <size_t N>
constexpr OptionTexts Opts(const char* const (&texts)[N])
{
    return {texts, static_cast<int>(N)};
}

// One row of a table: a single parameter, or the members of a per-phase
// group (phase 1, 2 and 3; 0 marks a missing member). A member without a
// name of its own bears the first name.
struct ParamRow {
    int16_t ids[3];
    const char* names[3];
    ParamKind kind;
    int32_t minimum;
    int32_t maximum;
    OptionTexts options;
};

// first to last inclusive; last 0 means the single id first.
struct IdRange {
    int16_t first;
    int16_t last = 0;
};

struct IdName {
    int16_t id;
    const char* name;
};

// How a series differs from the KZB68 table.
struct SeriesChanges {
    std::span<const IdRange> notDefined;    // KZB68 numbers the series lacks
    std::span<const ParamRow> changedRows;  // rows that replace (per id) or add
    std::span<const IdName> otherNames;     // same definition, other name
    std::span<const int16_t> namedUnused;   // same definition, named "Unused"
};

// The configuration classes, in the order of their name blocks.
enum ConfigClass : int {
    ConfigKzb61 = 0,
    ConfigKzb62 = 1,
    ConfigKzb65 = 2,
    ConfigKzb68 = 3,
    ConfigKzb64 = 4,
};
constexpr int kConfigClassCount = 5;
constexpr int kNameBlockSize = 256;

inline constexpr char kUnusedName[] = "Unused";

// One parameter number of a class after its changes: the row that defines
// it (null when the class does not) and its display name.
struct ResolvedParam {
    const ParamRow* row = nullptr;
    const char* name = kUnusedName;
};

// The resolved table of a class, indexed by parameter number 0 to 255.
const ResolvedParam* ClassParameters(ConfigClass configClass);

// The display names of the five classes as one run of 5 x 256 texts, block
// by block in the order of ConfigClass (entries 0, 256, 512, 768, 1024).
extern const std::array<const char*, kConfigClassCount * kNameBlockSize> ParamDisplayNames;

// The first entry of a class's block of ParamDisplayNames.
const char* const* ParamNameBlock(ConfigClass configClass);

// The name block of an instrument series code; null for a code that has
// none (0 and unknown codes).
const char* const* ParamNameBlockForSeries(uint32_t seriesCode);

// The class that serves a series code (KZB68 for every code without one).
ConfigClass ConfigClassForSeries(uint32_t seriesCode);

// Defines the parameters of a class in a newly built object.
void DefineClassParameters(instrument_config& config, ConfigClass configClass);

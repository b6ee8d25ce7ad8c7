/*
 * Lays each series' changes over the KZB68 rows at compile time, giving one 256-entry table per
 * configuration class, and joins their names into a single run. At run time a series code selects
 * a class, the class selects a table or a name block, and the table drives the creation of
 * parameters in a configuration object. Table entries point at the rows instead of copying them,
 * so the row arrays must have static storage.
 */
#include "config/param_tables.h"

#include "config/instrument_config.h"
#include "config/param_table_changes.h"
#include "link/slots.h"

namespace {

using ClassTable = std::array<ResolvedParam, kNameBlockSize>;

constexpr void DefineRow(ClassTable& table, const ParamRow& row)
{
    for (int member = 0; member < 3; ++member) {
        int id = row.ids[member];
        if (id <= 0 || id >= kNameBlockSize) continue;
        const char* name = row.names[member] ? row.names[member] : row.names[0];
        // Replaces the whole entry, so the last row to claim an id wins; other ids of an earlier
        // group row keep that row.
        table[id] = {&row, name};
    }
}

// The KZB68 table with a series' changes applied, id by id.
constexpr ClassTable Resolve(const SeriesChanges& changes)
{
    ClassTable table{};
    for (const ParamRow& row : kzb68::kRows) DefineRow(table, row);
    for (const IdRange& range : changes.notDefined) {
        int last = range.last ? range.last : range.first;
        // An empty entry has a null row and the name "Unused". {10, 12} clears 10, 11 and 12; {10}
        // clears only 10.
        for (int id = range.first; id <= last; ++id) table[id] = {};
    }
    // Must follow the removals, which would wipe these rows, and precede the renames, whose names
    // it would overwrite.
    for (const ParamRow& row : changes.changedRows) DefineRow(table, row);
    for (const IdName& other : changes.otherNames) table[other.id].name = other.name;
    // Only the name changes: the row stays, so DefineClassParameters still creates the parameter.
    for (int16_t id : changes.namedUnused) table[id].name = kUnusedName;
    return table;
}

constexpr SeriesChanges kNoChanges{};

// In the order of ConfigClass.
constexpr ClassTable kClassTables[kConfigClassCount] = {
    Resolve(series::kzb61::kChanges), Resolve(series::kzb62::kChanges), Resolve(series::kzb65::kChanges),
    Resolve(kNoChanges),              Resolve(series::kzb64::kChanges),
};

constexpr std::array<const char*, kConfigClassCount * kNameBlockSize> BuildNameRun()
{
    std::array<const char*, kConfigClassCount * kNameBlockSize> names{};
    for (int c = 0; c < kConfigClassCount; ++c) {
        // Class 2, id 5 lands at 2 * 256 + 5 = 517, the position ParamNameBlock relies on.
        for (int id = 0; id < kNameBlockSize; ++id) names[c * kNameBlockSize + id] = kClassTables[c][id].name;
    }
    return names;
}

}  // namespace

constinit const std::array<const char*, kConfigClassCount * kNameBlockSize> ParamDisplayNames = BuildNameRun();

const ResolvedParam* ClassParameters(ConfigClass configClass)
{
    return kClassTables[configClass].data();
}

const char* const* ParamNameBlock(ConfigClass configClass)
{
    return ParamDisplayNames.data() + configClass * kNameBlockSize;
}

ConfigClass ConfigClassForSeries(uint32_t seriesCode)
{
    switch (seriesCode) {
    case SeriesKzb65: return ConfigKzb65;
    case SeriesKzb62:
    case SeriesKzb63: return ConfigKzb62;
    case SeriesKzb61:
    case SeriesKzb8: return ConfigKzb61;
    case SeriesKzb64: return ConfigKzb64;
    default: return ConfigKzb68;
    }
}

const char* const* ParamNameBlockForSeries(uint32_t seriesCode)
{
    // Known codes are listed because ConfigClassForSeries answers KZB68 for unknown ones, which
    // must get null here. A new series with its own class needs a case in both switches.
    switch (seriesCode) {
    case SeriesKzb61:
    case SeriesKzb62:
    case SeriesKzb63:
    case SeriesKzb65:
    case SeriesKzb68:
    case SeriesKzb8:
    case SeriesKzb64: return ParamNameBlock(ConfigClassForSeries(seriesCode));
    default: return nullptr;
    }
}

void DefineClassParameters(instrument_config& config, ConfigClass configClass)
{
    const ResolvedParam* params = ClassParameters(configClass);
    for (int id = 0; id < kNameBlockSize; ++id) {
        const ParamRow* row = params[id].row;
        if (!row) continue;
        ConfigParameter& record = *config.GetParameter(id);
        if (row->kind == ParamKind::Integer) {
            // A row without options gives an empty range.
            OptionList options(row->options.texts, row->options.texts + row->options.count);
            config.InitIntParameter(record, id, row->minimum, row->maximum, 0, options);
        } else {
            config.InitTextParameter(record, id, row->minimum, row->maximum, nullptr);
        }
    }
}

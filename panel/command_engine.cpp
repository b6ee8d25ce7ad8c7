// The panel's command engine: one algorithm over the groups' page tables.
#include "panel/command_engine.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "base/numbers.h"
#include "config/instrument_config.h"
#include "link/settings_commands.h"
#include "panel/config_grid.h"

bool ParseRunTime(const char* text, int32_t* hours, int32_t* minutes)
{
    *hours = 0;
    *minutes = 0;
    std::string_view whole = text ? text : "";
    auto isBlank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!whole.empty() && isBlank(whole.front())) whole.remove_prefix(1);
    while (!whole.empty() && isBlank(whole.back())) whole.remove_suffix(1);
    const size_t colon = whole.find(':');
    if (colon == std::string_view::npos) return false;
    auto digitsOnly = [](std::string_view part) {
        return !part.empty() &&
               std::all_of(part.begin(), part.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    };
    const std::string_view h = whole.substr(0, colon);
    const std::string_view m = whole.substr(colon + 1);
    if (!digitsOnly(h) || !digitsOnly(m)) return false;
    // A run time read from an instrument may exceed 255 hours; the page
    // shows it and stores it back as it was.
    const int32_t hh = LeadingInt32(h);
    const int32_t mm = LeadingInt32(m);
    if (mm > 59) return false;
    *hours = hh;
    *minutes = mm;
    return true;
}

std::string FormatRunTime(int32_t hours, int32_t minutes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(hours), static_cast<int>(minutes));
    return text;
}

bool IsModeBox(int pageId, int slot) { return slot == 0 && pageId >= PageRmsVoltmeter && pageId != PagePowerAnalyzerMore; }

namespace {

// The objects a setting goes into: both screen groups' in their order, or
// the one on show.
template <typename Store>
void ForEachTarget(const PanelContext& context, const PageCommandTable& table, int param, Objects objects,
                   Store store)
{
    bool both = std::find(table.bothParams.begin(), table.bothParams.end(), param) != table.bothParams.end();
    if (objects == Objects::BothWhenOneGroup) {
        const int grouping = context.config->GetParameterInfo(23).value;
        both = context.phaseCount == 4 ? grouping == 3 : grouping > 0;
    }
    // What a builder loads comes from the object on show and goes back there
    // only: the other screen group's object keeps its own values.
    if (context.loading) both = false;
    if (both && context.screenGroups[0] && context.screenGroups[1]) {
        store(*context.screenGroups[0]);
        store(*context.screenGroups[1]);
    } else {
        store(*context.config);
    }
}

// A text for a parameter: a text parameter takes at most its 19 characters,
// an integer parameter the leading number, clamped.
void StoreText(instrument_config& config, int param, const std::string& text)
{
    if (config.GetParameterInfo(param).numeric) {
        int32_t value = LeadingInt32(text);
        config.SetValueFromInt(param, &value);
        return;
    }
    char bounded[kParamTextSize] = {};
    std::strncpy(bounded, text.c_str(), kParamTextSize - 1);
    config.SetValueFromText(param, bounded);
}

// The field's name in its message: its parameter's display name.
std::string FieldName(const PanelContext& context, int param)
{
    const char* const* names = GroupNameBlock(context.group);
    return names && param >= 0 && param < 256 && names[param] ? names[param] : "";
}

// "%s must be set between %d and %d" for a range-checked field.
std::string RangeMessage(const EditEntry& entry, const ParameterInfo& info)
{
    char message[160];
    std::snprintf(message, sizeof message, "%s must be set between %d and %d",
                  entry.messageName ? entry.messageName : "", info.minimum, info.maximum);
    return message;
}

PageAction Stronger(PageAction a, PageAction b) { return static_cast<int>(a) > static_cast<int>(b) ? a : b; }

void ReadBack(const PageCommandTable& table, const PanelContext& context, PageControls& controls,
              CommandResult& result)
{
    instrument_config& config = *context.config;
    bool presetsApplied = false;
    for (const ReadBackRow& row : table.rows) {
        if (row.skipAfterPresets && presetsApplied) continue;
        const int selection = controls.Selection(table.pageId, row.slot);
        // A box that shows no selection has nothing to store.
        if (selection < 0) continue;
        const int param = row.param.Resolve(context);
        if (config.GetParameterInfo(param).value == selection) continue;
        int32_t value = selection;
        PageAction action = row.onChange;
        if (row.presets && row.presets(context, value)) {
            presetsApplied = true;
            action = PageAction::Rebuild;
        }
        ForEachTarget(context, table, param, row.objects,
                      [&](instrument_config& target) { target.SetValueFromInt(param, &value); });
        if (param == kConversionParam) result.viewsChanged = true;
        if (row.restartsRange) result.restartRange = true;
        result.action = Stronger(result.action, action);
    }
    if (table.alwaysRelayout) result.action = Stronger(result.action, PageAction::Relayout);
}

void HandleEdit(const EditEntry& entry, const PageCommandTable& table, const PanelContext& context,
                PageControls& controls)
{
    const int pageId = table.pageId;
    instrument_config& config = *context.config;
    const std::string text = controls.EditText(pageId, entry.slot);
    const int param = entry.param.Resolve(context);
    auto store = [&](const std::string& stored) {
        ForEachTarget(context, table, param, entry.objects,
                      [&](instrument_config& target) { StoreText(target, param, stored); });
    };
    switch (entry.kind) {
    case EditKind::Plain:
        if (FitsSettingCommand(text)) {
            store(text);
            return;
        }
        // A value the object holds already (from an instrument or a file)
        // stays as it is, and so does one the operator is still mending:
        // the page marks such a field. Otherwise the operator's text is
        // refused and the field shows the value again.
        if (context.loading) return;
        if (const std::string held = config.GetValueString(param); FitsSettingCommand(held)) {
            controls.ShowIncorrectValue(FieldName(context, param) +
                                        " must not contain ',', ';' or control characters");
            controls.RestoreEditText(pageId, entry.slot, held);
        }
        return;
    case EditKind::Time: {
        // Only a run time is stored: a text that is none ("90", "1:3O", a
        // cleared field) is typing in progress, and leaving the field puts
        // the stored run time back.
        int32_t hours, minutes;
        if (!ParseRunTime(text.c_str(), &hours, &minutes)) return;
        ForEachTarget(context, table, param, entry.objects,
                      [&](instrument_config& target) { target.SetValueFromInt(param, &hours); });
        ForEachTarget(context, table, param, entry.objects,
                      [&](instrument_config& target) { target.SetValueFromInt(entry.secondParam, &minutes); });
        return;
    }
    case EditKind::RangeChecked: {
        // A blank field, a sign alone or a text that is no whole number
        // ("2e5", "2,500") is typing in progress: nothing is stored, and
        // leaving the field puts the stored value back.
        if (!IsWholeNumber(text)) return;
        const int32_t value = LeadingInt32(text);
        const ParameterInfo info = config.GetParameterInfo(param);
        if (value >= info.minimum && value <= info.maximum) {
            store(std::to_string(value));
            return;
        }
        // A number typed digit by digit passes below the minimum on its way
        // ("1" before "15"): nothing is stored and nothing is said until the
        // operator leaves the field.
        if (value < info.minimum) return;
        controls.ShowIncorrectValue(RangeMessage(entry, info));
        // The field's new text comes back as an edit and stores the maximum.
        controls.SetEditText(pageId, entry.slot, std::to_string(info.maximum));
        return;
    }
    }
}

// Whether a field shows what its parameter holds: the same text, or the
// number a number field shows for it ("%d" of its leading number, 0 for a
// text never set).
bool ShowsHeldValue(const std::string& text, const std::string& held)
{
    return text == held || (IsWholeNumber(text) && LeadingInt32(text) == LeadingInt32(held));
}

// The operator leaves a range-checked field or the run time. A number
// within the range, or a run time, was stored as it was typed; anything else
// (below the minimum, blank, no whole number, no run time) must not stay in
// the field unstored: the message, and the field shows the stored value
// again.
void HandleLeave(const EditEntry& entry, const PageCommandTable& table, const PanelContext& context,
                 PageControls& controls)
{
    if (entry.kind == EditKind::Plain || context.loading) return;
    instrument_config& config = *context.config;
    const std::string text = controls.EditText(table.pageId, entry.slot);
    const int param = entry.param.Resolve(context);
    std::string held;
    std::string message;
    if (entry.kind == EditKind::Time) {
        int32_t hours, minutes;
        if (ParseRunTime(text.c_str(), &hours, &minutes)) return;
        held = FormatRunTime(config.GetValueInt(param, nullptr), config.GetValueInt(entry.secondParam, nullptr));
        // As the page loaded it (minutes beyond 59 from an instrument).
        if (text == held) return;
        message = FieldName(context, param) + " must be set as hours:minutes, with the minutes between 0 and 59";
    } else {
        const ParameterInfo info = config.GetParameterInfo(param);
        if (IsWholeNumber(text)) {
            const int32_t value = LeadingInt32(text);
            if (value >= info.minimum && value <= info.maximum) return;
        }
        held = config.GetValueString(param);
        // A value the page loaded as it is held (one never set, below the
        // minimum) has nothing to put back.
        if (ShowsHeldValue(text, held)) return;
        message = RangeMessage(entry, info);
    }
    controls.ShowIncorrectValue(message);
    controls.RestoreEditText(table.pageId, entry.slot, held);
}

}  // namespace

CommandResult HandlePageCommand(const PageCommandTable* tables, int tableCount, int modePageCount,
                                const int* modePages, const PanelContext& context, PageControls& controls,
                                int controlId, int notification)
{
    CommandResult result;
    const int pageId = PageOfControlId(controlId);
    if (pageId < 0 || !context.config) return result;
    // What the operator enters (and what it brings with it) is what the
    // instrument is to have; a page's loads are stored as shown.
    std::optional<StoringValues> entered;
    if (!context.loading) entered.emplace(StoredValues::Entered);
    const int slot = controlId - ConfigControlIdBase(pageId);

    for (int m = 0; m < modePageCount; ++m) {
        if (modePages[m] != pageId || !IsModeBox(pageId, slot)) continue;
        result.known = true;
        if (notification != kNotifySelEndOk) return result;
        const int selection = controls.Selection(pageId, slot);
        if (selection < 0 || selection == context.config->GetParameterInfo(kModeParam).value) return result;
        int32_t value = selection;
        context.config->SetValueFromInt(kModeParam, &value);
        result.modeChanged = true;
        return result;
    }

    for (int t = 0; t < tableCount; ++t) {
        const PageCommandTable& table = tables[t];
        if (table.pageId != pageId) continue;
        for (const EditEntry& edit : table.edits) {
            if (edit.slot != slot) continue;
            result.known = true;
            if (notification == kNotifyEditUpdate) HandleEdit(edit, table, context, controls);
            else if (notification == kNotifyEditKillFocus) HandleLeave(edit, table, context, controls);
            return result;
        }
        for (int selection : table.selectionSet) {
            if (selection != slot) continue;
            result.known = true;
            if (notification == kNotifySelEndOk || table.everyNotification) ReadBack(table, context, controls, result);
            return result;
        }
    }
    return result;
}

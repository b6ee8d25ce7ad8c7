// The page builder frame shared by every page of every series group.
#include "panel/page_frame.h"

#include <cstdio>

#include "base/control_ids.h"
#include "base/controls.h"
#include "base/ui_labels.h"
#include "config/slot_connection.h"
#include "link/connection.h"
#include "link/slots.h"

namespace {
// A count rather than a flag, because builds may nest: when an inner PageLoad ends, the count
// drops from 2 to 1 and CurrentPanelContext still reports loading until the outer one ends too.
int g_pageLoads = 0;
}  // namespace

PageLoad::PageLoad() { ++g_pageLoads; }
PageLoad::~PageLoad() { --g_pageLoads; }

void LoadSlotValue(instrument_config& config, int pageId, int slot, int param, int kind)
{
    HWND control = PageControl(pageId, slot);
    ParameterInfo info = config.GetParameterInfo(param);
    switch (kind) {
    case KindCombo:
        SendMessageA(control, CB_SETCURSEL, static_cast<WPARAM>(info.value), 0);
        break;
    case KindEdit: {
        char text[kParamTextSize + 1] = {};
        // The precision stops the read of info.text after kParamTextSize - 1 characters, so the
        // copy stays in bounds even if that text fills its array without a terminator.
        if (info.numeric) std::snprintf(text, sizeof text, "%d", info.value);
        else std::snprintf(text, sizeof text, "%.*s", kParamTextSize - 1, info.text);
        SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
        break;
    }
    case KindEditNumber: {
        char text[16];
        // Starts at 0 so the field shows a defined number should GetValueInt store nothing. The
        // longest result, "-2147483648", takes 12 of the 16 bytes with its terminator.
        int32_t value = 0;
        config.GetValueInt(param, &value);
        std::snprintf(text, sizeof text, "%d", value);
        SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
        break;
    }
    default:
        break;
    }
}

void ReplaceOptionsAndFill(instrument_config& config, int param, const OptionList& texts, int pageId, int slot)
{
    // The options must be replaced first, since the combo is then refilled for the same parameter.
    config.SetOptions(param, texts);
    config.FillOptionCombo(PageControl(pageId, slot), param);
}

bool SlotHasParam(const PageSpec& spec, int slot)
{
    // The range test comes first so that a negative or too large slot never indexes the column.
    return slot >= 0 && slot < spec.slotCount && spec.params.Of(CurrentSeriesGroup())[slot] != -1;
}

void BuildConfigPage(HWND panel, const PageSpec& spec)
{
    instrument_config* config = CurrentPanelConfig();
    if (!config) return;
    const SeriesGroup group = CurrentSeriesGroup();
    const int* params = spec.params.Of(group);
    const int* kinds = spec.kinds.Of(group);
    const int* loadOrder = spec.loadOrder.Of(group);

    SetTextFormatted(FindControl(kPanelTitle), spec.title, UiLabelTexts[LabelConfigurationFormat]);
    if (HWND advanced = FindControl(kAdvancedButton)) {
        SendMessageA(advanced, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(spec.advancedText));
        ShowWindow(advanced, spec.advancedShown ? SW_SHOWNORMAL : SW_HIDE);
    }
    HighlightSelected(spec.pageButton, kAcquButton, kProgButton);

    // With a null panel the flag stays set, so the next build that does have a panel still creates
    // the windows.
    if (panel && ConfigPageRecreateFlags[spec.pageId]) {
        ConfigPageRecreateFlags[spec.pageId] = 0;
        // The windows of an earlier creation go first: nothing refers to
        // them once the block holds the new ones.
        DestroyPageWindows(spec.pageId);
        HWND* block = PageWindowBlock(spec.pageId);
        const int half = PageSlotCapacity(spec.pageId);
        // The count is held to the page's slot capacity: 30 slots with a capacity of 24 would
        // create 24.
        const int count = spec.slotCount < half ? spec.slotCount : half;
        CreateParamLabels(panel, InstanceHandle, block, count, GroupNameBlock(group), params, UiFonts[0]);
        CreateParamControls(*config, panel, InstanceHandle, block, count, ConfigControlIdBase(spec.pageId), kinds,
                            params, half, UiFonts[0]);
        if (spec.wiringDropWidth)
            SendMessageA(PageControl(spec.pageId, 0), CB_SETDROPPEDWIDTH, ConfigCellSize.x * 4 / 3, 0);
    }

    // Lives to the end of the function, so the option lists, both kinds of load, the layout and
    // the grid sync all run with loading reported as true.
    PageLoad load;
    // Lists come before values because a combo selection is an index into the list, and refilling
    // a combo afterwards would lose it.
    if (spec.optionLists) spec.optionLists(*config);
    if (loadOrder) {
        for (const int* slot = loadOrder; *slot >= 0; ++slot) {
            // A slot without a parameter in this group is skipped, so one load order can serve
            // groups that leave different slots empty.
            if (*slot < spec.slotCount && params[*slot] != -1)
                LoadSlotValue(*config, spec.pageId, *slot, params[*slot], kinds[*slot]);
        }
    }
    // Runs after the ordinary loads, so what a hook writes to a field replaces the value loaded by
    // kind.
    if (spec.specialLoads) spec.specialLoads(*config);
    if (spec.layout) spec.layout();
    if (spec.gridSync) SyncGridEnabled(ConfigGridCells, kGridCellCount);
}

PanelContext CurrentPanelContext()
{
    PanelContext context{CurrentPanelConfig(), RangeSubpage};
    context.group = CurrentSeriesGroup();
    context.loading = g_pageLoads > 0;
    // With no valid slot selected, phaseCount keeps the default of PanelContext.
    if (CurrentSlotIndex >= 0 && CurrentSlotIndex < kSlotCount)
        context.phaseCount = InstrumentSlots[CurrentSlotIndex].phaseCount;
    if (context.group == SeriesGroup::Kzb64) {
        context.screenGroups[0] = GetScreenGroupConfig(0);
        context.screenGroups[1] = GetScreenGroupConfig(1);
    }
    return context;
}

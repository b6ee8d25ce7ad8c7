#pragma once
// The one builder every panel page follows: title, Advanced Options button,
// bold page button, windows created once per recreate cycle, run-time option
// lists, values loaded, then the page's layout. A page is a PageSpec of data
// with a few hooks; where the series groups differ in a page's positions, the
// spec holds one column per group.
#include <windows.h>

#include "config/instrument_config.h"
#include "panel/command_engine.h"
#include "panel/config_grid.h"

// A per-group column of a page: entry g serves SeriesGroup g; a null entry
// takes the KZB68 group's column (entry 0).
struct GroupColumn {
    const int* byGroup[kSeriesGroupCount];
    const int* Of(SeriesGroup group) const
    {
        const int* column = byGroup[static_cast<int>(group)];
        return column ? column : byGroup[0];
    }
};

struct PageSpec {
    int pageId;                 // ConfigPageId
    const char* title;          // text for "Configuration: %s"
    const char* advancedText;   // the Advanced Options button's text
    bool advancedShown;
    UINT pageButton;            // kAcquButton-kProgButton, drawn bold
    int slotCount;
    GroupColumn params;         // per slot; -1 none
    GroupColumn kinds;          // per slot, ParamControlKind
    GroupColumn loadOrder;      // slots loaded by kind, in order (-1 ends); null: none
    // Hooks, each may be null: run-time option lists (after creation), loads
    // that depart from the kind rule (after the ordinary loads), the layout.
    void (*optionLists)(instrument_config& config);
    void (*specialLoads)(instrument_config& config);
    void (*layout)();
    bool gridSync;              // SyncGridEnabled after the layout
    bool wiringDropWidth;       // slot 0's list dropped 4/3 of a cell wide
};

// Builds the page for the current configuration object under panel (null:
// refresh values and layout without creating windows).
void BuildConfigPage(HWND panel, const PageSpec& spec);

// What the page on show and its commands go by: the current object, group,
// Range sub-page, phase count, on the dual-screen series both screen groups'
// objects, and whether a page is loading its fields.
PanelContext CurrentPanelContext();

// While one lives, the texts that fields send back are the page's loads, not
// the operator's entries. Builds may nest (a message box of a load lets other
// commands run).
class PageLoad {
public:
    PageLoad();
    ~PageLoad();
    PageLoad(const PageLoad&) = delete;
    PageLoad& operator=(const PageLoad&) = delete;

private:
    // What the loads store back is no entry of the operator's.
    StoringValues shown_{StoredValues::Shown};
};

// Whether the current group's column of the page gives the slot a parameter.
bool SlotHasParam(const PageSpec& spec, int slot);

// Loads one slot's value by kind: combo selection, text, or "%d".
void LoadSlotValue(instrument_config& config, int pageId, int slot, int param, int kind);
// Replaces parameter param's options with texts and refills the slot's combo.
void ReplaceOptionsAndFill(instrument_config& config, int param, const OptionList& texts, int pageId, int slot);

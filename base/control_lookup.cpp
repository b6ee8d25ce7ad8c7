// Finding a control's record by id: each table owns a range of ids.
#include "base/control_ids.h"
#include "base/controls.h"

// Each entry points at the live table and copies no records, so a walk through this array sees the
// windows and rectangles as they are now.
const ControlTable AllControlTables[kControlTableCount] = {
    {MainControls, kMainControlCount},
    {ConfigPanelControls, kConfigPanelControlCount},
    {MeasureViewControls, kMeasureViewControlCount},
    {ResultsPanelControls[0], kResultsPanelControlCount},
    {ResultsPanelControls[1], kResultsPanelControlCount},
    {ResultsPanelControls[2], kResultsPanelControlCount},
    {ResultsPanelControls[3], kResultsPanelControlCount},
    {ScopeViewControls, kScopeViewControlCount},
    {CaptureViewControls, kCaptureViewControlCount},
    {HarmonicsViewControls, kHarmonicsViewControlCount},
    {HarmonicsChartControls, kHarmonicsChartControlCount},
};

namespace {

struct IdRange {
    UINT first, last;
    ControlRecord* records;
    int count;
};

// The ranges do not overlap, so their order here does not matter. The results panels are left out
// because FindControlRecord handles their ids itself. Records with id 0, the view windows and
// layout variants, lie outside them and are reached by position.
const IdRange kIdRanges[] = {
    {kFirstMainControl, kLastMainControl, MainControls, kMainControlCount},
    {kFirstPanelControl, kLastPanelControl, ConfigPanelControls, kConfigPanelControlCount},
    {kFirstMeasureControl, kLastMeasureControl, MeasureViewControls, kMeasureViewControlCount},
    {kScopeTitle, kScopeQuantity, ScopeViewControls, kScopeViewControlCount},
    {kCaptureTitle, kCaptureWord, CaptureViewControls, kCaptureViewControlCount},
    {kHarmonicsList, kHarmonicsCsvEdit, HarmonicsViewControls, kHarmonicsViewControlCount},
    {kChartTitle, kChartKFactorCheck, HarmonicsChartControls, kHarmonicsChartControlCount},
};

ControlRecord* FindInTable(ControlRecord* records, int count, UINT id)
{
    for (int i = 0; i < count; ++i) {
        if (records[i].id == id) return &records[i];
    }
    return nullptr;
}

}  // namespace

ControlRecord* FindControlRecord(UINT id)
{
    // Panel ids run from 14100 to 14406. Id 14203 is 14100 + 100 * 1 + 3 and is found at position
    // 3 of panel index 1; an id in the gap between two panels, such as 14150, matches nothing and
    // gives null.
    if (id >= kPanelTitleId && id <= kLastPanelId) {
        // The four panels' tables, record position by record position.
        for (int position = 0; position < kResultsPanelControlCount; ++position) {
            for (int panel = 0; panel < kResultsPanelCount; ++panel) {
                if (ResultsPanelControls[panel][position].id == id) return &ResultsPanelControls[panel][position];
            }
        }
        return nullptr;
    }
    for (const IdRange& range : kIdRanges) {
        // The first range that holds the id settles the search, so an unused id inside it, such as
        // 14026, gives null.
        if (id >= range.first && id <= range.last) return FindInTable(range.records, range.count, id);
    }
    return nullptr;
}

HWND FindControl(UINT id)
{
    const ControlRecord* record = FindControlRecord(id);
    // Null means either an unknown id or a control whose window has not been created.
    return record ? record->window : nullptr;
}

#pragma once
// The panel's command handling as one engine over per-page tables: a
// completed selection reads back every box of the page in the table's order
// and stores what differs; an edit field stores its text (plain, range-checked
// or as an hours:minutes pair); the Mode box of a mode page changes the Mode.
// The engine touches no window: it asks a PageControls for selections and
// texts and returns what the page must do next, which the window side does.
#include <cstdint>
#include <string>
#include <vector>

#include "panel/config_grid.h"

class instrument_config;

enum class PageAction { None, Relayout, Rebuild };

// What the engine needs of a page's controls, by page and slot.
class PageControls {
public:
    virtual ~PageControls() = default;
    // The box's selected index, -1 when it shows none or is missing.
    virtual int Selection(int pageId, int slot) = 0;
    // The field's first line (at most 127 characters).
    virtual std::string EditText(int pageId, int slot) = 0;
    // A text that comes back as an edit, as if typed.
    virtual void SetEditText(int pageId, int slot, const std::string& text) = 0;
    // The text the field's parameter holds, put back after a refused edit;
    // it comes back as a loaded one.
    virtual void RestoreEditText(int pageId, int slot, const std::string& text) = 0;
    // A refused entry's message under "Incorrect Value".
    virtual void ShowIncorrectValue(const std::string& text) = 0;
};

// What a row's parameter may depend on.
struct PanelContext {
    instrument_config* config;  // the object on show
    int rangeSubpage;
    // The dual-screen series' two screen groups' objects (one of them is
    // config); null for the other series.
    instrument_config* screenGroups[2] = {nullptr, nullptr};
    int phaseCount = 0;
    SeriesGroup group = SeriesGroup::Kzb68;
    // A page's builder is loading its fields (each sends its text back as an
    // edit), rather than the operator typing.
    bool loading = false;
};

// Which objects a setting goes into beyond its page's list of settings for
// both screen groups (PageCommandTable): none, or both when the Grouping
// ranges the channels as one group (the dual-screen series' Independent
// Range).
enum class Objects { ByPage, BothWhenOneGroup };

// A parameter chosen by a rule: the fixed number unless choose is set.
struct ParamRule {
    int param;
    int (*choose)(const PanelContext&) = nullptr;
    int Resolve(const PanelContext& context) const { return choose ? choose(context) : param; }
};

// A row of a read-back pass; its parameter names it (a rule's fixed
// parameter names a row whose parameter the rule chooses).
struct ReadBackRow {
    int slot;
    ParamRule param;
    PageAction onChange = PageAction::None;
    // Coupled settings stored before the row's own new value; true when it
    // stored any, which rebuilds the page.
    bool (*presets)(const PanelContext& context, int32_t newValue) = nullptr;
    // The box still shows the value from before the presets: not read in a
    // pass that applied them.
    bool skipAfterPresets = false;
    Objects objects = Objects::ByPage;
    // A change shows the Range page again from its first phase.
    bool restartsRange = false;
};

enum class EditKind { Plain, RangeChecked, Time };

struct EditEntry {
    int slot;
    ParamRule param;
    EditKind kind = EditKind::Plain;
    const char* messageName = nullptr;  // range-checked entries
    int secondParam = -1;               // time entries: the minutes
    Objects objects = Objects::ByPage;
};

// One page of one group: its selection set (slots that start a pass), its
// read-back table in the order of the pass, its edit list.
struct PageCommandTable {
    int pageId;
    std::vector<int> selectionSet;
    std::vector<ReadBackRow> rows;
    std::vector<EditEntry> edits;
    // The page acts on every notification of its boxes, not only on a
    // completed selection.
    bool everyNotification = false;
    // The whole pass re-lays out even when nothing changed.
    bool alwaysRelayout = false;
    // The dual-screen series: the page's settings that go into both screen
    // groups' objects.
    std::vector<int> bothParams;
};

struct CommandResult {
    bool known = false;          // the id belongs to a table of the group
    PageAction action = PageAction::None;
    bool modeChanged = false;    // the Mode box stored a new Mode
    bool viewsChanged = false;   // parameter 134 changed: the results views refresh
    bool restartRange = false;   // the Range page starts again from its first phase
};

constexpr int kNotifySelEndOk = 9;      // CBN_SELENDOK
constexpr int kNotifyEditUpdate = 0x400;  // EN_UPDATE
constexpr int kNotifyEditKillFocus = 0x200;  // EN_KILLFOCUS
constexpr int kModeParam = 1;
constexpr int kConversionParam = 134;

// The mode pages' Mode box: slot 0 of these pages.
bool IsModeBox(int pageId, int slot);

// Handles a page control's command for the group whose tables are given.
CommandResult HandlePageCommand(const PageCommandTable* tables, int tableCount, int modePageCount,
                                const int* modePages, const PanelContext& context, PageControls& controls,
                                int controlId, int notification);

// The hours and minutes of a run time: hours, a colon and minutes, digits
// only (blanks around the whole), the minutes 0 to 59. False, with both 0,
// for a text that is no run time ("90", "1:3O", "-1:30", "").
bool ParseRunTime(const char* text, int32_t* hours, int32_t* minutes);
// A run time as the page shows it, "%02d:%02d".
std::string FormatRunTime(int32_t hours, int32_t minutes);

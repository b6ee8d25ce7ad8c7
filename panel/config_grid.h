#pragma once
// The grid of the configuration panel and the state of its pages: which page
// is on show, which pages must create their windows again, the window block
// of each page, and the row placing every page layout uses. Everything here
// runs on the user-interface thread.
#include <windows.h>

#include <cstdint>

class instrument_config;

// The five series groups that share one set of panel pages, chosen from the
// series code in this order: 4; 2 or 3; 1 or 6; 16; anything else.
enum class SeriesGroup { Kzb68, Kzb65, Kzb62, Kzb61, Kzb64 };
constexpr int kSeriesGroupCount = 5;
SeriesGroup SeriesGroupOf(uint32_t seriesCode);
// The group of the current instrument slot.
SeriesGroup CurrentSeriesGroup();
// The group's block of display names (ParamDisplayNames, 256 entries).
const char* const* GroupNameBlock(SeriesGroup group);
// The configuration object that the panel edits.
instrument_config* CurrentPanelConfig();

// Grid: 15 rows of a label cell and a control cell.
constexpr int kGridRowCount = 15;
constexpr int kGridCellCount = 30;
constexpr int kGridPointCount = 40;

struct GridPoint {
    int32_t x;
    int32_t y;
};

struct ConfigGridCell {
    HWND window;
    HWND buddy;  // up-down control attached to the window (control cells only)
};

extern ConfigGridCell ConfigGridCells[kGridCellCount];
extern GridPoint ConfigGridOrigins[kGridPointCount];  // label origins 0-14, control origins 15-29
extern GridPoint ConfigCellSize;                      // width, height

// Places label and control in a row (0-14), or with a negative row clears
// the grid: hides every window placed, destroys every up-down. Rows of 15 and
// beyond place nothing. With spin set, an up-down control of range low..high
// is attached to the control.
void PlaceConfigRow(int row, HWND label, HWND control, const GridPoint* origins, ConfigGridCell* cells,
                    GridPoint size, int cellCount, bool spin, int16_t low, int16_t high);
void PlaceConfigRowNoSpin(int row, HWND label, HWND control);
void ClearConfigGrid();

// Converts design units to pixels in place (the factors of the control
// tables, which keep the values as they are).
void ScaleGridPoints(GridPoint* points, int count, GridPoint* size);
// Gives the windows of the first count cells the enabled state of the parent
// of cell 0's window; nothing when cell 0 is empty.
void SyncGridEnabled(const ConfigGridCell* cells, int count);

// Pages.
enum ConfigPageId : int {
    PageAcqu = 0,
    PageAdvancedAcqu = 1,
    PageCoupling = 2,
    PageRange = 3,
    PageDataLog = 4,
    PageAppOptions = 5,
    PageAux = 6,
    PageSystem = 7,
    PageRmsVoltmeter = 8,
    PagePhaseMeter = 9,
    PagePowerAnalyzer = 10,
    PagePowerAnalyzerMore = 11,
    PageImpedanceAnalyzer = 12,
    PagePowerIntegrator = 13,
    PageHarmonicAnalyzer = 14,
    PageOscilloscope = 15,
    PageFluctuatingHarmonics = 16,
    PageFlickermeter = 17,
};
constexpr int kConfigPageCount = 18;

// The navigation index of the page on show (0-9; 8 the mode page), set by
// the layouts.
extern int32_t ConfigPageIndex;
extern uint8_t ConfigPageRecreateFlags[kConfigPageCount];
// Which phase the Range page shows: 0, 1 or 2.
extern int32_t RangeSubpage;

// Control id of slot 0 of a page; slot s has base + s.
int ConfigControlIdBase(int pageId);
// The page of a control id (25000-26799), or -1.
int PageOfControlId(int id);
// Slots per half of a page's window block: 50 on Application Options, else 20.
int PageSlotCapacity(int pageId);
// The label and control windows of a slot (null outside the block).
HWND PageLabel(int pageId, int slot);
HWND PageControl(int pageId, int slot);
// The label half and the whole block of a page.
HWND* PageLabelBlock(int pageId);
HWND* PageWindowBlock(int pageId);
// Destroys the page's windows and empties its block.
void DestroyPageWindows(int pageId);

// The layouts' shorthand: the label and control of a slot of a page in a
// row, without or with an up-down.
void PlaceSlot(int row, int pageId, int slot);
void PlaceSlotSpin(int row, int pageId, int slot, int16_t low, int16_t high);

// Control kinds of a page slot.
enum ParamControlKind : int32_t {
    KindCombo = 0,
    KindStatic = 1,
    KindEdit = 2,
    KindEditNumber = 3,
    KindEditReadOnly = 4,
};

// Creates a hidden right-aligned label for every slot whose parameter is not
// -1, named from the block, into labels[slot].
void CreateParamLabels(HWND parent, HINSTANCE instance, HWND* labels, int count, const char* const* names,
                       const int* params, HFONT font);
// Creates the hidden control of every slot whose parameter is not -1 into
// block[offset + slot] with id base + slot; combo boxes are filled with the
// parameter's options.
void CreateParamControls(instrument_config& config, HWND parent, HINSTANCE instance, HWND* block, int count,
                         int idBase, const int* kinds, const int* params, int offset, HFONT font);

// Formats format with one text argument (at most 127 characters) and makes it
// the window's text.
void SetTextFormatted(HWND window, const char* argument, const char* format);

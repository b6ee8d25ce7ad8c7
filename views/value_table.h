#pragma once
// The value table of a results panel ("REAL TIME"): one caption and one value
// cell per multilog item of the instrument, on a grid chosen from the item
// count and the panel's shape, with fonts fitted to the cells. The grid, the
// texts and the cells are plain functions; the drawing keeps per instrument
// the area it was laid out for and its two fonts.
#include <windows.h>

#include <string>

#include "logging/multilog.h"

// One row of the grid tables: up to maxItems items on columns x rows.
struct ValueGridShape {
    int maxItems, columns, rows;
};
constexpr int kValueGridShapes = 11;
extern const ValueGridShape ValueGridLandscape[kValueGridShapes];
extern const ValueGridShape ValueGridPortrait[kValueGridShapes];

// The grid for n items (1 to 60) in an area width x height: the landscape
// table when wider than high, the portrait table otherwise; the first row
// that holds n.
ValueGridShape ChooseValueGrid(int itemCount, int width, int height);

// Item i's caption (top half of its cell, less a pixel) and value rectangle
// (bottom half, 2 pixels in at the sides), relative to the area.
struct ValueCell {
    RECT caption;
    RECT value;
};
ValueCell ValueGridCell(int item, const ValueGridShape& shape, int width, int height);

// Texts of item i of a selection. conversion is the instrument's
// phase-to-phase "Conversion" (PhPhConversion). equationName is the name of
// an equation item (ignored for the others).
// The caption: a parameter's short name (with its phase-to-phase prefix for
// functions 46 to 49) and its phase label (none for functions 52 to 55); an
// equation's name; an analogue input's or output's name, else "VLO Input%d" /
// "VLO Output%d".
std::string ItemCaption(const MultilogRecord& record, int item, int conversion, const char* equationName);
// The unit appended to a value: the function's unit for a parameter, none
// for an equation, the input's unit for an analogue input, "V" for an output.
std::string ItemUnit(const MultilogRecord& record, int item);
// The value as shown: FormatEngineering's text followed directly by the unit.
std::string ValueCellText(double value, const std::string& unit);
// The longest text a caption of the selection can take, which sizes the
// caption font (a later candidate wins only when strictly longer).
std::string LongestCaptionCandidate(const MultilogRecord& record, int conversion, const char* const* equationNames);

// The name of equation item i of instrument k: its run-time slot's, else the
// equation store's record; "" when neither has it.
std::string EquationItemName(int k, int item);

// ---- Drawing (instrument k 0 to 3, area at the origin) ----

// Lays instrument k's grid out for the area; false (nothing done) when it is
// the area of the last layout.
bool LayoutValueGrid(int k, const RECT& area);
// Makes instrument k's caption and value fonts for its laid-out cells.
void FitValueTableFonts(int k, HDC dc);
// Draws instrument k's captions and CurrentRow's values.
void DrawValueTable(int k, HDC dc, const RECT& area);
// Forgets instrument k's layout: the next paint lays out and fits anew.
void ForgetValueGrid(int k);
// Instrument k's laid-out value rectangle of item i (relative to the area);
// empty when not laid out.
RECT ValueCellRect(int k, int item);
// Frees every font the tables made.
void ReleaseValueTableFonts();

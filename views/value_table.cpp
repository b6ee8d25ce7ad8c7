/*
 * Turns an instrument's multilog selection into a grid of caption and value cells and paints the
 * current row's values into it. Painting runs through DrawValueTable, which lays the grid out and
 * refits both fonts only when the area differs from the remembered one, then draws from the stored
 * rectangles. Layout, fonts and drawing share per-instrument arrays indexed by k. The area is the
 * sole thing compared, so a changed selection in an unchanged area takes effect on the grid and
 * fonts only after ForgetValueGrid.
 */
#include "views/value_table.h"

#include <algorithm>
#include <cstdio>

#include "base/numbers.h"
#include "base/strings.h"
#include "base/winutil.h"
#include "logging/equation_store.h"
#include "logging/maths_engine.h"
#include "logging/result_row.h"
#include "logging/results_file.h"

// Rows must stay in ascending maxItems order because ChooseValueGrid takes the first that fits,
// and columns times rows must reach maxItems (the last row has 64 cells for 60 items).
const ValueGridShape ValueGridLandscape[kValueGridShapes] = {
    {2, 1, 2},   {4, 2, 2},   {9, 3, 3},   {16, 4, 4},  {25, 5, 5},  {30, 6, 5},
    {36, 6, 6},  {42, 6, 7},  {48, 6, 8},  {56, 7, 8},  {60, 8, 8},
};
// Differs from the landscape table only at 30, 42, 48 and 56 items, where columns and rows are
// exchanged.
const ValueGridShape ValueGridPortrait[kValueGridShapes] = {
    {2, 1, 2},   {4, 2, 2},   {9, 3, 3},   {16, 4, 4},  {25, 5, 5},  {30, 5, 6},
    {36, 6, 6},  {42, 7, 6},  {48, 8, 6},  {56, 8, 7},  {60, 8, 8},
};

namespace {

constexpr int kInstruments = kResultInstrumentCount;
// Mechanical speed, torque and power have no channel to name.
constexpr int kFirstUnphasedFunction = 52;
constexpr int kLastUnphasedFunction = 55;
// The widest value text the value font must fit.
constexpr const char* kValueSample = "-8.8888 mVAr hrs";

// The area of the last layout; an empty rectangle means not laid out.
RECT ValueGridPanelRects[kInstruments];
RECT ValueCaptionRects[kInstruments][kMaxMultilogItems];
RECT ValueCellRects[kInstruments][kMaxMultilogItems];
// Null until the first fit; owned here and freed through DeleteFont.
HFONT ValueCaptionFonts[kInstruments];
HFONT ValueTextFonts[kInstruments];

// Clamped so that loops over the items stay inside the arrays of kMaxMultilogItems entries.
int ItemCount(const MultilogRecord& record) { return std::clamp(record.itemCount, 0, kMaxMultilogItems); }

int FunctionOf(const MultilogRecord& record, int item) { return record.functionIndex[item]; }

// Null unless the number is 1 to kVloDefinitionCount - 1; number 0 is rejected, and the number
// indexes the array directly, with no shift.
const VloInputDef* InputOf(const MultilogRecord& record, int code)
{
    const int n = code - kVloInputCodeBase;
    return n > 0 && n < kVloDefinitionCount ? &record.inputs[n] : nullptr;
}

const VloOutputDef* OutputOf(const MultilogRecord& record, int code)
{
    const int n = code - kVloOutputCodeBase;
    return n > 0 && n < kVloDefinitionCount ? &record.outputs[n] : nullptr;
}

// An input's or output's own name, else "VLO Input<n>" / "VLO Output<n>".
std::string VloName(const char* name, const char* kind, int number)
{
    if (name && name[0]) return name;
    return StringPrintf("VLO %s%d", kind, number);
}

std::string ParameterCaption(int function, int phase, int conversion)
{
    std::string caption = FunctionLabel(function, conversion, true);
    if (function < kFirstUnphasedFunction || function > kLastUnphasedFunction) caption += std::string(" ") + PhaseName(phase);
    return caption;
}

// Clearing the handle makes a second call harmless and keeps a freed font from being selected.
void DeleteFont(HFONT& font)
{
    if (font) DeleteObject(font);
    font = nullptr;
}

bool ValidInstrument(int k) { return k >= 0 && k < kInstruments; }

}  // namespace

// Ten items at 800 x 600 skip the rows for 2, 4 and 9 and get 4 x 4. A square area uses the
// portrait table, and a count above 60 gets the last row.
ValueGridShape ChooseValueGrid(int itemCount, int width, int height)
{
    const ValueGridShape* table = width > height ? ValueGridLandscape : ValueGridPortrait;
    for (int row = 0; row < kValueGridShapes; ++row)
        if (table[row].maxItems >= itemCount) return table[row];
    return table[kValueGridShapes - 1];
}

// Cells fill left to right, then down. Item 5 of a 3 x 3 grid on 300 x 240 has cw 100 and ch 80,
// so x is 200 and y 80: caption (200, 80, 300, 119), value (202, 121, 298, 160). Division drops
// remainders, leaving spare pixels at the right and bottom.
ValueCell ValueGridCell(int item, const ValueGridShape& shape, int width, int height)
{
    const int cw = width / shape.columns, ch = height / shape.rows;
    const int x = item % shape.columns * cw, y = item / shape.columns * ch;
    ValueCell cell;
    cell.caption = {x, y, x + cw, y + ch / 2 - 1};
    cell.value = {x + 2, y + ch / 2 + 1, x + cw - 2, y + ch};
    return cell;
}

std::string ItemCaption(const MultilogRecord& record, int item, int conversion, const char* equationName)
{
    const MultilogItem& entry = record.items[item];
    if (IsParameterCode(entry.code)) return ParameterCaption(FunctionOf(record, item), entry.phase, conversion);
    if (IsEquationCode(entry.code)) return equationName ? equationName : "";
    if (IsVloInputCode(entry.code)) {
        const VloInputDef* input = InputOf(record, entry.code);
        // A null definition still yields a caption, built from the number alone: number 3 gives
        // "VLO Input3".
        return VloName(input ? input->name : nullptr, "Input", entry.code - kVloInputCodeBase);
    }
    if (IsVloOutputCode(entry.code)) {
        const VloOutputDef* output = OutputOf(record, entry.code);
        return VloName(output ? output->name : nullptr, "Output", entry.code - kVloOutputCodeBase);
    }
    return "";
}

std::string ItemUnit(const MultilogRecord& record, int item)
{
    const int code = record.items[item].code;
    if (IsParameterCode(code)) return FunctionUnit(FunctionOf(record, item));
    if (IsVloInputCode(code)) {
        const VloInputDef* input = InputOf(record, code);
        return input ? input->unit : "";
    }
    if (IsVloOutputCode(code)) return "V";
    return "";
}

std::string ValueCellText(double value, const std::string& unit)
{
    char text[40];
    FormatEngineering(value, text, sizeof text);
    return text + unit;
}

// Length is compared in characters, not in drawn width.
std::string LongestCaptionCandidate(const MultilogRecord& record, int conversion, const char* const* equationNames)
{
    std::string longest;
    for (int i = 0; i < ItemCount(record); ++i) {
        const MultilogItem& entry = record.items[i];
        std::string candidate;
        if (IsParameterCode(entry.code)) {
            // Sized for the longest channel label, whatever the item's own.
            candidate = FunctionLabel(FunctionOf(record, i), conversion, true) + " " +
                        (PhPhPrefix(FunctionOf(record, i), conversion) ? "SUM" : "SUM2");
        } else {
            candidate = ItemCaption(record, i, conversion, equationNames ? equationNames[i] : nullptr);
        }
        if (candidate.size() > longest.size()) longest = candidate;
    }
    return longest;
}

std::string EquationItemName(int k, int item)
{
    if (const EquationSlot* slot = GetEquationSlot(k, item)) return slot->equation.name;
    EquationRecord equation;
    // A result of 0 is the one taken as success. The subtraction assumes the item holds an
    // equation code, which callers here check first.
    if (ReadEquation(MultilogRecords[k].items[item].code - kEquationCodeBase, &equation) == 0) return equation.name;
    return "";
}

bool LayoutValueGrid(int k, const RECT& area)
{
    if (!ValidInstrument(k) || EqualRect(&area, &ValueGridPanelRects[k])) return false;
    // The right and bottom edges serve as width and height, which holds only for an area at the
    // origin.
    const int width = area.right, height = area.bottom;
    const ValueGridShape shape = ChooseValueGrid(ItemCount(MultilogRecords[k]), width, height);
    // Every possible item gets rectangles, even those past the current count, so ValueCellRect can
    // index any valid item.
    for (int i = 0; i < kMaxMultilogItems; ++i) {
        const ValueCell cell = ValueGridCell(i, shape, width, height);
        ValueCaptionRects[k][i] = cell.caption;
        ValueCellRects[k][i] = cell.value;
    }
    ValueGridPanelRects[k] = area;
    return true;
}

// Needs the rectangles from LayoutValueGrid, and must run while neither old font is selected into
// a device context, since GDI does not delete a selected font.
void FitValueTableFonts(int k, HDC dc)
{
    if (!ValidInstrument(k)) return;
    DeleteFont(ValueCaptionFonts[k]);
    DeleteFont(ValueTextFonts[k]);
    const MultilogRecord& record = MultilogRecords[k];
    // Owns the text that equationNames points into, so it has to outlive the
    // LongestCaptionCandidate call.
    std::string names[kMaxMultilogItems];
    const char* equationNames[kMaxMultilogItems] = {};
    for (int i = 0; i < ItemCount(record); ++i)
        if (IsEquationCode(record.items[i].code)) {
            names[i] = EquationItemName(k, i);
            equationNames[i] = names[i].c_str();
        }
    const std::string longest = LongestCaptionCandidate(record, PhPhConversion(k), equationNames);
    // Fitting to cell 0 is enough because all cells of a grid have the same size.
    ValueCaptionFonts[k] = CreateFittedFont(dc, nullptr, longest.c_str(), ValueCaptionRects[k][0], -8, false, nullptr);
    ValueTextFonts[k] = CreateFittedFont(dc, nullptr, kValueSample, ValueCellRects[k][0], -2, false, nullptr);
}

void DrawValueTable(int k, HDC dc, const RECT& area)
{
    if (!ValidInstrument(k)) return;
    const MultilogRecord& record = MultilogRecords[k];
    const int n = ItemCount(record);
    if (n == 0) return;
    // Comes before any SelectObject, as refitting deletes the previous fonts.
    if (LayoutValueGrid(k, area)) FitValueTableFonts(k, dc);

    const int conversion = PhPhConversion(k);
    HGDIOBJ oldFont = SelectObject(dc, ValueCaptionFonts[k]);
    const COLORREF oldColour = GetTextColor(dc);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    // Captions keep the caller's text colour and are all drawn before the values, so each font is
    // selected once.
    for (int i = 0; i < n; ++i) {
        const std::string name = IsEquationCode(record.items[i].code) ? EquationItemName(k, i) : std::string();
        const std::string caption = ItemCaption(record, i, conversion, name.c_str());
        DrawTextA(dc, caption.c_str(), -1, &ValueCaptionRects[k][i], DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    SelectObject(dc, ValueTextFonts[k]);
    SetTextColor(dc, RGB(255, 255, 0));
    for (int i = 0; i < n; ++i) {
        // With a transparent background mode, the fill is what wipes the previous value before the
        // new one is drawn.
        FillRect(dc, &ValueCellRects[k][i], static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        const std::string text = ValueCellText(CurrentRow.values[k][i], ItemUnit(record, i));
        DrawTextA(dc, text.c_str(), -1, &ValueCellRects[k][i], DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    // Takes the value font out of the device context so that it can be deleted later, and hands
    // the caller's settings back.
    SelectObject(dc, oldFont);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
}

// The next non-empty area then differs from the stored one, which forces both layout and fonts;
// until then ValueCellRect returns an empty rectangle.
void ForgetValueGrid(int k)
{
    if (ValidInstrument(k)) SetRectEmpty(&ValueGridPanelRects[k]);
}

RECT ValueCellRect(int k, int item)
{
    if (!ValidInstrument(k) || item < 0 || item >= kMaxMultilogItems || IsRectEmpty(&ValueGridPanelRects[k]))
        return RECT{};
    return ValueCellRects[k][item];
}

// The remembered areas stay, so drawing again in the same area needs ForgetValueGrid first to get
// new fonts.
void ReleaseValueTableFonts()
{
    for (int k = 0; k < kInstruments; ++k) {
        DeleteFont(ValueCaptionFonts[k]);
        DeleteFont(ValueTextFonts[k]);
    }
}

#pragma once
// The thin layer through which the exports drive Excel and Word by late-bound
// OLE automation: every member is looked up by name on an IDispatch and
// invoked with VARIANT arguments. Free functions over IDispatch pointers; a
// null object makes every call a no-op. The caller releases every object it
// receives (ReleaseDispatch).
#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

#include <initializer_list>

enum DispatchKind { kDispatchMethod = DISPATCH_METHOD, kDispatchGet = DISPATCH_PROPERTYGET, kDispatchPut = DISPATCH_PROPERTYPUT };

// Invokes member name on object with the arguments given first to last
// (they travel last first, as IDispatch expects; a put passes its one value
// as the named argument DISPID_PROPERTYPUT). The name is looked up with
// locale 1024 and invoked with locale 2048. Returns the HRESULT, or 0 for a
// null object; a failed name lookup is returned without invoking.
HRESULT InvokeDispatch(DispatchKind kind, VARIANT* result, IDispatch* object, const wchar_t* name,
                       std::initializer_list<VARIANT> args = {});
// A property get that returns an object (null when the call fails or gives
// something else).
IDispatch* GetDispatchProperty(IDispatch* object, const wchar_t* name, std::initializer_list<VARIANT> args = {});
// Releases a non-null object; a fault raised by the release is traced, never
// passed on.
void ReleaseDispatch(IDispatch* object);

// Argument helpers.
VARIANT VariantI4(long value);
VARIANT VariantInt(int value);
VARIANT VariantBool(bool value);
VARIANT VariantOmitted();
// The text (ANSI) as a BSTR VARIANT; the caller clears it (VariantClear).
VARIANT VariantText(const char* text);

// ---------------------------------------------------------------------------
// Starting the applications. Both initialise COM on the calling thread
// (apartment-threaded); the caller balances it with CoUninitialize, whatever
// the result. -1: the class is not registered; -2: it cannot be created.

int StartExcel(IDispatch** application, IDispatch** workbooks, IDispatch** workbook, int* version);
int StartWord(IDispatch** application, IDispatch** documents, IDispatch** document);

// Excel's version from HKEY_CLASSES_ROOT\<className>\CurVer (such as
// "Excel.Application.15"): 7 to 12, 14 and 15 as such, another number n as 6
// when below 7 and 9000 + n otherwise. -3 when the class key is missing, -4
// when CurVer is, 0 when its value cannot be read, 9000 when it has no ".".
int GetExcelVersion(const char* className, char* buffer, DWORD bufferSize);
// The same judgement of the text after the last "." (without the registry).
int ExcelVersionFromNumber(const char* number);

// document.InlineShapes.AddPicture(path).
HRESULT AddWordPicture(IDispatch* document, const char* path);

// ---------------------------------------------------------------------------
// Excel cells and ranges

// The letters of 1-based column n ("A".."Z", then "AA".."ZZ" up to 702), in
// one program-wide buffer: build one address completely before the next.
const char* ExcelColumnLetters(int column);
// "A1:H1" for columns 1 to 8 of row 1.
void FormatRangeAddress(char* out, size_t size, int firstColumn, int firstRow, int lastColumn, int lastRow);
// sheet.Range of that address; the caller releases it.
IDispatch* GetExcelRange(IDispatch* sheet, int firstColumn, int firstRow, int lastColumn, int lastRow);
IDispatch* GetActiveSheet(IDispatch* workbook);

void SetRangeColor(IDispatch* range, long color);     // Interior.Color
void SetRangeBold(IDispatch* range);                  // Font.Bold = true
void SetRangeFontSize(IDispatch* range, int size);    // Font.Size (VT_INT)
void SetRangeBorderWeight(IDispatch* range, long weight);
void SetRangeLineStyle(IDispatch* range, long style);  // Borders.LineStyle (1 continuous)
// NumberFormat = format; an empty or null format sets nothing and gives 0.
int SetRangeNumberFormat(IDispatch* range, const char* format);
// Cells.EntireColumn.AutoFit of those columns in row 1.
void AutoFitColumns(IDispatch* sheet, int firstColumn, int lastColumn);
// Application.Visible = 1.
void MakeVisible(IDispatch* application);

// Puts text (ANSI) as a BSTR into element (row, column) of the SAFEARRAY the
// VARIANT holds; returns the HRESULT of SafeArrayPutElement.
HRESULT PutSafeArrayText(VARIANT* array, const char* text, long row, long column);
// A rows x columns SAFEARRAY of VARIANT, both dimensions 1-based, held by the
// VARIANT (VT_ARRAY | VT_VARIANT); false when it cannot be made.
bool CreateTextArray(VARIANT* array, long rows, long columns);
// Splits text into cells (lines by "\n", cells by "\t"; the rest of a line
// beyond the last column stays in the last cell; "\r" in a cell becomes "\n")
// and assigns them to range.Value in one array. 1, or 0 for a null text.
int SetRangeValuesFromText(IDispatch* range, int columns, int rows, const char* text);

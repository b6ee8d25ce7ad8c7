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
// null object; a failed name lookup is returned without invoking. result,
// when given, is initialised (VT_EMPTY) on every path, so that the caller
// may read and clear it whatever happened.
HRESULT InvokeDispatch(DispatchKind kind, VARIANT* result, IDispatch* object, const wchar_t* name,
                       std::initializer_list<VARIANT> args = {});
// A property get that returns an object, into *out (null unless it
// succeeds). A null object, or a result that is no object, is a failure
// (E_POINTER, DISP_E_TYPEMISMATCH): a chain of gets stops at its first
// missing link.
HRESULT GetObjectProperty(IDispatch* object, const wchar_t* name, IDispatch** out,
                          std::initializer_list<VARIANT> args = {});
// The same, giving the object or null.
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
// the result. -1: the class is not registered; -2: it cannot be created;
// -3: it started but refused a call on the way to the new workbook or
// document (*refused, when given, then holds why; the objects had so far
// are handed out, for the caller to release).

int StartExcel(IDispatch** application, IDispatch** workbooks, IDispatch** workbook, int* version,
               HRESULT* refused = nullptr);
int StartWord(IDispatch** application, IDispatch** documents, IDispatch** document, HRESULT* refused = nullptr);

// Excel's version from HKEY_CLASSES_ROOT\<className>\CurVer (such as
// "Excel.Application.15"): 7 to 12, 14 and 15 as such, another number n as 6
// when below 7 and 9000 + n otherwise. -3 when the class key is missing, -4
// when CurVer is, 0 when its value cannot be read, 9000 when it has no ".".
int GetExcelVersion(const char* className, char* buffer, DWORD bufferSize);
// The same judgement of the text after the last "." (without the registry).
int ExcelVersionFromNumber(const char* number);

// document.InlineShapes.AddPicture(path): the first failure on the way.
HRESULT AddWordPicture(IDispatch* document, const char* path);

// ---------------------------------------------------------------------------
// Excel cells and ranges

// The letters of 1-based column n ("A".."Z", then "AA".."ZZ" up to 702), in
// one program-wide buffer: build one address completely before the next.
const char* ExcelColumnLetters(int column);
// "A1:H1" for columns 1 to 8 of row 1.
void FormatRangeAddress(char* out, size_t size, int firstColumn, int firstRow, int lastColumn, int lastRow);
// sheet.Range of that address; the caller releases it. *result, when given,
// receives the call's HRESULT.
IDispatch* GetExcelRange(IDispatch* sheet, int firstColumn, int firstRow, int lastColumn, int lastRow,
                         HRESULT* result = nullptr);
IDispatch* GetActiveSheet(IDispatch* workbook);

// The setters give the first failure of their calls (the interim object's
// get, then the put).
HRESULT SetRangeColor(IDispatch* range, long color);     // Interior.Color
HRESULT SetRangeBold(IDispatch* range);                  // Font.Bold = true
HRESULT SetRangeFontSize(IDispatch* range, int size);    // Font.Size (VT_INT)
HRESULT SetRangeBorderWeight(IDispatch* range, long weight);
HRESULT SetRangeLineStyle(IDispatch* range, long style);  // Borders.LineStyle (1 continuous)
// NumberFormat = format; an empty or null format sets nothing and gives 0,
// else 1. *result, when given, receives the put's HRESULT (S_OK when nothing
// was set).
int SetRangeNumberFormat(IDispatch* range, const char* format, HRESULT* result = nullptr);
// Cells.EntireColumn.AutoFit of those columns in row 1; the first failure.
HRESULT AutoFitColumns(IDispatch* sheet, int firstColumn, int lastColumn);
// Application.Visible = 1.
HRESULT MakeVisible(IDispatch* application);

// Puts text (ANSI) as a BSTR into element (row, column) of the SAFEARRAY the
// VARIANT holds; returns the HRESULT of SafeArrayPutElement.
HRESULT PutSafeArrayText(VARIANT* array, const char* text, long row, long column);
// Puts a number (VT_R8) there.
HRESULT PutSafeArrayNumber(VARIANT* array, double value, long row, long column);
// A rows x columns SAFEARRAY of VARIANT, both dimensions 1-based, held by the
// VARIANT (VT_ARRAY | VT_VARIANT); false when it cannot be made.
bool CreateTextArray(VARIANT* array, long rows, long columns);
// Splits text into cells (lines by "\n", cells by "\t"; the rest of a line
// beyond the last column stays in the last cell; "\r" in a cell becomes "\n")
// and assigns them to range.Value in one array. 1, or 0 for a null text.
// *result, when given, receives the assignment's HRESULT (E_OUTOFMEMORY when
// the array cannot be made, S_OK for a null text).
int SetRangeValuesFromText(IDispatch* range, int columns, int rows, const char* text, HRESULT* result = nullptr);

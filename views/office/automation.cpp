// Late-bound automation of Excel and Word.
#include "views/office/automation.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/seams.h"
#include "link/comms_log.h"

namespace {

// Drives Excel and Word through IDispatch: member names are resolved at run time, so no type
// library is needed. Property reads, property writes and method calls funnel through one invoke
// routine, and the start routines hand out the application, its collection and a new document as
// interfaces the caller must release. The range helpers build on these, fetching an interim
// object, setting one member and releasing it. Tables travel as a two-dimensional array of
// variants, so a whole range is filled in one call. Column letters pass through one shared static
// buffer, so a result must be used before the next is asked for.
constexpr LCID kNameLocale = 1024;
constexpr LCID kInvokeLocale = 2048;

char ColumnLetters[3];

// The length reported for a -1 input counts the terminator, while SysAllocStringLen adds its own,
// hence length - 1: "abc" gives 4 and a BSTR of 3 characters. The second conversion writes its
// terminator into that extra place. The caller frees the result, which is null when the allocation
// fails.
BSTR AnsiToBstr(const char* text)
{
    int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (length <= 0) return SysAllocString(L"");
    BSTR out = SysAllocStringLen(nullptr, length - 1);
    if (out) MultiByteToWideChar(CP_ACP, 0, text, -1, out, length);
    return out;
}

// CLSIDFromProgID, then the class as a local server for IDispatch.
int CreateApplication(const wchar_t* progId, IDispatch** application)
{
    *application = nullptr;
    CLSID clsid;
    if (FAILED(CLSIDFromProgID(progId, &clsid))) return -1;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                reinterpret_cast<void**>(application))))
        return -2;
    return 0;
}

// object.<interim>.<member> = value, the interim object released; the
// first failure.
HRESULT PutThrough(IDispatch* object, const wchar_t* interim, const wchar_t* member, VARIANT value)
{
    // Stays null when the fetch fails, so the release below can run on every path.
    IDispatch* inner = nullptr;
    HRESULT hr = GetObjectProperty(object, interim, &inner);
    if (SUCCEEDED(hr)) hr = InvokeDispatch(kDispatchPut, nullptr, inner, member, {value});
    ReleaseDispatch(inner);
    return hr;
}

// A start that got its application but was refused a call after it.
int Refused(HRESULT* refused, HRESULT hr)
{
    if (refused) *refused = hr;
    return -3;
}

}  // namespace

// Resolves the name to an id, then invokes it. The arguments are copied bitwise, so strings and
// arrays in them still belong to the caller, who clears them afterwards. A null object counts as
// success with an empty result; a caller that needs an object back has to check for that itself.
HRESULT InvokeDispatch(DispatchKind kind, VARIANT* result, IDispatch* object, const wchar_t* name,
                       std::initializer_list<VARIANT> args)
{
    // Initialised before anything can return: callers read and clear it.
    if (result) VariantInit(result);
    if (!object) return 0;
    DISPID id = 0;
    LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, kNameLocale, &id);
    if (FAILED(hr)) return hr;
    std::vector<VARIANT> reversed(args.begin(), args.end());
    // IDispatch expects the arguments last first: {a, b, c} goes out as {c, b, a}, the middle one
    // staying put.
    for (size_t i = 0; i < reversed.size() / 2; ++i) std::swap(reversed[i], reversed[reversed.size() - 1 - i]);
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS params = {reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    // A property put must name its value argument with DISPID_PROPERTYPUT; Invoke requires this of
    // a put, while gets and methods pass no named arguments.
    if (kind == kDispatchPut) {
        params.cNamedArgs = 1;
        params.rgdispidNamedArgs = &putId;
    }
    return object->Invoke(id, IID_NULL, kInvokeLocale, static_cast<WORD>(kind), &params, result, nullptr, nullptr);
}

// Passes the reference held by the result variant on to the caller, which is why the variant isn't
// cleared on success. Anything other than a non-null object is cleared and reported as a type
// mismatch, so success always means *out can be used.
HRESULT GetObjectProperty(IDispatch* object, const wchar_t* name, IDispatch** out, std::initializer_list<VARIANT> args)
{
    *out = nullptr;
    if (!object) return E_POINTER;
    VARIANT result;
    HRESULT hr = InvokeDispatch(kDispatchGet, &result, object, name, args);
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    if (V_VT(&result) != VT_DISPATCH || !V_DISPATCH(&result)) {
        VariantClear(&result);
        return DISP_E_TYPEMISMATCH;
    }
    *out = V_DISPATCH(&result);
    return S_OK;
}

// For callers that need no reason: every failure comes back as null.
IDispatch* GetDispatchProperty(IDispatch* object, const wchar_t* name, std::initializer_list<VARIANT> args)
{
    IDispatch* out = nullptr;
    GetObjectProperty(object, name, &out, args);
    return out;
}

void ReleaseDispatch(IDispatch* object)
{
    if (!object) return;
    try {
        object->Release();
    } catch (...) {
        DebugOutput("Caught an invalid idisaptch being released");
    }
}

namespace {

VARIANT TypedVariant(VARTYPE type)
{
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = type;
    return v;
}

}  // namespace

VARIANT VariantI4(long value)
{
    VARIANT v = TypedVariant(VT_I4);
    V_I4(&v) = value;
    return v;
}

VARIANT VariantInt(int value)
{
    VARIANT v = TypedVariant(VT_INT);
    V_INT(&v) = value;
    return v;
}

VARIANT VariantBool(bool value)
{
    VARIANT v = TypedVariant(VT_BOOL);
    // Automation's true is -1 (all bits set), not 1, so the bool can't be stored directly.
    V_BOOL(&v) = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

// The conventional marker for an optional argument left out: an error variant holding "parameter
// not found".
VARIANT VariantOmitted()
{
    VARIANT v = TypedVariant(VT_ERROR);
    V_ERROR(&v) = DISP_E_PARAMNOTFOUND;
    return v;
}

// The variant owns the new string, so the caller must VariantClear it after use. Null text becomes
// an empty string.
VARIANT VariantText(const char* text)
{
    VARIANT v = TypedVariant(VT_BSTR);
    V_BSTR(&v) = AnsiToBstr(text ? text : "");
    return v;
}

// ---------------------------------------------------------------------------

int ExcelVersionFromNumber(const char* number)
{
    static const char* const kKnown[] = {"7", "8", "9", "10", "11", "12", "14", "15"};
    for (const char* known : kKnown)
        if (std::strcmp(number, known) == 0) return std::atoi(known);
    // Numbers outside the list fold into two groups: below 7, or not numeric at all, gives 6; the
    // rest are offset by 9000, so "16" gives 9016 and "13" gives 9013.
    int n = std::atoi(number);
    return n < 7 ? 6 : 9000 + n;
}

// Reads the version from the default value of the class's CurVer key, taking what follows the last
// dot: "Excel.Application.12" gives 12. Returns -3 without the class key, -4 without CurVer, 0
// when the value can't be read as a string, and 9000 when it has no dot.
int GetExcelVersion(const char* className, char* buffer, DWORD bufferSize)
{
    HKEY classKey = nullptr, curVer = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, className, 0, KEY_READ, &classKey) != ERROR_SUCCESS) return -3;
    LONG opened = RegOpenKeyExA(classKey, "CurVer", 0, KEY_READ, &curVer);
    RegCloseKey(classKey);
    if (opened != ERROR_SUCCESS) return -4;
    DWORD size = bufferSize, type = 0;
    LONG read = RegQueryValueExA(curVer, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(curVer);
    if (read != ERROR_SUCCESS || type != REG_SZ || bufferSize == 0) return 0;
    // A registry string may be stored without its terminator, so one is set here, within the
    // buffer.
    buffer[size < bufferSize ? size : bufferSize - 1] = '\0';
    const char* point = std::strrchr(buffer, '.');
    if (!point) return 9000;
    char line[300];
    std::snprintf(line, sizeof(line), "*** Excel Version ID: %s **\n", point + 1);
    WriteCommsLog(line);
    return ExcelVersionFromNumber(point + 1);
}

// Returns 0, -1 for an unknown class, -2 when the server can't be created, or -3 when a later call
// is refused; only -3 fills *refused. After -3 the interfaces already obtained remain in the out
// parameters for the caller to release. A failed version lookup doesn't stop the start.
int StartExcel(IDispatch** application, IDispatch** workbooks, IDispatch** workbook, int* version, HRESULT* refused)
{
    *application = *workbooks = *workbook = nullptr;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (version) {
        char buffer[256];
        *version = GetExcelVersion("Excel.Application", buffer, 255);
    }
    int started = CreateApplication(L"Excel.Application", application);
    if (started != 0) return started;
    HRESULT hr = GetObjectProperty(*application, L"Workbooks", workbooks);
    if (SUCCEEDED(hr)) hr = GetObjectProperty(*workbooks, L"Add", workbook);
    return SUCCEEDED(hr) ? 0 : Refused(refused, hr);
}

int StartWord(IDispatch** application, IDispatch** documents, IDispatch** document, HRESULT* refused)
{
    *application = *documents = *document = nullptr;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int started = CreateApplication(L"Word.Application", application);
    if (started != 0) return started;
    HRESULT hr = MakeVisible(*application);
    if (SUCCEEDED(hr)) hr = GetObjectProperty(*application, L"Documents", documents);
    if (SUCCEEDED(hr)) {
        VARIANT result;
        hr = InvokeDispatch(kDispatchMethod, &result, *documents, L"Add",
                            {VariantOmitted(), VariantOmitted(), VariantOmitted(), VariantOmitted()});
        if (SUCCEEDED(hr) && V_VT(&result) == VT_DISPATCH && V_DISPATCH(&result))
            *document = V_DISPATCH(&result);
        else
            VariantClear(&result);
        // A call that succeeds without giving a document is turned into a failure, so a return of
        // 0 guarantees a document.
        if (SUCCEEDED(hr) && !*document) hr = DISP_E_TYPEMISMATCH;
    }
    return SUCCEEDED(hr) ? 0 : Refused(refused, hr);
}

HRESULT AddWordPicture(IDispatch* document, const char* path)
{
    IDispatch* shapes = nullptr;
    HRESULT hr = GetObjectProperty(document, L"InlineShapes", &shapes);
    if (SUCCEEDED(hr)) {
        VARIANT file = VariantText(path);
        VARIANT result;
        hr = InvokeDispatch(kDispatchMethod, &result, shapes, L"AddPicture", {file});
        VariantClear(&result);
        VariantClear(&file);
    }
    ReleaseDispatch(shapes);
    return hr;
}

HRESULT MakeVisible(IDispatch* application)
{
    return InvokeDispatch(kDispatchPut, nullptr, application, L"Visible", {VariantI4(1)});
}

// ---------------------------------------------------------------------------

const char* ExcelColumnLetters(int column)
{
    if (column <= 26) {
        ColumnLetters[0] = static_cast<char>('A' + column - 1);
        ColumnLetters[1] = '\0';
    } else {
        // Two letters cover columns 27 to 702. For 28, 27 / 26 - 1 = 0 gives 'A' and 27 % 26 = 1
        // gives 'B', so "AB"; for 52 the same steps give "AZ". Columns count from 1.
        ColumnLetters[0] = static_cast<char>('A' + (column - 1) / 26 - 1);
        ColumnLetters[1] = static_cast<char>('A' + (column - 1) % 26);
        ColumnLetters[2] = '\0';
    }
    return ColumnLetters;
}

void FormatRangeAddress(char* out, size_t size, int firstColumn, int firstRow, int lastColumn, int lastRow)
{
    // The two corners are printed by separate calls because both use the shared letter buffer; in
    // a single call the second would overwrite the first.
    int used = std::snprintf(out, size, "%s%d:", ExcelColumnLetters(firstColumn), firstRow);
    if (used < 0 || static_cast<size_t>(used) >= size) return;
    std::snprintf(out + used, size - used, "%s%d", ExcelColumnLetters(lastColumn), lastRow);
}

IDispatch* GetExcelRange(IDispatch* sheet, int firstColumn, int firstRow, int lastColumn, int lastRow, HRESULT* result)
{
    char address[32];
    FormatRangeAddress(address, sizeof(address), firstColumn, firstRow, lastColumn, lastRow);
    VARIANT text = VariantText(address);
    IDispatch* range = nullptr;
    const HRESULT hr = GetObjectProperty(sheet, L"Range", &range, {text});
    VariantClear(&text);
    if (result) *result = hr;
    return range;
}

IDispatch* GetActiveSheet(IDispatch* workbook) { return GetDispatchProperty(workbook, L"ActiveSheet"); }

HRESULT SetRangeColor(IDispatch* range, long color)
{
    return PutThrough(range, L"Interior", L"Color", VariantI4(color));
}
HRESULT SetRangeBold(IDispatch* range) { return PutThrough(range, L"Font", L"Bold", VariantBool(true)); }
HRESULT SetRangeFontSize(IDispatch* range, int size) { return PutThrough(range, L"Font", L"Size", VariantInt(size)); }
HRESULT SetRangeBorderWeight(IDispatch* range, long weight)
{
    return PutThrough(range, L"Borders", L"Weight", VariantI4(weight));
}
HRESULT SetRangeLineStyle(IDispatch* range, long style)
{
    return PutThrough(range, L"Borders", L"LineStyle", VariantI4(style));
}

// Returns 0 when there is no format to set and 1 when a put was attempted, even if it failed; the
// outcome itself goes to *result.
int SetRangeNumberFormat(IDispatch* range, const char* format, HRESULT* result)
{
    if (result) *result = S_OK;
    if (!format || !*format) return 0;
    VARIANT text = VariantText(format);
    const HRESULT hr = InvokeDispatch(kDispatchPut, nullptr, range, L"NumberFormat", {text});
    VariantClear(&text);
    if (result) *result = hr;
    return 1;
}

HRESULT AutoFitColumns(IDispatch* sheet, int firstColumn, int lastColumn)
{
    HRESULT hr = S_OK;
    // Row 1 alone is enough to address the columns, since EntireColumn widens it to their full
    // height.
    IDispatch* range = GetExcelRange(sheet, firstColumn, 1, lastColumn, 1, &hr);
    IDispatch *cells = nullptr, *columns = nullptr;
    if (SUCCEEDED(hr)) hr = GetObjectProperty(range, L"Cells", &cells);
    if (SUCCEEDED(hr)) hr = GetObjectProperty(cells, L"EntireColumn", &columns);
    if (SUCCEEDED(hr)) {
        VARIANT result;
        hr = InvokeDispatch(kDispatchMethod, &result, columns, L"AutoFit");
        VariantClear(&result);
    }
    ReleaseDispatch(columns);
    ReleaseDispatch(cells);
    ReleaseDispatch(range);
    return hr;
}

// ---------------------------------------------------------------------------

HRESULT PutSafeArrayText(VARIANT* array, const char* text, long row, long column)
{
    VARIANT cell = VariantText(text);
    LONG index[2] = {row, column};
    HRESULT hr = SafeArrayPutElement(V_ARRAY(array), index, &cell);
    // SafeArrayPutElement stores its own copy of the string, so the local one is freed here.
    VariantClear(&cell);
    return hr;
}

HRESULT PutSafeArrayNumber(VARIANT* array, double value, long row, long column)
{
    VARIANT cell;
    VariantInit(&cell);
    V_VT(&cell) = VT_R8;
    V_R8(&cell) = value;
    LONG index[2] = {row, column};
    return SafeArrayPutElement(V_ARRAY(array), index, &cell);
}

bool CreateTextArray(VARIANT* array, long rows, long columns)
{
    VariantInit(array);
    // Both dimensions start at 1, so the row and column passed to the put helpers count from 1 as
    // well. Cells never filled stay empty variants.
    SAFEARRAYBOUND bounds[2] = {{static_cast<ULONG>(rows), 1}, {static_cast<ULONG>(columns), 1}};
    SAFEARRAY* made = SafeArrayCreate(VT_VARIANT, 2, bounds);
    if (!made) return false;
    V_VT(array) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(array) = made;
    return true;
}

// Splits text into rows at line feeds and into cells at tabs, then writes the whole range with one
// put. Rows beyond the given count are dropped. Returns 0 for null text, else 1, with success or
// failure in *result.
int SetRangeValuesFromText(IDispatch* range, int columns, int rows, const char* text, HRESULT* result)
{
    if (result) *result = S_OK;
    if (!text) return 0;
    VARIANT array;
    if (!CreateTextArray(&array, rows, columns)) {
        if (result) *result = E_OUTOFMEMORY;
        return 1;
    }
    std::string copy = text;
    int row = 1;
    size_t lineStart = 0;
    while (row <= rows && lineStart <= copy.size()) {
        size_t lineEnd = copy.find('\n', lineStart);
        bool last = lineEnd == std::string::npos;
        std::string line = copy.substr(lineStart, last ? std::string::npos : lineEnd - lineStart);
        int column = 1;
        size_t cellStart = 0;
        while (true) {
            // The last column stops looking for tabs and takes the rest of the line: with 2
            // columns, "a\tb\tc" fills "a" and "b\tc". This also keeps column within the array.
            size_t tab = column < columns ? line.find('\t', cellStart) : std::string::npos;
            std::string cell = line.substr(cellStart, tab == std::string::npos ? std::string::npos : tab - cellStart);
            for (char& c : cell)
                if (c == '\r') c = '\n';
            PutSafeArrayText(&array, cell.c_str(), row, column);
            if (tab == std::string::npos) break;
            cellStart = tab + 1;
            ++column;
        }
        ++row;
        if (last) break;
        lineStart = lineEnd + 1;
    }
    const HRESULT hr = InvokeDispatch(kDispatchPut, nullptr, range, L"Value", {array});
    // Destroys the array along with every string in it.
    VariantClear(&array);
    if (result) *result = hr;
    return 1;
}

// A stand-in for the office applications' automation servers, for tests only:
// a local COM server that the test set-up registers under "Excel.Application"
// and "Word.Application" in the test Wine prefix. Every object it hands out
// answers IDispatch by name and writes each call to a record file, so that a
// test can read back exactly what a client invoked:
//
//   START
//   CALL <object path> | <member> | GET|PUT|METHOD | names <lcid> | lcid <lcid> | named <ids> | <args>
//   CALL ... | FAILED                      (a call the fixture asked to fail)
//   NAME <object path> | <member> | UNKNOWN  (a name lookup the fixture asked to fail)
//   NEW <object path>                      (an object handed out as a result)
//   RELEASED <object path>                 (the object's last reference went)
//   END live <objects still referenced>
//
// An object's path is its parent's path, the member that returned it and, for
// text arguments, those texts in brackets ("Excel.Workbooks.Add.ActiveSheet.
// Range(A1:H1)"). Arguments are listed first to last: I4:1, INT:12, BOOL:-1,
// BSTR:"text", ERROR:80020004, DISPATCH, and a SAFEARRAY of VARIANT with its
// bounds and every element, row by row. Texts are written in ASCII with
// \t \n \r \" \\ escaped and any other character as \uXXXX.
//
// A property get or method call that asks for a result gets a new object.
// The fixture steers the stand-in through values of the key
// HKCU\Software\Pellucor Tests\Office Stand-in, read at each call:
//   Record  the file the record is appended to (no record without it);
//   Fail    member names separated by ';' whose calls fail with E_FAIL, and
//           "CreateInstance" to refuse the creation of the application;
//   Unknown member names separated by ';' whose name lookup fails with
//           DISP_E_UNKNOWNNAME (the call is then never made).
// The process ends when the last object it handed out is released.
#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// {6B3C1F20-7A4E-4C5B-9F0D-5E2A81C4D001} Excel stand-in,
// {6B3C1F20-7A4E-4C5B-9F0D-5E2A81C4D002} Word stand-in (the test fixture
// registers the same identifiers).
const CLSID kExcelClsid = {0x6B3C1F20, 0x7A4E, 0x4C5B, {0x9F, 0x0D, 0x5E, 0x2A, 0x81, 0xC4, 0xD0, 0x01}};
const CLSID kWordClsid = {0x6B3C1F20, 0x7A4E, 0x4C5B, {0x9F, 0x0D, 0x5E, 0x2A, 0x81, 0xC4, 0xD0, 0x02}};

constexpr char kControlKey[] = "Software\\Pellucor Tests\\Office Stand-in";

DWORD MainThreadId = 0;
LONG LiveObjects = 0;
bool AnyCreated = false;

std::string ReadControl(const char* name)
{
    char value[1024] = {};
    DWORD size = sizeof(value) - 1;
    if (RegGetValueA(HKEY_CURRENT_USER, kControlKey, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return {};
    return value;
}

void Record(const std::string& line)
{
    std::string path = ReadControl("Record");
    if (path.empty()) return;
    FILE* file = std::fopen(path.c_str(), "ab");
    if (!file) return;
    std::fprintf(file, "%s\n", line.c_str());
    std::fclose(file);
}

// Whether member is in the control value's list (names separated by ';').
bool Listed(const char* control, const std::string& member)
{
    std::string list = ReadControl(control) + ";";
    size_t start = 0;
    for (size_t end; (end = list.find(';', start)) != std::string::npos; start = end + 1)
        if (list.compare(start, end - start, member) == 0 && !member.empty()) return true;
    return false;
}

std::string Narrow(const wchar_t* text, size_t length)
{
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        wchar_t c = text[i];
        char buffer[16];
        switch (c) {
        case L'\t': out += "\\t"; break;
        case L'\n': out += "\\n"; break;
        case L'\r': out += "\\r"; break;
        case L'"': out += "\\\""; break;
        case L'\\': out += "\\\\"; break;
        default:
            if (c >= 0x20 && c < 0x7F) {
                out += static_cast<char>(c);
            } else {
                std::snprintf(buffer, sizeof(buffer), "\\u%04x", static_cast<unsigned>(c));
                out += buffer;
            }
        }
    }
    return out;
}

std::string BstrText(BSTR text) { return text ? Narrow(text, SysStringLen(text)) : std::string(); }

std::string DescribeArray(SAFEARRAY* array, VARTYPE type);

std::string DescribeVariant(const VARIANT& v)
{
    char buffer[64];
    if (V_VT(&v) & VT_ARRAY) {
        SAFEARRAY* array = (V_VT(&v) & VT_BYREF) ? *V_ARRAYREF(&v) : V_ARRAY(&v);
        return DescribeArray(array, V_VT(&v) & VT_TYPEMASK);
    }
    switch (V_VT(&v)) {
    case VT_EMPTY: return "EMPTY";
    case VT_I2: std::snprintf(buffer, sizeof(buffer), "I2:%d", V_I2(&v)); return buffer;
    case VT_I4: std::snprintf(buffer, sizeof(buffer), "I4:%ld", static_cast<long>(V_I4(&v))); return buffer;
    case VT_INT: std::snprintf(buffer, sizeof(buffer), "INT:%d", V_INT(&v)); return buffer;
    case VT_R8: std::snprintf(buffer, sizeof(buffer), "R8:%.17g", V_R8(&v)); return buffer;
    case VT_BOOL: std::snprintf(buffer, sizeof(buffer), "BOOL:%d", V_BOOL(&v)); return buffer;
    case VT_ERROR: std::snprintf(buffer, sizeof(buffer), "ERROR:%08lx", static_cast<unsigned long>(V_ERROR(&v))); return buffer;
    case VT_BSTR: return "BSTR:\"" + BstrText(V_BSTR(&v)) + "\"";
    case VT_DISPATCH: return "DISPATCH";
    default: std::snprintf(buffer, sizeof(buffer), "VT%u", V_VT(&v)); return buffer;
    }
}

// ARRAY(VARIANT 2x3 from 1,1)[[a,b,c],[d,e,f]] for a two-dimensional array
// (rows first); one dimension gives one bracket.
std::string DescribeArray(SAFEARRAY* array, VARTYPE type)
{
    if (!array) return "ARRAY(null)";
    UINT dims = SafeArrayGetDim(array);
    if (type != VT_VARIANT || dims < 1 || dims > 2) return "ARRAY(unsupported)";
    LONG lower[2] = {0, 0}, upper[2] = {0, 0};
    for (UINT d = 0; d < dims; ++d) {
        SafeArrayGetLBound(array, d + 1, &lower[d]);
        SafeArrayGetUBound(array, d + 1, &upper[d]);
    }
    char head[96];
    if (dims == 2)
        std::snprintf(head, sizeof(head), "ARRAY(VARIANT %ldx%ld from %ld,%ld)[", upper[0] - lower[0] + 1,
                      upper[1] - lower[1] + 1, lower[0], lower[1]);
    else
        std::snprintf(head, sizeof(head), "ARRAY(VARIANT %ld from %ld)[", upper[0] - lower[0] + 1, lower[0]);
    std::string out = head;
    auto element = [&](LONG* index) {
        VARIANT v;
        VariantInit(&v);
        if (FAILED(SafeArrayGetElement(array, index, &v))) return std::string("?");
        std::string text = DescribeVariant(v);
        VariantClear(&v);
        return text;
    };
    if (dims == 1) {
        for (LONG i = lower[0]; i <= upper[0]; ++i) {
            if (i > lower[0]) out += ",";
            out += element(&i);
        }
    } else {
        for (LONG r = lower[0]; r <= upper[0]; ++r) {
            out += r > lower[0] ? ",[" : "[";
            for (LONG c = lower[1]; c <= upper[1]; ++c) {
                LONG index[2] = {r, c};
                if (c > lower[1]) out += ",";
                out += element(index);
            }
            out += "]";
        }
    }
    return out + "]";
}

// Member names get dispatch identifiers in the order they are first asked
// for, shared by every object of the process.
std::vector<std::wstring> MemberNames;

DISPID MemberId(const wchar_t* name)
{
    for (size_t i = 0; i < MemberNames.size(); ++i)
        if (MemberNames[i] == name) return static_cast<DISPID>(i + 1);
    MemberNames.push_back(name);
    return static_cast<DISPID>(MemberNames.size());
}

const char* KindText(WORD flags)
{
    if (flags & DISPATCH_PROPERTYPUT) return "PUT";
    if (flags & DISPATCH_PROPERTYPUTREF) return "PUTREF";
    if (flags & DISPATCH_PROPERTYGET) return "GET";
    return "METHOD";
}

void ObjectGone()
{
    if (InterlockedDecrement(&LiveObjects) == 0) PostThreadMessageA(MainThreadId, WM_QUIT, 0, 0);
}

class StandInObject final : public IDispatch {
public:
    explicit StandInObject(std::string path) : path_(std::move(path))
    {
        InterlockedIncrement(&LiveObjects);
        AnyCreated = true;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        LONG left = InterlockedDecrement(&references_);
        if (left == 0) {
            Record("RELEASED " + path_);
            delete this;
            ObjectGone();
        }
        return left;
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        if (count) *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }

    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override
    {
        for (UINT i = 0; i < count; ++i) {
            const std::string member = Narrow(names[i], wcslen(names[i]));
            if (Listed("Unknown", member)) {
                Record("NAME " + path_ + " | " + member + " | UNKNOWN");
                for (UINT j = 0; j < count; ++j) ids[j] = DISPID_UNKNOWN;
                return DISP_E_UNKNOWNNAME;
            }
            ids[i] = MemberId(names[i]);
            nameLocales_[ids[i]] = lcid;
        }
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO*, UINT*) override
    {
        if (id < 1 || static_cast<size_t>(id) > MemberNames.size()) return DISP_E_MEMBERNOTFOUND;
        const std::wstring& wide = MemberNames[id - 1];
        std::string member = Narrow(wide.c_str(), wide.size());
        char numbers[96];
        auto names = nameLocales_.find(id);
        std::snprintf(numbers, sizeof(numbers), " | names %lu | lcid %lu | named ",
                      names == nameLocales_.end() ? 0ul : static_cast<unsigned long>(names->second),
                      static_cast<unsigned long>(lcid));
        std::string line = "CALL " + path_ + " | " + member + " | " + KindText(flags) + numbers;
        UINT argCount = params ? params->cArgs : 0;
        UINT namedCount = params ? params->cNamedArgs : 0;
        for (UINT i = 0; i < namedCount; ++i) {
            char named[16];
            std::snprintf(named, sizeof(named), "%s%ld", i ? "," : "", static_cast<long>(params->rgdispidNamedArgs[i]));
            line += named;
        }
        if (namedCount == 0) line += "-";
        line += " | ";
        std::string brackets;
        // The arguments arrive last first.
        for (UINT i = 0; i < argCount; ++i) {
            const VARIANT& arg = params->rgvarg[argCount - 1 - i];
            line += (i ? ", " : "") + DescribeVariant(arg);
            if (V_VT(&arg) == VT_BSTR) brackets += (brackets.empty() ? "" : ",") + BstrText(V_BSTR(&arg));
        }
        if (Listed("Fail", member)) {
            Record(line + " | FAILED");
            return E_FAIL;
        }
        Record(line);
        if (result && !(flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF))) {
            std::string child = path_ + "." + member + (brackets.empty() ? "" : "(" + brackets + ")");
            V_VT(result) = VT_DISPATCH;
            V_DISPATCH(result) = new StandInObject(child);
            Record("NEW " + child);
        }
        return S_OK;
    }

private:
    ~StandInObject() = default;
    LONG references_ = 1;
    std::string path_;
    std::map<DISPID, LCID> nameLocales_;
};

class StandInFactory final : public IClassFactory {
public:
    explicit StandInFactory(const char* root) : root_(root) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
            *out = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override
    {
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        if (Listed("Fail", "CreateInstance")) {
            Record(std::string("CREATE ") + root_ + " | FAILED");
            // Nothing will be released: the process ends after a pause that
            // lets the client finish with the factory.
            SetTimer(nullptr, 0, 500, nullptr);
            return E_FAIL;
        }
        Record(std::string("CREATE ") + root_);
        auto* object = new StandInObject(root_);
        HRESULT hr = object->QueryInterface(iid, out);
        object->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    const char* root_;
};

}  // namespace

int main()
{
    MainThreadId = GetCurrentThreadId();
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    Record("START");
    static StandInFactory excel("Excel"), word("Word");
    DWORD cookies[2] = {};
    CoRegisterClassObject(kExcelClsid, &excel, CLSCTX_LOCAL_SERVER, REGCLS_SINGLEUSE, &cookies[0]);
    CoRegisterClassObject(kWordClsid, &word, CLSCTX_LOCAL_SERVER, REGCLS_SINGLEUSE, &cookies[1]);
    // A server that nobody uses does not stay.
    SetTimer(nullptr, 0, 30000, nullptr);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER && message.hwnd == nullptr && LiveObjects == 0) break;
        DispatchMessageA(&message);
    }
    CoRevokeClassObject(cookies[0]);
    CoRevokeClassObject(cookies[1]);
    char end[48];
    std::snprintf(end, sizeof(end), "END live %ld", static_cast<long>(LiveObjects));
    Record(end);
    CoUninitialize();
    return 0;
}

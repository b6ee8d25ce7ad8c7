#include "office_fixture.h"

#include <fstream>
#include <map>

#include "support/test_env.h"

namespace {

constexpr char kControlKey[] = "Software\\Pellucor Tests\\Office Stand-in";
constexpr char kExcelClsid[] = "{6B3C1F20-7A4E-4C5B-9F0D-5E2A81C4D001}";
constexpr char kWordClsid[] = "{6B3C1F20-7A4E-4C5B-9F0D-5E2A81C4D002}";

// A null name writes the key's default value. The ASSERT leaves only this helper, so after a
// failed create the caller carries on with its next key.
void SetDefault(HKEY root, const std::string& key, const char* value, const char* name = nullptr)
{
    HKEY handle;
    ASSERT_EQ(RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr), ERROR_SUCCESS) << key;
    RegSetValueExA(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), static_cast<DWORD>(strlen(value) + 1));
    RegCloseKey(handle);
}

void RemoveRegistration()
{
    RegDeleteTreeA(HKEY_CLASSES_ROOT, "Excel.Application");
    RegDeleteTreeA(HKEY_CLASSES_ROOT, "Word.Application");
    RegDeleteTreeA(HKEY_CLASSES_ROOT, (std::string("CLSID\\") + kExcelClsid).c_str());
    RegDeleteTreeA(HKEY_CLASSES_ROOT, (std::string("CLSID\\") + kWordClsid).c_str());
}

}  // namespace

OfficeStandIn::OfficeStandIn(bool registered)
{
    record_ = MakeTempFolder("office") + "record.txt";
    // Runs before the early return below, so registered = false also holds when an earlier run
    // left its keys behind.
    RemoveRegistration();
    SetDefault(HKEY_CURRENT_USER, kControlKey, record_.c_str(), "Record");
    // Resets both lists, so failures set by an earlier test don't carry over.
    SetDefault(HKEY_CURRENT_USER, kControlKey, "", "Fail");
    SetDefault(HKEY_CURRENT_USER, kControlKey, "", "Unknown");
    if (!registered) return;
    std::string server = TestExecutableFolder() + "officestandin.exe";
    SetDefault(HKEY_CLASSES_ROOT, "Excel.Application\\CLSID", kExcelClsid);
    SetDefault(HKEY_CLASSES_ROOT, "Excel.Application\\CurVer", "Excel.Application.16");
    SetDefault(HKEY_CLASSES_ROOT, "Word.Application\\CLSID", kWordClsid);
    SetDefault(HKEY_CLASSES_ROOT, std::string("CLSID\\") + kExcelClsid + "\\LocalServer32", server.c_str());
    SetDefault(HKEY_CLASSES_ROOT, std::string("CLSID\\") + kWordClsid + "\\LocalServer32", server.c_str());
}

OfficeStandIn::~OfficeStandIn()
{
    RemoveRegistration();
    RegDeleteTreeA(HKEY_CURRENT_USER, kControlKey);
}

void OfficeStandIn::Fail(const std::string& members, const std::string& unknownNames)
{
    SetDefault(HKEY_CURRENT_USER, kControlKey, members.c_str(), "Fail");
    SetDefault(HKEY_CURRENT_USER, kControlKey, unknownNames.c_str(), "Unknown");
}

std::vector<std::string> OfficeStandIn::WaitForRecord()
{
    std::vector<std::string> lines;
    for (int waited = 0; waited < 20000; waited += 50) {
        // Each pass rereads the whole file, so lines from the previous pass must go or they would
        // appear twice.
        lines.clear();
        std::ifstream in(record_, std::ios::binary);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        if (!lines.empty() && lines.back().rfind("END ", 0) == 0) break;
        Sleep(50);
    }
    return lines;
}

std::vector<std::string> OfficeStandIn::Calls(const std::vector<std::string>& record)
{
    std::vector<std::string> calls;
    for (std::string line : record) {
        if (line.rfind("CALL ", 0) != 0) continue;
        line.erase(0, 5);
        for (const char* fixed : {" | names 1024 | lcid 2048 | named - |", " | names 1024 | lcid 2048 | named -3 |"}) {
            // "A | names 1024 | lcid 2048 | named - | GET" becomes "A | GET".
            size_t at = line.find(fixed);
            if (at != std::string::npos && (std::string(fixed).find("-3") == std::string::npos || line.find("| PUT |") < at))
                line.replace(at, strlen(fixed), " |");
        }
        calls.push_back(line);
    }
    return calls;
}

std::vector<std::string> OfficeStandIn::Unreleased(const std::vector<std::string>& record)
{
    // Balance per path: CREATE and NEW add one, RELEASED takes one off. CREATE A, NEW A, RELEASED
    // A leaves "A x1".
    std::map<std::string, int> alive;
    for (const std::string& line : record) {
        if (line.rfind("CREATE ", 0) == 0 && line.find("FAILED") == std::string::npos) ++alive[line.substr(7)];
        if (line.rfind("RELEASED ", 0) == 0) --alive[line.substr(9)];
    }
    for (const std::string& line : record)
        if (line.rfind("NEW ", 0) == 0) ++alive[line.substr(4)];
    std::vector<std::string> out;
    // Tests for nonzero, so a surplus release is reported too, as "A x-1".
    for (auto& [path, count] : alive)
        if (count != 0) out.push_back(path + " x" + std::to_string(count));
    return out;
}

CurVerKey::CurVerKey(const char* className, const char* curVer) : className_(className)
{
    SetDefault(HKEY_CLASSES_ROOT, className_, "test class");
    if (curVer) SetDefault(HKEY_CLASSES_ROOT, className_ + "\\CurVer", curVer);
}

// Deletes the key with everything under it, so the name must not be that of an installed class.
CurVerKey::~CurVerKey() { RegDeleteTreeA(HKEY_CLASSES_ROOT, className_.c_str()); }

#pragma once
// The stand-in automation server (tools/officestandin) registered in this
// test prefix under "Excel.Application" and "Word.Application" for the life
// of one test, with its record file and the calls it is to fail. What it
// recorded is read back as lines; see tools/officestandin/main.cpp for their
// form.
#include <gtest/gtest.h>
#include <windows.h>
#include <ole2.h>

#include <string>
#include <vector>

class OfficeStandIn {
public:
    // Registers the stand-in unless registered is false (then both classes
    // are absent, as on a machine without Office).
    explicit OfficeStandIn(bool registered = true);
    ~OfficeStandIn();
    OfficeStandIn(const OfficeStandIn&) = delete;
    OfficeStandIn& operator=(const OfficeStandIn&) = delete;

    // Member names (and "CreateInstance") separated by ';' that fail, and
    // those whose name lookup fails (DISP_E_UNKNOWNNAME).
    void Fail(const std::string& members, const std::string& unknownNames = "");

    // Waits (at most 20 s) until the stand-in process has ended, and returns
    // every line it recorded. An export that leaks an object never lets it
    // end: the lines then lack "END live 0".
    std::vector<std::string> WaitForRecord();

    // The CALL lines without the fixed locales (names 1024, lcid 2048) and
    // the named argument of a put; any other locale or named argument stays
    // in the line. "CALL " is dropped.
    static std::vector<std::string> Calls(const std::vector<std::string>& record);
    // Objects handed out (from GET and METHOD calls with a result) that were
    // never released, by path.
    static std::vector<std::string> Unreleased(const std::vector<std::string>& record);

    const std::string& RecordPath() const { return record_; }

private:
    std::string record_;
};

// Writes a CurVer value for a class name of the tests' own (removed with the
// object).
class CurVerKey {
public:
    CurVerKey(const char* className, const char* curVer);  // curVer null: no CurVer subkey
    ~CurVerKey();

private:
    std::string className_;
};

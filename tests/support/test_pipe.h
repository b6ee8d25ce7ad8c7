#pragma once
// A named pipe of the test's own process: a name that opens, but leads to
// something other than a file on a disk.
#include <windows.h>

#include <string>
#include <vector>

#include "base/strings.h"

class TestPipe {
public:
    // "\\.\pipe\pellucor-<tag>-<process id>" with `instances` instances
    // listening, one for each open the test makes.
    TestPipe(const char* tag, int instances)
        : name_(StringPrintf("\\\\.\\pipe\\pellucor-%s-%lu", tag, GetCurrentProcessId()))
    {
        for (int n = 0; n < instances; ++n) {
            HANDLE server = CreateNamedPipeA(name_.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, instances, 4096, 4096,
                                             0, nullptr);
            if (server != INVALID_HANDLE_VALUE) servers_.push_back(server);
        }
    }
    ~TestPipe()
    {
        for (HANDLE server : servers_) CloseHandle(server);
    }
    TestPipe(const TestPipe&) = delete;
    TestPipe& operator=(const TestPipe&) = delete;

    bool Listening() const { return !servers_.empty(); }
    const std::string& Name() const { return name_; }
    // The bytes clients wrote that wait in the pipe.
    DWORD Waiting() const
    {
        DWORD total = 0;
        for (HANDLE server : servers_) {
            DWORD waiting = 0;
            if (PeekNamedPipe(server, nullptr, 0, nullptr, &waiting, nullptr)) total += waiting;
        }
        return total;
    }

private:
    std::string name_;
    std::vector<HANDLE> servers_;
};

#include "test_env.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "frame/seams.h"

namespace {
int TestNet()
{
    const char* net = std::getenv("PELLUCOR_TEST_NET");
    int value = net ? std::atoi(net) : 0;
    return (value >= 0 && value <= 250) ? value : 0;
}

int ComIndex(TestGroup group)
{
    switch (group) {
    case TestGroup::Link: return 5;
    case TestGroup::Frame: return 6;
    case TestGroup::Config: return 7;
    case TestGroup::Logging: return 8;
    default: return 0;
    }
}
}  // namespace

std::string TestIpAddress(TestGroup group, int n)
{
    char text[32];
    std::snprintf(text, sizeof text, "127.%d.%d.%d", TestNet(), static_cast<int>(group), n);
    return text;
}

std::string ProgramComPort(TestGroup group)
{
    int n = ComIndex(group);
    return n ? "COM" + std::to_string(n) : std::string();
}

std::string InstrumentComPort(TestGroup group)
{
    int n = ComIndex(group);
    return n ? "COM" + std::to_string(n + 10) : std::string();
}

std::string MakeTempFolder(const char* tag)
{
    static std::atomic<int> counter{0};
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    // Process ids repeat between Wine sessions, so a name may already be taken
    // by an earlier run: take the first one that is really new.
    char path[MAX_PATH];
    for (;;) {
        std::snprintf(path, sizeof path, "%spellucor_%s_%lu_%lu_%d\\", base, tag, GetCurrentProcessId(),
                      GetTickCount(), counter++);
        if (CreateDirectoryA(path, nullptr)) return path;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return path;
    }
}

MessageBoxRecorder::MessageBoxRecorder()
{
    SetMessageBoxHook([this](HWND, const char* text, const char* caption, UINT type) {
        static std::mutex lock;
        std::lock_guard<std::mutex> guard(lock);
        shown.push_back({text ? text : "", caption ? caption : "", type});
        if (answers.empty()) return IDOK;
        int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    });
}

MessageBoxRecorder::~MessageBoxRecorder() { SetMessageBoxHook(nullptr); }

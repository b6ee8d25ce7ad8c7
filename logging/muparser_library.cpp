// Loading muParser. The path is always absolute, built from the running
// program's own path, so LoadLibraryA never searches for the file.
#include "logging/muparser_library.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

constexpr char kLibraryFileName[] = "muparser.dll";

std::string FileNameOverride;
HMODULE Module = nullptr;
std::string ModulePath;
MuParserApi Api{};

template <typename Function>
bool Resolve(Function& function, const char* name)
{
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(Module, name)));
    return function != nullptr;
}

bool ResolveAll()
{
    return Resolve(Api.create, "mupCreate") && Resolve(Api.release, "mupRelease") &&
           Resolve(Api.setExpr, "mupSetExpr") && Resolve(Api.getExprVarNum, "mupGetExprVarNum") &&
           Resolve(Api.getExprVar, "mupGetExprVar") && Resolve(Api.defineVar, "mupDefineVar") &&
           Resolve(Api.eval, "mupEval") && Resolve(Api.error, "mupError") &&
           Resolve(Api.getErrorMsg, "mupGetErrorMsg");
}

void Unload()
{
    if (Module) FreeLibrary(Module);
    Module = nullptr;
    ModulePath.clear();
    Api = {};
}

// The program's folder and the library's file name; empty when the
// program's path cannot be had.
std::string MuParserLibraryPath()
{
    std::vector<char> path(MAX_PATH);
    for (;;) {
        DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            std::string folder(path.data(), n);
            size_t cut = folder.find_last_of("\\/");
            if (cut == std::string::npos) return {};
            folder.resize(cut + 1);
            return folder + (FileNameOverride.empty() ? kLibraryFileName : FileNameOverride);
        }
        if (path.size() >= 32768) return {};
        path.resize(path.size() * 2);
    }
}

}  // namespace

const MuParserApi* LoadMuParser()
{
    std::string path = MuParserLibraryPath();
    if (Module && path == ModulePath) return &Api;
    Unload();
    if (path.empty()) return nullptr;
    // No dialog box from the system when the file is damaged: the engine
    // reports a missing library itself.
    UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    Module = LoadLibraryA(path.c_str());
    SetErrorMode(oldMode);
    if (!Module) return nullptr;
    ModulePath = path;
    if (!ResolveAll()) {
        Unload();
        return nullptr;
    }
    return &Api;
}

const MuParserApi* LoadedMuParser()
{
    return Module ? &Api : nullptr;
}

void SetMuParserFileName(const char* fileName)
{
    FileNameOverride = fileName ? fileName : "";
}

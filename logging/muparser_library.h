#pragma once
// muParser's flat C interface, loaded at run time. The library is taken only
// from the folder of the running program, under the name the build copies
// there ("muparser.dll"): never from the current directory or the search
// path, so that a library of that name planted elsewhere is never run.
using MuParserHandle = void*;

// The functions the maths engine calls. muParser's quirks that matter: a
// syntax error shows at the first call that parses (counting the variables
// or evaluating), which then returns 0; error() reports the failure of the
// last call and clears the flag as it reads it; the message text lives in a
// buffer shared by every parser of the thread, so copy it at once.
struct MuParserApi {
    MuParserHandle(__cdecl* create)(int baseType);
    void(__cdecl* release)(MuParserHandle parser);
    void(__cdecl* setExpr)(MuParserHandle parser, const char* expression);
    int(__cdecl* getExprVarNum)(MuParserHandle parser);
    void(__cdecl* getExprVar)(MuParserHandle parser, unsigned index, const char** name, double** address);
    void(__cdecl* defineVar)(MuParserHandle parser, const char* name, double* address);
    double(__cdecl* eval)(MuParserHandle parser);
    int(__cdecl* error)(MuParserHandle parser);
    const char*(__cdecl* getErrorMsg)(MuParserHandle parser);
};

constexpr int kMuParserFloat = 0;  // create(): a parser of doubles

// Makes sure the library is loaded and returns its functions; null when the
// file is missing, cannot be loaded or lacks one of the functions. A library
// already loaded from the same path is reused. Call it only while no parser
// exists: a different path (see the test hook below) unloads the previous
// library.
const MuParserApi* LoadMuParser();
// The functions of the library loaded last, null when none is loaded.
const MuParserApi* LoadedMuParser();

// Tests only: load fileName from the program's folder instead of
// "muparser.dll" (null restores the normal name).
void SetMuParserFileName(const char* fileName);

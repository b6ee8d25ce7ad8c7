#pragma once
// The maths engine: the user equations of the four live multilog selections,
// each prepared as one muParser parser whose variables point straight at the
// cells of the row being assembled, evaluated once per row by the poll loops.
// Problems go to maths.log in the temporary folder, which the "Multilog
// Maths Errors" dialog shows.
//
// BuildMathsEngine and ReleaseEquationParsers run on the user-interface or
// scheduler thread and never while a measurement thread runs; the evaluation
// runs on the measurement thread. So the parsers are never shared by two
// threads at once and need no lock.
#include <windows.h>

#include <cstddef>
#include <string>

#include "logging/equation_store.h"
#include "logging/multilog.h"
#include "logging/result_row.h"

// The row the poll loops assemble. Equation variables read its cells and its
// elapsed double, so it must hold the row's values before the evaluation.
extern ResultRow AcquiredRow;

// The run-time block of one equation item: its parser (null when it has none)
// and the equation it was made from.
struct EquationSlot {
    void* parser;
    EquationRecord equation;
};

// The temporary folder followed by "maths.log", formed on first use when
// empty (a test may set it beforehand).
constexpr size_t kMathsLogPathSize = 260;
extern char MathsLogPath[kMathsLogPathSize];

// Prepares the parsers of all four live selections: empties maths.log,
// fetches every equation item's record, sets its expression and binds its
// variables. The first failure stops all further fetching and parsing.
// Returns true when something failed; every record's mathsFailed is set to
// that, or set whenever the muParser library is missing.
bool BuildMathsEngine();

// Binds one variable of a parser: 0 bound; 1 the name is not recognised;
// 2 the named value is not in the instrument's selection.
int BindEquationVariable(void* parser, const char* name);

// What a variable name stands for, without a parser: 0 with *cell the
// double of AcquiredRow it reads, or 1 or 2 as BindEquationVariable.
// "ElapsedTime" is the row's elapsed milliseconds; an instrument value is a
// function's variable name, a phase text and "KZB1" to "KZB4"
// (WattsPH1KZB2); an analogue input is "VLOIn", its number, "VLO" and the
// instrument (VLOIn3VLOKZB1).
int ResolveEquationVariable(const char* name, double** cell);

// Releases every parser and frees every equation slot of the four live
// records. Safe to call at any time outside a run, also twice.
void ReleaseEquationParsers();

// The equation slot of item of live record instrument (0 to 3), or null.
const EquationSlot* GetEquationSlot(int instrument, int item);

// Evaluates the equation items of the first instrumentCount live records (4
// normally, 1 in high-speed mode) into row's cells, in record and item order.
// The variables read AcquiredRow: row is normally AcquiredRow itself;
// another row is copied into AcquiredRow first and receives the results.
// A result above 1e15 is stored as 1e15 (so is +inf, from a division by
// zero), -inf as -1e15 and a result that is not a number as 0. An equation
// that fails is logged, its cell is 0 and its parser released, so it reads 0
// for the rest of the run. Returns true when an equation failed in this call.
bool EvaluateEquations(ResultRow& row, int instrumentCount);

// The whole of maths.log as it stands (lines end in CR LF); empty when there
// is none.
std::string ReadMathsLog();

// Dialog procedure of "Multilog Maths Errors" (template 142): shows
// maths.log; Cancel ends it with IDCANCEL.
INT_PTR CALLBACK MathsLogDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

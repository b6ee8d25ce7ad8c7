#pragma once
// The equation editor (template 140): writes user equations into the
// equation store, offering as variables the values of a multilog selection
// of its own, named as the maths engine binds them.
#include <windows.h>

#include <string>
#include <vector>

#include "logging/multilog.h"

// The editor's own four selections (slots 0 to 3, equation-editor flag set);
// they keep their items for the program's run.
extern MultilogRecord EquationEditorRecords[kMultilogSlotCount];

// The variable list's rows ("variable\tfunction\tchannel\tinstrument"):
// "ElapsedTime" first, then for instruments 1 to 4 each instrument
// parameter and analogue input of the first itemCount items, in order.
// Equations and analogue outputs are not offered.
std::vector<std::string> EquationVariableRows(const MultilogRecord records[kMultilogSlotCount]);

// Why a name cannot be saved ("Please provide a name for the equation", the
// reserved name, a comma); empty when it can.
std::string EquationNameRefusal(const char* name);

// Refills the editor's variable list from EquationEditorRecords.
void FillEquationVariableList(HWND editor);

// Dialog procedure of the editor; ends with IDCANCEL.
INT_PTR CALLBACK EquationEditorDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

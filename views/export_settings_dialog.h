#pragma once
// The export settings dialog of the measure view ("Export"): an Excel export
// with a number style, or a CSV export to a chosen file.
#include <windows.h>

#include <cstddef>

// The dialog's result.
enum ExportChoice : int {
    ExportCancelled = 0,
    ExportCsv = 1,
    ExportExcelStandard = 2,
    ExportExcelEngineering = 3,
    ExportExcelScientific = 4,
};

// The CSV path of the last CSV export; kept for the run of the program.
constexpr size_t kExportPathSize = 260;
extern char ExportCsvPath[kExportPathSize];

// The example text of a number style (0 Standard, 1 Engineering, 2 Scientific).
const char* ExportStyleExample(int style);

// Procedure of dialog template 167; the dialog ends with its ExportChoice.
INT_PTR CALLBACK ExportSettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the dialog over owner and returns its ExportChoice.
int RunExportSettingsDialog(HWND owner);

// The Save dialog of the CSV files ("Select file for CSV logging"): path
// (size bytes) receives the choice. False when cancelled.
bool ChooseCsvFile(HWND owner, char* path, size_t size);

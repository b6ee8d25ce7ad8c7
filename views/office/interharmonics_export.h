#pragma once
// The inter-harmonics result to a new Excel worksheet, cell by cell from the
// temporary file the harmonics view wrote (one line per harmonic, nine
// comma-separated fields, the ninth always zero and not exported). It takes
// long, so it runs as a job of the progress dialog: the caller turns the
// reports into the dialog's commands.
#include <windows.h>

#include <functional>
#include <string>

enum class InterHarmonicsReport {
    Status,    // lParam: a status text that stays valid
    Total,     // lParam: the number of steps
    Step,      // one row done
    Finished,  // the job has finished
};
using InterHarmonicsReporter = std::function<void(InterHarmonicsReport report, LPARAM lParam)>;

// The text a file field is written as: with decimal commas the first "."
// becomes ",", trailing zeros after it go (not from a text with an exponent)
// and a "'" in front keeps it a text in Excel; otherwise unchanged.
std::string InterHarmonicsCellText(const std::string& field, bool decimalComma);

// Writes lines 1 to lineCount of the file into rows 2 to lineCount + 1 under
// the heading row, reporting status texts, the total, one step per row and
// the end. A missing file, or no lines, is "No results to pass to Excel yet";
// failures are reported under "Excel Export Error" over owner. A line far
// longer than the file's own fills no cell of its row.
void ExportInterHarmonicsWorker(HWND owner, const char* path, int lineCount, const InterHarmonicsReporter& report);

// Runs the export as the progress dialog's job, modal over owner's main
// window: status "Exporting...", then the worker reporting to the dialog.
// Returns when the dialog has closed; at once, doing nothing, while an
// export already runs.
void ExportInterHarmonicsToExcel(HWND owner, const char* path, int lineCount);

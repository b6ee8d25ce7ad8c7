#pragma once
// Templates and controls of the export settings and salvage dialogs.
#include "base/progress_ids.h"

#define IDD_EXPORT_SETTINGS 167
// The salvage runs in the progress dialog's template: its status line, its
// progress text and its bar.
#define IDD_SALVAGE_RESULTS IDD_PROGRESS

#define IDC_EXPORT_TO_GROUP 16701
#define IDC_EXPORT_EXCEL 16702
#define IDC_EXPORT_CSV 16703
#define IDC_EXPORT_SETTINGS_GROUP 16704
#define IDC_EXPORT_STANDARD 16705
#define IDC_EXPORT_ENGINEERING 16706
#define IDC_EXPORT_SCIENTIFIC 16707
#define IDC_EXPORT_EXAMPLE_LABEL 16708
#define IDC_EXPORT_EXAMPLE 16709
#define IDC_EXPORT_PATH_LABEL 16710
#define IDC_EXPORT_PATH 16711
#define IDC_EXPORT_BROWSE 16712

#define IDC_SALVAGE_LINE1 IDC_PROGRESS_STATUS
#define IDC_SALVAGE_LINE2 IDC_PROGRESS_TEXT
#define IDC_SALVAGE_PROGRESS IDC_PROGRESS_BAR

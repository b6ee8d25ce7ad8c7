#pragma once
// Resource ids of the saved-configuration dialogs "Import Config" and
// "Export Config"; shared by the templates and their dialog procedures.
#define IDD_IMPORT_CONFIG 143
#define IDD_EXPORT_CONFIG 144
#define IDC_EXPORT_CONFIG_EXPORT 1399
#define IDC_EXPORT_CONFIG_LIST 1400
#define IDC_IMPORT_CONFIG_SAVE 1401
#define IDC_IMPORT_CONFIG_LIST 1402
#define IDC_IMPORT_CONFIG_TEXT 1403

#pragma once
// Resource ids of the multilog selection dialog, its name and THD prompts and
// the equation list; shared by the templates and their dialog procedures
// (plain defines, so the resource compiler reads them too). The selection
// dialog's check boxes carry the catalogue ids of their rows (1004 to 1841),
// so its other controls take ids above that range.

#define IDD_MULTILOG_SELECTION 130
#define IDR_MULTILOG_MENU 131
#define IDD_SELECTION_NAME 136
#define IDD_EQUATION_LIST 141
#define IDD_THD_SELECT 169
#define IDB_THD 170

// Selection dialog.
#define IDC_ML_PREVIOUS 1850
#define IDC_ML_NEXT 1851
#define IDC_ML_CAPTION 1852
#define IDC_ML_SELECTED_GROUP 1853
#define IDC_ML_SELECTED_LIST 1854
#define IDC_ML_UP 1855
#define IDC_ML_CLEAR 1856
#define IDC_ML_REMOVE 1857
#define IDC_ML_DOWN 1858
#define IDC_ML_MATHS 1859
#define IDC_ML_ADD_VLO_INPUT 1860
#define IDC_ML_VLO_OUTPUT_LABEL 1861
#define IDC_ML_VLO_OUTPUT_LIST 1862
#define IDC_ML_ADD_VLO_OUTPUT 1863
#define IDC_ML_VLO_REMOVE 1864
#define IDC_ML_THD 1865

// The six label panels: the left grid's, then on the right those of
// functions 48 to 55, THD, the deviations, impedance and the integrated
// functions.
#define IDC_ML_PANEL_LEFT 1870
#define IDC_ML_PANEL_PHPH 1871
#define IDC_ML_PANEL_THD 1872
#define IDC_ML_PANEL_DEVIATION 1873
#define IDC_ML_PANEL_IMPEDANCE 1874
#define IDC_ML_PANEL_INTEGRATED 1875

// Name prompt.
#define IDC_NAME_PROMPT 1880
#define IDC_NAME_EDIT 1881

// THD prompt.
#define IDC_THD_PROMPT 1882
#define IDC_THD_SERIES 1883
#define IDC_THD_DIFFERENCE 1884

// Equation list; "Load" ends the list with its own id.
#define IDC_EQUATION_LIST 1390
#define IDC_EQUATION_LOAD 1395
#define IDC_EQUATION_DELETE 1396

#pragma once
// Resource ids of the equation editor (plain defines, so the resource
// compiler reads them too).

#define IDD_EQUATION_EDITOR 140

#define IDC_EQ_NAME 1400
#define IDC_EQ_LOAD 1401
#define IDC_EQ_CLEAR 1402
#define IDC_EQ_TEXT 1403
#define IDC_EQ_VARIABLES 1404
#define IDC_EQ_MULTILOG 1405
#define IDC_EQ_ADD_VARIABLE 1406
#define IDC_EQ_SAVE 1407

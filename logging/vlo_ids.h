#pragma once
// Resource ids of the analogue I/O accessory dialogs (plain defines, so the
// resource compiler reads them too).

#define IDD_VLO_INPUT 190
#define IDD_VLO_OUTPUT 191
#define IDD_VLO_UNIT 194

#define IDC_VLO_UNIT_LIST 1910

#define IDC_VLO_NAME 1911
#define IDC_VLO_NUMBER 1912
#define IDC_VLO_SCALE 1913
#define IDC_VLO_UNIT 1914
#define IDC_VLO_THERMOCOUPLE 1915
#define IDC_VLO_SOURCE 1916
#define IDC_VLO_OFFSET 1917
#define IDC_VLO_SAMPLE 1918
#define IDC_VLO_DISPLAY 1919

#pragma once
// Resource ids of the settings dialog; shared by the dialog template and its
// dialog procedure (plain defines, so the resource compiler reads them too).

#define IDD_SETTINGS 145

#define IDC_SETTINGS_REMEMBER_CSV 1404
#define IDC_SETTINGS_CSV_FORMAT 1405
#define IDC_SETTINGS_LOG_COMMS 1471
#define IDC_SETTINGS_LOG_LOCATION_LABEL 1472
#define IDC_SETTINGS_LOG_LOCATION 1473
#define IDC_SETTINGS_HARMONICS_CSV_FORMAT 1474
#define IDC_SETTINGS_LOG_DATE 1495
#define IDC_SETTINGS_KZB_TIME 1509

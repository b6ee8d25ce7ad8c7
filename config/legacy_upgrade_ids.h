#pragma once
// Resource ids of the "Configuration Upgrade" dialog, shared by its template
// and its dialog procedure (plain defines, so the resource compiler reads
// them too). Its buttons are IDOK ("Upgrade") and IDCANCEL ("Cancel" or
// "Delete").

#define IDD_CONFIG_UPGRADE 192

#define IDC_UPGRADE_HEADING 1496
#define IDC_UPGRADE_INTRO 1497
#define IDC_UPGRADE_NAME 1498
#define IDC_UPGRADE_NEEDS 1499
#define IDC_UPGRADE_SERIES_QUESTION 1500
#define IDC_UPGRADE_KZB68 1501
#define IDC_UPGRADE_KZB65 1502
#define IDC_UPGRADE_KZB62 1503
#define IDC_UPGRADE_KZB61 1504
#define IDC_UPGRADE_SHUNT_QUESTION 1505
#define IDC_UPGRADE_SHUNT_LOW 1506
#define IDC_UPGRADE_SHUNT_STANDARD 1507
#define IDC_UPGRADE_SHUNT_HIGH 1508

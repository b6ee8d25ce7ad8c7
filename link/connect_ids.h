#pragma once
// Resource ids of the connection dialog, the LAN instrument chooser and the
// stored programs dialog; shared by the templates and their dialog
// procedures (plain defines, so the resource compiler reads them too).

#define IDD_CONNECTION 137
#define IDD_CHOOSE_LAN_INSTRUMENT 139
#define IDD_PROGRAMS 189
#define IDI_LAN_SEARCH 161

// Connection dialog: per instrument n (0 to 3) the id of instrument 1 plus
// 7 x n (labels, lists, address control) or plus n (buttons).
#define IDC_CONNECT_SAVE_DEFAULT 1327
#define IDC_CONNECT_CONNECT 1328
#define IDC_CONNECT_TEST_FIRST 1330
#define IDC_CONNECT_INTERFACE_LABEL_FIRST 1334
#define IDC_CONNECT_PORT_LABEL_FIRST 1335
#define IDC_CONNECT_BAUD_LABEL_FIRST 1336
#define IDC_CONNECT_IP_FIRST 1337
#define IDC_CONNECT_INTERFACE_FIRST 1338
#define IDC_CONNECT_COM_FIRST 1339
#define IDC_CONNECT_BAUD_FIRST 1340
#define IDC_CONNECT_SEARCH_FIRST 1377
#define IDC_CONNECT_COUNT_FIRST 1407

// LAN instrument chooser.
#define IDC_CHOOSE_LIST 1381

// Stored programs dialog.
#define IDC_PROGRAMS_LABEL 1457
#define IDC_PROGRAMS_SAVE 1466
#define IDC_PROGRAMS_RECALL 1467
#define IDC_PROGRAMS_DELETE 1468
#define IDC_PROGRAMS_LIST 1469
#define IDC_PROGRAMS_DEFAULT 1470

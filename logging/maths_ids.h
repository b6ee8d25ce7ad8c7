#pragma once
// Resource ids of the "Multilog Maths Errors" dialog (plain defines, so the
// resource compiler reads them too).

#define IDD_MATHS_LOG 142
#define IDC_MATHS_LOG_TEXT 1398

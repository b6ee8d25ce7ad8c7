// "Multilog Maths Errors": shows maths.log after a run that could not start
// or whose equations failed.
#include "base/winutil.h"
#include "logging/maths_engine.h"
#include "logging/maths_ids.h"

INT_PTR CALLBACK MathsLogDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        CenterWindow(dialog, GetParent(dialog));
        SetDlgItemTextA(dialog, IDC_MATHS_LOG_TEXT, ReadMathsLog().c_str());
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

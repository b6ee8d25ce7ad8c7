// The main window's commands: menus, accelerators and toolbar buttons.
#include "frame/controls.h"
#include "frame/main_window.h"
#include "frame/settings.h"
#include "resources/resource_ids.h"

LRESULT HandleMainCommand(WPARAM wParam, HWND window, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case IDM_ABOUT:
        DialogBoxParamA(InstanceHandle, MAKEINTRESOURCEA(IDD_ABOUT), window, AboutDlgProc, 0);
        return 0;
    case 12007:
        OpenWebAddress(window, GetHomePageAddress());
        return 0;
    case IDM_SUPPORT:
        OpenWebAddress(window, GetSupportPageAddress());
        return 0;
    case IDM_FOCUS_NEXT:
        CycleFocus(true);
        return 0;
    case IDM_FOCUS_PREVIOUS:
        CycleFocus(false);
        return 0;
    default:
        return DefWindowProcA(window, WM_COMMAND, wParam, lParam);
    }
}

// The measure view's window procedure and commands.
#include "views/measure_view.h"

#include "logging/multilog.h"
#include "logging/multilog_dialog.h"
#include "logging/multilog_ids.h"

namespace {
constexpr int kMultilogButton = 14025;
// 14026 to 14028 are handled as the MULTILOG button, though no control bears them.
constexpr int kLastMultilogCommand = 14028;

// The selection dialog over the four live records.
void ChooseMultilogSelection(HWND view, LPARAM lParam)
{
    for (int k = 0; k < kMultilogSlotCount; ++k) MultilogRecords[k].slot = k;
    DialogBoxParamA(reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(view, GWLP_HINSTANCE)),
                    MAKEINTRESOURCEA(IDD_MULTILOG_SELECTION), view, MultilogSelectionDlgProc,
                    reinterpret_cast<LPARAM>(MultilogRecords));
    HWND pressed = lParam ? reinterpret_cast<HWND>(lParam) : GetDlgItem(view, kMultilogButton);
    if (pressed) SetFocus(pressed);
}
}  // namespace

bool HandleMeasureViewCommand(HWND view, WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (id >= kMultilogButton && id <= kLastMultilogCommand) {
        ChooseMultilogSelection(view, lParam);
        return true;
    }
    return false;
}

LRESULT CALLBACK MeasureViewWndProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && HandleMeasureViewCommand(view, wParam, lParam)) return 0;
    return DefWindowProcA(view, message, wParam, lParam);
}

// Which view the picture commands take, and how it is drawn.
#include "frame/view_export_commands.h"

#include "frame/controls.h"
#include "frame/layout.h"
#include "link/connection.h"
#include "views/harmonics_chart.h"
#include "views/results_panels.h"
#include "views/office/view_export.h"

namespace {

HWND ChosenWindow(const ViewChoice& choice)
{
    switch (choice.view) {
    case PicturedView::Scope: return GetScopeWindow();
    case PicturedView::Capture: return GetCaptureWindow();
    case PicturedView::HarmonicsChart: return GetHarmonicResultsWindow();
    default: return GetResultsPanelWindow(choice.panel);
    }
}

ViewPicture PictureOfVisibleView()
{
    ViewChoice choice = ChooseViewToPicture(IsWindowVisible(GetScopeWindow()), IsWindowVisible(GetCaptureWindow()),
                                            IsWindowVisible(GetHarmonicResultsWindow()), PanelLayoutMode);
    ViewPicture picture;
    picture.window = ChosenWindow(choice);
    HWND window = picture.window;
    switch (choice.view) {
    case PicturedView::HarmonicsChart: {
        GetHarmonicsChartRect(window, &picture.rect, false, nullptr);
        const int slot = CurrentSlotIndex;
        picture.draw = [window, slot](HDC dc, const RECT& rect) { DrawHarmonicsView(window, slot, dc, rect); };
        break;
    }
    case PicturedView::ResultsPanel: {
        GetResultsPanelRect(window, &picture.rect, false, nullptr);
        const int panel = choice.panel;
        picture.draw = [window, panel](HDC dc, const RECT& rect) { DrawResultsPanel(window, panel, dc, rect); };
        break;
    }
    default:
        // Until the oscilloscope and capture views offer their own drawing
        // into a device context, their picture is what they paint of their
        // client area when asked to print.
        GetClientRect(window, &picture.rect);
        picture.draw = [window](HDC dc, const RECT&) {
            SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
        };
    }
    return picture;
}

}  // namespace

void ExportVisibleView(HWND window, int id) { ExportViewBitmap(window, id, PictureOfVisibleView); }

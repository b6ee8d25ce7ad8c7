// Which view the picture commands take, and how it is drawn.
#include "frame/view_export_commands.h"

#include "frame/controls.h"
#include "frame/layout.h"
#include "link/connection.h"
#include "views/capture_view.h"
#include "views/harmonics_chart.h"
#include "views/results_panels.h"
#include "views/scope_view.h"
#include "views/screen_capture.h"
#include "views/office/view_export.h"

namespace {

// The panel number in the choice matters only for the results panels, which are the default case
// here; the other three views have one window each.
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
    // Which view wins when several are visible is settled by ChooseViewToPicture; here only the
    // visibility flags and the panel layout mode are collected for it.
    ViewChoice choice = ChooseViewToPicture(IsWindowVisible(GetScopeWindow()), IsWindowVisible(GetCaptureWindow()),
                                            IsWindowVisible(GetHarmonicResultsWindow()), PanelLayoutMode);
    ViewPicture picture;
    picture.window = ChosenWindow(choice);
    HWND window = picture.window;
    switch (choice.view) {
    case PicturedView::HarmonicsChart: {
        GetHarmonicsChartRect(window, &picture.rect, false, nullptr);
        // The slot number is copied into the drawing function, so the picture stays with this
        // instrument even if CurrentSlotIndex changes before it is drawn.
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
    case PicturedView::Scope: {
        GetScopePlotRect(window, &picture.rect, false, nullptr);
        const int slot = CurrentSlotIndex;
        picture.draw = [window, slot](HDC dc, const RECT& rect) { DrawScopeView(window, slot, dc, rect); };
        break;
    }
    default: {
        GetCaptureImageRect(window, &picture.rect, false, nullptr);
        const int slot = CurrentSlotIndex;
        // Only the slot number is fixed here. ScreenImages[slot] is looked up when the function
        // runs, so the image drawn is the one held at that moment.
        picture.draw = [window, slot](HDC dc, const RECT& rect) {
            DrawCaptureView(window, ScreenImages[slot], dc, rect);
        };
        break;
    }
    }
    return picture;
}

}  // namespace

// The function itself is handed over, not a finished picture, so the visible view is determined
// when ExportViewBitmap calls it.
void ExportVisibleView(HWND window, int id) { ExportViewBitmap(window, id, PictureOfVisibleView); }

// Building every control table under the main window while it is created:
// windows, fonts, the two subclassed controls, the tooltips and the states
// the controls start in.
#include "base/control_ids.h"
#include "frame/controls.h"

#include <commctrl.h>

#include <cstring>
#include <initializer_list>

#include "frame/control_state.h"
#include "frame/layout.h"
#include "base/winutil.h"
#include "panel/config_panel.h"
#include "views/harmonics_chart.h"
#include "views/harmonics_view.h"

namespace {

// Each subclassed control has its own saved procedure, filled in by Subclass, to which the new
// procedure passes the messages it does not handle itself.
WNDPROC g_previousLogoProc = nullptr;
WNDPROC g_previousDataBoxProc = nullptr;
// Read in CreateMainControls before the Data Settings box is subclassed, because the box draws its
// border in this colour.
COLORREF g_buttonFaceColour = 0;

// Windows sets the class cursor again as the mouse moves, so the hand is set on each WM_MOUSEMOVE
// rather than once. That message ends here and does not reach the button's own procedure.
LRESULT CALLBACK LogoButtonSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MOUSEMOVE) {
        SetCursor(LoadCursorA(nullptr, IDC_HAND));
        return 1;
    }
    return CallWindowProcA(g_previousLogoProc, window, message, wParam, lParam);
}

// The Data Settings box paints its own background and has the radio buttons
// and fields inside it repaint over it.
LRESULT CALLBACK DataSettingsBoxSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_ERASEBKGND) return CallWindowProcA(g_previousDataBoxProc, window, message, wParam, lParam);
    HDC dc = reinterpret_cast<HDC>(wParam);
    RECT client;
    GetClientRect(window, &client);
    // The brush is not created here and so is not deleted below, unlike the pen, which this call
    // makes and must release.
    HBRUSH brush = ClassBackgroundBrush(MainWindowRecord.window);
    HPEN pen = CreatePen(PS_SOLID, 1, g_buttonFaceColour);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Rectangle(dc, client.left, client.top, client.right, client.bottom);
    // The old objects go back into the device context first: a pen must not be deleted while it is
    // still selected there.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    // FALSE keeps the background out of this repaint. TRUE would ask for another WM_ERASEBKGND and
    // lead straight back into this code.
    InvalidateRect(window, nullptr, FALSE);
    // This walks a range of ids, so the controls inside the box must keep consecutive ids from
    // kRealTimeTableRadio to kHighSpeedButton. They are erased as well, since the rectangle has
    // just been painted over them.
    for (UINT id = kRealTimeTableRadio; id <= kHighSpeedButton; ++id) InvalidateRect(FindControl(id), nullptr, TRUE);
    return 1;
}

// For a control that does not exist, nothing is installed and the saved procedure stays null. The
// new procedure then never runs, so it does not meet the null.
void Subclass(UINT id, WNDPROC procedure, WNDPROC* previous)
{
    HWND control = FindControl(id);
    if (!control) return;
    *previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
}

// Registers a control with the tooltip under its window handle. A missing tooltip or control is
// skipped, so a failed creation costs only the hint.
void AddTool(HWND tooltip, HWND owner, HWND control, const char* text)
{
    if (!tooltip || !control) return;
    char buffer[256];
    // strncpy writes no terminator when the text fills the space, so the last byte is set by hand;
    // a text longer than 255 characters is cut there.
    std::strncpy(buffer, text, sizeof buffer - 1);
    buffer[sizeof buffer - 1] = '\0';
    TOOLINFOA tool{};
    tool.cbSize = sizeof tool;
    // The id is a window handle, and the tooltip watches that window's mouse messages itself, so
    // the measure view has nothing to relay.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS | TTF_TRANSPARENT;
    tool.hwnd = owner;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = buffer;
    SendMessageA(tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

// Both radio buttons share one tooltip window. Its handle is not kept, because an owned popup is
// destroyed along with its owner.
void CreateIntervalTooltips()
{
    HWND measure = GetMeasureWindow();
    HWND tooltip = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_BALLOON, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, measure, nullptr, nullptr, nullptr);
    AddTool(tooltip, measure, FindControl(kSoftwareRadio), "Uses the specified interval");
    AddTool(tooltip, measure, FindControl(kInstrumentRadio), "Uses the instrument's window speed as the interval");
}

void InitHarmonicsList() { InsertHarmonicColumns(FindControl(kHarmonicsList)); }

// The chart's tooltips paint themselves as rounded boxes.
void SubclassHarmonicTooltips()
{
    HWND tips[2];
    GetHarmonicTooltipWindows(GetHarmonicResultsWindow(), tips);
    for (HWND tip : tips) {
        if (!tip) continue;
        // The layered style has to be set before the attributes, which fail on a window without
        // it. An alpha of 255 leaves the tip fully opaque.
        SetWindowLongA(tip, GWL_EXSTYLE, GetWindowLongA(tip, GWL_EXSTYLE) | WS_EX_LAYERED | WS_EX_TOOLWINDOW);
        SetLayeredWindowAttributes(tip, 0, 255, LWA_ALPHA);
        // The previous procedure travels in a heap cell, because each of the two tips needs its
        // own and both share one new procedure.
        auto* previous = new WNDPROC(reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(tip, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RoundTipSubclassProc))));
        // This message is meant for the new procedure, so it can be sent only after the procedure
        // has been installed.
        SendMessageA(tip, kTipPreviousProc, 0, reinterpret_cast<LPARAM>(previous));
    }
}

void Show(HWND window, bool shown)
{
    if (window) ShowWindow(window, shown ? SW_SHOW : SW_HIDE);
}

}  // namespace

// Runs inside the main window's WM_CREATE. It creates windows from parent to child, sets what is
// shown, then what is enabled, then the starting values, and does the layout last.
void CreateMainControls(HWND mainWindow)
{
    // This table comes first because it creates the views, whose windows are the parents passed to
    // the calls that follow.
    CreateControlTable(mainWindow, MainControls, kMainControlCount);
    CreateControlTable(GetConfigWindow(), ConfigPanelControls, kConfigPanelControlCount);
    CreateControlTable(GetMeasureWindow(), MeasureViewControls, kMeasureViewControlCount);
    for (int panel = 0; panel < kResultsPanelCount; ++panel) {
        HWND panelWindow = GetResultsPanelWindow(panel);
        // The panel's index goes into the extra window bytes that its class reserves, before its
        // children are created, so it is already there if they send the panel a message.
        if (panelWindow) SetWindowLongA(panelWindow, 0, panel);
        CreateControlTable(panelWindow, ResultsPanelControls[panel], kResultsPanelControlCount);
    }
    CreateControlTable(GetScopeWindow(), ScopeViewControls, kScopeViewControlCount);
    CreateControlTable(GetCaptureWindow(), CaptureViewControls, kCaptureViewControlCount);
    CreateControlTable(MainControls[MainHarmonicsView].window, HarmonicsViewControls, kHarmonicsViewControlCount);
    CreateControlTable(GetHarmonicResultsWindow(), HarmonicsChartControls, kHarmonicsChartControlCount);

    g_buttonFaceColour = GetSysColor(COLOR_BTNFACE);
    Subclass(kDataSettingsGroup, DataSettingsBoxSubclassProc, &g_previousDataBoxProc);
    Subclass(kLogoButton, LogoButtonSubclassProc, &g_previousLogoProc);

    const LPARAM listStyles = LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER;
    // A mask of -1 covers every extended style bit, so the list ends up with exactly these two
    // styles and the others are cleared.
    SendMessageA(FindControl(kResultsList), LVM_SETEXTENDEDLISTVIEWSTYLE, static_cast<WPARAM>(-1), listStyles);
    SendMessageA(FindControl(kHarmonicsList), LVM_SETEXTENDEDLISTVIEWSTYLE, static_cast<WPARAM>(-1), listStyles);

    // The fonts must exist when this function returns: OnCreate then hands UiFonts[0] and
    // UiFonts[1] to the measure view.
    CreateUiFonts();

    // Whole tables are shown first and the exceptions hidden afterwards. In the reverse order the
    // exceptions would become visible again.
    ShowControlTable(MainControls, kMainControlCount);
    ShowControlTable(ConfigPanelControls, kConfigPanelControlCount);
    ShowControlTable(MeasureViewControls, kMeasureViewControlCount);
    for (auto& panel : ResultsPanelControls) Show(panel[0].window, true);
    ShowControlTable(ScopeViewControls, kScopeViewControlCount);
    ShowControlTable(CaptureViewControls, kCaptureViewControlCount);
    ShowControlTable(HarmonicsViewControls, kHarmonicsViewControlCount);
    ShowControlTable(HarmonicsChartControls, kHarmonicsChartControlCount);
    for (HWND view : {GetScopeWindow(), GetCaptureWindow(), MainControls[MainHarmonicsView].window}) Show(view, false);
    // Panel 0 stays visible, so the measure view starts with a single results panel.
    for (int panel = 1; panel < kResultsPanelCount; ++panel) Show(GetResultsPanelWindow(panel), false);
    for (UINT id : {kResultsList, kHarmonicsList, kAppendButton, kDirectCsvField, kDirectCsvCheck, kNotesLabel, kNotesField})
        Show(FindControl(id), false);
    Show(GetHarmonicResultsWindow(), false);
    EnableWindow(FindControl(kLogoButton), TRUE);
    Show(FindControl(kLogoButton), true);

    EnableControlTable(MainControls, kMainControlCount, false);
    // A disabled window keeps input from its children too, so the measure view is enabled again
    // after its whole table was disabled.
    EnableWindow(GetMeasureWindow(), TRUE);
    EnableWindow(FindControl(kHideSettingsButton), TRUE);
    EnableControlTable(ConfigPanelControls, kConfigPanelControlCount, false);
    // No instrument is identified yet, so the screen-group buttons stay hidden.
    Show(FindControl(kGroup1Button), false);
    Show(FindControl(kGroup2Button), false);
    SyncConfigGridEnabled();
    for (UINT id : {kInstrument1Button, kInstrument2Button, kInstrument3Button, kInstrument4Button, kReadKzbButton,
                    kSetUpKzbButton, kGroup1Button, kGroup2Button})
        EnableWindow(FindControl(id), FALSE);
    HMENU menu = GetMenu(mainWindow);
    for (UINT item : {32779u, 32778u, 32785u}) EnableMenuItem(menu, item, MF_BYCOMMAND | MF_ENABLED);
    EnableWindow(FindControl(kLogoButton), TRUE);
    Show(FindControl(kLogoButton), true);

    // The measure view's table is not disabled as a whole like the others; its starting states
    // come from the default inputs.
    UpdateMeasureControls(MeasureControlInputs{});
    EnableControlTable(ScopeViewControls, kScopeViewControlCount, false);
    EnableControlTable(CaptureViewControls, kCaptureViewControlCount, false);
    EnableWindow(FindControl(kCaptureColour), FALSE);

    // The harmonics view starts on its graph.
    Show(GetHarmonicResultsWindow(), true);
    Show(FindControl(kHarmonicsList), false);
    EnableControlTable(HarmonicsViewControls, kHarmonicsViewControlCount, false);
    EnableControlTable(HarmonicsChartControls, kHarmonicsChartControlCount, false);

    // The limit holds for typing only: at most five characters, so 99999 is the largest whole
    // number that can be entered. Text set by the program is not cut.
    SendMessageA(FindControl(kIntervalField), EM_LIMITTEXT, 5, 0);
    SendMessageA(FindControl(kCsvField), EM_LIMITTEXT, 259, 0);
    SendMessageA(FindControl(kHarmonicsCsvEdit), EM_LIMITTEXT, 259, 0);
    SetControlCheck(kSoftwareRadio, true);
    SetControlCheck(kRealTimeTableRadio, true);

    // The radio buttons must exist by now, since AddTool passes over a control it cannot find.
    CreateIntervalTooltips();
    InitHarmonicsList();
    InitHarmonicsControls(GetHarmonicResultsWindow());
    SetHarmonicsTitle(GetHarmonicResultsWindow(), 0);
    SubclassHarmonicTooltips();

    // Comes last because the layout moves only windows that exist, and because it looks at which
    // view is shown to decide what to hide while it moves them.
    LayoutMainViews(SettingsPanelHidden);
}

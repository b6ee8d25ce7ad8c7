#pragma once
// Shorthands for writing the control tables one row per line.
#include "base/control_ids.h"
#include "base/controls.h"

#include <commctrl.h>

namespace rows {

constexpr DWORD kChild = WS_CHILD;
constexpr DWORD kStatic = WS_CHILD | SS_LEFTNOWORDWRAP;
constexpr DWORD kStaticLeft = WS_CHILD | SS_LEFT;
constexpr DWORD kStaticCentre = WS_CHILD | SS_CENTER;
constexpr DWORD kStaticBorder = WS_CHILD | SS_LEFT | WS_BORDER;
constexpr DWORD kPush = WS_CHILD | BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kPushDisabled = WS_CHILD | BS_PUSHBUTTON | WS_DISABLED;
constexpr DWORD kPushMultiLine = WS_CHILD | BS_PUSHBUTTON | BS_MULTILINE | WS_TABSTOP;
constexpr DWORD kBitmapButton = WS_CHILD | BS_PUSHBUTTON | BS_BITMAP;
constexpr DWORD kGroup = WS_CHILD | BS_GROUPBOX;
constexpr DWORD kRadioFirst = WS_CHILD | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP;
constexpr DWORD kRadio = WS_CHILD | BS_AUTORADIOBUTTON;
constexpr DWORD kCheck = WS_CHILD | BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr DWORD kEditRight = WS_CHILD | ES_RIGHT | ES_AUTOHSCROLL | WS_TABSTOP;
constexpr DWORD kEditDisabled = WS_CHILD | ES_AUTOHSCROLL | WS_DISABLED;
constexpr DWORD kEditReadOnly = WS_CHILD | ES_AUTOHSCROLL | ES_READONLY;
constexpr DWORD kEditMultiLine = WS_CHILD | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kCombo = WS_CHILD | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
// A trace selector: a drop-down combo, whose selection field (an edit) shows
// the trace's name in the trace's colour.
constexpr DWORD kTraceCombo = WS_CHILD | CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kHScroll = WS_CHILD | SBS_HORZ;
constexpr DWORD kReportList = WS_CHILD | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS;
constexpr DWORD kEdge = WS_EX_CLIENTEDGE;

// One record: id, class, text, style, ex-style, design rectangle, font, anchor, stretch.
inline ControlRecord Row(UINT id, const char* cls, const char* text, DWORD style, DWORD exStyle, int x, int y, int w, int h,
                         int font = 0, int anchor = 0, int stretch = 0)
{
    ControlRecord r{};
    r.exStyle = exStyle;
    r.className = cls;
    r.text = text;
    r.style = style;
    r.design = {x, y, w, h};
    r.id = id;
    r.font = font;
    r.anchor = anchor;
    r.stretch = stretch;
    return r;
}

// A layout variant: lends its design rectangle, is never created.
inline ControlRecord Variant(int x, int y, int w, int h, int stretch)
{
    return Row(0, nullptr, nullptr, 0, 0, x, y, w, h, 0, 0, stretch);
}

}  // namespace rows

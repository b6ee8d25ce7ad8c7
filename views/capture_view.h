#pragma once
// The capture view: the child window of the main window that downloads a
// picture of the current instrument's screen, monochrome or in colour, shows
// it, and passes its export buttons on to the main window.
#include <windows.h>

#include "base/control_ids.h"
#include "views/screen_capture.h"

LRESULT CALLBACK CaptureViewWndProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam);
// The view's WM_COMMAND; false for a command it does not handle.
bool HandleCaptureViewCommand(HWND view, WPARAM wParam, LPARAM lParam);

// "KZB%d Screen Capture" for the slot; then a refresh of the view.
void SetCaptureTitle(HWND view, int slot);

// The client rectangle and, unless whole, where the picture goes: 240 pixels
// in from the left, twice the title's height down, the size of the current
// instrument's screen.
void GetCaptureImageRect(HWND view, RECT* image, bool whole, RECT* client);

// Downloads the current instrument's screen into its picture; tells the
// operator when the download could not be run.
void CaptureActiveScreen(HWND view, bool colour);

// Draws a picture at the origin of the context (nothing unless valid).
void DrawScreenshot(HDC dc, const ScreenImage& image);
// Fills rect (moved to the origin) white and draws the picture, as WM_PAINT
// and the bitmap export do.
void DrawCaptureView(HWND view, const ScreenImage& image, HDC dc, const RECT& rect);

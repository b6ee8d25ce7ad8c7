#pragma once
// The program's entry support and its main window.
#include <windows.h>
#include <commctrl.h>

#include "base/controls.h"

extern bool ComInitialised;
extern HBITMAP LogoBitmap;
extern HIMAGELIST IconImageList;

// "Pellucor v3_2e": the product name and the version word.
const char* GetProductTitle();
// The version text shown by the About box.
extern const char* const kVersionText;
// The caption of the program's message boxes.
extern const char* const kProductName;

void RegisterWindowClasses(HINSTANCE instance);
// Creates and shows the main window; 0 when it could not be created.
BOOL InitInstance(HINSTANCE instance, int showCommand);
// Runs the message loop with accelerator table 109 against the main window;
// returns the quit code.
int RunMessageLoop();

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Posted by the main window's creation: offer to reload the results that
// an earlier run left unsaved.
constexpr int kOfferReloadCommand = 115;
// Posted by the end of a session that goes on after all, when the question
// whether it may end stopped a run: the operator is told.
constexpr int kRunStoppedForSessionCommand = 190;
extern const char* const kRunStoppedForSessionText;

// The main window's command handler.
LRESULT HandleMainCommand(WPARAM wParam, HWND window, LPARAM lParam);

#include "frame/main_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand)
{
    RegisterWindowClasses(instance);
    if (!InitInstance(instance, showCommand)) return 0;
    return RunMessageLoop();
}

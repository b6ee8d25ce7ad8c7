#include "base/settings.h"
#include "frame/main_window.h"
#include "frame/single_instance.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand)
{
    // A second copy on the same data folder goes before it touches the
    // settings or the results file.
    ResolveDataFolder();
    HWND running = nullptr;
    if (!ClaimDataFolder(DataFolder, &running)) {
        ShowAlreadyRunning(running);
        return 0;
    }
    RegisterWindowClasses(instance);
    if (!InitInstance(instance, showCommand)) return 0;
    AnnounceMainWindow(MainWindowHandle);
    return RunMessageLoop();
}

#include "core/viewer.h"

#include <utility>

#include "control/navigation.h"
#include "core/app.h"
#include "core/random.h"
#include "display/monitors.h"
#include "display/window_scale.h"
#include "resources/ids.h"

namespace {
Viewer* theViewer = nullptr;
}

Viewer* currentViewer() { return theViewer; }
void setCurrentViewer(Viewer* viewer) { theViewer = viewer; }

void constructViewer(Viewer& viewer, HWND window) {
    // 1. The defaults are the record's member initialisers; only the window comes from outside.
    viewer.window = window;

    // 2. Memory surfaces, each with its own screen-compatible context and no bitmap yet.
    viewer.picture = Picture{};
    viewer.imageSurface = Surface{};
    viewer.imageSurface.makeDC();
    viewer.workSurface = Surface{};
    viewer.workSurface.makeDC();
    viewer.findRequest = FindRequest{};
    viewer.entries.clear();
    viewer.enabledTransitions.clear();

    // 3. The imaging library, and the thread that decodes pictures with it.
    viewer.gdiplusToken.start();
    startDecoding(viewer);

    // 4. The class icon.
    HICON icon = LoadIconA(app().instance, MAKEINTRESOURCEA(IDI_VIMORA));
    if (window && icon) SetClassLongPtrA(window, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));

    // 5. The notification-area record, not shown yet. Its size is the first version's on this platform.
    viewer.trayIconData = NOTIFYICONDATAA{};
    viewer.trayIconData.cbSize = NOTIFYICONDATAA_V1_SIZE;
    viewer.trayIconData.hWnd = window;
    viewer.trayIconData.uID = 0;
    viewer.trayIconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    viewer.trayIconData.uCallbackMessage = WM_VIMORA_TRAY;
    viewer.trayIconData.hIcon = icon;
    copyText(viewer.trayIconData.szTip, sizeof viewer.trayIconData.szTip, app().productTitle);

    // 6. Dropped files.
    if (window) DragAcceptFiles(window, TRUE);

    // 7. One generator for every random choice.
    seedRandom(GetTickCount());

    // 8. Translucency is optional on older systems.
    HMODULE user32 = GetModuleHandleA("user32");
    viewer.setLayeredWindowAttributes =
        user32 ? reinterpret_cast<SetLayeredWindowAttributesProc>(
                     reinterpret_cast<void*>(GetProcAddress(user32, "SetLayeredWindowAttributes")))
               : nullptr;

    // 9. A running Blackbox shell.
    viewer.blackboxWindow = FindWindowA("BlackboxClass", "Blackbox");
    viewer.blackboxShell = viewer.blackboxWindow ? 1 : 0;

    // 10. The font of the fullscreen file name and the lengths that follow the window's DPI; the
    // window tells its DPI again once it is placed (initialiseViewer) and whenever it changes.
    applyWindowDpi(viewer, windowDpi(window));
}

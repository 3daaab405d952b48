#include "core/viewer.h"

#include <gdiplus.h>

#include "core/app.h"
#include "core/random.h"
#include "resources/ids.h"

namespace {
Viewer* theViewer = nullptr;
}

Viewer* currentViewer() { return theViewer; }
void setCurrentViewer(Viewer* viewer) { theViewer = viewer; }

void releaseSurface(Surface& surface) {
    if (surface.dc && surface.bitmap) SelectObject(surface.dc, surface.previousBitmap);
    if (surface.bitmap) DeleteObject(surface.bitmap);
    surface.bitmap = nullptr;
    surface.previousBitmap = nullptr;
    surface.width = 0;
    surface.height = 0;
    if (surface.dc) DeleteDC(surface.dc);
    surface.dc = nullptr;
}

void constructViewer(Viewer& viewer, HWND window) {
    // 1. The defaults are the record's member initialisers; only the window comes from outside.
    viewer.window = window;

    // 2. Memory surfaces, each with its own screen-compatible context and no bitmap yet.
    viewer.picture = Picture{};
    viewer.imageSurface = Surface{};
    viewer.imageSurface.dc = CreateCompatibleDC(nullptr);
    viewer.workSurface = Surface{};
    viewer.workSurface.dc = CreateCompatibleDC(nullptr);
    viewer.findRequest = FindRequest{};
    viewer.entries.clear();
    viewer.enabledTransitions.clear();

    // 3. The imaging library.
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&viewer.gdiplusToken, &input, nullptr);

    // 4. The class icon.
    HICON icon = LoadIconA(app().instance, MAKEINTRESOURCEA(IDI_VIMORA));
    if (window && icon) SetClassLongPtrA(window, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));

    // 5. The notification-area record, not shown yet. Its size is the first version's on this platform.
    viewer.trayIcon = NOTIFYICONDATAA{};
    viewer.trayIcon.cbSize = NOTIFYICONDATAA_V1_SIZE;
    viewer.trayIcon.hWnd = window;
    viewer.trayIcon.uID = 0;
    viewer.trayIcon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    viewer.trayIcon.uCallbackMessage = WM_VIMORA_TRAY;
    viewer.trayIcon.hIcon = icon;
    copyText(viewer.trayIcon.szTip, sizeof viewer.trayIcon.szTip, app().productTitle);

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

    // 10. The font of the fullscreen file name.
    LOGFONTA font = {};
    font.lfPitchAndFamily = VARIABLE_PITCH;
    viewer.textFont = CreateFontIndirectA(&font);
}

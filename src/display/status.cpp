#include "display/status.h"

#include <windows.h>
#include <commctrl.h>

#include <cstring>

#include "core/app.h"
#include "core/text.h"
#include "core/viewer.h"
#include "display/paint_rules.h"
#include "display/picture.h"
#include "display/status_text.h"
#include "resources/ids.h"

namespace {

constexpr int kPartEdges[kStatusParts] = {70, 160, 200, 260, 360, 410, 440};
constexpr int kPartFileSize = 0, kPartDimensions = 1, kPartZoom = 2, kPartScroll = 3;
constexpr std::size_t kTextSize = 128;
// The whole path, " - ", the product and the zoom part with two numbers of eleven characters.
constexpr std::size_t kCaptionSize = kPathSize + 128;
// The tray tip of the notification record's first version: 63 bytes and the terminator.
constexpr std::size_t kTrayTipSize = 64;
// A status label as the string table gives it; scrollStepsText keeps its first three characters.
constexpr int kLabelTextSize = 32;

// What the texts need of the exhibit, copied under the lock and used after it is let go.
struct ExhibitView {
    char path[kPathSize] = {};
    uint32_t current = 0;
    std::size_t count = 0;
};

ExhibitView viewExhibit(Viewer& viewer) {
    ExhibitView view;
    ExhibitLock lock(viewer);
    copyPathWhole(view.path, viewer.currentPath);
    view.current = viewer.current;
    view.count = viewer.entries.size();
    return view;
}

}  // namespace

void createStatusBar(Viewer& viewer) {
    if (viewer.statusBarWindow && IsWindow(viewer.statusBarWindow)) return;  // one bar only
    viewer.statusBarWindow = CreateStatusWindowA(WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, "", viewer.window, IDC_STATUSBAR);
    if (!viewer.statusBarWindow) {
        viewer.showStatusBar = 0;
        return;
    }
    RECT r = {};
    GetWindowRect(viewer.statusBarWindow, &r);
    viewer.statusBarHeight = r.bottom - r.top;
    SendMessageA(viewer.statusBarWindow, SB_SETPARTS, kStatusParts, reinterpret_cast<LPARAM>(kPartEdges));
    SendMessageA(viewer.statusBarWindow, SB_SETTEXTA, kStatusPartHint | SBT_NOBORDERS, reinterpret_cast<LPARAM>("\tF1"));
    if (!viewer.slide) setStatusPart(viewer, kStatusPartCountdown, loadTextIntoBuffer(IDS_PAUSED));
}

void removeStatusBar(Viewer& viewer) {
    if (viewer.statusBarWindow) DestroyWindow(viewer.statusBarWindow);
    viewer.statusBarWindow = nullptr;
}

StatusBarBatch::StatusBarBatch(HWND bar) : bar_(bar && IsWindowVisible(bar) ? bar : nullptr) {
    if (!bar_) return;
    // Turning the drawing off validates the bar: a paint it still owes (after a size change, a show,
    // an erase by its parent) is owed again afterwards.
    owed_ = GetUpdateRect(bar_, nullptr, FALSE) != FALSE;
    SendMessageA(bar_, WM_SETREDRAW, FALSE, 0);
}

StatusBarBatch::~StatusBarBatch() {
    if (!bar_) return;
    SendMessageA(bar_, WM_SETREDRAW, TRUE, 0);
    if (changed_ || owed_) InvalidateRect(bar_, nullptr, TRUE);
}

bool setStatusPart(Viewer& viewer, int part, const char* text) {
    if (!viewer.statusBarWindow || part < 0 || part >= kStatusParts) return false;
    if (!text) text = "";
    // The bar may repaint itself at once for every new text: a text it shows already is left alone.
    const LRESULT facts = SendMessageA(viewer.statusBarWindow, SB_GETTEXTLENGTHA, static_cast<WPARAM>(part), 0);
    const std::size_t length = static_cast<std::size_t>(facts & 0xFFFF);
    const unsigned drawing = static_cast<unsigned>((facts >> 16) & 0xFFFF);
    char shown[kTextSize];
    if (drawing == 0 && length == std::strlen(text) && length < sizeof shown) {
        shown[0] = '\0';
        SendMessageA(viewer.statusBarWindow, SB_GETTEXTA, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(shown));
        shown[length] = '\0';
        if (std::strcmp(shown, text) == 0) return false;
    }
    SendMessageA(viewer.statusBarWindow, SB_SETTEXTA, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text));
    return true;
}


void updateStatusBar(Viewer& viewer) {
    if (pictureEmpty(viewer.picture)) return;
    StatusBarBatch batch(viewer.statusBarWindow);
    const ExhibitView exhibit = viewExhibit(viewer);
    const NaturalSize natural = naturalSize(viewer.picture);
    char text[kTextSize];

    // Size on disk: a compressed file shows what it takes there.
    DWORD high = 0;
    SetLastError(NO_ERROR);
    DWORD low = GetCompressedFileSizeA(exhibit.path, &high);
    bool known = !(low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR);
    fileSizeText(text, sizeof text, known, low);
    batch.note(setStatusPart(viewer, kPartFileSize, text));

    dimensionsText(text, sizeof text, natural.width, natural.height, bitsPerPixel(viewer.picture));
    batch.note(setStatusPart(viewer, kPartDimensions, text));

    zoomText(text, sizeof text, viewer.collage != 0, viewer.collagesize, natural.width, viewer.zoomNow);
    batch.note(setStatusPart(viewer, kPartZoom, text));

    if (viewer.collage) {
        loadText(IDS_COLLAGE, text, sizeof text);
    } else if (viewer.squeeze && !viewer.zoomManual) {
        text[0] = '\0';
    } else {
        RECT client = {};
        if (viewer.window) GetClientRect(viewer.window, &client);
        const int32_t clientHeight = client.bottom - (viewer.statusBarWindow ? viewer.statusBarHeight : 0);
        viewer.overflowX = overflowOf(viewer.picture.width, client.right);
        viewer.overflowY = overflowOf(viewer.picture.height, clientHeight);
        char h[kLabelTextSize], v[kLabelTextSize];
        loadText(IDS_STATUS_H, h, sizeof h);
        loadText(IDS_STATUS_V, v, sizeof v);
        scrollStepsText(text, sizeof text, h, v, viewer.overflowX, viewer.overflowY, kScrollStep);
    }
    batch.note(setStatusPart(viewer, kPartScroll, text));

    positionText(text, sizeof text, exhibit.current, exhibit.count);
    batch.note(setStatusPart(viewer, kStatusPartCount, text));
}

void updateCaption(Viewer& viewer) {
    updateCaption(viewer, viewer.zoomNow, viewer.picture.width, viewer.picture.height);
}

void updateCaption(Viewer& viewer, uint32_t zoomPercent, int32_t shownWidth, int32_t shownHeight) {
    if (!viewer.window) return;
    const ExhibitView exhibit = viewExhibit(viewer);
    if (!viewer.title || exhibit.count == 0) {
        SetWindowTextA(viewer.window, app().productTitle);
        return;
    }
    char caption[kCaptionSize];
    captionText(caption, sizeof caption, exhibit.path, viewer.fullname != 0, app().productTitle, zoomPercent,
                shownWidth, shownHeight);
    SetWindowTextA(viewer.window, caption);
    if (viewer.showTrayIcon) {
        // The first version of the tray record holds 64 bytes of tip: the caption, cut between
        // characters.
        static_assert(sizeof viewer.trayIconData.szTip >= kTrayTipSize, "the tip field of the tray record");
        copyTextCut(viewer.trayIconData.szTip, kTrayTipSize, caption);
        Shell_NotifyIconA(NIM_MODIFY, &viewer.trayIconData);
    }
}

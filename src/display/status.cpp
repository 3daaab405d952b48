#include "display/status.h"

#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <utility>

#include "core/app.h"
#include "core/text.h"
#include "core/viewer.h"
#include "display/paint_rules.h"
#include "display/monitors.h"
#include "display/picture.h"
#include "display/status_text.h"
#include "display/window_scale.h"
#include "resources/ids.h"

namespace {

static_assert(kStatusParts == static_cast<int>(kStatusPartCountAll), "one width for every part");
constexpr int kPartFileSize = 0, kPartDimensions = 1, kPartZoom = 2, kPartScroll = 3;
constexpr std::size_t kTextSize = 128;
// The whole path, " - ", the product and the zoom part with two numbers of eleven characters.
constexpr std::size_t kCaptionSize = kPathSize + 128;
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
    ExhibitLock ex(viewer);
    copyPathWhole(view.path, ex->currentPath);
    view.current = ex->current;
    view.count = ex->count();
    return view;
}

// The width `text` takes in the bar's font in `dc`: its tab-separated pieces, without the tabs.
int32_t textWidth(HDC dc, const char* text) {
    wchar_t wide[kTextSize];
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, wide, kTextSize);
    if (n <= 1) return 0;
    int32_t width = 0;
    int start = 0;
    for (int i = 0; i < n; ++i) {
        if (wide[i] != L'\t' && wide[i] != L'\0') continue;
        SIZE size = {};
        if (i > start && GetTextExtentPoint32W(dc, wide + start, i - start, &size)) width += size.cx;
        start = i + 1;
    }
    return width;
}

class BarTextDC {
public:
    explicit BarTextDC(const Viewer& viewer)
        : dc_(viewer.statusBarWindow),
          font_(dc_.get(), viewer.statusFont ? static_cast<HGDIOBJ>(viewer.statusFont.get())
                                             : reinterpret_cast<HGDIOBJ>(SendMessageA(viewer.statusBarWindow,
                                                                                      WM_GETFONT, 0, 0))) {}
    HDC get() const { return dc_.get(); }
    BarTextDC(const BarTextDC&) = delete;
    BarTextDC& operator=(const BarTextDC&) = delete;

private:
    ScopedWindowDC dc_;
    SelectObjectScope font_;
};

int32_t partNeed(const Viewer& viewer, HDC dc, const char* text) {
    return textWidth(dc, text) + statusPartPadding(viewer.dpi);
}

// The parts laid out for the window's DPI and the texts they show.
void layoutStatusParts(Viewer& viewer) {
    HWND bar = viewer.statusBarWindow;
    if (!bar) return;
    int32_t needed[kStatusParts] = {};
    {
        BarTextDC dc(viewer);
        if (dc.get()) {
            for (int part = 0; part < kStatusParts; ++part) {
                char text[kTextSize] = {};
                const LRESULT facts = SendMessageA(bar, SB_GETTEXTLENGTHA, static_cast<WPARAM>(part), 0);
                if ((facts & 0xFFFF) >= sizeof text) continue;
                SendMessageA(bar, SB_GETTEXTA, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text));
                needed[part] = partNeed(viewer, dc.get(), text);
            }
        }
    }
    int32_t edges[kStatusParts] = {};
    statusPartEdges(needed, viewer.dpi, edges);
    int now[kStatusParts] = {};
    const bool same = SendMessageA(bar, SB_GETPARTS, kStatusParts, reinterpret_cast<LPARAM>(now)) == kStatusParts &&
                      std::memcmp(now, edges, sizeof now) == 0;
    if (!same) SendMessageA(bar, SB_SETPARTS, kStatusParts, reinterpret_cast<LPARAM>(edges));
}

// True when `text` fits the part it is in now.
bool fitsPart(const Viewer& viewer, int part, const char* text) {
    int edges[kStatusParts] = {};
    if (SendMessageA(viewer.statusBarWindow, SB_GETPARTS, kStatusParts, reinterpret_cast<LPARAM>(edges)) != kStatusParts)
        return true;
    const int width = edges[part] - (part > 0 ? edges[part - 1] : 0);
    BarTextDC dc(viewer);
    return !dc.get() || partNeed(viewer, dc.get(), text) <= width;
}

}  // namespace

void fitStatusBarToDpi(Viewer& viewer) {
    HWND bar = viewer.statusBarWindow;
    if (!bar) return;
    NONCLIENTMETRICSW metrics;
    ScopedFont font;
    if (nonClientMetricsForDpi(metrics, viewer.dpi)) font.reset(CreateFontIndirectW(&metrics.lfStatusFont));
    if (font) {
        SendMessageA(bar, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
        viewer.statusFont = std::move(font);  // the bar's old font goes once it draws with the new one
        // The bar takes the height of its font on its next docking.
        SendMessageA(bar, WM_SIZE, 0, 0);
    }
    RECT r = {};
    GetWindowRect(bar, &r);
    viewer.statusBarHeight = r.bottom - r.top;
    layoutStatusParts(viewer);
    InvalidateRect(bar, nullptr, TRUE);
}

void createStatusBar(Viewer& viewer) {
    if (viewer.statusBarWindow && IsWindow(viewer.statusBarWindow)) return;  // one bar only
    viewer.statusBarWindow = CreateStatusWindowA(WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, "", viewer.window, IDC_STATUSBAR);
    if (!viewer.statusBarWindow) {
        viewer.settings.showStatusBar = 0;
        return;
    }
    int32_t edges[kStatusParts] = {};
    statusPartEdges(nullptr, viewer.dpi, edges);
    SendMessageA(viewer.statusBarWindow, SB_SETPARTS, kStatusParts, reinterpret_cast<LPARAM>(edges));
    SendMessageA(viewer.statusBarWindow, SB_SETTEXTA, kStatusPartHint | SBT_NOBORDERS, reinterpret_cast<LPARAM>("\tF1"));
    if (!viewer.settings.slide) setStatusPart(viewer, kStatusPartCountdown, loadTextIntoBuffer(IDS_PAUSED));
    // The font and the height for the window's DPI, and parts wide enough for the texts.
    fitStatusBarToDpi(viewer);
}

void removeStatusBar(Viewer& viewer) {
    if (viewer.statusBarWindow) DestroyWindow(viewer.statusBarWindow);
    // Cleared so that createStatusBar can make a new bar and setStatusPart declines meanwhile.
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
    // A text wider than its part widens the part (and moves the later ones), never is cut.
    if (!fitsPart(viewer, part, text)) layoutStatusParts(viewer);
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

    zoomText(text, sizeof text, viewer.settings.collage != 0, scaledLength(viewer, viewer.settings.collagesize), natural.width,
             viewer.zoomNow);
    batch.note(setStatusPart(viewer, kPartZoom, text));

    if (viewer.settings.collage) {
        loadText(IDS_COLLAGE, text, sizeof text);
    } else if (viewer.settings.squeeze && !viewer.zoomManual) {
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
        scrollStepsText(text, sizeof text, h, v, viewer.overflowX, viewer.overflowY,
                        scaledLength(viewer, kScrollStep));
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
    if (!viewer.settings.title || exhibit.count == 0) {
        SetWindowTextA(viewer.window, app().productTitle);
        return;
    }
    char caption[kCaptionSize];
    captionText(caption, sizeof caption, exhibit.path, viewer.settings.fullname != 0, app().productTitle, zoomPercent,
                shownWidth, shownHeight);
    // The tray icon's tip follows the caption (the window's own handler of the new text sees to it).
    SetWindowTextA(viewer.window, caption);
}

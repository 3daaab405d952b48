/*
 * Asks Windows for the monitors, their DPI and the metrics that depend on it, and turns the
 * monitors into plain values for the rules in monitor_rules. The list is built anew on each call
 * and is never empty, which the lookups by rectangle, by window and for the primary monitor rely
 * on. DPI values pass through usableDpi on the way in and out, so 0 or an absurd one is replaced
 * first.
 */
#include "display/monitors.h"

#include <shellscalingapi.h>

namespace {

Rect rectOf(const RECT& r) { return Rect{r.left, r.top, r.right, r.bottom}; }

BOOL CALLBACK collectMonitor(HMONITOR handle, HDC, LPRECT, LPARAM list) {
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    // TRUE goes on with the enumeration: a monitor that cannot be queried is skipped without
    // losing the rest.
    if (!GetMonitorInfoW(handle, &info)) return TRUE;
    Monitor m;
    m.area = rectOf(info.rcMonitor);
    m.work = rectOf(info.rcWork);
    m.primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
    UINT x = 0, y = 0;
    m.dpi = SUCCEEDED(GetDpiForMonitor(handle, MDT_EFFECTIVE_DPI, &x, &y)) ? usableDpi(x) : kBaseDpi;
    reinterpret_cast<std::vector<Monitor>*>(list)->push_back(m);
    return TRUE;
}

// An index of -1 falls back to the first entry, so the list must have one.
Monitor fromList(const std::vector<Monitor>& list, int index) { return list[index >= 0 ? index : 0]; }

}  // namespace

std::vector<Monitor> listMonitors() {
    std::vector<Monitor> list;
    EnumDisplayMonitors(nullptr, nullptr, collectMonitor, reinterpret_cast<LPARAM>(&list));
    // With nothing enumerated, one primary monitor is made up from the screen metrics.
    if (list.empty()) {
        Monitor m;
        m.area = Rect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        RECT work = {};
        m.work = SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0) ? rectOf(work) : m.area;
        m.dpi = usableDpi(GetDpiForSystem());
        m.primary = true;
        list.push_back(m);
    }
    return list;
}

Monitor monitorHoldingRect(const Rect& r) {
    const std::vector<Monitor> list = listMonitors();
    return fromList(list, monitorHolding(list.data(), list.size(), r));
}

Monitor monitorOfWindow(HWND window) {
    RECT r = {};
    if (!window || !GetWindowRect(window, &r)) return primaryMonitorNow();
    // A minimised window sits far off screen; it comes back where it was placed last.
    if (IsIconic(window)) {
        WINDOWPLACEMENT placement = {};
        placement.length = sizeof placement;
        // If this query fails, the off-screen rectangle stays and the nearest monitor is chosen.
        if (GetWindowPlacement(window, &placement)) r = placement.rcNormalPosition;
    }
    return monitorHoldingRect(rectOf(r));
}

Monitor primaryMonitorNow() {
    const std::vector<Monitor> list = listMonitors();
    return fromList(list, primaryMonitor(list.data(), list.size()));
}

uint32_t windowDpi(HWND window) {
    return window ? usableDpi(GetDpiForWindow(window)) : kBaseDpi;
}

void layOutDpiChangesOurselves(HWND dialog) {
    using Behaviour = BOOL(WINAPI*)(HWND, DIALOG_DPI_CHANGE_BEHAVIORS, DIALOG_DPI_CHANGE_BEHAVIORS);
    // Looked up at run time, so a user32 without the function leaves the dialog's behaviour as it
    // was instead of keeping the program from loading.
    HMODULE user32 = GetModuleHandleW(L"user32");
    auto set = user32 ? reinterpret_cast<Behaviour>(
                            reinterpret_cast<void*>(GetProcAddress(user32, "SetDialogDpiChangeBehavior")))
                      : nullptr;
    if (set && dialog) set(dialog, DDC_DISABLE_ALL, DDC_DISABLE_ALL);
}

int systemMetricForDpi(int index, uint32_t dpi) { return GetSystemMetricsForDpi(index, usableDpi(dpi)); }

void adjustWindowRectForDpi(RECT& r, DWORD style, DWORD exStyle, uint32_t dpi) {
    // Grows the client rectangle in place to the window's; FALSE means the window has no menu.
    AdjustWindowRectExForDpi(&r, style, FALSE, exStyle, usableDpi(dpi));
}

bool nonClientMetricsForDpi(NONCLIENTMETRICSW& metrics, uint32_t dpi) {
    metrics = NONCLIENTMETRICSW{};
    // The system call checks this size, so it is set again after the clearing.
    metrics.cbSize = sizeof metrics;
    return SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, usableDpi(dpi)) != FALSE;
}

/*
 * Reads the colour profile of a window's monitor and remembers it until the window is on another
 * monitor or a reread is forced. A failed read gives null, which is stored like a profile, so the
 * file is not tried again on every call.
 */
#include "display/monitor_colour.h"

#include <cwchar>

#include "core/holders.h"

std::shared_ptr<const std::vector<uint8_t>> readScreenProfile(HWND window) {
    wchar_t name[MAX_PATH + 1] = {};
    DWORD length = MAX_PATH;
    {
        // The inner block ends the use of the device context before the file is opened.
        ScopedWindowDC dc(window);
        if (!dc.get() || !GetICMProfileW(dc.get(), &length, name)) return nullptr;
    }
    name[MAX_PATH] = 0;
    ScopedHandle file(CreateFileW(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return nullptr;
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart <= 0 || uint64_t(size.QuadPart) > kMaxProfileBytes)
        return nullptr;
    auto bytes = std::make_shared<std::vector<uint8_t>>(size_t(size.QuadPart));
    DWORD got = 0;
    // A short read counts as a failure, so a partial profile is never returned.
    if (!ReadFile(file.get(), bytes->data(), DWORD(bytes->size()), &got, nullptr) || got != bytes->size()) return nullptr;
    return bytes;
}

bool refreshMonitorColour(MonitorColour& colour, HWND window, bool force) {
    const HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY);
    if (colour.read && !force && monitor == colour.monitor) return false;
    std::shared_ptr<const std::vector<uint8_t>> icc = readScreenProfile(window);
    // Compared before the old profile is overwritten; the first read has nothing to compare with
    // and reports no change.
    const bool changed = colour.read && !sameColourTarget(ColourTarget{true, colour.icc}, ColourTarget{true, icc});
    colour.read = true;
    colour.monitor = monitor;
    colour.icc = std::move(icc);
    return changed;
}

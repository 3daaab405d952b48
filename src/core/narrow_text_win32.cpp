// The settings reader's UTF-16 conversion, done by the system into the active code page.
#include <windows.h>

#include <climits>

#include "core/settings_format.h"

int32_t narrowFromUtf16(const char16_t* units, std::size_t count, char* out, std::size_t capacity) {
    if (count == 0) return 0;
    if (!units || !out || count > INT_MAX || capacity == 0 || capacity > INT_MAX) return -1;
    const auto* wide = reinterpret_cast<const wchar_t*>(units);
    const int n = static_cast<int>(count);
    const int room = static_cast<int>(capacity);
    int written;
    if (GetACP() == CP_UTF8) {
        // Unpaired surrogates are refused rather than turned into replacement characters.
        written = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, n, out, room, nullptr, nullptr);
    } else {
        // A character the code page lacks would come out as "?" and name another path.
        BOOL usedDefault = FALSE;
        written = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, n, out, room, nullptr, &usedDefault);
        if (usedDefault) return -1;
    }
    return written > 0 ? written : -1;
}

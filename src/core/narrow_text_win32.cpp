// The narrow text conversions the system does: the settings reader's UTF-16 and legacy code page
// conversions into the active code page, and the path conversions of the window side.
#include <windows.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/holders.h"
#include "core/narrow_text.h"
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

namespace {

// The code page the settings of earlier versions were written in: the user's default ANSI code
// page (the one their locale names), else the system's as the registry records it, else 1252.
// Neither may be UTF-8 itself: such a value would have been valid UTF-8 and never asked for.
UINT legacyCodePage() {
    DWORD page = 0;
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                       reinterpret_cast<LPWSTR>(&page), sizeof page / sizeof(WCHAR)) > 0 &&
        page != 0 && page != CP_UTF8 && IsValidCodePage(page))
        return page;
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage", 0, KEY_QUERY_VALUE,
                      &opened) == ERROR_SUCCESS) {
        ScopedRegKey key(opened);
        char text[16] = {};
        DWORD size = sizeof text - 1;
        DWORD type = 0;
        LONG read = RegQueryValueExA(key.get(), "ACP", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
        if (read == ERROR_SUCCESS && type == REG_SZ) {
            page = static_cast<DWORD>(strtoul(text, nullptr, 10));
            if (page != 0 && page != CP_UTF8 && IsValidCodePage(page)) return page;
        }
    }
    return 1252;
}

}  // namespace

int32_t narrowFromLegacyText(const char* bytes, std::size_t count, char* out, std::size_t capacity) {
    if (count == 0) return 0;
    if (!bytes || !out || count > INT_MAX || capacity == 0 || capacity > INT_MAX) return -1;
    if (GetACP() != CP_UTF8) {
        // A system that keeps its legacy code page reads its own old files as they are.
        if (count > capacity) return -1;
        std::memcpy(out, bytes, count);
        return static_cast<int32_t>(count);
    }
    const UINT page = legacyCodePage();
    const int n = static_cast<int>(count);
    const int units = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes, n, nullptr, 0);
    if (units <= 0) return -1;
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    if (MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes, n, &wide[0], units) != units) return -1;
    const int written = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), units, out,
                                            static_cast<int>(capacity), nullptr, nullptr);
    return written > 0 ? written : -1;
}

NarrowEncoding activeNarrowEncoding() {
    return GetACP() == CP_UTF8 ? NarrowEncoding::Utf8 : NarrowEncoding::LegacyAnsi;
}

bool narrowPathFromWide(const wchar_t* wide, char (&out)[kPathSize]) {
    out[0] = '\0';
    if (!wide || !wide[0]) return false;
    BOOL usedDefault = FALSE;
    const bool utf8 = GetACP() == CP_UTF8;
    // In a legacy code page a character it lacks would come out as "?" and name another path.
    const int written = WideCharToMultiByte(CP_ACP, utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS, wide, -1,
                                            out, static_cast<int>(kPathSize), nullptr, utf8 ? nullptr : &usedDefault);
    if (written <= 0 || usedDefault || !isPathInLimit(out)) {
        out[0] = '\0';
        return false;
    }
    return true;
}

bool narrowNameFromWide(const wchar_t* wide, char (&out)[kPathSize]) {
    out[0] = '\0';
    if (!wide) return false;
    const DWORD flags = GetACP() == CP_UTF8 ? WC_ERR_INVALID_CHARS : 0;
    if (WideCharToMultiByte(CP_ACP, flags, wide, -1, out, static_cast<int>(kPathSize), nullptr, nullptr) <= 0) {
        out[0] = '\0';
        return false;
    }
    return true;
}

bool widePathFromNarrow(const char* path, wchar_t (&out)[kPathSize]) {
    out[0] = L'\0';
    if (!path) return false;
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path, -1, out, static_cast<int>(kPathSize)) <= 0) {
        out[0] = L'\0';
        return false;
    }
    return true;
}

bool shortPathOf(const char* path, char (&out)[kPathSize]) {
    out[0] = '\0';
    wchar_t wide[kPathSize];
    if (!widePathFromNarrow(path, wide) || !wide[0]) return false;
    wchar_t shortForm[kPathSize] = {};
    const DWORD n = GetShortPathNameW(wide, shortForm, static_cast<DWORD>(kPathSize));
    if (n == 0 || n >= kPathSize) return false;
    return narrowPathFromWide(shortForm, out);
}

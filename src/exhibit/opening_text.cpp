#include "exhibit/opening_text.h"

#include <cstring>

void trimPathText(char* text) {
    if (!text) return;
    std::size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
    if (n > 0 && text[n - 1] == '"') {
        text[--n] = '\0';
        // An opening quote goes with it; a path without one keeps its first character (the drive).
        if (n > 0 && text[0] == '"') std::memmove(text, text + 1, n);  // moves the terminator too
    }
}

bool cutAtLastBackslash(char* path) {
    if (!path) return false;
    char* last = std::strrchr(path, '\\');
    if (!last) return false;
    *last = '\0';
    return true;
}

bool folderOfPath(char (&folder)[kPathSize], const char* path) {
    folder[0] = '\0';
    const char* last = path ? std::strrchr(path, '\\') : nullptr;
    if (!last) return false;
    std::size_t n = static_cast<std::size_t>(last - path);
    if (n >= kPathSize) return false;
    std::memcpy(folder, path, n);
    folder[n] = '\0';
    return true;
}

namespace {

struct FilterRow {
    Flag SettingFields::*flag;
    const char* description;
    const char* patterns;
};

const FilterRow kFilterRows[] = {
    {&SettingFields::avif, "AVIF", "*.avif"},
    {&SettingFields::bmp, "BMP", "*.bmp"},
    {&SettingFields::emf, "EMF", "*.emf"},
    {&SettingFields::gif, "GIF", "*.gif"},
    {&SettingFields::heic, "HEIC/HEIF", "*.heic;*.heif"},
    {&SettingFields::ico, "ICO", "*.ico"},
    {&SettingFields::jpg, "JPG/JPEG", "*.jpg;*.jpeg"},
    {&SettingFields::jxl, "JXL", "*.jxl"},
    {&SettingFields::png, "PNG", "*.png"},
    {&SettingFields::tif, "TIF/TIFF", "*.tif;*.tiff"},
    {&SettingFields::webp, "WEBP", "*.webp"},
};

// Appends one NUL-terminated text at `used`; false (and nothing written) when it would not leave
// room for the list's final NUL.
bool putText(char (&buffer)[kPathSize], std::size_t& used, const char* text) {
    std::size_t n = std::strlen(text);
    if (used + n + 1 >= kPathSize) return false;
    std::memcpy(buffer + used, text, n);
    buffer[used + n] = '\0';
    used += n + 1;
    return true;
}

}  // namespace

std::size_t formatFilterText(const SettingFields& flags, char (&buffer)[kPathSize]) {
    std::memset(buffer, 0, sizeof buffer);
    char patterns[kPathSize] = {};
    for (const FilterRow& row : kFilterRows) {
        if (!(flags.*row.flag)) continue;
        if (patterns[0]) appendText(patterns, ";");
        appendText(patterns, row.patterns);
    }
    std::size_t used = 0;
    // All eleven rows together take well under a path's bytes, so nothing is ever left out.
    putText(buffer, used, "Selected Image Formats");
    putText(buffer, used, patterns);
    for (const FilterRow& row : kFilterRows) {
        if (!(flags.*row.flag)) continue;
        putText(buffer, used, row.description);
        putText(buffer, used, row.patterns);
    }
    return used + 1;  // the extra NUL that ends the list
}

// The settings reader's UTF-16 conversion for the build without the system: the narrow text of
// this build is UTF-8. Unpaired surrogates are refused, as the program's own conversion does.
#include "core/settings_format.h"

int32_t narrowFromUtf16(const char16_t* units, std::size_t count, char* out, std::size_t capacity) {
    if (count == 0) return 0;
    if (!units || !out) return -1;
    std::size_t used = 0;
    auto put = [&](unsigned value) {
        if (used >= capacity) return false;
        out[used++] = static_cast<char>(value);
        return true;
    };
    for (std::size_t i = 0; i < count; ++i) {
        unsigned c = units[i];
        if (c >= 0xDC00 && c <= 0xDFFF) return -1;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= count || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return -1;
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00u);
        }
        bool ok;
        if (c < 0x80) ok = put(c);
        else if (c < 0x800) ok = put(0xC0 | (c >> 6)) && put(0x80 | (c & 0x3F));
        else if (c < 0x10000) ok = put(0xE0 | (c >> 12)) && put(0x80 | ((c >> 6) & 0x3F)) && put(0x80 | (c & 0x3F));
        else
            ok = put(0xF0 | (c >> 18)) && put(0x80 | ((c >> 12) & 0x3F)) && put(0x80 | ((c >> 6) & 0x3F)) &&
                 put(0x80 | (c & 0x3F));
        if (!ok) return -1;
    }
    return static_cast<int32_t>(used);
}

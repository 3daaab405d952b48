// The settings reader's conversions for the build without the system: the narrow text of this
// build is UTF-8. Unpaired surrogates are refused, as the program's own conversion does, and the
// legacy code page of old files is Windows-1252 here.
#include "core/settings_format.h"

namespace {

// Appends code point c as UTF-8; false when it does not fit.
bool putUtf8(unsigned c, char* out, std::size_t capacity, std::size_t& used) {
    auto put = [&](unsigned value) {
        if (used >= capacity) return false;
        out[used++] = static_cast<char>(value);
        return true;
    };
    if (c < 0x80) return put(c);
    if (c < 0x800) return put(0xC0 | (c >> 6)) && put(0x80 | (c & 0x3F));
    if (c < 0x10000) return put(0xE0 | (c >> 12)) && put(0x80 | ((c >> 6) & 0x3F)) && put(0x80 | (c & 0x3F));
    return put(0xF0 | (c >> 18)) && put(0x80 | ((c >> 12) & 0x3F)) && put(0x80 | ((c >> 6) & 0x3F)) &&
           put(0x80 | (c & 0x3F));
}

}  // namespace

int32_t narrowFromLegacyText(const char* bytes, std::size_t count, char* out, std::size_t capacity) {
    if (count == 0) return 0;
    if (!bytes || !out) return -1;
    // Windows-1252 from 0x80 to 0x9F; the five bytes it leaves free stand for the C1 controls, as
    // the system's table has them. Above, Latin-1.
    static const unsigned short kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::size_t used = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned b = static_cast<unsigned char>(bytes[i]);
        const unsigned c = (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : b;
        if (!putUtf8(c, out, capacity, used)) return -1;
    }
    return static_cast<int32_t>(used);
}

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

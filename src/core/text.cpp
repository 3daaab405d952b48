// Narrow text by characters: the UTF-8 check, cutting between characters, bounded copies and case
// folding for Find. No <windows.h> here; the window side passes what it knows of the code page.
#include "core/text.h"

#include <cstring>

namespace {

using Byte = unsigned char;

bool isContinuation(Byte b) { return (b & 0xC0) == 0x80; }

// One run of the case fold: every code point from `first` to `last` (with `alternate`, only those an
// even distance from `first`) folds to itself + delta. The upper-case letter of a pair run is the one
// at `first`, its lower-case partner follows it.
struct FoldRun {
    uint32_t first;
    uint32_t last;
    int32_t delta;
    bool alternate;
};

// Sorted by `first`, no two runs overlapping (checked below; a test checks that folding twice changes
// nothing). Written from the Unicode simple case folding, one code point to one.
constexpr FoldRun kFoldRuns[] = {
    // ASCII and Latin-1 Supplement (the micro sign is the Greek mu; ß has no single-letter upper case).
    {0x0041, 0x005A, 32, false},
    {0x00B5, 0x00B5, 775, false},
    {0x00C0, 0x00D6, 32, false},
    {0x00D8, 0x00DE, 32, false},
    // Latin Extended-A. İ folds to a plain i; dotless ı and ĸ, ŉ have no partner.
    {0x0100, 0x012E, 1, true},
    {0x0130, 0x0130, 0x0069 - 0x0130, false},
    {0x0132, 0x0136, 1, true},
    {0x0139, 0x0147, 1, true},
    {0x014A, 0x0176, 1, true},
    {0x0178, 0x0178, 0x00FF - 0x0178, false},
    {0x0179, 0x017D, 1, true},
    {0x017F, 0x017F, 0x0073 - 0x017F, false},  // long s
    // Latin Extended-B (African letters, Vietnamese Ơ Ư, Romanian Ș Ț, the digraphs Ǆ ǅ ǆ).
    {0x0181, 0x0181, 0x0253 - 0x0181, false},
    {0x0182, 0x0184, 1, true},
    {0x0186, 0x0186, 0x0254 - 0x0186, false},
    {0x0187, 0x0187, 1, false},
    {0x0189, 0x018A, 0x0256 - 0x0189, false},
    {0x018B, 0x018B, 1, false},
    {0x018E, 0x018E, 0x01DD - 0x018E, false},
    {0x018F, 0x018F, 0x0259 - 0x018F, false},
    {0x0190, 0x0190, 0x025B - 0x0190, false},
    {0x0191, 0x0191, 1, false},
    {0x0193, 0x0193, 0x0260 - 0x0193, false},
    {0x0194, 0x0194, 0x0263 - 0x0194, false},
    {0x0196, 0x0196, 0x0269 - 0x0196, false},
    {0x0197, 0x0197, 0x0268 - 0x0197, false},
    {0x0198, 0x0198, 1, false},
    {0x019C, 0x019C, 0x026F - 0x019C, false},
    {0x019D, 0x019D, 0x0272 - 0x019D, false},
    {0x019F, 0x019F, 0x0275 - 0x019F, false},
    {0x01A0, 0x01A4, 1, true},
    {0x01A6, 0x01A6, 0x0280 - 0x01A6, false},
    {0x01A7, 0x01A7, 1, false},
    {0x01A9, 0x01A9, 0x0283 - 0x01A9, false},
    {0x01AC, 0x01AC, 1, false},
    {0x01AE, 0x01AE, 0x0288 - 0x01AE, false},
    {0x01AF, 0x01AF, 1, false},
    {0x01B1, 0x01B2, 0x028A - 0x01B1, false},
    {0x01B3, 0x01B5, 1, true},
    {0x01B7, 0x01B7, 0x0292 - 0x01B7, false},
    {0x01B8, 0x01B8, 1, false},
    {0x01BC, 0x01BC, 1, false},
    {0x01C4, 0x01C4, 2, false},
    {0x01C5, 0x01C5, 1, false},
    {0x01C7, 0x01C7, 2, false},
    {0x01C8, 0x01C8, 1, false},
    {0x01CA, 0x01CA, 2, false},
    {0x01CB, 0x01DB, 1, true},
    {0x01DE, 0x01EE, 1, true},
    {0x01F1, 0x01F1, 2, false},
    {0x01F2, 0x01F4, 1, true},
    {0x01F6, 0x01F6, 0x0195 - 0x01F6, false},
    {0x01F7, 0x01F7, 0x01BF - 0x01F7, false},
    {0x01F8, 0x021E, 1, true},
    {0x0220, 0x0220, 0x019E - 0x0220, false},
    {0x0222, 0x0232, 1, true},
    {0x023A, 0x023A, 0x2C65 - 0x023A, false},
    {0x023B, 0x023B, 1, false},
    {0x023D, 0x023D, 0x019A - 0x023D, false},
    {0x023E, 0x023E, 0x2C66 - 0x023E, false},
    {0x0241, 0x0241, 1, false},
    {0x0243, 0x0243, 0x0180 - 0x0243, false},
    {0x0244, 0x0244, 0x0289 - 0x0244, false},
    {0x0245, 0x0245, 0x028C - 0x0245, false},
    {0x0246, 0x024E, 1, true},
    // Greek and Coptic. Final sigma and the symbol variants fold to the plain letter.
    {0x0370, 0x0372, 1, true},
    {0x0376, 0x0376, 1, false},
    {0x037F, 0x037F, 0x03F3 - 0x037F, false},
    {0x0386, 0x0386, 0x03AC - 0x0386, false},
    {0x0388, 0x038A, 0x03AD - 0x0388, false},
    {0x038C, 0x038C, 0x03CC - 0x038C, false},
    {0x038E, 0x038F, 0x03CD - 0x038E, false},
    {0x0391, 0x03A1, 32, false},
    {0x03A3, 0x03AB, 32, false},
    {0x03C2, 0x03C2, 1, false},  // ς → σ
    {0x03CF, 0x03CF, 0x03D7 - 0x03CF, false},
    {0x03D0, 0x03D0, 0x03B2 - 0x03D0, false},
    {0x03D1, 0x03D1, 0x03B8 - 0x03D1, false},
    {0x03D5, 0x03D5, 0x03C6 - 0x03D5, false},
    {0x03D6, 0x03D6, 0x03C0 - 0x03D6, false},
    {0x03D8, 0x03EE, 1, true},
    {0x03F0, 0x03F0, 0x03BA - 0x03F0, false},
    {0x03F1, 0x03F1, 0x03C1 - 0x03F1, false},
    {0x03F4, 0x03F4, 0x03B8 - 0x03F4, false},
    {0x03F5, 0x03F5, 0x03B5 - 0x03F5, false},
    {0x03F7, 0x03F7, 1, false},
    {0x03F9, 0x03F9, 0x03F2 - 0x03F9, false},
    {0x03FA, 0x03FA, 1, false},
    {0x03FD, 0x03FF, 0x037B - 0x03FD, false},
    // Cyrillic (Ѐ..Џ with Ё, А..Я), its historic and Supplement letters.
    {0x0400, 0x040F, 80, false},
    {0x0410, 0x042F, 32, false},
    {0x0460, 0x0480, 1, true},
    {0x048A, 0x04BE, 1, true},
    {0x04C0, 0x04C0, 15, false},
    {0x04C1, 0x04CD, 1, true},
    {0x04D0, 0x052E, 1, true},
    // Armenian.
    {0x0531, 0x0556, 48, false},
    // Georgian Asomtavruli folds to Nuskhuri.
    {0x10A0, 0x10C5, 0x2D00 - 0x10A0, false},
    {0x10C7, 0x10C7, 0x2D27 - 0x10C7, false},
    {0x10CD, 0x10CD, 0x2D2D - 0x10CD, false},
    // Cherokee folds to its upper case, the older of its two cases.
    {0x13F8, 0x13FD, -8, false},
    // Georgian Mtavruli folds to Mkhedruli.
    {0x1C90, 0x1CBA, 0x10D0 - 0x1C90, false},
    {0x1CBD, 0x1CBF, 0x10FD - 0x1CBD, false},
    // Latin Extended Additional (Vietnamese, Welsh); capital ẞ folds to ß.
    {0x1E00, 0x1E94, 1, true},
    {0x1E9B, 0x1E9B, 0x1E61 - 0x1E9B, false},
    {0x1E9E, 0x1E9E, 0x00DF - 0x1E9E, false},
    {0x1EA0, 0x1EFE, 1, true},
    // Greek Extended (polytonic).
    {0x1F08, 0x1F0F, -8, false},
    {0x1F18, 0x1F1D, -8, false},
    {0x1F28, 0x1F2F, -8, false},
    {0x1F38, 0x1F3F, -8, false},
    {0x1F48, 0x1F4D, -8, false},
    {0x1F59, 0x1F5F, -8, true},
    {0x1F68, 0x1F6F, -8, false},
    {0x1F88, 0x1F8F, -8, false},
    {0x1F98, 0x1F9F, -8, false},
    {0x1FA8, 0x1FAF, -8, false},
    {0x1FB8, 0x1FB9, -8, false},
    {0x1FBA, 0x1FBB, 0x1F70 - 0x1FBA, false},
    {0x1FBC, 0x1FBC, -9, false},
    {0x1FBE, 0x1FBE, 0x03B9 - 0x1FBE, false},
    {0x1FC8, 0x1FCB, 0x1F72 - 0x1FC8, false},
    {0x1FCC, 0x1FCC, -9, false},
    {0x1FD8, 0x1FD9, -8, false},
    {0x1FDA, 0x1FDB, 0x1F76 - 0x1FDA, false},
    {0x1FE8, 0x1FE9, -8, false},
    {0x1FEA, 0x1FEB, 0x1F7A - 0x1FEA, false},
    {0x1FEC, 0x1FEC, -7, false},
    {0x1FF8, 0x1FF9, 0x1F78 - 0x1FF8, false},
    {0x1FFA, 0x1FFB, 0x1F7C - 0x1FFA, false},
    {0x1FFC, 0x1FFC, -9, false},
    // Letterlike symbols that are letters: Ohm, Kelvin, Angstrom, turned F.
    {0x2126, 0x2126, 0x03C9 - 0x2126, false},
    {0x212A, 0x212A, 0x006B - 0x212A, false},
    {0x212B, 0x212B, 0x00E5 - 0x212B, false},
    {0x2132, 0x2132, 0x214E - 0x2132, false},
    // Roman numerals and circled Latin letters.
    {0x2160, 0x216F, 16, false},
    {0x2183, 0x2183, 1, false},
    {0x24B6, 0x24CF, 26, false},
    // Glagolitic, Latin Extended-C, Coptic.
    {0x2C00, 0x2C2F, 48, false},
    {0x2C60, 0x2C60, 1, false},
    {0x2C62, 0x2C62, 0x026B - 0x2C62, false},
    {0x2C63, 0x2C63, 0x1D7D - 0x2C63, false},
    {0x2C64, 0x2C64, 0x027D - 0x2C64, false},
    {0x2C67, 0x2C6B, 1, true},
    {0x2C6D, 0x2C6D, 0x0251 - 0x2C6D, false},
    {0x2C6E, 0x2C6E, 0x0271 - 0x2C6E, false},
    {0x2C6F, 0x2C6F, 0x0250 - 0x2C6F, false},
    {0x2C70, 0x2C70, 0x0252 - 0x2C70, false},
    {0x2C72, 0x2C72, 1, false},
    {0x2C75, 0x2C75, 1, false},
    {0x2C7E, 0x2C7F, 0x023F - 0x2C7E, false},
    {0x2C80, 0x2CE2, 1, true},
    {0x2CEB, 0x2CED, 1, true},
    {0x2CF2, 0x2CF2, 1, false},
    // Cyrillic Extended-B and the common pairs of Latin Extended-D.
    {0xA640, 0xA66C, 1, true},
    {0xA680, 0xA69A, 1, true},
    {0xA722, 0xA72E, 1, true},
    {0xA732, 0xA76E, 1, true},
    {0xA779, 0xA77B, 1, true},
    {0xA77D, 0xA77D, 0x1D79 - 0xA77D, false},
    {0xA77E, 0xA786, 1, true},
    {0xA78B, 0xA78B, 1, false},
    {0xA78D, 0xA78D, 0x0265 - 0xA78D, false},
    {0xA790, 0xA792, 1, true},
    {0xA796, 0xA7A8, 1, true},
    // Cherokee small letters.
    {0xAB70, 0xABBF, 0x13A0 - 0xAB70, false},
    // Fullwidth Latin.
    {0xFF21, 0xFF3A, 32, false},
    // Scripts beyond the first plane (4 bytes in UTF-8, a surrogate pair in UTF-16).
    {0x10400, 0x10427, 40, false},  // Deseret
    {0x104B0, 0x104D3, 40, false},  // Osage
    {0x10C80, 0x10CB2, 64, false},  // Old Hungarian
    {0x118A0, 0x118BF, 32, false},  // Warang Citi
    {0x16E40, 0x16E5F, 32, false},  // Medefaidrin
    {0x1E900, 0x1E921, 34, false},  // Adlam
};

// The lookup is a binary search: the runs must stay sorted and disjoint.
constexpr bool foldRunsInOrder() {
    const std::size_t count = sizeof kFoldRuns / sizeof kFoldRuns[0];
    for (std::size_t i = 0; i < count; ++i) {
        if (kFoldRuns[i].first > kFoldRuns[i].last || kFoldRuns[i].last > kMaxCodePoint) return false;
        if (i > 0 && kFoldRuns[i - 1].last >= kFoldRuns[i].first) return false;
    }
    return true;
}
static_assert(foldRunsInOrder(), "the fold runs must be sorted and disjoint");

char asciiFolded(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The legacy rule: bytes, with A..Z folded.
bool containsAsciiFolded(const char* haystack, const char* needle) {
    for (const char* start = haystack;; ++start) {
        const char* h = start;
        const char* n = needle;
        while (*n && asciiFolded(*h) == asciiFolded(*n)) ++h, ++n;
        if (*n == '\0') return true;
        if (*start == '\0') return false;
    }
}

// Does the needle match the haystack from h on, one needle unit after another? A needle character
// must meet a haystack character with the same fold (of whatever length); a needle byte that is not
// valid UTF-8 must meet the same byte. Both strings are terminated; reads stop at a terminator.
bool foldedMatchAt(const char* h, const char* n) {
    while (*n) {
        if (*h == '\0') return false;
        uint32_t nc = 0;
        const std::size_t nl = decodeUtf8(n, 4, nc);
        if (nl == 0) {
            // Not UTF-8: the byte itself (it is not ASCII, so folding leaves it as it is).
            if (*h != *n) return false;
            ++h, ++n;
            continue;
        }
        uint32_t hc = 0;
        const std::size_t hl = decodeUtf8(h, 4, hc);
        if (hl == 0 || foldCase(hc) != foldCase(nc)) return false;
        h += hl;
        n += nl;
    }
    return true;
}

}  // namespace

// ---- UTF-8 structure ----

std::size_t decodeUtf8(const char* text, std::size_t available, uint32_t& codePoint) {
    codePoint = 0;
    if (!text || available == 0) return 0;
    const Byte* s = reinterpret_cast<const Byte*>(text);
    const Byte lead = s[0];
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    std::size_t length;
    uint32_t value;
    Byte low = 0x80, high = 0xBF;  // the range of the second byte, narrowed where forms are excluded
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0Fu;
        if (lead == 0xE0) low = 0xA0;   // overlong below U+0800
        if (lead == 0xED) high = 0x9F;  // surrogates U+D800..U+DFFF
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07u;
        if (lead == 0xF0) low = 0x90;   // overlong below U+10000
        if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
        return 0;  // a continuation byte, C0/C1 (always overlong) or F5..FF
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= available) return 0;
        const Byte b = s[i];
        if (i == 1 ? (b < low || b > high) : !isContinuation(b)) return 0;
        value = (value << 6) | (b & 0x3Fu);
    }
    codePoint = value;
    return length;
}

bool isValidUtf8(const char* s, std::size_t n) {
    if (!s) return n == 0;
    std::size_t i = 0;
    while (i < n) {
        uint32_t cp;
        const std::size_t length = decodeUtf8(s + i, n - i, cp);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

bool isValidUtf8(const char* s) { return s ? isValidUtf8(s, std::strlen(s)) : true; }

bool looksLikeUtf8OrAscii(const char* s, std::size_t n) { return isValidUtf8(s, n); }

bool isPlainAscii(const char* s) {
    if (!s) return true;
    for (; *s; ++s)
        if (static_cast<Byte>(*s) >= 0x80) return false;
    return true;
}

std::size_t utf16LengthOfUtf8(const char* s, std::size_t n) {
    if (!s) return 0;
    std::size_t units = 0;
    std::size_t i = 0;
    while (i < n) {
        uint32_t cp;
        const std::size_t length = decodeUtf8(s + i, n - i, cp);
        if (length == 0) {
            ++units, ++i;  // a stray byte: at most one replacement character
            continue;
        }
        units += cp >= 0x10000 ? 2 : 1;
        i += length;
    }
    return units;
}

// ---- cutting between characters ----

std::size_t utf8CutLength(const char* s, std::size_t length, std::size_t maxBytes) {
    if (!s) return 0;
    const std::size_t limit = length < maxBytes ? length : maxBytes;
    std::size_t i = 0;
    while (i < limit) {
        uint32_t cp;
        std::size_t unit = decodeUtf8(s + i, length - i, cp);
        if (unit == 0) unit = 1;  // not UTF-8: this byte alone
        if (unit > limit - i) break;
        i += unit;
    }
    return i;
}

std::size_t utf8CutLength(const char* s, std::size_t maxBytes) {
    if (!s) return 0;
    // A character that starts before maxBytes ends at most 3 bytes after it: look no further.
    const std::size_t look = maxBytes > SIZE_MAX - 3 ? SIZE_MAX : maxBytes + 3;
    return utf8CutLength(s, strnlen(s, look), maxBytes);
}

bool copyTextCut(char* dst, std::size_t capacity, const char* src) {
    if (!dst || capacity == 0) return false;
    if (!src) src = "";
    const std::size_t n = utf8CutLength(src, capacity - 1);
    const bool whole = src[n] == '\0';
    std::memmove(dst, src, n);
    dst[n] = '\0';
    return whole;
}

bool appendTextCut(char* dst, std::size_t capacity, const char* src) {
    if (!dst || capacity == 0) return false;
    const std::size_t used = strnlen(dst, capacity);
    if (used >= capacity) return false;
    return copyTextCut(dst + used, capacity - used, src);
}

bool copyPathWhole(char* dst, std::size_t capacity, const char* src) {
    if (!dst || capacity == 0) return false;
    if (!src) src = "";
    const std::size_t n = std::strlen(src);
    if (n >= capacity) {
        dst[0] = '\0';
        return false;
    }
    std::memmove(dst, src, n + 1);
    return true;
}

// ---- the path limit ----

bool isPathInLimit(const char* path) {
    if (!path) return false;
    const std::size_t n = strnlen(path, kPathSize);
    return n < kPathSize && utf16LengthOfUtf8(path, n) <= kPathUnits;
}

bool copyPathInLimit(char* dst, std::size_t capacity, const char* src) {
    if (!dst || capacity == 0) return false;
    if (!src || !isPathInLimit(src)) {
        dst[0] = '\0';
        return false;
    }
    return copyPathWhole(dst, capacity, src);
}

// ---- case folding ----

uint32_t foldCase(uint32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    std::size_t low = 0, high = sizeof kFoldRuns / sizeof kFoldRuns[0];
    while (low < high) {  // the last run whose first is <= c
        const std::size_t middle = (low + high) / 2;
        if (kFoldRuns[middle].first <= c) low = middle + 1;
        else high = middle;
    }
    if (low == 0) return c;
    const FoldRun& run = kFoldRuns[low - 1];
    if (c > run.last || (run.alternate && ((c - run.first) & 1u))) return c;
    return static_cast<uint32_t>(static_cast<int64_t>(c) + run.delta);
}

bool containsFoldingCase(const char* haystack, const char* needle, NarrowEncoding encoding) {
    if (!needle) needle = "";
    if (!haystack) haystack = "";
    if (encoding != NarrowEncoding::Utf8) return containsAsciiFolded(haystack, needle);
    if (*needle == '\0' || std::strstr(haystack, needle)) return true;
    // Every byte position is a start: a needle may begin with bytes that are not UTF-8, and an exact
    // byte match must never be lost to folding.
    for (const char* start = haystack; *start; ++start)
        if (foldedMatchAt(start, needle)) return true;
    return false;
}

uint32_t parseUnsignedNumber(const char* text) {
    if (!text || !*text) return 0;
    uint64_t value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return 0;
        value = value * 10 + static_cast<uint64_t>(*p - '0');
        if (value > 0xFFFFFFFFull) return 0;
    }
    return static_cast<uint32_t>(value);
}

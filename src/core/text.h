// Narrow text as this program carries it: bytes in the active code page, which the manifest sets to
// UTF-8 where the system honours it, and a legacy ANSI code page where it does not. Window-free.
//
// One character may take up to 4 bytes, so every rule that counts, cuts or compares here works on
// whole characters. Bytes that are not valid UTF-8 (text from a legacy code page, or damage) are taken
// one byte at a time, as themselves: they are never merged with their neighbours and never dropped.
//
// Two kinds of bounded copy, deliberately different:
//  - display texts (the tray tip of 63 bytes, captions, status parts, dialog texts) may be cut to fit,
//    but only between characters: copyTextCut;
//  - paths are never cut, because a cut path names another file: copyPathWhole refuses instead.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/types.h"

// How the process's narrow text is encoded. The window side learns it from the active code page
// (65001 or not); the rules below that depend on it take it as a parameter.
enum class NarrowEncoding : uint8_t {
    Utf8,        // the manifest's UTF-8 code page is in force
    LegacyAnsi,  // an older system ignored it: the user's ANSI code page (1252, 932, ...)
};

constexpr uint32_t kMaxCodePoint = 0x10FFFF;

// ---- UTF-8 structure ----

// The length (1 to 4) of the well-formed UTF-8 character at the start of s, reading at most
// `available` bytes, and its code point in `codePoint`; 0 when no well-formed character starts there
// (a stray continuation byte, an overlong form, a surrogate, a value above U+10FFFF, a sequence cut
// short by `available` or by a byte that does not continue it). Reads stop at the first byte that
// does not belong, so on a terminated string nothing past the terminator is read.
std::size_t decodeUtf8(const char* s, std::size_t available, uint32_t& codePoint);

// True when all n bytes are well-formed UTF-8 (strict: no overlongs, no surrogates, at most
// U+10FFFF). A zero byte inside the n counts as the character U+0000. Pure ASCII is valid.
bool isValidUtf8(const char* s, std::size_t n);
// The same on a terminated string.
bool isValidUtf8(const char* s);

// The settings reader's question about a stored value: is it UTF-8 (this version's files, and plain
// ASCII from any version), or bytes of a legacy code page (a file written by an earlier version), to
// be widened by the platform in the user's ANSI code page? Exactly isValidUtf8.
bool looksLikeUtf8OrAscii(const char* s, std::size_t n);

// True when every byte is below 0x80: a text any code page reads the same (e.g. what may be handed
// unchanged to another program that reads in its own code page).
bool isPlainAscii(const char* s);

// The UTF-16 units the platform's widening makes of UTF-8 text: 2 for each 4-byte character,
// 1 for each other character and for each byte that is not valid UTF-8 (it becomes U+FFFD; a broken
// sequence may become a single one, so the count is never short). The path limit of 259 units is
// counted with it. (For legacy code page text ask the platform.)
std::size_t utf16LengthOfUtf8(const char* s, std::size_t n);

// ---- cutting between characters (display texts only) ----

// The length of the longest prefix of the terminated string s that is at most maxBytes long and does
// not end inside a well-formed UTF-8 character. A byte that is not part of a well-formed character is
// a unit of its own, so legacy code page text (1252 and the like) is cut at the byte; the cut never
// splits a valid multibyte sequence. Reads at most maxBytes + 3 bytes and never past the terminator.
std::size_t utf8CutLength(const char* s, std::size_t maxBytes);
// The same over exactly `length` bytes (no terminator needed; zero bytes are characters).
std::size_t utf8CutLength(const char* s, std::size_t length, std::size_t maxBytes);

// For display texts: copies src into dst of `capacity` bytes, always terminated; what does not fit is
// cut off between characters (utf8CutLength). True when the whole of src fitted. Never for paths.
bool copyTextCut(char* dst, std::size_t capacity, const char* src);
template <std::size_t N>
inline bool copyTextCut(char (&dst)[N], const char* src) {
    return copyTextCut(dst, N, src);
}
// Appends src to the terminated text in dst, bounded and cut the same way.
bool appendTextCut(char* dst, std::size_t capacity, const char* src);
template <std::size_t N>
inline bool appendTextCut(char (&dst)[N], const char* src) {
    return appendTextCut(dst, N, src);
}

// For paths: copies the whole of src, or refuses (false, dst left empty) when it does not fit.
// A path is never shortened into another path.
bool copyPathWhole(char* dst, std::size_t capacity, const char* src);
template <std::size_t N>
inline bool copyPathWhole(char (&dst)[N], const char* src) {
    return copyPathWhole(dst, N, src);
}

// ---- the path limit ----

// Is this a path the platform can open: at most 259 UTF-16 units (utf16LengthOfUtf8) and so at most
// kPathSize - 1 bytes? Where a path is taken in (the scan, the command line, dialogs, drops, the
// settings file) a longer one is refused, never cut. A null path is not one; an empty one is.
bool isPathInLimit(const char* path);
// copyPathWhole under that limit as well: the whole path, or false and dst left empty.
bool copyPathInLimit(char* dst, std::size_t capacity, const char* src);
template <std::size_t N>
inline bool copyPathInLimit(char (&dst)[N], const char* src) {
    return copyPathInLimit(dst, N, src);
}

// ---- narrow text for another program ----

// How a path goes to another program that reads narrow text in its own code page (a message
// payload of bytes, not text the platform converts on the way): a plain-ASCII path reads the same
// in every code page and goes as it is; any other path goes as its short (8.3) name when the
// volume gives one of plain ASCII; otherwise it does not go at all.
enum class ForeignPath : uint8_t { AsIs, ShortName, Refused };

// `shortNameOf(path, out)` is asked only for a path that is not plain ASCII: it fills `out`
// (kPathSize bytes) with the short form of the path and tells whether there is one. `out` gets the
// path to send, or is left empty when it is Refused (so is an empty or overlong path).
template <class ShortNameOf>
ForeignPath pathForAnotherProgram(const char* path, ShortNameOf shortNameOf, char (&out)[kPathSize]) {
    out[0] = '\0';
    if (!path || !path[0] || !isPathInLimit(path)) return ForeignPath::Refused;
    if (isPlainAscii(path)) return copyPathInLimit(out, path) ? ForeignPath::AsIs : ForeignPath::Refused;
    char shortName[kPathSize] = {};
    if (!shortNameOf(path, shortName)) return ForeignPath::Refused;
    shortName[kPathSize - 1] = '\0';
    if (!shortName[0] || !isPlainAscii(shortName) || !copyPathInLimit(out, shortName)) {
        out[0] = '\0';
        return ForeignPath::Refused;
    }
    return ForeignPath::ShortName;
}

// ---- case folding (Find without Match case) ----

// The simple case fold of one code point: the lower-case form every case variant of a letter shares,
// one code point for one (no expansions). Covered: ASCII, Latin-1 Supplement, Latin Extended-A and -B,
// Latin Extended Additional (Vietnamese), Greek and Coptic with Greek Extended (polytonic), Cyrillic
// with its Supplement and Extended-B, Armenian, Georgian (Asomtavruli and Mtavruli), Roman numerals,
// circled Latin letters, Glagolitic, fullwidth Latin and Deseret (a 4-byte script). Special cases:
// final sigma and the symbol forms of Greek letters fold to the letter (ς → σ, ϐ → β, µ → μ);
// U+0130 İ folds to i, dotless ı stays ı; ß stays ß (never "ss"), and capital ẞ folds to ß; the
// long s ſ, the Kelvin sign, the Ohm sign and the Angstrom sign fold to s, k, ω and å. Everything else
// (CJK, emoji, scripts without case) is its own fold.
uint32_t foldCase(uint32_t codePoint);

// Does the terminated haystack contain the terminated needle, case folded? With Utf8, every letter
// folds (foldCase) and a needle character may match a haystack character of another byte length
// (K and the Kelvin sign); bytes that are not valid UTF-8 compare as themselves, ASCII-folded.
// With LegacyAnsi, only A..Z fold, byte for byte, as on systems that keep a legacy code page.
// Every exact byte match is also a folded match; an empty needle is found everywhere.
bool containsFoldingCase(const char* haystack, const char* needle,
                         NarrowEncoding encoding = NarrowEncoding::Utf8);

// The number of a one-number dialog: an unsigned decimal number; anything else (empty, signs,
// spaces, letters, more than 32 bits) gives 0.
uint32_t parseUnsignedNumber(const char* text);

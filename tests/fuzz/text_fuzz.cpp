// Arbitrary bytes, and strings built from arbitrary code points (mostly letters with case, CJK and
// emoji, sometimes damaged), through the text rules: the UTF-8 check against a reference decoder
// written differently here, cutting between characters, the two bounded copies, the UTF-16 length
// and case folding. Every string sits in a heap block of exactly its size, so a read past its end
// (or past its terminator) is an AddressSanitizer finding.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/text.h"

// A failed check names itself, then aborts: libFuzzer reports that as a finding.
#define REQUIRE(condition)                                                                          \
    ((condition) ? (void)0                                                                          \
                 : (std::fprintf(stderr, "check failed at line %d: %s\n", __LINE__, #condition), \
                    std::abort()))

namespace {

// ---- the reference: decode by the bit patterns, then reject by value ----

struct Decoded {
    std::size_t length = 0;  // 0: no well-formed character here
    uint32_t codePoint = 0;
};

Decoded referenceDecode(const unsigned char* s, std::size_t n) {
    Decoded d;
    if (n == 0) return d;
    const unsigned char b = s[0];
    std::size_t length;
    uint32_t value;
    if ((b & 0x80) == 0) return Decoded{1, b};
    if ((b & 0xE0) == 0xC0) length = 2, value = b & 0x1F;
    else if ((b & 0xF0) == 0xE0) length = 3, value = b & 0x0F;
    else if ((b & 0xF8) == 0xF0) length = 4, value = b & 0x07;
    else return d;
    if (length > n) return d;
    for (std::size_t i = 1; i < length; ++i) {
        if ((s[i] & 0xC0) != 0x80) return d;
        value = (value << 6) | (s[i] & 0x3F);
    }
    static const uint32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < smallest[length]) return d;               // overlong
    if (value > 0x10FFFF) return d;                       // beyond Unicode
    if (value >= 0xD800 && value <= 0xDFFF) return d;     // surrogate
    return Decoded{length, value};
}

bool referenceValid(const unsigned char* s, std::size_t n) {
    for (std::size_t i = 0; i < n;) {
        const Decoded d = referenceDecode(s + i, n - i);
        if (d.length == 0) return false;
        i += d.length;
    }
    return true;
}

void encode(uint32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The cut the rules must give: the whole (up to maxBytes), backed off to the start of any
// well-formed character it would end inside. The characters are found by the reference decoder at
// every position: continuation bytes never start one, so they never overlap.
std::size_t referenceCut(const std::string& s, std::size_t maxBytes) {
    std::size_t cut = s.size() < maxBytes ? s.size() : maxBytes;
    const unsigned char* u = reinterpret_cast<const unsigned char*>(s.data());
    for (std::size_t start = cut > 3 ? cut - 3 : 0; start < cut; ++start) {
        const Decoded d = referenceDecode(u + start, s.size() - start);
        if (d.length > 1 && start + d.length > cut) return start;
    }
    return cut;
}

// An exact-size heap copy: terminated, or not.
struct Block {
    std::unique_ptr<char[]> bytes;
    explicit Block(const std::string& s, bool terminated) : bytes(new char[s.size() + (terminated ? 1 : 0)]) {
        std::memcpy(bytes.get(), s.data(), s.size());
        if (terminated) bytes[s.size()] = '\0';
    }
    const char* get() const { return bytes.get(); }
};

std::string upToTerminator(const std::string& s) { return std::string(s.c_str()); }

std::string swapAsciiCase(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return s;
}

// Every code point that folds to the same letter as another: built once from foldCase itself, to
// make case variants of a string.
const std::map<uint32_t, std::vector<uint32_t>>& caseVariants() {
    static const std::map<uint32_t, std::vector<uint32_t>> variants = [] {
        std::map<uint32_t, std::vector<uint32_t>> byFold;
        for (uint32_t c = 0; c <= kMaxCodePoint; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            const uint32_t f = foldCase(c);
            if (f != c) {
                auto& group = byFold[f];
                if (group.empty()) group.push_back(f);
                group.push_back(c);
            }
        }
        std::map<uint32_t, std::vector<uint32_t>> byMember;
        for (const auto& entry : byFold)
            for (uint32_t member : entry.second) byMember[member] = entry.second;
        return byMember;
    }();
    return variants;
}

// Code points worth drawing: letters with case in the covered scripts, CJK, emoji, and anything.
uint32_t drawCodePoint(FuzzedDataProvider& in) {
    static const uint32_t kStarts[] = {0x41, 0x61, 0xC0, 0x100, 0x180, 0x370, 0x1F00, 0x400, 0x500,
                                       0x531, 0x10A0, 0x1E00, 0xFF21, 0x4E00, 0x3040, 0x1F600, 0x10400};
    const uint8_t pick = in.ConsumeIntegral<uint8_t>();
    if (pick < 200) return kStarts[pick % (sizeof kStarts / sizeof kStarts[0])] + in.ConsumeIntegralInRange<uint32_t>(0, 0x5F);
    uint32_t c = in.ConsumeIntegralInRange<uint32_t>(0, kMaxCodePoint);
    if (c >= 0xD800 && c <= 0xDFFF) c = 0x20;
    return c == 0 ? 0x20 : c;
}

std::string drawText(FuzzedDataProvider& in, std::vector<uint32_t>& codePoints) {
    std::string s;
    const std::size_t count = in.ConsumeIntegralInRange<std::size_t>(0, 40);
    for (std::size_t i = 0; i < count && in.remaining_bytes() > 0; ++i) {
        codePoints.push_back(drawCodePoint(in));
        encode(codePoints.back(), s);
    }
    return s;
}

void checkStructure(const std::string& s) {
    const unsigned char* u = reinterpret_cast<const unsigned char*>(s.data());
    {
        const Block exact(s, false);
        REQUIRE(isValidUtf8(exact.get(), s.size()) == referenceValid(u, s.size()));
        REQUIRE(looksLikeUtf8OrAscii(exact.get(), s.size()) == referenceValid(u, s.size()));
        std::size_t units = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            uint32_t cp = 0xFFFFFFFF;
            const std::size_t length = decodeUtf8(exact.get() + i, s.size() - i, cp);
            const Decoded d = referenceDecode(u + i, s.size() - i);
            REQUIRE(length == d.length);
            if (length) REQUIRE(cp == d.codePoint);
        }
        for (std::size_t i = 0; i < s.size();) {
            const Decoded d = referenceDecode(u + i, s.size() - i);
            units += d.length == 0 ? 1 : (d.codePoint >= 0x10000 ? 2 : 1);
            i += d.length == 0 ? 1 : d.length;
        }
        REQUIRE(utf16LengthOfUtf8(exact.get(), s.size()) == units);
    }
    const std::string t = upToTerminator(s);
    const Block terminated(t, true);
    REQUIRE(isValidUtf8(terminated.get()) == referenceValid(reinterpret_cast<const unsigned char*>(t.data()), t.size()));
    bool ascii = true;
    for (unsigned char c : t) ascii = ascii && c < 0x80;
    REQUIRE(isPlainAscii(terminated.get()) == ascii);
}

void checkCuts(const std::string& s, std::size_t maxBytes) {
    const std::string t = upToTerminator(s);
    const std::size_t expected = referenceCut(t, maxBytes);
    const Block terminated(t, true);
    const std::size_t cut = utf8CutLength(terminated.get(), maxBytes);
    REQUIRE(cut <= maxBytes && cut <= t.size());
    REQUIRE(cut == expected);
    // Over an explicit length, zero bytes included, and no terminator to stop at.
    const Block exact(s, false);
    REQUIRE(utf8CutLength(exact.get(), s.size(), maxBytes) == referenceCut(s, maxBytes));

    // The display copy: a prefix cut there, terminated inside the capacity, nothing written beyond.
    constexpr std::size_t kCanvas = 300;
    unsigned char canvas[kCanvas];
    std::memset(canvas, 0xA5, sizeof canvas);
    const std::size_t capacity = maxBytes % (kCanvas - 1);
    char* out = reinterpret_cast<char*>(canvas);
    const bool whole = copyTextCut(out, capacity, terminated.get());
    for (std::size_t i = capacity; i < kCanvas; ++i) REQUIRE(canvas[i] == 0xA5);
    if (capacity == 0) {
        REQUIRE(!whole);
    } else {
        const std::size_t n = referenceCut(t, capacity - 1);
        REQUIRE(std::strlen(out) == n && t.compare(0, n, out) == 0);
        REQUIRE(whole == (n == t.size()));
        // Appending to it cuts the same way and stays inside.
        appendTextCut(out, capacity, terminated.get());
        for (std::size_t i = capacity; i < kCanvas; ++i) REQUIRE(canvas[i] == 0xA5);
        REQUIRE(std::strlen(out) < capacity);
    }
    // The path copy: whole, or refused and empty.
    std::memset(canvas, 0xA5, sizeof canvas);
    const bool taken = copyPathWhole(out, capacity, terminated.get());
    for (std::size_t i = capacity; i < kCanvas; ++i) REQUIRE(canvas[i] == 0xA5);
    REQUIRE(taken == (capacity > t.size()));
    if (taken) REQUIRE(t == out);
    else if (capacity > 0) REQUIRE(out[0] == '\0');
}

bool referenceAsciiFoldedContains(const std::string& h, const std::string& n) {
    for (std::size_t i = 0; i + n.size() <= h.size(); ++i) {
        bool same = true;
        for (std::size_t k = 0; k < n.size() && same; ++k) {
            char x = h[i + k], y = n[k];
            if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
            if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
            same = x == y;
        }
        if (same) return true;
    }
    return false;
}

void checkFolding(const std::string& haystackBytes, const std::string& needleBytes) {
    const std::string h = upToTerminator(haystackBytes), n = upToTerminator(needleBytes);
    const Block hb(h, true), nb(n, true);
    const bool found = containsFoldingCase(hb.get(), nb.get());
    // An exact byte match is a folded match; an empty needle is found everywhere.
    if (std::strstr(h.c_str(), n.c_str())) REQUIRE(found);
    // ASCII case on either side changes nothing.
    const std::string hs = swapAsciiCase(h), ns = swapAsciiCase(n);
    const Block hsb(hs, true), nsb(ns, true);
    REQUIRE(containsFoldingCase(hsb.get(), nb.get()) == found);
    REQUIRE(containsFoldingCase(hb.get(), nsb.get()) == found);
    REQUIRE(containsFoldingCase(hsb.get(), nsb.get()) == found);
    // A text contains itself, and every piece of itself from any byte on.
    REQUIRE(containsFoldingCase(hb.get(), hb.get()));
    REQUIRE(containsFoldingCase(hsb.get(), hb.get()));
    if (!h.empty()) {
        const std::size_t from = n.size() % h.size();
        const std::string piece = h.substr(from, n.size() % 17);
        const Block pb(piece, true);
        REQUIRE(containsFoldingCase(hb.get(), pb.get()));
    }
    // The legacy code page: bytes with A..Z folded, nothing more.
    REQUIRE(containsFoldingCase(hb.get(), nb.get(), NarrowEncoding::LegacyAnsi) == referenceAsciiFoldedContains(h, n));
}

// A case variant of valid text (each letter replaced by another of its fold) contains every
// character-aligned piece of the original, and the other way round.
void checkCaseVariants(FuzzedDataProvider& in, const std::vector<uint32_t>& codePoints) {
    const auto& variants = caseVariants();
    std::string original, variant;
    std::vector<std::size_t> starts;
    for (uint32_t c : codePoints) {
        starts.push_back(original.size());
        encode(c, original);
        const auto found = variants.find(c);
        uint32_t v = c;
        if (found != variants.end()) v = found->second[in.ConsumeIntegral<uint8_t>() % found->second.size()];
        encode(v, variant);
        REQUIRE(foldCase(v) == foldCase(c));
        REQUIRE(foldCase(foldCase(c)) == foldCase(c));
    }
    starts.push_back(original.size());
    const Block ob(original, true), vb(variant, true);
    REQUIRE(containsFoldingCase(vb.get(), ob.get()));
    REQUIRE(containsFoldingCase(ob.get(), vb.get()));
    if (codePoints.empty()) return;
    const std::size_t a = in.ConsumeIntegralInRange<std::size_t>(0, codePoints.size());
    const std::size_t b = in.ConsumeIntegralInRange<std::size_t>(a, codePoints.size());
    const std::string piece = original.substr(starts[a], starts[b] - starts[a]);
    const Block pb(piece, true);
    REQUIRE(containsFoldingCase(vb.get(), pb.get()));
    // A damaged byte inside the variant stops a match across it, never a read past the end.
    std::string damaged = variant;
    if (!damaged.empty())
        damaged[in.ConsumeIntegralInRange<std::size_t>(0, damaged.size() - 1)] ^=
            static_cast<char>(in.ConsumeIntegral<uint8_t>() | 0x80);
    const Block db(damaged, true);
    (void)containsFoldingCase(db.get(), ob.get());
    (void)containsFoldingCase(ob.get(), db.get());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::size_t maxBytes = in.ConsumeIntegralInRange<std::size_t>(0, 300);
    if (in.ConsumeBool()) {
        // Raw bytes: mostly not UTF-8.
        const std::string a = in.ConsumeRandomLengthString(400);
        const std::string b = in.ConsumeRandomLengthString(40);
        checkStructure(a);
        checkCuts(a, maxBytes);
        checkFolding(a, b);
        checkFolding(b, a);
    } else {
        // Text built from code points, valid until damaged.
        std::vector<uint32_t> haystackPoints, needlePoints;
        std::string h = drawText(in, haystackPoints);
        const std::string n = drawText(in, needlePoints);
        checkCaseVariants(in, haystackPoints);
        if (!h.empty() && in.ConsumeBool()) h[in.ConsumeIntegralInRange<std::size_t>(0, h.size() - 1)] = static_cast<char>(in.ConsumeIntegral<uint8_t>());
        checkStructure(h);
        checkCuts(h, maxBytes);
        checkFolding(h, n);
    }
    return 0;
}

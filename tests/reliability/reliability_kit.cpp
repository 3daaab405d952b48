/*
 * Makes test images byte by byte, measures what a process holds, and hands shell scripts to the
 * host when running under Wine. The PNG writers share one path: pngStart gives the signature and
 * header, the pixel bytes become a zlib stream, and chunk frames that stream with its length and
 * checksum. The JPEG writer joins marker segments to bits packed by BitWriter. processFigures asks
 * the system for object counts first and counts handles itself only when the answer for the
 * current process is 0. Results of run-time function lookups and the checksum table are kept in
 * statics after their first use.
 */
#include "reliability/reliability_kit.h"

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "support/files.h"

namespace rel {

namespace {

// The reflected CRC-32 that PNG uses, with its table filled on the first call. The inversion on
// entry and exit lets an earlier result be passed as `crc` to continue over more data. The four
// bytes "IEND" alone give 0xAE426082.
uint32_t crc32Of(const uint8_t* data, size_t size, uint32_t crc = 0) {
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        ready = true;
    }
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Most significant byte first, the order of PNG fields and of zlib's closing checksum.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

// The length counts the body alone, while the checksum covers type and body, so `start` is taken
// after the length is written. It is an index because the inserts may move the vector's storage.
// `type` must have at least four characters.
void chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& body) {
    put32(png, uint32_t(body.size()));
    size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), body.begin(), body.end());
    put32(png, crc32Of(png.data() + start, png.size() - start));
}

std::vector<uint8_t> pngStart(uint32_t w, uint32_t h, int bitDepth, int colourType) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> png(signature, signature + 8);
    std::vector<uint8_t> ihdr;
    put32(ihdr, w);
    put32(ihdr, h);
    ihdr.push_back(uint8_t(bitDepth));
    ihdr.push_back(uint8_t(colourType));
    ihdr.push_back(0);  // deflate
    ihdr.push_back(0);  // adaptive filtering
    ihdr.push_back(0);  // no interlace
    chunk(png, "IHDR", ihdr);
    return png;
}

// A zlib stream of stored blocks (no compression) around `raw`.
std::vector<uint8_t> storedZlib(const std::vector<uint8_t>& raw, bool complete = true) {
    // Deflate with a 32 KiB window. Read as one number, the two bytes must be a multiple of 31:
    // 0x7801 is 30721, or 31 x 991.
    std::vector<uint8_t> z = {0x78, 0x01};
    size_t at = 0;
    // The body runs at least once, so empty input still gives one block, of length 0.
    do {
        size_t n = raw.size() - at;
        // A stored block's length field has 16 bits: 100000 bytes become blocks of 65535 and
        // 34465.
        if (n > 65535) n = 65535;
        // With `complete` false no block is marked final and no checksum follows, so a decoder
        // that reaches the end still expects more data.
        bool last = complete && at + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(uint8_t(n));
        z.push_back(uint8_t(n >> 8));
        // The length is repeated with its bits inverted; a decoder rejects the block if the two
        // disagree.
        z.push_back(uint8_t(~n));
        z.push_back(uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
        at += n;
    } while (at < raw.size());
    if (complete) {
        // Adler-32 over the uncompressed bytes, with both sums kept below the prime 65521.
        uint32_t a = 1, b = 0;
        for (uint8_t byte : raw) {
            a = (a + byte) % 65521;
            b = (b + a) % 65521;
        }
        put32(z, (b << 16) | a);
    }
    return z;
}

// Samples per pixel for a PNG colour type. Indexed colour, type 3, takes the default of one.
int channelsOf(int colourType) {
    switch (colourType) {
    case 0: return 1;
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
    }
}

// Writes bits most significant first, with JPEG's byte stuffing after 0xFF.
struct BitWriter {
    std::vector<uint8_t>& out;
    uint32_t accumulator = 0;
    int bits = 0;
    void put(uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            accumulator = (accumulator << 1) | ((value >> i) & 1);
            if (++bits == 8) emit();
        }
    }
    // A 0xFF in the coded data needs a 0 after it, or a decoder would read it and the next byte as
    // a marker.
    void emit() {
        uint8_t byte = uint8_t(accumulator);
        out.push_back(byte);
        if (byte == 0xFF) out.push_back(0);
        accumulator = 0;
        bits = 0;
    }
    // Fills the last byte with 1 bits, as JPEG asks, and adds nothing when the data already ends
    // on a byte boundary. The padding goes through put, so a final 0xFF is stuffed too.
    void flush() {
        while (bits != 0) put(1, 1);
    }
};

// Deflate packs its fields from the least significant bit, Huffman codes from their first bit.
struct DeflateBits {
    std::vector<uint8_t>& out;
    uint32_t accumulator = 0;
    int bits = 0;
    void put(uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            accumulator |= ((value >> i) & 1u) << bits;
            if (++bits == 8) {
                out.push_back(uint8_t(accumulator));
                accumulator = 0;
                bits = 0;
            }
        }
    }
    // Sends the code's top bit first although put fills bytes from the bottom. On a byte boundary
    // the code 0xC5 (11000101) is therefore stored as 0xA3 (10100011).
    void code(uint32_t code, int length) {
        for (int i = length - 1; i >= 0; --i) put((code >> i) & 1u, 1);
    }
    // Pads with 0 bits to a whole byte. It has to run before the Adler-32 is appended, since that
    // starts on a byte boundary and is written straight to the vector.
    void flush() {
        if (bits) out.push_back(uint8_t(accumulator));
        accumulator = 0;
        bits = 0;
    }
};

// The length includes its own two bytes but not the marker code, so a body may hold at most 65533
// bytes.
void marker(std::vector<uint8_t>& out, uint8_t code, const std::vector<uint8_t>& body) {
    out.push_back(0xFF);
    out.push_back(code);
    put16(out, uint32_t(body.size() + 2));
    out.insert(out.end(), body.begin(), body.end());
}

}  // namespace

// Calls `sample` row by row from the top, left to right, once for each channel. Depth 16 writes
// two bytes a sample and any other depth writes one, so the bytes match the header at depths 8 and
// 16. The whole picture is held in memory uncompressed.
bool writeRawPng(const std::string& path, uint32_t w, uint32_t h, int bitDepth, int colourType,
                 uint16_t (*sample)(uint32_t, uint32_t, int)) {
    std::vector<uint8_t> png = pngStart(w, h, bitDepth, colourType);
    int channels = channelsOf(colourType);
    std::vector<uint8_t> raw;
    for (uint32_t y = 0; y < h; ++y) {
        raw.push_back(0);  // filter: none
        for (uint32_t x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) {
                uint16_t v = sample(x, y, c);
                if (bitDepth == 16) put16(raw, v);
                else raw.push_back(uint8_t(v));
            }
    }
    chunk(png, "IDAT", storedZlib(raw));
    chunk(png, "IEND", {});
    return test::writeFile(path, png);
}

bool writePngClaimingSize(const std::string& path, uint32_t w, uint32_t h) {
    std::vector<uint8_t> png = pngStart(w, h, 8, 2);
    // Eight rows' worth would be 720 KB at 30000 wide; a few kilobytes of the first row is
    // plenty to get a decoder going. The stream is left open, as in a file cut short.
    std::vector<uint8_t> raw(4096, 0x80);
    // The first byte of a row names its filter, and 0x80 is not one. A row takes 3w + 1 bytes, so
    // from a width of 1365 (4096 bytes) the data stays within the first row and needs no second
    // filter byte.
    raw[0] = 0;
    chunk(png, "IDAT", storedZlib(raw, false));
    chunk(png, "IEND", {});
    return test::writeFile(path, png);
}

bool writePngBomb(const std::string& path, uint32_t w, uint32_t h) {
    std::vector<uint8_t> png = pngStart(w, h, 8, 2);
    // Every byte of the raw data is 0 (filter bytes and samples alike): one literal 0, then
    // copies of 258 bytes at distance 1, then literals for the rest, in one fixed-code block.
    uint64_t total = uint64_t(h) * (uint64_t(w) * 3 + 1);
    std::vector<uint8_t> z = {0x78, 0x01};
    // A copy turns 258 bytes into 13 bits, about 159 to 1, so dividing by 150 leaves some room.
    // For 30000 x 30000 the total is 2,700,030,000 bytes and the stream about 17 MB.
    z.reserve(size_t(total / 150));
    DeflateBits bits{z};
    bits.put(1, 1);  // final block
    bits.put(1, 2);  // fixed codes
    // A copy at distance 1 repeats the byte before it, so one byte must exist before the first
    // copy.
    bits.code(0x30, 8);  // literal 0
    uint64_t left = total - 1;
    for (; left >= 258; left -= 258) {
        // Fixed codes for symbols 280 to 287 start at 0xC0 in 8 bits, so 285 is 0xC5; it carries
        // no extra length bits.
        bits.code(0xC5, 8);  // length 258 (code 285)
        bits.code(0, 5);     // distance 1
    }
    // At most 257 bytes remain here. For 30000 x 30000 it is 143, after 10,465,232 copies.
    for (; left > 0; --left) bits.code(0x30, 8);
    bits.code(0, 7);  // end of block
    bits.flush();
    // Over zero bytes the first Adler sum stays 1 and the second grows by 1 a byte, so no pass
    // over the data is needed. 2,700,030,000 bytes give 40632.
    uint32_t a = 1, b = uint32_t(total % 65521);
    put32(z, (b << 16) | a);
    // IDAT chunks of at most 1 MiB each.
    for (size_t at = 0; at < z.size(); at += size_t(1) << 20) {
        // Decoders join the bodies of consecutive IDAT chunks into one stream, so a cut may fall
        // anywhere, even inside a code.
        size_t n = std::min(z.size() - at, size_t(1) << 20);
        chunk(png, "IDAT", std::vector<uint8_t>(z.begin() + at, z.begin() + at + n));
    }
    chunk(png, "IEND", {});
    return test::writeFile(path, png);
}

// Writes a picture of one flat colour, with `inks` as the stored sample values of its four
// components.
bool writeCmykJpeg(const std::string& path, int w, int h, const uint8_t inks[4]) {
    std::vector<uint8_t> out = {0xFF, 0xD8};
    // Adobe marker: version 100, no flags, transform 0 (the four components as stored).
    marker(out, 0xEE, {'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, 0});
    std::vector<uint8_t> dqt = {0x00};
    // A quantisation table of ones leaves the coefficients unscaled, so the DC values below are
    // exact.
    dqt.insert(dqt.end(), 64, 1);
    marker(out, 0xDB, dqt);
    std::vector<uint8_t> sof = {8};
    put16(sof, uint32_t(h));
    put16(sof, uint32_t(w));
    sof.push_back(4);
    for (uint8_t id = 1; id <= 4; ++id) {
        sof.push_back(id);
        // Sampling 1 x 1 for each component, so one coded unit is a single 8 x 8 block per
        // component.
        sof.push_back(0x11);
        sof.push_back(0);
    }
    marker(out, 0xC0, sof);
    // DC table 0: the twelve categories, each a 4-bit code (0000 .. 1011). AC table 0: only
    // end-of-block, the 1-bit code 0.
    std::vector<uint8_t> dht = {0x00, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (uint8_t s = 0; s < 12; ++s) dht.push_back(s);
    dht.push_back(0x10);
    dht.push_back(1);
    dht.insert(dht.end(), 15, 0);
    dht.push_back(0x00);
    marker(out, 0xC4, dht);
    std::vector<uint8_t> sos = {4, 1, 0x00, 2, 0x00, 3, 0x00, 4, 0x00, 0, 63, 0};
    marker(out, 0xDA, sos);
    BitWriter bits{out};
    // Partial blocks at the right and bottom count as whole ones: 24 x 16 gives 3 x 2 = 6.
    int mcus = ((w + 7) / 8) * ((h + 7) / 8);
    for (int m = 0; m < mcus; ++m)
        for (int c = 0; c < 4; ++c) {
            // The DC coefficient is eight times the block's mean after the level shift; only the
            // first block of each component carries a difference.
            int diff = m == 0 ? (int(inks[c]) - 128) * 8 : 0;
            // The category is the number of bits in the magnitude. Ink 0 gives -1024 and category
            // 11, the largest the table above has to cover.
            int magnitude = diff < 0 ? -diff : diff;
            int category = 0;
            while ((magnitude >> category) != 0) ++category;
            bits.put(uint32_t(category), 4);
            // A negative difference is sent as the low bits of itself minus one. Ink 1 gives
            // -1016: category 10, and -1017 masked to ten bits is 7. Ink 128 gives 0 and sends no
            // bits here.
            if (category > 0) bits.put(uint32_t(diff < 0 ? diff - 1 : diff) & ((1u << category) - 1), category);
            bits.put(0, 1);  // end of block
        }
    bits.flush();
    out.push_back(0xFF);
    out.push_back(0xD9);
    return test::writeFile(path, out);
}

// Tries each 16-bit handle value and counts those GetObjectType recognises. `byType` may be null;
// otherwise it must point to 16 counters, which are cleared first.
DWORD countGdiObjects(DWORD* byType) {
    DWORD count = 0;
    if (byType) std::fill(byType, byType + 16, 0);
    for (uintptr_t index = 1; index < 0x10000; ++index) {
        DWORD type = GetObjectType(reinterpret_cast<HGDIOBJ>(index));
        if (type == 0) continue;
        ++count;
        if (byType && type < 16) ++byType[type];
    }
    return count;
}

namespace {
BOOL CALLBACK countChild(HWND, LPARAM counter) {
    ++*reinterpret_cast<DWORD*>(counter);
    return TRUE;
}
BOOL CALLBACK countTopLevel(HWND window, LPARAM counter) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    // EnumWindows visits other processes' windows as well. Returning TRUE moves on to the next
    // window; FALSE would end the enumeration.
    if (pid != GetCurrentProcessId()) return TRUE;
    // The input-method window comes and goes with a thread's windows, not with ours.
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    if (lstrcmpA(name, "IME") == 0) return TRUE;
    ++*reinterpret_cast<DWORD*>(counter);
    // This reaches descendants at every depth, so countChild does not recurse.
    EnumChildWindows(window, countChild, counter);
    return TRUE;
}
}  // namespace

// Covers windows and menus only; other kinds of USER object do not show in this count.
DWORD countUserObjects() {
    DWORD count = 0;
    EnumWindows(countTopLevel, LPARAM(&count));
    // USER handles come in pairs of values (the low bit is ignored): ask about the even ones.
    for (uintptr_t index = 2; index < 0x10000; index += 2)
        if (IsMenu(reinterpret_cast<HMENU>(index))) ++count;
    return count;
}

ProcessFigures processFigures(HANDLE process) {
    ProcessFigures f;
    f.gdiObjects = GetGuiResources(process, GR_GDIOBJECTS);
    f.userObjects = GetGuiResources(process, GR_USEROBJECTS);
    // The fallback counts probe handles as the calling process sees them, so they cannot stand in
    // for another process; there a 0 stays 0.
    if (process == GetCurrentProcess() && f.gdiObjects == 0) f.gdiObjects = countGdiObjects();
    if (process == GetCurrentProcess() && f.userObjects == 0) f.userObjects = countUserObjects();
    using Query = BOOL(WINAPI*)(HANDLE, PPROCESS_MEMORY_COUNTERS, DWORD);
    static Query query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "K32GetProcessMemoryInfo")));
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof counters;
    if (query && query(process, reinterpret_cast<PPROCESS_MEMORY_COUNTERS>(&counters), sizeof counters)) {
        // Wine leaves PrivateUsage at 0; PagefileUsage is the same committed private memory.
        f.privateBytes = counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
        // The peaks cover the process's whole life and never fall, so a test has to compare them
        // with an earlier reading.
        f.peakPrivateBytes = counters.PeakPagefileUsage;
        f.peakWorkingSet = counters.PeakWorkingSetSize;
    }
    return f;
}

// Splits at line feeds and drops one carriage return before each. Blank lines inside the text are
// kept, a last line without a line feed counts, and a closing line feed adds no empty line.
std::vector<std::string> readLines(const std::string& path) {
    std::string text = test::readText(path);
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

bool writeSmallFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // A short write counts as failure even when the call itself succeeds.
    bool ok = WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size();
    CloseHandle(h);
    return ok;
}

// Gives the host's path for a Windows path, or an empty string where kernel32 has no such export,
// as on Windows itself.
std::string hostPath(const std::string& windowsPath) {
    using ToUnix = char*(__cdecl*)(const wchar_t*);
    static ToUnix toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!toUnix) return {};
    std::wstring wide(windowsPath.begin(), windowsPath.end());
    char* unix = toUnix(wide.c_str());
    if (!unix) return {};
    std::string result = unix;
    // Wine allocates the returned name on the process heap and leaves freeing it to the caller.
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

// True means the script reached its end within the wait, not that its commands succeeded: the mark
// is made whatever the last command returned. False also covers a missing host shell.
bool runHostShell(const std::string& windowsFolder, const std::string& script) {
    std::string folder = hostPath(windowsFolder);
    if (folder.empty() || GetFileAttributesA("Z:\\bin\\sh") == INVALID_FILE_ATTRIBUTES) return false;
    // The script travels in a file in the folder itself. Wine hands a host program's handle back
    // without waiting on it, so the script's last act is a mark file that is waited for here.
    std::string scriptFile = windowsFolder + "\\.make.sh", mark = windowsFolder + "\\.made";
    // A mark left by an earlier run would end the wait at once.
    DeleteFileA(mark.c_str());
    std::string text = "cd '" + folder + "' || exit 1\n" + script + "\n: > .made\n";
    if (!writeSmallFile(scriptFile, std::vector<uint8_t>(text.begin(), text.end()))) return false;
    std::string line = "Z:\\bin\\sh " + hostPath(scriptFile);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    // The command line is passed as a writable buffer, which CreateProcess is allowed to change.
    bool started = CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info);
    bool done = false;
    if (started) {
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
        // Checks every 20 ms, for about three minutes at most.
        for (DWORD waited = 0; waited < 180000 && !done; waited += 20) {
            done = GetFileAttributesA(mark.c_str()) != INVALID_FILE_ATTRIBUTES;
            if (!done) Sleep(20);
        }
    }
    DeleteFileA(scriptFile.c_str());
    DeleteFileA(mark.c_str());
    return done;
}

// Runs in the parent folder, so the script and its mark lie outside the tree being removed. The
// outcome is not reported, and without a host shell the tree stays.
void removeTreeQuickly(const std::string& windowsPath) {
    size_t cut = windowsPath.rfind('\\');
    if (cut == std::string::npos) return;
    runHostShell(windowsPath.substr(0, cut), "rm -rf '" + windowsPath.substr(cut + 1) + "'");
}

std::string octalEscapes(const std::vector<uint8_t>& bytes) {
    std::string out;
    char piece[8];
    for (uint8_t b : bytes) {
        // Always three digits, so a digit that follows cannot be read as part of the escape: 0x0A
        // becomes \012.
        std::snprintf(piece, sizeof piece, "\\%03o", b);
        out += piece;
    }
    return out;
}

std::vector<uint8_t> tinyBmp(uint32_t rgb) {
    // 14-byte file header, 40-byte info header, one row of 3 bytes padded to 4.
    std::vector<uint8_t> b(58, 0);
    auto le32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    le32(2, 58);
    // Pixels start right after the two headers, 14 + 40 bytes in.
    le32(10, 54);
    le32(14, 40);
    le32(18, 1);
    le32(22, 1);
    b[26] = 1;
    b[28] = 24;
    le32(34, 4);
    // BMP stores blue first: 0x3366CC is written as CC 66 33. The fourth byte of the row stays 0
    // as padding.
    b[54] = uint8_t(rgb);
    b[55] = uint8_t(rgb >> 8);
    b[56] = uint8_t(rgb >> 16);
    return b;
}

}  // namespace rel

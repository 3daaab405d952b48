// Arbitrary paths, labels and numbers through the window-free text builders: the status bar parts and
// the caption, the opening sources' path rules and the Files dialog's result walk, the file operations'
// parameters and archive paths, the wallpaper's root command. Each output buffer sits inside a larger
// canvas whose bytes past the given capacity must stay untouched; every result is terminated inside its
// capacity, and a builder that refuses leaves its output empty rather than cut.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "desktop/desktop_rules.h"
#include "display/status_text.h"
#include "exhibit/opening_text.h"
#include "fileops/fileops_rules.h"

// A failed check names itself, then aborts: libFuzzer reports that as a finding.
#define REQUIRE(condition)                                                                          \
    ((condition) ? (void)0                                                                          \
                 : (std::fprintf(stderr, "check failed at line %d: %s\n", __LINE__, #condition), \
                    std::abort()))

namespace {


constexpr std::size_t kCanvas = 700;
constexpr unsigned char kGuard = 0xA5;

// A canvas for one output of `capacity` bytes (at most kCanvas - 1).
struct Canvas {
    unsigned char bytes[kCanvas];
    std::size_t capacity;
    explicit Canvas(std::size_t c) : capacity(c) { std::memset(bytes, kGuard, sizeof bytes); }
    char* out() { return reinterpret_cast<char*>(bytes); }
    // Nothing written past the capacity; the text ends inside it.
    void check() const {
        for (std::size_t i = capacity; i < kCanvas; ++i) REQUIRE(bytes[i] == kGuard);
        if (capacity > 0) REQUIRE(strnlen(reinterpret_cast<const char*>(bytes), capacity) < capacity);
    }
    std::string text() const { return std::string(reinterpret_cast<const char*>(bytes)); }
};

std::string lastName(const std::string& path) {
    const std::size_t slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::size_t capacity = in.ConsumeIntegralInRange<std::size_t>(0, 600);
    const std::string path = in.ConsumeRandomLengthString(400);
    const std::string other = in.ConsumeRandomLengthString(400);
    const std::string label = in.ConsumeRandomLengthString(12);
    const uint32_t a = in.ConsumeIntegral<uint32_t>(), b = in.ConsumeIntegral<uint32_t>();
    const int32_t i = in.ConsumeIntegral<int32_t>(), j = in.ConsumeIntegral<int32_t>();
    // The overflow of a picture over the client: picture extents never pass kMaxExtent (geometry.h).
    const int32_t overflowX = in.ConsumeIntegralInRange<int32_t>(INT32_MIN, 0x3FFFFFFF);
    const int32_t overflowY = in.ConsumeIntegralInRange<int32_t>(INT32_MIN, 0x3FFFFFFF);
    const bool flag = in.ConsumeBool();

    // ---- status bar and caption ----
    { Canvas c(capacity); fileSizeText(c.out(), c.capacity, flag, a); c.check(); }
    { Canvas c(capacity); dimensionsText(c.out(), c.capacity, a, b, i); c.check(); }
    { Canvas c(capacity); zoomText(c.out(), c.capacity, flag, i, a, b); c.check(); }
    { Canvas c(capacity); scrollStepsText(c.out(), c.capacity, label.c_str(), other.c_str(), overflowX, overflowY, j);
      c.check();
      // Cuts fall between characters: text from UTF-8 labels stays UTF-8.
      if (capacity > 0 && isValidUtf8(label.c_str()) && isValidUtf8(other.c_str())) REQUIRE(isValidUtf8(c.out())); }
    { Canvas c(capacity); positionText(c.out(), c.capacity, a, size_t(b) * 3u); c.check(); }
    { Canvas c(capacity); captionText(c.out(), c.capacity, path.c_str(), flag, other.c_str(), a, i, j); c.check();
      if (capacity > 0 && isValidUtf8(path.c_str()) && isValidUtf8(other.c_str())) REQUIRE(isValidUtf8(c.out())); }
    REQUIRE(scrollSteps(overflowX, j) >= 0);

    // ---- opening sources ----
    {
        std::vector<char> text(path.begin(), path.end());
        text.push_back('\0');
        const std::size_t before = std::strlen(text.data());
        trimPathText(text.data());
        REQUIRE(std::strlen(text.data()) <= before);
        std::vector<char> cut(path.begin(), path.end());
        cut.push_back('\0');
        const bool hadBackslash = std::strchr(cut.data(), '\\') != nullptr;
        REQUIRE(cutAtLastBackslash(cut.data()) == hadBackslash);
        char folder[kPathSize];
        std::memset(folder, 0x5A, sizeof folder);
        const std::string whole(path.c_str());
        const std::size_t slash = whole.rfind('\\');
        if (folderOfPath(folder, path.c_str())) {
            // Exactly everything before the last backslash, never a cut part of it.
            REQUIRE(slash != std::string::npos && whole.substr(0, slash) == folder);
        } else {
            REQUIRE(folder[0] == '\0');
            REQUIRE(slash == std::string::npos || slash >= kPathSize);
        }
        SettingFields formats;
        formats.bmp = a & 1; formats.emf = a & 2; formats.gif = a & 4; formats.ico = a & 8;
        formats.jpg = a & 16; formats.png = a & 32; formats.tif = a & 64;
        char filter[kPathSize];
        const std::size_t used = formatFilterText(formats, filter);
        REQUIRE(used >= 2 && used <= sizeof filter && filter[used - 1] == '\0' && filter[used - 2] == '\0');

        // The Files dialog's buffer: whatever bytes it holds, within whatever capacity.
        std::vector<char> chosen(data, data + size);
        const std::size_t chosenCapacity = chosen.size() < capacity ? chosen.size() : capacity;
        if (chosenCapacity > 0) {
            std::size_t names = 0;
            const int32_t visited = forEachChosenFile(chosen.data(), chosenCapacity, [&](const char* full) {
                REQUIRE(strnlen(full, kPathSize) < kPathSize && isPathInLimit(full));
                ++names;
            });
            REQUIRE(visited >= 0 && size_t(visited) == names && names <= chosenCapacity);
        }
    }

    // ---- file operations ----
    {
        char ext[kExtensionSize];
        std::memset(ext, 0x5A, sizeof ext);
        if (!extensionOfPath(ext, path.c_str())) REQUIRE(ext[0] == '\0');
        REQUIRE(strnlen(ext, sizeof ext) < sizeof ext);
    }
    {
        Canvas c(capacity);
        const std::size_t used = buildSourceFormatFilter(c.out(), c.capacity, label.c_str());
        REQUIRE(used <= capacity);
        if (used) REQUIRE(c.out()[used - 1] == '\0' && c.out()[used - 2] == '\0');
        for (std::size_t k = capacity; k < kCanvas; ++k) REQUIRE(c.bytes[k] == kGuard);
    }
    {
        Canvas c(capacity);
        if (!exploreParameter(c.out(), c.capacity, flag, path.c_str(), other.c_str()) && capacity) REQUIRE(c.out()[0] == '\0');
        c.check();
    }
    {
        Canvas c(capacity);
        if (openWithParameters(c.out(), c.capacity, path.c_str()))
            REQUIRE(c.text() == "shell32.dll,OpenAs_RunDLL " + std::string(path.c_str()));
        else if (capacity)
            REQUIRE(c.out()[0] == '\0');
        c.check();
    }
    {
        Canvas c(capacity);
        if (deleteQuestion(c.out(), c.capacity, label.c_str(), path.c_str()))
            REQUIRE(c.text() == std::string(label.c_str()) + path.c_str() + " ?");
        else if (capacity)
            REQUIRE(c.out()[0] == '\0');
        c.check();
    }
    {
        Canvas c(capacity);
        if (archiveLogLine(c.out(), c.capacity, path.c_str(), other.c_str()))
            REQUIRE(c.text() == std::string(path.c_str()) + " -> " + other.c_str());
        else if (capacity)
            REQUIRE(c.out()[0] == '\0');
        c.check();
    }
    {
        // An archive path is the folder, one backslash and the file's name, or nothing at all.
        char destination[kPathSize];
        std::memset(destination, 0x5A, sizeof destination);
        const std::string folder(other.c_str()), source(path.c_str());
        if (archiveDestination(destination, folder.c_str(), source.c_str())) {
            const std::string name = lastName(source);
            const std::string expected = folder + (folder.back() == '\\' ? "" : "\\") + name;
            REQUIRE(!name.empty() && destination == expected && isPathInLimit(destination));
        } else {
            REQUIRE(destination[0] == '\0');
        }
    }

    // ---- wallpaper and the Blackbox shell ----
    {
        char field[kRootCommandField];
        std::memset(field, 0x5A, sizeof field);
        const std::string image(path.c_str());
        const bool made = formatRootCommand(field, i, image.c_str());
        if (image.size() > 259) REQUIRE(!made);
        // The shell reads the bytes in its own code page: only plain ASCII goes.
        if (made) REQUIRE(isPlainAscii(image.c_str()) && isPathInLimit(image.c_str()));
        if (made) {
            const std::size_t n = strnlen(field, sizeof field);
            REQUIRE(n < sizeof field && std::strstr(field, image.c_str()) != nullptr);
            for (std::size_t k = n; k < sizeof field; ++k) REQUIRE(field[k] == '\0');
        } else {
            for (char ch : field) REQUIRE(ch == '\0');
        }
        // The viewer's way: the path as it is when plain ASCII, else the short name the volume gives
        // (here: the other text, when it is one), else nothing.
        const std::string shortName(other.c_str());
        char viaShort[kRootCommandField];
        std::memset(viaShort, 0x5A, sizeof viaShort);
        const ForeignPath way = formatRootCommandFor(viaShort, i, image.c_str(), [&](const char*, char (&out)[kPathSize]) {
            if (!flag) return false;
            copyTextCut(out, shortName.c_str());
            return true;
        });
        if (way == ForeignPath::Refused) {
            for (char ch : viaShort) REQUIRE(ch == '\0');
        } else {
            const std::string sent = way == ForeignPath::AsIs ? image : shortName;
            REQUIRE(way == ForeignPath::AsIs ? isPlainAscii(image.c_str()) : (flag && !isPlainAscii(image.c_str())));
            REQUIRE(isPlainAscii(sent.c_str()) && std::strstr(viaShort, ("\"" + sent + "\"").c_str()) != nullptr);
        }
        WallpaperStyleValues values;
        REQUIRE(wallpaperStyleValues(i, values) == (i >= 1 && i <= 3));
        REQUIRE(rootCommandWord(i) != nullptr);
        std::vector<uint8_t> payload(path.size() + 4);
        buildShellPayload(payload.data(), i, path.data(), path.size());
        const uint32_t lead = uint32_t(payload[0]) | uint32_t(payload[1]) << 8 | uint32_t(payload[2]) << 16 |
                              uint32_t(payload[3]) << 24;
        REQUIRE(lead == uint32_t(i) && std::memcmp(payload.data() + 4, path.data(), path.size()) == 0);
    }
    return 0;
}

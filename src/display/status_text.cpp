#include "display/status_text.h"

#include <cstdio>
#include <cstring>

#include "core/text.h"
#include "core/types.h"
#include "display/monitor_rules.h"

namespace {

// A status label keeps this many characters (of up to 4 bytes each) and a terminator.
constexpr std::size_t kLabelCharacters = 3;
constexpr std::size_t kLabelSize = kLabelCharacters * 4 + 1;

// The first `characters` characters of src (whole characters; a byte that is not UTF-8 counts as
// one) into dst of kLabelSize bytes.
void firstCharacters(char (&dst)[kLabelSize], const char* src, std::size_t characters) {
    if (!src) src = "";
    std::size_t at = 0;
    for (std::size_t taken = 0; taken < characters && src[at]; ++taken) {
        uint32_t codePoint = 0;
        std::size_t length = decodeUtf8(src + at, 4, codePoint);
        at += length ? length : 1;
    }
    copyTextCut(dst, src);
    dst[at < kLabelSize ? at : kLabelSize - 1] = '\0';
}

// snprintf into a local line, then a bounded copy: the caller's buffer is never overrun, and a
// text that does not fit is cut between characters.
template <typename... Args>
void formatInto(char* out, std::size_t capacity, const char* format, Args... args) {
    char line[512];
    std::snprintf(line, sizeof line, format, args...);
    copyTextCut(out, capacity, line);
}

}  // namespace

void fileSizeText(char* out, std::size_t capacity, bool known, uint32_t bytes) {
    if (known)
        formatInto(out, capacity, "\t%.2f", bytes / 1024.0);
    else
        copyTextCut(out, capacity, "\t!");
    appendTextCut(out, capacity, " KB");
}

void dimensionsText(char* out, std::size_t capacity, uint32_t width, uint32_t height, int bitsPerPixel) {
    formatInto(out, capacity, "\t%ux%ux%d", width, height, bitsPerPixel);
}

void zoomText(char* out, std::size_t capacity, bool collage, int32_t collagesize, uint32_t naturalWidth,
              uint32_t zoomNow) {
    if (collage) {
        // The tile box against the image width; 64-bit so a large tile box can't wrap.
        unsigned long long percent = 0;
        if (collagesize > 0 && naturalWidth > 0)
            percent = static_cast<unsigned long long>(collagesize) * 100u / naturalWidth;
        formatInto(out, capacity, "\t%llu%%", percent);
    } else {
        formatInto(out, capacity, "\t%u%%", zoomNow);
    }
}

int32_t scrollSteps(int32_t overflow, int32_t scrollStep) {
    if (overflow <= 0) return 0;
    if (scrollStep <= 0) scrollStep = 1;
    return overflow / scrollStep + 1;
}

void scrollStepsText(char* out, std::size_t capacity, const char* hLabel, const char* vLabel,
                     int32_t overflowX, int32_t overflowY, int32_t scrollStep) {
    // Each label keeps at most its first three characters, however many bytes they take.
    char h[kLabelSize], v[kLabelSize];
    firstCharacters(h, hLabel, kLabelCharacters);
    firstCharacters(v, vLabel, kLabelCharacters);
    formatInto(out, capacity, "\t%s%d%s%d", h, scrollSteps(overflowX, scrollStep), v,
               scrollSteps(overflowY, scrollStep));
}

void positionText(char* out, std::size_t capacity, uint32_t current, std::size_t count) {
    formatInto(out, capacity, "\t%llu/%llu", static_cast<unsigned long long>(current) + 1,
               static_cast<unsigned long long>(count));
}

void captionText(char* out, std::size_t capacity, const char* path, bool fullname, const char* product,
                 uint32_t zoomNow, int32_t shownWidth, int32_t shownHeight) {
    // The name without extension (or the whole path); the separators and the dot are ASCII, which
    // never occurs inside a UTF-8 character, so the name is cut only where a character ends.
    char name[kPathSize];
    copyTextCut(name, path ? path : "");
    if (!fullname) {
        const char* slash = std::strrchr(name, '\\');
        if (slash) std::memmove(name, slash + 1, std::strlen(slash + 1) + 1);
        char* dot = std::strrchr(name, '.');
        if (dot) *dot = '\0';
    }
    copyTextCut(out, capacity, name);
    appendTextCut(out, capacity, " - ");
    appendTextCut(out, capacity, product ? product : "");
    if (zoomNow != 100) {
        char zoom[64];
        std::snprintf(zoom, sizeof zoom, "%s%d%s%d%s", " (Zoom: ", shownWidth, " x ", shownHeight, ")");
        appendTextCut(out, capacity, zoom);
    }
}

const int32_t kStatusPartWidthsAt96[kStatusPartCountAll] = {70, 90, 40, 60, 100, 50, 30};

// The text's inset on both sides and the gap between two parts.
int32_t statusPartPadding(uint32_t dpi) { return 2 * scaleToDpi(4, dpi) + 2; }

void statusPartEdges(const int32_t* needed, uint32_t dpi, int32_t (&edges)[kStatusPartCountAll]) {
    int64_t right = 0;
    for (std::size_t i = 0; i < kStatusPartCountAll; ++i) {
        int64_t width = scaleToDpi(kStatusPartWidthsAt96[i], dpi);
        // A text wider than a screen is cut anyway: no part grows beyond that.
        constexpr int64_t kWidest = 1 << 16;
        if (needed && needed[i] > width) width = needed[i] < kWidest ? needed[i] : kWidest;
        right += width;
        edges[i] = static_cast<int32_t>(right);
    }
}

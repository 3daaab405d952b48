#include "display/status_text.h"

#include <cstdio>
#include <cstring>

#include "core/types.h"

namespace {

// snprintf into a local line, then a bounded copy: the caller's buffer is never overrun.
template <typename... Args>
void formatInto(char* out, std::size_t capacity, const char* format, Args... args) {
    char line[512];
    std::snprintf(line, sizeof line, format, args...);
    copyText(out, capacity, line);
}

}  // namespace

void fileSizeText(char* out, std::size_t capacity, bool known, uint32_t bytes) {
    if (known)
        formatInto(out, capacity, "\t%.2f", bytes / 1024.0);
    else
        copyText(out, capacity, "\t!");
    appendText(out, capacity, " KB");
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
    // The labels are read into four-byte buffers: three characters and the terminator.
    char h[4], v[4];
    copyText(h, hLabel);
    copyText(v, vLabel);
    formatInto(out, capacity, "\t%s%d%s%d", h, scrollSteps(overflowX, scrollStep), v,
               scrollSteps(overflowY, scrollStep));
}

void positionText(char* out, std::size_t capacity, uint32_t current, std::size_t count) {
    formatInto(out, capacity, "\t%llu/%llu", static_cast<unsigned long long>(current) + 1,
               static_cast<unsigned long long>(count));
}

void captionText(char* out, std::size_t capacity, const char* path, bool fullname, const char* product,
                 uint32_t zoomNow, int32_t shownWidth, int32_t shownHeight) {
    char name[kPathSize];
    copyText(name, path ? path : "");
    if (!fullname) {
        const char* slash = std::strrchr(name, '\\');
        if (slash) std::memmove(name, slash + 1, std::strlen(slash + 1) + 1);
        char* dot = std::strrchr(name, '.');
        if (dot) *dot = '\0';
    }
    copyText(out, capacity, name);
    appendText(out, capacity, " - ");
    appendText(out, capacity, product ? product : "");
    if (zoomNow != 100) {
        char zoom[64];
        std::snprintf(zoom, sizeof zoom, "%s%d%s%d%s", " (Zoom: ", shownWidth, " x ", shownHeight, ")");
        appendText(out, capacity, zoom);
    }
}
